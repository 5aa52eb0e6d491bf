#pragma once
// What the quotation knows of the moulded part: its names, cavities, extents, the chosen
// technology and material and the state of its 3D data; with the measures the cost
// functions take from them and the record of the quotation file.
#include <cstdint>
#include <string>

class MFile;
class MPQTuningParameters;
namespace CorvanCore {
class Part;
}

class CPricoraStlParameters {
public:
    virtual ~CPricoraStlParameters() = default;

    // The extents of the part's bounding box in its own coordinates and, when asked, the
    // project name from the part's name (its file name, without folder or extension).
    // Without a part the extents are 0 and the name is emptied when asked.
    void SetFromPart(CorvanCore::Part* part, bool updateName);

    // The largest face of the block around the part (extents plus blockMargin), cm²,
    // scaled by SurfaceInfluence unless areaFactorOff: below 1 it moves the area towards
    // 2000, from 1 on it multiplies.
    float GetProjectedArea(const MPQTuningParameters& technology) const;
    // The same face with both margins and no scaling.
    float GetBlockArea(const MPQTuningParameters& technology) const;
    // Millimetres.
    float GetHeight() const;
    float GetDiagonal() const;
    // 0..10 by the size-class mode and the projected area.
    int GetSizeClass(const MPQTuningParameters& technology) const;

    // Files of version 7 and lower lack the material index, which then keeps its value.
    // False at the first field not read in full, or at a text count that is negative or
    // beyond the bytes left.
    bool ReadRecordOld(MFile& file);
    bool ReadRecord(MFile& file);
    bool WriteRecord(MFile& file) const;

    std::wstring projectName;
    std::wstring productName;
    int32_t cavityMultiplicity = 1;
    // Internal length units (10000 per millimetre).
    int32_t deltaX = 0;
    int32_t deltaY = 0;
    int32_t deltaZ = 0;
    int32_t sizeClassMode = 1;
    int32_t technologyIndex = -1;
    int32_t materialIndex = -1;
    // 0: 3D data, 1: only 2D data.
    int32_t dataChoice = 0;
    int32_t dataQuality = 0;
    bool partAlreadyDrafted = false;

private:
    bool ReadRecordFields(MFile& file, bool withMaterialIndex);
};
