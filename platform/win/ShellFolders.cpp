#include "platform/win/shell/ShellFolders.h"

#include <cstdlib>
#include <cwchar>
#include <filesystem>

#include "platform/win/CodePage.h"
#include "platform/win/Errors.h"
#include "platform/win/files/Paths.h"

namespace hvn::win {

std::string ShellRoot()
{
    if (const char* root = std::getenv("CORVAN_SHELL_ROOT"); root && *root)
        return root;
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    return "/tmp";
}

std::string SpecialFolderPath(int csidl)
{
    const char* sub = nullptr;
    switch (csidl & 0xFF) {
    case CSIDL_PROGRAMS: sub = "AppData/Roaming/Start Menu/Programs"; break;
    case CSIDL_PERSONAL: sub = "Documents"; break;
    case CSIDL_DESKTOPDIRECTORY: sub = "Desktop"; break;
    case CSIDL_COMMON_PROGRAMS: sub = "ProgramData/Start Menu/Programs"; break;
    case CSIDL_APPDATA: sub = "AppData/Roaming"; break;
    case CSIDL_LOCAL_APPDATA: sub = "AppData/Local"; break;
    case CSIDL_COMMON_APPDATA: sub = "ProgramData"; break;
    case CSIDL_WINDOWS: sub = "Windows"; break;
    case CSIDL_SYSTEM: sub = "Windows/System32"; break;
    case CSIDL_PROGRAM_FILES: sub = "Program Files"; break;
    case CSIDL_PROGRAM_FILES_COMMON: sub = "Program Files/Common Files"; break;
    case CSIDL_COMMON_DOCUMENTS: sub = "Public/Documents"; break;
    default: return std::string();
    }
    return ShellRoot() + "/" + sub;
}

} // namespace hvn::win

extern "C" BOOL SHGetSpecialFolderPathW(HWND, LPWSTR path, int csidl, BOOL create)
{
    std::string fs = hvn::win::SpecialFolderPath(csidl);
    if (fs.empty() || !path) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::error_code ec;
    if (!std::filesystem::is_directory(fs, ec)) {
        if (!(create || (csidl & CSIDL_FLAG_CREATE)) || !hvn::win::MakeFolders(fs)) {
            SetLastError(ERROR_FILE_NOT_FOUND);
            return FALSE;
        }
    }
    std::wstring wide = hvn::win::Utf8ToWide(fs);
    if (wide.size() >= MAX_PATH) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::wmemcpy(path, wide.c_str(), wide.size() + 1);
    return TRUE;
}
