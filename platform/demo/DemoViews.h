// The demo's views: a swatch that changes colour when clicked, shapes and
// patterned lines, a bitmap scaled to fit, and text that shows the last key
// and click.
#pragma once

#include <memory>
#include <string>

#include "Bitmap.h"
#include "View.h"

namespace Demo {

// Red until clicked, then blue, then red again. Window thread.
class SwatchView : public BView
{
public:
	explicit SwatchView(BRect frame);
	void Draw(BRect update) override;
	void MouseDown(BPoint where) override;

private:
	bool fBlue = false;
};

// Rectangles, a triangle and lines in three patterns. Window thread.
class ShapesView : public BView
{
public:
	explicit ShapesView(BRect frame);
	void Draw(BRect update) override;
};

// A small generated bitmap drawn scaled to the view's bounds. Window
// thread; owns the bitmap.
class ImageView : public BView
{
public:
	explicit ImageView(BRect frame);
	void Draw(BRect update) override;

private:
	std::unique_ptr<BBitmap> fBitmap;
};

// A greeting, the last key typed and the last click; takes the focus so that
// keys reach it. Window thread.
class TextView : public BView
{
public:
	explicit TextView(BRect frame);
	void AttachedToWindow() override;
	void Draw(BRect update) override;
	void KeyDown(const char* bytes, int32 numBytes) override;
	void MouseDown(BPoint where) override;

private:
	std::string fLastKey;
	std::string fLastClick;
};

} // namespace Demo
