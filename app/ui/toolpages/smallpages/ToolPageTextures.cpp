/*
 * Keeps a report list in step with the textures of a TextureController and passes the user's edits
 * back to it. FillList turns the controller's textures into rows that carry the texture pointer as
 * their data; OnListChanged and FollowSelection send changes back through Apply as a TextureState
 * plus the flags of the fields that were set. The controller's notices come in through OnNotify,
 * while the buttons go through WindowProc. m_filling and g_handlingNotice keep the two directions
 * from feeding each other. The controller can be null, so each path tests for it before using it.
 */
#include "ui/toolpages/smallpages/ToolPageTextures.h"

#include "model/scene/core/IPreferences.h"
#include "model/scene/parts/Part.h"
#include "model/scene/parts/StlMarking.h"
#include "platform/win/controls/CommCtrl.h"
#include "ui/controlkit/toolbars/SimpleToolbar.h"
#include "ui/mouse/DlgOpenImage.h"
#include "ui/mouse/MouseManager.h"

namespace Textures {

namespace {

// A local static is built on first use, so a factory can be set during static initialisation of
// another source file without depending on the order.
TextureControllerFactory& ControllerFactory()
{
    static TextureControllerFactory factory;
    return factory;
}

// Notices are not handled inside one another, on any page.
bool g_handlingNotice = false;

CString HeadingText(UINT id)
{
    CString text;
    text.LoadString(id);
    return text;
}

} // namespace

void SetTextureControllerFactory(TextureControllerFactory factory)
{
    ControllerFactory() = std::move(factory);
}

// Gives null while no factory is set. Each page asks once, in its constructor, so a factory set
// later does not reach pages that already exist.
std::unique_ptr<TextureController> MakeTextureController()
{
    return ControllerFactory() ? ControllerFactory()() : nullptr;
}

CToolPageTextures::CToolPageTextures() : CDockToolPage(kToolSheetId, kTemplate), m_controller(MakeTextureController())
{
    m_height = kPageHeight;
}

// The window has to go here and not in a base destructor: by then WM_DESTROY would no longer reach
// this class's WindowProc, and the page would stay registered as a listener.
CToolPageTextures::~CToolPageTextures()
{
    // While the list and the controller still exist: the list frees its rows as its window
    // goes, and the controller takes its dialog along.
    if (m_hWnd)
        DestroyWindow();
}

BOOL CToolPageTextures::OnInitDialog()
{
    CDockToolPage::OnInitDialog();
    m_list.SubclassDlgItem(kList, this);
    // LVS_SHOWSELALWAYS keeps the selection visible while the focus is on one of the buttons that
    // act on it.
    m_list.ModifyStyle(0x203, 0x401 | LVS_SHOWSELALWAYS);
    m_list.REMOVE_COLUMNS();
    ToolbarImages::LoadPngImageList(m_images, kPictures, 16, 16, 0);
    m_list.INIT(&m_images);
    // The columns are added in the order of the Column enum. OnListChanged compares a notice's
    // subitem with these values, so a column moved here must move there and in FillList's cells
    // too.
    m_list.ADD_COLUMN(HeadingText(34282).GetString(), 45, false, true, 9, 8, LVCFMT_CENTER);
    m_list.ADD_COLUMN(HeadingText(37449).GetString(), 25, false, LVCFMT_RIGHT);
    m_list.ADD_COLUMN(HeadingText(37450).GetString(), 150, true, LVCFMT_LEFT);
    m_list.ADD_COLUMN(HeadingText(1657).GetString(), 70, false, true, 9, 8, LVCFMT_CENTER);
    if (m_controller) {
        // The texture dialog is created once and starts hidden; later it is only shown or hidden
        // until WM_DESTROY takes it down. Listening starts last, when list and dialog are both
        // ready for a notice.
        m_controller->CreateTextureDialog(this);
        m_controller->ShowTextureDialog(false);
        SetEnabled(true);
        m_controller->GetNotifier().AddListener(this);
        m_listening = true;
    }
    return TRUE;
}

BOOL CToolPageTextures::OnSetActive()
{
    ApplyEnableRule();
    FillList();
    return TRUE;
}

void CToolPageTextures::OnUpdateCmdUI()
{
    ApplyEnableRule();
}

bool CToolPageTextures::AreTexturesAvailable() const
{
    // A missing preference reads as 0, which leaves the textures available.
    const int type = CorvanCore::GetPreference<int>(L"Visualisation/Renderer", L"type", 0);
    return m_controller && type != 1 && type != 2;
}

// A missing controller, part or marking counts as having no marks, the same as a marking with no
// marked triangle.
bool CToolPageTextures::TargetHasMarks()
{
    CorvanCore::Part* part = m_controller ? m_controller->GetTargetPart() : nullptr;
    return part && part->GetMarking() && part->GetMarking()->CountMarkedTriangles() > 0;
}

void CToolPageTextures::Enable(UINT id, bool on)
{
    if (CWnd* control = GetDlgItem(int(id)))
        control->EnableWindow(on ? TRUE : FALSE);
}

void CToolPageTextures::ApplyEnableRule()
{
    if (!m_hWnd)
        return;
    if (!AreTexturesAvailable()) {
        EnableWindow(FALSE);
        for (UINT id : {kList, kMark, kNew, kEdit, kDelete, kApply})
            Enable(id, false);
        // The rows hold plain texture pointers, so none are kept while the textures are
        // unavailable. The count test spares an already empty list the work on each OnUpdateCmdUI.
        if (m_list.m_hWnd && m_list.GetItemCount() > 0)
            m_list.DeleteAllItems();
        return;
    }
    EnableWindow(TRUE);
    Enable(kList, true);
    // With two rows selected and marks on the part, for example, deleting and applying are enabled
    // but editing is not, as it takes exactly one texture. Creating needs marks but no selection.
    const int rows = m_list.GetItemCount();
    const int selected = int(m_list.GetSelectedCount());
    const bool marks = TargetHasMarks();
    Enable(kMark, rows > 0);
    Enable(kNew, marks);
    Enable(kEdit, selected == 1);
    Enable(kDelete, selected >= 1);
    Enable(kApply, selected >= 1 && marks);
}

void CToolPageTextures::FillList()
{
    if (!m_list.m_hWnd || !AreTexturesAvailable())
        return;
    // The rows follow the textures: their selection here tells the textures nothing.
    m_filling = true;
    m_list.DeleteAllItems();
    int highlighted = -1;
    int number = 0;
    // The cells follow the column order. The number counts from 1 and is raised before the
    // highlight test, so the third texture shows 3 and is remembered as row 2. If several textures
    // are highlighted, the last one wins and is the only row selected.
    for (MStlTexture* texture : m_controller->GetTextures()) {
        const TextureState state = m_controller->GetState(texture, kStateName | kStateHighlighted | kStateShown);
        MCtrlReportRow* row = m_list.ADD_ROW(texture, true);
        row->ADD_CELL(state.shown);
        row->ADD_CELL(std::to_wstring(++number).c_str(), false)->EnableEdit(false);
        row->ADD_CELL(state.name.c_str(), false);
        row->ADD_CELL(m_controller->Is3DTexture(texture));
        if (state.highlighted)
            highlighted = number - 1;
    }
    m_list.DeselectAll();
    if (highlighted >= 0)
        m_list.SelectSingleItem(highlighted);
    m_filling = false;
    m_list.RedrawWindow();
}

// Rows without a texture are left out, so the result can be shorter than the list's own selection
// count.
std::vector<MStlTexture*> CToolPageTextures::SelectedTextures()
{
    std::vector<void*> data;
    m_list.GetSelectedData(data);
    std::vector<MStlTexture*> textures;
    for (void* d : data)
        if (d)
            textures.push_back(static_cast<MStlTexture*>(d));
    return textures;
}

// The flags name the fields the caller filled in; the others in the state are mere defaults. All
// views are redrawn after each single texture.
void CToolPageTextures::Apply(MStlTexture* texture, const TextureState& state, uint32_t flags)
{
    m_controller->ApplyState(texture, state, flags);
    CorvanCore::RedrawAllViews();
}

void CToolPageTextures::EditSelected()
{
    if (!m_controller)
        return;
    const std::vector<MStlTexture*> selected = SelectedTextures();
    // Both counts are tested because a selected row without a texture is missing from the vector:
    // two selected rows could otherwise pass as one.
    if (selected.size() != 1 || int(m_list.GetSelectedCount()) != 1)
        return;
    if (m_controller->EditTexture(selected.front()))
        m_controller->ShowTextureDialog(true);
}

void CToolPageTextures::CreateFromImage()
{
    // The marks are tested before the file dialog opens, so nobody picks an image that could not
    // be placed.
    if (!m_controller || !TargetHasMarks())
        return;
    CDlgOpenImage dialog(this, true);
    if (dialog.DoModal() != IDOK)
        return;
    const std::wstring path = dialog.GetPathName().GetString();
    if (!path.empty() && m_controller->CreateTexture(path))
        m_controller->ShowTextureDialog(true);
}

// Tells the textures what the list's selection means for highlighting. A single selected texture
// is highlighted; with several, each of them is set to not highlighted; with none, that goes to
// all the controller's textures. m_pending is cleared before the first Apply, so a nested call
// returns at once.
void CToolPageTextures::FollowSelection()
{
    if (!m_pending || !m_controller)
        return;
    m_pending = false;
    const std::vector<MStlTexture*> selected = SelectedTextures();
    TextureState state;
    if (!selected.empty()) {
        state.highlighted = selected.size() == 1;
        for (MStlTexture* texture : selected)
            Apply(texture, state, kStateHighlighted);
    } else {
        state.highlighted = false;
        for (MStlTexture* texture : m_controller->GetTextures())
            Apply(texture, state, kStateHighlighted);
    }
}

// True ends the notice in WindowProc; false lets the base page see it as well. One notice can
// carry several change bits, so a state change does not return but goes on to the image test.
bool CToolPageTextures::OnListChanged(const NMLISTVIEW& change)
{
    if (!m_controller || m_filling)
        return false;
    if (change.uChanged & LVIF_TEXT) {
        // Renamed in place.
        const MCtrlReportRow* row = m_list.GET_ROW(change.iItem);
        const MCtrlReportCell* cell = m_list.GET_CELL(change.iItem, kNameColumn);
        if (change.iSubItem != kNameColumn || !row || !row->GET_DATA() || !cell)
            return false;
        TextureState state;
        state.name = cell->GetText().C_STR();
        // The name has been copied into the state by now, which matters because FillList deletes
        // all rows: neither row nor cell may be used after it.
        Apply(static_cast<MStlTexture*>(row->GET_DATA()), state, kStateName);
        FillList();
        return true;
    }
    if (change.uChanged & LVIF_STATE) {
        m_pending = true;
        FollowSelection();
    }
    if (!(change.uChanged & LVIF_IMAGE))
        return false;
    // A check: MCtrlReport hands each row its click reaches (the selected rows when the
    // clicked one is selected) a notice of its own.
    const MCtrlReportRow* row = m_list.GET_ROW(change.iItem);
    const MCtrlReportCell* cell = m_list.GET_CELL(change.iItem, change.iSubItem);
    if (!row || !row->GET_DATA() || !cell)
        return false;
    TextureState state;
    uint32_t flag = 0;
    // Only the shown and 3D columns have a check to pass on. The flag limits the change to that
    // one field, so the texture's name and highlighting are not overwritten with defaults.
    if (change.iSubItem == kShownColumn) {
        flag = kStateShown;
        state.shown = cell->GetFlag();
    } else if (change.iSubItem == k3DColumn) {
        flag = kState3D;
        state.is3D = cell->GetFlag();
    } else {
        return false;
    }
    Apply(static_cast<MStlTexture*>(row->GET_DATA()), state, flag);
    return true;
}

void CToolPageTextures::OnNotify(INotification* notification)
{
    // A hidden page drops its notices; OnSetActive fills the list afresh when the page comes back.
    if (g_handlingNotice || !m_hWnd || !IsWindowVisible() || !m_controller)
        return;
    // The flag is shared by all pages and cleared only at the end. A return added in between would
    // leave every page deaf to notices.
    g_handlingNotice = true;
    const bool refresh = dynamic_cast<TexturingTargetChanged*>(notification) ||
                         dynamic_cast<TexturesDisabled*>(notification) || dynamic_cast<TextureDeleted*>(notification) ||
                         dynamic_cast<TextureCreated*>(notification);
    // A changed marking refreshes the buttons and rows but leaves the texture dialog as it is; the
    // other four kinds also hide it.
    if (refresh || dynamic_cast<MarkingChanged*>(notification)) {
        ApplyEnableRule();
        FillList();
        if (refresh)
            m_controller->ShowTextureDialog(false);
    } else if (auto* marked = dynamic_cast<TextureMarked*>(notification)) {
        if (MStlTexture* texture = marked->GetTexture(); texture && (marked->GetKind() == 0 || marked->GetKind() == 1)) {
            // Kind 0 highlights the texture whatever its state was, kind 1 toggles it: a
            // highlighted one becomes plain. The list is then refilled to show the result.
            TextureState state = m_controller->GetState(texture, kStateHighlighted);
            state.highlighted = marked->GetKind() == 0 ? true : !state.highlighted;
            Apply(texture, state, kStateHighlighted);
            FillList();
            // This has to follow FillList, since EditSelected takes its texture from the list's
            // selection, which FillList has just set to the highlighted row.
            if (marked->GetKind() == 0)
                EditSelected();
        }
    }
    g_handlingNotice = false;
}

LRESULT CToolPageTextures::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND:
        if (HIWORD(wParam) == BN_CLICKED && m_controller) {
            switch (LOWORD(wParam)) {
            case kMark:
                if (MMouseManager* mouse = MMouseManager::GetInstance())
                    mouse->ActivateMode(TextureController::kMarkingMode);
                return 0;
            case kNew: CreateFromImage(); return 0;
            case kEdit: EditSelected(); return 0;
            case kDelete:
                if (const std::vector<MStlTexture*> selected = SelectedTextures(); !selected.empty())
                    m_controller->DeleteTextures(selected);
                return 0;
            case kApply:
                // The marks are tested again because the button's enabled state dates from the
                // last ApplyEnableRule.
                if (const std::vector<MStlTexture*> selected = SelectedTextures(); !selected.empty() && TargetHasMarks())
                    m_controller->ApplyTextures(selected);
                return 0;
            default: break;
            }
        }
        break;
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (!header || header->idFrom != kList)
            break;
        if (header->code == LVN_ITEMCHANGED) {
            if (OnListChanged(*reinterpret_cast<const NMLISTVIEW*>(lParam)))
                return 0;
        } else if (header->code == NM_DBLCLK) {
            EditSelected();
            return 1;
        }
        break;
    }
    case WM_DESTROY:
        if (m_controller) {
            // The page stops listening before the dialog is destroyed, so a notice from that
            // cannot reach a page that is closing. m_listening also covers a window destroyed
            // before it had registered.
            if (m_listening)
                m_controller->GetNotifier().RemoveListener(this);
            m_listening = false;
            m_controller->DestroyTextureDialog();
        }
        break;
    default: break;
    }
    return CDockToolPage::WindowProc(message, wParam, lParam);
}

} // namespace Textures
