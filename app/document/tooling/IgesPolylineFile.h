#pragma once
// 3D polylines as an IGES file: one Copious Data entity (type 106, form 12) per polyline.
// The directory and parameter sections grow entity by entity in two temporary files made
// exclusively for this writer; the final file is then assembled from the start line, the
// global section, both temporary files and the terminate line. Fixed 80-column lines, each
// ended by a single LF.
#include <cstdint>
#include <cstdio>
#include <string>

class MFileIgesPolyline {
public:
    MFileIgesPolyline() = default;
    MFileIgesPolyline(const MFileIgesPolyline&) = delete;
    MFileIgesPolyline& operator=(const MFileIgesPolyline&) = delete;
    // Closes and removes what is still open or there.
    ~MFileIgesPolyline();

    bool OpenParameterFile();
    bool OpenDirectoryFile();
    // `count` points of x, y, z floats from `points[3 * first]`; false on a write error.
    bool WritePolyline(uint32_t count, const float* points, uint64_t first);
    bool CloseTemporaryFiles();
    // False when the output cannot be written whole.
    bool WriteFile(const std::wstring& path, bool inch);
    bool RemoveTemporaryFiles();

private:
    bool ParameterLineEnd();
    std::string m_parameterPath, m_directoryPath;
    std::FILE* m_parameters = nullptr;
    std::FILE* m_directory = nullptr;
    bool m_failed = false;
    uint32_t m_pCounter = 1, m_dePointer = 1, m_dCounter = 1;
    uint32_t m_entityFirstLine = 0, m_entityLines = 0;
    std::string m_line; // the parameter line being built
};
