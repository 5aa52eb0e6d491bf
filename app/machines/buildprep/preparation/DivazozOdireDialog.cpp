#include "machines/buildprep/preparation/DivazozOdireDialog.h"

#include <cmath>
#include <cwchar>
#include <cwctype>

#include "common/MInternalUnits.h"
#include "common/MUserUnit.h"
#include "common/files/MFileName.h"
#include "document/FileNameParts.h"
#include "document/dialogs/SmallDialogs.h"
#include "model/scene/core/IPreferences.h"
#include "platform/mfc/CDialog.h"
#include "platform/win/files/FileHandle.h"
#include "platform/win/files/Paths.h"
#include "platform/win/shell/PathChecks.h"

namespace buildprep::divazoz {

const wchar_t* const kPreferencesChapter = L"General/Other";
const wchar_t* const kDefaultSetPreference = L"razedaz_izozo_predefined_name";
const wchar_t* const kWorkingFolderPreference = L"m_razedaz_izozo_working_folder";

namespace {

// The float epsilon lifts a thickness typed as 0.125 over the rounding edge it may sit on
// after the unit conversion.
constexpr double kThicknessLift = 1.1920929e-7;

int32_t ToInternal(double value, double unitFactor, double scale) { return MUnit::_Round(value * unitFactor * scale); }

double FromInternal(int32_t value, double unitFactor, double scale) { return double(value) / scale / unitFactor; }

} // namespace

DialogValues DefaultValues(bool inches)
{
    DialogValues v;
    v.sliceThickness = v.supportSliceThickness = inches ? 0.005 : 0.125;
    v.skinThickness = inches ? 0.04 : 1.0;
    v.islandSizeX = v.islandSizeY = inches ? 1.0 : 25.0;
    v.islandShiftX = v.islandShiftY = inches ? 0.1 : 2.5;
    v.beamCompensation = v.insideDistance = v.outsideDistance = inches ? 0.004 : 0.1;
    return v;
}

MCLPredefinedParameters ToRecord(const DialogValues& v, double unitFactor, double scale)
{
    MCLPredefinedParameters r;
    ResetCLPredefinedParameters(r);
    r.sliceThickness = ToInternal(v.sliceThickness + kThicknessLift, unitFactor, scale);
    r.supportSliceThickness = ToInternal(v.supportSliceThickness + kThicknessLift, unitFactor, scale);
    r.skinThickness = ToInternal(v.skinThickness, unitFactor, scale);
    r.islandSizeX = ToInternal(v.islandSizeX, unitFactor, scale);
    r.islandSizeY = ToInternal(v.islandSizeY, unitFactor, scale);
    r.islandShiftX = ToInternal(v.islandShiftX, unitFactor, scale);
    r.islandShiftY = ToInternal(v.islandShiftY, unitFactor, scale);
    r.islandAngle = float(v.islandAngle);
    r.beamCompensation = ToInternal(v.beamCompensation, unitFactor, scale);
    r.insideContourDistance = ToInternal(v.insideDistance, unitFactor, scale);
    r.outsideContourDistance = ToInternal(v.outsideDistance, unitFactor, scale);
    r.skinMode = uint16_t(v.skinMode == 0 || v.skinMode == 1 ? v.skinMode : 2);
    r.insideContourCount = v.insideOn ? int32_t(v.insideCount) : 0;
    r.outsideContourCount = v.outsideOn ? int32_t(v.outsideCount) : 0;
    r.islandsEnabled = v.islandsOn;
    return r;
}

DialogValues FromRecord(const MCLPredefinedParameters& r, double unitFactor, double scale)
{
    DialogValues v;
    v.sliceThickness = FromInternal(r.sliceThickness, unitFactor, scale);
    v.supportSliceThickness = FromInternal(r.supportSliceThickness, unitFactor, scale);
    v.skinThickness = FromInternal(r.skinThickness, unitFactor, scale);
    v.islandSizeX = FromInternal(r.islandSizeX, unitFactor, scale);
    v.islandSizeY = FromInternal(r.islandSizeY, unitFactor, scale);
    v.islandShiftX = FromInternal(r.islandShiftX, unitFactor, scale);
    v.islandShiftY = FromInternal(r.islandShiftY, unitFactor, scale);
    v.islandAngle = r.islandAngle;
    v.beamCompensation = FromInternal(r.beamCompensation, unitFactor, scale);
    v.insideDistance = FromInternal(r.insideContourDistance, unitFactor, scale);
    v.outsideDistance = FromInternal(r.outsideContourDistance, unitFactor, scale);
    v.skinMode = r.skinMode == 0 || r.skinMode == 1 ? r.skinMode : 2;
    v.insideCount = r.insideContourCount;
    v.insideOn = r.insideContourCount > 0;
    v.outsideCount = r.outsideContourCount;
    v.outsideOn = r.outsideContourCount > 0;
    v.islandsOn = r.islandsEnabled;
    return v;
}

double UserUnitFactor() { return MUserUnit::GetInstance().GetUnit() == MUserUnit::UNIT_INCH ? 25.4 : 1.0; }

double InternalScale() { return StdBase::MInternalUnits::Get(); }

bool LoadSet(const std::wstring& folder, const std::wstring& name, DialogValues& values)
{
    MCLPredefinedParameters record;
    ResetCLPredefinedParameters(record);
    if (!ReadCLPredefinedParameters(record, DivazozOdireSetFile(folder, name)))
        return false;
    values = FromRecord(record, UserUnitFactor(), InternalScale());
    return true;
}

bool SaveSet(const std::wstring& folder, const std::wstring& name, const DialogValues& values)
{
    MCLPredefinedParameters record = ToRecord(values, UserUnitFactor(), InternalScale());
    return WriteCLPredefinedParameters(record, DivazozOdireSetFile(folder, name));
}

bool DeleteSet(const std::wstring& folder, const std::wstring& name)
{
    if (CorvanCore::IPreferences* preferences = CorvanCore::IPreferences::GetInstance())
        if (filenameparts::EqualsNoCase(preferences->Get<std::wstring>(kPreferencesChapter, kDefaultSetPreference, {}), name))
            preferences->SetValue(kPreferencesChapter, kDefaultSetPreference, CorvanCore::PreferenceValue(std::wstring()));
    return ::DeleteFileW(DivazozOdireSetFile(folder, name).GET()) != FALSE;
}

int FindSetEntry(const std::vector<std::wstring>& names, const std::wstring& name)
{
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i].size() >= name.size() && filenameparts::EqualsNoCase(names[i].substr(0, name.size()), name))
            return int(i);
    return -1;
}

std::wstring NormalisedFolder(std::wstring folder)
{
    while (!folder.empty() && folder.back() == L'\\')
        folder.pop_back();
    // No folder stays no folder: a lone backslash would name the drive's root.
    return folder.empty() ? folder : folder + L'\\';
}

} // namespace buildprep::divazoz

using namespace buildprep::divazoz;

namespace {

struct LengthField {
    UINT id;
    double DialogValues::*value;
};

constexpr LengthField kFields[] = {
    {CDlgDivazozOdire::IDC_SLICE, &DialogValues::sliceThickness},
    {CDlgDivazozOdire::IDC_SUPPORT_SLICE, &DialogValues::supportSliceThickness},
    {CDlgDivazozOdire::IDC_SKIN, &DialogValues::skinThickness},
    {CDlgDivazozOdire::IDC_ISLAND_X, &DialogValues::islandSizeX},
    {CDlgDivazozOdire::IDC_ISLAND_Y, &DialogValues::islandSizeY},
    {CDlgDivazozOdire::IDC_SHIFT_X, &DialogValues::islandShiftX},
    {CDlgDivazozOdire::IDC_SHIFT_Y, &DialogValues::islandShiftY},
    {CDlgDivazozOdire::IDC_ANGLE, &DialogValues::islandAngle},
    {CDlgDivazozOdire::IDC_BEAM, &DialogValues::beamCompensation},
    {CDlgDivazozOdire::IDC_INSIDE_DISTANCE, &DialogValues::insideDistance},
    {CDlgDivazozOdire::IDC_OUTSIDE_DISTANCE, &DialogValues::outsideDistance},
};

CString Loaded(UINT id)
{
    CString text;
    text.LoadString(id);
    return text;
}

std::wstring Trimmed(const CString& text)
{
    std::wstring s = text.GetString();
    while (!s.empty() && std::iswspace(s.back()))
        s.pop_back();
    size_t start = 0;
    while (start < s.size() && std::iswspace(s[start]))
        ++start;
    return s.substr(start);
}

} // namespace

BEGIN_MESSAGE_MAP(CDlgDivazozOdire, CDialogCorvan)
    ON_LBN_SELCHANGE(CDlgDivazozOdire::IDC_SETS, OnSetChanged)
    ON_BN_CLICKED(CDlgDivazozOdire::IDC_NEW, OnNew)
    ON_BN_CLICKED(CDlgDivazozOdire::IDC_SAVE, OnSave)
    ON_BN_CLICKED(CDlgDivazozOdire::IDC_DELETE, OnDelete)
    ON_BN_CLICKED(CDlgDivazozOdire::IDC_DEFAULT, OnDefault)
    ON_BN_CLICKED(CDlgDivazozOdire::IDC_HELP_TEXT, OnHelpText)
    ON_BN_CLICKED(CDlgDivazozOdire::IDC_SKIN_UNLIMITED, OnSwitchClicked)
    ON_BN_CLICKED(CDlgDivazozOdire::IDC_SKIN_NONE, OnSwitchClicked)
    ON_BN_CLICKED(CDlgDivazozOdire::IDC_SKIN_THICKNESS, OnSwitchClicked)
    ON_BN_CLICKED(CDlgDivazozOdire::IDC_INSIDE, OnSwitchClicked)
    ON_BN_CLICKED(CDlgDivazozOdire::IDC_OUTSIDE, OnSwitchClicked)
    ON_BN_CLICKED(CDlgDivazozOdire::IDC_ISLANDS, OnSwitchClicked)
END_MESSAGE_MAP()

CDlgDivazozOdire::CDlgDivazozOdire(CWnd* parent)
    : CDialogCorvan(IDD, parent), m_parameterFolder(GetDivazozOdireParameterFolder()),
      m_values(DefaultValues(MUserUnit::GetInstance().GetUnit() == MUserUnit::UNIT_INCH))
{
}

MCLPredefinedParameters CDlgDivazozOdire::GetRecord() const { return ToRecord(m_values, UserUnitFactor(), InternalScale()); }

void CDlgDivazozOdire::SetRecord(const MCLPredefinedParameters& record)
{
    m_values = FromRecord(record, UserUnitFactor(), InternalScale());
}

BOOL CDlgDivazozOdire::OnInitDialog()
{
    CDialogCorvan::OnInitDialog();
    m_sets.SubclassDlgItem(int(IDC_SETS), this);
    for (UINT id = IDC_UNIT_FIRST; id <= IDC_UNIT_LAST; ++id)
        if (GetDlgItem(int(id)))
            SetDlgItemText(int(id), MUserUnit::GetInstance().GetAbbreviation());
    std::wstring folder = m_outputFolder;
    if (folder.empty())
        folder = CorvanCore::GetPreference<std::wstring>(kPreferencesChapter, kWorkingFolderPreference, {});
    if (folder.empty())
        folder = CorvanCore::GetPreference<std::wstring>(L"General/Working_Folders", L"application_working_folder", {});
    SetDlgItemText(int(IDC_FOLDER), folder.c_str());

    const std::vector<std::wstring> names = ListDivazozOdireSets(m_parameterFolder);
    FillSets(std::wstring());
    if (!names.empty()) {
        int entry = -1;
        bool loaded = false;
        if (m_loadDefaultAtStart) {
            const std::wstring preferred =
                CorvanCore::GetPreference<std::wstring>(kPreferencesChapter, kDefaultSetPreference, {});
            entry = preferred.empty() ? -1 : FindSetEntry(names, preferred);
            loaded = entry >= 0 && LoadSet(m_parameterFolder, preferred, m_values);
            if (loaded)
                m_setName = preferred;
            if (!loaded) {
                entry = 0;
                if (LoadSet(m_parameterFolder, names[0], m_values))
                    m_setName = names[0];
            }
        } else {
            entry = FindSetEntry(names, m_setName);
            if (entry < 0 || names[size_t(entry)].size() != m_setName.size())
                entry = 0;
        }
        m_sets.SetCurSel(entry);
    }
    ShowValues();
    return TRUE;
}

void CDlgDivazozOdire::FillSets(const std::wstring& select)
{
    m_sets.ResetContent();
    const std::vector<std::wstring> names = ListDivazozOdireSets(m_parameterFolder);
    for (const std::wstring& name : names)
        m_sets.AddString(name.c_str());
    int entry = names.empty() ? -1 : 0;
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == select)
            entry = int(i);
    m_sets.SetCurSel(entry);
}

std::wstring CDlgDivazozOdire::SelectedName() const
{
    const int entry = m_sets.m_hWnd ? m_sets.GetCurSel() : -1;
    if (entry < 0)
        return {};
    CString text;
    m_sets.GetText(entry, text);
    return text.GetString();
}

void CDlgDivazozOdire::ShowValues()
{
    if (!m_hWnd)
        return;
    wchar_t text[64];
    for (const LengthField& field : kFields) {
        std::swprintf(text, 64, L"%g", m_values.*field.value);
        SetDlgItemText(int(field.id), text);
    }
    std::swprintf(text, 64, L"%ld", m_values.insideCount);
    SetDlgItemText(int(IDC_INSIDE_COUNT), text);
    std::swprintf(text, 64, L"%ld", m_values.outsideCount);
    SetDlgItemText(int(IDC_OUTSIDE_COUNT), text);
    CheckRadioButton(int(IDC_SKIN_UNLIMITED), int(IDC_SKIN_THICKNESS), int(IDC_SKIN_UNLIMITED) + m_values.skinMode);
    CheckDlgButton(int(IDC_INSIDE), m_values.insideOn ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(int(IDC_OUTSIDE), m_values.outsideOn ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(int(IDC_ISLANDS), m_values.islandsOn ? BST_CHECKED : BST_UNCHECKED);
    EnableControls();
}

bool CDlgDivazozOdire::ReadValues()
{
    if (!m_hWnd)
        return true;
    DialogValues read = m_values;
    auto number = [&](UINT id, double& out) {
        CString text;
        GetDlgItemText(int(id), text);
        // The C locale's full stop; a comma typed in its place is taken for one.
        std::wstring s = Trimmed(text);
        for (wchar_t& c : s)
            if (c == L',')
                c = L'.';
        wchar_t* end = nullptr;
        const double value = std::wcstod(s.c_str(), &end);
        if (s.empty() || *end != 0 || !std::isfinite(value))
            return false;
        out = value;
        return true;
    };
    auto fail = [&](UINT id) {
        AfxMessageBox(Loaded(kNumberText).GetString(), MB_OK | MB_ICONWARNING);
        if (CWnd* control = GetDlgItem(int(id)))
            control->SetFocus();
        return false;
    };
    for (const LengthField& field : kFields)
        if (!number(field.id, read.*field.value))
            return fail(field.id);
    for (auto [id, count] : {std::pair{IDC_INSIDE_COUNT, &read.insideCount}, std::pair{IDC_OUTSIDE_COUNT, &read.outsideCount}}) {
        double value = 0;
        if (!number(id, value) || value < 0 || value > double(kMaxContourCount) || value != std::floor(value))
            return fail(id);
        *count = long(value);
    }
    read.skinMode = IsDlgButtonChecked(int(IDC_SKIN_UNLIMITED)) == BST_CHECKED ? 0
                    : IsDlgButtonChecked(int(IDC_SKIN_NONE)) == BST_CHECKED    ? 1
                                                                               : 2;
    read.insideOn = IsDlgButtonChecked(int(IDC_INSIDE)) == BST_CHECKED;
    read.outsideOn = IsDlgButtonChecked(int(IDC_OUTSIDE)) == BST_CHECKED;
    read.islandsOn = IsDlgButtonChecked(int(IDC_ISLANDS)) == BST_CHECKED;
    m_values = read;
    return true;
}

void CDlgDivazozOdire::EnableControls()
{
    auto enable = [&](UINT id, bool on) {
        if (CWnd* control = GetDlgItem(int(id)))
            control->EnableWindow(on);
    };
    const bool skin = IsDlgButtonChecked(int(IDC_SKIN_THICKNESS)) == BST_CHECKED;
    const bool inside = IsDlgButtonChecked(int(IDC_INSIDE)) == BST_CHECKED;
    const bool outside = IsDlgButtonChecked(int(IDC_OUTSIDE)) == BST_CHECKED;
    const bool islands = IsDlgButtonChecked(int(IDC_ISLANDS)) == BST_CHECKED;
    enable(IDC_SKIN, skin);
    enable(IDC_INSIDE_COUNT, inside);
    enable(IDC_INSIDE_DISTANCE, inside);
    enable(IDC_OUTSIDE_COUNT, outside);
    enable(IDC_OUTSIDE_DISTANCE, outside);
    for (UINT id : {IDC_ISLAND_X, IDC_ISLAND_Y, IDC_SHIFT_X, IDC_SHIFT_Y, IDC_ANGLE})
        enable(id, islands);
    const bool any = m_sets.m_hWnd && m_sets.GetCount() > 0;
    for (UINT id : {IDC_SAVE, IDC_DELETE, IDC_DEFAULT})
        enable(id, any);
}

void CDlgDivazozOdire::OnSwitchClicked() { EnableControls(); }

void CDlgDivazozOdire::OnSetChanged()
{
    const std::wstring name = SelectedName();
    // A set that cannot be read leaves the values shown as they are.
    if (!name.empty() && LoadSet(m_parameterFolder, name, m_values)) {
        m_setName = name;
        ShowValues();
    }
}

void CDlgDivazozOdire::OnNew()
{
    CDlgName ask(Loaded(kNewSetTitle), nullptr, this);
    if (ask.DoModal() != IDOK)
        return;
    const std::wstring name = Trimmed(ask.m_text);
    if (name.empty() || !ReadValues())
        return;
    hvn::win::MakeFolders(hvn::win::ToFsPath(m_parameterFolder));
    if (::PathFileExistsW(DivazozOdireSetFile(m_parameterFolder, name).GET())) {
        CString question;
        question.Format(Loaded(kReplaceQuestion).GetString(), name.c_str());
        if (AfxMessageBox(question.GetString(), MB_YESNO | MB_ICONQUESTION) != IDYES)
            return;
    }
    SaveSet(m_parameterFolder, name, m_values);
    m_setName = name;
    // The list shows the file's name, whose reserved characters became blanks.
    FillSets(DivazozOdireSetFile(m_parameterFolder, name).GET_FILE_PART());
    EnableControls();
}

void CDlgDivazozOdire::OnSave()
{
    const std::wstring name = SelectedName();
    if (name.empty() || !ReadValues())
        return;
    SaveSet(m_parameterFolder, name, m_values);
}

void CDlgDivazozOdire::OnDelete()
{
    const std::wstring name = SelectedName();
    if (name.empty())
        return;
    CString question;
    question.Format(Loaded(kDeleteQuestion).GetString(), name.c_str());
    if (AfxMessageBox(question.GetString(), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    DeleteSet(m_parameterFolder, name);
    FillSets(std::wstring());
    EnableControls();
}

void CDlgDivazozOdire::OnDefault()
{
    const std::wstring name = SelectedName();
    if (name.empty())
        return;
    if (CorvanCore::IPreferences* preferences = CorvanCore::IPreferences::GetInstance())
        preferences->SetValue(kPreferencesChapter, kDefaultSetPreference, CorvanCore::PreferenceValue(name));
}

void CDlgDivazozOdire::OnHelpText() { AfxMessageBox(Loaded(kHelpText).GetString(), MB_OK | MB_ICONINFORMATION); }

void CDlgDivazozOdire::OnOK()
{
    if (!ReadValues())
        return;
    CString folder;
    GetDlgItemText(int(IDC_FOLDER), folder);
    m_outputFolder = NormalisedFolder(Trimmed(folder));
    if (CorvanCore::IPreferences* preferences = CorvanCore::IPreferences::GetInstance())
        preferences->SetValue(kPreferencesChapter, kWorkingFolderPreference, CorvanCore::PreferenceValue(m_outputFolder));
    CDialogCorvan::OnOK();
}

CDlgDivazozOdirePreviewViewOptions::CDlgDivazozOdirePreviewViewOptions(CWnd* parent) : CDialogCorvan(IDD, parent)
{
    m_flags.fill(true);
}

BOOL CDlgDivazozOdirePreviewViewOptions::OnInitDialog()
{
    CDialogCorvan::OnInitDialog();
    for (int i = 0; i < kCategories; ++i)
        CheckDlgButton(int(IDC_FIRST) + i, m_flags[size_t(i)] ? BST_CHECKED : BST_UNCHECKED);
    return TRUE;
}

void CDlgDivazozOdirePreviewViewOptions::OnOK()
{
    for (int i = 0; i < kCategories; ++i)
        m_flags[size_t(i)] = IsDlgButtonChecked(int(IDC_FIRST) + i) == BST_CHECKED;
    CDialogCorvan::OnOK();
}
