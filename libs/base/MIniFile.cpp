#include "base/settings/MIniFile.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cwchar>
#include <cwctype>

#include "platform/win/CodePage.h"
#include "platform/win/Errors.h"
#include "platform/win/files/FileHandle.h"
#include "platform/win/files/Paths.h"

const wchar_t* const MIniFile::mg_comments_characters = L";#";

namespace {

constexpr DWORD kLineTooLong = 1017;
constexpr size_t kChunk = 255;
constexpr size_t kLineLimit = 61440;

bool IsBlank(wchar_t c)
{
    return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n' || c == L'\v' || c == L'\f' || std::iswspace(c);
}

std::wstring Trim(const std::wstring& s)
{
    size_t a = 0, b = s.size();
    while (a < b && IsBlank(s[a]))
        ++a;
    while (b > a && IsBlank(s[b - 1]))
        --b;
    return s.substr(a, b - a);
}

// The ANSI code page's characters, converted once.
const wchar_t* AnsiTable()
{
    static const auto table = [] {
        std::wstring t(256, L'\0');
        for (int i = 0; i < 256; ++i) {
            const char ch = static_cast<char>(i);
            const std::wstring w = hvn::win::AnsiToWide(std::string_view(&ch, 1));
            t[static_cast<size_t>(i)] = w.empty() ? static_cast<wchar_t>(i) : w[0];
        }
        return t;
    }();
    return table.c_str();
}

DWORD LastErrorOrOne()
{
    const DWORD e = GetLastError();
    return e ? e : 1;
}

} // namespace

// Lines of a narrow (ANSI, CR LF read as LF) or UTF-16LE file, in chunks of 255
// characters as the runtime's line readers deliver them.
class IniLineReader {
public:
    IniLineReader(FILE* file, bool unicode) : m_file(file), m_unicode(unicode) {}

    // 0 with a line, ERROR_HANDLE_EOF at the end, 1017 for an over-long line, else an error.
    DWORD Next(std::wstring& line)
    {
        line.clear();
        size_t inChunk = 0;
        bool any = false;
        for (;;) {
            wchar_t c;
            const int got = _Get(c);
            if (got < 0)
                return LastErrorOrOne();
            if (got == 0)
                return any ? 0 : static_cast<DWORD>(ERROR_HANDLE_EOF);
            if (inChunk == kChunk) {
                // A further chunk of the same line.
                if (line.size() > kLineLimit)
                    return kLineTooLong;
                inChunk = 0;
            }
            any = true;
            ++inChunk;
            if (c == L'\n')
                return 0;
            line.push_back(c);
        }
    }

private:
    // 1 with a character, 0 at the end, -1 on a read failure.
    int _Get(wchar_t& c)
    {
        if (m_unicode) {
            for (;;) {
                const int lo = std::fgetc(m_file);
                if (lo == EOF)
                    return std::ferror(m_file) ? -1 : 0;
                const int hi = std::fgetc(m_file);
                if (hi == EOF)
                    return std::ferror(m_file) ? -1 : 0;
                char16_t unit = static_cast<char16_t>(lo | (hi << 8));
                if (m_first) {
                    m_first = false;
                    if (unit == 0xFEFF)
                        continue; // a byte-order mark written by another editor
                }
                if (unit >= 0xD800 && unit < 0xDC00) {
                    m_high = unit;
                    continue;
                }
                if (unit >= 0xDC00 && unit < 0xE000 && m_high) {
                    c = static_cast<wchar_t>(0x10000 + ((m_high - 0xD800) << 10) + (unit - 0xDC00));
                    m_high = 0;
                    return 1;
                }
                m_high = 0;
                c = static_cast<wchar_t>(unit);
                return 1;
            }
        }
        for (;;) {
            const int b = std::fgetc(m_file);
            if (b == EOF)
                return std::ferror(m_file) ? -1 : 0;
            if (b == '\r') {
                const int next = std::fgetc(m_file);
                if (next == '\n') {
                    c = L'\n';
                    return 1;
                }
                if (next != EOF)
                    std::ungetc(next, m_file);
            }
            c = AnsiTable()[static_cast<unsigned char>(b)];
            return 1;
        }
    }

    FILE* m_file;
    bool m_unicode;
    bool m_first = true;
    char16_t m_high = 0;
};

MIniFile::MIniFile() = default;

MIniFile::~MIniFile()
{
    Clear(7);
}

MIniFile::Section* MIniFile::_FindSection(const SectionList& sections, const wchar_t* name)
{
    const std::wstring n = name ? name : L"";
    for (const auto& s : sections)
        if (s->m_name == n)
            return s.get();
    for (const auto& s : sections)
        if (EqualNoCase(s->m_name, n))
            return s.get();
    return nullptr;
}

MIniFile::Section* MIniFile::_GetCreateSection(SectionList& sections, const wchar_t* name, bool* created)
{
    Section* s = _FindSection(sections, name);
    if (created)
        *created = s == nullptr;
    if (s)
        return s;
    sections.push_back(std::make_unique<Section>(name ? name : L""));
    return sections.back().get();
}

MIniFile::Section* MIniFile::_GetSectionByIndex(unsigned int index) const
{
    return index < m_sections.size() ? m_sections[index].get() : nullptr;
}

void MIniFile::Clear(DWORD flags)
{
    if (flags & 0x1) {
        m_sections.clear();
    } else if (flags & 0x2) {
        for (auto& s : m_sections) {
            std::vector<std::wstring> keys;
            for (const auto& e : s->m_entries.Entries())
                keys.push_back(e.first);
            for (const auto& k : keys)
                s->m_entries[k.c_str()].clear();
        }
    }
    if ((flags & 0x4) && m_filter)
        m_filter->clear();
}

bool MIniFile::HasValue(const wchar_t* section, const wchar_t* key) const
{
    const Section* s = _FindSection(m_sections, section);
    std::wstring v;
    return s && s->m_entries.Lookup(key, v);
}

bool MIniFile::GetValue(std::wstring& out, const wchar_t* section, const wchar_t* key) const
{
    const Section* s = _FindSection(m_sections, section);
    return s && s->m_entries.Lookup(key, out);
}

std::wstring& MIniFile::GetValue(std::wstring& out, const wchar_t* section, const wchar_t* key,
                                 const wchar_t* defaultValue) const
{
    if (!GetValue(out, section, key))
        out = defaultValue ? defaultValue : L"";
    return out;
}

DWORD MIniFile::GetValueDWORD(const wchar_t* section, const wchar_t* key, DWORD defaultValue) const
{
    std::wstring text;
    if (!GetValue(text, section, key))
        return defaultValue;
    const wchar_t* p = text.c_str();
    int base = 10;
    if (p[0] == L'0' && (p[1] == L'b' || p[1] == L'B')) {
        base = 2;
        p += 2;
    } else if (p[0] == L'0' && (p[1] == L'x' || p[1] == L'X')) {
        base = 16;
        p += 2;
    } else if (p[0] != L'0') {
        if (EqualNoCase(text, L"true") || EqualNoCase(text, L"on"))
            return 1;
        if (EqualNoCase(text, L"false") || EqualNoCase(text, L"off"))
            return 0;
    }
    wchar_t* end = nullptr;
    errno = 0;
    const unsigned long long parsed = std::wcstoull(p, &end, base);
    DWORD value = parsed > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<DWORD>(parsed);
    if (end == p && parsed == 0)
        value = 0;
    if ((value == 0 || value == 0xFFFFFFFFu) && end && *end && !IsBlank(*end))
        return defaultValue;
    return value;
}

double MIniFile::GetValueDouble(const wchar_t* section, const wchar_t* key, double defaultValue) const
{
    std::wstring text;
    if (!GetValue(text, section, key))
        return defaultValue;
    text = Trim(text);
    if (text.empty())
        return defaultValue;
    wchar_t* end = nullptr;
    errno = 0;
    const double value = std::wcstod(text.c_str(), &end);
    if (std::isinf(value) || (errno == ERANGE && std::fabs(value) > 1.0))
        return defaultValue;
    if (value == 0.0 && end && *end && !IsBlank(*end))
        return defaultValue;
    return value;
}

bool MIniFile::SetValue(const wchar_t* section, const wchar_t* key, const wchar_t* text, bool detectChange)
{
    bool created = false;
    Section* s = _GetCreateSection(m_sections, section, &created);
    if (!key)
        return detectChange ? created : true;
    const std::wstring t = text ? text : L"";
    if (!detectChange) {
        s->m_entries[key] = t;
        return true;
    }
    if (created) {
        s->m_entries[key] = t;
        return true;
    }
    std::wstring old;
    const bool existed = s->m_entries.Lookup(key, old);
    std::wstring& slot = s->m_entries[key];
    const bool changed = !existed || slot != t;
    slot = t;
    return changed;
}

bool MIniFile::SetValue(const wchar_t* section, const wchar_t* key, DWORD value, bool detectChange)
{
    return SetValue(section, key, std::to_wstring(value).c_str(), detectChange);
}

std::wstring& MIniFile::GetSectionName(std::wstring& out, unsigned int sectionIndex) const
{
    const Section* s = _GetSectionByIndex(sectionIndex);
    out = s ? s->m_name : L"";
    return out;
}

unsigned int MIniFile::GetEntriesCount(unsigned int sectionIndex) const
{
    const Section* s = _GetSectionByIndex(sectionIndex);
    return s ? static_cast<unsigned int>(s->m_entries.GetCount()) : 0;
}

std::wstring& MIniFile::GetEntryName(std::wstring& out, unsigned int sectionIndex, unsigned int entryIndex,
                                     int wantValue) const
{
    out.clear();
    const Section* s = _GetSectionByIndex(sectionIndex);
    if (!s || s->m_entries.IsEmpty())
        return out;
    unsigned int i = 0;
    const CMapStringIToString::Entry* chosen = nullptr;
    for (const auto& e : s->m_entries.Entries()) {
        chosen = &e;
        if (i++ == entryIndex)
            break;
    }
    out = wantValue ? chosen->second : chosen->first;
    return out;
}

void MIniFile::AddInterestedRecord(const wchar_t* section, const wchar_t* key)
{
    if (!m_filter)
        m_filter = std::make_unique<SectionList>();
    Section* s = _GetCreateSection(*m_filter, section);
    if (key)
        s->m_entries[key] = L"";
    else
        s->m_entries.RemoveAll();
}

void MIniFile::SetInterestedRecord(const wchar_t* section, const wchar_t* key)
{
    if (!section) {
        Clear(4);
        return;
    }
    if (!m_filter) {
        AddInterestedRecord(section, key);
        return;
    }
    if (m_filter->size() == 1) {
        const Section* s = _FindSection(*m_filter, section);
        std::wstring v;
        if (s && ((key && s->m_entries.GetCount() == 1 && s->m_entries.Lookup(key, v)) ||
                  (!key && s->m_entries.IsEmpty())))
            return;
    }
    Clear(4);
    AddInterestedRecord(section, key);
}

bool MIniFile::IsRecordInterested(const wchar_t* section, const wchar_t* key) const
{
    if (!m_filter)
        return true;
    const Section* s = _FindSection(*m_filter, section);
    if (!s)
        return false;
    if (!key || s->m_entries.IsEmpty())
        return true;
    std::wstring v;
    return s->m_entries.Lookup(key, v);
}

void MIniFile::_Store(const std::wstring& section, const std::wstring& key, const std::wstring& value)
{
    if (IsRecordInterested(section.c_str(), key.c_str()))
        SetValue(section.c_str(), key.c_str(), value.c_str(), false);
}

DWORD MIniFile::_Parse(IniLineReader& reader)
{
    std::wstring section, key, value, raw;
    for (;;) {
        const DWORD got = reader.Next(raw);
        bool atEnd = false;
        if (got == static_cast<DWORD>(ERROR_HANDLE_EOF)) {
            raw = L"d=";
            atEnd = true;
        } else if (got != 0) {
            return got;
        }
        const std::wstring line = Trim(raw);
        enum { Blank, Header, Comment, Continuation, Entry } kind;
        std::wstring text;
        if (line.empty()) {
            kind = Blank;
        } else if (line.size() >= 2 && line.front() == L'[' && line.back() == L']') {
            kind = Header;
        } else if (std::wcschr(mg_comments_characters, line.front())) {
            kind = Comment;
        } else if (line.find(L'=') == std::wstring::npos) {
            kind = Continuation;
            text = line;
        } else if (line.front() == L'=') {
            kind = Continuation;
            text = line.substr(1);
        } else {
            kind = Entry;
        }
        if (kind == Comment)
            continue;
        if ((kind == Blank || kind == Header) && !key.empty())
            _Store(section, key, value);
        if (kind == Entry && !key.empty() && !value.empty())
            _Store(section, key, value);
        if (kind == Blank || kind == Header)
            key.clear();
        switch (kind) {
        case Header: section = line.substr(1, line.size() - 2); break;
        case Entry: {
            const size_t eq = line.find(L'=');
            key = line.substr(0, eq);
            while (!key.empty() && IsBlank(key.back()))
                key.pop_back();
            value = line.substr(eq + 1);
            size_t lead = 0;
            while (lead < value.size() && IsBlank(value[lead]))
                ++lead;
            value.erase(0, lead);
            break;
        }
        case Continuation:
            if (!key.empty()) {
                if (!value.empty() || text.empty())
                    value.push_back(L'\n');
                value += text;
            }
            break;
        default: break;
        }
        if (atEnd)
            return 0;
    }
}

DWORD MIniFile::ReadFromFile(const wchar_t* path, int append)
{
    if (!path) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return ERROR_INVALID_PARAMETER;
    }
    std::wstring twin;
    MakeUnicodeName(twin, path);
    m_unicode = true;
    FILE* file = std::fopen(hvn::win::ToFsPath(std::wstring_view(twin)).c_str(), "rb");
    if (!file) {
        m_unicode = false;
        file = std::fopen(hvn::win::ToFsPath(std::wstring_view(path)).c_str(), "rb");
    }
    if (!file) {
        const int err = errno;
        if (!append)
            Clear(3);
        DWORD error = hvn::win::ErrnoToWin32(err);
        if (error == 0)
            error = 1;
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
            SetLastError(ERROR_SUCCESS);
            return 0;
        }
        SetLastError(error);
        return error;
    }
    if (!append)
        Clear(3);
    const DWORD result = Append(file);
    std::fclose(file);
    return result;
}

DWORD MIniFile::Read(FILE* file)
{
    Clear(3);
    return Append(file);
}

DWORD MIniFile::Append(FILE* file)
{
    if (!file) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return ERROR_INVALID_PARAMETER;
    }
    IniLineReader reader(file, m_unicode);
    return _Parse(reader);
}

void MIniFile::MakeUnicodeName(std::wstring& out, const wchar_t* path)
{
    out = path ? path : L"";
    size_t nameStart = 0;
    for (size_t i = 0; i < out.size(); ++i)
        if (out[i] == L'\\' || out[i] == L'/')
            nameStart = i + 1;
    const size_t dot = out.rfind(L'.');
    if (dot != std::wstring::npos && dot >= nameStart)
        out.insert(dot, L"_u");
    else
        out += L"_u";
}

namespace {

// UTF-16LE text under construction.
class Utf16Text {
public:
    void Put(wchar_t c)
    {
        const uint32_t ch = static_cast<uint32_t>(c);
        if (ch > 0xFFFFu && ch <= 0x10FFFFu) {
            _Unit(0xD800u + ((ch - 0x10000u) >> 10));
            _Unit(0xDC00u + ((ch - 0x10000u) & 0x3FFu));
        } else {
            _Unit(ch & 0xFFFFu);
        }
    }
    void Put(const std::wstring& s)
    {
        for (wchar_t c : s)
            Put(c);
    }
    void LineEnd() { Put(std::wstring(L"\r\n")); }
    const std::string& Bytes() const { return m_bytes; }

private:
    void _Unit(uint32_t u)
    {
        m_bytes.push_back(static_cast<char>(u & 0xFF));
        m_bytes.push_back(static_cast<char>(u >> 8));
    }
    std::string m_bytes;
};

bool HasLineBreak(const std::wstring& s)
{
    return s.find_first_of(L"\r\n") != std::wstring::npos;
}

void PutSection(Utf16Text& out, const MIniFile::Section& s, const std::wstring& headerName)
{
    out.Put(L'[');
    out.Put(headerName);
    out.Put(L']');
    out.LineEnd();
    for (const auto& e : s.m_entries.Entries()) {
        out.Put(e.first);
        out.Put(std::wstring(L" = "));
        const std::wstring& v = e.second;
        if (!v.empty() && (v[0] == L' ' || v[0] == L'\t' || v[0] == L'\r' || v[0] == L'\v' || v[0] == L'\f')) {
            out.LineEnd();
            out.Put(L'=');
        }
        for (wchar_t c : v) {
            if (c == L'\n') {
                out.LineEnd();
                out.Put(L'=');
            } else {
                out.Put(c);
            }
        }
        out.LineEnd();
    }
    out.LineEnd();
}

} // namespace

DWORD MIniFile::WriteToFile(const wchar_t* path, const wchar_t* comment) const
{
    if (!path) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return ERROR_INVALID_PARAMETER;
    }
    // A line break in a name would turn into records of their own when read back.
    for (const auto& s : m_sections) {
        bool bad = HasLineBreak(s->m_name);
        for (const auto& e : s->m_entries.Entries())
            bad = bad || HasLineBreak(e.first) || e.first.empty() || e.first.find(L'=') != std::wstring::npos;
        if (bad) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return ERROR_INVALID_PARAMETER;
        }
    }
    Utf16Text out;
    if (comment && *comment) {
        out.Put(L';');
        for (const wchar_t* p = comment; *p; ++p) {
            if (*p == L'\n') {
                if (p == comment || p[-1] != L'\r')
                    out.Put(L'\r');
                out.Put(L'\n');
                if (p[1])
                    out.Put(L';');
            } else {
                out.Put(*p);
            }
        }
        out.LineEnd();
    }
    const Section* general = _FindSection(m_sections, L"General");
    if (general)
        PutSection(out, *general, L"General");
    for (const auto& s : m_sections)
        if (s.get() != general)
            PutSection(out, *s, s->m_name);

    std::wstring twin;
    MakeUnicodeName(twin, path);
    HANDLE file = CreateFileW(twin.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return LastErrorOrOne();
    DWORD result = 0;
    DWORD done = 0;
    const std::string& bytes = out.Bytes();
    if (!WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr) || done != bytes.size())
        result = LastErrorOrOne();
    if (!CloseHandle(file) && result == 0)
        result = LastErrorOrOne();
    if (result == 0)
        SetLastError(ERROR_SUCCESS);
    return result;
}
