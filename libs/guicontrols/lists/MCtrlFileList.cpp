#include "guicontrols/lists/MCtrlFileList.h"

#include <cwchar>

#include "common/files/MFileName.h"
#include "common/strings/ResStringHooks.h"

namespace {

constexpr unsigned kNameColumnText = 411;
// Parsing names are full paths; Windows' longest.
constexpr unsigned kLongestPath = 32768;

} // namespace

IMPLEMENT_DYNAMIC(MCtrlFileList, CListCtrlForGradient)

BEGIN_MESSAGE_MAP(MCtrlFileList, CListCtrlForGradient)
ON_NOTIFY_REFLECT(LVN_GETDISPINFOW, OnGetDispInfo)
ON_NOTIFY_REFLECT(LVN_DELETEITEM, OnDeleteItem)
ON_WM_DESTROY()
END_MESSAGE_MAP()

MCtrlFileList::MCtrlFileList(bool checkBoxes) : m_checkBoxes(checkBoxes) {}

MCtrlFileList::~MCtrlFileList()
{
    if (m_hWnd)
        FreeRecords();
}

void MCtrlFileList::PreSubclassWindow()
{
    CListCtrlForGradient::PreSubclassWindow();
    if (!m_checkBoxes)
        return;
    m_checkBoxes = (GetStyle() & LVS_TYPEMASK) == LVS_REPORT;
    if (m_checkBoxes)
        SetExtendedStyle(LVS_EX_CHECKBOXES);
}

MCtrlFileListEntry* MCtrlFileList::Record(int index) const
{
    if (index < 0 || index >= GetItemCount())
        return nullptr;
    return reinterpret_cast<MCtrlFileListEntry*>(GetItemData(index));
}

void MCtrlFileList::FreeRecords()
{
    for (int i = 0, n = GetItemCount(); i < n; ++i) {
        delete Record(i);
        SetItemData(i, 0);
    }
}

void MCtrlFileList::OnDestroy()
{
    FreeRecords();
    m_current = nullptr;
    CListCtrlForGradient::OnDestroy();
}

bool MCtrlFileList::INIT()
{
    ModifyStyle(0, LVS_SHAREIMAGELISTS);
    CString header;
    HvnResLoadStringEx(header, kNameColumnText);
    CRect client;
    GetClientRect(&client);
    InsertColumn(0, header, LVCFMT_LEFT, client.Width() - 10);
    SHFILEINFOW info{};
    const auto small = SHGetFileInfoW(L"C:\\", 0, &info, sizeof info, SHGFI_SYSICONINDEX | SHGFI_SMALLICON);
    const auto large = SHGetFileInfoW(L"C:\\", 0, &info, sizeof info, SHGFI_SYSICONINDEX);
    SendMessage(LVM_SETIMAGELIST, LVSIL_SMALL, static_cast<LPARAM>(small));
    SendMessage(LVM_SETIMAGELIST, LVSIL_NORMAL, static_cast<LPARAM>(large));
    m_initialised = small && large;
    return m_initialised;
}

bool MCtrlFileList::FILL(MCtrlFileListEntry* folderRecord, IShellFolder* folder)
{
    if (!m_initialised)
        return false;
    DeleteAllItems();
    if (!folderRecord) {
        // Nothing names the files' identifiers from the desktop: the list shows no folder.
        m_current = nullptr;
        return false;
    }
    m_current = folderRecord;
    IShellFolder* bound = folder ? nullptr : MCtrlDir::BindEntryFolder(folderRecord);
    const bool filled = _InitFileListItems(folderRecord, folder ? folder : bound);
    if (bound)
        bound->Release();
    return filled;
}

bool MCtrlFileList::Shown(const wchar_t* name) const
{
    const MFileName file(name);
    for (const CString& filter : m_filters)
        if (file.FILTER_EXT(filter))
            return true;
    return false;
}

bool MCtrlFileList::_InitFileListItems(MCtrlFileListEntry* folderRecord, IShellFolder* folder)
{
    if (!folder)
        return false;
    IEnumIDList* items = nullptr;
    if (FAILED(folder->EnumObjects(m_hWnd, SHCONTF_FOLDERS | SHCONTF_NONFOLDERS, &items)) || !items)
        return false;
    LPITEMIDLIST child = nullptr;
    ULONG fetched = 0;
    bool go_on = true;
    while (go_on && items->Next(1, &child, &fetched) == S_OK && fetched == 1) {
        ULONG attributes = 0xFFFFFFFFu;
        LPCITEMIDLIST one = child;
        wchar_t name[MAX_PATH] = {0};
        if (SUCCEEDED(folder->GetAttributesOf(1, &one, &attributes)) && !(attributes & SFGAO_FOLDER) &&
            MCtrlDir::GetPIDLName(folder, child, SHGDN_INFOLDER | SHGDN_FORPARSING, name, MAX_PATH) &&
            Shown(name)) {
            auto* record = new MCtrlFileListEntry;
            record->m_pRelative = MCtrlDir::Pidl_Copy(child);
            record->m_pAbsolute = MCtrlDir::Pidl_Combine(folderRecord->m_pAbsolute, child);
            record->m_ulAttributes = attributes;
            record->m_pFolder = folder;
            folder->AddRef();
            LVITEMW item{};
            item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM;
            item.iItem = GetItemCount();
            item.pszText = LPSTR_TEXTCALLBACKW;
            item.iImage = I_IMAGECALLBACK;
            item.lParam = reinterpret_cast<LPARAM>(record);
            if (!record->m_pRelative || !record->m_pAbsolute || InsertItem(&item) < 0) {
                delete record;
                go_on = false;
            }
        }
        CoTaskMemFree(child);
        child = nullptr;
    }
    items->Release();
    SortItems(&MCtrlDir::CompareEntries, 0);
    return true;
}

void MCtrlFileList::OnGetDispInfo(NMHDR* header, LRESULT* result)
{
    *result = 0;
    FillItem(reinterpret_cast<NMLVDISPINFOW*>(header)->item);
}

void MCtrlFileList::FillItem(LVITEMW& item) const
{
    const auto* record = reinterpret_cast<const MCtrlFileListEntry*>(item.lParam);
    if (!record)
        record = Record(item.iItem);
    if (!record || !record->m_pFolder)
        return;
    if ((item.mask & LVIF_TEXT) && item.pszText && item.cchTextMax > 0 &&
        !MCtrlDir::GetPIDLName(record->m_pFolder, record->m_pRelative, SHGDN_INFOLDER | SHGDN_FORPARSING,
                               item.pszText, static_cast<unsigned>(item.cchTextMax)))
        item.pszText[0] = 0;
    if (item.mask & LVIF_IMAGE) {
        ULONG attributes = SFGAO_FOLDER | SFGAO_SHARE | SFGAO_LINK | SFGAO_GHOSTED;
        LPCITEMIDLIST one = record->m_pRelative;
        if (FAILED(record->m_pFolder->GetAttributesOf(1, &one, &attributes)))
            attributes = 0;
        UINT state = 0, mask = LVIS_OVERLAYMASK;
        if (attributes & SFGAO_GHOSTED) {
            state |= LVIS_CUT;
            mask |= LVIS_CUT;
        }
        // A shared item shows the share even when it is also a link.
        if (attributes & SFGAO_SHARE)
            state |= INDEXTOOVERLAYMASK(1u);
        else if (attributes & SFGAO_LINK)
            state |= INDEXTOOVERLAYMASK(2u);
        item.mask |= LVIF_STATE;
        item.state = (item.state & ~mask) | state;
        item.stateMask |= mask;
        const bool iconView = (GetStyle() & LVS_TYPEMASK) == LVS_ICON;
        item.iImage = MCtrlDir::Pidl_GetIcon(record->m_pAbsolute, iconView ? 0u : SHGFI_SMALLICON);
    }
}

void MCtrlFileList::OnDeleteItem(NMHDR* header, LRESULT* result)
{
    *result = 0;
    const auto* nm = reinterpret_cast<const NMLISTVIEW*>(header);
    delete reinterpret_cast<MCtrlFileListEntry*>(nm->lParam);
    if (nm->iItem >= 0 && nm->iItem < GetItemCount())
        SetItemData(nm->iItem, 0);
}

bool MCtrlFileList::REFRESH()
{
    if (!m_current)
        return false;
    return FILL(m_current, nullptr);
}

void MCtrlFileList::SET_FILTER(const wchar_t* pattern)
{
    m_filters.assign(1, CString(pattern ? pattern : L""));
    REFRESH();
}

void MCtrlFileList::SET_FILTER(const std::vector<CString>& patterns)
{
    m_filters = patterns;
    REFRESH();
}

LPCITEMIDLIST MCtrlFileList::GET_SHELL_ITEM(int index) const
{
    const MCtrlFileListEntry* record = Record(index);
    return record ? record->m_pAbsolute : nullptr;
}

int MCtrlFileList::LOOKUP_ITEM(LPCITEMIDLIST relative) const
{
    if (!relative)
        return -1;
    for (int i = 0, n = GetItemCount(); i < n; ++i) {
        const MCtrlFileListEntry* record = Record(i);
        if (!record || !record->m_pFolder || !record->m_pRelative)
            continue;
        const HRESULT order = record->m_pFolder->CompareIDs(0, relative, record->m_pRelative);
        if (SUCCEEDED(order) && HRESULT_CODE(order) == 0)
            return i;
    }
    return -1;
}

bool MCtrlFileList::GetFileName(int index, std::wstring& name) const
{
    const MCtrlFileListEntry* record = Record(index);
    if (!record || !record->m_pFolder)
        return false;
    std::wstring buffer(kLongestPath, L'\0');
    if (!MCtrlDir::GetPIDLName(record->m_pFolder, record->m_pRelative, SHGDN_FORPARSING, buffer.data(),
                               kLongestPath))
        buffer[0] = 0;
    name.assign(buffer.c_str());
    return true;
}

bool MCtrlFileList::GET_FILENAME(int index, MString& name) const
{
    std::wstring text;
    if (!GetFileName(index, text))
        return false;
    name = text.c_str();
    return true;
}
