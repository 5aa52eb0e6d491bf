/*
 * Walks the measurements with a controller that holds a list of plain pointers and an index, and a
 * dialog that shows and edits the entry at that index. Collect rebuilds the list, ShowCurrent
 * loads the current entry into the dialog, and Apply writes the typed value back before the
 * buttons move on. Model notifications rebuild the list or close the dialog. The dialog keeps the
 * real value in the user's unit while the items keep it in internal units, so it is converted on
 * each load and store.
 */
#include "measure/ui/RealLifeMeasurement.h"
#include "measure/ui/MeasurementPreferencePage.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>

#include "common/MUserUnit.h"
#include "document/DocumentHooks.h"
#include "guicontrols/input/DialogDataHelpers.h"
#include "measure/RealLifeValues.h"
#include "measure/ToleranceVerdicts.h"
#include "measure/Measurements.h"
#include "measure/items/MeasurementItem.h"
#include "model/scene/core/Application.h"
#include "model/scene/core/IPreferences.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/window/Input.h"
#include "ui/preferences/PreferencesDialog.h"

namespace {

CorvanCore::Database* ActiveDatabase()
{
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    return application ? application->GetDatabase() : nullptr;
}

CorvanCore::DataSet* ActiveDataSet()
{
    CorvanCore::Database* database = ActiveDatabase();
    return database ? database->GetActiveDataSet() : nullptr;
}

// Read from the preferences on each call, so a changed mode shows at the next question; without a
// stored value the mode is simple.
bool AdvancedMode()
{
    return CorvanCore::GetPreference<int32_t>(L"Measurements", L"tolerance_current_mode", 0) == 1;
}

bool IsInch() { return MUserUnit::GetInstance().GetUnit() == MUserUnit::UNIT_INCH; }

CString Text(UINT id)
{
    CString text;
    text.LoadString(id);
    return text;
}

// A title followed by the user unit.
CString WithUnit(UINT id)
{
    CString text = Text(id);
    text += L" [";
    text += MUserUnit::GetInstance().GetAbbreviation();
    text += L"]";
    return text;
}

void RefreshOverlays() { DocumentHooks::GetCommandHost().RefreshAllViewOverlays(); }

// The largest real value that still fits an internal length.
double LargestRealValue() { return FixedToUnitValue(MUserUnit::GetInstance(), INT32_MAX); }

} // namespace

// ---- controller ----

MeasurementsRealLifeController& MeasurementsRealLifeController::GetInstance()
{
    static MeasurementsRealLifeController controller;
    return controller;
}

MeasurementsRealLifeController::~MeasurementsRealLifeController() { StopListening(); }

// Finds the current entry again by address, so the walk keeps its place when items come or go.
// With A, B, C and B current, removing A leaves B, C and index 0, still on B. If B itself is gone,
// the first selected entry takes over, else index 0.
size_t MeasurementsRealLifeController::Collect(Measure::RPMeasurement* preferred)
{
    // Only compared, never followed: the current entry may have gone since the last walk.
    Measure::RPMeasurement* remembered = preferred ? preferred : GetCurrent();
    // The remembered entry has to be read before this, since GetCurrent looks into the list being
    // emptied.
    m_entries.clear();
    Measure::RPMeasurement* firstSelected = nullptr;
    if (CorvanCore::DataSet* set = ActiveDataSet())
        for (CorvanCore::IDataItem* item : Measure::CollectMeasurementItems(*set)) {
            auto* measurement = dynamic_cast<Measure::RPMeasurement*>(item);
            if (!measurement || !Measure::TakesRealLifeValue(*measurement) || !measurement->IsShown())
                continue;
            if (!firstSelected && measurement->IsSelected())
                firstSelected = measurement;
            m_entries.push_back(measurement);
        }
    // Gives the list's size for an item that is not in it, which the range check below treats as
    // not found.
    const auto find = [this](Measure::RPMeasurement* item) {
        return size_t(std::find(m_entries.begin(), m_entries.end(), item) - m_entries.begin());
    };
    m_current = remembered ? find(remembered) : m_entries.size();
    if (m_current >= m_entries.size())
        m_current = firstSelected ? find(firstSelected) : 0;
    if (m_entries.empty())
        m_current = 0;
    EnsureBoundingBoxAxis();
    RefreshAllLabels();
    return m_entries.size();
}

// Searches only the list of the last Collect and does not rebuild it. Without a dialog there is no
// walk to move, so the click is left alone.
bool MeasurementsRealLifeController::TakeClicked(Measure::RPMeasurement& clicked)
{
    const auto found = std::find(m_entries.begin(), m_entries.end(), &clicked);
    if (!m_dialog || found == m_entries.end() || size_t(found - m_entries.begin()) == m_current)
        return false;
    m_current = size_t(found - m_entries.begin());
    EnsureBoundingBoxAxis();
    ShowCurrent();
    return true;
}

// Null exactly when the list is empty: the index is then 0, and 0 < 0 fails. Callers rely on this
// test instead of checking the list.
Measure::RPMeasurement* MeasurementsRealLifeController::GetCurrent() const
{
    return m_current < m_entries.size() ? m_entries[m_current] : nullptr;
}

bool MeasurementsRealLifeController::HasSeveralEntries() const
{
    return m_entries.size() > 1 || (m_entries.size() == 1 && Measure::IsBoundingBoxMeasurement(*m_entries.front()));
}

void MeasurementsRealLifeController::EnsureBoundingBoxAxis()
{
    if (Measure::RPMeasurement* current = GetCurrent())
        Measure::EnsureBoundingBoxAnnotationFlag(*current);
}

bool MeasurementsRealLifeController::LoadProfile()
{
    if (!AdvancedMode()) {
        m_profile.reset();
        return true;
    }
    m_profile = Measure::CurrentToleranceProfile();
    // A profile that exists but is empty is kept, so the later checks for a missing profile do not
    // load it again or repeat the message. A null one is tried again at the next need.
    if (m_profile && !m_profile->IsEmpty())
        return true;
    AfxMessageBox(kProfileUnreadable, MB_OK | MB_ICONERROR);
    return false;
}

Measure::AdvancedToleranceCheck MeasurementsRealLifeController::EvaluateTolerance(int32_t real, int32_t nominal,
                                                                                  const std::wstring& designation)
{
    if (AdvancedMode() && !m_profile)
        LoadProfile();
    return Measure::EvaluateTolerance(m_profile.get(), real, nominal, designation);
}

void MeasurementsRealLifeController::RefreshAllLabels()
{
    ++m_labelRefreshes;
    RefreshOverlays();
}

void MeasurementsRealLifeController::OnPreferencesApplied()
{
    // The profile comes first because the dialog's class list and verdicts are built from it. The
    // result is ignored: labels and dialog must follow the new mode even when the profile cannot
    // be read.
    LoadProfile();
    RefreshAllLabels();
    if (m_dialog && m_dialog->m_hWnd)
        m_dialog->SwitchToleranceMode();
}

// Goes over every measurement of the data set, not just the entries, so hidden ones and those that
// take no real-life value lose their selection as well.
void MeasurementsRealLifeController::Deselect()
{
    if (CorvanCore::DataSet* set = ActiveDataSet())
        for (CorvanCore::IDataItem* item : Measure::CollectMeasurementItems(*set))
            if (auto* measurement = dynamic_cast<Measure::RPMeasurement*>(item))
                measurement->SetSelected(false);
}

bool MeasurementsRealLifeController::Open(Measure::RPMeasurement* selected)
{
    LoadProfile();
    if (Collect(selected) == 0) {
        AfxMessageBox(kNothingToMeasure, MB_OK | MB_ICONINFORMATION);
        return false;
    }
    if (!m_dialog) {
        CWinThread* thread = AfxGetThread();
        CWnd* parent = thread ? thread->GetMainWnd() : nullptr;
        // The constructor enters the dialog in m_dialog, which is why the pointer is not stored
        // here although it is used below. A dialog that is already open skips this block and is
        // only shown on the new current entry.
        auto* dialog = new CDlgRealLifeMeasurement(parent);
        if (!dialog->Create(CDlgRealLifeMeasurement::kTemplate, parent)) {
            delete dialog;
            return false;
        }
    }
    m_dialog->ShowWindow(SW_SHOW);
    ShowCurrent();
    StartListening();
    return true;
}

void MeasurementsRealLifeController::ShowCurrent()
{
    Measure::RPMeasurement* current = GetCurrent();
    if (!current)
        return;
    Deselect();
    if (m_dialog && m_dialog->m_hWnd) {
        m_dialog->LoadEntry(current);
        m_dialog->UpdateButtons();
    }
    // After Deselect, which would otherwise clear this selection again.
    current->SetSelected(true);
    RefreshOverlays();
}

// A bounding box takes three steps before the index moves. From axis 1 the calls give 2, then 3,
// then the next entry. With a single box in the list that entry is (0 + 1) % 1 = 0, the same box,
// which starts again at axis 1.
void MeasurementsRealLifeController::Next()
{
    Measure::RPMeasurement* current = GetCurrent();
    if (!current)
        return;
    if (Measure::IsBoundingBoxMeasurement(*current) && current->boxAxis != 3) {
        // A negative axis counts as 0, so the first step from it lands on 1.
        current->boxAxis = std::max(current->boxAxis, 0) + 1;
    } else {
        m_current = (m_current + 1) % m_entries.size();
        if (Measure::IsBoundingBoxMeasurement(*m_entries[m_current]))
            m_entries[m_current]->boxAxis = 1;
    }
    ShowCurrent();
}

// The mirror of Next: a box is entered at axis 3 and left from axis 1.
void MeasurementsRealLifeController::Previous()
{
    Measure::RPMeasurement* current = GetCurrent();
    if (!current)
        return;
    if (Measure::IsBoundingBoxMeasurement(*current) && current->boxAxis > 1) {
        --current->boxAxis;
    } else {
        // The size is added before 1 is taken off because the index is unsigned. With three
        // entries, index 0 gives (0 + 3 - 1) % 3 = 2, where 0 - 1 alone would wrap round.
        m_current = (m_current + m_entries.size() - 1) % m_entries.size();
        if (Measure::IsBoundingBoxMeasurement(*m_entries[m_current]))
            m_entries[m_current]->boxAxis = 3;
    }
    ShowCurrent();
}

void MeasurementsRealLifeController::StartListening()
{
    // Open runs this each time, also for a dialog that is already listening; the flag keeps the
    // controller from being registered twice.
    if (m_listening)
        return;
    SetEnabled(true);
    if (CorvanCore::Database* database = ActiveDatabase())
        if (MNotifier* proxy = database->GetNotificationProxy())
            proxy->AddListener(this);
    m_documentNotifier = CorvanCore::GetDocumentNotifier();
    if (m_documentNotifier)
        m_documentNotifier->AddListener(this);
    m_listening = true;
}

void MeasurementsRealLifeController::StopListening()
{
    if (!m_listening)
        return;
    m_listening = false;
    // The remembered notifier is called only if it is still the document's current one. After a
    // change of notifier the old pointer is compared but never followed.
    if (m_documentNotifier && m_documentNotifier == CorvanCore::GetDocumentNotifier())
        m_documentNotifier->RemoveListener(this);
    m_documentNotifier = nullptr;
    if (CorvanCore::Database* database = ActiveDatabase())
        if (MNotifier* proxy = database->GetNotificationProxy())
            proxy->RemoveListener(this);
}

// Posts the cancel instead of destroying the window, because this runs inside a notification:
// destroying it here would take the listener off the list while that list is being served. The
// message later reaches OnCancel, then PostNcDestroy, which stops the listening.
void MeasurementsRealLifeController::CloseDialog()
{
    if (m_dialog && m_dialog->m_hWnd)
        m_dialog->PostMessage(WM_COMMAND, IDCANCEL, 0);
}

void MeasurementsRealLifeController::OnNotify(INotification* notification)
{
    using namespace CorvanCore::Notifications;
    if (auto* completed = dynamic_cast<OperationCompleted*>(notification)) {
        const uint32_t changes = completed->GetChanges();
        // Tested before the item changes, so a notification that carries both closes the dialog:
        // the entries belong to the data set that was active until now.
        if (changes & kActivationBit) {
            CloseDialog();
        } else if (changes & (ItemAdded | ItemRemoved | VisibilityChanged)) {
            // Without a preferred item Collect keeps the current entry if it is still shown. An
            // empty result leaves nothing to walk through.
            if (Collect() == 0)
                return CloseDialog();
            if (m_dialog && m_dialog->m_hWnd)
                m_dialog->UpdateButtons();
            ShowCurrent();
        }
        return;
    }
    if (dynamic_cast<ClearingDatabase*>(notification)) {
        // The entries go with the database.
        m_entries.clear();
        // Emptied at once, since the close is only posted. Until that message arrives GetCurrent
        // returns null, so Apply and the buttons touch no item.
        m_current = 0;
        return CloseDialog();
    }
    if (auto* coded = dynamic_cast<Old::Notification*>(notification))
        if (coded->GetCode() == kUndoRedoCode)
            CloseDialog();
}

// ---- deviation edit ----

BEGIN_MESSAGE_MAP(CEditDeviation, MEdit)
ON_WM_CTLCOLOR_REFLECT()
END_MESSAGE_MAP()

CEditDeviation::CEditDeviation() : MEdit(eDecimal | eSigned)
{
    SetAddTrailingZeroes(true);
}

void CEditDeviation::SetToleranceState(int state)
{
    if (state == m_state)
        return;
    m_state = state;
    // The old brush has to go before a new one is created in the same object. State 0 creates
    // none, so GetBrush then returns null and the edit is drawn in its normal colours.
    m_brush.DeleteObject();
    if (state == 1)
        m_brush.CreateSolidBrush(kInTolerance);
    else if (state == 2)
        m_brush.CreateSolidBrush(kOutOfTolerance);
    // The state may be set before the control is attached; it then takes effect at the first
    // painting.
    if (m_hWnd)
        Invalidate();
}

void CEditDeviation::ShowNumber(double value, int decimals)
{
    SetValue(value, LONG(decimals));
}

// Null hands the message on to the parent, which gives the default colours. Otherwise the text
// background and the brush must have the same colour, or the digits would stand on a differently
// coloured strip.
HBRUSH CEditDeviation::CtlColor(CDC* dc, UINT)
{
    if (m_state == 0)
        return nullptr;
    if (dc)
        dc->SetBkColor(m_state == 1 ? kInTolerance : kOutOfTolerance);
    return GetBrush();
}

// ---- dialog ----

BEGIN_MESSAGE_MAP(CDlgRealLifeMeasurement, CDialogXPStyle)
ON_BN_CLICKED(CDlgRealLifeMeasurement::kPrevious, OnPrevious)
ON_BN_CLICKED(CDlgRealLifeMeasurement::kNext, OnNext)
ON_CBN_SELCHANGE(CDlgRealLifeMeasurement::kClasses, OnClassChanged)
ON_WM_CTLCOLOR()
ON_WM_SHOWWINDOW()
END_MESSAGE_MAP()

CDlgRealLifeMeasurement::CDlgRealLifeMeasurement(CWnd* parent) : CDialogXPStyle(kTemplate, parent)
{
    MeasurementsRealLifeController::GetInstance().m_dialog = this;
}

CDlgRealLifeMeasurement::~CDlgRealLifeMeasurement()
{
    MeasurementsRealLifeController& controller = MeasurementsRealLifeController::GetInstance();
    // Matters for a dialog deleted without ever having had a window, as when Create fails. After a
    // normal close PostNcDestroy has already cleared the pointer.
    if (controller.m_dialog == this)
        controller.m_dialog = nullptr;
}

// The last call a window gets, and the place where a modeless dialog made with new frees itself.
// The controller must let go first, and no member may be used after the delete.
void CDlgRealLifeMeasurement::PostNcDestroy()
{
    MeasurementsRealLifeController& controller = MeasurementsRealLifeController::GetInstance();
    if (controller.m_dialog == this) {
        controller.StopListening();
        controller.m_dialog = nullptr;
    }
    delete this;
}

bool CDlgRealLifeMeasurement::IsAdvanced() const { return AdvancedMode(); }

BOOL CDlgRealLifeMeasurement::OnInitDialog()
{
    CDialogXPStyle::OnInitDialog();
    // The header over the frame: 8 pixels below its top, 3 in from the left, 2 from the
    // right, 32 pixels high from the frame's top.
    CRect frame(0, 0, 0, 0);
    if (CWnd* placeholder = GetDlgItem(int(kFrame))) {
        placeholder->GetWindowRect(&frame);
        ScreenToClient(&frame);
    }
    const CRect place(frame.left + 3, frame.top + 8, frame.right - 2, frame.top + 32);
    if (m_header.Create(WS_CHILD | WS_VISIBLE, place, this, kHeader)) {
        m_header.SetFont(GetFont());
        // Each column is its factor times a seventh of the header. A header 350 pixels wide gives
        // w = 50 and columns of 35, 40, 60, 60, 60, 60 and 40 pixels.
        const int w = place.Width() / 7;
        const double widths[7] = {0.7, 0.8, 1.2, 1.2, 1.2, 1.2, 0.8};
        for (int column = 0; column < 7; ++column) {
            HDITEMW item{};
            item.mask = HDI_WIDTH | HDI_FORMAT | HDI_TEXT;
            item.cxy = int(widths[column] * w);
            item.fmt = HDF_CENTER | HDF_STRING;
            wchar_t empty[1] = {0};
            item.pszText = empty;
            m_header.InsertItem(column, &item);
        }
        // Columns 0 and 6 keep their empty text. The titles of 4 and 5 depend on the tolerance
        // mode and come with SwitchToleranceMode below.
        SetColumnTitle(1, Text(kNameTitle));
        SetColumnTitle(2, WithUnit(kNominalTitle));
        SetColumnTitle(3, WithUnit(kRealTitle));
    }
    SwitchToleranceMode();
    UpdateButtons();
    return TRUE;
}

void CDlgRealLifeMeasurement::SetColumnTitle(int column, const CString& title)
{
    if (!m_header.m_hWnd)
        return;
    // The header item wants a writable buffer, hence the copy. The mask names only the text, so
    // width and format stay as they were inserted.
    CString text = title;
    HDITEMW item{};
    item.mask = HDI_TEXT;
    item.pszText = text.GetBuffer();
    m_header.SetItem(column, &item);
    text.ReleaseBuffer();
}

void CDlgRealLifeMeasurement::SetModeTitles()
{
    if (IsAdvanced()) {
        // Provisional in advanced mode: FillClasses, called next by SwitchToleranceMode, sets this
        // title again by the chosen class.
        SetColumnTitle(4, Text(kAbsoluteTitle));
        SetColumnTitle(5, Text(kClassTitle));
    } else {
        SetColumnTitle(4, Text(kRelativeTitle));
        SetColumnTitle(5, WithUnit(kAbsoluteTitle));
    }
}

void CDlgRealLifeMeasurement::SwitchToleranceMode()
{
    const bool advanced = IsAdvanced();
    // The absolute edit and the class combo take turns, one hidden while the other shows. The
    // relative edit stays visible in both modes and in advanced mode carries the single deviation
    // of the class.
    if (CWnd* absolute = GetDlgItem(int(kAbsolute)))
        absolute->ShowWindow(advanced ? SW_HIDE : SW_SHOW);
    if (CWnd* classes = GetDlgItem(int(kClasses)))
        classes->ShowWindow(advanced ? SW_SHOW : SW_HIDE);
    SetModeTitles();
    if (advanced)
        FillClasses(MeasurementsRealLifeController::GetInstance().GetCurrent());
    UpdateData(FALSE);
}

void CDlgRealLifeMeasurement::UpdateButtons()
{
    const bool several = MeasurementsRealLifeController::GetInstance().HasSeveralEntries();
    for (UINT id : {kPrevious, kNext})
        if (CWnd* button = GetDlgItem(int(id)))
            button->EnableWindow(several ? TRUE : FALSE);
}

void CDlgRealLifeMeasurement::LoadEntry(const Measure::RPMeasurement* item)
{
    // An item without a nominal or real value shows 0.0 for it, and a real value of 0 means not
    // measured throughout the dialog.
    m_name = item ? item->GetDescription().c_str() : L"";
    m_nominal = 0.0;
    m_real = 0.0;
    if (item) {
        if (const std::optional<double> nominal = Measure::NominalValueOf(*item))
            m_nominal = *nominal;
        if (const std::optional<int32_t> real = Measure::RealLifeValueOf(*item))
            m_real = FixedToUnitValue(MUserUnit::GetInstance(), *real);
    }
    // The order counts: FillClasses reads m_nominal for the column title, and the update after it
    // judges the deviation by the class selected here.
    if (IsAdvanced())
        FillClasses(item);
    UpdateData(FALSE);
}

void CDlgRealLifeMeasurement::FillClasses(const Measure::RPMeasurement* item)
{
    m_classes.clear();
    if (m_classCombo.m_hWnd)
        m_classCombo.ResetContent();
    MeasurementsRealLifeController& controller = MeasurementsRealLifeController::GetInstance();
    if (!controller.GetProfile())
        controller.LoadProfile();
    const Measure::AdvancedToleranceProfile* profile = controller.GetProfile();
    const double nominalValue = item ? Measure::NominalValueOf(*item).value_or(0.0) : 0.0;
    const int32_t nominal = Measure::ProfileNominal(nominalValue);
    if (profile)
        for (const std::wstring& designation : profile->GetDesignations()) {
            // A class that gives no text for this nominal value is left out of the vector and the
            // combo alike, so an index means the same in both. If B of A, B, C has no text, combo
            // index 1 stands for C in m_classes too.
            const std::wstring text = Measure::ToleranceClassText(*profile, nominal, designation);
            if (text.empty())
                continue;
            m_classes.push_back(designation);
            if (m_classCombo.m_hWnd)
                m_classCombo.AddString(text.c_str());
        }
    if (!m_classCombo.m_hWnd)
        return;
    if (m_classes.empty()) {
        m_classCombo.EnableWindow(FALSE);
        m_classCombo.SetCurSel(-1);
        SetColumnTitle(4, WithUnit(kAbsoluteTitle));
        return;
    }
    m_classCombo.EnableWindow(TRUE);
    const auto index = [this](const std::wstring& designation) {
        return std::find(m_classes.begin(), m_classes.end(), designation) - m_classes.begin();
    };
    // The item's own class comes first, then the profile's default, then the first in the list.
    // Index returns the vector's size for a class that is not offered, which sends the choice on
    // to the next candidate.
    auto chosen = index(item ? Measure::ToleranceDesignationOf(*item) : std::wstring());
    if (size_t(chosen) >= m_classes.size() && profile)
        chosen = index(profile->GetDefaultDesignation());
    if (size_t(chosen) >= m_classes.size())
        chosen = 0;
    m_classCombo.SetCurSel(int(chosen));
    UpdateClassTitle();
}

// An empty string stands for no class: no combo window, nothing selected, or an empty list.
std::wstring CDlgRealLifeMeasurement::SelectedClass() const
{
    const int selected = m_classCombo.m_hWnd ? m_classCombo.GetCurSel() : -1;
    return selected >= 0 && size_t(selected) < m_classes.size() ? m_classes[size_t(selected)] : std::wstring();
}

void CDlgRealLifeMeasurement::UpdateClassTitle()
{
    const Measure::AdvancedToleranceProfile* profile = MeasurementsRealLifeController::GetInstance().GetProfile();
    const Measure::AdvancedTolerance tolerance =
        profile ? profile->GetTolerance(Measure::ProfileNominal(m_nominal), SelectedClass()) : Measure::AdvancedTolerance();
    SetColumnTitle(4, tolerance.relative ? Text(kRelativeTitle) : WithUnit(kAbsoluteTitle));
}

void CDlgRealLifeMeasurement::DoDataExchange(CDataExchange* dx)
{
    CDialogXPStyle::DoDataExchange(dx);
    // The controls are attached in the first exchange only, whichever way it goes; later exchanges
    // work on the same objects.
    if (!m_attached) {
        DDX_Control(dx, int(kNominal), m_nominalEdit);
        DDX_Control(dx, int(kReal), m_realEdit);
        DDX_Control(dx, int(kRelative), m_relative);
        DDX_Control(dx, int(kAbsolute), m_absolute);
        DDX_Control(dx, int(kClasses), m_classCombo);
        m_attached = true;
    }
    const LONG decimals = Measure::UnitDecimals();
    if (dx->m_bSaveAndValidate) {
        // Blank text is a valid input that removes the real value, so it skips the number check.
        // The nominal edit is never read back; it only displays.
        if (m_realEdit.ReadText().Trim().IsEmpty()) {
            m_real = 0.0;
            return;
        }
        double real = 0.0;
        DDX(dx, int(kReal), real, decimals);
        // Both bounds: a real value must be a length an item can hold.
        DDV_MinMaxDouble2(dx, real, 0.0, LargestRealValue());
        // Assigned after the reading and the bounds check, so an input that ends the exchange with
        // an exception leaves the previous value in place.
        m_real = real;
        return;
    }
    SetDlgItemText(int(kName), m_name);
    m_nominalEdit.SetValue(m_nominal, decimals);
    ShowDeviations();
}

void CDlgRealLifeMeasurement::ShowDeviations()
{
    const int decimals = Measure::UnitDecimals();
    // Written as a negation so that a value that is not a number also ends here, with blank fields
    // and no verdict colour.
    if (!(m_real > 0.0)) {
        for (MEdit* edit : {static_cast<MEdit*>(&m_realEdit), static_cast<MEdit*>(&m_relative),
                            static_cast<MEdit*>(&m_absolute)})
            edit->SetWindowText(L"");
        m_relative.SetToleranceState(0);
        m_absolute.SetToleranceState(0);
        return;
    }
    m_realEdit.SetValue(m_real, LONG(decimals));
    const double absolute = Measure::AbsoluteDeviation(m_nominal, m_real, IsInch());
    if (!IsAdvanced()) {
        const Measure::ToleranceSettings settings = Measure::ReadToleranceSettings();
        const double relative = Measure::RelativeDeviation(m_nominal, m_real);
        m_relative.ShowNumber(relative, 2);
        // The limit itself still passes. With 5 percent allowed, a deviation of -5.0 gives state 1
        // and -5.1 gives state 2; with the check switched off there is no verdict and the state is
        // 0.
        const std::optional<bool> relativeVerdict =
            settings.relativeOn ? std::optional<bool>(double(settings.relativePercent) >= std::fabs(relative)) : std::nullopt;
        m_relative.SetToleranceState(relativeVerdict ? (*relativeVerdict ? 1 : 2) : 0);
        m_absolute.ShowNumber(absolute, decimals);
        const std::optional<bool> absoluteVerdict =
            settings.absoluteOn ? std::optional<bool>(std::fabs(absolute) <= settings.absoluteOther) : std::nullopt;
        m_absolute.SetToleranceState(absoluteVerdict ? (*absoluteVerdict ? 1 : 2) : 0);
        return;
    }
    const Measure::AdvancedToleranceCheck check = MeasurementsRealLifeController::GetInstance().EvaluateTolerance(
        Measure::ProfileNominal(m_real), Measure::ProfileNominal(m_nominal), SelectedClass());
    // A class is judged by an absolute or a relative deviation, and both use this one edit; the
    // absolute one wins if both are present. With neither, the plain difference is shown without a
    // colour.
    if (check.absoluteDeviation)
        m_relative.ShowNumber(FixedToUnitValue(MUserUnit::GetInstance(), *check.absoluteDeviation), decimals);
    else if (check.relativeDeviation)
        m_relative.ShowNumber(Measure::RoundToDecimals(*check.relativeDeviation, 2), 2);
    else
        m_relative.ShowNumber(absolute, decimals);
    const bool judged = check.absoluteDeviation || check.relativeDeviation;
    m_relative.SetToleranceState(!judged ? 0 : check.IsInTolerance() ? 1 : 2);
}

// False only when the input was refused, which keeps the callers on this entry. No current item,
// or nothing changed, counts as success.
bool CDlgRealLifeMeasurement::Apply()
{
    if (!UpdateData(TRUE))
        return false;
    MeasurementsRealLifeController& controller = MeasurementsRealLifeController::GetInstance();
    Measure::RPMeasurement* item = controller.GetCurrent();
    if (!item || !Measure::TakesRealLifeValue(*item))
        return true;
    const std::optional<int32_t> had = Measure::RealLifeValueOf(*item);
    const bool has = m_real > 0.0;
    if (!had && !has) {
        // Writes the fields again from the members, so a typed 0 turns into a blank field.
        UpdateData(FALSE);
        return true;
    }
    bool classChanged = false;
    if (IsAdvanced()) {
        // Removing the real value removes the item's class with it. The comparison has to come
        // before the new class is stored, or it would never see a difference.
        const std::wstring designation = has ? SelectedClass() : std::wstring();
        classChanged = designation != Measure::ToleranceDesignationOf(*item);
        Measure::SetToleranceDesignationOf(*item, designation);
    }
    // The edit bounded the value, so it fits an internal length.
    const int32_t value = has ? UnitValueToFixed(MUserUnit::GetInstance(), m_real) : 0;
    // Compared in internal units, so a change too small for them counts as no change and the item
    // is not written.
    if (had && has && *had == value && !classChanged) {
        UpdateData(FALSE);
        return true;
    }
    Measure::SetRealLifeValueOf(*item, has ? std::optional<int32_t>(value) : std::nullopt);
    // A value that appears or goes, or another class, counts as a label refresh. A changed number
    // alone, say 10.0 to 10.2 in the same class, needs just the redraw below.
    if (bool(had) != has || classChanged)
        controller.RefreshAllLabels();
    RefreshOverlays();
    UpdateData(FALSE);
    return true;
}

void CDlgRealLifeMeasurement::FocusReal()
{
    GotoDlgCtrl(&m_realEdit);
    // Selects the whole text, so that typing replaces the value at once.
    m_realEdit.SetSel(0, -1);
}

void CDlgRealLifeMeasurement::OnPrevious()
{
    // Stored before moving, because Apply writes to the current entry and Previous changes which
    // one that is. A refused input stays in view.
    if (!Apply())
        return;
    MeasurementsRealLifeController::GetInstance().Previous();
    UpdateButtons();
    FocusReal();
}

void CDlgRealLifeMeasurement::OnNext()
{
    if (!Apply())
        return;
    MeasurementsRealLifeController::GetInstance().Next();
    UpdateButtons();
    FocusReal();
}

void CDlgRealLifeMeasurement::OnEnter()
{
    if (!Apply())
        return;
    MeasurementsRealLifeController& controller = MeasurementsRealLifeController::GetInstance();
    // With a single entry that is no box there is nowhere to go; the value is stored and the focus
    // returns to it.
    if (!controller.HasSeveralEntries())
        return FocusReal();
    controller.Next();
    UpdateButtons();
    FocusReal();
}

// Enter is caught before the dialog handling turns it into a button press. The combo's child
// windows are included because one of them may hold the focus. Elsewhere, as on a focused button,
// Enter keeps its usual meaning.
BOOL CDlgRealLifeMeasurement::PreTranslateMessage(MSG* message)
{
    if (message && message->message == WM_KEYDOWN && message->wParam == VK_RETURN) {
        const HWND target = message->hwnd;
        const bool inReal = m_realEdit.m_hWnd && target == m_realEdit.m_hWnd;
        const bool inClasses =
            m_classCombo.m_hWnd && (target == m_classCombo.m_hWnd || ::IsChild(m_classCombo.m_hWnd, target));
        if (inReal || inClasses) {
            OnEnter();
            return TRUE;
        }
    }
    return CDialogXPStyle::PreTranslateMessage(message);
}

void CDlgRealLifeMeasurement::OnClassChanged()
{
    // Without a real value the class is not stored in the item; it stays selected in the combo and
    // goes in with the first value entered for this entry.
    Apply();
    UpdateClassTitle();
}

void CDlgRealLifeMeasurement::OnShowWindow(BOOL show, UINT status)
{
    CDialogXPStyle::OnShowWindow(show, status);
    if (show && m_realEdit.m_hWnd)
        FocusReal();
}

HBRUSH CDlgRealLifeMeasurement::OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor)
{
    // An edit in state 0 has no brush and falls through to the base class. The returned brush
    // still belongs to the edit, so it must not be deleted by whoever receives it.
    for (CEditDeviation* edit : {&m_relative, &m_absolute})
        if (wnd && edit->m_hWnd && wnd->m_hWnd == edit->m_hWnd && edit->GetBrush()) {
            if (dc)
                dc->SetBkColor(edit->GetToleranceState() == 1 ? CEditDeviation::kInTolerance
                                                              : CEditDeviation::kOutOfTolerance);
            return edit->GetBrush();
        }
    return CDialogXPStyle::OnCtlColor(dc, wnd, ctlColor);
}

namespace Measure {

void InstallRealLifeMeasurement()
{
    // The hooks capture nothing and ask for the controller when they are called, so installing
    // them does not create it. The result of TakeClicked is dropped: a click on anything but
    // another entry simply changes nothing here.
    PreferencesApplyHooks& hooks = PreferencesHooks();
    hooks.makePage = [](UINT caption) { return MakeMeasurementPreferencePage(caption); };
    hooks.measurementsChanged = [] { MeasurementsRealLifeController::GetInstance().OnPreferencesApplied(); };
    hooks.refreshMeasurementDisplay = [] { MeasurementsRealLifeController::GetInstance().RefreshAllLabels(); };
    ClickedMeasurementFollower() = [](RPMeasurement& clicked) {
        MeasurementsRealLifeController::GetInstance().TakeClicked(clicked);
    };
}

} // namespace Measure
