#pragma once
// The program's one application object. InitInstance brings the process up in a fixed
// order (product definition, start-up lock, log session, preferences, language, command
// line, registry settings, the model's singletons, the document template, the first
// document, the start-up event, the main window and the command file); ExitInstance saves
// what must survive the run and frees the singletons in a fixed order, also after a start
// that failed. OnIdle restores the idle status text and reports completed operations.
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <utility>

#include "platform/mfc/AfxSync.h"
#include "platform/mfc/CDocView.h"
#include "platform/mfc/CWinApp.h"
#include "shell/services/ApplicationModules.h"
#include "shell/startup/CorvanCommandLineInfo.h"

namespace CorvanCore {
class Application;
}
class CDlgSplashScreen;
class CorvanFixProfileCurrent;
class CPreferencesRP;
class DivazozOdirePropertyCreators;
class MExternalCommandFile;
class MLogManagerRP;
class MMouseManager;
class OperationManager;
class PreviewServerRegistration;

// The template joining the document, the main frame and the view (resource 128).
namespace Corvan {
struct SimplifiedFrontEnd;
}

class CCorvanSingleDocTemplate : public CSingleDocTemplate {
public:
    CCorvanSingleDocTemplate();
    CDocument* OpenDocumentFile(LPCWSTR path, BOOL addToRecent, BOOL makeVisible) override;
    using CSingleDocTemplate::OpenDocumentFile;
    // Failures are told: 61700 (no document), 36736 (no main window).
    CDocument* CreateNewDocument() override;
    CFrameWnd* CreateNewFrame(CDocument* document, CFrameWnd* other) override;
};

class CCorvanApp : public CWinApp {
public:
    // Module codes of the active module.
    enum Module : int32_t { ModuleNone = -1, ModuleMain = 0, ModuleSupport = 1 };

    CCorvanApp();
    ~CCorvanApp() override;

    BOOL InitInstance() override;
    int ExitInstance() override;
    BOOL OnIdle(LONG count) override;
    CDocument* OpenDocumentFile(LPCWSTR path) override;

    // Sends one OperationCompleted with the change bits collected since the last one.
    void FireOperationCompleted();
    // Makes the module active through an undoable operation; the previous one stays when
    // it fails. The log's module column follows.
    void SwitchModule(int32_t previous, int32_t next, int32_t code = 0);
    int32_t GetActiveModule() const { return m_activeModule; }
    // The lock start-up took for a start of its own goes at the first close; the process
    // then ends once no automation client holds an object.
    void ReleaseOwnAutomationLock();
    // Called by the module switch's main step after every switch.
    void PrepareModules();
    // The part list's display options (read from and written back to the view preferences).
    bool GetShowPartName() const { return m_showPartName; }
    void SetShowPartName(bool on) { m_showPartName = on; }
    bool GetShowPathInName() const { return m_showPathInName; }
    void SetShowPathInName(bool on) { m_showPathInName = on; }
    // The document's title from a project path (resource 138 and no path when empty).
    void SetDocumentTitleFromPath(const CString& path);

    // Where "Corvan.mpd" and the language library are looked for (the program's folder).
    void SetProgramFolder(const std::wstring& folder) { m_programFolder = folder; }
    const std::wstring& GetProgramFolder() const { return m_programFolder; }
    // The arguments InitInstance parses (the program name excluded).
    void SetArguments(std::vector<std::wstring> arguments) { m_arguments = std::move(arguments); }

    CorvanCommandLineInfo& GetCommandLine() { return m_commandLine; }
    MLogManagerRP* GetLogManager() const { return m_logManager.get(); }
    CRecentFileList* GetRecentParts() const { return m_recentParts.get(); }
    CRecentFileList* GetRecentProjects() const { return m_recentProjects.get(); }
    bool IsStartupNewDocument() const { return m_startupNewDocument; }
    bool IsAutomationStart() const { return m_automationStart; }
    bool IsStartingUp() const { return m_startingUp; }
    // The start-up splash window while it shows, else null; whether this run showed one.
    CWnd* GetSplashWindow() const;
    bool SplashWasShown() const { return m_splashShown; }
    // True when the run only registered or unregistered the automation server.
    bool WasRegistrationRun() const { return m_registrationRun; }
    // A file named on the command line did not open or import, or the command file failed
    // (each was told to the user and logged); the run's exit code says so.
    bool HasFailedWork() const { return m_workFailed; }
    // The preview server from the end of start-up to exit; null before and after.
    PreviewServerRegistration* GetPreviewServer() const { return m_previewServer.get(); }

    // The shortcut library the default GUI profile's keys come from: null until the first
    // default profile loads it, freed with the application.
    HMODULE GetShortcutLibrary() const { return m_shortcutLibrary; }
    void SetShortcutLibrary(HMODULE module) { m_shortcutLibrary = module; }

    // The application mode the view's and the frame's rules ask: 0 normal, 1 support
    // generation, 2 mould tooling, 3 alignment, 6 tooling quotation; follows every module
    // switch (the other modules run in mode 0).
    int32_t GetApplicationMode() const { return m_applicationMode; }
    static int32_t ApplicationModeOfModule(int32_t module);
    void SetApplicationMode(int32_t mode) { m_applicationMode = mode; }
    // Back to mode 0 and the main module, through the module switch with that code.
    void ReturnToApplicationMode0(int32_t code);
    ModuleController& GetModuleController() { return m_moduleController; }
    // The printer vendor's module, made on first use.
    CorvanKyvernModule& GetKyvernModule();

    // The default platforms the machine library offers first.
    std::list<std::pair<CString, int>>& GetDefaultPlatforms() { return m_defaultPlatforms; }

    // A recent project (38339-38342) or part (38343-38346) chosen from the menu.
    void OnOpenRecentProject(UINT id);
    void OnOpenRecentPart(UINT id);
    void OnUpdateRecentProjects(CCmdUI* ui);
    void OnUpdateRecentParts(CCmdUI* ui);
    // Help, about, preferences, the part-tag switches and the moulded-part flag.
    void OnHelpTutorial();
    void OnAppAbout();
    void OnHelpUserCommunity();
    void OnHelpRepairService();
    void OnOptions();
    void OnTagIndex();
    void OnTagNames();
    void OnTagPaths();
    void OnMouldedPart();
    void OnUpdateTagIndex(CCmdUI* ui);
    void OnUpdateTagNames(CCmdUI* ui);
    void OnUpdateTagPaths(CCmdUI* ui);

    // The texts start-up fills for the log header; each stays as it was when its query
    // fails.
    static CString s_userName;
    static CString s_productText;
    static CString s_computerName;

protected:
    DECLARE_MESSAGE_MAP()

private:
    bool ReadProductDefinition();
    bool HandleRegistrationSwitches();
    bool CreateRecentLists();
    // Adds to the recent parts, making the list first when start-up has not.
    void AddRecentPart(LPCWSTR path);
    bool OpenCommandLineFiles();
    bool RunCommandLineCommandFile();
    void ApplyModuleKeyword();
    void FillProcessTexts();
    // The current fix profile, the repair services over it and the fix subsystem's hook;
    // stopping is safe to repeat.
    void StartFixSubsystem();
    void StopFixSubsystem();
    void CreateStartupEvent();
    void RestoreWindowPlacement();
    void ShowSplashScreen();
    void DestroySplashScreen();
    void LoadPreferenceSet();
    void SavePreferenceSet();

    CorvanCommandLineInfo m_commandLine;
    std::vector<std::wstring> m_arguments;
    std::wstring m_programFolder;
    HMODULE m_shortcutLibrary = nullptr;
    CString m_appTitle;
    bool m_showPartName = true;
    bool m_showPathInName = false;
    std::unique_ptr<MLogManagerRP> m_logManager;
    // Divazoz Odire sets stored with parts are read back while these live.
    std::unique_ptr<DivazozOdirePropertyCreators> m_divazozOdireCreators;
    std::unique_ptr<CorvanCore::Application> m_model;
    std::unique_ptr<CEvent> m_startupEvent;
    std::unique_ptr<OperationManager> m_operationManager;
    std::unique_ptr<MMouseManager> m_mouseManager;
    std::unique_ptr<CorvanFixProfileCurrent> m_fixProfile;
    std::unique_ptr<CPreferencesRP> m_preferences;
    std::unique_ptr<CDlgSplashScreen> m_splash;
    CMutex m_startupMutex;
    std::list<std::pair<CString, int>> m_defaultPlatforms;
    int32_t m_activeModule = ModuleNone;
    int32_t m_applicationMode = 0;
    ModuleController m_moduleController;
    std::unique_ptr<CorvanKyvernModule> m_kyvern;
    // The light, Meridex and Kyvern products' and the jewellery line's front end; none in
    // the other products.
    std::unique_ptr<Corvan::SimplifiedFrontEnd> m_frontEnd;
    std::unique_ptr<MExternalCommandFile> m_commandFile;
    std::unique_ptr<CRecentFileList> m_recentParts;
    std::unique_ptr<CRecentFileList> m_recentProjects;
    bool m_startupNewDocument = false;
    bool m_automationStart = false;
    bool m_startingUp = false;
    bool m_registrationRun = false;
    bool m_workFailed = false;
    bool m_splashShown = false;
    // The application's registry key was read at start: exit writes it back.
    bool m_registryKeyReady = false;
    bool m_oleReady = false;
    // GDI+ session: pictures decode only inside one, and the dialogs' pictures are GDI+.
    ULONG_PTR m_gdiplusToken = 0;
    bool m_appLocked = false;
    std::unique_ptr<PreviewServerRegistration> m_previewServer;
};
