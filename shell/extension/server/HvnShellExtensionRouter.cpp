/*
 * Answers the shell's COM calls by finding the matching capability on the plug-in and passing the
 * call on. Initialize or Load hands over the files first; Load also keeps the path that GetInfoTip
 * and Extract work on, and GetLocation sets the size before Extract. QueryContextMenu records the
 * entries it inserted, and the later command calls index that record. Routers and property pages
 * are counted in one module counter, which decides when the library may go.
 */
#include "shellext/server/HvnShellExtensionRouter.h"

#include <atomic>
#include <cstring>
#include <new>

#include "platform/win/CodePage.h"
#include "platform/win/StringCopy.h"
#include "platform/win/controls/Menu.h"
#include "platform/win/modules/Resource.h"
#include "platform/win/shell/PathChecks.h"
#include "platform/win/shell/Shell.h"

namespace {

// Shared by the whole library: router constructors and destructors change its count, and property
// pages change it through Counter().
hvn::com::ServerModule g_shellModule;

// What a property page carries: the capability that made it, the router it keeps alive
// (one reference) and the title its record points at.
struct PropertyPageContext {
    // Points into the plug-in, which the router owns, so it is valid only while the reference
    // below is held.
    HvnShellExtension::IPropertyPage* capability;
    IUnknown* router;
    std::wstring title;
};

// Gives back what AddPages took for a page, once the page is released. The result 1 also matters
// for the creation message, where 0 would refuse the page.
UINT PropertyPageReleaseCallback(HWND, UINT message, PROPSHEETPAGEW* page)
{
    if (message == PSPCB_RELEASE && page) {
        auto* context = reinterpret_cast<PropertyPageContext*>(page->lParam);
        if (context) {
            context->router->Release();
            delete context;
        }
        // A second release message would then find no context and do nothing.
        page->lParam = 0;
    }
    return 1;
}

// The selected paths without the folders; false when the selection cannot be read.
bool ReadSelectedFiles(IDataObject* data, std::vector<std::wstring>& files)
{
    // Asks for the selection as a file-drop list in global memory.
    FORMATETC format{uint16_t(CF_HDROP), nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM medium{TYMED_NULL, nullptr, nullptr};
    if (!data || FAILED(data->GetData(&format, &medium)))
        return false;
    bool ok = false;
    if (medium.tymed == TYMED_HGLOBAL && GlobalLock(medium.hGlobal)) {
        HDROP drop = static_cast<HDROP>(medium.hGlobal);
        // The index 0xFFFFFFFF asks for the number of paths instead of a path.
        const UINT count = DragQueryFileW(drop, 0xFFFFFFFFu, nullptr, 0);
        ok = count > 0;
        for (UINT i = 0; ok && i < count; ++i) {
            // Paths of any length: the name's own length first.
            const UINT length = DragQueryFileW(drop, i, nullptr, 0);
            // One more than the length for the terminating null, which the resize below cuts off:
            // a path of 5 characters gets a buffer of 6, the call reports 5 and the string ends up
            // with 5.
            std::wstring path(size_t(length) + 1, L'\0');
            // A name that is empty or comes back with another length ends the loop and fails the
            // whole read, though earlier paths may already be in files.
            ok = length > 0 && DragQueryFileW(drop, i, path.data(), length + 1) == length;
            path.resize(length);
            if (ok && !PathIsDirectoryW(path.c_str()))
                files.push_back(path);
        }
        GlobalUnlock(medium.hGlobal);
    }
    // Needed on each path once GetData has succeeded, whatever the medium turned out to hold.
    ReleaseStgMedium(&medium);
    return ok;
}

} // namespace

namespace hvn::shellext {

hvn::com::ServerModule& Module()
{
    return g_shellModule;
}

LONG ModuleLockCount()
{
    return g_shellModule.LockCount();
}

// Hands out the address of the live counter, not a copy, so a property sheet can change it
// directly.
UINT* ModuleLockCounter()
{
    return g_shellModule.Counter();
}

void LockModule()
{
    g_shellModule.Lock();
}

void UnlockModule()
{
    g_shellModule.Unlock();
}

} // namespace hvn::shellext

CHvnShellExtensionRouter::CHvnShellExtensionRouter(std::unique_ptr<HvnShellExtension::IPlugin> plugin)
    : m_plugin(std::move(plugin))
{
    // Checked before the module is locked: the destructor does not run for a constructor that
    // throws, so a lock taken earlier would never be undone.
    if (!m_plugin)
        throw std::bad_alloc();
    hvn::shellext::LockModule();
}

CHvnShellExtensionRouter::~CHvnShellExtensionRouter()
{
    hvn::shellext::UnlockModule();
}

HRESULT CHvnShellExtensionRouter::QueryInterface(REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    // IUnknown is reached through several bases here. COM compares objects by their IUnknown
    // pointer, so the same base has to answer each time.
    if (IsEqualGUID(iid, IID_IUnknown) || IsEqualGUID(iid, IID_IHvnShellExtensionRouter))
        *object = static_cast<IHvnShellExtensionRouter*>(this);
    else if (IsEqualGUID(iid, IID_IShellExtInit))
        *object = static_cast<IShellExtInit*>(this);
    else if (IsEqualGUID(iid, IID_IContextMenu))
        *object = static_cast<IContextMenu*>(this);
    else if (IsEqualGUID(iid, IID_IPersistFile))
        *object = static_cast<IPersistFile*>(this);
    else if (IsEqualGUID(iid, IID_IQueryInfo))
        *object = static_cast<IQueryInfo*>(this);
    else if (IsEqualGUID(iid, IID_IShellPropSheetExt))
        *object = static_cast<IShellPropSheetExt*>(this);
    else if (IsEqualGUID(iid, IID_IExtractImage))
        *object = static_cast<IExtractImage*>(this);
    else
        return E_NOINTERFACE;
    // The reference belongs to the caller, who ends it with Release.
    AddRef();
    return S_OK;
}

ULONG CHvnShellExtensionRouter::Release()
{
    // Kept in a local because m_refs is gone after the delete.
    const ULONG left = --m_refs;
    if (left == 0)
        delete this;
    return left;
}

HRESULT CHvnShellExtensionRouter::Initialize(PCIDLIST_ABSOLUTE, IDataObject* data, HKEY)
{
    // A local list, so a failed read leaves the plug-in's earlier files in place. A selection of
    // folders alone succeeds with an empty list.
    std::vector<std::wstring> files;
    if (!ReadSelectedFiles(data, files))
        return E_INVALIDARG;
    m_plugin->SetFiles(files);
    return S_OK;
}

HRESULT CHvnShellExtensionRouter::QueryContextMenu(HMENU menu, UINT index, UINT firstId, UINT lastId, UINT flags)
{
    // The shell wants the default verb alone, and this menu offers none; S_OK reports zero entries
    // added.
    if (flags & CMF_DEFAULTONLY)
        return S_OK;
    auto* capability = Find<HvnShellExtension::IContextMenu>();
    if (!capability)
        return S_OK;
    // GetMenuItems appends, so entries of an earlier call would otherwise shift the offsets.
    m_menuItems.clear();
    capability->GetMenuItems(m_menuItems);
    // The shell's id range ends at lastId: entries past it are left out, not given ids of
    // other extensions.
    UINT added = 0;
    for (const HvnShellExtension::MenuItem& item : m_menuItems) {
        // With ids 10 to 12 the offsets 0, 1 and 2 fit and 3 stops the loop. The first test keeps
        // the unsigned subtraction from wrapping.
        if (firstId > lastId || added > lastId - firstId)
            break;
        // The id is firstId plus the position in m_menuItems, so the offset the shell sends back
        // is the index there.
        if (!InsertMenuW(menu, index + added, MF_BYPOSITION | MF_STRING, firstId + added, item.text.c_str()))
            break;
        ++added;
    }
    // Entries that did not get into the menu are dropped, so InvokeCommand refuses their offsets.
    // The result tells the shell how many ids are taken.
    m_menuItems.resize(added);
    return HRESULT(added);
}

HRESULT CHvnShellExtensionRouter::InvokeCommand(CMINVOKECOMMANDINFO* info)
{
    // Anything above the low 16 bits means lpVerb points to a verb's name, and only menu offsets
    // are served.
    if (!info || (reinterpret_cast<uintptr_t>(info->lpVerb) >> 16) != 0)
        return E_INVALIDARG;
    auto* capability = Find<HvnShellExtension::IContextMenu>();
    const size_t offset = reinterpret_cast<uintptr_t>(info->lpVerb) & 0xFFFFu;
    if (!capability || offset >= m_menuItems.size())
        return E_INVALIDARG;
    // The plug-in gets its own id for the entry, not the menu offset.
    return capability->RunCommand(m_menuItems[offset].id) ? S_OK : E_INVALIDARG;
}

HRESULT CHvnShellExtensionRouter::GetCommandString(UINT_PTR command, UINT type, UINT*, char* name, UINT size)
{
    auto* capability = Find<HvnShellExtension::IContextMenu>();
    // The upper limit on size keeps the casts to int below from going negative.
    if (!capability || (type & (GCS_HELPTEXTA | GCS_UNICODE)) == 0 || command >= m_menuItems.size() || !name ||
        size == 0 || size > 0x7FFFFFFFu)
        return E_INVALIDARG;
    std::wstring text;
    if (!capability->GetHelpText(text, m_menuItems[command].id))
        return E_INVALIDARG;
    // size counts characters including the terminating null; longer text is cut to fit and still
    // terminated.
    if (type & GCS_UNICODE)
        lstrcpynW(reinterpret_cast<wchar_t*>(name), text.c_str(), int(size));
    else
        lstrcpynA(name, hvn::win::WideToAnsi(text).c_str(), int(size));
    return S_OK;
}

HRESULT CHvnShellExtensionRouter::Load(LPCWSTR path, DWORD)
{
    if (!Find<HvnShellExtension::IQueryInfo>() && !Find<HvnShellExtension::IThumbnail>())
        return E_INVALIDARG;
    if (!path)
        return E_POINTER;
    // Kept because the tip and thumbnail calls that follow carry no path.
    m_filePath = path;
    // PluginCorvan gives no thumbnail while its file list is empty, so the loaded file is entered
    // as the only one.
    m_plugin->SetFiles({m_filePath});
    return S_OK;
}

HRESULT CHvnShellExtensionRouter::GetInfoTip(DWORD, wchar_t** tip)
{
    auto* capability = Find<HvnShellExtension::IQueryInfo>();
    if (!capability)
        return E_INVALIDARG;
    if (!tip)
        return E_POINTER;
    *tip = nullptr;
    std::wstring text;
    // A plug-in that leaves text empty still gives S_OK, with a tip of just the terminating null.
    capability->GetTipText(text, m_filePath);
    IMalloc* allocator = nullptr;
    // The caller frees the tip, so it has to come from the shell's allocator, not from new.
    if (SUCCEEDED(SHGetMalloc(&allocator)) && allocator) {
        const size_t bytes = (text.size() + 1) * sizeof(wchar_t);
        if (auto* copy = static_cast<wchar_t*>(allocator->Alloc(bytes))) {
            std::memcpy(copy, text.c_str(), bytes);
            *tip = copy;
        }
        allocator->Release();
    }
    // A caller handed S_OK reads the tip: without one it has to hear of the failure.
    return *tip ? S_OK : E_OUTOFMEMORY;
}

HRESULT CHvnShellExtensionRouter::AddPages(LPFNADDPROPSHEETPAGE addPage, LPARAM parameter)
{
    auto* capability = Find<HvnShellExtension::IPropertyPage>();
    if (!capability || !addPage)
        return E_INVALIDARG;
    int32_t templateId = 0, iconId = 0;
    std::wstring title;
    capability->GetPage(templateId, iconId, title);
    auto* context = new (std::nothrow) PropertyPageContext{capability, static_cast<IHvnShellExtensionRouter*>(this),
                                                           std::move(title)};
    if (!context)
        return E_OUTOFMEMORY;
    // The reference the context holds; PropertyPageReleaseCallback ends it, or the failure branch
    // below when no page was made.
    AddRef();
    PROPSHEETPAGEW record{};
    record.dwSize = sizeof record;
    record.dwFlags = PSP_USETITLE | PSP_USEREFPARENT | PSP_USECALLBACK | (iconId != 0 ? PSP_USEICONID : 0u);
    record.hInstance = nullptr; // the library has no resource module of its own here
    record.pszTemplate = MAKEINTRESOURCEW(templateId & 0xFFFF);
    record.pszIcon = MAKEINTRESOURCEW(iconId & 0xFFFF);
    // Points into the context, which therefore has to live as long as the page.
    record.pszTitle = context->title.c_str();
    record.pfnDlgProc = capability->GetDialogProc();
    record.lParam = reinterpret_cast<LPARAM>(context);
    record.pfnCallback = PropertyPageReleaseCallback;
    // The sheet counts the page here from its creation to its end, which keeps the library loaded
    // meanwhile.
    record.pcRefParent = hvn::shellext::ModuleLockCounter();
    HPROPSHEETPAGE page = CreatePropertySheetPageW(&record);
    if (!page) {
        delete context;
        Release();
    } else if (!addPage(page, parameter)) {
        DestroyPropertySheetPage(page); // its callback releases the router
    }
    return S_OK;
}

HRESULT CHvnShellExtensionRouter::GetLocation(wchar_t*, DWORD, DWORD*, const SIZE* requested, DWORD, DWORD* flags)
{
    auto* capability = Find<HvnShellExtension::IThumbnail>();
    if (!capability || !requested)
        return E_INVALIDARG;
    // Stored before either result, since Extract needs the size after E_PENDING too.
    capability->SetSize(requested);
    // E_PENDING answers a caller that offered to run the extraction in the background.
    return flags && (*flags & IEIFLAG_ASYNC) ? E_PENDING : S_OK;
}

HRESULT CHvnShellExtensionRouter::Extract(HBITMAP* bitmap)
{
    auto* capability = Find<HvnShellExtension::IThumbnail>();
    if (!capability || !bitmap)
        return E_INVALIDARG;
    *bitmap = capability->GetThumbnail(m_filePath);
    // On success the bitmap passes to the caller, who has to delete it.
    return *bitmap ? S_OK : E_INVALIDARG;
}
