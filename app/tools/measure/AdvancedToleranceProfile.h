#pragma once
// An advanced tolerance profile: an XML file that divides nominal sizes into consecutive
// ranges and gives each named tolerance class one tolerance per range, absolute (a length
// in internal units) or relative (percent). Built once from its file; a file that cannot
// be read leaves the profile empty, and every failure is only logged ("Log", error level):
// callers see empty answers.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Measure {

// Exactly one of the two when read from a file; neither for a failed lookup.
struct AdvancedTolerance {
    std::optional<int32_t> absolute; // internal length units
    std::optional<double> relative;  // percent
    bool IsEmpty() const { return !absolute && !relative; }
};

// An evaluation sets one deviation and the tolerance it was judged by; a failed one none.
struct AdvancedToleranceCheck {
    std::optional<int32_t> absoluteDeviation;
    std::optional<double> relativeDeviation;
    std::optional<int32_t> absoluteTolerance;
    std::optional<double> relativeTolerance;
    bool IsInTolerance() const;
};

// Bit 1 of the code shows the lower bound as included, bit 0 the upper one: 3 for the
// first range, 1 for a later one, 2 (bounds 0) for a value outside every range.
struct ToleranceRange {
    int32_t lower = 0;
    int32_t upper = 0;
    uint8_t code = 2;
};
// "[0.5-3]", "]3-6]": the bounds in the user's length unit, trailing zeros dropped;
// empty where the range cannot be shown.
std::wstring FormatRange(const ToleranceRange& range);

class AdvancedToleranceProfile {
public:
    explicit AdvancedToleranceProfile(const std::wstring& path);
    ~AdvancedToleranceProfile();
    AdvancedToleranceProfile(const AdvancedToleranceProfile&) = delete;
    AdvancedToleranceProfile& operator=(const AdvancedToleranceProfile&) = delete;

    bool IsEmpty() const { return !m_impl; }
    std::wstring GetDefaultDesignation() const;
    // In file order.
    std::vector<std::wstring> GetDesignations() const;
    // The default designation's short form for a designation the profile lacks.
    std::wstring GetShortDesignation(const std::wstring& designation) const;
    AdvancedTolerance GetTolerance(int32_t value, const std::wstring& designation) const;
    AdvancedToleranceCheck EvaluateRealValue(int32_t nominal, const std::wstring& designation, int32_t real) const;
    ToleranceRange GetRange(int32_t value) const;

    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;
};

// The profile the measurement preferences name while advanced tolerances are in use
// ("Measurements/tolerance_current_mode" 1), read again when the file it names changes;
// null in simple mode. An unreadable file gives an empty profile.
std::shared_ptr<const AdvancedToleranceProfile> CurrentToleranceProfile();

// The tolerance text of a length in the user's unit under the profile's default class:
// the class's short designation, " (±" and the tolerance (absolute in the user unit with
// its decimals, relative with 2), ")"; empty without a profile or a tolerance there.
std::wstring FormatToleranceLength(double value, bool extraPrecision);
// The same text for a nominal in internal units and a given class.
std::wstring ToleranceClassText(const AdvancedToleranceProfile& profile, int32_t nominal,
                                const std::wstring& designation);

} // namespace Measure
