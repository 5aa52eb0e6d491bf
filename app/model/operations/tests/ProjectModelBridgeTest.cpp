/*
 * Moves scenes into project databases and back through ProjectModelBridge and compares both sides.
 * Export turns a data set into a platform and its parts into instances, with parts that share a
 * mesh meeting in one unique part. Import builds data sets from platforms and also brings in new
 * unique parts and loose meshes. The mesh pointer ties the two models together: export refers to
 * the scene's mesh, while import takes the mesh out of the project. Slice sets pass through
 * process-wide slots, which the test using them saves and restores.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "kernel/mesh/core/MStlBase.h"
#include "model/projectmodel/database/AMDatabase.h"
#include "model/scene/database/Database.h"
#include "model/scene/database/DataSet.h"
#include "machines/MSAXMachine.h"
#include "model/scene/items/Group.h"
#include "model/scene/items/MachineLayer.h"
#include "model/scene/items/Material.h"
#include "model/scene/parts/Part.h"
#include "model/operations/commands/ProjectModelBridge.h"
#include "slicing/layers/M2DSliceStack.h"
#include "slicing/layers/M2DSliceStackCaching.h"
#include "slicing/properties/PersistentProperties.h"

using CorvanCore::DataSet;
using CorvanCore::Part;

namespace {

// The smallest mesh that can be told apart by its size. The three points are added inside one
// argument list, whose order of evaluation C++ leaves open, so no test should rely on point
// numbers.
MStlBase* Triangle(int32_t size)
{
    auto* mesh = new MStlBase();
    mesh->AddTriangle(mesh->AddPoint(0, 0, 0, true), mesh->AddPoint(size, 0, 0, true),
                      mesh->AddPoint(0, size, 0, true));
    return mesh;
}

// The values are given row by row, so a shift along x stands in the fourth place of the first row.
MMTransformMatrix Shift(double x)
{
    MMTransformMatrix matrix;
    double values[16] = {1, 0, 0, x, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    matrix.SetMatrix(values);
    return matrix;
}

std::vector<Part*> PartsOf(const DataSet* set)
{
    std::vector<Part*> parts;
    for (Part* part : CorvanCore::DataSetQuery<Part>(set))
        parts.push_back(part);
    return parts;
}

// A project database with one new unique part placed twice on one platform.
struct ProjectWithPlatform {
    // The raw pointers kept here refer to objects held by project, so they are valid just as long
    // as the fixture itself.
    ProjectWithPlatform()
    {
        auto unique = std::make_shared<HvnAM::UniquePart>(nullptr);
        unique->SetMesh(Triangle(10), true);
        // The mark makes the part a candidate for import on its own, apart from its two placed
        // instances.
        unique->IsNew = true;
        unique->SetName(L"Bracket");
        part = project.AddUniquePart(std::move(unique)).get();
        platform = project.CreatePlatform().get();
        platform->SetName(L"Plate");
        // Two different shifts, so that a swapped or lost transformation shows up in the
        // comparison.
        for (double x : {5.0, 50.0}) {
            HvnAM::Instance* instance = platform->AddInstance(part);
            instance->SetName(L"Bracket");
            instance->Transform = Shift(x);
        }
    }
    HvnAM::Database project;
    HvnAM::UniquePart* part;
    HvnAM::Platform* platform;
};

} // namespace

TEST(ProjectModelBridge, VirtualCopiesExportAsOneUniquePartWithPlacedInstances)
{
    CorvanCore::Database scene;
    auto* set = new DataSet();
    scene.AddDataSet(set);
    auto* first = new Part(Triangle(10));
    first->SetName(L"Gear");
    first->SetTransformation(Shift(3));
    scene.MoveItemToDataSet(set, first, false);
    // The copy shares the mesh of the first part but has its own placement, which is what export
    // must recognise.
    Part* second = first->CreateVirtualCopy();
    second->SetTransformation(Shift(40));
    scene.MoveItemToDataSet(set, second, false);
    auto* other = new Part(Triangle(20));
    other->SetName(L"Lever");
    scene.MoveItemToDataSet(set, other, false);
    // Groups the first part with the other one and leaves the copy out, so membership must be kept
    // per instance and not per unique part.
    CorvanCore::Group::Create({first, other});
    // What a caller stores before the export travels with the instance.
    first->GetObject()->GetProperties()->SetString(L"Note", L"front");

    HvnAM::Database project;
    ProjectModelBridge bridge(project, scene);
    bridge.ExportDataSet(*set);

    // Three parts with two different meshes: two unique parts, three instances.
    ASSERT_EQ(project.GetUniqueParts().size(), 2u);
    ASSERT_EQ(project.GetPlatforms().size(), 1u);
    const HvnAM::Platform& platform = *project.GetPlatforms()[0];
    ASSERT_EQ(platform.GetInstances().size(), 3u);
    HvnAM::Instance* a = bridge.FindInstance(first);
    HvnAM::Instance* b = bridge.FindInstance(second);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->GetUniquePart(), b->GetUniquePart());
    // The same pointer, not an equal mesh: export does not duplicate geometry.
    EXPECT_EQ(a->GetUniquePart()->GetMesh(), first->GetStl());
    EXPECT_NE(bridge.FindInstance(other)->GetUniquePart(), a->GetUniquePart());
    EXPECT_TRUE(AreTransformsEqual(b->Transform, Shift(40)));
    EXPECT_EQ(a->GetName(), L"Gear");
    EXPECT_EQ(a->GetIDCard()->globalGuid, first->GetObject()->GetIDCard()->globalGuid);
    EXPECT_EQ(a->GetProperties()->GetTyped<std::wstring>(L"Note", L""), L"front");
    ASSERT_EQ(platform.GetGroups().GetGroups().size(), 1u);
    const HvnAM::Group& assembly = *platform.GetGroups().GetGroups()[0];
    EXPECT_EQ(platform.GetGroups().GetMembers(assembly).size(), 2u);
    // Membership is stored on the instance as a true value under the group's id; an instance
    // outside the group reads as false.
    EXPECT_TRUE(a->GetProperties()->GetTyped<bool>(assembly.id, false));
    EXPECT_FALSE(b->GetProperties()->GetTyped<bool>(assembly.id, false));
}

TEST(ProjectModelBridge, PlatformReplacesTheDataSetWithItsIdentityLink)
{
    CorvanCore::Database scene;
    auto* old = new DataSet();
    scene.AddDataSet(old);
    ProjectWithPlatform file;
    // Giving the platform the global id of an existing data set is what links the two. Without it
    // the import would have no set to replace.
    file.platform->GetIDCard()->SetGlobalGuid(old->GetObject()->GetIDCard()->globalGuid);
    file.platform->GetProperties()->SetBool(L"Checked", true);

    ProjectModelBridge bridge(file.project, scene);
    bridge.Import(L"plate.HvnAMX", false, true, true);

    // The replacement only: the old set is gone.
    ASSERT_EQ(scene.GetDataSets().size(), 1u);
    DataSet* imported = scene.GetDataSets()[0];
    EXPECT_NE(imported, old);
    EXPECT_EQ(imported->GetObject()->GetName(), L"Plate");
    EXPECT_TRUE(imported->GetObject()->GetProperties()->GetTyped<bool>(L"Checked", false));
    const std::vector<Part*> placed = PartsOf(imported);
    ASSERT_EQ(placed.size(), 2u);
    // Both instances come from one unique part, so the scene parts share a single mesh as virtual
    // copies do.
    EXPECT_EQ(placed[0]->GetStl(), placed[1]->GetStl());
    EXPECT_TRUE(AreTransformsEqual(placed[1]->GetTransformation(), Shift(50)));
    EXPECT_EQ(file.part->GetMesh(), nullptr); // the scene took the mesh
}

TEST(ProjectModelBridge, ImportActivatesNewPlatformsOnlyFromTheMainDataSet)
{
    struct Case {
        bool otherActive;
        bool platforms;
        size_t dataSets;
    };
    // The main data set is not part of GetDataSets, so the counts are the other set, if there is
    // one, plus the two platforms: 0 + 2, 1 + 2, 0 + 0 and 1 + 0.
    for (const Case c : {Case{false, true, 2}, Case{true, true, 3}, Case{false, false, 0}, Case{true, false, 1}}) {
        SCOPED_TRACE(testing::Message() << "other active " << c.otherActive << ", platforms " << c.platforms);
        CorvanCore::Database scene;
        DataSet* other = nullptr;
        if (c.otherActive) {
            other = new DataSet();
            scene.AddDataSet(other);
            scene.ActivateDataSet(other);
        }
        ProjectWithPlatform file;
        file.project.CreatePlatform()->SetName(L"Second");
        // A mesh with neither a unique part nor a platform; it has no name of its own and is
        // called Part after the import.
        file.project.GetStandAloneMeshes().push_back({std::unique_ptr<MStlBase>(Triangle(5)), Shift(0), {}});

        ProjectModelBridge bridge(file.project, scene);
        bridge.Import(L"in.HvnAMX", true, false, c.platforms);

        EXPECT_EQ(scene.GetDataSets().size(), c.dataSets);
        // A set the user has active stays active. Starting from the main data set, the platform
        // imported last becomes active, here Second; without platforms nothing changes.
        if (other)
            EXPECT_EQ(scene.GetActiveDataSet(), other);
        else if (c.platforms)
            EXPECT_EQ(scene.GetActiveDataSet()->GetObject()->GetName(), L"Second");
        else
            EXPECT_EQ(scene.GetActiveDataSet(), scene.GetMainDataSet());
        // The new unique part and the loose mesh land in the active data set, uniquely named.
        const std::vector<Part*> loose = PartsOf(other ? other : scene.GetMainDataSet());
        // The two placed instances are not among these; they belong to the data set of their
        // platform.
        ASSERT_EQ(loose.size(), 2u);
        EXPECT_EQ(loose[0]->GetName(), L"Part");
        EXPECT_EQ(loose[1]->GetName(), L"Bracket");
    }
}

TEST(ProjectModelBridge, ColourRecordsChangeOnlyWithTheMaterial)
{
    CorvanCore::Database scene;
    auto* part = new Part(Triangle(10));
    scene.MoveItemToDataSet(scene.GetMainDataSet(), part, false);
    auto* material = new CorvanCore::PartMaterial();
    material->SetColorRgb(1.0f, 0.0f, 0.0f);
    part->SetProperty(L"Material", material);

    HvnAM::Database project;
    // Creating the unique part first lets the export find it by its mesh, so the test can watch
    // the colour record of a known object. Its flag starts out true.
    HvnAM::UniquePart* unique = project.GetOrCreateUniquePart(part->GetStl());
    ASSERT_TRUE(unique->ColourFromFile);
    ProjectModelBridge(project, scene).ExportDataSet(*scene.GetMainDataSet());
    EXPECT_FALSE(unique->ColourFromFile);
    // The mask drops the highest byte, so just the three colour channels are compared.
    EXPECT_EQ(unique->Colour.colours[1] & 0xFFFFFFu, 0x0000FFu); // red in the lowest byte

    // The same colours again: the record and its flag stay as they are.
    unique->ColourFromFile = true;
    const HvnAM::ColourRecord before = unique->Colour;
    ProjectModelBridge(project, scene).ExportDataSet(*scene.GetMainDataSet());
    EXPECT_TRUE(unique->ColourFromFile);
    EXPECT_TRUE(unique->Colour == before);
}

TEST(ProjectModelBridge, MachinesTravelWithTheirPlatforms)
{
    CorvanCore::Database scene;
    auto* set = new DataSet();
    scene.AddDataSet(set);
    auto* machine = new MachineLayer::MachineRP();
    MSAXMachine definition;
    definition.SetName(L"Printer X");
    machine->SetMachineDefinition(definition);
    // The machine is an item of the data set like any part, and export finds it there.
    scene.MoveItemToDataSet(set, machine, false);

    HvnAM::Database project;
    ProjectModelBridge(project, scene).ExportDataSet(*set);
    ASSERT_EQ(project.GetPlatforms().size(), 1u);
    ASSERT_NE(project.GetPlatforms()[0]->GetMachine(), nullptr);
    EXPECT_EQ(project.GetPlatforms()[0]->GetMachine()->GetName(), L"Printer X");

    CorvanCore::Database other;
    // A second, empty scene makes this a full round trip: whatever is found there can have come
    // from the project alone.
    ProjectModelBridge(project, other).Import(L"x.HvnAMX", false, false, true);
    ASSERT_EQ(other.GetDataSets().size(), 1u);
    std::vector<std::wstring> names;
    for (MachineLayer::IMachine* m : CorvanCore::DataSetQuery<MachineLayer::IMachine>(other.GetDataSets()[0]))
        names.push_back(m->GetName());
    // Comparing the whole list also rules out a machine that is imported twice.
    EXPECT_EQ(names, std::vector<std::wstring>{L"Printer X"});
}

// Without the slice viewer's functions, slice sets are neither listed nor imported; with
// them, each goes through them once.
TEST(ProjectModelBridge, SliceSetsGoThroughTheSlotsOnlyWhenTheyAreFilled)
{
    ImportedSliceSlots& slots = GetImportedSliceSlots();
    // The slots are shared by the whole process, so the copy is put back at the end. Until then
    // they hold lambdas referring to locals of this test.
    const ImportedSliceSlots kept = slots;
    auto stack = std::make_shared<M2DSliceStack>();
    for (bool filled : {false, true}) {
        SCOPED_TRACE(filled);
        std::vector<std::wstring> added;
        // Emptying the slots first gives the unfilled pass its condition and drops the lambda that
        // refers to the previous pass's list.
        slots = {};
        if (filled) {
            slots.list = [&stack](CorvanCore::DataSet&) {
                return std::vector<HvnAM::SliceSet>{{stack, {}, L"Scan", Shift(7)}};
            };
            slots.add = [&added](CorvanCore::DataSet&, const HvnAM::SliceSet& set, const std::wstring& source) {
                added.push_back(set.Name + L"|" + source);
            };
        }
        CorvanCore::Database scene;
        auto* set = new DataSet();
        scene.AddDataSet(set);
        HvnAM::Database project;
        ProjectModelBridge(project, scene).ExportDataSet(*set);
        ASSERT_EQ(project.GetSliceSets().size(), filled ? 1u : 0u);
        if (filled) {
            // Comparing the shared pointers shows that the project refers to the viewer's own
            // stack and holds no copy.
            EXPECT_EQ(project.GetSliceSets()[0].Stack, stack) << "the stack is lent";
            EXPECT_TRUE(AreTransformsEqual(project.GetSliceSets()[0].Transform, Shift(7)));
        }
        // Put into the project directly, so even the unfilled pass has a slice set to offer and
        // the empty result proves that the import skipped it.
        project.AddSliceSet(std::make_shared<M2DSliceStack>())->Name = L"Second";
        CorvanCore::Database target;
        // Platforms are switched off here; slice sets do not depend on them.
        ProjectModelBridge(project, target).Import(L"in.HvnAMX", false, true, false);
        const std::vector<std::wstring> expected =
            filled ? std::vector<std::wstring>{L"Scan|in.HvnAMX", L"Second|in.HvnAMX"} : std::vector<std::wstring>{};
        EXPECT_EQ(added, expected);
    }
    slots = kept;
}
