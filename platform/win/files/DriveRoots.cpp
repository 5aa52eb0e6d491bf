/*
 * Turns paths that begin with a drive letter or a network host into paths of the local file
 * system. Two process-wide tables hold the mappings, one of 26 drive slots and one list of shares,
 * each behind its own shared mutex so that look-ups can run together while a change runs alone. A
 * drive look-up first reads an atomic count and skips the lock while nothing is mapped. A share
 * look-up gathers the mapped shares and those of the mount table, then picks the longest one that
 * covers the path.
 */
#include "platform/win/files/DriveRoots.h"

#include <algorithm>
#include <atomic>
#include <fstream>
#include <iterator>
#include <mutex>
#include <shared_mutex>
#include <vector>

namespace hvn::win {

namespace {

struct Roots {
    std::shared_mutex lock;
    std::string folders[26];
    // The number of non-empty folders. It changes only under the exclusive lock, but
    // ResolveDriveRoot reads it without one, so it must be atomic.
    std::atomic<int> mapped{0};
};

Roots& TheRoots()
{
    static Roots roots;
    return roots;
}

// Both 'c' and 'C' give 2; anything but an ASCII letter gives -1, which callers must test before
// indexing folders.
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
    // "/srv/c//" becomes "/srv/c", while "/" alone is kept, since an empty folder would mean no
    // mapping.
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    const bool was = !roots.folders[slot].empty();
    roots.folders[slot] = folder;
    // A new mapping adds 1, a removed one takes 1 off, and replacing a folder or clearing an empty
    // slot adds 0.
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
    // The cast keeps a byte above 0x7F from turning negative where char is signed.
    const int slot = Slot(static_cast<unsigned char>(path[0]));
    if (slot < 0)
        return path;
    std::shared_lock guard(roots.lock);
    // A reference into the table, valid only while guard is held; the result is built as a copy
    // before that ends.
    const std::string& folder = roots.folders[slot];
    if (folder.empty())
        return path;
    std::string out = folder;
    // With C on "/srv/c", "C:x" needs the slash to give "/srv/c/x", "C:/x" brings its own, and
    // "C:" gives the bare folder.
    if (path.size() > 2 && path[2] != '/')
        out += '/';
    out.append(path, 2, std::string::npos);
    return out;
}

namespace {

struct Shares {
    std::shared_mutex lock;
    std::vector<ShareRoot> mapped;
};

Shares& TheShares()
{
    static Shares shares;
    return shares;
}

// Folds ASCII letters only, whatever the locale; other bytes must match exactly.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

bool SameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i]))
            return false;
    return true;
}

std::string WithoutTrailingSlashes(std::string folder)
{
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

// A mount table field with its octal escapes ("\040" for a space) decoded.
std::string Unescape(std::string_view field)
{
    std::string out;
    out.reserve(field.size());
    const auto octal = [](char c) { return c >= '0' && c <= '7'; };
    for (size_t i = 0; i < field.size(); ++i) {
        // Three octal digits must follow within the field; otherwise the backslash is copied as it
        // stands. "\040" gives 4 << 3 = 32, a space.
        if (field[i] == '\\' && i + 3 < field.size() && octal(field[i + 1]) && octal(field[i + 2]) &&
            octal(field[i + 3])) {
            out += char(((field[i + 1] - '0') << 6) | ((field[i + 2] - '0') << 3) | (field[i + 3] - '0'));
            i += 3;
            continue;
        }
        out += field[i];
    }
    return out;
}

// The fields are views into the line's text, which must outlive them. Runs of blanks yield no
// empty fields.
std::vector<std::string_view> Fields(std::string_view line)
{
    std::vector<std::string_view> fields;
    size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t'))
            ++at;
        const size_t start = at;
        while (at < line.size() && line[at] != ' ' && line[at] != '\t')
            ++at;
        if (at > start)
            fields.push_back(line.substr(start, at - start));
    }
    return fields;
}

std::vector<ShareRoot> MountedShares()
{
    std::ifstream in("/proc/self/mounts");
    if (!in)
        return {};
    return SharesOfMountTable(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
}

// How much of `rest` (the path after "//host/") the share covers: the share's length when
// rest begins with it followed by '/' or its end, else 0.
size_t Covered(std::string_view rest, const std::string& share)
{
    if (share.empty() || rest.size() < share.size() || !SameName(rest.substr(0, share.size()), share))
        return 0;
    // For the share "docs", "docs/a" gives 4 but "docs2/a" gives 0, so a share never matches part
    // of a longer name.
    return rest.size() == share.size() || rest[share.size()] == '/' ? share.size() : 0;
}

} // namespace

void MapShareRoot(const std::string& host, const std::string& share, const std::string& fsFolder)
{
    if (host.empty())
        return;
    Shares& shares = TheShares();
    std::unique_lock guard(shares.lock);
    std::vector<ShareRoot>& list = shares.mapped;
    // Removing the old entry first keeps at most one per host and share, which is why the loop can
    // stop at the first match.
    for (auto it = list.begin(); it != list.end(); ++it)
        if (SameName(it->host, host) && SameName(it->share, share)) {
            list.erase(it);
            break;
        }
    if (!fsFolder.empty())
        list.push_back({host, share, WithoutTrailingSlashes(fsFolder)});
}

void UnmapAllShareRoots()
{
    Shares& shares = TheShares();
    std::unique_lock guard(shares.lock);
    shares.mapped.clear();
}

std::vector<ShareRoot> SharesOfMountTable(const std::string& table)
{
    std::vector<ShareRoot> out;
    size_t at = 0;
    while (at < table.size()) {
        size_t end = table.find('\n', at);
        if (end == std::string::npos)
            end = table.size();
        const std::vector<std::string_view> f = Fields(std::string_view(table).substr(at, end - at));
        at = end + 1;
        // The fields used are the source, the mount point and the file system type, in that order.
        if (f.size() < 3 || (f[2] != "cifs" && f[2] != "smb3" && f[2] != "smbfs"))
            continue;
        // Escapes are decoded before backslashes become slashes; the other way round, the
        // backslash of "\040" would be lost and the space with it.
        std::string source = Unescape(f[0]);
        for (char& c : source)
            if (c == '\\')
                c = '/';
        if (source.size() < 3 || source.compare(0, 2, "//") != 0)
            continue;
        // "//srv/docs" has this slash at 5, giving host "srv" and share "docs". A slash at 2 would
        // mean an empty host.
        const size_t slash = source.find('/', 2);
        if (slash == std::string::npos || slash == 2)
            continue;
        std::string share = WithoutTrailingSlashes(source.substr(slash + 1));
        if (share.empty() || share == "/")
            continue;
        out.push_back({source.substr(2, slash - 2), share, WithoutTrailingSlashes(Unescape(f[1]))});
    }
    return out;
}

std::vector<ShareRoot> KnownShareRoots()
{
    std::vector<ShareRoot> out;
    {
        // The block frees the lock before the mount table is read, so file access does not hold up
        // a mapping change.
        Shares& shares = TheShares();
        std::shared_lock guard(shares.lock);
        out = shares.mapped;
    }
    for (ShareRoot& mounted : MountedShares())
        out.push_back(std::move(mounted));
    return out;
}

std::string ResolveShareRoot(const std::string& path)
{
    if (path.size() < 3 || path[0] != '/' || path[1] != '/' || path[2] == '/')
        return path;
    // Without a further slash find gives npos, which min turns into the path's length: the host is
    // then all that follows "//".
    const size_t hostEnd = std::min(path.find('/', 2), path.size());
    const std::string_view host = std::string_view(path).substr(2, hostEnd - 2);
    const std::string_view rest =
        hostEnd < path.size() ? std::string_view(path).substr(hostEnd + 1) : std::string_view();
    const ShareRoot* best = nullptr;
    size_t bestCovered = 0;
    // best and wholeHost point into this local copy, so it must outlive them and not change.
    const std::vector<ShareRoot> known = KnownShareRoots();
    // The longest share wins, a mapped one before a mounted one of the same length; a
    // mapped host stands for its shares when no share of it is known.
    const ShareRoot* wholeHost = nullptr;
    for (const ShareRoot& root : known) {
        if (!SameName(root.host, host))
            continue;
        if (root.share.empty()) {
            if (!wholeHost)
                wholeHost = &root;
            continue;
        }
        const size_t covered = Covered(rest, root.share);
        // Strictly greater, so the earlier entry wins a tie; that relies on KnownShareRoots
        // listing mapped shares first.
        if (covered > bestCovered) {
            best = &root;
            bestCovered = covered;
        }
    }
    // What is left is empty or begins with '/', so no separator is added. With "docs" and
    // "docs/old" known, "//srv/docs/old/a" covers 4 and 8, and "/a" follows the folder of the
    // second.
    if (best)
        return best->folder + std::string(rest.substr(bestCovered));
    if (wholeHost)
        return rest.empty() ? wholeHost->folder : wholeHost->folder + "/" + std::string(rest);
    std::string out = std::string(kUnmappedShareRoot) + "/" + std::string(host);
    if (hostEnd < path.size())
        out.append("/").append(rest);
    return out;
}

} // namespace hvn::win
