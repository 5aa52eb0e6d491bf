/*
 * Runs the modeless perforator dialog and keeps three copies of its settings in step: the stored
 * preferences, the value block behind the controls and the controller's cone that the preview
 * draws. The value block holds lengths in the user's unit, the other two in whole internal units,
 * and the conversion is made at each crossing. Valid typing reaches the controller at once, while
 * leaving an edit or clicking a button checks the input and puts back the last good value if it
 * fails. OK stores the settings and cuts without closing the dialog. Closing destroys the window,
 * which then deletes the object.
 */
#include "tools/advanced/perforator/PerforatorDialog.h"

#include <cmath>
#include <cwchar>

#include "common/MUserUnit.h"
#include "document/parts/PartHelpers.h"
#include "guicontrols/input/MEdit.h"
#include "model/scene/core/IPreferences.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/Format.h"
#include "tools/advanced/perforator/PerforatorItems.h"
#include "tools/advanced/perforator/PerforatorMode.h"
#include "ui/mouse/MouseManager.h"
#include "ui/tooldialogs/DialogHelpers.h"

namespace Perforator {

namespace {

constexpr double kUnitsPerMm = 10000;
// Owns the controller that PerforatorController creates on first need; other code reaches it
// through Controller::GetInstance.
std::unique_ptr<Controller> g_controller;

bool Inches() { return MUserUnit::GetInstance().GetUnit() == MUserUnit::UNIT_INCH; }
int UnitDecimals() { return Inches() ? 4 : 3; }

// Rounds to whole units first, then converts: 5000 units are 0.5 mm, shown as such or as about
// 0.0197 inch.
double UserOfUnits(double units)
{
    return MUserUnit::GetInstance().ConvertFromMmToUI(std::round(units) / kUnitsPerMm);
}
// The way back, again rounded to whole units: 0.5 mm gives 5000 and 1 inch gives 254000. Inch
// values shown with four decimals may therefore come back a unit or so different.
double UnitsOfUser(double user)
{
    return std::round(MUserUnit::GetInstance().ConvertFromUIToMm(user) * kUnitsPerMm);
}

template <class T>
T Load(const wchar_t* key, T fallback)
{
    return CorvanCore::GetPreference<T>(kChapter, key, fallback);
}

void Store(const wchar_t* key, const CorvanCore::PreferenceValue& value)
{
    if (CorvanCore::IPreferences* preferences = CorvanCore::IPreferences::GetInstance())
        preferences->SetValue(kChapter, key, value);
}

// Stored values other than 0 and 1 become -1, which selects neither radio button. ApplyEnables
// then makes both the inner radius and the angle read-only.
int32_t RadioOf(int32_t stored) { return stored == 0 || stored == 1 ? stored : -1; }

Controller& TheController() { return PerforatorController(); }

std::wstring Caption(CWnd& dialog, UINT id)
{
    CString text;
    if (CWnd* control = dialog.GetDlgItem(int(id)))
        control->GetWindowText(text);
    return text.GetString();
}

// The label in front of each edit, named in the range message.
UINT LabelOfEdit(UINT id)
{
    switch (id) {
    case CDlgPerforator::kOuter: return 6090;
    case CDlgPerforator::kInner: return CDlgPerforator::kInnerRadio;
    case CDlgPerforator::kAngle: return CDlgPerforator::kAngleRadio;
    case CDlgPerforator::kClearance: return CDlgPerforator::kClearanceOn;
    case CDlgPerforator::kNotchWidth: return 6842;
    case CDlgPerforator::kNotchHeight: return 6845;
    default: return 6848;
    }
}

constexpr UINT kEdits[] = {CDlgPerforator::kOuter,      CDlgPerforator::kInner,      CDlgPerforator::kAngle,
                           CDlgPerforator::kClearance,  CDlgPerforator::kNotchWidth, CDlgPerforator::kNotchHeight,
                           CDlgPerforator::kNotchAngle};

} // namespace

Controller& PerforatorController()
{
    if (!Controller::GetInstance())
        g_controller = std::make_unique<Controller>();
    return *Controller::GetInstance();
}

// Lengths are stored in internal units and converted here, angles are stored in degrees and taken
// as they are. Preferences therefore keep their meaning when the user changes the unit. The
// fallbacks are in the stored form too: 5000 stands for 0.5 mm.
Settings LoadPerforatorSettings()
{
    Settings s;
    s.innerRadius = UserOfUnits(Load<double>(L"radius_inner", 5000));
    s.outerRadius = UserOfUnits(Load<double>(L"radius_outer", 10000));
    s.angle = Load<double>(L"angle", 3);
    s.mutableParameter = RadioOf(Load<int32_t>(L"mutable_cone_parameter", 0));
    s.keepParts = Load<bool>(L"keep_parts", false) ? 1 : 0;
    s.collisionDetection = Load<bool>(L"collision_detection", true) ? 1 : 0;
    s.showPreview = Load<bool>(L"show_preview", true) ? 1 : 0;
    s.clearanceEnabled = Load<bool>(L"clearance_enabled", false) ? 1 : 0;
    const double clearance = Load<double>(L"clearance", 2000);
    // The sign is kept, so a negative stored clearance arrives negative. It shows in the edit but
    // is not applied by OK.
    s.clearance = clearance < 0 ? -UserOfUnits(-clearance) : UserOfUnits(clearance);
    const int32_t direction = Load<int32_t>(L"clearance_direction", 0);
    s.clearanceDirection = direction == 1 || direction == 2 ? direction : 0;
    s.notchUsed = Load<bool>(L"notch_use", false) ? 1 : 0;
    s.notchWidth = UserOfUnits(Load<double>(L"notch_width", 5000));
    s.notchHeight = UserOfUnits(Load<double>(L"notch_height", 5000));
    s.notchAngle = Load<double>(L"notch_angle", 0);
    return s;
}

void StorePerforatorSettings(const Settings& s)
{
    Store(L"radius_inner", UnitsOfUser(s.innerRadius));
    Store(L"radius_outer", UnitsOfUser(s.outerRadius));
    Store(L"angle", s.angle);
    Store(L"mutable_cone_parameter", RadioOf(s.mutableParameter));
    Store(L"keep_parts", s.keepParts != 0);
    Store(L"collision_detection", s.collisionDetection != 0);
    Store(L"show_preview", s.showPreview != 0);
    Store(L"clearance_enabled", s.clearanceEnabled != 0);
    // A negative clearance is not written back, so the preference keeps the value it had.
    if (s.clearance >= 0)
        Store(L"clearance", UnitsOfUser(s.clearance));
    Store(L"clearance_direction", int32_t(s.clearanceDirection == 1 || s.clearanceDirection == 2 ? s.clearanceDirection : 0));
    Store(L"notch_use", s.notchUsed != 0);
    Store(L"notch_width", UnitsOfUser(s.notchWidth));
    Store(L"notch_height", UnitsOfUser(s.notchHeight));
    Store(L"notch_angle", s.notchAngle);
}

// Two of the limits depend on each other's value: with the notch on, the outer radius must be at
// least half the notch width, and the notch width at most twice the outer radius. A notch width of
// 0.5 thus needs an outer radius of 0.25 or more. The ranges must be asked for anew after each
// change.
EditRange RangeOfEdit(UINT id, const Settings& s)
{
    const double minimum = Inches() ? 0.0001 : 0.001, maximum = Inches() ? 8000.0 : 200000.0;
    const int decimals = UnitDecimals();
    switch (id) {
    case CDlgPerforator::kOuter: return {s.notchUsed ? s.notchWidth / 2 : 0.0, maximum, decimals};
    case CDlgPerforator::kInner: return {0.0, maximum, decimals};
    // The limits stop short of 90 degrees, where the tangent has no finite value.
    case CDlgPerforator::kAngle: return {-89.99, 89.99, 3};
    case CDlgPerforator::kClearance: return {minimum, maximum, decimals};
    case CDlgPerforator::kNotchWidth: return {minimum, 2 * s.outerRadius, decimals};
    case CDlgPerforator::kNotchHeight: return {0.0, maximum, decimals};
    default: return {-180.0, 180.0, 3};
    }
}

// ---------------------------------------------------------------- the dialog

CDlgPerforator* CDlgPerforator::Instance()
{
    return RegisteredInstance();
}

// One dialog exists at a time: a call while it is open returns that one. A dialog whose window
// cannot be created is deleted and null returned.
CDlgPerforator* CDlgPerforator::Open(CWnd* parent)
{
    if (CDlgPerforator* open = RegisteredInstance())
        return open;
    auto* dialog = new CDlgPerforator(parent);
    if (!dialog->Create(kTemplate, parent)) {
        delete dialog;
        return nullptr;
    }
    dialog->ShowWindow(SW_SHOW);
    return RegisteredInstance();
}

CDlgPerforator::CDlgPerforator(CWnd* parent) : ModelessDialogSingleton(kTemplate, parent), DialogWithLog(this) {}

CDlgPerforator::~CDlgPerforator()
{
    // Detaches only if this dialog is still the controller's view, so that the controller is not
    // left with a pointer to a deleted object and another view is not disturbed.
    if (Controller* controller = Controller::GetInstance(); controller && controller->GetView() == this) {
        EndPerforatorMouseMode();
        controller->SetView(nullptr);
    }
}

// Fills the value block and the controller's cone before the controls are first written, so the
// dialog and the preview start from the same settings.
BOOL CDlgPerforator::OnInitDialog()
{
    m_values = LoadPerforatorSettings();
    Controller& controller = TheController();
    PerforatorData& data = controller.GetData();
    // The flags are 0 for the collision test, 1 for keeping the pieces and 2 for the preview;
    // OnCommand writes them in the same order.
    data.flags[0] = m_values.collisionDetection != 0;
    data.flags[1] = m_values.keepParts != 0;
    data.flags[2] = m_values.showPreview != 0;
    ConeParams& cone = data.cone;
    cone.innerRadius = UnitsOfUser(m_values.innerRadius);
    cone.outerRadius = UnitsOfUser(m_values.outerRadius);
    cone.angle = m_values.angle;
    cone.mutableParameter = m_values.mutableParameter;
    // A starting length of 5 mm, not taken from the preferences and not shown in the dialog.
    cone.length = 50000;
    cone.notchEnabled = m_values.notchUsed != 0;
    cone.notchWidth = UnitsOfUser(m_values.notchWidth);
    cone.notchHeight = UnitsOfUser(m_values.notchHeight);
    cone.notchAngle = m_values.notchAngle;
    // Comes after the radii and the notch sizes have been set. The cutter takes its width from the
    // ratio and not from notchWidth, so a change to the width has no effect on the cut until the
    // ratio follows.
    cone.UpdateNotchRatios();
    controller.SetView(this);
    SetConeAction(ConeAction::Place);

    CDialogCorvan::OnInitDialog();
    const CString unit = MUserUnit::GetInstance().GetAbbreviation();
    for (UINT id : {6096u, 6097u, 6606u, 6844u, 6847u})
        SetDlgItemText(int(id), unit);
    UpdateData(FALSE);
    ApplyEnables();
    // OK stays disabled until at least one cone has been placed in the active data set.
    EnableOk(HasPerforatorCones(GetActiveDataSet()));
    return TRUE;
}

void CDlgPerforator::DoDataExchange(CDataExchange* dx)
{
    CDialogCorvan::DoDataExchange(dx);
    const LONG decimals = UnitDecimals();
    DDX(dx, int(kOuter), m_values.outerRadius, decimals);
    DDX(dx, int(kInner), m_values.innerRadius, decimals);
    DDX(dx, int(kAngle), m_values.angle, 3);
    DDX(dx, int(kClearance), m_values.clearance, decimals);
    // The radio exchange is given the first button of the group and yields the index of the chosen
    // one: 0 makes the inner radius the given value, 1 the angle.
    DDX_Radio(dx, int(kInnerRadio), m_values.mutableParameter);
    DDX_Check(dx, int(kKeepParts), m_values.keepParts);
    DDX_Check(dx, int(kCollision), m_values.collisionDetection);
    DDX_Check(dx, int(kPreview), m_values.showPreview);
    DDX_Check(dx, int(kClearanceOn), m_values.clearanceEnabled);
    DDX_Radio(dx, int(kDirection0), m_values.clearanceDirection);
    DDX_Check(dx, int(kNotch), m_values.notchUsed);
    DDX(dx, int(kNotchWidth), m_values.notchWidth, decimals);
    DDX(dx, int(kNotchHeight), m_values.notchHeight, decimals);
    DDX(dx, int(kNotchAngle), m_values.notchAngle, 3);
}

// Takes over all the controls or none. The ranges are checked only after the whole block has been
// read, so the outer radius and the notch width are judged by their new values together.
bool CDlgPerforator::ReadAll()
{
    const Settings kept = m_values;
    bool read = UpdateData(TRUE) != FALSE;
    for (UINT id : kEdits) {
        const EditRange range = RangeOfEdit(id, m_values);
        const double value = *ValueOfEdit(id);
        // A negative clearance from the settings stays as read until the user changes it.
        const bool keptClearance = id == kClearance && value == kept.clearance;
        if (read && !keptClearance && !(value >= range.minimum - 1e-9 && value <= range.maximum + 1e-9))
            read = false;
    }
    if (read)
        return true;
    // Going back to the old block also resets the button whose click led here, since UpdateData
    // writes all the controls.
    m_values = kept;
    ValidatePerforatorSettings(m_values);
    UpdateData(FALSE);
    return false;
}

// Also serves as the test for whether an id belongs to an edit: OnCommand handles focus and change
// messages only where this is not null. The edit handlers rely on that and do not check again.
double* CDlgPerforator::ValueOfEdit(UINT id)
{
    switch (id) {
    case kOuter: return &m_values.outerRadius;
    case kInner: return &m_values.innerRadius;
    case kAngle: return &m_values.angle;
    case kClearance: return &m_values.clearance;
    case kNotchWidth: return &m_values.notchWidth;
    case kNotchHeight: return &m_values.notchHeight;
    case kNotchAngle: return &m_values.notchAngle;
    default: return nullptr;
    }
}

void CDlgPerforator::ApplyEnables()
{
    // Of the inner radius and the angle only the chosen one can be typed into; the other is
    // derived but stays readable, hence read-only and not disabled.
    SendDlgItemMessage(int(kInner), EM_SETREADONLY, m_values.mutableParameter != 0, 0);
    SendDlgItemMessage(int(kAngle), EM_SETREADONLY, m_values.mutableParameter != 1, 0);
    // The clearance check box needs kept pieces; its value and direction need the box ticked as
    // well.
    const bool keep = m_values.keepParts != 0, clearance = keep && m_values.clearanceEnabled != 0;
    EnableDialogControl(*this, kClearanceOn, keep);
    for (UINT id : {kClearance, 6606u, kDirection0, kDirection1, kDirection2})
        EnableDialogControl(*this, id, clearance);
    for (UINT id : {6842u, kNotchWidth, 6844u, 6845u, kNotchHeight, 6847u, 6848u, kNotchAngle, 6850u})
        EnableDialogControl(*this, id, m_values.notchUsed != 0);
}

namespace {

// The edit's number when its whole text is one finite number.
bool ReadNumber(CWnd& dialog, UINT id, double& value)
{
    CString text;
    if (CWnd* edit = dialog.GetDlgItem(int(id)))
        edit->GetWindowText(text);
    const wchar_t* begin = text.GetString();
    wchar_t* end = nullptr;
    // The conversion stops at the first character that is no part of a number. Trailing spaces are
    // then allowed and anything else is refused, so "1.5 " is read and "1.5x" is not. Empty text
    // leaves the end at the beginning and fails too.
    value = std::wcstod(begin, &end);
    while (end && *end == L' ')
        ++end;
    return end != begin && end && *end == 0 && std::isfinite(value);
}

void ShowNumber(CWnd& dialog, UINT id, double value, int decimals)
{
    dialog.SetDlgItemText(int(id), hvn::win::FormatW(L"%.*f", decimals, value).c_str());
    // Clears the modify mark, so that text written by the program is not taken for the user's
    // input when the edit is left.
    dialog.SendDlgItemMessage(int(id), EM_SETMODIFY, FALSE, 0);
}

} // namespace

// The final check of an edit, made only if the user changed its text. An accepted value is
// rewritten with the proper number of decimals; a bad one brings a message, the old value and the
// focus back.
void CDlgPerforator::OnEditLeft(UINT id)
{
    if (m_closing || !SendDlgItemMessage(int(id), EM_GETMODIFY, 0, 0))
        return;
    // The message box below takes the focus away from the edit once more.
    SendDlgItemMessage(int(id), EM_SETMODIFY, FALSE, 0);
    const EditRange range = RangeOfEdit(id, m_values);
    double value = 0;
    double& stored = *ValueOfEdit(id);
    if (!ReadNumber(*this, id, value) || value < range.minimum - 1e-9 || value > range.maximum + 1e-9) {
        CString format;
        format.LoadString(kOutOfRange);
        // The loaded text must take one string and then two numbers, each preceded by its number
        // of decimals, in just this order.
        const std::wstring text = hvn::win::FormatW(format.GetString(), Caption(*this, LabelOfEdit(id)).c_str(),
                                                    range.decimals, range.minimum, range.decimals, range.maximum);
        AfxMessageBox(text.c_str(), MB_OK | MB_ICONERROR);
        // The stored value is the last one accepted while typing. After 12 has become 12x, the
        // edit goes back to 12.
        ShowNumber(*this, id, stored, range.decimals);
        if (CWnd* edit = GetDlgItem(int(id))) {
            edit->SetFocus();
            edit->SendMessage(EM_SETSEL, 0, -1);
        }
        return;
    }
    stored = value;
    ShowNumber(*this, id, stored, range.decimals);
    PassOn(id);
}

// Follows the typing so that the preview keeps up. Unfinished or out of range text is passed over
// without a message, and the text is not reformatted under the caret. The modify mark stays set,
// so OnEditLeft still makes its full check.
void CDlgPerforator::OnEditChanged(UINT id)
{
    if (m_closing || !SendDlgItemMessage(int(id), EM_GETMODIFY, 0, 0))
        return;
    const EditRange range = RangeOfEdit(id, m_values);
    double value = 0;
    if (!ReadNumber(*this, id, value) || value < range.minimum - 1e-9 || value > range.maximum + 1e-9)
        return;
    *ValueOfEdit(id) = value;
    PassOn(id);
}

void CDlgPerforator::PassOn(UINT id)
{
    Controller& controller = TheController();
    switch (id) {
    case kOuter: controller.SetOuterRadius(UnitsOfUser(m_values.outerRadius)); break;
    case kInner:
        // The inner radius goes to the controller only while it is the given value; otherwise it
        // is a result of the angle, and passing it on would turn the dependency round. The angle
        // below follows the same rule.
        if (m_values.mutableParameter == 0)
            controller.SetInnerRadius(UnitsOfUser(m_values.innerRadius));
        break;
    case kAngle:
        if (m_values.mutableParameter == 1)
            controller.SetAngle(m_values.angle);
        break;
    case kNotchWidth: controller.SetNotchWidth(UnitsOfUser(m_values.notchWidth)); break;
    case kNotchHeight: controller.SetNotchHeight(UnitsOfUser(m_values.notchHeight)); break;
    case kNotchAngle:
        // The angle is written straight into the cone without a setter, so the redraw has to be
        // asked for here.
        controller.GetData().cone.notchAngle = m_values.notchAngle;
        if (controller.GetData().IsPreviewing())
            CorvanCore::RedrawAllViews();
        break;
    default: break; // the clearance lives in the value block until the cut uses it
    }
}

void ChooseConeAction(int action)
{
    SetConeAction(action == 0 ? ConeAction::Place : ConeAction::Remove);
    // The mode is switched on only if another is active, so changing between placing and removing
    // does not restart it.
    if (MMouseManager* mouse = MMouseManager::GetInstance())
        if (mouse->GetActiveModeIndex() != Controller::kConeMode)
            mouse->ActivateMode(Controller::kConeMode);
}

// Handles the edits first, then the two action buttons, then the options; the rest, OK and Cancel
// among them, goes to the base class.
BOOL CDlgPerforator::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam), code = HIWORD(wParam);
    if (code == EN_KILLFOCUS && ValueOfEdit(id)) {
        OnEditLeft(id);
        return TRUE;
    }
    if (code == EN_CHANGE && ValueOfEdit(id)) {
        OnEditChanged(id);
        return TRUE;
    }
    if (code == BN_CLICKED && (id == kPlace || id == kRemove)) {
        ChooseConeAction(id == kPlace ? 0 : 1);
        return TRUE;
    }
    const bool box = id == kInnerRadio || id == kAngleRadio || id == kNotch || id == kKeepParts || id == kCollision ||
                     id == kPreview || id == kClearanceOn || id == kDirection0 || id == kDirection1 || id == kDirection2;
    if (code == BN_CLICKED && box) {
        // If the edits cannot be read, the old settings are back in the controls and the
        // controller must not take over the click.
        if (!ReadAll())
            return TRUE;
        Controller& controller = TheController();
        PerforatorData& data = controller.GetData();
        data.cone.mutableParameter = m_values.mutableParameter;
        data.cone.notchEnabled = m_values.notchUsed != 0;
        data.flags[0] = m_values.collisionDetection != 0;
        data.flags[1] = m_values.keepParts != 0;
        data.flags[2] = m_values.showPreview != 0;
        // After a change of the given value the other edit is refreshed from the controller's
        // cone, since its text may be out of date.
        if (id == kInnerRadio || id == kAngleRadio)
            UpdateDependentValue();
        ApplyEnables();
        CorvanCore::RedrawAllViews();
        return TRUE;
    }
    return CDialogCorvan::OnCommand(wParam, lParam);
}

// The settings are stored before the tests that can end the command, so they are kept even if
// there is no cone or the user declines the collision warning.
void CDlgPerforator::OnOK()
{
    if (!ReadAll())
        return;
    StorePerforatorSettings(m_values);
    CorvanCore::DataSet* set = GetActiveDataSet();
    if (!HasPerforatorCones(set))
        return;
    Controller& controller = TheController();
    // The test runs only when it is switched on, and the question is asked only when a cone
    // reaches into another part. Declining leaves the placed cones as they are.
    if (controller.GetData().flags[0] && ConesReachIntoOtherParts(set) && !ConfirmWarning())
        return;
    PerforateOptions options;
    options.keepPieces = m_values.keepParts != 0;
    // The clearance counts only where the dialog lets it be set.
    if (options.keepPieces && m_values.clearanceEnabled && m_values.clearance > 0)
        options.clearance = UnitsOfUser(m_values.clearance);
    options.clearanceSide = m_values.clearanceDirection;
    options.description = BuildLogText();
    // The cut's own notifications must not close the dialog under its handler.
    controller.SetView(nullptr);
    const bool cut = PerforatePlacedCones(set, options);
    // The view is set again whether or not the cut succeeded, since OnCancel and the destructor go
    // by it.
    controller.SetView(this);
    if (!cut)
        ShowWarning();
    // The cut may have used up the placed cones, so the button is set afresh from what is left.
    EnableOk(HasPerforatorCones(GetActiveDataSet()));
    CorvanCore::RedrawAllViews();
}

// While this dialog is the controller's view, ending is left to the controller. Otherwise the
// window closes directly.
void CDlgPerforator::OnCancel()
{
    if (Controller* controller = Controller::GetInstance(); controller && controller->GetView() == this) {
        controller->Finish();
        return;
    }
    Close();
}

// Shows the value that follows from the others: the angle when the inner radius is given, the
// inner radius when the angle is. With neither chosen nothing is written. Without a window or a
// controller there is nothing to do.
void CDlgPerforator::UpdateDependentValue()
{
    Controller* controller = Controller::GetInstance();
    if (!controller || !m_hWnd)
        return;
    const ConeParams& cone = controller->GetCone();
    if (m_values.mutableParameter == 0) {
        m_values.angle = cone.angle;
        ShowNumber(*this, kAngle, m_values.angle, 3);
    } else if (m_values.mutableParameter == 1) {
        m_values.innerRadius = UserOfUnits(cone.innerRadius);
        ShowNumber(*this, kInner, m_values.innerRadius, UnitDecimals());
    }
}

void CDlgPerforator::EnableOk(bool enable)
{
    EnableDialogControl(*this, IDOK, enable);
}

bool CDlgPerforator::AskQuestion()
{
    return AfxMessageBox(kCloseQuestion, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

bool CDlgPerforator::ConfirmWarning()
{
    return AfxMessageBox(kCollisionWarning, MB_OKCANCEL | MB_ICONWARNING) == IDOK;
}

void CDlgPerforator::ShowWarning()
{
    AfxMessageBox(kCutFailed, MB_OK | MB_ICONWARNING);
}

bool CDlgPerforator::GetLogText(std::wstring& text)
{
    text = BuildLogText();
    return true;
}

// Logs from the controls, with lengths passed as 1 and angles as 2. The clearance lines appear
// only when pieces are kept and the clearance is on, since it has no effect otherwise.
void CDlgPerforator::WriteLog()
{
    const auto resource = [](UINT id) {
        CString text;
        text.LoadString(id);
        return std::wstring(text.GetString());
    };
    LogWriter& log = GetLogWriter(-1);
    log.LogLabeledValue(1, 6090, int(kOuter));
    log.LogValueWithLabel(resource(1476), int(kInnerRadio));
    log.LogLabeledValue(1, int(kInnerRadio), int(kInner));
    log.LogLabeledValue(2, int(kAngleRadio), int(kAngle));
    log.LogCheckBox(int(kKeepParts));
    log.LogCheckBox(int(kNotch));
    log.LogLabeledValue(1, 6842, int(kNotchWidth));
    log.LogLabeledValue(1, 6845, int(kNotchHeight));
    log.LogLabeledValue(2, 6848, int(kNotchAngle));
    if (m_values.keepParts && m_values.clearanceEnabled) {
        log.LogCheckBoxAndValue(int(kClearanceOn), int(kClearance));
        log.LogValueWithLabel(resource(36518), int(kDirection0));
    }
}

void CDlgPerforator::Close()
{
    // Must come first: moving the focus away makes the current edit report its loss, and without
    // the mark OnEditLeft could open a message box while the dialog is closing.
    m_closing = true;
    if (CWnd* main = AfxGetMainWnd())
        main->SetFocus();
    // Destroying the window ends in PostNcDestroy, which deletes this object, so members must not
    // be touched after it.
    if (m_hWnd)
        DestroyWindow();
}

void CDlgPerforator::PostNcDestroy()
{
    CDialogCorvan::PostNcDestroy();
    // The dialog was created with new and has no other owner, so it deletes itself once its window
    // is gone. This has to stay the last statement.
    delete this;
}

} // namespace Perforator
