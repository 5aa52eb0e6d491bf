#pragma once
// An STL file as a new part, and the bounds of an STL file without keeping a mesh. ASCII
// and binary files are told apart by their content; the import options travel with the
// file's name.
#include <array>
#include <cstdint>
#include <functional>
#include <string>

class MFile;

namespace CorvanCore {
class Part;
}

// The file of an import with the options that travel with it.
struct StlImportFile {
    std::wstring path;
    // 1 compact, 2 on disk, another value standard; -1 the preference's default.
    int32_t storageMode = -1;
    // Applied to the mesh uniformly after reading.
    double scaleFactor = 1.0;
    // The file's triangle count, compared with the large-mesh limit; the pre-scan of a
    // binary file sets it from the file's length.
    uint64_t triangleCount = 0;
};

// The preferences the STL import reads, and what other modules add to it; the preferences
// and the import set them.
struct StlImportSettings {
    bool largeMeshStorage = false;
    uint32_t largeMeshLimit = 0;
    int32_t defaultStorageMode = 0;
    // The two switches of the STL readers, handed on unchanged.
    int32_t sameOrientation = 0;
    int32_t oppositeOrientation = 0;
    // The import's after-load step, and the build-preparation module's companion file.
    std::function<void(const StlImportFile&, CorvanCore::Part*)> afterLoad;
    std::function<void(const StlImportFile&, CorvanCore::Part*)> readCompanion;
};
StlImportSettings& GetStlImportSettings();

// Opens the file and checks that it can be an STL file: STL text, or binary with the 84-byte
// header (ExamineStlFile); BadFileException otherwise (also for an empty file and for text
// that is no STL), with the file closed. True for text.
bool PrepareStlFile(MFile& file, const std::wstring& path);

// Extends the box (min x, max x, min y, max y, min z, max z, in file units) by every corner
// of the binary STL file and sets the request's triangle count from the file's length (the
// header's count is not trusted). BadFileException for a file shorter than one record; the
// file's position is left where it was.
void ScanBinaryStlBounds(StlImportFile& request, MFile& file, std::array<double, 6>& box);

// A part scaled while it was loaded carries "_Rescaled(<scale, 3 decimals>)" behind its name;
// a scale of exactly 1 adds nothing.
void AppendRescaledSuffix(CorvanCore::Part& part, double scale);

// A new part named after the file, or null when the file is no usable STL file.
CorvanCore::Part* LoadStlFile(const StlImportFile& file);
// Minimum and maximum of x, y and z in internal units; BadFileException for an unusable file.
std::array<double, 6> ReadStlBounds(const StlImportFile& file);
// File units (millimetres, or inches when that is the user unit) to internal units.
double FileUnitsToInternal(double value);
