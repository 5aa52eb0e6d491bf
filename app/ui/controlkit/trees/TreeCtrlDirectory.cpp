#include "ui/controlkit/trees/TreeCtrlDirectory.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

#include "common/files/MFileName.h"
#include "common/strings/LoadResourceText.h"
#include "platform/win/controls/CommCtrl.h"
#include "ui/controlkit/toolbars/SimpleToolbar.h"

namespace fs = std::filesystem;

namespace {

struct Entry {
    std::wstring name;
    bool folder = false;
    bool link = false;
};

// The folder's entries sorted by name (the file system lists them in no fixed order);
// false when the folder cannot be listed.
bool ListFolder(const std::wstring& folder, std::vector<Entry>& entries)
{
    std::error_code error;
    fs::directory_iterator it(fs::path(folder), error);
    if (error)
        return false;
    for (const fs::directory_iterator end; it != end; it.increment(error)) {
        if (error)
            break;
        Entry entry;
        try {
            entry.name = it->path().filename().wstring();
        } catch (const std::exception&) {
            continue; // a name that is no valid text cannot be shown or opened by path
        }
        std::error_code kind;
        entry.link = it->is_symlink(kind);
        entry.folder = it->is_directory(kind);
        entries.push_back(std::move(entry));
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
    return true;
}

} // namespace

BOOL CTreeCtrlDirectory::PreCreateWindow(CREATESTRUCT& cs)
{
    m_creating = CTreeCtrl::PreCreateWindow(cs) != FALSE;
    return m_creating ? TRUE : FALSE;
}

void CTreeCtrlDirectory::PreSubclassWindow()
{
    CTreeCtrl::PreSubclassWindow();
    if (!m_creating)
        SetUp();
}

LRESULT CTreeCtrlDirectory::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    const LRESULT result = CTreeCtrl::WindowProc(message, wParam, lParam);
    if (message == WM_CREATE) {
        m_creating = false;
        if (result != -1)
            SetUp();
    }
    return result;
}

void CTreeCtrlDirectory::SetUp()
{
    ModifyStyle(0, TVS_HASBUTTONS);
    if (ToolbarImages::LoadPngImageList(m_images, kImages, 16, 16, 1))
        SetImageList(&m_images, TVSIL_NORMAL);
    Refill();
}

void CTreeCtrlDirectory::Refill()
{
    if (!m_hWnd)
        return;
    DeleteAllItems();
    m_names.clear();
    if (m_root.empty())
        return;
    if (!m_showRoot) {
        Fill(m_root, TVI_ROOT);
        return;
    }
    const HTREEITEM root = InsertItem(m_root.c_str(), kFolderImage, kFolderImage);
    Fill(m_root, root);
    Expand(root, TVE_EXPAND);
}

void CTreeCtrlDirectory::Fill(const std::wstring& folder, HTREEITEM parent, int depth)
{
    std::vector<Entry> entries;
    if (!ListFolder(folder, entries)) {
        const std::wstring text = LoadResourceText(kUnreadableText);
        InsertItem(text.c_str(), kFileImage, kFileImage, parent);
        return;
    }
    for (const Entry& entry : entries) {
        if (IsExcluded(entry.name))
            continue;
        if (entry.folder) {
            const HTREEITEM item = InsertItem(entry.name.c_str(), kFolderImage, kFolderImage, parent);
            if (!entry.link && depth + 1 < kMaxDepth)
                Fill(folder + L"/" + entry.name, item, depth + 1);
            continue;
        }
        if (m_showExtensions) {
            InsertItem(entry.name.c_str(), kFileImage, kFileImage, parent);
            continue;
        }
        const MFileName name(entry.name.c_str());
        const CString text = name.GET_FILE_PART();
        const HTREEITEM item = InsertItem(text, kFileImage, kFileImage, parent);
        m_names.push_back(entry.name);
        SetItemData(item, DWORD_PTR(m_names.size()));
    }
}

CString CTreeCtrlDirectory::GetSelectedText() const
{
    const HTREEITEM item = GetSelectedItem();
    return item ? GetItemText(item) : CString();
}

CString CTreeCtrlDirectory::GetSelectedPath() const
{
    const HTREEITEM item = GetSelectedItem();
    if (!item)
        return CString();
    std::vector<HTREEITEM> chain;
    for (HTREEITEM at = item; at; at = GetParentItem(at))
        chain.push_back(at);
    if (m_showRoot)
        chain.pop_back(); // the root item is the root folder itself
    CString path(m_root.c_str());
    for (auto at = chain.rbegin(); at != chain.rend(); ++at) {
        path += L"/";
        const DWORD_PTR named = GetItemData(*at);
        if (named > 0 && named <= m_names.size())
            path += m_names[named - 1].c_str();
        else
            path += GetItemText(*at);
    }
    return path;
}
