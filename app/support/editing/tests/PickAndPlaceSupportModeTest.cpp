// Pick-and-place of an imported support structure over a fixed view from above (one model
// unit per pixel, x = 150 + model x, y = 150 - model y): presses near the projected centre
// move, others turn; a drag moves by its world length, Shift keeps one axis; each drag is one
// undo step of kind 1055, and only a drag that moved is announced.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "../../../ui/mouse/tests/MouseTestSupport.h"
#include "model/scene/core/Application.h"
#include "model/scene/core/Notifications.h"
#include "platform/win/window/Input.h"
#include "support/MSupport.h"
#include "support/MSupportSurface.h"
#include "support/SupportServices.h"
#include "support/SupportStlSet.h"
#include "support/editing/dialogs/SupportStructureEdits.h"
#include "support/editing/modes/PickAndPlaceSupportMode.h"

using namespace mousetest;

namespace {

// A flat block from (x0, y0, 0) to (x1, y1, 10), in model units.
std::unique_ptr<MStlBase> Block(int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    auto mesh = std::make_unique<MStlBase>();
    const int32_t z = 10;
    // Corners 0 to 3 run round the base and corner i + 4 lies straight above corner i; the face
    // table below depends on this numbering.
    const int32_t p[8][3] = {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0},
                             {x0, y0, z}, {x1, y0, z}, {x1, y1, z}, {x0, y1, z}};
    // Two triangles a side, wound so that the normals point outward: corners 0, 2, 1 run clockwise
    // seen from above, so that base triangle faces down.
    const int f[12][3] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                          {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
    for (const auto& t : f)
        mesh->AddTriangle(p[t[0]], p[t[1]], p[t[2]]);
    return mesh;
}

class PickAndPlaceSupport : public ::testing::Test {
protected:
    PickAndPlaceSupport()
    {
        InstallSupportServices();
        document.SetEnabled(true);
        document.AddListener(&codes);
        codes.SetEnabled(true);
        CorvanCore::SetDocumentNotifier(&document);
        part = view.AddSquare(100, 0, -300); // the part lies away from the structure
        part->SetSelected(true);
        MSupport* support = SupportAttachment::Create(nullptr, part->GetStl())->support;
        // The block goes into an item taken with front(), without adding one first, so this relies
        // on NewSurface(16) supplying a mesh item.
        support->currentSurface = support->NewSurface(16);
        // 40 by 10 units, its centre (20, 5) at pixel (170, 145).
        support->currentSurface->meshes.items.front()->raw = Block(0, 0, 40, 10);
    }
    ~PickAndPlaceSupport() override
    {
        // The notifier set here is a member of the fixture, so the global pointer has to be
        // cleared before the members are destroyed.
        CorvanCore::SetDocumentNotifier(nullptr);
        RemoveSupportServices();
    }
    SupportGeneration::StructureBox Box()
    {
        SupportGeneration::StructureBox box;
        // The && keeps a missing structure from being dereferenced. ASSERT_TRUE would not compile
        // here, because it returns without a value.
        EXPECT_TRUE(mode.Structure() && SupportGeneration::MeasureStructure(*mode.Structure(), box));
        return box;
    }
    void Drag(POINT from, const std::vector<POINT>& through, UINT flags = 0)
    {
        mode.OnLButtonDown(MK_LBUTTON | flags, from);
        for (POINT p : through)
            mode.OnMove(MK_LBUTTON | flags, p);
        // The release carries no MK_LBUTTON, as Windows sends it, and falls on the last point, so
        // it adds no movement of its own.
        mode.OnLButtonUp(flags, through.empty() ? from : through.back());
    }

    CorvanCore::Application application;
    OperationManager operations;
    MNotifier document;
    NotificationCodes codes;
    CPreferencesRP preferences;
    SceneView view;
    CorvanCore::Part* part = nullptr;
    // Declared after view, so it is destroyed first, while the view it points to still exists.
    MMousePickAndPlaceSupport mode{&view};
};

} // namespace

TEST_F(PickAndPlaceSupport, PressesWithinFifteenPixelsOfTheCentreMoveOthersTurn)
{
    // The centre is at pixel (170, 145): x 184 and y 131 lie 14 pixels from it, x 186 and y 129
    // lie 16. Each release is on the press point, so the structure stays put and the next case can
    // use the same centre.
    struct Case {
        POINT at;
        MMousePickAndPlaceSupport::Drag drag;
    } cases[] = {{{184, 145}, MMousePickAndPlaceSupport::DragMove},
                 {{186, 145}, MMousePickAndPlaceSupport::DragTurn},
                 {{170, 131}, MMousePickAndPlaceSupport::DragMove},
                 {{170, 129}, MMousePickAndPlaceSupport::DragTurn}};
    for (const Case& c : cases) {
        mode.OnLButtonDown(MK_LBUTTON, c.at);
        EXPECT_EQ(mode.GetDrag(), c.drag) << c.at.x << "," << c.at.y;
        mode.OnLButtonUp(0, c.at);
    }
    EXPECT_TRUE(codes.codes.empty()) << "releases without a move are not announced";
    EXPECT_EQ(UndoKinds(operations), (std::vector<int32_t>{1055, 1055, 1055, 1055})) << "one step per drag";
    EXPECT_DOUBLE_EQ(MMousePickAndPlace::PointerAngle(180, 145, 170, 145), 0.0) << "right of the centre";
}

TEST_F(PickAndPlaceSupport, ADragMovesByItsWorldLengthAndShiftKeepsOneAxis)
{
    struct Case {
        POINT to;
        UINT flags;
        std::array<int32_t, 3> min;
    } cases[] = {{{190, 135}, 0, {20, 10, 0}}, {{190, 135}, MK_SHIFT, {20, 0, 0}}, {{175, 115}, MK_SHIFT, {0, 30, 0}}};
    for (const Case& c : cases) {
        const SupportGeneration::StructureBox before = Box();
        // The structure keeps its place from case to case, so the press has to follow it. After
        // the first case the box is 20..60 by 10..20, its centre (40, 15), which gives pixel (190,
        // 135). Pressing at (170, 145) again would be about 22 pixels off and would turn instead
        // of move.
        const POINT centre{170 + (before.min[0] + before.max[0]) / 2 - 20, 145 - (before.min[1] + before.max[1]) / 2 + 5};
        Drag(centre, {{centre.x + (c.to.x - 170), centre.y + (c.to.y - 145)}}, c.flags);
        const SupportGeneration::StructureBox after = Box();
        for (size_t a = 0; a < 3; ++a)
            EXPECT_EQ(after.min[a] - before.min[a], c.min[a]) << a << " flags " << c.flags;
    }
    EXPECT_EQ(codes.codes, (std::vector<int32_t>{9, 9, 9}));
    EXPECT_EQ(UndoKinds(operations), (std::vector<int32_t>{1055, 1055, 1055}));
}

TEST_F(PickAndPlaceSupport, ADragAwayFromTheCentreTurnsAboutIt)
{
    // From 40 pixels right of the centre to 40 pixels above it: a quarter turn.
    Drag({210, 145}, {{198, 117}, {170, 105}});
    // The 40 by 10 block stands upright after the quarter turn about (20, 5): x runs from 20 - 5
    // to 20 + 5 and y from 5 - 20 to 5 + 20. The tolerance of one unit leaves room for rounded
    // coordinates.
    const SupportGeneration::StructureBox box = Box();
    EXPECT_NEAR(box.min[0], 15, 1);
    EXPECT_NEAR(box.max[0], 25, 1);
    EXPECT_NEAR(box.min[1], -15, 1);
    EXPECT_NEAR(box.max[1], 25, 1);
    EXPECT_EQ(UndoKinds(operations), std::vector<int32_t>{1055});
}
