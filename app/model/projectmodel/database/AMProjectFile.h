#pragma once
// Saving a project database as a project file: its meshes as mesh objects, then one object
// per unique part and per platform (identity, properties, instances with their placements
// and unique parts, assembly groups), then the slice stacks of imported slice sets and the
// supports of the written meshes, all through the exchange file writer.
#include <cstdint>
#include <string>
#include <vector>

class MStlBase;

namespace HvnAM {

class Database;
class Platform;
class UniquePart;

struct ProjectWriteSettings {
    // Plain XML instead of the packed container.
    bool PlainXml = false;
    // Handed to every mesh object: the meshes carry their identifiers.
    bool MeshOption = false;
    // The database's unique parts are not added to the listed ones.
    bool SkipUniqueParts = false;
    // Each unique part goes to a project file of its own beside the written one, named
    // after the part (or its mesh, or "UniquePart"); instances then name their part by
    // revision GUID, global GUID and name. Without WriteUniquePartFiles only the names
    // are written.
    bool UniquePartsAsSeparateFiles = false;
    bool WriteUniquePartFiles = true;
};

class ProjectFileWriter {
public:
    enum : int32_t { ResultOk = 0, ResultWriteFailed = 2 };

    // With no platform and no unique part listed, every platform of the database and its
    // stand-alone meshes and slice stacks; the database's unique parts unless skipped; the
    // listed meshes always. Each object is written once. False (result 2) when the file
    // cannot be written.
    bool Write(const std::wstring& path);

    ProjectWriteSettings Settings;
    const Database* Source = nullptr;
    std::vector<Platform*> Platforms;
    std::vector<UniquePart*> UniqueParts;
    std::vector<MStlBase*> Meshes;
    int32_t Result = ResultOk;
};

// Reading a project file into a database; see ReadProjectFile. The database is changed only
// by a read that succeeds; a failed one leaves status 2 and the reason in `error`.
class AMXFileReadContext {
public:
    enum : int32_t { StatusOk = 0, StatusReadFailed = 2 };
    bool Read(const std::wstring& path);

    Database* database = nullptr;
    // "Support" objects are skipped: the parts come without their supports.
    bool skipSupports = false;
    int32_t status = StatusOk;
    std::wstring error;
};

// Reads a file written by ProjectFileWriter into the database: its unique parts (marked
// new, owning their meshes), meshes no unique part holds as stand-alone meshes, its
// platforms and its slice stacks. A unique part kept in a file of its own ("Path": a plain
// name in the project's folder) is read from it; instances that name their part by GUID
// link to the file's or the database's part of that revision GUID, else global GUID, else
// name, and are left out when none answers. False, with `error` telling why, for a file
// that cannot be read or whose numbered references do not resolve; the database then
// keeps nothing of it. Supports of the file's meshes come attached to them (see
// ProjectSupports.h) unless `skipSupports`.
bool ReadProjectFile(const std::wstring& path, Database& database, std::wstring& error, bool skipSupports = false);

} // namespace HvnAM
