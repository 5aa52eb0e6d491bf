/*
 * Two dialogs edit the preview distances of the tooling's result parts, one in the user's unit and
 * one in millimetres with display switches beside them. Both check every number before storing
 * any, so a refused entry changes nothing. The offsets dialog works on plain values that
 * EditMouldOffsets converts, while the settings dialog passes its values to Apply, which writes
 * them into the tooling and builds or ends the cavity preview when that switch changes.
 */
#include "tooling/design/dialogs/MouldPreviewDialogs.h"

#include "tooling/design/CavityResults.h"

#include <cmath>

#include "common/MInternalUnits.h"
#include "common/MUserUnit.h"
#include "tooling/model/ToolingGlobal.h"
#include "tooling/model/ToolingModelHost.h"
#include "ui/mainframe/tooling/ToolingPageHelpers.h"

namespace ToolingDesign {

namespace {
constexpr int kDecimals = 4;
constexpr UINT kNotANumber = 455;

CString ThreeDecimals(double value)
{
    CString text;
    text.Format(L"%.3f", value);
    return text;
}
} // namespace

CDlgMouldOffsets::CDlgMouldOffsets(CWnd* parent) : CDialog(IDD, parent) {}

BOOL CDlgMouldOffsets::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetDlgItemText(IDC_UNIT, MUserUnit::GetInstance().GetAbbreviation());
    // The shown text is kept for OnOK to compare with, since it is rounded: 12.34567 appears as
    // 12.346.
    m_shown[0] = ThreeDecimals(first);
    m_shown[1] = ThreeDecimals(second);
    SetDlgItemText(IDC_FIRST, m_shown[0]);
    SetDlgItemText(IDC_SECOND, m_shown[1]);
    return TRUE;
}

void CDlgMouldOffsets::OnOK()
{
    double* values[2] = {&first, &second};
    const int ids[2] = {IDC_FIRST, IDC_SECOND};
    // Both results are gathered here first, so an error in the second edit leaves the first member
    // as it was.
    double read[2] = {first, second};
    for (int i = 0; i < 2; ++i) {
        CString text;
        GetDlgItemText(ids[i], text);
        // Unchanged text skips parsing, so 12.34567 shown as 12.346 stays 12.34567.
        if (text == m_shown[i])
            continue;
        wchar_t* end = nullptr;
        const double v = std::wcstod(static_cast<const wchar_t*>(text), &end);
        // The whole text has to be a number: "5 mm" stops at the space and is refused, as are an
        // empty edit and "1e400", which overflows to infinity.
        if (text.IsEmpty() || !end || *end != L'\0' || !std::isfinite(v)) {
            AfxMessageBox(kNotANumber, MB_OK | MB_ICONEXCLAMATION);
            if (CWnd* edit = GetDlgItem(ids[i]))
                edit->SetFocus();
            return;
        }
        read[i] = v;
    }
    *values[0] = read[0];
    *values[1] = read[1];
    CDialog::OnOK();
}

bool EditMouldOffsets(double (&millimetres)[2])
{
    MUserUnit& unit = MUserUnit::GetInstance();
    CDlgMouldOffsets dialog;
    dialog.first = unit.ConvertFromMmToUI(millimetres[0]);
    dialog.second = unit.ConvertFromMmToUI(millimetres[1]);
    // The exact comparison below works because the dialog hands back an untouched value bit for
    // bit.
    const double shown[2] = {dialog.first, dialog.second};
    if (dialog.DoModal() != IDOK)
        return false;
    // Converted back only when changed, so that a value confirmed as shown stays exact.
    if (dialog.first != shown[0])
        millimetres[0] = unit.ConvertFromUIToMm(dialog.first);
    if (dialog.second != shown[1])
        millimetres[1] = unit.ConvertFromUIToMm(dialog.second);
    return true;
}

CDlgMouldPreviewSettings::CDlgMouldPreviewSettings(MToolingGlobal* tooling, CWnd* parent)
    : CDialogCorvan(IDD, parent), tooling(tooling)
{
    for (MEdit& edit : m_offsets)
        edit.SetMode(MEdit::eDecimal | MEdit::eSigned);
}

BOOL CDlgMouldPreviewSettings::OnInitDialog()
{
    CDialogCorvan::OnInitDialog();
    const double units = StdBase::MInternalUnits::Get();
    for (int i = 0; i < 3; ++i) {
        // Relies on the three offset ids being consecutive, 1374 to 1376.
        m_offsets[i].SubclassDlgItem(IDC_OFFSET1 + i, this);
        m_offsets[i].SetValue(tooling ? tooling->offsets[size_t(i)] / units : 0.0, kDecimals);
    }
    for (size_t i = 0; i < 5; ++i)
        CheckDlgButton(int(kSwitches[i]), tooling && tooling->previewSettings.flags[i] ? BST_CHECKED : BST_UNCHECKED);
    const auto enable = [this](int id, bool on) {
        if (CWnd* control = GetDlgItem(id))
            control->EnableWindow(on);
    };
    // Only the halves the set-up searched have a cavity to show.
    if (tooling) {
        // The order here is undercuts, lower, upper, which differs from that of kSwitches; the two
        // indices must not be mixed.
        enable(IDC_SHOW_UNDERCUTS, tooling->previewAvailable[0] != 0);
        enable(IDC_SHOW_LOWER, tooling->previewAvailable[1] != 0);
        enable(IDC_SHOW_UPPER, tooling->previewAvailable[2] != 0);
    }
    // This step only disables and has to follow the one above, which would otherwise enable a half
    // again outside the cavities stage.
    if (!tooling || tooling->GetMode() != kCavitiesStage)
        for (int id : {IDC_SHOW_LOWER, IDC_SHOW_UPPER, IDC_SHOW_UNDERCUTS, IDC_SHOW_PART, IDC_CAVITIES, IDC_OFFSET3})
            enable(id, false);
    // Hidden controls are still read by OnOK, so the third offset and the cavities switch must
    // have been loaded even when they are not shown.
    if (!showCavityControls)
        for (int id : {IDC_OFFSET3_LABEL, IDC_CAVITIES, IDC_OFFSET3})
            if (CWnd* control = GetDlgItem(id))
                control->ShowWindow(SW_HIDE);
    return TRUE;
}

void CDlgMouldPreviewSettings::OnOK()
{
    Values values;
    for (int i = 0; i < 3; ++i)
        if (!m_offsets[i].GetValue(values.offsets[size_t(i)]) || !std::isfinite(values.offsets[size_t(i)])) {
            AfxMessageBox(kNotANumber, MB_OK | MB_ICONEXCLAMATION);
            m_offsets[i].SetFocus();
            return;
        }
    // Disabled boxes are read too, so a switch that cannot be changed at this stage keeps the
    // state it was loaded with.
    for (size_t i = 0; i < 5; ++i)
        values.switches[i] = IsDlgButtonChecked(int(kSwitches[i])) == BST_CHECKED ? 1 : 0;
    if (tooling)
        Apply(*tooling, values);
    CDialogCorvan::OnOK();
}

// The offsets are taken at every stage. In the draft stage it ends there, with the switches
// untouched and no refresh requested.
void CDlgMouldPreviewSettings::Apply(MToolingGlobal& tooling, const Values& values)
{
    for (size_t i = 0; i < 3; ++i)
        tooling.offsets[i] = ToolingPages::LengthToInternal(values.offsets[i]);
    if (tooling.GetMode() == kDraftStage)
        return;
    // Index 3 is the cavities switch. Its old state must be read before the flags are overwritten,
    // since only a change acts: off to on builds the preview, on to off ends it if one was built,
    // and an unchanged switch does neither.
    const bool wasOn = tooling.previewSettings.flags[3] != 0, nowOn = values.switches[3] != 0;
    tooling.previewSettings.flags = values.switches;
    if (!wasOn && nowOn) {
        // The parting planes made anew for the preview, under the tooling's progress text.
        BuildCavityPreview(tooling);
        tooling.RefreshToolingParts(false);
    } else if (wasOn && !nowOn && tooling.cavityPreviewBuilt) {
        EndCavityPreview(tooling);
    }
    IToolingModelHost& host = GetToolingModelHost();
    host.SetModifiedAndRefresh();
    host.RedrawAllViews();
}

} // namespace ToolingDesign
