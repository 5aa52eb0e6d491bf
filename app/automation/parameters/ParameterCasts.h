#pragma once
// Applying a dynamic parameter to an operator's value of a scalar or string type: which
// parameter types each value type accepts (in the order tried), how their values convert,
// and the report of a parameter none of them matches. Also the default text that a
// parameter description shows.
#include "kernel/repair/AutoTestHelpers.h"
#include "kernel/repair/MDynamicParameter.h"

#include <cmath>
#include <cstdint>
#include <list>
#include <string>
#include <type_traits>
#include <vector>

namespace HandlersHVN {

// A double, long or unsigned long parameter (tried in that order) as a double.
inline bool ParameterToDouble(const IDynamicParameter& parameter, double& out)
{
    return GetDynamicParameterAsDouble(&parameter, out);
}

// Reports through the auto-testing suite that the parameter could not be cast; `middle` is
// the text between its quoted name and its quoted value.
void ReportFailedCast(const IDynamicParameter& parameter, const wchar_t* middle);

namespace cast_detail {

inline constexpr const wchar_t* kToBool = L" to bool, the value is ";
inline constexpr const wchar_t* kToDouble = L" to double, the value is ";
inline constexpr const wchar_t* kToAppropriate = L" to the appropriate type, the value is ";

template <class S>
const S* As(const IDynamicParameter& parameter)
{
    const auto* p = dynamic_cast<const MDynamicParameter<S>*>(&parameter);
    return p ? &p->GetValue() : nullptr;
}

// The low bits of a whole number, as the target's two's-complement value.
// long and unsigned long are 32-bit values here, whatever the platform's long is.
template <class T, class I>
T LowBits(I value)
{
    const uint64_t bits = static_cast<uint64_t>(value);
    if constexpr (sizeof(T) <= 4)
        return static_cast<T>(static_cast<std::make_unsigned_t<T>>(bits));
    else if constexpr (std::is_signed_v<T>)
        return static_cast<T>(static_cast<int32_t>(static_cast<uint32_t>(bits)));
    else
        return static_cast<T>(static_cast<uint32_t>(bits));
}

// A long into T: not zero for bool, the low bits for the whole numbers, rounded or exact
// for the floating types.
template <class T>
T FromLong(long v)
{
    if constexpr (std::is_same_v<T, bool>)
        return v != 0;
    else if constexpr (std::is_floating_point_v<T>)
        return static_cast<T>(v);
    else
        return LowBits<T>(v);
}

// A double into T, truncated toward zero through a signed 32-bit whole number (64-bit for
// the unsigned 32-bit targets) and reduced to the target's bits. A NaN, an infinity or a
// value beyond that intermediate is refused rather than converted.
template <class T>
bool FromDouble(double v, T& out)
{
    if constexpr (std::is_floating_point_v<T>) {
        out = static_cast<T>(v);
        return true;
    } else {
        if (!std::isfinite(v))
            return false;
        const double t = std::trunc(v);
        constexpr bool kWide = std::is_unsigned_v<T> && sizeof(T) >= 4;
        constexpr double kLow = kWide ? -9223372036854775808.0 : -2147483648.0;
        constexpr double kHigh = kWide ? 9223372036854775808.0 : 2147483648.0;
        if (t < kLow || t >= kHigh)
            return false;
        if constexpr (kWide)
            out = LowBits<T>(static_cast<int64_t>(t));
        else
            out = LowBits<T>(static_cast<int32_t>(t));
        return true;
    }
}

} // namespace cast_detail

// The parameter's value as a T by T's accepted source types; false, with the failed cast
// reported, when none matches. `sequence`: the target is an element of a vector or list
// (only unsigned long differs: a single one is read through ParameterToDouble).
template <class T>
bool CastParameter(const IDynamicParameter& parameter, T& out, bool sequence = false)
{
    using namespace cast_detail;
    const wchar_t* middle = kToAppropriate;
    bool done = false;
    if constexpr (std::is_same_v<T, std::wstring>) {
        if (const std::wstring* s = As<std::wstring>(parameter)) {
            out = *s;
            done = true;
        }
    } else if constexpr (std::is_same_v<T, bool>) {
        middle = kToBool;
        if (const bool* b = As<bool>(parameter)) {
            out = *b;
            done = true;
        } else if (const long* l = As<long>(parameter)) {
            out = FromLong<bool>(*l);
            done = true;
        }
    } else if constexpr (std::is_same_v<T, double>) {
        middle = kToDouble;
        done = ParameterToDouble(parameter, out);
    } else if (std::is_same_v<T, unsigned long> && !sequence) {
        middle = kToDouble;
        double d = 0.0;
        done = ParameterToDouble(parameter, d) && FromDouble(d, out);
    } else {
        if (const T* same = As<T>(parameter)) {
            out = *same;
            done = true;
        } else if (const double* d = As<double>(parameter)) {
            done = FromDouble(*d, out);
        } else if (const long* l = As<long>(parameter)) {
            if constexpr (!std::is_same_v<T, long>) {
                out = FromLong<T>(*l);
                done = true;
            }
        }
    }
    if (!done)
        ReportFailedCast(parameter, middle);
    return done;
}

// A single target takes the value; a sequence gains it at its end. False (reported) leaves
// the target as it was.
template <class T>
bool ApplyParameter(const IDynamicParameter& parameter, T& target)
{
    T value{};
    if (!CastParameter(parameter, value))
        return false;
    target = value;
    return true;
}

// Each accepted call adds exactly one element at the end.
template <class Sequence>
bool AppendParameter(const IDynamicParameter& parameter, Sequence& target)
{
    typename Sequence::value_type value{};
    if (!CastParameter(parameter, value, true))
        return false;
    target.push_back(value);
    return true;
}

template <class T>
bool ApplyParameter(const IDynamicParameter& parameter, std::vector<T>& target)
{
    return AppendParameter(parameter, target);
}

template <class T>
bool ApplyParameter(const IDynamicParameter& parameter, std::list<T>& target)
{
    return AppendParameter(parameter, target);
}

// " (default = " the value ")": bool as true or false, char as itself, the other numbers
// as their parameters write them, a string verbatim.
template <class T>
std::wstring DefaultText(const T& value)
{
    std::wstring text = L" (default = ";
    if constexpr (std::is_same_v<T, bool>)
        text += value ? L"true" : L"false";
    else if constexpr (std::is_same_v<T, std::wstring>)
        text += value;
    else
        text += dynamic_parameter_detail::Write(value);
    return text + L")";
}

} // namespace HandlersHVN
