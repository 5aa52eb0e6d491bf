/*
 * Checks machines, platforms with their virtual copies, and scenes of the Old model as they act on
 * each other. Platform and scene cases start with a Scenes object that resets the model and makes
 * scene 1 current, then usually put box parts into the shared header and place copies of them on
 * platforms. Several copies can share one part's mesh, so the main rule tested is that moving the
 * mesh is balanced in the copies' transforms. Platforms and scenes are tied as well: each new
 * platform gets its own scene, and a change of the current scene can change the active platform.
 * Boxes are given in millimetres, while the coordinates compared are in units of 1/10000 mm.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "document/legacy/model/LegacyMachine.h"
#include "document/legacy/model/LegacyPartData.h"
#include "document/legacy/model/LegacyPlatforms.h"
#include "document/legacy/model/LegacyScenes.h"
#include "document/legacy/tests/LegacyTestSupport.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlPrimitiveCreator.h"

using namespace legacytest;

namespace {

// A part data in the header whose mesh is a box of the given sizes (millimetres) with its
// minimum corner at the origin.
Old::STL_DATA* BoxPart(double sx, double sy, double sz)
{
    auto* part = new Old::STL_DATA();
    // Half of each size as the centre puts the minimum corner at zero. A side of 10 mm then runs
    // from 0 to 100000 in mesh units.
    const double centre[3] = {sx / 2, sy / 2, sz / 2};
    CreateBoxPrimitive(part->GetMesh(), centre, MStlPrimitiveBoxOptions(), sx, sy, sz);
    Old::GetPartDataHeader().InsertPartData(part);
    return part;
}

// Has to be the first local of a case: the managers must exist before platforms are asked for, and
// the teardown then comes after the other locals are gone.
struct Scenes {
    Scenes()
    {
        Old::ResetLegacyModel();
        Old::InitLegacySceneManager();
        Old::GetLegacySceneManager().SetCurrentScene(1);
    }
    // No scene manager stays current for the cases after these.
    ~Scenes()
    {
        Old::ResetLegacyModel();
        Old::DeleteLegacySceneManager();
    }
};

} // namespace

TEST(LegacyMachine, NoneNamesAndPlateMeshes)
{
    const struct {
        const wchar_t* name;
        bool none;
    } names[] = {{L"_NONE", true}, {L"_keine", true}, {L"No Machine", true}, {L"_none_", false}, {L"M1", false}};
    for (const auto& n : names)
        EXPECT_EQ(Old::Machine::IsNoneName(n.name), n.none) << n.name;

    Old::Machine machine;
    EXPECT_EQ(machine.GetName(), L"TESTMACHINE");
    EXPECT_TRUE(machine.realMachine);
    // Envelope sizes use the same 1/10000 mm units as the mesh: 2000000 is 200 mm.
    machine.GetPlatform().envelope.Dx = 2000000;
    machine.GetPlatform().envelope.Dy = 1000000;
    machine.BuildPlatformMesh();
    // This pointer is used again after the next build, so BuildPlatformMesh has to refill the same
    // mesh and not put a new one in its place.
    MStlBase* plate = machine.GetPlatformPart()->GetMesh();
    EXPECT_GT(plate->CountTriangles(), 0u);
    EXPECT_NEAR(plate->GetBoundingBoxMaxX() - plate->GetBoundingBoxMinX(), 2000000, 1);
    // The plate takes the plate part's material.
    MMaterial material;
    machine.GetPlatformPart()->material->colours.GetValue(MScene::kDefaultSceneId, material);
    EXPECT_EQ(plate->GetDisplayAttributes().colour, material.GetDiffuse());
    // A name that IsNoneName accepts leaves the plate without triangles, and the earlier content
    // is cleared.
    machine.SetName(L"_NONE");
    machine.BuildPlatformMesh();
    EXPECT_EQ(plate->CountTriangles(), 0u);

    Old::Machine kyvern;
    kyvern.makerName = L"kyvern";
    // A circular plate for this maker is left empty. With another maker and a diameter D of
    // 1000000 the disc is centred on the origin, so its largest x is half of that, 500000.
    kyvern.GetPlatform().shape = MSAXMachinePlatform::Circle;
    kyvern.BuildPlatformMesh();
    EXPECT_EQ(kyvern.GetPlatformPart()->GetMesh()->CountTriangles(), 0u);
    kyvern.makerName = L"Other";
    kyvern.GetPlatform().envelope.D = 1000000;
    kyvern.BuildPlatformMesh();
    EXPECT_NEAR(kyvern.GetPlatformPart()->GetMesh()->GetBoundingBoxMaxX(), 500000, 1);
}

TEST(LegacyMachine, ColourRecordPacking)
{
    // Three colours of four floats each, then the shininess at index 12, then a fourth colour. Red
    // goes into the lowest byte and alpha into the highest, so 1 0 0 1 becomes 0xFF0000FF.
    // Channels are cut, not rounded: 0.5 * 255 = 127.5 gives 0x7F.
    float record[17] = {1, 0, 0, 1, 0, 1, 0, 1, 0, 0, 1, 1, 42, 0.5f, 0.5f, 0.5f, 0};
    uint32_t words[4];
    float shininess = 0;
    Old::Machine::PackColourRecord(record, words, shininess);
    EXPECT_EQ(words[0], 0xFF0000FFu);
    EXPECT_EQ(words[1], 0xFF00FF00u);
    EXPECT_EQ(words[2], 0xFFFF0000u);
    EXPECT_EQ(words[3], 0x007F7F7Fu);
    EXPECT_EQ(shininess, 42.0f);
}

TEST(LegacyPlatforms, CopiesFollowMovesOfTheirSharedMesh)
{
    Scenes scenes;
    Old::CorvanPlatformManager& manager = Old::GetLegacyPlatformManager();
    Old::CorvanPlatform* platform = manager.AddNewPlatform();
    Old::STL_DATA* part = BoxPart(10, 10, 10);
    Old::MStlVirtualCopy* copy = platform->AddVirtualCopy(part);
    Old::MStlVirtualCopy* second = platform->AddVirtualCopy(part);
    EXPECT_NE(static_cast<Old::CorvanVirtualCopy*>(copy)->serialNumber,
              static_cast<Old::CorvanVirtualCopy*>(second)->serialNumber);
    // Moving the shared mesh by 100000 gives each copy -100000 in x, so the placed boxes still run
    // from 0 to 100000.
    part->Translate(100000, 0, 0);
    for (Old::MStlVirtualCopy* c : {copy, second}) {
        EXPECT_DOUBLE_EQ(c->transform.At(0, 3), -100000);
        int32_t box[6];
        // The box holds minimum and maximum per axis in turn: x in 0 and 1, y in 2 and 3, z in 4
        // and 5.
        Old::CorvanPlatformManager::CopyBoundingBox(*c, box);
        EXPECT_EQ(box[0], 0);
        EXPECT_EQ(box[1], 100000);
    }
    // A transformation by T gives the copy T's inverse.
    MMTransformMatrix t;
    t.SetTranslation(MMPoint3d<double>(0, 0, 5000));
    part->Transform(t);
    EXPECT_DOUBLE_EQ(copy->transform.At(2, 3), -5000);
    // The mesh going away takes its copies off the platform.
    Old::STL_DATA* other = BoxPart(1, 1, 1);
    platform->AddVirtualCopy(other);
    ASSERT_EQ(platform->GetCopies().size(), 3u);
    // Clearing the header removes both parts, and with them the three copies made from their two
    // meshes.
    Old::GetPartDataHeader().Clear();
    EXPECT_TRUE(platform->GetCopies().empty());
}

TEST(LegacyPlatforms, ArrangeAddedCopiesInRows)
{
    Scenes scenes;
    Old::CorvanPlatformManager& manager = Old::GetLegacyPlatformManager();
    Old::CorvanPlatform* platform = manager.AddNewPlatform();
    platform->machine.GetPlatform().envelope.Dx = 1000000; // 100 mm
    platform->machine.GetPlatform().envelope.Dy = 1000000;
    // With true as second argument the platform's scene also becomes the current one.
    manager.SetActivePlatform(platform, true);
    EXPECT_EQ(Old::CurrentLegacySceneId(), uint32_t(platform->sceneId));
    const int32_t gap = 100000;
    const int32_t level = int32_t(platform->machine.GetOriginZ());

    Old::MStlVirtualCopy* first = platform->AddVirtualCopy(BoxPart(30, 20, 10));
    // Places the last copy added. With false the height argument is ignored and the copy stands on
    // the machine's origin height.
    manager.ArrangeAddedCopies(1, false, 0);
    int32_t box[6];
    Old::CorvanPlatformManager::CopyBoundingBox(*first, box);
    // The first copy goes one gap from the left edge and one gap below the upper y edge, so its
    // top is at 1000000 - 100000 = 900000.
    EXPECT_EQ(box[0], gap);
    EXPECT_EQ(box[3], 1000000 - gap);
    EXPECT_EQ(box[4], level);

    // Two more: one fits beside it, the next is too wide and starts a row below.
    Old::MStlVirtualCopy* beside = platform->AddVirtualCopy(BoxPart(30, 40, 10));
    Old::MStlVirtualCopy* wide = platform->AddVirtualCopy(BoxPart(95, 10, 10));
    // Places the last two copies and leaves the first where it is, though its extent still counts:
    // it ends at x 400000, so the next one starts at 500000 and ends at 800000. The wide one,
    // 950000 long, no longer fits after that and opens a new row at the left. With true, 7 is used
    // as the height.
    manager.ArrangeAddedCopies(2, true, 7);
    Old::CorvanPlatformManager::CopyBoundingBox(*beside, box);
    EXPECT_EQ(box[0], 400000 + gap);
    EXPECT_EQ(box[3], 1000000 - gap);
    EXPECT_EQ(box[4], 7);
    Old::CorvanPlatformManager::CopyBoundingBox(*wide, box);
    EXPECT_EQ(box[0], gap);
    // One gap below the lowest point so far (the 40 mm copy).
    EXPECT_EQ(box[3], 1000000 - gap - 400000 - gap);

    Old::LegacyPartList list;
    EXPECT_EQ(manager.CollectScenePartData(platform->sceneId, list), 3u);
    Old::LegacyPartList all;
    // Scene 1 lists the part data themselves, so its entries carry no copy, whereas a platform's
    // scene lists the copies standing on it.
    EXPECT_EQ(manager.CollectScenePartData(1, all), 3u);
    EXPECT_EQ(all.entries[0].copy, nullptr);
}

TEST(LegacyPlatforms, PlatformsHaveScenesAndHandOverTheActiveOne)
{
    Scenes scenes;
    Old::CorvanPlatformManager& manager = Old::GetLegacyPlatformManager();
    Old::MSceneManagerCorvan& sceneManager = Old::GetLegacySceneManager();
    Old::CorvanPlatform* a = manager.AddNewPlatform();
    Old::CorvanPlatform* b = manager.AddNewPlatform();
    ASSERT_NE(sceneManager.FindLegacySceneById(a->sceneId), nullptr);
    EXPECT_TRUE(sceneManager.FindLegacySceneById(a->sceneId)->isPlatformScene);
    EXPECT_TRUE(a->HasMachine());
    Old::LegacyPartList none;
    EXPECT_EQ(manager.CollectScenePartData(a->sceneId, none), 0u);
    // The platform scene's update has the platform's machine build its plate.
    sceneManager.FindLegacySceneById(a->sceneId)->Update();
    EXPECT_GT(a->machine.GetPlatformPart()->GetMesh()->CountTriangles(), 0u);
    // A base plate is a copy of the part data given.
    Old::STL_DATA* plate = BoxPart(10, 10, 1);
    plate->SetName(L"plate");
    plate->surfaceQuality = 3;
    // The platform gets a part of its own with its own mesh, name and settings. The 12 triangles
    // are the box's six faces with two each.
    a->SetBasePlate(plate);
    ASSERT_TRUE(a->basePlate);
    EXPECT_NE(a->basePlate->GetMesh(), plate->GetMesh());
    EXPECT_EQ(a->basePlate->GetMesh()->CountTriangles(), 12u);
    EXPECT_EQ(a->basePlate->GetName(), L"plate");
    EXPECT_EQ(a->basePlate->surfaceQuality, 3);
    a->SetBasePlate(nullptr);
    EXPECT_FALSE(a->basePlate);
    manager.SetActivePlatform(a, false);
    // Removing the active platform hands activity to the remaining one. A second call with the
    // same pointer finds no entry and returns false.
    EXPECT_TRUE(manager.RemovePlatform(a));
    EXPECT_EQ(manager.activePlatform, b);
    EXPECT_FALSE(manager.RemovePlatform(a));
    // Making the platform scene current activates its platform; removing it ends that.
    sceneManager.SetCurrentScene(b->sceneId);
    EXPECT_EQ(manager.activePlatform, b);
    // Removing the scene falls back to scene 1, which belongs to no platform, so no platform is
    // active afterwards.
    EXPECT_TRUE(sceneManager.RemoveScene(b->sceneId));
    EXPECT_EQ(sceneManager.currentSceneId, 1);
    EXPECT_EQ(manager.activePlatform, nullptr);
}

TEST(LegacyScenes, CreatingNamingAndRemovingScenes)
{
    Scenes scenes;
    Old::MSceneManagerCorvan& m = Old::GetLegacySceneManager();
    ASSERT_GE(m.GetScenes().size(), 2u);
    EXPECT_EQ(m.GetScenes()[0]->Label, L"Default");
    EXPECT_EQ(m.GetScenes()[1]->Label, L"Parts");
    EXPECT_EQ(m.GetScenes()[1]->GetID(), 1u);
    // Asking twice for "Default" gives one and the same scene, while each request for "Loaded
    // Scene" below makes a new one with the next id.
    EXPECT_EQ(m.CreateScene(L"Default", false), m.CreateScene(L"Default", false));
    MScene* l1 = m.CreateScene(L"Loaded Scene", false);
    MScene* l2 = m.CreateScene(L"Loaded Scene", false);
    EXPECT_EQ(l2->GetID(), l1->GetID() + 1);
    // Unnamed scenes take the first free number.
    MScene* u1 = m.CreateUnnamedScene();
    MScene* u2 = m.CreateUnnamedScene();
    EXPECT_EQ(u1->Label, L"Scene 1");
    EXPECT_EQ(u2->Label, L"Scene 2");
    // The current scene's view record goes to new scenes.
    auto* parts = m.FindLegacySceneById(1);
    parts->hasViewRecord = true;
    // An arbitrary value that serves as a marker, so that the copied record can be recognised in
    // the new scene.
    parts->viewRecord.viewport[2] = 640;
    auto* made = dynamic_cast<Old::MSceneCorvan*>(m.CreateScene(L"Mine", false));
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->hasViewRecord);
    EXPECT_EQ(made->viewRecord.viewport[2], 640);
    // The first two stay; a removed current scene gives way to scene 1.
    EXPECT_FALSE(m.RemoveScene(1));
    m.SetCurrentScene(int32_t(u1->GetID()));
    EXPECT_TRUE(m.RemoveScene(int32_t(u1->GetID())));
    EXPECT_EQ(m.currentSceneId, 1);
    // Scene 1 survives but loses its view record. The parts pointer therefore stays usable, unlike
    // those to the scenes created here.
    m.RemoveAllButFirstTwo();
    EXPECT_EQ(m.GetScenes().size(), 2u);
    EXPECT_FALSE(parts->hasViewRecord);
}

TEST(LegacyScenes, MergingScenesNamedLikeTheFirstTwo)
{
    Scenes scenes;
    Old::MSceneManagerCorvan& m = Old::GetLegacySceneManager();
    // Makes a second scene with the label of scene 1. Merging moves its view record to scene 1 and
    // removes it, which leaves Default, Parts and Keep.
    auto* again = dynamic_cast<Old::MSceneCorvan*>(m.CreateScene(L"Parts", false));
    again->hasViewRecord = true;
    again->viewRecord.further[1] = 9;
    m.CreateScene(L"Keep", false);
    m.MergeScenesNamedLikeFirstTwo();
    ASSERT_EQ(m.GetScenes().size(), 3u);
    EXPECT_EQ(m.GetScenes()[2]->Label, L"Keep");
    EXPECT_EQ(m.FindLegacySceneById(1)->viewRecord.further[1], 9);
}

TEST(LegacyScenes, ViewDataRoundTripsByteForByte)
{
    Old::ViewData data{};
    // Since 7 is odd, any 256 neighbouring bytes all differ, so a lost or displaced byte shows up
    // in the final comparison.
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = uint8_t(i * 7 + 3);
    // Real floats where floats are read: a square window and a rotation with a translation.
    const auto putFloat = [&](size_t at, float v) {
        uint32_t u;
        std::memcpy(&u, &v, 4);
        // Writes the lowest byte first, whatever the byte order of the machine running the case.
        for (int k = 0; k < 4; ++k)
            data[at + size_t(k)] = uint8_t(u >> (8 * k));
    };
    // Already ordered and square, so squaring it changes nothing and the bytes can come back as
    // they were.
    const float window[4] = {-5, -10, 10, 15}; // y0, x0, x1, y1: 20 by 20
    for (int i = 0; i < 4; ++i)
        putFloat(4 + size_t(i) * 4, window[i]);
    // Each block holds nine rotation floats from its byte 4 and three translation floats from its
    // byte 76. All values are exact in binary, so passing through double and back does not alter a
    // bit.
    for (size_t block : {size_t(52), size_t(180)}) {
        for (int i = 0; i < 9; ++i)
            putFloat(block + 4 + size_t(i) * 4, i % 4 == 0 ? 1.0f : 0.25f * float(i));
        for (int i = 0; i < 3; ++i)
            putFloat(block + 76 + size_t(i) * 4, 100.5f * float(i + 1));
    }
    for (int i = 0; i < 6; ++i)
        putFloat(144 + size_t(i) * 4, 0.5f * float(i));
    const Old::ViewRecord record = Old::ViewRecordFromData(data);
    EXPECT_EQ(record.kind, data[0]);
    // Row 1 of the last column is the second translation value, 100.5 * 2 = 201. Row 0, column 1
    // is the second rotation value, 0.25 * 1.
    EXPECT_DOUBLE_EQ(record.first.transform.At(1, 3), 201.0);
    EXPECT_DOUBLE_EQ(record.first.transform.At(0, 1), 0.25);
    EXPECT_EQ(Old::ViewDataFromRecord(record), data);

    // An uneven window is ordered and squared around its centre.
    float w[4] = {10, 4, 0, 0}; // y0 10, x0 4, x1 0, y1 0
    // Ordered, y runs from 0 to 10 and x from 0 to 4. The longer side, 10, is used for both, and x
    // grows evenly around its centre 2 to -3 and 7.
    Old::SquareViewWindow(w);
    EXPECT_FLOAT_EQ(w[0], 0);
    EXPECT_FLOAT_EQ(w[3], 10);
    EXPECT_FLOAT_EQ(w[1], -3);
    EXPECT_FLOAT_EQ(w[2], 7);
}

TEST(LegacyPlatforms, EndingAnEditMovesTheSharedMeshWithoutMovingTheCopy)
{
    Scenes scenes;
    Old::CorvanPlatform* platform = Old::GetLegacyPlatformManager().AddNewPlatform();
    Old::STL_DATA* part = BoxPart(10, 10, 10);
    Old::MStlVirtualCopy* copy = platform->AddVirtualCopy(part);
    Old::MStlVirtualCopy* other = platform->AddVirtualCopy(part);
    copy->transform.SetTranslation(MMPoint3d<double>(50000, 0, 0));
    copy->editRecord = std::make_unique<Old::EditRecord>();
    copy->editRecord->copy = copy;
    copy->editRecord->active = true;
    // The edited copy's offset of 50000 is applied to the shared mesh, whose smallest x goes from
    // 0 to 50000. The edited copy keeps its transform, and the other one gets -50000, so its
    // placed box still starts at 0.
    copy->EndEditRecord();
    EXPECT_FALSE(copy->editRecord);
    EXPECT_DOUBLE_EQ(part->GetMesh()->GetBoundingBoxMinX(), 50000);
    EXPECT_DOUBLE_EQ(copy->transform.At(0, 3), 50000);
    // Other copies of the mesh keep their placed geometry.
    EXPECT_DOUBLE_EQ(other->transform.At(0, 3), -50000);

    // An edit that owns something only lets it go.
    struct Owned : Old::EditRecord::Owned {
        bool* gone;
        explicit Owned(bool* g) : gone(g) {}
        ~Owned() override { *gone = true; }
    };
    bool gone = false;
    copy->editRecord = std::make_unique<Old::EditRecord>();
    copy->editRecord->active = true;
    // With something in owned, EndEditRecord destroys that object and leaves the mesh alone, so
    // the smallest x stays 50000 although the copy's transform is not zero.
    copy->editRecord->owned = std::make_unique<Owned>(&gone);
    copy->EndEditRecord();
    EXPECT_TRUE(gone);
    EXPECT_DOUBLE_EQ(part->GetMesh()->GetBoundingBoxMinX(), 50000);
}
