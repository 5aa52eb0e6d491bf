/*
 * Holds a path as four optional parts (drive, directory, title, extension), takes them from text
 * and joins them again on request. SET turns slashes into backslashes and lets POSITION_PATH_PARTS
 * find where each part starts; the file operations join the parts and convert the result through
 * FsPath just before they call the system. The joined forms share one buffer inside the object, so
 * a returned pointer holds its text only until the next join. Const queries such as DOES_EXIST
 * write that buffer too, so threads must not use one object at the same time without a lock.
 */
#include "common/files/MFileName.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <filesystem>
#include <string_view>
#include <system_error>

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/files/MFile.h"
#include "platform/win/CodePage.h"
#include "platform/win/files/Paths.h"

namespace {

constexpr wchar_t kBackslash = L'\\';
// Marks a part that was not found; 0 cannot do so, as it is a valid start.
constexpr size_t kNone = static_cast<size_t>(-1);
// The last index of the join buffer, kept for the terminating zero.
constexpr size_t kMaxJoined = MFileName::PATH_BUFFER_SIZE - 1;

// The next number SET_TEMP_NAME tries when the caller leaves the start to it.
std::atomic<uint16_t> g_tempCounter{1};

inline bool IsSeparator(wchar_t c)
{
    return c == L'\\' || c == L'/';
}

inline wchar_t UpperAscii(wchar_t c)
{
    // Letters outside a to z are left alone, so a comparison without case still tells accented
    // capitals from small ones.
    return (c >= L'a' && c <= L'z') ? static_cast<wchar_t>(c - (L'a' - L'A')) : c;
}

inline bool IsAsciiAlnum(wchar_t c)
{
    return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9');
}

void NormaliseSeparators(std::wstring& s)
{
    std::replace(s.begin(), s.end(), L'/', kBackslash);
}

// Characters a title or extension cannot hold; they become spaces.
void BlankReserved(std::wstring& s)
{
    for (wchar_t& c : s)
        if (c == L'\\' || c == L'/' || c == L':' || c == L'<' || c == L'>' || c == L'|')
            c = L' ';
}

std::string FsPath(std::wstring_view path)
{
    return hvn::win::ToFsPath(path);
}

bool FsExists(const std::string& path)
{
    // stat follows links and can fail for other reasons than absence, so a broken link or a path
    // in a folder that may not be searched also counts as not existing.
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0;
}

bool FsIsDirectory(const std::string& path)
{
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// TEMP, else TMP. Environment strings are UTF-8 here (the ANSI code page of the
// original platform does not apply).
std::optional<std::wstring> TempFolderFromEnvironment()
{
    for (const char* name : {"TEMP", "TMP"}) {
        const char* value = std::getenv(name);
        // A variable that is set but empty is passed over like a missing one, so TMP still gets
        // its turn.
        if (value && *value)
            return hvn::win::Utf8ToWide(value);
    }
    return std::nullopt;
}

unsigned DecimalDigits(unsigned value)
{
    // Counts divisions until nothing is left: 407, 40, 4 gives 3. The value 0 gives 0.
    unsigned n = 0;
    for (; value; value /= 10)
        ++n;
    return n;
}

std::wstring PaddedNumber(unsigned value, unsigned width)
{
    std::wstring s = std::to_wstring(value);
    // Pads but never cuts: 7 with width 3 gives "007", 1234 with width 3 stays "1234".
    if (s.size() < width)
        s.insert(0, width - s.size(), L'0');
    return s;
}

bool CompareText(const wchar_t* a, const wchar_t* b, size_t n, bool caseSensitive)
{
    for (size_t i = 0; i < n; ++i) {
        if (caseSensitive ? a[i] != b[i] : UpperAscii(a[i]) != UpperAscii(b[i]))
            return false;
    }
    return true;
}

// Prefix match of a title or extension against a pattern ('*' ends with a match,
// '?' matches one character); only the common length is compared.
bool FilterMatch(const std::optional<std::wstring>& value, const wchar_t* pattern, const wchar_t* matchAll)
{
    // A missing or empty part passes only when there is no pattern or the pattern is exactly the
    // match-all text.
    if (!value || value->empty())
        return !pattern || std::wcscmp(pattern, matchAll) == 0;
    if (!pattern)
        return true;
    // Since the longer side's rest is ignored, ".tx" accepts ".txt" and ".text" accepts ".te". A
    // pattern must not be taken for an exact test.
    const size_t n = std::min(value->size(), std::wcslen(pattern));
    for (size_t i = 0; i < n; ++i) {
        const wchar_t p = pattern[i];
        if (p == L'*')
            return true;
        if (p != L'?' && UpperAscii(p) != UpperAscii((*value)[i]))
            return false;
    }
    return true;
}

bool IsPortableChar(wchar_t c)
{
    if (IsAsciiAlnum(c) || c == L' ')
        return true;
    switch (c) {
    case 0x21: case 0x23: case 0x24: case 0x25: case 0x26: case 0x27: case 0x28: case 0x29:
    case 0x2D: case 0x40: case 0x5E: case 0x5F: case 0x60: case 0x7B: case 0x7D: case 0x7E:
        return true;
    default:
        return false;
    }
}

bool IsWindowsReserved(wchar_t c)
{
    switch (c) {
    case 0x22: case 0x24: case 0x2A: case 0x2F: case 0x3A: case 0x3C: case 0x3E: case 0x3F:
    case 0x5C: case 0x7C:
        return true;
    default:
        return false;
    }
}

std::string ReadSelfExe()
{
    std::string buffer(256, '\0');
    for (;;) {
        const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0)
            return {};
        // readlink cuts a long path without an error and adds no terminator. A result that fills
        // the buffer may be cut, so it is read again with twice the room; only a shorter one is
        // known to be whole.
        if (static_cast<size_t>(n) < buffer.size()) {
            buffer.resize(static_cast<size_t>(n));
            return buffer;
        }
        if (buffer.size() >= 65536)
            return {};
        buffer.resize(buffer.size() * 2);
    }
}

} // namespace

// ---------------------------------------------------------------------------
// Parsing

bool POSITION_PATH_PARTS(const wchar_t* path, const wchar_t** drive, const wchar_t** dir, const wchar_t** file,
                         const wchar_t** ext, bool isDirectory)
{
    // Works out start indexes only; the ends follow from the next part's start. For
    // "C:\dir\name.ext" the starts are 0, 2, 7 and 11, which gives "C:", "\dir\", "name" and
    // ".ext". The outputs point into the caller's text and are not terminated at the end of their
    // part, so a caller has to work out the ends by the same rule, as SET does.
    size_t driveAt = kNone, dirAt = kNone, fileAt = kNone, extAt = kNone;
    size_t len = 0;
    bool ok = false;

    if (path && *path) {
        ok = true;
        len = std::wcslen(path);
        bool hasDot = false, hasSep = false, hasColon = false;
        for (size_t i = 0; i < len; ++i) {
            hasDot |= path[i] == L'.';
            hasSep |= IsSeparator(path[i]);
            hasColon |= path[i] == L':';
        }

        // A lone dot is the current directory, not an empty title with an extension.
        if (len == 1 && path[0] == L'.') {
            dirAt = 0;
        } else if (!isDirectory && !hasDot && !hasSep && !hasColon) {
            // A bare word such as "readme" is a title. With isDirectory set it takes the longer
            // way below and becomes a directory.
            fileAt = 0;
        } else {
            size_t dirStart = kNone;
            size_t limit = 0;
            if (!IsSeparator(path[0])) {
                if (const wchar_t* colon = std::wcschr(path, L':')) {
                    driveAt = 0;
                    // The directory starts right after the colon, so "C:name" has an empty
                    // directory, which is reported as absent, and the title "name".
                    dirStart = static_cast<size_t>(colon - path) + 1;
                } else {
                    dirStart = 0;
                }
                limit = dirStart;
            } else if (IsSeparator(path[1])) {
                // Network name: \\server\share...
                driveAt = 0;
                // The drive part runs to the separator after the server name:
                // "\\server\share\a.txt" gives drive "\\server" and directory "\share\".
                size_t i = 2;
                while (i < len && !IsSeparator(path[i]))
                    ++i;
                if (i < len) {
                    dirStart = i;
                    limit = i;
                } else {
                    // With no separator after the server there is no directory. The limit stays
                    // behind the two leading separators so that the backward scan cannot run into
                    // them.
                    limit = std::min<size_t>(2, len);
                }
            } else {
                dirStart = 0;
                limit = 0;
            }

            if (isDirectory) {
                // Everything after the drive belongs to the directory, dots included, so a folder
                // called "v1.2" is not split.
                dirAt = dirStart;
            } else {
                size_t titleStart = kNone;
                size_t stopAt = kNone;
                // Scans from the end and stops at the first dot, separator or colon. A separator
                // met first means there is no extension, so in "dir.x\name" the dot stays in the
                // directory. In "a.b.c" the last dot wins: title "a.b", extension ".c".
                for (size_t i = len; i > limit;) {
                    --i;
                    const wchar_t c = path[i];
                    if (c == L'.') {
                        // A path that ends in ".." has no extension: for "a\.." the title is "..",
                        // not "." with an extension.
                        if (!(i == len - 1 && i > 0 && path[i - 1] == L'.'))
                            extAt = i;
                        stopAt = i;
                        break;
                    }
                    if (IsSeparator(c)) {
                        titleStart = i + 1;
                        break;
                    }
                    if (c == L':') {
                        stopAt = i;
                        break;
                    }
                }
                if (titleStart == kNone) {
                    if (stopAt == kNone) {
                        titleStart = limit;
                    } else {
                        // The dot was met before the title's start was known, so the walk goes on
                        // to the left from it until a separator or colon, or down to the limit,
                        // where the title begins.
                        for (size_t j = stopAt;; --j) {
                            if (IsSeparator(path[j]) || path[j] == L':') {
                                titleStart = j + 1;
                                break;
                            }
                            if (j == limit) {
                                titleStart = limit;
                                break;
                            }
                        }
                    }
                }
                fileAt = titleStart;
                dirAt = dirStart;
            }
        }
    }

    // Each part runs to the start of the next one; empty parts count as absent.
    const size_t extEnd = len;
    const size_t fileEnd = extAt != kNone ? extAt : len;
    const size_t dirEnd = fileAt != kNone ? fileAt : fileEnd;
    const size_t driveEnd = dirAt != kNone ? dirAt : dirEnd;
    auto out = [path](const wchar_t** where, size_t at, size_t end) {
        // The test at < end drops empty parts: they come out as null, as do parts that were not
        // found.
        if (where)
            *where = (at != kNone && at < end) ? path + at : nullptr;
    };
    out(drive, driveAt, driveEnd);
    out(dir, dirAt, dirEnd);
    out(file, fileAt, fileEnd);
    out(ext, extAt, extEnd);
    return ok;
}

// ---------------------------------------------------------------------------
// Construction and assignment

MFileName::MFileName()
{
    _INIT();
}

MFileName::MFileName(const wchar_t* path, bool isDirectory)
{
    _INIT();
    SET(path, isDirectory);
}

MFileName::MFileName(const wchar_t* dir, const wchar_t* file, const wchar_t* ext, bool isDirectory)
{
    _INIT();
    std::wstring joined = dir ? dir : L"";
    // The separator and the dot below are added here, so ext is expected without its own dot:
    // "C:\a", "b" and "c" give "C:\a\b.c". If the joined text is too long, the object stays empty.
    if (joined.empty() || !IsSeparator(joined.back()))
        joined += kBackslash;
    joined += file ? file : L"";
    joined += L'.';
    joined += ext ? ext : L"";
    // A longer path would not fit the joined form; cutting it would name another file.
    if (joined.size() <= kMaxJoined - 1)
        SET(joined.c_str(), isDirectory);
}

MFileName::MFileName(const wchar_t* drive, const wchar_t* dir, const wchar_t* file, const wchar_t* ext)
{
    _INIT();
    SET_DRIVE_PART(drive);
    SET_DIR_PART(dir, MAX_DIR_LENGTH);
    SET_FILE_PART(file, MAX_PART_LENGTH);
    SET_EXT_PART(ext, MAX_PART_LENGTH);
}

MFileName::MFileName(const MFileName& other)
{
    // COPY leaves the join buffer untouched, so it has to be set up first.
    _INIT();
    COPY(other);
}

MFileName::~MFileName() = default;

MFileName& MFileName::operator=(const MFileName& other)
{
    if (this != &other)
        COPY(other);
    return *this;
}

MFileName& MFileName::operator=(const wchar_t* path)
{
    // Assigning the object's own joined text changes nothing. The parts stay as they are, even if
    // that text came from GET_FILE_EXT_PARTS and lacks the directory.
    if (path != m_path)
        SET(path, false);
    return *this;
}

void MFileName::COPY(const MFileName& other)
{
    if (this == &other)
        return;
    // The join buffer is not copied: pointers from earlier joins of this object keep showing the
    // old text until the next join.
    m_drive = other.m_drive;
    m_dir = other.m_dir;
    m_file = other.m_file;
    m_ext = other.m_ext;
    m_relativeMode = other.m_relativeMode;
}

void MFileName::FREE()
{
    // Relative mode and the join buffer survive, so a SET on a relative name keeps it relative.
    m_drive.reset();
    m_dir.reset();
    m_file.reset();
    m_ext.reset();
}

void MFileName::_INIT()
{
    m_drive.reset();
    m_dir.reset();
    m_file.reset();
    m_ext.reset();
    m_path[0] = 0;
    m_path[PATH_BUFFER_SIZE - 1] = 0;
    m_relativeMode = false;
}

// ---------------------------------------------------------------------------
// Parts

void MFileName::SET(const wchar_t* path, bool isDirectory)
{
    // Work on a copy: the text may be one of our own parts.
    std::wstring text = path ? path : L"";
    // The old parts go before the new text is examined, so an empty or null path leaves the name
    // empty, not unchanged.
    FREE();
    if (text.empty())
        return;
    NormaliseSeparators(text);
    const wchar_t* s = text.c_str();
    const wchar_t *drive = nullptr, *dir = nullptr, *file = nullptr, *ext = nullptr;
    if (!POSITION_PATH_PARTS(s, &drive, &dir, &file, &ext, isDirectory))
        return;
    const wchar_t* end = s + text.size();
    const wchar_t* extEnd = end;
    // The same end rule as in POSITION_PATH_PARTS: each part ends where the next one present
    // begins. Both places have to change together.
    const wchar_t* fileEnd = ext ? ext : extEnd;
    const wchar_t* dirEnd = file ? file : fileEnd;
    const wchar_t* driveEnd = dir ? dir : dirEnd;
    if (drive)
        m_drive.emplace(drive, driveEnd);
    if (dir)
        m_dir.emplace(dir, dirEnd);
    if (file)
        m_file.emplace(file, fileEnd);
    if (ext)
        m_ext.emplace(ext, extEnd);
}

void MFileName::SET_DRIVE_PART(const wchar_t* drive)
{
    if (!drive) {
        m_drive.reset();
        return;
    }
    std::wstring s(drive);
    NormaliseSeparators(s);
    m_drive = std::move(s);
}

void MFileName::SET_DIR_PART(const wchar_t* dir, unsigned int /*maxLength*/)
{
    if (!dir) {
        m_dir.reset();
        return;
    }
    // The whole directory is kept; the length argument has no effect.
    std::wstring s(dir);
    NormaliseSeparators(s);
    m_dir = std::move(s);
}

void MFileName::SET_FILE_PART(const wchar_t* file, unsigned int maxLength)
{
    if (!file) {
        m_file.reset();
        return;
    }
    // Reads at most maxLength characters, so longer text is cut. Separators and colons turn into
    // spaces, so a title cannot bring in another directory or drive.
    std::wstring s(file, ::wcsnlen(file, maxLength));
    BlankReserved(s);
    m_file = std::move(s);
}

void MFileName::SET_EXT_PART(const wchar_t* ext, unsigned int maxLength)
{
    if (!ext) {
        m_ext.reset();
        return;
    }
    std::wstring s;
    // The extension is stored with its dot, whether or not the caller gave one. The length limit
    // counts a dot that was given, but not one added here.
    if (ext[0] == L'.') {
        s.assign(ext, ::wcsnlen(ext, maxLength));
    } else {
        s = L".";
        s.append(ext, ::wcsnlen(ext, maxLength));
    }
    BlankReserved(s);
    m_ext = std::move(s);
}

void MFileName::SET_FILE_EXT_PARTS(const wchar_t* text, unsigned int maxFile, unsigned int maxExt)
{
    if (!text) {
        m_file.reset();
        m_ext.reset();
        return;
    }
    const std::wstring copy(text);
    // Splits at the last dot: "a.b.txt" gives title "a.b" and extension ".txt". Without a dot only
    // the title is replaced and an extension already held stays.
    const size_t dot = copy.rfind(L'.');
    if (dot == std::wstring::npos) {
        SET_FILE_PART(copy.c_str(), maxFile);
        return;
    }
    SET_FILE_PART(copy.substr(0, dot).c_str(), maxFile);
    SET_EXT_PART(copy.c_str() + dot, maxExt);
}

void MFileName::SET_RELATIVE_PATH_MODE(bool on)
{
    m_relativeMode = on;
}

const wchar_t* MFileName::GET_DRIVE_PART() const
{
    return _Text(m_drive);
}

const wchar_t* MFileName::GET_DIR_PART() const
{
    return _Text(m_dir);
}

const wchar_t* MFileName::GET_FILE_PART() const
{
    return _Text(m_file);
}

const wchar_t* MFileName::GET_EXT_PART() const
{
    return _Text(m_ext);
}

bool MFileName::IS_EMPTY() const
{
    return !m_drive && !m_dir && !m_file && !m_ext;
}

// ---------------------------------------------------------------------------
// Joined forms

size_t MFileName::_Put(size_t pos, const wchar_t* text) const
{
    // Text that does not fit is cut at kMaxJoined. The position is at most that index, so the
    // terminator still lands inside the buffer.
    while (*text && pos < kMaxJoined)
        m_path[pos++] = *text++;
    m_path[pos] = 0;
    return pos;
}

size_t MFileName::_Put(size_t pos, wchar_t c) const
{
    if (pos < kMaxJoined)
        m_path[pos++] = c;
    m_path[pos] = 0;
    return pos;
}

size_t MFileName::_JoinDriveDir(size_t pos) const
{
    m_path[pos] = 0;
    if (_Held(m_drive))
        pos = _Put(pos, m_drive->c_str());
    if (_Held(m_dir)) {
        // Outside relative mode a directory is written from the root: "dir" comes out as "\dir".
        // Relative mode leaves it as stored.
        if (!m_relativeMode && m_dir->front() != kBackslash)
            pos = _Put(pos, kBackslash);
        pos = _Put(pos, m_dir->c_str());
        // The separator is added only when a title follows; otherwise the directory keeps the
        // ending it was given.
        if (_Held(m_file) && m_dir->back() != kBackslash)
            pos = _Put(pos, kBackslash);
    }
    return pos;
}

size_t MFileName::_JoinFileExt(size_t pos) const
{
    m_path[pos] = 0;
    if (_Held(m_file))
        pos = _Put(pos, m_file->c_str());
    if (_Held(m_ext)) {
        if (m_ext->front() != L'.')
            pos = _Put(pos, L'.');
        pos = _Put(pos, m_ext->c_str());
    }
    return pos;
}

const wchar_t* MFileName::GET() const
{
    // The inner join runs first and hands on the position where the title begins.
    _JoinFileExt(_JoinDriveDir(0));
    return m_path;
}

const wchar_t* MFileName::GET_DRIVE_DIR_PARTS(bool withSeparator) const
{
    size_t pos = _JoinDriveDir(0);
    if (!withSeparator) {
        // One trailing backslash is taken off, so the root "\" becomes an empty text. REMOVE_SHELL
        // and RENAME_SHELL refuse that empty path.
        if (pos > 0 && m_path[pos - 1] == kBackslash)
            m_path[--pos] = 0;
    } else if (pos > 0 && m_path[pos - 1] != kBackslash) {
        _Put(pos, kBackslash);
    }
    return m_path;
}

const wchar_t* MFileName::GET_FILE_EXT_PARTS() const
{
    _JoinFileExt(0);
    return m_path;
}

wchar_t* MFileName::RESERVE()
{
    // Gives out the join buffer for a caller to fill with up to PATH_BUFFER_SIZE characters.
    // RELEASE must follow before any other call that joins, or the text is overwritten.
    return m_path;
}

void MFileName::RELEASE(bool isDirectory)
{
    // Ends the text even if the caller filled the buffer to the last character; SET then splits it
    // into parts.
    m_path[PATH_BUFFER_SIZE - 1] = 0;
    SET(m_path, isDirectory);
}

// ---------------------------------------------------------------------------
// Comparison and filters

bool MFileName::_COMPARE_PARTS(const wchar_t* a, const wchar_t* b, unsigned short flags)
{
    // Two absent parts are equal, but an absent part differs from one that is present and empty.
    if (!a || !b)
        return a == b;
    const size_t la = std::wcslen(a);
    return la == std::wcslen(b) && CompareText(a, b, la, (flags & COMPARE_CASE_SENSITIVE) != 0);
}

bool MFileName::_COMPARE_DIR_PARTS(const wchar_t* a, const wchar_t* b, unsigned short flags)
{
    if (!a || !b)
        return a == b;
    size_t la = std::wcslen(a);
    size_t lb = std::wcslen(b);
    // "\dir" and "\dir\" name the same directory.
    if (la == lb + 1 && a[la - 1] == kBackslash)
        --la;
    else if (lb == la + 1 && b[lb - 1] == kBackslash)
        --lb;
    return la == lb && CompareText(a, b, la, (flags & COMPARE_CASE_SENSITIVE) != 0);
}

bool MFileName::COMPARE(const MFileName& other, unsigned short flags) const
{
    // Flags that name no part mean all of them, so COMPARE_CASE_SENSITIVE alone compares the whole
    // name with case.
    if ((flags & COMPARE_ALL) == 0)
        flags |= COMPARE_ALL;
    auto raw = [](const Part& p) { return p ? p->c_str() : nullptr; };
    if ((flags & COMPARE_DRIVE) && !_COMPARE_PARTS(raw(m_drive), raw(other.m_drive), flags))
        return false;
    if ((flags & COMPARE_DIR) && !_COMPARE_DIR_PARTS(raw(m_dir), raw(other.m_dir), flags))
        return false;
    if ((flags & COMPARE_FILE) && !_COMPARE_PARTS(raw(m_file), raw(other.m_file), flags))
        return false;
    if ((flags & COMPARE_EXT) && !_COMPARE_PARTS(raw(m_ext), raw(other.m_ext), flags))
        return false;
    return true;
}

bool MFileName::operator==(const MFileName& other) const
{
    return COMPARE(other, COMPARE_ALL);
}

bool MFileName::operator!=(const MFileName& other) const
{
    return !COMPARE(other, COMPARE_ALL);
}

bool MFileName::FILTER_EXT(const wchar_t* pattern) const
{
    // The held extension includes its dot, so the pattern needs one too: ".txt" matches, "txt"
    // does not.
    return FilterMatch(m_ext, pattern, L".*");
}

bool MFileName::FILTER_FILE(const wchar_t* pattern) const
{
    return FilterMatch(m_file, pattern, L"*");
}

bool MFileName::FILTER(const wchar_t* filePattern, const wchar_t* extPattern) const
{
    return FILTER_EXT(extPattern) && FILTER_FILE(filePattern);
}

bool MFileName::IsSafe(FILE_GENERATION_FLAGS mode) const
{
    if (!_Held(m_file))
        return false;
    const std::wstring& t = *m_file;
    switch (mode) {
    case FILE_GEN_DOS:
    case FILE_GEN_DOS_ALT: {
        size_t n = 0;
        while (n < t.size() && IsAsciiAlnum(t[n]))
            ++n;
        // Only the leading letters and digits are counted, and they must reach the end or a dot:
        // "readme" and "readme.old" pass, "my file" fails at the space.
        return n <= 8 && (n == t.size() || t[n] == L'.');
    }
    case FILE_GEN_PORTABLE:
        return t.size() <= 256 && std::all_of(t.begin(), t.end(), IsPortableChar);
    case FILE_GEN_SHORT:
        return t.size() <= 8;
    case FILE_GEN_WINDOWS:
        return t.size() <= 256 && std::none_of(t.begin(), t.end(), IsWindowsReserved);
    default:
        return true;
    }
}

void MFileName::MAKE_SAFE(unsigned short mode)
{
    if (!_Held(m_file))
        return;
    std::wstring& t = *m_file;
    switch (mode) {
    case FILE_GEN_DOS:
    case FILE_GEN_DOS_ALT:
        // Eight characters are kept as they are; anything longer is cut to seven, so "documents"
        // becomes "documen". The other modes that cut also stop one below their limit.
        if (t.size() > 8)
            t.resize(7);
        for (size_t i = 0; i < t.size(); ++i) {
            // Whatever follows the first dot in the title is dropped; the extension part is not
            // touched.
            if (t[i] == L'.') {
                t.resize(i);
                break;
            }
            if (!IsAsciiAlnum(t[i]))
                t[i] = L'_';
        }
        break;
    case FILE_GEN_PORTABLE:
        if (t.size() > 256)
            t.resize(255);
        for (wchar_t& c : t)
            if (!IsPortableChar(c))
                c = L'_';
        break;
    case FILE_GEN_SHORT:
        if (t.size() >= 9)
            t.resize(7);
        break;
    case FILE_GEN_WINDOWS:
        if (t.size() > 256)
            t.resize(255);
        for (wchar_t& c : t)
            if (IsWindowsReserved(c))
                c = L'_';
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------
// Building names

MFileName& MFileName::APPEND(const MFileName& other)
{
    // The parts are replaced one by one while the other name is still being read, so appending a
    // name to itself works from a copy.
    if (this == &other) {
        const MFileName copy(other);
        return APPEND(copy);
    }
    if (_Held(other.m_drive))
        SET_DRIVE_PART(other.m_drive->c_str());
    if (_Held(other.m_file))
        SET_FILE_PART(other.m_file->c_str(), MAX_PART_LENGTH);
    if (_Held(other.m_ext))
        SET_EXT_PART(other.m_ext->c_str(), MAX_PART_LENGTH);
    if (!_Held(other.m_dir))
        return *this;

    const std::wstring& o = *other.m_dir;
    // A directory that starts at the root replaces the held one. Only one without a leading
    // backslash is resolved against it.
    if (o.front() == kBackslash || !_Held(m_dir)) {
        m_dir = o;
        return *this;
    }

    std::wstring built = *m_dir;
    if (built.back() != kBackslash)
        built += kBackslash;
    // Steps are whole levels: "..", "." and a final "." are taken as steps only
    // when they make up a whole level, so names such as "a..b" or "v1." are copied.
    const size_t n = o.size();
    size_t i = 0;
    // For "\a\b\" and "..\c" the first step cuts back to "\a\" and the rest is copied, giving
    // "\a\c".
    while (i < n) {
        const bool levelStart = i == 0 || o[i - 1] == kBackslash;
        if (levelStart && o[i] == L'.') {
            if (i + 1 < n && o[i + 1] == L'.' && (i + 2 == n || o[i + 2] == kBackslash)) {
                // Up one level; with nothing left to remove the rest is dropped.
                if (built.size() <= 1 || built.back() != kBackslash)
                    break;
                // The search starts before the closing backslash, so it finds the one that ends
                // the parent level; that one is kept. In "\a\b\" it is at index 2, and 3
                // characters remain.
                const size_t prev = built.rfind(kBackslash, built.size() - 2);
                built.resize(prev == std::wstring::npos ? 0 : prev + 1);
                // Skips the separator after the two dots too, when there is one, so the next
                // character starts a level.
                i += (i + 2 < n) ? 3 : 2;
                continue;
            }
            if (i + 1 == n) {
                ++i;
                continue;
            }
            if (o[i + 1] == kBackslash) {
                i += 2;
                continue;
            }
        }
        if (!built.empty() && built.back() != kBackslash && levelStart)
            built += kBackslash;
        built += o[i++];
    }
    if (built.empty())
        m_dir.reset();
    else
        m_dir = std::move(built);
    return *this;
}

MFileName MFileName::RELATIVE_PATH_TO(const MFileName& target) const
{
    // Without a shared drive there is no relative way, and the target comes back whole. The drives
    // must match in case as well.
    if (!_Held(m_drive) || !_Held(target.m_drive) || *m_drive != *target.m_drive)
        return target;

    // Whole levels are compared: "\ab\" and "\abc\" differ in their first level.
    std::wstring from = _Text(m_dir);
    std::wstring to = _Text(target.m_dir);
    if (!from.empty() && from.back() != kBackslash)
        from += kBackslash;
    if (!to.empty() && to.back() != kBackslash)
        to += kBackslash;
    // Ends just after the last backslash up to which both agree. From "\a\b\" to "\a\c\" that is
    // 3: one level is left on the near side, giving "..\", then "c\" is added.
    size_t common = 0;
    for (size_t i = 0; i < from.size() && i < to.size() && from[i] == to[i]; ++i)
        if (from[i] == kBackslash)
            common = i + 1;

    std::wstring dir;
    for (size_t i = common; i < from.size(); ++i)
        if (from[i] == kBackslash)
            dir += L"..\\";
    dir.append(to, common, std::wstring::npos);

    // The result has no drive and, as a rule, a directory without a leading backslash. Relative
    // mode is off in it; SET_RELATIVE_PATH_MODE(true) keeps GET from putting a backslash in front.
    MFileName result;
    if (!dir.empty())
        result.m_dir = std::move(dir);
    result.m_file = target.m_file;
    result.m_ext = target.m_ext;
    return result;
}

unsigned short MFileName::SET_TEMP_NAME(const wchar_t* dir, const wchar_t* prefix, const wchar_t* ext,
                                        unsigned short start, int digits)
{
    // The start value 0xFFFF asks for the process-wide counter, which is written back at the end
    // so that later calls go on from there.
    const bool shared = start == 0xFFFF;
    uint16_t counter = shared ? g_tempCounter.load() : start;

    std::wstring folder;
    if (dir && *dir)
        folder = dir;
    else if (auto env = TempFolderFromEnvironment())
        folder = std::move(*env);
    else
        folder = L"/tmp";
    // Parsed as a directory, so a dot in the folder's name does not turn its end into an
    // extension.
    const MFileName where(folder.c_str(), true);
    SET_DRIVE_PART(where.m_drive ? where.m_drive->c_str() : nullptr);
    SET_DIR_PART(_Held(where.m_dir) ? where.m_dir->c_str() : L"\\", MAX_DIR_LENGTH);
    const wchar_t* extension = ext ? ext : L".tmp";
    SET_EXT_PART(extension, MAX_PART_LENGTH);

    // Characters left for prefix and number out of 255. With dir "/tmp" and ".tmp" this is 255 - 4
    // - 4 = 247, so a two-digit number leaves 245 for the prefix.
    const long room = 255 - static_cast<long>(std::wcslen(extension)) -
                      static_cast<long>(dir ? std::wcslen(dir) : 0);
    const size_t prefixLength = prefix ? std::wcslen(prefix) : 0;

    // Every 16-bit number is tried once at most; when all are taken the name is
    // left without a title so that it names no file.
    bool found = false;
    std::wstring title;
    for (unsigned attempt = 0; attempt <= 0xFFFF && !found; ++attempt) {
        if (prefix) {
            const long d = digits > 0 ? digits : static_cast<long>(DecimalDigits(counter));
            // Held at 0 or more, because a negative value would turn into a huge length in the
            // cast below.
            const long keep = std::max(0L, room - d);
            title.assign(prefix, std::min(prefixLength, static_cast<size_t>(keep)));
            title += PaddedNumber(counter, (digits >= 1 && digits <= 127) ? static_cast<unsigned>(digits) : 0u);
        } else {
            title = L"~hvn" + std::to_wstring(counter);
        }
        // Moves on before the test, so the value returned is the number after the one in the name.
        // At 65535 it wraps to 0, which lets the loop reach the numbers below the start.
        ++counter;
        SET_FILE_PART(title.c_str(), static_cast<unsigned>(title.size()));
        // The name is only found to be free; no file is created to hold it.
        found = !DOES_EXIST();
    }
    if (!found)
        m_file.reset();
    if (shared)
        g_tempCounter.store(counter);
    return counter;
}

bool MFileName::ADD_UNIQUE_INDEX(unsigned char width)
{
    // Trials run on a copy, so this name is unchanged if all 999 numbers are taken.
    MFileName probe(*this);
    const std::wstring base = _Text(m_file);
    for (unsigned index = 1; index <= 999; ++index) {
        // The number goes between title and extension: "a.txt" with width 3 is tried as
        // "a001.txt", then "a002.txt".
        const std::wstring title = base + PaddedNumber(index, width);
        probe.SET_FILE_PART(title.c_str(), static_cast<unsigned>(title.size()));
        if (!probe.DOES_EXIST()) {
            SET(probe.GET(), false);
            return true;
        }
    }
    return false;
}

bool MFileName::FILL_WITH_MODULE_PATH()
{
    const std::string exe = ReadSelfExe();
    if (exe.empty())
        return false;
    SET(hvn::win::Utf8ToWide(exe).c_str(), false);
    return true;
}

bool MFileName::FILL_WITH_WORKING_PATH()
{
    std::error_code ec;
    const std::filesystem::path cwd = std::filesystem::current_path(ec);
    if (ec || cwd.empty())
        return false;
    SET(hvn::win::Utf8ToWide(cwd.string()).c_str(), true);
    return true;
}

bool MFileName::FILL_WITH_TEMPORARY_PATH()
{
    // Unlike SET_TEMP_NAME this does not fall back on "/tmp": with neither variable set it fails
    // and keeps the name.
    const auto folder = TempFolderFromEnvironment();
    if (!folder)
        return false;
    SET(folder->c_str(), true);
    return true;
}

bool MFileName::ModuleFileName(HINSTANCE module)
{
    if (!module)
        return FILL_WITH_MODULE_PATH();
    // A module is named by an address inside it (its base, as a Windows module
    // handle is). The program itself is reported under the name it was started
    // by, which need not be absolute: take its real path instead.
    Dl_info info{};
    if (::dladdr(reinterpret_cast<const void*>(module), &info) == 0 || !info.dli_fname)
        return false;
    if (info.dli_fname[0] != '/')
        return FILL_WITH_MODULE_PATH();
    SET(hvn::win::Utf8ToWide(info.dli_fname).c_str(), false);
    return true;
}

// ---------------------------------------------------------------------------
// File-system operations

std::wstring MFileName::_ShellPath() const
{
    // A name with an extension but no title (".profile") still names a file.
    if (_Held(m_file) || _Held(m_ext))
        return GET();
    // Without the closing separator, a link to a folder is treated as the link itself and not as
    // the folder behind it.
    return GET_DRIVE_DIR_PARTS(false);
}

bool MFileName::DOES_EXIST() const
{
    return FsExists(FsPath(GET()));
}

bool MFileName::IS_WRITABLE() const
{
    const std::string path = FsPath(GET());
    // A file that does not exist yet counts as writable; its folder is not checked.
    if (!FsExists(path))
        return true;
    return ::access(path.c_str(), W_OK) == 0;
}

bool MFileName::IS_UPDATABLE() const
{
    MFile file;
    // This is a real open for update, so asking about a missing file creates it.
    const bool ok = file.OPEN_UPDATE(*this);
    file.CLOSE();
    return ok;
}

bool MFileName::REMOVE() const
{
    if (_Held(m_file) || _Held(m_ext)) {
        const std::string path = FsPath(GET());
        return !path.empty() && ::unlink(path.c_str()) == 0;
    }
    const std::string path = FsPath(GET_DRIVE_DIR_PARTS(false));
    // rmdir removes empty folders only, so this call does not delete a folder's contents as
    // REMOVE_SHELL does.
    return !path.empty() && ::rmdir(path.c_str()) == 0;
}

bool MFileName::REMOVE_SHELL(bool /*interactive*/) const
{
    // No recycle bin here: the file or the whole folder is removed for good.
    const std::string path = FsPath(_ShellPath());
    // Refuses an empty path and the root, as the call below deletes everything underneath.
    if (path.empty() || path == "/")
        return false;
    std::error_code ec;
    const std::filesystem::path p(path);
    // Looks at the link itself, so a broken link counts as present and can be removed.
    if (!std::filesystem::exists(std::filesystem::symlink_status(p, ec)))
        return false;
    std::filesystem::remove_all(p, ec);
    return !ec;
}

bool MFileName::RENAME_SHELL(MFileName& target, bool /*interactive*/) const
{
    const std::string from = FsPath(_ShellPath());
    const std::string to = FsPath(target._ShellPath());
    if (from.empty() || to.empty() || from == "/")
        return false;
    namespace fs = std::filesystem;
    std::error_code ec;
    // An existing target is not replaced.
    if (!fs::exists(fs::symlink_status(from, ec)) || fs::exists(fs::symlink_status(to, ec)))
        return false;
    fs::rename(from, to, ec);
    if (!ec)
        return true;
    // A rename cannot cross file systems. Just that error leads to the copy below; any other one
    // leaves both names as they were.
    if (ec != std::errc::cross_device_link)
        return false;
    ec.clear();
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
    if (ec) {
        std::error_code ignored;
        // A partial copy is taken away again, so a failed move leaves the source whole and no
        // target.
        fs::remove_all(to, ignored);
        return false;
    }
    // The source goes only after the copy is complete. If this removal fails, the result is false
    // although the target exists.
    fs::remove_all(from, ec);
    return !ec;
}

bool MFileName::CREATE_DIRECTORY() const
{
    // Copied out of the join buffer and closed with a separator, so the loop also reaches the last
    // level.
    const std::wstring folder = GET_DRIVE_DIR_PARTS(true);
    // Starts at 1 to skip the root: "\a\b\" makes "\a", then "\a\b". A level that already exists
    // makes its mkdir fail, which must not stop the deeper ones.
    for (size_t i = 1; i < folder.size(); ++i)
        if (folder[i] == kBackslash)
            ::mkdir(FsPath(std::wstring_view(folder).substr(0, i)).c_str(), 0777);
    return true;
}

__int64 MFileName::FILE_SIZE() const
{
    if (!_Held(m_file) && !_Held(m_ext))
        return -1;
    // A folder is no file, though the C runtime here would open it for reading.
    if (FsIsDirectory(FsPath(GET())))
        return -1;
    MFile file;
    // The length is the position reached by seeking to the end.
    if (!file.OPEN_READ(*this) || !file.SEEK(0, 2))
        return -1;
    return file.TELL();
}

bool MFileName::COPY_FILE(const MFileName& source) const
{
    // Copying a file onto itself would truncate it: that is done at once. Letter
    // case matters to this file system, so names differing in case only are two
    // files unless they are the same file on disk.
    if (COMPARE(source, COMPARE_ALL | COMPARE_CASE_SENSITIVE))
        return true;
    const std::string from = FsPath(source.GET());
    const std::string to = FsPath(GET());
    struct stat a {}, b {};
    // Device and inode together identify a file, so links to the source are caught even under a
    // different name.
    if (::stat(from.c_str(), &a) == 0 && ::stat(to.c_str(), &b) == 0 && a.st_dev == b.st_dev &&
        a.st_ino == b.st_ino)
        return true;
    if (FsIsDirectory(from))
        return false;

    MFile in;
    MFile out;
    // The source is opened first: if it cannot be read, the target has not been truncated yet.
    if (!in.OPEN_READ(source))
        return false;
    if (!out.OPEN_WRITE(*this)) {
        in.CLOSE();
        return false;
    }
    bool ok = out.COPY(in);
    in.CLOSE();
    out.CLOSE();
    // The last block reaches the disk only at close.
    if (out.GET_RESULT() != 0)
        ok = false;
    return ok;
}
