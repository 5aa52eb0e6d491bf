#include "shell/CorvanApp.h"

#include "machines/buildprep/printqueue/PrintQueueCommands.h"
#include "machines/editions/fluxmere/SliverAnalysis.h"
#include "machines/editions/jobmanager/KyvernManager.h"
#include "machines/editions/tray/MachineKyvern.h"

#include "model/operations/assemblies/CompositeTranslation.h"
#include "shell/services/SimplifiedFrontEnd.h"
#include "shell/services/ModificationToolsSetup.h"
#include "shell/services/ModuleSwitch.h"
#include "shell/services/PrintingSetup.h"
#include "shell/services/OfficeReportsSetup.h"
#include "tooling/quotation/reports/QuotationReportsSetup.h"
#include "shell/services/AlignmentSetup.h"

#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <iterator>
#include <stdexcept>

#include "common/MUserUnit.h"
#include "common/strings/LoadResourceText.h"
#include "common/strings/ResStringHooks.h"
#include "base/logging/MLogManager.h"
#include "base/logging/MLogPlugIn.h"
#include "document/commands/CommandReasons.h"
#include "document/CoordinateSystemServices.h"
#include "document/CorvanDoc.h"
#include "document/DocumentHooks.h"
#include "document/DocumentPreferences.h"
#include "document/import/ConverterHolder.h"
#include "document/import/ImportLogAppender.h"
#include "document/project/DocumentProjects.h"
#include "document/dialogs/FileDialogs.h"
#include "document/dialogs/PartDialogs.h"
#include "document/RepairServices.h"
#include "document/StatusMessages.h"
#include "support/SupportServices.h"
#include "shell/services/SupportEditingSetup.h"
#include "shell/services/ToolingModelServices.h"
#include "tooling/design/PartsIntoMemory.h"
#include "tooling/design/ToolingDesign.h"
#include "fixtures/ui/pages/FixturesUiInstall.h"
#include "shell/services/FixtureMeasurements.h"
#include "tooling/design/render/ToolingModeRenderer.h"
#include "document/tooling/ToolingFiles.h"
#include "support/editing/preferences/SupportColoursPage.h"
#include "kernel/repair/profile/CorvanFixProfileCurrent.h"
#include "platform/gdiplus/Gdiplus.h"
#include "measure/items/MeasurementItem.h"
#include "measure/ui/MeasurementPages.h"
#include "measure/ui/PartCommands.h"
#include "measure/ui/RealLifeMeasurement.h"
#include "ui/mainframe/toolbars/FixedToolbars.h"
#include "model/operations/ApplicationFiles.h"
#include "model/operations/manager/OperationManager.h"
#include "model/operations/undo/OperationTemplates.h"
#include "model/projectmodel/Assembly.h"
#include "fixtures/FixtureServices.h"
#include "fixtures/items/FixtureItemBase.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/Database.h"
#include "model/scene/core/IPreferences.h"
#include "platform/com/OleFactory.h"
#include "platform/win/CodePage.h"
#include "platform/win/Format.h"
#include "platform/win/modules/Module.h"
#include "platform/win/files/Paths.h"
#include "platform/win/window/Prompter.h"
#include "platform/win/files/Registry.h"
#include "platform/win/shell/ShellFolders.h"
#include "platform/win/system/SystemNames.h"
#include "platform/win/window/Window.h"
#include "shell/ApplicationCommands.h"
#include "shell/ApplicationHooks.h"
#include "ui/fix/FixCommands.h"
#include "ui/fix/FixUtilities.h"
#include "ui/fix/FixWizardDialog.h"
#include "ui/fix/UserPoints.h"
#include "ui/fix/toolpages/FixToolPages.h"
#include "ui/sliceviewer/ImportedSlices.h"
#include "ui/sliceviewer/PartListSlices.h"
#include "ui/sliceviewer/PartSlices.h"
#include "ui/sliceviewer/PreferencesColors.h"
#include "ui/mouse/MouseManager.h"
#include "ui/mouse/camera/CameraPanZoom.h"
#include "ui/mouse/handles/InteractiveModes.h"
#include "ui/mouse/construct/ConstructModes.h"
#include "machines/buildprep/labels/LabelPlacer.h"
#include "machines/buildprep/labels/LabelPlanningManager.h"
#include "ui/mouse/labelplanning/LabelPlanningMode.h"
#include "tools/advanced/textures/TextureEditController.h"
#include "ui/mouse/marking/MarkShellModes.h"
#include "ui/mouse/marking/MarkTriangle.h"
#include "ui/mouse/tooling/ToolingServices.h"
#include "ui/mouse/placing/PlacingSupport.h"
#include "shell/ApplicationUtilities.h"
#include "shell/external/AutoTestInterface.h"
#include "shell/services/CorvanRecoveryClient.h"
#include "shell/services/FixWizardSide.h"
#include "shell/services/SettingsProfileHost.h"
#include "shell/services/AnalysisDialogs.h"
#include "shell/services/QuotationDialogs.h"
#include "shell/services/QuotationTechnologySetup.h"
#include "exchange/batch/BatchImportDialog.h"
#include "exchange/cvx/CvxDialogs.h"
#include "exchange/ordrix/OrdrixBridge.h"
#include "shell/services/FrameServicesSetup.h"
#include "slicing/formats/properties/CLProperties.h"
#include "shell/startup/LanguageLibrary.h"
#include "shell/external/MExternalCommandFile.h"
#include "shell/external/MExternalCommandsCorvan.h"
#include "shell/status/MLogManagerRP.h"
#include "ui/mainframe/services/CrashReporter.h"
#include "ui/mainframe/support/TechSupportRequestDialog.h"
#include "ui/mainframe/services/CustomizeLauncher.h"
#include "shell/startup/MProductDefinition.h"
#include "ui/mainframe/bars/MStatusInfo.h"
#include "ui/mainframe/MainFrame.h"
#include "ui/mainframe/services/RenderTestLauncher.h"
#include "ui/mainframe/windows/ToolSheetManager.h"
#include "ui/tooldialogs/commands/AnalysePartsDialog.h"
#include "ui/tooldialogs/supports/AngledSupportPlaneDialog.h"
#include "ui/tooldialogs/transform/RotationDialog.h"
#include "ui/tooldialogs/analysis/CollisionDetectionDialog.h"
#include "ui/tooldialogs/ImportOptionsDialog.h"
#include "ui/tooldialogs/transform/InteractiveRotateDialog.h"
#include "ui/tooldialogs/transform/InteractiveTranslateDialog.h"
#include "ui/tooldialogs/orientation/OrientationToolDialog.h"
#include "ui/tooldialogs/supports/PropGenerationDialog.h"
#include "ui/tooldialogs/QuestionDialogs.h"
#include "ui/tooldialogs/commands/ToolCommandDialogs.h"
#include "ui/tooldialogs/supports/TreeSupportController.h"
#include "ui/toolpages/view/InformationPage.h"
#include "ui/toolpages/partinfo/PartFixSummary.h"
#include "ui/toolpages/partlist/PartListController.h"
#include "ui/toolpages/partlist/PartToolCommands.h"
#include "ui/toolpages/view/ViewTabs.h"
#include "ui/view/ProjectPreview.h"
#include "ui/view/CorvanView.h"
#include "ui/view/FrameDrawing.h"
#include "ui/machines/LaserOverlapZones.h"
#include "ui/view/RenderTestDialog.h"
#include "ui/mainframe/commands/ModuleModes.h"
#include "ui/guiframework/MGuiManaged.h"
#include "shell/external/PreviewRendererServer.h"
#include "shell/startup/RecentAndPlatforms.h"
#include "ui/preferences/CPreferencesRP.h"
#include "tools/modification/mesh/ExtrudeDialog.h"
#include "reports/engine/office/OfficeStandIns.h"
#include "tools/creation/export/ExportTestHarness.h"
#include "shell/startup/ReportTags.h"

namespace {

const wchar_t* const kTypeLibrary = L"{B06DF4E5-5106-4B45-B57A-889873800493}";
const wchar_t* const kTypeLibraryVersion = L"11.0";
constexpr UINT kIdleMessage = 57345;
constexpr UINT kProjectExtension = 36780;
constexpr UINT kFirstRecentProject = 38339;
constexpr UINT kFirstRecentPart = 38343;

bool FileExists(const std::wstring& path)
{
    struct stat st {};
    return ::stat(hvn::win::ToFsPath(std::wstring_view(path)).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::wstring ExtensionOf(const std::wstring& path)
{
    const size_t slash = path.find_last_of(L"\\/");
    const size_t dot = path.rfind(L'.');
    if (dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash))
        return std::wstring();
    return path.substr(dot);
}

std::wstring FolderOf(const std::wstring& path)
{
    const size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

// A WINDOWPLACEMENT from the 44 bytes of its Windows layout (eleven 32-bit fields).
bool UnpackPlacement(const std::vector<BYTE>& bytes, WINDOWPLACEMENT& placement)
{
    if (bytes.size() != sizeof(WINDOWPLACEMENT))
        return false;
    int32_t v[11];
    for (int i = 0; i < 11; ++i)
        v[i] = int32_t(uint32_t(bytes[4 * i]) | uint32_t(bytes[4 * i + 1]) << 8 | uint32_t(bytes[4 * i + 2]) << 16 |
                       uint32_t(bytes[4 * i + 3]) << 24);
    placement.length = UINT(v[0]);
    placement.flags = UINT(v[1]);
    placement.showCmd = UINT(v[2]);
    placement.ptMinPosition = POINT{v[3], v[4]};
    placement.ptMaxPosition = POINT{v[5], v[6]};
    placement.rcNormalPosition = RECT{v[7], v[8], v[9], v[10]};
    return placement.length == sizeof(WINDOWPLACEMENT);
}

// The type library's registry entries under the classes root.
bool RegisterTypeLibrary(const std::wstring& programPath)
{
    const std::wstring base = std::wstring(L"TypeLib\\") + kTypeLibrary + L"\\" + kTypeLibraryVersion;
    auto set = [](const std::wstring& key, const wchar_t* name, const std::wstring& value) {
        HKEY h = nullptr;
        if (RegCreateKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr) !=
            ERROR_SUCCESS)
            return false;
        const LONG r = RegSetValueExW(h, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                      DWORD((value.size() + 1) * 2));
        RegCloseKey(h);
        return r == ERROR_SUCCESS;
    };
    return set(base, nullptr, L"Corvan Type Library") && set(base + L"\\0\\win32", nullptr, programPath) &&
           set(base + L"\\FLAGS", nullptr, L"0") && set(base + L"\\HELPDIR", nullptr, FolderOf(programPath));
}

void UnregisterTypeLibrary()
{
    const std::wstring library = std::wstring(L"TypeLib\\") + kTypeLibrary;
    RegDeleteTreeW(HKEY_CLASSES_ROOT, (library + L"\\" + kTypeLibraryVersion).c_str());
    // The library's key goes with its last version.
    HKEY h = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, library.c_str(), 0, KEY_READ, &h) == ERROR_SUCCESS) {
        DWORD subKeys = 0;
        const LONG r = RegQueryInfoKeyW(h, nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, nullptr, nullptr,
                                        nullptr, nullptr, nullptr);
        RegCloseKey(h);
        if (r == ERROR_SUCCESS && subKeys == 0)
            RegDeleteKeyW(HKEY_CLASSES_ROOT, library.c_str());
    }
}

// The IGES converter's install path beside the program: written only when the import key
// exists and names none yet, and the converter file is there.
void RegisterIgesConverterPath(const std::wstring& programFolder)
{
    const wchar_t* const keys[3] = {L"SOFTWARE\\Harrowgrove", L"SOFTWARE\\Harrowgrove\\CorvanV",
                                    L"SOFTWARE\\Harrowgrove\\CorvanV\\Import"};
    HKEY open[3] = {nullptr, nullptr, nullptr};
    bool all = true;
    for (int i = 0; i < 3 && all; ++i)
        all = RegOpenKeyExW(HKEY_CURRENT_USER, keys[i], 0, KEY_READ, &open[i]) == ERROR_SUCCESS;
    bool wanted = false;
    if (all) {
        wchar_t value[1024] = {};
        // The registry counts two bytes per character, whatever wchar_t holds here.
        DWORD size = DWORD((std::size(value) - 1) * 2);
        DWORD type = 0;
        const LONG r = RegQueryValueExW(open[2], L"InstallPath", nullptr, &type, reinterpret_cast<BYTE*>(value), &size);
        wanted = r != ERROR_SUCCESS || value[0] == 0;
    }
    for (HKEY h : open)
        if (h)
            RegCloseKey(h);
    if (!wanted)
        return;
    const std::wstring folder = programFolder + L"/dexel";
    const std::wstring converter = folder + L"/igtostld";
    if (!FileExists(converter))
        return;
    HKEY key = nullptr;
    for (const wchar_t* path : keys) {
        if (key)
            RegCloseKey(key);
        key = nullptr;
        if (RegCreateKeyExW(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
            ERROR_SUCCESS)
            return;
    }
    RegSetValueExW(key, L"InstallPath", 0, REG_SZ, reinterpret_cast<const BYTE*>(folder.c_str()),
                   DWORD((folder.size() + 1) * 2));
    RegCloseKey(key);
}

} // namespace

CString CCorvanApp::s_userName;
CString CCorvanApp::s_productText;
CString CCorvanApp::s_computerName;

// ---------------------------------------------------------------- template

CCorvanSingleDocTemplate::CCorvanSingleDocTemplate()
    : CSingleDocTemplate(128, RUNTIME_CLASS(CCorvanDoc), RUNTIME_CLASS(CMainFrame), RUNTIME_CLASS(CCorvanView))
{
}

CDocument* CCorvanSingleDocTemplate::OpenDocumentFile(LPCWSTR path, BOOL addToRecent, BOOL makeVisible)
{
    // The view of the first pane is the active one before the document reads its file.
    if (path && m_pOnlyDoc) {
        POSITION pos = m_pOnlyDoc->GetFirstViewPosition();
        if (CView* view = m_pOnlyDoc->GetNextView(pos))
            if (auto* frame = dynamic_cast<CFrameWnd*>(CWnd::FromHandle(::GetParent(view->m_hWnd))))
                if (auto* pane = dynamic_cast<CView*>(CWnd::FromHandle(::GetDlgItem(frame->m_hWnd, AFX_IDW_PANE_FIRST))))
                    frame->SetActiveView(pane);
    }
    return CSingleDocTemplate::OpenDocumentFile(path, addToRecent, makeVisible);
}

namespace {
// The questions the file dialogs and the fix commands ask, through the program's dialogs.
// The machine's laser overlap bands after the items, once however often the program starts.
void AddLaserOverlapLayer()
{
    using Draw = void (*)(CorvanCore::IRenderingContext*, CorvanCore::DataSet*);
    std::vector<FrameLayer>& layers = CCorvanView::FrameLayers().layers;
    for (const FrameLayer& layer : layers)
        if (const Draw* target = layer.target<Draw>(); target && *target == &machines_ui::DrawLaserOverlapZones)
            return;
    layers.emplace_back(&machines_ui::DrawLaserOverlapZones);
}

// The outlines of the planned labels after the items, once however often the program starts.
void AddLabelPlanningLayer()
{
    using Draw = void (*)(CorvanCore::IRenderingContext*, CorvanCore::DataSet*);
    std::vector<FrameLayer>& layers = CCorvanView::FrameLayers().layers;
    for (const FrameLayer& layer : layers)
        if (const Draw* target = layer.target<Draw>(); target && *target == &LabelPlanning::DrawLabelPlanning)
            return;
    layers.emplace_back(&LabelPlanning::DrawLabelPlanning);
}

// The measurement items in the overlay pass, once however often the program starts.
void AddMeasurementLayer()
{
    using Draw = void (*)(CorvanCore::IRenderingContext*, CorvanCore::DataSet*);
    std::vector<FrameLayer>& layers = CCorvanView::FrameLayers().annotations;
    for (const FrameLayer& layer : layers)
        if (const Draw* target = layer.target<Draw>(); target && *target == &Measure::DrawMeasurementItems)
            return;
    layers.emplace_back(&Measure::DrawMeasurementItems);
}

void InstallQuestionDialogs()
{
    SetFileExistsQuestion([](const std::wstring& text, bool offerApplyToAll) {
        CDlgFileExists question;
        question.message = text.c_str();
        question.offerApplyToAll = offerApplyToAll;
        question.DoModal();
        return FileExistsReply{question.answer == CDlgFileExists::kNone ? int(CDlgFileExists::kCancel) : question.answer,
                               question.AppliesToAll()};
    });
    SetFileDialogImportOptions([] {
        CImportOptionsDlg options;
        options.DoModal();
    });
    Corvan::Fix::GetFixCommandServices().askYesNoCancel = [](const std::wstring& text, const std::wstring& yes,
                                                             const std::wstring& no) {
        CDlgYesNoCancel question(text.c_str());
        question.yesText = yes.c_str();
        question.noText = no.c_str();
        const int button = int(question.DoModal());
        return Corvan::Fix::YesNoCancelAnswer{button, question.ticked != 0};
    };
}

void RemoveQuestionDialogs()
{
    SetFileExistsQuestion(nullptr);
    SetFileDialogImportOptions(nullptr);
    Corvan::Fix::GetFixCommandServices().askYesNoCancel = nullptr;
}

void TellFailure(UINT id)
{
    CString text;
    LoadResourceString(text, id);
    MessageBoxW(nullptr, text, nullptr, MB_OK | MB_ICONERROR);
}
} // namespace

CDocument* CCorvanSingleDocTemplate::CreateNewDocument()
{
    CDocument* document = CSingleDocTemplate::CreateNewDocument();
    if (!document)
        TellFailure(61700);
    return document;
}

CFrameWnd* CCorvanSingleDocTemplate::CreateNewFrame(CDocument* document, CFrameWnd* other)
{
    CFrameWnd* frame = CSingleDocTemplate::CreateNewFrame(document, other);
    if (!frame)
        TellFailure(36736);
    return frame;
}

// ---------------------------------------------------------------- application

CCorvanApp::CCorvanApp()
    : CWinApp(nullptr), m_programFolder(hvn::win::Utf8ToWide(hvn::win::ProgramFolder())),
      m_startupMutex(FALSE, L"Corvan Mutex"), m_commandFile(std::make_unique<MExternalCommandFile>())
{
    // Every library loads its texts through the program's wrapper.
    SetMResStringWrapper(GetProgramTextWrapper());
}

CCorvanApp::~CCorvanApp()
{
    if (m_shortcutLibrary) {
        FreeLibrary(m_shortcutLibrary);
        m_shortcutLibrary = nullptr;
    }
    m_recentProjects.reset();
    m_recentParts.reset();
    m_commandFile.reset();
    Corvan::RemoveApplicationHooks();
    StopFixSubsystem();
    InstallSupportEditingServices(false);
    RemoveSupportServices();
    RemoveQuestionDialogs();
    if (GetMResStringWrapper() == GetProgramTextWrapper())
        SetMResStringWrapper(nullptr);
}

void CCorvanApp::StartFixSubsystem()
{
    // The current fix profile at the defaults of this product, which the repairs of the fix
    // subsystem and the overlap detection's double-surface search work with.
    SetFixProfileProductCodeProvider([] { return int(MProductDefinition::GetInstance().GetProductCode()); });
    m_fixProfile = std::make_unique<CorvanFixProfileCurrent>();
    DocumentRepair::InstallRepairServices(&m_fixProfile->GetProfile());
    Corvan::Fix::InstallFixUtilities();
    Corvan::Fix::GetFixCommandServices().activeModule = [this] { return int(GetActiveModule()); };
    Corvan::Fix::InstallFixWizard();
    Corvan::Fix::SetFixWizardLanguageProvider(
        [] { return int32_t(MProductDefinition::GetInstance().GetLanguageCode()); });
    // The printer maker's module counts as engaged once it runs a step.
    Corvan::Fix::SetFixWizardVendorModuleProvider([this] { return m_kyvern && m_kyvern->GetCurrentStep() != 0; });
    Corvan::JoinFixWizardToFrame();
}

void CCorvanApp::StopFixSubsystem()
{
    // The open wizard and the services go before the profile they use.
    Corvan::Fix::GetFixCommandServices() = Corvan::Fix::FixCommandServices();
    Corvan::SeparateFixWizardFromFrame();
    Corvan::Fix::RemoveFixUtilities();
    Corvan::Fix::SetFixWizardCreator(nullptr);
    Corvan::Fix::SetFixWizardLanguageProvider(nullptr);
    Corvan::Fix::SetFixWizardVendorModuleProvider(nullptr);
    DocumentRepair::RemoveRepairServices();
    m_fixProfile.reset();
    SetFixProfileProductCodeProvider(nullptr);
}

void CCorvanApp::FillProcessTexts()
{
    wchar_t user[257] = {};
    DWORD size = 257;
    if (GetUserNameW(user, &size))
        s_userName = user;
    const int32_t* v = MProductDefinition::GetInstance().GetBuildVersion();
    s_productText = CString(hvn::win::FormatW(L"Corvan V%d.%d.%d.%d", v[0], v[1], v[2], v[3]).c_str());
    wchar_t computer[16] = {};
    size = 16;
    if (GetComputerNameW(computer, &size))
        s_computerName = computer;
}

bool CCorvanApp::ReadProductDefinition()
{
    std::wstring path = m_programFolder;
    if (!path.empty() && path.back() != L'/' && path.back() != L'\\')
        path += L'/';
    path += L"Corvan.mpd";
    MProductDefinition& definition = MProductDefinition::GetInstance();
    definition.Clear();
    // Fixed English: no language library is loaded yet.
    if (!definition.Load(path)) {
        MessageBoxW(nullptr, L"File 'Corvan.mpd' not found or invalid!", nullptr, MB_OK);
        return false;
    }
    if (!definition.IsProgramProductLine()) {
        MessageBoxW(nullptr, L"File 'Corvan.mpd' not valid!", nullptr, MB_OK);
        return false;
    }
    return true;
}

bool CCorvanApp::HandleRegistrationSwitches()
{
    if (m_commandLine.m_nShellCommand == CCommandLineInfo::AppUnregister) {
        UpdateAutomationRegistry(FALSE);
        UnregisterTypeLibrary();
        return true;
    }
    if (m_commandLine.m_nShellCommand == CCommandLineInfo::AppRegister) {
        UpdateAutomationRegistry(TRUE);
        wchar_t program[1024] = {};
        GetModuleFileNameW(nullptr, program, 1024);
        RegisterTypeLibrary(program);
        return true;
    }
    return false;
}

namespace {

// An empty list's greyed entry says what it would list (the language library's texts).
constexpr UINT kNoRecentProjectsText = 61921, kNoRecentPartsText = 61922;

std::unique_ptr<CRecentFileList> MakeRecentList(UINT first, LPCWSTR section, LPCWSTR format, UINT emptyText)
{
    auto list = std::make_unique<CRecentFileList>(first, section, format, 4, 30);
    CString text;
    if (text.LoadString(emptyText))
        list->m_strEmptyText = text;
    return list;
}

} // namespace

bool CCorvanApp::CreateRecentLists()
{
    m_recentProjects = MakeRecentList(kFirstRecentProject, L"Recent Projects", L"Project%d", kNoRecentProjectsText);
    m_recentProjects->ReadList();
    m_recentParts = MakeRecentList(kFirstRecentPart, L"Recent Parts", L"Part%d", kNoRecentPartsText);
    m_recentParts->ReadList();
    return true;
}

void CCorvanApp::AddRecentPart(LPCWSTR path)
{
    if (!m_recentParts)
        m_recentParts = MakeRecentList(kFirstRecentPart, L"Recent Parts", L"Part%d", kNoRecentPartsText);
    m_recentParts->Add(path);
}

BEGIN_MESSAGE_MAP(CCorvanApp, CWinApp)
ON_COMMAND_RANGE(kFirstRecentProject, kFirstRecentProject + 3, OnOpenRecentProject)
ON_COMMAND_RANGE(kFirstRecentPart, kFirstRecentPart + 3, OnOpenRecentPart)
ON_UPDATE_COMMAND_UI_RANGE(kFirstRecentProject, kFirstRecentProject + 3, OnUpdateRecentProjects)
ON_UPDATE_COMMAND_UI_RANGE(kFirstRecentPart, kFirstRecentPart + 3, OnUpdateRecentParts)
ON_COMMAND(Corvan::ID_HELP_TUTORIAL, OnHelpTutorial)
ON_COMMAND(Corvan::ID_HELP_ABOUT, OnAppAbout)
ON_COMMAND(Corvan::ID_HELP_USER_COMMUNITY, OnHelpUserCommunity)
ON_COMMAND(Corvan::ID_HELP_REPAIR_SERVICE, OnHelpRepairService)
ON_COMMAND(Corvan::ID_OPTIONS_OPTIONS, OnOptions)
ON_COMMAND(Corvan::ID_VIEW_TAG_INDEX, OnTagIndex)
ON_COMMAND(Corvan::ID_VIEW_TAG_NAMES, OnTagNames)
ON_COMMAND(Corvan::ID_VIEW_TAG_PATHS, OnTagPaths)
ON_COMMAND(Corvan::ID_TOOLING_MOULDED_PART, OnMouldedPart)
ON_UPDATE_COMMAND_UI(Corvan::ID_VIEW_TAG_INDEX, OnUpdateTagIndex)
ON_UPDATE_COMMAND_UI(Corvan::ID_VIEW_TAG_NAMES, OnUpdateTagNames)
ON_UPDATE_COMMAND_UI(Corvan::ID_VIEW_TAG_PATHS, OnUpdateTagPaths)
END_MESSAGE_MAP()

void CCorvanApp::OnHelpTutorial()
{
    Corvan::OpenTutorial();
}

void CCorvanApp::OnAppAbout()
{
    CDlgAbout dialog;
    dialog.DoModal();
}

void CCorvanApp::OnHelpUserCommunity()
{
    Corvan::OpenUserCommunityPage();
}

void CCorvanApp::OnHelpRepairService()
{
    Corvan::OpenRepairServicePage();
}

void CCorvanApp::OnOptions()
{
    Corvan::OpenPreferences();
}

void CCorvanApp::OnTagIndex()
{
    Corvan::ToggleTagIndex();
}

void CCorvanApp::OnTagNames()
{
    Corvan::ToggleTagNames();
}

void CCorvanApp::OnTagPaths()
{
    Corvan::ToggleTagPaths();
}

void CCorvanApp::OnMouldedPart()
{
    Corvan::SetMouldedPart();
}

void CCorvanApp::OnUpdateTagIndex(CCmdUI* ui)
{
    Corvan::UpdateTagToggle(ui, Corvan::GetPartTagDisplay().index);
}

void CCorvanApp::OnUpdateTagNames(CCmdUI* ui)
{
    Corvan::UpdateTagToggle(ui, Corvan::GetPartTagDisplay().names);
}

void CCorvanApp::OnUpdateTagPaths(CCmdUI* ui)
{
    Corvan::UpdateTagToggle(ui, Corvan::GetPartTagDisplay().paths);
}

void CCorvanApp::OnOpenRecentProject(UINT id)
{
    const int index = int(id) - int(kFirstRecentProject);
    if (!m_recentProjects || index < 0 || index >= m_recentProjects->GetSize())
        throw std::invalid_argument("invalid recent-file index");
    // The shortcut skips the update's say; a held drag's item would go with the scene.
    if (DocumentHooks::IsDragInProgress())
        return;
    const CString path = (*m_recentProjects)[index];
    if (path.IsEmpty() || ::access(hvn::win::ToFsPath(path.GetString()).c_str(), F_OK) != 0) {
        // A file that is gone leaves the list without a word.
        if (index < m_recentProjects->GetCount())
            m_recentProjects->Remove(index);
        return;
    }
    if (CCorvanDoc* document = CCorvanDoc::GetCurrent()) {
        const int memoryState = CorvanCore::GetPreference<int32_t>(L"Import/STL", L"memory_state_project", 0);
        document->LoadProject(path, memoryState, CCorvanDoc::OpenProject, false, true, true);
    }
}

void CCorvanApp::OnOpenRecentPart(UINT id)
{
    const int index = int(id) - int(kFirstRecentPart);
    if (!m_recentParts || index < 0 || index >= m_recentParts->GetSize())
        throw std::invalid_argument("invalid recent-file index");
    // The shortcut skips the update's say; the import would open a step inside a held drag's.
    if (DocumentHooks::IsDragInProgress())
        return;
    const CString path = (*m_recentParts)[index];
    CCorvanDoc* document = CCorvanDoc::GetCurrent();
    bool loaded = false;
    if (!path.IsEmpty() && document) {
        CorvanCore::Part* part = nullptr;
        loaded = document->IMPORT_STL_EX(path.GetString(), true, true, part, -1, true, true, nullptr, 0, nullptr);
    }
    if (!loaded && index < m_recentParts->GetCount())
        m_recentParts->Remove(index);
}

namespace {

// The list fills its menu range; without an entry the command is greyed and says why.
void UpdateRecentList(CRecentFileList* list, CCmdUI* ui, UINT first, const wchar_t* none)
{
    if (list)
        list->UpdateMenu(ui);
    // Asked by its own id (a key, a bar, the walk of every command), an entry past the files
    // the list holds has no file to open.
    const bool pastTheFiles = !ui->m_pMenu && list && ui->m_nID >= first + UINT(list->GetCount()) && ui->m_nID < first + 4;
    if (!list || list->GetCount() == 0 || pastTheFiles)
        GreyCommand(*ui, none);
}

// While a drag's button is held every entry of the list greys: a project would take away the
// item the drag still moves, and a part's import would open a step inside the drag's.
void GreyRecentListForAHeldDrag(CCmdUI* ui, UINT first)
{
    if (!DocumentHooks::IsDragInProgress())
        return;
    if (ui->m_pMenu)
        for (UINT id = first; id <= first + 3; ++id)
            ui->m_pMenu->EnableMenuItem(id, MF_BYCOMMAND | MF_GRAYED);
    GreyCommand(*ui, CommandReason::kDragHeld);
}

} // namespace

void CCorvanApp::OnUpdateRecentProjects(CCmdUI* ui)
{
    UpdateRecentList(m_recentProjects.get(), ui, kFirstRecentProject, L"no recent project");
    GreyRecentListForAHeldDrag(ui, kFirstRecentProject);
}

void CCorvanApp::OnUpdateRecentParts(CCmdUI* ui)
{
    UpdateRecentList(m_recentParts.get(), ui, kFirstRecentPart, L"no recent part");
    GreyRecentListForAHeldDrag(ui, kFirstRecentPart);
}

void CCorvanApp::LoadPreferenceSet()
{
    if (!m_preferences)
        return;
    const MProductDefinition& definition = MProductDefinition::GetInstance();
    m_preferences->SetHost({definition.GetProductName(), wchar_t(definition.GetProductLineCode()), [] {
                                if (MMouseManager* mouse = MMouseManager::GetInstance())
                                    mouse->ReloadMouseBindings();
                            }});
    // Without a set the built-in defaults serve.
    m_preferences->LoadPreferenceSet(nullptr);
}

void CCorvanApp::SavePreferenceSet()
{
    if (m_preferences)
        m_preferences->SavePreferenceSet();
}

BOOL CCorvanApp::InitInstance()
{
    m_startingUp = true;
    struct EndOfStartUp {
        bool& flag;
        ~EndOfStartUp() { flag = false; }
    } endOfStartUp{m_startingUp};

    // 1. Which product this is; nothing is logged before it is known.
    if (!ReadProductDefinition())
        return FALSE;
    // 2. Start-up of copies started together runs one after the other.
    CSingleLock startupLock(&m_startupMutex, TRUE);
    // What an earlier version kept in Windows-named folders of the home folder moves to the
    // folders the program uses now, before anything reads or makes them.
    hvn::win::MoveEarlierSpecialFolders();
    // 3. OLE, for the automation objects and the preview server.
    m_oleReady = SUCCEEDED(OleInitialize(nullptr));
    // GDI+ for the windows that paint through it (the dialogs' pictures, the library's
    // buttons): outside a session it makes no bitmap, so it draws nothing on a window.
    {
        Gdiplus::GdiplusStartupInput gdiplus;
        if (Gdiplus::GdiplusStartup(&m_gdiplusToken, &gdiplus, nullptr) != Gdiplus::Ok)
            m_gdiplusToken = 0;
    }
    // Word and Excel reports go to the in-process Office stand-ins; there is no Office here.
    if (m_oleReady)
        reports::office::RegisterOfficeStandIns();
    // The machine texts a report's document-level tags ask for.
    RegisterProgramReportTags();

    // 4, 5. The log session and the preferences.
    m_logManager = std::make_unique<MLogManagerRP>();
    m_divazozOdireCreators = std::make_unique<DivazozOdirePropertyCreators>();
    m_preferences.reset();
    SliceViewer::InstallPreferencesColors();
    SliceViewer::InstallImportedSlices();
    SliceViewer::InstallSlicePreviewAnswer();
    SliceViewer::InstallPartSlices();
    // Meshes read from now on bring their assemblies ("AssemblyInfo") with them.
    HvnAM::RegisterAssemblyParser();
    // The customise dialog lists the slice and support colours pages among the colour pages.
    if (!CustomizeHooks().makePage)
        CustomizeHooks().makePage = [](UINT caption) -> IPreferencesPage* {
            if (caption == SliceViewer::PreferencesPageColors::kTitleId)
                return new SliceViewer::PreferencesPageColors;
            if (caption == CPreferencesPageRPViewColorsSupport::kCaption)
                return new CPreferencesPageRPViewColorsSupport;
            return nullptr;
        };
    m_preferences = std::make_unique<CPreferencesRP>();
    // Every element exists before the saved set is read, so that saved values reach it.
    AddDocumentPreferences(*m_preferences);
    Corvan::AddSettingsProfilePreferences(*m_preferences);
    m_logManager->StartSession();
    // 7, 8, 9. Names, language, log header.
    FillProcessTexts();
    if (!LoadLanguageLibrary())
        return FALSE;
    // The unit's texts were read when the process started, before any language library was
    // there to give them; read them again in the language now loaded.
    MUserUnit::GetInstance().SetUnit(MUserUnit::GetInstance().GetUnit());
    m_logManager->WriteLogHeader();
    // The crash reporter, when one is installed beside the program, with this session's log.
    SetUpCrashReporter();
    // 10, 11. The command line; the registration switches do their work and end the run.
    hvn::mfc::ParseCommandLine(m_commandLine, m_arguments);
    if (HandleRegistrationSwitches()) {
        m_registrationRun = true;
        return FALSE;
    }
    // 12. The preference set.
    LoadPreferenceSet();
    // The framework's application name (the profile's key under the company key): the
    // program's title.
    if (!m_pszAppName || !*m_pszAppName) {
        LoadResourceString(m_appTitle, 57344);
        if (m_appTitle.IsEmpty())
            m_appTitle = L"Corvan";
        m_pszAppName = m_appTitle.GetString();
    }
    // 15. The splash, unless another program's caller shows its own.
    if (m_commandLine.m_bShowSplash)
        ShowSplashScreen();
    // 16, 17, 18. Registry key, recent lists, the application's key.
    SetRegistryKey(L"Harrowgrove\\CorvanV");
    CreateRecentLists();
    if (!Corvan::ReadDefaultPlatforms(m_defaultPlatforms))
        return FALSE;
    m_registryKeyReady = true;
    // 20. Display options of the part list.
    m_showPartName = CorvanCore::GetPreference<bool>(L"View/Rotation", L"show_part_name", true);
    m_showPathInName = CorvanCore::GetPreference<bool>(L"View/Rotation", L"show_path_in_name", false);
    // 21. The IGES converter beside the program.
    RegisterIgesConverterPath(m_programFolder);
    // The advice to render with the graphics card, but not in the unattended platform test.
    if (!m_commandLine.HasExportPlatformTest())
        Corvan::AdviseHardwareRenderer();
    // 23, 24. The model root and the user unit.
    m_model.reset();
    m_model = std::make_unique<CorvanCore::Application>();
    Corvan::UpdateUserUnitFromActiveDataSet();
    // 26. The operation manager, timing each operation in the log.
    m_operationManager.reset();
    InstallRecoveryClient();
    m_operationManager = std::make_unique<OperationManager>();
    m_model->SetOperationManager(m_operationManager.get());
    m_operationManager->SetTimingLog(true);
    // The mouse manager, with the user's bindings, before any view registers its modes.
    m_mouseManager.reset();
    m_mouseManager = std::make_unique<MMouseManager>();
    RegisterCameraModes();
    RegisterHandleModes();
    RegisterMarkingModes();
    RegisterLabelPlanningModes();
    LabelPlanning::InstallLabelPlanningManager();
    // The textures page leaves out the textures that carry labels.
    Textures::SetLabelTextureTest(&LabelPlanning::IsLabelTexture);
    RegisterToolingModes();
    {
        // What the tool modes deliver, to the owners that exist so far.
        ToolingModes::Services tooling;
        tooling.addUserPoint = [](const int32_t point[3]) { return Corvan::Fix::AddUserPoint(point); };
        tooling.setFixDirection = [this](const MMPoint3d<double>& d) {
            Corvan::Fix::SetFixHolesDirection(d);
            if (auto* frame = dynamic_cast<CMainFrame*>(m_pMainWnd))
                frame->RefreshFixPages();
        };
        tooling.setExtrudeDirection = [this](const MMPoint3d<double>& d) {
            if (auto* frame = dynamic_cast<CMainFrame*>(m_pMainWnd))
                frame->SetExtrudeDirection(float(d.x), float(d.y), float(d.z));
        };
        // A picked edge is turned to face the extrude window's reference direction.
        tooling.getExtrudeDirection = [this](MMPoint3d<double>& d) {
            auto* frame = dynamic_cast<CMainFrame*>(m_pMainWnd);
            auto* dialog = frame ? dynamic_cast<CDlgExtrude*>(frame->GetToolWindow(FrameToolWindow::Extrude)) : nullptr;
            if (!dialog)
                return false;
            d = MMPoint3d<double>(dialog->reference[0], dialog->reference[1], dialog->reference[2]);
            return d.x != 0 || d.y != 0 || d.z != 0;
        };
        ToolingModes::SetServices(std::move(tooling));
    }
    RegisterPlacingModes();
    RegisterConstructModes();
    RegisterViewTabs();
    RegisterToolDialogs();
    RegisterTranslateToolDialogs();
    RegisterToolCommandDialogs();
    {
        // The check of all parts asks the tool pages whether a part needs fixing and where
        // to read about it.
        RegisterAnalysePartsCommand();
        AnalysePartsServices& analyse = GetAnalysePartsServices();
        analyse.needsAttention = [](CorvanCore::Part* part) { return PartNeedsFixing(part); };
        analyse.showFixInformationPage = [this] {
            if (auto* frame = dynamic_cast<CFrameWnd*>(m_pMainWnd))
                InformationPage::ShowFixInformationPage(dynamic_cast<CCorvanView*>(frame->GetActiveView()));
        };
        analyse.activatePartInformationPage = [this] {
            if (auto* frame = dynamic_cast<CMainFrame*>(m_pMainWnd))
                if (CToolSheetManager* sheets = frame->GetToolSheetManager())
                    sheets->ActivateToolPageByName(L"View.Toolsheet.Part.Info");
        };
    }
    RegisterOrientationToolDialog();
    RegisterCollisionToolDialogs();
    RegisterPropGenerationDialog();
    RegisterTreeSupportToolDialogs();
    RegisterAngledSupportPlaneDialog();
    RegisterRotationDialog();
    RegisterPartToolCommands();
    MMouseMarkShell::SetFixShellMarking([](MStlTriangle* picked, bool mark) { Corvan::Fix::SetShellNoiseFlag(picked, mark); });
    Corvan::InstallApplicationHooks(&m_startingUp, [this] { DestroySplashScreen(); });
    Corvan::InstallFrameServices(true);
    StartFixSubsystem();
    InstallSupportServices();
    InstallSupportEditingServices(true);
    // Fixture centring, rotate-to-bottom-plane and placing after import move parts as units.
    CorvanCore::InstallCompositeTranslation();
    RegisterModificationTools();
    InstallViewPrinting();
    InstallOfficeReports();
    quotation::InstallQuotationReports();
    InstallQuestionDialogs();
    // 28. The document template; projects open and save through the document's code.
    InstallDocumentProjectFiles();
    // A logging configuration may name the import's appender from now on.
    ImportLogAppender::registerClass();
    // The converter starts now, so that it is ready by the first CAD import.
    ConverterHolder::SetLanguageSource([] { return int32_t(MProductDefinition::GetInstance().GetLanguageCode()); });
    // Support reads the log: it names the converter the session worked with, once the
    // converter has answered; start-up does not wait for it.
    ConverterHolder::Start([this](const std::wstring& version) {
        if (m_logManager)
            m_logManager->WriteConverterVersion(version);
    });
    CDlgAbout::SetConverterVersionSource([] {
        ConverterHolder* holder = ConverterHolder::Get();
        return holder ? holder->Version() : std::wstring();
    });
    TechSupportRequest::SetConverterVersionSource([] {
        ConverterHolder* holder = ConverterHolder::Get();
        return holder ? holder->Version() : std::wstring();
    });
    // Before a tooling record is read or a document hands its tooling work over.
    InstallToolingModelServices();
    // The frame's tooling steps (the preprocessor) run through the tooling design.
    ToolingDesign::InstallToolingDesign();
    // The fixture module: its marking mode, fixtures page and the frame's fixture commands;
    // a fixture turned into a part takes its measurements along.
    Holdrex::InstallFixturesUi(true);
    Corvan::InstallFixtureMeasurementMove(true);
    InstallCoordinateSystemServices(true);
    InstallQuotationInvalidation(true);
    // Kyvern printers get their striped tray, in projects too, whatever the edition.
    Kyvern::InstallKyvernMachineItem(true);
    // The machine dialogs and the Kyvern module reach the printer maker's job manager.
    Kyvern::InstallKyvernJobManager(true);
    // Tools.Alignment, Tools.UserCoordinateSystem and Tools.LoadUcsFile.
    InstallAlignmentTools(true);
    // Saved projects carry a picture the view draws; the frame's render test opens the view's dialog.
    InstallViewServices();
    AddLaserOverlapLayer();
    AddLabelPlanningLayer();
    // The tooling module's surfaces and borders after the coordinate systems.
    ToolingDesign::InstallToolingRenderer();
    AddMeasurementLayer();
    // The buttons every measurement page shares.
    Measure::InstallMeasurementPageServices();
    FixedToolbars::RealLifeMeasurementOpener() = [] { MeasurementsRealLifeController::GetInstance().Open(); };
    Measure::InstallRealLifeMeasurement();
    // After the measurement pages' hook, which it passes the other captions on to.
    InstallConverterPreferencePage();
    Measure::RegisterPartCommands();
    RegisterAnalysisDialogs();
    RegisterQuotationDialogs();
    RegisterQuotationTechnologyDialogs();
    BatchImport::RegisterBatchImportCommand();
    Fluxmere::RegisterFluxmereCommands();
    // ".cvx" saves ask which parts go in, loads of a file with several meshes which come out.
    CvxDialogs::InstallCvxDialogs();
    // An installed order system reaches the program through its plug-in object.
    Ordrix::AttachPlugin();
    RenderTestFactory() = [](const RenderTestDialogDescription& description) -> HWND {
        static std::unique_ptr<CDlgRenderTest> dialog;
        dialog = std::make_unique<CDlgRenderTest>(description.view, description.parent);
        return dialog->Create(description.parent) ? dialog->m_hWnd : nullptr;
    };
    {
        ProjectPathHooks& hooks = GetProjectPathHooks();
        hooks.addRecentProject = [this](const std::wstring& path) {
            if (m_recentProjects)
                m_recentProjects->Add(path.c_str());
        };
        hooks.addRecentPart = [this](const std::wstring& path) {
            AddRecentPart(path.c_str());
        };
        hooks.currentProjectPath = [] { return Corvan::GetCurrentProjectName(); };
        hooks.activeModule = [this] { return int(m_activeModule); };
    }
    AddDocTemplate(new CCorvanSingleDocTemplate);
    // 29. Imports start in the preferences' storage state.
    if (CorvanCore::IPreferences* preferences = CorvanCore::IPreferences::GetInstance()) {
        preferences->SetValue(L"Import/STL", L"memory_state_stl", CorvanCore::PreferenceValue(int32_t(0)));
        preferences->SetValue(L"Import/STL", L"memory_state_project", CorvanCore::PreferenceValue(int32_t(0)));
    }
    // 31. The shell's open command for the document type.
    {
        wchar_t program[1024] = {};
        if (GetModuleFileNameW(nullptr, program, 1024))
            RegisterShellOpenCommand(CorvanDocumentProgId, program);
    }
    // 32. The first document.
    if (m_commandLine.m_bRunEmbedded || m_commandLine.m_bRunAutomated) {
        m_automationStart = true;
        OnFileNew();
    } else if (!OpenCommandLineFiles()) {
        return FALSE;
    }
    // 33. The event a starting program waits on.
    CreateStartupEvent();
    // 34. The main window and the command-line work.
    if (!m_pMainWnd || !m_pMainWnd->m_hWnd)
        return FALSE;
    m_pMainWnd->DragAcceptFiles(TRUE);
    SwitchModule(ModuleNone, ModuleMain);
    {
        Corvan::Editions::EditionFacts facts = Corvan::ReadEditionFacts(
            MProductDefinition::GetInstance(), &Corvan::ReadApplicationRegistryText);
        facts.newDocumentPhase = m_startupNewDocument;
        m_frontEnd = Corvan::StartSimplifiedFrontEnd(std::move(facts));
    }
    m_startupNewDocument = false;
    RestoreWindowPlacement();
    // The work of a killed session, asked about over the shown main window; recovered, it
    // is work still to be saved.
    bool recovered = false;
    if (!m_automationStart)
        if (CCorvanDoc* document = CCorvanDoc::GetCurrent())
            recovered = document->CheckForRecoveryAfterStart();
    // A product variant of its own starts with its parts in memory and the view's display
    // modes fixed; the simplified front ends do the same from their start.
    if (!m_frontEnd && !m_automationStart &&
        MProductDefinition::GetInstance().GetEdition() == MProductDefinition::Edition::Fluxmere)
        ToolingDesign::PrepareVariantStart();
    if (m_automationStart)
        m_pMainWnd->ShowWindow(SW_HIDE);
    // An empty project opens on the information page.
    ActivateFirstViewTab(m_pMainWnd);
    // The active view hears that start-up has shown it.
    if (auto* frame = dynamic_cast<CFrameWnd*>(m_pMainWnd))
        if (CView* view = frame->GetActiveView())
            view->SendMessage(0x06D9, 0, 0);
    Corvan::SettleFileAssociations(m_automationStart);
    ApplyModuleKeyword();
    if (!m_commandLine.m_commandFile.IsEmpty() && !RunCommandLineCommandFile())
        return FALSE;
    // The export's regression run: the list's projects exported unattended, the report
    // written, and the program ends as a command-line run does.
    if (m_commandLine.HasExportPlatformTest()) {
        ExportPlatform::RunExportPlatformTestsFromCommandLine(m_commandLine.m_firstTestFile.GetString(),
                                                              m_commandLine.m_secondTestFile.GetString());
        if (CCorvanDoc* document = CCorvanDoc::GetCurrent())
            document->SetModifiedFlag(FALSE);
        m_pMainWnd->PostMessage(WM_CLOSE);
    }
    if (CCorvanDoc* document = CCorvanDoc::GetCurrent())
        document->SetModifiedFlag(recovered ? TRUE : FALSE);
    // 13. Automation clients may create objects from here on; a start of its own keeps
    // the program running when the last client leaves.
    RegisterAutomationFactories();
    if (!m_automationStart && !m_appLocked) {
        AfxOleLockApp();
        m_appLocked = true;
    }
    if (m_startupEvent) {
        m_startupEvent->SetEvent();
        m_startupEvent.reset();
    }
    // 34.17. Looked up by name: present on every system this runs on, but asked as there.
    if (HMODULE user32 = GetModuleHandleW(L"user32.dll"))
        if (auto disable = reinterpret_cast<void (*)()>(GetProcAddress(user32, "DisableProcessWindowsGhosting")))
            disable();
    // 16. The preview server for the shell's preview handler.
    m_previewServer = std::make_unique<PreviewServerRegistration>();
    return TRUE;
}

bool CCorvanApp::OpenCommandLineFiles()
{
    m_startupNewDocument = true;
    const std::vector<CString>& files = m_commandLine.m_files;
    if (files.empty()) {
        OnFileNew();
        return m_pMainWnd != nullptr;
    }
    m_startupNewDocument = false;
    if (!OpenDocumentFile(files.front())) {
        m_workFailed = true;
        return false;
    }
    const std::wstring folder = FolderOf(files.front().GetString());
    if (m_preferences)
        m_preferences->GetGeneral()->RememberFolder(folder);
    CCorvanDoc* document = CCorvanDoc::GetCurrent();
    for (size_t i = 1; i < files.size() && document; ++i) {
        CorvanCore::Part* part = nullptr;
        if (!document->IMPORT_STL_EX(files[i].GetString(), false, true, part, -1, true, true, nullptr, 0, nullptr))
            m_workFailed = true;
    }
    return true;
}

bool CCorvanApp::RunCommandLineCommandFile()
{
    MExternalCommandFactoryCorvan factory(dynamic_cast<CFrameWnd*>(m_pMainWnd));
    if (!m_commandFile->Read(m_commandLine.m_commandFile.GetString(), &factory) || !m_commandFile->ExecuteAll()) {
        m_workFailed = true;
        return false;
    }
    return true;
}

namespace {

// Said in the status bar, where the person who started the program looks, and in the log.
void TellModuleKeyword(const std::wstring& text)
{
    MLogPlugIn& logger = MLogManager::GetPlugIn();
    if (logger.CanWarning())
        logger.Warning(text.c_str());
    PostStandingStatusNote(text);
}

} // namespace

void CCorvanApp::ApplyModuleKeyword()
{
    // Each keyword runs the frame's own command for its module, which the module's leave
    // command ends as usual; the concept-machine module is not part of this program.
    struct ModuleKeyword {
        const wchar_t* keyword;
        UINT command;
    };
    static constexpr ModuleKeyword kModules[] = {{L"tl", 33146}, {L"hj", 33536}, {L"pq", 33680}};
    const CString& keyword = m_commandLine.m_module;
    if (keyword.IsEmpty() || !m_pMainWnd)
        return;
    for (const ModuleKeyword& module : kModules) {
        if (keyword != module.keyword)
            continue;
        ReasonRecordingCmdUI ui;
        ui.m_nID = module.command;
        ui.m_bEnabled = TRUE;
        m_pMainWnd->OnCmdMsg(module.command, int(CN_UPDATE_COMMAND_UI), &ui, nullptr);
        if (!ui.m_bEnabled) {
            std::wstring why = ReasonSentence(ui.GetReason());
            if (why.empty())
                why = LoadResourceText(50405);
            TellModuleKeyword(hvn::win::FormatW(LoadResourceText(50403).c_str(), keyword.GetString(), why.c_str()));
            return;
        }
        m_pMainWnd->SendMessage(WM_COMMAND, MAKEWPARAM(module.command, 0), 0);
        return;
    }
    TellModuleKeyword(hvn::win::FormatW(LoadResourceText(50404).c_str(), keyword.GetString()));
}

void CCorvanApp::CreateStartupEvent()
{
    if (m_commandLine.m_event.IsEmpty() || m_startupEvent)
        return;
    m_startupEvent = std::make_unique<CEvent>(FALSE, TRUE, m_commandLine.m_event);
}

void CCorvanApp::RestoreWindowPlacement()
{
    WINDOWPLACEMENT placement {};
    placement.length = sizeof placement;
    std::vector<BYTE> bytes;
    BYTE* data = nullptr;
    UINT size = 0;
    if (GetProfileBinary(L"Settings", L"WindowPlacement", &data, &size) && data) {
        bytes.assign(data, data + size);
        delete[] data;
    }
    if (!UnpackPlacement(bytes, placement) && !m_pMainWnd->GetWindowPlacement(&placement))
        return;
    const UINT show = placement.showCmd;
    placement.showCmd = SW_SHOWMINIMIZED;
    m_pMainWnd->SetWindowPlacement(&placement);
    placement.showCmd = show == SW_HIDE ? SW_SHOWNORMAL : show;
    m_pMainWnd->SetWindowPlacement(&placement);
}

void CCorvanApp::ShowSplashScreen()
{
    const CString& caller = m_commandLine.m_caller;
    if (caller.CompareNoCase(L"trivex") == 0 || caller.CompareNoCase(L"medrix") == 0)
        return;
    DestroySplashScreen();
    // The Japanese product shows its own picture.
    m_splash = std::make_unique<CDlgSplashScreen>(MProductDefinition::GetInstance().GetLanguageCode() == 6);
    if (!m_splash->Create(CDlgSplashScreen::IDD)) {
        m_splash.reset();
        return;
    }
    m_splash->ShowWindow(SW_SHOW);
    m_splashShown = true;
}

void CCorvanApp::DestroySplashScreen()
{
    if (!m_splash)
        return;
    if (m_splash->m_hWnd)
        m_splash->DestroyWindow();
    m_splash.reset();
}

CWnd* CCorvanApp::GetSplashWindow() const
{
    return m_splash && m_splash->m_hWnd ? m_splash.get() : nullptr;
}

void CCorvanApp::SwitchModule(int32_t previous, int32_t next, int32_t code)
{
    // The switch applies the next module's tool-box layout, whose pages judge whether they
    // are offered by the model's module and the application mode: both name the next module
    // while it runs, as this application's own module does.
    CorvanCore::Application* model = CorvanCore::Application::Instance();
    m_activeModule = next;
    m_applicationMode = ApplicationModeOfModule(next);
    if (model)
        model->SetActiveModule(next);
    auto operation = std::make_unique<ModuleSwitching::OperationModuleSwitch>([this] { PrepareModules(); });
    operation->GetParameters() = ModuleSwitching::ParametersModuleSwitch{previous, next, code};
    std::unique_ptr<CorvanCore::IOperation> owned(std::move(operation));
    // A switch that did not run leaves the module, and so the mode, where they were.
    if (!ExecuteOperation(owned)) {
        m_activeModule = previous;
        m_applicationMode = ApplicationModeOfModule(previous);
        if (model)
            model->SetActiveModule(previous);
    }
    if (model) {
        if (m_activeModule == Holdrex::kFixtureModule && next != previous)
            Holdrex::EnterFixtureModule(model->GetDatabase());
    }
    if (m_logManager)
        m_logManager->SetLogModule(m_activeModule);
    printqueue::OnPrintQueueModuleSwitch(m_activeModule);
}

int32_t CCorvanApp::ApplicationModeOfModule(int32_t module)
{
    switch (module) {
    case 1: // support generation
    case 2: // mould tooling
    case 3: // alignment
    case 6: // tooling quotation
        return module;
    default:
        return 0;
    }
}

void CCorvanApp::ReturnToApplicationMode0(int32_t code)
{
    m_applicationMode = 0;
    SwitchModule(m_activeModule, ModuleMain, code);
}

CorvanKyvernModule& CCorvanApp::GetKyvernModule()
{
    if (!m_kyvern)
        m_kyvern = std::make_unique<CorvanKyvernModule>();
    return *m_kyvern;
}

void CCorvanApp::PrepareModules()
{
    // The vendor module object comes with the edition front ends.
}

void CCorvanApp::SetDocumentTitleFromPath(const CString& path)
{
    CCorvanDoc* document = CCorvanDoc::GetCurrent();
    if (!document)
        return;
    if (!path.IsEmpty()) {
        const std::wstring p = path.GetString();
        const size_t slash = p.find_last_of(L"\\/");
        document->SetTitle(slash == std::wstring::npos ? p.c_str() : p.substr(slash + 1).c_str());
        document->SetPathName(path, TRUE);
    } else {
        CString title;
        LoadResourceString(title, 138);
        document->SetTitle(title);
        document->ClearPathName();
    }
}

CDocument* CCorvanApp::OpenDocumentFile(LPCWSTR path)
{
    CDocument* document = CWinApp::OpenDocumentFile(path);
    if (!document || !path)
        return document;
    CString projectExtension;
    LoadResourceString(projectExtension, kProjectExtension);
    if (CString(ExtensionOf(path).c_str()).CompareNoCase(projectExtension) != 0) {
        AddRecentPart(path);
    }
    return document;
}

void CCorvanApp::FireOperationCompleted()
{
    CorvanCore::Application* model = CorvanCore::Application::Instance();
    CorvanCore::Database* database = model ? model->GetDatabase() : nullptr;
    if (CorvanCore::Database::NotificationProxy* proxy = database ? database->GetNotificationProxy() : nullptr)
        CorvanCore::SendOperationCompleted(*proxy);
}

BOOL CCorvanApp::OnIdle(LONG count)
{
    MStatusInfo* record = MStatusInfo::GetInstance();
    if (record && record->m_textSetByCallback && record->m_level < 1) {
        ::SetStatusMessage(kIdleMessage);
        record->m_textSetByCallback = false;
    }
    const BOOL more = CWinApp::OnIdle(count);
    if (!more)
        FireOperationCompleted();
    return more;
}

void CCorvanApp::ReleaseOwnAutomationLock()
{
    if (m_appLocked) {
        AfxOleUnlockApp();
        m_appLocked = false;
    }
}

int CCorvanApp::ExitInstance()
{
    // Each step skips what start-up never made.
    // 1, 2. No automation client or preview handler reaches the program any more.
    COleObjectFactory::RevokeAll();
    m_previewServer.reset();
    if (m_appLocked) {
        AfxOleUnlockApp();
        m_appLocked = false;
    }
    if (CorvanCore::IPreferences* preferences = CorvanCore::IPreferences::GetInstance()) {
        preferences->SetValue(L"View/Rotation", L"show_part_name", CorvanCore::PreferenceValue(m_showPartName));
        preferences->SetValue(L"View/Rotation", L"show_path_in_name", CorvanCore::PreferenceValue(m_showPathInName));
    }
    DestroySplashScreen();
    // The module's switchers go unrestored: the scene they changed goes too.
    ModuleSwitching::ClearSwitchers();
    if (m_recentProjects)
        m_recentProjects->WriteList();
    if (m_recentParts)
        m_recentParts->WriteList();
    if (m_registryKeyReady)
        Corvan::WriteAssociationsAndDefaultPlatforms(m_defaultPlatforms);
    GetProjectPathHooks() = ProjectPathHooks();
    CDlgAbout::SetConverterVersionSource(nullptr);
    TechSupportRequest::SetConverterVersionSource(nullptr);
    ConverterHolder::Stop();
    // Tooling work another instance handed over goes back to it while the model still
    // holds the project, and the tooling features let go of their parts while the model
    // still holds them (the document itself goes after the model).
    if (CCorvanDoc* document = CCorvanDoc::GetCurrent())
        if (MToolingGlobal* tooling = document->GetToolingGlobal()) {
            if (tooling->handOver)
                tooling->HandOver();
            tooling->ReleaseToolingObjects();
        }
    // The front end's dialogs are the main window's children.
    Corvan::StopSimplifiedFrontEnd(m_frontEnd);
    // The document and its frame go while the model still exists.
    if (m_pMainWnd && m_pMainWnd->m_hWnd)
        m_pMainWnd->DestroyWindow();
    m_pMainWnd = nullptr;
    // The part lists went with the frame; their controller goes while the model it listens
    // to still exists (a controller kept past its database would come back to the next
    // one without rows).
    ReleasePartListController();
    Corvan::InstallFrameServices(false);
    InstallAlignmentTools(false);
    InstallCoordinateSystemServices(false);
    InstallQuotationInvalidation(false);
    Kyvern::InstallKyvernJobManager(false);
    Kyvern::InstallKyvernMachineItem(false);
    Corvan::RemoveApplicationHooks();
    StopFixSubsystem();
    InstallSupportEditingServices(false);
    RemoveSupportServices();
    RemoveQuestionDialogs();
    // The order system lets go of the program's services before the model goes.
    Ordrix::DetachPlugin();
    if (m_model)
        m_model->SetOperationManager(nullptr);
    m_operationManager.reset();
    m_model.reset();
    m_divazozOdireCreators.reset();
    SavePreferenceSet();
    m_preferences.reset();
    if (m_logManager) {
        m_logManager->StopSession();
        m_logManager.reset();
    }
    AfxSetResourceHandle(nullptr);
    // 14.
    UnregisterProgramReportTags();
    if (m_oleReady) {
        reports::office::UnregisterOfficeStandIns();
        OleUninitialize();
        m_oleReady = false;
    }
    // After the windows and the model, the last holders of GDI+ pictures.
    if (m_gdiplusToken) {
        Gdiplus::GdiplusShutdown(m_gdiplusToken);
        m_gdiplusToken = 0;
    }
    return CWinApp::ExitInstance();
}
