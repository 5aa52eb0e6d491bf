/*
 * Loads an XML tolerance profile and answers queries about it by nominal size and class name.
 * Constructing a profile runs ReadProfile, which parses the file and has ProcessTree check it and
 * fill an Impl; if that reports failure the Impl is dropped, and the null pointer is what marks
 * the profile as empty. Queries pick a class by its designation and a range through RangeIndex,
 * and the shared index ties the two together. CurrentToleranceProfile caches the profile chosen in
 * the preferences behind a mutex, and the text functions at the end build on it and on
 * GetTolerance.
 */
#include "measure/AdvancedToleranceProfile.h"
#include "measure/RealLifeValues.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cwctype>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

#include <boost/algorithm/string/predicate.hpp>
#include <boost/property_tree/ptree.hpp>
#include <boost/property_tree/xml_parser.hpp>
#include <log4cxx/logger.h>

#include "common/MInternalUnits.h"
#include "common/MUserUnit.h"
#include "model/scene/core/IPreferences.h"
#include "platform/win/CodePage.h"
#include "platform/win/files/Paths.h"
#include "ui/preferences/pages/PreferencesPageRPQuality.h"

namespace Measure {

namespace pt = boost::property_tree;

// Once loaded, every vector in classes is as long as rangeEnds, and its element i belongs to range
// i. Range 0 begins at rangeStart, and a later range i begins at rangeEnds[i - 1], so the ranges
// leave no gaps. The default designation is a key of classes.
struct AdvancedToleranceProfile::Impl {
    std::wstring defaultDesignation;
    int32_t rangeStart = 0;
    std::vector<int32_t> rangeEnds;
    std::map<std::wstring, std::vector<AdvancedTolerance>> classes;
    // The short forms in file order; a linear search is what the few classes of a profile need.
    std::vector<std::pair<std::wstring, std::wstring>> designations;
};

namespace {

log4cxx::LoggerPtr Logger() { return log4cxx::Logger::getLogger("Log"); }

void LogError(const std::wstring& text) { LOG4CXX_ERROR(Logger(), text); }

// A profile's own error: reading ends, the caller logs nothing more.
struct ProfileError {
    std::wstring text;
};

std::wstring Wide(const std::string& utf8) { return hvn::win::Utf8ToWide(utf8); }

// Internal units per millimetre as the whole number the deviation thresholds use.
int64_t UnitsPerMillimetre() { return int64_t(std::llround(StdBase::MInternalUnits::Get())); }

// Looking up a path in an iptree already ignores case, but walking its children yields the names
// as the file spells them, so the loops need this comparison.
bool Named(const std::string& key, const char* name) { return boost::iequals(key, name); }

AdvancedTolerance ReadTolerance(const pt::iptree& node)
{
    // A missing attribute, or a number that does not convert, throws a ptree_error, which
    // ReadProfile catches and logs; the same holds for the other get calls without a default.
    const std::string type = node.get<std::string>("<xmlattr>.measureType");
    AdvancedTolerance tolerance;
    if (Named(type, "A"))
        tolerance.absolute = node.get_value<int32_t>();
    else if (Named(type, "R"))
        tolerance.relative = node.get_value<double>();
    else
        throw ProfileError{L"Error while reading Advanced Tolerance Profile: Unknown measure type"};
    return tolerance;
}

// Gives a class its short form: the lower-case first letter, numbered once several classes share
// it. For H7, H8 and H9 in that order, H7 first gets "h"; H8 finds "h" taken, so H7 becomes "h1"
// and H8 "h2"; H9 no longer finds a plain "h", counts past 1 and 2 and gets "h3".
void AddDesignation(AdvancedToleranceProfile::Impl& impl, const std::wstring& designation)
{
    auto& list = impl.designations;
    const auto find = [&](const std::wstring& shortForm) {
        for (auto& entry : list)
            if (entry.second == shortForm)
                return &entry;
        return static_cast<std::pair<std::wstring, std::wstring>*>(nullptr);
    };
    // The comparison is exact, so "H" and "h" may both be classes and end up as "h1" and "h2". It
    // runs before the list is touched, so a repeated name changes no short form.
    for (const auto& entry : list)
        if (entry.first == designation)
            throw ProfileError{L"Designation: " + designation + L" met more than once in profile"};
    // An empty designation has no initial: its short forms are the bare numbers.
    const std::wstring base = designation.empty() ? std::wstring() : std::wstring(1, wchar_t(std::towlower(designation[0])));
    std::wstring shortForm;
    // The pointer refers into the vector itself, so the earlier entry must be renamed before
    // emplace_back below, which may move the elements.
    if (auto* earlier = find(base)) {
        earlier->second = base + L"1";
        shortForm = base + L"2";
    } else {
        int k = 1;
        // Stopping at 1 means that no numbered form exists yet, and the letter then stands alone.
        while (find(base + std::to_wstring(k)))
            ++k;
        shortForm = k == 1 ? base : base + std::to_wstring(k);
    }
    list.emplace_back(designation, shortForm);
}

// Fills impl in an order that matters: the ranges come first because each class is checked against
// their number, and the default designation is tested last, when all classes are known. The first
// error throws and leaves impl half filled, so it must not be used after a failure.
void ProcessTree(const pt::iptree& tree, AdvancedToleranceProfile::Impl& impl)
{
    const pt::iptree& ranges = tree.get_child("advancedTolerances.ranges");
    impl.rangeStart = ranges.get<int32_t>("<xmlattr>.from");
    // The attributes appear among the children as an "<xmlattr>" node, which the name test skips
    // along with elements of other names.
    for (const auto& child : ranges)
        if (Named(child.first, "range"))
            impl.rangeEnds.push_back(child.second.get<int32_t>("<xmlattr>.upTo"));
    if (impl.rangeEnds.empty())
        throw ProfileError{L"Error while processing property tree: ranges empty"};
    // Each range must end above where it begins, or a value would find the wrong one.
    int32_t previous = impl.rangeStart;
    for (int32_t end : impl.rangeEnds) {
        // Equal ends are refused too: from 0 with ends 30 and 30 fails at the second, which would
        // be an empty range.
        if (end <= previous)
            throw ProfileError{L"Error while processing property tree: range ending on " + std::to_wstring(end) +
                               L" does not end above " + std::to_wstring(previous)};
        previous = end;
    }

    const pt::iptree& classes = tree.get_child("advancedTolerances.toleranceClasses");
    impl.defaultDesignation = Wide(classes.get<std::string>("<xmlattr>.defaultDesignation"));
    for (const auto& child : classes) {
        if (!Named(child.first, "toleranceClass"))
            continue;
        const std::wstring designation = Wide(child.second.get<std::string>("<xmlattr>.designation"));
        std::vector<AdvancedTolerance> tolerances;
        // Tolerances carry no reference to a range; their order in the file assigns them, the
        // first to the first range.
        for (const auto& t : child.second)
            if (Named(t.first, "tolerance"))
                tolerances.push_back(ReadTolerance(t.second));
        if (tolerances.size() != impl.rangeEnds.size())
            throw ProfileError{L"Error while reading Advanced Tolerance Profile: Quantity of tolerances (" +
                               std::to_wstring(tolerances.size()) + L") does not correspond to ranges quantity (" +
                               std::to_wstring(impl.rangeEnds.size()) + L") in toleranceClass: " + designation};
        // Must precede the emplace, which would silently keep the first entry on a repeated key;
        // AddDesignation throws instead.
        AddDesignation(impl, designation);
        impl.classes.emplace(designation, std::move(tolerances));
    }
    if (!impl.classes.count(impl.defaultDesignation))
        throw ProfileError{L"Default designation is invalid"};
}

// Returns true only when the whole file was read and checked. The four kinds of error caught here
// are logged and give false; exceptions of other types pass on to the code constructing the
// profile.
bool ReadProfile(const std::wstring& path, AdvancedToleranceProfile::Impl& impl)
{
    LOG4CXX_INFO(Logger(), L"Advanced Tolerance Profile reading file: " + path);
    try {
        std::ifstream in;
        // Makes a failing open throw, so that it reaches the ios_base::failure handler below.
        in.exceptions(std::ios::failbit | std::ios::badbit);
        // Cleared so that the handler's strerror text cannot come from an earlier, unrelated call.
        errno = 0;
        in.open(hvn::win::ToFsPath(path), std::ios::binary);
        pt::iptree tree;
        in.exceptions(std::ios::goodbit); // the parser reads to the end; the end is no failure
        pt::read_xml(in, tree, pt::xml_parser::trim_whitespace);
        ProcessTree(tree, impl);
        return true;
    } catch (const ProfileError& e) {
        LogError(e.text);
    } catch (const pt::xml_parser_error& e) {
        // This handler has to stand before the one for ptree_error, the base class of
        // xml_parser_error, or parse errors would be reported as property tree errors.
        LogError(L"Error while parsing xml: " + Wide(e.message()));
    } catch (const pt::ptree_error& e) {
        LogError(L"Error while processing property tree: " + Wide(e.what()));
    } catch (const std::ios_base::failure& e) {
        LogError(L"Error while accessing Advanced Tolerance Profile: " + Wide(e.what()) + L" " +
                 Wide(std::strerror(errno)));
    }
    return false;
}

// Index of the range holding the value; -1 outside every range, which is logged.
int RangeIndex(const AdvancedToleranceProfile::Impl& impl, int32_t value)
{
    // The ends ascend, so the first one above the value marks its range. With start 0 and ends 30
    // and 60, the value 29 gives 0, 30 gives 1, and 60 gives -1.
    if (value >= impl.rangeStart)
        for (size_t i = 0; i < impl.rangeEnds.size(); ++i)
            if (impl.rangeEnds[i] > value)
                return int(i);
    // Calling back() relies on ProcessTree having refused a profile without ranges.
    LogError(L"Trying to get range for value, which is out of bounds for current profile Ranges start from " +
             std::to_wstring(impl.rangeStart) + L" last range ends on " + std::to_wstring(impl.rangeEnds.back()) +
             L" requested value " + std::to_wstring(value));
    return -1;
}

// Fixed notation in the classic locale, whatever the user's locale says.
std::wstring Fixed(double value, int decimals)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return Wide(text);
}

} // namespace

// Compares magnitudes, limit included: a deviation of -50 passes a tolerance of 50. A check with
// no matching pair of deviation and tolerance, such as one from a failed evaluation, is not in
// tolerance.
bool AdvancedToleranceCheck::IsInTolerance() const
{
    if (absoluteDeviation && absoluteTolerance)
        return std::llabs(int64_t(*absoluteTolerance)) >= std::llabs(int64_t(*absoluteDeviation));
    if (relativeDeviation && relativeTolerance)
        return std::fabs(*relativeTolerance) >= std::fabs(*relativeDeviation);
    return false;
}

std::wstring FormatRange(const ToleranceRange& range)
{
    // Widened so that lower + 1 below cannot overflow.
    const int64_t lower = range.lower, upper = range.upper;
    // Decides whether the range holds any whole value. With both bounds included (3), equal bounds
    // still hold one; with both excluded (0), 3 to 4 holds none while 3 to 5 holds 4; with one
    // included, lower must be below upper. The default range, 0 to 0 with code 2, is therefore
    // hidden.
    const bool hidden = range.code == 3   ? upper < lower
                        : range.code == 0 ? (lower >= upper || lower + 1 >= upper)
                                          : lower >= upper;
    if (hidden)
        return {};
    const auto bound = [](int32_t value) {
        std::wstring text = Fixed(FixedToUnitValue(MUserUnit::GetInstance(), value), UnitDecimals());
        while (!text.empty() && text.back() == L'0')
            text.pop_back();
        if (!text.empty() && text.back() == L'.')
            text.pop_back();
        return text;
    };
    return std::wstring(range.code & 2 ? L"[" : L"]") + bound(range.lower) + L"-" + bound(range.upper) +
           (range.code & 1 ? L"]" : L"[");
}

// A failed read may leave a partly filled Impl, so it is discarded whole.
AdvancedToleranceProfile::AdvancedToleranceProfile(const std::wstring& path) : m_impl(std::make_unique<Impl>())
{
    if (!ReadProfile(path, *m_impl))
        m_impl.reset();
}

// Defined here because unique_ptr needs the complete Impl to delete it, and the header only
// declares that type.
AdvancedToleranceProfile::~AdvancedToleranceProfile() = default;

std::wstring AdvancedToleranceProfile::GetDefaultDesignation() const
{
    return m_impl ? m_impl->defaultDesignation : std::wstring();
}

std::vector<std::wstring> AdvancedToleranceProfile::GetDesignations() const
{
    std::vector<std::wstring> out;
    if (m_impl)
        for (const auto& entry : m_impl->designations)
            out.push_back(entry.first);
    return out;
}

std::wstring AdvancedToleranceProfile::GetShortDesignation(const std::wstring& designation) const
{
    if (!m_impl)
        return {};
    // Searches for the requested name first and for the default second. The cast gives both
    // pointers the same const type, which the braced list requires. In a loaded profile the
    // default is one of the classes, so the second search succeeds.
    for (const std::wstring* wanted : {&designation, static_cast<const std::wstring*>(&m_impl->defaultDesignation)})
        for (const auto& entry : m_impl->designations)
            if (entry.first == *wanted)
                return entry.second;
    LogError(L"Short form of designation " + designation + L" is not found");
    return {};
}

// The checks run in an order that logs one error per failed lookup: a value below the first range,
// then an unknown class, then a value beyond the last range.
AdvancedTolerance AdvancedToleranceProfile::GetTolerance(int32_t value, const std::wstring& designation) const
{
    if (!m_impl)
        return {};
    if (value < m_impl->rangeStart) {
        RangeIndex(*m_impl, value); // logs
        return {};
    }
    const auto found = m_impl->classes.find(designation);
    if (found == m_impl->classes.end()) {
        LogError(L"While accessing tolerance class information was provided invalid designation: " + designation);
        return {};
    }
    const int index = RangeIndex(*m_impl, value);
    // The index fits because ProcessTree accepts a class only with as many tolerances as there are
    // ranges.
    return index < 0 ? AdvancedTolerance() : found->second[size_t(index)];
}

AdvancedToleranceCheck AdvancedToleranceProfile::EvaluateRealValue(int32_t nominal, const std::wstring& designation,
                                                                   int32_t real) const
{
    AdvancedToleranceCheck check;
    if (!m_impl)
        return check;
    // A nominal outside the ranges gets no tolerance (logged there) and so no evaluation.
    const AdvancedTolerance tolerance = GetTolerance(nominal, designation);
    const int64_t units = UnitsPerMillimetre();
    // The difference of two 32-bit values can need 33 bits, hence the wider type.
    const int64_t difference = int64_t(real) - int64_t(nominal);
    if (tolerance.absolute) {
        const bool negligible = double(std::llabs(difference)) < double(units) * 1e-6;
        // Clamped rather than wrapped: 2000000000 against a nominal of -2000000000 differs by
        // 4000000000 and is stored as 2147483647.
        check.absoluteDeviation = negligible ? 0 : int32_t(std::clamp<int64_t>(difference, INT32_MIN, INT32_MAX));
    } else if (tolerance.relative) {
        // A nominal below a thousandth of a millimetre counts as no deviation, which also keeps a
        // nominal of 0 out of the division. Otherwise the result is a signed percentage of the
        // nominal: 2050 against 2000 gives 50 / 2000 * 100 = 2.5.
        if (double(std::llabs(int64_t(nominal))) < double(units) * 0.001 ||
            double(std::llabs(difference)) < double(units) * 1e-6)
            check.relativeDeviation = 0.0;
        else
            check.relativeDeviation = double(difference) / double(nominal) * 100.0;
    } else {
        return check;
    }
    check.absoluteTolerance = tolerance.absolute;
    check.relativeTolerance = tolerance.relative;
    return check;
}

ToleranceRange AdvancedToleranceProfile::GetRange(int32_t value) const
{
    ToleranceRange range;
    if (!m_impl)
        return range;
    const int index = RangeIndex(*m_impl, value);
    if (index < 0)
        return range;
    // With start 0 and ends 30 and 60, the value 45 has index 1 and gives 30 to 60 with code 1.
    range.lower = index == 0 ? m_impl->rangeStart : m_impl->rangeEnds[size_t(index) - 1];
    range.upper = m_impl->rangeEnds[size_t(index)];
    range.code = index == 0 ? 3 : 1;
    return range;
}

std::shared_ptr<const AdvancedToleranceProfile> CurrentToleranceProfile()
{
    static std::mutex lock;
    static std::wstring loadedPath;
    static std::shared_ptr<const AdvancedToleranceProfile> profile;
    if (CorvanCore::GetPreference<int32_t>(L"Measurements", L"tolerance_current_mode", 0) != 1)
        return nullptr;
    const std::wstring path = ToleranceProfileFile(
        CorvanCore::GetPreference<std::wstring>(L"Measurements", L"advanced_tolerance_current_profile_name", {}));
    // A caller keeps the profile it was given alive while another name replaces it here.
    std::lock_guard<std::mutex> guard(lock);
    // The path alone decides about reloading. An empty profile from a failed read is kept as well,
    // so that file is not tried, or its error logged, on each call.
    if (!profile || path != loadedPath) {
        // The path is stored after construction, so an exception leaves the old profile and the
        // old path together.
        profile = std::make_shared<const AdvancedToleranceProfile>(path);
        loadedPath = path;
    }
    return profile;
}

std::wstring ToleranceClassText(const AdvancedToleranceProfile& profile, int32_t nominal,
                                const std::wstring& designation)
{
    // An unknown class has no tolerance and ends in the empty text below, so the default's short
    // form never appears beside it.
    const AdvancedTolerance tolerance = profile.GetTolerance(nominal, designation);
    std::wstring value;
    if (tolerance.absolute)
        value = Fixed(FixedToUnitValue(MUserUnit::GetInstance(), *tolerance.absolute), UnitDecimals());
    else if (tolerance.relative)
        value = Fixed(*tolerance.relative, 2);
    else
        return {};
    return profile.GetShortDesignation(designation) + L" (\u00b1" + value + L")";
}

std::wstring FormatToleranceLength(double value, bool extraPrecision)
{
    const std::shared_ptr<const AdvancedToleranceProfile> profile = CurrentToleranceProfile();
    if (!profile || profile->IsEmpty())
        return {};
    const double scale = extraPrecision ? 1e4 : 1e3;
    // Rounds in the user's unit before the range is looked up: 1.23456 becomes 1.235, or 1.2346
    // with extra precision.
    const double rounded = std::round(value * scale) / scale;
    const int32_t nominal = UnitValueToFixed(MUserUnit::GetInstance(), rounded);
    return ToleranceClassText(*profile, nominal, profile->GetDefaultDesignation());
}

} // namespace Measure
