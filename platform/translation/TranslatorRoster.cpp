// BTranslatorRoster: loads translator add-ons and routes identification and
// translation to the best of them.
#include "TranslatorRoster.h"

#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "AddOnLoader.h"
#include "ClipboardTranslation.h"
#include "Message.h"
#include "StreamAdapter.h"
#include "WarmUp.h"

namespace Translation {

namespace {

// Keeps the list of loaded translator add-ons and sends work to them. AddTranslators turns folders
// into files, and RosterState loads each file and gives it an id. To identify data, AskAll lets
// each add-on look at the source and sorts the answers by score; Translate then runs the best one,
// or the one the caller names. Streams reach the add-ons through a StreamAdapter, which treats the
// source's current position as its start, so the rewinding between calls matters.
void CopyText(char* destination, size_t size, const char* source)
{
	snprintf(destination, size, "%s", source != nullptr ? source : "");
}

translation_format ToFormat(const vistel_format& format)
{
	translation_format result;
	result.type = format.type;
	result.group = format.group;
	result.quality = format.quality;
	result.capability = format.capability;
	// The API's fields are fixed arrays: a longer text is cut to fit and still ends in a zero, and
	// a null text becomes an empty one.
	CopyText(result.MIME, sizeof(result.MIME), format.MIME);
	CopyText(result.name, sizeof(result.name), format.name);
	return result;
}

// Resolves symbolic links, so one add-on reached by two paths is recognised as the same. A path
// that can't be resolved is used as given.
std::string RealPath(const std::string& path)
{
	char resolved[PATH_MAX];
	return realpath(path.c_str(), resolved) != nullptr ? resolved : path;
}

// Whatever uses the translators has the clipboard convert images with them.
[[maybe_unused]] const bool sClipboardFormats = RegisterClipboardFormats();

} // namespace

// One loaded add-on, with its formats in the API's form.
struct Entry
{
	// One more than the entry's index in fEntries; Find depends on this.
	translator_id id;
	std::string path;
	const vistel_translator* addOn;
	// Filled before the entry joins the list and not changed afterwards, so GetInputFormats and
	// GetOutputFormats can hand out pointers into these vectors.
	std::vector<translation_format> inputs;
	std::vector<translation_format> outputs;
};

// The roster's list of add-ons. Entries are added, never removed, so a
// pointer taken under the lock stays valid after it is released.
class RosterState
{
public:
	// Loads one add-on. A file already in the list counts as success, so adding the same folder
	// twice does no harm.
	status_t Add(const std::string& path)
	{
		std::string real = RealPath(path);
		{
			// The inner scope releases the lock before LoadAddOn runs. Find and Snapshot would
			// otherwise wait for the whole load, and a load that came back to this roster would
			// deadlock, since the mutex isn't recursive.
			std::lock_guard<std::mutex> lock(fLock);
			for (const auto& entry : fEntries) {
				if (entry->path == real)
					return B_OK;
			}
		}
		std::string error;
		const vistel_translator* addOn = LoadAddOn(path, &error);
		if (addOn == nullptr)
			return B_BAD_VALUE;
		auto entry = std::make_unique<Entry>();
		entry->path = real;
		entry->addOn = addOn;
		for (int32 i = 0; i < addOn->inputCount; i++)
			entry->inputs.push_back(ToFormat(addOn->inputFormats[i]));
		for (int32 i = 0; i < addOn->outputCount; i++)
			entry->outputs.push_back(ToFormat(addOn->outputFormats[i]));
		std::lock_guard<std::mutex> lock(fLock);
		// The id is taken under the same lock as the push_back, so it can't differ from the
		// entry's place. The first add-on gets 1.
		entry->id = translator_id(fEntries.size() + 1);
		fEntries.push_back(std::move(entry));
		return B_OK;
	}

	// Id 3 is index 2. Zero, negative and too large ids give null, which callers turn into
	// B_NO_TRANSLATOR.
	const Entry* Find(translator_id id) const
	{
		std::lock_guard<std::mutex> lock(fLock);
		if (id < 1 || size_t(id) > fEntries.size())
			return nullptr;
		return fEntries[size_t(id) - 1].get();
	}

	// Copies the pointers so that callers can run add-on code without holding the lock. Add-ons
	// loaded later don't appear in a copy already taken.
	std::vector<const Entry*> Snapshot() const
	{
		std::lock_guard<std::mutex> lock(fLock);
		std::vector<const Entry*> entries;
		for (const auto& entry : fEntries)
			entries.push_back(entry.get());
		return entries;
	}

private:
	mutable std::mutex fLock;
	// Held by unique_ptr so that an entry keeps its address when the vector grows.
	std::vector<std::unique_ptr<Entry>> fEntries;
};

namespace {

// Reads the caller's request for one document of a file. Without a message or the field the index
// stays 0.
vistel_extension ExtensionFrom(const BMessage* message)
{
	vistel_extension extension{0, 0};
	int32 index;
	if (message != nullptr && message->FindInt32("/documentIndex", &index) == B_OK)
		extension.documentIndex = index;
	return extension;
}

void ReportTo(BMessage* message, const vistel_extension& extension)
{
	if (message == nullptr || extension.documentCount <= 0)
		return;
	// Replacing comes first so that a message used for several translations holds one count and
	// not a growing list; the field is added only when there is nothing to replace.
	if (message->ReplaceInt32("/documentCount", extension.documentCount) != B_OK)
		message->AddInt32("/documentCount", extension.documentCount);
}

// Either hint is enough for a match. Type 0 and a null MIME mean no hint, and without hints no
// entry matches.
bool Takes(const Entry& entry, uint32 hintType, const char* hintMIME)
{
	for (const translation_format& format : entry.inputs) {
		if ((hintType != 0 && format.type == hintType) ||
		    (hintMIME != nullptr && strcmp(format.MIME, hintMIME) == 0))
			return true;
	}
	return false;
}

// One add-on's answer, with what is needed to rank it.
struct Candidate
{
	translator_info info;
	float score;
	bool hinted;
};

// Asks every add-on in load order; the source is rewound around each call.
std::vector<Candidate> AskAll(const std::vector<const Entry*>& entries, BPositionIO* source,
                              BMessage* ioExtension, uint32 hintType, const char* hintMIME,
                              uint32 wantType)
{
	std::vector<Candidate> candidates;
	// Remembers where the source stands now; each Rewind goes back there and not to the start of
	// the file.
	StreamAdapter adapter(source);
	for (const Entry* entry : entries) {
		// If the source can't be rewound, the remaining add-ons would see the wrong bytes. The
		// answers gathered so far are still used.
		if (adapter.Rewind() != B_OK)
			break;
		// Made afresh for each add-on, so nothing one of them writes into it reaches the next.
		vistel_extension extension = ExtensionFrom(ioExtension);
		// Zeroed, so a text the add-on leaves unset is null and CopyText makes it empty.
		vistel_identity identity{};
		int32 status = entry->addOn->identify(adapter.Raw(), hintType, hintMIME, &extension,
		                                      &identity, wantType);
		if (status != B_OK)
			continue;
		Candidate candidate;
		candidate.info.type = identity.type;
		candidate.info.translator = entry->id;
		candidate.info.group = identity.group;
		candidate.info.quality = identity.quality;
		candidate.info.capability = identity.capability;
		CopyText(candidate.info.name, sizeof(candidate.info.name), identity.name);
		CopyText(candidate.info.MIME, sizeof(candidate.info.MIME), identity.MIME);
		// Quality 0.8 with capability 0.5 scores 0.40 and loses to 0.7 with 0.7, which scores
		// 0.49.
		candidate.score = identity.quality * identity.capability;
		candidate.hinted = Takes(*entry, hintType, hintMIME);
		candidates.push_back(candidate);
	}
	// Leaves the source where the caller had it. Translate relies on this when it identifies
	// first, because its own adapter takes the current position as the start of the data.
	adapter.Rewind();
	// Best first; among equals the hinted, then the first loaded.
	std::stable_sort(candidates.begin(), candidates.end(),
	                 [](const Candidate& a, const Candidate& b) {
		                 if (a.score != b.score)
			                 return a.score > b.score;
		                 // Two hinted or two unhinted candidates compare as equal, and the stable
		                 // sort then keeps them in load order.
		                 return a.hinted && !b.hinted;
	                 });
	return candidates;
}

} // namespace

} // namespace Translation

using Translation::Entry;

BTranslatorRoster::BTranslatorRoster() : fState(std::make_unique<Translation::RosterState>()) {}

// Defaulted here and not in the class, because unique_ptr needs the complete RosterState to delete
// it.
BTranslatorRoster::~BTranslatorRoster() = default;

// The static local is initialised once even if the warm-up and another thread arrive together; the
// later one waits. The roster is never deleted, so entries and format pointers from it last as
// long as the process.
BTranslatorRoster* BTranslatorRoster::Default()
{
	static BTranslatorRoster* sDefault = [] {
		auto* roster = new BTranslatorRoster();
		roster->AddTranslators(nullptr);
		return roster;
	}();
	return sDefault;
}

namespace {

// Loading the add-ons (and the libraries they pull in) overlaps the window's
// set-up on a desktop; the roster and the order it loads in stay the same.
const bool kRosterWarmUp = (Interface::AddWarmUp([] { BTranslatorRoster::Default(); }), true);

} // namespace

// Null means the default folders; otherwise loadPath is a list separated by colons. The result
// tells whether at least one listed folder exists, not whether an add-on was loaded. With null it
// is B_OK in either case.
status_t BTranslatorRoster::AddTranslators(const char* loadPath)
{
	std::vector<std::string> paths;
	if (loadPath == nullptr) {
		paths = Translation::DefaultTranslatorFolders();
	} else {
		std::string list(loadPath);
		size_t start = 0;
		// The <= admits the position after a trailing colon: "/a:" has size 3, so start becomes 3,
		// the empty rest is dropped and the loop ends. Empty elements, as in "/a::/b", are skipped
		// in the same way.
		while (start <= list.size()) {
			size_t colon = list.find(':', start);
			std::string element = list.substr(start, colon == std::string::npos ? std::string::npos
			                                                                    : colon - start);
			if (!element.empty())
				paths.push_back(element);
			if (colon == std::string::npos)
				break;
			start = colon + 1;
		}
	}
	bool anyExists = false;
	for (const std::string& path : paths) {
		bool exists = false;
		// Add's result is ignored on purpose of the loop: a file that won't load must not keep the
		// others out.
		for (const std::string& file : Translation::AddOnFiles(path, &exists))
			fState->Add(file);
		anyExists = anyExists || exists;
	}
	return anyExists || loadPath == nullptr ? B_OK : B_ENTRY_NOT_FOUND;
}

int32 BTranslatorRoster::CountTranslators() const
{
	return int32(fState->Snapshot().size());
}

// Returns all candidates, best first, in an array the caller frees with delete[]. When nothing
// matches, the array is null and the count 0.
status_t BTranslatorRoster::GetTranslators(BPositionIO* source, BMessage* ioExtension,
                                           translator_info** info, int32* infoCount,
                                           uint32 hintType, const char* hintMIME, uint32 wantType)
{
	if (source == nullptr || info == nullptr || infoCount == nullptr)
		return B_BAD_VALUE;
	std::vector<Translation::Candidate> candidates = Translation::AskAll(
	        fState->Snapshot(), source, ioExtension, hintType, hintMIME, wantType);
	*info = nullptr;
	*infoCount = 0;
	if (candidates.empty())
		return B_NO_TRANSLATOR;
	*info = new translator_info[candidates.size()];
	for (size_t i = 0; i < candidates.size(); i++)
		(*info)[i] = candidates[i].info;
	*infoCount = int32(candidates.size());
	return B_OK;
}

status_t BTranslatorRoster::Identify(BPositionIO* source, BMessage* ioExtension,
                                     translator_info* info, uint32 hintType, const char* hintMIME,
                                     uint32 wantType)
{
	if (source == nullptr || info == nullptr)
		return B_BAD_VALUE;
	std::vector<Translation::Candidate> candidates = Translation::AskAll(
	        fState->Snapshot(), source, ioExtension, hintType, hintMIME, wantType);
	if (candidates.empty())
		return B_NO_TRANSLATOR;
	*info = candidates.front().info;
	return B_OK;
}

// The caller frees the list with delete[], also when the count is 0, as an array is allocated even
// then.
status_t BTranslatorRoster::GetAllTranslators(translator_id** list, int32* count)
{
	if (list == nullptr || count == nullptr)
		return B_BAD_VALUE;
	std::vector<const Entry*> entries = fState->Snapshot();
	*list = new translator_id[std::max<size_t>(entries.size(), 1)];
	for (size_t i = 0; i < entries.size(); i++)
		(*list)[i] = entries[i]->id;
	*count = int32(entries.size());
	return B_OK;
}

// Each output may be null if it isn't wanted. The strings belong to the add-on and must not be
// freed.
status_t BTranslatorRoster::GetTranslatorInfo(translator_id translator, const char** name,
                                              const char** info, int32* version)
{
	const Entry* entry = fState->Find(translator);
	if (entry == nullptr)
		return B_NO_TRANSLATOR;
	if (name != nullptr)
		*name = entry->addOn->name;
	if (info != nullptr)
		*info = entry->addOn->info;
	if (version != nullptr)
		*version = entry->addOn->version;
	return B_OK;
}

// The formats stay the roster's property: the pointer leads into the entry's own vector, is valid
// as long as the roster, and must not be freed.
status_t BTranslatorRoster::GetInputFormats(translator_id translator,
                                            const translation_format** formats, int32* formatCount)
{
	const Entry* entry = fState->Find(translator);
	if (entry == nullptr)
		return B_NO_TRANSLATOR;
	if (formats == nullptr || formatCount == nullptr)
		return B_BAD_VALUE;
	*formats = entry->inputs.data();
	*formatCount = int32(entry->inputs.size());
	return B_OK;
}

status_t BTranslatorRoster::GetOutputFormats(translator_id translator,
                                             const translation_format** formats, int32* formatCount)
{
	const Entry* entry = fState->Find(translator);
	if (entry == nullptr)
		return B_NO_TRANSLATOR;
	if (formats == nullptr || formatCount == nullptr)
		return B_BAD_VALUE;
	*formats = entry->outputs.data();
	*formatCount = int32(entry->outputs.size());
	return B_OK;
}

// With info given, only its translator id is used and the hints are ignored. Without it the source
// is identified first, for the wanted output type.
status_t BTranslatorRoster::Translate(BPositionIO* source, const translator_info* info,
                                      BMessage* ioExtension, BPositionIO* destination,
                                      uint32 wantOutType, uint32 hintType, const char* hintMIME)
{
	if (source == nullptr || destination == nullptr)
		return B_BAD_VALUE;
	translator_info found;
	if (info == nullptr) {
		status_t status = Identify(source, ioExtension, &found, hintType, hintMIME, wantOutType);
		if (status != B_OK)
			return status;
		info = &found;
	}
	return Translate(info->translator, source, ioExtension, destination, wantOutType);
}

// Runs one translator by id, without asking first whether it recognises the source.
status_t BTranslatorRoster::Translate(translator_id translator, BPositionIO* source,
                                      BMessage* ioExtension, BPositionIO* destination,
                                      uint32 wantOutType)
{
	if (source == nullptr || destination == nullptr)
		return B_BAD_VALUE;
	const Entry* entry = fState->Find(translator);
	if (entry == nullptr)
		return B_NO_TRANSLATOR;
	// Both streams start at their current positions, so output is written from where the
	// destination stands and not from its beginning.
	Translation::StreamAdapter input(source), output(destination);
	vistel_extension extension = Translation::ExtensionFrom(ioExtension);
	int32 status =
	        entry->addOn->translate(input.Raw(), nullptr, &extension, wantOutType, output.Raw());
	// The document count is passed back only after success, so a failed translation leaves the
	// caller's message as it was.
	if (status == B_OK)
		Translation::ReportTo(ioExtension, extension);
	return status;
}
