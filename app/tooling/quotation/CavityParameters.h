#pragma once
// The features of the mould cavity and of the mould construction that the pricing pages
// fill in, and the extra cost lines of a quotation.
#include <cstdint>
#include <string>

class MFile;
class MPQTuningParameters;
class CPricoraStlParameters;

class CPricoraCavityParameters {
public:
    CPricoraCavityParameters();
    virtual ~CPricoraCavityParameters() = default;
    bool operator==(const CPricoraCavityParameters&) const = default;

    // Records of quotation files of version 7 and lower, and of the later ones. False at
    // the first field not transferred in full.
    bool ReadRecordOld(MFile& file);
    bool ReadRecord(MFile& file);
    bool WriteRecord(MFile& file) const;

    uint32_t geometricComplexity = 0;
    uint32_t angledShutOffs = 0;
    uint32_t freeformShutOffs = 0;
    uint32_t horizontalShutOffs = 0;
    // [difficulty: simple, normal, complex][size: small, medium, large]
    uint32_t slides[3][3] = {};
    // [difficulty][size: large, medium, small]
    uint32_t graphite[3][3] = {};
    uint32_t copper[3][3] = {};
    uint32_t ribsCategory = 0;
    uint32_t partingPlane = 0;
    uint32_t surfaceUpper = 0;
    uint32_t surfaceLower = 0;
    uint32_t tolerances = 0;
    // Internal length units.
    int32_t ribsHeight = 0;
    int32_t ribsWidth;
    bool cavityFlag = true;
};

class CPricoraBaseParameters {
public:
    CPricoraBaseParameters();
    virtual ~CPricoraBaseParameters() = default;
    bool operator==(const CPricoraBaseParameters&) const = default;

    uint32_t profiledEjectorPins = 0;
    uint32_t ejectorSleeves = 0;
    uint32_t standardEjectorPins = 0;
    float injectionPressure = 0.0f;
    // The pressure counts only when set.
    bool injectionPressureGiven = false;
    uint32_t latchLocks = 0;
    uint32_t otherMechanism2 = 0;
    uint32_t angledPinRemovals = 0;
    uint32_t smallHydraulicRemovals = 0;
    uint32_t mediumHydraulicRemovals = 0;
    uint32_t largeHydraulicRemovals = 0;
    uint32_t manualRemovals = 0;
    uint32_t springRemovals = 0;
    uint32_t unscrewingDevices = 0;
    uint32_t coolingClass = 0;
    uint32_t ejectionClass = 0;
    uint32_t injectionClass = 0;
    uint32_t flowClass = 0;
    uint32_t strengthClass = 0;
    // Internal length units.
    int32_t minimalWallThickness;
};

// A line of extra costs; the unit price (in the current technology's main currency) and
// the quantity are decimal texts, read in the C locale: anything else counts as 0.
struct CPricoraDetailedCost {
    std::wstring description;
    std::wstring unitPrice;
    std::wstring quantity;
    std::wstring remark;
};

namespace quotation {

// Two user length units in internal units: the default rib width and wall thickness.
int32_t TwoUserUnits();

// How hard the cavity is to make, from its features, the technology's electrode, slide
// and finishing factors and the part's measures. A part without extents has no height
// to diagonal ratio: its curve term counts 0.
float GetCavityComplexity(const MPQTuningParameters& technology, const CPricoraStlParameters& part,
                          const CPricoraCavityParameters& cavity);

} // namespace quotation
