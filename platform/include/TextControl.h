// BTextControl: a label and an editable one-line text field.
#pragma once

#include <string>

#include "Control.h"

// A labelled field of one line of UTF-8 text. The label takes the part left
// of the divider, the field the rest. Editing: typing inserts at the caret
// and replaces the selection; Left/Right move by one character (Shift
// extends the selection), Home/End go to the ends, Backspace and Delete
// erase; pressing and dragging the mouse selects. Every edit sends the
// modification message (when one is set); Enter sends the control's own
// message. SetText also counts as an edit.
//
// Lives on its window's thread. Owns its text and both messages.
class BTextControl : public BControl
{
public:
	// Takes ownership of message.
	BTextControl(BRect frame, const char* name, const char* label, const char* initialText,
	             BMessage* message, uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
	             uint32 flags = B_WILL_DRAW | B_NAVIGABLE);
	~BTextControl() override;

	virtual void SetText(const char* text);
	const char* Text() const { return fText.c_str(); }
	int32 TextLength() const { return int32(fText.size()); }

	// Takes ownership of message (nullptr: no message on edits).
	virtual void SetModificationMessage(BMessage* message);
	BMessage* ModificationMessage() const { return fModificationMessage; }

	virtual void SetAlignment(alignment forLabel, alignment forText);
	void GetAlignment(alignment* forLabel, alignment* forText) const;
	virtual void SetDivider(float position);
	float Divider() const { return fDivider; }

	// The selection as byte offsets; start == end is the caret alone.
	void Select(int32 start, int32 end);
	void SelectAll() { Select(0, TextLength()); }
	void GetSelection(int32* start, int32* end) const;

	void Draw(BRect updateRect) override;
	void MouseDown(BPoint where) override;
	void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage) override;
	void MouseUp(BPoint where) override;
	void KeyDown(const char* bytes, int32 numBytes) override;
	void MakeFocus(bool focus = true) override;
	void SetEnabled(bool enabled) override;
	void GetPreferredSize(float* width, float* height) override;

private:
	BRect FieldFrame() const;
	float TextOrigin() const;
	int32 OffsetAt(float x) const;
	int32 PreviousOffset(int32 offset) const;
	int32 NextOffset(int32 offset) const;
	void MoveCaret(int32 offset, bool extend);
	void ReplaceSelection(const char* bytes, int32 length);
	void EraseSelection();
	void Modified();

	std::string fText;
	BMessage* fModificationMessage = nullptr;
	alignment fLabelAlignment = B_ALIGN_LEFT;
	alignment fTextAlignment = B_ALIGN_LEFT;
	float fDivider;
	int32 fAnchor = 0; // the selection's fixed end
	int32 fCaret = 0;  // the selection's moving end
	float fScroll = 0; // how far the text is scrolled left to show the caret
	bool fSelecting = false;
};
