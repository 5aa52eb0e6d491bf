/*
 * Runs the window that edits the drilling points and ties it to the frame, the mouse mode and the
 * view overlay. The list in m_data is the master copy: edits, deletions, loads and indicated
 * circles change it first, and Refill then rebuilds the rows from it. Rows are matched back to
 * points through the number in their label cell, so their order on screen does not matter.
 * InstallIgesPoints must run before the frame can make the window or the views can draw its
 * points. Circles arrive through a callback that ToggleIndication hands to the mouse mode and the
 * destructor takes back.
 */
#include "tooling/design/igespoints/IgesPointsDialog.h"

#include <algorithm>
#include <array>
#include <cwchar>
#include <stdexcept>
#include <vector>

#include "common/MUserUnit.h"
#include "common/strings/LoadResourceText.h"
#include "document/CorvanDoc.h"
#include "document/dialogs/FileDialogCorvan.h"
#include "document/export/PartExports.h"
#include "dyndialog/layout/GridLayout.h"
#include "kernel/geometry/shapes/MMArc.h"
#include "kernel/mesh/core/MStlBase.h"
#include "model/operations/parts/PartCollection.h"
#include "model/scene/core/Application.h"
#include "model/scene/core/IMouseManager.h"
#include "model/scene/database/Database.h"
#include "model/scene/database/SectionData.h"
#include "model/scene/parts/Part.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/window/Input.h"
#include "tooling/design/igespoints/IgesPointExport.h"
#include "tooling/design/igespoints/MillMacro.h"
#include "ui/mainframe/MainFrame.h"
#include "ui/mainframe/commands/ViewFit.h"
#include "ui/mainframe/handlers/FrameServices.h"
#include "ui/mainframe/tooling/ToolingPageHelpers.h"
#include "ui/mouse/tooling/FreePointModes.h"
#include "ui/view/CorvanView.h"
#include "ui/view/FrameDrawing.h"

namespace IgesPoints {

namespace {

// Notification codes of the indicate button, found in the high word of the command's wParam: a
// press on the button itself, and a choice from its menu.
constexpr UINT kMenuClicked = 100, kMenuChosen = 101;
constexpr int kModeIndex = MMouseIndicateIgesPoints::kIndex;
// Texts: column titles, the indicate methods, messages, the file dialogs.
constexpr UINT kColumnTitles[CDlgIgesPoints::ColumnCount] = {34074, 33943, 33944, 33945, 33951, 36442};
constexpr UINT kThreePointsText = 36234, kPickCircleText = 34130;
constexpr UINT kNoSectionText = 36436, kSaveFailedText = 36438, kLoadFailedText = 36439,
               kExportFailedText = 36433;
constexpr UINT kSaveTitle = 36426, kLoadTitle = 36427, kListFilter = 36428, kListExtension = 36429,
               kExportTitle = 36440, kIgesFilter = 36413, kMacroFilter = 36414, kMacroExtension = 36432;

CorvanCore::IMouseManager* Mice()
{
    return CorvanCore::IMouseManager::GetInstance();
}

CorvanCore::DataSet* ActiveDataSet()
{
    // Null as soon as one link of the chain is missing, so callers need to test just the result.
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    CorvanCore::Database* database = application ? application->GetDatabase() : nullptr;
    return database ? database->GetActiveDataSet() : nullptr;
}

std::wstring Format(double value)
{
    // Three decimals, so 12.5 becomes 12.500. A cell is thus a rounded view of the stored length;
    // ApplyCellEdit reads back the edited column alone, so the other lengths do not pick up the
    // rounding.
    wchar_t text[64] = {};
    std::swprintf(text, 64, L"%.3f", value);
    return text;
}

// The selected parts as one STL file beside the macro; empty when none is selected.
bool WriteSelectedPartsStl(const std::wstring& macroPath, std::wstring& stlPath)
{
    // True with an empty path means there was nothing to write; false means the STL could not be
    // written. The path is also cleared on failure, so the caller is not left with the name of a
    // file that was not completed.
    stlPath.clear();
    std::vector<CorvanCore::Part*> parts;
    CorvanCore::CollectSelectedPartsOfDataSet(parts, ActiveDataSet());
    // A selected part without a mesh adds nothing here but still counts as selected below, so the
    // export is attempted even when the combined mesh stays empty.
    MStlBase combined;
    for (CorvanCore::Part* part : parts)
        if (MStlBase* mesh = part ? part->GetStl() : nullptr)
            combined.AppendMesh(mesh, nullptr);
    if (parts.empty())
        return true;
    // A dot counts as the start of an extension only after the last slash: /jobs/plate.mac gives
    // /jobs/plate.stl, while /jobs/v1.2/plate keeps its whole name and gives /jobs/v1.2/plate.stl.
    const size_t dot = macroPath.find_last_of(L'.');
    const size_t slash = macroPath.find_last_of(L'/');
    stlPath = (dot != std::wstring::npos && (slash == std::wstring::npos || dot > slash) ? macroPath.substr(0, dot)
                                                                                          : macroPath) +
              L".stl";
    if (!ExportStl(stlPath, &combined, kStlBinary)) {
        stlPath.clear();
        return false;
    }
    return true;
}

// Returned by reference so that the constructor and destructor can set it. It does not own the
// dialog; the pointer is null while none exists.
CDlgIgesPoints*& Instance()
{
    static CDlgIgesPoints* instance = nullptr;
    return instance;
}

} // namespace

// The indicate button has no entry here: its two notification codes are picked out in OnCommand.
BEGIN_MESSAGE_MAP(CDlgIgesPoints, CDialog)
ON_WM_SIZE()
ON_WM_CLOSE()
ON_WM_DESTROY()
ON_NOTIFY(LVN_ITEMCHANGED, CDlgIgesPoints::IDC_LIST, OnItemChanged)
ON_NOTIFY(LVN_KEYDOWN, CDlgIgesPoints::IDC_LIST, OnListKeyDown)
ON_COMMAND(CDlgIgesPoints::IDC_DELETE, OnDelete)
ON_COMMAND(CDlgIgesPoints::IDC_SAVE, OnSave)
ON_COMMAND(CDlgIgesPoints::IDC_LOAD, OnLoad)
ON_COMMAND(CDlgIgesPoints::IDC_EXPORT, OnExport)
END_MESSAGE_MAP()

CDlgIgesPoints::CDlgIgesPoints(CWnd* parent) : CDialog(IDD, parent)
{
    // Set before Create, which runs OnInitDialog before it returns, so Get already finds the
    // dialog during its own set-up.
    Instance() = this;
    Create(IDD, parent);
}

CDlgIgesPoints::~CDlgIgesPoints()
{
    // Cleared only by the dialog it points to, so destroying an older one cannot unregister a
    // newer one.
    if (Instance() == this)
        Instance() = nullptr;
    // The callback captures this pointer and is held outside the dialog; left in place, a later
    // circle would call into a destroyed object.
    MMouseIndicateIgesPoints::SetCircleTaker({});
}

CDlgIgesPoints* CDlgIgesPoints::Get()
{
    return Instance();
}

BOOL CDlgIgesPoints::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_sizing.Create(this);
    m_list.SubclassDlgItem(IDC_LIST, this);
    m_list.INIT(nullptr);
    m_list.EnableMultipleSelection(true);
    m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
    m_list.REMOVE_COLUMNS();
    CRect client;
    m_list.GetClientRect(&client);
    // The label column gets 8 percent and the others share the rest, with the last one taking what
    // integer division drops. A client width of 503 gives 40, four times 92, and 95, which adds up
    // to 503 again.
    const int first = client.Width() * 8 / 100;
    const int w = (client.Width() - first) / 5;
    const int widths[ColumnCount] = {first, w, w, w, w, client.Width() - 4 * w - first};
    for (int c = 0; c < ColumnCount; ++c)
        m_list.ADD_COLUMN(LoadResourceText(kColumnTitles[c]).c_str(), widths[c], c != Label, LVCFMT_LEFT);

    // Split: a press on the button itself starts or ends the indication, its arrow picks the method.
    m_indicate.INIT(this, IDC_INDICATE, 0, 2, true);
    m_indicate.SET_IMAGE_LIST_PNG(L"POPUP::ALIGNMENT", 16, 16);
    m_indicate.ADD_ITEM(CircleMethod::ThreePoints, 1, 1, LoadResourceText(kThreePointsText).c_str());
    m_indicate.ADD_ITEM(CircleMethod::PickCircle, 3, 3, LoadResourceText(kPickCircleText).c_str());
    m_indicate.SET_CURRENT_ITEM(CircleMethod::ThreePoints);

    m_layout = std::make_unique<CGridLayout>();
    CGridItem* root = m_layout->GetRoot();
    m_layout->AddRow(root, 100, 100)->AddControl(m_list.m_hWnd);
    // The columns of a row share what is left of its width: their weights add up to 100, or
    // each would take all of it and the row would reach past the window. A cell of 0 is
    // left empty.
    for (const auto& row : {std::array<UINT, 3>{IDC_ROW_START, IDC_INDICATE, IDC_DELETE},
                            std::array<UINT, 3>{IDC_SAVE, IDC_LOAD, IDC_EXPORT}, std::array<UINT, 3>{0, 0, IDCANCEL}}) {
        CGridItem* buttons = m_layout->AddRow(root, 35, 0);
        for (UINT id : row) {
            CGridItem* cell = m_layout->AddColumn(buttons, 60, 100.0f / float(row.size()), CSize(2, 4));
            if (CWnd* control = id ? GetDlgItem(int(id)) : nullptr)
                cell->AddControl(control->m_hWnd);
        }
    }
    // Sizes the controls once by hand, because size messages that came before the layout existed
    // were passed over in PositionLayout.
    PositionLayout(2, 2);
    Refill();
    return TRUE;
}

void CDlgIgesPoints::PositionLayout(int insetX, int insetY)
{
    // Size messages can arrive before OnInitDialog has built the layout or after OnDestroy has
    // dropped it.
    if (!m_layout)
        return;
    CRect client;
    GetClientRect(&client);
    client.DeflateRect(insetX, insetY);
    m_layout->Resize(client);
    m_layout->PositionControls();
}

void CDlgIgesPoints::OnSize(UINT type, int cx, int cy)
{
    CDialog::OnSize(type, cx, cy);
    PositionLayout(5, 6);
    // The sizing control is a window of its own and is told of the new size only once it has been
    // created.
    if (m_sizing.m_hWnd)
        m_sizing.NewParentSize();
}

void CDlgIgesPoints::Show()
{
    // The program keeps one document; it tells of each new project.
    if (CCorvanDoc* document = CCorvanDoc::GetCurrent(); document && !document->HasListener(this)) {
        SetEnabled(true);
        document->AddListener(this);
    }
    // Set before the refresh, because DrawIgesPoints draws nothing while the list is not marked as
    // shown.
    m_data.shown = 1;
    ShowWindow(SW_SHOW);
    ViewFit::RefreshAllViewOverlays();
}

void CDlgIgesPoints::OnNotify(INotification* notification)
{
    // Other notification types and codes pass without effect; the cast gives null for a type that
    // carries no code.
    auto* coded = dynamic_cast<CorvanCore::Notifications::Old::Notification*>(notification);
    if (!coded || coded->GetCode() != DocCodeNewProject)
        return;
    m_data.points.clear();
    Refill();
    ViewFit::RefreshAllViewOverlays();
}

void CDlgIgesPoints::OnClose()
{
    // Closing just hides the window: the dialog, its points and the label counter stay for the
    // next Show. The indication ends too, or clicks in the view would go on adding points to a
    // hidden list.
    m_data.shown = 0;
    EndIndication();
    ViewFit::RefreshAllViewOverlays();
    ShowWindow(SW_HIDE);
}

void CDlgIgesPoints::OnCancel() { OnClose(); }

void CDlgIgesPoints::OnDestroy()
{
    CDialog::OnDestroy();
    m_layout.reset();
}

void CDlgIgesPoints::Refill()
{
    if (!m_list.m_hWnd)
        return;
    // Building rows can raise the same item-changed notifications as a user's edit. While this
    // flag is set OnItemChanged drops them; otherwise a refill could write cell text back into
    // points and start another refill.
    m_filling = true;
    m_list.DeleteAllItems();
    const MUserUnit& unit = MUserUnit::GetInstance();
    // Each row is given the address of its point. The points live in a std::list, so adding or
    // removing others leaves that address valid.
    for (IgesPoint& point : m_data.points) {
        MCtrlReportRow* row = m_list.ADD_ROW(&point, true);
        if (!row)
            break;
        row->ADD_CELL(std::to_wstring(point.label).c_str(), false);
        for (int32_t value : {point.center[0], point.center[1], point.center[2], point.diameter, point.depth})
            row->ADD_CELL(Format(unit.ConvertFromStlUnitsToUI(value)).c_str(), false);
    }
    // After sorting, row numbers no longer follow the order of the points, which is why edits and
    // deletions go through the label cell.
    if (m_list.CanBeSorted())
        m_list.SORT();
    m_filling = false;
}

void CDlgIgesPoints::Changed(bool redrawAll)
{
    // Called after the data has changed. It rebuilds all rows, so row indices and cell pointers
    // taken before the call must not be used after it.
    Refill();
    UpdateData(FALSE);
    if (redrawAll)
        ViewFit::RedrawAllViews();
    else
        ViewFit::RefreshAllViewOverlays();
}

void CDlgIgesPoints::AddCircle(const MMArc& circle)
{
    // Lengths are cut to whole internal units, not rounded: a radius of 2500.4 gives a diameter of
    // 5000.8, stored as 5000. The diameter is doubled before the cut, so the radius loses no
    // fraction first.
    m_data.AddPoint({int32_t(circle.centre.x), int32_t(circle.centre.y), int32_t(circle.centre.z)},
                    int32_t(2 * circle.radius));
    Changed(false);
}

void CDlgIgesPoints::ToggleIndication()
{
    // Without menu items there is no current choice to read, so the three-point method stands in.
    const int method = m_indicate.Items().empty() ? CircleMethod::ThreePoints : m_indicate.GET_DATA();
    if (method == CircleMethod::PickCircle) {
        CorvanCore::DataSet* set = ActiveDataSet();
        const CorvanCore::SectionData* section = set ? CorvanCore::GetOrCreateSectionData(*set) : nullptr;
        bool sections = false;
        // One enabled section is enough. With no section data the loop does not run and the flag
        // stays false.
        for (int k = 0; section && k < CorvanCore::SectionData::COUNT; ++k)
            sections = sections || section->sections[k].Enable;
        // Picking a circle takes it from a section's contour.
        if (!sections) {
            AfxMessageBox(kNoSectionText, MB_OK | MB_ICONWARNING);
            return;
        }
    }
    CorvanCore::IMouseManager* mice = Mice();
    if (!mice)
        return;
    // A second press while the mode is active ends it, which makes the button a toggle.
    if (mice->GetActiveModeIndex() == kModeIndex) {
        ToolingPages::FinishMode28(true);
        return;
    }
    // The taker is in place before the mode starts, so the first finished circle already has a
    // receiver.
    MMouseIndicateIgesPoints::SetCircleTaker([this](const MMArc& circle) { AddCircle(circle); });
    mice->ResetMode(kModeIndex);
    // The method and the done callback can be set only on the activated mode object; if activation
    // yields no mode of this type, nothing more is done.
    if (auto* mode = dynamic_cast<MMouseIndicateIgesPoints*>(mice->ActivateMode(kModeIndex))) {
        mode->SetMethod(method);
        mode->SetDoneCallback([](int) { ViewFit::RefreshAllViewOverlays(); });
    }
}

void CDlgIgesPoints::EndIndication()
{
    CorvanCore::IMouseManager* mice = Mice();
    // Does nothing unless this mode is the active one, so closing the window leaves another tool's
    // mode running.
    if (mice && mice->GetActiveModeIndex() == kModeIndex) {
        mice->ResetMode(kModeIndex);
        ToolingPages::FinishMode28(true);
    }
}

BOOL CDlgIgesPoints::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // Choosing a method ends a running indication; the next press on the button then starts with
    // the new method, which ToggleIndication reads from the menu.
    if (LOWORD(wParam) == IDC_INDICATE && (HIWORD(wParam) == kMenuClicked || HIWORD(wParam) == kMenuChosen)) {
        if (HIWORD(wParam) == kMenuClicked)
            ToggleIndication();
        else
            EndIndication();
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

void CDlgIgesPoints::ApplyCellEdit(int item, int column)
{
    const MCtrlReportCell* cell = m_list.GET_CELL(item, column);
    // The label column is refused because labels are the key by which rows find their points.
    if (!cell || column <= Label || column >= ColumnCount)
        return;
    // Parsing stops at the first character that does not belong to a number, and text without a
    // leading number gives 0.
    const double value = std::wcstod(cell->GetText().C_STR(), nullptr);
    std::vector<int> rows;
    m_list.GetSelectedIndices(rows);
    // The edited row is included even when it is not part of the selection, so the edit itself is
    // not lost.
    if (std::find(rows.begin(), rows.end(), item) == rows.end())
        rows.push_back(item);
    for (int row : rows) {
        const MCtrlReportCell* labelCell = m_list.GET_CELL(row, Label);
        if (!labelCell)
            continue;
        try {
            // The setters take user units, the same units the cells show, and do the conversion to
            // internal units.
            IgesPoint& point = m_data.FindByLabel(int32_t(std::wcstol(labelCell->GetText().C_STR(), nullptr, 10)));
            switch (column) {
            case X: point.SetX(value); break;
            case Y: point.SetY(value); break;
            case Z: point.SetZ(value); break;
            case Diameter: point.SetDiameter(value); break;
            case Depth: point.SetDepth(value); break;
            default: break;
            }
        } catch (const std::out_of_range&) {
            // The row outlived its point.
        }
    }
    Changed(true);
}

void CDlgIgesPoints::OnItemChanged(NMHDR* header, LRESULT* result)
{
    *result = 0;
    auto* nm = reinterpret_cast<NMLISTVIEW*>(header);
    // Selection and focus changes come through the same notification; only a change of text is an
    // edit.
    if (m_filling || !(nm->uChanged & LVIF_TEXT) || nm->iItem < 0)
        return;
    ApplyCellEdit(nm->iItem, nm->iSubItem);
    *result = 1;
}

void CDlgIgesPoints::OnListKeyDown(NMHDR* header, LRESULT* result)
{
    *result = 0;
    if (reinterpret_cast<NMLVKEYDOWN*>(header)->wVKey == VK_DELETE)
        DeleteSelected();
}

void CDlgIgesPoints::DeleteSelected()
{
    // The indices stay valid through the loop because only the data changes here; the rows
    // themselves are rebuilt afterwards in Changed.
    std::vector<int> rows;
    m_list.GetSelectedIndices(rows);
    for (int row : rows)
        if (const MCtrlReportCell* labelCell = m_list.GET_CELL(row, Label))
            m_data.RemoveByLabel(int32_t(std::wcstol(labelCell->GetText().C_STR(), nullptr, 10)));
    Changed(true);
}

void CDlgIgesPoints::OnDelete()
{
    DeleteSelected();
}

// The list's file from the program's file dialog; empty when the user cancelled.
std::wstring CDlgIgesPoints::ChooseListFile(bool open)
{
    auto dialog = CFileDialogCorvan::CreateInstance(open ? TRUE : FALSE, LoadResourceText(open ? kLoadTitle : kSaveTitle),
                                                    this, OFN_HIDEREADONLY | (open ? OFN_FILEMUSTEXIST : OFN_OVERWRITEPROMPT),
                                                    LoadResourceText(kListExtension), LoadResourceText(kListFilter), L"");
    if (!dialog || dialog->DoModal() != IDOK || dialog->GetNumFiles() == 0)
        return {};
    return dialog->GetPathName(0);
}

void CDlgIgesPoints::OnSave()
{
    const std::wstring path = ChooseListFile(false);
    // An empty path means the user cancelled, which is no error and shows no message.
    if (!path.empty() && !m_data.SaveToFile(path))
        AfxMessageBox(kSaveFailedText, MB_OK | MB_ICONERROR);
}

void CDlgIgesPoints::OnLoad()
{
    const std::wstring path = ChooseListFile(true);
    if (path.empty())
        return;
    if (!m_data.LoadFromFile(path))
        AfxMessageBox(kLoadFailedText, MB_OK | MB_ICONERROR);
    // Runs after a failed load as well; the list is then unchanged and the same points are shown
    // again.
    Refill();
    UpdateData(FALSE);
    ViewFit::RefreshAllViewOverlays();
}

std::wstring ExportExtension(int filterIndex)
{
    const std::wstring extension = filterIndex == 4 ? L"." + LoadResourceText(kMacroExtension) : IgesExtension();
    // If the macro's extension text is missing, the result would be a lone dot, and .mac is used
    // in its place.
    return extension == L"." ? L".mac" : extension;
}

bool RunExport(const IgesPointsData& data, const ExportChoice& choice, unsigned& failureText)
{
    // Set before any work, so the caller has a text to show whichever step returns false.
    failureText = kExportFailedText;
    if (choice.filterIndex >= 1 && choice.filterIndex <= 3) {
        bool failed = false;
        // The file dialog counts its types from 1 and the export modes from 0: type 3 becomes mode
        // 2.
        ExportIgesPoints(data, choice.path, choice.filterIndex - 1, &failed);
        return !failed;
    }
    if (choice.filterIndex == 4) {
        // The STL is written first because the macro needs its path; if that fails, no macro is
        // written. An empty path goes on to the macro when no part is selected.
        std::wstring stl;
        if (!WriteSelectedPartsStl(choice.path, stl))
            return false;
        return WriteMillMacro(data, choice.path, stl);
    }
    // Any other index, such as the 0 of a fresh ExportChoice, writes nothing and counts as
    // success.
    return true;
}

void CDlgIgesPoints::OnExport()
{
    // The type list carries the three IGES groupings itself, since the file dialog shows no
    // controls of its own beside the list.
    const std::wstring filter = LoadResourceText(kIgesFilter) + LoadResourceText(kMacroFilter) + L"|";
    auto dialog = CFileDialogCorvan::CreateInstance(FALSE, LoadResourceText(kExportTitle), this,
                                                    OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, L"igs", filter, L"");
    if (!dialog)
        return;
    // In the order of the dialog's type list, types 1 to 4, the same numbering that RunExport
    // expects.
    dialog->SetDefaultExtensions({ExportExtension(1), ExportExtension(2), ExportExtension(3), ExportExtension(4)});
    if (dialog->DoModal() != IDOK || dialog->GetNumFiles() == 0)
        return;
    ExportChoice choice;
    choice.path = dialog->GetPathName(0);
    choice.filterIndex = int(dialog->GetOFN_EX().ofn->nFilterIndex);
    unsigned failure = 0;
    if (!RunExport(m_data, choice, failure))
        AfxMessageBox(failure, MB_OK | MB_ICONERROR);
}

void InstallIgesPoints()
{
    CMainFrame::RegisterToolWindowFactory(FrameToolWindow::IgesPoints, [](CMainFrame& frame) {
        // Releasing the pointer turns it into the base-class owner that the frame keeps.
        return std::unique_ptr<CWnd>(std::make_unique<CDlgIgesPoints>(&frame).release());
    });
    FrameHandling::RegisterFrameWindow(FrameHandling::Window::IgesPoint, [](bool show) -> CWnd* {
        auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
        if (!frame)
            return nullptr;
        // A query without showing returns the window if it exists and does not create it.
        if (!show)
            return frame->GetToolWindow(FrameToolWindow::IgesPoints);
        auto* dialog = dynamic_cast<CDlgIgesPoints*>(frame->EnsureToolWindow(FrameToolWindow::IgesPoints));
        if (dialog && dialog->m_hWnd)
            dialog->Show();
        return dialog;
    });
    CCorvanView::FrameLayers().overlayBeforeItems.push_back(
        [](CorvanCore::IRenderingContext* context, CorvanCore::DataSet*) {
            // The layer stays registered independently of the dialog, so each drawing pass looks
            // the dialog up again and skips it when it is absent or hidden.
            if (CDlgIgesPoints* dialog = CDlgIgesPoints::Get(); dialog && dialog->m_hWnd && dialog->IsWindowVisible())
                DrawIgesPoints(dialog->GetData(), context);
        });
}

} // namespace IgesPoints
