#pragma once
// Private to the platform library: the one flat look of the controls' faces, drawn through
// GDI in the system colours and the control's font (the dialog's, else the GUI font). Every
// control that is not owner-drawn paints itself with these, after asking its parent for
// colours with WM_CTLCOLOR*, so a program's own colours apply.
#include <functional>
#include <string>
#include <vector>

#include "platform/win/controls/Controls.h"
#include "platform/win/gdi/GdiText.h"

namespace hvn::win::detail {

// The font a control draws with: its own (WM_SETFONT), else the GUI font.
HFONT FontOf(HFONT own);

// Selects the control's font and its parent's colours into a paint context, and restores
// what was there when it goes. The brush is the parent's WM_CTLCOLOR* answer (DefWindowProc
// answers the system's: the window colour for edits and list boxes, the face colour else).
class ControlColours {
public:
    ControlColours(HWND control, HDC dc, UINT ctlColorMessage, HFONT font);
    ~ControlColours();
    ControlColours(const ControlColours&) = delete;
    ControlColours& operator=(const ControlColours&) = delete;
    HBRUSH Brush() const { return brush_; }
    COLORREF Text() const;
    COLORREF Back() const;

private:
    HDC dc_;
    HGDIOBJ oldFont_;
    HBRUSH brush_;
};

// What DefWindowProc answers to WM_CTLCOLOR*: sets the system's text and background
// colours into the context and gives the matching system brush.
LRESULT DefaultControlColours(UINT message, HDC dc);

COLORREF SysColour(int index);
void FillSolid(HDC dc, const RECT& r, COLORREF colour);
// A one-pixel outline inside the rectangle.
void FrameSolid(HDC dc, const RECT& r, COLORREF colour);
// Text with "&" marking the mnemonic (underlined) unless noPrefix; grey when disabled.
// Draws transparently over what is there.
void DrawLabel(HDC dc, const std::wstring& text, RECT r, UINT format, bool enabled, COLORREF colour);
// The face of a push button: raised flat in the face colour, a darker border (the
// highlight colour, two pixels, for the default button), darker while pressed.
void DrawPushFace(HDC dc, const RECT& r, bool pressed, bool isDefault, bool enabled, bool hot = false);
// The box of a check box (13 pixels at 96 dots per inch, larger at higher resolutions),
// its tick or the grey square of the third state.
void DrawCheckMark(HDC dc, const RECT& box, UINT check, bool enabled, bool pressed);
void DrawRadioMark(HDC dc, const RECT& box, bool checked, bool enabled, bool pressed);
// The side of the box of check and radio marks for the control's font.
int MarkSize(HDC dc);
// A small solid triangle pointing left, up, right or down, centred in r.
enum class Arrow { Left, Up, Right, Down };
void DrawArrow(HDC dc, const RECT& r, Arrow direction, COLORREF colour);
// The dotted focus outline.
void DrawFocus(HDC dc, const RECT& r);
// A text line's height in the control's font (in the context it is selected into).
int TextHeight(HDC dc);
int TextWidth(HDC dc, const std::wstring& text);
// The x of every character boundary of a line: edges[i] is the width of its first i
// characters (edges has one more entry than the text has characters).
std::vector<int> TextEdges(HDC dc, const std::wstring& text);
// The boundary nearest to x.
size_t NearestEdge(const std::vector<int>& edges, int x);

// Scroll bars the controls draw inside their client areas (the window system gives them
// no non-client area): a track, two arrow buttons and a thumb proportional to the page.
struct ScrollState {
    int min = 0;
    int max = 0;  // the last position that shows
    int page = 1; // how many positions one page shows
    int pos = 0;
};
// The width of a vertical bar (the height of a horizontal one).
int ScrollBarSize();
void DrawScrollBar(HDC dc, const RECT& r, bool vertical, const ScrollState& s, bool enabled);
// What a press at pt does: SB_LINEUP, SB_LINEDOWN, SB_PAGEUP, SB_PAGEDOWN, SB_THUMBTRACK
// (on the thumb), -1 outside.
int ScrollBarHit(const RECT& r, bool vertical, const ScrollState& s, POINT pt);
// The position the thumb stands for when dragged to pt (grabbed `grab` pixels into it).
int ScrollBarTrack(const RECT& r, bool vertical, const ScrollState& s, POINT pt, int grab);
// Where the thumb lies.
RECT ScrollBarThumb(const RECT& r, bool vertical, const ScrollState& s);

// A scroll bar along the right (or bottom) edge of a control's client area, worked by the
// mouse: a press on an arrow moves one line, on the track one page, on the thumb drags it
// (the control keeps the capture until the button goes up).
struct InnerScrollBar {
    bool vertical = true;
    int grab = -1; // while the thumb is dragged: where it was taken, in pixels into it

    RECT Rect(const RECT& client) const;
    // Whether the press was on the bar; moves go to `scrollTo` (unclamped).
    bool Press(HWND control, const RECT& client, const ScrollState& s, POINT pt, const std::function<void(int)>& scrollTo);
    bool Drag(const RECT& client, const ScrollState& s, POINT pt, const std::function<void(int)>& scrollTo) const;
    bool Release(HWND control);
};

// The character a label marks with "&" (lower case), 0 for none.
wchar_t MnemonicOf(const std::wstring& text);

} // namespace hvn::win::detail
