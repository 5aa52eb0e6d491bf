#pragma once
// Writes where the active section plane of the active data set cuts the visible, selected
// parts: as IGES polylines through an IGES polyline writer, or as a DXF drawing of
// polylines written here. Neither changes the model.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kernel/geometry/MMPoint.h"

class MFileName;

namespace CorvanCore {

class DataSet;
class Part;

// The IGES polyline writer of the import and converter client. It gathers polylines in
// temporary files of its own (private, uniquely named) and assembles the IGES file.
class IIgesPolylineWriter {
public:
    virtual ~IIgesPolylineWriter() = default;
    virtual bool CreateParameterFile() = 0;
    virtual bool CreateDirectoryFile() = 0;
    // `count` points of `points`, from index `first`.
    virtual bool AddPolyline(uint32_t count, const std::vector<MMPoint3d<float>>& points, uint32_t first) = 0;
    virtual bool FlushTemporaryFiles() = 0;
    virtual bool WriteIgesFile(const std::wstring& fileName) = 0;
    // Removes the temporary files.
    virtual bool Finish() = 0;
};
// Where the writer comes from; none installed: the IGES command reports 34963.
void SetIgesPolylineWriterFactory(std::function<std::unique_ptr<IIgesPolylineWriter>()> factory);
// A writer from the installed factory; null without one.
std::unique_ptr<IIgesPolylineWriter> CreateIgesPolylineWriter();

namespace SectionExport {

constexpr int32_t KIND_IGES = 316;
constexpr int32_t KIND_DXF = 317;

// The parts of the data set that are visible and selected, in its order.
std::vector<Part*> GetExportedParts(DataSet& set);
// "Section" with the extension, or "<part>_section" when the data set holds one part.
std::wstring ProposedFileName(DataSet& set, int32_t kind);
// Asks for the file in a save dialog; false without parts or on Cancel.
bool ChooseSectionExportFile(int32_t kind, std::wstring& fileName);
// Appends the active section's contours of the parts (points in user units, counts).
bool CollectSectionContours(DataSet& set, const std::vector<Part*>& parts, std::vector<MMPoint3d<float>>& points,
                            std::vector<uint32_t>& counts);

// The DXF text: LF line ends, "%f" numbers in the C locale, each point turned by the
// rotation that takes (0, 0, 1) onto the unit normal (single precision), Z dropped.
std::string FormatSectionDxf(const std::vector<MMPoint3d<float>>& points, const std::vector<uint32_t>& counts,
                             const MMPoint3d<double>& normal);
// Writes the text; a file that cannot be written completely is removed and the failure
// logged.
bool WriteSectionDxf(const MFileName& name, const std::string& text);

bool ExportSectionToDxf();
bool ExportSectionToIges();

} // namespace SectionExport

} // namespace CorvanCore
