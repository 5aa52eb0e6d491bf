#pragma once
// Version resources. A module's version block (the VS_VERSIONINFO tree: a root with the
// fixed record, StringFileInfo tables and VarFileInfo\Translation) is registered per file;
// the calls below read it as Windows reads a file's resource. Every node length in a
// block is checked: a truncated or malformed block is refused.
// Text inside a block is UTF-16; since wchar_t is 32 bits here, VerQueryValueW hands text
// values back as a pointer to their UTF-16 code units (char16_t) with the length in units.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/win/Export.h"
#include "platform/win/Types.h"

#define VS_FFI_SIGNATURE 0xFEEF04BDu
#define ERROR_RESOURCE_DATA_NOT_FOUND 1812L
#define ERROR_RESOURCE_TYPE_NOT_FOUND 1813L

struct VS_FIXEDFILEINFO {
    DWORD dwSignature;
    DWORD dwStrucVersion;
    DWORD dwFileVersionMS;
    DWORD dwFileVersionLS;
    DWORD dwProductVersionMS;
    DWORD dwProductVersionLS;
    DWORD dwFileFlagsMask;
    DWORD dwFileFlags;
    DWORD dwFileOS;
    DWORD dwFileType;
    DWORD dwFileSubtype;
    DWORD dwFileDateMS;
    DWORD dwFileDateLS;
};
static_assert(sizeof(VS_FIXEDFILEINFO) == 52);

extern "C" {
// Bytes of the file's version block; 0 when it has none (last error set).
HVN_PLATFORM_API DWORD GetFileVersionInfoSizeW(LPCWSTR fileName, LPDWORD handle);
HVN_PLATFORM_API BOOL GetFileVersionInfoW(LPCWSTR fileName, DWORD handle, DWORD length, LPVOID data);
// subBlock: "\" (the fixed record), "\VarFileInfo\Translation", "\StringFileInfo\<lang cp>\<name>".
HVN_PLATFORM_API BOOL VerQueryValueW(LPCVOID block, LPCWSTR subBlock, LPVOID* buffer, UINT* length);
}

namespace hvn::win {

struct VersionStrings {
    WORD language = 0x0409;
    WORD codePage = 1200;
    std::map<std::wstring, std::wstring> values;
};

// A well-formed block from its parts.
HVN_PLATFORM_API std::vector<uint8_t> BuildVersionBlock(const VS_FIXEDFILEINFO& fixed, const VersionStrings& strings);
// Registers (an empty block: removes) the version block of a file, by its path; a lookup
// that finds no path falls back to the file name, ignoring letter case.
HVN_PLATFORM_API void RegisterVersionBlock(const std::wstring& fileName, std::vector<uint8_t> block);

} // namespace hvn::win
