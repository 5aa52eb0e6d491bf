// The caption record of a technology in the quotation file.
#include "tooling/quotation/records/CaptionRecord.h"

#include <iterator>

#include "common/files/MFile.h"
#include "tooling/quotation/PropertyRecords.h"

namespace {

// In the file's order; null marks the two positions kept empty. The counts at which the
// layouts 1 to 4 end follow.
constexpr const wchar_t* kRecordCaptions[] = {
    L"DimensionX", L"DimensionY", L"DimensionZ", nullptr, L"Quality3D", L"Draft", L"PartPlate0", L"PartPlate1",
    L"PartPlate2", L"PartPlate3", L"RibsWidth", L"RibsHeight", L"GeometricComplexity", L"LandSurfaces0",
    L"LandSurfaces1", L"LandSurfaces2", L"Ribs0", L"Ribs1", L"Ribs2", L"Ribs3", L"CavityMultiplicity",
    L"InjectionMaterial", L"InjectionPressure", L"MinimalWallThickness", L"Material", L"SlideComplexity0",
    L"SlideComplexity1", L"SlideComplexity2", L"SlideSize0", L"SlideSize1", L"SlideSize2", nullptr, L"Strength0",
    L"Strength1", L"Strength2", L"Flow0", L"Flow1", L"Flow2", L"OtherMechanical0", L"OtherMechanical1", L"Removal0",
    L"Removal1", L"Removal2", L"Removal3", L"Removal4", L"Removal5", L"Gate0", L"Gate1", L"Gate2", L"Gate3", L"Gate4",
    L"Gate5", L"Gate6", L"Cooling0", L"Cooling1", L"Cooling2", L"Cooling3", L"Eject0", L"Eject1", L"Eject2",
    L"Pins0", L"Pins1", L"Pins2", L"GraniteSize0", L"GraniteSize1", L"GraniteSize2", L"CopperSize0",
    L"CopperSize1", L"CopperSize2", L"GraniteComplexity0", L"GraniteComplexity1", L"GraniteComplexity2",
    L"CopperComplexity0", L"CopperComplexity1", L"CopperComplexity2", L"Tolerance0", L"Tolerance1",
    L"Tolerance2", L"Tolerance3", L"Tolerance4", L"SurfaceRequirementsLower0", L"SurfaceRequirementsLower1",
    L"SurfaceRequirementsLower2", L"SurfaceRequirementsLower3", L"SurfaceRequirementsLower4",
    L"SurfaceRequirementsLower5", L"SurfaceRequirementsUpper0", L"SurfaceRequirementsUpper1",
    L"SurfaceRequirementsUpper2", L"SurfaceRequirementsUpper3", L"SurfaceRequirementsUpper4",
    L"SurfaceRequirementsUpper5",
    // Layout 2.
    L"OtherMechanical2",
    // Layout 3.
    L"NumberOfParts", L"InjectionMaterial2", L"Machine", L"SetupTime", L"OperatorWages", L"InjectionTime",
    L"CoolingTime", L"EjectionTime", L"CycleTime", L"FinishingTime", L"ExtraCost", L"VolumePart",
    L"MaterialWaste", L"AdditionalCostVolume", L"CostInjectedPart", L"TotalCost", L"CostInjectedPart2nd",
    L"TotalCost2nd",
    // Layout 4.
    L"BatchSize", L"SetupTimeBatch"};

// Exclusive ends into kRecordCaptions: layout 1 reads positions 0 to 91, layout 2 adds position
// 92, layout 3 goes on to 110 and layout 4 to 112. A new caption may only be appended, with a new
// end, because an insertion would shift each later field of the files already written.
constexpr size_t kLayoutEnd[] = {92, 93, 111, 113};
static_assert(std::size(kRecordCaptions) == kLayoutEnd[3]);
// The two null positions take up fields in the file but have no caption in CPricoraLabels, hence
// the 2.
static_assert(kLayoutEnd[3] == CPricoraLabels::kCaptionCount + 2);

} // namespace

namespace quotation {

// Versions 9 to 12 give layout 2, version 13 gives 3, and 14 or later gives 4.
int CaptionLayoutForVersion(int recordVersion)
{
    if (recordVersion <= 8)
        return 1;
    if (recordVersion <= 12)
        return 2;
    return recordVersion == 13 ? 3 : 4;
}

bool WriteCaptionRecord(MFile& file, const CPricoraLabels& labels)
{
    for (const wchar_t* element : kRecordCaptions) {
        const std::wstring* caption = element ? labels.Find(element) : nullptr;
        // A null position, or a name that Find does not know, is written as an empty text, so the
        // fields after it keep their places.
        if (!WriteAnsiRecord(file, caption ? *caption : std::wstring()))
            return false;
    }
    return true;
}

bool ReadCaptionRecord(MFile& file, CPricoraLabels& labels, int layout)
{
    // Clamps the layout so that the index stays inside the table: 0 reads 92 fields and 7 reads
    // 113.
    const size_t end = kLayoutEnd[layout < 1 ? 0 : layout > 4 ? 3 : layout - 1];
    for (size_t i = 0; i < end; ++i) {
        std::wstring* caption = kRecordCaptions[i] ? labels.Find(kRecordCaptions[i]) : nullptr;
        // The field is read into a copy, so a failed read leaves the caption alone. At a null
        // position the text is read only to move past it and is then dropped.
        std::wstring text = caption ? *caption : std::wstring();
        if (!ReadAnsiRecord(file, text))
            return false;
        if (caption)
            *caption = std::move(text);
    }
    return true;
}

} // namespace quotation
