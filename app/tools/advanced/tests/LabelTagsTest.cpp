// The label tags: the tag's shape, tags on a moved part merged into it as one undo step,
// the shape read from a part file, and the dialog's breakpoint controls and log lines.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "common/MUserUnit.h"
#include "document/export/SceneExports.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlPrimitiveCreator.h"
#include "kernel/mesh/elements/MStlElements.h"
#include "kernel/mesh/tracking/MHistory.h"
#include "model/operations/manager/OperationManager.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/database/History.h"
#include "model/scene/parts/Part.h"
#include "platform/mfc/CWinApp.h"
#include "platform/tests/TempFolder.h"
#include "platform/win/window/Prompter.h"
#include "tools/advanced/labeltags/LabelTagsDialog.h"
#include "tools/advanced/labeltags/LabelTagsMode.h"
#include "tools/creation/tests/CreationTestSupport.h"
#include "ui/preferences/CPreferencesRP.h"
#include "ui/tooldialogs/tests/ToolDialogsTestSupport.h"

namespace {

using namespace LabelTags;
// Internal units per millimetre, and the same for volumes: 10000 cubed is 1e12.
constexpr double kMm = 10000, kMm3 = 1e12, kPi = 3.141592653589793;

TEST(LabelTagMesh, TheConnectorStandsOnTheNormalWithItsBreakpoint)
{
    // The connector is a rod of 0.5 mm radius, hence pi * 0.25 times its length of 20 mm plus the
    // 0.5 mm inside. The breakpoint case adds three pieces: 1.5 mm of full rod, a cone frustum h /
    // 3 * (r² + rR + R²) with r = 0.2 and R = 0.5, and the remaining 20 - 1 - 0.3 = 18.7 mm. The
    // normal of length 3 shows that its direction counts and its length does not.
    struct Case {
        Point normal;
        bool breakpoint;
        double volume; // mm^3: the connector from 0.5 mm inside the surface
    } cases[] = {
        {{0, 0, 1}, false, kPi * 0.25 * 20.5},
        {{0, 0, -3}, false, kPi * 0.25 * 20.5},
        // Down to 0.2 mm at 1 mm out, back to 0.5 mm over 0.3 mm.
        {{1, 0, 0}, true, kPi * (0.25 * 1.5 + 0.3 / 3 * (0.04 + 0.1 + 0.25) + 0.25 * 18.7)},
    };
    TagGeometry geometry;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.volume);
        geometry.breakpoint = c.breakpoint;
        MStlBase tag;
        ASSERT_TRUE(BuildTagMesh(geometry, nullptr, {kMm, 2 * kMm, 3 * kMm}, c.normal, tag));
        EXPECT_EQ(creationtest::OpenEdges(tag), 0);
        // 32 segments fall short of the circle by 0.6 %.
        EXPECT_NEAR(creationtest::Volume(tag) / kMm3, c.volume, 0.01 * c.volume);
        // The normals used here lie along x or z, so the tip can be read off the bounding box on
        // that axis. For the normal (0, 0, -3) it is the minimum z: 3 mm - 20 mm = -17 mm.
        const bool alongX = c.normal.x != 0;
        const double sign = (alongX ? c.normal.x : c.normal.z) > 0 ? 1 : -1;
        const double base = alongX ? kMm : 3 * kMm;
        const double far = sign > 0 ? (alongX ? tag.GetBoundingBoxMaxX() : tag.GetBoundingBoxMaxZ())
                                    : (alongX ? tag.GetBoundingBoxMinX() : tag.GetBoundingBoxMinZ());
        EXPECT_NEAR(far, base + sign * 20 * kMm, 2);
    }
    MStlBase none;
    // A zero normal gives no direction to build along and is refused, as is a zero length with a
    // good normal.
    EXPECT_FALSE(BuildTagMesh(geometry, nullptr, {0, 0, 0}, {0, 0, 0}, none));
    geometry.length = 0;
    EXPECT_FALSE(BuildTagMesh(geometry, nullptr, {0, 0, 0}, {0, 0, 1}, none));
}

// Gives each test a scene, an undo list and a main window. The members are built in the order they
// are declared and torn down in reverse, so the scene outlives the window and the operations.
class LabelTagsTool : public ::testing::Test {
protected:
    LabelTagsTool() { hvn::win::Prompter::ClearLog(); }
    // A test that stops at a failed assertion can leave the dialog open. It is closed here, in the
    // destructor's body, because the members it works on are destroyed right after. The prompter's
    // log is shared by the whole process and is emptied at both ends.
    ~LabelTagsTool() override
    {
        if (CDlgLabelTags* open = CDlgLabelTags::Instance())
            open->DestroyWindow();
        hvn::win::Prompter::ClearLog();
    }
    CorvanCore::Database& Db() { return *application.GetDatabase(); }
    CorvanCore::DataSet* Set() { return Db().GetActiveDataSet(); }
    // A 20 mm cube moved 100 mm along x, and further by `shift` mm.
    CorvanCore::Part* AddCube(double shift = 0)
    {
        // Neither object is deleted here: the mesh is handed to the part and the part to the data
        // set.
        auto* mesh = new MStlBase;
        const double centre[3] = {10, 10, 10};
        EXPECT_TRUE(CreateBoxPrimitive(mesh, centre, MStlPrimitiveBoxOptions{}, 20, 20, 20));
        auto* part = new CorvanCore::Part(mesh);
        // The mesh spans 0 to 20 mm in its own frame while the part stands at 100 to 120 mm in the
        // world, so code that mixes up the two frames misses by 100 mm.
        MMTransformMatrix moved;
        moved.SetTranslation(MMPoint3d<double>((100 + shift) * kMm, 0, 0));
        part->SetTransformation(moved);
        Db().MoveItemToDataSet(Set(), part, false);
        return part;
    }
    // The breakpoint is off so that the added volume is that of a plain rod, and collision
    // detection is off so that a neighbouring part can't refuse the tag. Tests switch on what they
    // need.
    LabelTagsData TagOn(CorvanCore::Part* part, Point world, Point normal)
    {
        LabelTagsData data;
        data.breakpoint = false;
        data.collisionDetection = false;
        data.pickedPart = part;
        data.pickPoint = world;
        data.pickNormal = normal;
        return data;
    }

    CWinApp app{L"LabelTagsTool"};
    CorvanCore::Application application;
    CPreferencesRP preferences;
    OperationManager operations;
    tooldialogstest::MainWindow main{app};
};

TEST_F(LabelTagsTool, TwoTagsOnOnePartMergeAsOneStepWithOneHistoryEvent)
{
    // Once united with the part, once simply added to it. The cubes of the first pass stay in the
    // data set during the second.
    for (bool unite : {true, false}) {
        SCOPED_TRACE(unite);
        CorvanCore::Part* part = AddCube();
        // This cube stands exactly where the first one does, so the tags must follow the picked
        // part and not the place.
        CorvanCore::Part* other = AddCube();
        const double before = creationtest::Volume(*part->GetStl());
        const uint32_t triangles = part->GetStl()->CountTriangles();
        // On the top face and out of the side face, in world coordinates.
        ASSERT_NE(PlaceTag(TagOn(part, {110 * kMm, 10 * kMm, 20 * kMm}, {0, 0, 1})), nullptr);
        ASSERT_NE(PlaceTag(TagOn(part, {120 * kMm, 5 * kMm, 5 * kMm}, {1, 0, 0})), nullptr);
        // In the second pass this also shows that Undo did not bring the first pass's tags back.
        ASSERT_EQ(PartsWithTags(Set()), std::vector<CorvanCore::Part*>{part});
        EXPECT_EQ(TagsOfPart(Set(), part).size(), 2u);
        EXPECT_TRUE(TagsOfPart(Set(), other).empty());
        // Each tag reaches 20 mm out of the face it stands on.
        const MStlBase& top = TagsOfPart(Set(), part)[0]->GetMesh();
        // The part is moved along x alone, so z reads the same in both frames: the top face at 20
        // mm plus 20 mm of connector.
        EXPECT_NEAR(const_cast<MStlBase&>(top).GetBoundingBoxMaxZ(), 40 * kMm, 2) << "in the part's frame";

        MHistory* history = CorvanCore::HistoryUtilities::GetMeshHistory(part->GetStl());
        // A mesh may have no history before its first event; that counts as zero. The history is
        // looked up again after ApplyTags, because the pointer taken here may be null or out of
        // date by then.
        const uint32_t events = history ? history->GetCount() : 0;
        const size_t undos = operations.GetUndoList().size();
        ASSERT_TRUE(ApplyTags(Set(), unite, L"[Connector length] = 20.000 mm\r\n"));
        EXPECT_EQ(operations.GetUndoList().size(), undos + 1);
        EXPECT_EQ(operations.GetUndoList().back()->GetOperation()->GetKind(), kApplyKind);
        EXPECT_FALSE(HasTags(Set()));
        history = CorvanCore::HistoryUtilities::GetMeshHistory(part->GetStl());
        ASSERT_TRUE(history);
        ASSERT_EQ(history->GetCount(), events + 1);
        EXPECT_EQ(history->Get(history->GetCount() - 1)->key, L"Label");
        EXPECT_EQ(history->Get(history->GetCount() - 1)->comment, L"[Connector length] = 20.000 mm\r\n");
        // Outside the cube each connector adds 20 mm of a 1 mm rod; added, the 0.5 mm inside counts too.
        const double rods = 2 * kPi * 0.25 * (unite ? 20 : 20.5);
        EXPECT_NEAR((creationtest::Volume(*part->GetStl()) - before) / kMm3, rods, 0.02 * rods);
        if (unite)
            EXPECT_EQ(creationtest::OpenEdges(*part->GetStl()), 0);
        EXPECT_EQ(other->GetStl()->CountTriangles(), triangles) << "a part without tags stays";

        // One Undo must take both tags away again, since they were merged as a single step.
        operations.Undo();
        EXPECT_NEAR(creationtest::Volume(*part->GetStl()), before, 1e-6 * before);
        EXPECT_EQ(part->GetStl()->CountTriangles(), triangles);
    }
    // Nothing to merge still makes the step, and changes nothing.
    const size_t undos = operations.GetUndoList().size();
    EXPECT_TRUE(ApplyTags(Set(), true, L""));
    EXPECT_EQ(operations.GetUndoList().size(), undos + 1);
}

TEST_F(LabelTagsTool, WithCollisionDetectionATagReachingIntoAnotherPartIsRefused)
{
    // The first cube ends at x = 120 mm and the second begins at 125 mm. A tag on the +x face
    // reaches 140 mm and so runs 15 mm into the second cube, while one on the top face passes
    // clear of it.
    CorvanCore::Part* part = AddCube();
    AddCube(25); // 5 mm beside the first cube's +x face
    struct Case {
        Point at, normal;
        bool detect, placed;
    } cases[] = {
        {{120 * kMm, 5 * kMm, 5 * kMm}, {1, 0, 0}, true, false},
        {{120 * kMm, 5 * kMm, 5 * kMm}, {1, 0, 0}, false, true},
        {{110 * kMm, 10 * kMm, 20 * kMm}, {0, 0, 1}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.detect);
        LabelTagsData data = TagOn(part, c.at, c.normal);
        data.collisionDetection = c.detect;
        // Starts as true so that a successful PlaceTag has to write false; an untouched flag would
        // fail the check.
        bool collided = true;
        EXPECT_EQ(PlaceTag(data, &collided) != nullptr, c.placed);
        EXPECT_EQ(collided, !c.placed);
    }
    // Two of the three attempts succeed, and the refused one must leave no tag behind.
    EXPECT_EQ(TagsOfPart(Set(), part).size(), 2u);
}

TEST_F(LabelTagsTool, AShapeFromAPartFileSitsOnTheConnectorAndAnOpenPartIsRefused)
{
    testsupport::TempFolder temp;
    const std::wstring folder = hvn::win::Utf8ToWide(temp.Path());
    auto* shapeMesh = new MStlBase;
    // The plate is saved 50 mm away from the origin on each axis, so the checks further down fail
    // if its position in the file shifts the tag.
    const double centre[3] = {50, 50, 50};
    ASSERT_TRUE(CreateBoxPrimitive(shapeMesh, centre, MStlPrimitiveBoxOptions{}, 8, 6, 2));
    auto* shape = new CorvanCore::Part(shapeMesh);
    Db().MoveItemToDataSet(Set(), shape, false);
    const std::wstring path = temp.WFile("tag.corvanPart");
    ASSERT_TRUE(WritePartsAsProjectFile(shape, path));
    // Counted before the part is removed from the data set, as its mesh must not be used after
    // that.
    const uint32_t shapeTriangles = shapeMesh->CountTriangles();
    Db().RemoveItem(shape, false);
    // The listing gives bare file names. ShapePath joins one to the folder and answers with an
    // empty string when no such file exists.
    ASSERT_EQ(ListShapeFiles(folder), std::vector<std::wstring>{L"tag.corvanPart"});
    EXPECT_EQ(ShapePath(folder, L"tag.corvanPart"), path);
    EXPECT_EQ(ShapePath(folder, L"gone.corvanPart"), L"");
    std::unique_ptr<MStlBase> read = ReadShapeMesh(path);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->CountTriangles(), shapeTriangles);

    CorvanCore::Part* part = AddCube();
    LabelTagsData data = TagOn(part, {110 * kMm, 10 * kMm, 20 * kMm}, {0, 0, 1});
    data.shapeFile = path;
    LabelTagsItem* tag = PlaceTag(data);
    ASSERT_NE(tag, nullptr);
    // The plate's underside on the connector's end, 20 mm above the top face, centred on it.
    MStlBase& mesh = tag->GetMesh();
    // The 8 x 6 x 2 mm plate is centred on the pick point, which is (10, 10, 20) mm in the part's
    // frame: its top is at 20 + 20 + 2 = 42, its left edge at 10 - 4 = 6 and its back edge at 10 +
    // 3 = 13.
    EXPECT_NEAR(mesh.GetBoundingBoxMaxZ(), 42 * kMm, 2);
    EXPECT_NEAR(mesh.GetBoundingBoxMinX(), 6 * kMm, 2);
    EXPECT_NEAR(mesh.GetBoundingBoxMaxY(), 13 * kMm, 2);
    ASSERT_TRUE(ApplyTags(Set(), true, L""));
    EXPECT_EQ(creationtest::OpenEdges(*part->GetStl()), 0);

    // A part with a hole in its surface takes no tag.
    EXPECT_FALSE(HasTopologyDefect(*part->GetStl()));
    MStlBase open;
    ASSERT_TRUE(CreateBoxPrimitive(&open, centre, MStlPrimitiveBoxOptions{}, 8, 6, 2));
    // The walk just remembers the first triangle; it is removed afterwards, so the mesh isn't
    // changed while it is being walked. One missing triangle leaves three edges with a single
    // neighbour.
    MStlTriangle* first = nullptr;
    open.ForEachTriangle([&first](MStlTriangle* t) {
        if (!first)
            first = t;
    });
    open.RemoveTriangle(first);
    open.Update(0x05);
    EXPECT_TRUE(HasTopologyDefect(open));
}

TEST_F(LabelTagsTool, TheBreakpointBoxGovernsItsControlsAndTheLogNamesTheConnector)
{
    CDlgLabelTags* dialog = CDlgLabelTags::Open(&main.window);
    ASSERT_NE(dialog, nullptr);
    // The mode works directly on the dialog's own data, not on a copy, so this pointer has to be
    // gone once the dialog closes.
    EXPECT_EQ(GetModeData(), &dialog->Data());
    EXPECT_FALSE(dialog->GetDlgItem(CDlgLabelTags::kApply)->IsWindowEnabled()) << "no tag yet";
    const UINT breakpointControls[] = {6354, 6355, CDlgLabelTags::kTip, CDlgLabelTags::kOffset, 6352, 6353};
    for (bool on : {false, true}) {
        // BM_CLICK toggles the box and notifies the dialog as a user's click does, whereas setting
        // the check mark directly would send no notification. The click is sent just when the
        // state differs, so the loop works from either starting state.
        if ((dialog->IsDlgButtonChecked(CDlgLabelTags::kBreakpoint) != 0) != on)
            dialog->GetDlgItem(CDlgLabelTags::kBreakpoint)->SendMessage(BM_CLICK, 0, 0);
        EXPECT_EQ(dialog->Data().breakpoint, on);
        for (UINT id : breakpointControls)
            EXPECT_EQ(dialog->GetDlgItem(int(id))->IsWindowEnabled() != FALSE, on) << id;
    }
    // Changing the text is enough to update the data; no button has to be pressed.
    dialog->SetDlgItemText(CDlgLabelTags::kLength, L"12.5");
    EXPECT_DOUBLE_EQ(dialog->Data().connectorLength, 12.5);
    const std::wstring unit = static_cast<const wchar_t*>(MUserUnit::GetInstance().GetAbbreviation());
    // The log quotes the fields' text: the length appears as typed, "12.5", and the untouched
    // thickness in its formatted form, "1.000".
    EXPECT_EQ(dialog->BuildLogText(),
              L"[Connector length] = 12.5 " + unit + L"\n[Connector thickness] = 1.000 " + unit + L"\n");
    dialog->Close();
    EXPECT_EQ(CDlgLabelTags::Instance(), nullptr);
    EXPECT_EQ(GetModeData(), nullptr);
    EXPECT_NEAR(LoadLabelTagsSettings().connectorLength, 12.5, 1e-9) << "written on closing";
}

} // namespace
