#pragma once
// Raw resources of modules: FindResourceW, LoadResource, SizeofResource, LockResource.
// A module registers its resources when it loads (hvn::win::RegisterResource), keyed by
// (module, type, name); types and names are numbers (MAKEINTRESOURCEW) or texts, texts
// compared without letter case as on Windows. A null module means the program.
#include <cstddef>

#include "platform/win/Export.h"
#include "platform/win/GlobalMemory.h"
#include "platform/win/Types.h"

struct HRSRC__;
using HRSRC = HRSRC__*;

#define MAKEINTRESOURCEW(i) (reinterpret_cast<LPWSTR>(static_cast<ULONG_PTR>(static_cast<WORD>(i))))
#define IS_INTRESOURCE(p) ((reinterpret_cast<ULONG_PTR>(p) >> 16) == 0)
#define RT_RCDATA MAKEINTRESOURCEW(10)
#define RT_HTML MAKEINTRESOURCEW(23)

#define ERROR_RESOURCE_DATA_NOT_FOUND 1812L
#define ERROR_RESOURCE_TYPE_NOT_FOUND 1813L
#ifndef ERROR_RESOURCE_NAME_NOT_FOUND
#define ERROR_RESOURCE_NAME_NOT_FOUND 1814L
#endif

extern "C" {
HVN_PLATFORM_API HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type);
HVN_PLATFORM_API HGLOBAL LoadResource(HMODULE module, HRSRC resource);
HVN_PLATFORM_API DWORD SizeofResource(HMODULE module, HRSRC resource);
HVN_PLATFORM_API LPVOID LockResource(HGLOBAL loaded);
}

namespace hvn::win {
// The bytes must live as long as the registration (resources are never freed).
HVN_PLATFORM_API void RegisterResource(HMODULE module, LPCWSTR type, LPCWSTR name, const void* data,
                                       std::size_t size);
HVN_PLATFORM_API void UnregisterResources(HMODULE module);
} // namespace hvn::win
