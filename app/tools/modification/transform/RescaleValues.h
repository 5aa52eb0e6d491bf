#pragma once
// The rescale dialog's values kept in step: factors, the size changes they make on the
// selection's extents, the uniform rule; and the named factors of the factor library.
#include <cstdint>
#include <functional>
#include <string>

struct RescaleValues {
    double factors[3] = {1, 1, 1};
    // (factor - 1) x extent, user unit.
    double changes[3] = {0, 0, 0};
    double extents[3] = {0, 0, 0};
    bool uniform = true;
    int32_t selectedParts = 0;

    // A factor typed on an axis (uniform: copied to the other two); the changes follow.
    void EnterFactor(int axis, double value);
    // A size change typed on an axis: only with exactly one selected part and an extent;
    // false when it changed nothing.
    bool EnterChange(int axis, double value);
    // Uniform switched: everything again from factor X.
    void SetUniform(bool on);
    // The measured reference (internal units, > 0) matched to the target (user unit, >= 0)
    // on all axes, uniform forced on; false without both.
    bool MatchLength(double reference, double target);
    // All three above 0: the operation refuses anything else.
    bool FactorsValid() const;
};

// One entry of the factor library: a name, three factors and whether they are uniform.
struct RescaleFactorInfo {
    std::wstring name;
    float factors[3] = {1, 1, 1};
    uint8_t uniform = 1;

    bool IsNamed(const std::wstring& other) const { return name == other; }
    // "%f %f %f %i" in the C locale, written under the name; the store answers 1 for done.
    using Store = std::function<int(const std::wstring& name, const std::string& text)>;
    bool Save(const Store& store) const;
    // The text under the name read back; false when the store has none or it does not
    // parse. The flag is scanned as an int and narrowed.
    using Source = std::function<bool(const std::wstring& name, std::string& text)>;
    bool Load(const std::wstring& entryName, const Source& source);
};

// "Factor %d" with a counter of the program run that starts at 1.
std::wstring NextRescaleFactorName();
// The counter back at 1, as a fresh program run has it.
void RestartRescaleFactorNamesForTesting();
