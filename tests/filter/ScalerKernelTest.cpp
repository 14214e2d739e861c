// Tests of the bilinear scaling arithmetic on raw pixel buffers: known vectors,
// and every implementation against a plain reference on random images.
#include "ScalerKernel.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

using Scaling::AlphaRule;
using Scaling::Path;

// A 4-byte-per-pixel buffer with optional padding at the end of each row.
struct TestImage
{
	int32 width = 0;
	int32 height = 0;
	// In bytes, padding included. Rows must be stepped by this and not by width * 4.
	int32 bytesPerRow = 0;
	std::vector<uint8> bytes;

	// The buffer size uses bytesPerRow, which works because members are initialised in the order
	// of their declaration and bytes comes last.
	TestImage(int32 w, int32 h, int32 padding = 0, uint8 fill = 0)
	    : width(w), height(h), bytesPerRow(w * 4 + padding), bytes(size_t(bytesPerRow) * h, fill)
	{
	}

	uint8* Pixel(int32 x, int32 y) { return &bytes[size_t(y) * bytesPerRow + 4 * x]; }
	const uint8* Pixel(int32 x, int32 y) const { return &bytes[size_t(y) * bytesPerRow + 4 * x]; }

	Scaling::SourceImage Source() const
	{
		// The kernel takes the last column and row index, not the sizes, so a one-pixel image
		// passes 0 and 0. The pointer borrows the vector's memory, so the image must outlive the
		// call.
		return {bytes.data(), width - 1, height - 1, bytesPerRow};
	}

	Scaling::DestImage Dest() { return {bytes.data(), width - 1, height - 1, bytesPerRow}; }
};

// The arithmetic written out for one pixel at a time, with the sizes' edge
// rules: a destination one row high takes source row 0, and a neighbour
// outside a one-pixel source must have weight 0 (it reads as 0 here).
void ReferenceScale(const TestImage& source, TestImage& dest, AlphaRule alpha)
{
	// 64 bits are needed: going from 257 to 1023 columns, the product for fx reaches 256 * 1022 *
	// 65536, about 17 thousand million.
	const int64 sMaxX = source.width - 1, sMaxY = source.height - 1;
	const int64 dMaxX = dest.width - 1, dMaxY = dest.height - 1;
	// The weight is passed along just for the check: reading past the last row or column is
	// allowed when that neighbour contributes nothing.
	auto at = [&](int64 x, int64 y, int32 k, int64 weight) -> int64 {
		if (x > sMaxX || y > sMaxY) {
			EXPECT_EQ(weight, 0) << "a neighbour outside the source needs weight 0";
			return 0;
		}
		return source.Pixel(int32(x), int32(y))[k];
	};
	for (int64 y = 0; y <= dMaxY; y++) {
		// The source row in 1/256 steps. From 2 rows to 3, y = 1 gives 65536 / 512 = 128: row 0
		// with wB = 128 and wT = 128. The last of several rows lands exactly on sMaxY with wB = 0.
		// The test for dMaxY == 0 also avoids a division by zero.
		int64 fy = dMaxY == 0 ? 0 : ((sMaxY * 256) * (y * 256)) / (dMaxY * 256);
		int64 r = fy / 256, wB = fy % 256, wT = 256 - wB;
		for (int64 x = 0; x <= dMaxX; x++) {
			uint8* out = dest.Pixel(int32(x), int32(y));
			for (int32 k = 0; k < 4; k++) {
				if (k == 3 && alpha == AlphaRule::kOpaque) {
					out[k] = 255;
					continue;
				}
				int64 value;
				// The last destination column is handled apart and takes the last source column.
				// That includes a destination one column wide, where dMaxX is 0 and the division
				// for fx would fail.
				if (x < dMaxX) {
					// From 2 columns to 4, x = 1 gives 65536 / 768 = 85, so c = 0, wR = 85 and wL
					// = 171. With the values 0 and 255 in a single row, 255 * 85 = 21675, and
					// shifting by 8 gives 84.
					int64 fx = ((sMaxX * 256) * (x * 256)) / (dMaxX * 256);
					int64 c = fx / 256, wR = fx % 256, wL = 256 - wR;
					int64 top = at(c, r, k, 256) * wL + at(c + 1, r, k, wR) * wR;
					if (y < dMaxY) {
						int64 bottom = at(c, r + 1, k, wB) * wL + at(c + 1, r + 1, k, wR * wB) * wR;
						// Both weights multiply to a scale of 65536, hence one shift by 16 at the
						// end. Rounding the rows separately first could change the result. In the
						// 2x2 to 4x4 vector, pixel (1, 1) has top 21675 and bottom 43605: (21675 *
						// 171 + 43605 * 85) >> 16 = 113.
						value = (top * wT + bottom * wB) >> 16;
					} else {
						// In the last row wB is 0, so the row below has no share and just the
						// horizontal scale of 256 is shifted out.
						value = top >> 8;
					}
				} else if (y < dMaxY) {
					// Only the vertical blend remains. In the one-column vector, y = 1 lies
					// halfway between 100 and 200, which gives (100 * 128 + 200 * 128) >> 8 = 150.
					value = (at(sMaxX, r, k, 256) * wT + at(sMaxX, r + 1, k, wB) * wB) >> 8;
				} else {
					value = at(sMaxX, r, k, 256);
				}
				out[k] = uint8(value);
			}
		}
	}
}

// Lists the implementations this machine can run, so the tests below are not created for the
// others. kAuto is left out because it stands for one of these and has its own test.
std::vector<Path> AvailablePaths()
{
	std::vector<Path> paths;
	for (Path path : {Path::kGeneric, Path::kSse2, Path::kAvx2}) {
		if (Scaling::PathAvailable(path))
			paths.push_back(path);
	}
	return paths;
}

const char* PathName(Path path)
{
	switch (path) {
	case Path::kGeneric:
		return "generic";
	case Path::kSse2:
		return "sse2";
	case Path::kAvx2:
		return "avx2";
	default:
		return "auto";
	}
}

// The row range is inclusive, hence height - 1. The pair of null pointers means there is no stop
// check.
bool ScaleAll(const TestImage& source, TestImage& dest, AlphaRule alpha, Path path)
{
	return Scaling::ScaleRows(source.Source(), dest.Dest(), 0, dest.height - 1, alpha, path,
	                          {nullptr, nullptr});
}

// A grey image: channels 0 to 2 of each pixel hold the listed value.
TestImage GreyImage(int32 width, int32 height, const std::vector<int>& values)
{
	TestImage image(width, height);
	for (int32 y = 0; y < height; y++) {
		// The fourth byte keeps the constructor's 0, so a 255 found there after opaque scaling was
		// put there by the kernel and not copied from the source.
		for (int32 x = 0; x < width; x++)
			memset(image.Pixel(x, y), values[size_t(y) * width + x], 3);
	}
	return image;
}

// One worked example. Both lists go row by row and must hold width * height values, since they are
// indexed without a bounds check.
struct Vector
{
	const char* name;
	int32 sourceWidth, sourceHeight;
	std::vector<int> source;
	int32 destWidth, destHeight;
	std::vector<int> expected;
};

// The expected values follow from truncating arithmetic: halfway between 0 and 255 is 32640 >> 8 =
// 127, not 128. Reducing takes samples and does not average: from 5 columns to 3, x = 1 falls
// exactly on source column 2, so the result is 30.
const Vector kVectors[] = {
        {"widen 2 to 4", 2, 1, {0, 255}, 4, 1, {0, 84, 169, 255}},
        {"widen 2 to 3 truncates", 2, 1, {0, 255}, 3, 1, {0, 127, 255}},
        {"2x2 to 4x4",
         2,
         2,
         {0, 255, 255, 0},
         4,
         4,
         {0, 84, 169, 255, 84, 113, 141, 170, 169, 141, 113, 85, 255, 170, 85, 0}},
        {"reduce 5 to 3 samples", 5, 1, {10, 20, 30, 40, 50}, 3, 1, {10, 30, 50}},
        {"one column takes the last column blended",
         3,
         3,
         {1, 2, 100, 3, 4, 200, 5, 6, 50},
         1,
         5,
         {100, 150, 200, 125, 50}},
        {"one row takes source row 0", 2, 3, {10, 20, 30, 40, 50, 60}, 3, 1, {10, 15, 20}},
        {"one pixel wide source", 1, 2, {0, 255}, 3, 3, {0, 0, 0, 127, 127, 127, 255, 255, 255}},
        {"one pixel high source", 2, 1, {0, 255}, 3, 2, {0, 127, 255, 0, 127, 255}},
        {"one pixel to many", 1, 1, {77}, 2, 2, {77, 77, 77, 77}},
};

class ScalerKernelPathTest : public testing::TestWithParam<Path>
{
};

TEST_P(ScalerKernelPathTest, KnownVectors)
{
	for (const Vector& vector : kVectors) {
		SCOPED_TRACE(vector.name);
		TestImage source = GreyImage(vector.sourceWidth, vector.sourceHeight, vector.source);
		TestImage dest(vector.destWidth, vector.destHeight);
		ASSERT_TRUE(ScaleAll(source, dest, AlphaRule::kOpaque, GetParam()));
		for (int32 y = 0; y < dest.height; y++) {
			for (int32 x = 0; x < dest.width; x++) {
				const uint8* pixel = dest.Pixel(x, y);
				int expected = vector.expected[size_t(y) * dest.width + x];
				EXPECT_EQ(pixel[0], expected) << "at " << x << "," << y;
				EXPECT_EQ(pixel[1], expected);
				EXPECT_EQ(pixel[2], expected);
				EXPECT_EQ(pixel[3], 255);
			}
		}
	}
}

TEST_P(ScalerKernelPathTest, SameSizeCopiesColourAndKeepsAlpha)
{
	// The fixed seed gives the same pixels on every run, so a failure can be repeated.
	std::mt19937 random(7);
	// The paddings differ on purpose: source rows are 160 bytes long and destination rows 152, so
	// a copy of the buffer in one piece would shift the pixels.
	TestImage source(37, 23, 12);
	for (uint8& byte : source.bytes)
		byte = uint8(random());
	for (AlphaRule alpha : {AlphaRule::kOpaque, AlphaRule::kInterpolate}) {
		// The fill is neither 0 nor 255, so an alpha byte the kernel forgot to write shows up.
		TestImage dest(37, 23, 4, 0x5a);
		ASSERT_TRUE(ScaleAll(source, dest, alpha, GetParam()));
		for (int32 y = 0; y < 23; y++) {
			for (int32 x = 0; x < 37; x++) {
				const uint8* in = source.Pixel(x, y);
				const uint8* out = dest.Pixel(x, y);
				ASSERT_EQ(memcmp(in, out, 3), 0) << x << "," << y;
				ASSERT_EQ(out[3], alpha == AlphaRule::kOpaque ? 255 : in[3]);
			}
		}
	}
}

struct SizeCase
{
	int32 sourceWidth, sourceHeight, destWidth, destHeight;
};

// Compares with the reference on random pixels; padding bytes of the source
// are random too and those of the destination must stay untouched.
void CompareWithReference(const SizeCase& size, AlphaRule alpha, Path path, uint32 seed)
{
	std::mt19937 random(seed);
	// Source padding is 4, 8 or 12 bytes and never 0. Because it is filled with random bytes too,
	// a kernel that blends in bytes past the row's end is likely to give a different result.
	TestImage source(size.sourceWidth, size.sourceHeight, int32(random() % 3) * 4 + 4);
	for (uint8& byte : source.bytes)
		byte = uint8(random());
	int32 padding = int32(random() % 4) * 4;
	// Both images start with the same fill, so padding that neither side writes compares equal.
	TestImage expected(size.destWidth, size.destHeight, padding, 0xa5);
	TestImage actual(size.destWidth, size.destHeight, padding, 0xa5);
	ReferenceScale(source, expected, alpha);
	ASSERT_TRUE(ScaleAll(source, actual, alpha, path));
	for (int32 y = 0; y < actual.height; y++) {
		const uint8* want = &expected.bytes[size_t(y) * expected.bytesPerRow];
		const uint8* got = &actual.bytes[size_t(y) * actual.bytesPerRow];
		// Runs to bytesPerRow and not width * 4, so the padding is compared as well.
		for (int32 i = 0; i < actual.bytesPerRow; i++) {
			ASSERT_EQ(got[i], want[i]) << "row " << y << " byte " << i << " (pixel " << i / 4
			                           << " channel " << i % 4 << ")";
		}
	}
}

TEST_P(ScalerKernelPathTest, MatchesReferenceOnRandomImages)
{
	// Besides ordinary sizes, these cover one-pixel rows and columns on either side, equal sizes,
	// and cases where just one direction changes.
	const SizeCase kSizes[] = {
	        {1, 1, 1, 1},         {1, 1, 9, 5},          {1, 17, 33, 40},     {17, 1, 40, 33},
	        {1, 30, 1, 7},        {30, 1, 7, 1},         {2, 2, 2, 2},        {2, 2, 4, 4},
	        {2, 2, 1, 1},         {5, 3, 1, 9},          {9, 5, 9, 1},        {64, 48, 200, 150},
	        {200, 150, 64, 48},   {123, 77, 31, 200},    {31, 200, 123, 77},  {640, 480, 333, 251},
	        {100, 100, 100, 100}, {100, 100, 100, 37},   {100, 100, 37, 100}, {3, 1000, 17, 9},
	        {1000, 3, 9, 17},     {257, 129, 1023, 515},
	};
	uint32 seed = 1;
	for (const SizeCase& size : kSizes) {
		for (AlphaRule alpha : {AlphaRule::kOpaque, AlphaRule::kInterpolate}) {
			SCOPED_TRACE(testing::Message()
			             << size.sourceWidth << "x" << size.sourceHeight << " -> " << size.destWidth
			             << "x" << size.destHeight
			             << (alpha == AlphaRule::kOpaque ? " opaque" : " alpha"));
			CompareWithReference(size, alpha, GetParam(), seed++);
			// A failed ASSERT in the helper returns from the helper alone. Without this check the
			// loop would go on through the remaining sizes.
			if (HasFatalFailure())
				return;
		}
	}
}

TEST_P(ScalerKernelPathTest, RandomSizesMatchReference)
{
	std::mt19937 random(99);
	for (int32 i = 0; i < 150; i++) {
		// Adding 1 keeps each size from being 0. The calls inside the braces are evaluated from
		// left to right, so the seed yields the same sizes with every compiler.
		SizeCase size = {int32(random() % 70) + 1, int32(random() % 40) + 1,
		                 int32(random() % 90) + 1, int32(random() % 50) + 1};
		AlphaRule alpha = i % 2 == 0 ? AlphaRule::kOpaque : AlphaRule::kInterpolate;
		SCOPED_TRACE(testing::Message() << size.sourceWidth << "x" << size.sourceHeight << " -> "
		                                << size.destWidth << "x" << size.destHeight);
		CompareWithReference(size, alpha, GetParam(), uint32(random()));
		if (HasFatalFailure())
			return;
	}
}

// Destinations of several megabytes are written past the cache, with their
// own handling of unaligned row starts; they must give the same bytes.
TEST_P(ScalerKernelPathTest, LargeDestinationsMatchGeneric)
{
	// The generic path supplies the expected bytes below, so testing it here would compare it with
	// itself.
	if (GetParam() == Path::kGeneric)
		GTEST_SKIP() << "the generic path has no streaming form";
	// One enlargement, one equal size and one reduction. With 4 bytes of padding a destination row
	// takes 6408 bytes, 8 more than a multiple of 32, so the alignment of the row starts changes
	// from row to row. The whole buffer is about 9 million bytes.
	const SizeCase kSizes[] = {
	        {700, 500, 1601, 1403}, {1601, 1403, 1601, 1403}, {3203, 2807, 1601, 1403}};
	std::mt19937 random(11);
	for (const SizeCase& size : kSizes) {
		TestImage source(size.sourceWidth, size.sourceHeight, 8);
		for (uint8& byte : source.bytes)
			byte = uint8(random());
		for (AlphaRule alpha : {AlphaRule::kOpaque, AlphaRule::kInterpolate}) {
			TestImage expected(size.destWidth, size.destHeight, 4);
			TestImage actual(size.destWidth, size.destHeight, 4);
			ASSERT_TRUE(ScaleAll(source, expected, alpha, Path::kGeneric));
			ASSERT_TRUE(ScaleAll(source, actual, alpha, GetParam()));
			ASSERT_TRUE(expected.bytes == actual.bytes)
			        << size.sourceWidth << "x" << size.sourceHeight << " -> " << size.destWidth
			        << "x" << size.destHeight;
		}
	}
}

// A scaled band and a same-size band, which is copied row by row.
TEST_P(ScalerKernelPathTest, RowRangeTouchesOnlyItsRows)
{
	std::mt19937 random(3);
	TestImage source(50, 40);
	for (uint8& byte : source.bytes)
		byte = uint8(random());
	// The source is 50x40, so the first size is scaled and the second is the copied one.
	for (auto [width, height] : {std::pair{71, 29}, std::pair{50, 40}}) {
		SCOPED_TRACE(testing::Message() << width << "x" << height);
		TestImage whole(width, height, 0, 0xee);
		TestImage part(width, height, 0, 0xee);
		// The reference fills the whole image, but the loop below uses just its rows 10 to 19.
		// Those must match what the kernel computes when it starts in the middle.
		ReferenceScale(source, whole, AlphaRule::kInterpolate);
		ASSERT_TRUE(Scaling::ScaleRows(source.Source(), part.Dest(), 10, 19,
		                               AlphaRule::kInterpolate, GetParam(), {nullptr, nullptr}));
		for (int32 y = 0; y < height; y++) {
			bool inside = y >= 10 && y <= 19;
			for (int32 x = 0; x < width * 4; x++) {
				// Here x counts bytes, not pixels. Rows outside the range must still hold the
				// fill.
				uint8 want = inside ? whole.Pixel(0, y)[x] : 0xee;
				ASSERT_EQ(part.Pixel(0, y)[x], want) << "row " << y;
			}
		}
	}
}

TEST_P(ScalerKernelPathTest, StopCheckEndsBeforeTheNextRow)
{
	struct Counter
	{
		int32 rowsAllowed;
	};
	// A lambda without captures converts to the plain function pointer the kernel takes, so the
	// state has to travel through the context pointer. Casting const away is valid because the
	// Counter it points to is not const itself.
	bool (*allowRows)(const void*) = [](const void* context) {
		Counter* state = const_cast<Counter*>(static_cast<const Counter*>(context));
		// Starting from 3, the calls answer true three times and then false. Asked once before
		// each row, that lets rows 0 to 2 through and stops at row 3.
		return state->rowsAllowed-- > 0;
	};
	// Scaled up, and copied at the same size.
	for (TestImage source : {GreyImage(2, 2, {0, 255, 255, 0}), TestImage(8, 8)}) {
		SCOPED_TRACE(testing::Message() << "from " << source.width << "x" << source.height);
		TestImage dest(8, 8, 0, 0x11);
		// Made anew for each source, as the check uses it up.
		Counter counter = {3};
		EXPECT_FALSE(Scaling::ScaleRows(source.Source(), dest.Dest(), 0, 7, AlphaRule::kOpaque,
		                                GetParam(), {allowRows, &counter}));
		// Shows that the third allowed row was really written: opaque scaling sets alpha to 255,
		// while an untouched byte would still be 0x11.
		EXPECT_EQ(dest.Pixel(0, 2)[3], 255);
		for (int32 y = 3; y < 8; y++) {
			for (int32 x = 0; x < 8 * 4; x++)
				ASSERT_EQ(dest.Pixel(0, y)[x], 0x11) << "row " << y << " was computed";
		}
	}
}

INSTANTIATE_TEST_SUITE_P(Paths, ScalerKernelPathTest, testing::ValuesIn(AvailablePaths()),
                         [](const testing::TestParamInfo<Path>& info) {
	                         // The path's name becomes the end of the test's name, so a failure
	                         // tells which implementation it came from. Such names must be unique
	                         // and made of letters, digits or underscores.
	                         return std::string(PathName(info.param));
                         });

TEST(ScalerKernelTest, AutoPathIsTheBestAvailable)
{
	Path resolved = Scaling::ResolvePath(Path::kAuto);
	EXPECT_NE(resolved, Path::kAuto);
	EXPECT_TRUE(Scaling::PathAvailable(resolved));
	// The exact choice is checked just where AVX2 is available; elsewhere any available path other
	// than kAuto passes.
	if (Scaling::PathAvailable(Path::kAvx2)) {
		EXPECT_EQ(resolved, Path::kAvx2);
	}
}

} // namespace
