#include "ui/toolpages/view/ToolPageView.h"

#include <memory>
#include <vector>

#include "document/CorvanDoc.h"
#include "document/DocumentHooks.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/storage/MStlHybrid.h"
#include "model/operations/manager/OperationManager.h"
#include "model/operations/parts/OperationShadingMode.h"
#include "model/operations/parts/PartCollection.h"
#include "model/scene/core/Application.h"
#include "model/scene/core/IPreferences.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/DataSetView.h"
#include "model/scene/database/Database.h"
#include "model/scene/items/MachineLayer.h"
#include "model/scene/items/Material.h"
#include "model/scene/parts/Part.h"
#include "platform/mfc/CDocView.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/controls/CommCtrl.h"
#include "ui/toolpages/partlist/PartListSource.h"
#include "ui/toolpages/view/SlicePreview.h"
#include "ui/toolpages/ToolPageResources.h"

namespace {

const wchar_t kViewMode[] = L"View/Mode";
const wchar_t kVisualisation[] = L"Visualisation/General";

std::function<CorvanCore::DataSetView*()>& ActiveViewQuery()
{
    static std::function<CorvanCore::DataSetView*()> query;
    return query;
}

CorvanCore::DataSetView* ActiveDataSetView()
{
    if (const auto& query = ActiveViewQuery())
        return query();
    auto* frame = dynamic_cast<CFrameWnd*>(AfxGetMainWnd());
    return frame ? dynamic_cast<CorvanCore::DataSetView*>(frame->GetActiveView()) : nullptr;
}

std::vector<CorvanCore::Part*> ActiveParts()
{
    std::vector<CorvanCore::Part*> parts;
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    CorvanCore::Database* database = application ? application->GetDatabase() : nullptr;
    if (CorvanCore::DataSet* set = database ? database->GetActiveDataSet() : nullptr)
        CorvanCore::CollectPartsOfDataSet(parts, set);
    return parts;
}

bool ViewSwitch(const wchar_t* name, bool fallback) { return CorvanCore::GetPreference<bool>(kViewMode, name, fallback); }

void SetViewSwitch(const wchar_t* name, bool value)
{
    if (CorvanCore::IPreferences* preferences = CorvanCore::IPreferences::GetInstance())
        preferences->SetValue(kViewMode, name, value);
}

bool VisualSwitch(const wchar_t* name) { return CorvanCore::GetPreference<bool>(kVisualisation, name, false); }

void SetVisualSwitch(const wchar_t* name, bool value)
{
    if (CorvanCore::IPreferences* preferences = CorvanCore::IPreferences::GetInstance())
        preferences->SetValue(kVisualisation, name, value);
}

MachineLayer::IMachine* ActiveMachine()
{
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    CorvanCore::Database* database = application ? application->GetDatabase() : nullptr;
    CorvanCore::DataSet* set = database ? database->GetActiveDataSet() : nullptr;
    return set ? MachineLayer::GetMachine(set) : nullptr;
}

// A mesh swapped out to disk has to come back before its bad edges can be found.
bool LacksBadEdgeInfo(CorvanCore::Part* part)
{
    MStlBase* mesh = part->GetStl();
    return mesh && mesh->GetHybrid().GetState() == MStlStorageState::OnDisk;
}

struct ModeFrame {
    int mode;
    UINT command;
    int frame;
};
constexpr ModeFrame kModes[] = {{1, 32783, 0}, {3, 32781, 1}, {2, 32782, 2}, {4, 32784, 3}, {5, 33440, 4}, {6, 38799, 7}};

int FrameOfMode(int mode)
{
    for (const ModeFrame& m : kModes)
        if (m.mode == mode)
            return m.frame;
    return CToolPageView::kNoPartsFrame;
}

struct HotSpotRow {
    UINT command;
    int index;
    COLORREF colour;
};
constexpr HotSpotRow kHotSpots[] = {
    {32787, 1, RGB(255, 255, 153)}, {32786, 2, RGB(0, 255, 153)},  {32788, 3, RGB(128, 0, 0)},
    {32789, 4, RGB(255, 0, 0)},     {32790, 5, RGB(128, 128, 0)},  {32791, 6, RGB(255, 255, 0)},
    {32802, 8, RGB(0, 128, 0)},     {32801, 7, RGB(0, 255, 0)},    {32804, 9, RGB(0, 255, 255)},
    {32803, 10, RGB(0, 128, 128)},  {32806, 12, RGB(0, 0, 255)},   {32805, 11, RGB(0, 0, 128)},
    {32808, 13, RGB(128, 0, 128)},  {32807, 14, RGB(255, 0, 255)},
};

// A command's text up to its first line feed.
CString FirstLine(UINT id)
{
    CString text;
    text.LoadString(id);
    const int feed = text.Find(L'\n');
    return feed >= 0 ? text.Left(feed) : text;
}

// A command's short name (its tip, after the first line feed) that a caption of the page's
// width shows whole; its first line without one.
CString ShortName(UINT id)
{
    CString text;
    text.LoadString(id);
    const int feed = text.Find(L'\n');
    if (feed < 0)
        return text;
    CString name = text.Mid(feed + 1);
    if (const int end = name.Find(L'\n'); end >= 0)
        name = name.Left(end);
    return name.IsEmpty() ? text.Left(feed) : name;
}

void SendToMainWindow(UINT id)
{
    if (CWnd* main = AfxGetMainWnd())
        main->SendMessage(WM_COMMAND, MAKEWPARAM(id, 0), 0);
}

} // namespace

CToolPageView::CToolPageView() : CDockToolPage(kToolSheetId, kTemplate) {}

CToolPageView::~CToolPageView() { m_notifications.Stop(); }

void CToolPageView::SetActiveViewQuery(std::function<CorvanCore::DataSetView*()> query)
{
    ActiveViewQuery() = std::move(query);
}

CorvanCore::DataSetView* CToolPageView::ActiveView()
{
    return ActiveDataSetView();
}

int CToolPageView::ShadingModeOf(UINT command)
{
    for (const ModeFrame& m : kModes)
        if (m.command == command)
            return m.mode;
    return 0;
}

BOOL CToolPageView::OnInitDialog()
{
    CDockToolPage::OnInitDialog();
    m_cube.INIT(this, kCube, 1, 2, true);
    m_cube.SET_IMAGE_LIST_PNG(L"TOOLBAR_SMALL::ALL_ISO_VIEW", 16, 16);
    m_cube.LoadPictures(1176, 1177, 1178, 80);
    m_cube.SetPictureOrigin(CPoint(2, 2));
    AddHotSpots();

    const HINSTANCE module = AfxGetResourceHandle();
    m_shadingButton.SubclassDlgItem(kShadingButton, this);
    m_shadingButton.INIT_PNG(L"BUTTON_SHADING", 25, 16, kNoPartsFrame, 1);
    m_shadingMenu.CREATE(module, kShadingMenu, this);
    m_shadingMenu.AddToolBar(module, ToolPageResources::kShadingPictures, ToolPageResources::kShadingPictures, nullptr,
                             16, 16);
    if (CMenu* menu = m_shadingMenu.GetMenu()) {
        CMenu* items = menu->GetSubMenu(0) ? menu->GetSubMenu(0) : menu;
        if (DocumentHooks::GetCommandHost().GetApplicationMode() != 0)
            items->EnableMenuItem(38799, MF_BYCOMMAND | MF_GRAYED);
        // These stay reachable by other routes, not from this menu.
        for (UINT id : {38799u, 32861u}) {
            for (UINT i = 0, n = items->GetMenuItemCount(); i < n; ++i)
                if (items->GetMenuItemID(int(i)) == id) {
                    items->DeleteMenu(i, MF_BYPOSITION);
                    if (i > 0)
                        items->DeleteMenu(i - 1, MF_BYPOSITION);
                    break;
                }
        }
        items->DeleteMenu(38440, MF_BYCOMMAND);
        items->DeleteMenu(38786, MF_BYCOMMAND);
    }
    m_badEdgesButton.SubclassDlgItem(kBadEdgesButton, this);
    m_badEdgesButton.INIT_PNG(L"BUTTON_BADEDGES", 25, 18, 0, 1);
    m_badEdgesMenu.CREATE(module, kBadEdgesMenu, this);
    m_badEdgesMenu.AddToolBar(module, L"POPUP::BADEDGES", L"POPUP::BADEDGES", nullptr, 18, 18);
    m_flippedButton.SubclassDlgItem(kFlippedButton, this);
    m_flippedButton.INIT_PNG(L"BUTTON_FLIPPED_TRIANGLES", 25, 18, 1, 1);
    m_flippedMenu.CREATE(module, kFlippedMenu, this);
    m_flippedMenu.AddToolBar(module, L"POPUP::FLIPPED_TRIANGLES", L"POPUP::FLIPPED_TRIANGLES", nullptr, 18, 18);

    for (MPopupMenu* popup : {&m_shadingMenu, &m_badEdgesMenu, &m_flippedMenu})
        if (CMenu* menu = popup->GetMenu(); menu && menu->m_hMenu) {
            CMenu* items = menu->GetSubMenu(0) ? menu->GetSubMenu(0) : menu;
            for (UINT i = 0, n = items->GetMenuItemCount(); i < n; ++i) {
                CString text;
                const UINT id = items->GetMenuItemID(int(i));
                if (id != 0 && id != UINT(-1) && items->GetMenuString(i, text, MF_BYPOSITION) > 0)
                    m_menuTexts.emplace(id, text);
            }
        }
    m_shadingFrame = -1; // the first update shows its frame and text
    UpdateShadingState();
    UpdateBadEdgesState();
    UpdateFlippedState();
    m_notifications.Start();
    return TRUE;
}

void CToolPageView::AddHotSpots()
{
    int added = 0;
    for (const HotSpotRow& row : kHotSpots) {
        const CString text = ShortName(row.command);
        // The faces first, then the corners under the ISO group.
        const bool iso = added++ >= 6;
        if (iso)
            m_cube.AddIsoHotSpot(int32_t(row.command), row.index, text, row.colour);
        else
            m_cube.AddHotSpot(int32_t(row.command), row.index, text, row.colour);
        // The whole sentence as the direction's tip.
        m_cube.SET_TOOLTIP_TEXT(int(row.command), FirstLine(row.command));
    }
}

CString CToolPageView::GetControlText(UINT id) const
{
    CString text;
    if (CWnd* control = m_hWnd ? GetDlgItem(int(id)) : nullptr)
        control->GetWindowText(text);
    return text;
}

CString CToolPageView::MenuText(UINT command)
{
    if (const auto found = m_menuTexts.find(command); found != m_menuTexts.end())
        return found->second;
    CString text;
    for (MPopupMenu* popup : {&m_shadingMenu, &m_badEdgesMenu, &m_flippedMenu})
        if (CMenu* menu = popup->GetMenu(); menu && menu->m_hMenu &&
                                             menu->GetMenuString(command, text, MF_BYCOMMAND) > 0)
            return text;
    return FirstLine(command);
}

void CToolPageView::UpdateShadingState()
{
    int frame = kNoPartsFrame, common = 0;
    bool first = true;
    PartListParts source;
    for (CorvanCore::Part* part : ActiveParts()) {
        const int mode = source.GetShadingMode(part);
        const int f = FrameOfMode(mode);
        if (first) {
            frame = f;
            common = mode;
            first = false;
        } else if (f != frame) {
            frame = kMixedFrame;
            common = 0;
            break;
        }
    }
    m_commonMode = common;
    if (frame == m_shadingFrame)
        return;
    m_shadingFrame = frame;
    if (m_shadingButton.m_hWnd)
        m_shadingButton.SelectBitmap(frame, frame);
    CString text;
    if (frame == kNoPartsFrame)
        text.LoadString(kNoPartsText);
    else if (frame == kMixedFrame)
        text.LoadString(kMixedText);
    else
        for (const ModeFrame& m : kModes)
            if (m.frame == frame)
                text = MenuText(m.command);
    SetDlgItemText(int(kShadingText), text);
}

void CToolPageView::UpdateBadEdgesState()
{
    m_badEdges = !ViewSwitch(L"show_bad_edges", true) ? 1 : ViewSwitch(L"show_bad_edges_hidden_lines", false) ? 2 : 0;
    bool missing = false;
    if (m_badEdges != 1)
        for (CorvanCore::Part* part : ActiveParts())
            missing = missing || (part->IsVisible() && LacksBadEdgeInfo(part));
    if (m_badEdgesButton.m_hWnd)
        m_badEdgesButton.SelectBitmap(missing ? 4 : m_badEdges, missing ? 4 : m_badEdges);
    CString text;
    if (missing)
        text.LoadString(kBadEdgesMissingText);
    else
        text = MenuText(kBadEdgesOn + UINT(m_badEdges));
    SetDlgItemText(int(kBadEdgesText), text);
}

void CToolPageView::UpdateFlippedState()
{
    m_flipped = !ViewSwitch(L"show_flipped_triangles", true) ? 0
                : ViewSwitch(L"use_native_color_flipped_triangles", false) ? 2
                                                                          : 1;
    if (m_flippedButton.m_hWnd)
        m_flippedButton.SelectBitmap(m_flipped, m_flipped);
    SetDlgItemText(int(kFlippedText), MenuText(kFlippedOff + UINT(m_flipped)));
}

void CToolPageView::UpdateViewingDirection()
{
    CorvanCore::DataSetView* view = ActiveDataSetView();
    if (!view)
        return;
    m_cube.ShowIndex(view->GetViewPoint().GetStandardView());
    m_cube.EnableIsoItems(!view->Is2DViewMode());
}

void CToolPageView::OnUpdateCmdUI()
{
    UpdateShadingState();
    UpdateViewingDirection();
}

void CToolPageView::OnNotify(INotification* notification)
{
    if (!m_hWnd || !IsWindowVisible())
        return;
    bool badEdges = false;
    if (const auto* coded = dynamic_cast<const CCorvanDoc::Notification*>(notification)) {
        const int32_t code = coded->GetCode();
        badEdges = code == 1 || code == 5 || code == 8 || code == 31 || code == 32 || code == 33;
    } else if (const auto* completed = dynamic_cast<const CorvanCore::Notifications::OperationCompleted*>(notification)) {
        badEdges = (completed->GetChanges() & (16 | 32)) != 0;
    }
    if (badEdges)
        UpdateBadEdgesState();
    UpdateShadingState();
    UpdateFlippedState();
}

void CToolPageView::RunShading(int mode)
{
    if (m_commonMode == mode)
        return;
    if (mode == 6 && IsSlicePreviewOpen()) {
        ShowSlicePreviewOpenMessage();
        return;
    }
    std::unique_ptr<CorvanCore::IOperation> operation = std::make_unique<OperationShadingMode>(0, mode);
    ExecuteOperation(operation);
    UpdateShadingState();
}

void CToolPageView::SetBadEdges(bool show, bool hiddenLines, UINT status)
{
    if (show) {
        DocumentHooks::IPartMemoryStates& memory = DocumentHooks::GetPartMemoryStates();
        for (CorvanCore::Part* part : ActiveParts())
            if (part->IsVisible() && LacksBadEdgeInfo(part))
                memory.EnsurePartMemoryState(part, 0, false);
    }
    SetViewSwitch(L"show_bad_edges", show);
    SetViewSwitch(L"show_bad_edges_hidden_lines", hiddenLines);
    {
        const DocumentHooks::ScopedStatusMessage message(status);
        CorvanCore::RedrawAllViews();
    }
    UpdateBadEdgesState();
}

void CToolPageView::SetFlipped(int state)
{
    SetViewSwitch(L"show_flipped_triangles", state != 0);
    SetViewSwitch(L"use_native_color_flipped_triangles", state == 2);
    {
        const DocumentHooks::ScopedStatusMessage message(35996u);
        CorvanCore::RedrawAllViews();
    }
    UpdateFlippedState();
}

void CToolPageView::ApplySmoothShading(bool on)
{
    CorvanCore::DataSetView* view = ActiveDataSetView();
    CorvanCore::DataSet* set = view ? view->GetDataSet() : nullptr;
    if (!set)
        return;
    std::vector<CorvanCore::Part*> parts;
    CorvanCore::CollectPartsOfDataSet(parts, set);
    for (CorvanCore::Part* part : parts)
        if (CorvanCore::PartMaterial* material = CorvanCore::GetOrCreatePartMaterial(*part))
            material->SetSmoothShading(on);
    view->RequestRedraw();
}

bool CToolPageView::UpdateCommand(UINT id, CCmdUI& ui)
{
    if (const int mode = ShadingModeOf(id); mode && mode != 6) {
        ui.SetCheck(FrameOfMode(mode) == m_shadingFrame ? 1 : 0);
        return true;
    }
    switch (id) {
    case kViewSmoothShading:
        // The view keeps this mode of its own; it answers for it.
        if (auto* view = dynamic_cast<CCmdTarget*>(ActiveDataSetView()))
            return view->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &ui, nullptr) != FALSE;
        ui.SetCheck(0);
        return true;
    case kSmoothShading: {
        if (CorvanCore::GetPreference<int32_t>(L"Visualisation/Renderer", L"type", 0) == 1) {
            ui.Enable(FALSE);
            ui.SetCheck(0);
            return true;
        }
        int summary = 2;
        bool first = true;
        for (CorvanCore::Part* part : ActiveParts()) {
            const CorvanCore::PartMaterial* material = CorvanCore::GetOrCreatePartMaterial(*part);
            const int smooth = material && material->GetSmoothShading() ? 1 : 0;
            if (first)
                summary = smooth;
            else if (smooth != summary)
                summary = 2;
            first = false;
        }
        ui.Enable(TRUE);
        ui.SetCheck(summary == 1 ? 1 : 0);
        return true;
    }
    case kFieldOverlaps:
        ui.Enable(ActiveMachine() != nullptr);
        ui.SetCheck(ActiveMachine() && VisualSwitch(L"enable_show_field_overlaps") ? 1 : 0);
        return true;
    case kMachineDisplay: {
        MachineLayer::IMachine* machine = ActiveMachine();
        ui.Enable(machine != nullptr);
        ui.SetCheck(machine && machine->IsVisible() ? 1 : 0);
        return true;
    }
    default: return false;
    }
}

void CToolPageView::DropMenu(MPopupMenu& menu, UINT button)
{
    CWnd* control = GetDlgItem(int(button));
    if (!control)
        return;
    CRect rect;
    control->GetWindowRect(&rect);
    menu.TrackPopupMenu(0, TPM_LEFTALIGN | TPM_LEFTBUTTON, rect.left, rect.bottom, this);
}

BOOL CToolPageView::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    if (pHandlerInfo)
        return CDockToolPage::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
    if (UINT(nCode) == CN_UPDATE_COMMAND_UI) {
        if (pExtra && UpdateCommand(nID, *static_cast<CCmdUI*>(pExtra)))
            return TRUE;
        return CDockToolPage::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
    }
    if (nCode != CN_COMMAND)
        return CDockToolPage::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
    if (const int mode = ShadingModeOf(nID)) {
        RunShading(mode);
        return TRUE;
    }
    switch (nID) {
    case kBadEdgesOn: SetBadEdges(true, false, 35992); return TRUE;
    case kBadEdgesOff: SetBadEdges(false, false, 35992); return TRUE;
    case kBadEdgesHiddenLines: SetBadEdges(true, true, 35993); return TRUE;
    case kRedrawNow: CorvanCore::RedrawAllViews(); return TRUE;
    case kViewSmoothShading:
        if (VisualSwitch(L"enable_smooth_shading")) {
            SetVisualSwitch(L"enable_smooth_shading", false);
            ApplySmoothShading(false);
        }
        SendToMainWindow(kViewSmoothShading);
        return TRUE;
    case kSmoothShading: {
        // The view's own mode gives way to the page's.
        CWnd* main = AfxGetMainWnd();
        CMenu* menu = main ? main->GetMenu() : nullptr;
        if (menu && (menu->GetMenuState(kViewSmoothShading, MF_BYCOMMAND) & MF_CHECKED) &&
            menu->GetMenuState(kViewSmoothShading, MF_BYCOMMAND) != UINT(-1))
            SendToMainWindow(kViewSmoothShading);
        const bool on = !VisualSwitch(L"enable_smooth_shading");
        SetVisualSwitch(L"enable_smooth_shading", on);
        ApplySmoothShading(on);
        return TRUE;
    }
    case kFieldOverlaps:
        SetVisualSwitch(L"enable_show_field_overlaps", !VisualSwitch(L"enable_show_field_overlaps"));
        CorvanCore::RedrawAllViews();
        return TRUE;
    case kMachineDisplay:
        if (MachineLayer::IMachine* machine = ActiveMachine())
            machine->SetVisible(!machine->IsVisible());
        CorvanCore::RedrawAllViews();
        return TRUE;
    case kFlippedOff:
    case kFlippedOn:
    case kFlippedNative: SetFlipped(int(nID - kFlippedOff)); return TRUE;
    default: return CDockToolPage::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
    }
}

LRESULT CToolPageView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND) {
        const UINT id = LOWORD(wParam), code = HIWORD(wParam);
        if (id == kCube && code == MButtonMenuHotSpot::kChosenCode) {
            const int32_t command = m_cube.GetSelectedCommand();
            if (command > 0)
                SendToMainWindow(UINT(command));
            return 0;
        }
        if (code == BN_CLICKED && lParam) {
            if (id == kShadingButton) {
                UpdateShadingState();
                DropMenu(m_shadingMenu, id);
                return 0;
            }
            if (id == kBadEdgesButton) {
                if (CMenu* menu = m_badEdgesMenu.GetMenu(); menu && menu->GetSubMenu(0)) {
                    const int state = m_badEdges;
                    menu->GetSubMenu(0)->CheckMenuRadioItem(0, 3, UINT(state), MF_BYPOSITION);
                }
                DropMenu(m_badEdgesMenu, id);
                return 0;
            }
            if (id == kFlippedButton) {
                if (CMenu* menu = m_flippedMenu.GetMenu(); menu && menu->GetSubMenu(0))
                    for (int i = 0; i < 3; ++i)
                        menu->GetSubMenu(0)->CheckMenuItem(kFlippedOff + UINT(i),
                                                            MF_BYCOMMAND | (i == m_flipped ? MF_CHECKED : MF_UNCHECKED));
                DropMenu(m_flippedMenu, id);
                return 0;
            }
        }
    }
    if (message == WM_DESTROY)
        m_notifications.Stop();
    return CDockToolPage::WindowProc(message, wParam, lParam);
}
