/*
 * Maps the Windows module calls onto the ELF loader and keeps the string tables that modules
 * register. A name is tried as a built-in module first, then turned into a library path and given
 * to dlopen; the image's base address becomes the HMODULE. LoadedModules remembers the loader
 * handle behind each HMODULE that LoadLibraryW returned, so GetProcAddress and FreeLibrary can get
 * back to it. Modules not loaded that way are reopened for a moment through their path. String
 * tables have a lock of their own, and LoadStringW searches them by binary search, which relies on
 * the order RegisterStringTable leaves.
 */
#include "platform/win/modules/Module.h"

#include <algorithm>
#include <climits>
#include <cwctype>
#include <dlfcn.h>
#include <link.h>
#include <map>
#include <mutex>
#include <shared_mutex>
#include <unistd.h>
#include <vector>

#include "platform/win/modules/BuiltInModules.h"
#include "platform/win/CodePage.h"
#include "platform/win/Errors.h"

namespace {

// One record per image, however often it was loaded. Each counted load owns one dlopen reference,
// which one FreeLibrary gives back.
struct Loaded {
    void* handle;
    unsigned count;
};

std::mutex g_loadedLock;
// These tables are never destroyed: modules unload (and unregister) during exit.
std::map<HMODULE, Loaded>& LoadedModules()
{
    static auto* modules = new std::map<HMODULE, Loaded>;
    return *modules;
}

std::shared_mutex& TablesLock()
{
    // Created on first use because modules register their tables during static initialisation,
    // which may come before this file's own globals are set up.
    static auto* lock = new std::shared_mutex;
    return *lock;
}
std::map<HMODULE, std::vector<hvn::win::StringTableEntry>>& StringTables()
{
    static auto* tables = new std::map<HMODULE, std::vector<hvn::win::StringTableEntry>>;
    return *tables;
}

HMODULE BaseOfHandle(void* handle)
{
    link_map* map = nullptr;
    if (dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr)
        return nullptr;
    // l_ld points at the dynamic section, which lies inside the image, so dladdr can find the base
    // from it. The map's l_addr would not do: it is a load offset, and is 0 for a program linked
    // at a fixed address.
    return hvn::win::ModuleOfAddress(map->l_ld);
}

std::string ModuleFsPath(HMODULE module)
{
    if (module == nullptr) {
        char buf[PATH_MAX];
        const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf);
        // readlink writes no terminator, so the length has to come from its result.
        return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
    }
    Dl_info info{};
    // dladdr accepts any address within an image; comparing the base rejects pointers that are not
    // module handles.
    if (dladdr(module, &info) == 0 || info.dli_fname == nullptr || info.dli_fbase != module)
        return {};
    std::string name = info.dli_fname;
    if (name.empty()) // the program itself
        return ModuleFsPath(nullptr);
    return name;
}

bool EndsWithNoCase(const std::wstring& s, const wchar_t* tail)
{
    const std::wstring t(tail);
    if (s.size() < t.size())
        return false;
    for (size_t i = 0; i < t.size(); ++i)
        if (std::towlower(s[s.size() - t.size() + i]) != std::towlower(t[i]))
            return false;
    return true;
}

// A built-in system module (its handle is the address of its table in this library).
bool IsBuiltIn(HMODULE module)
{
    return hvn::win::IsBuiltInModuleHandle(module);
}

} // namespace

namespace hvn::win {

HMODULE ModuleOfAddress(const void* address)
{
    Dl_info info{};
    if (address == nullptr || dladdr(address, &info) == 0)
        return nullptr;
    return static_cast<HMODULE>(info.dli_fbase);
}

std::string ProgramFolder()
{
    std::string exe = ModuleFsPath(nullptr);
    const size_t slash = exe.rfind('/');
    return slash == std::string::npos ? std::string(".") : exe.substr(0, slash);
}

std::string ModulePathFor(const std::wstring& moduleName)
{
    // Just a leading '/' together with ".so" marks a native path. Any other folder in the name is
    // dropped below, so the library is sought in the program folder.
    if (!moduleName.empty() && moduleName[0] == L'/' && EndsWithNoCase(moduleName, L".so"))
        return WideToUtf8(moduleName);
    std::wstring stem = moduleName;
    const size_t sep = stem.find_last_of(L"\\/");
    if (sep != std::wstring::npos)
        stem.erase(0, sep + 1);
    if (EndsWithNoCase(stem, L".dll"))
        stem.resize(stem.size() - 4);
    // Names such as ".dll" or "folder/" leave nothing to look for; callers take the empty path as
    // not found.
    if (stem.empty())
        return {};
    // The stem keeps its case: "C:\\Dir\\Foo.DLL" gives "libFoo.so" in the program folder, so on a
    // case-sensitive file system the spelling matters.
    return ProgramFolder() + "/lib" + WideToUtf8(stem) + ".so";
}

void RegisterStringTable(HMODULE module, const StringTableEntry* entries, std::size_t count)
{
    std::vector<StringTableEntry> table;
    table.reserve(count);
    // Dropping empty texts here lets LoadStringW take a null text as the sign that an id is
    // absent.
    for (std::size_t i = 0; i < count; ++i)
        if (entries[i].text != nullptr && entries[i].length != 0)
            table.push_back(entries[i]);
    std::unique_lock lock(TablesLock());
    // A module may register several tables (one per source of its resources): they add
    // up, and a later text of the same id replaces the earlier one.
    std::vector<StringTableEntry>& held = StringTables()[module];
    // The new entries stand before the held ones, the stable sort keeps that order among equal
    // ids, and unique keeps the first of each run. With id 5 held as "old" and registered again as
    // "new", the run is "new", "old", and "new" stays.
    table.insert(table.end(), held.begin(), held.end());
    std::stable_sort(table.begin(), table.end(),
                     [](const StringTableEntry& a, const StringTableEntry& b) { return a.id < b.id; });
    table.erase(std::unique(table.begin(), table.end(),
                            [](const StringTableEntry& a, const StringTableEntry& b) { return a.id == b.id; }),
                table.end());
    held = std::move(table);
}

void UnregisterStringTable(HMODULE module)
{
    std::unique_lock lock(TablesLock());
    StringTables().erase(module);
}

} // namespace hvn::win

extern "C" {

HMODULE LoadLibraryW(LPCWSTR fileName)
{
    if (fileName == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // Built-in handles are not counted or entered in LoadedModules, and FreeLibrary accepts them
    // without effect. A built-in module that was taken away falls through to the file search.
    if (HMODULE builtIn = hvn::win::BuiltInModule(fileName))
        return builtIn;
    const std::string path = hvn::win::ModulePathFor(fileName);
    // Must run before g_loadedLock is taken: dlopen runs the module's static initialisers, and
    // those may call the functions here.
    void* handle = path.empty() ? nullptr : dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    const HMODULE module = BaseOfHandle(handle);
    if (module == nullptr) {
        dlclose(handle);
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    std::lock_guard lock(g_loadedLock);
    // A repeated load finds the record already there and just raises its count. dlopen returns the
    // same handle for the same image, so the stored one stays right.
    auto [it, inserted] = LoadedModules().try_emplace(module, Loaded{handle, 0});
    ++it->second.count;
    return module;
}

HMODULE LoadLibraryA(LPCSTR fileName)
{
    if (fileName == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return LoadLibraryW(hvn::win::AnsiToWide(fileName).c_str());
}

BOOL FreeLibrary(HMODULE module)
{
    if (IsBuiltIn(module))
        return TRUE;
    void* handle = nullptr;
    {
        std::lock_guard lock(g_loadedLock);
        auto it = LoadedModules().find(module);
        if (it == LoadedModules().end()) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        handle = it->second.handle;
        // After two loads the first call leaves the count at 1 and keeps the record; the second
        // removes it. dlclose runs both times, matching the two dlopen calls.
        if (--it->second.count == 0)
            LoadedModules().erase(it);
    }
    // Outside the lock: unloading runs the module's destructors, which may call back here.
    return dlclose(handle) == 0 ? TRUE : FALSE;
}

FARPROC GetProcAddress(HMODULE module, LPCSTR procName)
{
    if (procName == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (IsBuiltIn(module)) {
        void* entry = hvn::win::BuiltInEntry(module, procName);
        if (!entry)
            SetLastError(ERROR_PROC_NOT_FOUND);
        return reinterpret_cast<FARPROC>(entry);
    }
    void* handle = nullptr;
    bool borrowed = false;
    {
        std::lock_guard lock(g_loadedLock);
        auto it = LoadedModules().find(module);
        if (it != LoadedModules().end())
            handle = it->second.handle;
    }
    // No record means that LoadLibraryW did not load this module: it is the program itself or a
    // library linked at start. A reference is borrowed for the lookup and returned after dlsym.
    if (handle == nullptr) {
        if (module == nullptr || module == GetModuleHandleW(nullptr)) {
            handle = dlopen(nullptr, RTLD_LAZY);
        } else {
            const std::string path = ModuleFsPath(module);
            // RTLD_NOLOAD yields a handle just for a library already in memory, so asking for a
            // symbol cannot load anything.
            handle = path.empty() ? nullptr : dlopen(path.c_str(), RTLD_LAZY | RTLD_NOLOAD);
        }
        borrowed = handle != nullptr;
    }
    if (handle == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    void* symbol = dlsym(handle, procName);
    if (borrowed)
        dlclose(handle);
    if (symbol == nullptr) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    return reinterpret_cast<FARPROC>(symbol);
}

HMODULE GetModuleHandleW(LPCWSTR moduleName)
{
    if (moduleName == nullptr) {
        // The program's base cannot change while it runs, so it is worked out once.
        static const HMODULE self = [] {
            void* handle = dlopen(nullptr, RTLD_LAZY);
            const HMODULE base = handle != nullptr ? BaseOfHandle(handle) : nullptr;
            if (handle != nullptr)
                dlclose(handle);
            return base;
        }();
        return self;
    }
    if (HMODULE builtIn = hvn::win::BuiltInModule(moduleName))
        return builtIn;
    const std::string path = hvn::win::ModulePathFor(moduleName);
    void* handle = path.empty() ? nullptr : dlopen(path.c_str(), RTLD_LAZY | RTLD_NOLOAD);
    if (handle == nullptr) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    const HMODULE base = BaseOfHandle(handle);
    // The probe's own reference is returned at once. The caller gets the base address without a
    // share in the module's lifetime, and must not pair this call with FreeLibrary.
    dlclose(handle);
    return base;
}

DWORD GetModuleFileNameW(HMODULE module, LPWSTR fileName, DWORD size)
{
    const std::string path = ModuleFsPath(module);
    if (path.empty()) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return 0;
    }
    if (fileName == nullptr || size == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    const std::wstring wide = hvn::win::Utf8ToWide(path);
    // The terminator needs a place too. A path of 10 characters fits a size of 11 and returns 10;
    // with size 10 it is cut to 9 characters and also returns 10. A result equal to the size
    // therefore means truncation.
    if (wide.size() >= size) {
        std::copy_n(wide.data(), size - 1, fileName);
        fileName[size - 1] = 0;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return size;
    }
    std::copy(wide.begin(), wide.end(), fileName);
    fileName[wide.size()] = 0;
    return static_cast<DWORD>(wide.size());
}

int LoadStringW(HINSTANCE instance, UINT id, LPWSTR buffer, int bufferMax)
{
    if (buffer == nullptr || bufferMax < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const wchar_t* text = nullptr;
    UINT length = 0;
    {
        // Lookups share the lock with each other and wait just for a table being registered or
        // removed.
        std::shared_lock lock(TablesLock());
        auto table = StringTables().find(instance);
        if (table != StringTables().end()) {
            const auto& entries = table->second;
            auto it = std::lower_bound(entries.begin(), entries.end(), id,
                                       [](const hvn::win::StringTableEntry& e, UINT key) { return e.id < key; });
            if (it != entries.end() && it->id == id) {
                text = it->text;
                length = it->length;
            }
        }
    }
    // buffer is here the address of a pointer, so no characters may be written to it. A missing id
    // stores null and returns 0.
    if (bufferMax == 0) {
        *reinterpret_cast<const wchar_t**>(buffer) = text;
        if (text == nullptr)
            SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return static_cast<int>(length);
    }
    if (text == nullptr) {
        buffer[0] = 0;
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return 0;
    }
    // One place is kept for the terminator: a text of 10 characters with bufferMax 4 gives 3
    // characters and returns 3.
    const UINT n = std::min<UINT>(length, static_cast<UINT>(bufferMax - 1));
    std::copy_n(text, n, buffer);
    buffer[n] = 0;
    return static_cast<int>(n);
}

} // extern "C"
