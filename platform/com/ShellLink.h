#pragma once
// The shell's link object (CLSID_ShellLink, made by CoCreateInstance): a shortcut here is a
// symbolic link. IPersistFile::Load reads where it points (relative targets from the link's
// folder); Resolve answers whether that target exists; GetPath hands it out.
#include "platform/com/ComBase.h"

struct _WIN32_FIND_DATAW;
struct _ITEMIDLIST;

#define SLR_NO_UI 0x0001
#define SLR_ANY_MATCH 0x0002
#define SLGP_SHORTPATH 0x0001
#define SLGP_UNCPRIORITY 0x0002
#define SLGP_RAWPATH 0x0004
#define STGM_READ 0x00000000

struct IPersist : IUnknown {
    virtual HRESULT GetClassID(CLSID* clsid) = 0;

protected:
    ~IPersist() = default;
};

struct IPersistFile : IPersist {
    virtual HRESULT IsDirty() = 0;
    virtual HRESULT Load(LPCWSTR path, DWORD mode) = 0;
    virtual HRESULT Save(LPCWSTR path, BOOL remember) = 0;
    virtual HRESULT SaveCompleted(LPCWSTR path) = 0;
    virtual HRESULT GetCurFile(LPWSTR* path) = 0;

protected:
    ~IPersistFile() = default;
};

struct IShellLinkW : IUnknown {
    virtual HRESULT GetPath(LPWSTR path, int size, _WIN32_FIND_DATAW* data, DWORD flags) = 0;
    virtual HRESULT GetIDList(_ITEMIDLIST** list) = 0;
    virtual HRESULT SetIDList(const _ITEMIDLIST* list) = 0;
    virtual HRESULT GetDescription(LPWSTR name, int size) = 0;
    virtual HRESULT SetDescription(LPCWSTR name) = 0;
    virtual HRESULT GetWorkingDirectory(LPWSTR dir, int size) = 0;
    virtual HRESULT SetWorkingDirectory(LPCWSTR dir) = 0;
    virtual HRESULT GetArguments(LPWSTR args, int size) = 0;
    virtual HRESULT SetArguments(LPCWSTR args) = 0;
    virtual HRESULT GetHotkey(WORD* hotkey) = 0;
    virtual HRESULT SetHotkey(WORD hotkey) = 0;
    virtual HRESULT GetShowCmd(int* show) = 0;
    virtual HRESULT SetShowCmd(int show) = 0;
    virtual HRESULT GetIconLocation(LPWSTR path, int size, int* icon) = 0;
    virtual HRESULT SetIconLocation(LPCWSTR path, int icon) = 0;
    virtual HRESULT SetRelativePath(LPCWSTR path, DWORD reserved) = 0;
    virtual HRESULT Resolve(HWND window, DWORD flags) = 0;
    virtual HRESULT SetPath(LPCWSTR path) = 0;

protected:
    ~IShellLinkW() = default;
};

HVN_PLATFORM_API extern const CLSID CLSID_ShellLink;
HVN_PLATFORM_API extern const IID IID_IShellLinkW;
HVN_PLATFORM_API extern const IID IID_IPersistFile;
HVN_PLATFORM_API extern const IID IID_IPersist;

namespace hvn::com::detail {
// CoCreateInstance's built-in classes; REGDB_E_CLASSNOTREG for any other.
HRESULT CreateBuiltInObject(REFCLSID clsid, REFIID iid, void** object);
} // namespace hvn::com::detail
