#pragma once
// Strings of the base library's resource module by id, with a readable fallback text for
// an id the module lacks, and small helpers for comma-separated values, prefixes, integer
// parsing and file-name-safe text.
#include <string>

#include "base/BaseExport.h"
#include "platform/win/Types.h"

// The string into buffer (at most capacity - 1 characters and a terminator). Id 0 gives
// the empty text; a missing string "ID=<id>: can't load string from module: '<path>',
// h=<handle>". Capacity 0 writes nothing.
HVN_BASE_API wchar_t* MLoadString(HINSTANCE module, unsigned int id, wchar_t* buffer, unsigned int capacity);
HVN_BASE_API wchar_t* MLoadString(unsigned int id, wchar_t* buffer, unsigned int capacity);
// The whole string, whatever its length.
HVN_BASE_API std::wstring& MLoadString(std::wstring& text, unsigned int id);

namespace hvn::base {
// As MLoadString; `fallback` tells whether the fallback text was produced.
HVN_BASE_API wchar_t* LoadStringWithFallback(HINSTANCE module, unsigned int id, wchar_t* buffer,
                                             unsigned int capacity, bool& fallback);
} // namespace hvn::base

namespace miscstr {

// 1 when index is inside s and s[index] is c. A negative index raises std::invalid_argument.
HVN_BASE_API int CharAtIs(std::wstring s, int index, wchar_t c);
HVN_BASE_API int StartsWith(std::wstring s, std::wstring prefix, int caseSensitive);
// A suffix longer than s compares the whole of s.
HVN_BASE_API int EndsWith(std::wstring s, std::wstring suffix, int caseSensitive);
HVN_BASE_API void Trim(std::wstring& s);
// Appends delimiter (when target is not empty), prefix, value and suffix; nothing for an
// empty value.
HVN_BASE_API void AddDelimited(std::wstring& target, std::wstring value, std::wstring delimiter, std::wstring prefix,
                               std::wstring suffix);
// specials[0] the field delimiter, specials[1] the quote: a value holding either is quoted
// with inner quotes doubled.
HVN_BASE_API std::wstring QuoteVal(std::wstring value, const wchar_t* specials);
// The next field from position; 0 at the end of the line.
HVN_BASE_API int GetNextVal(std::wstring line, int& position, std::wstring& value, const wchar_t* specials);
// Base 10 with sign and leading blanks; 1 only when all of the text converted within the
// 32-bit range. result always receives the converted value.
HVN_BASE_API int str2int(const wchar_t* text, int& result);
// Windows printf rules.
HVN_BASE_API std::wstring str(const wchar_t* format, ...);
// The start of the last (possibly overlapping) occurrence, -1 when none.
HVN_BASE_API int ReverseFind(std::wstring s, std::wstring sub);
// At the first (or last) separator, matched without case; both sides trimmed. 1 when found.
HVN_BASE_API int Split(std::wstring s, std::wstring separator, std::wstring& left, std::wstring& right, int fromEnd);
// Every character that is not a short-file-name character nor in allowed becomes '_'.
HVN_BASE_API std::wstring MakeStringSafe(const std::wstring& s, const std::wstring& allowed);

} // namespace miscstr

// Folder (drive and directory) and file name (title and extension) of a path.
void SplitPathParts(std::wstring path, std::wstring& folder, std::wstring& fileName);
