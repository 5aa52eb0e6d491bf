/*
 * Turns an STL file into a part or into its bounds. Both ways begin with PrepareStlFile, which
 * leaves the file open and says whether it is text; loading turns its exception into null, while
 * the bounds call lets it through to the caller. Loading reads the whole mesh, then names, scales
 * and passes the part to the installed hooks. For bounds a text file is read into a temporary
 * mesh, but a binary one is just scanned. Reader switches, storage limits and hooks come from one
 * shared settings object.
 */
#include "document/parts/StlFileToPart.h"

#include <algorithm>
#include <memory>

#include "common/files/MFile.h"
#include "common/files/MFileName.h"
#include "common/MInternalUnits.h"
#include "common/MUserUnit.h"
#include "document/FileNameParts.h"
#include "document/project/ProjectInformation.h"
#include "kernel/formats/MStlBinaryStlPlacement.h"
#include "kernel/formats/MStlFiles.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/storage/MStlHybrid.h"
#include "model/scene/parts/Part.h"
#include "platform/win/Format.h"

using namespace CorvanCore;

StlImportSettings& GetStlImportSettings()
{
    // Made on the first call and shared from then on; callers get a reference, so a change is seen
    // by every later import.
    static StlImportSettings settings;
    return settings;
}

namespace {

MStlStorageState StorageOfMode(int32_t mode)
{
    switch (mode) {
    case 1:
        return MStlStorageState::Compact;
    case 2:
        return MStlStorageState::OnDisk;
    default:
        return MStlStorageState::Standard;
    }
}

} // namespace

bool PrepareStlFile(MFile& file, const std::wstring& path)
{
    if (!file.OPEN_READ(MFileName(path.c_str())))
        throw BadFileException("the STL file cannot be opened");
    if (file.SIZE() == 0) {
        file.CLOSE();
        throw BadFileException("the STL file is empty");
    }
    switch (ExamineStlFile(file).kind) {
    case StlFileKind::Text:
        return true;
    case StlFileKind::NotStl: {
        // The size is taken while the file is still open. A 50-byte file is reported as too short,
        // a 200-byte one as text that is no STL.
        const bool tooShort = file.SIZE() < 84;
        file.CLOSE();
        throw BadFileException(tooShort ? "the file is too short for a binary STL file"
                                        : "the file is text but no STL text");
    }
    case StlFileKind::Binary:
        break;
    }
    return false;
}

void ScanBinaryStlBounds(StlImportFile& request, MFile& file, std::array<double, 6>& box)
{
    const int64_t size = int64_t(file.SIZE());
    if (size < int64_t(STL_BINARY_HEADER_SIZE) + 1)
        throw BadFileException("the file is too short for a binary STL file");
    const int64_t records = CountBinaryStlRecords(size);
    request.triangleCount = uint64_t(records);
    // The caller's box stays untouched here, and ReadStlBounds recognises the case by the count of
    // 0.
    if (records == 0)
        return;
    // The scan restores the file's position itself.
    MStlBinaryStlExtent extent;
    ScanBinaryStlExtent(extent, file);
    // The box is widened, never replaced, so a first call needs an inverted one: the largest
    // double as minimum becomes -2 when the file's smallest x is -2.
    box[0] = std::min(box[0], double(extent.minX));
    box[1] = std::max(box[1], double(extent.maxX));
    box[2] = std::min(box[2], double(extent.minY));
    box[3] = std::max(box[3], double(extent.maxY));
    box[4] = std::min(box[4], double(extent.minZ));
    box[5] = std::max(box[5], double(extent.maxZ));
}

void AppendRescaledSuffix(Part& part, double scale)
{
    // The comparison is exact but the text is rounded: 1.5 adds "_Rescaled(1.500)", and 1.0001
    // still adds "_Rescaled(1.000)".
    if (scale != 1.0)
        part.SetName(part.GetName() + hvn::win::FormatW(L"_Rescaled(%.3f)", scale));
}

double FileUnitsToInternal(double value)
{
    // The factor is internal units per millimetre, hence 25.4 for inches. At 1000 units per
    // millimetre, a value of 2 gives 2000, or 50800 when the user unit is the inch.
    double result = value * double(MUnit::_Round(StdBase::MInternalUnits::Get()));
    if (MUserUnit::GetInstance().GetUnit() == MUserUnit::UNIT_INCH)
        result *= 25.4;
    return result;
}

Part* LoadStlFile(const StlImportFile& import)
{
    MFile file;
    bool ascii = false;
    try {
        ascii = PrepareStlFile(file, import.path);
    } catch (const BadFileException&) {
        return nullptr;
    }
    const StlImportSettings& settings = GetStlImportSettings();
    // The unique_ptr frees the part on every early return below; the mesh pointer is borrowed from
    // it.
    auto part = std::make_unique<Part>(new MStlBase());
    MStlBase* mesh = part->GetStl();
    int result = 0;
    if (ascii) {
        result = mesh->ReadAsciiStl(file, settings.sameOrientation, settings.oppositeOrientation);
    } else {
        MStlStorageState storage = StorageOfMode(import.storageMode == -1 ? settings.defaultStorageMode
                                                                          : import.storageMode);
        // Above the limit the large-mesh storage wins over what the import asked for.
        if (settings.largeMeshStorage && import.triangleCount > settings.largeMeshLimit)
            storage = StorageOfMode(2);
        // Storage is set while the mesh is still empty, before the reader fills it. Text files do
        // not pass through here, so their storage mode has no effect.
        if (storage != MStlStorageState::Standard)
            mesh->GetHybrid().SetStorageState(storage);
        result = mesh->ReadStl(file, settings.sameOrientation, settings.oppositeOrientation);
    }
    file.CLOSE();
    if (result != 1)
        return nullptr;
    part->SetName(filenameparts::TitleOf(import.path));
    mesh->SetName(filenameparts::TitleOf(import.path).c_str());
    // Scaling is about the origin, so the part's distance from it scales too. It follows the
    // naming because the suffix is added to the part's name; the mesh keeps the plain title.
    if (import.scaleFactor != 1.0) {
        const int32_t origin[3] = {0, 0, 0};
        const float factor = float(import.scaleFactor);
        mesh->Scale(factor, factor, factor, origin);
        AppendRescaledSuffix(*part, import.scaleFactor);
    }
    // The hooks see the part named and scaled but still owned here, so they must not delete it.
    if (settings.afterLoad)
        settings.afterLoad(import, part.get());
    if (settings.readCompanion)
        settings.readCompanion(import, part.get());
    return part.release();
}

std::array<double, 6> ReadStlBounds(const StlImportFile& import)
{
    MFile file;
    const bool ascii = PrepareStlFile(file, import.path);
    // Every minimum starts at the largest double and every maximum at the lowest. A file without
    // triangles returns this as it is, so a caller can tell it by a minimum above its maximum.
    std::array<double, 6> bounds{1.7976931348623157e308, -1.7976931348623157e308, 1.7976931348623157e308,
                                 -1.7976931348623157e308, 1.7976931348623157e308, -1.7976931348623157e308};
    // ASCII first: a text file read as binary gives nonsense bounds.
    if (ascii) {
        const StlImportSettings& settings = GetStlImportSettings();
        MStlBase mesh;
        mesh.ReadAsciiStl(file, settings.sameOrientation, settings.oppositeOrientation);
        file.CLOSE();
        if (mesh.CountTriangles() == 0)
            return bounds;
        bounds = {mesh.GetBoundingBoxMinX(), mesh.GetBoundingBoxMaxX(), mesh.GetBoundingBoxMinY(),
                  mesh.GetBoundingBoxMaxY(), mesh.GetBoundingBoxMinZ(), mesh.GetBoundingBoxMaxZ()};
        return bounds;
    }
    // The import is const, so a copy receives the triangle count.
    StlImportFile request = import;
    std::array<double, 6> box = bounds;
    try {
        ScanBinaryStlBounds(request, file, box);
    } catch (const BadFileException&) {
        file.CLOSE();
        throw;
    }
    file.CLOSE();
    // Returns before the conversion, which would overflow the start values to infinity.
    if (request.triangleCount == 0)
        return bounds;
    for (size_t i = 0; i < box.size(); ++i)
        bounds[i] = FileUnitsToInternal(box[i]);
    return bounds;
}
