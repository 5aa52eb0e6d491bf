#pragma once
// Windows paths at the file system: '\' and '/' are both accepted, '/' is used.
#include <cstdio>
#include <string>
#include <string_view>

#include "platform/win/Export.h"

namespace hvn::win {
// A Windows-style wide path as a UTF-8 file-system path with '/' separators; a drive
// mapped with MapDriveRoot (DriveRoots.h) becomes its folder, a network path "\\host\share\x"
// the share's folder (ResolveShareRoot).
HVN_PLATFORM_API std::string ToFsPath(std::wstring_view path);
HVN_PLATFORM_API std::string ToFsPath(std::string_view path);
// The user's configuration folder for this program: $CORVAN_CONFIG_DIR, else
// $XDG_CONFIG_HOME/corvan, else $HOME/.config/corvan. Created on demand (mode 0700).
HVN_PLATFORM_API std::string UserConfigFolder();
// Windows wildcards: '*' matches any run, '?' one character; letter case is ignored.
// Linear in practice (greedy with one backtrack point), never exponential.
HVN_PLATFORM_API bool WildcardMatch(const wchar_t* pattern, const wchar_t* name);
// Creates every missing level of a folder; true when it exists afterwards.
HVN_PLATFORM_API bool MakeFolders(const std::string& fsPath, unsigned mode = 0700);
// The absolute form of a path: a relative one is taken from the working folder; "." and
// ".." levels are resolved and '/' separates. Empty for an empty path or one with a NUL.
HVN_PLATFORM_API std::wstring FullPath(std::wstring_view path);
// Whether the path names an existing folder.
HVN_PLATFORM_API bool IsFolder(const std::wstring& path);
// Whether this process may list, read and write in the folder (its effective rights). A
// folder that grants writing or reading to nobody is refused even where the process could
// override its rights, so that a folder meant read-only is treated as one.
HVN_PLATFORM_API bool CanReadAndWriteFolder(const std::wstring& path);
// Opens an existing file to read ("rb", or "rb+" with `update`) without ever waiting on
// it: a folder, a named pipe, a device or a socket is refused at once (null, errno
// EACCES, as Windows refuses a folder), so that no reader blocks on a pipe or reads a
// device without end. Other failures leave the C library's errno.
HVN_PLATFORM_API std::FILE* OpenRegularFile(const std::string& fsPath, bool update = false);
// A new empty file beside a target (the target's path with ".~" and a random tail),
// created exclusively and held open, so that the file written is the one made: writers
// reach it through the handle (OpenPath for those that open by path), never by its name,
// which another process could have replaced in between. Removed on destruction unless put
// in place or kept.
class HVN_PLATFORM_API SiblingFile {
public:
    // Check IsOpen: false, with the last error set, when none could be made.
    explicit SiblingFile(const std::wstring& target);
    ~SiblingFile();
    SiblingFile(const SiblingFile&) = delete;
    SiblingFile& operator=(const SiblingFile&) = delete;

    bool IsOpen() const { return m_fd >= 0; }
    // The file's name in the folder.
    const std::wstring& Name() const { return m_name; }
    // The open handle (write-only), -1 when none.
    int Handle() const { return m_fd; }
    // A path that opens the held file itself whatever its name now refers to (while the
    // handle is open), for writers that take a path.
    std::wstring OpenPath() const;
    // Whether the name still refers to the file made.
    bool StillNamed() const;
    // Renames the written file over the target, giving it the permissions of the file it
    // replaces, and closes the handle. False, with the last error set, when the name no
    // longer refers to the file made or the rename fails: the target then stays and the
    // file made is removed (a file put under its name by someone else is left alone).
    bool ReplaceTarget();
    // Closes the handle and leaves the file under its name (the caller's from now on).
    std::wstring Keep();
    // Closes the handle and removes the file (only when its name still refers to it).
    void Discard();

private:
    void Close();

    std::wstring m_target;
    std::wstring m_name;
    int m_fd = -1;
    unsigned long long m_device = 0, m_inode = 0;
};
// Exchanges the names of two existing files in one step where the file system can; else
// through an exclusively created name beside `a`, each rename undone when a later one
// fails, so that neither file is lost. False, with the last error set, when the files
// could not be exchanged (both then keep their names).
HVN_PLATFORM_API bool ExchangeFiles(const std::wstring& a, const std::wstring& b);
// The same by renames only (the route of file systems without the one-step exchange).
HVN_PLATFORM_API bool ExchangeFilesByRenames(const std::wstring& a, const std::wstring& b);
} // namespace hvn::win
