#pragma once
// The settings a project-model reader or writer works under, copied from its creator into
// every nested persister, and the process-wide static settings that seed a read.
#include <cstdint>
#include <memory>
#include <set>
#include <string>

namespace HvnAM {

class AMXFileObjectRead {
public:
    // The default reading; the static settings are loaded the first time one is made.
    AMXFileObjectRead();

    // Passed unchanged to the mesh reader.
    uint8_t meshOptionFlag = 0;
    int32_t meshOptionMode = 1;
    // The folder of the file read; relative names are taken from it.
    std::wstring folder;
    // Components with a preprocessed shape are replaced by it once read.
    bool replaceComponentsByPreprocessed = false;
    bool skipSupports = false;
};

class AMXFileObjectWrite {
public:
    // The folder of the file written; separate files go beside it.
    std::wstring folder;
    uint8_t projectWriterFlag = 0;
    // Passed unchanged to the mesh writer.
    uint8_t meshOptionFlag = 0;
    int32_t meshOptionMode = 0;
    bool uniquePartsAsSeparateFiles = false;
    bool writeUniquePartFiles = false;
    // A shape's mesh is written as the number of a mesh the file holds elsewhere.
    bool meshByReference = false;
    // A shape's mesh goes to a project file of its own beside the written one.
    bool meshesAsSeparateFiles = false;
    bool writeMeshFiles = false;
    // The main component's mesh is the mesh the assembly is written with (its "AssemblyInfo"):
    // the reader has it already, so only its name is written, no reference the file could
    // not resolve.
    bool mainMeshImplied = false;
    // Set by the component writer from the above: the shape's mesh is not written.
    bool omitMesh = false;
    uint8_t callerByte = 0;
    uint16_t callerWord = 0;
    // The separate file names given so far in this write, shared by every copy of the
    // context, so that two meshes of one name do not overwrite each other's file.
    std::shared_ptr<std::set<std::wstring>> separateFileNames = std::make_shared<std::set<std::wstring>>();
};

// Read once per process from the per-user temporary folder; missing or unreadable: all
// false. The program never writes the file.
class StaticSettings {
public:
    static const StaticSettings& Get();
    // The file the settings come from.
    static std::wstring FileName();

    bool replaceComponentsByPreprocessedAtLoadTime = false;
};

} // namespace HvnAM
