// The part list's clicks, in-place edits, double clicks, menus and cell tool tips: every
// change goes to the model through the controller.
#include <cmath>
#include <cwchar>
#include <cwctype>
#include <limits>
#include <utility>

#include "document/DocumentHooks.h"
#include "model/operations/manager/MemoryStates.h"
#include "model/operations/undo/UndoableAction.h"
#include "model/scene/core/IPreferences.h"
#include "model/scene/core/Notifications.h"
#include "model/scene/parts/Part.h"
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/CommandFailure.h"
#include "platform/mfc/CommonDialogs.h"
#include "platform/win/system/SystemFacts.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/ScrollBar.h"
#include "render/MaterialDialog.h"
#include "ui/toolpages/partlist/PartList.h"
#include "ui/toolpages/ToolPageResources.h"
#include "ui/tooldialogs/DialogHelpers.h"

namespace {

// These bits are tested against uChanged in the cell notifications. OnCellChanged leaves a
// notification that carries none of the three to other handlers.
constexpr UINT kTextChange = LVIF_TEXT;
constexpr UINT kPictureChange = LVIF_IMAGE;
constexpr UINT kOtherChange = 0x4;

// The whole text as a decimal number (blanks around it allowed); nothing else is one.
bool ParseNumber(const std::wstring& text, float& value)
{
    // The output is written only on success, so a caller's own starting value survives a refused
    // text.
    double parsed = 0.0;
    // Beyond float's range the conversion itself is undefined, not merely an infinity.
    if (!WideStringToDouble(text, parsed) || std::fabs(parsed) > double(std::numeric_limits<float>::max()))
        return false;
    value = float(parsed);
    return true;
}

std::wstring CellText(const MCtrlReportCell* cell) { return cell ? std::wstring(cell->GetText().C_STR()) : std::wstring(); }

// The command a cell's edit runs as, by the cell's column; 0 for a column without edits.
UINT CellCommand(int columnBit)
{
    // The keys are the column bits of the list, so a click in the colour column (0x10) runs as
    // command 48113. A new editable column needs an entry here, or its edits run under command 0.
    static constexpr std::pair<int, UINT> kCommands[] = {
        {0x2, 48110},      {0x4, 48111},      {0x8, 48112},      {0x10, 48113},     {0x20, 48114},
        {0x40, 48115},     {0x80, 48116},     {0x100000, 48117}, {0x400000, 48118}, {0x800000, 48119}};
    for (const auto& [bit, command] : kCommands)
        if (bit == columnBit)
            return command;
    return 0;
}

// Tells whether a notification closes a batch of cell changes. One without a change record counts
// as a batch of its own, so work kept for the end still happens.
bool IsLast(const NMLISTVIEW& nm)
{
    const auto* changes = reinterpret_cast<const MCtrlReportChanges*>(nm.lParam);
    return !changes || changes->IS_LAST();
}

} // namespace

// Slice-stack rows have a shading menu and pictures of their own, loaded here once; every other
// row kind borrows those of the list.
PartList::ShadingMenuProvider::ShadingMenuProvider(PartList& list) : m_list(list)
{
    m_sliceMenu.CREATE(AfxGetResourceHandle(), ToolPageResources::kSliceStackMenu, &list);
    m_sliceMenu.AddToolBar(AfxGetResourceHandle(), ToolPageResources::kSliceStackPictures,
                           ToolPageResources::kSliceStackPictures, nullptr, 16, 16);
    // Without the bitmap slice-stack rows show no shading picture.
    if (m_slicePictures.Create(25, 16, ILC_COLOR16 | ILC_MASK, 0, 7)) {
        // The image list copies the pixels, so the bitmap may go at the end of the block. White is
        // the mask colour and is drawn as transparent.
        CBitmap pictures;
        if (pictures.LoadBitmap(ToolPageResources::kSliceStackBitmap))
            m_slicePictures.Add(&pictures, RGB(255, 255, 255));
    }
}

// Row kind 2 is a slice stack. The menu returned belongs to this provider or to the list, so the
// caller must not delete it.
MPopupMenu* PartList::ShadingMenuProvider::GetPopupMenu(int row)
{
    return m_list.RowKind(row) == 2 ? &m_sliceMenu : &m_list.GetShadingMenu();
}

CImageList* PartList::ShadingMenuProvider::GetRowImageList(int row)
{
    return m_list.RowKind(row) == 2 ? &m_slicePictures : &m_list.GetShadingImages();
}

// The provider is built on the first request and kept, so its menu and pictures load once per list
// and the pointer stays the same afterwards.
PartList::ShadingMenuProvider* PartList::GetShadingMenuProvider()
{
    if (!m_menuProvider)
        m_menuProvider = std::make_unique<ShadingMenuProvider>(*this);
    return m_menuProvider.get();
}

// The common loop behind both shading commands. Hiding ignores the mode, and the result tells the
// callers whether a redraw is needed at all.
bool PartList::ShadeSelectedRows(int mode, bool visible, bool sliceStacksOnly)
{
    // A list with a single row refuses to hide it, in line with OnCellChanging, which refuses a
    // click on that row's visibility cell.
    if (!visible && GetItemCount() < 2)
        return false;
    std::vector<int> selected;
    GetSelectedIndices(selected);
    bool changed = false;
    for (int row : selected) {
        if (sliceStacksOnly && RowKind(row) != 2)
            continue;
        // The call stands to the right of |= so that it runs for every row; a short-circuiting ||
        // would stop applying changes after the first row that changed.
        changed |= m_controller->SetRowVisible(row, visible);
        if (visible)
            changed |= m_controller->SetRowShading(row, mode);
    }
    // 0xE is 0x2 + 0x4 + 0x8: selected, visible and shading. The selection column is included
    // because hiding a row can change it too.
    if (changed)
        RefreshColumns(0, GetItemCount() - 1, 0xE);
    return changed;
}

void PartList::ApplyShading(int mode, bool visible)
{
    if (ShadeSelectedRows(mode, visible, false))
        CorvanCore::RedrawAllViews();
}

// Like ApplyShading, but rows of other kinds are skipped and the visibility change is announced
// before the views redraw. Nothing is posted when no row changed.
void PartList::ApplySliceStackShading(bool show, int mode)
{
    if (!ShadeSelectedRows(mode, show, true))
        return;
    CorvanCore::PostDocumentNotification(kSliceStackVisibility, nullptr);
    CorvanCore::RedrawAllViews();
}

void PartList::SwitchSelectedMemoryState(int state)
{
    std::vector<CorvanCore::Part*> parts;
    if (CollectSelectedParts(parts) > 0)
        CorvanCore::SwitchPartsMemoryState(parts, state);
}

BOOL PartList::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    // MFC passes a non-null pHandlerInfo when it only asks who would handle a command. Such a
    // query must not run the command, so it goes to the base class.
    if (UINT(nCode) == CN_COMMAND && !pHandlerInfo) {
        switch (nID) {
        case kCmdMemoryStandard:
        case kCmdMemoryCompact:
        case kCmdMemoryOnDisk:
            // The state is the distance of the command from kCmdMemoryStandard, which itself gives
            // 0. The three command ids must therefore keep the order of the states.
            SwitchSelectedMemoryState(int(nID - kCmdMemoryStandard));
            return TRUE;
        case kCmdSliceStackHide: ApplySliceStackShading(false, 0); return TRUE;
        case kCmdSliceStackShowSixth: ApplySliceStackShading(true, 6); return TRUE;
        case kCmdSliceStackShowBox: ApplySliceStackShading(true, 5); return TRUE;
        default: break;
        }
    }
    return MShadeMenuCtrlReport::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

// With Ctrl or Shift held the click is left to the list's own extended selection.
void PartList::SelectClickedRow(int row)
{
    if (row < 0 || (::GetKeyState(VK_CONTROL) & 0x8000) || (::GetKeyState(VK_SHIFT) & 0x8000))
        return;
    // Selecting a row raises notifications of its own; while this flag is set OnCellChanging and
    // OnCellChanged ignore them.
    m_applyingRowOrder = true;
    SetSelectionMark(row);
    // A row that is already selected keeps the whole selection, so that an edit in one of its
    // cells can apply to several rows, as EditColour does.
    if (!(GetItemState(row, LVIS_SELECTED) & LVIS_SELECTED))
        SelectSingleItem(row);
    m_applyingRowOrder = false;
}

// Judges a change before it takes effect: a result of 1 refuses it, 0 lets it go on to
// OnCellChanged, which writes to the model.
BOOL PartList::OnCellChanging(NMHDR* header, LRESULT* result)
{
    if (m_applyingRowOrder)
        return TRUE;
    *result = 0;
    const auto& nm = *reinterpret_cast<const NMLISTVIEW*>(header);
    // A notification without change bits carries no edit; it only brings the row selection in line
    // with the click.
    if (nm.uChanged == 0)
        SelectClickedRow(nm.iItem);
    const int bit = ColumnBitAt(nm.iSubItem);
    const int rows = GetItemCount();
    if (nm.uChanged & kPictureChange) {
        if (bit == int(PartListColumn::kSelected)) {
            // The box of the only row cannot be toggled, unless that row is a part with sub-part
            // data. With two or more rows this pointer stays null and the test below lets the
            // change pass.
            const PartListController::Row* only = rows == 1 ? RowAt(0) : nullptr;
            const auto* part = only ? dynamic_cast<CorvanCore::Part*>(only->item) : nullptr;
            if (only && !(part && part->HasSubPartData())) {
                *result = 1;
            } else if (IsLast(nm)) {
                // The step is recorded under the box's command; a tick whose step fails is refused.
                bool recorded = false;
                AfxRunCommandHandler(CellCommand(bit), CN_COMMAND, nullptr, [&]() -> BOOL {
                    CorvanCore::UndoableActionScope action(PartListController::kSelectionKind);
                    CorvanCore::OperationFake::LogExtendedInfo(L"Selected/Unselected Part via clicking on Part list");
                    // Set only after the step is open and logged, so a handler that ends early
                    // leaves it false and the tick is refused. For several rows this runs once, at
                    // the last change.
                    recorded = true;
                    return TRUE;
                });
                if (!recorded)
                    *result = 1;
            }
        } else if ((bit == int(PartListColumn::kVisible) || bit == int(PartListColumn::kShading)) && rows == 1) {
            *result = 1;
        }
    }
    if (nm.uChanged & kTextChange) {
        // The cell already holds the proposed text at this point, so the checks below read it from
        // there.
        const std::wstring text = CellText(GET_CELL(nm.iItem, nm.iSubItem));
        if (bit == int(PartListColumn::kName)) {
            const PartListController::Row* r = RowAt(nm.iItem);
            if (!r || !r->source->IsNameValid(r->item, text))
                *result = 1;
        } else if (bit == 0x100000) {
            // A text that is no number keeps the angle: it never becomes 0.
            float angle = 0;
            if (!ParseNumber(text, angle))
                *result = 1;
        }
    }
    return TRUE;
}

// Asks once, starting from the clicked row's material, and applies the answer to all selected
// rows. A cancelled dialog changes nothing.
bool PartList::EditColour(int row)
{
    const PartListController::Row* clicked = RowAt(row);
    if (!clicked)
        return false;
    const MMaterial original = clicked->source->GetMaterial(clicked->item);
    MMaterial edited = original;
    COLORREF chosen = 0;
    const bool materialEditor = CorvanCore::GetPreference<bool>(L"General/Other", L"use_material_editor", false);
    if (materialEditor) {
        if (!EditMaterialInDialog(edited, true))
            return false;
    } else {
        // The mask drops the top byte, since a COLORREF keeps it zero: 0x80FF0000 becomes
        // 0x00FF0000.
        CColorDialog dialog(original.GetDiffuse() & 0xFFFFFFu, 0, this);
        if (dialog.DoModal() != IDOK)
            return false;
        chosen = dialog.GetColor();
    }
    std::vector<int> selected;
    GetSelectedIndices(selected);
    // Without a selection the edit falls back to the clicked row.
    if (selected.empty())
        selected.push_back(row);
    for (int each : selected) {
        // Rows are looked up afresh after the dialog, and a row that no longer exists is skipped.
        // No row pointer from before the dialog is used here.
        const PartListController::Row* r = RowAt(each);
        if (!r)
            continue;
        // The material editor replaces the whole material of each row. The colour dialog changes
        // only the colour, so each row starts again from its own material.
        MMaterial material = edited;
        if (!materialEditor) {
            material = r->source->GetMaterial(r->item);
            material.SetColorRGBA(chosen & 0xFFFFFFu);
        }
        m_controller->SetRowMaterial(each, material);
    }
    // Part rows were only queued by SetRowMaterial; committing them together makes one undo step
    // for the whole selection.
    return m_controller->CommitPendingMaterials();
}

// Carries an accepted cell change to the model. The cell already shows the new state, which is
// read back from its flag, image or text.
BOOL PartList::OnCellChanged(NMHDR* header, LRESULT* result)
{
    if (m_applyingRowOrder) {
        *result = 1;
        return TRUE;
    }
    *result = 0;
    const auto& nm = *reinterpret_cast<const NMLISTVIEW*>(header);
    if (!(nm.uChanged & (kTextChange | kPictureChange | kOtherChange)))
        return FALSE;
    const int row = nm.iItem;
    const MCtrlReportCell* cell = GET_CELL(row, nm.iSubItem);
    const PartListController::Row* r = RowAt(row);
    if (!cell || !r)
        return FALSE;
    const bool checked = cell->GetFlag();
    // Filled in by the handler through its reference capture. If the handler stops before an edit
    // reports a change, this stays false and the closing redraw is skipped.
    bool changed = false;
    int32_t code = 0;
    const int bit = ColumnBitAt(nm.iSubItem);
    // Each cell's edit is a command of its own: a failure names it and goes to the log.
    AfxRunCommandHandler(CellCommand(bit), CN_COMMAND, nullptr, [&]() -> BOOL {
        switch (bit) {
        case 0x2: changed = m_controller->SetRowSelectedByCheck(row, checked); break;
        case 0x4: changed = m_controller->SetRowVisible(row, checked); break;
        // The same picture index can mean different modes, because slice-stack rows use their own
        // image list; hence the row kind goes into the conversion.
        case 0x8: changed = m_controller->SetRowShading(row, ShadingModeFromImage(RowKind(row), cell->GetImage())); break;
        case 0x10:
            *result = 1;
            code = kColoursChanged;
            // Waiting for the last change opens the dialog once for a batch, not once per row.
            if (IsLast(nm))
                changed = EditColour(row);
            if (!changed) // the toggle of the flag is no change of its own
                RefreshColumns(row, row, PartListColumn::kColour);
            break;
        case 0x20:
            // The assignment inside the condition is intended: it keeps the result for the closing
            // redraw and refreshes the cell only after a real change.
            if ((changed = r->source->SetTransparent(r->item, checked)))
                m_controller->RefreshRows(row, row, PartListColumn::kTransparent);
            break;
        case 0x40:
            if ((changed = r->source->SetMemoryState(r->item, cell->GetImage())))
                m_controller->RefreshRows(row, row, PartListColumn::kMemoryState);
            break;
        case 0x80:
            changed = m_controller->RenameRow(CellText(cell), row);
            code = kPartRenamed;
            break;
        case 0x100000: {
            float angle = 0;
            if (ParseNumber(CellText(cell), angle)) {
                r->source->SetWireframeAngle(r->item, angle);
                changed = true;
            }
            // Refreshed even when the text was no number, so the cell goes back to the angle the
            // row really has.
            m_controller->RefreshRows(row, row, 0x100000);
            if (changed)
                CorvanCore::RedrawAllViews();
            break;
        }
        case 0x400000: changed = r->source->SetSupportFlag(r->item, checked); break;
        case 0x800000: changed = r->source->SetSolidFlag(r->item, checked); break;
        default: break;
        }
        return TRUE;
    });
    // In a batch the closing redraw and notification wait for the last change. Only renames and
    // colour edits set a code; a visibility click, for example, redraws without posting one.
    if (changed && IsLast(nm)) {
        CorvanCore::RedrawAllViews();
        if (code)
            CorvanCore::PostDocumentNotification(code, nullptr);
    }
    // True only for the colour column, the one case above that sets the result to 1.
    return *result == 1;
}

BOOL PartList::OnCellDoubleClick(NMHDR* header, LRESULT* result)
{
    const auto& nm = *reinterpret_cast<const NMITEMACTIVATE*>(header);
    if (ColumnBitAt(nm.iSubItem) != int(PartListColumn::kName) || !RowAt(nm.iItem))
        return FALSE;
    MCtrlReportRow* row = GET_ROW(nm.iItem);
    // Marks the row being renamed while the dialog is up.
    if (row)
        row->SetBackgroundColor(::GetSysColor(COLOR_BTNFACE));
    m_controller->RenameRowWithDialog(nm.iItem);
    // The rows may have been rebuilt while the dialog was up.
    if ((row = GET_ROW(nm.iItem)))
        row->ClearBackgroundColor();
    SetFocus();
    DocumentHooks::GetCommandHost().RefreshAllViewOverlays();
    // Also after a cancel: the listeners compare the names themselves.
    CorvanCore::PostDocumentNotification(kPartRenamed, nullptr);
    *result = 1;
    return TRUE;
}

void PartList::OnLButtonDown(UINT flags, CPoint point)
{
    m_inMouseClick = true;
    MCtrlReport::OnLButtonDown(flags, point);
    // Cleared before SortList is called, because sorting waits while the flag is set. A click that
    // changed a value in the sort column thus moves its row only after the base class has finished
    // with it.
    m_inMouseClick = false;
    m_controller->SortList(this);
}

// A right click on a row shows the selection's menu, as a right click on a part in the view
// does; an unchecked row is checked first, so that the commands work on what was pointed at.
// It leaves the highlight as it is.
void PartList::OnRButtonDown(UINT, CPoint point)
{
    int row = -1, column = -1;
    RECT cell{};
    if (!HitTestEx(point, row, column, cell) || row < 0)
        return;
    // A row that is already checked is left alone, so the menu then works on the whole existing
    // selection.
    if (const PartListController::Row* r = RowAt(row); r && !r->source->IsSelected(r->item))
        if (m_controller->SetRowSelectedByCheck(row, true))
            DocumentHooks::GetCommandHost().RefreshAllViewOverlays();
    DocumentHooks::GetCommandHost().ShowSelectionContextMenu(m_hWnd, point.x, point.y);
}

// Without a device context the text counts as fitting, so no tip appears for it. The comparison is
// strict: a text 100 pixels wide does not fit a column of 100.
bool PartList::TextFitsWidth(const wchar_t* text, int width) const
{
    const HDC dc = ::GetDC(m_hWnd);
    if (!dc)
        return true;
    const CFont* font = GetFont();
    // A fresh device context has the system font selected; the list's own font is needed for a
    // true width, and the old one goes back before the release.
    const HGDIOBJ old = font ? ::SelectObject(dc, font->m_hObject) : nullptr;
    SIZE size{};
    ::GetTextExtentPoint32W(dc, text, int(std::wcslen(text)), &size);
    if (old)
        ::SelectObject(dc, old);
    ::ReleaseDC(m_hWnd, dc);
    return size.cx < width;
}

// Tells how far a column sticks out of the visible area: negative on the left, positive on the
// right, 0 when it lies inside or the header cannot be asked.
int PartList::ColumnScrollOffset(int headerIndex) const
{
    RECT item{};
    const HWND header = reinterpret_cast<HWND>(SendMessage(LVM_GETHEADER));
    if (!header || !::SendMessageW(header, HDM_GETITEMRECT, WPARAM(headerIndex), reinterpret_cast<LPARAM>(&item)))
        return 0;
    CRect client;
    GetClientRect(&client);
    const int scroll = ::GetScrollPos(m_hWnd, SB_HORZ);
    // Header positions ignore scrolling. A column from 50 to 150 with the list scrolled by 80
    // starts at -30, and -30 is returned.
    const int left = item.left - scroll, right = item.right - scroll;
    if (client.Width() < item.right - item.left || left < 0)
        return item.left - scroll;
    // In a client area 300 wide, a column ending at 350 returns 50.
    if (right > client.right)
        return right - client.right;
    return 0;
}

// Keeps one tool tip in step with the cell under the pointer. The tip shows a text cell's whole
// text when the column cuts it off or is partly scrolled out of view.
void PartList::OnMouseMove(UINT flags, CPoint point)
{
    MCtrlReport::OnMouseMove(flags, point);
    if (!m_cellTip.m_hWnd)
        return;
    int row = -1, column = -1;
    RECT cell{};
    std::wstring text;
    if (!HitTestEx(point, row, column, cell)) {
        m_cellTip.Pop();
        // With no cell hit, -1 is remembered, so coming back to the same cell counts as entering a
        // new one.
        row = column = -1;
    } else {
        // Moving to another cell closes the open tip, which would otherwise go on showing the text
        // of the old one.
        if (row != m_tipRow || column != m_tipColumn)
            m_cellTip.Pop();
        const MCtrlReportColumn* descriptor = column < GetColumnDescriptorCount() ? GetColumn(column) : nullptr;
        if (descriptor && descriptor->GET_TYPE() == MCtrlReportColumn::TEXT && !descriptor->IsFlagEnabled()) {
            const std::wstring whole = CellText(GET_CELL(row, column));
            if (!TextFitsWidth(whole.c_str(), GetColumnWidth(column)) || ColumnScrollOffset(column) != 0)
                text = whole;
        }
    }
    if (row != m_tipRow || column != m_tipColumn) {
        m_tipRow = row;
        m_tipColumn = column;
        // The list is added as a tool once. If that fails, the next change of cell tries again.
        if (!m_tipRegistered)
            m_tipRegistered = m_cellTip.AddTool(this, L"") != FALSE;
    }
    // Where nothing is cut off the text is empty, and Windows shows no tip for an empty text.
    m_tipText = text;
    m_cellTip.UpdateTipText(m_tipText.c_str(), this);
}
