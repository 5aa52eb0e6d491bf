// Features following their part: points move and turn, directions only turn, radii stay,
// and a record too short for its kind keeps what it lacks.
#include <gtest/gtest.h>

#include <vector>

#include "kernel/geometry/transforms/MMTransform.h"
#include "measure/Measurements.h"

namespace {

using namespace Measure;

TEST(FeatureMotion, PointsMoveDirectionsTurnRadiiStay)
{
    MMTransformMatrix quarterAboutZ; // about (0, 0, 0), then 100 along x
    quarterAboutZ.SetRotationAroundAxis(MMPoint3d<double>(0, 0, 0), MMPoint3d<double>(0, 0, 1), 3.141592653589793 / 2);
    MMTransformMatrix shift;
    shift.SetTranslation(MMPoint3d<double>(100, 0, 0));
    quarterAboutZ.PreMultiply(shift);
    MMTransformMatrix shiftBy123;
    shiftBy123.SetTranslation(MMPoint3d<double>(1, 2, 3));
    struct Case {
        FeatureKind kind;
        std::vector<double> values, translated, transformed;
    };
    const Case cases[] = {
        {FeatureKind::Point, {1, 0, 0}, {2, 2, 3}, {100, 1, 0}},
        {FeatureKind::Sphere, {1, 0, 0, 5}, {2, 2, 3, 5}, {100, 1, 0, 5}},
        {FeatureKind::Cylinder, {1, 0, 0, 0, 1, 0, 4}, {2, 2, 3, 1, 3, 3, 4}, {100, 1, 0, 99, 0, 0, 4}},
        {FeatureKind::Plane, {1, 0, 0, 1, 0, 0}, {2, 2, 3, 1, 0, 0}, {100, 1, 0, 0, 1, 0}},
        {FeatureKind::Arc,
         {0, 0, 0, 0, 0, 1, 2, 2, 0, 0, 0, 2, 0},
         {1, 2, 3, 0, 0, 1, 2, 3, 2, 3, 1, 4, 3},
         {100, 0, 0, 0, 0, 1, 2, 100, 2, 0, 98, 0, 0}},
        {FeatureKind::Line, {1, 0, 0, 7}, {2, 2, 3, 7}, {100, 1, 0, 7}}, // short: the second point lacks
    };
    for (const Case& c : cases) {
        RPMeasurementFeature moved(c.kind, c.values), turned(c.kind, c.values);
        moved.Transform(shiftBy123);
        turned.Transform(quarterAboutZ);
        ASSERT_EQ(moved.values.size(), c.translated.size());
        for (size_t i = 0; i < c.translated.size(); ++i)
            EXPECT_NEAR(moved.values[i], c.translated[i], 1e-12) << int(c.kind) << " " << i;
        ASSERT_EQ(turned.values.size(), c.transformed.size());
        for (size_t i = 0; i < c.transformed.size(); ++i)
            EXPECT_NEAR(turned.values[i], c.transformed[i], 1e-9) << int(c.kind) << " " << i;
    }
}

} // namespace
