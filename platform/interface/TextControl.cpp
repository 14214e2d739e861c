// BTextControl: the label, the one-line field, editing and its messages.
#include "TextControl.h"

#include "InterfaceDefs.h"
#include "Message.h"
#include "Window.h"
#include "private/ControlLook.h"
#include "private/ControlNavigation.h"

#include <algorithm>
#include <cmath>

using namespace Controls;

namespace {

// Edits one line of UTF-8 text beside a label. Positions are byte offsets kept on character
// boundaries: the anchor is the fixed end of the selection, the caret the moving end, and equal
// values mean no selection. Keys and mouse go through MoveCaret, which also scrolls the text to
// keep the caret visible. Edits change the text first, then place the caret, then call Modified,
// which redraws and sends the modification message. Drawing and hit testing both start from
// TextOrigin, so they agree on where the characters are.
bool IsContinuationByte(char c)
{
	return (static_cast<unsigned char>(c) & 0xc0) == 0x80;
}

// Space between the field's edge and its text, on both sides; the scrolling in MoveCaret and the
// layout in TextOrigin must use the same value.
constexpr float kFieldInset = 3;

} // namespace

BTextControl::BTextControl(BRect frame, const char* name, const char* label,
                           const char* initialText, BMessage* message, uint32 resizingMode,
                           uint32 flags)
    : BControl(frame, name, label, message, resizingMode, flags),
      fText(initialText != nullptr ? initialText : "")
{
	// The divider is where the field begins. Without a label it is 0 and the field takes the whole
	// width.
	fDivider = (label != nullptr && label[0] != 0) ? ceilf(StringWidth(label)) + 6 : 0;
	fAnchor = fCaret = TextLength();
}

BTextControl::~BTextControl()
{
	// The control owns this message from SetModificationMessage onwards.
	delete fModificationMessage;
}

void BTextControl::SetText(const char* text)
{
	std::string newText = text != nullptr ? text : "";
	bool changed = newText != fText;
	fText = newText;
	fAnchor = fCaret = TextLength();
	fScroll = 0;
	// Setting the same text again still resets the caret and the scrolling, but sends no
	// modification message.
	if (changed)
		Modified();
	else if (Window() != nullptr)
		Invalidate();
}

void BTextControl::SetModificationMessage(BMessage* message)
{
	// Setting the current message again must not reach the delete, which would leave the field
	// pointing at a freed object.
	if (message == fModificationMessage)
		return;
	delete fModificationMessage;
	fModificationMessage = message;
}

void BTextControl::SetAlignment(alignment forLabel, alignment forText)
{
	fLabelAlignment = forLabel;
	fTextAlignment = forText;
	if (Window() != nullptr)
		Invalidate();
}

void BTextControl::GetAlignment(alignment* forLabel, alignment* forText) const
{
	if (forLabel != nullptr)
		*forLabel = fLabelAlignment;
	if (forText != nullptr)
		*forText = fTextAlignment;
}

void BTextControl::SetDivider(float position)
{
	fDivider = std::max(position, 0.0f);
	if (Window() != nullptr)
		Invalidate();
}

void BTextControl::Select(int32 start, int32 end)
{
	int32 length = TextLength();
	start = std::clamp(start, int32(0), length);
	end = std::clamp(end, int32(0), length);
	// Offsets inside a character are widened to include it whole. In "aé", whose second character
	// takes bytes 1 and 2, Select(2, 2) becomes 1 to 3.
	while (start > 0 && IsContinuationByte(fText[start]))
		start--;
	while (end < length && IsContinuationByte(fText[end]))
		end++;
	fAnchor = start;
	fCaret = end;
	if (Window() != nullptr)
		Invalidate();
}

void BTextControl::GetSelection(int32* start, int32* end) const
{
	// The caret may lie before the anchor after selecting backwards, so the two are put in order
	// here.
	if (start != nullptr)
		*start = std::min(fAnchor, fCaret);
	if (end != nullptr)
		*end = std::max(fAnchor, fCaret);
}

BRect BTextControl::FieldFrame() const
{
	BRect bounds = Bounds();
	// A divider beyond the right edge leaves a field of zero width instead of an inverted one.
	bounds.left = std::min(bounds.left + fDivider, bounds.right);
	return bounds;
}

// Where the text's first character starts, in view coordinates.
float BTextControl::TextOrigin() const
{
	BRect field = FieldFrame();
	float inner = field.Width() - 2 * kFieldInset;
	float width = StringWidth(fText.c_str());
	float x = field.left + kFieldInset;
	// Alignment matters only while the text fits. Wider text starts at the left and is shifted by
	// fScroll.
	if (width <= inner) {
		if (fTextAlignment == B_ALIGN_RIGHT)
			x += inner - width;
		else if (fTextAlignment == B_ALIGN_CENTER)
			x += floorf((inner - width) / 2);
		return x;
	}
	return x - fScroll;
}

// Walks the character edges up to the first one right of x, then picks the nearer of that edge and
// the one before. With edges at 10 and 18, x = 13 gives the first; a tie at 14 goes to the second.
int32 BTextControl::OffsetAt(float x) const
{
	float origin = TextOrigin();
	int32 best = 0;
	for (int32 offset = 0; offset <= TextLength(); offset = NextOffset(offset)) {
		float edge = origin + StringWidth(fText.c_str(), offset);
		if (edge <= x)
			best = offset;
		else {
			float previous = origin + StringWidth(fText.c_str(), best);
			return (x - previous) < (edge - x) ? best : offset;
		}
		// NextOffset stays at the end once it is reached, so without this break the loop would
		// never finish.
		if (offset == TextLength())
			break;
	}
	return best;
}

int32 BTextControl::PreviousOffset(int32 offset) const
{
	if (offset <= 0)
		return 0;
	offset--;
	// Steps back over continuation bytes to the byte that starts the character, so a three-byte
	// character is passed in one move.
	while (offset > 0 && IsContinuationByte(fText[offset]))
		offset--;
	return offset;
}

int32 BTextControl::NextOffset(int32 offset) const
{
	int32 length = TextLength();
	if (offset >= length)
		return length;
	offset++;
	while (offset < length && IsContinuationByte(fText[offset]))
		offset++;
	return offset;
}

void BTextControl::MoveCaret(int32 offset, bool extend)
{
	fCaret = std::clamp(offset, int32(0), TextLength());
	// Moving without extending drops the selection by bringing the anchor along.
	if (!extend)
		fAnchor = fCaret;
	// Keep the caret inside the field when the text is wider than it.
	BRect field = FieldFrame();
	float inner = field.Width() - 2 * kFieldInset;
	float caretX = StringWidth(fText.c_str(), fCaret);
	// Scrolls no further than needed. With an inner width of 100, a caret at 130 sets fScroll to
	// 30; moving it back to 20 then sets fScroll to 20.
	if (caretX - fScroll > inner)
		fScroll = caretX - inner;
	else if (caretX < fScroll)
		fScroll = caretX;
	if (Window() != nullptr)
		Invalidate();
}

// Leaves scrolling, redrawing and the modification message to the caller, so that a replacement
// counts as one change.
void BTextControl::EraseSelection()
{
	int32 start = std::min(fAnchor, fCaret);
	int32 end = std::max(fAnchor, fCaret);
	fText.erase(size_t(start), size_t(end - start));
	fAnchor = fCaret = start;
}

void BTextControl::ReplaceSelection(const char* bytes, int32 length)
{
	EraseSelection();
	// The erase has put the caret at the start of the gap, which is where the new bytes go. With
	// no selection nothing was erased and this is a plain insertion.
	fText.insert(size_t(fCaret), bytes, size_t(length));
	MoveCaret(fCaret + length, false);
	Modified();
}

void BTextControl::Modified()
{
	if (Window() != nullptr)
		Invalidate();
	// Passing the message explicitly keeps it apart from the control's own message, which Enter
	// sends.
	if (fModificationMessage != nullptr)
		Invoke(fModificationMessage);
}

void BTextControl::KeyDown(const char* bytes, int32 numBytes)
{
	if (!IsEnabled() || numBytes <= 0)
		return;
	bool shift = (CurrentModifiers() & B_SHIFT_KEY) != 0;
	bool hasSelection = fAnchor != fCaret;
	switch (bytes[0]) {
	case B_TAB:
		// Tab is left to BControl for navigation and is not inserted.
		BControl::KeyDown(bytes, numBytes);
		return;
	case B_ENTER:
		// Sends the field's message, then lets the window press its
		// default button.
		Invoke();
		BControl::KeyDown(bytes, numBytes);
		return;
	case B_ESCAPE:
		return;
	case B_LEFT_ARROW:
		// With a selection, an arrow without Shift jumps to the selection's edge on that side
		// instead of moving by a character.
		if (!shift && hasSelection)
			MoveCaret(std::min(fAnchor, fCaret), false);
		else
			MoveCaret(PreviousOffset(fCaret), shift);
		return;
	case B_RIGHT_ARROW:
		if (!shift && hasSelection)
			MoveCaret(std::max(fAnchor, fCaret), false);
		else
			MoveCaret(NextOffset(fCaret), shift);
		return;
	case B_HOME:
	case B_UP_ARROW:
		MoveCaret(0, shift);
		return;
	case B_END:
	case B_DOWN_ARROW:
		MoveCaret(TextLength(), shift);
		return;
	case B_BACKSPACE:
		// Without a selection, the character before the caret is selected first, and one erase
		// then serves both cases. At the start of the text the offsets stay equal, so nothing
		// changes and no message is sent.
		if (!hasSelection)
			fAnchor = PreviousOffset(fCaret);
		if (fAnchor == fCaret)
			return;
		EraseSelection();
		// The offset is already right; this call brings the scrolling in line with the shortened
		// text.
		MoveCaret(fCaret, false);
		Modified();
		return;
	case B_DELETE:
		if (!hasSelection)
			fAnchor = NextOffset(fCaret);
		if (fAnchor == fCaret)
			return;
		EraseSelection();
		MoveCaret(fCaret, false);
		Modified();
		return;
	default:
		break;
	}
	// Control characters and function keys are not text.
	if (static_cast<unsigned char>(bytes[0]) < 0x20 || bytes[0] == 0x7f)
		return;
	// Command combinations are not typed into the field; Command-A selects everything and the
	// others are ignored.
	if (CurrentModifiers() & B_COMMAND_KEY) {
		if (bytes[0] == 'a' || bytes[0] == 'A')
			SelectAll();
		return;
	}
	ReplaceSelection(bytes, numBytes);
}

void BTextControl::MouseDown(BPoint where)
{
	if (!IsEnabled())
		return;
	// Focus comes before the caret is placed: MakeFocus selects the whole text, and the MoveCaret
	// below then replaces that selection unless Shift extends it.
	if (!IsFocus())
		MakeFocus(true);
	bool extend = (CurrentModifiers() & B_SHIFT_KEY) != 0;
	MoveCaret(OffsetAt(where.x), extend);
	fSelecting = true;
	SetMouseEventMask(B_POINTER_EVENTS, B_LOCK_WINDOW_FOCUS);
}

void BTextControl::MouseMoved(BPoint where, uint32, const BMessage*)
{
	if (fSelecting)
		MoveCaret(OffsetAt(where.x), true);
}

void BTextControl::MouseUp(BPoint where)
{
	if (!fSelecting)
		return;
	// Extends to the release point, as the pointer may have moved since the last MouseMoved; the
	// anchor stays where the press put it.
	MoveCaret(OffsetAt(where.x), true);
	fSelecting = false;
}

void BTextControl::MakeFocus(bool focus)
{
	// Focusing a field that already has the focus must not select its text again and lose the
	// user's selection.
	if (focus == IsFocus())
		return;
	BControl::MakeFocus(focus);
	// Tabbing into a field selects its text, as desktop fields do.
	if (focus && !fSelecting)
		Select(0, TextLength());
}

void BTextControl::SetEnabled(bool enabled)
{
	BControl::SetEnabled(enabled);
}

void BTextControl::GetPreferredSize(float* width, float* height)
{
	font_height metrics;
	GetFontHeight(&metrics);
	// Keeps the current width, but asks for at least 40 beyond the divider so that the field stays
	// usable.
	if (width != nullptr)
		*width = std::max(Bounds().Width(), fDivider + 40);
	if (height != nullptr)
		*height = ceilf(metrics.ascent + metrics.descent) + 2 * kFieldInset + 2;
}

void BTextControl::Draw(BRect)
{
	BRect bounds = Bounds();
	rgb_color text = IsEnabled() ? Look::Text() : Look::DisabledText();
	if (fDivider > 0 && Label()[0] != 0) {
		BRect labelFrame(bounds.left, bounds.top, bounds.left + fDivider - 1, bounds.bottom);
		float width = StringWidth(Label());
		float x = labelFrame.left;
		if (fLabelAlignment == B_ALIGN_RIGHT)
			x = labelFrame.right - 3 - width;
		else if (fLabelAlignment == B_ALIGN_CENTER)
			x = floorf(labelFrame.left + (labelFrame.Width() - width) / 2);
		Look::DrawLabel(this, Label(), x, labelFrame, text);
	}
	BRect field = FieldFrame();
	bool focused = IsFocus() && Window()->IsActive();
	Look::DrawField(this, field, IsEnabled(), focused);
	float origin = TextOrigin();
	BRect inner = field.InsetByCopy(1, 1);
	// The selection is filled before the text is drawn, since the fill would otherwise hide the
	// characters.
	if (focused && fAnchor != fCaret) {
		int32 start = std::min(fAnchor, fCaret), end = std::max(fAnchor, fCaret);
		BRect selection(origin + StringWidth(fText.c_str(), start), inner.top + 1,
		                origin + StringWidth(fText.c_str(), end) - 1, inner.bottom - 1);
		// Selected text may run past the field when scrolled, so the fill is cut to the inner
		// frame.
		selection.left = std::max(selection.left, inner.left);
		selection.right = std::min(selection.right, inner.right);
		SetHighColor(Look::Mix(Look::Highlight(), Look::FieldBackground(), 150));
		FillRect(selection);
	}
	Look::DrawLabel(this, fText.c_str(), origin, field, text);
	// The caret line is drawn only when nothing is selected, and is held within the inner frame.
	if (focused && fAnchor == fCaret) {
		float x = floorf(origin + StringWidth(fText.c_str(), fCaret));
		x = std::clamp(x, inner.left, inner.right);
		SetHighColor(Look::Text());
		StrokeLine(BPoint(x, inner.top + 1), BPoint(x, inner.bottom - 1));
	}
	// Text scrolled under the field's edges is covered by its frame again.
	SetHighColor(focused ? Look::Highlight() : Look::Frame());
	StrokeRect(field);
}
