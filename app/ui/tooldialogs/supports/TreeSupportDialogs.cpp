#include "ui/tooldialogs/supports/TreeSupportDialogs.h"

#include <cmath>
#include <limits>

#include "common/MUserUnit.h"
#include "document/DocumentHooks.h"
#include "model/scene/core/IPreferences.h"
#include "model/scene/core/Notifications.h"
#include "platform/mfc/AfxControls.h"
#include "platform/mfc/CWinApp.h"
#include "ui/controlkit/dialogs/FormatMessageBox.h"
#include "ui/preferences/CPreferencesRP.h"
#include "ui/preferences/chapters/DialogSettings.h"
#include "ui/preferences/elements/NumericFields.h"

namespace {

using TreeParams = TreeSupport::TreeSupportParameters;

bool Inch()
{
    return MUserUnit::GetInstance().GetUnit() == MUserUnit::UNIT_INCH;
}

int Precision()
{
    return Inch() ? 4 : 3;
}

CPreferencesRPDialogSettingsTreeSupport* TreeSupportChapter()
{
    auto* root = dynamic_cast<CPreferencesRP*>(CorvanCore::IPreferences::GetInstance());
    return root ? dynamic_cast<CPreferencesRPDialogSettingsTreeSupport*>(
                      root->FindChapterPath(CDlgTreeSupportBase::kChapter))
                : nullptr;
}

void RefreshOverlays()
{
    DocumentHooks::GetCommandHost().RefreshAllViewOverlays();
}

CString Formatted(double value, int precision)
{
    CString text;
    text.Format(L"%.*f", precision, value);
    return text;
}

template <class Profile, class Collection>
Profile* FindOrAddProfile(Collection& profiles, const std::wstring& name)
{
    for (size_t i = 0; i < profiles.GetItems().size(); ++i)
        if (Profile* p = profiles.GetItem(i); p->name->GetValue() == name)
            return p;
    return static_cast<Profile*>(profiles.CreateItem());
}

template <class Collection>
std::vector<std::wstring> NamesOf(const Collection* profiles)
{
    std::vector<std::wstring> names;
    if (profiles)
        for (size_t i = 0; i < profiles->GetItems().size(); ++i)
            names.push_back(profiles->GetItem(i)->name->GetValue());
    return names;
}

} // namespace

namespace TreeSupport {

void LengthRange(double& minimum, double& maximum)
{
    minimum = Inch() ? 0.0001 : 0.001;
    maximum = Inch() ? 8000.0 : 200000.0;
}

int32_t RoundLength(double value)
{
    return ClampRoundToInt(value);
}

double SpinLength(double value, int delta)
{
    double minimum, maximum;
    LengthRange(minimum, maximum);
    const MUserUnit& unit = MUserUnit::GetInstance();
    const double low = UnitValueToFixed(unit, minimum), high = UnitValueToFixed(unit, maximum);
    const double step = Inch() ? 2540.0 : 1000.0;
    const double candidate = value - delta * step;
    if (candidate > high)
        return high;
    if (candidate < low)
        return low;
    return step * (std::round(value / step) - delta);
}

} // namespace TreeSupport

void CDlgTreeSupportBase::Configure(std::vector<Row> rows, UINT profileCombo, UINT saveButton, int editingState,
                                    UINT editingTitle)
{
    m_rows = std::move(rows);
    m_profileCombo = profileCombo;
    m_saveButton = saveButton;
    m_editingState = editingState;
    m_editingTitle = editingTitle;
}

TreeSupport::TreeSupportParameters& CDlgTreeSupportBase::Parameters() const
{
    return TreeSupportController::Instance().Parameters();
}

const CDlgTreeSupportBase::Row* CDlgTreeSupportBase::RowOf(UINT id) const
{
    for (const Row& row : m_rows)
        if (row.edit == id || row.spin == id)
            return &row;
    return nullptr;
}

void CDlgTreeSupportBase::LoadSettings()
{
    TreeParams& p = Parameters();
    for (const Row& row : m_rows)
        p.*row.field = CorvanCore::GetPreference<int32_t>(kChapter, row.key, TreeSupport::RoundLength(p.*row.field));
}

void CDlgTreeSupportBase::SaveSettings()
{
    CorvanCore::IPreferences* preferences = CorvanCore::IPreferences::GetInstance();
    if (!preferences)
        return;
    for (const Row& row : m_rows)
        preferences->SetValue(kChapter, row.key, TreeSupport::RoundLength(Parameters().*row.field));
}

BOOL CDlgTreeSupportBase::OnInitDialog()
{
    LoadSettings();
    ShowParameters();
    FillProfiles();
    const int state = Parameters().state;
    m_editing = state == m_editingState;
    if (m_editing) {
        CString title;
        if (title.LoadString(m_editingTitle))
            SetWindowText(title);
        if (CWnd* create = GetDlgItem(kCreateButton))
            create->ShowWindow(SW_HIDE);
        if (CWnd* apply = GetDlgItem(kApply))
            apply->ShowWindow(SW_SHOW);
        OnEditingForm();
    } else if (CWnd* apply = GetDlgItem(kApply)) {
        apply->ShowWindow(SW_HIDE);
    }
    CDialogCorvan::OnInitDialog();
    OnParametersShown();
    return TRUE;
}

void CDlgTreeSupportBase::Show(const Row& row)
{
    const double shown = FixedToUnitValue(MUserUnit::GetInstance(), TreeSupport::RoundLength(Parameters().*row.field));
    SetDlgItemText(int(row.edit), Formatted(shown, Precision()));
}

void CDlgTreeSupportBase::ShowParameters()
{
    if (!m_hWnd)
        return;
    for (const Row& row : m_rows)
        Show(row);
    OnParametersShown();
}

void CDlgTreeSupportBase::Store(const Row& row, double userValue)
{
    Parameters().*row.field = UnitValueToFixed(MUserUnit::GetInstance(), userValue);
    RefreshOverlays();
}

bool CDlgTreeSupportBase::ValidateEditRange(double& value, UINT edit, int precision, bool quiet, double minimum,
                                            double maximum)
{
    if (!IsWindowVisible() || m_validating)
        return false;
    CWnd* control = GetDlgItem(int(edit));
    double typed = 0;
    if (control && ReadDoubleFromWindow(typed, control->m_hWnd) && typed >= minimum && typed <= maximum) {
        value = typed;
        return true;
    }
    if (quiet || !control)
        return false;
    m_validating = true;
    FormatMessageBoxId(MB_OK | MB_ICONERROR, kRangeMessage, precision, minimum, precision, maximum);
    control->SetWindowText(Formatted(value, precision));
    control->SendMessage(EM_SETSEL, 0, -1);
    SetForegroundWindow();
    control->SetFocus();
    m_validating = false;
    return false;
}

void CDlgTreeSupportBase::OnTyped(const Row& row)
{
    if (!IsWindowVisible())
        return;
    double minimum, maximum, typed = 0;
    TreeSupport::LengthRange(minimum, maximum);
    CWnd* control = GetDlgItem(int(row.edit));
    if (control && ReadDoubleFromWindow(typed, control->m_hWnd) && typed >= minimum && typed <= maximum)
        Store(row, typed);
}

void CDlgTreeSupportBase::OnLeft(const Row& row)
{
    double minimum, maximum;
    TreeSupport::LengthRange(minimum, maximum);
    double value = FixedToUnitValue(MUserUnit::GetInstance(), TreeSupport::RoundLength(Parameters().*row.field));
    if (ValidateEditRange(value, row.edit, Precision(), false, minimum, maximum))
        Store(row, value);
}

void CDlgTreeSupportBase::OnSpin(const Row& row, int delta)
{
    double& field = Parameters().*row.field;
    field = TreeSupport::SpinLength(field, delta);
    RefreshOverlays();
    Show(row);
}

void CDlgTreeSupportBase::FillProfiles()
{
    const int combo = int(m_profileCombo);
    if (!GetDlgItem(combo))
        return;
    CString remembered;
    GetDlgItemText(combo, remembered);
    SendDlgItemMessage(combo, CB_RESETCONTENT, 0, 0);
    for (const std::wstring& name : ProfileNames())
        SendDlgItemMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
    if (remembered.IsEmpty())
        return;
    const LRESULT found =
        SendDlgItemMessage(combo, CB_FINDSTRINGEXACT, WPARAM(-1), reinterpret_cast<LPARAM>(remembered.GetString()));
    if (found >= 0)
        SendDlgItemMessage(combo, CB_SETCURSEL, WPARAM(found), 0);
    else
        SetDlgItemText(combo, remembered);
}

void CDlgTreeSupportBase::ChooseProfile()
{
    const int combo = int(m_profileCombo);
    const LRESULT chosen = SendDlgItemMessage(combo, CB_GETCURSEL, 0, 0);
    if (chosen < 0)
        return;
    const LRESULT length = SendDlgItemMessage(combo, CB_GETLBTEXTLEN, WPARAM(chosen), 0);
    if (length <= 0)
        return;
    std::wstring name(size_t(length) + 1, L'\0');
    SendDlgItemMessage(combo, CB_GETLBTEXT, WPARAM(chosen), reinterpret_cast<LPARAM>(name.data()));
    name.resize(wcslen(name.c_str()));
    if (!name.empty() && LoadProfile(name))
        ShowParameters();
}

void CDlgTreeSupportBase::SaveProfile()
{
    CString name;
    GetDlgItemText(int(m_profileCombo), name);
    if (name.IsEmpty()) {
        AfxMessageBox(kEmptyProfileName, MB_OK | MB_ICONERROR);
        return;
    }
    StoreProfile(std::wstring(name.GetString()));
    FillProfiles();
}

void CDlgTreeSupportBase::Apply()
{
    if (TreeSupportController::Instance().ApplyDiametersToTreeSupport(
            ElementKind(), TreeSupport::RoundLength(TopDiameter() / 2), TreeSupport::RoundLength(BottomDiameter() / 2)))
        CorvanCore::RedrawAllViews();
}

void CDlgTreeSupportBase::OnCancel()
{
    SaveSettings();
    // The controller's close destroys the window; this object is gone afterwards.
    Closed();
}

void CDlgTreeSupportBase::PostNcDestroy()
{
    delete this;
}

LRESULT CDlgTreeSupportBase::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND) {
        const UINT id = LOWORD(wParam), code = HIWORD(wParam);
        if (const Row* row = RowOf(id); row && id == row->edit) {
            if (code == EN_CHANGE)
                return OnTyped(*row), 0;
            if (code == EN_KILLFOCUS)
                return OnLeft(*row), 0;
        }
        if (id == m_profileCombo && code == CBN_SELCHANGE)
            return ChooseProfile(), 0;
        if (code == BN_CLICKED && id == m_saveButton)
            return SaveProfile(), 0;
        if (code == BN_CLICKED && id == kApply)
            return Apply(), 0;
    }
    if (message == WM_NOTIFY) {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (const Row* row = header ? RowOf(UINT(header->idFrom)) : nullptr;
            row && header->code == UDN_DELTAPOS && UINT(header->idFrom) == row->spin) {
            OnSpin(*row, reinterpret_cast<const NMUPDOWN*>(lParam)->iDelta);
            // The spin's own position may change.
            return 0;
        }
    }
    return CDialogCorvan::WindowProc(message, wParam, lParam);
}

namespace {
// The trunk's and branch's rows, in the order of their templates.
const std::vector<CDlgTreeSupportBase::Row>& TrunkRows()
{
    static const std::vector<CDlgTreeSupportBase::Row> rows = {
        {6931, 6932, 6933, &TreeParams::trunkDiameterTop, L"trunk_diameter_top"},
        {6935, 6936, 6937, &TreeParams::trunkDiameterBottom, L"trunk_diameter_bottom"},
        {6939, 6940, 6941, &TreeParams::trunkHeight, L"trunk_height"},
    };
    return rows;
}

const std::vector<CDlgTreeSupportBase::Row>& BranchRows()
{
    static const std::vector<CDlgTreeSupportBase::Row> rows = {
        {6946, 6947, 6948, &TreeParams::branchDiameterTop, L"branch_diameter_top"},
        {6950, 6951, 6952, &TreeParams::branchDiameterBottom, L"branch_diameter_bottom"},
        {6955, 6956, 6957, &TreeParams::middlePointDiameter, L"branch_middle_point_diameter"},
        {6959, 6960, 6961, &TreeParams::middlePointTopDistance, L"branch_middle_point_top_distance"},
    };
    return rows;
}
} // namespace

// ---- trunk

CDlgTreeSupportCreateTrunk::CDlgTreeSupportCreateTrunk() : ModelessDialogSingleton(kTemplate, nullptr)
{
    Configure(TrunkRows(), kProfiles, kSave, 5, 1544);
}


std::vector<std::wstring> CDlgTreeSupportCreateTrunk::ProfileNames() const
{
    CPreferencesRPDialogSettingsTreeSupport* chapter = TreeSupportChapter();
    return NamesOf(chapter ? chapter->trunkProfiles : nullptr);
}

bool CDlgTreeSupportCreateTrunk::LoadProfile(const std::wstring& name)
{
    CPreferencesRPDialogSettingsTreeSupport* chapter = TreeSupportChapter();
    CPreferencesRPTreeSupportTrunkProfile* profile = chapter ? chapter->FindTrunkProfile(name) : nullptr;
    if (!profile)
        return false;
    TreeParams& p = Parameters();
    p.trunkDiameterTop = profile->diameterTop->GetValue();
    p.trunkDiameterBottom = profile->diameterBottom->GetValue();
    p.trunkHeight = profile->height->GetValue();
    return true;
}

void CDlgTreeSupportCreateTrunk::StoreProfile(const std::wstring& name)
{
    CPreferencesRPDialogSettingsTreeSupport* chapter = TreeSupportChapter();
    if (!chapter)
        return;
    auto* profile = FindOrAddProfile<CPreferencesRPTreeSupportTrunkProfile>(*chapter->trunkProfiles, name);
    const TreeParams& p = Parameters();
    profile->name->SetValue(name);
    profile->diameterTop->SetValue(TreeSupport::RoundLength(p.trunkDiameterTop));
    profile->diameterBottom->SetValue(TreeSupport::RoundLength(p.trunkDiameterBottom));
    profile->height->SetValue(TreeSupport::RoundLength(p.trunkHeight));
}

void CDlgTreeSupportCreateTrunk::Closed()
{
    TreeSupportController::Instance().OnTrunkDialogClosed(this);
}

// ---- branch

CDlgTreeSupportCreateBranch::CDlgTreeSupportCreateBranch() : ModelessDialogSingleton(kTemplate, nullptr)
{
    Configure(BranchRows(), kProfiles, kSave, 6, 1545);
}

void CDlgTreeSupportCreateBranch::LoadSettings()
{
    CDlgTreeSupportBase::LoadSettings();
    Parameters().createMiddlePoint =
        CorvanCore::GetPreference<bool>(kChapter, L"branch_middle_point_create", Parameters().createMiddlePoint);
}

void CDlgTreeSupportCreateBranch::SaveSettings()
{
    CDlgTreeSupportBase::SaveSettings();
    if (CorvanCore::IPreferences* preferences = CorvanCore::IPreferences::GetInstance())
        preferences->SetValue(kChapter, L"branch_middle_point_create", Parameters().createMiddlePoint);
}

std::vector<std::wstring> CDlgTreeSupportCreateBranch::ProfileNames() const
{
    CPreferencesRPDialogSettingsTreeSupport* chapter = TreeSupportChapter();
    return NamesOf(chapter ? chapter->branchProfiles : nullptr);
}

bool CDlgTreeSupportCreateBranch::LoadProfile(const std::wstring& name)
{
    CPreferencesRPDialogSettingsTreeSupport* chapter = TreeSupportChapter();
    CPreferencesRPTreeSupportBranchProfile* profile = chapter ? chapter->FindBranchProfile(name) : nullptr;
    if (!profile)
        return false;
    TreeParams& p = Parameters();
    p.branchDiameterTop = profile->diameterTop->GetValue();
    p.branchDiameterBottom = profile->diameterBottom->GetValue();
    p.createMiddlePoint = profile->middlePointCreate->GetValue();
    p.middlePointDiameter = profile->middlePointDiameter->GetValue();
    p.middlePointTopDistance = profile->middlePointTopDistance->GetValue();
    return true;
}

void CDlgTreeSupportCreateBranch::StoreProfile(const std::wstring& name)
{
    CPreferencesRPDialogSettingsTreeSupport* chapter = TreeSupportChapter();
    if (!chapter)
        return;
    auto* profile = FindOrAddProfile<CPreferencesRPTreeSupportBranchProfile>(*chapter->branchProfiles, name);
    const TreeParams& p = Parameters();
    profile->name->SetValue(name);
    profile->diameterTop->SetValue(TreeSupport::RoundLength(p.branchDiameterTop));
    profile->diameterBottom->SetValue(TreeSupport::RoundLength(p.branchDiameterBottom));
    profile->middlePointCreate->SetValue(p.createMiddlePoint);
    profile->middlePointDiameter->SetValue(TreeSupport::RoundLength(p.middlePointDiameter));
    profile->middlePointTopDistance->SetValue(TreeSupport::RoundLength(p.middlePointTopDistance));
}

void CDlgTreeSupportCreateBranch::OnParametersShown()
{
    CheckDlgButton(int(kMiddlePoint), Parameters().createMiddlePoint ? BST_CHECKED : BST_UNCHECKED);
    EnableMiddlePointRows();
}

void CDlgTreeSupportCreateBranch::OnEditingForm()
{
    if (CWnd* control = GetDlgItem(5916))
        control->ShowWindow(SW_HIDE);
}

void CDlgTreeSupportCreateBranch::EnableMiddlePointRows()
{
    const bool on = IsDlgButtonChecked(int(kMiddlePoint)) == BST_CHECKED;
    for (int id = 6954; id <= 6961; ++id)
        if (CWnd* control = GetDlgItem(id))
            control->EnableWindow(on ? TRUE : FALSE);
}

LRESULT CDlgTreeSupportCreateBranch::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND && LOWORD(wParam) == kMiddlePoint && HIWORD(wParam) == BN_CLICKED) {
        EnableMiddlePointRows();
        Parameters().createMiddlePoint = IsDlgButtonChecked(int(kMiddlePoint)) == BST_CHECKED;
        RefreshOverlays();
        return 0;
    }
    return CDlgTreeSupportBase::WindowProc(message, wParam, lParam);
}

void CDlgTreeSupportCreateBranch::Closed()
{
    TreeSupportController::Instance().OnBranchDialogClosed(this);
}
