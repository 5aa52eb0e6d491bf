// Features following their part's general transform: points move and turn, directions only
// turn, radii stay.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "kernel/geometry/transforms/MMTransform.h"
#include "measure/features/MeasurementFeatures.h"
#include "model/operations/parts/PartOperationServices.h"

namespace {

using namespace Measure;

TEST(FeatureMotion, PointsMoveDirectionsTurnRadiiStay)
{
    MMTransformMatrix quarterAboutZ; // about (0, 0, 0), then 100 along x
    quarterAboutZ.SetRotationAroundAxis(MMPoint3d<double>(0, 0, 0), MMPoint3d<double>(0, 0, 1), 3.141592653589793 / 2);
    MMTransformMatrix shift;
    shift.SetTranslation(MMPoint3d<double>(100, 0, 0));
    // Applies the shift after the turn: (1, 0, 0) turns to (0, 1, 0) and then moves to (100, 1,
    // 0). In the other order it would end at (0, 101, 0), so the expected values also pin down the
    // order.
    quarterAboutZ.PreMultiply(shift);
    MMTransformMatrix shiftBy123;
    shiftBy123.SetTranslation(MMPoint3d<double>(1, 2, 3));
    struct Case {
        FeatureKind kind;
        // Flat lists in the order MakeFeature takes and FeatureValues returns. For the arc that is
        // centre, normal, radius, start and end: the start (2, 0, 0) turns to (0, 2, 0) and moves
        // to (100, 2, 0), while the normal and the radius 2 stay.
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
        {FeatureKind::Line, {1, 0, 0, 0, 1, 0}, {2, 2, 3, 1, 3, 3}, {100, 1, 0, 99, 0, 0}},
    };
    for (const Case& c : cases) {
        // FollowOperation changes the feature in place, so the two transforms need a fresh feature
        // each.
        std::unique_ptr<IMeasurementFeature> moved(MakeFeature(c.kind, c.values)), turned(MakeFeature(c.kind, c.values));
        CorvanCore::MeasurementUpdateRecord shiftRecord, turnRecord;
        shiftRecord.transform = shiftBy123;
        turnRecord.transform = quarterAboutZ;
        moved->FollowOperation(kFeatureTransformed, shiftRecord);
        turned->FollowOperation(kFeatureTransformed, turnRecord);
        const std::vector<double> translated = FeatureValues(*moved), transformed = FeatureValues(*turned);
        // Stops the test on a size mismatch, since the loop below indexes both vectors by the
        // expected size.
        ASSERT_EQ(translated.size(), c.translated.size());
        for (size_t i = 0; i < c.translated.size(); ++i)
            EXPECT_NEAR(translated[i], c.translated[i], 1e-12) << int(c.kind) << " " << i;
        ASSERT_EQ(transformed.size(), c.transformed.size());
        // Looser than for the shift, because the cosine of a rounded quarter turn is not exactly
        // zero.
        for (size_t i = 0; i < c.transformed.size(); ++i)
            EXPECT_NEAR(transformed[i], c.transformed[i], 1e-9) << int(c.kind) << " " << i;
    }
}

} // namespace
