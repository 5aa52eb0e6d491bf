/*
 * Runs modal dialogs that show numbers kept in their own members and write them back on OK. The
 * shared base works from a list of fields, each pointing at a double of the derived dialog:
 * opening fills one edit per field, and OK reads all the edits into temporaries, stores them, then
 * lets the derived class refuse through Accept, which puts the old values back. Members hold
 * millimetres, and the user's unit exists only in the edits. Two dialogs at the end stand apart
 * from this base: a feature chooser and a one-value prompt.
 */
#include "tooling/design/dialogs/PartingPlaneDialogs.h"

#include <cmath>

#include "common/MInternalUnits.h"
#include "common/MUserUnit.h"
#include "platform/mfc/CString.h"
#include "ui/mainframe/tooling/ToolingPageHelpers.h"

namespace ToolingDesign {

namespace {

// Internal units per millimetre: SetValues divides by it to get the millimetres the edits work
// with.
double PlaneDialogUnits() { return StdBase::MInternalUnits::Get(); }

// The unsigned number in the edit; false for text that is not one.
bool ReadPlaneNumber(CWnd& dialog, int id, int32_t& number)
{
    // The number is left untouched on failure. Blanks at both ends are trimmed first, so " 12 "
    // reads as 12.
    CString text;
    dialog.GetDlgItemText(id, text);
    text.Trim();
    if (text.IsEmpty())
        return false;
    wchar_t* end = nullptr;
    // wcstoul stops at the first character that is no digit, so "12a" leaves end on the a and is
    // refused. It also accepts a minus sign and wraps the result round, hence the separate test
    // for a leading one. Too many digits give ULONG_MAX, which the upper limit catches, and that
    // limit keeps the cast to int32_t exact.
    const unsigned long value = std::wcstoul(static_cast<const wchar_t*>(text), &end, 10);
    if (!end || *end != L'\0' || value > 0x7fffffffUL || text[0] == L'-')
        return false;
    number = int32_t(value);
    return true;
}

bool Checked(CWnd& dialog, int id) { return dialog.IsDlgButtonChecked(id) == BST_CHECKED; }

void EnablePlaneItem(CWnd& dialog, int id, bool enable)
{
    // An id the dialog's template does not have is passed over, so callers need not check which
    // controls exist.
    if (CWnd* control = dialog.GetDlgItem(id))
        control->EnableWindow(enable);
}

} // namespace

BEGIN_MESSAGE_MAP(CPlaneValuesDialog, CDialog)
ON_BN_CLICKED(CPlaneValuesDialog::IDC_RANGE, OnRangeSwitch)
END_MESSAGE_MAP()

CPlaneValuesDialog::CPlaneValuesDialog(UINT idd, std::vector<Field> fields, Range range, CWnd* parent)
    : CDialog(idd, parent), m_fields(std::move(fields)), m_range(range)
{
}

BOOL CPlaneValuesDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetDlgItemText(IDC_UNIT, MUserUnit::GetInstance().GetAbbreviation());
    // The edits are rebuilt at each opening, so m_edits matches the controls of the present window
    // and not those of an earlier one.
    m_edits.clear();
    for (const Field& field : m_fields) {
        auto edit = std::make_unique<MEdit>(MEdit::eDecimal | MEdit::eSigned);
        edit->SetAddTrailingZeroes(true);
        edit->SetFailOnIncorrectNumber(true);
        if (edit->SubclassDlgItem(field.id, this)) {
            // Lengths are converted for display only; the member behind the field stays in
            // millimetres until OK.
            const double shown = field.length ? MUserUnit::GetInstance().ConvertFromMmToUI(*field.value) : *field.value;
            edit->SetValue(shown, field.decimals);
        }
        // Pushed even when the control could not be subclassed, so that m_edits[i] belongs to
        // m_fields[i] throughout. Such an edit has no window handle, which OnOK tests before using
        // it.
        m_edits.push_back(std::move(edit));
    }
    if (m_range != Range::None) {
        SetDlgItemInt(IDC_FIRST, UINT(first), FALSE);
        SetDlgItemInt(IDC_LAST, UINT(last), FALSE);
        if (m_range == Range::Switched) {
            CheckDlgButton(IDC_RANGE, BST_UNCHECKED);
            // Checking a button from code sends no click, so the handler is called by hand to put
            // the current plane into both numbers and grey them.
            OnRangeSwitch();
        }
    }
    if (unavailable) {
        CString reason;
        reason.LoadString(unavailable);
        SetDlgItemText(IDC_REASON, reason);
        EnablePlaneItem(*this, IDOK, false);
    }
    return TRUE;
}

// Off: the current plane alone, both numbers its own; on: from the current plane to the
// given last one.
void CPlaneValuesDialog::OnRangeSwitch()
{
    const bool range = Checked(*this, IDC_RANGE);
    // Both edits are rewritten at each click, so numbers typed before are lost. With current 3 and
    // last 8, off shows 3 and 3, on shows 3 and 8. OnOK reads the greyed edits as well, which is
    // how the off state yields a range of one plane.
    SetDlgItemInt(IDC_FIRST, UINT(current), FALSE);
    if (!range)
        SetDlgItemInt(IDC_LAST, UINT(current), FALSE);
    else
        SetDlgItemInt(IDC_LAST, UINT(last), FALSE);
    EnablePlaneItem(*this, IDC_FIRST, range);
    EnablePlaneItem(*this, IDC_LAST, range);
}

void CPlaneValuesDialog::OnOK()
{
    // Repeats the greying of the button for an OK command that arrives by another way.
    if (unavailable)
        return;
    std::vector<double> read(m_fields.size());
    for (size_t i = 0; i < m_fields.size(); ++i) {
        double value = 0;
        // A field whose control is missing counts as unreadable, so the dialog cannot close with a
        // value nobody saw. The first bad field gets the message and the focus, and the loop ends
        // there.
        if (!m_edits[i]->m_hWnd || !m_edits[i]->GetValue(value) || !std::isfinite(value)) {
            AfxMessageBox(kBadNumber, MB_OK | MB_ICONEXCLAMATION);
            if (m_edits[i]->m_hWnd)
                m_edits[i]->SetFocus();
            return;
        }
        read[i] = m_fields[i].length ? MUserUnit::GetInstance().ConvertFromUIToMm(value) : value;
    }
    // These start from the present numbers, so a dialog without a range stores back what it had.
    int32_t from = first, to = last;
    if (m_range != Range::None) {
        // Each edit is paired with the variable it fills, so both share one error path and the
        // focus lands on the edit that failed.
        for (auto [id, number] : {std::pair{int(IDC_FIRST), &from}, std::pair{int(IDC_LAST), &to}})
            if (!ReadPlaneNumber(*this, id, *number)) {
                AfxMessageBox(kBadPlaneNumber, MB_OK | MB_ICONEXCLAMATION);
                if (CWnd* edit = GetDlgItem(id))
                    edit->SetFocus();
                return;
            }
    }
    // Taken only once every value reads, so that a refused one changes nothing.
    std::vector<double> before(m_fields.size());
    for (size_t i = 0; i < m_fields.size(); ++i) {
        // The old value is kept because Accept runs with the new ones already in the members,
        // where the overrides test them directly.
        before[i] = *m_fields[i].value;
        *m_fields[i].value = read[i];
    }
    const int32_t firstBefore = first, lastBefore = last;
    first = from;
    last = to;
    if (!Accept()) {
        for (size_t i = 0; i < m_fields.size(); ++i)
            *m_fields[i].value = before[i];
        first = firstBefore;
        last = lastBefore;
        return;
    }
    CDialog::OnOK();
}

CPlaneDistanceAngleDialog::CPlaneDistanceAngleDialog(UINT idd, int distanceId, int angleId, LONG angleDecimals,
                                                     Range range, CWnd* parent)
    : CPlaneValuesDialog(idd, {}, range, parent)
{
    // The fields are set in the body, once the base is built. Only the distance is marked as a
    // length, so the angle is shown and read without unit conversion.
    m_fields = {{distanceId, &distance, 4, true}, {angleId, &angle, angleDecimals, false}};
}

CDlgMouldPartingPlanesDistance::CDlgMouldPartingPlanesDistance(CWnd* parent)
    : CPlaneDistanceAngleDialog(IDD, IDC_DISTANCE, IDC_ANGLE, 4, Range::None, parent)
{
}

CDlgMouldPartingPlanesProperties::CDlgMouldPartingPlanesProperties(CWnd* parent)
    : CPlaneDistanceAngleDialog(IDD, IDC_DISTANCE, IDC_ANGLE, 4, Range::None, parent)
{
}

CDlgMouldPartingPlanesRangedFilter::CDlgMouldPartingPlanesRangedFilter(CWnd* parent)
    : CPlaneDistanceAngleDialog(IDD, IDC_DISTANCE, IDC_ANGLE, 2, Range::Switched, parent)
{
}

CDlgMouldPartingPlanesRangedExtremes::CDlgMouldPartingPlanesRangedExtremes(CWnd* parent)
    : CPlaneDistanceAngleDialog(IDD, IDC_DISTANCE, IDC_ANGLE, 2, Range::Switched, parent)
{
}

CDlgMouldPartingPlanesRangedFill::CDlgMouldPartingPlanesRangedFill(CWnd* parent)
    : CPlaneValuesDialog(IDD, {}, Range::Always, parent)
{
}

// The address of length is handed to the base before length itself is initialised. That is allowed
// because the constructor stores the pointer without reading through it, and the first read comes
// in OnInitDialog.
CDlgMouldPartingPlanesRefineDistance::CDlgMouldPartingPlanesRefineDistance(CWnd* parent)
    : CPlaneValuesDialog(IDD, {{IDC_LENGTH, &length, 4, true}}, Range::None, parent)
{
}

bool CDlgMouldPartingPlanesRefineDistance::Accept()
{
    // Zero is refused as well as negative lengths. The base then restores the former length and
    // the dialog stays open.
    if (length > 0)
        return true;
    AfxMessageBox(kNotPositive, MB_OK | MB_ICONEXCLAMATION);
    return false;
}

BEGIN_MESSAGE_MAP(CDlgMouldPartingPlanesOffsetCut, CPlaneValuesDialog)
ON_BN_CLICKED(CDlgMouldPartingPlanesOffsetCut::IDC_ROUNDING, OnRounding)
END_MESSAGE_MAP()

CDlgMouldPartingPlanesOffsetCut::CDlgMouldPartingPlanesOffsetCut(CWnd* parent)
    : CPlaneValuesDialog(IDD, {{IDC_DISTANCE, &distance, 4, true}, {IDC_RADIUS, &radius, 4, true}}, Range::None, parent)
{
}

BOOL CDlgMouldPartingPlanesOffsetCut::OnInitDialog()
{
    // The base comes first because it creates and fills the radius edit that OnRounding then
    // enables or greys.
    CPlaneValuesDialog::OnInitDialog();
    SetDlgItemText(IDC_RADIUS_UNIT, MUserUnit::GetInstance().GetAbbreviation());
    CheckDlgButton(IDC_ROUNDING, rounding ? BST_CHECKED : BST_UNCHECKED);
    OnRounding();
    return TRUE;
}

// Greying does not exempt the radius: OnOK still reads it, so it must hold a number even with
// rounding off.
void CDlgMouldPartingPlanesOffsetCut::OnRounding() { EnablePlaneItem(*this, IDC_RADIUS, Checked(*this, IDC_ROUNDING)); }

bool CDlgMouldPartingPlanesOffsetCut::Accept()
{
    // The tick is no field of the base, so it is fetched here, after the numbers have been read.
    rounding = Checked(*this, IDC_ROUNDING);
    return true;
}

CDlgSmoothingPartingLineOptions::CDlgSmoothingPartingLineOptions(CWnd* parent)
    : CPlaneValuesDialog(IDD, {{IDC_STRENGTH, &strength, 4, false}}, Range::None, parent)
{
}

BEGIN_MESSAGE_MAP(CDlgMouldPartingPlanesBubble, CPlaneValuesDialog)
ON_EN_CHANGE(CDlgMouldPartingPlanesBubble::IDC_BAND_WIDTH, OnBandWidthChange)
ON_BN_CLICKED(CDlgMouldPartingPlanesBubble::IDC_FREEFORM, UpdateEnabling)
ON_BN_CLICKED(CDlgMouldPartingPlanesBubble::IDC_OFFSET_FILL, UpdateEnabling)
ON_BN_CLICKED(CDlgMouldPartingPlanesBubble::IDC_ROUNDING, UpdateEnabling)
END_MESSAGE_MAP()

CDlgMouldPartingPlanesBubble::CDlgMouldPartingPlanesBubble(CWnd* parent)
    : CPlaneValuesDialog(IDD,
                         {{IDC_BAND_WIDTH, &bandWidth, 4, true},
                          {IDC_BAND_EXTRA, &bandExtra, 4, true},
                          {IDC_GRID_X, &gridStepX, 4, true},
                          {IDC_GRID_Y, &gridStepY, 4, true},
                          {IDC_BAND_GRID_X, &bandGridStepX, 4, true},
                          {IDC_BAND_GRID_Y, &bandGridStepY, 4, true},
                          {IDC_RADIUS, &bandRadius, 4, true}},
                         Range::None, parent)
{
}

void CDlgMouldPartingPlanesBubble::SetValues(const MtlBubbleParameters& p)
{
    // The whole block is kept so that GetValues can return the members this dialog does not show
    // unchanged.
    m_given = p;
    const double u = PlaneDialogUnits();
    bandWidth = p.bandWidth / u;
    bandExtra = p.bandExtra / u;
    gridStepX = p.gridStepX / u;
    gridStepY = p.gridStepY / u;
    bandGridStepX = p.bandGridStepX / u;
    bandGridStepY = p.bandGridStepY / u;
    bandRadius = p.bandRadius / u;
    // A mode other than 0 becomes 1, since the two radio buttons can express just these two.
    bandFillMode = p.bandFillMode == 0 ? 0 : 1;
    bandRounding = p.bandRounding != 0;
    separateParts = p.separateParts != 0;
}

MtlBubbleParameters CDlgMouldPartingPlanesBubble::GetValues() const
{
    // Starts from the block given to SetValues and overwrites what the dialog edits, so the
    // remaining members survive the round trip.
    MtlBubbleParameters p = m_given;
    using ToolingPages::LengthToInternal;
    p.bandWidth = LengthToInternal(bandWidth);
    p.bandExtra = LengthToInternal(bandExtra);
    p.gridStepX = LengthToInternal(gridStepX);
    p.gridStepY = LengthToInternal(gridStepY);
    p.bandGridStepX = LengthToInternal(bandGridStepX);
    p.bandGridStepY = LengthToInternal(bandGridStepY);
    p.bandRadius = LengthToInternal(bandRadius);
    p.bandFillMode = bandFillMode;
    p.bandRounding = bandRounding ? 1 : 0;
    p.separateParts = separateParts ? 1 : 0;
    return p;
}

BOOL CDlgMouldPartingPlanesBubble::OnInitDialog()
{
    // Filling the band width edit here can already raise its change message, before that edit is
    // in m_edits. UpdateEnabling returns early then, and the call at the end does the work once
    // the buttons are set too.
    CPlaneValuesDialog::OnInitDialog();
    CheckRadioButton(IDC_FREEFORM, IDC_OFFSET_FILL, bandFillMode == 0 ? IDC_FREEFORM : IDC_OFFSET_FILL);
    CheckDlgButton(IDC_ROUNDING, bandRounding ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_SEPARATE, separateParts ? BST_CHECKED : BST_UNCHECKED);
    UpdateEnabling();
    return TRUE;
}

void CDlgMouldPartingPlanesBubble::OnBandWidthChange() { UpdateEnabling(); }

void CDlgMouldPartingPlanesBubble::UpdateEnabling()
{
    // Element 0 is the band width because it is the first field in the constructor's list;
    // reordering that list would break this method.
    if (m_edits.empty() || !m_edits[0]->m_hWnd)
        return;
    CString text;
    GetDlgItemText(IDC_BAND_WIDTH, text);
    text.Trim();
    double width = 0;
    // Nothing changes while the band width is being typed anew.
    if (text.IsEmpty() || !m_edits[0]->GetValue(width))
        return;
    // A width of 0 means no band and greys all the band controls. With a width of 2 and the offset
    // fill chosen, the band grid steps stay greyed while the extra and the choices are enabled.
    // The main grid steps are never touched here.
    const bool band = width != 0;
    const bool freeform = Checked(*this, IDC_FREEFORM);
    EnablePlaneItem(*this, IDC_BAND_GRID_X, band && freeform);
    EnablePlaneItem(*this, IDC_BAND_GRID_Y, band && freeform);
    EnablePlaneItem(*this, IDC_RADIUS, band && Checked(*this, IDC_ROUNDING));
    for (int id : {IDC_BAND_EXTRA, IDC_FREEFORM, IDC_OFFSET_FILL, IDC_ROUNDING, IDC_SEPARATE})
        EnablePlaneItem(*this, id, band);
}

bool CDlgMouldPartingPlanesBubble::Accept()
{
    // The steps are tested before the buttons are read, so a refusal leaves the mode and both
    // ticks as they were, matching the base's restoring of the numbers.
    if (gridStepX <= 0 || gridStepY <= 0) {
        AfxMessageBox(kBadGridStep, MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    bandFillMode = Checked(*this, IDC_FREEFORM) ? 0 : 1;
    bandRounding = Checked(*this, IDC_ROUNDING);
    separateParts = Checked(*this, IDC_SEPARATE);
    return true;
}

template <class T>
CDlgValuePrompt<T>::CDlgValuePrompt(UINT prompt, T value, CWnd* parent)
    : CDialog(IDD, parent), value(value), m_prompt(prompt)
{
}

CDlgMouldPartingFeature::CDlgMouldPartingFeature(std::vector<int32_t> choices, CWnd* parent)
    : CDialog(IDD, parent), m_choices(std::move(choices))
{
}

BOOL CDlgMouldPartingFeature::OnInitDialog()
{
    CDialog::OnInitDialog();
    CWnd* combo = GetDlgItem(IDC_FEATURE);
    // Falls back to the first entry when chosen is not among the choices.
    int selected = 0;
    for (size_t i = 0; combo && i < m_choices.size(); ++i) {
        CString text;
        if (m_choices[i] < 0) {
            text.LoadString(kChosenByTheProgram);
        } else {
            CString format;
            format.LoadString(kFeatureNumber);
            // Features count from 0 inside and from 1 on screen: choice 0 is shown as number 1.
            text.Format(format, int(m_choices[i] + 1));
        }
        // Entries go in by the order of m_choices and OnOK maps the selected position back to it,
        // so the combo must not sort its items.
        combo->SendMessage(CB_ADDSTRING, 0, LPARAM(static_cast<const wchar_t*>(text)));
        if (m_choices[i] == chosen)
            selected = int(i);
    }
    if (combo)
        combo->SendMessage(CB_SETCURSEL, WPARAM(selected), 0);
    if (CWnd* ok = GetDlgItem(IDOK))
        ok->EnableWindow(!m_choices.empty());
    return TRUE;
}

void CDlgMouldPartingFeature::OnOK()
{
    CWnd* combo = GetDlgItem(IDC_FEATURE);
    const LRESULT at = combo ? combo->SendMessage(CB_GETCURSEL, 0, 0) : CB_ERR;
    // Without a selection, as with an empty list, the dialog stays open and chosen keeps its
    // value.
    if (at == CB_ERR || size_t(at) >= m_choices.size())
        return;
    chosen = m_choices[size_t(at)];
    CDialog::OnOK();
}

template <class T>
BOOL CDlgValuePrompt<T>::OnInitDialog()
{
    CDialog::OnInitDialog();
    CString title;
    title.LoadString(m_prompt);
    SetWindowText(title);
    SetDlgItemText(IDC_LABEL, title);
    CString text;
    // Formatting and the wcstod in OnOK follow the same C locale, so the decimal sign written here
    // is the one read back.
    text.Format(L"%g", double(value));
    SetDlgItemText(IDC_VALUE, text);
    return TRUE;
}

template <class T>
void CDlgValuePrompt<T>::OnOK()
{
    CString text;
    GetDlgItemText(IDC_VALUE, text);
    text.Trim();
    wchar_t* end = nullptr;
    const double read = std::wcstod(static_cast<const wchar_t*>(text), &end);
    // The whole text must be a number: "12mm" stops at the first m and is refused. The limit
    // depends on T: 1e39 passes for double but not for float, where the cast would be out of
    // range.
    if (text.IsEmpty() || !end || *end != L'\0' || !std::isfinite(read) ||
        std::fabs(read) > double(std::numeric_limits<T>::max())) {
        AfxMessageBox(CPlaneValuesDialog::kBadNumber, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    value = T(read);
    CDialog::OnOK();
}

// The member definitions are in this source file, so these two instantiations are the ones other
// files can link to. Another T needs its own line here and in the header.
template class CDlgValuePrompt<double>;
template class CDlgValuePrompt<float>;

} // namespace ToolingDesign
