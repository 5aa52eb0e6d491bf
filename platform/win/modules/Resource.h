#pragma once
// Raw resources of modules: FindResourceW, LoadResource, SizeofResource, LockResource.
// A module registers its resources when it loads (hvn::win::RegisterResource), keyed by
// (module, type, name); types and names are numbers (MAKEINTRESOURCEW) or texts, texts
// compared without letter case as on Windows. A null module means the program. Each
// resource also has a language (LANG_NEUTRAL unless registered with one).
#include <cstddef>

#include "platform/win/Export.h"
#include "platform/win/system/GlobalMemory.h"
#include "platform/win/Types.h"

struct HRSRC__;
using HRSRC = HRSRC__*;

#define MAKEINTRESOURCEW(i) (reinterpret_cast<LPWSTR>(static_cast<ULONG_PTR>(static_cast<WORD>(i))))
#define IS_INTRESOURCE(p) ((reinterpret_cast<ULONG_PTR>(p) >> 16) == 0)
#define RT_BITMAP MAKEINTRESOURCEW(2)
#define RT_ICON MAKEINTRESOURCEW(3)
#define RT_MENU MAKEINTRESOURCEW(4)
#define RT_DIALOG MAKEINTRESOURCEW(5)
#define RT_STRING MAKEINTRESOURCEW(6)
#define RT_ACCELERATOR MAKEINTRESOURCEW(9)
#define RT_RCDATA MAKEINTRESOURCEW(10)
#define RT_GROUP_ICON MAKEINTRESOURCEW(14)
#define RT_VERSION MAKEINTRESOURCEW(16)
#define RT_TOOLBAR MAKEINTRESOURCEW(241)
#define RT_HTML MAKEINTRESOURCEW(23)

#define MAKELANGID(primary, sub) static_cast<WORD>((static_cast<WORD>(sub) << 10) | static_cast<WORD>(primary))
#define PRIMARYLANGID(lang) static_cast<WORD>((lang) & 0x3FF)
#define SUBLANGID(lang) static_cast<WORD>(static_cast<WORD>(lang) >> 10)
#define LANG_NEUTRAL 0x00
#define LANG_ENGLISH 0x09
#define LANG_FRENCH 0x0C
#define LANG_GERMAN 0x07
#define SUBLANG_NEUTRAL 0x00
#define SUBLANG_DEFAULT 0x01
#define SUBLANG_ENGLISH_US 0x01

#define ERROR_RESOURCE_DATA_NOT_FOUND 1812L
#define ERROR_RESOURCE_TYPE_NOT_FOUND 1813L
#define ERROR_RESOURCE_LANG_NOT_FOUND 1815L
#ifndef ERROR_RESOURCE_NAME_NOT_FOUND
#define ERROR_RESOURCE_NAME_NOT_FOUND 1814L
#endif

extern "C" {
// Any language: neutral first, then US English, then the first registered.
HVN_PLATFORM_API HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type);
// That language, else its primary language with the neutral sublanguage, else neutral
// (ERROR_RESOURCE_LANG_NOT_FOUND when the name exists only in other languages). The neutral
// language itself means the thread's: as FindResourceW.
HVN_PLATFORM_API HRSRC FindResourceExW(HMODULE module, LPCWSTR type, LPCWSTR name, WORD language);
HVN_PLATFORM_API HGLOBAL LoadResource(HMODULE module, HRSRC resource);
HVN_PLATFORM_API DWORD SizeofResource(HMODULE module, HRSRC resource);
HVN_PLATFORM_API LPVOID LockResource(HGLOBAL loaded);
}

namespace hvn::win {
// The bytes must live as long as the registration (resources are never freed).
HVN_PLATFORM_API void RegisterResource(HMODULE module, LPCWSTR type, LPCWSTR name, const void* data,
                                       std::size_t size, WORD language = LANG_NEUTRAL);
// The language of a found resource.
HVN_PLATFORM_API WORD ResourceLanguage(HRSRC resource);
HVN_PLATFORM_API void UnregisterResources(HMODULE module);
} // namespace hvn::win
