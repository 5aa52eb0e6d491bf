#include "base/files/Directory.h"

#include <cerrno>
#include <cwchar>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "common/strings/MString.h"
#include "platform/win/CodePage.h"
#include "platform/win/system/Environment.h"
#include "platform/win/Errors.h"
#include "platform/win/files/Paths.h"
#include "platform/win/shell/ShellFolders.h"

namespace fs = std::filesystem;

namespace {

std::string Fs(const std::wstring& path)
{
    return hvn::win::ToFsPath(std::wstring_view(path));
}

bool IsSep(wchar_t c)
{
    return c == L'\\' || c == L'/';
}

} // namespace

bool IsAbsolutePath(const wchar_t* path)
{
    if (!path || !path[0])
        return false;
    if (path[1] == L':' && IsSep(path[2]))
        return true;
    return (path[0] == L'\\' && path[1] == L'\\') || (path[0] == L'/' && path[1] == L'/');
}

void AssurePath(std::wstring& path)
{
    for (wchar_t& c : path)
        if (c == L'/')
            c = L'\\';
    if (!path.empty() && path.back() != L'\\')
        path += L'\\';
}

void AssurePathAppend(std::wstring& path, const wchar_t* part)
{
    AssurePath(path);
    if (!part)
        return;
    if (IsSep(part[0]))
        ++part;
    path += part;
}

bool mkdirchain(const wchar_t* path)
{
    SetLastError(ERROR_INVALID_PARAMETER);
    if (!path || !path[0])
        return false;
    std::wstring text = path;
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !IsSep(text[i]))
            continue;
        if (i < text.size())
            text[i] = L'\\';
        // On this platform a leading separator is the file-system root, which exists.
        if (i == 0)
            continue;
        // "." and ".." components and doubled separators need nothing. A drive root ("C:")
        // always exists on Windows; here it is an ordinary folder, made like the others.
        wchar_t before = text[i - 1];
        if (before == L'.' || before == L'/' || before == L'\\')
            continue;
        std::string prefix = Fs(text.substr(0, i));
        struct stat st {};
        if (::stat(prefix.c_str(), &st) == 0)
            continue;
        if (::mkdir(prefix.c_str(), 0777) != 0 && errno != EEXIST) {
            SetLastError(hvn::win::ErrnoToWin32(errno));
            return false;
        }
    }
    return true;
}

#define HVN_TYPED_IO(name, type, call)                                                                           \
    size_t name(type* data, size_t size, size_t count, FILE* stream) { return call(data, size, count, stream); }
HVN_TYPED_IO(fread_float, float, std::fread)
HVN_TYPED_IO(fread_long, int32_t, std::fread)
HVN_TYPED_IO(fread_long, uint32_t, std::fread)
HVN_TYPED_IO(fread_short, int16_t, std::fread)
HVN_TYPED_IO(fread_short, uint16_t, std::fread)
HVN_TYPED_IO(fwrite_float, const float, std::fwrite)
HVN_TYPED_IO(fwrite_long, const int32_t, std::fwrite)
HVN_TYPED_IO(fwrite_long, const uint32_t, std::fwrite)
HVN_TYPED_IO(fwrite_short, const int16_t, std::fwrite)
HVN_TYPED_IO(fwrite_short, const uint16_t, std::fwrite)
#undef HVN_TYPED_IO

namespace MDirectory {

bool GET_SPECIAL_FOLDER_PATH(wchar_t* buffer, HWND owner, int csidl)
{
    return SHGetSpecialFolderPathW(owner, buffer, csidl, FALSE) != FALSE;
}

void GET_EXECUTABLE_DIRECTORY(MFileName& folder)
{
    folder.FILL_WITH_MODULE_PATH();
    folder.SET_FILE_PART(nullptr);
    folder.SET_EXT_PART(nullptr);
}

void GET_WORKING_DIRECTORY(MFileName& folder)
{
    MFileName ini;
    GET_EXECUTABLE_DIRECTORY(ini);
    ini.SET_FILE_PART(L"material");
    ini.SET_EXT_PART(L"ini");
    MString value;
    if (value.LOAD_INI_STRING(ini.GET(), L"Medrix", L"WorkingDirectory") && value.LEN() > 0)
        folder.SET(value.C_STR(), true);
    else
        folder = MFileName();
}

void GET_PROJECT_DIRECTORY(MFileName& folder)
{
    GET_WORKING_DIRECTORY(folder);
}

std::wstring GetApplication()
{
    MFileName exe;
    GET_EXECUTABLE_DIRECTORY(exe);
    std::wstring path = exe.GET();
    AssurePath(path);
    return path;
}

std::wstring GetCurrent()
{
    std::error_code ec;
    fs::path cwd = fs::current_path(ec);
    return ec ? std::wstring() : hvn::win::Utf8ToWide(cwd.string()).substr(0, MAX_PATH);
}

std::wstring GetStandard(int csidl, bool create)
{
    wchar_t buffer[MAX_PATH + 1] = {};
    if (!SHGetSpecialFolderPathW(nullptr, buffer, csidl, create ? TRUE : FALSE))
        return std::wstring();
    return buffer;
}

std::wstring GetPrograms(bool common) { return GetStandard(common ? CSIDL_COMMON_PROGRAMS : CSIDL_PROGRAMS, false); }
std::wstring GetProgramFiles(bool common)
{
    return GetStandard(common ? CSIDL_PROGRAM_FILES_COMMON : CSIDL_PROGRAM_FILES, false);
}
std::wstring GetDocuments(bool common) { return GetStandard(common ? CSIDL_COMMON_DOCUMENTS : CSIDL_PERSONAL, false); }
std::wstring GetApplicationData(bool common)
{
    return GetStandard(common ? CSIDL_COMMON_APPDATA : CSIDL_APPDATA, false);
}

std::wstring GetSystemDrive()
{
    std::wstring windows = hvn::win::Utf8ToWide(hvn::win::SpecialFolderPath(CSIDL_WINDOWS));
    if (windows.size() >= 2 && windows[1] == L':')
        return windows.substr(0, 2);
    return std::wstring();
}

std::wstring GetTemporary()
{
    wchar_t buffer[MAX_PATH + 1] = {};
    DWORD n = GetTempPathW(MAX_PATH + 1, buffer);
    if (n == 0 || n > MAX_PATH)
        return std::wstring();
    return buffer;
}

std::wstring GetTemporaryFileName(const wchar_t* prefix)
{
    wchar_t name[MAX_PATH + 1] = {};
    if (GetTempFileNameW(GetTemporary().c_str(), prefix, 0, name) == 0)
        return std::wstring();
    return name;
}

bool IsDirectoryEmpty(const std::wstring& folder)
{
    std::error_code ec;
    fs::directory_iterator it(Fs(folder), ec);
    if (ec)
        return true;
    return it == fs::directory_iterator();
}

bool DirectoryHasAccess(const std::wstring& folder, DWORD access)
{
    // Read access is checked by opening the folder; write access asks the file system.
    std::string path = Fs(folder);
    int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno != EACCES;
    ::close(fd);
    const DWORD writeBits = 0x40000000u | 0x0002u | 0x0004u;
    if ((access & writeBits) && ::access(path.c_str(), W_OK) != 0 && errno == EACCES)
        return false;
    return true;
}

bool CopyDirectoryContents(const std::wstring& from, const std::wstring& to, bool)
{
    if (from.size() > 255 || to.size() > 255)
        return false;
    if (!mkdirchain(to.c_str()))
        return false;
    std::error_code ec;
    fs::copy(Fs(from), Fs(to),
             fs::copy_options::recursive | fs::copy_options::overwrite_existing | fs::copy_options::copy_symlinks, ec);
    return !ec;
}

} // namespace MDirectory
