#include "guicontrols/lists/MCtrlDirTree.h"

#include <cstring>
#include <cwchar>

#include "guicontrols/lists/MCtrlFileList.h"

namespace {

constexpr ULONG kTreeAttributes = SFGAO_HASSUBFOLDER | SFGAO_FILESYSTEM | SFGAO_FOLDER | SFGAO_FILESYSANCESTOR;

// The bytes of one item of a checked list; 0 at its terminator.
USHORT ItemBytes(const BYTE* item)
{
    USHORT cb = 0;
    std::memcpy(&cb, item, 2);
    return cb;
}

// One item alone, terminated, in the shell allocator's memory (folders read only such
// memory); null when it cannot be had.
LPITEMIDLIST SingleItem(const BYTE* item)
{
    const USHORT cb = ItemBytes(item);
    auto* out = static_cast<BYTE*>(CoTaskMemAlloc(static_cast<SIZE_T>(cb) + 2));
    if (!out)
        return nullptr;
    std::memcpy(out, item, cb);
    out[cb] = out[cb + 1] = 0;
    return reinterpret_cast<LPITEMIDLIST>(out);
}

} // namespace

IMPLEMENT_DYNAMIC(MCtrlDirTree, CTreeCtrl)

BEGIN_MESSAGE_MAP(MCtrlDirTree, CTreeCtrl)
ON_NOTIFY_REFLECT(TVN_ITEMEXPANDINGW, OnExpanding)
ON_NOTIFY_REFLECT_EX(TVN_SELCHANGEDW, OnSelChanged)
ON_NOTIFY_REFLECT(TVN_DELETEITEMW, OnDeleteItem)
ON_WM_DESTROY()
END_MESSAGE_MAP()

MCtrlDirTree::~MCtrlDirTree()
{
    if (m_hWnd)
        FreeRecords(GetRootItem());
}

void MCtrlDirTree::PreSubclassWindow()
{
    CTreeCtrl::PreSubclassWindow();
    ModifyStyle(0, TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_DISABLEDRAGDROP | TVS_SHOWSELALWAYS);
}

MCtrlFileListEntry* MCtrlDirTree::Record(HTREEITEM item) const
{
    return item ? reinterpret_cast<MCtrlFileListEntry*>(GetItemData(item)) : nullptr;
}

void MCtrlDirTree::FreeRecords(HTREEITEM first)
{
    for (HTREEITEM item = first; item; item = GetNextSiblingItem(item)) {
        FreeRecords(GetChildItem(item));
        delete Record(item);
        SetItemData(item, 0);
    }
}

void MCtrlDirTree::OnDestroy()
{
    FreeRecords(GetRootItem());
    CTreeCtrl::OnDestroy();
}

bool MCtrlDirTree::INIT(bool desktopRoot)
{
    m_desktopRoot = desktopRoot;
    ModifyStyle(0, TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_DISABLEDRAGDROP | TVS_SHOWSELALWAYS);
    SHFILEINFOW info{};
    // The system list lives for the process: shared, never the tree's to destroy.
    const auto images = SHGetFileInfoW(L"C:\\", 0, &info, sizeof info, SHGFI_SYSICONINDEX | SHGFI_SMALLICON);
    SendMessage(TVM_SETIMAGELIST, TVSIL_NORMAL, static_cast<LPARAM>(images));
    IShellFolder* desktop = nullptr;
    if (SHGetDesktopFolder(&desktop) != S_OK || !desktop)
        return false;
    DeleteAllItems();
    m_directory.clear();
    _FillSystemTree(desktop, nullptr, TVI_ROOT);
    desktop->Release();
    SortLevel(TVI_ROOT);
    return true;
}

void MCtrlDirTree::SortLevel(HTREEITEM parent)
{
    TVSORTCB sort{};
    sort.hParent = parent;
    sort.lpfnCompare = &MCtrlDir::CompareEntries;
    SortChildrenCB(&sort);
}

void MCtrlDirTree::_FillSystemTree(IShellFolder* folder, LPCITEMIDLIST parentAbsolute, HTREEITEM parentItem)
{
    if (!folder)
        return;
    if (!parentAbsolute && parentItem == TVI_ROOT && m_desktopRoot) {
        LPITEMIDLIST self = nullptr;
        if (SHGetSpecialFolderLocation(m_hWnd, CSIDL_DESKTOP, &self) != S_OK)
            return;
        _AddTreeItem(folder, self, nullptr, parentItem);
        CoTaskMemFree(self);
        return;
    }
    IEnumIDList* items = nullptr;
    DWORD flags = SHCONTF_FOLDERS | SHCONTF_NONFOLDERS;
    if (m_showHidden)
        flags |= SHCONTF_INCLUDEHIDDEN;
    if (FAILED(folder->EnumObjects(m_hWnd, flags, &items)) || !items)
        return;
    LPITEMIDLIST child = nullptr;
    ULONG fetched = 0;
    while (items->Next(1, &child, &fetched) == S_OK && fetched == 1) {
        const bool go_on = _AddTreeItem(folder, parentAbsolute, child, parentItem);
        CoTaskMemFree(child);
        child = nullptr;
        if (!go_on)
            break;
    }
    items->Release();
}

bool MCtrlDirTree::_AddTreeItem(IShellFolder* folder, LPCITEMIDLIST parentAbsolute, LPCITEMIDLIST child,
                                HTREEITEM parentItem)
{
    ULONG attributes = kTreeAttributes;
    if (FAILED(folder->GetAttributesOf(child ? 1 : 0, child ? &child : nullptr, &attributes)))
        attributes = 0;
    const ULONG wanted =
        parentItem == TVI_ROOT ? SFGAO_FILESYSANCESTOR : (SFGAO_FILESYSTEM | SFGAO_FILESYSANCESTOR);
    if (!(attributes & wanted) || !(attributes & SFGAO_FOLDER))
        return true;

    wchar_t name[MAX_PATH] = {0};
    if (!MCtrlDir::GetPIDLName(folder, child, SHGDN_NORMAL, name, MAX_PATH))
        return false;
    auto* record = new MCtrlFileListEntry;
    record->m_pRelative = child ? MCtrlDir::Pidl_Copy(child) : nullptr;
    record->m_pAbsolute = MCtrlDir::Pidl_Combine(parentAbsolute, child);
    if ((child && !record->m_pRelative) || !record->m_pAbsolute) {
        delete record;
        return false;
    }
    record->m_ulAttributes = attributes;
    record->m_pFolder = folder;
    folder->AddRef();

    TVINSERTSTRUCTW insert{};
    insert.hParent = parentItem;
    insert.hInsertAfter = TVI_FIRST;
    insert.item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_CHILDREN;
    insert.item.pszText = name;
    insert.item.lParam = reinterpret_cast<LPARAM>(record);
    insert.item.cChildren = (attributes & SFGAO_HASSUBFOLDER) ? 1 : 0;
    MCtrlDir::GetPIDLIcons(record->m_pAbsolute, &insert.item);
    if (!InsertItem(&insert)) {
        delete record;
        return false;
    }
    return true;
}

void MCtrlDirTree::OnExpanding(NMHDR* header, LRESULT* result)
{
    *result = 0;
    const auto* nm = reinterpret_cast<const NMTREEVIEWW*>(header);
    const HTREEITEM item = nm->itemNew.hItem;
    MCtrlFileListEntry* record = Record(item);
    if (!record || (nm->action & 3) == TVE_COLLAPSE || (GetItemState(item, TVIS_EXPANDEDONCE) & TVIS_EXPANDEDONCE))
        return;
    if (IShellFolder* folder = MCtrlDir::BindEntryFolder(record)) {
        _FillSystemTree(folder, record->m_pAbsolute, item);
        folder->Release();
    }
    SortLevel(item);
}

BOOL MCtrlDirTree::OnSelChanged(NMHDR* header, LRESULT* result)
{
    *result = 0;
    const auto* nm = reinterpret_cast<const NMTREEVIEWW*>(header);
    MCtrlFileListEntry* record = Record(nm->itemNew.hItem);
    wchar_t path[MAX_PATH] = {0};
    if (record && record->m_pAbsolute && SHGetPathFromIDListW(record->m_pAbsolute, path))
        m_directory = path;
    else
        m_directory.clear();
    if (!m_directory.empty() && m_fileList) {
        if (IShellFolder* folder = MCtrlDir::BindEntryFolder(record)) {
            m_fileList->FILL(record, folder);
            folder->Release();
        }
    }
    return FALSE;
}

void MCtrlDirTree::OnDeleteItem(NMHDR* header, LRESULT* result)
{
    *result = 0;
    const auto* nm = reinterpret_cast<const NMTREEVIEWW*>(header);
    const HTREEITEM item = nm->itemOld.hItem;
    MCtrlFileListEntry* record = reinterpret_cast<MCtrlFileListEntry*>(nm->itemOld.lParam);
    if (!record)
        return;
    // The list must not keep a folder whose record goes.
    if (m_fileList && m_fileList->CurrentFolder() == record)
        m_fileList->FILL(nullptr, nullptr);
    delete record;
    SetItemData(item, 0);
}

bool MCtrlDirTree::REFRESH()
{
    const HTREEITEM selected = GetSelectedItem();
    if (!selected)
        return false;
    const bool expanded = (GetItemState(selected, TVIS_EXPANDED) & TVIS_EXPANDED) != 0;
    const std::wstring directory = m_directory;
    return GOTO(directory.c_str(), expanded, false);
}

bool MCtrlDirTree::GOTO(const wchar_t* path, bool keepExpanded, bool restoreState)
{
    if (!path || !*path)
        return false;
    CWaitCursorScope wait(*this);
    const size_t length = std::wcslen(path);
    if (length >= MAX_PATH)
        return false;
    std::wstring trimmed(path, length);
    if (trimmed.back() == L'\\')
        trimmed.pop_back();
    HTREEITEM fallback = GetSelectedItem();
    if (!fallback)
        fallback = GetRootItem();

    if (m_desktopRoot) {
        LPITEMIDLIST self = nullptr;
        wchar_t desktopPath[MAX_PATH] = {0};
        const bool known = SHGetSpecialFolderLocation(m_hWnd, CSIDL_DESKTOP, &self) == S_OK &&
                           SHGetPathFromIDListW(self, desktopPath);
        CoTaskMemFree(self);
        if (known && trimmed == desktopPath && GetRootItem()) {
            SelectItem(GetRootItem());
            EnsureVisible(GetRootItem());
            return true;
        }
    }

    IShellFolder* desktop = nullptr;
    if (SHGetDesktopFolder(&desktop) != S_OK || !desktop)
        return false;
    std::wstring parsed(path, length);
    LPITEMIDLIST target = nullptr;
    const HRESULT hr = desktop->ParseDisplayName(m_hWnd, nullptr, parsed.data(), nullptr, &target, nullptr);
    desktop->Release();
    if (FAILED(hr) || !target)
        return false;
    if (hvn::win::CheckedItemListSize(target) < 0) {
        CoTaskMemFree(target);
        return false;
    }

    const BYTE* at = reinterpret_cast<const BYTE*>(target);
    HTREEITEM item = GetRootItem();
    HTREEITEM reached = nullptr;
    while (item) {
        MCtrlFileListEntry* record = Record(item);
        bool equal = false;
        if (record && !record->m_pRelative) {
            equal = true;
        } else if (record && record->m_pFolder && ItemBytes(at) != 0) {
            if (LPITEMIDLIST one = SingleItem(at)) {
                const HRESULT order = record->m_pFolder->CompareIDs(0, record->m_pRelative, one);
                equal = SUCCEEDED(order) && HRESULT_CODE(order) == 0;
                CoTaskMemFree(one);
            }
        }
        if (!equal) {
            item = GetNextSiblingItem(item);
            continue;
        }
        const bool wasExpanded = (GetItemState(item, TVIS_EXPANDED) & TVIS_EXPANDED) != 0;
        Expand(item, TVE_EXPAND);
        if (record->m_pRelative)
            at += ItemBytes(at);
        if (ItemBytes(at) == 0) {
            if (!keepExpanded && (!restoreState || !wasExpanded))
                Expand(item, TVE_COLLAPSE);
            reached = item;
            break;
        }
        item = GetChildItem(item);
    }
    CoTaskMemFree(target);
    const HTREEITEM show = reached ? reached : fallback;
    if (show) {
        SelectItem(show);
        EnsureVisible(show);
    }
    return reached != nullptr;
}
