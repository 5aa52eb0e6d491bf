/*
 * Keeps one offset request in the dialog's fields: the preferences fill them, UpdateData moves
 * them to and from the controls, and OK turns them into an operation run under a progress window.
 * Handlers that switch the tab or the uniform box read the controls first, then call LayOut, which
 * shows what `local` and `uniform` demand. In uniform mode the X distance is copied to Y and Z as
 * it is typed. `m_propagating` is raised around programmatic exchanges so that the X edit's change
 * message is ignored meanwhile. The texture warning at the end is a separate modal question.
 */
#include "tools/modification/mesh/OffsetDialog.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "common/MInternalUnits.h"
#include "common/MUserUnit.h"
#include "common/progress/MProgress.h"
#include "dyndialog/progress/MProgressController.h"
#include "model/operations/manager/OperationManager.h"
#include "model/scene/core/Notifications.h"
#include "model/scene/parts/Part.h"
#include "model/scene/parts/StlMarking.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/Format.h"
#include "tools/modification/ToolSupport.h"
#include "ui/preferences/elements/PreferenceLookup.h"
#include "ui/tooldialogs/DialogHelpers.h"

namespace {

// Indexed like `offset` and kOffset; a changed order would load stored distances into the wrong
// axis.
const wchar_t* const kOffsetTags[3] = {L"offset_x", L"offset_y", L"offset_z"};

// Stops at the first part with a marked triangle. Null parts and parts without marking count as
// unmarked, and an empty selection gives false.
bool AnyMarked(const std::vector<CorvanCore::Part*>& parts)
{
    return std::any_of(parts.begin(), parts.end(), [](CorvanCore::Part* part) {
        return part && part->GetMarking() && part->GetMarking()->CountMarkedTriangles() > 0;
    });
}

} // namespace

// 1374 is kOffset[0]: only the X edit is watched, because Y and Z follow X and not the other way
// round.
BEGIN_MESSAGE_MAP(CDlgOffsetPart, CDialogCorvan)
    ON_NOTIFY(TCN_SELCHANGE, CDlgOffsetPart::kTabs, OnTabChanged)
    ON_BN_CLICKED(CDlgOffsetPart::kUniform, OnUniform)
    ON_EN_CHANGE(1374, OnOffsetXChanged)
END_MESSAGE_MAP()

CDlgOffsetPart::CDlgOffsetPart(CWnd* parent) : CDialogCorvan(kTemplate, parent), DialogWithLog(this) {}

CDlgOffsetPart::~CDlgOffsetPart() = default;

BOOL CDlgOffsetPart::Create(CWnd* parent)
{
    return CDialogCorvan::Create(kTemplate, parent);
}

// The factor is cut to a whole number before multiplying: at 1000.7 internal units per user unit,
// 1.5 becomes 1500, not 1501.
int32_t CDlgOffsetPart::ToInternalUnits(float value)
{
    const double perUnit = std::trunc(StdBase::MInternalUnits::GetUserUnits());
    const double v = std::round(double(value) * perUnit);
    // A NaN would pass through the clamp and make the integer conversion undefined. Infinity also
    // ends as 0 here, not at the limit.
    if (!std::isfinite(v))
        return 0;
    return int32_t(std::clamp(v, double(INT32_MIN), double(INT32_MAX)));
}

// "global" is stored as the opposite of `local`. A distance without a preference entry keeps the
// value its field already has.
void CDlgOffsetPart::LoadSettings()
{
    local = PreferenceValue<bool>(kChapter, L"global", true) ? 0 : 1;
    for (int k = 0; k < 3; ++k)
        if (auto* v = PreferenceDual<float>(kChapter, kOffsetTags[k]))
            offset[k] = v->GetCurrent();
    uniform = PreferenceValue<bool>(kChapter, L"uniform", true) ? 1 : 0;
    direction = PreferenceValue<bool>(kChapter, L"direction_outside", false) ? 1 : 0;
    createThickness = PreferenceValue<bool>(kChapter, L"create_thickness", false) ? 1 : 0;
    // The value picks one of three radio buttons, so a stored 7 becomes 2 and a negative one 0.
    connection = std::clamp(PreferenceValue<int32_t>(kChapter, L"connection", 0), 0, 2);
}

void CDlgOffsetPart::SaveSettings()
{
    SetPreferenceValue<bool>(kChapter, L"global", local == 0);
    for (int k = 0; k < 3; ++k)
        if (auto* v = PreferenceDual<float>(kChapter, kOffsetTags[k]))
            v->GetCurrent() = offset[k];
    SetPreferenceValue<bool>(kChapter, L"uniform", uniform != 0);
    SetPreferenceValue<bool>(kChapter, L"direction_outside", direction == 1);
    SetPreferenceValue<bool>(kChapter, L"create_thickness", createThickness != 0);
    SetPreferenceValue<int32_t>(kChapter, L"connection", connection);
}

// The settings must be loaded before the tab, the controls and the layout are set, since all three
// are driven by the fields.
BOOL CDlgOffsetPart::OnInitDialog()
{
    CDialogCorvan::OnInitDialog();
    for (int k = 0; k < 3; ++k) {
        m_edits[k].SubclassDlgItem(int(kOffset[k]), this);
        m_units[k].SubclassDlgItem(int(kUnits[k]), this);
    }
    ModificationTools::AddModeTabs(*this, m_tabs, kTabs, kTabCaptions);
    LoadSettings();
    m_tabs.SetCurSel(local);
    // Filling the X edit raises its change message; without the flag the handler would overwrite Y
    // and Z in the middle of the exchange.
    m_propagating = true;
    UpdateData(FALSE);
    m_propagating = false;
    LayOut();
    // FALSE tells Windows that the focus is already set; TRUE would move it away from the X edit
    // that LayOut chose.
    return FALSE;
}

// DDX_Radio takes the first button of a group and stores the index: kInside checked gives
// direction 0, the next button 1. Y and Z are exchanged even while hidden, so their values outlast
// a visit to the marked-triangles tab.
void CDlgOffsetPart::DoDataExchange(CDataExchange* dx)
{
    CDialogCorvan::DoDataExchange(dx);
    DDX_Check(dx, int(kCreateThickness), createThickness);
    for (int k = 0; k < 3; ++k)
        DDX(dx, int(kOffset[k]), offset[k], 4);
    DDX_Radio(dx, int(kInside), direction);
    DDX_Radio(dx, int(kConnection[0]), connection);
    DDX_Check(dx, int(kUniform), uniform);
}

// Reads only `local` and `uniform`, so callers bring both up to date first. The X edit is not
// hidden here because it serves as the single distance on the marked-triangles tab, where its axis
// label gives way to kLocalLabel.
void CDlgOffsetPart::LayOut()
{
    const bool global = local == 0;
    ShowDialogControl(*this, kCreateThickness, global);
    EnableDialogControl(*this, kCreateThickness, global);
    ShowDialogControl(*this, kConnectionLabel, !global);
    for (UINT id : kConnection) {
        ShowDialogControl(*this, id, !global);
        EnableDialogControl(*this, id, !global);
    }
    ShowDialogControl(*this, kUniform, global);
    EnableDialogControl(*this, kUniform, global);
    ShowDialogControl(*this, kLocalLabel, !global);
    ShowDialogControl(*this, kAxisLabels[0], global);
    for (int k = 1; k < 3; ++k) {
        ShowDialogControl(*this, kAxisLabels[k], global);
        ShowDialogControl(*this, kUnits[k], global);
        ShowDialogControl(*this, kOffset[k], global);
        // Y and Z stay visible in uniform mode but locked, as they merely mirror X.
        EnableDialogControl(*this, kOffset[k], global && uniform == 0);
    }
    GotoDlgCtrl(GetDlgItem(int(kOffset[0])));
}

// Does nothing on the marked-triangles tab or without the uniform box. The fields take X unrounded
// while the edits show it rounded: 1.23456 appears as 1.2346, or as 1.235 in inches.
void CDlgOffsetPart::PropagateX()
{
    if (local != 0 || uniform == 0)
        return;
    m_propagating = true;
    offset[1] = offset[2] = offset[0];
    const bool inches = MUserUnit::GetInstance().GetUnit() == MUserUnit::UNIT_INCH;
    const std::wstring text = hvn::win::FormatW(inches ? L"%.3f" : L"%.4f", double(offset[0]));
    SetDlgItemText(int(kOffset[1]), text.c_str());
    SetDlgItemText(int(kOffset[2]), text.c_str());
    m_propagating = false;
}

// Parses the edit's text directly, so typing triggers no exchange of the whole page. Text that is
// not yet a number, such as an emptied edit, leaves X, Y and Z at their last good values.
void CDlgOffsetPart::OnOffsetXChanged()
{
    if (m_propagating || local != 0 || uniform == 0)
        return;
    CString text;
    GetDlgItemText(int(kOffset[0]), text);
    double value = 0;
    if (!WideStringToDouble(std::wstring(static_cast<const wchar_t*>(text)), value))
        return;
    offset[0] = float(value);
    PropagateX();
}

// The controls are read first so that `uniform` holds the new tick. After ticking, X replaces Y
// and Z; after unticking, PropagateX returns at once and they keep their values for separate
// editing.
void CDlgOffsetPart::OnUniform()
{
    m_propagating = true;
    UpdateData(TRUE);
    m_propagating = false;
    LayOut();
    PropagateX();
}

void CDlgOffsetPart::OnTabChanged(NMHDR*, LRESULT* result)
{
    m_propagating = true;
    UpdateData(TRUE);
    m_propagating = false;
    // The notification arrives after the selection has moved, so this is the new tab. No selection
    // (-1) counts as whole parts.
    local = m_tabs.GetCurSel() == 1 ? 1 : 0;
    LayOut();
    if (result)
        *result = 0;
}

// Logs just what applies to the current tab: one distance and the connection for marked triangles,
// three distances with the uniform and thickness boxes for whole parts.
void CDlgOffsetPart::WriteLog()
{
    LogWriter& log = GetLogWriter(-1);
    log.LogTabControl(int(kTabs));
    if (local) {
        log.LogLabeledValue(1, int(kLocalLabel), int(kOffset[0]));
        log.LogTextPair(int(kDirectionLabel), int(kInside));
        log.LogTextPair(int(kConnectionLabel), int(kConnection[0]));
        return;
    }
    for (int k = 0; k < 3; ++k)
        log.LogLabeledValue(1, int(kAxisLabels[k]), int(kOffset[k]));
    log.LogCheckBox(int(kUniform));
    log.LogTextPair(int(kDirectionLabel), int(kInside));
    log.LogCheckBox(int(kCreateThickness));
}

// Nothing is saved or run until the input reads correctly and, on the marked-triangles tab, a
// marked triangle exists; otherwise the dialog stays open. Marks are counted afresh because they
// can change while this modeless dialog is up.
void CDlgOffsetPart::OnOK()
{
    const std::vector<CorvanCore::Part*> parts = ModificationTools::SelectedParts();
    hasMarked = AnyMarked(parts);
    m_propagating = true;
    const bool read = UpdateData(TRUE) != FALSE;
    m_propagating = false;
    if (!read)
        return;
    if (local && !hasMarked) {
        AfxMessageBox(kNoMarkedTriangles, MB_OK | MB_ICONWARNING);
        return;
    }
    SaveSettings();
    auto operation = std::make_unique<OperationOffsetPart>();
    OperationOffsetPartParameters& p = operation->GetParameters();
    p.createThickness = createThickness;
    p.offsetX = ToInternalUnits(offset[0]);
    p.directionOutside = direction;
    p.local = local;
    p.connection = connection;
    p.offsetY = ToInternalUnits(offset[1]);
    p.offsetZ = ToInternalUnits(offset[2]);
    p.uniform = uniform;
    p.logText = BuildLogText();
    for (CorvanCore::Part* part : parts)
        operation->AddToUndoScope(part);
    {
        // The inner block closes the progress window before the abort flag is reset and the views
        // are redrawn. The template's number also serves as the id of the title string.
        CString title;
        title.LoadString(kTemplate);
        MProgressController progress(title.GetString(), false, false, true, true, nullptr, false);
        std::unique_ptr<CorvanCore::IOperation> owned = std::move(operation);
        ExecuteOperation(owned);
    }
    // A cancelled run was taken back by the manager; the next run starts afresh.
    MProgress::ResetAbortFlag();
    CorvanCore::RedrawAllViews();
    ShowWindow(SW_HIDE);
}

// The dialog is only hidden, so its fields live on until it is shown again.
void CDlgOffsetPart::OnCancel()
{
    m_propagating = true;
    UpdateData(TRUE);
    m_propagating = false;
    SaveSettings();
    ShowWindow(SW_HIDE);
}

CDlgWarningTexturesDisappear::CDlgWarningTexturesDisappear(const std::wstring& message, CWnd* parent)
    : CDialogCorvan(kWarningTemplate, parent), m_message(message)
{
}

BOOL CDlgWarningTexturesDisappear::OnInitDialog()
{
    CDialogCorvan::OnInitDialog();
    SetDlgItemText(int(kText), m_message.c_str());
    return TRUE;
}

// Anything but OK, including Esc or a dialog that could not be opened, counts as a refusal.
bool CDlgWarningTexturesDisappear::Confirm(CWnd* parent)
{
    CString text;
    text.LoadString(kMessage);
    return CDlgWarningTexturesDisappear(std::wstring(text.GetString()), parent).DoModal() == IDOK;
}
