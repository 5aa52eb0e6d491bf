// The systems attached to a part follow it, in reference space under the active system;
// the active system itself and systems of other parts stay.
#include <gtest/gtest.h>

#include "model/scene/database/Database.h"
#include "model/scene/items/CoordinateSystems.h"
#include "model/scene/parts/Part.h"

namespace {

using P = MMPoint3d<double>;

P Origin(const MMTransformMatrix& frame)
{
    P out;
    frame.Transform(out, P(0, 0, 0), false);
    return out;
}

TEST(CoordinateSystems, AttachedSystemsFollowTheirPartUnderTheActiveSystem)
{
    CorvanCore::Database database;
    Corvan::CoordinateSystemManager* manager = Corvan::CoordinateSystemManager::GetOrCreate(&database);
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(Corvan::CoordinateSystemManager::GetOrCreate(&database), manager) << "one per database";
    EXPECT_EQ(manager->GetActiveSystem(), &manager->GetWorldSystem());

    CorvanCore::Part part, other;
    const auto add = [&](const CorvanCore::Part* on, const P& origin) {
        auto* system = new Corvan::CoordinateSystem;
        system->frame.SetTranslation(origin);
        system->attachedPart = on;
        database.MoveItemToDataSet(database.GetMainDataSet(), system, false);
        return system;
    };
    Corvan::CoordinateSystem* first = add(&part, P(1, 0, 0));
    Corvan::CoordinateSystem* second = add(&part, P(0, 2, 0));
    Corvan::CoordinateSystem* foreign = add(&other, P(1, 0, 0));
    EXPECT_EQ(manager->FindAttachedSystem(&part), first);
    EXPECT_EQ(Corvan::CountCoordinateSystems(database.GetMainDataSet()), 3u);

    // World active: the quarter turn about Z acts on the origins directly.
    MMTransformMatrix turn;
    turn.SetRotationZYX(0, 0, 90);
    EXPECT_EQ(manager->TransformAttachedSystems(&part, turn), 2u);
    const P a = Origin(first->frame), b = Origin(second->frame), c = Origin(foreign->frame);
    EXPECT_NEAR(a.x, 0, 1e-12);
    EXPECT_NEAR(a.y, 1, 1e-12);
    EXPECT_NEAR(b.x, -2, 1e-12);
    EXPECT_NEAR(b.y, 0, 1e-12);
    EXPECT_EQ(c, P(1, 0, 0));

    // With a shifted system active, a world move of 5 along X moves the reference origin
    // by 5 too, and the active system, though attached, stays.
    Corvan::CoordinateSystem* active = add(&part, P(0, 0, 10));
    manager->SetActiveSystem(active);
    MMTransformMatrix shift;
    shift.SetTranslation(P(5, 0, 0));
    EXPECT_EQ(manager->TransformAttachedSystems(&part, shift), 2u);
    EXPECT_NEAR(Origin(first->frame).x, 5, 1e-12);
    EXPECT_NEAR(Origin(first->frame).z, 0, 1e-12);
    EXPECT_EQ(Origin(active->frame), P(0, 0, 10));
    manager->SetActiveSystem(nullptr);
    EXPECT_EQ(manager->GetActiveSystem(), &manager->GetWorldSystem());
}

} // namespace
