#include "platform/win/shell/ShellFolders.h"

#include <cstdlib>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <string_view>

#include "platform/win/CodePage.h"
#include "platform/win/Errors.h"
#include "platform/win/files/Paths.h"
#include "platform/win/modules/Module.h"

namespace hvn::win {

namespace {

namespace fs = std::filesystem;

// The freedesktop folders the special folders stand on.
enum class Base { Config, Data, Cache, Documents, Desktop, Shipped, None };

struct SpecialFolder {
    int csidl;
    Base base;
    const char* sub; // below the base, "" for the base itself
};

// The one table of special folders. The shared application data is the user's own copy
// (this system installs no machine-wide writable data); the program files are the shipped
// data, read only; Windows' own folders do not exist here.
constexpr SpecialFolder kFolders[] = {
    {CSIDL_APPDATA, Base::Config, ""},
    {CSIDL_LOCAL_APPDATA, Base::Data, ""},
    {CSIDL_INTERNET_CACHE, Base::Cache, ""},
    {CSIDL_COMMON_APPDATA, Base::Data, ""},
    {CSIDL_PERSONAL, Base::Documents, ""},
    {CSIDL_COMMON_DOCUMENTS, Base::Documents, ""},
    {CSIDL_DESKTOPDIRECTORY, Base::Desktop, ""},
    {CSIDL_PROGRAMS, Base::Data, "applications"},
    {CSIDL_COMMON_PROGRAMS, Base::Data, "applications"},
    {CSIDL_PROGRAM_FILES, Base::Shipped, ""},
    {CSIDL_PROGRAM_FILES_COMMON, Base::Shipped, ""},
    {CSIDL_WINDOWS, Base::None, ""},
    {CSIDL_SYSTEM, Base::None, ""},
};

// The folders earlier versions made in Windows-named folders of the home folder, and the
// base folder that holds them now. Only the program's own (the maker's folder and the
// program's) move: whatever else such a folder holds belongs to someone else.
struct EarlierFolder {
    const char* parent;
    const char* name;
    Base base;
};
constexpr EarlierFolder kEarlier[] = {
    {"AppData/Roaming", "Harrowgrove", Base::Config},
    {"AppData/Local", "Harrowgrove", Base::Data},
    {"AppData/Local", "Corvan", Base::Data},
    {"ProgramData", "Harrowgrove", Base::Data},
};

std::string Variable(const char* name)
{
    const char* v = std::getenv(name);
    return v && *v ? std::string(v) : std::string();
}

// The base directory specification ignores a relative value.
std::string AbsoluteVariable(const char* name)
{
    std::string v = Variable(name);
    return !v.empty() && v.front() == '/' ? v : std::string();
}

std::string Home()
{
    std::string home = Variable("HOME");
    return home.empty() ? std::string("/tmp") : home;
}

// A user folder ("DOCUMENTS", "DESKTOP") from user-dirs.dirs: the value of
// XDG_<name>_DIR, "$HOME/..." or absolute; empty when the file does not name one.
std::string UserDir(const std::string& configHome, const std::string& home, const char* name)
{
    std::ifstream in(configHome + "/user-dirs.dirs");
    const std::string key = std::string("XDG_") + name + "_DIR=";
    std::string found;
    for (std::string line; std::getline(in, line);) {
        const size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line.compare(start, key.size(), key) != 0)
            continue;
        std::string value = line.substr(start + key.size());
        while (!value.empty() && (value.back() == ' ' || value.back() == '\t' || value.back() == '\r'))
            value.pop_back();
        if (value.size() < 2 || value.front() != '"' || value.back() != '"')
            continue;
        value = value.substr(1, value.size() - 2);
        if (value.rfind("$HOME", 0) == 0 && (value.size() == 5 || value[5] == '/'))
            found = home + value.substr(5);
        else if (!value.empty() && value.front() == '/')
            found = value;
    }
    while (found.size() > 1 && found.back() == '/')
        found.pop_back();
    return found;
}

std::string ShippedFolder()
{
    if (std::string share = Variable("CORVAN_SHARE_DIR"); !share.empty())
        return share;
    // The installation's prefix: above the "bin" or "lib..." folder that holds the program
    // (an installed one lives in <prefix>/lib/corvan, one of the build tree in <tree>/bin).
    std::string folder = ProgramFolder();
    for (std::string at = folder; at.size() > 1;) {
        const size_t slash = at.rfind('/');
        if (slash == std::string::npos)
            break;
        const std::string name = at.substr(slash + 1);
        at.resize(slash);
        if (name == "bin" || name.rfind("lib", 0) == 0) {
            folder = at.empty() ? std::string("/") : at;
            return (folder == "/" ? std::string() : folder) + "/share";
        }
    }
    const size_t slash = folder.rfind('/');
    return (slash == std::string::npos || slash == 0 ? std::string() : folder.substr(0, slash)) + "/share";
}

const char* UserDirName(Base base) { return base == Base::Documents ? "DOCUMENTS" : "DESKTOP"; }
const char* UserDirDefault(Base base) { return base == Base::Documents ? "Documents" : "Desktop"; }

std::string BaseFolder(Base base)
{
    if (base == Base::None)
        return std::string();
    if (base == Base::Shipped)
        return ShippedFolder();
    if (std::string root = Variable("CORVAN_SHELL_ROOT"); !root.empty()) {
        switch (base) {
        case Base::Config: return root + "/.config";
        case Base::Data: return root + "/.local/share";
        case Base::Cache: return root + "/.cache";
        default: {
            std::string dir = UserDir(root + "/.config", root, UserDirName(base));
            return dir.empty() ? root + "/" + UserDirDefault(base) : dir;
        }
        }
    }
    if (std::string config = Variable("CORVAN_CONFIG_DIR"); !config.empty()) {
        switch (base) {
        case Base::Config: return config + "/config";
        case Base::Data: return config + "/data";
        case Base::Cache: return config + "/cache";
        default: return config + "/" + UserDirDefault(base);
        }
    }
    const std::string home = Home();
    std::string configHome = AbsoluteVariable("XDG_CONFIG_HOME");
    if (configHome.empty())
        configHome = home + "/.config";
    switch (base) {
    case Base::Config: return configHome;
    case Base::Data: {
        std::string data = AbsoluteVariable("XDG_DATA_HOME");
        return data.empty() ? home + "/.local/share" : data;
    }
    case Base::Cache: {
        std::string cache = AbsoluteVariable("XDG_CACHE_HOME");
        return cache.empty() ? home + "/.cache" : cache;
    }
    default: {
        std::string dir = UserDir(configHome, home, UserDirName(base));
        return dir.empty() ? home + "/" + UserDirDefault(base) : dir;
    }
    }
}

// Moves the entries of `from` into `to`, merging folders present in both; a taken name
// keeps the older entry where it is. Removes `from` when it ends up empty.
int MoveEntries(const fs::path& from, const fs::path& to)
{
    std::error_code ec;
    int moved = 0;
    fs::create_directories(to, ec);
    for (fs::directory_iterator it(from, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path source = it->path();
        const fs::path target = to / source.filename();
        std::error_code e;
        const fs::file_status there = fs::symlink_status(target, e);
        if (!fs::exists(there)) {
            fs::rename(source, target, e);
            if (e) {
                // Another file system: copied, then the original removed once the copy is whole.
                std::error_code c;
                fs::copy(source, target, fs::copy_options::recursive | fs::copy_options::copy_symlinks, c);
                if (c)
                    continue;
                fs::remove_all(source, c);
            }
            ++moved;
        } else if (fs::is_directory(there) && fs::is_directory(fs::symlink_status(source, e))) {
            moved += MoveEntries(source, target);
        }
    }
    fs::remove(from, ec); // only when empty
    return moved;
}

} // namespace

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
    for (const SpecialFolder& f : kFolders) {
        if (f.csidl != (csidl & 0xFF))
            continue;
        std::string base = BaseFolder(f.base);
        if (base.empty())
            return base;
        return *f.sub ? base + "/" + f.sub : base;
    }
    return std::string();
}

std::wstring JoinPath(const std::wstring& folder, const std::wstring& part)
{
    std::wstring joined = folder;
    for (wchar_t& c : joined)
        if (c == L'\\')
            c = L'/';
    size_t from = 0;
    while (from < part.size() && (part[from] == L'\\' || part[from] == L'/'))
        ++from;
    if (from == part.size())
        return joined;
    if (!joined.empty() && joined.back() != L'/')
        joined += L'/';
    for (size_t i = from; i < part.size(); ++i) {
        const wchar_t c = part[i] == L'\\' ? L'/' : part[i];
        // One separator between levels, as either side may bring its own.
        if (c == L'/' && !joined.empty() && joined.back() == L'/')
            continue;
        joined += c;
    }
    return joined;
}

namespace {

// The home folder whose Windows-named folders are the program's: none while
// $CORVAN_CONFIG_DIR keeps the program away from it.
std::string EarlierHome()
{
    std::string home = Variable("CORVAN_SHELL_ROOT");
    if (home.empty() && Variable("CORVAN_CONFIG_DIR").empty())
        home = Variable("HOME");
    while (home.size() > 1 && home.back() == '/')
        home.pop_back();
    return home;
}

} // namespace

std::wstring MovedEarlierPath(const std::wstring& path)
{
    if (path.find(L"AppData") == std::wstring::npos && path.find(L"ProgramData") == std::wstring::npos)
        return path;
    const std::string home = EarlierHome();
    if (home.empty())
        return path;
    const std::string fsPath = ToFsPath(path);
    for (const EarlierFolder& e : kEarlier) {
        const std::string old = home + "/" + e.parent + "/" + e.name;
        if (fsPath.compare(0, old.size(), old) != 0 || (fsPath.size() > old.size() && fsPath[old.size()] != '/'))
            continue;
        std::error_code ec;
        const std::string now = BaseFolder(e.base);
        if (now.empty() || fs::exists(fs::symlink_status(fsPath, ec)))
            return path;
        return Utf8ToWide(now + "/" + e.name + fsPath.substr(old.size()));
    }
    return path;
}

int MoveEarlierSpecialFolders()
{
    const std::string home = EarlierHome();
    if (home.empty())
        return 0;
    int moved = 0;
    std::error_code ec;
    for (const EarlierFolder& e : kEarlier) {
        const fs::path old = fs::path(home) / e.parent / e.name;
        if (!fs::is_directory(fs::symlink_status(old, ec)))
            continue;
        const std::string now = BaseFolder(e.base);
        if (now.empty() || fs::equivalent(old.parent_path(), now, ec))
            continue;
        moved += MoveEntries(old, fs::path(now) / e.name);
    }
    // The Windows-named folders go once nothing is left in them (remove takes empty ones only).
    for (const char* left : {"AppData/Roaming", "AppData/Local", "AppData", "ProgramData"})
        fs::remove(fs::path(home) / left, ec);
    return moved;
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
