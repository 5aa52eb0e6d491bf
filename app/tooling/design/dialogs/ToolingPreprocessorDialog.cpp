/*
 * Reads the preprocessor settings from the preferences on construction, moves them between fields
 * and controls with range checks, and writes them back on an accepted OK. Callers can therefore
 * set or read the public fields around the modal run, and switching the mode just enables or greys
 * the angle edit.
 */
#include "tooling/design/dialogs/ToolingPreprocessorDialog.h"

#include "common/MUserUnit.h"
#include "model/scene/core/IPreferences.h"

BEGIN_MESSAGE_MAP(CDlgToolingPreprocessor, CDialogCorvan)
ON_BN_CLICKED(CDlgToolingPreprocessor::IDC_MODE_MARKED, OnModeChanged)
ON_BN_CLICKED(CDlgToolingPreprocessor::IDC_MODE_ANGLE, OnModeChanged)
END_MESSAGE_MAP()

CDlgToolingPreprocessor::CDlgToolingPreprocessor(CWnd* parent) : CDialogCorvan(IDD, parent)
{
    using CorvanCore::GetPreference;
    distance = GetPreference<float>(kChapter, L"distance", float(distance));
    angle = GetPreference<float>(kChapter, L"angle", angle);
    // A stored value other than 1 becomes 0 (a 7 reads as 0), so the radio exchange gets an index
    // it has a button for.
    mode = GetPreference<int32_t>(kChapter, L"mode", mode) == 1 ? 1 : 0;
    reduceVerticalSurfaces = GetPreference<bool>(kChapter, L"reduce_vertical_surfaces", false) ? 1 : 0;
}

BOOL CDlgToolingPreprocessor::OnInitDialog()
{
    CDialogCorvan::OnInitDialog();
    if (CWnd* unit = GetDlgItem(IDC_UNIT))
        unit->SetWindowText(MUserUnit::GetInstance().GetAbbreviation());
    // Runs after the base call, whose first data exchange has checked the radio button that is
    // read here.
    OnModeChanged();
    return TRUE;
}

void CDlgToolingPreprocessor::DoDataExchange(CDataExchange* dx)
{
    CDialogCorvan::DoDataExchange(dx);
    // A negative distance or an angle beyond 90 degrees would straighten nothing or
    // everything: refused where it was typed.
    DDX_Text(dx, IDC_DISTANCE, distance);
    // Each check directly follows its edit's exchange, because a failed check puts the focus on
    // the control exchanged last.
    DDV_MinMaxDouble(dx, distance, 0, 1000);
    DDX_Text(dx, IDC_ANGLE, angle);
    DDV_MinMaxFloat(dx, angle, 0, 90);
    DDX_Radio(dx, IDC_MODE_MARKED, mode);
    DDX_Check(dx, IDC_REDUCE, reduceVerticalSurfaces);
}

void CDlgToolingPreprocessor::OnModeChanged()
{
    const bool byAngle = IsDlgButtonChecked(IDC_MODE_ANGLE) == BST_CHECKED || (!m_hWnd && mode == 1);
    if (CWnd* edit = GetDlgItem(IDC_ANGLE))
        edit->EnableWindow(byAngle);
}

void CDlgToolingPreprocessor::OnOK()
{
    // A failed range check makes this false: the dialog stays open and nothing is stored.
    if (!UpdateData(TRUE))
        return;
    if (CorvanCore::IPreferences* preferences = CorvanCore::IPreferences::GetInstance()) {
        preferences->SetValue(kChapter, L"distance", float(distance));
        preferences->SetValue(kChapter, L"angle", angle);
        preferences->SetValue(kChapter, L"mode", int32_t(mode));
        preferences->SetValue(kChapter, L"reduce_vertical_surfaces", reduceVerticalSurfaces != 0);
    }
    CDialogCorvan::OnOK();
}
