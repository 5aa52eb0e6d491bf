/*
 * Implements a shell link object on top of symbolic links in the file system. Load reads a
 * symbolic link and keeps its target, GetPath returns that target, and Resolve checks that it
 * still exists. SetPath and SetDescription change the object in memory only, since Save is not
 * implemented. CreateBuiltInObject makes the object for its one class identifier and hands out the
 * interface asked for.
 */
#include "platform/com/ShellLink.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/win/CodePage.h"
#include "platform/win/files/Paths.h"

const CLSID CLSID_ShellLink = {0x00021401, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID IID_IShellLinkW = {0x000214F9, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID IID_IPersistFile = {0x0000010B, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID IID_IPersist = {0x0000010C, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

namespace {

// Text that does not fit is cut and still gives S_OK: "abcdef" into a size of 4 leaves "abc" and
// the null. The size counts characters, terminator included.
HRESULT CopyOut(const std::wstring& text, LPWSTR out, int size)
{
    if (!out || size <= 0)
        return E_INVALIDARG;
    const size_t n = std::min(text.size(), size_t(size - 1));
    text.copy(out, n);
    out[n] = 0;
    return S_OK;
}

class ShellLink final : public IShellLinkW, public IPersistFile {
public:
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        // Both bases derive from IUnknown, so a cast has to pick one. IUnknown is answered through
        // IShellLinkW every time, because COM clients compare IUnknown pointers to tell whether
        // two interfaces belong to the same object.
        if (IsEqualGUID(iid, IID_IShellLinkW) || IsEqualGUID(iid, IID_IUnknown))
            *object = static_cast<IShellLinkW*>(this);
        else if (IsEqualGUID(iid, IID_IPersistFile) || IsEqualGUID(iid, IID_IPersist))
            *object = static_cast<IPersistFile*>(this);
        else {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++m_references; }
    ULONG Release() override
    {
        // The count is kept in a local because the members are gone after delete this.
        const ULONG left = --m_references;
        if (left == 0)
            delete this;
        return left;
    }

    // IPersistFile
    HRESULT GetClassID(CLSID* clsid) override
    {
        if (!clsid)
            return E_POINTER;
        *clsid = CLSID_ShellLink;
        return S_OK;
    }
    // Reports no unsaved changes, even after SetPath or SetDescription.
    HRESULT IsDirty() override { return S_FALSE; }
    HRESULT Load(LPCWSTR path, DWORD) override
    {
        if (!path || !*path)
            return E_INVALIDARG;
        const std::filesystem::path link(hvn::win::ToFsPath(std::wstring_view(path)));
        std::error_code ec;
        // symlink_status looks at the link itself without following it, so a link whose target is
        // gone still loads. A missing path or an ordinary file gives E_FAIL.
        if (!std::filesystem::is_symlink(std::filesystem::symlink_status(link, ec)))
            return E_FAIL;
        std::filesystem::path target = std::filesystem::read_symlink(link, ec);
        if (ec)
            return E_FAIL;
        // A relative target counts from the link's own directory, not the current one:
        // /home/a/link pointing to ../b/x becomes /home/a/../b/x, then /home/b/x once normalised.
        if (target.is_relative())
            target = link.parent_path() / target;
        // Members change only after the checks have passed, so a failed Load keeps the earlier
        // target. The normalising below works on the text alone and follows no further links.
        m_file = path;
        m_target = hvn::win::Utf8ToWide(target.lexically_normal().string());
        return S_OK;
    }
    HRESULT Save(LPCWSTR, BOOL) override { return E_NOTIMPL; }
    HRESULT SaveCompleted(LPCWSTR) override { return S_OK; }
    HRESULT GetCurFile(LPWSTR* path) override
    {
        if (path)
            *path = nullptr;
        return E_NOTIMPL;
    }

    // IShellLinkW
    HRESULT GetPath(LPWSTR path, int size, _WIN32_FIND_DATAW*, DWORD) override
    {
        // With no target the caller gets an empty string and S_FALSE, which still passes
        // SUCCEEDED, so callers have to compare with S_OK.
        if (m_target.empty()) {
            CopyOut(std::wstring(), path, size);
            return S_FALSE;
        }
        return CopyOut(m_target, path, size);
    }
    HRESULT GetIDList(_ITEMIDLIST** list) override
    {
        if (list)
            *list = nullptr;
        return E_NOTIMPL;
    }
    HRESULT SetIDList(const _ITEMIDLIST*) override { return E_NOTIMPL; }
    HRESULT GetDescription(LPWSTR name, int size) override { return CopyOut(m_description, name, size); }
    HRESULT SetDescription(LPCWSTR name) override
    {
        m_description = name ? name : L"";
        return S_OK;
    }
    // Working directory, arguments, hotkey, show command and icon are not stored: their setters
    // accept a value and drop it, and their getters return fixed defaults.
    HRESULT GetWorkingDirectory(LPWSTR dir, int size) override { return CopyOut(std::wstring(), dir, size); }
    HRESULT SetWorkingDirectory(LPCWSTR) override { return S_OK; }
    HRESULT GetArguments(LPWSTR args, int size) override { return CopyOut(std::wstring(), args, size); }
    HRESULT SetArguments(LPCWSTR) override { return S_OK; }
    HRESULT GetHotkey(WORD* hotkey) override
    {
        if (hotkey)
            *hotkey = 0;
        return S_OK;
    }
    HRESULT SetHotkey(WORD) override { return S_OK; }
    HRESULT GetShowCmd(int* show) override
    {
        if (show)
            *show = 1;
        return S_OK;
    }
    HRESULT SetShowCmd(int) override { return S_OK; }
    HRESULT GetIconLocation(LPWSTR path, int size, int* icon) override
    {
        if (icon)
            *icon = 0;
        return CopyOut(std::wstring(), path, size);
    }
    HRESULT SetIconLocation(LPCWSTR, int) override { return S_OK; }
    HRESULT SetRelativePath(LPCWSTR, DWORD) override { return S_OK; }
    // A target that no longer exists cannot be found: there is nothing to search.
    HRESULT Resolve(HWND, DWORD) override
    {
        std::error_code ec;
        // The error_code overload reports file system errors as false instead of throwing, so they
        // end in E_FAIL too. The stored target is not changed.
        return !m_target.empty() && std::filesystem::exists(hvn::win::ToFsPath(std::wstring_view(m_target)), ec) ? S_OK
                                                                                                               : E_FAIL;
    }
    HRESULT SetPath(LPCWSTR path) override
    {
        m_target = path ? path : L"";
        return S_OK;
    }

private:
    // Starts at one for the creator, who has to release it.
    std::atomic<ULONG> m_references{1};
    std::wstring m_file;
    std::wstring m_target;
    std::wstring m_description;
};

} // namespace

namespace hvn::com::detail {

HRESULT CreateBuiltInObject(REFCLSID clsid, REFIID iid, void** object)
{
    if (!IsEqualGUID(clsid, CLSID_ShellLink))
        return REGDB_E_CLASSNOTREG;
    auto* link = new ShellLink();
    // On success the count goes from 1 to 2 and the Release below brings it back to 1, held by the
    // caller. If the interface is refused, that Release takes it to 0 and deletes the object.
    const HRESULT hr = link->QueryInterface(iid, object);
    link->Release();
    return hr;
}

} // namespace hvn::com::detail
