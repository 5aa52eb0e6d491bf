/*
 * Moves a measured feature in place by rewriting coordinate triples in its flat list of values.
 * Slots says where the triples of a feature kind start and which are points or directions,
 * ForEachSlot loads, changes and stores them in turn, and the two public functions supply the
 * change.
 */
#include "measure/FeatureMotion.h"

#include <vector>

#include "kernel/geometry/transforms/MMTransform.h"
#include "measure/Measurements.h"

namespace Measure {

namespace {

enum class Slot { Point, Direction };

// Where the three-value groups of a feature's values start, and what each is.
std::vector<std::pair<size_t, Slot>> Slots(const RPMeasurementFeature& feature)
{
    using S = Slot;
    switch (feature.kind) {
    case FeatureKind::Point:
    case FeatureKind::Sphere: return {{0, S::Point}};
    case FeatureKind::Line:
    case FeatureKind::Cylinder: return {{0, S::Point}, {3, S::Point}};
    case FeatureKind::Plane: return {{0, S::Point}, {3, S::Direction}};
    // The value at index 6 belongs to no group and is left as it is.
    case FeatureKind::Arc: return {{0, S::Point}, {3, S::Direction}, {7, S::Point}, {10, S::Point}};
    }
    return {};
}

template <class Move>
void ForEachSlot(RPMeasurementFeature& feature, Move&& move)
{
    for (const auto& [at, slot] : Slots(feature)) {
        // A plane with five values has its point moved, but its direction would need 3 + 3 = 6, so
        // those values stay.
        if (at + 3 > feature.values.size())
            return; // a short record keeps what it lacks
        MMPoint3d<double> v(feature.values[at], feature.values[at + 1], feature.values[at + 2]);
        move(v, slot);
        for (int i = 0; i < 3; ++i)
            feature.values[at + i] = v[i];
    }
}

} // namespace

void TranslateFeature(RPMeasurementFeature& feature, const MMPoint3d<double>& by)
{
    ForEachSlot(feature, [&](MMPoint3d<double>& v, Slot slot) {
        if (slot == Slot::Point)
            v = v + by;
    });
}

void TransformFeature(RPMeasurementFeature& feature, const MMTransformMatrix& by)
{
    ForEachSlot(feature, [&](MMPoint3d<double>& v, Slot slot) {
        MMPoint3d<double> out;
        by.Transform(out, v, slot == Slot::Direction);
        v = out;
    });
}

} // namespace Measure
