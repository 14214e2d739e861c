// Rotating, mirroring and inverting the whole image over the colour spaces
// of the pixel table, with rows padded in memory, and what the window is
// told afterwards.
#include "ViewTestSupport.h"

#include <Bitmap.h>

#include "VistelConstants.h"

using namespace ViewTest;

namespace {

using Rows = std::vector<std::vector<int32>>;

// Pixels() and Run() take the window's lock themselves, and each test calls them unlocked.
class OperationsTest : public ViewFixture
{
protected:
	// The pixel numbers of the shown image, row by row, read from the first
	// byte of each pixel (the test translator writes number x 16).
	Rows Pixels()
	{
		Lock();
		Rows rows;
		BBitmap* bitmap = fView->GetBitmap();
		// Needs a shown image of at least one byte per pixel. For B_GRAY1 the table gives 0, and
		// each x would read the same byte.
		const int32 bpp = fView->BytesPerPixel(bitmap->ColorSpace());
		const uint8* bits = static_cast<const uint8*>(bitmap->Bits());
		// Bounds are inclusive: an image of two rows has an integer height of 1, hence the <= here
		// and for the columns.
		for (int32 y = 0; y <= bitmap->Bounds().IntegerHeight(); y++) {
			rows.emplace_back();
			for (int32 x = 0; x <= bitmap->Bounds().IntegerWidth(); x++)
				rows.back().push_back(bits[y * bitmap->BytesPerRow() + x * bpp] / 16);
		}
		Unlock();
		return rows;
	}

	// Takes a plain function pointer, so the lambdas in the table of cases cannot capture
	// anything.
	void Run(void (*operation)(VistelView*))
	{
		Lock();
		operation(fView);
		Unlock();
	}
};

} // namespace

TEST_F(OperationsTest, RotationsAndMirrorsMoveThePixelsOfEveryColourSpace)
{
	// (a b c) over (d e f), numbered 1 to 6.
	const Rows image = {{1, 2, 3}, {4, 5, 6}};
	struct Case
	{
		const char* name;
		void (*operation)(VistelView*);
		Rows expected;
	};
	// Rotation is clockwise. For 90 the left column read upwards, 4 then 1, becomes the top row;
	// for 270 the right column read downwards, 3 then 6, does. Mirror(true) reverses each row,
	// Mirror(false) swaps the rows. Angles of 180 and 0 are expected to change nothing.
	const Case cases[] = {
	        {"+90", [](VistelView* v) { v->Rotate(90); }, {{4, 1}, {5, 2}, {6, 3}}},
	        {"-90", [](VistelView* v) { v->Rotate(270); }, {{3, 6}, {2, 5}, {1, 4}}},
	        {"vertical", [](VistelView* v) { v->Mirror(true); }, {{3, 2, 1}, {6, 5, 4}}},
	        {"horizontal", [](VistelView* v) { v->Mirror(false); }, {{4, 5, 6}, {1, 2, 3}}},
	        {"180", [](VistelView* v) { v->Rotate(180); }, image},
	        {"0", [](VistelView* v) { v->Rotate(0); }, image},
	};
	const std::string folder = ScratchFolder();
	// Rows of three pixels of 1, 2 or 3 bytes are padded to whole words.
	for (color_space space :
	     {B_RGB32, B_RGBA32, B_RGB32_BIG, B_RGBA32_BIG, B_GRAY8, B_CMAP8, B_RGB24, B_RGB24_BIG,
	      B_RGB16, B_RGB16_BIG, B_RGB15, B_RGBA15, B_RGB15_BIG, B_RGBA15_BIG}) {
		const std::string path =
		        PagedFile(folder + "/ops-" + std::to_string(space) + ".vpag", 1, space);
		for (const Case& c : cases) {
			SCOPED_TRACE(std::string(c.name) + " in space " + std::to_string(space));
			// Loaded anew for each case, because an operation changes the shown image. Rotating
			// also changes the row length: three pixels of 2 bytes take 6 bytes in a row of 8, the
			// two pixels of a rotated row take 4 in a row of 4, so source and target need their
			// own BytesPerRow().
			Load(path);
			// Checked before the operation, so that a wrongly decoded file is not taken for a
			// wrong rotation.
			ASSERT_EQ(Pixels(), image);
			Run(c.operation);
			EXPECT_EQ(Pixels(), c.expected);
		}
	}
}

TEST_F(OperationsTest, EachOperationTwiceInReverseGivesTheImageBackByteForByte)
{
	Load(PagedFile(ScratchFolder() + "/twice.vpag", 1, B_RGB24));
	Lock();
	BBitmap* before = fView->GetBitmap();
	// A copy, since an operation may replace the bitmap and before must not be read after that. It
	// covers BitsLength() bytes, so the padding at the row ends (9 bytes of pixels in a row of 12)
	// is compared as well.
	std::vector<uint8> original(static_cast<uint8*>(before->Bits()),
	                            static_cast<uint8*>(before->Bits()) + before->BitsLength());
	// Both orders, so that each direction runs once on the upright and once on the turned image.
	for (auto pair : {std::make_pair(90, 270), std::make_pair(270, 90)}) {
		fView->Rotate(pair.first);
		fView->Rotate(pair.second);
	}
	// A mirror and an inversion each undo themselves, for a byte b through 255 - (255 - b).
	fView->Mirror(true);
	fView->Mirror(true);
	fView->Mirror(false);
	fView->Mirror(false);
	fView->Invert();
	fView->Invert();
	BBitmap* after = fView->GetBitmap();
	EXPECT_EQ(std::vector<uint8>(static_cast<uint8*>(after->Bits()),
	                             static_cast<uint8*>(after->Bits()) + after->BitsLength()),
	          original);
	Unlock();
}

TEST_F(OperationsTest, InvertingComplementsEveryByteAlphaIncluded)
{
	Load(TestData("pngsuite/basn6a08.png"));
	Lock();
	BBitmap* bitmap = fView->GetBitmap();
	// Without this the fourth byte might not be alpha, and the test would not show what its name
	// says.
	ASSERT_EQ(bitmap->ColorSpace(), B_RGBA32);
	std::vector<uint8> before(static_cast<uint8*>(bitmap->Bits()),
	                          static_cast<uint8*>(bitmap->Bits()) + bitmap->BitsLength());
	fView->Invert();
	// Fetched again, because the view may hold another bitmap after the operation. An alpha of 255
	// must now be 0.
	bitmap = fView->GetBitmap();
	const uint8* after = static_cast<const uint8*>(bitmap->Bits());
	ASSERT_EQ(size_t(bitmap->BitsLength()), before.size());
	for (size_t i = 0; i < before.size(); i++)
		ASSERT_EQ(after[i], 255 - before[i]) << "byte " << i;
	Unlock();
}

TEST_F(OperationsTest, ASelectionIsDroppedAndTheWindowToldInOrder)
{
	Load(PagedFile(ScratchFolder() + "/told.vpag", 1));
	Lock();
	// Gives the rotation a selection to drop. The notices of loading and selecting are then taken
	// away, so only those of Rotate() remain.
	fView->SelectAll();
	Unlock();
	Settle();
	fWindow->Take();
	Lock();
	fView->Rotate(90);
	EXPECT_FALSE(fView->HasSelection());
	// Three by two pixels have become two by three.
	EXPECT_EQ(fView->GetBitmap()->Bounds(), BRect(0, 0, 1, 2));
	Unlock();
	Settle();
	const auto notices = fWindow->Take();
	ASSERT_EQ(notices.size(), 2u);
	EXPECT_EQ(notices[0].what, uint32(MSG_SELECTION));
	EXPECT_FALSE(notices[0].hasSelection);
	EXPECT_EQ(notices[1].what, uint32(MSG_UPDATE_STATUS));
	// Unlike after a load, the status message carries no text.
	EXPECT_FALSE(notices[1].hasStatus);
}

TEST_F(OperationsTest, OneBitImagesAndAViewWithoutImageAreLeftAlone)
{
	Load(PagedFile(ScratchFolder() + "/gray1.vpag", 1, B_GRAY1));
	Lock();
	BBitmap* bitmap = fView->GetBitmap();
	ASSERT_NE(bitmap, nullptr);
	ASSERT_EQ(bitmap->ColorSpace(), B_GRAY1);
	// The selection is a probe: an operation that did any work would drop it and send notices.
	fView->SelectAll();
	Unlock();
	Settle();
	fWindow->Take();
	Lock();
	fView->Rotate(90);
	fView->Mirror(true);
	fView->Invert();
	EXPECT_EQ(fView->GetBitmap(), bitmap);
	EXPECT_TRUE(fView->HasSelection());
	// The first row is the bits 1, 0, 1 from the high end. Inverted it would read 0x5f. A mirrored
	// 1, 0, 1 looks the same, so for Mirror() the evidence is the kept selection and the absent
	// notices.
	EXPECT_EQ(static_cast<const uint8*>(bitmap->Bits())[0], 0xa0);
	Unlock();
	Settle();
	EXPECT_TRUE(fWindow->Take().empty());

	// A failed load leaves no image; nothing here may touch it.
	const std::string broken = ScratchFolder() + "/broken.png";
	WriteText(broken, "not a png");
	Load(broken);
	Lock();
	ASSERT_EQ(fView->GetBitmap(), nullptr);
	fView->Rotate(90);
	fView->Invert();
	fView->SelectAll();
	fView->CopySelectionToClipboard();
	fView->Paste();
	fView->MergeSelection();
	EXPECT_EQ(fView->CopySelection(255), nullptr);
	EXPECT_FALSE(fView->HasSelection());
	Unlock();
	// Clicks run through the window's own thread, so the lock is released first. Both the primary
	// and the tertiary button must cope with a missing image.
	fApp.Click(fWindow, BPoint(30, 30));
	fApp.Click(fWindow, BPoint(30, 30), B_TERTIARY_MOUSE_BUTTON);
	Lock();
	EXPECT_EQ(fView->GetBitmap(), nullptr);
	Unlock();
}

TEST_F(OperationsTest, BytesPerPixelFollowsThePixelTable)
{
	// 0 stands for a known space with less than a byte per pixel, -1 for a space the table does
	// not have.
	const std::pair<color_space, int32> table[] = {
	        {B_GRAY1, 0},     {B_GRAY8, 1},     {B_CMAP8, 1},      {B_RGB15, 2},
	        {B_RGBA15, 2},    {B_RGB15_BIG, 2}, {B_RGBA15_BIG, 2}, {B_RGB16, 2},
	        {B_RGB16_BIG, 2}, {B_RGB24, 3},     {B_RGB24_BIG, 3},  {B_RGB32, 4},
	        {B_RGBA32, 4},    {B_RGB32_BIG, 4}, {B_RGBA32_BIG, 4}, {color_space(0x7777), -1}};
	for (const auto& row : table)
		EXPECT_EQ(fView->BytesPerPixel(row.first), row.second) << row.first;
}
