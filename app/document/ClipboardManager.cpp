#include "document/ClipboardManager.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <unordered_set>
#include <vector>

#include "base/files/Directory.h"
#include "document/CorvanDoc.h"
#include "document/DocumentHooks.h"
#include "document/parts/OperationImport.h"
#include "document/project/ProjectFile.h"
#include "document/project/ProjectInformation.h"
#include "model/operations/parts/PartCollection.h"
#include "model/operations/undo/UndoableAction.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"
#include "platform/mfc/CDialog.h"
#include "platform/mfc/CDocView.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/CodePage.h"
#include "platform/win/files/FileHandle.h"
#include "platform/win/window/Input.h"
#include "platform/win/shell/Clipboard.h"
#include "platform/win/files/Paths.h"
#include "measure/Measurements.h"

namespace {

constexpr int32_t kCutParts = 154;
// The measurements follow parts that an operation took away.
constexpr int32_t kPartsRemoved = 9;
constexpr UINT kTwoProjects = 40581;
constexpr UINT kHistoryQuestion = 40622;
// Enough names for every instance a user runs; past them the clipboard stays off.
constexpr uint32_t kMaxTries = 4096;

bool g_operationRunning = false;

// The flag as it was comes back on every way out.
struct RunningFlag {
    bool previous = g_operationRunning;
    explicit RunningFlag(bool on) { g_operationRunning = on; }
    ~RunningFlag() { g_operationRunning = previous; }
};

CorvanCore::Database* ApplicationDatabase()
{
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    return application ? application->GetDatabase() : nullptr;
}

CorvanCore::DataSet* ActiveDataSet()
{
    CorvanCore::Database* database = ApplicationDatabase();
    return database ? database->GetActiveDataSet() : nullptr;
}

HWND MainWindow()
{
    CWnd* frame = AfxGetMainWnd();
    return frame ? frame->m_hWnd : nullptr;
}

void FocusActiveView()
{
    if (auto* frame = dynamic_cast<CFrameWnd*>(AfxGetMainWnd()))
        if (CView* view = frame->GetActiveView(); view && view->m_hWnd)
            view->SetFocus();
}

bool FileHasContent(const std::wstring& path)
{
    struct stat info {};
    return !path.empty() && ::stat(hvn::win::ToFsPath(path).c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           info.st_size > 0;
}

std::vector<std::wstring> DroppedFiles(HDROP drop)
{
    std::vector<std::wstring> files;
    const UINT count = drop ? DragQueryFileW(drop, 0xFFFFFFFFu, nullptr, 0) : 0;
    for (UINT i = 0; i < count; ++i) {
        std::vector<wchar_t> buffer(size_t(DragQueryFileW(drop, i, nullptr, 0)) + 1);
        DragQueryFileW(drop, i, buffer.data(), UINT(buffer.size()));
        if (buffer[0])
            files.emplace_back(buffer.data());
    }
    return files;
}

} // namespace

ClipboardManager& ClipboardManager::Instance()
{
    static ClipboardManager manager;
    return manager;
}

bool ClipboardManager::IsOperationRunning()
{
    return g_operationRunning;
}

std::wstring ClipboardManager::ReservedName(const std::wstring& folder, uint32_t counter)
{
    wchar_t hex[9] = {};
    int at = 8;
    do {
        hex[--at] = L"0123456789abcdef"[counter & 0xFu];
        counter >>= 4;
    } while (counter);
    // The name is shown in the log and the undo list: a plain name inside the folder, no
    // ".\\" of a Windows relative path.
    std::wstring name = folder;
    if (!name.empty() && name.back() != L'/' && name.back() != L'\\')
        name += L'/';
    return name + L"cvx" + std::wstring(hex + at) + GetProjectExtension();
}

std::wstring ClipboardManager::PrivateFolder()
{
    const std::wstring temporary = MDirectory::GetTemporary();
    if (temporary.empty())
        return std::wstring();
    const std::wstring folder = temporary + L"corvan-clipboard-" + std::to_wstring(::getuid()) + L"/";
    const std::string fsPath = hvn::win::ToFsPath(folder);
    ::mkdir(fsPath.c_str(), 0700);
    // Someone else's folder, or a link to one, under the shared temporary folder is refused.
    struct stat info {};
    if (::lstat(fsPath.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid() ||
        (info.st_mode & 077) != 0)
        return std::wstring();
    return folder;
}

ClipboardManager::ClipboardManager(const std::wstring& folder)
{
    const bool own = folder.empty();
    std::wstring base = own ? PrivateFolder() : folder;
    if (base.empty())
        return;
    bool remade = false;
    for (uint32_t counter = 0; counter < kMaxTries; ++counter) {
        const std::wstring name = ReservedName(base, counter);
        HANDLE file = CreateFileW(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            CloseHandle(file);
            m_fileName = name;
            if (own)
                m_privateFolder = base;
            return;
        }
        const DWORD error = GetLastError();
        // The private folder went as the last other instance ended, just after we made it.
        if (own && !remade && (error == ERROR_PATH_NOT_FOUND || error == ERROR_FILE_NOT_FOUND)) {
            remade = true;
            base = PrivateFolder();
            if (base.empty())
                return;
            --counter;
            continue;
        }
        if (error != ERROR_FILE_EXISTS)
            return;
    }
}

ClipboardManager::~ClipboardManager()
{
    if (!m_fileName.empty())
        DeleteFileW(m_fileName.c_str());
    // Another instance's file keeps the folder.
    if (!m_privateFolder.empty())
        ::rmdir(hvn::win::ToFsPath(m_privateFolder).c_str());
}

CCorvanDoc* ClipboardManager::Document() const
{
    return CCorvanDoc::GetCurrent();
}

bool ClipboardManager::CanCut() const
{
    CorvanCore::Database* database = ApplicationDatabase();
    CorvanCore::DataSet* set = ActiveDataSet();
    return !m_fileName.empty() && set && set != database->GetMainDataSet() &&
           CorvanCore::DataSet::CountParts(set, false) > 0;
}

bool ClipboardManager::CanCopy() const
{
    CorvanCore::DataSet* set = ActiveDataSet();
    return !m_fileName.empty() && set && CorvanCore::DataSet::CountParts(set, false) > 0;
}

bool ClipboardManager::CanPaste() const
{
    if (m_fileName.empty())
        return false;
    // The files on the clipboard decide, not our own: another running instance may have put its
    // file there, and our own may be stale while the clipboard holds some other program's files.
    // The named file is looked at each time: it may change while the clipboard does not.
    const DWORD sequence = GetClipboardSequenceNumber();
    if (!m_pasteKnown || sequence != m_pasteSequence) {
        std::wstring named;
        if (IsClipboardFormatAvailable(CF_HDROP)) {
            if (!OpenClipboard(MainWindow()))
                return false;
            if (HANDLE block = GetClipboardData(CF_HDROP)) {
                GlobalLock(block);
                const std::vector<std::wstring> files = DroppedFiles(reinterpret_cast<HDROP>(block));
                if (!files.empty())
                    named = files.front();
                GlobalUnlock(block);
            }
            CloseClipboard();
        }
        m_pasteKnown = true;
        m_pasteSequence = sequence;
        m_pasteFile = named;
    }
    return FileHasContent(m_pasteFile);
}

void ClipboardManager::Copy(bool cut)
{
    RunningFlag running(true);
    CCorvanDoc* document = Document();
    std::unique_ptr<CWaitCursorScope> wait;
    if (document)
        wait = std::make_unique<CWaitCursorScope>(*document);
    CorvanCore::DataSet* set = ActiveDataSet();
    std::vector<CorvanCore::Part*> parts;
    if (set)
        CollectSelectedPartsOfDataSet(parts, set);
    bool copied = false;
    // Nothing selected: the clipboard keeps what it holds.
    if (!parts.empty() && !m_fileName.empty() && WritePartListProjectFile(parts, m_fileName) &&
        OpenClipboard(MainWindow())) {
        EmptyClipboard();
        HGLOBAL block = hvn::win::MakeDropFiles({m_fileName}, POINT{0, 0});
        copied = block && SetClipboardData(CF_HDROP, block);
        if (block && !copied)
            GlobalFree(block);
        CloseClipboard();
    }
    if (cut && copied && !parts.empty()) {
        if (document)
            for (CorvanCore::Part* part : parts)
                document->GetMeasurementsManager().UpdateAfterOperation(kPartsRemoved, part, set, nullptr);
        CorvanCore::UndoableActionScope scope(kCutParts);
        CorvanCore::Database* database = ApplicationDatabase();
        for (CorvanCore::Part* part : parts)
            database->RemoveItem(part, true);
        if (document) {
            PostDocumentNotification(DocCodeNewProject, document, nullptr);
            document->UpdateAllViews(nullptr, 0, nullptr);
        }
        DocumentHooks::GetCommandHost().RedrawAllViews();
        scope.End(true);
    }
    FocusActiveView();
}

void ClipboardManager::Paste()
{
    // The shortcut skips the update's say; the import would open a step inside a held drag's.
    if (DocumentHooks::IsDragInProgress())
        return;
    if (IsClipboardFormatAvailable(CF_HDROP) && OpenClipboard(MainWindow())) {
        if (HANDLE block = GetClipboardData(CF_HDROP)) {
            GlobalLock(block);
            ImportFiles(reinterpret_cast<HDROP>(block), false);
            GlobalUnlock(block);
        }
        CloseClipboard();
    }
    FocusActiveView();
}

void ClipboardManager::ImportFiles(HDROP drop, bool fromDrop, CCorvanDoc* document)
{
    RunningFlag running(!fromDrop);
    if (!document)
        document = Document();
    const std::vector<std::wstring> dropped = DroppedFiles(drop);
    if (dropped.empty() || !document)
        return;
    const int32_t mode = DocumentHooks::GetCommandHost().GetApplicationMode();
    std::vector<std::wstring> files;
    size_t projects = 0;
    for (const std::wstring& file : dropped) {
        if (IsProjectFileName(file)) {
            files.push_back(file);
            ++projects;
        } else if (!IsModuleFile(file, mode)) {
            files.push_back(file);
        }
    }
    if (fromDrop) {
        // A held drag's undo step is still open and its item still held: a project would
        // take the item away and an import would open a step inside the drag's. The drop
        // cannot wait for the release, so it is refused with a beep.
        if (DocumentHooks::IsDragInProgress()) {
            MessageBeep(MB_ICONWARNING);
            return;
        }
        // One question for the whole drop; on Cancel the files with history stay out.
        std::vector<std::wstring> withHistory;
        for (const std::wstring& file : files)
            if (Import::ContainsHistory(file))
                withHistory.push_back(file);
        if (!withHistory.empty() && AfxMessageBox(kHistoryQuestion, MB_OKCANCEL | MB_ICONWARNING) != IDOK) {
            for (const std::wstring& file : withHistory) {
                projects -= IsProjectFileName(file) ? 1 : 0;
                files.erase(std::find(files.begin(), files.end(), file));
            }
        }
        if (projects >= 2) {
            AfxMessageBox(kTwoProjects, MB_OK | MB_ICONWARNING);
            return;
        }
        if (projects == 1 && !document->SaveModified())
            return;
    }
    if (files.empty())
        return;

    CorvanCore::DataSet* set = ActiveDataSet();
    // What was there before: only the new parts and items stay selected.
    std::vector<CorvanCore::IDataItem*> before;
    if (set)
        before = set->GetItems();
    // The project may sit anywhere among the files: which one replaces or joins the scene must
    // not depend on the order they were dropped in.
    if (const auto project = std::find_if(files.begin(), files.end(), IsProjectFileName); project != files.end()) {
        const CString path(project->c_str());
        if (fromDrop) {
            // A dropped project takes the place of the scene.
            document->OnOpenDocument(path);
        } else {
            // A pasted one joins the active data set, its parts selected.
            document->LoadProject(path, -1, CCorvanDoc::ImportSelectedParts, true, false, false);
        }
        files.erase(project);
    }
    if (!files.empty()) {
        auto import = std::make_unique<OperationImport>(*document, files);
        // The clipboard asked about history and keeps the selection its own way.
        import->GetParameters().historyFiltered = true;
        import->GetParameters().deselectExisting = false;
        import->GetParameters().readerOption = -1;
        RunImport(std::move(import));
    }
    // A drop that held a project leaves the selection as the project and the import made it.
    if (!(fromDrop && projects > 0)) {
        // Items the import removed are gone: only those still in the set are looked at.
        if (CorvanCore::DataSet* now = ActiveDataSet(); now == set && set) {
            const std::unordered_set<CorvanCore::IDataItem*> old(before.begin(), before.end());
            for (CorvanCore::IDataItem* item : set->GetItems())
                if (old.count(item))
                    if (auto* selectable = dynamic_cast<CorvanCore::ISelectable*>(item))
                        selectable->SetSelected(false);
        }
        // A positive hint fits the view's camera to the data set and redraws.
        if (!fromDrop)
            document->UpdateAllViews(nullptr, 1, nullptr);
    }
    PostDocumentNotification(DocCodePartsLoaded, document, nullptr);
}

void CCorvanDoc::DropFiles(HDROP drop)
{
    ClipboardManager::Instance().ImportFiles(drop, true, this);
    DragFinish(drop);
    FocusActiveView();
}
