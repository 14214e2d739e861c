// The interchange header of the translator add-ons: coding, validation and
// the size checks against the pixel limit.
#include "TranslatorCommon.h"

#include <cmath>

namespace Translators {

using Translation::IsWholeBound;

// Builds and checks bitmap headers, so that dimensions, row length and data size agree before code
// relies on them. MakeHeader derives the sizes through ComputeLayout, while DecodeHeader passes
// stored fields through ValidateHeader; both paths apply CheckImageSize for the pixel limit. A
// colour code that BytesPerPixel does not list yields 0, which callers turn into an error. A
// caller's header is filled in only after the checks have passed.
uint32 BytesPerPixel(uint32 colors)
{
	switch (colors) {
	case kColorRGB32:
	case kColorRGBA32:
		return 4;
	case kColorRGB24:
		return 3;
	case kColorGray8:
	case kColorCMAP8:
		return 1;
	default:
		return 0;
	}
}

// Fuzz builds lower the limit so that the fuzzer spends its time on parsing
// rather than on filling legitimately huge, mostly empty images.
#ifdef VISTEL_FUZZ_PIXEL_LIMIT
constexpr uint64 kPixelLimit = VISTEL_FUZZ_PIXEL_LIMIT;
#else
constexpr uint64 kPixelLimit = B_TRANSLATOR_MAX_PIXELS;
#endif

status_t CheckImageSize(uint64 width, uint64 height)
{
	if (width == 0 || height == 0)
		return B_BAD_DATA;
	// Testing each side first keeps the product from overflowing: two sides of at most 2^28
	// multiply to at most 2^56.
	if (width > kPixelLimit || height > kPixelLimit || width * height > kPixelLimit)
		return B_NO_MEMORY;
	return B_OK;
}

status_t ComputeLayout(uint64 width, uint64 height, uint32 bytesPerPixel, uint32* rowBytes,
                       uint32* dataSize)
{
	status_t status = CheckImageSize(width, height);
	if (status != B_OK)
		return status;
	if (bytesPerPixel == 0 || bytesPerPixel > 8)
		return B_BAD_VALUE;
	// Both factors are bounded by the pixel limit (2^28), so 64 bits hold
	// the products; the results must still fit the header's 32-bit fields.
	uint64 row = (width * bytesPerPixel + 3) & ~uint64(3);
	// Rows are padded to a multiple of four bytes: 5 pixels of 3 bytes need 15, stored as 16, so 2
	// rows take 32.
	uint64 total = row * height;
	if (row > UINT32_MAX || total > UINT32_MAX)
		return B_NO_MEMORY;
	*rowBytes = uint32(row);
	*dataSize = uint32(total);
	return B_OK;
}

status_t MakeHeader(uint32 width, uint32 height, uint32 colors, BitmapHeader* header)
{
	uint32 bytesPerPixel = BytesPerPixel(colors);
	if (bytesPerPixel == 0)
		return B_BAD_VALUE;
	BitmapHeader result;
	status_t status =
	        ComputeLayout(width, height, bytesPerPixel, &result.rowBytes, &result.dataSize);
	if (status != B_OK)
		return status;
	result.left = 0;
	result.top = 0;
	// The bounds are inclusive, so a width of 640 gives a right edge of 639.
	result.right = float(width) - 1;
	result.bottom = float(height) - 1;
	result.colors = colors;
	*header = result;
	return B_OK;
}

void EncodeHeader(const BitmapHeader& header, uint8 out[kBitmapHeaderSize])
{
	Translation::EncodeBitmapHeader({B_TRANSLATOR_BITMAP, header.left, header.top, header.right,
	                                 header.bottom, header.rowBytes, header.colors,
	                                 header.dataSize},
	                                out);
}

status_t ValidateHeader(const BitmapHeader& header)
{
	// The bounds are floats, so they are tested before the arithmetic below converts them to
	// int64.
	if (!IsWholeBound(header.left) || !IsWholeBound(header.top) || !IsWholeBound(header.right) ||
	    !IsWholeBound(header.bottom))
		return B_BAD_DATA;
	if (header.right < header.left || header.bottom < header.top)
		return B_BAD_DATA;
	// Inclusive bounds again: left 10 and right 19 make 10 columns. Widening to int64 first keeps
	// the subtraction exact.
	uint64 width = uint64(int64(header.right) - int64(header.left) + 1);
	uint64 height = uint64(int64(header.bottom) - int64(header.top) + 1);
	status_t status = CheckImageSize(width, height);
	if (status != B_OK)
		return status;
	uint32 bytesPerPixel = BytesPerPixel(header.colors);
	if (bytesPerPixel == 0)
		return B_BAD_DATA;
	// Longer rows than the pixels need are accepted, and unlike ComputeLayout this asks for no
	// four-byte alignment.
	if (uint64(header.rowBytes) < width * bytesPerPixel)
		return B_BAD_DATA;
	// Exact equality lets readers find row y at y * rowBytes without leaving the data.
	if (uint64(header.rowBytes) * height != header.dataSize)
		return B_BAD_DATA;
	return B_OK;
}

status_t DecodeHeader(const uint8 in[kBitmapHeaderSize], BitmapHeader* header)
{
	Translation::BitmapHeaderFields fields = Translation::DecodeBitmapHeader(in);
	// A wrong magic means some other format; a right one with bad fields gets ValidateHeader's
	// error instead.
	if (fields.magic != B_TRANSLATOR_BITMAP)
		return B_NO_TRANSLATOR;
	BitmapHeader result;
	result.left = fields.left;
	result.top = fields.top;
	result.right = fields.right;
	result.bottom = fields.bottom;
	result.rowBytes = fields.rowBytes;
	result.colors = fields.colors;
	result.dataSize = fields.dataSize;
	status_t status = ValidateHeader(result);
	if (status != B_OK)
		return status;
	*header = result;
	return B_OK;
}

status_t IdentifyBitmapStream(vistel_stream* source, BitmapHeader* header)
{
	uint8 encoded[kBitmapHeaderSize];
	// A source too short for a header and a failed read both count as not being a bitmap.
	if (Peek(source, encoded, sizeof(encoded)) != int64(sizeof(encoded)))
		return B_NO_TRANSLATOR;
	return DecodeHeader(encoded, header);
}

} // namespace Translators
