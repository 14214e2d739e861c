// Helpers shared by the translator add-ons: the bitmap interchange header
// (read, written and validated), size checks with overflow detection against
// the platform's pixel limit, a thin wrapper over vistel_stream, and the
// writer that hands a decoder its rows in the destination's own memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "SupportDefs.h"
#include "TranslationDefs.h"
#include "TranslatorAddOn.h"
#include "TranslatorBitmapHeader.h"

// Marks an add-on's entry function, the one symbol a translator exports.
#define VISTEL_TRANSLATOR_EXPORT extern "C" __attribute__((visibility("default")))

namespace Translators {

// Colour space codes of the rows (the values of color_space in GraphicsDefs.h;
// the translation kit checks that they agree).
enum : uint32
{
	kColorGray1 = 0x0001,
	kColorGray8 = 0x0002,
	kColorCMAP8 = 0x0004,
	kColorRGB32 = 0x0008,
	kColorRGBA32 = 0x2008,
	kColorRGB24 = 0x0003,
};

constexpr size_t kBitmapHeaderSize = Translation::kBitmapHeaderBytes;

// Bytes per pixel of a colour space the helpers accept, 0 for any other.
uint32 BytesPerPixel(uint32 colors);

// The interchange header in host form.
struct BitmapHeader
{
	float left = 0;
	float top = 0;
	float right = -1;
	float bottom = -1;
	uint32 rowBytes = 0;
	uint32 colors = 0;
	uint32 dataSize = 0;

	uint32 Width() const { return uint32(right - left + 1); }
	uint32 Height() const { return uint32(bottom - top + 1); }
};

// Encodes the header big-endian, magic first (32 bytes).
void EncodeHeader(const BitmapHeader& header, uint8 out[kBitmapHeaderSize]);
// Decodes and validates a header; B_NO_TRANSLATOR when the magic is not
// B_TRANSLATOR_BITMAP, B_BAD_DATA when a field is inconsistent, B_NO_MEMORY
// when it is above the pixel limit.
status_t DecodeHeader(const uint8 in[kBitmapHeaderSize], BitmapHeader* header);
// Checks bounds, colour space, row bytes and data size of a header.
status_t ValidateHeader(const BitmapHeader& header);

// Checks width x height against B_TRANSLATOR_MAX_PIXELS (0 is refused too).
status_t CheckImageSize(uint64 width, uint64 height);
// The row bytes (a multiple of 4) and data size of an image of the given
// size, checked against the pixel limit and for overflow.
status_t ComputeLayout(uint64 width, uint64 height, uint32 bytesPerPixel, uint32* rowBytes,
                       uint32* dataSize);
// A header for rows of the given size and colour space, with its layout.
status_t MakeHeader(uint32 width, uint32 height, uint32 colors, BitmapHeader* header);

// Borrows a vistel_stream and gives it checked, C++-shaped calls.
class Stream
{
public:
	explicit Stream(vistel_stream* stream) : fStream(stream) {}

	// Reads up to size bytes, looping over short reads; returns the count or
	// a negative status.
	int64 Read(void* buffer, size_t size);
	// B_OK only when exactly size bytes were read.
	status_t ReadExact(void* buffer, size_t size);
	status_t WriteAll(const void* buffer, size_t size);
	int64 Seek(int64 offset, int whence);
	int64 Position();
	int64 Size();
	// Memory the stream holds for [offset, offset + size), or nullptr.
	void* Direct(int64 offset, size_t size);

	vistel_stream* Raw() const { return fStream; }

private:
	vistel_stream* fStream;
};

// Reads the first bytes of a stream for identification without moving it
// (the position is restored); returns the count read.
int64 Peek(vistel_stream* stream, void* buffer, size_t size);

// Writes a decoded image into an interchange stream: the header, then the
// rows, which the decoder fills through Row(). Where the destination offers
// direct memory the rows live there (no second copy of the pixels);
// otherwise they are kept in a buffer and written by Finish().
// Lives on the calling thread; borrows the destination stream.
class BitmapWriter
{
public:
	explicit BitmapWriter(vistel_stream* destination) : fStream(destination) {}

	// Writes the header for width x height rows in colors (B_RGB32 or
	// B_RGBA32 usually) and makes the row memory ready.
	status_t Begin(uint32 width, uint32 height, uint32 colors);
	uint8* Row(uint32 y) { return fRows + size_t(y) * fHeader.rowBytes; }
	uint32 RowBytes() const { return fHeader.rowBytes; }
	uint32 Width() const { return fHeader.Width(); }
	uint32 Height() const { return fHeader.Height(); }
	bool IsDirect() const { return fBuffer.empty(); }
	// Clears rows [first, height) to transparent black, for images the
	// library could only partly recover.
	void ClearRowsFrom(uint32 first);
	// Moves the stream past the rows (writing them when buffered).
	status_t Finish();

private:
	Stream fStream;
	BitmapHeader fHeader;
	int64 fDataStart = 0;
	uint8* fRows = nullptr;
	std::vector<uint8> fBuffer;
};

// Reads an interchange stream for an encoder: the header, then the rows one
// at a time converted to 8-bit R, G, B, A. Uses direct memory when the source
// offers it. Lives on the calling thread; borrows the source stream.
class BitmapReader
{
public:
	explicit BitmapReader(vistel_stream* source) : fStream(source) {}

	// Reads and validates the header (B_NO_TRANSLATOR when it is not one).
	status_t Begin();
	const BitmapHeader& Header() const { return fHeader; }
	uint32 Width() const { return fHeader.Width(); }
	uint32 Height() const { return fHeader.Height(); }
	// True when the rows hold an alpha channel that is not fully opaque.
	bool HasAlpha() const { return fHasAlpha; }
	// Reads the next row into rgba (4 x width bytes).
	status_t ReadRowRGBA(uint8* rgba);
	// Rewinds to the first row.
	status_t Rewind();
	// Scans every row once to find whether any alpha byte is below 255.
	status_t ScanAlpha();

private:
	status_t FetchRow(const uint8** row);

	Stream fStream;
	BitmapHeader fHeader;
	int64 fDataStart = 0;
	uint32 fNextRow = 0;
	const uint8* fDirect = nullptr;
	std::vector<uint8> fRowBuffer;
	bool fHasAlpha = false;
};

// Whether the stream starts with a valid interchange header; fills header.
status_t IdentifyBitmapStream(vistel_stream* source, BitmapHeader* header);

// Fills an identity from a format description.
void FillIdentity(vistel_identity* identity, const vistel_format& format);

// The bitmap interchange format as a translator lists it among its formats.
vistel_format BitmapFormat(float quality, float capability);

// Converts one row of 8-bit R, G, B, A into B_RGBA32 memory order (B, G, R, A).
void RGBAToBGRA(const uint8* rgba, uint8* bgra, uint32 width);

// A translator of one file format to and from bitmaps: the hooks that
// differ between codecs; IdentifyCodec and TranslateCodec do the rest.
struct Codec
{
	vistel_format native; // the file format, as read and written
	vistel_format bitmap; // the bitmap stream, as this translator rates it
	// Header-only check of the native format: B_OK, B_NO_TRANSLATOR when it
	// is not the format, another error when it is but cannot be read (over
	// the pixel limit, say). The stream is at the start; it may be moved.
	status_t (*identify)(vistel_stream* source, vistel_extension* extension);
	// Decodes the native format from source into a bitmap stream.
	status_t (*decode)(vistel_stream* source, vistel_extension* extension,
	                   vistel_stream* destination);
	// Encodes the bitmap whose header reader has read; nullptr when the
	// translator does not write the format.
	status_t (*encode)(BitmapReader& reader, vistel_stream* destination);
};

// The identify and translate entry points of a one-format translator.
int32_t IdentifyCodec(const Codec& codec, vistel_stream* source, vistel_extension* extension,
                      vistel_identity* identity, uint32_t wantedType);
int32_t TranslateCodec(const Codec& codec, vistel_stream* source, vistel_extension* extension,
                       uint32_t wantedType, vistel_stream* destination);

// A growable in-memory vistel_stream (for tests and for translators that
// need to stage data). Lives on one thread; owns its bytes.
class MemoryStream
{
public:
	MemoryStream();
	explicit MemoryStream(std::vector<uint8> data);

	vistel_stream* Raw() { return &fStream; }
	const std::vector<uint8>& Data() const { return fData; }
	std::vector<uint8>& Data() { return fData; }
	// When false, the direct hook returns nullptr (to test the copy path).
	void SetDirectEnabled(bool enabled) { fDirectEnabled = enabled; }

private:
	static int64_t ReadHook(void* cookie, void* buffer, size_t size);
	static int64_t WriteHook(void* cookie, const void* buffer, size_t size);
	static int64_t SeekHook(void* cookie, int64_t offset, int whence);
	static int64_t PositionHook(void* cookie);
	static int64_t SizeHook(void* cookie);
	static void* DirectHook(void* cookie, int64_t offset, size_t size);

	vistel_stream fStream;
	std::vector<uint8> fData;
	size_t fPosition = 0;
	bool fDirectEnabled = true;
};

} // namespace Translators
