// Archiving bitmaps into messages and rebuilding them. An archive may come
// from another process, so every field is checked before memory is made.
#include "Bitmap.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "Message.h"

namespace {

// Writes a bitmap into a message and rebuilds one from it. Archive stores the frame, colour space,
// flags and row length, and adds the pixels only for a deep archive. On the way back Instantiate
// checks the class and constructs the object, and InitFromArchive checks the fields against each
// other before InitObject allocates. Failures are kept in the init status, which Instantiate turns
// into null. Both directions share these field names, so changing one makes existing archives
// unreadable.
constexpr const char* kClassName = "BBitmap";
constexpr const char* kFrameField = "_frame";
constexpr const char* kColorSpaceField = "_cspace";
constexpr const char* kFlagsField = "_bmflags";
constexpr const char* kRowBytesField = "_rowbytes";
constexpr const char* kDataField = "_data";

// The flags an archive may carry; anything else is dropped on the way in.
constexpr uint32 kKnownFlags = B_BITMAP_CLEAR_TO_WHITE | B_BITMAP_ACCEPTS_VIEWS | B_BITMAP_IS_AREA |
                               B_BITMAP_IS_LOCKED | B_BITMAP_IS_CONTIGUOUS | B_BITMAP_IS_OFFSCREEN |
                               B_BITMAP_WILL_OVERLAY | B_BITMAP_RESERVE_OVERLAY_CHANNEL |
                               B_BITMAP_NO_SERVER_LINK;

// Registers during static initialisation, so that Instantiate can be found by class name.
const int sRegistered = register_instantiation_func(kClassName, BBitmap::Instantiate);

} // namespace

// A bad archive still produces an object, so direct callers must look at InitCheck.
BBitmap::BBitmap(BMessage* archive) : BArchivable(archive)
{
	(void)sRegistered;
	InitFromArchive(archive);
}

void BBitmap::InitFromArchive(BMessage* archive)
{
	// Set first, so that each early return below leaves the bitmap invalid.
	fInitStatus = B_BAD_VALUE;
	BRect frame;
	int32 space = 0;
	int32 flags = 0;
	int32 rowBytes = 0;
	if (archive == nullptr || archive->FindRect(kFrameField, &frame) != B_OK ||
	    archive->FindInt32(kColorSpaceField, &space) != B_OK ||
	    archive->FindInt32(kRowBytesField, &rowBytes) != B_OK)
		return;
	if (archive->FindInt32(kFlagsField, &flags) != B_OK)
		flags = 0;

	// The row length must be one this class could have made for the frame.
	if (rowBytes <= 0 || rowBytes % 4 != 0 ||
	    get_pixel_size_for(static_cast<color_space>(space), nullptr, nullptr, nullptr) != B_OK)
		return;
	const void* data = nullptr;
	ssize_t dataLength = 0;
	type_code dataType = 0;
	// Missing pixels are accepted, since a shallow archive has none; the bitmap then keeps its
	// zeroed memory. A data field that cannot be read as raw bytes rejects the archive.
	bool hasData = archive->GetInfo(kDataField, &dataType) == B_OK;
	if (hasData && archive->FindData(kDataField, B_RAW_TYPE, &data, &dataLength) != B_OK)
		return;
	// Compare the data's length before any pixel memory exists.
	double rows = std::ceil(double(frame.bottom) - double(frame.top)) + 1.0;
	// The bound also keeps the product below within int64: two factors under 2^31 stay under 2^62.
	if (!std::isfinite(rows) || rows < 1.0 || rows > double(INT32_MAX))
		return;
	// A frame from top 0 to bottom 9 has 10 rows, so a row length of 40 needs exactly 400 bytes.
	if (hasData && int64(dataLength) != int64(rowBytes) * int64(rows))
		return;

	InitObject(frame, static_cast<color_space>(space),
	           static_cast<uint32>(flags) & kKnownFlags & ~B_BITMAP_CLEAR_TO_WHITE, rowBytes);
	if (!IsValid())
		return;
	// The copy below reads fBitsLength bytes from the message's data, so the allocated layout must
	// match the archive exactly.
	if (fBytesPerRow != rowBytes || (hasData && dataLength != fBitsLength)) {
		std::free(fBits);
		// The destructor frees fBits too, so it must not keep the old pointer.
		fBits = nullptr;
		fBytesPerRow = 0;
		fBitsLength = 0;
		fInitStatus = B_BAD_DATA;
		return;
	}
	if (hasData)
		std::memcpy(fBits, data, static_cast<size_t>(fBitsLength));
}

BArchivable* BBitmap::Instantiate(BMessage* archive)
{
	if (!validate_instantiation(archive, kClassName))
		return nullptr;
	BBitmap* bitmap = new (std::nothrow) BBitmap(archive);
	if (bitmap != nullptr && bitmap->InitCheck() != B_OK) {
		delete bitmap;
		return nullptr;
	}
	return bitmap;
}

status_t BBitmap::Archive(BMessage* into, bool deep) const
{
	if (into == nullptr)
		return B_BAD_VALUE;
	if (!IsValid())
		return B_NO_INIT;
	// Each step runs only while the status is B_OK, so the first error is returned; fields added
	// before it stay in the message.
	status_t status = BArchivable::Archive(into, deep);
	if (status == B_OK)
		status = into->AddRect(kFrameField, fBounds);
	if (status == B_OK)
		status = into->AddInt32(kColorSpaceField, static_cast<int32>(fColorSpace));
	if (status == B_OK)
		status = into->AddInt32(kFlagsField, static_cast<int32>(fFlags));
	// Stored because rows may carry more padding than the width alone would give.
	if (status == B_OK)
		status = into->AddInt32(kRowBytesField, fBytesPerRow);
	if (status == B_OK && deep)
		status = into->AddData(kDataField, B_RAW_TYPE, fBits, fBitsLength);
	return status;
}
