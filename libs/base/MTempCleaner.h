#pragma once
// A private temporary folder per process inside the user's temporary folder: Init makes
// "<TMP>\<entry>_HH_MM_SS" (locked by its lock file), points TMP and TEMP there and sweeps
// away the folders of earlier runs that no living process holds; Finish restores the
// variables and removes the folder.
#include <optional>
#include <string>

#include "base/BaseExport.h"
#include "base/files/MFolderLocker.h"
#include "common/files/MFileName.h"

class HVN_BASE_API MTempCleaner {
public:
    enum EPathOperation : int32_t { OPERATION_DELETE = 0, OPERATION_COUNT = 1 };

    // Pauses a cleaner (TMP and TEMP back to their old values) for its own lifetime.
    class HVN_BASE_API MPauser {
    public:
        explicit MPauser(MTempCleaner* cleaner);
        ~MPauser();
        MPauser(const MPauser& other) = default;
        MPauser& operator=(const MPauser&) = delete;

    private:
        MTempCleaner* m_cleaner;
    };

    MTempCleaner(const wchar_t* entryName, const MFileName* root = nullptr);
    MTempCleaner(std::wstring& entryName, const MFileName* root = nullptr);
    virtual ~MTempCleaner();
    MTempCleaner(const MTempCleaner&) = delete;
    MTempCleaner& operator=(const MTempCleaner&) = delete;

    void SetEntryName(const wchar_t* entryName);
    void SetEntryName(std::wstring& entryName);
    void SetFileName(const MFileName* root);

    // False when no private folder of its own could be made and locked; the process's
    // variables are then left alone.
    bool Init();
    void Finish();
    // Private folders of this kind that exist (this one included), -1 when none.
    int EnumerateRootTempFolders();

    const std::wstring& GetCurPath() const { return m_curPath; }
    const std::wstring& GetOldPath() const { return m_savedTmp; }
    bool IsActive() const { return m_active; }

    // Attempts Init makes before it gives up.
    static constexpr int mg_max_attempts = 10001;

protected:
    void _SetTmpPath(std::wstring& path, bool tmp);
    int _DoOperationOnPath(EPathOperation operation, const wchar_t* folder, const wchar_t* pattern);
    int _DeletePath(const wchar_t* folder, const wchar_t* pattern);
    void Pause();
    void Resume();
    // Whether a name found in the temporary folder is one of this kind's private folders.
    bool _IsOwnFolderName(const std::wstring& name) const;

private:
    void _PointVariables(const std::wstring& tmp, const std::wstring& temp);

    std::wstring m_savedTmp;
    std::wstring m_savedTemp;
    std::wstring m_entryName;
    std::wstring m_curPath;
    MFolderLocker m_runLock;
    MFolderLocker m_sweepLock;
    MFileName m_root;
    bool m_rootGiven = false;
    bool m_active = false;
    bool m_initialised = false;
    // The variables as the process had them before Init, restored by Finish.
    std::optional<std::wstring> m_originalTmp;
    std::optional<std::wstring> m_originalTemp;
};
