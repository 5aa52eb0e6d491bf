#pragma once
// The quotation of one injection-mould tool for the part of a document: the part, cavity
// and construction blocks the pricing pages fill in, the currencies, the technologies,
// the extra cost lines, the moulding process, the commercial settings, the quotation of
// the last record read and the user's material and machine lists; with the tool cost
// model that turns them into hours, costs and the quotation.
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "tooling/quotation/CavityParameters.h"
#include "tooling/quotation/CurrencyTable.h"
#include "tooling/quotation/MouldingProcess.h"
#include "tooling/quotation/PartMeasures.h"
#include "tooling/quotation/PricoraPages.h"
#include "tooling/quotation/PropertyListFiles.h"
#include "tooling/quotation/TechnologyList.h"

class MFile;

class CPricoraCalc {
public:
    // The version of the quotation record written now.
    static constexpr int kRecordVersion = 15;

    // One technology with one material; no technology current yet. The stored lists are
    // loaded unless told not to.
    explicit CPricoraCalc(bool withoutStoredLists = false);
    CPricoraCalc(const CPricoraCalc&) = delete;
    CPricoraCalc& operator=(const CPricoraCalc&) = delete;
    virtual ~CPricoraCalc() = default;

    void AddStandardTechnologies();
    // A new quotation: the selection, technologies, currencies, cost lines and lists stay.
    void Reset();
    void SelectTechnology(int32_t index);
    // The last technology of the default name, scanning down to the second; else the first.
    void SelectDefaultTechnology();
    bool IsDefaultTechnologyName(const std::wstring& name) const;
    // Null while the technology index names none.
    CPricoraTuningParameters* CurrentTechnology();
    const CPricoraTuningParameters* CurrentTechnology() const;

    // Asks (unless silent) when the quotation of the record read is more than 1 away from
    // the one computed now.
    void CheckStoredQuotation(bool silent);
    // A new currency table; currencies of the current technology it lacks move to its
    // first entry, with the money values. A list lacking one of them must not be empty:
    // the framework's invalid-argument error, nothing changed.
    void SetCurrencies(const MCurrencyTable& list);
    // The cost lines, diverse costs and goal move to the technology's main currency;
    // then it becomes the current technology.
    void ChangeMainCurrency(CPricoraTuningParameters technology);
    void ApplyTunedTechnology(const CPricoraTuningParameters& technology);
    void UpdateMouldingCaptions();

    // The tool cost model, for the technology given. Money in its main currency.
    float GetPartComplexity(const CPricoraTuningParameters& t) const;
    float ApplyImpressionFactor(const CPricoraTuningParameters& t, float x) const;
    float GetCavityHours(const CPricoraTuningParameters& t) const;
    float GetPartHours(const CPricoraTuningParameters& t) const;
    float GetTableHours(const CPricoraTuningParameters& t) const;
    float GetToolDesignHours(const CPricoraTuningParameters& t) const;
    float GetToolMakerHours(const CPricoraTuningParameters& t) const;
    float GetToolDesignCost(const CPricoraTuningParameters& t) const;
    float GetToolMakerCost(const CPricoraTuningParameters& t) const;
    float GetBlockCost(const CPricoraTuningParameters& t) const;
    float GetSizeCost(const CPricoraTuningParameters& t) const;
    float GetMachiningCost(const CPricoraTuningParameters& t) const;
    float GetDetailedCostsTotal() const;
    // For the current technology; 0 while none is current.
    float GetCostEstimate() const;
    float GetQuotation() const;
    float GetSecondCurrencyCost() const;
    float GetSecondCurrencyQuotation() const;
    // The tool cost of a custom tuned tag: a new technology with the tag's factors, its
    // material influence scaled by the current technology's and its two wages, to 0.1;
    // the cost lines, the percentage and the diverse costs do not enter. 0 while no
    // technology is current.
    float GetCustomTagEstimate(const MPQTuningParameters& tagTuning, float designWages, float makerWages) const;

    // The pricing pages' values and the current technology's captions. Without a current
    // technology the captions stay empty and are not taken back.
    void GetPage0Parameters(CPricoraPage0Parameters& block) const;
    void GetPage1Parameters(CPricoraPage1Parameters& block) const;
    void GetPage2Parameters(CPricoraPage2Parameters& block) const;
    void GetPage3Parameters(CPricoraPage3Parameters& block) const;
    void GetPage4Parameters(CPricoraPage4Parameters& block) const;
    void SetPage0Parameters(CPricoraPage0Parameters block);
    // The technology index is not taken back; a material index of the current technology
    // makes that material current with its influence, any other changes nothing.
    void SetPage1Parameters(CPricoraPage1Parameters block);
    void SetPage2Parameters(CPricoraPage2Parameters block);
    void SetPage3Parameters(CPricoraPage3Parameters block);
    void SetPage4Parameters(CPricoraPage4Parameters block);

    // The user's lists: files in the user's folder, names from the registry.
    std::string GetInjectionMaterialListPath() const;
    std::string GetMachineListPath() const;
    bool SelectInjectionMaterial(const std::wstring& name);
    bool SelectMachine(const std::wstring& name);
    bool GetInjectionMaterialNames(std::vector<std::wstring>& names, std::wstring& current) const;
    bool GetMachineNames(std::vector<std::wstring>& names, std::wstring& current) const;
    // The material (machine) of the moulding record just read joins the list; false when
    // the user cancelled.
    bool MergeInjectionMaterial(bool silent);
    bool MergeMachine(bool silent);

    // The quotation record of the quotation file, always in the current version. False
    // with the error text when a part of it is not written in full.
    bool Write(MFile& file, std::wstring& error) const;
    // Reads a record of that version. Silent asks nothing and takes the default answers;
    // the currency choice is set when the user keeps the calculation's own rates over the
    // record's; resolving technologies compares a same-named technology of the list with
    // the record's and asks. False with the error text to show (empty when none); a
    // record with another header is not read at all, any other failure leaves what was
    // read before.
    bool Read(MFile& file, std::wstring& error, int version, bool silent, bool& currencyChoice,
              bool resolveTechnologies);

    CPricoraStlParameters part;
    CPricoraCavityParameters cavity;
    CPricoraBaseParameters base;
    MCurrencyTable currencies;
    bool tuningPhase = true;
    int32_t storedQuotation = -1;
    MPQTechnologyList technologies;
    std::vector<CPricoraDetailedCost> detailedCosts;
    std::unique_ptr<CPricoraMouldingProcess> mouldingProcess;
    int16_t additionalPercentage = 30;
    int32_t diverseCosts = 0;
    int32_t quotationGoal = 0;
    MPQInjMaterialMap injectionMaterials;
    MPQMachineMap machines;
    // The user's technologies may not be changed (the shared tuning file without write
    // access): a record read leaves the list as it is.
    bool technologiesReadOnly = false;

private:
    // Σ of the block, size and machining costs, and of the two wage costs, unrounded.
    double BoughtInSum(const CPricoraTuningParameters& t) const;
    double WageCostSum(const CPricoraTuningParameters& t) const;
    float WorkingHoursDivision(const CPricoraTuningParameters& t, float amount) const;
    float TableCost(const CPricoraTuningParameters& t, bool blockTable, float area) const;
    float TwoDFactor(const CPricoraTuningParameters& t) const;
    void MoveMoneyToCurrency(const MCurrencyCode& code, bool withGoal);
};

namespace quotation {

// A technology with default values, its name and materials from the language texts;
// the first material is current.
CPricoraTuningParameters StandardTechnology(unsigned nameId,
                                            std::initializer_list<std::pair<unsigned, float>> materials);
// Truncated toward zero, clamped to the 32-bit range; not a number gives 0.
int32_t CalcTruncateToInt(double value);

// Whether this user may change the tuning data (technologies and custom tuned tags): the
// private file, or the shared one with write access. Without preferences the private file
// is meant, as the preferences' defaults say.
bool TuningDataWritable();

} // namespace quotation
