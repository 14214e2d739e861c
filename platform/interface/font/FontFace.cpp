// Glyph rendering with FreeType, the glyph cache, and text measuring and
// drawing on top of the rasteriser.
#include "FontFace.h"

#include <cmath>

#include "FontEngine.h"
#include "FontLibraries.h"
#include "Utf8.h"

namespace Font {

namespace {

// Beyond this many glyphs a face drops its cache and starts again; glyphs
// still being drawn stay alive through their shared pointers.
constexpr size_t kMaxCachedGlyphs = 8192;
// 1000 pixels in 1/64 pixel steps, which is 64000.
constexpr int32 kMaxSizeKey = 1000 * 64;

// The rendered bitmap of the glyph slot as 8-bit coverage.
void CopyCoverage(const FT_Bitmap& bitmap, Glyph& glyph)
{
	glyph.width = int32(bitmap.width);
	glyph.height = int32(bitmap.rows);
	glyph.coverage.assign(size_t(glyph.width) * size_t(glyph.height), 0);
	for (int32 y = 0; y < glyph.height; y++) {
		// The pitch, not the width, leads to the next row: a monochrome row packs eight pixels
		// into a byte, and rows may be padded.
		const uint8* row = bitmap.buffer + ptrdiff_t(y) * bitmap.pitch;
		uint8* out = glyph.coverage.data() + size_t(y) * size_t(glyph.width);
		for (int32 x = 0; x < glyph.width; x++) {
			if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO)
				out[x] = (row[x / 8] >> (7 - x % 8)) & 1 ? 255 : 0;
			else
				out[x] = row[x];
		}
	}
}

} // namespace

int32 SizeKey(float size)
{
	// Written as a negation so that NaN, for which every comparison is false, also gives 0.
	if (!(size > 0.0f))
		return 0;
	double key = std::floor(double(size) * 64.0 + 0.5);
	// Clamped as a double, before the cast, so a huge size cannot overflow int32. A tiny size such
	// as 0.001 rounds to 0 and is raised to 1, since 0 means nothing is drawn.
	return key < 1 ? 1 : key > kMaxSizeKey ? kMaxSizeKey : int32(key);
}

Face::Face(Engine& engine, FT_FaceRec_* face, std::string family, std::string style)
    : fEngine(engine), fFace(face), fFamily(std::move(family)), fStyle(std::move(style)),
      fFixedWidth(FT_IS_FIXED_WIDTH(face))
{
}

Face::~Face()
{
	FreeType().Done_Face(fFace);
}

Metrics Face::GetMetrics(float size) const
{
	int32 key = SizeKey(size);
	if (key == 0 || fFace->units_per_EM == 0)
		return Metrics{};
	// At size 10 with 2048 units per em the scale is 640 / 64 / 2048, so an ascender of 1900 units
	// gives about 9.28 pixels.
	double scale = double(key) / 64.0 / fFace->units_per_EM;
	Metrics metrics;
	metrics.ascent = float(fFace->ascender * scale);
	metrics.descent = float(-fFace->descender * scale);
	// FreeType's descender is negative below the baseline, so adding it subtracts the depth. A
	// height of 2400 with ascender 1900 and descender -480 leaves 20 units of leading.
	double leading = (fFace->height - fFace->ascender + fFace->descender) * scale;
	metrics.leading = float(leading > 0 ? leading : 0);
	return metrics;
}

std::shared_ptr<const Glyph> Face::RenderLocked(uint32 codePoint, int32 sizeKey, bool mayFallBack)
{
	FT_UInt index = FreeType().Get_Char_Index(fFace, codePoint);
	// Index 0 is the missing glyph. The fallback is called with mayFallBack false, so the search
	// ends after one step; without a usable fallback, index 0 is rendered as the box.
	if (index == 0 && mayFallBack) {
		Face* fallback = fEngine.FallbackLocked(codePoint);
		if (fallback != nullptr && fallback != this)
			return fallback->RenderLocked(codePoint, sizeKey, false);
	}
	auto glyph = std::make_shared<Glyph>();
	// The size is state of the FreeType face, so it is set only when it changes. On failure the
	// empty glyph is returned rather than null, because callers read its advance unchecked.
	if (fCurrentSizeKey != sizeKey) {
		// FreeType takes 1/64 points, and at 72 dpi a point is a pixel, so the key passes
		// unchanged: 640 is 10 pixels.
		if (FreeType().Set_Char_Size(fFace, 0, sizeKey, 72, 72) != 0)
			return glyph;
		fCurrentSizeKey = sizeKey;
	}
	if (FreeType().Load_Glyph(fFace, index, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) != 0)
		return glyph;
	// The next Load_Glyph reuses this slot, so everything needed is copied out of it.
	FT_GlyphSlot slot = fFace->glyph;
	glyph->advance = float(slot->advance.x) / 64.0f;
	glyph->left = slot->bitmap_left;
	glyph->top = slot->bitmap_top;
	if (slot->format == FT_GLYPH_FORMAT_BITMAP && slot->bitmap.buffer != nullptr)
		CopyCoverage(slot->bitmap, *glyph);
	return glyph;
}

std::shared_ptr<const Glyph> Face::GlyphLocked(uint32 codePoint, int32 sizeKey)
{
	auto key = std::make_pair(sizeKey, codePoint);
	auto known = fGlyphs.find(key);
	if (known != fGlyphs.end())
		return known->second;
	if (fGlyphs.size() >= kMaxCachedGlyphs)
		fGlyphs.clear();
	// A glyph drawn by a fallback face is cached here, under this face, and not in the fallback's
	// own cache.
	std::shared_ptr<const Glyph> glyph = RenderLocked(codePoint, sizeKey, true);
	fGlyphs[key] = glyph;
	return glyph;
}

std::vector<std::shared_ptr<const Glyph>> Face::GlyphsLocked(std::string_view text, int32 sizeKey)
{
	std::vector<std::shared_ptr<const Glyph>> glyphs;
	size_t position = 0;
	// DecodeNext moves position past the bytes it read, which is what ends the loop.
	while (position < text.size())
		glyphs.push_back(GlyphLocked(DecodeNext(text, position), sizeKey));
	return glyphs;
}

std::shared_ptr<const Glyph> Face::GlyphFor(uint32 codePoint, float size)
{
	int32 key = SizeKey(size);
	if (key == 0)
		return nullptr;
	std::lock_guard<std::mutex> locker(fEngine.fLock);
	return GlyphLocked(codePoint, key);
}

float Face::StringWidth(std::string_view text, float size)
{
	int32 key = SizeKey(size);
	if (key == 0)
		return 0.0f;
	std::lock_guard<std::mutex> locker(fEngine.fLock);
	float width = 0.0f;
	size_t position = 0;
	while (position < text.size())
		width += GlyphLocked(DecodeNext(text, position), key)->advance;
	return width;
}

float Face::DrawString(const Raster::Surface& target, std::span<const Raster::IntRect> clip,
                       std::string_view text, float size, Raster::FloatPoint baseline,
                       const Raster::DrawState& state)
{
	int32 key = SizeKey(size);
	if (key == 0)
		return 0.0f;
	std::vector<std::shared_ptr<const Glyph>> glyphs;
	{
		std::lock_guard<std::mutex> locker(fEngine.fLock);
		glyphs = GlyphsLocked(text, key);
	}
	// Pen positions are whole pixels: advances are, and the start is rounded.
	float pen = float(Raster::RoundCoordinate(baseline.x));
	int32 baselineRow = Raster::RoundCoordinate(baseline.y);
	float width = 0.0f;
	for (const std::shared_ptr<const Glyph>& glyph : glyphs) {
		// A space has no pixels but still moves the pen below.
		if (glyph->width > 0 && glyph->height > 0) {
			Raster::CoverageMask mask = {glyph->coverage.data(), glyph->width, glyph->height,
			                             glyph->width};
			// With baselineRow 11 and top 8 the mask starts at row 4, so a glyph 8 rows high ends
			// on row 11.
			Raster::IntPoint where = {Raster::RoundCoordinate(pen + width) + glyph->left,
			                          baselineRow + 1 - glyph->top};
			Raster::DrawMask(target, clip, mask, where, state);
		}
		width += glyph->advance;
	}
	return width;
}

} // namespace Font
