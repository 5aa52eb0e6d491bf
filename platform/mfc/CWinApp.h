#pragma once
// The application object: one per program (AfxGetApp). Run pumps the thread's messages,
// offers each to the windows' PreTranslateMessage from the target up, and calls OnIdle with
// rising counts while it answers TRUE; idle time deletes the temporary wrappers. Headless,
// Run replays the input script (commands to the main window, prompter answers, actions)
// one step per idle turn and returns once the script is done and the thread idle.
// Resources come from the resource handle (the language module once set), then the
// program (AfxFindResourceHandle).
#include <functional>
#include <list>
#include <memory>
#include <vector>

#include "platform/mfc/CCmdTarget.h"
#include "platform/mfc/CString.h"
#include "platform/win/window/Prompter.h"

class CWnd;
class CDocument;
class CDocTemplate;

class HVN_PLATFORM_API CRecentFileList {
public:
    // entryFormat: "File%d" (counted from 1).
    CRecentFileList(UINT start, LPCWSTR section, LPCWSTR entryFormat, int size, int maxDisplayLength = 30);
    virtual ~CRecentFileList() = default;

    int GetSize() const { return m_nSize; }
    int GetCount() const { return static_cast<int>(m_files.size()); }
    // The name of entry i, empty past the end.
    CString operator[](int index) const;
    // Moves (or adds) the file to the front; the list keeps at most its size.
    virtual void Add(LPCWSTR path);
    virtual void Remove(int index);
    virtual void ReadList();
    virtual void WriteList();
    // Writes the entries onto the menu items of the first id's position (or disables it).
    virtual void UpdateMenu(CCmdUI* cmdUI);
    // The display text of an entry: shortened to the display length, prefixed "&1 ".
    CString GetDisplayName(int index) const;

    UINT m_nStart;
    CString m_strSectionName;
    CString m_strEntryFormat;
    int m_nSize;
    int m_nMaxDisplayLength;
    // The greyed entry an empty list shows.
    CString m_strEmptyText = L"Recent File";

private:
    std::vector<CString> m_files;
};

// One step of a headless run: an action, a command posted to the main window, then the
// prompter answers that follow it.
struct AfxInputStep {
    UINT command = 0;
    std::vector<hvn::win::PromptStep> answers;
    std::function<void()> action;
};

class HVN_PLATFORM_API CWinThread : public CCmdTarget {
    DECLARE_DYNAMIC(CWinThread)
public:
    CWinThread();
    ~CWinThread() override;

    virtual BOOL InitInstance();
    virtual int ExitInstance();
    virtual int Run();
    // FALSE when there is no more idle work for this turn.
    virtual BOOL OnIdle(LONG count);
    virtual BOOL PreTranslateMessage(MSG* msg);
    virtual CWnd* GetMainWnd();

    CWnd* m_pMainWnd = nullptr;
    CWnd* m_pActiveWnd = nullptr;
    int m_nExitCode = 0;
};

class HVN_PLATFORM_API CWinApp : public CWinThread {
    DECLARE_DYNAMIC(CWinApp)
public:
    explicit CWinApp(LPCWSTR appName = nullptr);
    ~CWinApp() override;

    BOOL InitInstance() override;
    int ExitInstance() override;
    int Run() override;
    BOOL OnIdle(LONG count) override;

    // Profile values under HKCU\Software\<registry key>\<application> once a key is set.
    void SetRegistryKey(LPCWSTR key);
    void SetRegistryKey(UINT id);
    UINT GetProfileInt(LPCWSTR section, LPCWSTR entry, int defaultValue);
    BOOL WriteProfileInt(LPCWSTR section, LPCWSTR entry, int value);
    CString GetProfileString(LPCWSTR section, LPCWSTR entry, LPCWSTR defaultValue = nullptr);
    BOOL WriteProfileString(LPCWSTR section, LPCWSTR entry, LPCWSTR value);
    // The caller frees *data with delete[].
    BOOL GetProfileBinary(LPCWSTR section, LPCWSTR entry, BYTE** data, UINT* bytes);
    BOOL WriteProfileBinary(LPCWSTR section, LPCWSTR entry, LPBYTE data, UINT bytes);
    void LoadStdProfileSettings(UINT maxRecentFiles = 4);
    // HKEY_CURRENT_USER\Software\<registry key>\<profile name>, opened (made when missing)
    // for the caller to close; null without a registry key.
    HKEY GetAppRegistryKey();
    // Deletes the key `keyName` under `parent` with everything below it; a Windows error
    // number (ERROR_SUCCESS when it is gone).
    LONG DelRegTree(HKEY parent, const CString& keyName);
    // Help through the help viewer (HtmlHelpW with the help file path, the command and the
    // data; WinHelp's HELP_CONTEXT asks for the context number), which records every request.
    virtual void WinHelp(DWORD_PTR data, UINT command = 0x0001);

    // Documents.
    void AddDocTemplate(CDocTemplate* docTemplate);
    POSITION GetFirstDocTemplatePosition() const;
    CDocTemplate* GetNextDocTemplate(POSITION& pos) const;
    virtual CDocument* OpenDocumentFile(LPCWSTR path);
    virtual void AddToRecentFileList(LPCWSTR path);
    virtual BOOL SaveAllModified();
    void CloseAllDocuments(BOOL endSession);
    void OnFileNew();
    void OnAppExit();
    void EnableShellOpen() {}

    // The headless run's script.
    void SetInputScript(std::vector<AfxInputStep> steps);
    size_t InputStepsLeft() const { return m_script.size(); }

    LPCWSTR m_pszAppName = nullptr;
    LPCWSTR m_pszRegistryKey = nullptr;
    LPCWSTR m_pszProfileName = nullptr;
    LPCWSTR m_pszHelpFilePath = nullptr;
    LPCWSTR m_pszExeName = nullptr;
    HINSTANCE m_hInstance = nullptr;
    int m_nCmdShow = 1;
    CRecentFileList* m_pRecentFileList = nullptr;
    // Idle counts OnIdle heard in the last run (tests read them).
    std::vector<LONG> m_idleCounts;

protected:
    DECLARE_MESSAGE_MAP()

private:
    CString m_appName, m_registryKey, m_profileName, m_helpFilePath;
    std::list<CDocTemplate*> m_templates;
    std::vector<AfxInputStep> m_script;
    bool m_scripted = false;
};

HVN_PLATFORM_API CWinApp* AfxGetApp();
// The thread object of the calling thread: the first CWinThread made on it (the
// application on its thread), else null.
HVN_PLATFORM_API CWinThread* AfxGetThread();
HVN_PLATFORM_API CWnd* AfxGetMainWnd();
// Ends the process at once, with exit code 3, after the C streams are flushed: no
// destructors and no exit handlers run, as after a fatal error nothing can be trusted to.
[[noreturn]] HVN_PLATFORM_API void AfxAbort();
HVN_PLATFORM_API HINSTANCE AfxGetInstanceHandle();
HVN_PLATFORM_API LPCWSTR AfxGetAppName();
// The module resources come from first (a language module once set; else the program).
HVN_PLATFORM_API HINSTANCE AfxGetResourceHandle();
HVN_PLATFORM_API void AfxSetResourceHandle(HINSTANCE module);
// The module that holds the resource: the resource handle's, else the program's (null
// when neither has it; lookups then fail as they would).
HVN_PLATFORM_API HINSTANCE AfxFindResourceHandle(LPCWSTR name, LPCWSTR type);
HVN_PLATFORM_API HINSTANCE AfxFindStringResourceHandle(UINT id);
// The idle-time cleanup of temporary wrappers.
HVN_PLATFORM_API void AfxLockTempMaps();
HVN_PLATFORM_API BOOL AfxUnlockTempMaps();

namespace hvn::mfc {
// A headless run's script from text, one step per line: "command <id>" posts a command to
// the main window; "answer <n> [text]" answers the next question (a button id, with a text
// for questions that take one) and belongs to the step before it. Blank lines and lines
// starting with '#' are skipped. False, with the line's number in `badLine`, for anything
// else.
HVN_PLATFORM_API bool ParseInputScript(const std::wstring& text, std::vector<AfxInputStep>& steps, int& badLine);
} // namespace hvn::mfc
