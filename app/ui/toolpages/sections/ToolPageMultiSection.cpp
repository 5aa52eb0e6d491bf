/*
 * Keeps the multi-section list, slider and buttons in step with the active data set's section
 * planes. Input arrives in WindowProc: list clicks pass RefuseClick and OnCellClicked, choices
 * return as kCellChanged into ApplyCell, and slider and arrow keys move the active plane. A change
 * goes into SectionData, then the touched contours are dropped and the views redrawn, for moves
 * through AfterMove. In the other direction, scene notifications and OnUpdateCmdUI copy the data
 * into the controls with RefreshSectionList and SyncSectionPositions. ActiveSection names the
 * plane that slider, steps and picked points act on; -1 means none.
 */
#include "ui/toolpages/sections/ToolPageMultiSection.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cwchar>

#include "document/DocumentHooks.h"
#include "model/scene/core/Application.h"
#include "model/scene/core/IMouseManager.h"
#include "model/scene/core/IPreferences.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/operations/commands/SectionExport.h"
#include "model/scene/database/SectionData.h"
#include "model/scene/items/ItemInterfaces.h"
#include "platform/mfc/CommonDialogs.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/controls/CommCtrl.h"
#include "platform/win/controls/Controls.h"
#include "platform/win/window/Input.h"
#include "ui/mouse/MouseManager.h"
#include "ui/mouse/construct/ConstructServices.h"
#include "ui/tooldialogs/DialogHelpers.h"
#include "ui/toolpages/sections/SectionPageState.h"
#include "ui/view/CorvanView.h"

namespace {


std::wstring Fixed4(double value)
{
    wchar_t text[64];
    std::swprintf(text, 64, L"%.4f", value);
    return text;
}

// The direction choice of a normal: 0, 1, 2 for the axes (within 0.00001), else 3.
int DirectionOf(const MMPoint3d<double>& n)
{
    // A reversed axis such as (0, 0, -1) matches none of the three and gives 3, like a tilted
    // normal.
    const double axes[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int a = 0; a < 3; ++a)
        if (std::fabs(n.x - axes[a][0]) <= 1e-5 && std::fabs(n.y - axes[a][1]) <= 1e-5 &&
            std::fabs(n.z - axes[a][2]) <= 1e-5)
            return a;
    return 3;
}

// The section colours' preferences, one per row of the list.
const wchar_t* const kColourPreferences[5] = {L"section1", L"section2", L"section3", L"section4", L"section5"};

// Sized by SectionData::COUNT and not by the rows of the list, because ApplyCell indexes it with
// ActiveSection, which is checked against COUNT there.
const wchar_t* const kStepPreferences[CorvanCore::SectionData::COUNT] = {L"step0", L"step1", L"step2",
                                                                         L"step3", L"step4", L"step5"};

} // namespace

CToolPageMultiSection::CToolPageMultiSection() : CDockToolPage(kToolSheetId, kTemplate) {}

CToolPageMultiSection::~CToolPageMultiSection()
{
    // Stopped before anything is taken down, so that no notification reaches OnNotify while the
    // list goes.
    m_notifications.Stop();
    // The list's rows go with its window; a page deleted while shown would leave both behind
    // its members otherwise.
    if (m_list.m_hWnd)
        m_list.DestroyWindow();
}

// Asked anew for each use, since another data set can become active between two messages.
CorvanCore::SectionData* CToolPageMultiSection::Data() const { return SectionPage::ActiveSectionData(); }

// The base call comes first because the controls have to exist before they can be fetched or
// subclassed. Notifications start after the list is filled, as OnNotify reads its cells.
BOOL CToolPageMultiSection::OnInitDialog()
{
    CDockToolPage::OnInitDialog();
    const HINSTANCE module = AfxGetResourceHandle();
    m_exportMenu.CREATE(module, kExportMenu, this);
    m_exportMenu.AddToolBar(module, L"TOOLBAR::MAIN_VIEW", L"TOOLBAR_SMALL::MAIN_VIEW", nullptr, 16, 16);
    if (CWnd* slider = GetDlgItem(int(kSlider))) {
        // 0 to 100 is the scale PositionOfSlider and SyncSlider work with; another range here
        // would misplace the planes.
        slider->SendMessage(TBM_SETRANGE, TRUE, MAKELPARAM(0, 100));
        slider->SendMessage(TBM_SETLINESIZE, 0, 1);
        slider->SendMessage(TBM_SETPAGESIZE, 0, 10);
        slider->SendMessage(TBM_SETTICFREQ, 25, 0);
    }
    m_list.SubclassDlgItem(kList, this);
    m_list.InitSectionList();
    // The rows are created with the box ticked. It is cleared here because RefreshSectionList does
    // nothing without a data set, and the planes would then look switched on.
    for (int r = 0; r < m_list.GetItemCount(); ++r)
        m_list.GET_CELL(r, EnableColumn)->SetFlag(false);
    RefreshSectionList();
    m_notifications.Start();
    JoinSectionMode();
    return TRUE;
}

BOOL CToolPageMultiSection::OnSetActive()
{
    if (CorvanCore::SectionData* data = Data()) {
        bool any = false;
        for (int r = 0; r < kRows; ++r)
            any = any || data->sections[r].Enable;
        // With none of the listed planes on there is no contour that SectionsOnly could show, so
        // it is taken back before the page appears.
        if (!any) {
            data->SectionsOnly = false;
            // The page posts this notification wherever it writes SectionsOnly; new code that
            // changes the flag has to do the same.
            CorvanCore::PostDocumentNotification(31, nullptr);
        }
    }
    return CDockToolPage::OnSetActive();
}

// A missing cell or an unreadable text gives 0.0, so callers that must tell an empty cell from a
// zero test the length of its text themselves.
double CToolPageMultiSection::CellNumber(int row, int column)
{
    const MCtrlReportCell* cell = m_list.GET_CELL(row, column);
    // A text that is not wholly a finite number ("nan", "12abc") counts as no number.
    double value = 0.0;
    return cell && WideStringToDouble(cell->GetText().C_STR(), value) ? value : 0.0;
}

// Renews the ranges but leaves Position alone, which may lie outside until SyncSectionPositions
// brings it in. Without a visible sliceable item the old ranges stay.
void CToolPageMultiSection::RecomputeSectionRanges()
{
    CorvanCore::DataSet* set = SectionPage::ActiveDataSet();
    CorvanCore::SectionData* data = Data();
    if (set && data)
        SectionPage::ComputeRanges(*data, SectionPage::SliceableBox(*set));
}

// Copies the section data into the cells and changes none of it directly. The row selection at the
// end can, because selecting a row activates it.
void CToolPageMultiSection::RefreshSectionList()
{
    CorvanCore::SectionData* data = Data();
    if (!data || !m_list.m_hWnd)
        return;
    // The view turn and the menu button are not offered on this page.
    for (UINT id : {kLookAlongButton, kExportButton})
        if (CWnd* button = GetDlgItem(int(id)))
            button->ShowWindow(SW_HIDE);
    const int32_t units = SectionPage::UserUnits();
    for (int r = 0; r < kRows && r < m_list.GetItemCount(); ++r) {
        const CorvanCore::SectionParameters& s = data->sections[r];
        m_list.GET_CELL(r, EnableColumn)->SetFlag(s.Enable);
        m_list.GET_CELL(r, DirectionColumn)->SetImage(DirectionOf(s.NormalVector));
        // The flags become choices 0 to 2, shown as pictures 4 to 6. FlipFront counts only when
        // the front is hidden.
        const int clip = s.HideFront ? (s.FlipFront ? 2 : 1) : 0;
        m_list.GET_CELL(r, ClipColumn)->SetImage(4 + clip);
        // The mask keeps the three colour bytes and drops the top one.
        m_list.GET_CELL(r, ColourColumn)->SetBackgroundColor(ColorToColorref(s.Color) & 0xFFFFFFu);
        // A text that already stands for the same number is left as it was typed. The length is
        // tested as well because an empty cell reads as 0 and would stay empty for a Step of 0.
        if (std::fabs(CellNumber(r, StepColumn) - double(s.Step) / units) > 1e-5 ||
            m_list.GET_CELL(r, StepColumn)->GetText().LEN() == 0)
            m_list.GET_CELL(r, StepColumn)->SetText(Fixed4(double(s.Step) / units).c_str());
        if (std::fabs(CellNumber(r, PositionColumn) - double(s.Position) / units) > 1e-5)
            m_list.GET_CELL(r, PositionColumn)->SetText(Fixed4(double(s.Position) / units).c_str());
    }
    // Follows an ActiveSection changed elsewhere. Selecting the row comes back as LVN_ITEMCHANGED
    // and runs ActivateRow, which sets the same ActiveSection, so the next refresh finds nothing
    // to do. Without a selected row none is forced.
    const int selected = m_list.GetSelectedRow();
    if (selected >= 0 && selected != data->ActiveSection && data->ActiveSection >= 0 && data->ActiveSection < kRows)
        m_list.SelectRow(data->ActiveSection);
    m_list.Invalidate(FALSE);
}

void CToolPageMultiSection::SyncSectionPositions()
{
    CorvanCore::SectionData* data = Data();
    if (!data || data->ActiveSection < 0)
        return;
    const int32_t units = SectionPage::UserUnits();
    for (int r = 0; r < kRows; ++r) {
        CorvanCore::SectionParameters& s = data->sections[r];
        // This also changes the data: the Position of each listed plane is brought into its range,
        // not just that of the active one.
        const std::optional<int> slider = SectionPage::SyncSlider(s);
        // An empty range has no slider value, so slider and text of that plane stay as they are.
        if (!slider)
            continue;
        // The rows share one slider, which shows the active plane. TBM_SETPOS sends no WM_HSCROLL,
        // so this does not come back as a move by the user.
        if (r == data->ActiveSection)
            if (CWnd* control = GetDlgItem(int(kSlider)))
                control->SendMessage(TBM_SETPOS, TRUE, *slider);
        // Both sides are compared in single precision, so differences that appear only in the last
        // digits of a double do not rewrite the text.
        const float shown = float(double(s.Position) / units);
        if (std::fabs(shown - float(CellNumber(r, PositionColumn))) >= 1.1920929e-7f && r < m_list.GetItemCount())
            m_list.GET_CELL(r, PositionColumn)->SetText(Fixed4(double(s.Position) / units).c_str());
    }
}

// Finishes a change of the active plane's Position. The order counts: the range first, then
// Position brought into it, then contours and views, so that the picture is drawn from the final
// value. Pass false when the range is current already. An ActiveSection of -1 gives an empty span
// and drops no contour.
void CToolPageMultiSection::AfterMove(bool recompute)
{
    if (recompute)
        RecomputeSectionRanges();
    SyncSectionPositions();
    if (CorvanCore::SectionData* data = Data())
        SectionPage::InvalidateContours(data->ActiveSection, data->ActiveSection + 1);
    CorvanCore::RedrawAllViews();
}

// Uses the range as last computed. A step that would leave it changes nothing, and then neither
// contours nor views are renewed.
void CToolPageMultiSection::StepSectionBackward()
{
    CorvanCore::SectionData* data = Data();
    if (data && data->ActiveSection >= 0 && data->ActiveSection < CorvanCore::SectionData::COUNT &&
        SectionPage::Step(data->sections[data->ActiveSection], -1))
        AfterMove(false);
}

void CToolPageMultiSection::StepSectionForward()
{
    CorvanCore::SectionData* data = Data();
    if (data && data->ActiveSection >= 0 && data->ActiveSection < CorvanCore::SectionData::COUNT &&
        SectionPage::Step(data->sections[data->ActiveSection], +1))
        AfterMove(false);
}

void CToolPageMultiSection::SetSectionThroughPoint(float x, float y, float z)
{
    CorvanCore::SectionData* data = Data();
    if (!data || data->ActiveSection < 0 || data->ActiveSection >= CorvanCore::SectionData::COUNT)
        return;
    // The point may lie outside the scene's box. AfterMove recomputes the range, as the normal may
    // have just changed, and moves the plane to the nearer end in that case.
    SectionPage::ThroughPoint(data->sections[data->ActiveSection], x, y, z);
    AfterMove(true);
}

void CToolPageMultiSection::SwitchOffAllSections()
{
    CorvanCore::SectionData* data = Data();
    if (!data)
        return;
    // From here on slider, arrow keys and picked points find no active plane and do nothing until
    // a row is activated again.
    data->ActiveSection = -1;
    for (int r = 0; r < kRows; ++r)
        data->sections[r].Enable = false;
    // Covers all sections of the data and not just the listed ones. The ticks in the list follow
    // with the next RefreshSectionList.
    SectionPage::InvalidateContours(0, CorvanCore::SectionData::COUNT);
    data->SectionsOnly = false;
    CorvanCore::PostDocumentNotification(31, nullptr);
    CorvanCore::RedrawAllViews();
}

// Makes a row's plane the one that slider, steps and picked points act on, and applies the numbers
// standing in its cells. It runs for a new selection, for a click on a check box or colour, and
// when ApplyCell passes activity on to another plane.
void CToolPageMultiSection::ActivateRow(int row, int column)
{
    CorvanCore::SectionData* data = Data();
    if (!data || row < 0 || row >= kRows)
        return;
    data->ActiveSection = row;
    // Choosing a colour is part of the activation because a click on the colour cell ends up here.
    // Cancelling keeps the colour and the activation goes on.
    if (column == ColourColumn) {
        CColorDialog dialog(ColorToColorref(data->sections[row].Color) & 0xFFFFFFu, CC_FULLOPEN, this);
        if (dialog.DoModal() == IDOK)
            SetRowColour(row, dialog.GetColor());
    }
    // What was typed into the row and not applied yet counts from now on, in the range of
    // what is selected now.
    RecomputeSectionRanges();
    CorvanCore::SectionParameters& s = data->sections[row];
    const int32_t units = SectionPage::UserUnits();
    if (m_list.GET_CELL(row, PositionColumn) && m_list.GET_CELL(row, PositionColumn)->GetText().LEN() > 0) {
        // With 1000 units, 12.3456 becomes 12345 and is written back as 12.3450. Here the value is
        // held to 32 bits; SyncSectionPositions below brings it into the range.
        const double position = std::trunc(CellNumber(row, PositionColumn) * units);
        s.Position = int32_t(std::clamp(position, double(INT32_MIN), double(INT32_MAX)));
        m_list.GET_CELL(row, PositionColumn)->SetText(Fixed4(double(s.Position) / units).c_str());
    }
    if (m_list.GET_CELL(row, StepColumn) && m_list.GET_CELL(row, StepColumn)->GetText().LEN() > 0) {
        // Rounded half away from zero, as lengths typed in a unit become internal lengths.
        const double step = std::round(CellNumber(row, StepColumn) * units);
        s.Step = int32_t(std::clamp(step, double(INT32_MIN), double(INT32_MAX)));
        // The step is also kept in the preferences, under a key of its own for each section.
        if (CorvanCore::IPreferences* preferences = CorvanCore::IPreferences::GetInstance())
            preferences->SetValue(L"View/Section", kStepPreferences[row], s.Step);
        m_list.GET_CELL(row, StepColumn)->SetText(Fixed4(double(s.Step) / units).c_str());
    }
    SectionPage::InvalidateContours(row, row + 1);
    SyncSectionPositions();
    CorvanCore::RedrawAllViews();
}

void CToolPageMultiSection::OnCellClicked(int row, int column)
{
    // Just the check box and the colour act on a click here. Direction and clip changes arrive as
    // kCellChanged instead.
    if (row < 0 || row >= kRows || (column != EnableColumn && column != ColourColumn))
        return;
    if (m_list.GetSelectedRow() != row) {
        // While this flag is up, the notifications caused by SelectRow are not taken for clicks.
        // The row is still activated through LVN_ITEMCHANGED.
        m_activating = true;
        m_list.SelectRow(row);
        m_activating = false;
    }
    // The list has turned the check already: the enable rule follows it.
    ActivateRow(row, column);
    // Has to follow ActivateRow: unticking a plane passes activity to another one that is on, and
    // activating this row afterwards would take it back.
    if (column == EnableColumn)
        ApplyCell(row, EnableColumn);
}

// True makes WindowProc refuse the change the list announces. That is wanted for a click that hits
// a picture's cell but misses the picture, so that clicking beside a check box selects the row
// without turning the check. The clip picture is served right here.
bool CToolPageMultiSection::RefuseClick(const NMLISTVIEW& change)
{
    if (m_activating || change.uOldState != 0 || change.iItem < 0 || change.iItem >= kRows)
        return false;
    // The list's own clicks tell where they were; the list-view's selection changes do not.
    POINT point = change.ptAction;
    if (point.x == 0 && point.y == 0) {
        ::GetCursorPos(&point);
        m_list.ScreenToClient(&point);
    }
    LVHITTESTINFO hit{};
    hit.pt = point;
    m_list.SubItemHitTest(&hit);
    const int row = change.iItem, column = hit.iSubItem;
    // The two number columns and clicks outside the row are let through unexamined.
    if (hit.iItem != row || column < EnableColumn || column > ColourColumn)
        return false;
    // A refused change selects nothing, so the row is selected here first. The clip choice below
    // needs it too, because ApplyCell writes that one to the active plane.
    if (m_list.GetSelectedRow() != row) {
        m_activating = true;
        m_list.SelectRow(row);
        m_activating = false;
    }
    CRect cell;
    if (!m_list.GetSubItemRect(row, column, LVIR_BOUNDS, cell))
        return false;
    const int w = cell.Width(), h = cell.Height();
    CRect picture;
    switch (column) {
    case EnableColumn:
        // The square to hit is centred and then moved by 3 up and to the left: a cell 45 wide and
        // 20 high at (100, 40) gives a 16 by 16 square from (111, 39).
        picture = CRect(CPoint(cell.left + (w - 16) / 2 - 3, cell.top + (h - 16) / 2 - 3), CSize(16, 16));
        break;
    case DirectionColumn:
        picture = CRect(CPoint(cell.left + (w - 24) / 2 + 4, cell.top + (h - 16) / 2 + 4), CSize(16, 16));
        break;
    case ColourColumn: picture = CRect(CPoint(cell.left + (w - 16) / 2, cell.top + (h - 16) / 2), CSize(16, 16)); break;
    default: {
        // The clip picture and its menu arrow, centred as one group.
        const int left = cell.left + (w - 23) / 2;
        // 15 for the picture and 8 for the arrow make the 23 that are centred. In a cell 40 wide
        // the picture covers 8 to 22 and the arrow 23 to 30, over the cell's full height.
        const CRect clip(left, cell.top, left + 15, cell.bottom), arrow(left + 15, cell.top, left + 23, cell.bottom);
        if (clip.PtInRect(point)) {
            CMultiListCtrl::Cell current;
            m_list.GetCell(row, ClipColumn, current);
            // Each click goes one further, 0 to 1 to 2 and back to 0; a 3 or 4 left from the menu
            // starts again at 0. SetCellChoice has the page apply it before this returns.
            m_list.SetCellChoice(ClipColumn, row, current.choice >= 0 && current.choice < 2 ? current.choice + 1 : 0);
            return false;
        }
        return !arrow.PtInRect(point);
    }
    }
    return !picture.PtInRect(point);
}

void CToolPageMultiSection::SetRowColour(int row, COLORREF colour)
{
    CorvanCore::SectionData* data = Data();
    if (!data || row < 0 || row >= kRows)
        return;
    MColor& c = data->sections[row].Color;
    // A COLORREF carries no alpha, so the section keeps its own. The byte channels become
    // fractions, 255 being 1.0.
    c = MColor(GetRValue(colour) / 255.0f, GetGValue(colour) / 255.0f, GetBValue(colour) / 255.0f, c.alpha);
    if (CorvanCore::IPreferences* preferences = CorvanCore::IPreferences::GetInstance())
        preferences->SetValue(L"Visualisation/Colors/Other", kColourPreferences[row % 5], c);
    if (MCtrlReportCell* cell = m_list.GET_CELL(row, ColourColumn))
        cell->SetBackgroundColor(colour & 0xFFFFFFu);
    SectionPage::InvalidateContours(row, row + 1);
    CorvanCore::RedrawAllViews();
}

void CToolPageMultiSection::ToggleSolidSections()
{
    CorvanCore::SectionData* data = Data();
    if (!data)
        return;
    // Solid sections need every part's mesh; declining the load leaves them off.
    if (!data->SolidSections && !DocumentHooks::GetPartMemoryStates().EnsureActivePartsInMemory(false, 0, true))
        return;
    data->SolidSections = !data->SolidSections;
    // No redraw here: ApplyCell repaints the views after this choice.
    SectionPage::InvalidateContours(0, kRows);
}

// Carries one changed cell over into the data. Enable, direction and colour act on the row given;
// clip, position and step act on ActiveSection, so the row has to be active before those three are
// applied.
void CToolPageMultiSection::ApplyCell(int row, int column)
{
    CorvanCore::SectionData* data = Data();
    if (!data || row < 0 || row >= kRows)
        return;
    CorvanCore::SectionParameters& s = data->sections[row];
    CMultiListCtrl::Cell cell;
    m_list.GetCell(row, column, cell);
    const int32_t units = SectionPage::UserUnits();
    switch (column) {
    case EnableColumn: {
        RecomputeSectionRanges();
        const bool on = m_list.GET_CELL(row, EnableColumn)->GetFlag();
        // The list has turned the check itself, so the cell holds the wanted state and the data
        // the old one. Equal values mean nothing to rebuild.
        if (on != s.Enable) {
            s.Enable = on;
            SectionPage::InvalidateContours(row, row + 1);
            CorvanCore::RedrawAllViews();
        }
        // The plane just switched off hands activity to the first one still on; if there is none,
        // this row stays active. ActivateRow is called besides SelectRow because selecting an
        // already selected row sends no notification.
        if (!on)
            for (int r = 0; r < kRows; ++r)
                if (data->sections[r].Enable) {
                    m_list.SelectRow(r);
                    ActivateRow(r);
                    break;
                }
        break;
    }
    case DirectionColumn:
        if (cell.choice >= 0 && cell.choice <= 2) {
            // The normal is written before the ranges are computed, since they are measured along
            // it.
            s.NormalVector = {cell.choice == 0 ? 1.0 : 0.0, cell.choice == 1 ? 1.0 : 0.0, cell.choice == 2 ? 1.0 : 0.0};
            RecomputeSectionRanges();
            SectionPage::InvalidateContours(row, row + 1);
            CorvanCore::RedrawAllViews();
            m_list.GET_CELL(row, DirectionColumn)->SetImage(cell.choice);
            m_list.SelectRow(row);
        }
        break;
    case ClipColumn: {
        if (data->ActiveSection < 0 || data->ActiveSection >= CorvanCore::SectionData::COUNT)
            break;
        CorvanCore::SectionParameters& active = data->sections[data->ActiveSection];
        if (cell.choice >= 0 && cell.choice <= 2) {
            // Choice 0 clears both flags, 1 hides the front, and 2 hides and flips it.
            active.HideFront = cell.choice >= 1;
            active.FlipFront = cell.choice == 2;
        } else if (cell.choice == 3) {
            ToggleSolidSections();
        } else if (cell.choice == 4) {
            data->SectionsOnly = !data->SectionsOnly;
            CorvanCore::PostDocumentNotification(31, nullptr);
        }
        // Choices 3 and 4 share picture 7, which stays until RefreshSectionList puts back the one
        // that belongs to the plane's flags.
        m_list.GET_CELL(row, ClipColumn)->SetImage(cell.choice <= 2 ? 4 + cell.choice : 7);
        if (cell.choice <= 3) {
            // The message object lives for this block and so covers the redraw.
            DocumentHooks::ScopedStatusMessage status(35996);
            CorvanCore::RedrawAllViews();
        }
        m_list.SelectRow(row);
        break;
    }
    case ColourColumn:
        // The colour travels as a COLORREF in the choice. An unchanged one is not written again,
        // which spares the preference, the contours and a redraw.
        if (COLORREF(cell.choice) != (ColorToColorref(s.Color) & 0xFFFFFFu))
            SetRowColour(row, COLORREF(cell.choice));
        break;
    case PositionColumn:
        if (data->ActiveSection >= 0 && data->ActiveSection < CorvanCore::SectionData::COUNT) {
            // The range follows the selection, which may have changed since the last move.
            RecomputeSectionRanges();
            CorvanCore::SectionParameters& active = data->sections[data->ActiveSection];
            const double value = std::trunc(CellNumber(row, PositionColumn) * units);
            // With 1000 units and a range up to 10000, a typed 12.5 gives 12500 and is held at
            // 10000. AfterMove then puts 10.0000 into the active row's cell.
            active.Position = int32_t(std::clamp(value, double(active.SliderMin), double(active.SliderMax)));
            AfterMove(false);
        }
        break;
    case StepColumn:
        if (data->ActiveSection >= 0 && data->ActiveSection < CorvanCore::SectionData::COUNT) {
            const double value = std::trunc(CellNumber(row, StepColumn) * units);
            const int32_t step = int32_t(std::clamp(value, double(INT32_MIN), double(INT32_MAX)));
            // A new step moves no plane, so neither contours nor views are renewed.
            data->sections[data->ActiveSection].Step = step;
            if (CorvanCore::IPreferences* preferences = CorvanCore::IPreferences::GetInstance())
                preferences->SetValue(L"View/Section", kStepPreferences[data->ActiveSection], step);
        }
        break;
    default:
        break;
    }
}

BOOL CToolPageMultiSection::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    // MFC also calls this with a handler-info pointer just to ask whether a command has a handler;
    // the export must not start then.
    if (nCode == CN_COMMAND && !pHandlerInfo && (nID == kExportIges || nID == kExportDxf)) {
        if (nID == kExportIges)
            CorvanCore::SectionExport::ExportSectionToIges();
        else
            CorvanCore::SectionExport::ExportSectionToDxf();
        return TRUE;
    }
    return CDockToolPage::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

// The three values are not used: the positions are read again from the section data.
void CToolPageMultiSection::OnSectionPlaneChanged(double, double, double) { SyncSectionPositions(); }

void CToolPageMultiSection::OnSectionUpdateRequest() { SyncSectionPositions(); }

// Called again and again while the page is shown, so it has to be harmless to repeat. A hidden
// page or a missing data set ends it at once.
void CToolPageMultiSection::OnUpdateCmdUI()
{
    CorvanCore::SectionData* data = m_hWnd && IsWindowVisible() ? Data() : nullptr;
    if (!data)
        return;
    JoinSectionMode();
    CheckDlgButton(int(kSectionsOnlyBox), data->SectionsOnly ? BST_CHECKED : BST_UNCHECKED);
    const bool parts = CorvanCore::Database::CountActiveParts(false) > 0;
    for (UINT id : {kList, kSlider, kPlacementButton, kLookAlongButton, kExportButton})
        if (CWnd* control = GetDlgItem(int(id)))
            control->EnableWindow(parts);
    RefreshSectionList();
    // A value being typed in a cell's editor is not overwritten under the user's hands.
    wchar_t focusClass[16] = {};
    if (HWND focus = ::GetFocus(); !focus || !::GetClassNameW(focus, focusClass, 16) || std::wcscmp(focusClass, L"Edit") != 0)
        SyncSectionPositions();
}

// The mode may not exist yet when the dialog is set up, so OnUpdateCmdUI calls this repeatedly.
// The listener test keeps the page from being added twice.
void CToolPageMultiSection::JoinSectionMode()
{
    MMouseManager* mouse = MMouseManager::GetInstance();
    auto* mode = mouse ? dynamic_cast<MMouseSection*>(mouse->FindMode(MouseModeIndex::Section)) : nullptr;
    if (mode && !mode->HasListener(this))
        mode->AddListener(this);
}

void CToolPageMultiSection::TakeDefinedPlane(const MMouseSection::Notification& defined)
{
    // The triangle picks of the perpendicular view define no plane: the mode's normal is
    // an older one then.
    if (defined.code != MMouseSection::DEFINITION_TAKEN || !defined.mode || !defined.sectionData ||
        defined.mode->GetSubMode() == SectionSubMode::Triangle)
        return;
    CorvanCore::SectionData& data = *defined.sectionData;
    const MMPoint3d<double>& normal = defined.mode->GetNormal();
    // Collinear points leave the mode a zero normal, which would cut nothing and place no
    // point: the section stays as it is.
    if (data.ActiveSection < 0 || data.ActiveSection >= CorvanCore::SectionData::COUNT ||
        (normal.x == 0 && normal.y == 0 && normal.z == 0))
        return;
    // The normal has to be in place before the point is passed on, because the position is
    // measured along it.
    data.sections[data.ActiveSection].NormalVector = normal;
    SectionPage::InvalidateContours(data.ActiveSection, data.ActiveSection + 1);
    const MMPoint3d<double>& point = defined.mode->GetOrigin();
    // The hook may be unset; the plane then turns but keeps its Position.
    if (const auto& place = ConstructServices::GetServices().sectionPagesPoint)
        place(float(point.x), float(point.y), float(point.z));
}

void CToolPageMultiSection::LookAlongActiveNormal()
{
    auto* frame = dynamic_cast<CFrameWnd*>(AfxGetMainWnd());
    auto* view = frame ? dynamic_cast<CCorvanView*>(frame->GetActiveView()) : nullptr;
    if (!view)
        return;
    // The view does the turning. It gets the focus afterwards, so that the keyboard works on it
    // and no longer on the page's button.
    view->LookAtSectionPlane();
    if (view->m_hWnd)
        view->SetFocus();
}

// Takes two kinds of message: a plane defined with the mouse, which ends here, and changes of the
// scene, which renew ranges and controls.
void CToolPageMultiSection::OnNotify(INotification* notification)
{
    if (auto* defined = dynamic_cast<MMouseSection::Notification*>(notification)) {
        // A page left joined while hidden does not turn sections another tool's plane meets.
        if (m_hWnd && IsWindowVisible())
            TakeDefinedPlane(*defined);
        return;
    }
    // Another active data set counts as a scene change, and so do the older notifications with one
    // of the codes listed below.
    bool scene = dynamic_cast<CorvanCore::Notifications::DataSetActivated*>(notification) != nullptr;
    if (auto* coded = dynamic_cast<CorvanCore::Notifications::Old::Notification*>(notification))
        for (int32_t code : {1, 2, 5, 7, 8, 9, 10, 32, 33})
            scene = scene || coded->GetCode() == code;
    if (!scene || !m_hWnd)
        return;
    // The ranges come first because the refresh and the update after it bring positions into them;
    // with old ranges a plane could be moved to a wrong end.
    RecomputeSectionRanges();
    RefreshSectionList();
    OnUpdateCmdUI();
    CorvanCore::RedrawAllViews();
}

LRESULT CToolPageMultiSection::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case CMultiListCtrl::kCellChanged:
        ApplyCell(int(wParam), int(lParam));
        return 0;
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header && header->idFrom == kList && header->code == LVN_KEYDOWN) {
            const auto* key = reinterpret_cast<const NMLVKEYDOWN*>(lParam);
            if (key->wVKey == VK_RIGHT)
                StepSectionForward();
            else if (key->wVKey == VK_LEFT)
                StepSectionBackward();
            // Answered here without the base class. Keys other than the two arrows are left to the
            // list-view's own handling.
            return 0;
        }
        // The value returned from this procedure reaches the list directly, and TRUE refuses the
        // change.
        if (header && header->idFrom == kList && header->code == LVN_ITEMCHANGING)
            return RefuseClick(*reinterpret_cast<const NMLISTVIEW*>(lParam)) ? TRUE : FALSE;
        if (header && header->idFrom == kList && header->code == LVN_ITEMCHANGED) {
            const auto* change = reinterpret_cast<const NMLISTVIEW*>(lParam);
            // A cell click is told apart by the image flag and an old state of 0, a new selection
            // by its state bits. While m_activating is up, only the selection counts, so a row
            // chosen by the page is not taken for clicked.
            if ((change->uChanged & LVIF_IMAGE) && change->uOldState == 0 && !m_activating)
                OnCellClicked(change->iItem, change->iSubItem);
            else if ((change->uNewState & LVIS_SELECTED) && !(change->uOldState & LVIS_SELECTED))
                ActivateRow(change->iItem);
        }
        break;
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == kSectionsOnlyBox && HIWORD(wParam) == BN_CLICKED) {
            if (CorvanCore::SectionData* data = Data()) {
                data->SectionsOnly = IsDlgButtonChecked(int(kSectionsOnlyBox)) == BST_CHECKED;
                CorvanCore::PostDocumentNotification(31, nullptr);
                CorvanCore::RedrawAllViews();
            }
            return 0;
        }
        if (LOWORD(wParam) == kExportButton && HIWORD(wParam) == BN_CLICKED) {
            if (CWnd* button = GetDlgItem(int(kExportButton))) {
                CRect rect;
                // The menu opens at the button's lower left corner in screen coordinates, and its
                // commands come back through OnCmdMsg.
                button->GetWindowRect(&rect);
                m_exportMenu.TrackPopupMenu(0, TPM_LEFTALIGN | TPM_LEFTBUTTON, rect.left, rect.bottom, this);
            }
            return 0;
        }
        if (LOWORD(wParam) == kPlacementButton && HIWORD(wParam) == BN_CLICKED) {
            SectionPage::ToggleMarkSectionMode();
            return 0;
        }
        if (LOWORD(wParam) == kLookAlongButton && HIWORD(wParam) == BN_CLICKED) {
            LookAlongActiveNormal();
            return 0;
        }
        break;
    case WM_HSCROLL:
        // The handle in lParam tells the page's slider from other scroll sources. The scroll code
        // is not looked at: the position is read from the control, so dragging, keys and clicks on
        // the track work alike.
        if (CWnd* slider = GetDlgItem(int(kSlider)); slider && reinterpret_cast<HWND>(lParam) == slider->m_hWnd) {
            CorvanCore::SectionData* data = Data();
            if (data && data->ActiveSection >= 0 && data->ActiveSection < CorvanCore::SectionData::COUNT) {
                RecomputeSectionRanges(); // the selection's range, which may have changed
                CorvanCore::SectionParameters& s = data->sections[data->ActiveSection];
                // In a narrow range the knob snaps: with 0 to 10, slider 33 gives 3, and AfterMove
                // sets the slider to 30.
                s.Position = SectionPage::PositionOfSlider(s, int(slider->SendMessage(TBM_GETPOS, 0, 0)));
                AfterMove(false);
            }
            return 0;
        }
        break;
    case WM_DESTROY:
        // The window can go before the page object does; a later notification would find its
        // controls gone.
        m_notifications.Stop();
        break;
    default:
        break;
    }
    return CDockToolPage::WindowProc(message, wParam, lParam);
}
