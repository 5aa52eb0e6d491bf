// The systems attached to a part follow it, in reference space under the active system;
// the active system itself and systems of other parts stay.
#include <gtest/gtest.h>

#include <functional>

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

// Translation, scaling about a centre and rotation about a point move the attached origin
// as they move the part; a hand-over takes the systems to the other part.
TEST(CoordinateSystems, AttachedMovesAndHandOver)
{
    struct Case {
        const char* what;
        std::function<size_t(Corvan::CoordinateSystemManager&, const CorvanCore::Part*)> move;
        P origin;
    } cases[] = {
        {"translate", [](auto& m, auto* p) { return m.TranslateAttachedSystems(p, 1, -2, 3); }, P(3, -2, 3)},
        {"scale about (1,0,0)",
         [](auto& m, auto* p) {
             const double c[3] = {1, 0, 0}, f[3] = {3, 2, 1};
             return m.ScaleAttachedSystems(p, c, f);
         },
         P(4, 0, 0)},
        {"quarter turn about z through (2,1,0)",
         [](auto& m, auto* p) {
             const double c[3] = {2, 1, 0};
             return m.RotateAttachedSystems(p, 0, 0, 90, c);
         },
         P(3, 1, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CorvanCore::Database database;
        Corvan::CoordinateSystemManager* manager = Corvan::CoordinateSystemManager::GetOrCreate(&database);
        CorvanCore::Part part, heir;
        auto* system = new Corvan::CoordinateSystem;
        system->frame.SetTranslation(P(2, 0, 0));
        system->attachedPart = &part;
        database.MoveItemToDataSet(database.GetMainDataSet(), system, false);
        EXPECT_EQ(c.move(*manager, &part), 1u);
        const P o = Origin(system->frame);
        EXPECT_NEAR(o.x, c.origin.x, 1e-9);
        EXPECT_NEAR(o.y, c.origin.y, 1e-9);
        EXPECT_NEAR(o.z, c.origin.z, 1e-9);
        manager->ReattachSystems(&part, &heir);
        EXPECT_EQ(manager->FindAttachedSystem(&heir), system);
        EXPECT_EQ(c.move(*manager, &part), 0u);
    }
}

// Deleting a part frees its systems where they are; deleting the active system leaves the
// world active and moves nothing.
TEST(CoordinateSystems, DeletionFreesSystemsAndReturnsToTheWorld)
{
    CorvanCore::Database database;
    Corvan::CoordinateSystemManager* manager = Corvan::CoordinateSystemManager::GetOrCreate(&database);
    auto* part = new CorvanCore::Part;
    database.MoveItemToDataSet(database.GetMainDataSet(), part, false);
    auto* attached = new Corvan::CoordinateSystem;
    attached->frame.SetTranslation(P(1, 2, 3));
    attached->attachedPart = part;
    auto* active = new Corvan::CoordinateSystem;
    active->attachedPart = part;
    for (Corvan::CoordinateSystem* system : {attached, active})
        database.MoveItemToDataSet(database.GetMainDataSet(), system, false);
    manager->SetActiveSystem(active);

    database.RemoveItem(part, true);
    EXPECT_EQ(attached->attachedPart, nullptr);
    EXPECT_EQ(active->attachedPart, nullptr);
    EXPECT_EQ(Origin(attached->frame), P(1, 2, 3));
    EXPECT_EQ(manager->GetActiveSystem(), active);

    database.RemoveItem(active, true);
    EXPECT_EQ(manager->GetActiveSystem(), &manager->GetWorldSystem());
    EXPECT_EQ(manager->GetSystems().size(), 1u);
}

// Activating a system brings it onto the world axes by moving every part; the world again
// gives every part back. A part with supports refuses any change.
TEST(CoordinateSystems, ActivationMovesThePartsAndBack)
{
    CorvanCore::Database database;
    Corvan::CoordinateSystemManager* manager = Corvan::CoordinateSystemManager::GetOrCreate(&database);
    auto* part = new CorvanCore::Part;
    MMTransformMatrix placed;
    placed.SetTranslation(P(5, 0, 0));
    part->SetTransformation(placed);
    database.MoveItemToDataSet(database.GetMainDataSet(), part, false);
    auto* system = new Corvan::CoordinateSystem;
    system->frame.SetRotationZYX(0, 0, 90);
    system->frame.SetTranslationPart(P(1, 2, 3));
    database.MoveItemToDataSet(database.GetMainDataSet(), system, false);
    using Activation = Corvan::CoordinateSystemManager::Activation;
    const auto none = [](const CorvanCore::Part*) { return false; };

    EXPECT_EQ(manager->Activate(system, [](const CorvanCore::Part*) { return true; }), Activation::RefusedForSupports);
    EXPECT_EQ(manager->GetActiveSystem(), &manager->GetWorldSystem());
    EXPECT_EQ(Origin(part->GetTransformation()), P(5, 0, 0));

    ASSERT_EQ(manager->Activate(system, none), Activation::Activated);
    EXPECT_EQ(manager->GetActiveSystem(), system);
    // The part's origin in the system's terms: (5,0,0) - (1,2,3) turned back a quarter.
    const P local = Origin(part->GetTransformation());
    EXPECT_NEAR(local.x, -2, 1e-9);
    EXPECT_NEAR(local.y, -4, 1e-9);
    EXPECT_NEAR(local.z, -3, 1e-9);
    EXPECT_EQ(manager->Activate(system, none), Activation::AlreadyActive);

    ASSERT_EQ(manager->Activate(nullptr, none), Activation::Activated);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(part->GetTransformation().matrix[i], placed.matrix[i], 1e-9) << i;
}

} // namespace

namespace {

// A system arriving without a name gets the new-system name, made unique among the others;
// one that arrives with a name keeps it, even when another has it too.
TEST(CoordinateSystems, NewSystemsWithoutANameGetOneOfTheirOwn)
{
    CorvanCore::Database database;
    Corvan::CoordinateSystemManager* manager = Corvan::CoordinateSystemManager::GetOrCreate(&database);
    std::vector<Corvan::CoordinateSystem*> systems;
    for (const wchar_t* name : {L"", L"", L"Kept", L"Kept"}) {
        auto* system = new Corvan::CoordinateSystem;
        system->name = name;
        database.MoveItemToDataSet(database.GetMainDataSet(), system, false);
        systems.push_back(system);
    }
    EXPECT_FALSE(systems[0]->name.empty());
    EXPECT_FALSE(systems[1]->name.empty());
    EXPECT_NE(systems[0]->name, systems[1]->name);
    EXPECT_EQ(systems[2]->name, L"Kept");
    EXPECT_EQ(systems[3]->name, L"Kept");
    EXPECT_EQ(manager->GetSystems().size(), 4u);
}

} // namespace
