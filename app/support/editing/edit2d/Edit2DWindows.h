#pragma once
// What the two modeless 2D support edit windows (lines and volume outlines) share: the
// support chapter their options live in, the support they edit, the exchange of their check
// boxes, the placing of the 2D view beside their buttons, and the start-up of the view's
// window class and mouse modes.
#include <memory>
#include <vector>

#include "platform/mfc/CDialog.h"

class CToolButtonBitmap;
class CItemView;
class MSupport;

// A yes/no option of the 2D edit windows in the support chapter of the preferences.
bool Edit2DSetting(const wchar_t* tag, bool fallback);
void SetEdit2DSetting(const wchar_t* tag, bool value);
// A whole-number or decimal option of the same chapter.
int32_t Edit2DIntSetting(const wchar_t* tag, int32_t fallback);
void SetEdit2DIntSetting(const wchar_t* tag, int32_t value);
float Edit2DFloatSetting(const wchar_t* tag, float fallback);
void SetEdit2DFloatSetting(const wchar_t* tag, float value);
// The chapter name itself, for options of another shape (the unit pairs).
const wchar_t* Edit2DSettingsChapter();

// The support the 2D windows edit: the first part's.
MSupport* FindEditedSupport();

// A check box of `dialog` to or from `value`, as the exchange's direction says.
void ExchangeCheckBox(CDataExchange* dx, HWND dialog, UINT id, bool& value);

// The control's rectangle in the dialog's client coordinates (empty for a missing control).
RECT ControlRectInDialog(const CWnd& dialog, UINT id);
// Puts the view right of control `leftOf` and below control `below`, a gap from each and
// from the right edge, down to a gap above `bottom`.
void PlaceEdit2DView(CWnd& dialog, CItemView& view, UINT leftOf, UINT below, LONG bottom);
// Support editing starts over: the view's modes end, pending input goes, and it holds no
// support (a volume view's outlines go with it).
void EmptyEdit2DView(CItemView& view);

// A key press in one of the windows goes to the main frame's shortcuts first (not one typed
// into a number box; Alt keys always do); when the frame takes it, the view gets the keyboard
// focus back (in the support module) and the press is used up. False for anything the frame
// leaves.
bool OfferKeyToFrame(CWnd& dialog, CItemView* view, MSG* msg);
// The keyboard focus passes through the main frame's active view and comes back to the 2D
// view, so that the main view hears the 2D window leave and return.
void FocusThroughMainView(CItemView* view);

// A tool button of the windows: its control, its picture in a 16 x 16 strip (none: null) and
// the text of its tooltip.
struct Edit2DButton {
    UINT control;
    const wchar_t* strip;
    int image;
    UINT tooltip;
};
// The dialog's buttons made picture buttons with their tooltips; a button whose picture the
// resources lack keeps its caption, so it still says what it does. Missing controls are left
// out.
std::vector<std::unique_ptr<CToolButtonBitmap>> MakeEdit2DButtons(CWnd& dialog, const std::vector<Edit2DButton>& buttons);
// The view buttons both windows carry: zoom window, fit, zoom in and out.
std::vector<Edit2DButton> Edit2DViewButtons();
// The strip of both windows' tool pictures, 16 pixels a cell.
inline constexpr const wchar_t* kEdit2DToolStrip = L"EDIT2D_TOOLS";
// Both windows' small icon.
inline constexpr UINT kEdit2DIcon = 1284;

// The view's window class and its mouse modes (line, cut, select, volume), made once before
// either window is created; with `install` false the modes go again (the class stays).
void RegisterEdit2DWindowParts(bool install = true);
