#pragma once
// The shell namespace over one folder of the file system: the desktop is a settable root
// (hvn::win::SetNamespaceRoot; $CORVAN_SHELL_ROOT or $HOME by default), its children are
// that folder's entries, and each level below is a folder's entries. Items are named by
// item identifier lists: runs of items, each a two-byte length (counting itself) before its
// bytes, ended by a length of 0. Lists come from the shell allocator; the desktop's own
// list is the bare terminator. A folder outside the root is named by a list whose first
// item anchors it at the file system's top.
//
// The allocator knows every block it handed out, so a list is always walked with its
// lengths checked against the end of its block: a damaged list (a length that runs past
// the block, a length too short to be an item, no terminator) or one that is not in the
// allocator's memory is refused, never read past its end.
#include <cstddef>
#include <string>

#include "platform/com/ComBase.h"
#include "platform/win/Export.h"
#include "platform/win/Types.h"

struct SHITEMID {
    USHORT cb;
    BYTE abID[1];
};
struct _ITEMIDLIST {
    SHITEMID mkid;
};
using ITEMIDLIST = _ITEMIDLIST;
using LPITEMIDLIST = _ITEMIDLIST*;
using LPCITEMIDLIST = const _ITEMIDLIST*;
using PIDLIST_ABSOLUTE = _ITEMIDLIST*;
using PCIDLIST_ABSOLUTE = const _ITEMIDLIST*;
using PITEMID_CHILD = _ITEMIDLIST*;
using PCUITEMID_CHILD = const _ITEMIDLIST*;
using PCUIDLIST_RELATIVE = const _ITEMIDLIST*;

struct IMalloc : IUnknown {
    virtual void* Alloc(SIZE_T size) = 0;
    virtual void* Realloc(void* block, SIZE_T size) = 0;
    virtual void Free(void* block) = 0;
    // The block's size; (SIZE_T)-1 for memory this allocator did not hand out.
    virtual SIZE_T GetSize(void* block) = 0;
    virtual int DidAlloc(void* block) = 0;
    virtual void HeapMinimize() = 0;

protected:
    ~IMalloc() = default;
};

#define STRRET_WSTR 0x0000
#define STRRET_OFFSET 0x0001
#define STRRET_CSTR 0x0002
struct STRRET {
    UINT uType;
    union {
        wchar_t* pOleStr; // from the shell allocator
        UINT uOffset;
        char cStr[260];
    };
};

#define SHCONTF_FOLDERS 0x0020
#define SHCONTF_NONFOLDERS 0x0040
#define SHCONTF_INCLUDEHIDDEN 0x0080

#define SHGDN_NORMAL 0x0000
#define SHGDN_INFOLDER 0x0001
#define SHGDN_FORPARSING 0x8000

#define SFGAO_LINK 0x00010000u
#define SFGAO_SHARE 0x00020000u
#define SFGAO_READONLY 0x00040000u
#define SFGAO_GHOSTED 0x00080000u
#define SFGAO_HIDDEN 0x00080000u
#define SFGAO_FILESYSANCESTOR 0x10000000u
#define SFGAO_FOLDER 0x20000000u
#define SFGAO_FILESYSTEM 0x40000000u
#define SFGAO_HASSUBFOLDER 0x80000000u

#define CSIDL_DESKTOP 0x0000

// The folder dialog's question (platform/win/dialogs/CommonDialogs.h).
struct BROWSEINFOW;

struct IEnumIDList : IUnknown {
    // Up to `count` child lists (each the caller's to free); S_FALSE when fewer were left.
    virtual HRESULT Next(ULONG count, LPITEMIDLIST* items, ULONG* fetched) = 0;
    virtual HRESULT Skip(ULONG count) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumIDList** copy) = 0;

protected:
    ~IEnumIDList() = default;
};

struct IShellFolder : IUnknown {
    // A path (absolute, or relative to this folder) as a list relative to this folder; the
    // item must exist.
    virtual HRESULT ParseDisplayName(HWND owner, void* bindContext, LPWSTR name, ULONG* eaten,
                                     LPITEMIDLIST* list, ULONG* attributes) = 0;
    virtual HRESULT EnumObjects(HWND owner, DWORD flags, IEnumIDList** items) = 0;
    virtual HRESULT BindToObject(PCUIDLIST_RELATIVE list, void* bindContext, REFIID iid, void** object) = 0;
    virtual HRESULT BindToStorage(PCUIDLIST_RELATIVE list, void* bindContext, REFIID iid, void** object) = 0;
    // Column 0 (the low 16 bits of lParam) orders folders first, then by name; the code of
    // the answer holds the sign as a 16-bit number.
    virtual HRESULT CompareIDs(LPARAM column, PCUIDLIST_RELATIVE a, PCUIDLIST_RELATIVE b) = 0;
    virtual HRESULT CreateViewObject(HWND owner, REFIID iid, void** object) = 0;
    virtual HRESULT GetAttributesOf(UINT count, LPCITEMIDLIST* items, ULONG* attributes) = 0;
    virtual HRESULT GetUIObjectOf(HWND owner, UINT count, LPCITEMIDLIST* items, REFIID iid, UINT* reserved,
                                  void** object) = 0;
    virtual HRESULT GetDisplayNameOf(PCUITEMID_CHILD item, DWORD flags, STRRET* name) = 0;
    virtual HRESULT SetNameOf(HWND owner, PCUITEMID_CHILD item, LPCWSTR name, DWORD flags, LPITEMIDLIST* out) = 0;

protected:
    ~IShellFolder() = default;
};

HVN_PLATFORM_API extern const IID IID_IMalloc;
HVN_PLATFORM_API extern const IID IID_IShellFolder;
HVN_PLATFORM_API extern const IID IID_IEnumIDList;

#define MAKE_HRESULT(sev, fac, code) \
    (static_cast<HRESULT>((static_cast<uint32_t>(sev) << 31) | (static_cast<uint32_t>(fac) << 16) | \
                          static_cast<uint32_t>(code)))
#define HRESULT_CODE(hr) ((hr) & 0xFFFF)
#define SEVERITY_SUCCESS 0

extern "C" {
HVN_PLATFORM_API void* CoTaskMemAlloc(SIZE_T size);
HVN_PLATFORM_API void* CoTaskMemRealloc(void* block, SIZE_T size);
// Memory the allocator did not hand out is left alone.
HVN_PLATFORM_API void CoTaskMemFree(void* block);
HVN_PLATFORM_API HRESULT SHGetMalloc(IMalloc** allocator);
HVN_PLATFORM_API HRESULT SHGetDesktopFolder(IShellFolder** folder);
// CSIDL_DESKTOP only: the desktop's list (the bare terminator).
HVN_PLATFORM_API HRESULT SHGetSpecialFolderLocation(HWND owner, int csidl, LPITEMIDLIST* list);
// The file-system path of an absolute list into path (MAX_PATH units); false for a damaged
// list or a path of MAX_PATH units or more.
HVN_PLATFORM_API BOOL SHGetPathFromIDListW(PCIDLIST_ABSOLUTE list, LPWSTR path);
// The text of a STRRET into buffer (at most size - 1 units and the terminator); a
// STRRET_WSTR's text is freed. STRRET_OFFSET counts from the start of item's list.
HVN_PLATFORM_API HRESULT StrRetToBufW(STRRET* text, PCUITEMID_CHILD item, LPWSTR buffer, UINT size);
// The folder as a shell item list (freed with CoTaskMemFree); SHGetPathFromIDListW gives
// its path.
HVN_PLATFORM_API PIDLIST_ABSOLUTE SHBrowseForFolderW(BROWSEINFOW* info);
}

namespace hvn::win {
// The folder that is the desktop; an empty path goes back to the default.
HVN_PLATFORM_API void SetNamespaceRoot(const std::string& fsPath);
HVN_PLATFORM_API std::string NamespaceRoot();
// The byte size of a list without its terminator, its items' lengths checked against the
// allocator block it lies in; -1 for a damaged list, null or memory not from the allocator.
HVN_PLATFORM_API long CheckedItemListSize(LPCITEMIDLIST list);
// The absolute list of a file-system path (existing or not), from the allocator.
HVN_PLATFORM_API LPITEMIDLIST ItemListFromPath(const std::string& fsPath);
// The file-system path of an absolute list; empty for a damaged list.
HVN_PLATFORM_API std::string PathFromItemList(LPCITEMIDLIST list);
} // namespace hvn::win
