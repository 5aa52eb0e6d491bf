/*
 * Reads and edits INI files behind the Windows profile calls. Each call loads the whole file into
 * lines, and Classify sorts a line into blank, comment, section or entry whenever one is examined;
 * no parsed form is kept between calls. Reads go through Lookup, or straight to the section's
 * lines, and then through Emit, which fits the result to the caller's buffer. Writes edit the
 * lines under one mutex and hand them to Store, which replaces the file, so untouched lines keep
 * their text, comments included. The ANSI calls convert their arguments and share the same code.
 */
#include "platform/win/files/Profile.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/win/CodePage.h"
#include "platform/win/Errors.h"
#include "platform/win/files/Paths.h"
#include "platform/win/files/Registry.h"

namespace {

// 64 << 20 is 67,108,864 bytes; Load refuses a larger file with EFBIG before it allocates
// anything.
constexpr off_t kMaxIniBytes = off_t(64) << 20;

enum class Encoding { Ansi, Utf8, Utf16LE };

// Encoding and mode travel from Load to Store so that a rewrite keeps them. The defaults here are
// what a newly created file gets. The lines are held without their line breaks.
struct IniText {
    Encoding encoding = Encoding::Ansi;
    std::vector<std::wstring> lines;
    mode_t mode = 0644;
};

enum class Kind { Blank, Comment, Section, Entry };

// The views point into the text given to Classify, so a Line is valid only until that string is
// changed or erased.
struct Line {
    Kind kind = Kind::Blank;
    std::wstring_view name;
    std::wstring_view value;
};

// Held by Write from loading to storing, so that two threads cannot both edit the same old
// contents and lose one of the changes.
std::mutex& WriteMutex()
{
    static std::mutex m;
    return m;
}

std::wstring_view Trim(std::wstring_view s)
{
    while (!s.empty() && (s.front() == L' ' || s.front() == L'\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == L' ' || s.back() == L'\t'))
        s.remove_suffix(1);
    return s;
}

// Section and key names match without regard to case, character by character through NameUpcase.
bool SameName(std::wstring_view a, std::wstring_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (hvn::win::NameUpcase(a[i]) != hvn::win::NameUpcase(b[i]))
            return false;
    return true;
}

// " Size = 10 " is an entry with the name "Size" and the value "10". A semicolon makes a comment
// only at the start of a line: in "a=1 ;x" the value is "1 ;x".
Line Classify(std::wstring_view text)
{
    Line l;
    const std::wstring_view t = Trim(text);
    if (t.empty())
        return l;
    if (t.front() == L';') {
        l.kind = Kind::Comment;
    } else if (t.front() == L'[') {
        l.kind = Kind::Section;
        const size_t close = t.find(L']');
        // In "[Main]" the bracket closes at index 5, so 4 characters are taken from index 1.
        // Without a closing bracket the rest of the line is the name.
        l.name = Trim(t.substr(1, close == std::wstring_view::npos ? std::wstring_view::npos : close - 1));
    } else {
        l.kind = Kind::Entry;
        const size_t eq = t.find(L'=');
        // The first '=' divides the line, so later ones belong to the value. Without any, the
        // whole line is a name with an empty value.
        l.name = Trim(t.substr(0, eq));
        if (eq != std::wstring_view::npos)
            l.value = Trim(t.substr(eq + 1));
    }
    return l;
}

// Strips one matching pair of quotes, single or double. The size test keeps a lone quote from
// being taken for both ends.
std::wstring_view Unquote(std::wstring_view v)
{
    if (v.size() >= 2 && (v.front() == L'"' || v.front() == L'\'') && v.back() == v.front())
        return v.substr(1, v.size() - 2);
    return v;
}

std::string FsPath(std::wstring_view name)
{
    // A name without a slash or backslash lives in the "ini" folder of the user's configuration;
    // others are treated as paths.
    if (name.find_first_of(L"\\/") == std::wstring_view::npos)
        return hvn::win::UserConfigFolder() + "/ini/" + hvn::win::WideToUtf8(name);
    return hvn::win::ToFsPath(name);
}

std::wstring_view FileArg(LPCWSTR fileName) { return fileName ? std::wstring_view(fileName) : std::wstring_view(L"win.ini"); }

// "a\r\n\r\nb\n" gives "a", an empty line and "b": "\r\n" counts as one break, a lone '\r' or '\n'
// also ends a line, and a break at the very end adds no empty line.
void SplitLines(std::wstring_view text, std::vector<std::wstring>& lines)
{
    size_t i = 0;
    while (i < text.size()) {
        size_t j = text.find_first_of(L"\r\n", i);
        if (j == std::wstring_view::npos)
            j = text.size();
        lines.emplace_back(text.substr(i, j - i));
        if (j < text.size() && text[j] == L'\r' && j + 1 < text.size() && text[j + 1] == L'\n')
            ++j;
        i = j + 1;
    }
}

// 0 when read, else the errno (ENOENT for a missing file).
int Load(const std::string& path, IniText& ini)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    struct stat sb {};
    // Folders and other special files are turned away here, before their size is used or anything
    // is read.
    if (::fstat(fd, &sb) != 0 || !S_ISREG(sb.st_mode) || sb.st_size > kMaxIniBytes) {
        const int err = sb.st_size > kMaxIniBytes ? EFBIG : S_ISDIR(sb.st_mode) ? EISDIR : EINVAL;
        ::close(fd);
        return err;
    }
    std::string bytes(static_cast<size_t>(sb.st_size), '\0');
    size_t got = 0;
    // read may deliver less than was asked for, so the loop goes on from the bytes already
    // received.
    while (got < bytes.size()) {
        const ssize_t r = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            break;
        got += static_cast<size_t>(r);
    }
    ::close(fd);
    bytes.resize(got);
    ini.mode = sb.st_mode & 07777;
    std::string_view b(bytes);
    std::wstring text;
    // The byte order mark selects the encoding and is cut off before conversion; Store puts it
    // back. A file without a mark is taken as ANSI.
    if (b.size() >= 2 && b[0] == '\xFF' && b[1] == '\xFE') {
        ini.encoding = Encoding::Utf16LE;
        text = hvn::win::Utf16LEToWide(b.substr(2));
    } else if (b.size() >= 3 && b.substr(0, 3) == "\xEF\xBB\xBF") {
        ini.encoding = Encoding::Utf8;
        text = hvn::win::Utf8ToWide(b.substr(3));
    } else {
        ini.encoding = Encoding::Ansi;
        text = hvn::win::AnsiToWide(b);
    }
    SplitLines(text, ini.lines);
    return 0;
}

bool WriteAll(int fd, const std::string& s)
{
    size_t done = 0;
    while (done < s.size()) {
        const ssize_t w = ::write(fd, s.data() + done, s.size() - done);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return false;
        done += static_cast<size_t>(w);
    }
    return true;
}

// Writes the whole file anew beside the old one and renames it over it.
int Store(const std::string& path, const IniText& ini)
{
    std::wstring text;
    for (const std::wstring& l : ini.lines) {
        text += l;
        // Each line ends in "\r\n", so a file that used bare '\n' changes to "\r\n" with its first
        // edit.
        text += L"\r\n";
    }
    std::string bytes;
    switch (ini.encoding) {
    case Encoding::Utf16LE:
        bytes = "\xFF\xFE" + hvn::win::WideToUtf16LE(text);
        break;
    case Encoding::Utf8:
        bytes = "\xEF\xBB\xBF" + hvn::win::WideToUtf8(text);
        break;
    case Encoding::Ansi:
        bytes = hvn::win::WideToAnsi(text);
        break;
    }
    // A link is followed, so that the file it points to is the one replaced.
    std::string target = path;
    // realpath returns null for a file that does not exist yet; the given path is then the target.
    if (char* real = ::realpath(path.c_str(), nullptr)) {
        target = real;
        std::free(real);
    }
    const size_t slash = target.rfind('/');
    // "a.ini" gives ".", "/a.ini" gives "/" and "/x/a.ini" gives "/x". The temporary file must lie
    // in the target's own folder because rename cannot cross file systems.
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : target.substr(0, slash);
    const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    std::string temp = folder + "/." + base + ".XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        return errno;
    int err = 0;
    // mkostemp creates the file with mode 0600, so the old mode is put back here. fsync comes
    // before the rename, so that the new name does not appear before its contents are on disk. EIO
    // stands in when a failed write left errno at zero.
    if (!WriteAll(fd, bytes) || ::fchmod(fd, ini.mode) != 0 || ::fsync(fd) != 0)
        err = errno ? errno : EIO;
    if (::close(fd) != 0 && !err)
        err = errno;
    if (!err && ::rename(temp.c_str(), target.c_str()) != 0)
        err = errno;
    // After a failure only the temporary file is removed; the old file has not been touched.
    if (err)
        ::unlink(temp.c_str());
    return err;
}

// The first section of that name: its header line, and the line after its last line.
bool FindSection(const IniText& ini, std::wstring_view section, size_t& header, size_t& end)
{
    // Later sections of the same name are not looked at. header and end are set only when the
    // result is true, and the section's own lines are those from header + 1 up to but not
    // including end.
    for (size_t i = 0; i < ini.lines.size(); ++i) {
        const Line l = Classify(ini.lines[i]);
        if (l.kind != Kind::Section || !SameName(l.name, section))
            continue;
        header = i;
        end = i + 1;
        while (end < ini.lines.size() && Classify(ini.lines[end]).kind != Kind::Section)
            ++end;
        return true;
    }
    return false;
}

bool FindValue(const IniText& ini, std::wstring_view section, std::wstring_view key, std::wstring& value)
{
    size_t header, end;
    if (!FindSection(ini, section, header, end))
        return false;
    for (size_t i = header + 1; i < end; ++i) {
        const Line l = Classify(ini.lines[i]);
        if (l.kind == Kind::Entry && SameName(l.name, key)) {
            // The first entry with the key wins. The quotes come off only here, so they stay in
            // the file and in whole-section listings.
            value = Unquote(l.value);
            return true;
        }
    }
    return false;
}

// Names each followed by a zero, each name once.
void AddName(std::vector<std::wstring_view>& seen, std::wstring_view name, std::wstring& list)
{
    // An empty name would put two zeros in a row, which a reader takes for the end of the list.
    if (name.empty())
        return;
    for (std::wstring_view s : seen)
        if (SameName(s, name))
            return;
    seen.push_back(name);
    list += name;
    list += L'\0';
}

// Sections Main and Fonts give "Main\0Fonts\0"; the final extra zero is added by Emit. The views
// in seen point into ini.lines, which does not change meanwhile.
std::wstring ListSections(const IniText& ini)
{
    std::wstring list;
    std::vector<std::wstring_view> seen;
    for (const std::wstring& text : ini.lines)
        if (const Line l = Classify(text); l.kind == Kind::Section)
            AddName(seen, l.name, list);
    return list;
}

std::wstring ListKeys(const IniText& ini, std::wstring_view section)
{
    std::wstring list;
    size_t header, end;
    if (!FindSection(ini, section, header, end))
        return list;
    std::vector<std::wstring_view> seen;
    for (size_t i = header + 1; i < end; ++i)
        if (const Line l = Classify(ini.lines[i]); l.kind == Kind::Entry)
            AddName(seen, l.name, list);
    return list;
}

struct Result {
    std::wstring text;
    bool list = false;
};

// A null section asks for the section names, a null key for the key names of the section, and
// otherwise one value is sought. A file that cannot be loaded leaves ini empty, so lists come out
// empty and values fall back to the default.
Result Lookup(const wchar_t* section, const wchar_t* key, const wchar_t* defaultValue, std::wstring_view file)
{
    Result r;
    IniText ini;
    const int err = Load(FsPath(file), ini);
    if (!section) {
        r.list = true;
        r.text = ListSections(ini);
    } else if (!key) {
        r.list = true;
        r.text = ListKeys(ini, section);
    } else if (!FindValue(ini, section, key, r.text)) {
        std::wstring_view d = defaultValue ? std::wstring_view(defaultValue) : std::wstring_view();
        // The default loses its trailing spaces, but not tabs.
        while (!d.empty() && d.back() == L' ')
            d.remove_suffix(1);
        r.text = d;
        SetLastError(ERROR_FILE_NOT_FOUND);
        return r;
    }
    SetLastError(err == 0 || r.list ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND);
    return r;
}

// Copies a value or a list into the caller's buffer of size characters.
template <class Str, class C>
DWORD Emit(const Str& s, bool list, C* buffer, DWORD size)
{
    // The last error set by the lookup stands unless the text is cut, when ERROR_MORE_DATA
    // replaces it; callers therefore run Emit last.
    if (!buffer || size == 0)
        return 0;
    if (!list) {
        // "hello" into a size of 4 becomes "hel" and returns 3.
        const size_t n = std::min<size_t>(s.size(), size - 1);
        std::copy(s.begin(), s.begin() + static_cast<std::ptrdiff_t>(n), buffer);
        buffer[n] = 0;
        if (n < s.size())
            SetLastError(ERROR_MORE_DATA);
        return static_cast<DWORD>(n);
    }
    // A list already ends each name with a zero, so only one more is needed. "A\0B\0" has 4
    // characters and fits a size of 5, returning 4.
    if (s.size() + 1 <= size) {
        std::copy(s.begin(), s.end(), buffer);
        buffer[s.size()] = 0;
        // An empty list has no name to supply the first of the two closing zeros.
        if (s.empty() && size >= 2)
            buffer[1] = 0;
        return static_cast<DWORD>(s.size());
    }
    SetLastError(ERROR_MORE_DATA);
    if (size < 2) {
        buffer[0] = 0;
        return 0;
    }
    // A list that is too long is cut and still ends in two zeros: "A\0B\0" into a size of 4 keeps
    // "A\0", adds two zeros and returns 2.
    std::copy(s.begin(), s.begin() + (size - 2), buffer);
    buffer[size - 2] = 0;
    buffer[size - 1] = 0;
    return size - 2;
}

// A line break in a name or value would start a new line in the file: text is cut there.
std::optional<std::wstring> OneLine(const wchar_t* s)
{
    if (!s)
        return std::nullopt;
    std::wstring_view v(s);
    return std::wstring(v.substr(0, v.find_first_of(L"\r\n")));
}

// The arguments choose the edit: no key deletes the section, a key without a value deletes the
// key, and both together set it. An empty string is not the same as an absent one: an empty value
// writes "key=".
BOOL Write(const std::optional<std::wstring>& section, const std::optional<std::wstring>& key,
           const std::optional<std::wstring>& value, std::wstring_view file)
{
    if (!section) {
        if (!key && !value)
            return TRUE; // flushes nothing: every write is already on disk
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::lock_guard guard(WriteMutex());
    const std::string path = FsPath(file);
    IniText ini;
    const int err = Load(path, ini);
    // A missing file is treated as an empty one to be created. Other load errors stop here, so
    // that a file that could not be read is never overwritten.
    if (err != 0 && err != ENOENT) {
        SetLastError(hvn::win::ErrnoToWin32(err));
        return FALSE;
    }
    bool changed = false;
    if (!key) {
        // Removes each section of that name, from its header to the line before the next header.
        // After an erase the index stays, because the next unread line has moved into its place.
        for (size_t i = 0; i < ini.lines.size();) {
            const Line l = Classify(ini.lines[i]);
            if (l.kind != Kind::Section || !SameName(l.name, *section)) {
                ++i;
                continue;
            }
            size_t end = i + 1;
            while (end < ini.lines.size() && Classify(ini.lines[end]).kind != Kind::Section)
                ++end;
            ini.lines.erase(ini.lines.begin() + static_cast<std::ptrdiff_t>(i),
                            ini.lines.begin() + static_cast<std::ptrdiff_t>(end));
            changed = true;
        }
    } else if (!value) {
        // Unlike setting, deleting covers repeated sections of the name and repeated keys in them,
        // so a later duplicate cannot take the removed entry's place.
        bool inSection = false;
        for (size_t i = 0; i < ini.lines.size();) {
            const Line l = Classify(ini.lines[i]);
            if (l.kind == Kind::Section)
                inSection = SameName(l.name, *section);
            if (inSection && l.kind == Kind::Entry && SameName(l.name, *key)) {
                ini.lines.erase(ini.lines.begin() + static_cast<std::ptrdiff_t>(i));
                changed = true;
            } else {
                ++i;
            }
        }
    } else {
        size_t header, end;
        if (!FindSection(ini, *section, header, end)) {
            ini.lines.push_back(L"[" + *section + L"]");
            ini.lines.push_back(*key + L"=" + *value);
            changed = true;
        } else {
            // A new key goes after the last line that is not blank, so the empty lines before the
            // next header stay there. With "[A]", "x=1", "" and "[B]" it is inserted at index 2,
            // right below "x=1"; in an empty section it goes directly under the header.
            size_t insertAt = header + 1;
            bool found = false;
            for (size_t i = header + 1; i < end && !found; ++i) {
                const Line l = Classify(ini.lines[i]);
                if (l.kind != Kind::Blank)
                    insertAt = i + 1;
                if (l.kind == Kind::Entry && SameName(l.name, *key)) {
                    // The key keeps the spelling it has in the file. The line is built before the
                    // assignment because l.name points into the text being replaced.
                    std::wstring line = std::wstring(l.name) + L"=" + *value;
                    changed = line != ini.lines[i];
                    ini.lines[i] = std::move(line);
                    found = true;
                }
            }
            if (!found) {
                ini.lines.insert(ini.lines.begin() + static_cast<std::ptrdiff_t>(insertAt), *key + L"=" + *value);
                changed = true;
            }
        }
    }
    // Setting an identical line or deleting something absent succeeds without rewriting the file.
    if (!changed)
        return TRUE;
    // The "ini" folder is made only when a bare file name is first written; for other paths the
    // folder must exist already.
    if (err == ENOENT && file.find_first_of(L"\\/") == std::wstring_view::npos)
        hvn::win::MakeFolders(hvn::win::UserConfigFolder() + "/ini");
    if (const int e = Store(path, ini); e != 0) {
        SetLastError(hvn::win::ErrnoToWin32(e));
        return FALSE;
    }
    return TRUE;
}

// Null stays distinct from an empty string, since a null section or key selects a different
// operation.
std::optional<std::wstring> FromAnsi(const char* s)
{
    if (!s)
        return std::nullopt;
    return hvn::win::AnsiToWide(s);
}

} // namespace

extern "C" {

DWORD GetPrivateProfileSectionW(LPCWSTR section, LPWSTR buffer, DWORD size, LPCWSTR fileName)
{
    if (!buffer || size == 0 || !section)
        return 0;
    IniText ini;
    const int err = Load(FsPath(FileArg(fileName)), ini);
    std::wstring list;
    size_t header, end;
    if (err == 0 && FindSection(ini, section, header, end))
        for (size_t i = header + 1; i < end; ++i)
            if (const Line l = Classify(ini.lines[i]); l.kind == Kind::Entry) {
                // Entries are passed on whole, with their quotes and any duplicates; comments and
                // blank lines are left out.
                list += Trim(ini.lines[i]);
                list += L'\0';
            }
    SetLastError(err == 0 ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND);
    return Emit(list, true, buffer, size);
}

DWORD GetPrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR defaultValue, LPWSTR buffer, DWORD size,
                               LPCWSTR fileName)
{
    if (!buffer || size == 0)
        return 0;
    const Result r = Lookup(section, key, defaultValue, FileArg(fileName));
    return Emit(r.text, r.list, buffer, size);
}

DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, DWORD size,
                               LPCSTR fileName)
{
    if (!buffer || size == 0)
        return 0;
    // These hold the converted strings, and Lookup receives only pointers into them, so they must
    // live until it returns.
    const auto s = FromAnsi(section);
    const auto k = FromAnsi(key);
    const auto d = FromAnsi(defaultValue);
    const auto f = FromAnsi(fileName);
    const Result r = Lookup(s ? s->c_str() : nullptr, k ? k->c_str() : nullptr, d ? d->c_str() : nullptr,
                            f ? std::wstring_view(*f) : FileArg(nullptr));
    // One byte per character in the ANSI code page, so the counts stay the same.
    return Emit(hvn::win::WideToAnsi(r.text), r.list, buffer, size);
}

UINT GetPrivateProfileIntW(LPCWSTR section, LPCWSTR key, INT defaultValue, LPCWSTR fileName)
{
    if (!section || !key)
        return static_cast<UINT>(defaultValue);
    // The empty default makes a missing key look like an empty value, and both return
    // defaultValue.
    const Result r = Lookup(section, key, L"", FileArg(fileName));
    std::wstring_view v = r.text;
    if (v.empty())
        return static_cast<UINT>(defaultValue);
    while (!v.empty() && (v.front() == L' ' || v.front() == L'\t'))
        v.remove_prefix(1);
    bool negative = false;
    if (!v.empty() && (v.front() == L'-' || v.front() == L'+')) {
        negative = v.front() == L'-';
        v.remove_prefix(1);
    }
    // Reading stops at the first character that is not a digit: "12ab" gives 12 and "abc" gives 0,
    // not the default. Unsigned arithmetic wraps on overflow, and "-5" gives 0u - 5, which is -5
    // again when converted to INT.
    UINT n = 0;
    for (wchar_t c : v) {
        if (c < L'0' || c > L'9')
            break;
        n = n * 10u + static_cast<UINT>(c - L'0');
    }
    return negative ? 0u - n : n;
}

BOOL WritePrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR value, LPCWSTR fileName)
{
    return Write(OneLine(section), OneLine(key), OneLine(value), FileArg(fileName));
}

BOOL WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName)
{
    const auto s = FromAnsi(section);
    const auto k = FromAnsi(key);
    const auto v = FromAnsi(value);
    const auto f = FromAnsi(fileName);
    // Conversion comes before the cut at a line break, and null passes through both steps, so
    // deletion works as in the wide call.
    return Write(OneLine(s ? s->c_str() : nullptr), OneLine(k ? k->c_str() : nullptr),
                 OneLine(v ? v->c_str() : nullptr), f ? std::wstring_view(*f) : FileArg(nullptr));
}

} // extern "C"
