/*
 * Runs the Z compensation dialog and hands its parameter block to an undoable operation.
 * Preferences fill the block, UpdateData moves it to and from the controls, and OK stores it back
 * in the preferences before the caller gets a copy. While the user types, the seven result rows
 * are worked out from the text in the fields, not from the block, which takes up field contents
 * only when data is saved from the controls. RunZCompensation is a separate step that puts a block
 * and a list of parts into the operation and executes it.
 */
#include "tools/modification/transform/ZCompensationDialog.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <sstream>

#include "common/MUserUnit.h"
#include "model/operations/manager/OperationManager.h"
#include "model/operations/parts/PartOperationServices.h"
#include "model/scene/parts/Part.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/Format.h"
#include "ui/preferences/CPreferencesRP.h"
#include "ui/preferences/chapters/DialogSettings.h"
#include "ui/preferences/elements/PreferenceLookup.h"
#include "ui/tooldialogs/DialogHelpers.h"

namespace {

std::wstring ZCompensationFieldText(HWND dialog, UINT id)
{
    // Starts zeroed, so a field that yields no text reads as an empty string; at most 63
    // characters are taken.
    wchar_t text[64] = {};
    ::GetWindowTextW(::GetDlgItem(dialog, int(id)), text, 64);
    return text;
}

CPreferencesElementCollectionSimpleRP<float>* ZCompensationFactorList()
{
    // Each link of the chain may be null, so both callers test the result before they use the
    // list.
    CPreferencesRP* preferences = CPreferencesRP::GetInstance();
    CPreferencesRPDialogSettings* settings = preferences ? preferences->GetDialogSettings() : nullptr;
    return settings && settings->zCompensation ? settings->zCompensation->correctionFactor : nullptr;
}

} // namespace

bool OperationZCompensation::_PreOperation()
{
    // Both requirements have to be in the contract before it is validated against the items of the
    // undo scope.
    CorvanCore::SetContractRequiresStdMode(m_contract, true);
    CorvanCore::SetContractRequiresNoSupport(m_contract, true);
    return CorvanCore::ValidateOperationContract(m_contract, CorvanCore::CollectDataItemsOfUndoScope(m_undoScope));
}

CDlgZCompensation::CDlgZCompensation(CWnd* parent) : CDialogCorvan(kTemplate, parent), DialogWithLog(this) {}

std::wstring CDlgZCompensation::MiddleText(float compensation)
{
    char digits[64];
    // For 0.1f the digits are 0.100000001; with " x " in front and the cut at nine characters the
    // label becomes " x 0.1000 = ".
    std::snprintf(digits, sizeof digits, "%.*g", 9, double(compensation));
    // The sign and the number together are cut, so a label keeps four decimals.
    const std::string shown = (std::string(" x ") + digits).substr(0, 9);
    return std::wstring(shown.begin(), shown.end()) + L" = ";
}

std::wstring CDlgZCompensation::ResultText(float compensation, const std::wstring& factor)
{
    // Works on a copy with points for commas, because the stream below reads in the classic locale
    // whatever the user's settings are. "0,5" with a compensation of 0.1 therefore gives "0.05".
    std::wstring typed = factor;
    for (wchar_t& c : typed)
        if (c == L',')
            c = L'.';
    std::wistringstream in(typed);
    in.imbue(std::locale::classic());
    float value = 0;
    if (!(in >> value))
        return L"";
    std::wostringstream out;
    out.imbue(std::locale::classic());
    out << compensation * value;
    return out.str().substr(0, 8);
}

std::vector<float> CDlgZCompensation::SevenFactors(std::vector<float> factors)
{
    const std::vector<float> builtIn = ZCompensation::ZCompensationParameters().angleCorrectionFactors;
    // Only the missing tail comes from the built-in list: three stored factors keep places 0 to 2,
    // and the places from 3 on are filled with the built-in values of the same index.
    for (size_t i = factors.size(); i < builtIn.size(); ++i)
        factors.push_back(builtIn[i]);
    factors.resize(builtIn.size());
    return factors;
}

void CDlgZCompensation::LoadSettings()
{
    // A preference that isn't found leaves the value the parameter block was constructed with.
    if (auto* v = PreferenceDual<float>(kChapter, L"z_compensation"))
        values.compensation = v->GetCurrent();
    if (auto* v = PreferenceDual<float>(kChapter, L"preserve_thin"))
        values.preserveThinThickness = v->GetCurrent();
    values.removeSelfIntersections = PreferenceValue<bool>(kChapter, L"remove_self_intersection", true) ? 1 : 0;
    // Anything stored other than 1 becomes 0, so one of the two type buttons is always selected
    // when the dialog opens.
    values.compensationType = PreferenceValue<int32_t>(kChapter, L"zcomp_type", 0) == 1 ? 1 : 0;
    values.preserveSmallFeatures = PreferenceValue<bool>(kChapter, L"preserve_features", false) ? 1 : 0;
    values.saveCompensationToPartName = PreferenceValue<bool>(kChapter, L"save_z_comp_to_part_name", true) ? 1 : 0;
    values.useAngleCorrection = PreferenceValue<bool>(kChapter, L"use_angle_correction", false) ? 1 : 0;
    values.filterSharpTriangles = PreferenceValue<bool>(kChapter, L"FilterSharpTriangles", true) ? 1 : 0;
    if (auto* list = ZCompensationFactorList())
        values.angleCorrectionFactors = list->GetValues();
    // Must come after the list is read: DoDataExchange and the save loop use whatever is here, and
    // the former indexes rows 0 to 6 without checking the size.
    values.angleCorrectionFactors = SevenFactors(values.angleCorrectionFactors);
}

void CDlgZCompensation::SaveSettings()
{
    if (auto* v = PreferenceDual<float>(kChapter, L"z_compensation"))
        v->GetCurrent() = values.compensation;
    if (auto* v = PreferenceDual<float>(kChapter, L"preserve_thin"))
        v->GetCurrent() = values.preserveThinThickness;
    SetPreferenceValue<bool>(kChapter, L"remove_self_intersection", values.removeSelfIntersections != 0);
    SetPreferenceValue<int32_t>(kChapter, L"zcomp_type", values.compensationType);
    SetPreferenceValue<bool>(kChapter, L"preserve_features", values.preserveSmallFeatures != 0);
    SetPreferenceValue<bool>(kChapter, L"save_z_comp_to_part_name", values.saveCompensationToPartName != 0);
    SetPreferenceValue<bool>(kChapter, L"use_angle_correction", values.useAngleCorrection != 0);
    SetPreferenceValue<bool>(kChapter, L"FilterSharpTriangles", values.filterSharpTriangles != 0);
    if (auto* list = ZCompensationFactorList()) {
        // Emptied first, since the values are appended; otherwise each OK would make the stored
        // list longer.
        list->Clear();
        for (float f : values.angleCorrectionFactors)
            list->AppendValue(f);
    }
}

BOOL CDlgZCompensation::OnInitDialog()
{
    CDialogCorvan::OnInitDialog();
    // The order matters. The settings must be in the block before UpdateData(FALSE) shows them,
    // and UpdateEnabling reads the check states that call has set. m_ready stays false meanwhile,
    // so change notifications from filling the fields are ignored, and RefreshRows then computes
    // all rows once.
    LoadSettings();
    const wchar_t* unit = MUserUnit::GetInstance().GetAbbreviation();
    for (UINT id : kRowUnits)
        SetDlgItemText(int(id), unit);
    SetDlgItemText(int(kThinUnit), unit);
    SetDlgItemText(int(kUnit), unit);
    UpdateData(FALSE);
    UpdateEnabling();
    m_ready = true;
    RefreshRows();
    if (CWnd* edit = GetDlgItem(int(kCompensation)))
        edit->SetFocus();
    // FALSE tells the dialog manager that the focus has already been placed, so it doesn't move it
    // to the first control.
    return FALSE;
}

void CDlgZCompensation::DoDataExchange(CDataExchange* dx)
{
    CDialogCorvan::DoDataExchange(dx);
    if (dx->m_bSaveAndValidate) {
        DDX_Text(dx, int(kCompensation), values.compensation);
        DDX_Text(dx, int(kPreserveThin), values.preserveThinThickness);
        // Follows the exchange of its own field directly, as MFC expects, so that a value outside
        // 0 to 100 sends the user back to that field.
        DDV_MinMaxFloat(dx, values.preserveThinThickness, 0.0f, 100.0f);
        for (int row = 0; row < kRows; ++row)
            DDX_Text(dx, int(kFactors[row]), values.angleCorrectionFactors[size_t(row)]);
    } else {
        // The fields are filled with four decimals, and OK reads that text back: a stored 1.23456
        // is shown, and then saved, as 1.2346.
        SetDlgItemText(int(kCompensation), hvn::win::FormatW(L"%.4f", double(values.compensation)).c_str());
        SetDlgItemText(int(kPreserveThin), hvn::win::FormatW(L"%.4f", double(values.preserveThinThickness)).c_str());
        for (int row = 0; row < kRows; ++row)
            SetDlgItemText(int(kFactors[row]),
                           hvn::win::FormatW(L"%.4f", double(values.angleCorrectionFactors[size_t(row)])).c_str());
    }
    // DDX_Radio works on an int holding the zero-based position in the group, so the type passes
    // through a local in both directions.
    int type = values.compensationType;
    DDX_Radio(dx, int(kTypes[0]), type);
    values.compensationType = type;
    DDX_Check(dx, int(kPreserveFeatures), values.preserveSmallFeatures);
    DDX_Check(dx, int(kRemoveSelfIntersections), values.removeSelfIntersections);
    DDX_Check(dx, int(kSaveToName), values.saveCompensationToPartName);
    DDX_Check(dx, int(kUseAngleCorrection), values.useAngleCorrection);
    DDX_Check(dx, int(kFilterSharp), values.filterSharpTriangles);
}

void CDlgZCompensation::UpdateEnabling()
{
    // Small feature preservation belongs to the first type and self-intersection removal to the
    // second. The thickness field needs both the first type and its check box, so it is greyed as
    // soon as either is off.
    const bool first = IsDlgButtonChecked(int(kTypes[1])) != BST_CHECKED;
    const bool preserve = IsDlgButtonChecked(int(kPreserveFeatures)) == BST_CHECKED;
    EnableDialogControl(*this, kPreserveFeatures, first);
    EnableDialogControl(*this, kPreserveThin, first && preserve);
    EnableDialogControl(*this, kRemoveSelfIntersections, !first);
    const bool table = IsDlgButtonChecked(int(kUseAngleCorrection)) == BST_CHECKED;
    for (UINT id : kFactors)
        EnableDialogControl(*this, id, table);
}

void CDlgZCompensation::RefreshRows()
{
    // Read from the control because values.compensation still holds the last exchanged number
    // while the user types. Text that wcstod can't read counts as 0.
    const std::wstring typed = ZCompensationFieldText(m_hWnd, kCompensation);
    const float compensation = float(std::wcstod(typed.c_str(), nullptr));
    for (int row = 0; row < kRows; ++row) {
        SetDlgItemText(int(kMiddles[row]), MiddleText(compensation).c_str());
        RefreshResult(row);
    }
}

void CDlgZCompensation::RefreshResult(int row)
{
    const std::wstring typed = ZCompensationFieldText(m_hWnd, kCompensation);
    const float compensation = float(std::wcstod(typed.c_str(), nullptr));
    SetDlgItemText(int(kResults[row]),
                   ResultText(compensation, ZCompensationFieldText(m_hWnd, kFactors[row])).c_str());
}

BOOL CDlgZCompensation::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam), code = HIWORD(wParam);
    // The compensation is a factor of every row, so a change to it renews all middles and results;
    // a change to one angle factor touches only that row's result.
    if (m_ready && code == EN_CHANGE && id == kCompensation)
        RefreshRows();
    for (int row = 0; row < kRows; ++row)
        if (m_ready && code == EN_CHANGE && id == kFactors[row])
            RefreshResult(row);
    if (code == BN_CLICKED && (id == kTypes[0] || id == kTypes[1] || id == kPreserveFeatures || id == kUseAngleCorrection))
        UpdateEnabling();
    // The base class still gets every command, including the ones handled above, so OK and Cancel
    // take their usual way.
    return CDialogCorvan::OnCommand(wParam, lParam);
}

void CDlgZCompensation::WriteLog()
{
    LogWriter& log = GetLogWriter(-1);
    log.LogLabeledValue(1, int(kCompensationLabel), int(kCompensation));
    log.LogValueWithLabel(L"Type", int(kTypes[0]));
    // Only settings that apply are logged: the options of the chosen type, the thickness when
    // preservation is checked, and the angle factors when the table is in use.
    if (IsDlgButtonChecked(int(kTypes[1])) != BST_CHECKED) {
        log.LogCheckBox(int(kPreserveFeatures));
        if (IsDlgButtonChecked(int(kPreserveFeatures)) == BST_CHECKED)
            log.LogLabeledValue(1, int(kPreserveFeatures), int(kPreserveThin));
    } else {
        log.LogCheckBox(int(kRemoveSelfIntersections));
    }
    log.LogCheckBox(int(kSaveToName));
    log.LogCheckBox(int(kUseAngleCorrection));
    if (IsDlgButtonChecked(int(kUseAngleCorrection)) == BST_CHECKED)
        for (int row = 0; row < kRows; ++row)
            log.LogLabeledValue(0, int(kAngleLabels[row]), int(kFactors[row]));
    log.LogCheckBox(int(kFilterSharp));
}

void CDlgZCompensation::OnOK()
{
    // When a field fails to parse or validate, the dialog stays open and no preference is written.
    if (!UpdateData(TRUE))
        return;
    SaveSettings();
    // Set before the dialog closes, because RunZCompensationDialog copies the whole block, log
    // text included, once DoModal returns.
    values.logText = BuildLogText();
    EndDialog(IDOK);
}

bool RunZCompensationDialog(ZCompensation::ZCompensationParameters& values)
{
    // The dialog starts from the preferences, not from the caller's values; those are purely
    // output and stay untouched on cancel.
    CDlgZCompensation dialog(AfxGetMainWnd());
    if (dialog.DoModal() != IDOK)
        return false;
    values = dialog.values;
    return true;
}

bool RunZCompensation(const std::vector<CorvanCore::Part*>& parts, const ZCompensation::ZCompensationParameters& values)
{
    auto operation = std::make_unique<OperationZCompensation>();
    // Parameters and undo scope must be complete before execution, since _PreOperation validates
    // the items of that scope. Null parts are skipped.
    operation->GetParameters() = values;
    for (CorvanCore::Part* part : parts)
        if (part)
            operation->AddToUndoScope(part);
    // Moved into a pointer of the interface type that ExecuteOperation takes; the local operation
    // is empty from here on.
    std::unique_ptr<CorvanCore::IOperation> owned = std::move(operation);
    return ExecuteOperation(owned);
}
