#include "guicontrols/menus/MCtrlDir.h"

#include <cstring>

namespace {

// A copy of any checked list, terminator included, from the shell allocator; the desktop's
// bare terminator is copied too (Pidl_Copy refuses it, the records keep it).
LPITEMIDLIST CopyAny(LPCITEMIDLIST list)
{
    const long length = hvn::win::CheckedItemListSize(list);
    if (length < 0)
        return nullptr;
    IMalloc* allocator = nullptr;
    if (SHGetMalloc(&allocator) != S_OK)
        return nullptr;
    auto* copy = static_cast<BYTE*>(allocator->Alloc(static_cast<SIZE_T>(length) + 2));
    if (copy)
        std::memcpy(copy, list, static_cast<size_t>(length) + 2);
    return reinterpret_cast<LPITEMIDLIST>(copy);
}

void FreeList(LPITEMIDLIST list)
{
    IMalloc* allocator = nullptr;
    if (list && SHGetMalloc(&allocator) == S_OK)
        allocator->Free(list);
}

} // namespace

namespace MCtrlDir {

unsigned Pidl_GetLength(LPCITEMIDLIST list)
{
    const long length = hvn::win::CheckedItemListSize(list);
    return length > 0 ? static_cast<unsigned>(length) : 0u;
}

LPITEMIDLIST Pidl_Copy(LPCITEMIDLIST list)
{
    return Pidl_GetLength(list) == 0 ? nullptr : CopyAny(list);
}

LPITEMIDLIST Pidl_Combine(LPCITEMIDLIST first, LPCITEMIDLIST second)
{
    const long a = first ? hvn::win::CheckedItemListSize(first) : 0;
    const long b = second ? hvn::win::CheckedItemListSize(second) : 0;
    if (a < 0 || b < 0)
        return nullptr;
    IMalloc* allocator = nullptr;
    if (SHGetMalloc(&allocator) != S_OK)
        return nullptr;
    auto* out = static_cast<BYTE*>(allocator->Alloc(static_cast<SIZE_T>(a + b) + 2));
    if (!out)
        return nullptr;
    if (a)
        std::memcpy(out, first, static_cast<size_t>(a));
    if (b)
        std::memcpy(out + a, second, static_cast<size_t>(b));
    out[a + b] = out[a + b + 1] = 0;
    return reinterpret_cast<LPITEMIDLIST>(out);
}

int Pidl_GetIcon(LPCITEMIDLIST absolute, UINT flags)
{
    SHFILEINFOW info{};
    if (!SHGetFileInfoW(reinterpret_cast<LPCWSTR>(absolute), 0, &info, sizeof info,
                        SHGFI_SYSICONINDEX | SHGFI_PIDL | flags))
        return -1;
    return info.iIcon;
}

bool GetPIDLName(IShellFolder* folder, LPCITEMIDLIST relative, DWORD flags, wchar_t* buffer, unsigned length)
{
    if (!folder || !buffer || length == 0)
        return false;
    STRRET text{};
    if (FAILED(folder->GetDisplayNameOf(relative, flags, &text)))
        return false;
    return SUCCEEDED(StrRetToBufW(&text, relative, buffer, length));
}

void GetPIDLIcons(LPCITEMIDLIST absolute, TVITEMW* item)
{
    if (!item)
        return;
    item->iImage = Pidl_GetIcon(absolute, SHGFI_SMALLICON);
    item->iSelectedImage = Pidl_GetIcon(absolute, SHGFI_SMALLICON | SHGFI_OPENICON);
    item->mask |= TVIF_IMAGE | TVIF_SELECTEDIMAGE;
}

int CompareEntries(LPARAM first, LPARAM second, LPARAM)
{
    const auto* a = reinterpret_cast<const MCtrlFileListEntry*>(first);
    const auto* b = reinterpret_cast<const MCtrlFileListEntry*>(second);
    if (!a || !b || !a->m_pRelative || !b->m_pRelative || !a->m_pFolder)
        return 0;
    const HRESULT hr = a->m_pFolder->CompareIDs(0, a->m_pRelative, b->m_pRelative);
    return FAILED(hr) ? 0 : static_cast<short>(HRESULT_CODE(hr));
}

IShellFolder* BindEntryFolder(const MCtrlFileListEntry* record)
{
    if (!record)
        return nullptr;
    IShellFolder* folder = nullptr;
    if (!record->m_pRelative)
        return SHGetDesktopFolder(&folder) == S_OK ? folder : nullptr;
    if (!record->m_pFolder)
        return nullptr;
    if (FAILED(record->m_pFolder->BindToObject(record->m_pRelative, nullptr, IID_IShellFolder,
                                               reinterpret_cast<void**>(&folder))))
        return nullptr;
    return folder;
}

} // namespace MCtrlDir

MCtrlFileListEntry::~MCtrlFileListEntry()
{
    Clear();
}

MCtrlFileListEntry::MCtrlFileListEntry(const MCtrlFileListEntry& other)
{
    *this = other;
}

MCtrlFileListEntry& MCtrlFileListEntry::operator=(const MCtrlFileListEntry& other)
{
    if (this == &other)
        return *this;
    Clear();
    m_pFolder = other.m_pFolder;
    if (m_pFolder)
        m_pFolder->AddRef();
    m_pRelative = other.m_pRelative ? CopyAny(other.m_pRelative) : nullptr;
    m_ulAttributes = other.m_ulAttributes;
    m_pAbsolute = other.m_pAbsolute ? CopyAny(other.m_pAbsolute) : nullptr;
    return *this;
}

void MCtrlFileListEntry::Clear()
{
    if (m_pFolder)
        m_pFolder->Release();
    FreeList(m_pRelative);
    FreeList(m_pAbsolute);
    m_pFolder = nullptr;
    m_pRelative = m_pAbsolute = nullptr;
    m_ulAttributes = 0;
}
