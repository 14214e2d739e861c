// libFuzzer target: another program's clipboard bytes turned into the
// clipboard's data message, as a paste does. The first byte picks the type
// the bytes claim to be; the rest are the bytes. Whatever is accepted as an
// image must rebuild into a valid bitmap.
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "Bitmap.h"
#include "ClipboardTranslation.h"
#include "DisplayClipboard.h"
#include "Message.h"

namespace {

const char* const kTypes[] = {
        Interface::kClipboardMessageType,
        "image/png",
        "image/jpeg",
        "image/gif",
        "image/bmp",
        "image/tiff",
        "image/webp",
        "text/plain;charset=utf-8",
};

const bool sRegistered = Translation::RegisterClipboardFormats();

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	(void)sRegistered;
	if (size == 0)
		return 0;
	std::string type = kTypes[data[0] % (sizeof(kTypes) / sizeof(kTypes[0]))];
	std::vector<uint8> bytes(data + 1, data + size);
	BMessage message;
	status_t status = Interface::ImportClipboardData(type, bytes, &message);
	if (status != B_OK) {
		if (!message.IsEmpty())
			std::abort(); // a refusal leaves nothing behind
		return 0;
	}
	std::unique_ptr<BArchivable> object(BBitmap::Instantiate(&message));
	bool isImage = type.compare(0, 6, "image/") == 0;
	if (isImage && (object == nullptr || !static_cast<BBitmap*>(object.get())->IsValid()))
		std::abort();
	return 0;
}
