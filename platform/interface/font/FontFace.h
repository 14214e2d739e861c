// One opened font face: metrics, string widths and text drawing at any
// size, with a cache of rendered glyphs.
#pragma once

#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Raster.h"
#include "SupportDefs.h"

struct FT_FaceRec_;

namespace Font {

class Engine;

// A face's vertical metrics at one size, in pixels: ascent above the
// baseline, descent below it (positive), leading between lines.
struct Metrics
{
	float ascent = 0.0f;
	float descent = 0.0f;
	float leading = 0.0f;
};

// One rendered glyph: an 8-bit coverage bitmap whose left-top pixel lies
// `left` pixels right of the pen and `top` pixels above the baseline's row
// boundary, and the pen advance in pixels.
struct Glyph
{
	int32 left = 0;
	int32 top = 0;
	int32 width = 0;
	int32 height = 0;
	std::vector<uint8> coverage; // width * height bytes, rows top to bottom
	float advance = 0.0f;
};

// A FreeType face opened by the Engine, which owns it; shared by every
// thread, each call locks the engine. Sizes are in pixels (fractions
// allowed, kept to 1/64 pixel, at most 1000); a size that is not positive
// measures and draws nothing. Glyphs are hinted lightly (vertical only), so
// advances are whole pixels. No kerning is applied.
class Face
{
public:
	~Face();
	Face(const Face&) = delete;
	Face& operator=(const Face&) = delete;

	const std::string& Family() const { return fFamily; }
	const std::string& Style() const { return fStyle; }
	bool IsFixedWidth() const { return fFixedWidth; }

	// Ascent, descent and leading from the face's design metrics, scaled to
	// `size` (not rounded).
	Metrics GetMetrics(float size) const;

	// The sum of the advances of the glyphs of UTF-8 `text` (ill-formed
	// bytes measure as U+FFFD).
	float StringWidth(std::string_view text, float size);

	// Draws UTF-8 `text` in state.high with its baseline through `baseline`
	// (target coordinates): the pen starts at round(baseline.x), and the row
	// round(baseline.y) is the last row above the baseline, so the bottom of
	// an "H" lies on it. Glyphs are blended by coverage as Raster::DrawMask
	// does in state.mode. Returns the width drawn (as StringWidth), so the
	// caller can move its pen.
	float DrawString(const Raster::Surface& target, std::span<const Raster::IntRect> clip,
	                 std::string_view text, float size, Raster::FloatPoint baseline,
	                 const Raster::DrawState& state);

	// The rendered glyph of one code point: from this face, else from the
	// engine's fallback face for it, else this face's missing-glyph box.
	// Null for a size that is not positive.
	std::shared_ptr<const Glyph> GlyphFor(uint32 codePoint, float size);

private:
	friend class Engine;

	Face(Engine& engine, FT_FaceRec_* face, std::string family, std::string style);

	// The glyphs of `text`; the caller holds the engine lock.
	std::vector<std::shared_ptr<const Glyph>> GlyphsLocked(std::string_view text, int32 sizeKey);
	std::shared_ptr<const Glyph> GlyphLocked(uint32 codePoint, int32 sizeKey);
	std::shared_ptr<const Glyph> RenderLocked(uint32 codePoint, int32 sizeKey, bool mayFallBack);

	Engine& fEngine;
	FT_FaceRec_* fFace;
	std::string fFamily;
	std::string fStyle;
	bool fFixedWidth;
	int32 fCurrentSizeKey = 0;
	// Keyed by (size in 1/64 pixels, code point).
	std::map<std::pair<int32, uint32>, std::shared_ptr<const Glyph>> fGlyphs;
};

// A size in pixels as the cache key (1/64 pixels), 0 when it draws nothing.
int32 SizeKey(float size);

} // namespace Font
