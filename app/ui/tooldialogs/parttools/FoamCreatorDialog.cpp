/*
 * Keeps one record of foam-block parameters and moves it between the preferences and the dialog's
 * edits. Opening runs LoadSettings, then ApplyMode and ShowValues, which turn the stored integers
 * into the user's unit; TakeValues makes the way back and SaveSettings writes the record out. The
 * current mode decides which width and depth fields WidthSlot and DepthSlot reach, so it must be
 * settled before either is used. Notifications of a changed selection only switch the create
 * button.
 */
#include "ui/tooldialogs/parttools/FoamCreatorDialog.h"

#include <cmath>
#include <vector>

#include "common/MUserUnit.h"
#include "document/parts/PartHelpers.h"
#include "model/operations/parts/PartCollection.h"
#include "model/scene/core/Application.h"
#include "model/scene/core/IPreferences.h"
#include "model/scene/database/Database.h"
#include "ui/tooldialogs/DialogHelpers.h"

namespace {

// Fallbacks for values that are not set, in millimetres.
constexpr double kFallbackHeight = 100.0, kFallbackWidth = 150.0, kFallbackDepth = 150.0;

constexpr UINT kLengthEdits[7] = {FoamCreator::ParametersDialog::kMaxHeight,     FoamCreator::ParametersDialog::kWidth,
                                  FoamCreator::ParametersDialog::kDepth,         FoamCreator::ParametersDialog::kSupportHeight,
                                  FoamCreator::ParametersDialog::kClearance,     FoamCreator::ParametersDialog::kResolutionZ,
                                  FoamCreator::ParametersDialog::kResolutionXY};

double FoamUserValue(int32_t fixed)
{
    return FixedToUnitValue(MUserUnit::GetInstance(), fixed);
}

double FoamUserValueOfMillimetres(double millimetres)
{
    return MUserUnit::GetInstance().ConvertFromMmToUI(millimetres);
}

// The inverse of FoamUserValue. ShowValues and TakeValues must use the pair for the same fields,
// or a value would change scale on its way through an edit.
int32_t FoamFixed(double user)
{
    return UnitValueToFixed(MUserUnit::GetInstance(), user);
}

bool FoamHasSelectedPart()
{
    return !GetSelectedPartsOfActiveDataSet().empty();
}

} // namespace

namespace FoamCreator {

BEGIN_MESSAGE_MAP(ParametersDialog, CDialogCorvan)
ON_CBN_SELCHANGE(ParametersDialog::kMode, OnModeChanged)
ON_BN_CLICKED(ParametersDialog::kCreate, OnCreate)
ON_WM_SHOWWINDOW()
ON_WM_DESTROY()
END_MESSAGE_MAP()

ParametersDialog::ParametersDialog() : ModelessDialogSingleton(kTemplate, nullptr)
{
    for (MEdit& edit : m_edits)
        edit.SetMode(MEdit::eDecimal | MEdit::eSigned);
}

ParametersDialog::~ParametersDialog() = default;

// The dialog is handed back as GetOrCreate gave it, so a caller has to test it for null.
ParametersDialog* ParametersDialog::Open()
{
    ParametersDialog* dialog = GetOrCreate(kTemplate);
    if (dialog && dialog->m_hWnd)
        dialog->ShowWindow(SW_SHOW);
    return dialog;
}

void ParametersDialog::LoadSettings()
{
    using CorvanCore::GetPreference;
    // Read first, because the two slots below go by m_mode. A stored value other than kAbsolute
    // counts as relative.
    m_mode = GetPreference<int32_t>(kChapter, L"size_type", 1) == kAbsolute ? kAbsolute : kRelative;
    m_parameters.BoxMaxHeight = GetPreference<int32_t>(kChapter, L"box_max_height", 1000000);
    // One key serves both modes: with size_type 1 the number lands in RelativeWidth1, with 0 in
    // AbsoluteWidth. The field of the other mode is not loaded.
    WidthSlot() = GetPreference<int32_t>(kChapter, L"box_width", 100000);
    DepthSlot() = GetPreference<int32_t>(kChapter, L"box_depth", 100000);
    m_parameters.SupportHeight = GetPreference<int32_t>(kChapter, L"support_height", 100000);
    m_parameters.ClearanceObject = GetPreference<int32_t>(kChapter, L"clearance_object", 10000);
    m_parameters.DraftAngleDeg = double(GetPreference<float>(kChapter, L"draft_angle_deg", 1.0f));
    m_parameters.ResolutionZ = GetPreference<int32_t>(kChapter, L"resolition_z", 10000);
    m_parameters.ResolutionXY = GetPreference<int32_t>(kChapter, L"resolition_xy", 10000);
    m_loadFile = GetPreference<bool>(kChapter, L"load_file_to_corvan", true);
}

void ParametersDialog::SaveSettings()
{
    CorvanCore::IPreferences* preferences = CorvanCore::IPreferences::GetInstance();
    if (!preferences)
        return;
    // The mode has to be stored together with width and depth, since it alone tells whether the
    // next LoadSettings takes them as box sizes or as margins. The keys must stay letter for
    // letter those read there.
    preferences->SetValue(kChapter, L"size_type", int32_t(m_mode));
    preferences->SetValue(kChapter, L"box_max_height", m_parameters.BoxMaxHeight);
    preferences->SetValue(kChapter, L"box_width", WidthSlot());
    preferences->SetValue(kChapter, L"box_depth", DepthSlot());
    preferences->SetValue(kChapter, L"support_height", m_parameters.SupportHeight);
    preferences->SetValue(kChapter, L"clearance_object", m_parameters.ClearanceObject);
    preferences->SetValue(kChapter, L"draft_angle_deg", float(m_parameters.DraftAngleDeg));
    preferences->SetValue(kChapter, L"resolition_z", m_parameters.ResolutionZ);
    preferences->SetValue(kChapter, L"resolition_xy", m_parameters.ResolutionXY);
    preferences->SetValue(kChapter, L"load_file_to_corvan", m_loadFile);
}

BOOL ParametersDialog::OnInitDialog()
{
    // Loaded before the base class runs, so that a data exchange made there already finds the
    // stored load-file choice.
    LoadSettings();
    CDialogCorvan::OnInitDialog();
    const CString unit = MUserUnit::GetInstance().GetAbbreviation();
    for (UINT id : kUnitLabels)
        if (CWnd* label = GetDlgItem(int(id)))
            label->SetWindowText(unit);
    // The texts are added in the order of the Mode values, because the list index is used as the
    // mode itself: entry 0 is kAbsolute, entry 1 kRelative.
    if (CWnd* combo = GetDlgItem(int(kMode)))
        for (UINT id : kModeTexts) {
            CString text;
            text.LoadString(id);
            combo->SendMessage(CB_ADDSTRING, 0, LPARAM(text.GetString()));
        }
    if (CWnd* picture = GetDlgItem(int(kPicture)))
        picture->SetWindowPos(nullptr, 0, 0, 350, 150, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    SendDlgItemMessage(int(kMode), CB_SETCURSEL, WPARAM(m_mode), 0);
    // Fills the edits as well as the mode's labels; until then the members behind the edits are
    // still zero.
    ApplyMode();
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    if (CorvanCore::Database* database = application ? application->GetDatabase() : nullptr)
        if (auto* proxy = database->GetNotificationProxy())
            proxy->AddListener(this);
    if (MNotifier* document = CorvanCore::GetDocumentNotifier())
        document->AddListener(this);
    SetEnabled(true);
    // OnNotify ignores whatever arrives before this is set, so no notification touches a
    // half-built dialog. The button gets its first state from OnShowWindow.
    m_listening = true;
    ShowWindow(SW_SHOW);
    return TRUE;
}

void ParametersDialog::DoDataExchange(CDataExchange* dx)
{
    CDialogCorvan::DoDataExchange(dx);
    const UINT ids[8] = {kMaxHeight, kWidth,     kDepth,        kSupportHeight,
                         kClearance, kDraftAngle, kResolutionZ, kResolutionXY};
    double* values[8] = {&m_height, &m_width, &m_depth, &m_support, &m_clearance, &m_angle, &m_resolutionZ, &m_resolutionXY};
    // The edits are attached on the first exchange only, as a control can't be subclassed twice.
    // Later exchanges just move values.
    if (!m_attached) {
        for (int i = 0; i < 8; ++i)
            DDX_Control(dx, int(ids[i]), m_edits[i]);
        for (MEdit& edit : m_edits)
            edit.SetFailOnIncorrectNumber(true);
        m_attached = true;
    }
    // Inches get a fourth decimal because their unit is 25.4 times coarser than the millimetre.
    // The draft angle has no length unit and stays at three.
    const LONG decimals = MUserUnit::GetInstance().GetUnit() == MUserUnit::UNIT_INCH ? 4 : 3;
    for (int i = 0; i < 8; ++i)
        DDX(dx, int(ids[i]), *values[i], ids[i] == kDraftAngle ? 3 : decimals);
    // DDX_Check works on an int, so the flag passes through a local. In the direction towards the
    // controls the last line merely gives it its own value back.
    int load = m_loadFile ? 1 : 0;
    DDX_Check(dx, int(kLoadFile), load);
    m_loadFile = load != 0;
}

void ParametersDialog::ShowValues()
{
    // A maximum height of zero or less can't describe a box, so 100 mm is shown for it, converted
    // to the user's unit.
    m_height = m_parameters.BoxMaxHeight <= 0 ? FoamUserValueOfMillimetres(kFallbackHeight)
                                              : FoamUserValue(m_parameters.BoxMaxHeight);
    const int32_t width = WidthSlot(), depth = DepthSlot();
    // In absolute mode -1 means "not set" and shows as 150 mm. Relative margins have no such
    // marker, so a margin of 0 or -1 is shown as it stands.
    if (m_mode == kAbsolute) {
        m_width = width == -1 ? FoamUserValueOfMillimetres(kFallbackWidth) : FoamUserValue(width);
        m_depth = depth == -1 ? FoamUserValueOfMillimetres(kFallbackDepth) : FoamUserValue(depth);
    } else {
        m_width = FoamUserValue(width);
        m_depth = FoamUserValue(depth);
    }
    m_support = FoamUserValue(m_parameters.SupportHeight);
    m_clearance = FoamUserValue(m_parameters.ClearanceObject);
    m_angle = m_parameters.DraftAngleDeg;
    m_resolutionZ = FoamUserValue(m_parameters.ResolutionZ);
    m_resolutionXY = FoamUserValue(m_parameters.ResolutionXY);
    UpdateData(FALSE);
}

bool ParametersDialog::TakeValues()
{
    // A refused edit ends the method before the record is touched, so m_parameters keeps its
    // former values as a whole.
    if (!UpdateData(TRUE))
        return false;
    m_parameters.BoxMaxHeight = FoamFixed(m_height);
    WidthSlot() = FoamFixed(m_width);
    DepthSlot() = FoamFixed(m_depth);
    // The relative margins apply on both sides alike.
    if (m_mode == kRelative) {
        m_parameters.RelativeWidth2 = m_parameters.RelativeWidth1;
        m_parameters.RelativeDepth2 = m_parameters.RelativeDepth1;
        // The absolute sizes are marked as not set while margins are in use. A user who then
        // switches to absolute finds 150 mm for width and depth, not the size typed before.
        // Absolute mode leaves the margins alone, so they survive a switch there and back.
        m_parameters.AbsoluteWidth = -1;
        m_parameters.AbsoluteDepth = -1;
    }
    m_parameters.SupportHeight = FoamFixed(m_support);
    m_parameters.ClearanceObject = FoamFixed(m_clearance);
    m_parameters.DraftAngleDeg = m_angle;
    m_parameters.ResolutionZ = FoamFixed(m_resolutionZ);
    m_parameters.ResolutionXY = FoamFixed(m_resolutionXY);
    return true;
}

// Expects m_mode to be set already and rewrites the edits from the record. Anything typed but not
// yet taken by TakeValues is lost.
void ParametersDialog::ApplyMode()
{
    ShowDialogControl(*this, kPicture, false);
    const UINT* texts = m_mode == kAbsolute ? kAbsoluteTexts : kRelativeTexts;
    for (int i = 0; i < 3; ++i) {
        CString text;
        text.LoadString(texts[i]);
        SetDlgItemText(int(kRelabelled[i]), text);
    }
    ShowDialogControl(*this, kPicture, true);
    ShowValues();
}

void ParametersDialog::OnModeChanged()
{
    const int chosen = int(SendDlgItemMessage(int(kMode), CB_GETCURSEL, 0, 0));
    // With nothing chosen the list answers CB_ERR, which is neither mode, and the dialog stays as
    // it is.
    if (chosen != kAbsolute && chosen != kRelative)
        return;
    // The edits still belong to the old mode, so they are taken before m_mode changes; the other
    // way round, an absolute width would end up as a margin. When a value is refused, the list is
    // set back to match the unchanged mode.
    if (!TakeValues()) {
        SendDlgItemMessage(int(kMode), CB_SETCURSEL, WPARAM(m_mode), 0);
        return;
    }
    m_mode = chosen;
    ApplyMode();
}

void ParametersDialog::UpdateCreateButton()
{
    EnableDialogControl(*this, kCreate, FoamHasSelectedPart());
}

void ParametersDialog::OnShowWindow(BOOL show, UINT status)
{
    // WM_SHOWWINDOW comes for hiding too, and then neither the message nor the button is wanted.
    CDialogCorvan::OnShowWindow(show, status);
    if (!show)
        return;
    const bool selected = FoamHasSelectedPart();
    if (!selected)
        AfxMessageBox(kNothingSelected, MB_OK | MB_ICONINFORMATION);
    EnableDialogControl(*this, kCreate, selected);
}

void ParametersDialog::OnNotify(INotification* notification)
{
    auto* done = dynamic_cast<CorvanCore::Notifications::OperationCompleted*>(notification);
    // The handle is tested before IsWindowVisible, which needs a window. A hidden dialog skips the
    // update, as OnShowWindow sets the button again when it is shown.
    if (!done || !m_listening || !m_hWnd || !IsWindowVisible())
        return;
    // The changes are a bit mask, so a selection change is noticed even when it is reported along
    // with others.
    if (done->GetChanges() & CorvanCore::Notifications::SelectionChanged)
        UpdateCreateButton();
}

void ParametersDialog::OnCreate()
{
    if (TakeValues())
        SaveSettings();
}

void ParametersDialog::OnCancel()
{
    // Closing keeps what the controls hold unless a value there was refused.
    if (TakeValues())
        SaveSettings();
    // A modeless dialog is closed by destroying its window, not by EndDialog. PostNcDestroy then
    // deletes the object, so nothing here may use a member after this call.
    DestroyWindow();
}

void ParametersDialog::OnDestroy()
{
    // Cleared before the base class takes the window down, so that a notification arriving
    // meanwhile is ignored.
    m_listening = false;
    CDialogCorvan::OnDestroy();
}

} // namespace FoamCreator
