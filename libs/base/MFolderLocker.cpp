#include "base/files/MFolderLocker.h"
#include "base/text/StringMaps.h"

#include <chrono>
#include <thread>

#include "platform/win/Errors.h"
#include "platform/win/files/LockFile.h"
#include "platform/win/files/Registry.h"

const wchar_t* const MFolderLocker::mgp_lock_file_name = L"__fold__.lock";

namespace {

// A drive path, a UNC path, or (on this platform) a path from the file-system root.
bool IsLockableAbsolute(const wchar_t* folder)
{
    if (!folder || !folder[0])
        return false;
    if (folder[1] == L':' && (folder[2] == L'\\' || folder[2] == L'/'))
        return true;
    if ((folder[0] == L'\\' || folder[0] == L'/') && folder[1] == folder[0])
        return true;
    return folder[0] == L'/';
}

} // namespace

MFolderLocker::MFolderLocker(const wchar_t* folder)
{
    if (folder)
        Lock(folder);
}

MFolderLocker::~MFolderLocker()
{
    Unlock();
}

DWORD MFolderLocker::Lock(const wchar_t* folder)
{
    if (IsLocked() && !IsLockableAbsolute(folder)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return ERROR_INVALID_PARAMETER;
    }
    std::wstring path = folder ? folder : L"";
    for (wchar_t& c : path)
        if (c == L'/')
            c = L'\\';
    if (path.empty() || path.back() != L'\\')
        path += L'\\';
    path += mgp_lock_file_name;
    if (IsLocked()) {
        if (EqualNoCase(path, m_path))
            return 0;
        Unlock();
    }
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        DWORD error = 0;
        int fd = hvn::win::OpenLockFile(path, error);
        if (fd >= 0) {
            m_fd = fd;
            m_path = path;
            return 0;
        }
        // 33 (lock violation) is passing; every other error is final.
        if (error != 33 || std::chrono::steady_clock::now() - start >= std::chrono::milliseconds(3000)) {
            SetLastError(error);
            return error;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
}

DWORD MFolderLocker::Unlock()
{
    if (!IsLocked())
        return 0;
    DWORD error = hvn::win::CloseLockFile(m_fd);
    m_fd = -1;
    m_path.clear();
    return error;
}

bool MFileUtility::FixFileName(std::wstring& name)
{
    static const wchar_t forbidden[] = L"\\/*:?<>|\"";
    bool changed = false;
    for (const wchar_t* c = forbidden; *c; ++c) {
        size_t pos;
        while ((pos = name.find(*c)) != std::wstring::npos) {
            if (pos == 0)
                name.erase(0, 1);
            else
                name[pos] = L'_';
            changed = true;
        }
    }
    return changed;
}
