// VistelView: the view that loads, places, draws, browses and edits one image
// inside a window's scroll view.
#pragma once

#include <Entry.h>
#include <GraphicsDefs.h>
#include <InterfaceDefs.h>
#include <Point.h>
#include <Rect.h>
#include <String.h>
#include <TranslationDefs.h>
#include <View.h>

class BBitmap;
class BDirectory;
class BList;
class BMessage;
struct translation_format;
class Scaler;
class VistelSettings;

// The image view. Lives on its window's thread (or on the application thread
// while the window is being built). Owns the image bitmap, the floating
// selection bitmap and the scaler; the scaler is always stopped before it or
// either bitmap is deleted.
class VistelView : public BView
{
public:
	VistelView(BRect frame, const char* name, uint32 resizingMode, uint32 flags);
	~VistelView() override;

	void MessageReceived(BMessage* message) override;
	void AttachedToWindow() override;
	void Draw(BRect updateRect) override;
	void MouseDown(BPoint where) override;
	void MouseUp(BPoint where) override;
	void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage) override;
	void KeyDown(const char* bytes, int32 numBytes) override;
	void Pulse() override;
	void FrameResized(float width, float height) override;
	void ScrollTo(BPoint where) override;
	using BView::ScrollTo;

	// Preferences
	void SettingsSetBool(const char* name, bool value);

	// Loading
	void SetImage(const entry_ref* ref);
	bool IsImage(const entry_ref* ref);
	void DeleteBitmap();
	BBitmap* GetBitmap() { return fBitmap; }

	// Names
	void GetName(BString* name);
	void GetPath(BString* path);

	// Pages
	int32 PageCount() { return fDocumentCount; }
	int32 CurrentPage() { return fDocumentIndex; }
	void GoToPage(int32 page);
	void FirstPage();
	void LastPage();
	void NextPage();
	void PrevPage();

	// Notifications
	void AddToRecentDocuments();
	void Notify(const char* status);

	// Zoom, alignment and scrolling
	BRect AlignBitmap();
	void SetZoom(float zoom);
	void ZoomIn();
	void ZoomOut();
	void SetShrinkToBounds(bool enable);
	void SetZoomToBounds(bool enable);
	void SetAlignment(alignment horizontal, vertical_alignment vertical);
	void FixupScrollBars();
	void FixupScrollBar(orientation which, float length, float viewLength);
	void ScrollRestricted(float dx, float dy);
	void ScrollRestrictedBy(float dx, float dy);
	float LimitToRange(float delta, orientation which);
	void MouseWheelChanged(BMessage* message);
	void FlushToLeftTop();
	void HoldScrollPosition(BPoint where);
	void Setup(BRect placed);
	BPoint ImageToView(BPoint p) const;
	BRect ImageToView(BRect r) const;
	BPoint ViewToImage(BPoint p) const;

	// Drawing and caption
	void DrawImage(BRect placed);
	Scaler* GetScaler(BRect placed);
	void DeleteScaler();
	void DrawBorder(BRect frame);
	void DrawCaption();
	void EraseCaption();
	void SetScaleBilinear(bool enable);
	void SetBorder(bool enable);
	void SetShowCaption(bool show);

	// Folder browsing and slide show. The folder is read afresh on every
	// step, sorted by name ignoring case; the four stepping calls say
	// whether a neighbouring image was found, not whether it loaded.
	bool FindNextImage(entry_ref* ref, bool next, bool rewind);
	static int CompareEntries(const void* a, const void* b);
	void FreeEntries(BList* list);
	bool FirstFile();
	bool NextFile();
	bool PrevFile();
	bool ShowNextImage(bool next, bool rewind);
	void StartSlideShow();
	void StopSlideShow();
	void SetSlideShowDelay(float seconds);

	// Selection and the mouse. Without an image every one of these leaves
	// the view alone.
	uint32 GetMouseButtons();
	void UpdateSelectionRect(BPoint point, bool mouseUp);
	void ConstrainToImage(BRect& rect);
	void ConstrainToImage(BPoint& point);
	void SetHasSelection(bool hasSelection);
	void SelectAll();
	void ClearSelection();
	void InitPatterns();
	void RotatePatterns();
	void AnimateSelection(bool enabled);
	void DrawSelectionBox(BRect frame);
	// The selected pixels (the floating ones when the selection floats),
	// their alpha lowered by 255 - alpha; null without a selection. Caller
	// owns the result.
	BBitmap* CopySelection(uint8 alpha = 255);
	void MoveImage();
	void GetSelMergeRects(BRect& srcBits, BRect& destRect);
	void MergeSelection();
	void DeleteSelBitmap();
	bool HasSelection() const { return fHasSelection; }
	BRect SelectionRect() const { return fSelectionRect; }
	BBitmap* SelBitmap() const { return fSelBitmap; }

	// Clipboard and drag and drop. AddSupportedTypes and OutputFormatForType
	// borrow the bitmap; SendInMessage and SaveToFile take ownership of it.
	// SaveToFile writes only a plain leaf name inside dir, into a new file
	// that replaces the named one once the translation has succeeded.
	void CopySelectionToClipboard();
	void Cut();
	void Paste();
	void BeginDrag(BPoint sourcePoint);
	bool AddSupportedTypes(BMessage* msg, BBitmap* bitmap);
	bool OutputFormatForType(BBitmap* bitmap, const char* type, translation_format* format);
	void SendInMessage(BMessage* msg, BBitmap* bitmap, translation_format* format);
	void SaveToFile(BDirectory* dir, const char* name, BBitmap* bitmap, translation_format* format);
	void HandleDrop(BMessage* msg);

	// Image operations
	enum image_operation
	{
		kRotateClockwise = 0,
		kRotateAntiClockwise = 1,
		kMirrorVertical = 2,
		kMirrorHorizontal = 3,
		kInvert = 4
	};
	void Rotate(int32 degrees);
	void Mirror(bool vertical);
	void Invert();
	void DoImageOperation(image_operation op);
	int32 BytesPerPixel(color_space space) const;

	// The pop-up menu, opened at a point in screen coordinates.
	void ShowPopUpMenu(BPoint screenWhere);

	// State the window's menus show.
	float Zoom() const { return fZoom; }
	bool GetScaleBilinear() const { return fScaleBilinear; }
	bool GetShrinkToBounds() const { return fShrinkToBounds; }
	bool GetZoomToBounds() const { return fZoomToBounds; }
	bool GetShowCaption() const { return fShowCaption; }
	bool SlideShow() const { return fSlideShow; }
	int32 SlideShowDelay() const { return fSlideShowDelay; }
	// Full path, page (of multi-page documents) and format name of the
	// last successful load, as the caption shows them.
	const char* Caption() const { return fCaption.String(); }

private:
	// The store preferences go to, locked by the caller: the one the
	// application object provides, else null (the defaults stand, changes
	// are not kept).
	static VistelSettings* Settings();
	// The caption of a successful load: path, page of a multi-page
	// document, format name.
	void BuildCaption(const char* formatName);
	// Identifies and translates the page fDocumentIndex of ref into
	// fBitmap; the extension and info hold what the translator told.
	bool Translate(const entry_ref& ref, BMessage* extension, translator_info* info);
	// Sends a notification to the window without waiting; nothing without
	// a window.
	void SendToWindow(BMessage* message);
	// An arrow key's restricted scroll and redraw.
	void ScrollByKey(float dx, float dy);
	// The caption's box in view coordinates, as DrawCaption paints it.
	BRect CaptionBox();
	// A press inside the selection: makes it floating, drags it and, once
	// every button is up, moves it to where the pointer was let go.
	void DragSelection(BPoint imagePoint);
	// A primary press outside the selection: merges a floating selection
	// and starts a new rubber band at the point.
	void StartRubberBand(BPoint imagePoint);
	// The effective buttons for a set of buttons and modifier keys:
	// Control or Shift with the primary button alone stand for the
	// secondary or the tertiary one.
	static uint32 EffectiveButtons(uint32 buttons, uint32 keys);
	// The effective buttons of the press being handled.
	uint32 PressedButtons();
	// The checkerboard that shows through transparent pixels, under rect.
	void DrawCheckerboard(BRect rect);

	entry_ref fCurrentRef;
	int32 fDocumentIndex;
	int32 fDocumentCount;
	BBitmap* fBitmap;
	BBitmap* fSelBitmap;
	float fZoom;
	bool fScaleBilinear;
	Scaler* fScaler;
	bool fShrinkToBounds;
	bool fZoomToBounds;
	bool fHasBorder;
	// A scroll position shown again whenever the view comes back to the
	// size it had when it was held, until anything else scrolls the view.
	bool fHoldsScroll;
	bool fResizing;
	BPoint fHeldScroll;
	BRect fHeldBounds;
	alignment fHAlignment;
	vertical_alignment fVAlignment;
	float fLeft;
	float fTop;
	float fScaleX;
	float fScaleY;
	bool fMovesImage;
	bool fMakesSelection;
	BPoint fFirstPoint;
	bool fAnimateSelection;
	bool fHasSelection;
	BRect fSelectionRect;
	BRect fCopyFromRect;
	pattern fPatternRight;
	pattern fPatternLeft;
	pattern fPatternTop;
	pattern fPatternBottom;
	bool fSlideShow;
	int32 fSlideShowDelay;
	int32 fSlideShowCountDown;
	bool fShowCaption;
	BString fCaption;
};

// Opaque black: the view's high colour and the colour of the image's frame.
extern const rgb_color kborderColor;
