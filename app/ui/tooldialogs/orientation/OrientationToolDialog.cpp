#include "ui/tooldialogs/orientation/OrientationToolDialog.h"

#include <cmath>

#include "machines/MSAXMachine.h"
#include "model/scene/core/Application.h"
#include "model/scene/core/IPreferences.h"
#include "model/scene/database/Database.h"
#include "model/scene/items/MachineLayer.h"
#include "platform/mfc/CWinApp.h"
#include "document/DocumentHooks.h"

BEGIN_MESSAGE_MAP(CDlgOrientationToolMain, CDialogCorvan)
ON_NOTIFY(TCN_SELCHANGE, CDlgOrientationToolMain::kTabs, OnTabChanged)
ON_CONTROL_RANGE(BN_CLICKED, CDlgOrientationToolMain::kMachineAngle, CDlgOrientationToolMain::kManualAngle,
                 OnAngleOptionClicked)
ON_EN_KILLFOCUS(CDlgOrientationToolMain::kAngleEdit, OnAngleKillFocus)
ON_CBN_SELCHANGE(CDlgOrientationToolMain::kAlgorithm, OnAlgorithmChanged)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CDlgOrientationToolMain::CDlgOrientationToolMain() : ModelessDialogSingleton(kTemplate, nullptr), DialogWithLog(this) {}

CDlgOrientationToolMain::~CDlgOrientationToolMain() = default;

CDlgOrientationToolMain* CDlgOrientationToolMain::Open()
{
    CDlgOrientationToolMain* dialog = GetInstance();
    if (!dialog) {
        dialog = new CDlgOrientationToolMain();
        CWinThread* thread = AfxGetThread();
        if (!dialog->Create(kTemplate, thread ? thread->GetMainWnd() : nullptr)) {
            delete dialog;
            return nullptr;
        }
    }
    dialog->ShowWindow(SW_SHOW);
    return dialog;
}

void CDlgOrientationToolMain::EmbedPage(CDialog& page, UINT templateId, int tab)
{
    CRect area;
    m_tabs.GetClientRect(&area);
    CRect header;
    m_tabs.GetItemRect(0, &header);
    area.DeflateRect(3, 0, 3, 3);
    area.top += header.bottom + 6;
    m_tabs.MapWindowPoints(this, &area);
    page.Create(templateId, this);
    CString label;
    page.GetWindowText(label);
    page.ModifyStyle(WS_CAPTION, 0);
    page.MoveWindow(area);
    page.SetWindowPos(&m_tabs, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOREDRAW | SWP_NOACTIVATE);
    m_tabs.InsertItem(tab, label);
}

BOOL CDlgOrientationToolMain::OnInitDialog()
{
    CDialogCorvan::OnInitDialog();
    if (GetDlgItem(int(kOptionsContainer))) {
        AddDropContainer(nullptr, kOptionsContainer, true, false, true);
        InitDropContainers();
    }
    LoadSettings();
    m_tabs.SubclassDlgItem(kTabs, this);
    EmbedPage(m_analyze, CDlgOrientationToolAnalyze::kTemplate, 0);
    EmbedPage(m_optimize, CDlgOrientationToolOptimize::kTemplate, 1);
    if (CWnd* combo = GetDlgItem(int(kAlgorithm)))
        for (UINT id : kAlgorithmTexts) {
            CString text;
            text.LoadString(id);
            combo->SendMessage(CB_ADDSTRING, 0, LPARAM(text.GetString()));
        }
    if (CorvanCore::Application* application = CorvanCore::Application::Instance())
        if (CorvanCore::Database* database = application->GetDatabase())
            if (MNotifier* proxy = database->GetNotificationProxy())
                proxy->AddListener(this);
    m_documentNotifier = CorvanCore::GetDocumentNotifier();
    if (m_documentNotifier)
        m_documentNotifier->AddListener(this);
    SetEnabled(true);
    m_listening = true;
    UpdateData(FALSE);
    UpdateSupportAngle();
    if (CWnd* edit = GetDlgItem(int(kAngleEdit)))
        edit->EnableWindow(m_angleOption == 1);
    SwitchPage();
    return TRUE;
}

void CDlgOrientationToolMain::DoDataExchange(CDataExchange* dx)
{
    CDialogCorvan::DoDataExchange(dx);
    int algorithm = m_optimize.GetAlgorithmOption() ? 1 : 0;
    DDX_CBIndex(dx, int(kAlgorithm), algorithm);
    if (dx->m_bSaveAndValidate && (algorithm == 1) != m_optimize.GetAlgorithmOption()) {
        m_optimize.SetAlgorithmOption(algorithm == 1);
        m_optimize.GetCache().InvalidateAll();
        m_optimize.ResetResults();
    }
    DDX_Radio(dx, int(kMachineAngle), m_angleOption);
    DDX_Text(dx, int(kAngleEdit), m_manualAngle);
}

void CDlgOrientationToolMain::LoadSettings()
{
    m_angleOption = CorvanCore::GetPreference<int32_t>(kChapter, L"option_support_angle", 0) == 1 ? 1 : 0;
    m_manualAngle = double(CorvanCore::GetPreference<int32_t>(kChapter, L"support_angle_manual", 30));
}

void CDlgOrientationToolMain::SaveSettings()
{
    if (CorvanCore::IPreferences* preferences = CorvanCore::IPreferences::GetInstance()) {
        preferences->SetValue(kChapter, L"option_support_angle", int32_t(m_angleOption));
        // Whole degrees are kept; the typed fraction lives only while the tool is open.
        preferences->SetValue(kChapter, L"support_angle_manual", int32_t(std::trunc(m_manualAngle)));
    }
}

void CDlgOrientationToolMain::UpdateSupportAngle()
{
    double angle = m_manualAngle;
    if (m_angleOption != 1) {
        CorvanCore::Application* application = CorvanCore::Application::Instance();
        CorvanCore::Database* database = application ? application->GetDatabase() : nullptr;
        const MachineLayer::IMachine* machine = database ? MachineLayer::GetMachine(database->GetActiveDataSet()) : nullptr;
        if (machine) {
            angle = double(machine->GetMachineDefinition().GetSupport().selection.SelectionAngle);
        } else {
            const MSAXMachine fallback;
            angle = double(fallback.GetSupport().selection.SelectionAngle);
        }
    }
    m_optimize.SetSupportAngle(angle);
}

void CDlgOrientationToolMain::SwitchPage()
{
    const bool optimise = m_tabs.GetCurSel() == 1;
    m_analyze.ShowWindow(optimise ? SW_HIDE : SW_SHOW);
    m_optimize.ShowWindow(optimise ? SW_SHOW : SW_HIDE);
    for (UINT id : {kAlgorithmLabel, kAlgorithm})
        if (CWnd* control = GetDlgItem(int(id)))
            control->EnableWindow(optimise);
}

void CDlgOrientationToolMain::CloseSteps()
{
    m_analyze.SetMaxCrossSectionShown(false);
    if (m_analyze.UpdateData(TRUE))
        m_analyze.SaveSettings();
    if (m_optimize.UpdateData(TRUE))
        m_optimize.SaveSettings();
    DestroyWindow();
}

void CDlgOrientationToolMain::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    SaveSettings();
    CloseSteps();
}

void CDlgOrientationToolMain::OnCancel()
{
    m_closing = true;
    CloseSteps();
}

void CDlgOrientationToolMain::OnTabChanged(NMHDR*, LRESULT* result)
{
    SwitchPage();
    *result = 0;
}

void CDlgOrientationToolMain::OnAngleOptionClicked(UINT)
{
    if (!UpdateData(TRUE))
        return;
    if (CWnd* edit = GetDlgItem(int(kAngleEdit)))
        edit->EnableWindow(m_angleOption == 1);
    UpdateSupportAngle();
}

void CDlgOrientationToolMain::OnAngleKillFocus()
{
    if (!m_closing && UpdateData(TRUE))
        UpdateSupportAngle();
}

void CDlgOrientationToolMain::OnAlgorithmChanged()
{
    UpdateData(TRUE);
}

void CDlgOrientationToolMain::OnDestroy()
{
    if (m_listening) {
        if (m_documentNotifier)
            m_documentNotifier->RemoveListener(this);
        if (CorvanCore::Application* application = CorvanCore::Application::Instance())
            if (CorvanCore::Database* database = application->GetDatabase())
                if (MNotifier* proxy = database->GetNotificationProxy())
                    proxy->RemoveListener(this);
        m_documentNotifier = nullptr;
        m_listening = false;
    }
    CDialogCorvan::OnDestroy();
}

void CDlgOrientationToolMain::WriteLog()
{
    GetLogWriter(-1).LogTabControl(int(kTabs));
}

void CDlgOrientationToolMain::OnNotify(INotification* notification)
{
    namespace N = CorvanCore::Notifications;
    bool partsChanged = false, resultsOutdated = false;
    if (const auto* coded = dynamic_cast<const N::Old::Notification*>(notification)) {
        switch (coded->GetCode()) {
        case 1: case 2: case 25: partsChanged = true; break;
        case 5: partsChanged = resultsOutdated = true; break;
        case 9: case 10: case 12: case 13: case 14: case 15: case 16: case 17: case 19: case 23: case 32: case 33:
            resultsOutdated = true;
            break;
        default: break;
        }
    } else if (const auto* completed = dynamic_cast<const N::OperationCompleted*>(notification)) {
        partsChanged = (completed->GetChanges() & (N::ActiveDataSetChanged | N::SelectionChanged |
                                                   N::VisibilityChanged)) != 0;
    }
    if (!partsChanged && !resultsOutdated)
        return;
    if ((partsChanged && m_analyze.GetPartsCombo().UpdateParts()) || resultsOutdated)
        m_analyze.ResetResults();
    const bool otherPart = partsChanged && m_optimize.GetPartsCombo().UpdateParts();
    if ((partsChanged && (otherPart || m_optimize.GetPartsOption() == 1)) || resultsOutdated) {
        m_optimize.GetCache().InvalidateAll();
        m_optimize.ResetResults();
    }
}

void RegisterOrientationToolDialog()
{
    DocumentHooks::ToolPageCommand& command = DocumentHooks::GetToolPageCommand(kOrientationCommand);
    command.run = [] { CDlgOrientationToolMain::Open(); };
    command.enabled = [] { return true; };
}
