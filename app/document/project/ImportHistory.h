#pragma once
// What an import needs to know of a project or part file before it reads it: whether the
// file carries part history (milestones), which the import does not bring along.
#include <string>

class MSAXFileVersionInfo;

namespace Import {
// True when a part file, or a project of file version 1.1, holds at least one "Milestone"
// along Database/Objects/Object/Stl/Mesh/IDCard/History/Milestones. Files that cannot be
// read, and projects of any other version, answer false: their reader reports them.
bool FileContainsHistory(const std::wstring& path);
} // namespace Import

// The file version of a project without telling the user anything; false when the file
// cannot be read.
bool ReadProjectFileVersionQuietly(MSAXFileVersionInfo& version, const std::wstring& path);
