// The pixel layout of each colour space: the one table the kits consult.
#include "GraphicsDefs.h"

namespace {

// Tells how the pixels of a colour space pack into bytes, through a linear search of one constant
// table. get_pixel_size_for does the search, and bitmaps_support_space calls it with null outputs,
// so a space counts as supported exactly when it has a row here. A chunk is a whole number of
// bytes: B_GRAY1 packs 8 pixels into 1 byte, while B_RGB24 needs 3 bytes for 1 pixel.
struct Layout
{
	color_space space;
	uint8 chunkBytes; // bytes of one chunk of pixels
	uint8 pixelsPerChunk;
};

constexpr Layout kLayouts[] = {
        {B_GRAY1, 1, 8},     {B_GRAY8, 1, 1},     {B_CMAP8, 1, 1},      {B_RGB15, 2, 1},
        {B_RGBA15, 2, 1},    {B_RGB15_BIG, 2, 1}, {B_RGBA15_BIG, 2, 1}, {B_RGB16, 2, 1},
        {B_RGB16_BIG, 2, 1}, {B_RGB24, 3, 1},     {B_RGB24_BIG, 3, 1},  {B_RGB32, 4, 1},
        {B_RGBA32, 4, 1},    {B_RGB32_BIG, 4, 1}, {B_RGBA32_BIG, 4, 1},
};

} // namespace

status_t get_pixel_size_for(color_space space, size_t* pixelChunk, size_t* rowAlignment,
                            size_t* pixelsPerChunk)
{
	for (const Layout& layout : kLayouts) {
		if (layout.space != space)
			continue;
		if (pixelChunk != nullptr)
			*pixelChunk = layout.chunkBytes;
		if (rowAlignment != nullptr)
			*rowAlignment = 4;
		if (pixelsPerChunk != nullptr)
			*pixelsPerChunk = layout.pixelsPerChunk;
		return B_OK;
	}
	// The outputs are written only on a match, so for an unknown space the caller's variables keep
	// their old values.
	return B_BAD_VALUE;
}

bool bitmaps_support_space(color_space space, uint32* supportFlags)
{
	if (supportFlags != nullptr)
		*supportFlags = 0;
	return get_pixel_size_for(space, nullptr, nullptr, nullptr) == B_OK;
}
