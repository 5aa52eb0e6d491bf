#pragma once
// The values and captions that five pricing pages exchange with the calculation: part
// geometry, construction, moulding process, electrodes and requirements. The captions
// are the current technology's, so each technology may word its options itself.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

class CPricoraPage0Parameters {
public:
    virtual ~CPricoraPage0Parameters() = default;
    bool operator==(const CPricoraPage0Parameters&) const = default;
    // Labels 0-18 with one blank fourth text.
    std::array<std::wstring, 20> captions;
    uint32_t angledShutOffs = 0;
    uint32_t freeformShutOffs = 0;
    uint32_t horizontalShutOffs = 0;
    uint32_t geometricComplexity = 0;
    uint32_t ribsCategory = 0;
    uint32_t partingPlane = 0;
    int32_t ribsHeight = 0;
    int32_t ribsWidth = 0;
    int32_t deltaX = 0;
    int32_t deltaY = 0;
    int32_t deltaZ = 0;
    // 1 while the part is not drafted yet.
    int32_t draftToApply = 0;
    int32_t dataQuality = 0;
};

class CPricoraPage1Parameters {
public:
    virtual ~CPricoraPage1Parameters() = default;
    bool operator==(const CPricoraPage1Parameters&) const = default;
    // Labels 19-29, a blank, labels 30-44.
    std::array<std::wstring, 27> captions;
    float injectionPressure = 0.0f;
    uint32_t flowClass = 0;
    uint32_t strengthClass = 0;
    uint32_t injectionPressureGiven = 0;
    int32_t minimalWallThickness = 0;
    uint32_t angledPinRemovals = 0;
    uint32_t smallHydraulicRemovals = 0;
    uint32_t mediumHydraulicRemovals = 0;
    uint32_t largeHydraulicRemovals = 0;
    uint32_t manualRemovals = 0;
    uint32_t springRemovals = 0;
    uint32_t unscrewingDevices = 0;
    uint32_t latchLocks = 0;
    uint32_t otherMechanism2 = 0;
    int32_t cavityMultiplicity = 1;
    // In the cavity block's order.
    std::array<uint32_t, 9> slides{};
    int32_t technologyIndex = -1;
    int32_t materialIndex = -1;
};

class CPricoraPage2Parameters {
public:
    virtual ~CPricoraPage2Parameters() = default;
    bool operator==(const CPricoraPage2Parameters&) const = default;
    // Labels 45-61.
    std::array<std::wstring, 17> captions;
    uint32_t profiledEjectorPins = 0;
    uint32_t ejectorSleeves = 0;
    uint32_t standardEjectorPins = 0;
    uint32_t coolingClass = 0;
    uint32_t ejectionClass = 0;
    uint32_t injectionClass = 0;
};

// Each group by size from the last to the first of the cavity block and, within a size,
// by difficulty.
class CPricoraPage3Parameters {
public:
    bool operator==(const CPricoraPage3Parameters&) const = default;
    // Labels 62-64, 68-70, 65-67, 71-73.
    std::array<std::wstring, 12> captions;
    std::array<uint32_t, 9> graphite{};
    std::array<uint32_t, 9> copper{};
};

class CPricoraPage4Parameters {
public:
    virtual ~CPricoraPage4Parameters() = default;
    bool operator==(const CPricoraPage4Parameters&) const = default;
    // Labels 74-90.
    std::array<std::wstring, 17> captions;
    uint32_t surfaceUpper = 0;
    uint32_t surfaceLower = 0;
    uint32_t tolerances = 0;
};

namespace quotation {

// The technology label of each caption of a page's block, in block order (0 part geometry,
// 1 construction, 2 moulding process, 3 electrodes, 4 requirements, 5 injection part); -1
// for a spare text.
std::vector<int> PageCaptionLabels(int page);

} // namespace quotation
