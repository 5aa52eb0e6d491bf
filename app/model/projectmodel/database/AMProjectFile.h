#pragma once
// Saving a project database as a project file: its meshes as mesh objects, then one object
// per unique part and per platform (identity, properties, instances with their placements
// and unique parts, assembly groups), then the slice stacks of imported slice sets, all
// through the exchange file writer.
#include <cstdint>
#include <string>
#include <vector>

namespace HvnAM {

class Database;
class Platform;

struct ProjectWriteSettings {
    // Plain XML instead of the packed container.
    bool PlainXml = false;
    // Handed to every mesh object: the meshes carry their identifiers.
    bool MeshOption = false;
};

class ProjectFileWriter {
public:
    enum : int32_t { ResultOk = 0, ResultWriteFailed = 2 };

    // Every platform of the database when none are listed; its meshes, unique parts and
    // slice stacks always. False (result 2) when the file cannot be written.
    bool Write(const std::wstring& path);

    ProjectWriteSettings Settings;
    const Database* Source = nullptr;
    std::vector<Platform*> Platforms;
    int32_t Result = ResultOk;
};

// Reads a file written by ProjectFileWriter into the database: its unique parts (marked
// new, owning their meshes), meshes no unique part holds as stand-alone meshes, its
// platforms and its slice stacks. False, with `error` telling why, for a file that cannot be read or whose
// references do not resolve; the database then keeps nothing of it.
bool ReadProjectFile(const std::wstring& path, Database& database, std::wstring& error);

} // namespace HvnAM
