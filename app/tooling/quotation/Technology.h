#pragma once
// A technology: a named set of tuning factors with the moulding materials that may be
// chosen for it, its currencies and wages, and the captions its figures are shown under.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/win/files/Registry.h"
#include "tooling/quotation/CurrencyTable.h"
#include "tooling/quotation/TechnologyCaptions.h"
#include "tooling/quotation/TuningParameters.h"

// A material of a technology and its influence on the tool cost (100 is neutral).
class CPricoraMaterial : public ISAXPersist {
public:
    CPricoraMaterial() { CPricoraMaterial::SetDefaults(); }
    CPricoraMaterial(std::wstring name, float factor) : Name(std::move(name)), Factor(factor) {}

    void SetDefaults() override;
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;

    std::wstring Name;
    float Factor = 100.0f;
};

class CPricoraTuningParameters : public MPQTuningParameters {
public:
    CPricoraTuningParameters();
    CPricoraTuningParameters(const CPricoraTuningParameters& other) = default;
    // The factors as Assign takes them (the calculation constants stay), and all of this
    // class's own members.
    CPricoraTuningParameters& operator=(const CPricoraTuningParameters& other);
    ~CPricoraTuningParameters() override = default;

    // Name, currencies, wages, divisions, materials and MaterialInfluence; the other
    // factors stay as they are.
    void SetDefaults() override;
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    void HandleEndTag(const std::wstring& tag) override;
    bool Write(MSAXWriter& writer) const override;

    // The older storage: a key of its own under the user's tuning key, which stays the
    // caller's to close. 0, or the error of the first required step that failed (values
    // read before it stay). A default value
    // holding a backslash is refused (ERROR_INVALID_NAME): the name becomes a key name.
    LONG ReadFromRegistry(HKEY key);

    // Values and captions alike; the message says which differ (strings 34127, 34119, 34171).
    bool Compare(const CPricoraTuningParameters& other, std::wstring& message) const;
    bool DiffersFrom(const CPricoraTuningParameters& other) const;
    // Factors within the base's tolerance, wages and divisions exactly, and the same
    // materials by name (without letter case) with exactly the same factors.
    bool EqualValues(const CPricoraTuningParameters& other) const;
    // Every number of the source, and the factors of its materials of the same names.
    void AdoptValues(CPricoraTuningParameters source);
    // Both wages from one currency to the other, snapped to one decimal when they are one
    // within rounding.
    void ConvertWages(const MCurrencyTable& table, const MCurrencyCode& from, const MCurrencyCode& to);

    // Without letter case; sets the current material and MaterialInfluence. The list's
    // length when there is none.
    size_t SelectMaterial(const std::wstring& name);
    // Exactly; the list's length when there is none.
    size_t FindMaterial(const std::wstring& name) const;
    // Empty while no material is current.
    std::wstring CurrentMaterialName() const;
    CPricoraMaterial& AddMaterial(const std::wstring& name, float factor);

    std::wstring Name;
    MCurrencyCode Currency{};
    MCurrencyCode Currency2nd{};
    float ToolMakerWages;
    float ToolDesignWages;
    float DivisionConstructionDrawing;
    float DivisionWorkingHours;
    std::vector<CPricoraMaterial> Materials;
    // May equal or exceed the list's length: no material is current.
    uint32_t CurrentMaterial;
    CPricoraLabels Labels;

private:
    // Both currencies, both wages and both divisions.
    void CopyMoneyAndDivisions(const CPricoraTuningParameters& other);
    bool HasCurrentMaterial() const { return CurrentMaterial < Materials.size(); }
    CPricoraMaterial m_scratchMaterial;
};

namespace quotation {

// Whether the text can name a registry key of its own: not empty, no backslash.
bool IsUsableKeyName(const std::wstring& name);

} // namespace quotation
