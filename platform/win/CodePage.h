#pragma once
// Code pages. The ANSI code page is Windows-1252, fixed; '?' stands for what it
// cannot hold. wchar_t is UTF-32 here, so "wide" text holds code points; UTF-16
// exists only at file and protocol boundaries, through the explicit helpers below.
#include <string>
#include <string_view>

#include "platform/win/Export.h"
#include "platform/win/Types.h"

#define CP_ACP 0
#define CP_OEMCP 1
#define CP_THREAD_ACP 3
#define CP_1252 1252
#define CP_UTF8 65001
#define MB_ERR_INVALID_CHARS 0x00000008
#define WC_NO_BEST_FIT_CHARS 0x00000400
#define WC_ERR_INVALID_CHARS 0x00000080

extern "C" {
// As the Windows calls: a length of -1 includes the terminator; a destination size
// of 0 returns the size needed; 0 means failure, with the reason in GetLastError.
HVN_PLATFORM_API int MultiByteToWideChar(UINT codePage, DWORD flags, const char* src, int srcBytes,
                                         wchar_t* dst, int dstChars);
HVN_PLATFORM_API int WideCharToMultiByte(UINT codePage, DWORD flags, const wchar_t* src, int srcChars,
                                         char* dst, int dstBytes, const char* defaultChar,
                                         BOOL* usedDefault);
HVN_PLATFORM_API UINT GetACP();
}

namespace hvn::win {
// Whole-string conversions. Invalid UTF-8 decodes to U+FFFD; code points that are
// not scalar values encode as U+FFFD.
HVN_PLATFORM_API std::wstring Utf8ToWide(std::string_view utf8);
HVN_PLATFORM_API std::string WideToUtf8(std::wstring_view wide);
HVN_PLATFORM_API std::wstring AnsiToWide(std::string_view ansi);
HVN_PLATFORM_API std::string WideToAnsi(std::wstring_view wide, char defaultChar = '?');
// UTF-16 code units (host order) for files and protocols that hold UTF-16.
HVN_PLATFORM_API std::u16string WideToUtf16(std::wstring_view wide);
HVN_PLATFORM_API std::wstring Utf16ToWide(std::u16string_view utf16);
// Little-endian UTF-16 bytes, no BOM, no terminator.
HVN_PLATFORM_API std::string WideToUtf16LE(std::wstring_view wide);
HVN_PLATFORM_API std::wstring Utf16LEToWide(std::string_view bytes);
// Orders wide texts as the UTF-16 code units they stand for: a code point above U+FFFF
// (a surrogate pair) sorts before U+E000..U+FFFF. Negative, zero or positive, as strcmp.
HVN_PLATFORM_API int CompareUtf16(std::wstring_view a, std::wstring_view b);
// The ordering of keys that files and peers keep in UTF-16.
struct Utf16Less {
    bool operator()(std::wstring_view a, std::wstring_view b) const { return CompareUtf16(a, b) < 0; }
};
} // namespace hvn::win
