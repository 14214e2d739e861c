// The clipboard's converter: an archived bitmap on the clipboard is offered
// in every format a translator can write (PNG first), and images that other
// programs put there are read through the translators, with their limits.
#include "ClipboardTranslation.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "Bitmap.h"
#include "BitmapStream.h"
#include "ClipboardFormats.h"
#include "DataIO.h"
#include "Message.h"
#include "TranslatorFormats.h"
#include "TranslatorRoster.h"

namespace Translation {

namespace {

// Connects the clipboard to the translators through one ClipboardFormats object. For export it
// lists the MIME types that bitmap-reading translators can write, then rebuilds the archived
// bitmap and translates it to the type asked for. For import it picks a readable type among those
// offered, decodes the bytes into a BBitmapStream and archives the resulting bitmap in a message.
// Both directions walk the default roster in its own order, so the order of loading settles ties
// between equal MIME names.
constexpr const char* kPreferredType = "image/png";
constexpr const char* kBitmapStreamType = "image/x-be-bitmap";

// Looks through every "class" string and not just the first, so an archive that names BBitmap
// after another class counts as well.
bool HoldsBitmap(const BMessage& data)
{
	const char* className = nullptr;
	for (int32 i = 0; data.FindString("class", i, &className) == B_OK; i++) {
		if (std::strcmp(className, "BBitmap") == 0)
			return true;
	}
	return false;
}

// With a MIME name only the name is compared and type is ignored; with null only the type counts.
bool Lists(const translation_format* formats, int32 count, uint32 type, const char* mime)
{
	for (int32 i = 0; i < count; i++) {
		if ((mime == nullptr && formats[i].type == type) ||
		    (mime != nullptr && std::strcmp(formats[i].MIME, mime) == 0))
			return true;
	}
	return false;
}

// Calls visit(inputs, inputCount, outputs, outputCount) for every
// translator, in the roster's order.
template <typename Visit> void ForEachTranslator(BTranslatorRoster* roster, Visit visit)
{
	translator_id* ids = nullptr;
	int32 count = 0;
	if (roster == nullptr || roster->GetAllTranslators(&ids, &count) != B_OK)
		return;
	// GetAllTranslators allocates the list with new[], so the array form of unique_ptr frees it,
	// even if visit throws.
	std::unique_ptr<translator_id[]> owned(ids);
	for (int32 i = 0; i < count; i++) {
		const translation_format* inputs = nullptr;
		const translation_format* outputs = nullptr;
		int32 inputCount = 0;
		int32 outputCount = 0;
		// A translator whose formats can't be fetched is left out and the walk goes on with the
		// next.
		if (roster->GetInputFormats(ids[i], &inputs, &inputCount) != B_OK ||
		    roster->GetOutputFormats(ids[i], &outputs, &outputCount) != B_OK)
			continue;
		visit(inputs, inputCount, outputs, outputCount);
	}
}

// Keeps no state of its own: each call asks the roster again, so translators added later are taken
// into account.
class BitmapClipboardFormats : public Interface::ClipboardFormats
{
public:
	std::vector<std::string> ExportTypes(const BMessage& data) override
	{
		std::vector<std::string> types;
		if (!HoldsBitmap(data))
			return types;
		ForEachTranslator(BTranslatorRoster::Default(),
		                  [&](const translation_format* inputs, int32 inputCount,
		                      const translation_format* outputs, int32 outputCount) {
			                  if (!Lists(inputs, inputCount, B_TRANSLATOR_BITMAP, nullptr))
				                  return;
			                  for (int32 i = 0; i < outputCount; i++) {
				                  std::string mime = outputs[i].MIME;
				                  // The bitmap stream itself is left out, by type and by MIME
				                  // name, as it is the form being converted from. A name that two
				                  // translators share is listed once.
				                  if (outputs[i].type != B_TRANSLATOR_BITMAP && !mime.empty() &&
				                      mime != kBitmapStreamType &&
				                      std::find(types.begin(), types.end(), mime) == types.end())
					                  types.push_back(mime);
			                  }
		                  });
		// Moves PNG to the front and keeps the order of the rest: a, b, png, c becomes png, a, b,
		// c.
		auto png = std::find(types.begin(), types.end(), kPreferredType);
		if (png != types.end())
			std::rotate(types.begin(), png, png + 1);
		return types;
	}

	status_t Export(const BMessage& data, const std::string& mimeType,
	                std::vector<uint8>* bytes) override
	{
		uint32 type = 0;
		ForEachTranslator(BTranslatorRoster::Default(),
		                  [&](const translation_format* inputs, int32 inputCount,
		                      const translation_format* outputs, int32 outputCount) {
			                  // Zero stands for "not found yet", so the first match in roster
			                  // order sets the type code and later translators leave it alone. The
			                  // conditions match those of ExportTypes.
			                  for (int32 i = 0; type == 0 && i < outputCount; i++) {
				                  if (mimeType == outputs[i].MIME &&
				                      Lists(inputs, inputCount, B_TRANSLATOR_BITMAP, nullptr))
					                  type = outputs[i].type;
			                  }
		                  });
		if (type == 0 || type == B_TRANSLATOR_BITMAP)
			return B_NO_TRANSLATOR;
		// Instantiate is given a copy, because data is const and must stay as it is.
		BMessage archive(data);
		auto* bitmap = dynamic_cast<BBitmap*>(BBitmap::Instantiate(&archive));
		if (bitmap == nullptr)
			return B_BAD_DATA;
		BBitmapStream stream(bitmap); // deletes the bitmap
		BMallocIO output;
		// Only the type code is passed on. With no translator_info the roster identifies the
		// stream itself and uses its best candidate for that type.
		status_t status =
		        BTranslatorRoster::Default()->Translate(&stream, nullptr, nullptr, &output, type);
		if (status != B_OK)
			return status;
		// The buffer belongs to output and goes away with it, so the bytes are copied out. On
		// failure the caller's vector is left untouched.
		const uint8* start = static_cast<const uint8*>(output.Buffer());
		bytes->assign(start, start + output.BufferLength());
		return B_OK;
	}

	// Chooses what to fetch from another program's offer. An empty result means that nothing
	// offered can be read.
	std::string ImportType(const std::vector<std::string>& offered) override
	{
		std::vector<std::string> readable;
		ForEachTranslator(BTranslatorRoster::Default(),
		                  [&](const translation_format* inputs, int32 inputCount,
		                      const translation_format* outputs, int32 outputCount) {
			                  // Only translators that can produce a bitmap count, since Import
			                  // asks for nothing else.
			                  if (!Lists(outputs, outputCount, B_TRANSLATOR_BITMAP, nullptr))
				                  return;
			                  for (int32 i = 0; i < inputCount; i++) {
				                  if (inputs[i].MIME[0] != '\0')
					                  readable.push_back(inputs[i].MIME);
			                  }
		                  });
		auto reads = [&](const std::string& type) {
			return std::find(readable.begin(), readable.end(), type) != readable.end();
		};
		if (std::find(offered.begin(), offered.end(), kPreferredType) != offered.end() &&
		    reads(kPreferredType))
			return kPreferredType;
		// Without PNG the offering program's order decides. The prefix test keeps out types such
		// as "text/plain" even if a translator reads them; a name shorter than six characters
		// simply doesn't match.
		for (const std::string& type : offered) {
			if (type.compare(0, 6, "image/") == 0 && reads(type))
				return type;
		}
		return std::string();
	}

	status_t Import(const std::string& mimeType, const std::vector<uint8>& bytes,
	                BMessage* data) override
	{
		BTranslatorRoster* roster = BTranslatorRoster::Default();
		if (roster == nullptr || bytes.empty())
			return B_NO_TRANSLATOR;
		BMemoryIO source(bytes.data(), bytes.size());
		translator_info info;
		// The MIME type is a hint: it settles ties between equal scores, while the add-ons get to
		// examine the data itself.
		status_t status =
		        roster->Identify(&source, nullptr, &info, 0, mimeType.c_str(), B_TRANSLATOR_BITMAP);
		if (status != B_OK)
			return status;
		// Translate takes the current position as the start of the image, so the source must stand
		// at 0 again.
		source.Seek(0, SEEK_SET);
		BBitmapStream decoded;
		// Passing info spares a second identification, as Translate then goes straight to the
		// translator found above.
		status = roster->Translate(&source, &info, nullptr, &decoded, B_TRANSLATOR_BITMAP);
		BBitmap* bitmap = nullptr;
		// Also catches a translator that reports success without having written a complete header.
		if (status == B_OK)
			status = decoded.DetachBitmap(&bitmap);
		if (status != B_OK)
			return status;
		// Frees the bitmap on return, whether or not archiving succeeds.
		std::unique_ptr<BBitmap> owned(bitmap);
		return owned->Archive(data, true);
	}
};

} // namespace

// Returns a value so that a static initialiser can make the call, as the roster's file does.
bool RegisterClipboardFormats()
{
	return Interface::SetClipboardFormats(std::make_shared<BitmapClipboardFormats>());
}

} // namespace Translation
