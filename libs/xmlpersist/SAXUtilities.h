#pragma once
// Small services of the containers: the temporary folder, the private staging folders
// of writers and readers, and entry-name code pages.
#include <cstdint>
#include <string>

#include "xmlpersist/FileIOExport.h"

// HVN_SAX_PROGRAM_BUILD selects the main program's build of the library: UTF-8 entry
// names and the temporary folder the system reports for the user.

namespace HvnSAXUtilities {
// TEMP, else TMP, else TMPDIR, else /tmp (the program's build: TMPDIR, else /tmp);
// always ends with a separator, never empty.
HVN_FILEIO_API std::wstring GetWindowsTempDirectory();
} // namespace HvnSAXUtilities

namespace HvnSAX {

// Zip entry names and blob reference names: the ANSI code page (Windows-1252, '?' for
// what it cannot hold), or UTF-8 in the program's build.
HVN_FILEIO_API std::string EntryNameFromWide(const std::wstring& name);
HVN_FILEIO_API std::wstring EntryNameToWide(const std::string& name);

// Appends the decimal text of `value` as std::to_wstring gives it, without the C library's
// wide formatting (documents write a number per element).
HVN_FILEIO_API void AppendDecimal(std::wstring& out, int64_t value);

// A private staging folder "Hvn_Writing_<n>" under a per-user base folder (mode 0700,
// owner checked, no symbolic links followed). The number is held by a lock file kept
// locked with flock for the object's life, so no two writers of any process share a
// folder, and a folder left behind by a crashed writer is emptied and reused. The clean-up
// removes the folder, its lock file and the base folder when no other writer uses it.
class HVN_FILEIO_API TempSAXDirectory {
public:
    TempSAXDirectory();
    ~TempSAXDirectory();
    TempSAXDirectory(const TempSAXDirectory&) = delete;
    TempSAXDirectory& operator=(const TempSAXDirectory&) = delete;

    // The folder with its trailing separator; empty when no folder could be taken.
    const std::wstring& GetDirectory() const { return m_path; }
    bool IsValid() const { return !m_path.empty(); }
    void Reset();
    void CleanUp();

    // Numbers tried before giving up.
    static constexpr int kMaxTries = 256;

private:
    void _Initialize();

    std::wstring m_path;
    std::string m_lockPath;
    int m_lockFd;
};

} // namespace HvnSAX
