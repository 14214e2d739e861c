// The font engine with DejaVu Sans: face lookup, metrics, widths, UTF-8,
// and where and how glyphs are drawn. No golden images of system fonts:
// only boxes, sums and colours that follow from the drawing rules.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "FontEngine.h"
#include "FontFace.h"
#include "Raster.h"
#include "Utf8.h"

using namespace Font;

namespace {

constexpr uint32 kWhite = 0xffffffff;

// A white RGB32 canvas.
struct Canvas
{
	std::vector<uint32> pixels;
	Raster::Surface surface;

	Canvas(int32 width, int32 height) : pixels(size_t(width) * size_t(height), kWhite)
	{
		surface = {reinterpret_cast<uint8*>(pixels.data()), width, height, width * 4,
		           Raster::PixelFormat::kRGB32};
	}
	uint32 At(int32 x, int32 y) const { return pixels[size_t(y) * surface.width + x]; }

	// The box of every pixel that is no longer white; empty when none.
	Raster::IntRect Inked() const
	{
		Raster::IntRect box = {surface.width, surface.height, 0, 0};
		for (int32 y = 0; y < surface.height; y++) {
			for (int32 x = 0; x < surface.width; x++) {
				if (At(x, y) == kWhite)
					continue;
				box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x + 1),
				       std::max(box.bottom, y + 1)};
			}
		}
		return box;
	}
};

Raster::DrawState Black(Raster::Mode mode = Raster::Mode::kOver, uint8 alpha = 255)
{
	Raster::DrawState state;
	state.mode = mode;
	state.high = {0, 0, 0, alpha};
	return state;
}

class DejaVu : public testing::Test
{
protected:
	void SetUp() override
	{
		ASSERT_EQ(Engine::Shared().InitCheck(), B_OK);
		fFace = Engine::Shared().FindFace("DejaVu Sans", "Book");
		ASSERT_NE(fFace, nullptr);
		ASSERT_EQ(fFace->Family(), "DejaVu Sans") << "fonts-dejavu-core must be installed";
	}

	std::shared_ptr<Face> fFace;
};

} // namespace

TEST(Utf8, DecodesWellFormedAndReplacesIllFormedSequences)
{
	struct Case
	{
		const char* text;
		std::vector<uint32> codePoints;
	} cases[] = {
	        {"A", {0x41}},
	        {"\xc2\xb0", {0xb0}},       // degree sign
	        {"\xe2\x80\xa6", {0x2026}}, // ellipsis
	        {"\xf0\x9f\x98\x80", {0x1f600}},
	        {"\x80", {0xfffd}}, // stray continuation byte
	        {"\xff", {0xfffd}},
	        {"\xc0\xaf", {0xfffd, 0xfffd}}, // overlong
	        {"\xe2\x80", {0xfffd}},         // truncated
	        {"\xe2\x80"
	         "A",
	         {0xfffd, 0x41}},
	        {"\xed\xa0\x80", {0xfffd, 0xfffd, 0xfffd}},             // surrogate
	        {"\xf4\x90\x80\x80", {0xfffd, 0xfffd, 0xfffd, 0xfffd}}, // above U+10FFFF
	        {"a\xf0\x9f\x98", {0x61, 0xfffd}},
	};
	for (const Case& c : cases)
		EXPECT_EQ(DecodeUtf8(c.text), c.codePoints) << c.text;
}

TEST_F(DejaVu, FindsFamiliesStylesAndGenericNames)
{
	std::shared_ptr<Face> bold = Engine::Shared().FindFace("DejaVu Sans", "Bold");
	ASSERT_NE(bold, nullptr);
	EXPECT_EQ(bold->Family(), "DejaVu Sans");
	EXPECT_EQ(bold->Style(), "Bold");
	EXPECT_EQ(fFace->Style(), "Book");
	EXPECT_EQ(Engine::Shared().FindFace("DejaVu Sans", "Book"), fFace) << "faces are shared";
	EXPECT_NE(Engine::Shared().FindFace(kPlainFamily, kPlainStyle), nullptr);
	std::shared_ptr<Face> fixed = Engine::Shared().FindFace(kFixedFamily, kFixedStyle);
	ASSERT_NE(fixed, nullptr);
	EXPECT_TRUE(fixed->IsFixedWidth());
	EXPECT_FALSE(fFace->IsFixedWidth());
	std::vector<std::string> families = Engine::Shared().Families();
	EXPECT_NE(std::find(families.begin(), families.end(), "DejaVu Sans"), families.end());
}

TEST_F(DejaVu, WidthsArePositiveAndAdditive)
{
	const float size = kPlainSize;
	EXPECT_EQ(fFace->StringWidth("", size), 0.0f);
	EXPECT_EQ(fFace->StringWidth("abc", 0.0f), 0.0f);
	EXPECT_EQ(fFace->StringWidth("abc", -3.0f), 0.0f);
	float a = fFace->StringWidth("Hello", size);
	float b = fFace->StringWidth(", world \xe2\x80\xa6 20\xc2\xb0", size);
	EXPECT_GT(a, 0.0f);
	EXPECT_GT(b, 0.0f);
	EXPECT_FLOAT_EQ(fFace->StringWidth("Hello, world \xe2\x80\xa6 20\xc2\xb0", size), a + b);
	// Twice the size is about twice as wide (hinting rounds each advance).
	float large = fFace->StringWidth("Hello", 2 * size);
	EXPECT_NEAR(large, 2 * a, 5.0f);
	// An ill-formed byte measures as U+FFFD.
	EXPECT_EQ(fFace->StringWidth("\xff", size), fFace->StringWidth("\xef\xbf\xbd", size));
	std::shared_ptr<Face> fixed = Engine::Shared().FindFace("DejaVu Sans Mono", "Book");
	ASSERT_NE(fixed, nullptr);
	EXPECT_EQ(fixed->StringWidth("iiii", size), fixed->StringWidth("MMMM", size));
}

TEST_F(DejaVu, HeightFitsTheStatusStrip)
{
	Metrics metrics = fFace->GetMetrics(kPlainSize);
	EXPECT_GT(metrics.ascent, 0.85f * kPlainSize);
	EXPECT_LT(metrics.ascent, 1.0f * kPlainSize);
	EXPECT_GT(metrics.descent, 0.15f * kPlainSize);
	EXPECT_GE(metrics.leading, 0.0f);
	EXPECT_LE(metrics.ascent + metrics.descent + metrics.leading, 14.0f);
	// A 14-pixel strip with the baseline at y = 11 holds ascent and descent.
	EXPECT_LE(11.0f + 0.5f - metrics.ascent, 11.0f);
	EXPECT_GE(11.0f + 0.5f - metrics.ascent, 0.0f);
	EXPECT_LE(11.0f + 0.5f + metrics.descent, 14.0f);
	Metrics twice = fFace->GetMetrics(2 * kPlainSize);
	EXPECT_FLOAT_EQ(twice.ascent, 2 * metrics.ascent);
}

TEST_F(DejaVu, GlyphsLieInTheirBoxOnTheBaseline)
{
	const float size = 20.0f;
	Metrics metrics = fFace->GetMetrics(size);
	Canvas canvas(80, 50);
	Raster::IntRect clip = Raster::WholeSurface(canvas.surface);
	float width = fFace->DrawString(canvas.surface, {&clip, 1}, "H", size, {10, 30}, Black());
	EXPECT_EQ(width, fFace->StringWidth("H", size));
	Raster::IntRect inked = canvas.Inked();
	ASSERT_FALSE(inked.IsEmpty());
	EXPECT_GE(inked.left, 10);
	EXPECT_LE(inked.right, 10 + int32(width) + 1);
	EXPECT_GE(inked.top, 30 - int32(metrics.ascent));
	// The bottom of an "H" is the row of the baseline point.
	EXPECT_EQ(inked.bottom, 31);
	// Its stems are solid: fully covered pixels are exactly the colour, and
	// blending by coverage keeps every pixel grey.
	bool solid = false;
	for (int32 y = inked.top; y < inked.bottom; y++) {
		for (int32 x = inked.left; x < inked.right; x++) {
			uint32 pixel = canvas.At(x, y);
			EXPECT_EQ(pixel & 0xff, (pixel >> 8) & 0xff);
			EXPECT_EQ(pixel & 0xff, (pixel >> 16) & 0xff);
			solid = solid || pixel == 0xff000000;
		}
	}
	EXPECT_TRUE(solid);

	// A "g" reaches below the baseline, within the descent.
	Canvas descender(80, 50);
	fFace->DrawString(descender.surface, {&clip, 1}, "g", size, {10, 30}, Black());
	EXPECT_GT(descender.Inked().bottom, 31);
	EXPECT_LE(descender.Inked().bottom, 31 + int32(metrics.descent) + 1);
}

TEST_F(DejaVu, EllipsisAndDegreeSignRender)
{
	const float size = 16.0f;
	Raster::IntRect clip = {0, 0, 60, 40};
	Canvas ellipsis(60, 40);
	fFace->DrawString(ellipsis.surface, {&clip, 1}, "\xe2\x80\xa6", size, {5, 25}, Black());
	ASSERT_FALSE(ellipsis.Inked().IsEmpty());
	EXPECT_EQ(ellipsis.Inked().bottom, 26) << "the dots sit on the baseline";
	Canvas degree(60, 40);
	fFace->DrawString(degree.surface, {&clip, 1}, "\xc2\xb0", size, {5, 25}, Black());
	ASSERT_FALSE(degree.Inked().IsEmpty());
	EXPECT_LT(degree.Inked().bottom, 25 - 4) << "the degree sign is raised";
}

TEST_F(DejaVu, TextBlendsByModeAndStaysInsideTheClip)
{
	const float size = 20.0f;
	// B_OP_ALPHA with alpha 128: fully covered pixels become exactly
	// round(255 * 127 / 255) = 127 over white.
	Canvas alpha(80, 40);
	Raster::IntRect whole = Raster::WholeSurface(alpha.surface);
	fFace->DrawString(alpha.surface, {&whole, 1}, "H", size, {10, 30},
	                  Black(Raster::Mode::kAlpha, 128));
	uint32 darkest = 255;
	for (uint32 pixel : alpha.pixels)
		darkest = std::min(darkest, pixel & 0xff);
	EXPECT_EQ(darkest, 127u);
	// B_OP_COPY blends by coverage too, as B_OP_OVER does.
	Canvas copy(80, 40), over(80, 40);
	fFace->DrawString(copy.surface, {&whole, 1}, "Ag", size, {10, 30}, Black(Raster::Mode::kCopy));
	fFace->DrawString(over.surface, {&whole, 1}, "Ag", size, {10, 30}, Black(Raster::Mode::kOver));
	EXPECT_EQ(copy.pixels, over.pixels);
	// Clipped to the left half: nothing on the right.
	Canvas clipped(80, 40);
	Raster::IntRect left = {0, 0, 18, 40};
	fFace->DrawString(clipped.surface, {&left, 1}, "HHHH", size, {10, 30}, Black());
	EXPECT_FALSE(clipped.Inked().IsEmpty());
	EXPECT_LE(clipped.Inked().right, 18);
}

TEST_F(DejaVu, ThreadsDrawAndMeasureTheSameAsOneThread)
{
	const char* texts[] = {"Vistel", "\xe2\x80\xa6 90\xc2\xb0", "Typography", "0123456789"};
	auto draw = [&](int32 k) {
		Canvas canvas(200, 40);
		Raster::IntRect clip = Raster::WholeSurface(canvas.surface);
		float size = 9.0f + float(k % 5);
		fFace->DrawString(canvas.surface, {&clip, 1}, texts[k % 4], size, {2, 25}, Black());
		return std::make_pair(canvas.pixels, fFace->StringWidth(texts[k % 4], size));
	};
	std::vector<std::pair<std::vector<uint32>, float>> expected;
	for (int32 k = 0; k < 20; k++)
		expected.push_back(draw(k));
	std::vector<std::thread> threads;
	std::vector<char> same(4, 1);
	for (int32 t = 0; t < 4; t++) {
		threads.emplace_back([&, t] {
			Engine::Shared().FindFace("DejaVu Sans", t % 2 ? "Bold" : "Book");
			for (int32 round = 0; round < 5; round++) {
				for (int32 k = 0; k < 20; k++) {
					if (draw(k) != expected[size_t(k)])
						same[size_t(t)] = 0;
				}
			}
		});
	}
	for (std::thread& thread : threads)
		thread.join();
	for (int32 t = 0; t < 4; t++)
		EXPECT_TRUE(same[size_t(t)]) << "thread " << t;
}

TEST_F(DejaVu, CharactersTheFaceLacksComeFromAFallbackFace)
{
	// U+1D400 (mathematical bold capital A) is in DejaVu Serif, not in DejaVu Sans.
	const uint32 boldA = 0x1d400;
	std::shared_ptr<Face> serif = Engine::Shared().FindFace("DejaVu Serif", "Book");
	ASSERT_NE(serif, nullptr);
	std::shared_ptr<const Glyph> expected = serif->GlyphFor(boldA, 16.0f);
	std::shared_ptr<const Glyph> glyph = fFace->GlyphFor(boldA, 16.0f);
	ASSERT_NE(glyph, nullptr);
	ASSERT_FALSE(glyph->coverage.empty());
	EXPECT_EQ(glyph->coverage, expected->coverage);
	EXPECT_EQ(glyph->advance, expected->advance);
	// A character no font has is the face's own missing-glyph box.
	std::shared_ptr<const Glyph> missing = fFace->GlyphFor(0x10fff0, 16.0f);
	ASSERT_NE(missing, nullptr);
	EXPECT_GT(missing->advance, 0.0f);
	EXPECT_EQ(fFace->GlyphFor(0x10fff0, 16.0f), missing) << "cached";
}
