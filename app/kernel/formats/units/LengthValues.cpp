/*
 * Converts lengths between 32-bit internal integers and millimetres, and writes or reads them as
 * XML values in the unit chosen by a thread-local mode. Inches take the path through millimetres
 * in both directions. The text carries no unit, so a value must be read under the same mode, and
 * the same internal-units scale, as it was written. Reading goes through the checked conversion,
 * while MillimetresToLength builds its saturating result on top of that one.
 */
#include "kernel/formats/units/LengthValues.h"

#include <cmath>
#include <limits>
#include <string>

#include "common/MInternalUnits.h"
#include "xmlpersist/MSAXReader.h"
#include "xmlpersist/MSAXWriter.h"

namespace {

constexpr double kMillimetresPerInch = 25.4;
// The double text form of parameter files: general notation, 17 significant digits.
constexpr int kLengthPrecision = 17;

thread_local int32_t t_lengthUnitMode = LENGTH_UNIT_INTERNAL;

} // namespace

double LengthToMillimetres(int32_t value)
{
    // The scale is the number of internal units per millimetre: at 10000, a value of 25000 gives
    // 2.5.
    return double(value) / StdBase::MInternalUnits::Get();
}

bool MillimetresToLengthChecked(double millimetres, int32_t& value)
{
    // Rounding comes before the range check, so a product of 2147483647.4 is still accepted and
    // 2147483647.5 is refused. The check must precede the cast, which is undefined for a double
    // outside the integer range.
    const double scaled = std::round(millimetres * StdBase::MInternalUnits::Get());
    // The comparisons are false for NaN, which is refused with the rest.
    if (!(scaled >= double(std::numeric_limits<int32_t>::min()) &&
          scaled <= double(std::numeric_limits<int32_t>::max())))
        return false;
    value = int32_t(scaled);
    return true;
}

int32_t MillimetresToLength(double millimetres)
{
    int32_t value = 0;
    if (MillimetresToLengthChecked(millimetres, value))
        return value;
    // NaN has to be caught before the sign test: it is not less than 0 and would otherwise give
    // the maximum.
    if (std::isnan(millimetres))
        return 0;
    return millimetres < 0 ? std::numeric_limits<int32_t>::min() : std::numeric_limits<int32_t>::max();
}

void SetLengthUnitMode(const int32_t& mode)
{
    t_lengthUnitMode = mode;
}

int32_t GetLengthUnitMode()
{
    return t_lengthUnitMode;
}

bool WriteLengthValue(const int32_t& value, MSAXWriter& writer, const wchar_t* elementName)
{
    // The mode is checked before the start tag goes out, so an unknown one leaves no half-written
    // element behind.
    const int32_t mode = t_lengthUnitMode;
    if (mode != LENGTH_UNIT_INTERNAL && mode != LENGTH_UNIT_MILLIMETRES && mode != LENGTH_UNIT_INCHES)
        return false;
    writer.WriteStartTag(elementName);
    if (mode == LENGTH_UNIT_INTERNAL) {
        writer.WriteValue(std::to_wstring(value));
    } else {
        double text = LengthToMillimetres(value);
        if (mode == LENGTH_UNIT_INCHES)
            text /= kMillimetresPerInch;
        // Seventeen significant digits restore the same double on reading, so the rounding there
        // finds the original integer again.
        writer.WriteValue(text, kLengthPrecision, false);
    }
    writer.WriteEndTag(elementName);
    return true;
}

bool ReadLengthValue(MSAXReader& reader, int32_t& value)
{
    const int32_t mode = t_lengthUnitMode;
    if (mode == LENGTH_UNIT_INTERNAL) {
        // A local variable takes the number, so that a failed read leaves the caller's value
        // alone.
        int read = 0;
        if (!reader.ReadValue(read))
            return false;
        value = read;
        return true;
    }
    if (mode != LENGTH_UNIT_MILLIMETRES && mode != LENGTH_UNIT_INCHES)
        return false;
    double millimetres = 0.0;
    if (!reader.ReadValue(millimetres))
        return false;
    if (mode == LENGTH_UNIT_INCHES)
        millimetres *= kMillimetresPerInch;
    // A corrupt file may hold any number: what does not fit the internal range is refused.
    return MillimetresToLengthChecked(millimetres, value);
}

// The old mode is saved before the body replaces it, so nested scopes unwind correctly. A scope
// must end on the thread that created it, because both modes belong to that thread.
LengthUnitModeScope::LengthUnitModeScope(int32_t mode) : m_previous(t_lengthUnitMode)
{
    t_lengthUnitMode = mode;
}

LengthUnitModeScope::~LengthUnitModeScope()
{
    t_lengthUnitMode = m_previous;
}
