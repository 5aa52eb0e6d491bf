/*
 * Turns a report field such as PEDeltaX into text by walking one fixed list of named tags and
 * calling the value function of the first that matches. The list is built on the first lookup and
 * then shared; its functions hold no calculation but get one through a TagSource on each lookup.
 * Small builders wrap counts, lengths, captions and the values that need a technology or a
 * moulding process, so absent data is handled in one place. The order of the entries is part of
 * the behaviour: a longer name with another value has to stand before a shorter prefix tag that
 * begins it.
 */
#include "tooling/quotation/exchange/QuotationTagVocabulary.h"

#include <cmath>
#include <functional>
#include <vector>

#include "common/MUserUnit.h"
#include "tooling/quotation/NumberText.h"
#include "tooling/quotation/PricoraCalc.h"
#include "tooling/quotation/TextRules.h"

namespace quotation {

namespace {

// Shown when a text has no source or a stored number lies outside its known range; tags marked
// numeric in OfTechnology show 0 instead.
constexpr const wchar_t* kNone = L"--";

// What one tag's value reads; the technology and the moulding record may be absent.
struct TagSource {
    // Borrowed for a single lookup: QuotationTagText fills this on its stack, so a value function
    // must not keep the reference or either pointer after it returns.
    const CPricoraCalc& calc;
    const CPricoraTuningParameters* technology;
    const CPricoraMouldingProcess* process;
};

using TagValue = std::function<std::wstring(const TagSource&)>;

// One entry of the list. With exact set the whole field has to equal the name; otherwise the name
// need only begin the field. The value function runs only once its entry has matched, so no cost
// is worked out for a tag that nobody asked for.
struct VocabularyTag {
    std::wstring name;
    bool exact;
    TagValue value;
};

// Unsigned counterpart of IntText, for counts. Neither puts in thousands separators, so 12500
// reads 12500.
std::wstring CountText(uint64_t value)
{
    return std::to_wstring(value);
}

std::wstring IntText(int64_t value)
{
    return std::to_wstring(value);
}

std::wstring LengthText(int32_t fixed)
{
    // The shared MUserUnit is asked on each call, not when the list is built, so the same stored
    // length follows the unit in force at the time of the lookup.
    return FixedText(FixedToUnitValue(MUserUnit::GetInstance(), fixed), 3);
}

// Rounded to single precision first, as the cost model's figures are.
std::wstring SingleText(double value, int decimals)
{
    return FixedText(double(float(value)), decimals);
}

// Single precision, then truncated toward zero; clamped so that a huge figure never wraps.
std::wstring MoneyText(double value)
{
    // For example 1999.99 shows 1999 and -1999.99 shows -1999. The step through single precision
    // matters for large sums: a float cannot hold 16777217, which becomes 16777216.
    return IntText(CalcTruncateToInt(double(float(value))));
}

std::wstring CodeText(const MCurrencyCode& code)
{
    std::wstring text;
    // Ends at the first zero unit or at the end of the array, so a code that fills the array needs
    // no terminator. A code that starts with zero gives an empty text, not "--".
    for (char16_t unit : code) {
        if (unit == 0)
            break;
        text.push_back(wchar_t(unit));
    }
    return text;
}

std::wstring CaptionText(const TagSource& source, CaptionFamily family, uint32_t index)
{
    // Option is reached only with an index the family has. The comparison is unsigned, so a
    // negative number that was converted to uint32_t on its way here becomes huge and reads "--"
    // too. With 4 options, 0 to 3 give a caption and 4 gives "--".
    if (!source.technology || index >= uint32_t(CPricoraLabels::OptionCount(family)))
        return kNone;
    return source.technology->Labels.Option(family, int(index));
}

// A value of the current technology; "--" or 0 without one.
TagValue OfTechnology(std::function<std::wstring(const TagSource&, const CPricoraTuningParameters&)> value,
                      bool numeric)
{
    // The test sits inside the returned function because the list outlives any one calculation:
    // whether there is a technology is known only at the lookup. The wrapped function gets a
    // reference and needs no null test of its own. The fallback is a bare 0, without the decimals
    // a present value would have.
    return [value = std::move(value), numeric](const TagSource& source) {
        if (!source.technology)
            return std::wstring(numeric ? L"0" : kNone);
        return value(source, *source.technology);
    };
}

TagValue OfProcess(std::function<std::wstring(const CPricoraMouldingProcess&)> value)
{
    // Unlike OfTechnology this has one fallback for texts and numbers alike: without a moulding
    // process even a count or a price reads "--".
    return [value = std::move(value)](const TagSource& source) {
        return source.process ? value(*source.process) : std::wstring(kNone);
    };
}

// Hours from a cost and its wage; a wage of 0 gives no hours rather than a division by zero.
std::wstring HoursText(float cost, float wage)
{
    // A cost of 1000 at a wage of 80 gives 12.5 hours. The quotient is brought to single precision
    // before it is formatted to one decimal.
    return FixedText(wage != 0.0f ? double(float(cost / wage)) : 0.0, 1);
}

// The counts of one kind by size (small, medium, large) and complexity (simple, normal,
// complex). The slide array runs small to large, the electrode arrays large to small.
using KindCount = std::function<uint64_t(const CPricoraCavityParameters&, int size, int complexity)>;

// Adds the whole set of tags for one kind: nine for single cells, three per size, three per
// complexity, and one for each name in totals. Nothing is stored as a sum; each tag adds up the
// cells through count at the lookup, so a partial sum and a total cannot drift apart from the
// cells.
void AddCountFamily(std::vector<VocabularyTag>& tags, const std::wstring& kind, const KindCount& count,
                    bool complexityFirst, const std::vector<std::pair<std::wstring, bool>>& totals)
{
    static const wchar_t* const kSizes[] = {L"Small", L"Medium", L"Large"};
    static const wchar_t* const kComplexities[] = {L"Simple", L"Normal", L"Complex"};
    // Builds names such as PESmallSimpleSlides. The function is captured by copy along with both
    // indices, because the tags live on after this call and the caller's count does not.
    for (int size = 0; size < 3; ++size)
        for (int complexity = 0; complexity < 3; ++complexity)
            tags.push_back({std::wstring(L"PE") + kSizes[size] + kComplexities[complexity] + kind, false,
                            [count, size, complexity](const TagSource& source) {
                                return CountText(count(source.calc.cavity, size, complexity));
                            }});
    // These two helpers may capture by reference since they run before this function returns; the
    // functions they put into the list copy what they need.
    auto bySize = [&] {
        for (int size = 0; size < 3; ++size)
            tags.push_back({std::wstring(L"PE") + kSizes[size] + kind, false, [count, size](const TagSource& source) {
                                // Summed over the three complexities at a fixed size: 2 simple, 1
                                // normal and 0 complex small slides make PESmallSlides read 3.
                                uint64_t sum = 0;
                                for (int complexity = 0; complexity < 3; ++complexity)
                                    sum += count(source.calc.cavity, size, complexity);
                                return CountText(sum);
                            }});
    };
    auto byComplexity = [&] {
        for (int complexity = 0; complexity < 3; ++complexity)
            tags.push_back({std::wstring(L"PE") + kComplexities[complexity] + kind, false,
                            [count, complexity](const TagSource& source) {
                                uint64_t sum = 0;
                                for (int size = 0; size < 3; ++size)
                                    sum += count(source.calc.cavity, size, complexity);
                                return CountText(sum);
                            }});
    };
    // Only the place of the two groups in the list changes with this flag; the names and sums are
    // the same either way.
    if (complexityFirst) {
        byComplexity();
        bySize();
    } else {
        bySize();
        byComplexity();
    }
    // Each total name gets its own exact setting, and all names of one call give the same sum of
    // the nine cells, so a kind can have several spellings for its total.
    for (const auto& [name, exact] : totals)
        tags.push_back({name, exact, [count](const TagSource& source) {
                            uint64_t sum = 0;
                            for (int size = 0; size < 3; ++size)
                                for (int complexity = 0; complexity < 3; ++complexity)
                                    sum += count(source.calc.cavity, size, complexity);
                            return CountText(sum);
                        }});
}

std::vector<VocabularyTag> BuildVocabulary()
{
    std::vector<VocabularyTag> tags;
    // Entries are tried in the order of these calls, so inserting or moving one can change which
    // tag a field finds. Prefix matching is the default.
    auto add = [&tags](const wchar_t* name, TagValue value, bool exact = false) {
        tags.push_back({name, exact, std::move(value)});
    };
    // The builders below capture add by reference, and add captures tags, so they are usable only
    // inside this function. What they put into the list owns its function by move.
    auto count = [&add](const wchar_t* name, std::function<uint64_t(const CPricoraCalc&)> value, bool exact = false) {
        add(name, [value = std::move(value)](const TagSource& source) { return CountText(value(source.calc)); },
            exact);
    };
    auto length = [&add](const wchar_t* name, std::function<int32_t(const CPricoraCalc&)> value) {
        add(name, [value = std::move(value)](const TagSource& source) { return LengthText(value(source.calc)); });
    };
    // The calculation holds only a class number; its words come from the labels of the current
    // technology. A stored number therefore still reads "--" while there is no technology.
    auto caption = [&add](const wchar_t* name, CaptionFamily family, std::function<uint32_t(const CPricoraCalc&)> index,
                          bool exact = false) {
        add(name,
            [family, index = std::move(index)](const TagSource& source) {
                return CaptionText(source, family, index(source.calc));
            },
            exact);
    };

    // Part and technology.
    add(L"PEMoldTechnology", OfTechnology([](const TagSource&, const CPricoraTuningParameters& t) { return t.Name; }, false),
        true);
    add(L"PEMoldMaterial",
        OfTechnology([](const TagSource&, const CPricoraTuningParameters& t) { return t.CurrentMaterialName(); }, false),
        true);
    count(L"PECavityMultiplicity", [](const CPricoraCalc& c) { return uint32_t(c.part.cavityMultiplicity); }, true);
    // The sense is inverted: a dataChoice of 0 reads as yes and any other value as no.
    add(L"PE3DDataAvailable", [](const TagSource& s) {
        return ResourceText(s.calc.part.dataChoice != 0 ? kTagNoText : kTagYesText);
    });
    // The texts come from the resources at each lookup. A quality other than 0, 1 or 2 has no text
    // and reads "--".
    add(L"PE3DDataQuality", [](const TagSource& s) {
        switch (s.calc.part.dataQuality) {
        case 0:
            return ResourceText(kTagDataQuality0Text);
        case 1:
            return ResourceText(kTagDataQuality1Text);
        case 2:
            return ResourceText(kTagDataQuality2Text);
        default:
            return std::wstring(kNone);
        }
    });
    add(L"PEPartAlreadyDrafted",
        [](const TagSource& s) { return ResourceText(s.calc.part.partAlreadyDrafted ? kTagYesText : kTagNoText); });
    length(L"PEDeltaX", [](const CPricoraCalc& c) { return c.part.deltaX; });
    length(L"PEDeltaY", [](const CPricoraCalc& c) { return c.part.deltaY; });
    length(L"PEDeltaZ", [](const CPricoraCalc& c) { return c.part.deltaZ; });

    // Cavity block.
    count(L"PEGeometricComplexity", [](const CPricoraCalc& c) { return c.cavity.geometricComplexity; });
    caption(L"PEPartingPlane", CaptionFamily::PartPlate, [](const CPricoraCalc& c) { return c.cavity.partingPlane; });
    count(L"PEHorizontalShutOff", [](const CPricoraCalc& c) { return c.cavity.horizontalShutOffs; });
    count(L"PEFreeformShutOff", [](const CPricoraCalc& c) { return c.cavity.freeformShutOffs; });
    count(L"PEAngledShutOff", [](const CPricoraCalc& c) { return c.cavity.angledShutOffs; });
    caption(L"PESurfaceRequirementsUpperCavity", CaptionFamily::SurfaceRequirementsUpper,
            [](const CPricoraCalc& c) { return c.cavity.surfaceUpper; });
    caption(L"PESurfaceRequirementsLowerCavity", CaptionFamily::SurfaceRequirementsLower,
            [](const CPricoraCalc& c) { return c.cavity.surfaceLower; });
    // KindCount passes size first, but the arrays are indexed by complexity first. The result is
    // widened to 64 bits here so that the sums in AddCountFamily add in that width.
    const KindCount slides = [](const CPricoraCavityParameters& c, int size, int complexity) {
        return uint64_t(c.slides[complexity][size]);
    };
    // The size is mirrored to fit the array's order: small (0) reads column 2, medium stays at 1
    // and large (2) reads column 0. So PELargeSimpleGraphiteElectrodes reads graphite[0][0].
    const KindCount graphite = [](const CPricoraCavityParameters& c, int size, int complexity) {
        return uint64_t(c.graphite[complexity][2 - size]);
    };
    const KindCount copper = [](const CPricoraCavityParameters& c, int size, int complexity) {
        return uint64_t(c.copper[complexity][2 - size]);
    };
    // Graphite and copper together. Going through the two functions above keeps the mirrored size
    // index in one place for each material.
    const KindCount electrodes = [graphite, copper](const CPricoraCavityParameters& c, int size, int complexity) {
        return graphite(c, size, complexity) + copper(c, size, complexity);
    };
    // Both slide totals match only as the whole field, so PESlides followed by more text names no
    // tag, while the electrode totals below also accept trailing text.
    AddCountFamily(tags, L"Slides", slides, true, {{L"PESlides", true}, {L"PEAllSlides", true}});
    AddCountFamily(tags, L"GraphiteElectrodes", graphite, false, {{L"PEGraphiteElectrodes", false}});
    AddCountFamily(tags, L"CopperElectrodes", copper, false, {{L"PECopperElectrodes", false}});
    AddCountFamily(tags, L"Electrodes", electrodes, false, {{L"PEAllElectrodes", false}, {L"PEElectrodes", false}});
    caption(L"PENumberOfRibs", CaptionFamily::Ribs, [](const CPricoraCalc& c) { return c.cavity.ribsCategory; });
    length(L"PEWidthOfRibs", [](const CPricoraCalc& c) { return c.cavity.ribsWidth; });
    length(L"PEHeightOfRibs", [](const CPricoraCalc& c) { return c.cavity.ribsHeight; });
    caption(L"PETolerances", CaptionFamily::Tolerance, [](const CPricoraCalc& c) { return c.cavity.tolerances; });

    // Base block.
    add(L"PEInjectionMaterial", OfProcess([](const CPricoraMouldingProcess& p) { return p.material.Name; }));
    // The stored pressure counts only when its flag is set; otherwise the tag reads "--" and not a
    // zero that could pass for a real pressure.
    add(L"PEInjectionPressure", [](const TagSource& s) {
        return s.calc.base.injectionPressureGiven ? FixedText(s.calc.base.injectionPressure, 3) : std::wstring(kNone);
    });
    // Exact, since as prefixes PEInjection and PEEjection would also take PEInjectionTime and
    // PEEjectionTime, which stand further down the list.
    caption(L"PEInjection", CaptionFamily::Gate, [](const CPricoraCalc& c) { return c.base.injectionClass; }, true);
    caption(L"PEEjection", CaptionFamily::Eject, [](const CPricoraCalc& c) { return c.base.ejectionClass; }, true);
    count(L"PEStandardEjectionPins", [](const CPricoraCalc& c) { return c.base.standardEjectorPins; });
    count(L"PEProfiledEjectionPins", [](const CPricoraCalc& c) { return c.base.profiledEjectorPins; });
    count(L"PESleevesEjectionPins", [](const CPricoraCalc& c) { return c.base.ejectorSleeves; });
    caption(L"PECoolingHeating", CaptionFamily::Cooling, [](const CPricoraCalc& c) { return c.base.coolingClass; });
    caption(L"PEStrengthOfMoldBase", CaptionFamily::Strength, [](const CPricoraCalc& c) { return c.base.strengthClass; },
            true);
    length(L"PEMinimalWallThickness", [](const CPricoraCalc& c) { return c.base.minimalWallThickness; });
    count(L"PEManualRemoval", [](const CPricoraCalc& c) { return c.base.manualRemovals; });
    count(L"PEMechanicalSpringsRemoval", [](const CPricoraCalc& c) { return c.base.springRemovals; });
    count(L"PEMechanicalAngledPinsRemoval", [](const CPricoraCalc& c) { return c.base.angledPinRemovals; });
    count(L"PEHydraulicSmallRemoval", [](const CPricoraCalc& c) { return c.base.smallHydraulicRemovals; });
    count(L"PEHydraulicMediumRemoval", [](const CPricoraCalc& c) { return c.base.mediumHydraulicRemovals; });
    count(L"PEHydraulicLargeRemoval", [](const CPricoraCalc& c) { return c.base.largeHydraulicRemovals; });
    // The first operand is widened, so both additions run in 64 bits and three large counts cannot
    // wrap in a narrower type.
    count(L"PEHydraulicRemoval", [](const CPricoraCalc& c) {
        return uint64_t(c.base.smallHydraulicRemovals) + c.base.mediumHydraulicRemovals + c.base.largeHydraulicRemovals;
    });
    count(L"PELatchLocks", [](const CPricoraCalc& c) { return c.base.latchLocks; });
    count(L"PEUnscrewingMechanisms", [](const CPricoraCalc& c) { return c.base.unscrewingDevices; });

    // Moulding process.
    auto process = [&add](const wchar_t* name, std::function<std::wstring(const CPricoraMouldingProcess&)> value) {
        // Every tag added through process reads "--" without a moulding record, whatever its type.
        add(name, OfProcess(std::move(value)));
    };
    process(L"PENumberOfParts", [](const CPricoraMouldingProcess& p) { return CountText(p.numberOfParts); });
    process(L"PEBatchSetupTime", [](const CPricoraMouldingProcess& p) { return SingleText(p.batchSetupTime, 1); });
    process(L"PEBatchSize", [](const CPricoraMouldingProcess& p) { return CountText(p.batchSize); });
    process(L"PESetupTime", [](const CPricoraMouldingProcess& p) { return SingleText(p.setupTime, 1); });
    process(L"PEInjectionTime", [](const CPricoraMouldingProcess& p) { return SingleText(p.injectionTime, 1); });
    process(L"PECoolingTime", [](const CPricoraMouldingProcess& p) { return SingleText(p.coolingTime, 1); });
    process(L"PEEjectionTime", [](const CPricoraMouldingProcess& p) { return SingleText(p.ejectionTime, 1); });
    process(L"PECycleTime", [](const CPricoraMouldingProcess& p) { return SingleText(p.cycleTime, 1); });
    // Wages, like the prices and temperatures further down, go to FixedText as they are, without
    // the explicit step through single precision that the times and volumes take.
    process(L"PEOperatorWages", [](const CPricoraMouldingProcess& p) { return FixedText(p.operatorWages, 2); });
    process(L"PEWallThickness", [](const CPricoraMouldingProcess& p) { return SingleText(p.wallThickness, 2); });
    process(L"PEFinishingTime", [](const CPricoraMouldingProcess& p) { return SingleText(p.finishingTime, 1); });
    process(L"PEExtraCost", [](const CPricoraMouldingProcess& p) { return SingleText(p.extraCost, 1); });
    process(L"PEUnitExtraCost", [](const CPricoraMouldingProcess& p) { return ExtraCostUnitText(p.extraCostUnit, p); });
    process(L"PEVolumeOfWastedMaterial",
            [](const CPricoraMouldingProcess& p) { return SingleText(p.wastedMaterial, 2); });
    process(L"PEUnitVolumeOfWastedMaterial",
            [](const CPricoraMouldingProcess& p) { return WastedMaterialUnitText(p.wastedMaterialUnit); });
    process(L"PEVolumeOfPart", [](const CPricoraMouldingProcess& p) { return SingleText(p.partVolume, 2); });
    process(L"PEAdditionalCostPerVolume",
            [](const CPricoraMouldingProcess& p) { return SingleText(p.additionalCostPerVolume, 2); });
    process(L"PEUnitAdditionalCostPerVolume",
            [](const CPricoraMouldingProcess& p) { return AdditionalCostUnitText(p.additionalCostUnit, p); });
    // The same field of the material as PEInjectionMaterial above; both names have to stay in
    // step.
    process(L"PEInjectedMaterialName", [](const CPricoraMouldingProcess& p) { return p.material.Name; });
    process(L"PEInjectedMaterialFamily", [](const CPricoraMouldingProcess& p) { return p.material.extraText; });
    process(L"PEInjectedMaterialDensity", [](const CPricoraMouldingProcess& p) { return FixedText(p.material.Density, 2); });
    process(L"PEInjectedMaterialPrice", [](const CPricoraMouldingProcess& p) { return FixedText(p.material.Cost, 2); });
    process(L"PEInjectedMaterialCurrency", [](const CPricoraMouldingProcess& p) { return p.material.Currency; });
    process(L"PEInjectedMaterialMeltingTemp",
            [](const CPricoraMouldingProcess& p) { return FixedText(p.material.MeltingTemperature, 2); });
    process(L"PEInjectedMaterialDemoldingTemp",
            [](const CPricoraMouldingProcess& p) { return FixedText(p.material.DemoldingTemperature, 2); });
    process(L"PEInjectedMaterialMoldingTemp",
            [](const CPricoraMouldingProcess& p) { return FixedText(p.material.MoldingTemperature, 2); });
    process(L"PEInjectedMaterialDiffusivity",
            [](const CPricoraMouldingProcess& p) { return FixedText(p.material.Diffusivity, 2); });
    process(L"PEMachineName", [](const CPricoraMouldingProcess& p) { return p.machine.Name; });
    process(L"PEMachineCost", [](const CPricoraMouldingProcess& p) { return FixedText(p.machine.MachineCost, 2); });
    process(L"PEMachineCurrency", [](const CPricoraMouldingProcess& p) { return p.machine.MachineCurrency; });
    process(L"PEMachineShotweight",
            [](const CPricoraMouldingProcess& p) { return FixedText(p.machine.MaxShotweight, 2); });

    // Commercial values and costs.
    using Tech = const CPricoraTuningParameters&;
    auto ofTechnology = [&add](const wchar_t* name, std::function<std::wstring(const TagSource&, Tech)> value,
                               bool numeric, bool exact = false) {
        add(name, OfTechnology(std::move(value), numeric), exact);
    };
    // Truncated toward zero like MoneyText, but without its rounding to single precision first.
    add(L"PEDetailedCosts", [](const TagSource& s) { return IntText(CalcTruncateToInt(s.calc.GetDetailedCostsTotal())); });
    add(L"PEDiverseCosts", [](const TagSource& s) { return IntText(s.calc.diverseCosts); });
    // Has to stay before PEQuotation, which matches by prefix and would otherwise answer for this
    // field with the quotation itself.
    add(L"PEQuotationGoal", [](const TagSource& s) { return IntText(s.calc.quotationGoal); });
    ofTechnology(L"PEToolmakerWages", [](const TagSource&, Tech t) { return FixedText(t.ToolMakerWages, 2); }, true);
    ofTechnology(L"PETooldesignWages", [](const TagSource&, Tech t) { return FixedText(t.ToolDesignWages, 2); }, true);
    add(L"PETuningPhase", [](const TagSource& s) {
        return ResourceText(s.calc.tuningPhase ? kTagTuningPhaseText : kTagAfterTuningPhaseText);
    });
    // The percentage is applied to the cost estimate in double and truncated once at the end: 10
    // percent of 12345 is 1234.5 and shows 1234. The tag has to stay before
    // PEAdditionalPercentage, whose prefix match would otherwise take this field and show the bare
    // percentage.
    add(L"PEAdditionalPercentageCost",
        [](const TagSource& s) {
            return MoneyText(double(s.calc.GetCostEstimate()) * s.calc.additionalPercentage / 100.0);
        },
        true);
    add(L"PEAdditionalPercentage", [](const TagSource& s) { return IntText(s.calc.additionalPercentage); });
    // Stands before the prefix tag PECost for the same reason, as PESecondCurrencyCostPerPart
    // stands before PESecondCurrencyCost.
    process(L"PECostPerPart", [](const CPricoraMouldingProcess& p) { return FixedText(p.costPerPart, 2); });
    process(L"PETotalCostPerPart", [](const CPricoraMouldingProcess& p) { return FixedText(p.totalCost, 2); });
    process(L"PESecondCurrencyCostPerPart", [](const CPricoraMouldingProcess& p) { return FixedText(p.costPerPart2, 2); });
    process(L"PESecondCurrencyTotalCostPerPart",
            [](const CPricoraMouldingProcess& p) { return FixedText(p.totalCost2, 2); });
    // Works backwards: the cost model gives a cost, and the hours are that cost divided by the
    // technology's wage. Without a technology or with a wage of 0 no hours are shown, as 0 in
    // either case.
    ofTechnology(
        L"PETooldesignHours",
        [](const TagSource& s, Tech t) { return HoursText(s.calc.GetToolDesignCost(t), t.ToolDesignWages); }, true);
    ofTechnology(
        L"PEToolmakerHours",
        [](const TagSource& s, Tech t) { return HoursText(s.calc.GetToolMakerCost(t), t.ToolMakerWages); }, true);
    // One function for two spellings each, singular and plural, so the order within a pair does
    // not affect the text.
    const auto designCost = [](const TagSource& s, Tech t) { return MoneyText(s.calc.GetToolDesignCost(t)); };
    const auto makerCost = [](const TagSource& s, Tech t) { return MoneyText(s.calc.GetToolMakerCost(t)); };
    ofTechnology(L"PETooldesignCost", designCost, true);
    ofTechnology(L"PETooldesignCosts", designCost, true);
    ofTechnology(L"PEToolmakerCosts", makerCost, true);
    ofTechnology(L"PEToolmakerCost", makerCost, true);
    // The three parts are added in double and truncated once. Parts of 10.6 each make 31.8 and
    // show 31; truncating each part first would show 30. The figure can thus differ by a little
    // from a sum of separately shown amounts.
    ofTechnology(
        L"PEMachiningMaterialCosts",
        [](const TagSource& s, Tech t) {
            return MoneyText(double(s.calc.GetBlockCost(t)) + s.calc.GetMachiningCost(t) + s.calc.GetSizeCost(t));
        },
        true);
    add(L"PECostEstimate", [](const TagSource& s) { return MoneyText(s.calc.GetCostEstimate()); });
    add(L"PEQuotation", [](const TagSource& s) { return MoneyText(s.calc.GetQuotation()); });
    add(L"PESecondCurrencyCost", [](const TagSource& s) { return MoneyText(s.calc.GetSecondCurrencyCost()); });
    add(L"PESecondCurrencyQuotation", [](const TagSource& s) { return MoneyText(s.calc.GetSecondCurrencyQuotation()); });
    // The shortest of the cost names, so it comes after PECostPerPart and PECostEstimate. Any
    // other field that begins with PECost ends here and shows the cost estimate.
    add(L"PECost", [](const TagSource& s) { return MoneyText(s.calc.GetCostEstimate()); });
    // Exact, so that a longer field that begins with PESecondCurrency but names none of the tags
    // above is refused rather than answered with a currency code.
    ofTechnology(L"PEMainCurrency", [](const TagSource&, Tech t) { return CodeText(t.Currency); }, false, true);
    ofTechnology(L"PESecondCurrency", [](const TagSource&, Tech t) { return CodeText(t.Currency2nd); }, false, true);
    return tags;
}

const std::vector<VocabularyTag>& Vocabulary()
{
    // Initialised once, on first use, and never changed afterwards. The language makes that first
    // initialisation thread-safe, and the list can serve every calculation because its functions
    // capture none.
    static const std::vector<VocabularyTag> tags = BuildVocabulary();
    return tags;
}

bool Matches(const VocabularyTag& tag, const std::wstring& field)
{
    // Case is ignored in both modes. "pedeltax mm" finds PEDeltaX by its first eight characters,
    // while an exact tag such as PESlides accepts "peslides" but not "PESlides2".
    if (tag.exact)
        return EqualNoCase(field, tag.name);
    return field.size() >= tag.name.size() && EqualNoCase(std::wstring_view(field).substr(0, tag.name.size()), tag.name);
}

} // namespace

bool QuotationTagText(const CPricoraCalc& calc, const std::wstring& field, std::wstring& text)
{
    // Emptied before field is read, so field and text must not be the same string.
    text.clear();
    // Every tag begins with "PE": other fields are passed on without walking the list.
    if (field.size() < 2 || !EqualNoCase(std::wstring_view(field).substr(0, 2), L"PE"))
        return false;
    // The technology and the moulding record are looked up once per call; either may be null,
    // which the wrappers and CaptionText deal with. The calculation keeps ownership of the
    // moulding record.
    const TagSource source{calc, calc.CurrentTechnology(), calc.mouldingProcess.get()};
    for (const VocabularyTag& tag : Vocabulary())
        if (Matches(tag, field)) {
            // A match is final even when its value is absent: the caller then gets true with "--",
            // and later tags are not tried.
            text = tag.value(source);
            return true;
        }
    return false;
}

} // namespace quotation
