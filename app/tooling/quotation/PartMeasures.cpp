// The part's measures for the cost functions and its record in the quotation file.
#include "tooling/quotation/PartMeasures.h"

#include <cmath>
#include <cstdlib>

#include "common/files/MFile.h"
#include "kernel/geometry/transforms/MMTransform.h"
#include "model/scene/items/ItemInterfaces.h"
#include "model/scene/parts/Part.h"
#include "tooling/quotation/PropertyRecords.h"
#include "tooling/quotation/TuningParameters.h"

namespace {

constexpr double kUnitsPerMillimetre = 10000.0;

double Millimetres(int32_t units)
{
    return double(units) / kUnitsPerMillimetre;
}

// The largest face of the block of the extents grown by the margin, in cm².
float LargestBlockFace(int32_t dx, int32_t dy, int32_t dz, float margin)
{
    const float x = float(Millimetres(dx)) + margin;
    const float y = float(Millimetres(dy)) + margin;
    const float z = float(Millimetres(dz)) + margin;
    float r = x * y;
    if (y * z > r)
        r = y * z;
    if (x * z > r)
        r = x * z;
    return r / 100.0f;
}

bool ReadMeasureInt(MFile& file, int32_t& value)
{
    int32_t read = 0;
    if (file.READ(&read, 1) != 1)
        return false;
    value = read;
    return true;
}

bool WriteMeasureInt(MFile& file, int32_t value)
{
    return file.WRITE(&value, 1) == 1;
}

} // namespace

void CPricoraStlParameters::SetFromPart(CorvanCore::Part* part, bool updateName)
{
    if (!part) {
        if (updateName)
            projectName.clear();
        deltaX = deltaY = deltaZ = 0;
        return;
    }
    if (updateName) {
        std::wstring name = part->GetName();
        const size_t slash = name.find_last_of(L"\\/");
        if (slash != std::wstring::npos)
            name.erase(0, slash + 1);
        const size_t dot = name.find_last_of(L'.');
        if (dot != std::wstring::npos && dot > 0)
            name.erase(dot);
        projectName = name;
    }
    CorvanCore::IntegerBox box;
    static_cast<CorvanCore::IBoundingBox&>(*part).GetBoundingBox(box, true, MMTransformMatrix());
    if (!box.IsNonEmpty()) {
        deltaX = deltaY = deltaZ = 0;
        return;
    }
    // The box's corners are 32-bit; their difference may not be.
    auto extent = [&box](int axis) {
        const int64_t d = std::llabs(int64_t(box.v[2 * axis + 1]) - int64_t(box.v[2 * axis]));
        return int32_t(d > INT32_MAX ? INT32_MAX : d);
    };
    deltaX = extent(0);
    deltaY = extent(1);
    deltaZ = extent(2);
}

float CPricoraStlParameters::GetProjectedArea(const MPQTuningParameters& technology) const
{
    const float r = LargestBlockFace(deltaX, deltaY, deltaZ, technology.blockMargin);
    if (technology.areaFactorOff)
        return r;
    const float f = technology.SurfaceInfluence;
    return f < 1.0f ? r + (1.0f - f) * (2000.0f - r) : f * r;
}

float CPricoraStlParameters::GetBlockArea(const MPQTuningParameters& technology) const
{
    return LargestBlockFace(deltaX, deltaY, deltaZ, technology.blockMargin + technology.blockMarginExtra);
}

float CPricoraStlParameters::GetHeight() const
{
    return float(Millimetres(deltaZ));
}

float CPricoraStlParameters::GetDiagonal() const
{
    const double x = Millimetres(deltaX), y = Millimetres(deltaY);
    return float(std::sqrt(x * x + y * y));
}

int CPricoraStlParameters::GetSizeClass(const MPQTuningParameters& technology) const
{
    const float a = GetProjectedArea(technology);
    switch (sizeClassMode) {
    case 0:
        return a > 100.0f ? 0 : (a > 16.0f ? 1 : 2);
    case 1:
        return 3;
    case 2:
        if (a > 40.0f)
            return 4;
        if (a > 20.0f)
            return 5;
        if (a > 10.0f)
            return 6;
        if (a > 5.0f)
            return 7;
        return a > 2.0f ? 8 : 9;
    default:
        return 10;
    }
}

bool CPricoraStlParameters::ReadRecordFields(MFile& file, bool withMaterialIndex)
{
    if (!quotation::ReadAnsiRecord(file, projectName) || !quotation::ReadAnsiRecord(file, productName))
        return false;
    for (int32_t* field : {&deltaX, &deltaY, &deltaZ, &sizeClassMode, &technologyIndex})
        if (!ReadMeasureInt(file, *field))
            return false;
    if (withMaterialIndex && !ReadMeasureInt(file, materialIndex))
        return false;
    for (int32_t* field : {&dataChoice, &cavityMultiplicity, &dataQuality})
        if (!ReadMeasureInt(file, *field))
            return false;
    unsigned char drafted = 0;
    if (file.READ(&drafted, 1) != 1)
        return false;
    partAlreadyDrafted = drafted == 1;
    return true;
}

bool CPricoraStlParameters::ReadRecordOld(MFile& file)
{
    return ReadRecordFields(file, false);
}

bool CPricoraStlParameters::ReadRecord(MFile& file)
{
    return ReadRecordFields(file, true);
}

bool CPricoraStlParameters::WriteRecord(MFile& file) const
{
    if (!quotation::WriteAnsiRecord(file, projectName) || !quotation::WriteAnsiRecord(file, productName))
        return false;
    for (int32_t field : {deltaX, deltaY, deltaZ, sizeClassMode, technologyIndex, materialIndex, dataChoice,
                          cavityMultiplicity, dataQuality})
        if (!WriteMeasureInt(file, field))
            return false;
    const unsigned char drafted = partAlreadyDrafted ? 1 : 0;
    return file.WRITE(&drafted, 1) == 1;
}
