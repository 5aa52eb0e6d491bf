#include "ui/mainframe/MainFrame.h"
#include "platform/mfc/CommandFailure.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cwchar>

#include "base/logging/MLogManager.h"
#include "common/strings/LoadResourceText.h"
#include "platform/com/OleFactory.h"
#include "document/CorvanDoc.h"
#include "document/tooling/ToolingFiles.h"
#include "ui/mainframe/handlers/FrameBinding.h"
#include "ui/mainframe/support/TechSupportRequestDialog.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/files/Registry.h"
#include "platform/win/modules/Module.h"
#include "measure/AdvancedToleranceProfile.h"
#include "model/operations/manager/OperationManager.h"
#include "model/scene/core/Application.h"
#include "ui/guiframework/MCommandInfoManager.h"
#include "ui/guiframework/MGuiController.h"
#include "ui/guiframework/MGuiProfile.h"
#include "ui/guiframework/MGuiRegistrar.h"
#include "ui/controlkit/dialogs/CDialogXPStyle.h"
#include "ui/controlkit/docking/CDockBarEx.h"
#include "ui/view/CommandBlocker.h"
#include "ui/mainframe/services/CustomizeLauncher.h"
#include "ui/mainframe/FrameCommandHost.h"
#include "ui/mainframe/bars/MStatusBar.h"
#include "ui/mainframe/commands/MainToolsMenu.h"
#include "kernel/mesh/regions/MStlWireframe.h"
#include "ui/preferences/CPreferencesRP.h"
#include "ui/preferences/elements/PreferenceLookup.h"
#include "ui/preferences/PreferencesDialog.h"
#include "ui/mainframe/registrars/GuiRegistrarDesktop.h"
#include "ui/mainframe/registrars/GuiRegistrarFluxmere.h"
#include "ui/mainframe/registrars/GuiRegistrarMain.h"
#include "ui/mainframe/windows/ToolWindowsWait.h"
#include "ui/mainframe/windows/ToolSheetManager.h"
#include "ui/mainframe/commands/ViewFit.h"
#include "ui/mainframe/handlers/FrameServices.h"
#include "ui/mainframe/toolbars/FixedToolbars.h"
#include "ui/mainframe/trappedvolumes/TrappedVolumes.h"
#include "model/scene/database/SectionData.h"
#include "ui/controlkit/toolbars/FlowToolbar.h"
#include "ui/undoredo/UndoRedoPopUp.h"

IMPLEMENT_DYNCREATE(CMainFrame, CFrameWnd)

BEGIN_MESSAGE_MAP(CMainFrame, CFrameWnd)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_CLOSE()
ON_WM_SHOWWINDOW()
ON_WM_ACTIVATE()
ON_MESSAGE(WM_HELP, OnHelpMessage)
ON_WM_SYSCOLORCHANGE()
ON_WM_INITMENUPOPUP()
ON_MESSAGE(WM_MENUCHAR, OnMenuCharMessage)
ON_WM_MEASUREITEM()
ON_WM_DRAWITEM()
ON_COMMAND_RANGE(CToolSheetManager::kFirstSheetCommand, CToolSheetManager::kLastSheetCommand, OnToolSheetCommand)
ON_UPDATE_COMMAND_UI_RANGE(CToolSheetManager::kFirstSheetCommand, CToolSheetManager::kLastSheetCommand,
                           OnUpdateToolSheetCommand)
ON_COMMAND_RANGE(CToolSheetManager::kFirstSupportCommand, CToolSheetManager::kLastSupportCommand,
                 OnSupportSheetCommand)
// The support parameters' pages follow the same update rule.
ON_UPDATE_COMMAND_UI_RANGE(CToolSheetManager::kFirstSupportCommand, CToolSheetManager::kLastSupportCommand,
                           OnUpdateToolSheetCommand)
ON_COMMAND_RANGE(CToolSheetManager::kFirstPartListCommand, CToolSheetManager::kLastPartListCommand, OnPartListCommand)
ON_NOTIFY_EX_RANGE(TTN_NEEDTEXTW, 0, 0xFFFF, OnToolTipText)
ON_NOTIFY_EX_RANGE(TTN_NEEDTEXTA, 0, 0xFFFF, OnToolTipText)
END_MESSAGE_MAP()

namespace {

CMainFrame::FrameModuleFactory& ModuleFactory()
{
    static CMainFrame::FrameModuleFactory factory;
    return factory;
}

constexpr const wchar_t* kCorvanKey = L"SOFTWARE\\Harrowgrove\\CorvanV";
constexpr const wchar_t* kNewCorvanValue = L"NewCorvanInstalled";

// The right dock bar's auto-hide buttons and the delimiter under them.
constexpr UINT kPinnedBitmap = 1374;
constexpr UINT kUnpinnedBitmap = 1377;
constexpr UINT kShownBitmap = 1375;
constexpr UINT kHiddenBitmap = 1373;
constexpr UINT kDockDelimiterBitmap = 1376;

CCmdTarget* g_temporaryTarget = nullptr;
// The frame whose tool windows resetting the preferences closes.
const CMainFrame* g_closeToolDialogsOwner = nullptr;
// The frame whose slice preview the views' section drawing asks for its plane.
const CMainFrame* g_slicePlaneOwner = nullptr;
// The frame the customise dialog's launcher works through.
const CMainFrame* g_customizeOwner = nullptr;
// The stored placement is applied at the first show of the process only.
bool g_placementShown = false;

CString CaptionText(UINT id)
{
    CString text;
    if (!text.LoadString(id))
        text.Format(L"%u", id);
    return text;
}

// The launcher's parameters become the frame's customisation record for the run of the GUI's
// customise dialog. The dialog takes the pages over and deletes them as it closes, so the
// record the frame keeps afterwards lists none.
void RunCustomizeDialog(CMainFrame& frame, CustomizeDialogParameters& parameters)
{
    CustomizeOptions options;
    options.showApply = parameters.flags[0];
    options.hideGeneralPage = parameters.flags[1];
    options.singleExpandTree = parameters.flags[2];
    options.startPage = parameters.startPage;
    for (CustomizeDialogPage& page : parameters.pages) {
        if (!page.page)
            continue;
        const CString parent = page.parent ? CaptionText(page.parent) : CString();
        options.extraPages.push_back({CaptionText(page.caption).GetString(), page.page.release(), parent.GetString()});
    }
    frame.SwapCustomisationRecord(options);
    frame.CustomizeAll();
    options.extraPages.clear();
    frame.SwapCustomisationRecord(options);
}

bool KeyExists(HKEY root, const wchar_t* name)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, name, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

std::wstring WithoutVersionMarker(std::wstring title)
{
    for (size_t at; (at = title.find(L"%v")) != std::wstring::npos;)
        title.erase(at, 2);
    return title;
}

} // namespace

CMainFrame::CMainFrame() : MGuiManagedWnd(this)
{
    RegisterCommandHandlers(_GetDefaultCmdMessageDispatcher(), _GetDefaultWndMessageDispatcher());
    // A command that fails is abandoned by the dispatch; its line goes to the program's log.
    AfxSetCommandFailureLog([](const std::wstring& line) {
        MLogManager* log = MLogManager::GetManager();
        if (!log || !log->Error(nullptr, line.c_str()))
            std::fwprintf(stderr, L"%ls\n", line.c_str());
    });
    // The failure's box names the command as its menu entry does.
    AfxSetCommandNamer([this](UINT id) {
        MCommandInfoManager* registry = Registry();
        const MCommandInfo* info = registry ? registry->FindCommand(id) : nullptr;
        std::wstring name;
        if (info)
            for (const wchar_t c : MCommandInfoManager::GetCommandCaption(*info, false)) {
                if (c == L'\t')
                    break;
                if (c != L'&')
                    name += c;
            }
        // A command of a control (a part list cell) is named by its text resource.
        if (!info)
            for (const wchar_t c : LoadResourceText(id)) {
                if (c == L'\n')
                    break;
                name += c;
            }
        while (!name.empty() && (name.back() == L'.' || name.back() == L' '))
            name.pop_back();
        return name;
    });
}

CMainFrame::~CMainFrame()
{
    AfxSetCommandNamer(nullptr);
    AfxSetCommandFailureLog(nullptr);
    ReleaseRegistrars();
}

CCmdTarget* CMainFrame::GetTemporaryCommandTarget()
{
    return g_temporaryTarget;
}

void CMainFrame::SetTemporaryCommandTarget(CCmdTarget* target)
{
    g_temporaryTarget = target;
}

BOOL CMainFrame::PreCreateWindow(CREATESTRUCT& cs)
{
    const SIZE screen = MainWindowPlacement::ScreenSize();
    if (KeyExists(HKEY_CURRENT_USER, kCorvanKey)) {
        const RECT r = MainWindowPlacement::ScaledTo(MainWindowPlacement::Read(), screen).rcNormalPosition;
        cs.x = r.left;
        cs.y = r.top;
        cs.cx = r.right - r.left;
        cs.cy = r.bottom - r.top;
    } else {
        cs.x = 5;
        cs.y = 5;
        cs.cx = screen.cx - 10;
        cs.cy = screen.cy - 10;
    }
    // The managed GUI puts in its own menu bar.
    if (cs.hMenu) {
        DestroyMenu(cs.hMenu);
        cs.hMenu = nullptr;
    }
    return CFrameWnd::PreCreateWindow(cs);
}

std::unique_ptr<MGuiRegistrar> CMainFrame::CreateEditionRegistrar(MainFrameHooks::Edition edition, CCmdTarget* target)
{
    switch (edition) {
    case MainFrameHooks::Edition::Desktop:
        return std::make_unique<MGuiRegistrarCorvanBLDesktop>(target);
    case MainFrameHooks::Edition::Fluxmere:
        return std::make_unique<MGuiRegistrarCorvanFluxmere>(target);
    default:
        return std::make_unique<MGuiRegistrarCorvanMain>(target);
    }
}

std::vector<std::unique_ptr<MGuiRegistrar>> CMainFrame::CreateRegistrars()
{
    std::vector<std::unique_ptr<MGuiRegistrar>> registrars;
    registrars.push_back(CreateEditionRegistrar(MainFrameHooks::FrameHost().GetProduct().edition, this));
    return registrars;
}

int CMainFrame::OnCreate(LPCREATESTRUCT cs)
{
    if (CFrameWnd::OnCreate(cs) == -1)
        return -1;
    m_statusInfo = std::make_unique<MStatusInfo>(m_hWnd);
    m_statusCallback = std::make_unique<ApplicationStatusCallback>();
    if (!CreateFixedToolbars())
        return -1;

    MGuiController* controller = GetController();
    if (controller)
        controller->Init(this, nullptr, nullptr);
    for (std::unique_ptr<MGuiRegistrar>& registrar : CreateRegistrars()) {
        MGuiRegistrar* kept = registrar.release();
        m_registrars.push_back(kept);
        if (controller)
            controller->AddRegistrar(kept);
    }
    if (controller)
        controller->Build();
    // Menus and accelerators come from the profile; the fixed bars stand in for toolbars.
    Init(true, false, true);
    LoadProfile();
    if (!ProfileMatchesProgram())
        if (MGuiProfile* profile = GetProfile())
            profile->ResetToDefaults(true, true, nullptr);

    m_strTitle = WithoutVersionMarker(MainFrameHooks::FrameHost().GetProduct().title).c_str();
    m_toolSheets = std::make_unique<CToolSheetManager>(this);
    // The document holds the support request as pending: the frame brings its dialog.
    if (CCorvanDoc* document = CCorvanDoc::GetCurrent()) {
        TechSupportRequest::BindTechSupportRequest(document->_GetDefaultCmdMessageDispatcher());
        TrappedVolumesDetection::BindTrappedVolumeCommand(document->_GetDefaultCmdMessageDispatcher());
    }
    if (CPreferencesRP* preferences = CPreferencesRP::GetInstance())
        m_mouseModeShortcuts.LoadShortcutsFromPreferences(*preferences);
    SetMeshWireframeAngle(float(PreferenceValue<int32_t>(L"Visualisation/Wireframe", L"wireframe_angle")));

    CreateUndoRedoLists();
    if (!CreateStatusBar())
        return -1;
    CDockBarEx::FrameEnableDocking(this, CBRS_ALIGN_ANY, false, false, 0);
    if (CDockBarEx* right = CDockBarEx::GetDockBar(this, AFX_IDW_DOCKBAR_RIGHT)) {
        right->SetButtonBarDelimiterId(kDockDelimiterBitmap);
        right->AddPinButton({kPinnedBitmap, kUnpinnedBitmap, 0, 0, 0, 0, 0, 0});
        right->AddShowHideButtonEx({kShownBitmap, kHiddenBitmap, 0, 0, 0, 0, 0, 0});
    }
    DockToolbarHost();
    InstallMenuBar();
    // Made now, so that the log has its window output from the start.
    if (CWnd* log = EnsureToolWindow(FrameToolWindow::LogWindow); log && log->m_hWnd)
        log->ShowWindow(SW_HIDE);
    m_hotkeys = MainFrameHooks::FrameHost().InstallHotKeys(this);
    m_commandHost = MakeFrameCommandHost(*this);
    DocumentHooks::InstallCommandHost(m_commandHost.get());
    m_toolingSteps = FrameHandling::MakeToolingSteps(*this);
    InstallToolingFrame(m_toolingSteps.get());
    // The model's redraw requests reach the views of whichever window is the main one (the
    // handler holds no frame, so it may outlive this one).
    CorvanCore::SetRedrawAllViewsHandler(&ViewFit::RedrawAllViews);
    ViewFit::InstallViewHooks();
    // Resetting every preference goes through the windows that show them.
    PreferencesHooks().closeToolDialogs = [this] { DestroyToolWindows(); };
    // The quality page accepts only a profile the measurements can judge by; the reader
    // holds nothing of the frame.
    PreferencesHooks().readToleranceProfile = [](const std::wstring& file) {
        return !Measure::AdvancedToleranceProfile(file).IsEmpty();
    };
    g_closeToolDialogsOwner = this;
    CustomizeLauncherHooks& customize = CustomizeHooks();
    customize.currentProfile = [this] { return GetProfile(); };
    customize.moduleActive = [] { return MainFrameHooks::FrameHost().GetModule() != 0; };
    customize.runCustomizeDialog = [this](CustomizeDialogParameters& parameters) {
        RunCustomizeDialog(*this, parameters);
    };
    // The frame's rebuild recalculates its layout as well.
    customize.rebuildToolbars = [this] { Rebuild(); };
    customize.redrawAllViews = [] { DocumentHooks::GetCommandHost().RedrawAllViews(); };
    g_customizeOwner = this;
    CorvanCore::SetSlicePreviewPlaneSlot([this] { return GetSlicePreviewPlane(); });
    CorvanCore::SetSlicePreviewSpanSlot(
        [this](bool any, int32_t lowest, int32_t highest) { TakeSlicePreviewSpan(any, lowest, highest); });
    g_slicePlaneOwner = this;
    // The dialogs keep their placements in this frame's GUI profile.
    CXPDialogManager::GetInstance()->SetGuiManagedWnd(this);
    StartLinks();
    if (const FrameModuleFactory& factory = ModuleFactory())
        m_modulePart = factory(*this);
    return 0;
}

namespace {

CMainFrame::TopBarFactory& TopBarFactoryOf()
{
    static CMainFrame::TopBarFactory factory;
    return factory;
}

} // namespace

void CMainFrame::RegisterTopBarFactory(TopBarFactory factory)
{
    TopBarFactoryOf() = std::move(factory);
}

bool CMainFrame::CreateFixedToolbars()
{
    constexpr UINT kToolbarId = 0xE800; // AFX_IDW_TOOLBAR
    constexpr UINT kTopBarId = 0xE821;
    // A bar made here deletes itself when its window goes; null when it cannot be made.
    auto make = [this](auto bar, DWORD control, DWORD style, UINT id) -> decltype(bar.release()) {
        if (!bar->CreateEx(this, control, WS_CHILD | WS_VISIBLE | CBRS_FLYBY | CBRS_TOOLTIPS | style, id))
            return nullptr;
        bar->SetCommandTarget(this);
        bar->SetAutoDelete(true);
        return bar.release();
    };
    // The top bar spans the frame, its spring taking what its buttons leave.
    CSimpleToolbar* top = nullptr;
    if (const TopBarFactory& factory = TopBarFactoryOf())
        if (std::unique_ptr<CSimpleToolbar> made = factory())
            if ((top = make(std::move(made), TBSTYLE_FLAT, CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM, kTopBarId)))
                top->SetFixedLayout(true);
    CFlowToolbar* flow = make(std::make_unique<CFlowToolbar>(), TBSTYLE_CUSTOMERASE,
                              WS_CLIPCHILDREN | CBRS_ALIGN_TOP | CBRS_BORDER_TOP | CBRS_BORDER_BOTTOM, kToolbarId);
    if (!flow)
        return false;
    // The banner sits at the bar's right end: the bar spans the frame.
    flow->SetFixedLayout(true);
    FixedToolbars::FillFlowToolbar(*flow);
    FixedToolbars::BindFlowToolbarCommands(_GetDefaultCmdMessageDispatcher());
    CSimpleToolbar* view = make(std::make_unique<CSimpleToolbar>(), TBSTYLE_FLAT, CBRS_ALIGN_LEFT | CBRS_BORDER_RIGHT,
                                FixedToolbars::kViewToolbarId);
    if (!view)
        return false;
    FixedToolbars::FillViewToolbar(*view);

    // Docked for good: the flow along the top, the view toolbar down the left side.
    EnableDocking(CBRS_ALIGN_TOP | CBRS_ALIGN_LEFT);
    if (top) {
        top->EnableDocking(CBRS_ALIGN_TOP);
        DockControlBar(top, AFX_IDW_DOCKBAR_TOP);
    }
    flow->EnableDocking(CBRS_ALIGN_TOP);
    DockControlBar(flow, AFX_IDW_DOCKBAR_TOP);
    view->EnableDocking(CBRS_ALIGN_LEFT);
    DockControlBar(view, AFX_IDW_DOCKBAR_LEFT);
    return true;
}

void CMainFrame::CreateUndoRedoLists()
{
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    CorvanCore::OperationManagerBase* manager = application ? application->GetOperationManager() : nullptr;
    if (!manager)
        return;
    for (const bool undo : {true, false}) {
        auto list = std::make_unique<CDlgUndoRedoPopUp>(undo, this, manager);
        if (!list->Create(CDlgUndoRedoPopUp::IDD, this))
            continue;
        list->ShowWindow(SW_HIDE);
        SetToolWindow(undo ? FrameToolWindow::UndoList : FrameToolWindow::RedoList, std::move(list));
    }
    // The undo and redo buttons' drop-downs show them.
    for (MGuiRegistrar* registrar : m_registrars)
        if (auto* corvan = dynamic_cast<MGuiRegistrarCorvan*>(registrar))
            corvan->SetUndoRedoPopUps(GetToolWindow(FrameToolWindow::UndoList), GetToolWindow(FrameToolWindow::RedoList));
}

bool CMainFrame::CreateStatusBar()
{
    if (!m_statusBar.Create(this, WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, kStatusBarId) || !m_statusBar.SetupPanes())
        return false;
    UINT id = 0, style = 0;
    int width = 0;
    m_statusBar.GetPaneInfo(0, id, style, width);
    m_statusBar.SetPaneInfo(0, id, style | SBPS_STRETCH, width);
    if (MStatusBar::MPaneInfo* first = m_statusBar.GetPaneExtra(0))
        first->m_text = LoadResourceText(kFirstPaneTip).c_str();
    m_statusBar.GetPaneInfo(1, id, style, width);
    m_statusBar.SetPaneInfo(1, id, style | SBPS_NOBORDERS, 250);
    m_statusBar.GetPaneInfo(2, id, style, width);
    m_statusBar.SetPaneInfo(2, id, style | SBPS_NOBORDERS, 150);
    if (!m_statusBar.CreateProgressPane())
        return false;
    if (MStatusBar::MPaneInfo* progress = m_statusBar.GetPaneExtra(MStatusBar::kProgressPane)) {
        progress->m_text = LoadResourceText(kProgressPaneTip).c_str();
        // Shown only while an operation reports progress.
        if (progress->m_progress.m_hWnd)
            progress->m_progress.ShowWindow(SW_HIDE);
    }
    return true;
}

void CMainFrame::ForgetFirstShow()
{
    g_placementShown = false;
}

void CMainFrame::OnShowWindow(BOOL show, UINT status)
{
    CFrameWnd::OnShowWindow(show, status);
    if (!show || g_placementShown)
        return;
    g_placementShown = true;
    WINDOWPLACEMENT placement =
        MainWindowPlacement::ScaledTo(MainWindowPlacement::Read(), MainWindowPlacement::ScreenSize());
    if (placement.showCmd != SW_SHOWMAXIMIZED)
        placement.showCmd = SW_SHOWNORMAL;
    SetWindowPlacement(&placement);
}

void CMainFrame::OnUpdateFrameTitle(BOOL)
{
    CFrameWnd::OnUpdateFrameTitle(FALSE);
}

void CMainFrame::OnClose()
{
    MainFrameHooks::IFrameHost& host = MainFrameHooks::FrameHost();
    host.ReleaseOwnAutomationLock();
    if (!AfxOleCanExitApp()) {
        // Automation clients still hold objects: the process serves them without a window,
        // and the last of them to let go closes it again.
        AfxOleSetUserCtrl(FALSE);
        ShowWindow(SW_HIDE);
        return;
    }
    if (host.EndCurrentScope())
        OnIdleUpdateCmdUI(TRUE, 0);
    // The support editor keeps its pages' states for the next start, also when closing is
    // refused below.
    for (int32_t kind : {2, 3, 4, 5, 6, 7, 8, 9, 12, 13, 14})
        FrameHandling::Services().Run(FrameHandling::Action::SupportPageState, kind);
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    if (GetWindowPlacement(&placement))
        MainWindowPlacement::Store(MainWindowPlacement::ForNextStart(placement), MainWindowPlacement::ScreenSize());
    if (!AskModuleBeforeClosing())
        return;
    FrameHandling::Services().Run(FrameHandling::Action::EndMeasurementMouseMode);
    m_hotkeys.reset();
    CFrameWnd::OnClose();
}

bool CMainFrame::AskModuleBeforeClosing()
{
    using FrameHandling::Action;
    using FrameHandling::Fact;
    FrameHandling::IFrameServices& services = FrameHandling::Services();
    CDocument* document = GetActiveDocument();
    const int32_t module = MainFrameHooks::FrameHost().GetModule();
    if (module == 6) {
        if (services.GetFact(Fact::QuotationChanged)) {
            const int answer = services.MessageBox(kSaveQuotationQuestion, MB_YESNOCANCEL);
            if (answer == IDCANCEL)
                return false;
            if (answer == IDYES && !(document && document->DoFileSave()))
                return false;
        }
        services.Run(Action::QuotationClearChanged);
        if (auto* corvan = dynamic_cast<ICorvanDoc*>(document))
            if (MPricoraData* quotation = corvan->GetQuotationData())
                quotation->modified = false;
        LeaveQuotationMode(true);
    } else if (module == 2) {
        if (services.GetFact(Fact::ToolingHandOver)) {
            if (services.MessageBox(kHandOverQuestion, MB_OKCANCEL) != IDOK)
                return false;
            const int64_t state = services.GetFact(Fact::FrameToolingState);
            if (state == 1 || state == 2)
                services.Run(Action::ExportPartingPlanes);
        } else if (services.MessageBox(kLeaveToolingQuestion, MB_YESNO) == IDNO) {
            return false;
        }
    } else {
        return true;
    }
    // Leaving the module marks the document changed; edits made before keep their mark, so
    // that the closing still asks to save them.
    const bool modified = document && document->IsModified();
    SwitchMode(this, std::wstring());
    Rebuild();
    if (document)
        document->SetModifiedFlag(modified);
    return true;
}

void CMainFrame::OnDestroy()
{
    StopLinks();
    // The module's handlers and menus reach into the frame: they go first.
    m_modulePart.reset();
    // A main window that goes without being closed (the application's end) keeps its
    // placement for the next start as well.
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    if (CWinApp* app = AfxGetApp(); app && app->m_pMainWnd == this && GetWindowPlacement(&placement))
        MainWindowPlacement::Store(MainWindowPlacement::ForNextStart(placement), MainWindowPlacement::ScreenSize());
    m_hotkeys.reset();
    if (m_commandHost && &DocumentHooks::GetCommandHost() == m_commandHost.get())
        DocumentHooks::InstallCommandHost(nullptr);
    m_commandHost.reset();
    if (m_toolingSteps && GetToolingFrame() == m_toolingSteps.get())
        InstallToolingFrame(nullptr);
    m_toolingSteps.reset();
    // Only this frame's own hook goes: another frame made later holds it now.
    if (g_slicePlaneOwner == this) {
        CorvanCore::SetSlicePreviewPlaneSlot(nullptr);
        CorvanCore::SetSlicePreviewSpanSlot(nullptr);
        g_slicePlaneOwner = nullptr;
    }
    if (g_closeToolDialogsOwner == this) {
        PreferencesHooks().closeToolDialogs = nullptr;
        g_closeToolDialogsOwner = nullptr;
    }
    if (g_customizeOwner == this) {
        // The pages of other subsystems stay: they are not the frame's.
        CustomizeLauncherHooks& customize = CustomizeHooks();
        customize.currentProfile = nullptr;
        customize.moduleActive = nullptr;
        customize.runCustomizeDialog = nullptr;
        customize.rebuildToolbars = nullptr;
        customize.redrawAllViews = nullptr;
        g_customizeOwner = nullptr;
    }
    m_toolSheets.reset();
    if (CXPDialogManager::GetInstance()->GetGuiManagedWnd() == this)
        CXPDialogManager::DestroyInstance();
    m_statusCallback.reset();
    m_statusInfo.reset();
    CFrameWnd::OnDestroy();
}

void CMainFrame::OnActivate(UINT state, CWnd* other, BOOL minimized)
{
    CFrameWnd::OnActivate(state, other, minimized);
    if (m_toolSheets)
        m_toolSheets->SetToolBoxesActive(state != WA_INACTIVE && !minimized);
}

void CMainFrame::OnToolSheetCommand(UINT id)
{
    if (m_toolSheets)
        m_toolSheets->ToggleToolPageCommand(id);
}

void CMainFrame::OnUpdateToolSheetCommand(CCmdUI* ui)
{
    if (m_toolSheets)
        m_toolSheets->UpdateToolPageCommand(ui);
    else if (ui)
        ui->Enable(FALSE);
}

// The document sends the part list's actions to the tool sheets' window, which is the
// frame: they go on to the page that carries them out.
void CMainFrame::OnPartListCommand(UINT id)
{
    if (m_toolSheets)
        m_toolSheets->SendPartListCommand(id);
}

void CMainFrame::OnSupportSheetCommand(UINT id)
{
    if (m_toolSheets)
        m_toolSheets->ToggleSupportParameterPageCommand(id);
}

CWnd* CMainFrame::GetToolWindow(FrameToolWindow slot) const
{
    return m_toolWindows[int(slot)].get();
}

void CMainFrame::SetToolWindow(FrameToolWindow slot, std::unique_ptr<CWnd> window)
{
    std::unique_ptr<CWnd>& kept = m_toolWindows[int(slot)];
    if (kept && kept->m_hWnd)
        kept->DestroyWindow();
    kept = std::move(window);
}

namespace {

CMainFrame::ToolWindowFactory& FactoryOf(FrameToolWindow slot)
{
    static CMainFrame::ToolWindowFactory factories[int(FrameToolWindow::Count)];
    return factories[int(slot)];
}

} // namespace

void CMainFrame::RegisterToolWindowFactory(FrameToolWindow slot, ToolWindowFactory factory)
{
    FactoryOf(slot) = std::move(factory);
}

bool CMainFrame::HasToolWindowFactory(FrameToolWindow slot) { return bool(FactoryOf(slot)); }

void CMainFrame::RegisterFrameModuleFactory(FrameModuleFactory factory) { ModuleFactory() = std::move(factory); }

CWnd* CMainFrame::EnsureToolWindow(FrameToolWindow slot)
{
    if (!GetToolWindow(slot))
        if (const ToolWindowFactory& factory = FactoryOf(slot))
            SetToolWindow(slot, factory(*this));
    return GetToolWindow(slot);
}

void CMainFrame::DestroyFrameToolWindows()
{
    for (std::unique_ptr<CWnd>& window : m_toolWindows) {
        if (window && window->m_hWnd)
            window->DestroyWindow();
        window.reset();
    }
}

void CMainFrame::ReleaseRegistrars()
{
    // The controller outlives the frame; its registrars must not keep the frame as target.
    MGuiController* controller = GetController();
    for (auto it = m_registrars.rbegin(); it != m_registrars.rend(); ++it) {
        if (controller)
            controller->RemoveRegistrar(*it, GetProfile());
        delete *it;
    }
    m_registrars.clear();
    if (controller)
        controller->ResetMainWindow(this);
}

void CMainFrame::PostNcDestroy()
{
    DestroyFrameToolWindows();
    Shutdown(true);
    ReleaseRegistrars();
    DestroyMainToolsMenu();
    HKEY key = nullptr;
    if (RegOpenKeyW(HKEY_CURRENT_USER, kCorvanKey, &key) == ERROR_SUCCESS) {
        RegDeleteValueW(key, kNewCorvanValue);
        RegCloseKey(key);
    }
    CFrameWnd::PostNcDestroy();
}

void CMainFrame::RememberStatusText(const CString& text)
{
    m_history.push_back(text);
    // A bounded memory of recent texts.
    if (m_history.size() > 64)
        m_history.erase(m_history.begin());
}

MStatusBar* CMainFrame::GetStatusBar() const
{
    return dynamic_cast<MStatusBar*>(GetControlBar(AFX_IDW_STATUS_BAR));
}

CorvanApiProvider* CMainFrame::GetApiProvider()
{
    return MainFrameHooks::FrameHost().GetApiProvider();
}
