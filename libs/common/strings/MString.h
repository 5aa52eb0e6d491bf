#pragma once
// The libraries' own growable wide string.
//
// Storage: the text lives in a heap array (new[]/delete[]) with a terminating zero.
// Mode 1 ("exact") reallocates to exactly the needed size on every change; any other
// mode ("keep") reuses the buffer while it is large enough. A string without a buffer
// reads as the empty text everywhere. Search results use 0xFFFF for "not found".
// wchar_t is one element per character (UTF-32 on Linux).
#include <cstdarg>
#include <cstdint>

#include "common/CommonExport.h"
#include "platform/win/Types.h"

class MFile;

class HVN_COMMON_API MString
{
public:
    static constexpr uint32_t NOT_FOUND = 0xFFFF;
    static constexpr uint32_t WHOLE = 0xFFFF; // FIND count meaning "the whole pattern"

    MString();
    MString(const MString& other); // the copy always has a buffer, mode 1
    MString(const wchar_t* text);  // null copies the empty text
    ~MString();

    void FREE();

    // The own buffer as source changes nothing; a null source clears under the mode rule.
    MString& operator=(const MString& other);
    MString& operator=(const wchar_t* text);

    MString& operator+=(const MString& other);
    MString& operator+=(const wchar_t* text);
    MString& operator+=(wchar_t c);

    // Ordinal comparisons by character value; no buffer / null compares as the empty text.
    bool operator==(const MString& other) const;
    bool operator!=(const MString& other) const;
    bool operator<(const MString& other) const;
    bool operator>(const MString& other) const;
    bool operator<=(const MString& other) const;
    bool operator>=(const MString& other) const;
    bool operator==(const wchar_t* text) const;
    bool operator!=(const wchar_t* text) const;
    bool operator<(const wchar_t* text) const;
    bool operator>(const wchar_t* text) const;
    bool operator<=(const wchar_t* text) const;
    bool operator>=(const wchar_t* text) const;

    // Unchecked: the index must lie inside the buffer.
    wchar_t& operator[](unsigned index) { return m_buffer[index]; }
    wchar_t operator[](unsigned index) const { return m_buffer[index]; }

    const wchar_t* C_STR() const;
    uint32_t LEN() const { return m_length; }
    uint32_t SIZE() const { return m_capacity; }
    uint32_t GET_MODE() const { return m_mode; }
    void SET_MODE(uint32_t mode);

    // Numbers in the C locale. INT/LONG saturate on overflow as the Windows run time does;
    // SHORT/USHORT/ULONG wrap to their width as scanf does. No number gives 0.
    int32_t INT() const;
    int32_t LONG() const;
    double DOUBLE() const;
    float FLOAT() const;
    int16_t SHORT() const;
    uint16_t USHORT() const;
    uint32_t ULONG() const;

    // Only A-Z / a-z change.
    void TOUPPER();
    void TOLOWER();

    void TRUNCATE(unsigned n);
    // Keeps characters first..last inclusive; last < first frees the buffer; a first
    // beyond the text leaves the empty text.
    void CROP(unsigned first, unsigned last);
    MString SUBSTRING(uint32_t first, uint32_t last) const;
    // The predicate gets character values (may exceed 255).
    void TRIM_NOISE(bool front, bool back, int (*isNoise)(int));
    // Replaces the first occurrence; null what/with count as the empty text.
    bool REPLACE(const wchar_t* what, const wchar_t* with, bool caseSensitive = true);

    uint32_t FIND(wchar_t c) const;
    uint32_t RFIND(wchar_t c) const;
    uint32_t FIND(const wchar_t* pattern, uint32_t count = WHOLE, bool caseSensitive = true) const;

    // Direct writing: a buffer of at least n + 1 characters. When the buffer is replaced
    // the old text is dropped, the new buffer is zeroed and the length becomes 0.
    wchar_t* RESERVE(uint32_t n, bool zeroFill = false, uint32_t mode = 0);
    void RELEASE(uint32_t mode = 0);

    // A null or invalid format leaves the empty text (cleared as by assigning null).
    void FORMAT(const wchar_t* format, ...);
    void VFORMAT(const wchar_t* format, va_list args);
    void APPEND(const wchar_t* format, ...);

    // Results are limited to 259 characters (maxLen is clamped to that once the path
    // does not fit as it is).
    void ABREVIATE_PATH(const wchar_t* path, uint32_t maxLen, bool isDirectory = false);
    void ABREVIATE_PATH_EX(const wchar_t* path, uint32_t maxLen, bool unused = false);

    // A string without buffer removes the key.
    bool SAVE_INI_STRING(const wchar_t* file, const wchar_t* section, const wchar_t* key) const;
    bool SAVE_INI_STRING(const wchar_t* file, const char* section, const char* key) const;
    bool LOAD_INI_STRING(const wchar_t* file, const wchar_t* section, const wchar_t* key);
    bool LOAD_INI_STRING(const wchar_t* file, const char* section, const char* key);

    bool LOAD_REG_STRING(HKEY root, const wchar_t* subKey, const wchar_t* valueName);
    bool SAVE_REG_STRING(HKEY root, const wchar_t* subKey, const wchar_t* valueName) const;

    // The string record of binary files: 16-bit byte count, then UTF-8. Texts whose UTF-8
    // form exceeds 65535 bytes are refused.
    bool WRITE(MFile& file) const;
    bool READ(MFile& file);

    static bool DO_TEST();

private:
    void Clear();
    void Assign(const wchar_t* text, uint32_t n);
    void Append(const wchar_t* text, uint32_t n);
    // Makes room for n characters; the content is not carried over when replaced.
    void Room(uint32_t n);

    wchar_t* m_buffer;
    uint32_t m_length;
    uint32_t m_capacity;
    uint32_t m_mode;
};

HVN_COMMON_API MString operator+(const MString& a, const MString& b);
HVN_COMMON_API MString operator+(const MString& a, const wchar_t* b);
HVN_COMMON_API MString operator+(const wchar_t* a, const MString& b);
HVN_COMMON_API MString operator+(const MString& a, wchar_t b);
HVN_COMMON_API MString operator+(wchar_t a, const MString& b);

// An MString made by formatting.
class HVN_COMMON_API MFormatString : public MString
{
public:
    MFormatString(const wchar_t* format, ...);
};
