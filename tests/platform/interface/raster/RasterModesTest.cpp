// Drawing modes, patterns, coverage blending and source pixel formats, with
// expected pixels worked out from the documented arithmetic.
#include "Palette.h"
#include "Pixel.h"
#include "RasterTestUtil.h"

using namespace Raster;
using namespace RasterTest;

namespace {

// Color lists red, green, blue, alpha while Word takes alpha first, so {10, 20, 30, 40} here reads
// back as Word(40, 10, 20, 30). The low colour defaults to opaque white. Fields not set here, such
// as the pattern and its origin, keep what DrawState starts with until a test assigns them.
DrawState State(Mode mode, Color high, Color low = {255, 255, 255, 255})
{
	DrawState state;
	state.mode = mode;
	state.high = high;
	state.low = low;
	return state;
}

// One pixel of `format` holding `word`, filled with `state` and read back.
uint32 FillOne(PixelFormat format, uint32 word, const DrawState& state)
{
	// FloatRect edges are inclusive, so {0, 0, 0, 0} is the single pixel (0, 0), whereas the
	// clip's right and bottom are exclusive. The status is checked with EXPECT_EQ because
	// ASSERT_EQ needs a function returning void; the pixel still goes back to the caller's own
	// check.
	Canvas canvas(1, 1, format, word);
	IntRect clip = Whole(canvas);
	EXPECT_EQ(FillRect(canvas.surface, {&clip, 1}, FloatRect{0, 0, 0, 0}, state), B_OK);
	return canvas.At(0, 0);
}

// A 1 x 1 source bitmap holding `bytes` drawn 1:1 onto one target pixel.
uint32 DrawOne(PixelFormat sourceFormat, std::vector<uint8> bytes, PixelFormat targetFormat,
               uint32 word, const DrawState& state)
{
	// The source row is declared 4 bytes long, so formats with smaller pixels are padded with
	// zeros to that length. The source keeps a pointer into `bytes`, which must stay alive and
	// unresized until the draw has finished.
	bytes.resize(4, 0);
	SourceBitmap source = {bytes.data(), 1, 1, 4, sourceFormat};
	Canvas canvas(1, 1, targetFormat, word);
	IntRect clip = Whole(canvas);
	EXPECT_EQ(DrawBitmap(canvas.surface, {&clip, 1}, source, FloatPoint{0, 0}, state), B_OK);
	return canvas.At(0, 0);
}

} // namespace

TEST(RasterModes, Div255RoundsToNearestForEveryProduct)
{
	// 255 * 255 = 65025 is the largest sum a blend can produce, since its two weights add up to
	// 255. As 255 is odd there are no ties: 127 gives 0 and 128 gives 1. ASSERT_EQ stops at the
	// first wrong value instead of reporting thousands.
	for (uint32 x = 0; x <= 255 * 255; x++)
		ASSERT_EQ(Div255(x), (x + 127) / 255) << x;
}

TEST(RasterModes, CopyWritesTheColourAndTheTargetsAlphaRule)
{
	// Copy stores alpha 40 as a plain channel value and never uses it as a weight, so nothing of
	// the old word remains.
	DrawState state = State(Mode::kCopy, {10, 20, 30, 40});
	EXPECT_EQ(FillOne(PixelFormat::kRGBA32, 0x80818283, state), Word(40, 10, 20, 30));
	// 32-bit targets without alpha always get 255 in byte 3.
	EXPECT_EQ(FillOne(PixelFormat::kRGB32, 0x00818283, state), Word(255, 10, 20, 30));
}

TEST(RasterModes, AlphaBlendsWithExactRounding)
{
	// The target format is part of each case because it decides byte 3. With target alpha 100 the
	// result is 128 + round(100 * 127 / 255) = 128 + 50 = 178, while a blended RGB32 pixel gets
	// 255. Source alpha 255 leaves the target a weight of 0, so the colour simply replaces it.
	struct Case
	{
		Color source;
		uint32 target;
		PixelFormat format;
		uint32 expected;
	} cases[] = {
	        // c = round((s * a + d * (255 - a)) / 255): (200*128 + 10*127) / 255 = 105.37
	        {{200, 100, 50, 128},
	         Word(255, 10, 20, 30),
	         PixelFormat::kRGBA32,
	         Word(255, 105, 60, 40)},
	        // target alpha = a + round(d.alpha * (255 - a) / 255)
	        {{200, 100, 50, 128},
	         Word(0, 10, 20, 30),
	         PixelFormat::kRGBA32,
	         Word(128, 105, 60, 40)},
	        {{200, 100, 50, 128},
	         Word(100, 10, 20, 30),
	         PixelFormat::kRGBA32,
	         Word(178, 105, 60, 40)},
	        {{200, 100, 50, 128}, Word(7, 10, 20, 30), PixelFormat::kRGB32, Word(255, 105, 60, 40)},
	        {{192, 192, 192, 160},
	         Word(255, 0, 0, 0),
	         PixelFormat::kRGB32,
	         Word(255, 120, 120, 120)},
	        {{1, 2, 3, 255}, Word(9, 90, 90, 90), PixelFormat::kRGBA32, Word(255, 1, 2, 3)},
	        // alpha 0 leaves the pixel untouched, even byte 3 of an RGB32 target
	        {{1, 2, 3, 0}, Word(9, 90, 90, 90), PixelFormat::kRGB32, Word(9, 90, 90, 90)},
	};
	for (const Case& c : cases) {
		EXPECT_EQ(FillOne(c.format, c.target, State(Mode::kAlpha, c.source)), c.expected)
		        << std::hex << c.target;
	}
}

TEST(RasterModes, SubtractSaturatesPerChannelWithAlphaOnAlphaTargets)
{
	// Channels stop at 0 instead of wrapping: 100 - 30 = 70, 50 - 60 becomes 0, 10 - 5 = 5. RGBA32
	// also loses the high colour's alpha, 200 - 50 = 150.
	DrawState state = State(Mode::kSubtract, {30, 60, 5, 50});
	EXPECT_EQ(FillOne(PixelFormat::kRGBA32, Word(200, 100, 50, 10), state), Word(150, 70, 0, 5));
	EXPECT_EQ(FillOne(PixelFormat::kRGBA32, Word(20, 100, 50, 10), state), Word(0, 70, 0, 5));
	EXPECT_EQ(FillOne(PixelFormat::kRGB32, Word(20, 100, 50, 10), state), Word(255, 70, 0, 5));
	// Lowering only the alpha of opaque pixels: high colour (0, 0, 0, 255 - 128).
	EXPECT_EQ(FillOne(PixelFormat::kRGBA32, Word(255, 1, 2, 3),
	                  State(Mode::kSubtract, {0, 0, 0, 127})),
	          Word(128, 1, 2, 3));
}

TEST(RasterModes, EraseAndInvertActWhereOverWouldDraw)
{
	// Erase writes the low colour, its alpha included, where the pattern bit is set; the high
	// colour must not show up.
	DrawState erase = State(Mode::kErase, {1, 2, 3, 255}, {7, 8, 9, 10});
	EXPECT_EQ(FillOne(PixelFormat::kRGBA32, Word(1, 50, 60, 70), erase), Word(10, 7, 8, 9));
	// With every bit clear nothing is drawn, even though the pattern selects the low colour that
	// erase would write.
	erase.pattern = kSolidLow;
	EXPECT_EQ(FillOne(PixelFormat::kRGBA32, Word(1, 50, 60, 70), erase), Word(1, 50, 60, 70));
	// Invert ignores the high colour's value: 50 becomes 255 - 50 = 205. Alpha 33 is kept on
	// RGBA32, not inverted.
	DrawState invert = State(Mode::kInvert, {1, 2, 3, 255});
	EXPECT_EQ(FillOne(PixelFormat::kRGBA32, Word(33, 50, 60, 70), invert), Word(33, 205, 195, 185));
	EXPECT_EQ(FillOne(PixelFormat::kRGB32, Word(33, 50, 60, 70), invert), Word(255, 205, 195, 185));
}

TEST(RasterModes, PatternBitsFollowTheViewOrigin)
{
	// Row 0 = 0x80: only the leftmost pixel of each group of eight is high.
	DrawState state = State(Mode::kCopy, {255, 0, 0, 255}, {0, 0, 255, 255});
	// The three set bits lie at (0, 0), (1, 1) and (7, 7), so reading the bits of a row from the
	// wrong end moves them to other columns.
	state.pattern = Pattern{{0x80, 0x40, 0, 0, 0, 0, 0, 0x01}};
	const uint32 high = Word(255, 255, 0, 0), low = Word(255, 0, 0, 255);
	for (IntPoint origin : {IntPoint{0, 0}, IntPoint{3, 2}, IntPoint{-5, 9}}) {
		state.patternOrigin = origin;
		Canvas canvas(20, 12);
		IntRect clip = Whole(canvas);
		ASSERT_EQ(FillRect(canvas.surface, {&clip, 1}, FloatRect{0, 0, 19, 11}, state), B_OK);
		for (int32 y = 0; y < 12; y++) {
			for (int32 x = 0; x < 20; x++) {
				// C++ keeps the sign of the dividend in %, so 8 is added before the second %. With
				// origin 3, x = 0 gives -3 % 8 = -3, then 5; without that step, pixels left of or
				// above the origin would never match a pattern cell.
				int32 vx = ((x - origin.x) % 8 + 8) % 8, vy = ((y - origin.y) % 8 + 8) % 8;
				bool isHigh = (vy == 0 && vx == 0) || (vy == 1 && vx == 1) || (vy == 7 && vx == 7);
				ASSERT_EQ(canvas.At(x, y), isHigh ? high : low) << x << "," << y;
			}
		}
	}
}

TEST(RasterModes, MixedColoursIsACheckerboardAndOverSkipsLowBits)
{
	DrawState state = State(Mode::kCopy, {255, 255, 255, 255}, {0, 0, 0, 255});
	state.pattern = kMixedColors;
	// Nine pixels a side reach one past the 8 x 8 pattern, so the repeat is checked too. The
	// second canvas has the same size, which is why it can share this clip.
	Canvas canvas(9, 9, PixelFormat::kRGBA32, 0x11223344);
	IntRect clip = Whole(canvas);
	ASSERT_EQ(FillRect(canvas.surface, {&clip, 1}, FloatRect{0, 0, 8, 8}, state), B_OK);
	state.mode = Mode::kOver;
	Canvas over(9, 9, PixelFormat::kRGBA32, 0x11223344);
	ASSERT_EQ(FillRect(over.surface, {&clip, 1}, FloatRect{0, 0, 8, 8}, state), B_OK);
	for (int32 y = 0; y < 9; y++) {
		for (int32 x = 0; x < 9; x++) {
			bool isHigh = (x + y) % 2 == 0;
			EXPECT_EQ(canvas.At(x, y), isHigh ? 0xffffffffu : 0xff000000u);
			EXPECT_EQ(over.At(x, y), isHigh ? 0xffffffffu : 0x11223344u);
		}
	}
}

TEST(RasterModes, CoverageBlendsTextIntoTheTarget)
{
	// The values are nothing, about half, full and a quarter. For Over with alpha 128 on an opaque
	// target, k = 128 gives (128 * 128 + 255 * 127) / 255 = 191.25, stored as 191: coverage fades
	// alpha like any other channel. In Alpha mode k = 64 first turns 128 into 32, so white over
	// black becomes 32.
	const uint8 coverage[4] = {0, 128, 255, 64};
	CoverageMask mask = {coverage, 4, 1, 4};
	struct Case
	{
		Mode mode;
		Color color;
		uint32 expected[4];
	} cases[] = {
	        // Copy and Over: round((r * k + d * (255 - k)) / 255) in all four channels.
	        {Mode::kCopy,
	         {255, 255, 255, 255},
	         {Word(255, 0, 0, 0), Word(255, 128, 128, 128), Word(255, 255, 255, 255),
	          Word(255, 64, 64, 64)}},
	        {Mode::kOver,
	         {0, 0, 0, 128},
	         {Word(255, 0, 0, 0), Word(191, 0, 0, 0), Word(128, 0, 0, 0), Word(223, 0, 0, 0)}},
	        // Alpha: a' = round(a * k / 255), then the alpha blend.
	        {Mode::kAlpha,
	         {255, 255, 255, 128},
	         {Word(255, 0, 0, 0), Word(255, 64, 64, 64), Word(255, 128, 128, 128),
	          Word(255, 32, 32, 32)}},
	};
	for (const Case& c : cases) {
		Canvas canvas(4, 1, PixelFormat::kRGBA32, Word(255, 0, 0, 0));
		IntRect clip = Whole(canvas);
		ASSERT_EQ(
		        DrawMask(canvas.surface, {&clip, 1}, mask, IntPoint{0, 0}, State(c.mode, c.color)),
		        B_OK);
		for (int32 x = 0; x < 4; x++)
			EXPECT_EQ(canvas.At(x, 0), c.expected[x]) << int(c.mode) << " x " << x;
	}
	// A mask partly outside the clip draws only the visible part.
	Canvas canvas(4, 1, PixelFormat::kRGBA32, Word(255, 0, 0, 0));
	// At x = -1 the mask's first value falls off the left, so pixel 0 takes 128 and pixel 1 takes
	// 255. Pixel 2 would take 64, but the clip ends before x = 2.
	IntRect clip = {0, 0, 2, 1};
	ASSERT_EQ(DrawMask(canvas.surface, {&clip, 1}, mask, IntPoint{-1, 0},
	                   State(Mode::kCopy, {255, 255, 255, 255})),
	          B_OK);
	EXPECT_EQ(canvas.At(0, 0), Word(255, 128, 128, 128));
	EXPECT_EQ(canvas.At(1, 0), Word(255, 255, 255, 255));
	EXPECT_EQ(canvas.At(2, 0), Word(255, 0, 0, 0));
}

TEST(RasterModes, EverySourceFormatIsFetchedIntoTheSameColour)
{
	// The high colour is left at zero: bitmap drawing takes its colours from the source, and a
	// zero in the results would show otherwise.
	DrawState copy = State(Mode::kCopy, {});
	const uint32 target = Word(9, 9, 9, 9);
	// Bytes in memory: B, G, R (, A).
	EXPECT_EQ(DrawOne(PixelFormat::kRGBA32, {30, 20, 10, 40}, PixelFormat::kRGBA32, target, copy),
	          Word(40, 10, 20, 30));
	// Byte 3 of an RGB32 source is ignored, so 40 is replaced by opaque 255.
	EXPECT_EQ(DrawOne(PixelFormat::kRGB32, {30, 20, 10, 40}, PixelFormat::kRGBA32, target, copy),
	          Word(255, 10, 20, 30));
	EXPECT_EQ(DrawOne(PixelFormat::kRGB24, {30, 20, 10}, PixelFormat::kRGBA32, target, copy),
	          Word(255, 10, 20, 30));
	EXPECT_EQ(DrawOne(PixelFormat::kGray8, {77}, PixelFormat::kRGBA32, target, copy),
	          Word(255, 77, 77, 77));
	// A cube index is 36 * red + 6 * green + blue with steps of 51, so levels 5, 2 and 1 give 255,
	// 102 and 51.
	EXPECT_EQ(
	        DrawOne(PixelFormat::kCMAP8, {36 * 5 + 6 * 2 + 1}, PixelFormat::kRGBA32, target, copy),
	        Word(255, 255, 102, 51));
	EXPECT_EQ(DrawOne(PixelFormat::kRGBA32, {30, 20, 10, 40}, PixelFormat::kRGB32, target, copy),
	          Word(255, 10, 20, 30));
}

TEST(RasterModes, OverSkipsTransparentSourcePixels)
{
	// What counts as transparent depends on the source format: the whole word for RGB32, alpha 0
	// for RGBA32, one index for CMAP8. Over doesn't blend, so an RGBA32 pixel with alpha 1 is
	// stored complete with that alpha.
	DrawState over = State(Mode::kOver, {});
	const uint32 target = Word(9, 9, 9, 9);
	// B_TRANSPARENT_32_BIT in an RGB32 bitmap, byte 3 included.
	EXPECT_EQ(
	        DrawOne(PixelFormat::kRGB32, {0x77, 0x74, 0x77, 0}, PixelFormat::kRGBA32, target, over),
	        target);
	EXPECT_EQ(DrawOne(PixelFormat::kRGB32, {0x77, 0x74, 0x77, 255}, PixelFormat::kRGBA32, target,
	                  over),
	          Word(255, 0x77, 0x74, 0x77));
	EXPECT_EQ(DrawOne(PixelFormat::kRGBA32, {1, 2, 3, 0}, PixelFormat::kRGBA32, target, over),
	          target);
	EXPECT_EQ(DrawOne(PixelFormat::kRGBA32, {1, 2, 3, 1}, PixelFormat::kRGBA32, target, over),
	          Word(1, 3, 2, 1));
	EXPECT_EQ(DrawOne(PixelFormat::kCMAP8, {kTransparentIndex}, PixelFormat::kRGBA32, target, over),
	          target);
	// Copy draws them as they are.
	EXPECT_EQ(DrawOne(PixelFormat::kRGB32, {0x77, 0x74, 0x77, 0}, PixelFormat::kRGBA32, target,
	                  State(Mode::kCopy, {})),
	          Word(255, 0x77, 0x74, 0x77));
	// Alpha blends RGBA sources by their own alpha.
	EXPECT_EQ(DrawOne(PixelFormat::kRGBA32, {0, 0, 200, 128}, PixelFormat::kRGBA32,
	                  Word(255, 10, 20, 30), State(Mode::kAlpha, {})),
	          Word(255, 105, 10, 15));
}

TEST(RasterModes, SystemPaletteHasTheCubeTheRampAndTransparency)
{
	const Color* palette = SystemPalette();
	EXPECT_EQ(palette[0], (Color{0, 0, 0, 255}));
	EXPECT_EQ(palette[215], (Color{255, 255, 255, 255}));
	// 36 + 12 + 3 = 51 stands for levels 1, 2, 3, hence 51, 102, 153.
	EXPECT_EQ(palette[36 * 1 + 6 * 2 + 3], (Color{51, 102, 153, 255}));
	EXPECT_EQ(palette[255], kTransparentColor);
	for (int32 k = 216; k < 255; k++) {
		EXPECT_EQ(palette[k].red, palette[k].green);
		EXPECT_EQ(palette[k].red, palette[k].blue);
		// The greys must rise strictly between black and white. Entry 216 is compared with 0
		// because the entry before it is the cube's white.
		EXPECT_GT(palette[k].red, k == 216 ? 0 : palette[k - 1].red);
		EXPECT_LT(palette[k].red, 255);
	}
	// Colours are compared, not indices, so an equal colour at another index is accepted. Index
	// 255 is left out because it holds the transparent colour.
	for (int32 index = 0; index < 255; index++)
		EXPECT_EQ(palette[NearestPaletteIndex(palette[index])], palette[index]);
}

TEST(RasterModes, LinesTakeThePatternOfTheirPixels)
{
	// Dashes as a selection frame draws them: 0x33 in every row along a
	// horizontal line, rows ff ff 00 00 down a vertical one.
	DrawState state = State(Mode::kCopy, {0, 0, 0, 255}, {255, 255, 255, 0});
	state.pattern = Pattern{{0x33, 0x33, 0x33, 0x33, 0x33, 0x33, 0x33, 0x33}};
	Canvas canvas(20, 20, PixelFormat::kRGBA32, 0x11223344);
	IntRect clip = Whole(canvas);
	ASSERT_EQ(StrokeLine(canvas.surface, {&clip, 1}, {1, 2}, {18, 2}, 1, state), B_OK);
	for (int32 x = 1; x <= 18; x++) {
		// 0x33 is 00110011, so columns 2, 3, 6 and 7 are high: x = 2 shifts by 5 and finds a 1.
		// The low colour's alpha of 0 still gets written by Copy, which tells a low pixel from an
		// untouched 0x11223344.
		bool isHigh = (0x33 >> (7 - x % 8)) & 1;
		EXPECT_EQ(canvas.At(x, 2), isHigh ? Word(255, 0, 0, 0) : Word(0, 255, 255, 255)) << x;
	}
	state.pattern = Pattern{{0xff, 0xff, 0, 0, 0xff, 0xff, 0, 0}};
	ASSERT_EQ(StrokeLine(canvas.surface, {&clip, 1}, {5, 3}, {5, 17}, 1, state), B_OK);
	for (int32 y = 3; y <= 17; y++) {
		bool isHigh = y % 4 < 2;
		EXPECT_EQ(canvas.At(5, y), isHigh ? Word(255, 0, 0, 0) : Word(0, 255, 255, 255)) << y;
	}
	// Both line ends are painted, so row 17 is the last and row 18 must keep the fill.
	EXPECT_EQ(canvas.At(5, 18), 0x11223344u);
}
