#include "platform/win/system/Environment.h"

#include <cerrno>
#include <cstdlib>
#include <cwchar>
#include <fcntl.h>
#include <mutex>
#include <sys/random.h>
#include <unistd.h>

#include "platform/win/CodePage.h"
#include "platform/win/Errors.h"
#include "platform/win/Format.h"
#include "platform/win/files/Paths.h"

namespace {
std::mutex& EnvLock()
{
    static std::mutex lock;
    return lock;
}
} // namespace

namespace hvn::win {

bool GetEnv(const std::wstring& name, std::wstring& value)
{
    std::lock_guard<std::mutex> guard(EnvLock());
    const char* v = std::getenv(WideToUtf8(name).c_str());
    if (!v)
        return false;
    value = Utf8ToWide(v);
    return true;
}

bool SetEnv(const std::wstring& name, const std::wstring* value)
{
    std::lock_guard<std::mutex> guard(EnvLock());
    std::string n = WideToUtf8(name);
    if (n.empty() || n.find('=') != std::string::npos)
        return false;
    if (!value)
        return ::unsetenv(n.c_str()) == 0;
    return ::setenv(n.c_str(), WideToUtf8(*value).c_str(), 1) == 0;
}

bool CreateUniqueFile(const std::wstring& folder, const std::wstring& extension, std::wstring& path)
{
    std::wstring base = folder;
    if (!base.empty() && base.back() != L'\\' && base.back() != L'/')
        base += L'/';
    for (int attempt = 0; attempt < 16; ++attempt) {
        unsigned char bytes[8];
        size_t got = 0;
        while (got < sizeof bytes) {
            const ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                SetLastError(ERROR_GEN_FAILURE);
                return false;
            }
            got += size_t(n);
        }
        std::wstring name = base + L"corvan-";
        for (unsigned char b : bytes)
            name += FormatW(L"%02x", unsigned(b));
        name += extension;
        const std::string fs = ToFsPath(std::wstring_view(name));
        const int fd = ::open(fs.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd >= 0) {
            ::close(fd);
            path = name;
            return true;
        }
        if (errno != EEXIST) {
            SetLastError(ErrnoToWin32(errno));
            return false;
        }
    }
    SetLastError(ERROR_FILE_EXISTS);
    return false;
}

} // namespace hvn::win

extern "C" {

DWORD GetEnvironmentVariableW(LPCWSTR name, LPWSTR buffer, DWORD size)
{
    std::wstring value;
    if (!name || !hvn::win::GetEnv(name, value)) {
        SetLastError(ERROR_ENVVAR_NOT_FOUND);
        return 0;
    }
    if (!buffer || size <= value.size())
        return DWORD(value.size() + 1);
    std::wmemcpy(buffer, value.c_str(), value.size() + 1);
    return DWORD(value.size());
}

BOOL SetEnvironmentVariableW(LPCWSTR name, LPCWSTR value)
{
    if (!name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::wstring v = value ? value : L"";
    if (!hvn::win::SetEnv(name, value ? &v : nullptr)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return TRUE;
}

DWORD GetTempPathW(DWORD size, LPWSTR buffer)
{
    std::wstring path;
    if (!hvn::win::GetEnv(L"TMP", path) || path.empty())
        if (!hvn::win::GetEnv(L"TEMP", path) || path.empty())
            if (!hvn::win::GetEnv(L"TMPDIR", path) || path.empty())
                path = L"/tmp";
    if (path.back() != L'\\' && path.back() != L'/')
        path += L'/';
    if (!buffer || size <= path.size())
        return DWORD(path.size() + 1);
    std::wmemcpy(buffer, path.c_str(), path.size() + 1);
    return DWORD(path.size());
}

UINT GetTempFileNameW(LPCWSTR path, LPCWSTR prefix, UINT unique, LPWSTR tempFileName)
{
    if (!path || !tempFileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::wstring folder = path;
    if (!folder.empty() && folder.back() != L'\\' && folder.back() != L'/')
        folder += L'\\';
    std::wstring pre = prefix ? std::wstring(prefix).substr(0, 3) : std::wstring();
    UINT start = unique ? unique : (UINT(getpid()) * 2654435761u) ^ UINT(time(nullptr));
    for (UINT i = 0; i < 0x10000; ++i) {
        UINT number = unique ? unique : ((start + i) & 0xFFFF);
        if (number == 0)
            continue;
        std::wstring name = folder + pre + hvn::win::FormatW(L"%X", number) + L".tmp";
        if (name.size() >= MAX_PATH) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        if (unique) {
            std::wmemcpy(tempFileName, name.c_str(), name.size() + 1);
            return number;
        }
        std::string fs = hvn::win::ToFsPath(std::wstring_view(name));
        int fd = ::open(fs.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            std::wmemcpy(tempFileName, name.c_str(), name.size() + 1);
            return number;
        }
        if (errno != EEXIST) {
            SetLastError(hvn::win::ErrnoToWin32(errno));
            return 0;
        }
    }
    SetLastError(ERROR_FILE_EXISTS);
    return 0;
}

} // extern "C"
