/*
 * Describes how a machine's price model is stored and turns part measures into priced quantities.
 * The field tables give the names, defaults and callbacks with which a cost list is reset, read,
 * written and compared. The dependency code of a fragment links the pieces: it selects the stored
 * word, the display name, the price-table column and the measure that GetCostQuantity returns. The
 * column captions are not stored, so a reset has to load them before a price table can show them.
 */
#include "machines/process/MCostFragments.h"

#include <algorithm>

#include "common/MUserUnit.h"
#include "common/strings/ResStringHooks.h"

using namespace MachineLayer::Fields;

namespace {

// These words are the stored form of the codes, so their spelling, including the "OF" in
// "VolumeOFBoundingBox", has to stay as it is for existing elements to be recognised.
constexpr CodeWord kDependencyWords[] = {
    {DependencyFixedTime, L"FixedTime"},
    {DependencyVolume, L"Volume"},
    {DependencySupportVolume, L"SupportVolume"},
    {DependencySurface, L"Surface"},
    {DependencyMantleSurface, L"MantleSurface"},
    {DependencyXYSurface, L"XYSurface"},
    {DependencyDeltaX, L"DeltaX"},
    {DependencyDeltaY, L"DeltaY"},
    {DependencyDeltaZ, L"DeltaZ"},
    {DependencyZMinimum, L"ZMinimum"},
    {DependencyNumberOfStls, L"NumberOfStls"},
    {DependencyBoundingBoxVolume, L"VolumeOFBoundingBox"},
    {DependencyEstimatedTime, L"EstimatedBuildTime"},
};

// "Bouding" as the tables have always shown it.
constexpr const wchar_t* kDisplayNames[] = {
    L"Fixed time",
    L"Volume",
    L"Support Volume",
    L"Surface Area",
    L"Z Proj. Surface",
    L"XY Proj. Surface",
    L"Delta X",
    L"Delta Y",
    L"Delta Z",
    L"XMin",
    L"YMin",
    L"ZMin",
    L"Number of Stls",
    L"Volume Bouding Box",
    L"Measured Build Time",
    L"Estimated Build Time",
    L"Absolute Error",
    L"Relative Error",
    L"Laser Power",
};

// The columns of the price table: dependency, caption, metric and inch unit by resource id.
struct ColumnIds {
    // One of the CostDependency codes, which ties the column to the fragments that carry the same
    // code.
    int32_t dependency;
    unsigned caption, metric, inch;
};
// The order here is the column order and differs from the code order: code 15 comes first. Find a
// column by its dependency, not by using the code as an index. Time and count columns repeat one
// id for both units because nothing is converted there.
constexpr ColumnIds kColumns[] = {
    {DependencyEstimatedTime, 684, 685, 685}, {DependencyFixedTime, 686, 687, 687},
    {DependencyVolume, 688, 689, 690},        {DependencySupportVolume, 691, 689, 690},
    {DependencySurface, 692, 693, 694},       {DependencyDeltaX, 695, 672, 674},
    {DependencyDeltaY, 698, 672, 674},        {DependencyDeltaZ, 699, 672, 674},
    {DependencyNumberOfStls, 700, 701, 701},  {DependencyBoundingBoxVolume, 702, 689, 690},
};

using S = MCostFragments;

// A field without a tag or read and write callbacks. It takes part only in reset, where it fills
// the columns, and in equality, where it compares them.
constexpr Field<S> ColumnTable()
{
    return {nullptr,
            Use::NoElement,
            {},
            {},
            {},
            [](const Field<S>&, S& x, int) {
                // Ten of the thirteen slots are in use. The table may not outgrow kMaxColumns,
                // since the loop below writes into x.columns without a bounds check.
                x.columnCount = uint16_t(std::size(kColumns));
                // Clears all slots, including those past the count, so that no text from an
                // earlier fill stays behind.
                for (MCostColumn& column : x.columns)
                    column = MCostColumn();
                for (size_t i = 0; i < std::size(kColumns); ++i) {
                    MCostColumn& column = x.columns[i];
                    column.dependency = kColumns[i].dependency;
                    HvnResLoadStringEx(column.caption, kColumns[i].caption);
                    HvnResLoadStringEx(column.metricUnit, kColumns[i].metric);
                    HvnResLoadStringEx(column.inchUnit, kColumns[i].inch);
                }
            },
            nullptr,
            [](const S& x, const S& y) {
                // Only filled slots are compared. The limit on n keeps the comparison inside the
                // array even if columnCount holds more than 13.
                if (x.columnCount != y.columnCount)
                    return false;
                const int n = std::min<int>(x.columnCount, S::kMaxColumns);
                return std::equal(x.columns, x.columns + n, y.columns);
            },
            nullptr};
}

} // namespace

// The code is the position in kDisplayNames, so a new code needs its name at the same index: 12
// gives "Number of Stls".
const wchar_t* DependencyDisplayName(int32_t code)
{
    return code >= 0 && size_t(code) < std::size(kDisplayNames) ? kDisplayNames[code] : L"No Parameter";
}

std::span<const Field<MCostFragment>> MCostFragment::Table()
{
    using R = MCostFragment;
    // A new fragment depends on the estimated build time (code 15).
    static constexpr Field<R> fields[] = {
        Value<&R::Name>(L"Name"),
        Coded<&R::Dependency>(L"Dependency", kDependencyWords, Fixed(DependencyEstimatedTime)),
        Value<&R::UnitCost>(L"UnitCost"),
    };
    return fields;
}

std::span<const Field<MCostFragments>> MCostFragments::Table()
{
    // ListOf and ItemOf name each other's tags and work on the same deque, so the two tag pairs
    // have to change together.
    static constexpr Field<S> fields[] = {
        Value<&S::Currency>(L"Currency"),
        ListOf<&S::fragments>(L"CostFragmentList", L"CostFragment"),
        ItemOf<&S::fragments>(L"CostFragment", L"CostFragmentList"),
        ColumnTable(),
    };
    return fields;
}

double GetCostQuantity(int index, double volume, double supportVolume, double surface, double deltaX, double deltaY,
                       double deltaZ, double numberOfParts, double boundingBoxVolume, const MCostFragments& fragments,
                       double estimatedTime)
{
    // The sign is tested first because a negative index would become a huge size_t in the cast.
    if (index < 0 || size_t(index) >= fragments.fragments.size())
        return 0;
    // Inch display divides by 25.4 once per length dimension.
    const bool inch = MUserUnit::GetInstance().GetUnit() != MUserUnit::UNIT_MM;
    constexpr double kPerInch = 0.03937007874015748;
    const auto length = [inch](double mm) { return inch ? mm * kPerInch : mm; };
    // Metric 250 mm2 gives 2.5 cm2; in inch display 645.16 mm2 gives about 1 square inch.
    const auto area = [inch](double mm2) { return inch ? mm2 * kPerInch * kPerInch : mm2 * 0.01; };
    // Metric 2,000,000 mm3 gives 2 litres; in inch display 16387.064 mm3 gives about 1 cubic inch.
    const auto cubic = [inch](double mm3) { return inch ? mm3 * kPerInch * kPerInch * kPerInch : mm3 * 1e-6; };
    // Mantle surface, XY surface and Z minimum have words and can be stored, but they reach the
    // default case here and so add nothing to a price.
    switch (fragments.fragments[size_t(index)].Dependency) {
    case DependencyFixedTime:
        // A quantity of 1 charges the unit cost once, whatever the size of the part.
        return 1;
    case DependencyVolume:
        return cubic(volume);
    case DependencySupportVolume:
        return cubic(supportVolume);
    case DependencySurface:
        return area(surface);
    case DependencyDeltaX:
        return length(deltaX);
    case DependencyDeltaY:
        return length(deltaY);
    case DependencyDeltaZ:
        return length(deltaZ);
    case DependencyNumberOfStls:
        return numberOfParts;
    case DependencyBoundingBoxVolume:
        return cubic(boundingBoxVolume);
    case DependencyEstimatedTime:
        return estimatedTime;
    default:
        return 0;
    }
}
