/*
 * Runs the application's life: start-up state, the message loop with its idle passes, profile
 * settings, document templates, the recent file list and shutdown. Constructing a CWinApp
 * publishes it as the program's application object, from which the free functions draw the main
 * window, the module and the name. SetRegistryKey must come before the profile calls and
 * LoadStdProfileSettings, since they all go through one shared AppProfile that it configures. Run
 * alternates between pumping messages, idle passes and script steps, then returns through
 * ExitInstance, which stores the recent files. An input script starts as text in ParseInputScript,
 * is handed over by SetInputScript and is used up by Run.
 */
#include "platform/mfc/CWinApp.h"

#include <cstdio>
#include <cstdlib>

#include <algorithm>
#include <atomic>
#include <cstring>

#include "platform/mfc/CDocView.h"
#include "platform/mfc/CMenu.h"
#include "platform/mfc/CWnd.h"
#include "platform/win/CodePage.h"
#include "platform/win/files/Paths.h"
#include "platform/win/files/AppProfile.h"
#include "platform/win/window/IdleActivity.h"
#include "platform/win/files/Registry.h"
#include "platform/win/shell/HtmlHelp.h"
#include "platform/win/Format.h"
#include "platform/win/modules/Module.h"
#include "platform/win/modules/Resource.h"
#include "platform/win/window/Display.h"

namespace {

// The application and the resource handle are shared by the whole process, while the thread object
// and the lock count exist once per thread. A lock taken on one thread therefore does not hold
// back the cleanup on another.
CWinApp* g_app = nullptr;
thread_local CWinThread* t_thread = nullptr;
std::atomic<HINSTANCE> g_resourceHandle{nullptr};
thread_local int t_tempMapLocks = 0;

hvn::win::AppProfile& Profile()
{
    return hvn::win::AppProfile::Instance();
}

} // namespace

CWinApp* AfxGetApp()
{
    return g_app;
}

// The answer comes from the virtual GetMainWnd, which prefers m_pActiveWnd, so it can differ from
// the application's m_pMainWnd.
CWnd* AfxGetMainWnd()
{
    return g_app ? g_app->GetMainWnd() : nullptr;
}

void AfxAbort()
{
    std::fflush(nullptr);
    std::_Exit(3);
}

// Before an application object exists, or when its m_hInstance is null, this falls back to the
// module of the running executable, so resource lookups work from early initialisation on.
HINSTANCE AfxGetInstanceHandle()
{
    return g_app && g_app->m_hInstance ? g_app->m_hInstance : GetModuleHandleW(nullptr);
}

LPCWSTR AfxGetAppName()
{
    return g_app ? g_app->m_pszAppName : nullptr;
}

HINSTANCE AfxGetResourceHandle()
{
    HINSTANCE h = g_resourceHandle;
    return h ? h : AfxGetInstanceHandle();
}

void AfxSetResourceHandle(HINSTANCE module)
{
    g_resourceHandle = module;
}

// A language module may hold only part of the resources, so the program is tried second, unless it
// is the same module. When neither has the resource the first module is returned, and a load
// through it then fails in the ordinary way.
HINSTANCE AfxFindResourceHandle(LPCWSTR name, LPCWSTR type)
{
    HINSTANCE first = AfxGetResourceHandle();
    if (FindResourceW(first, name, type))
        return first;
    HINSTANCE program = AfxGetInstanceHandle();
    if (program != first && FindResourceW(program, name, type))
        return program;
    return first;
}

// String resources are stored in blocks, so FindResourceW cannot look one up by its own id.
// LoadStringW with a buffer size of 0 copies nothing: it points `text` at the resource and returns
// the length. An empty string has length 0 and so counts as not found.
HINSTANCE AfxFindStringResourceHandle(UINT id)
{
    HINSTANCE first = AfxGetResourceHandle();
    const wchar_t* text = nullptr;
    if (LoadStringW(first, id, reinterpret_cast<LPWSTR>(&text), 0) > 0)
        return first;
    HINSTANCE program = AfxGetInstanceHandle();
    if (program != first && LoadStringW(program, id, reinterpret_cast<LPWSTR>(&text), 0) > 0)
        return program;
    return first;
}

void AfxLockTempMaps()
{
    ++t_tempMapLocks;
}

// Locks nest: only the call that brings the count from 1 to 0 deletes the temporary wrappers and
// returns TRUE. An inner unlock, or one without a lock, returns FALSE and deletes nothing, so
// pointers an outer caller still uses stay valid.
BOOL AfxUnlockTempMaps()
{
    if (t_tempMapLocks > 0 && --t_tempMapLocks == 0) {
        CWnd::DeleteTempMap();
        return TRUE;
    }
    return FALSE;
}

// ---------------------------------------------------------------- CRecentFileList

namespace {

// The list shows and stores the path the file system knows: a path in Windows form (given
// by a caller or read from the list of an earlier version) becomes its native form.
std::wstring NativePath(const std::wstring& path)
{
    return hvn::win::Utf8ToWide(hvn::win::ToFsPath(path));
}

} // namespace

// The size is held within 1 to 16, so a request for 40 keeps 16 entries. UpdateMenu relies on this
// range: it treats the m_nSize ids from m_nStart on as its own and deletes the items that carry
// them.
CRecentFileList::CRecentFileList(UINT start, LPCWSTR section, LPCWSTR entryFormat, int size, int maxDisplayLength)
    : m_nStart(start), m_strSectionName(section), m_strEntryFormat(entryFormat), m_nSize(std::clamp(size, 1, 16)),
      m_nMaxDisplayLength(maxDisplayLength)
{
}

CString CRecentFileList::operator[](int index) const
{
    return index >= 0 && index < GetCount() ? m_files[static_cast<size_t>(index)] : CString();
}

// The path is converted before the comparison, so two spellings of one file that convert to the
// same native path make one entry. With a size of 4, adding c to A, B, C, D gives c, A, B, D with
// the new spelling, and adding E to A, B, C, D drops D. A null or empty path is ignored.
void CRecentFileList::Add(LPCWSTR path)
{
    if (!path || !*path)
        return;
    const CString file(NativePath(path).c_str());
    // The same file (letter case aside) moves to the front.
    m_files.erase(std::remove_if(m_files.begin(), m_files.end(), [&](const CString& f) { return f.CompareNoCase(file) == 0; }),
                  m_files.end());
    m_files.insert(m_files.begin(), file);
    if (static_cast<int>(m_files.size()) > m_nSize)
        m_files.resize(static_cast<size_t>(m_nSize));
}

// A bad index throws here, whereas operator[] answers it with an empty string.
void CRecentFileList::Remove(int index)
{
    if (index < 0 || index >= GetCount())
        throw std::out_of_range("recent file index");
    m_files.erase(m_files.begin() + index);
}

// Entries not yet written with WriteList are lost, as the stored list replaces them.
void CRecentFileList::ReadList()
{
    m_files.clear();
    for (const std::wstring& f : Profile().ReadRecentList(m_strSectionName, m_strEntryFormat, m_nSize))
        m_files.emplace_back(NativePath(f).c_str());
}

void CRecentFileList::WriteList()
{
    std::vector<std::wstring> files;
    for (const CString& f : m_files)
        files.push_back(f.str());
    Profile().WriteRecentList(m_strSectionName, m_strEntryFormat, m_nSize, files);
}

// With a limit of 30, the 37 characters of C:\Projects\Archive\Drawings\plan.txt keep the 9 of
// \plan.txt and the first 30 - 9 - 3 = 18, giving C:\Projects\Archiv...\plan.txt. The number
// prefix is not counted. The file name is never cut, so a long one can exceed the limit, and a
// limit of 3 or less turns shortening off.
CString CRecentFileList::GetDisplayName(int index) const
{
    CString name = (*this)[index];
    if (m_nMaxDisplayLength > 3 && name.GetLength() > m_nMaxDisplayLength) {
        // Keep the file name; shorten the folders in the middle.
        const int slash = std::max(name.ReverseFind(L'\\'), name.ReverseFind(L'/'));
        const CString file = slash >= 0 ? name.Mid(slash) : name;
        const int keep = std::max(0, m_nMaxDisplayLength - file.GetLength() - 3);
        name = name.Left(keep) + L"..." + file;
    }
    return CString(hvn::win::FormatW(L"&%d %s", index + 1, name.GetString()));
}

void CRecentFileList::UpdateMenu(CCmdUI* cmdUI)
{
    if (!cmdUI)
        return;
    // Without a menu there is nothing to rebuild, so only the enabled state is set.
    if (!cmdUI->m_pMenu) {
        cmdUI->Enable(GetCount() > 0);
        return;
    }
    CMenu* menu = cmdUI->m_pMenu;
    // Replace the items of the range with the entries, and the place-holder being updated
    // with them when its id is another (a managed menu gives its items ids of its own).
    const UINT here = menu->GetMenuItemID(static_cast<int>(cmdUI->m_nIndex));
    // GetMenuItemID gives 0 for a separator and 0xFFFFFFFF for a submenu or a bad position, and
    // neither is deleted. An item whose id is already in the range is left to the loop below,
    // since deleting it here by position as well could take its neighbour.
    if (here != 0 && here != 0xFFFFFFFFu && (here < m_nStart || here >= m_nStart + static_cast<UINT>(m_nSize)))
        menu->DeleteMenu(cmdUI->m_nIndex, MF_BYPOSITION);
    for (int i = 0; i < m_nSize; ++i)
        menu->DeleteMenu(m_nStart + static_cast<UINT>(i), MF_BYCOMMAND);
    // The greyed entry takes the first id of the range, so the next update finds it and removes it
    // like any other entry.
    if (GetCount() == 0) {
        menu->InsertMenu(cmdUI->m_nIndex, MF_BYPOSITION | MF_STRING | MF_GRAYED, m_nStart, m_strEmptyText);
        cmdUI->m_nIndexMax = menu->GetMenuItemCount();
        return;
    }
    for (int i = 0; i < GetCount(); ++i)
        menu->InsertMenu(cmdUI->m_nIndex + static_cast<UINT>(i), MF_BYPOSITION | MF_STRING, m_nStart + static_cast<UINT>(i),
                         GetDisplayName(i));
    // The index moves to the last inserted item so that the caller's walk over the menu goes on
    // after the entries: three inserted at 5 fill 5 to 7 and leave the index at 7. The item count
    // has changed too, so the walk's limit is read again.
    cmdUI->m_nIndex += static_cast<UINT>(GetCount()) - 1;
    cmdUI->m_nIndexMax = menu->GetMenuItemCount();
    cmdUI->m_bEnableChanged = TRUE;
}

// ---------------------------------------------------------------- CWinThread

IMPLEMENT_DYNAMIC(CWinThread, CCmdTarget)

CWinThread::CWinThread()
{
    if (!t_thread)
        t_thread = this;
}

// Only the object that registered itself clears the slot, so destroying a later CWinThread on the
// same thread leaves the first one current.
CWinThread::~CWinThread()
{
    if (t_thread == this)
        t_thread = nullptr;
}

CWinThread* AfxGetThread()
{
    return t_thread;
}

BOOL CWinThread::InitInstance()
{
    return FALSE;
}

int CWinThread::ExitInstance()
{
    return m_nExitCode;
}

CWnd* CWinThread::GetMainWnd()
{
    return m_pActiveWnd ? m_pActiveWnd : m_pMainWnd;
}

// The first pass returns TRUE to ask for a second, which does the cleanup and returns FALSE. An
// override that passes its count on to this one keeps that sequence.
BOOL CWinThread::OnIdle(LONG count)
{
    if (count == 0) {
        // The main window's control bars and menu show the commands' status.
        if (m_pMainWnd && m_pMainWnd->m_hWnd && m_pMainWnd->IsWindowVisible()) {
            // The lock keeps temporary wrappers alive while the update handlers run, even if one
            // of them locks and unlocks in turn. When this is the outermost lock, the matching
            // unlock deletes them.
            AfxLockTempMaps();
            m_pMainWnd->SendMessage(WM_IDLEUPDATECMDUI, TRUE);
            m_pMainWnd->SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE, TRUE);
            AfxUnlockTempMaps();
        }
        return TRUE;
    }
    // Later turns tidy the temporary wrappers.
    if (t_tempMapLocks == 0)
        CWnd::DeleteTempMap();
    return FALSE;
}

BOOL CWinThread::PreTranslateMessage(MSG* msg)
{
    // Each window from the target up to the top gets its chance.
    for (HWND h = msg->hwnd; h; h = GetParent(h)) {
        // Only permanent wrappers are asked, as a temporary one is made on demand and carries no
        // class override. A message without a window skips the loop and is not translated.
        CWnd* wnd = CWnd::FromHandlePermanent(h);
        if (wnd && wnd->PreTranslateMessage(msg))
            return TRUE;
        // The climb ends once the main window has been asked. GetParent also leads from an owned
        // popup to its owner, so a dialog's messages can reach the main window this way.
        if (wnd == m_pMainWnd)
            break;
    }
    return FALSE;
}

int CWinThread::Run()
{
    while (hvn::win::PumpMessages() > 0) {
    }
    for (LONG count = 0; OnIdle(count); ++count) {
    }
    return ExitInstance();
}

// ---------------------------------------------------------------- CWinApp

IMPLEMENT_DYNAMIC(CWinApp, CWinThread)

BEGIN_MESSAGE_MAP(CWinApp, CWinThread)
ON_COMMAND(ID_FILE_NEW, OnFileNew)
ON_COMMAND(ID_APP_EXIT, OnAppExit)
END_MESSAGE_MAP()

CWinApp::CWinApp(LPCWSTR appName)
{
    if (appName)
        m_appName = appName;
    // m_pszAppName points into m_appName, so that string must not change while the pointer is in
    // use. The other m_psz members set in this class depend on their strings in the same way.
    m_pszAppName = appName ? m_appName.GetString() : nullptr;
    m_hInstance = GetModuleHandleW(nullptr);
    // As MFC does: the help file is the program's path with ".chm" for its extension.
    wchar_t program[4096] = {};
    if (GetModuleFileNameW(nullptr, program, 4095) > 0) {
        std::wstring help = program;
        const size_t slash = help.find_last_of(L"/\\");
        const size_t dot = help.find_last_of(L'.');
        // The dot counts only after the last slash: C:\app\tool.exe becomes C:\app\tool.chm, while
        // /opt/app.d/tool has no extension to remove and becomes /opt/app.d/tool.chm.
        if (dot != std::wstring::npos && (slash == std::wstring::npos || dot > slash))
            help.erase(dot);
        m_helpFilePath = (help + L".chm").c_str();
        m_pszHelpFilePath = m_helpFilePath.GetString();
    }
    g_app = this;
}

// The application owns the recent file list and every template given to AddDocTemplate, so callers
// must not delete them.
CWinApp::~CWinApp()
{
    delete m_pRecentFileList;
    for (CDocTemplate* t : m_templates)
        delete t;
    if (g_app == this)
        g_app = nullptr;
}

BOOL CWinApp::InitInstance()
{
    return TRUE;
}

// The recent files are saved here and not on each change, so an override has to call this one to
// keep them.
int CWinApp::ExitInstance()
{
    if (m_pRecentFileList)
        m_pRecentFileList->WriteList();
    return m_nExitCode;
}

// The profile name is taken from the application name at the time of the call. A null key is
// stored as an empty one, with which GetAppRegistryKey returns null.
void CWinApp::SetRegistryKey(LPCWSTR key)
{
    m_registryKey = key ? key : L"";
    m_pszRegistryKey = m_registryKey.GetString();
    m_profileName = m_pszAppName ? m_pszAppName : L"";
    m_pszProfileName = m_profileName.GetString();
    Profile().registryKey = m_registryKey.str();
    Profile().profileName = m_profileName.str();
}

void CWinApp::SetRegistryKey(UINT id)
{
    CString key;
    key.LoadString(id);
    SetRegistryKey(key);
}

UINT CWinApp::GetProfileInt(LPCWSTR section, LPCWSTR entry, int defaultValue)
{
    return Profile().GetProfileInt(section, entry, defaultValue);
}

BOOL CWinApp::WriteProfileInt(LPCWSTR section, LPCWSTR entry, int value)
{
    return Profile().WriteProfileInt(section, entry, value);
}

HKEY CWinApp::GetAppRegistryKey()
{
    if (m_registryKey.IsEmpty())
        return nullptr;
    const std::wstring path = L"Software\\" + m_registryKey.str() + L"\\" + m_profileName.str();
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        return nullptr;
    return key;
}

LONG CWinApp::DelRegTree(HKEY parent, const CString& keyName)
{
    if (!parent)
        return ERROR_INVALID_HANDLE;
    return RegDeleteTreeW(parent, keyName.GetString());
}

// Only HELP_CONTEXT is translated, because the HTML help viewer uses another number for it. Other
// commands pass through unchanged, so callers can give HH_ values directly.
void CWinApp::WinHelp(DWORD_PTR data, UINT command)
{
    HWND owner = m_pMainWnd ? m_pMainWnd->m_hWnd : nullptr;
    HtmlHelpW(owner, m_pszHelpFilePath, command == HELP_CONTEXT ? HH_HELP_CONTEXT : command, data);
}

CString CWinApp::GetProfileString(LPCWSTR section, LPCWSTR entry, LPCWSTR defaultValue)
{
    return CString(Profile().GetProfileString(section, entry, defaultValue));
}

BOOL CWinApp::WriteProfileString(LPCWSTR section, LPCWSTR entry, LPCWSTR value)
{
    return Profile().WriteProfileString(section, entry, value);
}

// Both outputs are cleared before the read, so a failed read leaves null and 0. An empty value
// still allocates one byte: `*data` is then non-null with `*bytes` 0, and the caller frees it as
// usual.
BOOL CWinApp::GetProfileBinary(LPCWSTR section, LPCWSTR entry, BYTE** data, UINT* bytes)
{
    if (!data || !bytes)
        return FALSE;
    *data = nullptr;
    *bytes = 0;
    std::vector<BYTE> value;
    if (!Profile().GetProfileBinary(section, entry, value))
        return FALSE;
    *data = new BYTE[value.size() ? value.size() : 1];
    std::copy(value.begin(), value.end(), *data);
    *bytes = static_cast<UINT>(value.size());
    return TRUE;
}

BOOL CWinApp::WriteProfileBinary(LPCWSTR section, LPCWSTR entry, LPBYTE data, UINT bytes)
{
    return Profile().WriteProfileBinary(section, entry, data, bytes);
}

// A count of 0 leaves any existing list untouched. Any other count replaces the list without
// saving it first.
void CWinApp::LoadStdProfileSettings(UINT maxRecentFiles)
{
    if (maxRecentFiles == 0)
        return;
    delete m_pRecentFileList;
    m_pRecentFileList = new CRecentFileList(ID_FILE_MRU_FILE1, L"Recent File List", L"File%d", static_cast<int>(maxRecentFiles));
    m_pRecentFileList->ReadList();
}

void CWinApp::AddDocTemplate(CDocTemplate* docTemplate)
{
    if (docTemplate)
        m_templates.push_back(docTemplate);
}

// A POSITION here is the template's index plus one, which leaves null free to mean the end. Three
// templates give 1, 2, 3 and then null.
POSITION CWinApp::GetFirstDocTemplatePosition() const
{
    return m_templates.empty() ? nullptr : reinterpret_cast<POSITION>(static_cast<uintptr_t>(1));
}

CDocTemplate* CWinApp::GetNextDocTemplate(POSITION& pos) const
{
    // For a null position the subtraction wraps to a huge index, which the test below turns into a
    // null result.
    const size_t i = reinterpret_cast<uintptr_t>(pos) - 1;
    if (!pos || i >= m_templates.size()) {
        pos = nullptr;
        return nullptr;
    }
    CDocTemplate* t = *std::next(m_templates.begin(), static_cast<std::ptrdiff_t>(i));
    pos = i + 1 < m_templates.size() ? reinterpret_cast<POSITION>(static_cast<uintptr_t>(i + 2)) : nullptr;
    return t;
}

// Only the first template is used, whatever the path's type. The file joins the recent list only
// after it has opened, and a null path, which asks for a new document, is not recorded.
CDocument* CWinApp::OpenDocumentFile(LPCWSTR path)
{
    if (m_templates.empty())
        return nullptr;
    CDocument* doc = m_templates.front()->OpenDocumentFile(path, TRUE);
    if (doc && path)
        AddToRecentFileList(path);
    return doc;
}

void CWinApp::AddToRecentFileList(LPCWSTR path)
{
    if (m_pRecentFileList)
        m_pRecentFileList->Add(path);
}

// The first template that answers FALSE stops the round, and those after it are not asked.
BOOL CWinApp::SaveAllModified()
{
    for (CDocTemplate* t : m_templates)
        if (!t->SaveAllModified())
            return FALSE;
    return TRUE;
}

void CWinApp::CloseAllDocuments(BOOL endSession)
{
    for (CDocTemplate* t : m_templates)
        t->CloseAllDocuments(endSession);
}

void CWinApp::OnFileNew()
{
    if (!m_templates.empty())
        m_templates.front()->OpenDocumentFile(nullptr, TRUE);
}

// The main window gets WM_CLOSE as if the user had closed it, so its own close handling decides
// whether the program ends.
void CWinApp::OnAppExit()
{
    if (m_pMainWnd && m_pMainWnd->m_hWnd)
        m_pMainWnd->SendMessage(WM_CLOSE);
}

void CWinApp::SetInputScript(std::vector<AfxInputStep> steps)
{
    // Answers before the first command are for the questions of start-up (the offer of a
    // crashed session's work, a file given on the command line), which come before the
    // message loop takes its first step: they wait in the prompter from now on.
    if (!steps.empty() && steps.front().command == 0 && !steps.front().action && !steps.front().answers.empty()) {
        // ParseInputScript makes such a step, with command 0, when a script begins with answer
        // lines.
        hvn::win::Prompter::ScriptSteps(std::move(steps.front().answers));
        steps.erase(steps.begin());
    }
    m_script = std::move(steps);
    std::reverse(m_script.begin(), m_script.end()); // taken from the back
    m_scripted = true;
}

// The counts are kept for the whole run, and Run clears them when it starts.
BOOL CWinApp::OnIdle(LONG count)
{
    m_idleCounts.push_back(count);
    return CWinThread::OnIdle(count);
}

int CWinApp::Run()
{
    m_idleCounts.clear();
    // The filter calls the virtual PreTranslateMessage, so an override in the program's class
    // takes part. It captures this object and has to be popped before Run returns.
    hvn::win::PushMessageFilter([this](MSG& msg) { return PreTranslateMessage(&msg) != FALSE; });
    int exitCode = 0;
    bool quit = false;
    // Where the idle passes stand: they begin again only after a message that is activity
    // (not a paint, the caret's timer or a pointer that did not move), so that a window
    // repainting itself cannot keep the later passes from ever coming.
    LONG count = 0;
    bool idle = true;
    for (;;) {
        // Messages first; a WM_QUIT ends the run.
        MSG msg;
        bool any = false;
        // The counter is read before pumping and compared afterwards. If only a paint arrives
        // after pass 0, it is unchanged and the idle passes go on with 1; after real input they
        // start again at 0.
        const unsigned long long activity = hvn::win::IdleResettingMessages();
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
            // WM_QUIT is taken out here, ahead of PumpMessages, because its wParam carries the
            // exit code.
            if (msg.message == WM_QUIT) {
                PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
                exitCode = static_cast<int>(msg.wParam);
                quit = true;
                break;
            }
            if (hvn::win::PumpMessages() == 0)
                break;
            any = true;
        }
        if (quit)
            break;
        if (hvn::win::IdleResettingMessages() != activity) {
            idle = true;
            count = 0;
        }
        // Handling messages may have posted new ones, so the queue is looked at again before any
        // idle work.
        if (any)
            continue;
        // Idle: counts rise while OnIdle has more to do.
        while (idle && !PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE))
            idle = OnIdle(count++) != FALSE;
        // A message that arrived during the idle passes goes before the next script step, so each
        // step starts with an empty queue and the effects of the step before it finished.
        if (PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE))
            continue;
        // Headless: the script drives the run, and its end ends the run. On a display a
        // person drives it: the run sleeps until the next message, until WM_QUIT.
        if (m_script.empty()) {
            // Leaving this way keeps the exit code at 0, as no WM_QUIT supplied one.
            if (hvn::win::CurrentDisplay() == hvn::win::DisplayKind::Headless)
                break;
            WaitMessage();
            continue;
        }
        // The step leaves the script before it runs, so its action may call SetInputScript, and
        // InputStepsLeft does not count the step in progress.
        AfxInputStep step = std::move(m_script.back());
        m_script.pop_back();
        // A step stands for a person's input, which is activity even where it sends nothing.
        idle = true;
        count = 0;
        // The answers are queued first because the action may ask its questions at once. The
        // command is only posted, so its handler runs on a later turn and finds them waiting too.
        if (!step.answers.empty())
            hvn::win::Prompter::ScriptSteps(step.answers);
        if (step.action)
            step.action();
        if (step.command && m_pMainWnd && m_pMainWnd->m_hWnd)
            m_pMainWnd->PostMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(step.command), 0), 0);
    }
    hvn::win::PopMessageFilter();
    // The exit code is stored before ExitInstance, whose return value becomes the result of Run.
    m_nExitCode = exitCode;
    return ExitInstance();
}

namespace hvn::mfc {

// The lines "command 100" and "answer 6 out.txt" give one step, with command 100 and one answer of
// 6 with the text out.txt. After a failure `steps` still holds what was read before the bad line,
// so the caller has to go by the return value.
bool ParseInputScript(const std::wstring& text, std::vector<AfxInputStep>& steps, int& badLine)
{
    steps.clear();
    badLine = 0;
    size_t start = 0;
    int number = 0;
    while (start <= text.size()) {
        size_t end = text.find(L'\n', start);
        if (end == std::wstring::npos)
            end = text.size();
        std::wstring line = text.substr(start, end - start);
        start = end + 1;
        ++number;
        // Trailing blanks go first, along with the carriage return of a Windows line ending, so a
        // command with nothing after its number has an empty tail.
        while (!line.empty() && (line.back() == L'\r' || line.back() == L' ' || line.back() == L'\t'))
            line.pop_back();
        const size_t first = line.find_first_not_of(L" \t");
        if (first == std::wstring::npos || line[first] == L'#')
            continue;
        line = line.substr(first);
        const size_t blank = line.find_first_of(L" \t");
        const std::wstring word = line.substr(0, blank);
        std::wstring rest = blank == std::wstring::npos ? std::wstring() : line.substr(blank);
        rest.erase(0, rest.find_first_not_of(L" \t") == std::wstring::npos ? rest.size() : rest.find_first_not_of(L" \t"));
        // The number: decimal digits within 32 bits.
        const size_t digits = rest.find_first_not_of(L"0123456789");
        const std::wstring value = rest.substr(0, digits);
        // Nine digits are at most 999999999, which fits a 32-bit long, so std::stol cannot
        // overflow. A sign is not a digit, so -1 leaves the value empty and is refused.
        if (value.empty() || value.size() > 9) {
            badLine = number;
            return false;
        }
        const long n = std::stol(value);
        std::wstring tail = digits == std::wstring::npos ? std::wstring() : rest.substr(digits);
        tail.erase(0, tail.find_first_not_of(L" \t") == std::wstring::npos ? tail.size() : tail.find_first_not_of(L" \t"));
        // A command must fit the 16-bit id that Run packs into WM_COMMAND, and 0 is refused
        // because it marks a step without a command: 65535 passes and 65536 does not.
        if (word == L"command" && tail.empty() && n > 0 && n <= 0xFFFF) {
            steps.push_back(AfxInputStep{UINT(n), {}, nullptr});
        } else if (word == L"answer") {
            // An answer with no step before it gets a step of its own without a command, which
            // SetInputScript hands to the prompter straight away.
            if (steps.empty())
                steps.push_back(AfxInputStep{});
            hvn::win::PromptStep step;
            step.answer = int(n);
            step.text = tail;
            steps.back().answers.push_back(step);
        } else {
            badLine = number;
            return false;
        }
        if (end == text.size())
            break;
    }
    return true;
}

} // namespace hvn::mfc
