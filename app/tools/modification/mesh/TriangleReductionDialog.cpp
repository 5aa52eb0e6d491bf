/*
 * Runs the triangle reduction tool's window: an embedded page edits the values, the frame around
 * it owns them together with the mode, and a run packs them into one undoable operation. The page
 * binds its fields straight to the owner's members, so UpdateData(TRUE) on the page moves typed
 * text into them and UpdateData(FALSE) shows them again. The preferences fill the members on
 * construction and take them back before a run and on Cancel. Enter and Escape in the page are
 * passed to the owner as commands, so the two windows act as one.
 */
#include "tools/modification/mesh/TriangleReductionDialog.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

#include "common/MInternalUnits.h"
#include "model/operations/manager/OperationManager.h"
#include "model/scene/parts/Part.h"
#include "model/scene/parts/StlMarking.h"
#include "platform/mfc/CWinApp.h"
#include "tools/modification/ToolSupport.h"
#include "tools/modification/mesh/TriangleReduction.h"
#include "ui/preferences/elements/PreferenceLookup.h"
#include "ui/tooldialogs/DialogHelpers.h"

namespace {

// A stored value as the fields show it: through five decimals in the C locale, so a stored
// 0.1f reads as 0.1.
double ThroughFiveDecimals(float value)
{
    // Printing rounds off the float's excess digits: 0.1f widened to double is about
    // 0.10000000149, the text is 0.10000 and parsing gives the double 0.1. The largest float has
    // 39 digits before the point, so 64 characters hold any finite value.
    char text[64];
    std::snprintf(text, sizeof text, "%.5f", double(value));
    return std::strtod(text, nullptr);
}

} // namespace

// ---- the page ----

CDlgTriangleReductionTab::CDlgTriangleReductionTab(CDlgTriangleReductionBaseImpl& owner)
    : CGradientTabDialog(kTemplate, nullptr), DialogWithLog(this), m_owner(owner)
{
}

BOOL CDlgTriangleReductionTab::OnInitDialog()
{
    CGradientTabDialog::OnInitDialog();
    // The template names both pictures; they are drawn over the page's gradient.
    for (auto [id, picture] : {std::pair{kWholePicture, &m_wholePicture}, std::pair{kMarkedPicture, &m_markedPicture}})
        if (CWnd* control = GetDlgItem(int(id)); control && !picture->m_hWnd)
            picture->SubclassWindow(control->m_hWnd);
    ShowModePicture();
    return TRUE;
}

// A DDX line stores the field before the DDV line after it checks the range, so a rejected value
// already stands in the owner's member. The failed check also ends the exchange, and the fields
// after it stay unread.
void CDlgTriangleReductionTab::DoDataExchange(CDataExchange* dx)
{
    CGradientTabDialog::DoDataExchange(dx);
    DDX_Control(dx, int(kUnit), m_unit);
    DDX_Text(dx, int(kDetail), m_owner.detail);
    DDV_MinMaxDouble(dx, m_owner.detail, 0.0, 10.0);
    DDX_Text(dx, int(kAngle), m_owner.angle);
    DDV_MinMaxDouble(dx, m_owner.angle, 0.0, 90.0);
    DDX_Text(dx, int(kIterations), m_owner.iterations);
    DDV_MinMaxInt(dx, m_owner.iterations, 1, 1000);
    DDX_Check(dx, int(kKeepTextures), m_owner.keepTextures);
}

void CDlgTriangleReductionTab::ShowModePicture()
{
    // The owner's mode can change before the page has a window, when there are no controls to
    // switch.
    if (!m_hWnd)
        return;
    ShowDialogControl(*this, kWholePicture, m_owner.mode == 0);
    ShowDialogControl(*this, kMarkedPicture, m_owner.mode != 0);
}

// Enter becomes the owner's Apply command instead of closing the embedded page. SendMessage
// returns only after the run has been handled.
void CDlgTriangleReductionTab::OnOK()
{
    m_owner.SendMessage(WM_COMMAND, CDlgTriangleReductionBaseImpl::kApply, 0);
}

void CDlgTriangleReductionTab::OnCancel()
{
    m_owner.SendMessage(WM_COMMAND, IDCANCEL, 0);
}

void CDlgTriangleReductionTab::WriteLog()
{
    LogWriter& log = GetLogWriter(-1);
    log.LogLabeledValue(1, int(kDetailLabel), int(kDetail));
    log.LogLabeledValue(2, int(kAngleLabel), int(kAngle));
    log.LogLabeledValue(0, int(kIterationsLabel), int(kIterations));
}

// ---- the values and the run ----

BEGIN_MESSAGE_MAP(CDlgTriangleReductionBaseImpl, CDialogCorvan)
    ON_COMMAND(CDlgTriangleReductionBaseImpl::kApply, OnApply)
    ON_WM_SHOWWINDOW()
END_MESSAGE_MAP()

CDlgTriangleReductionBaseImpl::CDlgTriangleReductionBaseImpl(UINT templateId, CWnd* parent)
    : CDialogCorvan(templateId, parent), DialogWithLog(this), m_page(*this)
{
    // A virtual call in a constructor reaches this class's version, not an override in a derived
    // window. The member initialisers have already run, so a missing detail preference leaves 0.1
    // in place.
    LoadSettings();
}

CDlgTriangleReductionBaseImpl::~CDlgTriangleReductionBaseImpl() = default;

void CDlgTriangleReductionBaseImpl::LoadSettings()
{
    // The preference is the inverse of the number: true gives mode 0, false gives mode 1.
    // SaveSettings must keep the same mapping.
    mode = PreferenceValue<bool>(kChapter, L"global", true) ? 0 : 1;
    if (auto* stored = PreferenceDual<float>(kChapter, L"detail"))
        detail = ThroughFiveDecimals(stored->GetCurrent());
    angle = ThroughFiveDecimals(PreferenceValue<float>(kChapter, L"angle", 10.0f));
    iterations = PreferenceValue<int32_t>(kChapter, L"iterations", 5);
    keepTextures = PreferenceValue<bool>(kChapter, L"keep_textures_intact", true) ? 1 : 0;
}

void CDlgTriangleReductionBaseImpl::SaveSettings()
{
    SetPreferenceValue<bool>(kChapter, L"global", mode == 0);
    if (auto* stored = PreferenceDual<float>(kChapter, L"detail"))
        stored->GetCurrent() = float(detail);
    SetPreferenceValue<float>(kChapter, L"angle", float(angle));
    SetPreferenceValue<int32_t>(kChapter, L"iterations", iterations);
    SetPreferenceValue<bool>(kChapter, L"keep_textures_intact", keepTextures == 1);
}

void CDlgTriangleReductionBaseImpl::WriteLog()
{
    GetLogWriter(-1).Stream() << m_page.BuildLogText();
}

// Writing to the page refreshes all its fields from the members, so text typed there but not yet
// read is replaced. Without a page window only the member changes.
void CDlgTriangleReductionBaseImpl::SetAngle(double value)
{
    angle = value;
    if (m_page.m_hWnd)
        m_page.UpdateData(FALSE);
}

void CDlgTriangleReductionBaseImpl::SetDetail(double value)
{
    detail = value;
    if (m_page.m_hWnd)
        m_page.UpdateData(FALSE);
}

// The page is read first, and a failure there skips the frame. A window that does not exist counts
// as read, so a run can start from the members alone.
bool CDlgTriangleReductionBaseImpl::ReadValues()
{
    if (m_page.m_hWnd && !m_page.UpdateData(TRUE))
        return false;
    return !m_hWnd || UpdateData(TRUE);
}

// Uses the members only, so typed text has to go through ReadValues first. If a user unit is worth
// 10000 internal units, a detail of 0.1 becomes 1000.
OperationTriangleReductionParameters CDlgTriangleReductionBaseImpl::BuildParameters()
{
    OperationTriangleReductionParameters p;
    p.angle = GetAngle();
    p.iterations = GetIterations();
    // The tolerance in internal units, whatever the user unit.
    p.detail = GetDetail() * StdBase::MInternalUnits::GetUserUnits();
    p.keepTexturesIntact = GetKeepTexturesIntact();
    p.wholePart = IsWholePart();
    p.logText = BuildLogText();
    return p;
}

bool CDlgTriangleReductionBaseImpl::Apply()
{
    if (!ReadValues())
        return false;
    const std::vector<CorvanCore::Part*> parts = ModificationTools::SelectedParts();
    // One part with marks is enough for the marked mode; the selected parts without marks still
    // join the undo scope below.
    size_t marked = 0;
    for (CorvanCore::Part* part : parts)
        if (CorvanCore::StlMarking* marking = part->GetMarking(); marking && marking->CountMarkedTriangles() > 0)
            ++marked;
    if (!IsWholePart() && marked == 0) {
        AfxMessageBox(kNoMarkedTriangles, MB_OK);
        return false;
    }
    // Comes after both checks, so a refused run leaves the stored settings as they were.
    SaveSettings();
    auto operation = std::make_unique<OperationTrangleReduction>();
    operation->GetParameters() = BuildParameters();
    for (CorvanCore::Part* part : parts)
        operation->AddToUndoScope(part);
    // Ownership moves to a pointer of the interface type, and `operation` is null from here on;
    // the parameters and the scope must be complete before this.
    std::unique_ptr<CorvanCore::IOperation> owned = std::move(operation);
    ExecuteOperation(owned);
    return true;
}

// A refused run leaves the window open, so the values or the marks can be corrected.
void CDlgTriangleReductionBaseImpl::OnOK()
{
    if (Apply())
        ShowWindow(SW_HIDE);
}

void CDlgTriangleReductionBaseImpl::OnApply()
{
    Apply();
}

void CDlgTriangleReductionBaseImpl::OnCancel()
{
    // Whatever stands in the fields is kept, even a value out of range.
    if (m_page.m_hWnd)
        m_page.UpdateData(TRUE);
    if (m_hWnd)
        UpdateData(TRUE);
    SaveSettings();
    ShowWindow(SW_HIDE);
}

void CDlgTriangleReductionBaseImpl::OnShowWindow(BOOL show, UINT status)
{
    CDialogCorvan::OnShowWindow(show, status);
    if (show && m_page.m_hWnd) {
        m_page.UpdateData(FALSE);
        m_page.ShowWindow(SW_HIDE);
        m_page.ShowWindow(SW_SHOW);
    }
}

// ---- the standard window ----

BEGIN_MESSAGE_MAP(CDlgTriangleReduction, CDlgTriangleReductionBaseImpl)
    ON_NOTIFY(TCN_SELCHANGE, CDlgTriangleReduction::kTabs, OnTabChanged)
END_MESSAGE_MAP()

CDlgTriangleReduction::CDlgTriangleReduction(CWnd* parent) : CDlgTriangleReductionBaseImpl(kTemplate, parent) {}

BOOL CDlgTriangleReduction::Create(CWnd* parent)
{
    return CDialogCorvan::Create(kTemplate, parent);
}

BOOL CDlgTriangleReduction::OnInitDialog()
{
    CDialogCorvan::OnInitDialog();
    ModificationTools::AddModeTabs(*this, m_tabs, kTabs, kTabCaptions);
    EmbedTabPage(*this, m_tabs, m_page, CDlgTriangleReductionTab::kTemplate);
    m_page.ShowWindow(SW_SHOW);
    // Selecting a tab from code sends no TCN_SELCHANGE, so OnTabChanged does not run and the
    // picture needs its own call below.
    m_tabs.SetCurSel(mode);
    m_page.ShowModePicture();
    return TRUE;
}

void CDlgTriangleReduction::OnTabChanged(NMHDR*, LRESULT* result)
{
    // Only index 1 means the marked triangles; no selection (-1) falls back to whole parts.
    mode = m_tabs.GetCurSel() == 1 ? 1 : 0;
    m_page.ShowWindow(SW_HIDE);
    m_page.ShowWindow(SW_SHOW);
    m_page.UpdateData(TRUE);
    m_page.ShowModePicture();
    if (result)
        *result = 0;
}

void CDlgTriangleReduction::WriteLog()
{
    LogWriter& log = GetLogWriter(-1);
    log.LogTabControl(int(kTabs));
    log.Stream() << m_page.BuildLogText();
}
