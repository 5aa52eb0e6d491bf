#pragma once
// The interfaces a shell extension serves (selection, context menu, info tip, property
// sheet, thumbnail) and the data object that hands it the selection as a DROPFILES block.
#include <string>
#include <vector>

#include "platform/com/ComBase.h"
#include "platform/win/Geometry.h"
#include "platform/win/shell/ShellNamespace.h"
#include "platform/win/system/GlobalMemory.h"

struct HMENU__;
using HMENU = HMENU__*;
struct HBITMAP__;
using HBITMAP = HBITMAP__*;
struct _PSP;
using HPROPSHEETPAGE = _PSP*;
using LPFNADDPROPSHEETPAGE = BOOL (*)(HPROPSHEETPAGE page, LPARAM parameter);

#define E_PENDING (static_cast<HRESULT>(0x8000000Au))
#ifndef E_ACCESSDENIED
#define E_ACCESSDENIED (static_cast<HRESULT>(0x80070005u))
#endif
#ifndef CF_HDROP
#define CF_HDROP 15u
#endif
#define DVASPECT_CONTENT 1u
#define TYMED_NULL 0u
#define TYMED_HGLOBAL 1u
#define DV_E_FORMATETC (static_cast<HRESULT>(0x80040064u))

#define CMF_NORMAL 0x0000u
#define CMF_DEFAULTONLY 0x0001u
#define GCS_VERBA 0x0000u
#define GCS_HELPTEXTA 0x0001u
#define GCS_VALIDATEA 0x0002u
#define GCS_UNICODE 0x0004u
#define GCS_VERBW 0x0004u
#define GCS_HELPTEXTW 0x0005u
#define GCS_VALIDATEW 0x0006u

#define IEIFLAG_ASYNC 0x0001u
#define IEIFLAG_CACHE 0x0002u
#define IEIFLAG_ASPECT 0x0004u
#define IEIFLAG_OFFLINE 0x0008u

struct FORMATETC {
    uint16_t cfFormat;
    void* ptd;
    DWORD dwAspect;
    LONG lindex;
    DWORD tymed;
};

struct STGMEDIUM {
    DWORD tymed;
    HGLOBAL hGlobal;
    IUnknown* pUnkForRelease;
};

// Frees the medium's memory, or releases the object that owns it.
HVN_PLATFORM_API void ReleaseStgMedium(STGMEDIUM* medium);

struct IDataObject : IUnknown {
    // A new medium the caller releases (ReleaseStgMedium).
    virtual HRESULT GetData(FORMATETC* format, STGMEDIUM* medium) = 0;
    virtual HRESULT QueryGetData(FORMATETC* format) = 0;

protected:
    ~IDataObject() = default;
};

struct IShellExtInit : IUnknown {
    virtual HRESULT Initialize(PCIDLIST_ABSOLUTE folder, IDataObject* data, HKEY classKey) = 0;

protected:
    ~IShellExtInit() = default;
};

struct CMINVOKECOMMANDINFO {
    DWORD cbSize;
    DWORD fMask;
    HWND hwnd;
    // A verb name, or a command offset in the low word (high word 0).
    const char* lpVerb;
    const char* lpParameters;
    const char* lpDirectory;
    int nShow;
    DWORD dwHotKey;
    HANDLE hIcon;
};

struct IContextMenu : IUnknown {
    virtual HRESULT QueryContextMenu(HMENU menu, UINT index, UINT firstId, UINT lastId, UINT flags) = 0;
    virtual HRESULT InvokeCommand(CMINVOKECOMMANDINFO* info) = 0;
    virtual HRESULT GetCommandString(UINT_PTR command, UINT type, UINT* reserved, char* name, UINT size) = 0;

protected:
    ~IContextMenu() = default;
};

struct IQueryInfo : IUnknown {
    // The tip in memory of the shell allocator (SHGetMalloc), which the caller frees.
    virtual HRESULT GetInfoTip(DWORD flags, wchar_t** tip) = 0;
    virtual HRESULT GetInfoFlags(DWORD* flags) = 0;

protected:
    ~IQueryInfo() = default;
};

struct IShellPropSheetExt : IUnknown {
    virtual HRESULT AddPages(LPFNADDPROPSHEETPAGE addPage, LPARAM parameter) = 0;
    virtual HRESULT ReplacePage(UINT pageId, LPFNADDPROPSHEETPAGE replaceWith, LPARAM parameter) = 0;

protected:
    ~IShellPropSheetExt() = default;
};

struct IExtractImage : IUnknown {
    virtual HRESULT GetLocation(wchar_t* pathBuffer, DWORD size, DWORD* priority, const SIZE* requested,
                                DWORD colourDepth, DWORD* flags) = 0;
    // A new bitmap the caller owns.
    virtual HRESULT Extract(HBITMAP* bitmap) = 0;

protected:
    ~IExtractImage() = default;
};

HVN_PLATFORM_API extern const IID IID_IDataObject;
HVN_PLATFORM_API extern const IID IID_IShellExtInit;
HVN_PLATFORM_API extern const IID IID_IContextMenu;
HVN_PLATFORM_API extern const IID IID_IQueryInfo;
HVN_PLATFORM_API extern const IID IID_IShellPropSheetExt;
HVN_PLATFORM_API extern const IID IID_IExtractImage;

namespace hvn::com {

// A data object that offers the files as CF_HDROP in global memory, as a file manager
// hands a selection to a shell extension. Holds one reference for the caller.
HVN_PLATFORM_API IDataObject* CreateDropFilesDataObject(const std::vector<std::wstring>& files);

} // namespace hvn::com
