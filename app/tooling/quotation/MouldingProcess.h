#pragma once
// What one moulded part costs to produce: machine time per shot, set-up of the batches,
// material with waste and extra costs; the inputs of the moulding page and the results.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "tooling/quotation/PropertyRecords.h"

class CPricoraCalc;
class MFile;

class CPricoraMouldingProcess {
public:
    // The name the material and the machine carry until one is chosen.
    static constexpr const wchar_t* kUnspecified = L"unspecified";

    explicit CPricoraMouldingProcess(CPricoraCalc* owner);

    // Always writes the whole record. Files of version 10 and lower hold none; version 12
    // and lower stop after the machine, 13 before the batch. On failure the error text
    // names the part that failed; success clears it.
    bool WriteRecord(MFile& file, std::wstring& error) const;
    bool ReadRecord(MFile& file, int version, std::wstring& error);

    std::array<std::wstring, 20> captions;
    uint32_t numberOfParts = 0;
    uint32_t batchSize = 0;
    double setupTime = 20.0;      // minutes, first batch
    double batchSetupTime = 10.0; // minutes, each further batch
    double coolingTime = 0.0;     // seconds per shot
    double injectionTime = 7.0;
    double finishingTime = 9.0; // seconds of manual work per part
    double ejectionTime = 4.0;
    double cycleTime = 11.0;
    double wastedMaterial = 0.0; // mm³, or percent by wastedMaterialUnit
    double partVolume = 0.0;     // mm³
    double operatorWages = 50.0; // per hour
    double additionalCostPerVolume = 0.0;
    double extraCost = 0.0;
    int16_t wastedMaterialUnit = 0; // 0 volume, 1 percent
    int16_t additionalCostUnit = 0; // 0 per mass, 1 per volume
    int16_t extraCostUnit = 0;      // 0 money, 1 percent
    double wallThickness = 0.0;
    double auxValue = 0.0;
    float costPerPart = 0.0f;
    float totalCost = 0.0f;
    float costPerPart2 = 0.0f;
    float totalCost2 = 0.0f;
    CPricoraCalc* calc;
    MPQPropertyInjMaterial material;
    MPQPropertyMachine machine;
};

namespace quotation {

// Recomputes the cycle time and the costs; the volume of the bound part's mesh (mm³)
// replaces the part volume when given. No parts or no batch size: every cost is 0.
void ComputeCostPerPart(CPricoraMouldingProcess& process, std::optional<double> boundPartVolume);

// The units the moulding page and the reports show beside the three values: the user's
// length unit cubed or percent; money per mass or per volume; money or percent. "---"
// for a unit that is none of these.
std::wstring WastedMaterialUnitText(int unit);
std::wstring AdditionalCostUnitText(int unit, const CPricoraMouldingProcess& process);
std::wstring ExtraCostUnitText(int unit, const CPricoraMouldingProcess& process);

} // namespace quotation
