/*
 * Answers both questions with one stat of the converted path; a null or empty path gives FALSE.
 */
#include "platform/win/shell/PathChecks.h"
#include <sys/stat.h>
#include <string>
#include "platform/win/files/Paths.h"

namespace {

bool StatShellPath(const wchar_t* path, struct stat& st)
{
    if (!path || !*path)
        return false;
    const std::string fs = hvn::win::ToFsPath(std::wstring_view(path));
    // Any failure counts as missing, including a dangling link or an unsearchable parent folder.
    return ::stat(fs.c_str(), &st) == 0;
}

} // namespace

BOOL PathFileExistsW(const wchar_t* path)
{
    struct stat st{};
    return StatShellPath(path, st) ? TRUE : FALSE;
}

BOOL PathIsDirectoryW(const wchar_t* path)
{
    struct stat st{};
    return StatShellPath(path, st) && S_ISDIR(st.st_mode) ? TRUE : FALSE;
}
