#pragma once
// Modules: shared libraries loaded by their Windows names, and the string tables they carry.
// An HMODULE is the address at which the module's image starts, as on Windows; it stays
// the same however the module was loaded, so a module can name itself (ModuleOfAddress)
// before the loader has returned its handle.
// LoadLibraryW("X.dll") opens libX.so from the program folder (the folder of the running
// executable), by full path; an absolute path ending in ".so" is opened as given.
#include <cstddef>
#include <string>

#include "platform/win/Export.h"
#include "platform/win/Types.h"

// Callers cast it to the real type; GCC accepts casts from this one without warnings.
typedef void (*FARPROC)();

#define ERROR_RESOURCE_NAME_NOT_FOUND 1814L

extern "C" {
HVN_PLATFORM_API HMODULE LoadLibraryW(LPCWSTR fileName);
HVN_PLATFORM_API HMODULE LoadLibraryA(LPCSTR fileName);
HVN_PLATFORM_API BOOL FreeLibrary(HMODULE module);
HVN_PLATFORM_API FARPROC GetProcAddress(HMODULE module, LPCSTR procName);
// Null gives the program itself; otherwise a module already loaded, named as for LoadLibraryW.
HVN_PLATFORM_API HMODULE GetModuleHandleW(LPCWSTR moduleName);
// The full path of a module (null: the program), truncated and terminated as on Windows.
HVN_PLATFORM_API DWORD GetModuleFileNameW(HMODULE module, LPWSTR fileName, DWORD size);
// Copies string `id` of the module's table into buffer (at most bufferMax - 1 characters,
// then a terminator) and returns the characters copied, 0 when the table lacks it.
// With bufferMax 0, buffer is taken as a `const wchar_t**` that receives a read-only
// pointer to the text in the table (not terminated) and the result is its length.
HVN_PLATFORM_API int LoadStringW(HINSTANCE instance, UINT id, LPWSTR buffer, int bufferMax);
}

namespace hvn::win {

struct StringTableEntry {
    UINT id;
    const wchar_t* text;
    UINT length;
};

// A module registers its string table from its static initialisation and removes it when
// it unloads; the entries must outlive the registration. Empty texts count as absent.
// Tables of one module add up; a later text of an id replaces the earlier one.
HVN_PLATFORM_API void RegisterStringTable(HMODULE module, const StringTableEntry* entries, std::size_t count);
HVN_PLATFORM_API void UnregisterStringTable(HMODULE module);

// The module whose image holds `address` (code or data), or null.
HVN_PLATFORM_API HMODULE ModuleOfAddress(const void* address);
// The folder of the running program, without a trailing '/'.
HVN_PLATFORM_API std::string ProgramFolder();
// The file-system path LoadLibraryW opens for a Windows module name.
HVN_PLATFORM_API std::string ModulePathFor(const std::wstring& moduleName);

} // namespace hvn::win
