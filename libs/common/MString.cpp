#include "common/strings/MString.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <cwchar>
#include <locale.h>
#include <new>
#include <optional>
#include <string>
#include <vector>
#include <wchar.h>

#include "common/files/MFile.h"
#include "common/files/MFileName.h"
#include "common/files/StringRecord.h"
#include "platform/win/CodePage.h"
#include "platform/win/Format.h"
#include "platform/win/files/Profile.h"
#include "platform/win/files/Registry.h"

namespace {

const wchar_t kEmpty[1] = {0};

// The abbreviations work in a buffer of 260 characters, terminator included.
constexpr uint32_t kPathWork = 259;

uint32_t Length(const wchar_t* text)
{
    const size_t n = std::wcslen(text);
    if (n >= UINT32_MAX)
        throw std::bad_alloc();
    return static_cast<uint32_t>(n);
}

// Ordinal comparison by character value; null reads as the empty text.
int Compare(const wchar_t* a, const wchar_t* b)
{
    if (!a)
        a = kEmpty;
    if (!b)
        b = kEmpty;
    for (;; ++a, ++b) {
        const auto ca = static_cast<uint32_t>(*a);
        const auto cb = static_cast<uint32_t>(*b);
        if (ca != cb)
            return ca < cb ? -1 : 1;
        if (ca == 0)
            return 0;
    }
}

// The C locale's single-byte case mapping: only A-Z / a-z change.
wchar_t Lower(wchar_t c) { return (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c + 32) : c; }
wchar_t Upper(wchar_t c) { return (c >= L'a' && c <= L'z') ? static_cast<wchar_t>(c - 32) : c; }

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

bool IsBlank(wchar_t c) { return c == L' ' || (c >= L'\t' && c <= L'\r'); }

// Knuth-Morris-Pratt: index of the first occurrence of pat[0..m) in text[0..n), or npos.
size_t KmpFind(const wchar_t* text, size_t n, const wchar_t* pat, size_t m, bool caseSensitive)
{
    if (m == 0 || m > n)
        return std::wstring::npos;
    auto eq = [caseSensitive](wchar_t a, wchar_t b) { return caseSensitive ? a == b : Lower(a) == Lower(b); };
    std::vector<size_t> fail(m, 0);
    for (size_t j = 1, k = 0; j < m; ++j) {
        while (k > 0 && !eq(pat[j], pat[k]))
            k = fail[k - 1];
        if (eq(pat[j], pat[k]))
            ++k;
        fail[j] = k;
    }
    for (size_t i = 0, k = 0; i < n; ++i) {
        while (k > 0 && !eq(text[i], pat[k]))
            k = fail[k - 1];
        if (eq(text[i], pat[k]))
            ++k;
        if (k == m)
            return i + 1 - m;
    }
    return std::wstring::npos;
}

// Leading white space, an optional sign and decimal digits, as the run time reads integers.
struct IntegerText
{
    bool digits = false;
    bool negative = false;
    uint64_t wrapped = 0;   // magnitude modulo 2^64
    uint64_t saturated = 0; // magnitude, at most 2^32
};

IntegerText ParseInteger(const wchar_t* s)
{
    IntegerText r;
    while (IsBlank(*s))
        ++s;
    if (*s == L'+' || *s == L'-')
        r.negative = *s++ == L'-';
    for (; *s >= L'0' && *s <= L'9'; ++s) {
        const unsigned d = static_cast<unsigned>(*s - L'0');
        r.digits = true;
        r.wrapped = r.wrapped * 10 + d;
        r.saturated = std::min<uint64_t>(r.saturated * 10 + d, uint64_t{1} << 32);
    }
    return r;
}

// As _wtoi/_wtol: 32-bit, saturating on overflow.
int32_t ToInt32(const wchar_t* s)
{
    const IntegerText t = ParseInteger(s);
    if (!t.digits)
        return 0;
    if (t.negative)
        return t.saturated >= (uint64_t{1} << 31) ? INT32_MIN : -static_cast<int32_t>(t.saturated);
    return t.saturated > INT32_MAX ? INT32_MAX : static_cast<int32_t>(t.saturated);
}

// As scanf's integer conversions: the value wraps to the target's width.
uint64_t ScanInteger(const wchar_t* s)
{
    const IntegerText t = ParseInteger(s);
    if (!t.digits)
        return 0;
    return t.negative ? uint64_t{0} - t.wrapped : t.wrapped;
}

// Numbers are read in the C locale whatever the global locale is.
locale_t CLocale()
{
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return c;
}

double ToDouble(const wchar_t* s)
{
    while (IsBlank(*s))
        ++s;
    if (*s == 0)
        return 0.0;
    const locale_t c = CLocale();
    return c ? wcstod_l(s, nullptr, c) : std::wcstod(s, nullptr);
}

// Wide text to ANSI with a zero byte for what the code page cannot hold, so the
// result ends at the first such character. Null stays null.
std::optional<std::string> ToAnsiCut(const wchar_t* text)
{
    if (!text)
        return std::nullopt;
    const char zero = 0;
    const int n = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, &zero, nullptr);
    if (n <= 0)
        return std::string();
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_ACP, 0, text, -1, out.data(), n, &zero, nullptr);
    out.resize(std::strlen(out.c_str()));
    return out;
}

} // namespace

// --- storage ---------------------------------------------------------------------------

MString::MString() : m_buffer(nullptr), m_length(0), m_capacity(0), m_mode(1) {}

MString::MString(const MString& other) : MString()
{
    Assign(other.m_buffer ? other.m_buffer : kEmpty, other.m_buffer ? other.m_length : 0);
}

MString::MString(const wchar_t* text) : MString()
{
    if (!text)
        text = kEmpty;
    Assign(text, Length(text));
}

MString::~MString() { FREE(); }

void MString::FREE()
{
    delete[] m_buffer;
    m_buffer = nullptr;
    m_length = 0;
    m_capacity = 0;
}

void MString::Clear()
{
    if (m_mode == 1) {
        FREE();
    } else if (m_buffer) {
        m_buffer[0] = 0;
        m_length = 0;
    }
}

void MString::Room(uint32_t n)
{
    if (n >= UINT32_MAX)
        throw std::bad_alloc();
    if (m_mode == 1 || m_capacity < n + 1) {
        auto* fresh = new wchar_t[n + 1];
        fresh[0] = 0;
        delete[] m_buffer;
        m_buffer = fresh;
        m_capacity = n + 1;
        m_length = 0;
    }
}

// `text` may lie inside the own buffer: it is read before the buffer is freed.
void MString::Assign(const wchar_t* text, uint32_t n)
{
    if (n >= UINT32_MAX)
        throw std::bad_alloc();
    if (m_mode != 1 && m_capacity > n) {
        std::wmemmove(m_buffer, text, n);
    } else {
        auto* fresh = new wchar_t[n + 1];
        std::wmemcpy(fresh, text, n);
        delete[] m_buffer;
        m_buffer = fresh;
        m_capacity = n + 1;
    }
    m_buffer[n] = 0;
    m_length = n;
}

void MString::Append(const wchar_t* text, uint32_t n)
{
    const uint64_t total = uint64_t{m_length} + n;
    if (total >= UINT32_MAX)
        throw std::bad_alloc();
    const auto t = static_cast<uint32_t>(total);
    if (m_mode != 1 && m_capacity > t) {
        std::wmemmove(m_buffer + m_length, text, n);
    } else {
        auto* fresh = new wchar_t[t + 1];
        if (m_buffer)
            std::wmemcpy(fresh, m_buffer, m_length);
        std::wmemcpy(fresh + m_length, text, n);
        delete[] m_buffer;
        m_buffer = fresh;
        m_capacity = t + 1;
    }
    m_buffer[t] = 0;
    m_length = t;
}

MString& MString::operator=(const MString& other)
{
    if (other.m_buffer == m_buffer)
        return *this;
    if (!other.m_buffer)
        Clear();
    else
        Assign(other.m_buffer, other.m_length);
    return *this;
}

MString& MString::operator=(const wchar_t* text)
{
    if (text == m_buffer)
        return *this;
    if (!text)
        Clear();
    else
        Assign(text, Length(text));
    return *this;
}

MString& MString::operator+=(const MString& other)
{
    if (other.m_buffer)
        Append(other.m_buffer, other.m_length);
    return *this;
}

MString& MString::operator+=(const wchar_t* text)
{
    if (text)
        Append(text, Length(text));
    return *this;
}

MString& MString::operator+=(wchar_t c)
{
    Append(&c, 1);
    return *this;
}

MString operator+(const MString& a, const MString& b)
{
    MString r(a);
    r += b;
    return r;
}

MString operator+(const MString& a, const wchar_t* b)
{
    MString r(a);
    r += b;
    return r;
}

MString operator+(const wchar_t* a, const MString& b)
{
    MString r(a);
    r += b;
    return r;
}

MString operator+(const MString& a, wchar_t b)
{
    MString r(a);
    r += b;
    return r;
}

MString operator+(wchar_t a, const MString& b)
{
    MString r;
    r += a;
    r += b;
    return r;
}

// --- comparison and access -------------------------------------------------------------

bool MString::operator==(const MString& o) const { return Compare(m_buffer, o.m_buffer) == 0; }
bool MString::operator!=(const MString& o) const { return Compare(m_buffer, o.m_buffer) != 0; }
bool MString::operator<(const MString& o) const { return Compare(m_buffer, o.m_buffer) < 0; }
bool MString::operator>(const MString& o) const { return Compare(m_buffer, o.m_buffer) > 0; }
bool MString::operator<=(const MString& o) const { return Compare(m_buffer, o.m_buffer) <= 0; }
bool MString::operator>=(const MString& o) const { return Compare(m_buffer, o.m_buffer) >= 0; }
bool MString::operator==(const wchar_t* t) const { return Compare(m_buffer, t) == 0; }
bool MString::operator!=(const wchar_t* t) const { return Compare(m_buffer, t) != 0; }
bool MString::operator<(const wchar_t* t) const { return Compare(m_buffer, t) < 0; }
bool MString::operator>(const wchar_t* t) const { return Compare(m_buffer, t) > 0; }
bool MString::operator<=(const wchar_t* t) const { return Compare(m_buffer, t) <= 0; }
bool MString::operator>=(const wchar_t* t) const { return Compare(m_buffer, t) >= 0; }

const wchar_t* MString::C_STR() const { return m_buffer ? m_buffer : kEmpty; }

void MString::SET_MODE(uint32_t mode)
{
    if (mode != 0)
        m_mode = mode;
}

// --- numbers ---------------------------------------------------------------------------

int32_t MString::INT() const { return ToInt32(C_STR()); }
int32_t MString::LONG() const { return ToInt32(C_STR()); }
double MString::DOUBLE() const { return ToDouble(C_STR()); }
float MString::FLOAT() const { return static_cast<float>(ToDouble(C_STR())); }
int16_t MString::SHORT() const { return static_cast<int16_t>(ScanInteger(C_STR())); }
uint16_t MString::USHORT() const { return static_cast<uint16_t>(ScanInteger(C_STR())); }
uint32_t MString::ULONG() const { return static_cast<uint32_t>(ScanInteger(C_STR())); }

// --- editing ---------------------------------------------------------------------------

void MString::TOUPPER()
{
    for (uint32_t i = 0; m_buffer && i < m_length; ++i)
        m_buffer[i] = Upper(m_buffer[i]);
}

void MString::TOLOWER()
{
    for (uint32_t i = 0; m_buffer && i < m_length; ++i)
        m_buffer[i] = Lower(m_buffer[i]);
}

void MString::TRUNCATE(unsigned n)
{
    if (m_buffer && n < m_length) {
        m_buffer[n] = 0;
        m_length = n;
    }
}

void MString::CROP(unsigned first, unsigned last)
{
    if (last < first) {
        FREE();
        return;
    }
    if (!m_buffer)
        return;
    // A first beyond the text leaves nothing to keep.
    uint32_t newLength = 0;
    if (first < m_length) {
        const uint32_t end = last < m_length ? last : m_length - 1;
        newLength = end - first + 1;
    }
    if (newLength == m_length)
        return;
    Assign(m_buffer + (newLength ? first : 0), newLength);
}

MString MString::SUBSTRING(uint32_t first, uint32_t last) const
{
    MString r(*this);
    r.CROP(first, last);
    return r;
}

void MString::TRIM_NOISE(bool front, bool back, int (*isNoise)(int))
{
    if (!m_buffer || !isNoise)
        return;
    if (front) {
        uint32_t k = 0;
        while (k < m_length && isNoise(static_cast<int>(m_buffer[k])) != 0)
            ++k;
        if (k > 0)
            std::wmemmove(m_buffer, m_buffer + k, m_length - k + 1);
        m_length = Length(m_buffer);
    }
    if (back && m_length != 0) {
        uint32_t i = m_length;
        while (i > 0 && isNoise(static_cast<int>(m_buffer[i - 1])) != 0)
            m_buffer[--i] = 0;
        m_length = Length(m_buffer);
    }
}

bool MString::REPLACE(const wchar_t* what, const wchar_t* with, bool caseSensitive)
{
    if (!m_buffer)
        return false;
    if (!what)
        what = kEmpty;
    if (!with)
        with = kEmpty;
    const size_t whatLength = std::wcslen(what);
    size_t pos = 0;
    if (whatLength != 0) {
        pos = KmpFind(m_buffer, m_length, what, whatLength, caseSensitive);
        if (pos == std::wstring::npos)
            return false;
    }
    // Built aside: `with` may lie inside the own buffer.
    std::wstring result;
    result.reserve(m_length - whatLength + std::wcslen(with));
    result.append(m_buffer, pos).append(with).append(m_buffer + pos + whatLength, m_length - pos - whatLength);
    if (result.size() >= UINT32_MAX)
        throw std::bad_alloc();
    Assign(result.data(), static_cast<uint32_t>(result.size()));
    return true;
}

// --- search ----------------------------------------------------------------------------

uint32_t MString::FIND(wchar_t c) const
{
    if (!m_buffer)
        return NOT_FOUND;
    const wchar_t* p = std::wcschr(m_buffer, c);
    return p ? static_cast<uint32_t>(p - m_buffer) : NOT_FOUND;
}

uint32_t MString::RFIND(wchar_t c) const
{
    if (!m_buffer)
        return NOT_FOUND;
    const wchar_t* p = std::wcsrchr(m_buffer, c);
    return p ? static_cast<uint32_t>(p - m_buffer) : NOT_FOUND;
}

uint32_t MString::FIND(const wchar_t* pattern, uint32_t count, bool caseSensitive) const
{
    if (!pattern || !m_buffer)
        return NOT_FOUND;
    size_t m = count;
    if (count == WHOLE)
        m = std::wcslen(pattern);
    else if (wcsnlen(pattern, count) < count)
        return NOT_FOUND; // the terminator would be part of the pattern: never found
    if (m == 0 || m > m_length)
        return NOT_FOUND;
    const size_t pos = KmpFind(m_buffer, m_length, pattern, m, caseSensitive);
    return pos == std::wstring::npos ? NOT_FOUND : static_cast<uint32_t>(pos);
}

// --- direct writing --------------------------------------------------------------------

wchar_t* MString::RESERVE(uint32_t n, bool zeroFill, uint32_t mode)
{
    SET_MODE(mode);
    const wchar_t* before = m_buffer;
    Room(n);
    // A new buffer starts zeroed, so RELEASE finds a defined text whatever the caller wrote.
    if (zeroFill || m_buffer != before)
        std::wmemset(m_buffer, 0, m_capacity);
    return m_buffer;
}

void MString::RELEASE(uint32_t mode)
{
    if (m_buffer) {
        m_buffer[m_capacity - 1] = 0;
        m_length = Length(m_buffer);
    }
    SET_MODE(mode);
    if (m_buffer && m_mode == 1 && m_capacity != m_length + 1)
        Assign(m_buffer, m_length);
}

// --- formatting ------------------------------------------------------------------------

void MString::VFORMAT(const wchar_t* format, va_list args)
{
    std::optional<std::wstring> text;
    if (format)
        text = hvn::win::TryVFormatW(format, args);
    if (!text) {
        Clear();
        return;
    }
    if (text->size() >= UINT32_MAX)
        throw std::bad_alloc();
    Assign(text->data(), static_cast<uint32_t>(text->size()));
}

void MString::FORMAT(const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    VFORMAT(format, args);
    va_end(args);
}

void MString::APPEND(const wchar_t* format, ...)
{
    MString text;
    va_list args;
    va_start(args, format);
    text.VFORMAT(format, args);
    va_end(args);
    *this += text;
}

MFormatString::MFormatString(const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    VFORMAT(format, args);
    va_end(args);
}

// --- path abbreviation -----------------------------------------------------------------

void MString::ABREVIATE_PATH(const wchar_t* path, uint32_t maxLen, bool isDirectory)
{
    if (!path)
        path = kEmpty;
    const size_t length = std::wcslen(path);
    if (length <= maxLen) {
        *this = path;
        return;
    }
    maxLen = std::min(maxLen, kPathWork);
    const wchar_t* drive = nullptr;
    const wchar_t* dir = nullptr;
    const wchar_t* file = nullptr;
    const wchar_t* ext = nullptr;
    if (!POSITION_PATH_PARTS(path, &drive, &dir, &file, &ext, isDirectory))
        return;
    const wchar_t* end = path + length;
    const wchar_t* driveEnd = dir ? dir : file ? file : ext ? ext : end;
    const wchar_t* dirEnd = file ? file : ext ? ext : end;
    const wchar_t* fileEnd = ext ? ext : end;
    const size_t driveLength = drive ? static_cast<size_t>(driveEnd - drive) : 0;
    const size_t dirLength = dir ? static_cast<size_t>(dirEnd - dir) : 0;
    const size_t fileLength = file ? static_cast<size_t>(fileEnd - file) : 0;
    const size_t extLength = ext ? static_cast<size_t>(end - ext) : 0;

    static const wchar_t kMarker[] = L"\\...";
    const size_t base = driveLength + 4 + fileLength + extLength;
    std::wstring out;
    if (base <= maxLen)
        out.append(drive ? drive : kEmpty, driveLength).append(kMarker);
    else if (base - driveLength <= maxLen)
        out.append(kMarker);
    if (dir) {
        // The longest tail of the directory, starting at a separator, that still fits.
        size_t best = std::wstring::npos;
        for (size_t i = dirLength; i-- > 0;) {
            if (!IsSeparator(dir[i]) && i != 0)
                continue;
            if (dirLength - i + base > maxLen)
                break;
            best = i;
        }
        if (best != std::wstring::npos)
            out.append(dir + best, dirLength - best);
    }
    out.append(file ? file : kEmpty, fileLength).append(ext ? ext : kEmpty, extLength);
    if (out.size() > kPathWork)
        out.resize(kPathWork);
    Assign(out.data(), static_cast<uint32_t>(out.size()));
}

void MString::ABREVIATE_PATH_EX(const wchar_t* path, uint32_t maxLen, bool)
{
    if (!path)
        path = kEmpty;
    const size_t length = std::wcslen(path);
    if (length <= maxLen) {
        *this = path;
        return;
    }
    maxLen = std::min(maxLen, kPathWork);
    // Backwards from the terminator: the tail starts at the last separator, or where
    // "..." and the tail make up maxLen, whichever comes first from the end (at least
    // two characters back).
    size_t tailStart = std::wstring::npos;
    size_t tailLength = 0;
    for (size_t c = 0; c <= length; ++c) {
        const size_t p = length - c;
        if (IsSeparator(path[p]) || 3 + c >= maxLen) {
            tailStart = p;
            tailLength = c;
            if (c >= 2)
                break;
        }
    }
    std::wstring out;
    const int64_t head = static_cast<int64_t>(maxLen) - static_cast<int64_t>(tailLength) - 3;
    if (head >= 0 && static_cast<size_t>(head) < length)
        out.append(path, static_cast<size_t>(head));
    out.append(L"...");
    if (tailStart != std::wstring::npos)
        out.append(path + tailStart, tailLength);
    if (out.size() > kPathWork)
        out.resize(kPathWork);
    Assign(out.data(), static_cast<uint32_t>(out.size()));
}

// --- INI files -------------------------------------------------------------------------

bool MString::SAVE_INI_STRING(const wchar_t* file, const wchar_t* section, const wchar_t* key) const
{
    return WritePrivateProfileStringW(section, key, m_buffer, file) == 1;
}

bool MString::SAVE_INI_STRING(const wchar_t* file, const char* section, const char* key) const
{
    const std::optional<std::string> fileA = ToAnsiCut(file);
    const std::optional<std::string> text = ToAnsiCut(m_buffer);
    return WritePrivateProfileStringA(section, key, text ? text->c_str() : nullptr,
                                      fileA ? fileA->c_str() : nullptr) == 1;
}

bool MString::LOAD_INI_STRING(const wchar_t* file, const wchar_t* section, const wchar_t* key)
{
    // The arguments may lie in the buffer that is about to be replaced.
    auto keep = [this](const wchar_t* p, std::wstring& store) -> const wchar_t* {
        if (p && m_buffer && p >= m_buffer && p < m_buffer + m_capacity) {
            store = p;
            return store.c_str();
        }
        return p;
    };
    std::wstring fileStore, sectionStore, keyStore;
    file = keep(file, fileStore);
    section = keep(section, sectionStore);
    key = keep(key, keyStore);

    Room(512);
    m_buffer[0] = 0;
    const DWORD n = GetPrivateProfileStringW(section, key, L"", m_buffer, m_capacity, file);
    RELEASE(0);
    return n >= 1;
}

bool MString::LOAD_INI_STRING(const wchar_t* file, const char* section, const char* key)
{
    const std::optional<std::string> fileA = ToAnsiCut(file);
    Room(512);
    std::string bytes(m_capacity, '\0');
    const DWORD n = GetPrivateProfileStringA(section, key, "", bytes.data(), m_capacity,
                                             fileA ? fileA->c_str() : nullptr);
    bytes.back() = 0;
    if (MultiByteToWideChar(CP_ACP, 0, bytes.c_str(), -1, m_buffer, static_cast<int>(m_capacity)) == 0)
        m_buffer[0] = 0;
    RELEASE(0);
    return n >= 1;
}

// --- registry --------------------------------------------------------------------------

bool MString::LOAD_REG_STRING(HKEY root, const wchar_t* subKey, const wchar_t* valueName)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, subKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    DWORD type = REG_NONE;
    DWORD size = 0;
    if (RegQueryValueExW(key, valueName, nullptr, &type, nullptr, &size) != ERROR_SUCCESS || type != REG_SZ) {
        RegCloseKey(key);
        return false;
    }
    // One more character than the value holds, so a value stored without its
    // terminator still ends inside the buffer.
    std::vector<wchar_t> text(size / 2 + 1, 0);
    DWORD bytes = size;
    const bool ok = RegQueryValueExW(key, valueName, nullptr, &type, reinterpret_cast<BYTE*>(text.data()), &bytes) ==
                    ERROR_SUCCESS;
    text.back() = 0;
    *this = text.data();
    RegCloseKey(key);
    return ok;
}

bool MString::SAVE_REG_STRING(HKEY root, const wchar_t* subKey, const wchar_t* valueName) const
{
    HKEY key = nullptr;
    if (RegCreateKeyExW(root, subKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return false;
    const wchar_t* text = C_STR();
    const DWORD bytes = (Length(text) + 1) * 2;
    const bool ok = RegSetValueExW(key, valueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(text), bytes) ==
                    ERROR_SUCCESS;
    RegCloseKey(key);
    return ok;
}

// --- binary files ----------------------------------------------------------------------

bool MString::WRITE(MFile& file) const
{
    if (!m_buffer)
        return false;
    const std::string utf8 = hvn::win::WideToUtf8(std::wstring_view(m_buffer));
    return hvn::detail::WriteUtf8Record(file, utf8);
}

bool MString::READ(MFile& file)
{
    std::string utf8;
    if (!hvn::detail::ReadUtf8Record(file, utf8))
        return false;
    // The record's text ends at its first zero byte.
    const std::wstring text = hvn::win::Utf8ToWide(std::string_view(utf8.c_str()));
    if (text.size() >= UINT32_MAX)
        return false;
    Assign(text.data(), static_cast<uint32_t>(text.size()));
    return true;
}

// --- self-exercise ---------------------------------------------------------------------

bool MString::DO_TEST()
{
    MString text(L"This is a string");
    MString part = text.SUBSTRING(5, 6);
    MString joined = L"This " + part + L" a string";
    MString copy(joined);
    copy.TOLOWER();
    copy.TOUPPER();
    copy.FREE();
    joined.FREE();
    part.FREE();
    text.FREE();
    return true;
}
