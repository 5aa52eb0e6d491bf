/*
 * Keeps a process-wide list of resources that modules register, and answers the Windows resource
 * calls from it. Types and names are turned into text keys, so numeric and named identifiers
 * compare alike at registration and lookup. A find call returns the address of the matching list
 * entry as the HRSRC, and the load, size and language calls read that entry directly. The bytes
 * are not copied, so the registered data must stay alive as long as it is in use.
 */
#include "platform/win/modules/Resource.h"

#include <cwctype>
#include <list>
#include <mutex>
#include <string>

#include "platform/win/Errors.h"
#include "platform/win/modules/Module.h"

namespace {

// A number or an upper-cased text.
std::wstring Key(LPCWSTR id)
{
    // Number 5 becomes "#5", the same key as the text "#5", while "Icon" becomes "$ICON". The
    // differing prefixes keep a name from matching a number.
    if (IS_INTRESOURCE(id))
        return L"#" + std::to_wstring(static_cast<unsigned>(reinterpret_cast<ULONG_PTR>(id)));
    std::wstring text = id ? id : L"";
    if (!text.empty() && text[0] == L'#')
        return text; // "#123" names the number 123
    for (auto& c : text)
        c = static_cast<wchar_t>(std::towupper(c));
    return L"$" + text;
}

struct Entry {
    HMODULE module;
    std::wstring type;
    std::wstring name;
    const void* data;
    DWORD size;
    WORD language;
};

std::mutex& Lock()
{
    static std::mutex lock;
    return lock;
}

std::list<Entry>& Entries()
{
    // A list, because an HRSRC is the address of an entry: adding or removing other entries must
    // not move it.
    static auto* entries = new std::list<Entry>;
    return *entries;
}

HMODULE Resolve(HMODULE module)
{
    // Null means the program itself, so entries registered with null and with the program's handle
    // match.
    return module ? module : GetModuleHandleW(nullptr);
}

} // namespace

extern "C" {

HRSRC FindResourceExW(HMODULE module, LPCWSTR type, LPCWSTR name, WORD language)
{
    // The neutral language stands for the calling thread's: the lookup without a language,
    // which also finds what a language library holds only in its own language.
    if (language == MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL))
        return FindResourceW(module, name, type);
    const HMODULE m = Resolve(module);
    const std::wstring t = Key(type), n = Key(name);
    // From best to worst: the exact language, its primary language, then neutral. US English,
    // 0x0409, is sought as 0x0409, 0x0009 and 0.
    const WORD wanted[3] = {language, MAKELANGID(PRIMARYLANGID(language), SUBLANG_NEUTRAL), LANG_NEUTRAL};
    std::lock_guard<std::mutex> guard(Lock());
    bool typeSeen = false, nameSeen = false;
    Entry* best = nullptr;
    int rank = 3;
    for (Entry& e : Entries()) {
        if (e.module != m || e.type != t)
            continue;
        typeSeen = true;
        if (e.name != n)
            continue;
        nameSeen = true;
        // Tries just the ranks better than the present one, so a later entry replaces the choice
        // only when it fits more closely.
        for (int i = 0; i < rank; ++i)
            if (e.language == wanted[i]) {
                best = &e;
                rank = i;
                break;
            }
    }
    if (best)
        return reinterpret_cast<HRSRC>(best);
    // The error names the first part that failed to match: the type, then the name, then the
    // language.
    SetLastError(nameSeen   ? ERROR_RESOURCE_LANG_NOT_FOUND
                 : typeSeen ? ERROR_RESOURCE_NAME_NOT_FOUND
                            : ERROR_RESOURCE_TYPE_NOT_FOUND);
    return nullptr;
}

HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type)
{
    const HMODULE m = Resolve(module);
    const std::wstring t = Key(type), n = Key(name);
    std::lock_guard<std::mutex> guard(Lock());
    bool typeSeen = false;
    Entry* best = nullptr;
    int rank = 3;
    for (Entry& e : Entries()) {
        if (e.module != m || e.type != t)
            continue;
        typeSeen = true;
        if (e.name != n)
            continue;
        // Neutral comes first, US English second, anything else last. With equal ranks the entry
        // registered earlier stays, because the comparison below is strict.
        const int r = e.language == LANG_NEUTRAL ? 0 : e.language == MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US) ? 1 : 2;
        if (r < rank) {
            best = &e;
            rank = r;
        }
    }
    if (best)
        return reinterpret_cast<HRSRC>(best);
    SetLastError(typeSeen ? ERROR_RESOURCE_NAME_NOT_FOUND : ERROR_RESOURCE_TYPE_NOT_FOUND);
    return nullptr;
}

HGLOBAL LoadResource(HMODULE, HRSRC resource)
{
    if (!resource) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // The loaded handle is the data pointer itself, which is why LockResource can return its
    // argument and nothing needs freeing.
    return const_cast<void*>(reinterpret_cast<Entry*>(resource)->data);
}

DWORD SizeofResource(HMODULE, HRSRC resource)
{
    if (!resource) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    return reinterpret_cast<Entry*>(resource)->size;
}

LPVOID LockResource(HGLOBAL loaded)
{
    return loaded;
}

} // extern "C"

namespace hvn::win {

void RegisterResource(HMODULE module, LPCWSTR type, LPCWSTR name, const void* data, std::size_t size, WORD language)
{
    const HMODULE m = Resolve(module);
    const std::wstring t = Key(type), n = Key(name);
    std::lock_guard<std::mutex> guard(Lock());
    // Registering the same key and language again updates the entry in place, so an HRSRC found
    // earlier stays valid and shows the new data.
    for (Entry& e : Entries())
        if (e.module == m && e.type == t && e.name == n && e.language == language) {
            e.data = data;
            e.size = static_cast<DWORD>(size);
            return;
        }
    Entries().push_back(Entry{m, t, n, data, static_cast<DWORD>(size), language});
}

WORD ResourceLanguage(HRSRC resource)
{
    // 0 is also the neutral language, so the result alone does not tell a null resource from a
    // neutral one.
    return resource ? reinterpret_cast<Entry*>(resource)->language : 0;
}

void UnregisterResources(HMODULE module)
{
    const HMODULE m = Resolve(module);
    std::lock_guard<std::mutex> guard(Lock());
    // Destroys the module's entries, so an HRSRC found in them must not be used afterwards.
    Entries().remove_if([m](const Entry& e) { return e.module == m; });
}

} // namespace hvn::win

namespace hvn::win::detail {

// The size of a registered resource whose bytes start at `data`, else 0.
std::size_t ResourceSizeOf(const void* data)
{
    std::lock_guard<std::mutex> guard(Lock());
    // Matches just the start of the data; a pointer into the middle of a resource gives 0.
    for (const Entry& e : Entries())
        if (e.data == data)
            return e.size;
    return 0;
}

} // namespace hvn::win::detail
