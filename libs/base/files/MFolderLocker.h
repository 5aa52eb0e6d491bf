#pragma once
// A folder marked as in use by holding its lock file "__fold__.lock" open and locked, and
// file-name repair.
#include <string>

#include "base/BaseExport.h"
#include "platform/win/Types.h"

class HVN_BASE_API MFolderLocker {
public:
    MFolderLocker() = default;
    // Locks folder when it is not null.
    explicit MFolderLocker(const wchar_t* folder);
    ~MFolderLocker();
    MFolderLocker(const MFolderLocker&) = delete;
    MFolderLocker& operator=(const MFolderLocker&) = delete;

    // 0 when the lock is held, else the Windows error (32 when another holder has it).
    DWORD Lock(const wchar_t* folder);
    DWORD Unlock();
    bool IsLocked() const { return m_fd >= 0; }
    const std::wstring& GetLockFilePath() const { return m_path; }

    static const wchar_t* const mgp_lock_file_name;

private:
    int m_fd = -1;
    std::wstring m_path;
};

class HVN_BASE_API MFileUtility {
public:
    // Replaces \ / * : ? < > | " by "_" (removed at the first position); true when changed.
    static bool FixFileName(std::wstring& name);
};
