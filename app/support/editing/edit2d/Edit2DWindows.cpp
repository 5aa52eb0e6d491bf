/*
 * Gives the 2D support edit dialogs their common behaviour on top of the platform's window calls.
 * The option functions all go to one preference chapter, so a tag names the same value whichever
 * dialog uses it. Layout works from the rectangles of controls already in the dialog, and keys and
 * focus are passed between the dialog, the main frame and the 2D view. RegisterEdit2DWindowParts
 * has to run with `install` true before a view is created, because the view asks for its mouse
 * modes while its window is being created.
 */
#include "support/editing/edit2d/Edit2DWindows.h"

#include <algorithm>
#include <string>

#include "document/DocumentHooks.h"
#include "platform/mfc/CDocView.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/controls/Controls.h"
#include "platform/win/window/Window.h"
#include "support/MSupport.h"
#include "support/SupportServices.h"
#include "support/editing/edit2d/CutMode.h"
#include "support/editing/edit2d/ItemView.h"
#include "support/editing/edit2d/LineMode.h"
#include "support/editing/edit2d/SelectMode.h"
#include "support/editing/edit2d/VolumeMode.h"
#include "ui/controlkit/controls/SmallControls.h"
#include "ui/preferences/elements/PreferenceLookup.h"

namespace {

constexpr const wchar_t* kEdit2DSettings = L"Module_Settings/Support";
constexpr int kEdit2DLayoutGap = 5;

} // namespace

const wchar_t* Edit2DSettingsChapter()
{
    return kEdit2DSettings;
}

bool Edit2DSetting(const wchar_t* tag, bool fallback)
{
    return PreferenceValue<bool>(kEdit2DSettings, tag, fallback);
}

void SetEdit2DSetting(const wchar_t* tag, bool value)
{
    SetPreferenceValue<bool>(kEdit2DSettings, tag, value);
}

int32_t Edit2DIntSetting(const wchar_t* tag, int32_t fallback)
{
    return PreferenceValue<int32_t>(kEdit2DSettings, tag, fallback);
}

void SetEdit2DIntSetting(const wchar_t* tag, int32_t value)
{
    SetPreferenceValue<int32_t>(kEdit2DSettings, tag, value);
}

float Edit2DFloatSetting(const wchar_t* tag, float fallback)
{
    return PreferenceValue<float>(kEdit2DSettings, tag, fallback);
}

void SetEdit2DFloatSetting(const wchar_t* tag, float value)
{
    SetPreferenceValue<float>(kEdit2DSettings, tag, value);
}

MSupport* FindEditedSupport()
{
    return SupportGeneration::GetPartSupport(SupportGeneration::GetFirstPart());
}

void ExchangeCheckBox(CDataExchange* dx, HWND dialog, UINT id, bool& value)
{
    // Saving compares with BST_CHECKED, so the third state of a three-state box reads as false.
    if (dx->m_bSaveAndValidate)
        value = ::IsDlgButtonChecked(dialog, int(id)) == BST_CHECKED;
    else
        ::CheckDlgButton(dialog, int(id), value ? BST_CHECKED : BST_UNCHECKED);
}

RECT ControlRectInDialog(const CWnd& dialog, UINT id)
{
    RECT r{0, 0, 0, 0};
    if (HWND control = ::GetDlgItem(dialog.m_hWnd, int(id))) {
        ::GetWindowRect(control, &r);
        dialog.ScreenToClient(&r);
    }
    return r;
}

void EmptyEdit2DView(CItemView& view)
{
    // The support is set to null before LoadVolumeContours runs: that call clears the outlines and
    // then stops for want of a support. With the support still set it would load the walls again.
    view.ResetModes();
    view.DiscardPendingLines();
    view.SetSupport(nullptr);
    view.LoadVolumeContours();
    view.RequestRedraw();
}

void PlaceEdit2DView(CWnd& dialog, CItemView& view, UINT leftOf, UINT below, LONG bottom)
{
    RECT client{0, 0, 0, 0};
    dialog.GetClientRect(&client);
    // A missing control yields a rectangle of zeros, so the view then starts at the gap alone, x =
    // 5.
    const int x = int(ControlRectInDialog(dialog, leftOf).right) + kEdit2DLayoutGap;
    const int y = int(ControlRectInDialog(dialog, below).bottom) + kEdit2DLayoutGap;
    // With a client width of 400 and a control ending at 95, x is 100 and the width 400 - 5 - 100
    // = 295. A dialog too small for the view gives 0, not a negative size.
    const int width = std::max(0, int(client.right) - kEdit2DLayoutGap - x);
    const int height = std::max(0, int(bottom) - kEdit2DLayoutGap - y);
    view.MoveWindow(x, y, width, height);
}

bool OfferKeyToFrame(CWnd& dialog, CItemView* view, MSG* msg)
{
    if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN))
        return false;
    // Typing in a number box stays there: Delete or a letter must not reach the frame's support
    // commands.
    wchar_t kind[16] = {};
    if (msg->message == WM_KEYDOWN && ::GetClassNameW(msg->hwnd, kind, 16) > 0 && std::wstring(kind) == L"Edit")
        return false;
    CWnd* frame = AfxGetMainWnd();
    // A dialog that is itself the main window is left out, so the message is not handed back to
    // the window that offered it.
    if (!frame || frame == &dialog || !frame->m_hWnd || !frame->PreTranslateMessage(msg))
        return false;
    constexpr int32_t kSupportModule = 1;
    if (view && view->m_hWnd && DocumentHooks::GetApplicationHost().GetActiveModuleNumber() == kSupportModule)
        view->SetFocus();
    return true;
}

void FocusThroughMainView(CItemView* view)
{
    if (auto* frame = dynamic_cast<CFrameWnd*>(AfxGetMainWnd()))
        if (CView* main = frame->GetActiveView(); main && main->m_hWnd)
            main->SetFocus();
    if (view && view->m_hWnd)
        view->SetFocus();
}

std::vector<std::unique_ptr<CToolButtonBitmap>> MakeEdit2DButtons(CWnd& dialog, const std::vector<Edit2DButton>& buttons)
{
    constexpr UINT kCaptionOnly = 0, kPictureOnly = 1;
    constexpr int kPicture = 16;
    std::vector<std::unique_ptr<CToolButtonBitmap>> made;
    for (const Edit2DButton& b : buttons) {
        if (!::GetDlgItem(dialog.m_hWnd, int(b.control)))
            continue;
        auto button = std::make_unique<CToolButtonBitmap>(b.tooltip);
        // Controls that are missing or cannot be subclassed are skipped, so the result can be
        // shorter than `buttons` and its indexes need not match.
        if (!button->SubclassDlgItem(b.control, &dialog))
            continue;
        // The owner-draw style is set only once the picture has loaded; otherwise the button stays
        // in caption mode.
        if (b.strip && button->INIT_PNG(b.strip, kPicture, kPicture, b.image, kPictureOnly))
            button->ModifyStyle(BS_TYPEMASK, BS_OWNERDRAW, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        else
            button->SET_BUTTON_MODE(kCaptionOnly);
        made.push_back(std::move(button));
    }
    return made;
}

std::vector<Edit2DButton> Edit2DViewButtons()
{
    constexpr const wchar_t* kViewStrip = L"TOOLBAR_SMALL::MAIN_VIEW";
    return {{2600, kViewStrip, 19, 41300}, {2601, kViewStrip, 22, 41301}, {2764, kViewStrip, 20, 41302},
            {2765, kViewStrip, 21, 41303}};
}

void RegisterEdit2DWindowParts(bool install)
{
    // Only installing touches the window class; the four mode calls below take the flag and handle
    // both directions.
    if (install)
        CItemView::RegisterWindowClass();
    RegisterLineMode(install);
    RegisterCutMode(install);
    RegisterSelectMode(install);
    RegisterVolumeMode(install);
}
