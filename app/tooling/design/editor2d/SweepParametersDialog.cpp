/*
 * A modal dialog edits a sweep's parameters, held in values in internal units and shown in
 * millimetres. OnInitDialog fills the edits and check boxes from values, and OnOK reads them into
 * a copy, has ValidateSweep check it and only then stores it. The caller sets values beforehand
 * and takes them back after IDOK.
 */
#include "tooling/design/editor2d/SweepParametersDialog.h"

#include "common/MInternalUnits.h"
#include "platform/mfc/CString.h"

namespace ToolingEditor2D {

namespace {

constexpr LONG kSweepDecimals = 4;
constexpr UINT kSweepNotANumber = 455;
constexpr UINT kSweepWarningCaption = 34476;
// The order must be that of SweepFields, since edits and fields are paired by index. OnOK also
// relies on the rounding pair being at 2 and 3.
constexpr int kEditIds[4] = {CDlgMouldSweepParam::IDC_RADIUS, CDlgMouldSweepParam::IDC_TOLERANCE,
                             CDlgMouldSweepParam::IDC_ROUNDING_RADIUS, CDlgMouldSweepParam::IDC_ROUNDING_TOLERANCE};
constexpr int kUnitLabels[4] = {3063, 3067, 3068, 3069};

double SweepUnits() { return StdBase::MInternalUnits::Get(); }

std::array<double*, 4> SweepFields(SweepValues& v)
{
    return {&v.radius, &v.tolerance, &v.roundingRadius, &v.roundingTolerance};
}

} // namespace

BEGIN_MESSAGE_MAP(CDlgMouldSweepParam, CDialogCorvan)
ON_BN_CLICKED(CDlgMouldSweepParam::IDC_ROUNDED, OnRoundedClicked)
ON_BN_CLICKED(CDlgMouldSweepParam::IDC_CLOSED, OnClosedClicked)
END_MESSAGE_MAP()

CDlgMouldSweepParam::CDlgMouldSweepParam(CWnd* parent) : CDialogCorvan(IDD, parent)
{
    // The members a caller does not set.
    values.radius = 1;
    values.tolerance = 0;
    values.roundingRadius = 2;
    values.roundingTolerance = 0;
    values.rounded = true;
    values.closed = false;
    for (MEdit& edit : m_edits)
        edit.SetMode(MEdit::eDecimal);
}

BOOL CDlgMouldSweepParam::OnInitDialog()
{
    CDialogCorvan::OnInitDialog();
    const auto fields = SweepFields(values);
    for (size_t i = 0; i < m_edits.size(); ++i) {
        m_edits[i].SubclassDlgItem(kEditIds[i], this);
        // With 1000 internal units per millimetre, a radius of 2500 shows as 2.5; OnOK multiplies
        // by the same factor.
        m_edits[i].SetValue(*fields[i] / SweepUnits(), kSweepDecimals);
    }
    for (int id : kUnitLabels)
        SetDlgItemText(id, L"mm");
    CheckDlgButton(IDC_ROUNDED, values.rounded ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_CLOSED, values.closed ? BST_CHECKED : BST_UNCHECKED);
    EnableRounding();
    return TRUE;
}

void CDlgMouldSweepParam::EnableRounding()
{
    for (int id : {IDC_ROUNDING_RADIUS, IDC_ROUNDING_TOLERANCE})
        if (CWnd* edit = GetDlgItem(id))
            edit->EnableWindow(values.rounded);
}

void CDlgMouldSweepParam::OnRoundedClicked()
{
    // The flag has to be stored first, because EnableRounding looks at values and not at the check
    // box.
    values.rounded = IsDlgButtonChecked(IDC_ROUNDED) == BST_CHECKED;
    EnableRounding();
}

void CDlgMouldSweepParam::OnClosedClicked() { values.closed = IsDlgButtonChecked(IDC_CLOSED) == BST_CHECKED; }

void CDlgMouldSweepParam::OnOK()
{
    // Working on a copy means a bad number or a refused value leaves the lengths in values
    // unchanged while the dialog stays open.
    SweepValues read = values;
    read.rounded = IsDlgButtonChecked(IDC_ROUNDED) == BST_CHECKED;
    read.closed = IsDlgButtonChecked(IDC_CLOSED) == BST_CHECKED;
    const auto fields = SweepFields(read);
    for (size_t i = 0; i < m_edits.size(); ++i) {
        // The rounding values of a sweep that is not rounded are kept as they were.
        if (i >= 2 && !read.rounded)
            continue;
        double mm = 0;
        if (!m_edits[i].GetValue(mm)) {
            AfxMessageBox(kSweepNotANumber, MB_OK | MB_ICONEXCLAMATION);
            m_edits[i].SetFocus();
            return;
        }
        *fields[i] = mm * SweepUnits();
    }
    // The check runs on internal units, after all the edits have been read; 0 means accepted.
    if (const unsigned message = ValidateSweep(read)) {
        CString caption, text;
        caption.LoadString(kSweepWarningCaption);
        text.LoadString(message);
        ::MessageBoxW(GetSafeHwnd(), text, caption, MB_OK | MB_ICONWARNING);
        return;
    }
    values = read;
    EndDialog(IDOK);
}

} // namespace ToolingEditor2D
