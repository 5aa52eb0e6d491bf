#include "platform/win/files/DriveRoots.h"

#include <atomic>
#include <mutex>
#include <shared_mutex>

namespace hvn::win {

namespace {

struct Roots {
    std::shared_mutex lock;
    std::string folders[26];
    std::atomic<int> mapped{0};
};

Roots& TheRoots()
{
    static Roots roots;
    return roots;
}

int Slot(wchar_t letter)
{
    if (letter >= L'a' && letter <= L'z')
        return letter - L'a';
    if (letter >= L'A' && letter <= L'Z')
        return letter - L'A';
    return -1;
}

} // namespace

void MapDriveRoot(wchar_t letter, const std::string& fsFolder)
{
    const int slot = Slot(letter);
    if (slot < 0)
        return;
    Roots& roots = TheRoots();
    std::unique_lock guard(roots.lock);
    std::string folder = fsFolder;
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    const bool was = !roots.folders[slot].empty();
    roots.folders[slot] = folder;
    roots.mapped += (folder.empty() ? 0 : 1) - (was ? 1 : 0);
}

void UnmapAllDriveRoots()
{
    Roots& roots = TheRoots();
    std::unique_lock guard(roots.lock);
    for (std::string& f : roots.folders)
        f.clear();
    roots.mapped = 0;
}

std::string GetDriveRoot(wchar_t letter)
{
    const int slot = Slot(letter);
    if (slot < 0)
        return {};
    Roots& roots = TheRoots();
    std::shared_lock guard(roots.lock);
    return roots.folders[slot];
}

std::string ResolveDriveRoot(const std::string& path)
{
    Roots& roots = TheRoots();
    if (roots.mapped.load(std::memory_order_acquire) == 0 || path.size() < 2 || path[1] != ':')
        return path;
    const int slot = Slot(static_cast<unsigned char>(path[0]));
    if (slot < 0)
        return path;
    std::shared_lock guard(roots.lock);
    const std::string& folder = roots.folders[slot];
    if (folder.empty())
        return path;
    std::string out = folder;
    if (path.size() > 2 && path[2] != '/')
        out += '/';
    out.append(path, 2, std::string::npos);
    return out;
}

} // namespace hvn::win
