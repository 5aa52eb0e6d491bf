#include "platform/win/files/StateFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/win/files/Paths.h"

namespace hvn::win {

namespace {

std::string Variable(const char* name)
{
    const char* v = std::getenv(name);
    return v && *v ? std::string(v) : std::string();
}

// The program's state root, without a trailing '/'; empty when none is named.
std::string StateRoot()
{
    if (std::string config = Variable("CORVAN_CONFIG_DIR"); !config.empty())
        return config;
    // The base directory specification ignores a relative value.
    if (std::string state = Variable("XDG_STATE_HOME"); !state.empty() && state.front() == '/')
        return state + "/Corvan";
    if (std::string home = Variable("HOME"); !home.empty())
        return home + "/.local/state/Corvan";
    return std::string();
}

} // namespace

std::string PrivateStateFolder(const std::string& name)
{
    std::string root = StateRoot();
    while (root.size() > 1 && root.back() == '/')
        root.pop_back();
    if (root.empty() || name.empty() || name.find('/') != std::string::npos || name == "." || name == "..")
        return std::string();
    if (!MakeFolders(root))
        return std::string();
    const std::string folder = root + "/" + name;
    ::mkdir(folder.c_str(), 0700);
    // Opened without following a link, then checked and narrowed through the handle, so
    // that what is checked is what is used.
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return std::string();
    struct stat st {};
    const bool ours = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
                      ((st.st_mode & 077) == 0 || ::fchmod(fd, 0700) == 0);
    ::close(fd);
    return ours ? folder + "/" : std::string();
}

} // namespace hvn::win
