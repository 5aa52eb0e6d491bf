// The bridge and triangle-creation modes in a headless view over one part of two squares:
// picks of the same part only, one undoable operation at the last click, and what forgets
// a half-done pick (a data-set switch, an undo, another tool, Escape) and what keeps it (the
// camera modes).
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "MouseTestSupport.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/Database.h"
#include "model/scene/render/RenderingContext.h"
#include "platform/mfc/AfxGdi.h"
#include "platform/win/gdi/Gdi.h"
#include "ui/mouse/construct/BridgeMode.h"
#include "ui/mouse/construct/ConstructModes.h"
#include "ui/mouse/construct/CreateTriangleMode.h"

using namespace mousetest;
using CorvanCore::Part;

namespace {

// Two squares of one mesh, 40 units wide, about x = -40 and x = 40: their facing border
// edges lie at x = -20 and x = 20 (pixels 130 and 170). Beside it a part of its own, a
// square about (0, 100).
class RepairModes : public ::testing::Test {
protected:
    // Builds the scene in a fixed order: notifiers enabled and connected first, then the construct
    // modes registered, then the parts, and last the manager, which can only create modes that are
    // registered.
    RepairModes()
    {
        document.SetEnabled(true);
        document.AddListener(&codes);
        codes.SetEnabled(true);
        CorvanCore::SetDocumentNotifier(&document);
        // The data-set notification in the camera test is sent through this proxy, so it is
        // enabled here.
        application.GetDatabase()->GetNotificationProxy()->SetEnabled(true);
        RegisterConstructModes();
        auto* mesh = new MStlBase();
        // The centre -40 gives x from -60 to -20 and 40 gives 20 to 60, leaving a gap of 40 units.
        // Two triangles a square make the four that the tests count from.
        for (int32_t cx : {-40, 40}) {
            const int32_t a[3] = {cx - 20, -20, 0}, b[3] = {cx + 20, -20, 0}, c[3] = {cx + 20, 20, 0},
                          d[3] = {cx - 20, 20, 0};
            mesh->AddTriangle(a, b, c);
            mesh->AddTriangle(a, c, d);
        }
        part = view.AddMesh(mesh);
        // Both parts are selected because the modes offer points of selected parts; the other part
        // must be refused for being another part, not for being unselected.
        part->SetSelected(true);
        view.AddSquare(10, 0, 100)->SetSelected(true);
        manager = std::make_unique<MMouseManager>();
        for (int index : {MouseModeIndex::Select, MouseModeIndex::Rotation, 5})
            manager->GetOrCreateMode(&view, index);
        // The cast yields null if the index is registered to another class, which is why the tests
        // assert the pointer before using it.
        bridge = dynamic_cast<MMouseCreateBridge*>(manager->GetOrCreateMode(&view, MMouseCreateBridge::kIndex));
        triangle = dynamic_cast<MMouseCreateTriangle*>(manager->GetOrCreateMode(&view, MMouseCreateTriangle::kIndex));
        // Select lies under whatever a test activates, so it is the mode that shows again when a
        // construct mode leaves.
        manager->ActivateMode(MouseModeIndex::Select);
    }
    // The manager goes first, while the registrations and the document notifier its modes may use
    // still exist. The registrations are then emptied so that they do not reach later tests, and
    // the notifier is unset because it points to a member about to be destroyed.
    ~RepairModes() override
    {
        manager.reset();
        for (int index : {15, 25, 26, 30, 42, 56})
            RegisterMouseMode(index, {});
        CorvanCore::SetDocumentNotifier(nullptr);
    }
    // Sends the events straight to the mode, past the manager. The move comes first so that the
    // hover pick is the one under the cursor when the button goes down; no button-up is sent.
    void Click(MMOUSE& mode, POINT at)
    {
        mode.OnMove(0, at);
        mode.OnLButtonDown(MK_LBUTTON, at);
    }
    uint32_t Triangles() const { return part->GetStl()->CountTriangles(); }

    // Members are destroyed in reverse order, so the application outlives the view and the manager
    // declared after it.
    CorvanCore::Application application;
    OperationManager operations;
    CPreferencesRP preferences;
    MNotifier document;
    NotificationCodes codes;
    Log log;
    Rows rows{log};
    SceneView view;
    Part* part = nullptr;
    std::unique_ptr<MMouseManager> manager;
    MMouseCreateBridge* bridge = nullptr;
    MMouseCreateTriangle* triangle = nullptr;
};

// Both edge points lie two pixels inside their square: x = 128 is model -22 beside the edge at
// -20, and x = 172 is model 22 beside the edge at 20. The pick has to find the nearby edge.
constexpr POINT kLeftEdge{128, 150};
constexpr POINT kRightEdge{172, 150};
constexpr POINT kOtherPartEdge{150, 38}; // the top edge of the square about (0, 100)
// The corners (-20, -20), (-20, 20) and (20, -20), and a corner of the other part.
constexpr POINT kCornerA{131, 169};
// One pixel off its corner, as the other two are: (131, 131) stands for the corner at pixel (130,
// 130).
constexpr POINT kCornerB{131, 131};
constexpr POINT kCornerC{169, 169};
constexpr POINT kOtherPartCorner{161, 39};

TEST_F(RepairModes, TwoEdgesOfOnePartMakeOneUndoableBridge)
{
    ASSERT_NE(bridge, nullptr);
    manager->ActivateMode(MMouseCreateBridge::kIndex);
    Click(*bridge, kLeftEdge);
    ASSERT_TRUE(bridge->GetFirstEdge().IsComplete());
    EXPECT_EQ(bridge->GetFirstEdge().part, part);
    EXPECT_EQ(bridge->GetCursorId(), 201);
    EXPECT_DOUBLE_EQ(bridge->GetFirstEdge().worldA.x, -20.0);

    // The first edge again shares both corners: no preview, no bridge.
    Click(*bridge, kLeftEdge);
    EXPECT_FALSE(bridge->GetHoverEdge().IsComplete());
    EXPECT_EQ(Triangles(), 4u);
    // Another part's edge is neither previewed nor taken.
    Click(*bridge, kOtherPartEdge);
    EXPECT_FALSE(bridge->GetHoverEdge().IsComplete());
    EXPECT_EQ(Triangles(), 4u);
    // The refused clicks must not leave even an empty operation behind.
    EXPECT_TRUE(operations.GetUndoList().empty());

    bridge->OnMove(0, kRightEdge);
    ASSERT_TRUE(bridge->GetHoverEdge().IsComplete()) << "the quadrilateral is previewed";
    EXPECT_DOUBLE_EQ(bridge->GetHoverEdge().worldA.x, 20.0);
    // Cleared so that the comparison below sees only what the completing click sends.
    codes.codes.clear();
    Click(*bridge, kRightEdge);
    // The quadrilateral between the two edges is filled with two triangles, 4 + 2 = 6, both in the
    // one operation that a single Undo takes back.
    EXPECT_EQ(Triangles(), 6u);
    EXPECT_EQ(UndoKinds(operations), std::vector<int32_t>{99});
    EXPECT_EQ(codes.codes, std::vector<int32_t>{17});
    // The mode stays ready for another bridge: the first edge is forgotten and the cursor is the
    // starting one again.
    EXPECT_FALSE(bridge->GetFirstEdge().IsComplete());
    EXPECT_EQ(bridge->GetCursorId(), 200);
    ASSERT_TRUE(operations.Undo());
    EXPECT_EQ(Triangles(), 4u);

    // Escape without a first edge leaves the mode.
    bridge->OnCancel();
    EXPECT_EQ(manager->GetStack().back()->GetModeIndex(), MouseModeIndex::Select);
}

TEST_F(RepairModes, ThreeCornersOfOnePartMakeOneUndoableTriangle)
{
    ASSERT_NE(triangle, nullptr);
    manager->ActivateMode(MMouseCreateTriangle::kIndex);
    triangle->OnMove(0, kOtherPartCorner);
    EXPECT_NE(triangle->GetHoverPoint(), nullptr) << "before a corner, every selected part's points";
    Click(*triangle, kCornerA);
    ASSERT_EQ(triangle->GetState(), 1);
    EXPECT_EQ(triangle->GetOwnerPart(), part);
    EXPECT_EQ(triangle->GetCursorId(), 201);
    MStlPoint* first = triangle->GetCorner(0);
    // Kept to show later that the new triangle uses this very mesh point and not a copy at the
    // same place.
    const uint32_t fans = first->fanCount;

    Click(*triangle, kCornerA);
    EXPECT_EQ(triangle->GetState(), 1) << "the first corner again";
    // The same point was offered before the first corner was chosen; now the owner part limits the
    // hover as well as the click.
    triangle->OnMove(0, kOtherPartCorner);
    EXPECT_EQ(triangle->GetHoverPoint(), nullptr) << "another part's point is not previewed";
    Click(*triangle, kOtherPartCorner);
    EXPECT_EQ(triangle->GetState(), 1);

    Click(*triangle, kCornerB);
    ASSERT_EQ(triangle->GetState(), 2);
    // With two corners chosen, repeating either would give a triangle without area, so both clicks
    // must leave the state at 2.
    Click(*triangle, kCornerA);
    Click(*triangle, kCornerB);
    EXPECT_EQ(triangle->GetState(), 2) << "a chosen corner is not the third";
    EXPECT_TRUE(operations.GetUndoList().empty());

    codes.codes.clear();
    Click(*triangle, kCornerC);
    // The third corner completes the triangle and returns the state to 0, ready for a new first
    // corner.
    EXPECT_EQ(triangle->GetState(), 0);
    EXPECT_EQ(Triangles(), 5u);
    EXPECT_EQ(UndoKinds(operations), std::vector<int32_t>{87});
    EXPECT_EQ(codes.codes, std::vector<int32_t>{17});
    EXPECT_EQ(first->fanCount, fans + 1) << "the new triangle stands on the picked corner";
    ASSERT_TRUE(operations.Undo());
    EXPECT_EQ(Triangles(), 4u);
}

using RepairCorners = std::vector<std::pair<LONG, LONG>>;

// Turns the recorded points into pairs, which EXPECT_EQ can compare and print as a whole list,
// unlike a plain POINT.
RepairCorners RepairPointsOf(const hvn::win::DrawRecord& record)
{
    RepairCorners out;
    for (const POINT& p : record.points)
        out.emplace_back(p.x, p.y);
    return out;
}

TEST_F(RepairModes, OverlaysShowTheChosenPicksAndThePreview)
{
    mousetest::RecordingOverlay overlay;
    // The bridge mode has no picks yet, so even a direct call must draw nothing.
    bridge->DrawOverlay(&overlay.context);
    EXPECT_TRUE(overlay.Drawn().empty()) << "no edge, no drawing";

    manager->ActivateMode(MMouseCreateBridge::kIndex);
    Click(*bridge, kLeftEdge);
    bridge->OnMove(0, kRightEdge);
    bridge->DrawOverlay(&overlay.context);
    std::vector<hvn::win::DrawRecord> drawn = overlay.Drawn();
    ASSERT_EQ(drawn.size(), 2u);
    const MMouseCreateBridge::Edge& first = bridge->GetFirstEdge();
    const MMouseCreateBridge::Edge& hover = bridge->GetHoverEdge();
    const auto pixel = [](const MMPoint3d<double>& w) { return std::pair<LONG, LONG>(LONG(150 + w.x), LONG(150 - w.y)); };
    EXPECT_EQ(drawn[0].pen, COLORREF(0x00FF00)) << "the first edge";
    EXPECT_EQ(drawn[0].penWidth, 2);
    EXPECT_EQ(RepairPointsOf(drawn[0]), (RepairCorners{pixel(first.worldA), pixel(first.worldB)}));
    // Five points close the outline: from the end of the first edge across to the hovered edge,
    // along it, back to the start of the first edge and along that. The order of the ends matters,
    // as swapping the hovered ones would cross the sides.
    EXPECT_EQ(RepairPointsOf(drawn[1]), (RepairCorners{pixel(first.worldB), pixel(hover.worldA), pixel(hover.worldB),
                                                       pixel(first.worldA), pixel(first.worldB)}))
        << "the quadrilateral the bridge closes";
    // With a first edge chosen, Escape only forgets the edge and the mode stays on the stack, so
    // it still has to be popped.
    bridge->OnCancel();
    manager->PopMode(true);

    // Two corners chosen and a third previewed: red rings, the preview ring, an inverting band.
    manager->ActivateMode(MMouseCreateTriangle::kIndex);
    Click(*triangle, kCornerA);
    Click(*triangle, kCornerB);
    triangle->OnMove(0, kCornerC);
    // The overlay keeps the records of the bridge part above, so the new ones are counted from
    // here.
    const size_t before = overlay.Drawn().size();
    triangle->DrawOverlay(&overlay.context);
    drawn = overlay.Drawn();
    ASSERT_EQ(drawn.size(), before + 4);
    const hvn::win::DrawRecord* d = &drawn[before];
    EXPECT_EQ(d[0].op, "Ellipse");
    // The box from 126 to 134 and from 166 to 174 is centred on pixel (130, 170), the exact
    // corner, not on the clicked pixel (131, 169).
    EXPECT_EQ(RepairPointsOf(d[0]), (RepairCorners{{126, 166}, {134, 174}})) << "4 pixels about (-20, -20)";
    // A COLORREF holds red in its lowest byte, so 250 is a red.
    EXPECT_EQ(d[0].pen, COLORREF(250));
    EXPECT_EQ(d[1].op, "Ellipse");
    EXPECT_EQ(d[2].op, "Ellipse");
    // Five pixels about (170, 170), one wider than the rings of the chosen corners.
    EXPECT_EQ(RepairPointsOf(d[2]), (RepairCorners{{165, 165}, {175, 175}})) << "the preview ring about (20, -20)";
    EXPECT_EQ(d[3].op, "Polyline");
    // R2_NOT inverts the screen pixels, so the pen colour does not matter for the band.
    EXPECT_EQ(d[3].rop2, R2_NOT);
    // The band is a closed triangle: first corner, previewed corner, second corner and back to the
    // first.
    EXPECT_EQ(RepairPointsOf(d[3]), (RepairCorners{{130, 170}, {170, 170}, {130, 130}, {130, 170}}));
}

// Runs each interruption against each mode, ten cases in all, and checks that the pick, the
// notification and the stack agree.
TEST_F(RepairModes, CameraModesKeepAHalfDonePickOtherwiseItIsForgotten)
{
    struct Mode {
        const char* name;
        MMOUSE* mode;
        std::function<void()> start;
        std::function<bool()> halfDone;
    };
    const std::vector<Mode> modes = {
        {"bridge", bridge, [&] { Click(*bridge, kLeftEdge); }, [&] { return bridge->GetFirstEdge().IsComplete(); }},
        {"triangle", triangle,
         [&] {
             Click(*triangle, kCornerA);
             Click(*triangle, kCornerB);
         },
         [&] { return triangle->GetState() == 2; }},
    };
    // One interruption, with kept telling whether the half-done pick must survive it.
    struct Between {
        const char* what;
        std::function<void(MMOUSE&)> run;
        bool kept;
    };
    const std::vector<Between> between = {
        {"camera", [&](MMOUSE&) { manager->ActivateMode(MouseModeIndex::Rotation); manager->PopMode(true); }, true},
        {"data set activated",
         [&](MMOUSE&) {
             CorvanCore::Notifications::DataSetActivated activated;
             application.GetDatabase()->GetNotificationProxy()->Notify(&activated);
         },
         false},
        {"Escape", [&](MMOUSE& mode) { mode.OnCancel(); }, false},
        {"undo or redo",
         [&](MMOUSE&) {
             // Only the notification is sent and nothing is undone, so the pick is lost to the
             // announcement itself, before any mesh changes.
             CorvanCore::Notifications::BeforeUndo undo;
             operations.Notify(&undo);
         },
         false},
        {"another tool", [&](MMOUSE&) { manager->ActivateMode(5); manager->PopMode(true); }, false},
    };
    for (const Mode& m : modes) {
        manager->ActivateMode(m.mode->GetModeIndex());
        for (const Between& b : between) {
            SCOPED_TRACE(std::string(m.name) + " " + b.what);
            m.start();
            ASSERT_TRUE(m.halfDone());
            codes.codes.clear();
            b.run(*m.mode);
            EXPECT_EQ(m.halfDone(), b.kept);
            // Losing a pick sends code 24 exactly once; keeping it sends nothing.
            EXPECT_EQ(codes.codes, b.kept ? std::vector<int32_t>{} : std::vector<int32_t>{24});
            // Whatever became of the pick, the mode itself is on top again, after Escape too,
            // since that had a pick to forget.
            EXPECT_EQ(manager->GetStack().back(), m.mode);
            // A pick that was kept would spoil the next start, so it is cancelled here. The check
            // is needed because Escape with nothing picked would leave the mode.
            if (m.halfDone())
                m.mode->OnCancel();
        }
    }
}

} // namespace
