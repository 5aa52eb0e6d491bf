/*
 * Moves the cone settings between the dialog's controls, the stored preferences and the parameter
 * block that the placement mode asks for. DoDataExchange is the one place where typed numbers are
 * read and range-checked, so saving, applying, closing with OK and filling the block all go
 * through UpdateData(TRUE) first. The two radio choices have no member; their state is read from
 * the buttons whenever it is needed. Handlers that end or restart a placement share
 * StopConePlacement, which acts on the mouse manager and not on the dialog. Closing hides the
 * window, so its controls can still be read afterwards.
 */
#include "support/editing/cones/ConeSupportDialog.h"

#include <cmath>

#include "common/MUserUnit.h"
#include "model/scene/core/IPreferences.h"
#include "platform/mfc/CWinApp.h"
#include "support/editing/cones/ConeSupportMode.h"
#include "support/editing/modes/PickAndPlaceSupportMode.h"
#include "model/scene/core/IMouseManager.h"
#include "ui/tooldialogs/DialogHelpers.h"

namespace {

// A stored length: its preference key and its default, which LoadSettings multiplies by
// MUnit::GetISU() because preferences hold internal units.
struct LengthSetting {
    const wchar_t* key;
    float millimetres; // the default
};
// The order is a contract: LoadSettings and SaveSettings pair entry i with element i of their own
// value arrays (part contact, platform contact, upper offset, lower offset). Reordering one of the
// three alone would store lengths under the wrong keys.
constexpr LengthSetting kLengths[4] = {
    {L"contact_part", 0.5f}, {L"contact_platform", 0.8f}, {L"upper_z_offset", 0.25f}, {L"lower_z_offset", 0.25f}};
// Upper bound of the four length checks, compared with the number as typed, in the user's unit.
constexpr double kLargest = 2147483647.0;

int LengthDecimals()
{
    return MUserUnit::GetInstance().GetUnit() == MUserUnit::UNIT_INCH ? 4 : 3;
}

} // namespace

// The two offset edits have no entry, so typing in them leaves a running placement going with the
// values it has already read.
BEGIN_MESSAGE_MAP(CDlgConeSupport, CDialogCorvan)
ON_WM_SHOWWINDOW()
ON_BN_CLICKED(CDlgConeSupport::kRestart, OnApply)
ON_BN_CLICKED(CDlgConeSupport::kSizeByValue, OnSizeRadio)
ON_BN_CLICKED(CDlgConeSupport::kSizeByAngle, OnSizeRadio)
ON_BN_CLICKED(CDlgConeSupport::kVertical, OnStopPlacement)
ON_BN_CLICKED(CDlgConeSupport::kAngled, OnStopPlacement)
ON_EN_CHANGE(CDlgConeSupport::kContactPart, OnStopPlacement)
ON_EN_CHANGE(CDlgConeSupport::kContactPlatform, OnStopPlacement)
ON_EN_CHANGE(CDlgConeSupport::kAngle, OnStopPlacement)
END_MESSAGE_MAP()

CDlgConeSupport::CDlgConeSupport()
    : ModelessDialogSingleton(kTemplate, nullptr), m_contactPartEdit(true, true), m_contactPlatformEdit(true, true),
      m_upperOffsetEdit(true, true), m_lowerOffsetEdit(true, true), m_angleEdit(MEdit::eDecimal),
      m_partUnit(L"{unit}"), m_platformUnit(L"{unit}"), m_upperUnit(L"{unit}"), m_lowerUnit(L"{unit}")
{
    m_angleEdit.SetFailOnIncorrectNumber(true);
}

CDlgConeSupport* CDlgConeSupport::Open()
{
    // The result can be null or have no window yet, hence the test before showing. Settings are
    // loaded in OnInitDialog, so showing a hidden dialog again keeps what its controls held.
    CDlgConeSupport* dialog = GetOrCreate(kTemplate);
    if (dialog && dialog->m_hWnd)
        dialog->ShowWindow(SW_SHOWNORMAL);
    return dialog;
}

BOOL CDlgConeSupport::OnInitDialog()
{
    CDialogCorvan::OnInitDialog();
    LoadSettings();
    return TRUE;
}

// On saving, a failed exchange or check makes UpdateData return FALSE, and the members exchanged
// before the failing one already hold their new values. The range checks are skipped when values
// are shown, so a stored value outside its range still appears and is refused on the next read.
void CDlgConeSupport::DoDataExchange(CDataExchange* dx)
{
    CDialogCorvan::DoDataExchange(dx);
    DDX_Control(dx, int(kContactPart), m_contactPartEdit);
    DDX_Control(dx, int(kContactPlatform), m_contactPlatformEdit);
    DDX_Control(dx, int(kAngle), m_angleEdit);
    DDX_Control(dx, int(kUpperOffset), m_upperOffsetEdit);
    DDX_Control(dx, int(kLowerOffset), m_lowerOffsetEdit);
    DDX_Control(dx, int(kPartUnit), m_partUnit);
    DDX_Control(dx, int(kPlatformUnit), m_platformUnit);
    DDX_Control(dx, int(kUpperUnit), m_upperUnit);
    DDX_Control(dx, int(kLowerUnit), m_lowerUnit);
    const LONG decimals = LengthDecimals();
    // Taken from the button itself, as it decides which of the two checks below applies. With
    // sizing by value, an angle of 95 passes; with sizing by angle it is refused, while a platform
    // contact of 0 passes.
    const bool byValue = IsDlgButtonChecked(int(kSizeByValue)) == BST_CHECKED;
    // Only the control in use is range-checked; the other must still hold a number.
    DDX(dx, int(kContactPart), m_contactPart, decimals);
    // Each check has to follow the exchange of its own value directly, because MFC reports a
    // failure at the control exchanged last.
    if (dx->m_bSaveAndValidate)
        DDV_MinMaxDouble(dx, m_contactPart, 0.001, kLargest);
    DDX(dx, int(kContactPlatform), m_contactPlatform, decimals);
    if (dx->m_bSaveAndValidate && byValue)
        DDV_MinMaxDouble(dx, m_contactPlatform, 0.001, kLargest);
    DDX(dx, int(kAngle), m_angle, 3);
    if (dx->m_bSaveAndValidate && !byValue)
        DDV_MinMaxDouble(dx, m_angle, 0.0, 89.99);
    DDX(dx, int(kUpperOffset), m_upperOffset, decimals);
    if (dx->m_bSaveAndValidate)
        DDV_MinMaxDouble(dx, m_upperOffset, 0.0, kLargest);
    DDX(dx, int(kLowerOffset), m_lowerOffset, decimals);
    if (dx->m_bSaveAndValidate)
        DDV_MinMaxDouble(dx, m_lowerOffset, 0.0, kLargest);
}

void CDlgConeSupport::LoadSettings()
{
    const MUserUnit& unit = MUserUnit::GetInstance();
    const int32_t perMm = MUnit::GetISU();
    double* values[4] = {&m_contactPart, &m_contactPlatform, &m_upperOffset, &m_lowerOffset};
    for (size_t i = 0; i < 4; ++i) {
        // The fallback is scaled to internal units, like the stored value, so both take the same
        // conversion below.
        const float stored = CorvanCore::GetPreference<float>(kChapter, kLengths[i].key,
                                                              float(perMm) * kLengths[i].millimetres);
        // Internal units are whole numbers: a stored 1234.7 becomes 1234. A NaN or infinite
        // preference becomes 0 and never reaches the integer conversion.
        const double whole = std::isfinite(stored) ? std::trunc(double(stored)) : 0.0;
        *values[i] = FixedToUnitValue(unit, ClampRoundToInt(whole));
    }
    m_angle = CorvanCore::GetPreference<float>(kChapter, L"max_angle", 2.0f);
    const bool vertical = CorvanCore::GetPreference<int32_t>(kChapter, L"no_angle_towards_platform", 1) == 1;
    const bool byValue = CorvanCore::GetPreference<int32_t>(kChapter, L"contact_platform_check", 1) == 1;
    CheckRadioButton(int(kVertical), int(kAngled), int(vertical ? kVertical : kAngled));
    CheckRadioButton(int(kSizeByValue), int(kSizeByAngle), int(byValue ? kSizeByValue : kSizeByAngle));
    // Must come after the radio buttons are set, since it reads them to decide what to enable.
    UpdateEnabling();
    UpdateData(FALSE);
}

void CDlgConeSupport::SaveSettings()
{
    UpdateData(TRUE);
    CorvanCore::IPreferences* preferences = CorvanCore::IPreferences::GetInstance();
    if (!preferences)
        return;
    const MUserUnit& unit = MUserUnit::GetInstance();
    const double values[4] = {m_contactPart, m_contactPlatform, m_upperOffset, m_lowerOffset};
    for (size_t i = 0; i < 4; ++i)
        preferences->SetValue(kChapter, kLengths[i].key, float(UnitValueToFixed(unit, values[i])));
    preferences->SetValue(kChapter, L"max_angle", float(m_angle));
    preferences->SetValue(kChapter, L"no_angle_towards_platform",
                          int32_t(IsDlgButtonChecked(int(kVertical)) == BST_CHECKED));
    preferences->SetValue(kChapter, L"contact_platform_check",
                          int32_t(IsDlgButtonChecked(int(kSizeByValue)) == BST_CHECKED));
    // Written as the counterpart of "contact_platform_check"; LoadSettings restores the choice
    // from that other key alone.
    preferences->SetValue(kChapter, L"angle_check", int32_t(IsDlgButtonChecked(int(kSizeByAngle)) == BST_CHECKED));
}

// Lengths are converted to millimetres and the angle stays in degrees. The block is touched only
// after UpdateData succeeds, so a caller keeps its earlier values on failure. A hidden dialog
// still answers, as its window exists.
bool CDlgConeSupport::FillPlacementParameters(SupportGeneration::ConePlacementParameters& parameters)
{
    if (!m_hWnd || !UpdateData(TRUE))
        return false;
    const MUserUnit& unit = MUserUnit::GetInstance();
    parameters.contactPart = unit.ConvertFromUIToMm(m_contactPart);
    parameters.contactPlatform = unit.ConvertFromUIToMm(m_contactPlatform);
    parameters.angle = m_angle;
    parameters.upperZOffset = unit.ConvertFromUIToMm(m_upperOffset);
    parameters.lowerZOffset = unit.ConvertFromUIToMm(m_lowerOffset);
    parameters.vertical = IsDlgButtonChecked(int(kVertical)) == BST_CHECKED ? 1 : 0;
    parameters.sizeByValue = IsDlgButtonChecked(int(kSizeByValue)) == BST_CHECKED ? 1 : 0;
    parameters.sizeByAngle = IsDlgButtonChecked(int(kSizeByAngle)) == BST_CHECKED ? 1 : 0;
    return true;
}

// The platform contact with its unit and the angle with its label exclude each other: exactly one
// pair is enabled.
void CDlgConeSupport::UpdateEnabling()
{
    const bool byValue = IsDlgButtonChecked(int(kSizeByValue)) == BST_CHECKED;
    EnableDialogControl(*this, kContactPlatform, byValue);
    EnableDialogControl(*this, kPlatformUnit, byValue);
    EnableDialogControl(*this, kAngle, !byValue);
    EnableDialogControl(*this, kAngleLabel, !byValue);
}

// Does nothing unless the cone mode is the active one, so handlers may call it freely without
// popping some other mode. The mode is reset before it is popped, and the pick-and-place state is
// synchronised once the mode beneath is active again.
void CDlgConeSupport::StopConePlacement()
{
    CorvanCore::IMouseManager* mouse = CorvanCore::IMouseManager::GetInstance();
    if (!mouse || mouse->GetActiveModeIndex() != MMouseConeSupportPlace::kModeIndex)
        return;
    mouse->ResetMode(MMouseConeSupportPlace::kModeIndex);
    mouse->PopMode(true);
    SyncPickAndPlaceSupportMode();
}

void CDlgConeSupport::OnShowWindow(BOOL show, UINT status)
{
    CDialogCorvan::OnShowWindow(show, status);
    // The window can be shown before DDX_Control has attached the edit, so its handle is tested
    // first.
    if (show && m_contactPlatformEdit.m_hWnd) {
        m_contactPlatformEdit.SetFocus();
        m_contactPlatformEdit.SetSel(0, -1);
    }
}

void CDlgConeSupport::OnApply()
{
    // Invalid input leaves everything as it was, including a placement already running.
    if (!UpdateData(TRUE))
        return;
    SaveSettings();
    // The old placement is ended before activation, so that a half-finished angled cone is not
    // carried into the new one.
    StopConePlacement();
    if (CorvanCore::IMouseManager* mouse = CorvanCore::IMouseManager::GetInstance())
        mouse->ActivateMode(MMouseConeSupportPlace::kModeIndex);
}

void CDlgConeSupport::OnSizeRadio()
{
    UpdateEnabling();
    StopConePlacement();
}

void CDlgConeSupport::OnStopPlacement()
{
    StopConePlacement();
}

void CDlgConeSupport::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    SaveSettings();
    StopConePlacement();
    // The base OnOK is not called; the window is hidden and stays available to the placement mode.
    ShowWindow(SW_HIDE);
}

// Nothing is validated or saved, and the typed text stays in the hidden controls.
void CDlgConeSupport::OnCancel()
{
    StopConePlacement();
    ShowWindow(SW_HIDE);
}
