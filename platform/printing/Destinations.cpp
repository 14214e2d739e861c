// Asking CUPS for its destinations and their media, and submitting a job.
#include "Destinations.h"

#include <cmath>
#include <set>

#include "Errors.h"
#include "PrintLibraries.h"

namespace Printing {

namespace {

// cups_dest_t names a queue and, for a saved instance, its instance.
std::string NameOf(const cups_dest_t& dest)
{
	std::string name = dest.name != nullptr ? dest.name : "";
	if (dest.instance != nullptr && dest.instance[0] != '\0')
		name += std::string("/") + dest.instance;
	return name;
}

cups_dest_t* FindDest(const std::string& name, int count, cups_dest_t* dests)
{
	if (name.empty())
		return Cups().GetDest(nullptr, nullptr, count, dests);
	std::string queue = name.substr(0, name.find('/'));
	std::string instance =
	        name.find('/') == std::string::npos ? "" : name.substr(name.find('/') + 1);
	return Cups().GetDest(queue.c_str(), instance.empty() ? nullptr : instance.c_str(), count,
	                      dests);
}

// Hundredths of a millimetre to points.
float Points(int hundredths)
{
	return std::round(hundredths * 72.0f / 2540.0f);
}

bool IsBorderless(const cups_size_t& size)
{
	return size.left == 0 && size.right == 0 && size.top == 0 && size.bottom == 0;
}

} // namespace

std::vector<Destination> ListDestinations()
{
	if (!LoadCups())
		return {};
	cups_dest_t* dests = nullptr;
	int count = Cups().GetDests(&dests);
	std::vector<Destination> result;
	for (int i = 0; i < count; i++)
		result.push_back({NameOf(dests[i]), dests[i].is_default != 0});
	Cups().FreeDests(count, dests);
	return result;
}

std::vector<PaperSize> DestinationMedia(const std::string& name)
{
	std::vector<PaperSize> result;
	std::vector<PaperSize> borderless;
	if (!LoadCups())
		return result;
	cups_dest_t* dests = nullptr;
	int count = Cups().GetDests(&dests);
	cups_dest_t* dest = FindDest(name, count, dests);
	cups_dinfo_t* info = dest != nullptr ? Cups().CopyDestInfo(CUPS_HTTP_DEFAULT, dest) : nullptr;
	if (info != nullptr) {
		std::set<std::string> seen;
		int media = Cups().GetDestMediaCount(CUPS_HTTP_DEFAULT, dest, info, 0);
		for (int i = 0; i < media; i++) {
			cups_size_t size;
			if (!Cups().GetDestMediaByIndex(CUPS_HTTP_DEFAULT, dest, info, i, 0, &size))
				continue;
			const char* label = Cups().LocalizeDestMedia(CUPS_HTTP_DEFAULT, dest, info, 0, &size);
			PaperSize paper{size.media, label != nullptr ? label : size.media, Points(size.width),
			                Points(size.length)};
			if (paper.width >= 72 && paper.height >= 72 && seen.insert(paper.name).second)
				(IsBorderless(size) ? borderless : result).push_back(paper);
		}
		Cups().FreeDestInfo(info);
	}
	// Borderless variants after the others, so a paper found by its size
	// keeps the printer's margins.
	result.insert(result.end(), borderless.begin(), borderless.end());
	Cups().FreeDests(count, dests);
	return result;
}

status_t SubmitFile(const std::string& destination, const std::string& path,
                    const std::string& title, const PageSettings& settings, std::string* error)
{
	if (!LoadCups()) {
		if (error != nullptr)
			*error = "the CUPS library (libcups.so.2) cannot be loaded";
		return B_ERROR;
	}
	cups_option_t* options = nullptr;
	int optionCount = 0;
	optionCount = Cups().AddOption("copies", std::to_string(settings.copies).c_str(), optionCount,
	                               &options);
	if (!settings.paper.empty())
		optionCount = Cups().AddOption("media", settings.paper.c_str(), optionCount, &options);
	// The page is laid out already, by the page setup: the printer is not
	// to fit it to its own idea of the printable area.
	optionCount = Cups().AddOption("print-scaling", "none", optionCount, &options);
	std::string queue = destination.substr(0, destination.find('/'));
	int job = Cups().PrintFile(queue.c_str(), path.c_str(), title.c_str(), optionCount, options);
	Cups().FreeOptions(optionCount, options);
	if (job > 0)
		return B_OK;
	if (error != nullptr)
		*error = Cups().LastErrorString() != nullptr ? Cups().LastErrorString() : "unknown error";
	return B_ERROR;
}

} // namespace Printing
