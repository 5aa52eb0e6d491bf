// The project database: unique parts shared by instances, instances that follow their
// part's mesh, groups by property, and the linking of instances that only name their part.
#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "kernel/mesh/core/MStlBase.h"
#include "machines/MSAXMachine.h"
#include "model/projectmodel/database/AMDatabase.h"
#include "slicing/properties/PersistentProperties.h"

namespace {

// Checks how the database, its platforms, their part instances and the shared unique parts stay
// consistent with one another. The tests build their objects in memory: unique parts first, then
// platforms whose instances point at those parts. A test then moves or deletes a mesh, drops an
// instance or resolves references, and reads the outcome back through the platforms' instance
// lists. The small helpers supply a one-triangle mesh, a pure shift and the world position of a
// mesh point; the tests share no other state.
MStlBase* TriangleMesh(int32_t size)
{
    auto* mesh = new MStlBase();
    mesh->AddTriangle(mesh->AddPoint(0, 0, 0, true), mesh->AddPoint(size, 0, 0, true),
                      mesh->AddPoint(0, size, 0, true));
    return mesh;
}

MMTransformMatrix Shift(double x, double y, double z)
{
    MMTransformMatrix matrix;
    matrix.SetTranslation(MMPoint3d<double>(x, y, z));
    return matrix;
}

// Where the instance puts a point of its part's mesh.
MMPoint3d<double> World(const HvnAM::PartInstance& instance, const MMPoint3d<double>& meshPoint)
{
    MMPoint3d<double> out;
    instance.Transform.Transform(out, meshPoint, false);
    return out;
}

// World positions are recorded first, the mesh is changed in place, and the same corner is looked
// up again. The instance transforms must absorb the inverse of the mesh's change, or parts would
// jump on the platform whenever their mesh is edited.
TEST(AMDatabase, InstancesKeepTheirWorldPlacementWhenTheMeshMoves)
{
    HvnAM::Database database;
    MStlBase* mesh = TriangleMesh(100);
    const std::shared_ptr<HvnAM::UniquePart> part = database.CreateUniquePart();
    part->SetMesh(mesh, true);
    const std::shared_ptr<HvnAM::Platform> platform = database.CreatePlatform();
    // A quarter turn sends the mesh's x axis to a world y direction. A correction multiplied on
    // the wrong side would then shift the part along the wrong axis, which the unrotated placement
    // alone could not show.
    MMTransformMatrix turned;
    turned.RotateXYZ(0, 0, 90);
    turned.Translate(MMPoint3d<double>(5, 6, 7));
    const MMTransformMatrix placements[] = {Shift(20, 0, 0), turned};
    for (const MMTransformMatrix& placement : placements)
        platform->AddPartInstance(part)->Transform = placement;

    const MMPoint3d<double> corner(100, 0, 0);
    std::vector<MMPoint3d<double>> before;
    for (const auto& instance : platform->GetInstances())
        before.push_back(World(*instance, corner));

    // The corner goes from 100 to 110 by the shift and to 220 by the doubling, so the order of the
    // two changes matters: doubling first would give 210.
    mesh->Translate(10, 0, 0);
    MMTransformMatrix scaled;
    scaled.SetUniformScale(2);
    mesh->Transform(scaled);
    // The same corner of the mesh now lies at (220, 0, 0) in mesh coordinates.
    const MMPoint3d<double> movedCorner(220, 0, 0);
    for (size_t i = 0; i < before.size(); ++i) {
        SCOPED_TRACE(i);
        const MMPoint3d<double> after = World(*platform->GetInstances()[i], movedCorner);
        EXPECT_NEAR(after.x, before[i].x, 1e-9);
        EXPECT_NEAR(after.y, before[i].y, 1e-9);
        EXPECT_NEAR(after.z, before[i].z, 1e-9);
    }
    // The first instance only gained the move back.
    MMTransformMatrix expected = Shift(20, 0, 0);
    // Post-multiplied matrices act on the mesh point first, the last one added foremost. The
    // corner at 220 is halved to 110, moved back to 100 and then placed at 120, where it lay
    // before the mesh changed.
    expected.PostMultiply(Shift(-10, 0, 0), false);
    MMTransformMatrix half;
    half.SetUniformScale(0.5);
    expected.PostMultiply(half, false);
    // The whole matrix is compared because one matching corner would not rule out a wrong rotation
    // or scale about that corner.
    EXPECT_TRUE(AreTransformsEqual(platform->GetInstances()[0]->Transform, expected));
}

// The surviving instance sits between two doomed ones on both platforms, so a removal that skips a
// neighbour or stops at the first match is noticed.
TEST(AMDatabase, DestroyingTheMeshTakesItsInstancesOffEveryPlatform)
{
    HvnAM::Database database;
    auto* mesh = TriangleMesh(10);
    const std::shared_ptr<HvnAM::UniquePart> doomed = database.CreateUniquePart(mesh);
    const std::shared_ptr<HvnAM::UniquePart> kept = database.CreateUniquePart();
    const std::shared_ptr<HvnAM::Platform> first = database.CreatePlatform();
    const std::shared_ptr<HvnAM::Platform> second = database.CreatePlatform();
    for (const auto& platform : {first, second}) {
        platform->AddPartInstance(doomed);
        platform->AddPartInstance(kept);
        platform->AddPartInstance(doomed);
    }
    // The test still holds the unique part itself here, so the instances must go because the mesh
    // died, not because their part did.
    delete mesh;
    for (const auto& platform : {first, second}) {
        ASSERT_EQ(platform->GetInstances().size(), 1u);
        EXPECT_EQ(platform->GetInstances()[0]->GetUniquePart(), kept.get());
    }
}

// The platform stands alone and the part is made outside a database, so once the inner block ends
// the two instances are its sole holders. The weak pointer watches without adding a hold.
TEST(AMDatabase, AUniquePartLivesWhileAnInstanceHoldsIt)
{
    auto platform = std::make_unique<HvnAM::Platform>();
    std::weak_ptr<HvnAM::UniquePart> watched;
    HvnAM::PartInstance* a = nullptr;
    HvnAM::PartInstance* b = nullptr;
    {
        auto part = std::make_shared<HvnAM::UniquePart>();
        watched = part;
        a = platform->AddPartInstance(part);
        b = platform->AddPartInstance(part);
    }
    EXPECT_FALSE(watched.expired());
    // Dropping the first instance must leave the part alive, since the second still shares it.
    platform->RemovePartInstance(a);
    EXPECT_FALSE(watched.expired());
    EXPECT_EQ(platform->RemovePartInstance(a), nullptr) << "an instance not listed is ignored";
    platform->RemovePartInstance(b);
    EXPECT_TRUE(watched.expired());
}

// Membership is stored on the instance, as a bool property named by the group's id, and not in the
// group. The marks run through the ways that property can be present, false, deleted, missing or
// of another type.
TEST(AMDatabase, GroupMembersAreTheInstancesWhoseLiveBoolPropertyIsTrue)
{
    HvnAM::Platform platform;
    const std::shared_ptr<HvnAM::Group> group = platform.GetGroups().Add();
    const std::shared_ptr<HvnAM::Group> other = platform.GetGroups().Add();
    // A GUID in text form has 32 hex digits, 4 hyphens and 2 braces, 38 characters together.
    EXPECT_EQ(group->id.size(), 38u);
    EXPECT_EQ(group->id.front(), L'{');
    EXPECT_NE(group->id, other->id);

    enum class Mark { True, False, Deleted, Absent, Text };
    const Mark marks[] = {Mark::True, Mark::False, Mark::Deleted, Mark::Absent, Mark::Text, Mark::True};
    std::vector<HvnAM::PartInstance*> expected;
    for (Mark mark : marks) {
        HvnAM::PartInstance* instance = platform.AddPartInstance();
        PersistentProperties& properties = *instance->GetProperties();
        switch (mark) {
        case Mark::True:
            HvnAM::Groups::Join(*instance, *group);
            expected.push_back(instance);
            break;
        case Mark::False:
            properties.SetBool(group->id, false);
            break;
        case Mark::Deleted:
            // The value is set to true before the property is marked deleted, so the deletion mark
            // alone has to keep the instance out.
            properties.SetBool(group->id, true);
            properties.Find(group->id)->SetDeleted(true);
            break;
        case Mark::Text:
            properties.SetString(group->id, L"true");
            break;
        case Mark::Absent:
            HvnAM::Groups::Join(*instance, *other);
            break;
        }
    }
    // Compared as a sequence: the first and the last instance, in the order they were added to the
    // platform.
    EXPECT_EQ(platform.GetGroups().GetMembers(*group), expected);
    EXPECT_EQ(platform.GetGroups().GetMembers(*other).size(), 1u);
}

// Instances that carry GUID texts instead of a real part are linked in one pass. The revision GUID
// is tried before the global one, and an instance with no match is taken off its platform.
TEST(AMDatabase, ReferencesResolveByRevisionThenGlobalGuidAndUnmatchedInstancesGo)
{
    HvnAM::Database database;
    const std::shared_ptr<HvnAM::UniquePart> listed = database.CreateUniquePart();
    const std::shared_ptr<HvnAM::UniquePart> other = database.CreateUniquePart();
    const std::wstring listedRevision = listed->GetIDCard()->GetRevisionGuid(true).ToString();
    const std::wstring listedGlobal = listed->GetIDCard()->globalGuid.ToString();
    const std::wstring otherGlobal = other->GetIDCard()->globalGuid.ToString();
    MStlRevisionSystem::MGuid stranger;
    stranger.Generate();

    struct Case {
        const char* what;
        std::wstring revision, global;
        const HvnAM::UniquePart* linked; // null: the instance is removed
    };
    const Case cases[] = {
        {"revision", listedRevision, L"", listed.get()},
        {"revision before global", listedRevision, otherGlobal, listed.get()},
        {"global when the revision is unknown", stranger.ToString(), otherGlobal, other.get()},
        {"neither", stranger.ToString(), stranger.ToString(), nullptr},
        {"two empty texts", L"", L"", nullptr},
        {"text that is no GUID", L"not a guid", L"{also-not}", nullptr},
        {"global only", L"", listedGlobal, listed.get()},
    };
    const std::shared_ptr<HvnAM::Platform> platform = database.CreatePlatform();
    // A second platform holds an instance whose unique part is in no list of the database.
    const std::shared_ptr<HvnAM::Platform> loose = database.CreatePlatform();
    auto hidden = std::make_shared<HvnAM::UniquePart>();
    loose->AddPartInstance(hidden);
    const HvnAM::PartInstance* plain = platform->AddPartInstance(other);
    std::vector<const HvnAM::UniquePart*> expected{other.get()};
    for (const Case& c : cases) {
        // The instance gets a placeholder part of its own, without a mesh, which resolving
        // replaces by the part its reference names.
        HvnAM::PartInstance* instance = platform->AddPartInstance(std::make_shared<HvnAM::UniquePart>(nullptr));
        instance->SetReference(std::make_shared<HvnAM::UniquePartReference>(
            HvnAM::UniquePartReference{c.revision, c.global, L""}));
        if (c.linked)
            expected.push_back(c.linked);
    }
    // The hidden part answers by GUID too: instances are looked through as well.
    HvnAM::PartInstance* viaHidden = loose->AddPartInstance(std::make_shared<HvnAM::UniquePart>(nullptr));
    viaHidden->SetReference(std::make_shared<HvnAM::UniquePartReference>(
        HvnAM::UniquePartReference{L"", hidden->GetIDCard()->globalGuid.ToString(), L""}));

    const std::vector<std::shared_ptr<HvnAM::UniquePart>> all = database.GetAllUniqueParts();
    // With seven cases this is 11: two listed parts, seven placeholders, the hidden part and the
    // placeholder of the instance that names it. The plain instance adds nothing, as its part is
    // already listed.
    ASSERT_EQ(all.size(), 4u + std::size(cases)) << "each listed once, then those only instances hold";
    EXPECT_EQ(all[0], listed);
    EXPECT_EQ(all[1], other);
    EXPECT_EQ(plain->GetSharedUniquePart(), other);
    // Index 0 on the platform is the plain instance, so the first placeholder belongs to index 1.
    EXPECT_EQ(all[2], platform->GetInstances()[1]->GetSharedUniquePart());
    EXPECT_EQ(all[2 + std::size(cases)], hidden);

    database.ResolveUniquePartReferences();
    std::vector<const HvnAM::UniquePart*> linked;
    for (const auto& instance : platform->GetInstances()) {
        linked.push_back(instance->GetUniquePart());
        // A linked instance must drop its reference, so that it no longer counts as waiting for a
        // part.
        EXPECT_FALSE(instance->GetReference());
    }
    // Five instances remain of eight: the plain one and the four cases with a match, still in
    // their old order.
    EXPECT_EQ(linked, expected);
    ASSERT_EQ(loose->GetInstances().size(), 2u);
    EXPECT_EQ(loose->GetInstances()[1]->GetUniquePart(), hidden.get());

    HvnAM::Database empty;
    EXPECT_TRUE(empty.GetAllUniqueParts().empty());
    empty.ResolveUniquePartReferences();
}

// A created platform receives a copy of the database's machine at that moment, or none while the
// database has none. Renaming the database's machine afterwards must not reach it.
TEST(AMDatabase, NewPlatformsCopyTheDatabaseMachineAndAddedOnesKeepTheirs)
{
    HvnAM::Database database;
    EXPECT_FALSE(database.CreatePlatform()->GetMachine());
    auto machine = std::make_unique<MSAXMachine>();
    machine->SetName(L"Blue printer");
    database.SetMachine(std::move(machine));
    const std::shared_ptr<HvnAM::Platform> created = database.CreatePlatform();
    ASSERT_TRUE(created->GetMachine());
    EXPECT_NE(created->GetMachine(), database.GetMachine());
    EXPECT_EQ(created->GetMachine()->GetName(), L"Blue printer");
    database.GetMachine()->SetName(L"Changed later");
    EXPECT_EQ(created->GetMachine()->GetName(), L"Blue printer");

    // A platform that brings its own machine is added as it is; the database's machine does not
    // replace it.
    auto own = std::make_unique<HvnAM::Platform>();
    own->GetOrCreateMachine()->SetName(L"Own");
    EXPECT_EQ(database.AddPlatform(std::move(own))->GetMachine()->GetName(), L"Own");
}

TEST(AMDatabase, ObjectsCarryTheirObjectType)
{
    HvnAM::Database database;
    // The empty default makes a missing property show up as a failed comparison.
    const auto type = [](const HvnAM::Object& object) {
        return object.GetProperties()->GetTyped<std::wstring>(L"ObjectType", L"");
    };
    const std::shared_ptr<HvnAM::UniquePart> part = database.CreateUniquePart();
    const std::shared_ptr<HvnAM::Platform> platform = database.CreatePlatform();
    EXPECT_EQ(type(*part), L"TypeUniquePart");
    EXPECT_EQ(type(*platform), L"TypePlatform");
    EXPECT_EQ(type(*platform->AddPartInstance(part)), L"TypePartInstance");
    // Creating a part without an argument gives it a mesh that it owns, while an explicit null
    // leaves it without one.
    ASSERT_TRUE(part->GetMesh());
    EXPECT_TRUE(part->OwnsMesh());
    EXPECT_FALSE(database.CreateUniquePart(nullptr)->GetMesh());
}

} // namespace
