/*
 * Collects the settings of an extrusion, lets the user pick its direction in the model and runs
 * the operation on the selected parts. Settings travel from the preferences to the members and
 * through `DoDataExchange` to the controls, and OK takes them back the same way before copying
 * them into the operation. A picking mode of the mouse manager delivers into `reference`, and a
 * command then copies that into `direction`. Changing the page, OK and Cancel each end a picking
 * mode that is still active. The window is hidden rather than destroyed, so its members last from
 * one use to the next.
 */
#include "tools/modification/mesh/ExtrudeDialog.h"

#include <algorithm>
#include <memory>
#include <string>

#include "common/MInternalUnits.h"
#include "common/MUserUnit.h"
#include "common/progress/MProgress.h"
#include "dyndialog/progress/MProgressController.h"
#include "model/operations/manager/OperationManager.h"
#include "model/scene/core/Application.h"
#include "model/scene/core/Notifications.h"
#include "model/scene/parts/Part.h"
#include "model/scene/parts/StlMarking.h"
#include "platform/mfc/CWinApp.h"
#include "tools/modification/ToolSupport.h"
#include "ui/mouse/MouseManager.h"
#include "ui/mouse/tooling/DirectionModes.h"
#include "ui/preferences/elements/PreferenceLookup.h"
#include "ui/tooldialogs/DialogHelpers.h"

namespace {

MMouseManager* Mouse()
{
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    return application ? dynamic_cast<MMouseManager*>(application->GetMouseManager()) : nullptr;
}

std::wstring LoadText(UINT id)
{
    CString text;
    text.LoadString(id);
    return std::wstring(static_cast<const wchar_t*>(text));
}

bool HasMarks(CorvanCore::Part* part)
{
    return part && part->GetMarking() && part->GetMarking()->CountMarkedTriangles() > 0;
}

} // namespace

BEGIN_MESSAGE_MAP(CDlgExtrude, CDialogCorvan)
    ON_NOTIFY(TCN_SELCHANGE, CDlgExtrude::kTabs, OnTabChanged)
    ON_BN_CLICKED(CDlgExtrude::kPick, OnPick)
    ON_COMMAND(CDlgExtrude::kTakeReference, OnTakeReference)
    ON_CONTROL_RANGE(BN_CLICKED, 5649, 5651, OnConnection)
END_MESSAGE_MAP()

CDlgExtrude::CDlgExtrude(CWnd* parent) : CDialogCorvan(kTemplate, parent), DialogWithLog(this) {}

CDlgExtrude::~CDlgExtrude() = default;

BOOL CDlgExtrude::Create(CWnd* parent)
{
    return CDialogCorvan::Create(kTemplate, parent);
}

float CDlgExtrude::OffsetLimit()
{
    const double perUnit = StdBase::MInternalUnits::GetUserUnits();
    // With 1000 internal units to the user unit the limit is 1e6. A factor of zero or less cannot
    // be divided by and leaves 1e9.
    return perUnit > 0 ? float(1e9 / perUnit) : 1e9f;
}

int CDlgExtrude::ActivePickingMode()
{
    MMouseManager* mouse = Mouse();
    const int active = mouse ? mouse->GetActiveModeIndex() : -1;
    // A missing manager and a mode of some other tool both give 0, so callers leave foreign modes
    // alone.
    return active == kLineMode || active == kTriangleMode ? active : 0;
}

void CDlgExtrude::EndPickingMode()
{
    if (ActivePickingMode() == 0)
        return;
    // `Mouse()` cannot be null here, as a nonzero picking mode was just read from it.
    Mouse()->DropActiveMode();
    CorvanCore::RedrawAllViews();
}

void CDlgExtrude::LoadSettings()
{
    // Without a stored preference the offset keeps the value it has.
    if (auto* v = PreferenceDual<float>(kChapter, L"offset"))
        offset = v->GetCurrent();
    connection = std::clamp(PreferenceValue<int32_t>(kChapter, L"connection", 2), 0, 2);
    const int32_t mode = PreferenceValue<int32_t>(kChapter, L"direction", 1);
    // An unknown direction falls back to typed, while an unknown connection goes to the nearest
    // valid one: a stored 7 gives direction 1 but connection 2.
    directionMode = mode >= 1 && mode <= 3 ? mode : 1;
}

void CDlgExtrude::SaveSettings()
{
    if (auto* v = PreferenceDual<float>(kChapter, L"offset"))
        v->GetCurrent() = offset;
    SetPreferenceValue<int32_t>(kChapter, L"connection", connection);
    SetPreferenceValue<int32_t>(kChapter, L"direction", directionMode);
}

BOOL CDlgExtrude::OnInitDialog()
{
    CDialogCorvan::OnInitDialog();
    m_offsetEdit.SubclassDlgItem(int(kOffset), this);
    m_offsetUnit.SubclassDlgItem(int(kOffsetUnit), this);
    m_tabs.SubclassDlgItem(int(kTabs), this);
    for (int tab = 0; tab < 3; ++tab)
        m_tabs.InsertItem(tab, LoadText(kTabCaptions[tab]).c_str());
    // The settings must be loaded before `UpdateData` shows them, and the tabs must exist before
    // `ShowDirectionPage` selects one.
    LoadSettings();
    UpdateData(FALSE);
    ShowDirectionPage(directionMode);
    ShowConnectionText();
    GotoDlgCtrl(GetDlgItem(int(kOffset)));
    // FALSE tells the dialog manager that the focus is already set. TRUE would move it away from
    // the offset field.
    return FALSE;
}

void CDlgExtrude::DoDataExchange(CDataExchange* dx)
{
    CDialogCorvan::DoDataExchange(dx);
    DDX(dx, int(kOffset), offset, 4);
    const float limit = OffsetLimit();
    // When reading the controls, an offset out of range ends the exchange here, so the connection
    // and the direction keep their old values.
    DDV_MinMaxFloat(dx, offset, -limit, limit);
    DDX_Radio(dx, int(kConnection[0]), connection);
    for (int k = 0; k < 3; ++k)
        DDX(dx, int(kDirection[k]), direction[k], 4);
}

void CDlgExtrude::ShowDirectionPage(int mode)
{
    // A picking mode belongs to the page it was started from and must not outlive it.
    EndPickingMode();
    directionMode = mode >= 1 && mode <= 3 ? mode : 1;
    const int tab = TabOfMode(directionMode);
    // Already equal when the user clicked the tab. The call matters when the mode comes from the
    // settings, as at the start.
    if (m_tabs.m_hWnd && m_tabs.GetCurSel() != tab)
        m_tabs.SetCurSel(tab);
    // Every page shows the same direction; only the typed one edits it.
    for (UINT id : kDirection)
        EnableDialogControl(*this, id, directionMode == 1);
    ShowDialogControl(*this, kPick, directionMode != 1);
    if (directionMode != 1)
        SetDlgItemText(int(kPick), LoadText(kTabCaptions[tab]).c_str());
}

void CDlgExtrude::OnTabChanged(NMHDR*, LRESULT* result)
{
    ShowDirectionPage(ModeOfTab(m_tabs.GetCurSel()));
    if (result)
        *result = 0;
}

void CDlgExtrude::OnPick()
{
    UpdateData(TRUE);
    // Mode 3 wants the line mode, 43, and mode 2 the triangle mode, 44. A typed direction gives 0
    // and there is nothing to pick.
    const int wanted = directionMode == 3 ? kLineMode : directionMode == 2 ? kTriangleMode : 0;
    MMouseManager* mouse = Mouse();
    if (!wanted || !mouse)
        return;
    // A second press of the button switches the running mode off again.
    if (ActivePickingMode() == wanted) {
        EndPickingMode();
        return;
    }
    EndPickingMode();
    // The purpose is set before the mode is activated, so that it starts out picking for the
    // extrusion.
    if (wanted == kLineMode) {
        if (auto* line = dynamic_cast<MMouseSelectLine*>(mouse->FindMode(kLineMode)))
            line->SetPurpose(DirectionPurpose::Extrude);
    } else if (auto* triangle = dynamic_cast<MMouseSelectTriangle*>(mouse->FindMode(kTriangleMode))) {
        triangle->SetPurpose(DirectionPurpose::Extrude);
    }
    mouse->ActivateMode(wanted);
}

void CDlgExtrude::OnTakeReference()
{
    // Reads the controls first, because the write below refreshes them all and would otherwise
    // overwrite an offset just typed with the older member.
    UpdateData(TRUE);
    std::copy(reference, reference + 3, direction);
    UpdateData(FALSE);
}

void CDlgExtrude::OnConnection(UINT)
{
    UpdateData(TRUE);
    ShowConnectionText();
}

void CDlgExtrude::ShowConnectionText()
{
    // The three texts have consecutive ids, so connection 2 shows 35612. The clamp covers the -1
    // that a radio group without a choice gives.
    SetDlgItemText(int(kConnectionText), LoadText(kConnectionTexts + UINT(std::clamp(connection, 0, 2))).c_str());
}

void CDlgExtrude::WriteLog()
{
    LogWriter& log = GetLogWriter(-1);
    log.LogLabeledValue(1, int(kOffsetLabel), int(kOffset));
    log.LogTextPair(int(kConnectionLabel), int(kConnection[0]));
    log.LogTabControl(int(kTabs));
    for (int k = 0; k < 3; ++k)
        log.LogLabeledValue(0, int(kDirectionLabels[k]), int(kDirection[k]));
}

void CDlgExtrude::OnOK()
{
    // Parts, marks and fields are checked in this order, and each failure leaves the window open
    // with nothing saved.
    const std::vector<CorvanCore::Part*> parts = ModificationTools::SelectedParts();
    if (parts.empty()) {
        AfxMessageBox(kNoParts, MB_OK | MB_ICONWARNING);
        return;
    }
    // One part with marks is enough. The unmarked ones still go into the operation's undo scope
    // below.
    if (std::none_of(parts.begin(), parts.end(), HasMarks)) {
        AfxMessageBox(kNoMarkedTriangles, MB_OK | MB_ICONWARNING);
        return;
    }
    if (!UpdateData(TRUE))
        return;
    // Saved before the run, so the settings are kept even when the run is cancelled.
    SaveSettings();
    auto operation = std::make_unique<OperationExtrude>();
    OperationExtrudeParameters& p = operation->GetParameters();
    // This takes the direction mode, 1 to 3, not the tab index: an edge is 3 here although its tab
    // is 1.
    p.dialogChoice1 = directionMode;
    p.offset = offset;
    p.dialogChoice2 = connection;
    std::copy(direction, direction + 3, p.direction);
    p.logText = BuildLogText();
    for (CorvanCore::Part* part : parts)
        operation->AddToUndoScope(part);
    {
        // The inner block ends the progress window before the views are redrawn.
        const std::wstring title = LoadText(kTemplate);
        MProgressController progress(title.c_str(), false, false, true, true, nullptr, false);
        // The operation moves into a pointer of the interface type for the call. `operation` is
        // null from here on, and `p` should not be used any more.
        std::unique_ptr<CorvanCore::IOperation> owned = std::move(operation);
        ExecuteOperation(owned);
    }
    // A cancelled run was taken back by the manager; the next run starts afresh.
    MProgress::ResetAbortFlag();
    CorvanCore::RedrawAllViews();
    EndPickingMode();
    ShowWindow(SW_HIDE);
}

void CDlgExtrude::OnCancel()
{
    EndPickingMode();
    ShowWindow(SW_HIDE);
}
