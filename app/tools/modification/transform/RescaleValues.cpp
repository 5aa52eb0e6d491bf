/*
 * Keeps three axis factors and the size changes they cause in step, and turns a named factor entry
 * into one line of text and back. Typed factors, the uniform switch and length matching go through
 * EnterFactor, while EnterChange works backwards from a size change. Save and Load reach storage
 * only through the callbacks they are given.
 */
#include "tools/modification/transform/RescaleValues.h"

#include <atomic>
#include <iomanip>
#include <locale>
#include <sstream>

void RescaleValues::EnterFactor(int axis, double value)
{
    if (axis < 0 || axis > 2)
        return;
    for (int i = 0; i < 3; ++i)
        if (i == axis || uniform) {
            factors[i] = value;
            changes[i] = (value - 1.0) * extents[i];
        }
}

bool RescaleValues::EnterChange(int axis, double value)
{
    if (axis < 0 || axis > 2 || selectedParts != 1 || extents[axis] == 0.0)
        return false;
    // With extent 50 a change of 5 gives 55 / 50 = 1.1; under the uniform rule an axis of extent
    // 20 then gets the change 2.
    const double factor = (extents[axis] + value) / extents[axis];
    changes[axis] = value;
    factors[axis] = factor;
    if (uniform)
        for (int i = 0; i < 3; ++i)
            if (i != axis) {
                factors[i] = factor;
                changes[i] = (factor - 1.0) * extents[i];
            }
    return true;
}

void RescaleValues::SetUniform(bool on)
{
    uniform = on;
    EnterFactor(0, factors[0]);
}

bool RescaleValues::MatchLength(double reference, double target)
{
    // The negated test also turns away a NaN reference. A target of 0 passes and gives factor 0,
    // which FactorsValid then rejects.
    if (!(reference > 0.0) || target < 0.0)
        return false;
    uniform = true;
    EnterFactor(0, target / reference);
    return true;
}

bool RescaleValues::FactorsValid() const
{
    return factors[0] > 0.0 && factors[1] > 0.0 && factors[2] > 0.0;
}

bool RescaleFactorInfo::Save(const Store& store) const
{
    if (!store)
        return false;
    // "%f %f %f %i" with the C locale's point, whatever the user's locale says.
    std::ostringstream text;
    text.imbue(std::locale::classic());
    text << std::fixed << std::setprecision(6) << double(factors[0]) << ' ' << double(factors[1]) << ' '
         << double(factors[2]) << ' ' << int(uniform);
    const std::string out = text.str();
    return store(name, out) == 1;
}

bool RescaleFactorInfo::Load(const std::wstring& entryName, const Source& source)
{
    std::string text;
    if (!source || !source(entryName, text))
        return false;
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    float read[3];
    int flag = 0;
    if (!(in >> read[0] >> read[1] >> read[2] >> flag))
        return false;
    // Members are set only after all four values have parsed, so a failed load leaves the entry as
    // it was.
    name = entryName;
    for (int i = 0; i < 3; ++i)
        factors[i] = read[i];
    uniform = uint8_t(flag != 0);
    return true;
}

namespace {
std::atomic<int> g_nextFactorNumber{1};
} // namespace

std::wstring NextRescaleFactorName()
{
    return L"Factor " + std::to_wstring(g_nextFactorNumber++);
}

void RestartRescaleFactorNamesForTesting()
{
    g_nextFactorNumber = 1;
}
