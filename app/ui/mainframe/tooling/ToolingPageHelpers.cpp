#include "ui/mainframe/tooling/ToolingPageHelpers.h"

#include "common/MInternalUnits.h"
#include "model/operations/undo/UndoableAction.h"
#include "model/scene/core/IMouseManager.h"
#include "model/scene/core/IPreferences.h"
#include "platform/mfc/CString.h"
#include "platform/win/window/Input.h"
#include "ui/mainframe/MainFrame.h"
#include "ui/mainframe/ViewFit.h"

namespace ToolingPages {

namespace {

constexpr int32_t kSplitAction = 1018;
constexpr uint32_t kMergeFlag = 4;
constexpr uint32_t kSurfaceOptionFlag = 8;
constexpr const wchar_t* kProjectionChapter = L"Tooling/AutomaticProjection";

Hooks g_hooks;
PlanePiece g_lastPiece;

CorvanCore::IMouseManager* Mice() { return CorvanCore::IMouseManager::GetInstance(); }

bool OnTop(int mode)
{
    CorvanCore::IMouseManager* mice = Mice();
    return mice && mice->GetActiveModeIndex() == mode;
}

// Moving the cursor onto itself makes the mode now on top set its shape.
void RenewCursor()
{
    POINT at{0, 0};
    if (GetCursorPos(&at))
        SetCursorPos(at.x, at.y);
}

void Leave(int mode)
{
    if (OnTop(mode))
        Mice()->PopMode(false);
}

void SetPreference(const wchar_t* name, int32_t value)
{
    if (CorvanCore::IPreferences* p = CorvanCore::IPreferences::GetInstance())
        p->SetValue(kProjectionChapter, name, CorvanCore::PreferenceValue(value));
}

} // namespace

void InstallHooks(const Hooks& hooks) { g_hooks = hooks; }
const Hooks& GetHooks() { return g_hooks; }

int32_t SmallestGap() { return int32_t(StdBase::MInternalUnits::Get() / 10.0); }

void SetMinimumGap(IToolingField& field, int32_t gap) { field.SetMinimumGap(gap < SmallestGap() ? SmallestGap() : gap); }

void SetPlaneMode(CMainFrame& frame, uint32_t flags)
{
    if (!g_hooks.modes)
        return;
    if (flags != kLeavePlaneMode) {
        g_hooks.modes->UpdatePlaneMode(flags);
        if (CorvanCore::IMouseManager* mice = Mice())
            mice->ActivateMode(kPlaneMode);
        if (CView* view = frame.GetActiveView(); view && view->m_hWnd)
            view->Invalidate(FALSE);
        return;
    }
    Leave(kPlaneMode);
    g_hooks.modes->ClearPlaneModePending();
    RenewCursor();
}

void SplitPlaneAt(CMainFrame&, const double (&point)[3], uint32_t flags)
{
    IPartingPlaneList* planes = g_hooks.planes;
    IPartingPlanesPage* page = g_hooks.page;
    if (!planes || !page)
        return;
    CorvanCore::UndoableActionScope action(kSplitAction);
    PlanePiece piece;
    bool found = false;
    switch (page->GetSplitSwitch()) {
    case 1:
        found = planes->SplitSurface(point, page->GetScale() * StdBase::MInternalUnits::Get(),
                                     (flags & kSurfaceOptionFlag) != 0, piece);
        break;
    case 2:
        found = planes->SplitList(point, StdBase::MInternalUnits::GetInstance().GetConversionFactor() * page->GetScale(),
                                  piece);
        break;
    default:
        break;
    }
    if (!found)
        return;
    if (flags & kMergeFlag)
        planes->MergeWithNeighbour();
    g_lastPiece = piece;
}

PlanePiece LastSplitPiece() { return g_lastPiece; }

POINT FitStoredPosition(POINT stored, const RECT& frame, SIZE dialog)
{
    POINT at = stored;
    if (at.x < 0 || at.x > frame.right)
        at.x = 0;
    if (at.y < 0 || frame.bottom < dialog.cy)
        at.y = 0;
    return at;
}

void ShowAutomaticProjectionDialog(CMainFrame& frame)
{
    CWnd* dialog = frame.GetToolWindow(FrameToolWindow::AutomaticProjection);
    if (!dialog || !dialog->m_hWnd)
        return;
    RECT frameRect{}, dialogRect{};
    if (frame.m_hWnd)
        frame.GetWindowRect(&frameRect);
    dialog->GetWindowRect(&dialogRect);
    const POINT stored{CorvanCore::GetPreference<int32_t>(kProjectionChapter, L"x", 0),
                       CorvanCore::GetPreference<int32_t>(kProjectionChapter, L"y", 0)};
    const POINT at = FitStoredPosition(stored, frameRect, {dialogRect.right - dialogRect.left, dialogRect.bottom - dialogRect.top});
    dialog->SetWindowPos(nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    if (auto* filled = dynamic_cast<IAutomaticProjectionWindow*>(dialog))
        filled->FillFromField();
    dialog->ShowWindow(SW_SHOW);
    ViewFit::RefreshAllViewOverlays();
}

void NamePlaneCount(CMainFrame& frame)
{
    Leave(kKindMode);
    if (g_hooks.page && g_hooks.planes) {
        CString name;
        name.Format(L"# %d", int(g_hooks.planes->GetCount()));
        g_hooks.page->ShowNameText(static_cast<LPCWSTR>(name));
    }
    if (CWnd* dialog = frame.GetToolWindow(FrameToolWindow::AutomaticProjection); dialog && dialog->m_hWnd) {
        RECT at{};
        dialog->GetWindowRect(&at);
        SetPreference(L"x", at.left);
        SetPreference(L"y", at.top);
    }
}

} // namespace ToolingPages
