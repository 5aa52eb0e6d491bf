/*
 * Bridges Windows-style paths and registry keys to POSIX file calls. Wide paths pass through Fs
 * just before a system call, while results handed back to callers stay in wide form. Temporary
 * files and folders share one scheme: a name built from a tick-count counter is created in the
 * same step that tests it, and only a name already taken leads to another try. Registration writes
 * the machine and the user tree through the same few helpers, which read the present value first
 * where an unchanged or foreign entry must stay. Failures come back as false or an empty string,
 * except in ListFiles and CreateUniqueTempFolder, which throw.
 */
#include "model/operations/ApplicationFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "base/text/StringMaps.h"
#include "model/operations/Base64.h"
#include "model/operations/CorvanException.h"
#include "model/scene/parts/Part.h"
#include "platform/mfc/CDialog.h"
#include "platform/win/window/Prompter.h"
#include "model/scene/parts/UniquePart.h"
#include "platform/win/system/Clock.h"
#include "platform/win/CodePage.h"
#include "platform/win/system/Environment.h"
#include "platform/win/Errors.h"
#include "platform/win/Format.h"
#include "platform/win/files/Paths.h"

namespace {

constexpr size_t kMaxPath = 260;
// What no Windows file name may hold.
constexpr std::wstring_view kReservedCharacters = L"\\/:*?\"<>|";

// Folds A to Z only, independent of the locale; other letters pass unchanged, which is enough for
// comparing device names.
wchar_t Lower(wchar_t c)
{
    return c >= L'A' && c <= L'Z' ? wchar_t(c + 32) : c;
}

std::string Fs(const std::wstring& path)
{
    return hvn::win::ToFsPath(std::wstring_view(path));
}

// An empty HOME counts as unset and falls through to the user database. An empty result means that
// no home is known, so callers test for it before comparing.
std::string HomeFolder()
{
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir)
        return pw->pw_dir;
    return {};
}

// The same folder, whatever trailing separators or dots spell it.
bool SameFolder(const std::string& a, const std::string& b)
{
    std::error_code ea, eb;
    // Compares the file system entries, not the spelling, and follows links. The error code
    // overload keeps a missing path from throwing; it just counts as not the same folder.
    return std::filesystem::equivalent(a, b, ea) && !ea && !eb;
}

// Prefix for the user and machine roots only; HKEY_CLASSES_ROOT already starts at this level.
const wchar_t* kClasses = L"SOFTWARE\\Classes";

bool IsUserOrMachine(HKEY root)
{
    return root == HKEY_CURRENT_USER || root == HKEY_LOCAL_MACHINE;
}

bool ReadDefault(HKEY root, const std::wstring& fullPath, std::wstring& value)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, fullPath.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    // One element more than the size announced to the registry, and zero filled, so the text stays
    // terminated even when the stored value has no terminator of its own.
    std::vector<wchar_t> buffer(2049, 0);
    // The registry counts two bytes per character, whatever wchar_t holds here.
    DWORD type = 0, bytes = DWORD(2048 * 2);
    const LONG r = RegQueryValueExW(key, L"", nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &bytes);
    RegCloseKey(key);
    // An expandable string is accepted too, but its text is returned as stored, with no variables
    // expanded.
    if (r != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ))
        return false;
    value.assign(buffer.data());
    return true;
}

LONG WriteDefault(HKEY key, const std::wstring& value)
{
    // The size includes the terminator at two bytes per character, matching ReadDefault: "abc" is
    // written as 8 bytes.
    return RegSetValueExW(key, L"", 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                          DWORD((value.size() + 1) * 2));
}

} // namespace

// ---- names ----

void MakeValidFileName(std::wstring& name)
{
    for (wchar_t& c : name)
        if (kReservedCharacters.find(c) != std::wstring_view::npos)
            c = L' ';
    if (name.empty()) {
        name = L"_";
        return;
    }
    std::wstring lower;
    for (wchar_t c : name)
        lower.push_back(Lower(c));
    // Only the comparison uses the lower-case copy; the name keeps its own letters, so "Con"
    // becomes "Con_" and "LPT1" becomes "LPT1_". "com0" is left alone.
    if (lower.size() == 3 && (lower == L"con" || lower == L"prn" || lower == L"aux" || lower == L"nul"))
        name += L"_";
    else if (lower.size() == 4 && (lower.compare(0, 3, L"com") == 0 || lower.compare(0, 3, L"lpt") == 0) &&
             lower[3] >= L'1' && lower[3] <= L'9')
        name += L"_";
}

void SetPartFileInfoFromPath(CorvanCore::Part* part, const std::wstring& path)
{
    CorvanCore::OriginalFileInfo* info = part ? part->GetOriginalFileInfo() : nullptr;
    if (!info)
        return;
    const MFileName file(path.c_str());
    info->folder = std::wstring(file.GET_DRIVE_PART()) + file.GET_DIR_PART();
    std::wstring extension = file.GET_EXT_PART();
    // The record keeps the extension with its dot; GetPartFileName takes the dot off again before
    // it builds the MFileName. Change both together.
    if (!extension.empty() && extension.front() != L'.')
        extension.insert(extension.begin(), L'.');
    info->extension = extension;
    const std::wstring base = file.GET_FILE_PART();
    if (part->GetName() != base)
        part->SetName(base);
}

MFileName GetPartFileName(CorvanCore::Part* part)
{
    CorvanCore::OriginalFileInfo* info = part ? part->GetOriginalFileInfo() : nullptr;
    if (!info)
        return MFileName();
    std::wstring extension = info->extension;
    if (!extension.empty() && extension.front() == L'.')
        extension.erase(extension.begin());
    // Name and extension are cut to the longest piece an MFileName takes; the part itself keeps
    // its full name.
    const std::wstring name = part->GetName().substr(0, MFileName::MAX_PART_LENGTH);
    return MFileName(info->folder.c_str(), name.c_str(), extension.substr(0, MFileName::MAX_PART_LENGTH).c_str());
}

std::wstring AppendPath(const std::wstring& base, const std::wstring& more)
{
    std::wstring out = base;
    std::wstring tail = more;
    // Leading separators of the tail go, so "C:\a\" and "\b" give "C:\a\b" rather than a doubled
    // backslash. With an empty base the result is therefore relative: "\b" becomes "b".
    while (!tail.empty() && (tail.front() == L'\\' || tail.front() == L'/'))
        tail.erase(tail.begin());
    if (!out.empty() && out.back() != L'\\' && out.back() != L'/' && !tail.empty())
        out += L'\\';
    out += tail;
    // At most 259 characters pass, which leaves room for a terminator within 260. Callers must
    // test for the empty string, as the creation loops below do.
    return out.size() < kMaxPath ? out : std::wstring();
}

bool ValidateComponentName(const std::wstring& name, const std::wstring& previousName)
{
    // This comes first, so a component that already carries an empty or otherwise refused name can
    // be confirmed without a message.
    if (name == previousName)
        return true;
    if (name.empty()) {
        AfxMessageBox(37464, MB_OK | MB_ICONERROR);
        return false;
    }
    for (wchar_t c : name) {
        if (c < 32 || kReservedCharacters.find(c) != std::wstring_view::npos) {
            AfxMessageBox(FormatSystemErrorMessage(ERROR_INVALID_NAME).c_str(), MB_OK | MB_ICONERROR);
            return false;
        }
    }
    return true;
}

// ---- folders and files ----

bool DeleteFolder(const std::wstring& path)
{
    std::string fs = Fs(path);
    // With a trailing slash lstat would follow a link to its target. Trimmed, a link to a folder
    // is seen as a link and refused below as not being a folder. A lone "/" is kept for the root
    // test.
    while (fs.size() > 1 && fs.back() == '/')
        fs.pop_back();
    // The comparison with "/" also catches spellings such as "/." or "/usr/..", which the text
    // test misses.
    if (fs.empty() || fs == "/" || SameFolder(fs, "/")) {
        SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    const std::string home = HomeFolder();
    if (!home.empty() && SameFolder(fs, home)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    struct stat st {};
    if (::lstat(fs.c_str(), &st) != 0) {
        // A folder that is already gone counts as deleted, so the call can be repeated; the last
        // error is set nevertheless.
        const DWORD error = errno == ENOENT ? ERROR_PATH_NOT_FOUND : hvn::win::MapErrno(errno);
        SetLastError(error);
        return error == ERROR_PATH_NOT_FOUND;
    }
    if (!S_ISDIR(st.st_mode)) {
        SetLastError(ERROR_DIRECTORY);
        return false;
    }
    std::error_code ec;
    // Uses the overload that does not throw. When it fails, part of the content may already be
    // gone.
    std::filesystem::remove_all(fs, ec);
    return !ec;
}

std::vector<std::wstring> ListFiles(const std::wstring& pattern)
{
    std::wstring folder, wildcard = pattern;
    // "C:\jobs\*.cli" splits into "C:\jobs\" and "*.cli". The folder keeps its separator so that
    // names can be appended directly; a pattern without a folder searches the current one and
    // returns bare names.
    const size_t slash = pattern.find_last_of(L"\\/");
    if (slash != std::wstring::npos) {
        folder = pattern.substr(0, slash + 1);
        wildcard = pattern.substr(slash + 1);
    }
    const std::string fsFolder = folder.empty() ? std::string(".") : Fs(folder);
    DIR* dir = ::opendir(fsFolder.c_str());
    if (!dir)
        ThrowCorvanExceptionFromErrorCode(ERROR_PATH_NOT_FOUND);
    std::vector<std::wstring> found;
    while (dirent* e = ::readdir(dir)) {
        const std::wstring name = hvn::win::Utf8ToWide(e->d_name);
        if (name == L"." || name == L".." || !hvn::win::WildcardMatch(wildcard.c_str(), name.c_str()))
            continue;
        struct stat st {};
        // stat follows links, so a link to a file is listed, while folders, links to folders and
        // dangling links are skipped.
        if (::stat((fsFolder + "/" + e->d_name).c_str(), &st) != 0 || S_ISDIR(st.st_mode))
            continue;
        found.push_back(folder + name);
    }
    ::closedir(dir);
    // Thrown only after closedir, so the directory handle is not leaked.
    if (found.empty())
        ThrowCorvanExceptionFromErrorCode(ERROR_FILE_NOT_FOUND);
    // readdir gives no particular order; sorting makes the result repeatable.
    std::sort(found.begin(), found.end());
    return found;
}

namespace {

// A new empty file "<folder>\<prefix><8 hex digits><suffix>", created exclusively with
// rights for this user only, so nobody can put a file or link of their own in its place.
std::wstring CreateUniqueFileIn(const std::wstring& folder, const std::wstring& prefix, const std::wstring& suffix)
{
    DWORD counter = GetTickCount();
    // Every name of the counter's range can be tried; a full folder ends the search.
    for (uint32_t attempt = 0; attempt < 65536; ++attempt, ++counter) {
        // With prefix "~TMP", suffix ".tmp" and counter 0x1A2B the name is "~TMP00001A2B.tmp".
        const std::wstring name = AppendPath(folder, hvn::win::FormatW(L"%s%08X%s", prefix.c_str(), counter, suffix.c_str()));
        if (name.empty())
            return {};
        const int fd = ::open(Fs(name).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            return name;
        }
        // Only a taken name is worth another try; a missing folder or missing rights would fail
        // for the other names as well.
        if (errno != EEXIST)
            return {};
    }
    return {};
}

bool IsExistingFile(const std::wstring& path)
{
    struct stat st;
    // Follows links and accepts regular files only, unlike IsNameTaken, which asks about the
    // directory entry itself.
    return !path.empty() && ::stat(Fs(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Any entry, a folder or a dangling link too: a new file could not take its name.
bool IsNameTaken(const std::wstring& path)
{
    struct stat st;
    return !path.empty() && ::lstat(Fs(path).c_str(), &st) == 0;
}

size_t LastSeparator(const std::wstring& path)
{
    return path.find_last_of(L"\\/");
}

} // namespace

std::wstring GuidToString(const GUID& guid)
{
    wchar_t buffer[40] = {};
    const int written = StringFromGUID2(guid, buffer, 40);
    // The returned count includes the terminating zero, so 39 written means 38 characters of text.
    return written > 0 ? std::wstring(buffer, size_t(written - 1)) : std::wstring();
}

GUID StringToGuid(const std::wstring& text)
{
    GUID guid{};
    std::wstring braced = text;
    if (text.empty() || text[0] != L'{') {
        // A bare text takes the braces of the template; a short one leaves its zeros.
        braced = L"{00000000-0000-0000-0000-000000000000}";
        // "1234" gives "{12340000-0000-0000-0000-000000000000}". Text beyond 36 characters is cut,
        // so the closing brace of the template survives.
        braced.replace(1, std::min<size_t>(text.size(), 36), text.substr(0, 36));
    }
    // Resets the result, so a failed parse cannot leave a partly filled GUID.
    if (IIDFromString(braced.c_str(), &guid) != 0)
        guid = GUID{};
    return guid;
}

std::wstring CreateUniqueTempFolder()
{
    wchar_t temp[kMaxPath + 1] = {};
    const DWORD n = GetTempPathW(kMaxPath, temp);
    // A result above the buffer length is the size that would be needed, not a length written, so
    // the buffer must not be used then.
    if (n == 0 || n > kMaxPath)
        throw CorvanException(FormatSystemErrorMessage(ERROR_INVALID_NAME));
    DWORD counter = GetTickCount();
    for (uint32_t attempt = 0; attempt < 65536; ++attempt, ++counter) {
        const std::wstring path = AppendPath(temp, hvn::win::FormatW(L"Corvan%08X", counter));
        if (path.empty())
            throw CorvanException(FormatSystemErrorMessage(ERROR_INVALID_NAME));
        // mkdir tests and creates in one step, so two processes starting at the same counter
        // cannot both get the same folder.
        if (::mkdir(Fs(path).c_str(), 0700) == 0)
            return path;
        if (errno != EEXIST)
            throw CorvanException(std::strerror(errno));
    }
    throw CorvanException(std::strerror(EEXIST));
}

void RemoveTempFolder(std::wstring& folder)
{
    // The outcome of the deletion is ignored and the path is emptied either way, so a second call
    // does nothing.
    if (!folder.empty())
        DeleteFolder(folder);
    folder.clear();
    folder.shrink_to_fit();
}

bool EncodeBase64(const uint8_t* data, size_t size, std::string& out)
{
    out.clear();
    // A null pointer is accepted only with size zero. The output was cleared before this test, so
    // a refusal leaves it empty.
    if (size >= (size_t(1) << 29) || (!data && size))
        return false;
    out = CorvanCore::EncodeBase64(data, size);
    return true;
}

std::wstring CreateUniqueTempFile(const std::wstring& prefix, const std::wstring& suffix)
{
    wchar_t temp[kMaxPath + 1] = {};
    const DWORD n = GetTempPathW(kMaxPath, temp);
    if (n == 0 || n > kMaxPath)
        return {};
    return CreateUniqueFileIn(temp, prefix, suffix);
}

std::wstring MakeTempFileName(const std::wstring& prefix, const std::wstring& extension)
{
    // The extension is appended as it stands, so a caller passes its dot too, as the default
    // ".tmp" does.
    return CreateUniqueTempFile(prefix.empty() ? std::wstring(L"~TMP") : prefix,
                                extension.empty() ? std::wstring(L".tmp") : extension);
}

std::wstring MakeTempFileNameBeside(const std::wstring& path)
{
    const size_t sep = LastSeparator(path);
    const std::wstring folder = sep == std::wstring::npos ? std::wstring(L".") : path.substr(0, sep);
    // An empty folder here means that the separator was the first character, as in "/a.stl", so
    // the file belongs in the root and not in the current folder.
    return CreateUniqueFileIn(folder.empty() ? std::wstring(L"/") : folder, L"~TMP", L".tmp");
}

std::wstring MakeUniqueFileName(const std::wstring& fileName)
{
    if (!IsNameTaken(fileName))
        return fileName;
    const size_t sep = LastSeparator(fileName);
    const size_t dot = fileName.find_last_of(L'.');
    // A dot counts only after the last separator: "C:\v1.2\part" becomes "C:\v1.2\part001", while
    // "C:\a\part.stl" becomes "C:\a\part001.stl".
    const size_t stemEnd = dot != std::wstring::npos && (sep == std::wstring::npos || dot > sep) ? dot : fileName.size();
    const std::wstring stem = fileName.substr(0, stemEnd), extension = fileName.substr(stemEnd);
    // Beyond three digits the counter simply grows; the bound only keeps a file system that
    // claims every name from holding the caller forever.
    for (uint32_t counter = 1; counter < 100000000u; ++counter) {
        const std::wstring candidate = stem + hvn::win::FormatW(L"%03u", counter) + extension;
        if (!IsNameTaken(candidate))
            return candidate;
    }
    return {};
}

bool FileExists(std::pair<std::wstring, std::wstring>& out, const std::wstring& path)
{
    out.first.clear();
    out.second.clear();
    if (!IsExistingFile(path))
        return false;
    out.second = path;
    return true;
}

TempFile::~TempFile()
{
    if (!m_path.empty())
        ::unlink(Fs(m_path).c_str());
}

TempFile& TempFile::operator=(std::wstring path)
{
    // Assigning the path already held must not delete the file it still owns. Assigning an empty
    // path deletes the old file and leaves nothing owned.
    if (!m_path.empty() && m_path != path)
        ::unlink(Fs(m_path).c_str());
    m_path = std::move(path);
    return *this;
}

// ---- registration ----

bool ReadClassesDefaultValue(HKEY root, const std::wstring& keyPath, std::wstring& value)
{
    if (root == HKEY_CLASSES_ROOT)
        return ReadDefault(root, keyPath, value);
    if (IsUserOrMachine(root))
        return ReadDefault(root, std::wstring(kClasses) + L"\\" + keyPath, value);
    return false;
}

bool SetClassesDefaultValue(const std::wstring& keyPath, HKEY root, const std::wstring& value, bool* changed)
{
    if (!IsUserOrMachine(root))
        return false;
    std::wstring current;
    // An equal value returns before any key is opened for writing, and `changed` stays as it was.
    // The flag is never set to false here, so the caller initialises it and may share it between
    // calls.
    if (ReadClassesDefaultValue(root, keyPath, current) && EqualNoCase(current, value))
        return true;
    HKEY classes = nullptr;
    const LONG opened = RegCreateKeyExW(root, kClasses, 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &classes, nullptr);
    if (opened == ERROR_ACCESS_DENIED)
        return root == HKEY_LOCAL_MACHINE;
    if (opened != ERROR_SUCCESS)
        return false;
    HKEY key = nullptr;
    LONG r = RegCreateKeyExW(classes, keyPath.c_str(), 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &key, nullptr);
    RegCloseKey(classes);
    if (r != ERROR_SUCCESS)
        return false;
    r = WriteDefault(key, value);
    RegCloseKey(key);
    if (r != ERROR_SUCCESS)
        return false;
    if (changed)
        *changed = true;
    return true;
}

bool ClearClassesDefaultValueIfOwned(const std::wstring& keyPath, HKEY root, const std::wstring& value, bool* changed)
{
    if (!IsUserOrMachine(root))
        return false;
    std::wstring current;
    // The value is overwritten with an empty string and the key stays. Finding nothing to clear is
    // a success.
    if (ReadClassesDefaultValue(root, keyPath, current) && EqualNoCase(current, value))
        return SetClassesDefaultValue(keyPath, root, L"", changed);
    return true;
}

bool SetKeyDefaultValue(const std::wstring* value, HKEY root, const std::wstring& keyPath)
{
    HKEY key = nullptr;
    const LONG r = RegCreateKeyExW(root, keyPath.c_str(), 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &key, nullptr);
    if (r == ERROR_ACCESS_DENIED)
        return root == HKEY_LOCAL_MACHINE;
    if (r != ERROR_SUCCESS)
        return false;
    // A null value only creates the key.
    const bool ok = !value || WriteDefault(key, *value) == ERROR_SUCCESS;
    RegCloseKey(key);
    return ok;
}

bool RegisterShellOpenCommand(const std::wstring& progId, const std::wstring& exe)
{
    // The quotes keep a program path or document path with spaces together as one argument.
    const std::wstring command = L"\"" + exe + L"\" \"%1\"";
    const std::wstring commandKey = std::wstring(kClasses) + L"\\" + progId + L"\\shell\\open\\command";
    const bool machine = SetKeyDefaultValue(&command, HKEY_LOCAL_MACHINE, commandKey);
    const bool user = SetKeyDefaultValue(&command, HKEY_CURRENT_USER, commandKey);
    // Tested only after both writes, so a failure in the machine tree does not keep the user tree
    // from being written.
    if (!machine || !user)
        return false;
    const std::wstring icon = L"\"" + exe + L"\",1";
    const std::wstring iconKey = std::wstring(kClasses) + L"\\" + progId + L"\\DefaultIcon";
    const bool machineIcon = SetKeyDefaultValue(&icon, HKEY_LOCAL_MACHINE, iconKey);
    const bool userIcon = SetKeyDefaultValue(&icon, HKEY_CURRENT_USER, iconKey);
    return machineIcon && userIcon;
}

bool RegisterFileExtension(const std::wstring& extension, const std::wstring& progId, bool* changed)
{
    const bool machine = SetClassesDefaultValue(extension, HKEY_LOCAL_MACHINE, progId, changed);
    const bool user = SetClassesDefaultValue(extension, HKEY_CURRENT_USER, progId, changed);
    // The calls stand apart from the `||` on purpose of order: inside it, success in the machine
    // tree would skip the user tree.
    return machine || user;
}

bool UnregisterFileExtension(const std::wstring& extension, const std::wstring& progId, bool* changed)
{
    // The user tree goes first; if it fails, the machine tree is left untouched.
    if (!ClearClassesDefaultValueIfOwned(extension, HKEY_CURRENT_USER, progId, changed))
        return false;
    return ClearClassesDefaultValueIfOwned(extension, HKEY_LOCAL_MACHINE, progId, changed);
}

bool IsFileExtensionRegistered(const std::wstring& extension, const std::wstring& progId)
{
    std::wstring value;
    return ReadClassesDefaultValue(HKEY_CLASSES_ROOT, extension, value) && EqualNoCase(value, progId);
}
