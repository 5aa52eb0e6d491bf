#pragma once
// Message texts by number, with a temporary text that may lie over a number's permanent
// one until it is reset.
#include <cstdint>
#include <map>
#include <string>

#include "base/BaseExport.h"

class HVN_BASE_API MStringTable {
public:
    MStringTable() = default;
    MStringTable(const MStringTable& other) = default;
    MStringTable& operator=(const MStringTable& other);
    ~MStringTable() = default;

    void SetMessageFor(int32_t id, const std::wstring& text);
    void SetMessageForTemporary(int32_t id, const std::wstring& text);
    // The temporary text, else the permanent one, else the empty text.
    std::wstring GetMessageFor(int32_t id) const;
    // The permanent text shows again; the permanent map is never touched.
    void ResetTemporary(int32_t id);

private:
    std::map<int32_t, std::wstring> m_permanent;
    std::map<int32_t, std::wstring> m_temporary;
};

class MString;

// Texts of Windows error numbers.
class HVN_BASE_API MSysErrorCode {
public:
    // 0xFFFFFFFF: the thread's last error. 0 gives the empty text; a number the system has
    // no text for "<error code=N (0xHHHHHHHH)>". No trailing line end.
    static std::wstring& LoadError(std::wstring& out, uint32_t code);
};

// The base library's resource string `id` used as a format for the arguments (Windows
// printf rules, at most 1,024 characters), into buffer (size characters with the
// terminator). The fallback text of a missing string is copied as it is, never formatted.
HVN_BASE_API wchar_t* MLoadStringF(unsigned int id, wchar_t* buffer, unsigned int size, ...);

// The text of `id` from the installed resource-string provider; empty without one. (The
// form filling a string is the common library's HvnResLoadStringEx.)
HVN_BASE_API std::wstring HvnResLoadStringEx(unsigned int id);

HVN_BASE_API MString CStringToMString(const std::wstring& text);
