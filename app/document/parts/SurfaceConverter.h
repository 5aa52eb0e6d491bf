#pragma once
// IGES and VDA-FS surface files become STL files through the outside converter programs
// ("IGTOSTL.EXE", "VDTOSTL.EXE" in the installation folder the registry names): a parameter
// file in a fixed-column text format is written, the converter runs on it and the
// parameter file is removed again.
#include <cstdint>
#include <string>

struct ConverterSettings {
    bool loaded = false;
    float tolerance1 = 0.1f; // "[24]"
    float tolerance2 = 0.2f; // "[27]"
    float tolerance3 = 0.2f; // "[26]"
    bool switch1 = false;    // option bit 9
    bool switch2 = false;    // option bit 7
    bool switch3 = false;    // option bit 10
    int32_t mode = 0;        // not written
    int32_t choice1 = 0;     // "[ 9]"
    bool switch4 = false;    // "[23]" Y or N
    bool switch5 = false;    // option bit 13
    int32_t choice2 = 0;     // "[22]", 3 for 0
    float tolerance4 = 0.1f; // "[25]"
};

enum SurfaceFileKind : int32_t { SurfaceFileIges = 1, SurfaceFileVda = 2 };

// From the preferences (chapter "Import/Converter"); sets loaded.
void LoadConverterSettings(ConverterSettings& settings);
void StoreConverterSettings(const ConverterSettings& settings);
// The input path with its extension replaced by ".stl".
std::wstring ConverterStlPath(const std::wstring& inputPath);

// The parameter file's bytes; empty for a kind that is neither IGES nor VDA-FS, or for a
// path with a line break.
std::string MakeConverterParameters(const std::wstring& outputPath, const ConverterSettings& settings,
                                    const std::wstring& inputShortPath, int32_t kind);

// Writes the parameter file to a new, exclusively created temporary file, runs the converter
// with "@" and that file's path as its one argument, waits for it and removes the file.
// True when the converter could be started.
bool RunSurfaceConverter(const std::wstring& outputPath, const ConverterSettings& settings,
                         const std::wstring& inputShortPath, int32_t kind);
