// The one look of the platform's controls, menus and scroll bars: flat
// panels in the desktop's grey, dark text, a blue highlight, thin frames.
#pragma once

#include "GraphicsDefs.h"
#include "Rect.h"

class BView;

namespace Controls {

// Colours and metrics shared by every control; the drawing helpers below
// draw into any view on that view's thread.
namespace Look {

constexpr float kScrollBarThickness = 14.0f;
constexpr float kMenuItemHPadding = 8.0f;
constexpr float kMenuItemVPadding = 3.0f;
constexpr float kMarkWidth = 14.0f; // the column left of a menu item's label
constexpr float kSubmenuArrowWidth = 12.0f;
constexpr float kRadioSize = 12.0f;

rgb_color Panel();          // the panel background
rgb_color MenuBackground(); // menus and the menu bar
rgb_color Text();           // dark text
rgb_color DisabledText();
rgb_color Highlight();       // selected menu item, focus, selected text
rgb_color HighlightText();   // text on the highlight
rgb_color Frame();           // outlines
rgb_color Light();           // the lit edge of raised things
rgb_color Shadow();          // the shaded edge
rgb_color FieldBackground(); // text fields
rgb_color Mix(rgb_color a, rgb_color b, uint8 amountOfB);

// The baseline of a single line of text vertically centred in frame, in
// the view's current font.
float CentredBaseline(BView* view, BRect frame);
// Draws text left-aligned at x, centred vertically in frame.
void DrawLabel(BView* view, const char* text, float x, BRect frame, rgb_color color);

void DrawButton(BView* view, BRect frame, bool pressed, bool isDefault, bool enabled, bool focused);
void DrawRadio(BView* view, BRect box, bool on, bool enabled, bool focused);
void DrawField(BView* view, BRect frame, bool enabled, bool focused);
// direction: 0 left, 1 right, 2 up, 3 down.
void DrawArrow(BView* view, BRect box, int32 direction, rgb_color color);
void DrawCheckMark(BView* view, BRect box, rgb_color color);
void DrawScrollArrowButton(BView* view, BRect box, int32 direction, bool pressed, bool enabled);
void DrawScrollThumb(BView* view, BRect box, bool enabled);
void DrawFocusLine(BView* view, BRect frame);

} // namespace Look
} // namespace Controls
