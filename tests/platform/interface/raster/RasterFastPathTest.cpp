// Seeded random drawing, once through the fast paths and once through the
// generic path only: the results must be identical, bit for bit, and every
// fast path must have been exercised.
#include <random>
#include <set>
#include <string>

#include "FastPathSwitch.h"
#include "Jobs.h"
#include "RasterTestUtil.h"

using namespace Raster;
using namespace RasterTest;

namespace {

// Equal seeds give equal sequences, provided the same calls are made in the same order. The
// distribution is left to the standard library, so a failing seed may draw something else on
// another one.
class Random
{
public:
	explicit Random(uint32 seed) : fEngine(seed) {}

	int32 Between(int32 low, int32 high)
	{
		// Both ends are included, and low must not be greater than high, which the distribution
		// requires.
		return std::uniform_int_distribution<int32>(low, high)(fEngine);
	}
	// The draw is 0 to 99, so 0 percent never succeeds and 100 percent always does.
	bool Chance(int32 percent) { return Between(0, 99) < percent; }
	uint8 Byte() { return uint8(Between(0, 255)); }
	float Coordinate(int32 low, int32 high)
	{
		// Whole, half and arbitrary fractions, to hit rounding boundaries.
		float whole = float(Between(low, high));
		// A third of the values are whole and a third are exact halves. The fraction is added on
		// top, so a result can exceed high by up to 0.99.
		switch (Between(0, 2)) {
		case 0:
			return whole;
		case 1:
			return whole + 0.5f;
		default:
			return whole + float(Between(0, 99)) / 100.0f;
		}
	}
	uint8 Alpha()
	{
		// Fully transparent and fully opaque come up a quarter of the time each; a plain random
		// byte would hit either value only once in 256.
		switch (Between(0, 3)) {
		case 0:
			return 0;
		case 1:
			return 255;
		default:
			return Byte();
		}
	}
	Color AnyColor() { return Color{Byte(), Byte(), Byte(), Alpha()}; }

private:
	std::mt19937 fEngine;
};

struct Bitmap
{
	std::vector<uint8> bytes;
	SourceBitmap source;
};

Bitmap RandomBitmap(Random& random, int32 width, int32 height)
{
	static const PixelFormat kFormats[] = {PixelFormat::kRGB32, PixelFormat::kRGBA32,
	                                       PixelFormat::kRGB24, PixelFormat::kGray8,
	                                       PixelFormat::kCMAP8};
	PixelFormat format = kFormats[random.Between(0, 4)];
	// With width 5 and 3 bytes per pixel, a row takes 15 bytes, or 16 with the extra one; rounding
	// up to a multiple of 4 gives 16 in both cases. Rows left unrounded keep odd strides in the
	// test.
	int32 bytesPerPixel = BytesPerPixel(format);
	// Word-aligned rows most of the time, so that pixman gets its turn.
	int32 bytesPerRow = width * bytesPerPixel + (random.Chance(70) ? 0 : 1);
	bytesPerRow = random.Chance(80) ? (bytesPerRow + 3) / 4 * 4 : bytesPerRow;
	Bitmap bitmap;
	bitmap.bytes.resize(size_t(bytesPerRow) * size_t(height) + 4);
	for (uint8& byte : bitmap.bytes)
		byte = random.Byte();
	for (int32 y = 0; y < height; y++) {
		for (int32 x = 0; x < width; x++) {
			uint8* p = bitmap.bytes.data() + size_t(y) * bytesPerRow + size_t(x) * bytesPerPixel;
			// Plants values that random bytes would seldom produce. The chances are tried in turn,
			// so the second applies to the 85 percent left by the first, about 13 percent of
			// pixels. Chance comes first in each condition and uses up a number even when the
			// format does not match.
			if (random.Chance(15) && bytesPerPixel == 4)
				std::memcpy(p, "\x77\x74\x77\x00", 4);
			else if (random.Chance(15) && bytesPerPixel == 4)
				p[3] = random.Chance(50) ? 0 : 255;
			else if (random.Chance(10) && format == PixelFormat::kCMAP8)
				p[0] = 255;
		}
	}
	bitmap.source = {bitmap.bytes.data(), width, height, bytesPerRow, format};
	// Returning by value is fine because moving a vector keeps its storage, so source still points
	// at the pixels. A copied Bitmap would point at the bytes of the one it was copied from.
	return bitmap;
}

std::vector<IntRect> RandomClip(Random& random, int32 width, int32 height)
{
	if (random.Chance(40))
		return {IntRect{0, 0, width, height}};
	// Disjoint cells of a random grid, some of them reaching outside.
	std::vector<int32> columns = {-3}, rows = {-2};
	// The grid lines start left of the surface and run on until at least width + 2, in steps of 1
	// to 12. Neighbouring cells share a line but no pixel, because right and bottom are exclusive.
	while (columns.back() < width + 2)
		columns.push_back(columns.back() + random.Between(1, 12));
	while (rows.back() < height + 2)
		rows.push_back(rows.back() + random.Between(1, 12));
	// May stay empty when no cell is chosen; both paths must then leave the canvas alone.
	std::vector<IntRect> clip;
	for (size_t r = 0; r + 1 < rows.size(); r++) {
		for (size_t c = 0; c + 1 < columns.size(); c++) {
			if (random.Chance(60))
				clip.push_back({columns[c], rows[r], columns[c + 1], rows[r + 1]});
		}
	}
	return clip;
}

DrawState RandomState(Random& random, int32 width, int32 height)
{
	DrawState state;
	state.mode = Mode(random.Between(0, 5));
	state.high = random.AnyColor();
	// Equal high and low colours make a mixed pattern look solid, a case that independent random
	// colours would hardly ever give.
	state.low = random.Chance(20) ? state.high : random.AnyColor();
	switch (random.Between(0, 3)) {
	case 0:
		state.pattern = kSolidHigh;
		break;
	case 1:
		state.pattern = kSolidLow;
		break;
	case 2:
		state.pattern = kMixedColors;
		break;
	default:
		for (uint8& row : state.pattern.rows)
			row = random.Byte();
	}
	// The origin can lie on either side of the surface, so pattern offsets become negative as well
	// as positive.
	state.patternOrigin = {random.Between(-width, width), random.Between(-height, height)};
	return state;
}

// Source and destination sizes: equal, exact multiples, and anything.
void RandomScale(Random& random, int32* m, int32* n)
{
	*m = random.Between(1, 40);
	// Beside equal sizes and exact enlargements, m = 7 gives n = 4 in case 2 and m = 10 gives n =
	// 9 in case 3. The rounding up and the + 1 keep n at 1 or more even for m = 1.
	switch (random.Between(0, 4)) {
	case 0:
		*n = *m;
		break;
	case 1:
		*n = *m * random.Between(2, 4);
		break;
	case 2:
		*n = (*m + 1) / 2;
		break;
	case 3:
		*n = *m * 4 / 5 + 1;
		break;
	default:
		*n = random.Between(1, 60);
	}
}

// Draws one random operation on `canvas`.
void DrawRandom(uint32 seed, Canvas& canvas)
{
	// Every choice depends on the seed and the canvas size alone, so two calls with one seed on
	// equal canvases perform the same operation. A choice that looked at the pixels or the active
	// path would break the comparison.
	Random random(seed);
	const Surface& target = canvas.surface;
	std::vector<IntRect> clip = RandomClip(random, target.width, target.height);
	DrawState state = RandomState(random, target.width, target.height);
	int32 w = target.width, h = target.height;
	switch (random.Between(0, 5)) {
	case 0:
		// The right and bottom edges are drawn independently of left and top, so some rectangles
		// come out empty.
		FillRect(target, clip,
		         FloatRect{random.Coordinate(-5, w), random.Coordinate(-5, h),
		                   random.Coordinate(-5, w + 5), random.Coordinate(-5, h + 5)},
		         state);
		break;
	case 1:
		StrokeRect(target, clip,
		           FloatRect{random.Coordinate(-5, w), random.Coordinate(-5, h),
		                     random.Coordinate(0, w + 5), random.Coordinate(0, h + 5)},
		           float(random.Between(1, 4)), state);
		break;
	case 2:
		StrokeLine(target, clip, {random.Coordinate(-5, w + 5), random.Coordinate(-5, h + 5)},
		           {random.Coordinate(-5, w + 5), random.Coordinate(-5, h + 5)},
		           float(random.Between(1, 4)), state);
		break;
	case 3: {
		std::vector<uint8> coverage(size_t(w * h));
		for (uint8& value : coverage)
			value = random.Chance(30) ? (random.Chance(50) ? 0 : 255) : random.Byte();
		// For any width of 1 or more, w / 2 + 1 is at most w, and the same holds for the height,
		// so the mask fits in the w * h bytes: 5 by 4 uses 3 by 3 of 20.
		CoverageMask mask = {coverage.data(), w / 2 + 1, h / 2 + 1, w / 2 + 1};
		DrawMask(target, clip, mask, {random.Between(-3, w), random.Between(-3, h)}, state);
		break;
	}
	// Takes draws 4 and 5, so a third of the operations are bitmaps.
	default: {
		int32 m, n, mRows, nRows;
		RandomScale(random, &m, &n);
		RandomScale(random, &mRows, &nRows);
		// The bitmap is up to 3 pixels larger than the source size, while the source rectangle
		// starts between -2 and 3, so it may reach over an edge of the bitmap on either side.
		Bitmap bitmap =
		        RandomBitmap(random, m + random.Between(0, 3), mRows + random.Between(0, 3));
		float sx = float(random.Between(-2, 3)), sy = float(random.Between(-2, 3));
		float dx = float(random.Between(-10, w)), dy = float(random.Between(-10, h));
		if (random.Chance(30)) {
			dx += 0.5f;
			dy -= 0.3f;
		}
		DrawBitmap(target, clip, bitmap.source, FloatRect{sx, sy, sx + m - 1, sy + mRows - 1},
		           FloatRect{dx, dy, dx + n - 1, dy + nRows - 1}, state);
	}
	}
}

Canvas RandomCanvas(uint32 seed)
{
	// Seeded differently from DrawRandom, so that the background does not repeat the number
	// sequence that picks the operation: seed 1 becomes 7920.
	Random random(seed * 7919u + 1);
	PixelFormat format = random.Chance(50) ? PixelFormat::kRGB32 : PixelFormat::kRGBA32;
	Canvas canvas(random.Between(1, 48), random.Between(1, 40), format);
	for (uint8& byte : canvas.bytes)
		byte = random.Byte();
	return canvas;
}

} // namespace

TEST(RasterFastPaths, EqualTheGenericPathOnRandomDrawing)
{
	std::set<std::string> used;
	for (uint32 seed = 1; seed <= 4000; seed++) {
		Canvas fast = RandomCanvas(seed);
		Canvas generic = fast;
		SetFastPathsEnabled(true);
		DrawRandom(seed, fast);
		// Read between the two drawings, so that it names the path of the fast run.
		used.insert(LastPathName());
		SetFastPathsEnabled(false);
		DrawRandom(seed, generic);
		// Must come before the assertion, which leaves the test on failure and would otherwise
		// keep the fast paths off for later tests.
		SetFastPathsEnabled(true);
		ASSERT_TRUE(fast.bytes == generic.bytes)
		        << "seed " << seed << ": "
		        << TestSupport::CompareImages("fast-vs-generic-" + std::to_string(seed),
		                                      fast.View(), generic.View());
	}
	// Compares the names collected above with the registered tables, so a new path fails here
	// until the random drawing reaches it. Changing the choices in DrawRandom can have the same
	// effect.
	for (const FillFastPath& path : FillFastPaths())
		EXPECT_TRUE(used.count(path.name)) << path.name << " never ran";
	for (const BitmapFastPath& path : BitmapFastPaths())
		EXPECT_TRUE(used.count(path.name)) << path.name << " never ran";
}

TEST(RasterFastPaths, LargeExactScalesEqualTheGenericPath)
{
	struct Case
	{
		int32 m, n, mRows, nRows;
	} cases[] = {{6000, 1920, 40, 16}, {1920, 6000, 3, 7}, {600, 1200, 50, 200},
	             {1000, 999, 20, 30},  {333, 1000, 9, 27}, {4096, 4096, 2, 2}};
	for (const Case& c : cases) {
		for (PixelFormat format : {PixelFormat::kRGB32, PixelFormat::kRGBA32}) {
			Random random(uint32(c.m + c.n));
			Bitmap bitmap;
			bitmap.bytes.resize(size_t(c.m) * c.mRows * 4);
			for (uint8& byte : bitmap.bytes)
				byte = random.Byte();
			bitmap.source = {bitmap.bytes.data(), c.m, c.mRows, c.m * 4, format};
			Canvas fast(c.n, c.nRows, PixelFormat::kRGB32, 0);
			Canvas generic = fast;
			// Two clip rectangles split the width at a third, and the second starts at row 1. A
			// path thus has to begin in the middle of the scaled row and of the column as well.
			IntRect clip[] = {{0, 0, c.n / 3, c.nRows}, {c.n / 3, 1, c.n, c.nRows}};
			FloatRect sourceRect = {0, 0, float(c.m - 1), float(c.mRows - 1)};
			FloatRect destRect = {0, 0, float(c.n - 1), float(c.nRows - 1)};
			SetFastPathsEnabled(true);
			DrawBitmap(fast.surface, clip, bitmap.source, sourceRect, destRect, DrawState{});
			// Kept as a string before the generic drawing, so that the check below still sees the
			// path of the first one.
			std::string path = LastPathName();
			SetFastPathsEnabled(false);
			DrawBitmap(generic.surface, clip, bitmap.source, sourceRect, destRect, DrawState{});
			SetFastPathsEnabled(true);
			EXPECT_TRUE(fast.bytes == generic.bytes) << c.m << "->" << c.n << " via " << path;
			// Scales that 16.16 fixed point holds exactly go through pixman.
			bool exact = (int64(c.m) * 65536) % c.n == 0 && (int64(c.mRows) * 65536) % c.nRows == 0;
			// Both axes must divide evenly: 6000 * 65536 / 1920 = 204800 and 40 * 65536 / 16 =
			// 163840 leave no remainder, so pixman is expected. From 1000 to 999 there is a
			// remainder, and the table path has to take over.
			EXPECT_EQ(path, exact ? "copy-pixman" : "copy-table32") << c.m << "->" << c.n;
		}
	}
}
