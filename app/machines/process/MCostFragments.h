#pragma once
// The price model of a machine ("CostFragments"): a currency and a list of cost fragments,
// each a name, the part measure it depends on and a cost per unit of that measure, with
// the description of the columns of the price table (not stored: reset fills it from the
// resource strings of the installed provider).
#include <cstdint>
#include <deque>
#include <span>
#include <string>

#include "machines/fields/MSaxParameterBlock.h"

// The part measures by dependency code; the same codes index the build-time regression rows.
enum CostDependency : int32_t {
    DependencyFixedTime = 0,
    DependencyVolume = 1,
    DependencySupportVolume = 2,
    DependencySurface = 3,
    DependencyMantleSurface = 4,
    DependencyXYSurface = 5,
    DependencyDeltaX = 6,
    DependencyDeltaY = 7,
    DependencyDeltaZ = 8,
    DependencyXMinimum = 9,
    DependencyYMinimum = 10,
    DependencyZMinimum = 11,
    DependencyNumberOfStls = 12,
    DependencyBoundingBoxVolume = 13,
    DependencyMeasuredTime = 14,
    DependencyEstimatedTime = 15,
    DependencyAbsoluteError = 16,
    DependencyRelativeError = 17,
    DependencyLaserPower = 18,
};

// The name tables and reports show for a code ("No Parameter" for an unknown one).
const wchar_t* DependencyDisplayName(int32_t code);

// A code without an element text (9, 10, 14, 16-18) cannot be written.
class MCostFragment : public MSaxParameterBlock<MCostFragment> {
public:
    MCostFragment() { SetDefaults(); }
    bool operator==(const MCostFragment& o) const { return Equals(o); }
    static std::span<const MachineLayer::Fields::Field<MCostFragment>> Table();

    std::wstring Name;
    int32_t Dependency;
    float UnitCost;
};

struct MCostColumn {
    int32_t dependency = 0;
    std::wstring caption;
    std::wstring metricUnit;
    std::wstring inchUnit;
    bool operator==(const MCostColumn&) const = default;
};

// Reading the element replaces the list, clears the currency and refills the columns; a
// "CostFragment" counts only inside "CostFragmentList".
class MCostFragments : public MSaxParameterBlock<MCostFragments> {
public:
    static constexpr int kMaxColumns = 13;

    MCostFragments() { SetDefaults(); }
    bool operator==(const MCostFragments& o) const { return Equals(o); }
    static std::span<const MachineLayer::Fields::Field<MCostFragments>> Table();

    // A deque, so that the fragment a reader fills keeps its place while more are added.
    std::deque<MCostFragment> fragments;
    std::wstring Currency;
    uint16_t columnCount; // at most kMaxColumns
    MCostColumn columns[kMaxColumns];
};

// The quantity the unit cost of fragment `index` is multiplied with, from a part's or a
// platform's measures (mm, mm2, mm3) and the estimated build time: litres, square
// centimetres and millimetres in metric display, inch units otherwise. 0 for a measure the
// price model does not use and for an index outside the list.
double GetCostQuantity(int index, double volume, double supportVolume, double surface, double deltaX, double deltaY,
                       double deltaZ, double numberOfParts, double boundingBoxVolume, const MCostFragments& fragments,
                       double estimatedTime);
