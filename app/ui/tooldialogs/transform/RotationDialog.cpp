/*
 * Shows one rotate dialog with a point page and a line page and turns the active page's values
 * into a single OperationRotate on the selected parts. Control values reach the members through
 * UpdateData; Run converts them to internal units, executes the operation and then records it in
 * the history. m_tab decides which page is read, and SelectTab and SaveSettings carry the copy
 * option from one page to the other. ComputeSelection has to come after LoadSettings, because with
 * use-centre on it replaces the loaded centre by that of the selection's box.
 */
#include "ui/tooldialogs/transform/RotationDialog.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "common/MInternalUnits.h"
#include "common/MUserUnit.h"
#include "document/CorvanDoc.h"
#include "model/operations/manager/OperationManager.h"
#include "model/operations/parts/OperationRotate.h"
#include "model/operations/parts/PartCollection.h"
#include "model/scene/core/Application.h"
#include "model/scene/core/IPreferences.h"
#include "model/scene/core/Notifications.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/database/History.h"
#include "model/scene/parts/Part.h"
#include "platform/mfc/CWinApp.h"
#include "ui/tooldialogs/DialogHelpers.h"
#include "ui/view/CorvanView.h"

namespace {

constexpr COLORREF kRotationPictureMagenta = RGB(255, 0, 255);
// The platform history's event of a rotation.
constexpr int32_t kRotationEventType = 7;
// Tells the main window that the view's camera changed.
constexpr UINT kViewTurnedMessage = 1267;

CorvanCore::Database* RotationDialogDatabase()
{
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    return application ? application->GetDatabase() : nullptr;
}

CorvanCore::DataSet* RotatedDataSet()
{
    CorvanCore::Database* database = RotationDialogDatabase();
    return database ? database->GetActiveDataSet() : nullptr;
}

// Collected afresh at each call, so the box and the rotation follow the selection of that moment
// and not the one the dialog was opened with.
std::vector<CorvanCore::Part*> SelectedPartsToRotate()
{
    std::vector<CorvanCore::Part*> parts;
    CorvanCore::CollectSelectedPartsOfDataSet(parts, RotatedDataSet());
    return parts;
}

int CentreDecimals()
{
    // An inch is 25.4 mm, so inches get a fourth decimal to keep the edits about as fine.
    return MUserUnit::GetInstance().GetUnit() == MUserUnit::UNIT_INCH ? 4 : 3;
}

// Internal units per user unit, as the whole number the centre's limits are worked in.
int64_t WholeUnitFactor()
{
    // Never below 1, because GetCentreRange and ComputeSelection divide by it.
    return std::max<int64_t>(1, int64_t(StdBase::MInternalUnits::GetUserUnits()));
}

// Toward zero and inside the integer range; what is no number gives 0.
int32_t CentreToInternal(float value)
{
    // With a factor of 1000, 1.2345 becomes 1234 and -1.2345 becomes -1234; 3000000 would be
    // 3000000000 and is clamped to 2147483647.
    const double scaled = std::trunc(double(value) * double(WholeUnitFactor()));
    // Tested before the clamp, which would let a NaN through to an integer cast with no defined
    // result. An infinity also gives 0 here, not one of the limits.
    if (!std::isfinite(scaled))
        return 0;
    return int32_t(std::clamp<double>(scaled, double(INT32_MIN), double(INT32_MAX)));
}

void FocusRotationControl(CWnd& page, UINT id)
{
    if (CWnd* control = page.GetDlgItem(int(id)))
        control->SetFocus();
}

} // namespace

BEGIN_MESSAGE_MAP(CDlgRotation, CDialogCorvan)
ON_BN_CLICKED(CDlgRotation::kApply, OnApply)
ON_BN_CLICKED(CDlgRotation::kUseCentre, OnUseCentreClicked)
ON_NOTIFY(TCN_SELCHANGE, CDlgRotation::kTabs, OnTabChanged)
END_MESSAGE_MAP()

CDlgRotation::CDlgRotation()
    : ModelessDialogSingleton(kTemplate, nullptr), DialogWithLog(this),
      m_centreEdits{{true, true}, {true, true}, {true, true}},
      m_unitNames{MStaticUnit(CString(L"{unit}")), MStaticUnit(CString(L"{unit}")), MStaticUnit(CString(L"{unit}"))}
{
}

CDlgRotation::~CDlgRotation() = default;

CDlgRotation* CDlgRotation::Open()
{
    CDlgRotation* dialog = GetOrCreate(kTemplate);
    if (!dialog || !dialog->m_hWnd)
        return dialog;
    // The point page keeps angles in its centre fields, so previousCentre takes the view's angles
    // here, not a position.
    if (CorvanCore::DataSet* set = RotatedDataSet()) {
        double angles[3] = {0, 0, 0};
        set->GetViewPoint().GetAngles(angles[0], angles[1], angles[2]);
        // The cast cuts toward zero: 12.37 becomes 12.3 and -12.37 becomes -12.3.
        for (int i = 0; i < 3; ++i)
            dialog->m_point.previousCentre[i] = float(double(int(angles[i] * 10.0)) / 10.0);
    }
    dialog->Show();
    return dialog;
}

BOOL CDlgRotation::OnInitDialog()
{
    CDialogCorvan::OnInitDialog();
    // The tab control has to be attached before the pages are embedded in it, and both pages must
    // exist before SelectTab shows one and sets the focus inside it.
    m_tabs.SubclassDlgItem(kTabs, this);
    EmbedTabPage(*this, m_tabs, m_point, CDlgRotationAroundPoint::kTemplate, kPointTab);
    EmbedTabPage(*this, m_tabs, m_line, CDlgRotationAroundLine::kTemplate, kLineTab);
    m_line.ShowWindow(SW_HIDE);
    if (GetDlgItem(int(kPicture)))
        m_picture.SetTransparentColour(kRotationPictureMagenta);
    LoadSettings();
    ComputeSelection();
    SelectTab(m_tab);
    if (GetDlgItem(int(kDropContainer))) {
        AddDropContainer(nullptr, kDropContainer, false, true, false);
        InitDropContainers();
    }
    Refresh();
    CorvanCore::Database* database = RotationDialogDatabase();
    if (database && database->GetActiveDataSet() != database->GetMainDataSet()) {
        CString title, mark;
        GetWindowText(title);
        mark.LoadString(kOtherDataSetText);
        SetWindowText(title + L" (" + mark + L")");
    }
    return TRUE;
}

void CDlgRotation::LoadSettings()
{
    // A stored value other than kLineTab opens the point page, so an unexpected number cannot
    // select a missing tab.
    m_tab = CorvanCore::GetPreference<int32_t>(kChapter, L"cur_tab", 0) == kLineTab ? kLineTab : kPointTab;
    m_keepZ = CorvanCore::GetPreference<bool>(kChapter, L"keep_original_z", false) ? 1 : 0;
    m_useCentre = CorvanCore::GetPreference<bool>(kChapter, L"use_center_part", true) ? 1 : 0;
    static const wchar_t* const keys[3] = {L"center_x", L"center_y", L"center_z"};
    for (int i = 0; i < 3; ++i)
        m_centre[i] = CorvanCore::GetPreference<float>(kChapter, keys[i], 0.0f);
    m_point.LoadSettings();
    m_line.LoadSettings();
}

void CDlgRotation::SaveSettings()
{
    CorvanCore::IPreferences* preferences = CorvanCore::IPreferences::GetInstance();
    if (!preferences)
        return;
    // Both pages leave with the copy option of the page in use.
    if (m_tab == kPointTab)
        m_line.SetCopyOption(m_point.GetCopyOption());
    else
        m_point.SetCopyOption(m_line.GetCopyOption());
    preferences->SetValue(kChapter, L"cur_tab", int32_t(m_tab));
    preferences->SetValue(kChapter, L"keep_original_z", m_keepZ != 0);
    preferences->SetValue(kChapter, L"use_center_part", m_useCentre != 0);
    static const wchar_t* const keys[3] = {L"center_x", L"center_y", L"center_z"};
    for (int i = 0; i < 3; ++i)
        preferences->SetValue(kChapter, keys[i], m_centre[i]);
    // The point page has no save of its own. Both pages use the same chapter, and the line page
    // already holds the copy option of the page in use.
    m_line.SaveSettings();
}

// Leaves room for the selection's box: a centre at the limit, added to the box's far edge, still
// fits a 32-bit coordinate. With a factor of 1000 and an upper edge of 5000000, hi is (2147483647
// - 5000000) / 1000 = 2142483. An empty box, or one wholly on the other side of zero, gives the
// full integer range divided by the factor.
void CDlgRotation::GetCentreRange(int axis, float& lo, float& hi) const
{
    const int64_t factor = WholeUnitFactor();
    const bool boxed = m_box.IsNonEmpty();
    const int64_t low = boxed ? m_box.v[2 * axis] : 0, high = boxed ? m_box.v[2 * axis + 1] : 0;
    hi = float(high >= 0 ? (int64_t(INT32_MAX) - high) / factor : int64_t(INT32_MAX) / factor);
    lo = float(low <= 0 ? (int64_t(INT32_MIN) - low) / factor : int64_t(INT32_MIN) / factor);
}

void CDlgRotation::DoDataExchange(CDataExchange* dx)
{
    CDialogCorvan::DoDataExchange(dx);
    // The picture is optional in the template; DDX_Control fails on an id that has no control.
    if (GetDlgItem(int(kPicture)))
        DDX_Control(dx, int(kPicture), m_picture);
    for (int i = 0; i < 3; ++i) {
        DDX_Control(dx, int(kCentreEdits[i]), m_centreEdits[i]);
        DDX_Control(dx, int(kUnitNames[i]), m_unitNames[i]);
    }
    DDX_Check(dx, int(kKeepZ), m_keepZ);
    DDX_Check(dx, int(kUseCentre), m_useCentre);
    for (int i = 0; i < 3; ++i) {
        DDX(dx, int(kCentreEdits[i]), m_centre[i], CentreDecimals());
        float lo = 0, hi = 0;
        GetCentreRange(i, lo, hi);
        // Has to follow the DDX of the same edit directly, since MFC returns the focus to the
        // control exchanged last when a range check fails.
        DDV_MinMaxFloat(dx, m_centre[i], lo, hi);
    }
}

void CDlgRotation::ComputeSelection()
{
    // Starts from an empty box, otherwise parts no longer selected would still widen it.
    m_box = CorvanCore::IntegerBox();
    for (CorvanCore::Part* part : SelectedPartsToRotate()) {
        CorvanCore::IntegerBox box;
        part->GetBoundingBox(box, false, MMTransformMatrix());
        m_box.Unite(box);
    }
    const double factor = double(WholeUnitFactor());
    // Summed as doubles, so two large coordinates cannot overflow. Edges of 1000 and 4000 with a
    // factor of 1000 give 2.5; with nothing selected the centre is 0.
    for (int axis = 0; axis < 3; ++axis)
        m_boxCentre[axis] = m_box.IsNonEmpty()
                                ? float((double(m_box.v[2 * axis]) + double(m_box.v[2 * axis + 1])) / 2.0 / factor)
                                : 0.0f;
    // Changes only the member; the edits show it after the next UpdateData(FALSE).
    if (m_useCentre)
        std::copy(m_boxCentre, m_boxCentre + 3, m_centre);
}

// The whole group is off on the line page, where the centre comes from the picked line. On the
// point page the edits open only while use-centre is off.
void CDlgRotation::EnableCentreGroup()
{
    const bool pointTab = m_tab == kPointTab;
    EnableDialogControl(*this, kCentreGroup, pointTab);
    EnableDialogControl(*this, kUseCentre, pointTab);
    for (int i = 0; i < 3; ++i) {
        EnableDialogControl(*this, kUnitNames[i], pointTab);
        EnableDialogControl(*this, kCentreLabels[i], pointTab);
        EnableDialogControl(*this, kCentreEdits[i], pointTab && !m_useCentre);
    }
}

// Writes members to controls, so text typed but not yet read in is overwritten. A page without a
// window is skipped.
void CDlgRotation::Refresh()
{
    UpdateData(FALSE);
    if (m_point.m_hWnd)
        m_point.UpdateData(FALSE);
    if (m_line.m_hWnd)
        m_line.UpdateData(FALSE);
    EnableCentreGroup();
}

void CDlgRotation::SelectTab(int index)
{
    // GetCurSel gives -1 when no tab is selected; that ends on the point page too.
    index = index == kLineTab ? kLineTab : kPointTab;
    // SetCurSel sends no TCN_SELCHANGE, so this does not come back through OnTabChanged.
    if (m_tabs.m_hWnd && m_tabs.GetCurSel() != index)
        m_tabs.SetCurSel(index);
    m_tab = index;
    if (index == kPointTab) {
        // Reads the page being left first, so that its copy box as the user set it is what the
        // other page takes over.
        if (m_line.m_hWnd)
            m_line.UpdateData(TRUE);
        m_point.SetCopyOption(m_line.GetCopyOption());
        if (m_point.m_hWnd) {
            m_point.ShowWindow(SW_SHOW);
            m_point.UpdateData(FALSE);
        }
        // Hiding the line page leaves its picking mode.
        if (m_line.m_hWnd)
            m_line.ShowWindow(SW_HIDE);
        m_line.FinishLinePicking();
        EnableCentreGroup();
        FocusRotationControl(m_point, CDlgRotationAroundPoint::kCentreX);
        return;
    }
    if (m_point.m_hWnd)
        m_point.UpdateData(TRUE);
    m_line.SetCopyOption(m_point.GetCopyOption());
    if (m_point.m_hWnd)
        m_point.ShowWindow(SW_HIDE);
    if (m_line.m_hWnd) {
        m_line.UpdateData(FALSE);
        m_line.ShowWindow(SW_SHOW);
    }
    EnableCentreGroup();
    FocusRotationControl(m_line, CDlgRotationAroundLine::kAngle);
}

void CDlgRotation::OnTabChanged(NMHDR*, LRESULT* result)
{
    SelectTab(m_tabs.GetCurSel());
    *result = 0;
}

void CDlgRotation::OnUseCentreClicked()
{
    // Only the box is read: a centre being typed must not stop the switch.
    m_useCentre = IsDlgButtonChecked(int(kUseCentre)) == BST_CHECKED ? 1 : 0;
    // Switching on replaces the typed centre at once. Switching off leaves the last centre in the
    // edits as a starting value.
    if (m_useCentre) {
        ComputeSelection();
        UpdateData(FALSE);
    }
    EnableCentreGroup();
}

void CDlgRotation::SetCancelText(UINT id)
{
    CString text;
    text.LoadString(id);
    SetDlgItemText(IDCANCEL, text);
}

void CDlgRotation::Show()
{
    if (!m_hWnd)
        return;
    // Cancel hides without saving, so reading the settings again here drops the values abandoned
    // then.
    LoadSettings();
    ComputeSelection();
    SelectTab(m_tab);
    Refresh();
    m_applyPending = true;
    SetCancelText(kCancelText);
    ShowWindow(SW_SHOW);
}

void CDlgRotation::Hide()
{
    ShowWindow(SW_HIDE);
    // The window lives on when hidden, so picking has to be ended explicitly.
    m_line.FinishLinePicking();
}

void CDlgRotation::WriteLog()
{
    LogWriter& writer = GetLogWriter(-1);
    writer.LogTabControl(int(kTabs));
    if (m_tab == kPointTab) {
        writer.Stream() << m_point.BuildLogText();
        writer.Stream() << writer.GetControlText(int(kCentreGroup)) << L"\r\n";
        for (int i = 0; i < 3; ++i)
            writer.LogLabeledValue(1, int(kCentreLabels[i]), int(kCentreEdits[i]));
        writer.LogCheckBox(int(kUseCentre));
    } else {
        writer.Stream() << m_line.BuildLogText();
    }
    writer.LogCheckBox(int(kKeepZ));
}

bool CDlgRotation::Run()
{
    RotationParameters parameters;
    parameters.parts = SelectedPartsToRotate();
    if (m_tab == kPointTab) {
        // Taken again just before the run, so with use-centre on the rotation uses the centre of
        // the parts selected now.
        ComputeSelection();
        if (m_point.m_hWnd && !m_point.UpdateData(TRUE))
            return false;
        for (int i = 0; i < 3; ++i) {
            parameters.centre[i] = CentreToInternal(m_centre[i]);
            // The point page's centre fields hold the three angles; the centre itself comes from
            // this dialog's own edits.
            parameters.angles[i] = double(m_point.centre[i]);
        }
        parameters.copy = m_point.GetCopyOption() == 1;
    } else {
        LineRotation rotation;
        // Fails without a usable line or angle, and then no operation is created.
        if (!m_line.GetLineRotation(rotation))
            return false;
        std::copy(rotation.angles, rotation.angles + 3, parameters.angles);
        std::copy(rotation.centre, rotation.centre + 3, parameters.centre);
        parameters.copy = rotation.copy;
    }
    parameters.keepZ = m_keepZ != 0;

    OperationManager* manager = ::GetGlobalOperationManager();
    if (!manager)
        return false;
    std::unique_ptr<CorvanCore::IOperation> operation = std::make_unique<OperationRotate>(parameters);
    if (!manager->Execute(operation))
        return false;
    if (CCorvanDoc* document = CCorvanDoc::GetCurrent())
        document->SetModifiedAndRefresh();
    // Reached only after Execute succeeded, so a failed run leaves no event. It names the same
    // parts that were handed to the operation.
    CorvanCore::HistoryUtilities::ScopedPlatformEvent event(RotatedDataSet(), kRotationEventType);
    event.SetDescription(BuildLogText());
    for (CorvanCore::Part* part : parameters.parts)
        if (part)
            CorvanCore::HistoryUtilities::AppendPartIdentity(event, part);
    return true;
}

void CDlgRotation::OnApply()
{
    // The dialog's own edits are read first because Run takes m_centre and m_keepZ from the
    // members.
    if (!UpdateData(TRUE) || !Run())
        return;
    CorvanCore::RedrawAllViews();
    if (CWnd* main = AfxGetMainWnd())
        main->UpdateWindow();
    // The parts have moved, so the box is computed anew before its centre is saved and shown.
    ComputeSelection();
    SaveSettings();
    Refresh();
    // OK after an apply then closes without rotating a second time; Show sets the flag again.
    m_applyPending = false;
    SetCancelText(kCloseText);
}

void CDlgRotation::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    // A run that fails still saves the settings and closes the dialog; only a value refused by
    // UpdateData above keeps it open.
    if (m_applyPending && !Run()) {
        SaveSettings();
        Hide();
        return;
    }
    // Angles left at the view's own ask the view for its standard view 5.
    if (m_point.m_hWnd)
        m_point.UpdateData(TRUE);
    // Posted, not sent, so the main window handles it after this handler has hidden the dialog.
    if (m_point.ConfirmCentre())
        if (CWnd* main = AfxGetMainWnd())
            ::PostMessageW(main->GetSafeHwnd(), kViewTurnedMessage, 0, 0);
    ComputeSelection();
    SaveSettings();
    Hide();
}

void CDlgRotation::OnCancel()
{
    // Rotations already applied stay in place; this only hides the window and ends picking.
    Hide();
}

void RegisterRotationDialog()
{
    // The earlier handler is kept in the lambda and gets every other command id, so handlers
    // registered before this one go on working.
    auto previous = CCorvanView::Hooks().delegatedCommand;
    CCorvanView::Hooks().delegatedCommand = [previous](UINT id) {
        if (id == CDlgRotation::kOpenCommand)
            CDlgRotation::Open();
        else if (previous)
            previous(id);
    };
}
