/*
 * Collects the hollowing values in a modal dialog, turns them into the operation's parameter block
 * and runs the undoable operation. The members hold lengths in the user unit; the estimate takes
 * them in millimetres, and MakeHollowParameters rounds detail and tolerance to internal units. A
 * full check goes through Validate, which reads the controls with DoDataExchange and puts the
 * earlier values back on failure, while typing takes a lighter path through EstimateTyped that
 * shows no messages. Both paths write the same members, so m_busy keeps the notifications caused
 * by the dialog's own writes from starting a second exchange. RunHollowDialog and RunHollow are
 * separate steps: the caller carries the values from one to the other and supplies the wall in
 * internal units.
 */
#include "tools/modification/mesh/HollowDialog.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cwchar>
#include <string>
#include <memory>
#include <utility>

#include "common/MInternalUnits.h"
#include "common/MUserUnit.h"
#include "model/operations/manager/OperationManager.h"
#include "model/scene/parts/Part.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/Format.h"
#include "platform/win/controls/CommCtrl.h"
#include "platform/win/window/Input.h"
#include "tools/modification/ToolSupport.h"
#include "ui/preferences/elements/PreferenceLookup.h"
#include "ui/tooldialogs/DialogHelpers.h"

namespace {

// These edits are checked when they lose the focus and have their whole text selected when they
// gain it.
const UINT kHollowEdits[] = {CDlgHollowPart::kWall, CDlgHollowPart::kDetail, CDlgHollowPart::kTolerance,
                             CDlgHollowPart::kAngle, CDlgHollowPart::kIterations};

bool IsHollowEdit(UINT id)
{
    return std::find(std::begin(kHollowEdits), std::end(kHollowEdits), id) != std::end(kHollowEdits);
}

// The least length the dialog takes: a thousandth of a millimetre, or a ten-thousandth of
// an inch.
float LeastHollowLength()
{
    return MUserUnit::GetInstance().GetUnit() == MUserUnit::UNIT_INCH ? 0.0001f : 0.001f;
}

// The largest internal coordinate in the user unit.
float LargestHollowLength()
{
    // This is the upper limit of the range check, so that an accepted length still fits a 32-bit
    // coordinate. The narrowing to float can round slightly upwards, which is why HollowInternal
    // clamps as well.
    const double perUnit = StdBase::MInternalUnits::GetUserUnits();
    return perUnit > 0 ? float(double(INT32_MAX) / perUnit) : float(INT32_MAX);
}

// Half away from zero, clamped to the 32-bit range.
int32_t HollowInternal(double userLength)
{
    // Rounding matters because the lengths arrive as floats: at 1000 internal units per user unit,
    // 0.05f gives about 50.0000007 and becomes 50.
    const double v = std::round(userLength * StdBase::MInternalUnits::GetUserUnits());
    // A NaN would pass through the clamp unchanged, and converting it to an integer is undefined,
    // so it is turned into 0 first.
    if (!std::isfinite(v))
        return 0;
    return int32_t(std::clamp(v, double(INT32_MIN), double(INT32_MAX)));
}

std::wstring HollowText(UINT id)
{
    CString text;
    text.LoadString(id);
    return std::wstring(static_cast<const wchar_t*>(text));
}

} // namespace

BEGIN_MESSAGE_MAP(CDlgHollowPart, CDialogCorvan)
    ON_WM_HSCROLL()
END_MESSAGE_MAP()

CDlgHollowPart::CDlgHollowPart(const std::vector<CorvanCore::Part*>& parts, CWnd* parent)
    : CDialogCorvan(kTemplate, parent), DialogWithLog(this), m_reference(ChooseHollowReference(parts))
{
}

CDlgHollowPart::~CDlgHollowPart() = default;

// A length whose preference is not found keeps the value the member already has, while the other
// settings name their fallback here. Direction and algorithm are forced to 0 or 1, as they select
// a radio button and a list entry: a stored 7 gives direction 0 but algorithm 1.
void CDlgHollowPart::LoadSettings()
{
    if (auto* v = PreferenceDual<float>(kChapter, L"wall_thickness"))
        wallThickness = v->GetCurrent();
    if (auto* v = PreferenceDual<float>(kChapter, L"detail_size"))
        detailSize = v->GetCurrent();
    if (auto* v = PreferenceDual<float>(kChapter, L"tolerance"))
        tolerance = v->GetCurrent();
    direction = PreferenceValue<int32_t>(kChapter, L"direction", 0) == 1 ? 1 : 0;
    reduceCore = PreferenceValue<bool>(kChapter, L"reduce_triangles_of_core", false) ? 1 : 0;
    angle = PreferenceValue<float>(kChapter, L"angle", 5.0f);
    iterations = PreferenceValue<int32_t>(kChapter, L"iterations", 3);
    keepCoreOnly = PreferenceValue<bool>(kChapter, L"keep_core_only", false) ? 1 : 0;
    algorithm = PreferenceValue<int32_t>(kChapter, L"hollow_algo", 1) == 0 ? 0 : 1;
    smoothCore = PreferenceValue<bool>(kChapter, L"smooth_core", false) ? 1 : 0;
}

// OnOK calls this once the values have passed Validate. The smoothing is not among the stored
// values; OnInitDialog starts it at one half each time.
void CDlgHollowPart::SaveSettings()
{
    if (auto* v = PreferenceDual<float>(kChapter, L"wall_thickness"))
        v->GetCurrent() = wallThickness;
    if (auto* v = PreferenceDual<float>(kChapter, L"detail_size"))
        v->GetCurrent() = detailSize;
    if (auto* v = PreferenceDual<float>(kChapter, L"tolerance"))
        v->GetCurrent() = tolerance;
    SetPreferenceValue<int32_t>(kChapter, L"direction", direction);
    SetPreferenceValue<bool>(kChapter, L"reduce_triangles_of_core", reduceCore != 0);
    SetPreferenceValue<float>(kChapter, L"angle", angle);
    SetPreferenceValue<int32_t>(kChapter, L"iterations", iterations);
    SetPreferenceValue<bool>(kChapter, L"keep_core_only", keepCoreOnly != 0);
    SetPreferenceValue<int32_t>(kChapter, L"hollow_algo", algorithm);
    SetPreferenceValue<bool>(kChapter, L"smooth_core", smoothCore != 0);
}

BOOL CDlgHollowPart::OnInitDialog()
{
    CDialogCorvan::OnInitDialog();
    // Filling the edits is no typing.
    m_busy = true;
    LoadSettings();
    // The wall offered leaves a hollow in the part the estimate is for (a 2 mm wall would
    // fill a 3 mm part).
    if (m_reference.index >= 0) {
        // For a thinnest side of 3 mm, a 2 mm wall fails the test (4 is not less than 3) and
        // becomes 0.75 mm. The exact comparison is enough because a fitting wall comes back
        // unchanged, and it spares that wall a conversion to millimetres and back. The lower bound
        // keeps a very thin part from getting a wall that the range check would refuse.
        const MUserUnit& unit = MUserUnit::GetInstance();
        const double wall = unit.ConvertFromUIToMm(wallThickness);
        if (const double fitting = WallLeavingAHollow(wall, m_reference.extents); fitting != wall)
            wallThickness = std::max(LeastHollowLength(), float(unit.ConvertFromMmToUI(fitting)));
    }
    // The list is filled before UpdateData(FALSE), since DDX_CBIndex can only select an entry that
    // exists. The position in the list is the algorithm's value.
    for (UINT text : kAlgorithmTexts)
        ::SendMessageW(::GetDlgItem(m_hWnd, int(kAlgorithm)), CB_ADDSTRING, 0,
                       LPARAM(HollowText(text).c_str()));
    for (UINT id : kUnitLabels)
        SetDlgItemText(int(id), MUserUnit::GetInstance().GetAbbreviation());
    // Setting the position by message sends no WM_HSCROLL, so the member and the percent text are
    // set by hand to match it.
    HWND slider = ::GetDlgItem(m_hWnd, int(kSlider));
    ::SendMessageW(slider, TBM_SETRANGE, TRUE, MAKELPARAM(0, 100));
    ::SendMessageW(slider, TBM_SETPOS, TRUE, 50);
    smoothing = 0.5f;
    SetDlgItemText(int(kPercent), L"50%");
    UpdateData(FALSE);
    m_busy = false;
    // This and the enabling come after the transfer, because UpdateEnabling reads the buttons and
    // not the members.
    UpdateEstimate(false);
    UpdateEnabling();
    return TRUE;
}

// The edits show rounded text, and the next check reads that text back. With three decimals, a
// stored 0.0512 is shown as 0.051 and is 0.051 from then on.
void CDlgHollowPart::WriteEdits()
{
    const int decimals = ModificationTools::LengthDecimals();
    SetDlgItemText(int(kWall), hvn::win::FormatW(L"%.*f", decimals, double(wallThickness)).c_str());
    SetDlgItemText(int(kDetail), hvn::win::FormatW(L"%.*f", decimals, double(detailSize)).c_str());
    SetDlgItemText(int(kTolerance), hvn::win::FormatW(L"%.*f", decimals, double(tolerance)).c_str());
    SetDlgItemText(int(kAngle), hvn::win::FormatW(L"%g", double(angle)).c_str());
    SetDlgItemText(int(kIterations), hvn::win::FormatW(L"%d", iterations).c_str());
}

// When reading, a failed DDX or DDV call ends the exchange at once, with the earlier edits already
// stored. The edits come before the buttons and the list, so a failure leaves those members as
// they were, and Snapshot needs to hold only the five edit values.
void CDlgHollowPart::DoDataExchange(CDataExchange* dx)
{
    CDialogCorvan::DoDataExchange(dx);
    if (dx->m_bSaveAndValidate) {
        const float least = LeastHollowLength(), most = LargestHollowLength();
        for (auto [id, value] : {std::pair<UINT, float*>{kWall, &wallThickness}, {kDetail, &detailSize},
                                 {kTolerance, &tolerance}}) {
            DDX_Text(dx, int(id), *value);
            DDV_MinMaxFloat(dx, *value, least, most);
        }
        DDX_Text(dx, int(kAngle), angle);
        DDX_Text(dx, int(kIterations), iterations);
        // A disabled edit cannot be corrected by the user, so its range is not enforced. The state
        // tested is the one before a click on the reduction box, as UpdateEnabling runs after the
        // exchange.
        if (::IsWindowEnabled(::GetDlgItem(m_hWnd, int(kIterations))))
            DDV_MinMaxInt(dx, iterations, 1, 1000);
    } else {
        WriteEdits();
    }
    DDX_Check(dx, int(kReduce), reduceCore);
    DDX_Check(dx, int(kKeepCore), keepCoreOnly);
    DDX_Check(dx, int(kSmoothCore), smoothCore);
    // Gives 0 for the first button of the group, which MakeHollowParameters takes as the first
    // direction.
    DDX_Radio(dx, int(kFirstDirection), direction);
    DDX_CBIndex(dx, int(kAlgorithm), algorithm);
}

void CDlgHollowPart::Put(const Snapshot& s)
{
    wallThickness = s.wall;
    detailSize = s.detail;
    tolerance = s.tolerance;
    angle = s.angle;
    iterations = s.iterations;
}

// A nested call returns true without checking. It arises when the message box of a failed check
// takes the focus from an edit, which would otherwise start another check and another message.
bool CDlgHollowPart::Validate()
{
    if (m_busy)
        return true;
    m_busy = true;
    const Snapshot before = Take();
    const bool ok = UpdateData(TRUE) != FALSE;
    if (!ok) {
        // Writing the old values back also resets the buttons, so a click on the reduction box or
        // a direction is undone when an edit holds a bad value.
        Put(before);
        UpdateData(FALSE);
    }
    m_busy = false;
    UpdateEstimate(!ok);
    UpdateEnabling();
    return ok;
}

// Without an estimate and without `failedText`, the text on show stays as it is.
void CDlgHollowPart::UpdateEstimate(bool failedText)
{
    const MUserUnit& unit = MUserUnit::GetInstance();
    HollowEstimate estimate;
    // The first two conditions come first so that a zero detail size or an empty selection never
    // reaches the calculation.
    const bool ok = detailSize != 0.0f && m_reference.index >= 0 &&
                    EstimateHollowMemory(float(unit.ConvertFromUIToMm(detailSize)), reduceCore != 0,
                                         m_reference.extents, unit.ConvertFromUIToMm(wallThickness),
                                         m_reference.surfaceArea, estimate);
    // The resource string is used as the format and has to take two doubles, the first in units of
    // 1048576 bytes: 52428800 bytes are passed as 50.
    if (ok)
        SetDlgItemText(int(kEstimate), hvn::win::FormatW(HollowText(kEstimateFormat).c_str(),
                                                         estimate.bytes / 1048576.0, estimate.triangles)
                                           .c_str());
    else if (failedText)
        SetDlgItemText(int(kEstimate), HollowText(kNoEstimate).c_str());
}

void CDlgHollowPart::EstimateTyped()
{
    if (m_busy)
        return;
    // Only the two typed lengths are read, without range checks or messages, and every
    // value is as before afterwards.
    const Snapshot before = Take();
    // UpdateEstimate works from the members, so the typed lengths are placed there for a moment.
    // If the wall cannot be read, the detail size is not tried; Put undoes either case.
    const bool read = ReadTypedLength(kWall, wallThickness) && ReadTypedLength(kDetail, detailSize);
    if (read)
        UpdateEstimate(true);
    else
        SetDlgItemText(int(kEstimate), HollowText(kNoEstimate).c_str());
    Put(before);
}

// Leaves `value` alone unless the whole text is a number. "1,5" reads as 1.5, while "2 mm" and
// "1.234,5" are refused because characters remain after the number.
bool CDlgHollowPart::ReadTypedLength(UINT id, float& value) const
{
    wchar_t text[64] = {};
    ::GetWindowTextW(::GetDlgItem(m_hWnd, int(id)), text, 64);
    std::wstring typed = text;
    std::replace(typed.begin(), typed.end(), L',', L'.');
    wchar_t* end = nullptr;
    const double v = std::wcstod(typed.c_str(), &end);
    // Empty text needs its own test: wcstod stops at the terminator there and yields 0, which
    // would pass for a number.
    if (typed.empty() || !end || *end != L'\0' || !std::isfinite(v))
        return false;
    value = float(v);
    return true;
}

// Reads the buttons themselves, so it has to follow any transfer that may set them back.
void CDlgHollowPart::UpdateEnabling()
{
    const bool reduce = IsDlgButtonChecked(int(kReduce)) == BST_CHECKED;
    for (UINT id : {kTolerance, kToleranceLabel, kUnitLabels[2], kIterations, kIterationsLabel, kAngle, kAngleLabel,
                    kAngleUnit})
        EnableDialogControl(*this, id, reduce);
    const bool second = IsDlgButtonChecked(int(kSecondDirection)) == BST_CHECKED;
    ShowDialogControl(*this, kInwardsPicture, !second);
    ShowDialogControl(*this, kOutwardsPicture, second);
}

BOOL CDlgHollowPart::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam), code = HIWORD(wParam);
    if (code == EN_CHANGE && (id == kWall || id == kDetail)) {
        EstimateTyped();
    } else if (code == EN_KILLFOCUS && IsHollowEdit(id)) {
        // Going to Cancel must not bring up a range message first. m_cancelling covers the focus
        // changes while the dialog closes in other ways, such as by Escape.
        const HWND next = ::GetFocus();
        if (!m_cancelling && next != ::GetDlgItem(m_hWnd, IDCANCEL))
            Validate();
    } else if (code == EN_SETFOCUS && IsHollowEdit(id)) {
        ::SendMessageW(::GetDlgItem(m_hWnd, int(id)), EM_SETSEL, 0, -1);
    } else if (code == BN_CLICKED && (id == kReduce || id == kFirstDirection || id == kSecondDirection)) {
        // The reduction enters the estimate and the direction picks the picture, so these clicks
        // need the full exchange.
        Validate();
    } else if (code == CBN_SELCHANGE && id == kAlgorithm) {
        // Reads the list alone, so that choosing an algorithm raises no message about an
        // unfinished edit.
        algorithm = int(::SendMessageW(::GetDlgItem(m_hWnd, int(kAlgorithm)), CB_GETCURSEL, 0, 0));
        UpdateEstimate(false);
    }
    return CDialogCorvan::OnCommand(wParam, lParam);
}

void CDlgHollowPart::OnHScroll(UINT, UINT, CScrollBar*)
{
    // The position is asked of the slider because the one in the message is valid only for some
    // scroll codes. Position 35 gives 0.35 and "35%".
    const int position = int(::SendMessageW(::GetDlgItem(m_hWnd, int(kSlider)), TBM_GETPOS, 0, 0));
    smoothing = float(position) / 100.0f;
    SetDlgItemText(int(kPercent), hvn::win::FormatW(L"%d%%", position).c_str());
}

// The entries are taken from the controls, so the log must be written while the window exists.
void CDlgHollowPart::WriteLog()
{
    LogWriter& log = GetLogWriter(-1);
    log.LogLabeledValue(1, int(kWallLabel), int(kWall));
    log.LogLabeledValue(1, int(kDetailLabel), int(kDetail));
    log.LogTextPair(int(kDirectionLabel), int(kFirstDirection));
    log.LogCheckBox(int(kReduce));
    log.LogLabeledValue(1, int(kToleranceLabel), int(kTolerance));
    log.LogLabeledValue(2, int(kAngleLabel), int(kAngle));
    log.LogLabeledValue(0, int(kIterationsLabel), int(kIterations));
    log.LogCheckBox(int(kKeepCore));
    log.LogCheckBox(int(kSmoothCore));
    if (IsDlgButtonChecked(int(kSmoothCore)) == BST_CHECKED)
        log.Stream() << L"[" << HollowText(kSmoothingLabel) << L"] = " << log.GetControlText(int(kPercent))
                     << L"\n";
    log.LogComboBoxSelection(int(kAlgorithm), int(kAlgorithmLabel));
}

void CDlgHollowPart::OnOK()
{
    // On failure the dialog stays open with the earlier values back in place.
    if (!Validate())
        return;
    SaveSettings();
    // Comes before EndDialog; GetValues fetches the finished text after DoModal, when the controls
    // are gone.
    BuildLogText();
    EndDialog(IDOK);
}

void CDlgHollowPart::OnCancel()
{
    m_cancelling = true;
    CDialogCorvan::OnCancel();
}

DocumentHooks::HollowValues CDlgHollowPart::GetValues()
{
    DocumentHooks::HollowValues v;
    v.wallThickness = wallThickness;
    v.detailSize = detailSize;
    v.direction = direction;
    v.reduceCore = reduceCore != 0;
    v.tolerance = tolerance;
    v.angle = angle;
    v.iterations = iterations;
    v.keepCoreOnly = keepCoreOnly != 0;
    v.algorithm = algorithm;
    v.smoothCore = smoothCore != 0;
    v.smoothing = smoothing;
    v.logText = GetLogText(-1);
    return v;
}

// The wall comes from the argument, already in internal units, and `values.wallThickness` is not
// read. Detail and tolerance are converted here.
HollowParameters MakeHollowParameters(const DocumentHooks::HollowValues& values, int32_t wallThickness)
{
    HollowParameters p;
    p.algorithm = values.algorithm;
    p.firstDirection = values.direction == 0;
    p.keepCoreOnly = values.keepCoreOnly;
    p.wallThickness = wallThickness;
    p.detailSize = HollowInternal(values.detailSize);
    p.reduceTrianglesOfCore = values.reduceCore ? 1 : 0;
    p.tolerance = HollowInternal(values.tolerance);
    p.angle = values.angle;
    p.iterations = values.iterations;
    p.smoothCore = values.smoothCore ? 1 : 0;
    p.smoothing = values.smoothing;
    return p;
}

// `values` is written only on OK, so a cancelled dialog leaves the caller's values untouched.
bool RunHollowDialog(DocumentHooks::HollowValues& values)
{
    CDlgHollowPart dialog(ModificationTools::SelectedParts(), AfxGetMainWnd());
    if (dialog.DoModal() != IDOK)
        return false;
    values = dialog.GetValues();
    return true;
}

bool RunHollow(const std::vector<CorvanCore::Part*>& parts, const DocumentHooks::HollowValues& values,
               int32_t wallThickness)
{
    auto operation = std::make_unique<OperationHollow>();
    operation->GetParameters() = MakeHollowParameters(values, wallThickness);
    for (CorvanCore::Part* part : parts)
        operation->AddPart(part);
    // The parameters and parts are set through the concrete type first; after this move
    // `operation` is empty.
    std::unique_ptr<CorvanCore::IOperation> owned = std::move(operation);
    return ExecuteOperation(owned);
}
