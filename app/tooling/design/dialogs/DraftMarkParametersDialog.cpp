/*
 * Edits a draft's mark range, plane distance tolerance and plane normal angle in three number
 * fields. The values are copied in when the dialog opens and written back only after all three
 * have been read as finite numbers, so a bad entry or Cancel leaves the draft unchanged.
 */
#include "tooling/design/dialogs/DraftMarkParametersDialog.h"

#include <cmath>

#include "common/MInternalUnits.h"
#include "tooling/model/draft/ToolingDraft.h"
#include "ui/mainframe/tooling/ToolingPageHelpers.h"

namespace ToolingDesign {

namespace {
// Decimals, control ids, edits and values share one index: 0 vertical angle, 1 distance, 2 angle.
// A change of order has to be made in all of them.
constexpr LONG kDecimals[3] = {2, 4, 2};
const int kIds[3] = {CDlgMouldDraftMarkParameters::IDC_VERTICAL_ANGLE, CDlgMouldDraftMarkParameters::IDC_DISTANCE,
                     CDlgMouldDraftMarkParameters::IDC_ANGLE};
} // namespace

CDlgMouldDraftMarkParameters::CDlgMouldDraftMarkParameters(MToolingDraft* draft, CWnd* parent)
    : CDialog(IDD, parent), draft(draft)
{
    for (MEdit& edit : m_edits)
        edit.SetMode(MEdit::eDecimal | MEdit::eSigned);
}

BOOL CDlgMouldDraftMarkParameters::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The distance in millimetres, as the unit label says.
    SetDlgItemText(IDC_UNIT, L"mm");
    // Without a draft the fields show 1, 0.1 and 10, and OK then closes without storing anything.
    // The tolerance is kept in internal units, hence the division.
    const float values[3] = {draft ? draft->markRange : 1.f,
                             draft ? float(draft->planeDistanceTolerance / StdBase::MInternalUnits::Get()) : 0.1f,
                             draft ? draft->planeNormalAngle : 10.f};
    for (int i = 0; i < 3; ++i) {
        m_edits[i].SubclassDlgItem(kIds[i], this);
        m_edits[i].SetValue(values[i], kDecimals[i]);
    }
    return TRUE;
}

void CDlgMouldDraftMarkParameters::OnOK()
{
    float values[3] = {};
    for (int i = 0; i < 3; ++i)
        if (!m_edits[i].GetValue(values[i]) || !std::isfinite(values[i])) {
            AfxMessageBox(455, MB_OK | MB_ICONEXCLAMATION);
            m_edits[i].SetFocus();
            return;
        }
    if (draft) {
        // The marker takes the range, and the views show it.
        draft->SetMarkRange(values[0]);
        draft->planeNormalAngle = values[2];
        draft->planeDistanceTolerance = ToolingPages::LengthToInternal(values[1]);
    }
    CDialog::OnOK();
}

} // namespace ToolingDesign
