// The rasteriser: fills, strokes, lines, bitmaps and coverage masks drawn
// into a plain pixel surface, exactly and in integer arithmetic. BView,
// BBitmap and the font engine draw through these calls.
//
// Pipeline. Every operation runs the same stages: geometry (float
// coordinates to covered pixels) -> coverage spans, clipped -> fetch of the
// source into one working format (8-bit straight-alpha ARGB) -> composite by
// drawing mode -> store into the target's pixel format. Conversions happen
// only in fetch and store.
//
// Coordinates. Operations take float coordinates already in TARGET pixels:
// the caller (BView) applies its origin, scale and scrolling first, and
// passes its own origin as DrawState::patternOrigin. Whole numbers are pixel
// centres; a rectangle covers round(left)..round(right) by
// round(top)..round(bottom) inclusive, round(v) = floor(v + 0.5); see
// ToPixelRect. Coordinates are clamped to +-2^28 before rounding, and a NaN
// edge covers nothing.
//
// Clipping. `clip` is a list of half-open integer rectangles in target
// pixels; a pixel is drawn only inside one of them and inside the surface.
// The rectangles must not overlap (a region's rectangles never do), or the
// pixels in the overlap are composited twice. An empty list draws nothing;
// pass WholeSurface(target) for no clipping.
//
// Drawing modes, with s the source pixel (pattern colour, bitmap pixel or
// text colour), d the target pixel, a = s.alpha, and
// div255(x) = round(x / 255) = (x + 128 + ((x + 128) >> 8)) >> 8:
//   kCopy      writes s. Pattern: low-colour bits write the low colour.
//   kOver      as kCopy, but skips "transparent" source pixels: bitmap pixels
//              equal to kTransparentColor (all four bytes, also for kRGB32
//              sources) or with alpha 0, CMAP8 index 255, and the clear
//              (low-colour) bits of a pattern.
//   kErase     writes the low colour where kOver would draw; skips the rest.
//   kInvert    writes (255 - d) in red, green and blue, keeping d's alpha,
//              where kOver would draw; skips the rest.
//   kAlpha     c = div255(s.c * a + d.c * (255 - a)) for red, green, blue;
//              alpha = a + div255(d.alpha * (255 - a)) on kRGBA32 targets.
//              Pixels with a = 0 are skipped. Patterns use both colours.
//   kSubtract  c = max(0, d.c - s.c) for red, green, blue, and for alpha on
//              kRGBA32 targets. Patterns use both colours.
// Source alpha: kRGB32, kRGB24, kGray8 sources are opaque (a = 255); a kRGB32
// source's byte 3 only matters to kOver's transparent-colour check.
// Target alpha: a kRGB32 target is read with alpha 255 and every pixel written
// to it gets 255 in byte 3; pixels an operation skips are left untouched.
//
// Coverage (text, DrawMask): with coverage k of a pixel, 0 skips it; 255 is
// the mode's own result r; otherwise kAlpha uses a' = div255(a * k) in place
// of a, and every other mode writes div255(r.c * k + d.c * (255 - k)) in all
// four channels (so text in kCopy and kOver is blended by coverage).
//
// For the interface kit (BView, BBitmap), the API maps one to one:
//   rgb_color -> Color (same fields), pattern -> Pattern (same eight rows),
//   B_RGB32/B_RGBA32/B_RGB24/B_GRAY8/B_CMAP8 -> PixelFormat (other colour
//   spaces are not drawable: refuse them), B_OP_COPY/OVER/ERASE/INVERT/
//   ALPHA/SUBTRACT -> Mode (B_OP_ADD, BLEND, MIN, MAX, SELECT are not
//   implemented; the alpha function set with SetBlendingMode is not
//   consulted: kAlpha always uses the pixel's or colour's own alpha as
//   above). A view passes its visible region intersected with the update
//   region as `clip`, and its origin in target pixels as patternOrigin.
//   With a view scale s other than 1, mapping the pixel edges keeps
//   adjacent rectangles seamless: left' = (left - 0.5) * s + 0.5 + originX,
//   right' = (right + 0.5) * s - 0.5 + originX, rows alike.
//
// Threads: every call is reentrant; calls on distinct surfaces, or on
// disjoint pixels of one surface, may run at the same time.
#pragma once

#include <span>

#include "RasterTypes.h"

namespace Raster {

// The one conversion from the API's inclusive float rectangle to the pixels
// it covers: [round(left), round(right) + 1) x [round(top), round(bottom) + 1),
// or the empty rectangle when right < left, bottom < top or an edge is NaN.
IntRect ToPixelRect(const FloatRect& rect);

// round(v) = floor(v + 0.5), clamped to +-2^28; NaN gives 0.
int32 RoundCoordinate(float value);

// The clip rectangle that lets the whole surface be drawn.
IntRect WholeSurface(const Surface& target);

// Whether `target` can be drawn into (non-null bits, a target format,
// width and height from 0 to 2^28, bytesPerRow >= width * 4). Every operation checks
// this and returns B_BAD_VALUE when it fails.
bool IsValidTarget(const Surface& target);
// The same check for sources: a known format, enough bytes per row.
bool IsValidSource(const SourceBitmap& source);

// Fills `rect` with state.pattern in state.high/state.low.
status_t FillRect(const Surface& target, std::span<const IntRect> clip, const FloatRect& rect,
                  const DrawState& state);

// Fills each rectangle of `rects` (which must not overlap, as a region's).
status_t FillRegion(const Surface& target, std::span<const IntRect> clip,
                    std::span<const FloatRect> rects, const DrawState& state);

// Strokes the outline of `rect` with a pen of penSize pixels, rounded to a
// whole number n >= 1. The outline is the ring between `rect` grown by
// (n - 1) / 2 and `rect` shrunk by (n + 1) / 2 on every side, both through
// ToPixelRect; with n = 1 that is exactly the outermost covered pixels of
// `rect`. Every pixel is drawn once. A rect too small for a hole is filled.
status_t StrokeRect(const Surface& target, std::span<const IntRect> clip, const FloatRect& rect,
                    float penSize, const DrawState& state);

// Strokes the line from `from` to `to`. Pen size below 1.5 (rounded width 1):
// the endpoints are rounded to pixels and the line is the Bresenham line
// between them, both endpoints included; the same pixels whichever way round
// the endpoints are given; horizontal and vertical lines are exactly the
// pixels between the rounded endpoints. Wider pens (n = round(penSize)):
// when the rounded endpoints share a row or column, the line is the
// rectangle between them grown by (n - 1) / 2 across the line (as
// StrokeRect's outer edge); any other line is the rectangle of width n
// centred on the segment (butt ends), covering the pixels whose centres lie
// inside it or on its edge. Every pixel is drawn once. The pattern applies
// as for fills.
status_t StrokeLine(const Surface& target, std::span<const IntRect> clip, FloatPoint from,
                    FloatPoint to, float penSize, const DrawState& state);

// Draws the pixels of `source` covered by sourceRect (source pixel
// coordinates) scaled into the pixels covered by destRect (target
// coordinates), nearest neighbour. With m covered source columns starting at
// column s0 and n covered destination columns starting at d0, destination
// column d0 + i shows source column s0 + floor((2i + 1) * m / (2n)) (the
// source pixel under the destination pixel's centre, halves rounding up);
// rows alike. So 1:1 copies exactly, every source column appears when
// scaling up, and every destination pixel is drawn once. Destination pixels
// whose source pixel lies outside the bitmap are not drawn. Uses
// state.mode (and state.low for kErase); the pattern is not used.
status_t DrawBitmap(const Surface& target, std::span<const IntRect> clip,
                    const SourceBitmap& source, const FloatRect& sourceRect,
                    const FloatRect& destRect, const DrawState& state);

// Draws all of `source` 1:1 with its left-top pixel at the pixel round(where).
status_t DrawBitmap(const Surface& target, std::span<const IntRect> clip,
                    const SourceBitmap& source, FloatPoint where, const DrawState& state);

// Draws state.high through `mask` with its left-top pixel at `where`,
// blended by coverage as above (the pattern is not used). The font engine
// draws glyphs with it.
status_t DrawMask(const Surface& target, std::span<const IntRect> clip, const CoverageMask& mask,
                  IntPoint where, const DrawState& state);

// Copies the pixels of `source` (half-open, target pixels) of `target` so
// that its left-top pixel lands on `destination`, as a view's scrolling and
// CopyBits need; source and destination may overlap. Only destination pixels
// inside `clip` are written, and only source pixels inside the surface are
// copied (the others leave the destination alone). The bytes are copied as
// they are, with no drawing mode.
status_t CopyPixels(const Surface& target, std::span<const IntRect> clip, const IntRect& source,
                    IntPoint destination);

} // namespace Raster
