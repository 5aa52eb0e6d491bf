#pragma once
// Drive roots: a drive letter ("C:", "Z:") can stand for a folder of the file system, so
// that Windows paths with a drive name something real. Unmapped drives stay text.
#include <string>
#include <vector>

#include "platform/win/Export.h"

namespace hvn::win {

// Maps the drive (a letter, either case) onto fsFolder; an empty folder removes the mapping.
HVN_PLATFORM_API void MapDriveRoot(wchar_t letter, const std::string& fsFolder);
HVN_PLATFORM_API void UnmapAllDriveRoots();
// The folder the drive is mapped onto, empty when it is not mapped.
HVN_PLATFORM_API std::string GetDriveRoot(wchar_t letter);
// A path with '/' separators whose first two characters name a mapped drive, with the
// drive replaced by its folder ("C:/x" and "C:x" both give folder + "/x"); any other
// path comes back unchanged.
HVN_PLATFORM_API std::string ResolveDriveRoot(const std::string& path);

// Network shares: "\\host\share" stands for the folder where that share is mounted here
// (a cifs, smb3 or smbfs line of /proc/self/mounts, read at each look-up so that shares
// mounted while the program runs count), or for a folder given with MapShareRoot, which
// wins. Host and share names ignore letter case, as on a Windows network. A share that is
// neither mapped nor mounted resolves below kUnmappedShareRoot, a folder that never exists
// and cannot be made, so that "\\etc\passwd" never names the local "/etc/passwd".
inline constexpr char kUnmappedShareRoot[] = "/proc/.unmapped-network-share";

struct ShareRoot {
    std::string host;
    std::string share; // empty: the host itself stands for the folder
    std::string folder;
};

// Maps "\\host\share" (an empty share: the whole host, whose shares are then the folder's
// sub-folders) onto fsFolder; an empty folder removes the mapping.
HVN_PLATFORM_API void MapShareRoot(const std::string& host, const std::string& share, const std::string& fsFolder);
HVN_PLATFORM_API void UnmapAllShareRoots();
// The network shares of a mount table's text (the format of /proc/self/mounts, octal
// escapes decoded), in its order.
HVN_PLATFORM_API std::vector<ShareRoot> SharesOfMountTable(const std::string& table);
// The mapped shares, then the mounted ones.
HVN_PLATFORM_API std::vector<ShareRoot> KnownShareRoots();
// A path with '/' separators that begins with "//host/share" made the share's folder; the
// rest of the path follows it.
HVN_PLATFORM_API std::string ResolveShareRoot(const std::string& path);

// A mapping for the life of a scope (tests and test drivers).
class DriveRootScope {
public:
    DriveRootScope(wchar_t letter, const std::string& fsFolder) : m_letter(letter), m_old(GetDriveRoot(letter))
    {
        MapDriveRoot(letter, fsFolder);
    }
    ~DriveRootScope() { MapDriveRoot(m_letter, m_old); }
    DriveRootScope(const DriveRootScope&) = delete;
    DriveRootScope& operator=(const DriveRootScope&) = delete;

private:
    wchar_t m_letter;
    std::string m_old;
};

class ShareRootScope {
public:
    ShareRootScope(const std::string& host, const std::string& share, const std::string& fsFolder)
        : m_host(host), m_share(share)
    {
        MapShareRoot(host, share, fsFolder);
    }
    ~ShareRootScope() { MapShareRoot(m_host, m_share, std::string()); }
    ShareRootScope(const ShareRootScope&) = delete;
    ShareRootScope& operator=(const ShareRootScope&) = delete;

private:
    std::string m_host, m_share;
};

} // namespace hvn::win
