// Tests of the Scaler on bitmaps and real worker threads: known results, the
// band of rows each worker computes, every path at several worker counts,
// stopping, sizes and the colour spaces it refuses.
#include "Scaler.h"

#include <Bitmap.h>

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "FilterTestSupport.h"

namespace {

using FilterTesting::CompletionLooper;
using FilterTesting::kCompleted;
using Scaling::Path;

// Builds source bitmaps, scales them and compares the result row by row, byte for byte. The
// expected rows come from a small hand-worked table or from GenericRows, which scales the same
// source in one call on the test's thread. RunToCompletion is the usual path for the threaded
// runs: watch, start, wait for the completion message, stop. Two subclasses override Run, which
// each worker enters with its index and the worker count, to let one worker through or to hold the
// workers until a stop. Checks for rows never written rely on a new destination being all zero
// bytes.
BRect Size(int32 width, int32 height)
{
	// BRect edges are inclusive, so four columns run from 0 to 3; without the -1 each bitmap would
	// be one pixel too large both ways.
	return BRect(0, 0, width - 1, height - 1);
}

BBitmap* RandomBitmap(int32 width, int32 height, color_space space, uint32 seed)
{
	// The caller owns the bitmap and deletes it.
	BBitmap* bitmap = new BBitmap(Size(width, height), space);
	std::mt19937 random(seed);
	uint8* bits = static_cast<uint8*>(bitmap->Bits());
	// Fills row padding and the fourth byte of B_RGB32 pixels too, so a scaler that let either
	// leak into its result would differ from the expected rows. The fixed seed makes a failure
	// repeatable.
	for (int32 i = 0; i < bitmap->BitsLength(); i++)
		bits[i] = uint8(random());
	return bitmap;
}

std::vector<uint8> Row(const BBitmap* bitmap, int32 y)
{
	const uint8* start = static_cast<const uint8*>(bitmap->Bits()) + y * bitmap->BytesPerRow();
	// Takes the pixels only and leaves out padding at the end of the row, which carries no image.
	// For a bitmap 6 wide, right is 5 and the copy is (5 + 1) * 4 = 24 bytes.
	return std::vector<uint8>(start, start + (int32(bitmap->Bounds().right) + 1) * 4);
}

// The rows a scaler computes, by the plain generic loop on this thread.
std::vector<std::vector<uint8>> GenericRows(BBitmap* source, BRect rect)
{
	// The temporary scaler is never started; it only creates the destination for this rect and is
	// gone after this statement. The bitmap outlives it and is deleted below.
	BBitmap* dest = Scaler(source, rect, BMessenger(), kCompleted).CreateDestImage(source);
	// The bounds give the last column and last row, not counts, and the rows loop below therefore
	// includes lastRow.
	Scaling::SourceImage from = {static_cast<const uint8*>(source->Bits()),
	                             int32(source->Bounds().right), int32(source->Bounds().bottom),
	                             source->BytesPerRow()};
	Scaling::DestImage to = {static_cast<uint8*>(dest->Bits()), int32(dest->Bounds().right),
	                         int32(dest->Bounds().bottom), dest->BytesPerRow()};
	// Only B_RGBA32 carries a real alpha channel. For B_RGB32 the fourth byte must come out as 255
	// whatever the source holds.
	Scaling::AlphaRule alpha = source->ColorSpace() == B_RGBA32 ? Scaling::AlphaRule::kInterpolate
	                                                            : Scaling::AlphaRule::kOpaque;
	// One call covers rows 0 to lastRow, so no band edge can influence the expected result.
	Scaling::ScaleRows(from, to, 0, to.lastRow, alpha, Path::kGeneric, {nullptr, nullptr});
	std::vector<std::vector<uint8>> rows;
	for (int32 y = 0; y <= to.lastRow; y++)
		rows.push_back(Row(dest, y));
	delete dest;
	return rows;
}

class ScalerTest : public FilterTesting::LooperFixture
{
protected:
	// Runs a scaler to completion and checks how it ended.
	void RunToCompletion(Scaler& scaler)
	{
		// The looper has to know the scaler before Start, since a small image may be finished
		// almost at once.
		fLooper->Watch(&scaler);
		scaler.Start();
		ASSERT_TRUE(scaler.GetDestImage() != nullptr);
		ASSERT_TRUE(fLooper->WaitForCompletion());
		EXPECT_FALSE(scaler.IsRunning());
		scaler.Stop();
		// The scaler is a local of the calling test, so the looper must drop its pointer before
		// that scaler goes out of scope.
		fLooper->Watch(nullptr);
	}
};

TEST_F(ScalerTest, TwoByTwoToFourByFourInBothColourSpaces)
{
	// Corners map onto corners, so the steps between them are thirds. At column 1, row 1 the exact
	// blend is 255 * 4/9 = 113.3, stored as 113; at column 2, row 1 it is 255 * 5/9 = 141.7,
	// stored as 141. Fractions are cut, not rounded, which is also how an exact 85 can appear as
	// 84.
	const uint8 kExpected[4][4] = {
	        {0, 84, 169, 255}, {84, 113, 141, 170}, {169, 141, 113, 85}, {255, 170, 85, 0}};
	for (color_space space : {B_RGB32, B_RGBA32}) {
		BBitmap source(Size(2, 2), space);
		uint8* bits = static_cast<uint8*>(source.Bits());
		const uint8 kCorners[2][2] = {{0, 255}, {255, 0}};
		for (int32 y = 0; y < 2; y++) {
			// All four bytes get the corner value, alpha included. B_RGBA32 must then blend alpha
			// like the colours, while B_RGB32 must ignore it and give 255.
			for (int32 x = 0; x < 2; x++)
				memset(bits + y * source.BytesPerRow() + 4 * x, kCorners[y][x], 4);
		}
		Scaler scaler(&source, Size(4, 4), Messenger(), kCompleted);
		// Four rows among three workers do not divide evenly: the first two take one row each and
		// the last takes two.
		scaler.SetThreadCount(3);
		RunToCompletion(scaler);
		BBitmap* dest = scaler.GetBitmap();
		ASSERT_EQ(dest->ColorSpace(), space);
		EXPECT_EQ(dest->Bounds(), Size(4, 4));
		for (int32 y = 0; y < 4; y++) {
			std::vector<uint8> row = Row(dest, y);
			for (int32 x = 0; x < 4; x++) {
				for (int32 k = 0; k < 3; k++)
					EXPECT_EQ(row[4 * x + k], kExpected[y][x]) << x << "," << y;
				EXPECT_EQ(row[4 * x + 3], space == B_RGBA32 ? kExpected[y][x] : 255);
			}
		}
	}
}

struct PathCase
{
	int32 sourceWidth, sourceHeight, destWidth, destHeight;
	color_space space;
};

TEST_F(ScalerTest, EveryPathAndWorkerCountGivesTheGenericResult)
{
	// Covers enlarging, shrinking, a source one column wide, a source one row high, equal sizes
	// and a destination of a single pixel. The one-pixel-thin sources have no neighbour to blend
	// with in that direction.
	const PathCase kCases[] = {
	        {97, 61, 301, 203, B_RGB32}, {301, 203, 97, 61, B_RGBA32}, {1, 40, 37, 3, B_RGB32},
	        {40, 1, 3, 37, B_RGBA32},    {64, 64, 64, 64, B_RGB32},    {33, 17, 1, 1, B_RGBA32},
	};
	uint32 seed = 5;
	for (const PathCase& size : kCases) {
		BBitmap* source = RandomBitmap(size.sourceWidth, size.sourceHeight, size.space, seed++);
		BRect rect = Size(size.destWidth, size.destHeight);
		// Computed once per size, because neither the path nor the worker count may change a
		// single byte.
		std::vector<std::vector<uint8>> expected = GenericRows(source, rect);
		for (Path path : {Path::kAuto, Path::kGeneric, Path::kSse2, Path::kAvx2}) {
			// A path this machine cannot run is skipped, so a pass here covers only the available
			// ones.
			if (!Scaling::PathAvailable(path))
				continue;
			// 64 workers exceed the 3 and 37 row destinations as well as the single row one, which
			// leaves most workers without a row.
			for (int32 workers : {1, 2, 3, 7, 64}) {
				SCOPED_TRACE(testing::Message()
				             << size.sourceWidth << "x" << size.sourceHeight << " -> "
				             << size.destWidth << "x" << size.destHeight << " path " << int(path)
				             << " workers " << workers);
				Scaler scaler(source, rect, Messenger(), kCompleted);
				scaler.SetPath(path);
				scaler.SetThreadCount(workers);
				RunToCompletion(scaler);
				for (int32 y = 0; y < size.destHeight; y++)
					ASSERT_EQ(Row(scaler.GetBitmap(), y), expected[y]) << "row " << y;
			}
		}
		delete source;
	}
}

// Lets through only the worker of one index, so the rows it writes show its
// band; the others return at once.
class OneBandScaler : public Scaler
{
public:
	OneBandScaler(BBitmap* source, BRect rect, BMessenger listener, int chosen)
	    : Scaler(source, rect, listener, kCompleted), fChosen(chosen)
	{
	}

	// Workers other than the chosen one still start and finish, so completion arrives as usual and
	// only the rows written differ.
	void Run(int i, int n) override
	{
		if (i == fChosen)
			Scaler::Run(i, n);
	}

private:
	int fChosen;
};

TEST_F(ScalerTest, EachWorkerComputesItsBandOfRows)
{
	struct Band
	{
		int32 rows, workers, worker, firstRow, lastRow;
	};
	// Each worker gets rows / workers rows and the last also takes the remainder. For 10 rows and
	// 3 workers the share is 3, giving 0 to 2, 3 to 5 and 6 to 9. For 3 rows and 4 workers the
	// share is 0, so the first three get nothing, written as 0 to -1, and worker 3 computes all of
	// 0 to 2.
	const Band kBands[] = {
	        {5, 2, 0, 0, 1},  {5, 2, 1, 2, 4},  {10, 3, 0, 0, 2},
	        {10, 3, 1, 3, 5}, {10, 3, 2, 6, 9}, {3, 4, 0, 0, -1},
	        {3, 4, 2, 0, -1}, {3, 4, 3, 0, 2},  {1, 1, 0, 0, 0},
	};
	BBitmap* source = RandomBitmap(7, 9, B_RGB32, 17);
	for (const Band& band : kBands) {
		SCOPED_TRACE(testing::Message()
		             << band.rows << " rows, worker " << band.worker << " of " << band.workers);
		BRect rect = Size(6, band.rows);
		std::vector<std::vector<uint8>> expected = GenericRows(source, rect);
		OneBandScaler scaler(source, rect, Messenger(), band.worker);
		scaler.SetThreadCount(band.workers);
		RunToCompletion(scaler);
		const std::vector<uint8> untouched(6 * 4, 0);
		for (int32 y = 0; y < band.rows; y++) {
			// With lastRow at -1 this is false for all rows, so an empty band demands a wholly
			// untouched image.
			bool inBand = y >= band.firstRow && y <= band.lastRow;
			EXPECT_EQ(Row(scaler.GetBitmap(), y), inBand ? expected[y] : untouched) << "row " << y;
		}
	}
	delete source;
}

// Waits in Run until the owner has asked to stop, then does its share: the
// stop request comes before any row.
class StoppedScaler : public Scaler
{
public:
	// fEntered counts the workers that have reached Run. fNever is never released, so waiting on
	// it with a timeout is just a sleep of 1000 microseconds.
	StoppedScaler(BBitmap* source, BRect rect, BMessenger listener)
	    : Scaler(source, rect, listener, kCompleted), fEntered(create_sem(0, "entered")),
	      fNever(create_sem(0, "never"))
	{
	}

	// Runs before the base class destructor, so the workers must have left Run by then; they still
	// use both semaphores there.
	~StoppedScaler() override
	{
		delete_sem(fEntered);
		delete_sem(fNever);
	}

	void Run(int i, int n) override
	{
		release_sem(fEntered);
		// Polls the running mark as the scaler does between rows.
		while (IsRunning())
			acquire_sem_etc(fNever, 1, B_RELATIVE_TIMEOUT, 1000);
		// The running mark is already cleared here, so the real Run must notice that before it
		// writes its first row.
		Scaler::Run(i, n);
	}

	// Takes all the counts in one acquire, so it succeeds only once that many workers are inside
	// Run, and fails after kPatience instead of hanging.
	bool WaitUntilEntered(int32 workers)
	{
		return acquire_sem_etc(fEntered, workers, B_RELATIVE_TIMEOUT, FilterTesting::kPatience) ==
		       B_OK;
	}

private:
	sem_id fEntered;
	sem_id fNever;
};

TEST_F(ScalerTest, StopDuringTheWorkLeavesRowsAsTheyWereAndSendsNothing)
{
	BBitmap* source = RandomBitmap(50, 50, B_RGBA32, 23);
	StoppedScaler scaler(source, Size(80, 40), Messenger());
	scaler.SetThreadCount(4);
	scaler.Start();
	// Stopping earlier could find workers that had not yet entered Run, and the test would no
	// longer show what they do with a stop that reaches them there.
	ASSERT_TRUE(scaler.WaitUntilEntered(4));
	scaler.Stop();
	EXPECT_FALSE(scaler.IsRunning());
	const std::vector<uint8> untouched(80 * 4, 0);
	for (int32 y = 0; y < 40; y++)
		ASSERT_EQ(Row(scaler.GetBitmap(), y), untouched) << "row " << y;
	EXPECT_EQ(fLooper->MessagesSoFar(), 0);
	delete source;
}

TEST_F(ScalerTest, RefusesNoSourceOtherColourSpacesAndEmptySizes)
{
	BBitmap cmap(Size(8, 8), B_CMAP8);
	BBitmap rgb16(Size(8, 8), B_RGB16);
	BBitmap rgb32(Size(8, 8), B_RGB32);
	struct Refusal
	{
		BBitmap* source;
		BRect rect;
	};
	// The first three fail on the source, the last two on the size: a right edge of -1 means no
	// columns, and a bottom of -2 is less than empty.
	const Refusal kRefusals[] = {
	        {nullptr, Size(4, 4)},        {&cmap, Size(4, 4)},          {&rgb16, Size(4, 4)},
	        {&rgb32, BRect(0, 0, -1, 3)}, {&rgb32, BRect(0, 0, 3, -2)},
	};
	for (const Refusal& refusal : kRefusals) {
		Scaler scaler(refusal.source, refusal.rect, Messenger(), kCompleted);
		EXPECT_EQ(scaler.GetBitmap(), nullptr);
		// Start and Stop must be harmless on a refused scaler: nothing runs and no message is
		// sent.
		scaler.Start();
		EXPECT_FALSE(scaler.IsRunning());
		scaler.Stop();
	}
	EXPECT_EQ(fLooper->MessagesSoFar(), 0);
}

TEST(ScalerSizeTest, DestinationSizeAndMatches)
{
	BBitmap source(Size(8, 8), B_RGB32);
	// The sizes are 110.2 - 10.5 = 99.7 and 70 - 20 = 50. The first is rounded up to 100, and the
	// result is moved to the origin. As edges are inclusive, that makes 101 columns and 51 rows.
	Scaler scaler(&source, BRect(10.5f, 20.0f, 110.2f, 70.0f), BMessenger(), kCompleted);
	BBitmap* dest = scaler.GetBitmap();
	ASSERT_NE(dest, nullptr);
	EXPECT_EQ(dest->Bounds(), BRect(0, 0, 100, 50)) << "ceil(99.7) columns past the first";

	struct Match
	{
		BRect rect;
		bool matches;
	};
	// Here 99.2 rounds up to 100, so the bitmap ends at column 100 and row 49. A rect matches when
	// its own rounded size is the same: 99.9 gives 100 and matches, while 100.1 gives 101 and
	// exactly 99 stays 99. In height 48.5 gives 49, but 47.5 only 48. The position plays no part.
	Scaler plain(&source, BRect(0, 0, 99.2f, 49), BMessenger(), kCompleted);
	const Match kMatches[] = {
	        {BRect(0, 0, 99.2f, 49), true},     {BRect(300, 400, 399.2f, 449), true},
	        {BRect(0, 0, 99.9f, 49), true},     {BRect(0, 0, 100.1f, 49), false},
	        {BRect(0, 0, 99, 49), false},       {BRect(0, 0, 99.2f, 48.5f), true},
	        {BRect(0, 0, 99.2f, 47.5f), false},
	};
	for (const Match& match : kMatches) {
		EXPECT_EQ(plain.Matches(match.rect), match.matches)
		        << match.rect.left << "," << match.rect.top << "," << match.rect.right << ","
		        << match.rect.bottom;
	}
}

} // namespace
