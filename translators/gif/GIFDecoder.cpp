// Reads GIF files with giflib's record-level calls. A first pass walks the
// records, skipping pixel data, to learn every picture's place and control
// block; a second pass decodes only the pictures up to the page asked for,
// composing them straight into the output rows with the disposal rules.
//
// A frame (a page) is what the animation shows for a while: the pictures up
// to one with a delay. Pictures without a delay are drawn at the same moment
// as the ones after them, so they belong to the same frame.
#include "GIFCodec.h"

#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace GIFCodec {

namespace {

using Translators::BitmapWriter;
using Translators::Stream;

constexpr int kDisposeBackground = 2;
constexpr int kDisposePrevious = 3;

// One image of the file as the first pass found it.
struct Picture
{
	uint32 delay = 0;
	uint32 left = 0;
	uint32 top = 0;
	uint32 width = 0;
	uint32 height = 0;
	int disposal = 0;
	int transparent = -1;
	bool interlace = false;
	bool hasColors = false;
};

// A picture's rectangle clipped to the canvas, half-open.
struct Box
{
	uint32 left = 0;
	uint32 top = 0;
	uint32 right = 0;
	uint32 bottom = 0;

	bool IsEmpty() const { return left >= right || top >= bottom; }
};

struct Scan
{
	uint32 width = 0;
	uint32 height = 0;
	std::vector<Picture> pictures;
	// For each frame, the index of its last picture.
	std::vector<size_t> frameEnds;
	bool complete = false; // the trailer (or the picture cap) was reached
};

// The source giflib reads, counting the bytes it got. giflib asks for a
// data block's length byte and then its at most 255 bytes: read one by one
// from the stream, a 700 KB file took 7000 reads a pass.
struct Source
{
	explicit Source(vistel_stream* stream) : stream(stream) {}

	// Up to size bytes, fewer only at the end of the stream or on an error.
	int64 Read(uint8* buffer, size_t size)
	{
		size_t copied = 0;
		while (copied < size) {
			if (fNext == fFilled) {
				int64 count = stream.Read(fChunk.data(), fChunk.size());
				if (count <= 0)
					break;
				fNext = 0;
				fFilled = size_t(count);
			}
			size_t take = std::min(size - copied, fFilled - fNext);
			memcpy(buffer + copied, fChunk.data() + fNext, take);
			fNext += take;
			copied += take;
		}
		delivered += copied;
		return int64(copied);
	}

	Stream stream;
	uint64 delivered = 0;

private:
	std::array<uint8, 16 * 1024> fChunk;
	size_t fNext = 0;
	size_t fFilled = 0;
};

// Bytes of an image descriptor after its ',' (place, size and flags).
constexpr uint64 kDescriptorSize = 9;

int ReadHook(GifFileType* gif, GifByteType* buffer, int size)
{
	auto* source = static_cast<Source*>(gif->UserData);
	return size > 0 ? int(source->Read(buffer, size_t(size))) : 0;
}

struct GifCloser
{
	void operator()(GifFileType* gif) const
	{
		int error = 0;
		DGifCloseFile(gif, &error);
	}
};
using GifHandle = std::unique_ptr<GifFileType, GifCloser>;

// Opens giflib on the stream (it reads the screen and global colour table).
status_t Open(Source& source, GifHandle* handle)
{
	int error = 0;
	handle->reset(DGifOpen(&source, ReadHook, &error));
	if (*handle == nullptr)
		return error == D_GIF_ERR_NOT_ENOUGH_MEM ? B_NO_MEMORY : B_BAD_DATA;
	return Translators::CheckImageSize(uint32((*handle)->SWidth), uint32((*handle)->SHeight));
}

// Reads one extension record, picking up a graphic control block.
bool ReadExtension(GifFileType* gif, Picture* pending)
{
	int code = 0;
	GifByteType* block = nullptr;
	if (DGifGetExtension(gif, &code, &block) == GIF_ERROR)
		return false;
	if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr && block[0] >= 4) {
		uint8 flags = block[1];
		pending->disposal = (flags >> 2) & 7;
		pending->delay = uint32(block[2]) | (uint32(block[3]) << 8);
		pending->transparent = (flags & 1) != 0 ? block[4] : -1;
	}
	while (block != nullptr) {
		if (DGifGetExtensionNext(gif, &block) == GIF_ERROR)
			return false;
	}
	return true;
}

// Skips the rest of an image's data blocks; started says whether the first
// block (with the LZW code size) has already been read.
bool SkipImageData(GifFileType* gif, bool started)
{
	GifByteType* block = nullptr;
	if (!started) {
		int codeSize = 0;
		if (DGifGetCode(gif, &codeSize, &block) == GIF_ERROR)
			return false;
	} else if (DGifGetCodeNext(gif, &block) == GIF_ERROR) {
		return false;
	}
	while (block != nullptr) {
		if (DGifGetCodeNext(gif, &block) == GIF_ERROR)
			return false;
	}
	return true;
}

Picture PictureFromDescriptor(const GifFileType* gif, const Picture& pending)
{
	Picture picture = pending;
	picture.left = uint32(gif->Image.Left);
	picture.top = uint32(gif->Image.Top);
	picture.width = uint32(gif->Image.Width);
	picture.height = uint32(gif->Image.Height);
	picture.interlace = gif->Image.Interlace;
	picture.hasColors = gif->Image.ColorMap != nullptr || gif->SColorMap != nullptr;
	return picture;
}

// The first pass: every picture's place and control block, no pixels. It
// stops quietly where the file breaks off, keeping what came before.
status_t ScanFile(Source& source, Scan* scan)
{
	GifHandle gif;
	status_t status = Open(source, &gif);
	if (status != B_OK)
		return status;
	scan->width = uint32(gif->SWidth);
	scan->height = uint32(gif->SHeight);
	Picture pending;
	for (;;) {
		GifRecordType type = UNDEFINED_RECORD_TYPE;
		if (DGifGetRecordType(gif.get(), &type) == GIF_ERROR)
			return B_OK;
		if (type == TERMINATE_RECORD_TYPE) {
			scan->complete = true;
			return B_OK;
		}
		if (type == EXTENSION_RECORD_TYPE) {
			if (!ReadExtension(gif.get(), &pending))
				return B_OK;
			continue;
		}
		if (type != IMAGE_DESC_RECORD_TYPE)
			return B_OK;
		uint64 before = source.delivered;
		if (DGifGetImageDesc(gif.get()) == GIF_ERROR) {
			// An image of no pixels may come without colours or data; it is
			// still a picture. The records after it cannot be found.
			if (source.delivered - before >= kDescriptorSize &&
			    uint64(gif->Image.Width) * uint64(gif->Image.Height) == 0) {
				scan->pictures.push_back(PictureFromDescriptor(gif.get(), pending));
				scan->complete = true;
			}
			return B_OK;
		}
		scan->pictures.push_back(PictureFromDescriptor(gif.get(), pending));
		pending = Picture();
		if (!SkipImageData(gif.get(), false))
			return B_OK;
		if (scan->pictures.size() >= size_t(kMaxPictures)) {
			scan->complete = true;
			return B_OK;
		}
	}
}

// Groups the pictures into frames, at most kMaxFrames.
void FindFrames(Scan* scan)
{
	const std::vector<Picture>& pictures = scan->pictures;
	for (size_t i = 0; i < pictures.size() && scan->frameEnds.size() < size_t(kMaxFrames); i++) {
		if (pictures[i].delay > 0 || i + 1 == pictures.size())
			scan->frameEnds.push_back(i);
	}
}

// Whether composing pictures [0, end] can leave any pixel not opaque.
bool MayBeTransparent(const Scan& scan, size_t end)
{
	if (scan.pictures.empty())
		return true;
	const Picture& first = scan.pictures[0];
	if (first.left != 0 || first.top != 0 || first.width < scan.width || first.height < scan.height)
		return true;
	for (size_t i = 0; i <= end; i++) {
		const Picture& picture = scan.pictures[i];
		if (picture.transparent >= 0 || !picture.hasColors)
			return true;
		if (i < end &&
		    (picture.disposal == kDisposeBackground || picture.disposal == kDisposePrevious))
			return true;
	}
	return false;
}

// The row of the canvas that the index-th decoded line of an interlaced
// picture belongs to (passes start at rows 0, 4, 2, 1 with steps 8, 8, 4, 2).
uint32 InterlacedRow(uint32 index, uint32 height)
{
	uint32 pass1 = (height + 7) / 8;
	if (index < pass1)
		return index * 8;
	index -= pass1;
	uint32 pass2 = (height + 3) / 8;
	if (index < pass2)
		return 4 + index * 8;
	index -= pass2;
	uint32 pass3 = (height + 1) / 4;
	if (index < pass3)
		return 2 + index * 4;
	index -= pass3;
	return 1 + index * 2;
}

// Composes pictures into the output rows. Lives on the translating thread;
// borrows the writer, owns the copy kept for "restore previous" disposal.
class Composer
{
public:
	Composer(BitmapWriter& writer, bool alpha) : fWriter(writer), fAlpha(alpha) {}

	void ClearCanvas() { Clear(Box{0, 0, fWriter.Width(), fWriter.Height()}); }
	// Draws pictures [0, count).
	status_t Compose(GifFileType* gif, const Scan& scan, size_t count);

private:
	Box Clip(const Picture& picture) const;
	void Clear(const Box& box);
	status_t Save(const Box& box);
	void Restore();
	status_t Draw(GifFileType* gif, const Picture& picture);
	void PutLine(const Picture& picture, const Box& box, uint32 y, const ColorMapObject* map);

	BitmapWriter& fWriter;
	bool fAlpha;
	std::vector<GifPixelType> fLine;
	std::vector<uint8> fSaved;
	Box fSavedBox;
	uint64 fDecoded = 0;
};

Box Composer::Clip(const Picture& picture) const
{
	uint64 width = fWriter.Width();
	uint64 height = fWriter.Height();
	Box box;
	box.left = uint32(std::min<uint64>(picture.left, width));
	box.top = uint32(std::min<uint64>(picture.top, height));
	box.right = uint32(std::min<uint64>(uint64(picture.left) + picture.width, width));
	box.bottom = uint32(std::min<uint64>(uint64(picture.top) + picture.height, height));
	return box;
}

// Clears to what the canvas starts as: transparent, or opaque black when the
// output carries no alpha.
void Composer::Clear(const Box& box)
{
	for (uint32 y = box.top; y < box.bottom; y++) {
		uint8* pixel = fWriter.Row(y) + size_t(box.left) * 4;
		for (uint32 x = box.left; x < box.right; x++, pixel += 4) {
			pixel[0] = pixel[1] = pixel[2] = 0;
			pixel[3] = fAlpha ? 0 : 255;
		}
	}
}

status_t Composer::Save(const Box& box)
{
	fSavedBox = box;
	if (box.IsEmpty())
		return B_OK;
	size_t rowSize = size_t(box.right - box.left) * 4;
	try {
		fSaved.resize(rowSize * (box.bottom - box.top));
	} catch (const std::bad_alloc&) {
		return B_NO_MEMORY;
	}
	for (uint32 y = box.top; y < box.bottom; y++) {
		memcpy(fSaved.data() + rowSize * (y - box.top), fWriter.Row(y) + size_t(box.left) * 4,
		       rowSize);
	}
	return B_OK;
}

void Composer::Restore()
{
	const Box& box = fSavedBox;
	if (box.IsEmpty())
		return;
	size_t rowSize = size_t(box.right - box.left) * 4;
	for (uint32 y = box.top; y < box.bottom; y++) {
		memcpy(fWriter.Row(y) + size_t(box.left) * 4, fSaved.data() + rowSize * (y - box.top),
		       rowSize);
	}
}

void Composer::PutLine(const Picture& picture, const Box& box, uint32 y, const ColorMapObject* map)
{
	uint8* pixel = fWriter.Row(y) + size_t(box.left) * 4;
	const GifPixelType* index = fLine.data() + (box.left - picture.left);
	for (uint32 x = box.left; x < box.right; x++, pixel += 4, index++) {
		// Indices past the colour table, like the transparent one, leave
		// the canvas as it was.
		if (int(*index) == picture.transparent || map == nullptr || int(*index) >= map->ColorCount)
			continue;
		const GifColorType& color = map->Colors[*index];
		pixel[0] = color.Blue;
		pixel[1] = color.Green;
		pixel[2] = color.Red;
		pixel[3] = 255;
	}
}

// Decodes one picture onto the canvas. A picture whose data breaks off keeps the
// lines it had and returns B_BAD_DATA; the caller stops there.
status_t Composer::Draw(GifFileType* gif, const Picture& picture)
{
	Box box = Clip(picture);
	if (picture.width == 0 || picture.height == 0 || box.IsEmpty())
		return SkipImageData(gif, false) ? B_OK : B_BAD_DATA;
	fDecoded += uint64(picture.width) * picture.height;
	if (fDecoded > kMaxDecodedPixels)
		return B_NO_MEMORY;
	const ColorMapObject* map =
	        gif->Image.ColorMap != nullptr ? gif->Image.ColorMap : gif->SColorMap;
	try {
		fLine.resize(picture.width);
	} catch (const std::bad_alloc&) {
		return B_NO_MEMORY;
	}
	for (uint32 i = 0; i < picture.height; i++) {
		uint32 row = picture.interlace ? InterlacedRow(i, picture.height) : i;
		uint64 y = uint64(picture.top) + row;
		// Sequential lines below the canvas cannot come back into it.
		if (!picture.interlace && y >= fWriter.Height())
			return SkipImageData(gif, true) ? B_OK : B_BAD_DATA;
		if (DGifGetLine(gif, fLine.data(), int(picture.width)) == GIF_ERROR)
			return B_BAD_DATA;
		if (y < fWriter.Height())
			PutLine(picture, box, uint32(y), map);
	}
	return B_OK;
}

// Walks the records again, drawing pictures with the disposal of each one
// applied before the next one is drawn. A picture whose data is broken ends
// the walk with what has been drawn.
status_t Composer::Compose(GifFileType* gif, const Scan& scan, size_t count)
{
	size_t next = 0;
	Picture ignored;
	while (next < count && next < scan.pictures.size()) {
		GifRecordType type = UNDEFINED_RECORD_TYPE;
		if (DGifGetRecordType(gif, &type) == GIF_ERROR)
			return B_OK;
		if (type == EXTENSION_RECORD_TYPE) {
			if (!ReadExtension(gif, &ignored))
				return B_OK;
			continue;
		}
		if (type != IMAGE_DESC_RECORD_TYPE || DGifGetImageDesc(gif) == GIF_ERROR)
			return B_OK;
		if (next > 0) {
			const Picture& previous = scan.pictures[next - 1];
			if (previous.disposal == kDisposeBackground)
				Clear(Clip(previous));
			else if (previous.disposal == kDisposePrevious && !fSaved.empty())
				Restore();
		}
		const Picture& picture = scan.pictures[next];
		fSaved.clear();
		if (picture.disposal == kDisposePrevious && next + 1 < count) {
			status_t status = Save(Clip(picture));
			if (status != B_OK)
				return status;
		}
		status_t status = Draw(gif, picture);
		if (status == B_NO_MEMORY)
			return status;
		if (status != B_OK)
			return B_OK;
		next++;
	}
	return B_OK;
}

} // namespace

status_t Identify(vistel_stream* source, vistel_extension*)
{
	uint8 header[10];
	if (Translators::Peek(source, header, sizeof(header)) != int64(sizeof(header)))
		return B_NO_TRANSLATOR;
	if (memcmp(header, "GIF87a", 6) != 0 && memcmp(header, "GIF89a", 6) != 0)
		return B_NO_TRANSLATOR;
	uint32 width = uint32(header[6]) | (uint32(header[7]) << 8);
	uint32 height = uint32(header[8]) | (uint32(header[9]) << 8);
	return Translators::CheckImageSize(width, height);
}

status_t Decode(vistel_stream* source, vistel_extension* extension, vistel_stream* destination)
{
	int32 page =
	        extension != nullptr && extension->documentIndex != 0 ? extension->documentIndex : 1;
	if (page < 1)
		return B_BAD_INDEX;
	Source first(source);
	int64 start = first.stream.Position();
	if (start < 0)
		return status_t(start);
	Scan scan;
	status_t status = ScanFile(first, &scan);
	if (status != B_OK)
		return status;
	// A screen without images shows as one blank page, but only when the
	// file is whole: a header cut short recovers nothing.
	if (scan.pictures.empty() && !scan.complete)
		return B_BAD_DATA;
	FindFrames(&scan);
	int32 count = std::max<int32>(1, int32(scan.frameEnds.size()));
	if (extension != nullptr)
		extension->documentCount = count;
	if (page > count)
		return B_BAD_INDEX;
	size_t end = scan.frameEnds.empty() ? 0 : scan.frameEnds[size_t(page - 1)];
	size_t pictures = scan.frameEnds.empty() ? 0 : end + 1;

	Source second(source);
	if (second.stream.Seek(start, SEEK_SET) < 0)
		return B_IO_ERROR;
	GifHandle gif;
	status = Open(second, &gif);
	if (status != B_OK)
		return status;
	bool alpha = MayBeTransparent(scan, end);
	BitmapWriter writer(destination);
	status = writer.Begin(scan.width, scan.height,
	                      alpha ? Translators::kColorRGBA32 : Translators::kColorRGB32);
	if (status != B_OK)
		return status;
	Composer composer(writer, alpha);
	composer.ClearCanvas();
	status = composer.Compose(gif.get(), scan, pictures);
	if (status != B_OK)
		return status;
	return writer.Finish();
}

} // namespace GIFCodec
