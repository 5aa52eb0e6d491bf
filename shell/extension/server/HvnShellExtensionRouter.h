#pragma once
// The one COM class of the shell extension: it serves the selection, the context menu, the
// info tip, the property sheet and the thumbnail, and turns each call into one on its
// plug-in's capability. A call whose capability the plug-in lacks fails with E_INVALIDARG.
#include <memory>
#include <string>
#include <vector>

#include "platform/com/ServerModule.h"
#include "platform/com/ShellExtensions.h"
#include "platform/com/ShellLink.h"
#include "shellext/ShellExtensionPlugin.h"

// {8312F736-6A35-4979-B0E7-ECF7F27B1DF4}
inline constexpr IID IID_IHvnShellExtensionRouter = {
    0x8312F736, 0x6A35, 0x4979, {0xB0, 0xE7, 0xEC, 0xF7, 0xF2, 0x7B, 0x1D, 0xF4}};
// {79CA7880-17DF-479E-8459-7716FB78CCAA}
inline constexpr CLSID CLSID_HvnShellExtensionRouter = {
    0x79CA7880, 0x17DF, 0x479E, {0x84, 0x59, 0x77, 0x16, 0xFB, 0x78, 0xCC, 0xAA}};

struct IHvnShellExtensionRouter : IUnknown {
protected:
    ~IHvnShellExtensionRouter() = default;
};

namespace hvn::shellext {

// The library's module: live routers, their pages and the class object's server locks.
hvn::com::ServerModule& Module();
// Live routers and server locks: the library may be unloaded while this is 0.
LONG ModuleLockCount();
// The count itself, as the reference parent of property pages (changed on the calling
// thread by the sheet, with atomic operations here).
UINT* ModuleLockCounter();
void LockModule();
void UnlockModule();

} // namespace hvn::shellext

class CHvnShellExtensionRouter final : public IHvnShellExtensionRouter,
                                       public IShellExtInit,
                                       public IContextMenu,
                                       public IPersistFile,
                                       public IQueryInfo,
                                       public IShellPropSheetExt,
                                       public IExtractImage {
public:
    // Throws std::bad_alloc when the plug-in cannot be made.
    explicit CHvnShellExtensionRouter(std::unique_ptr<HvnShellExtension::IPlugin> plugin);
    ~CHvnShellExtensionRouter();
    CHvnShellExtensionRouter(const CHvnShellExtensionRouter&) = delete;
    CHvnShellExtensionRouter& operator=(const CHvnShellExtensionRouter&) = delete;

    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override;

    HRESULT Initialize(PCIDLIST_ABSOLUTE folder, IDataObject* data, HKEY classKey) override;

    HRESULT QueryContextMenu(HMENU menu, UINT index, UINT firstId, UINT lastId, UINT flags) override;
    HRESULT InvokeCommand(CMINVOKECOMMANDINFO* info) override;
    HRESULT GetCommandString(UINT_PTR command, UINT type, UINT* reserved, char* name, UINT size) override;

    HRESULT GetClassID(CLSID*) override { return E_NOTIMPL; }
    HRESULT IsDirty() override { return E_NOTIMPL; }
    HRESULT Load(LPCWSTR path, DWORD mode) override;
    HRESULT Save(LPCWSTR, BOOL) override { return E_NOTIMPL; }
    HRESULT SaveCompleted(LPCWSTR) override { return E_NOTIMPL; }
    HRESULT GetCurFile(LPWSTR*) override { return E_NOTIMPL; }

    HRESULT GetInfoTip(DWORD flags, wchar_t** tip) override;
    HRESULT GetInfoFlags(DWORD*) override { return E_NOTIMPL; }

    HRESULT AddPages(LPFNADDPROPSHEETPAGE addPage, LPARAM parameter) override;
    HRESULT ReplacePage(UINT, LPFNADDPROPSHEETPAGE, LPARAM) override { return E_NOTIMPL; }

    HRESULT GetLocation(wchar_t* pathBuffer, DWORD size, DWORD* priority, const SIZE* requested, DWORD colourDepth,
                        DWORD* flags) override;
    HRESULT Extract(HBITMAP* bitmap) override;

private:
    template <class Capability>
    Capability* Find() const
    {
        return dynamic_cast<Capability*>(m_plugin.get());
    }

    ULONG m_refs = 1;
    std::unique_ptr<HvnShellExtension::IPlugin> m_plugin;
    std::vector<HvnShellExtension::MenuItem> m_menuItems;
    std::wstring m_filePath;
};
