#pragma once
// Drive roots: a drive letter ("C:", "Z:") can stand for a folder of the file system, so
// that Windows paths with a drive name something real. Unmapped drives stay text.
#include <string>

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

} // namespace hvn::win
