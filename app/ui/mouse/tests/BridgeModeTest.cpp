// The bridge mode in a headless view: a first border edge, the previewed second edge of the
// same part only, the undoable bridge of two triangles, and what forgets the first edge
// (a data-set switch, another tool, Escape) and what keeps it (the camera modes).
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "MouseTestSupport.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/Database.h"
#include "ui/mouse/construct/BridgeMode.h"
#include "ui/mouse/construct/ConstructModes.h"

using namespace mousetest;
using CorvanCore::Part;

namespace {

struct BridgeDocumentCodes : MListener {
    void OnNotify(INotification* n) override
    {
        if (auto* coded = dynamic_cast<CorvanCore::Notifications::Old::Notification*>(n))
            codes.push_back(coded->GetCode());
    }
    std::vector<int32_t> codes;
};

// Two squares of one mesh, 40 units wide, about x = -40 and x = 40: their facing border
// edges lie at x = -20 and x = 20 (pixels 130 and 170).
MStlBase* TwoSquares()
{
    auto* mesh = new MStlBase();
    for (int32_t cx : {-40, 40}) {
        const int32_t a[3] = {cx - 20, -20, 0}, b[3] = {cx + 20, -20, 0}, c[3] = {cx + 20, 20, 0}, d[3] = {cx - 20, 20, 0};
        mesh->AddTriangle(a, b, c);
        mesh->AddTriangle(a, c, d);
    }
    return mesh;
}

constexpr POINT kLeftEdge{128, 150};
constexpr POINT kRightEdge{172, 150};
constexpr POINT kOtherPartEdge{150, 38}; // the top edge of the square about (0, 100)

class BridgeMode : public ::testing::Test {
protected:
    BridgeMode()
    {
        document.SetEnabled(true);
        document.AddListener(&codes);
        codes.SetEnabled(true);
        CorvanCore::SetDocumentNotifier(&document);
        application.GetDatabase()->GetNotificationProxy()->SetEnabled(true);
        RegisterConstructModes();
        part = view.AddMesh(TwoSquares());
        part->SetSelected(true);
        view.AddSquare(10, 0, 100)->SetSelected(true);
        manager = std::make_unique<MMouseManager>();
        for (int index : {MouseModeIndex::Select, MouseModeIndex::Rotation, 5})
            manager->GetOrCreateMode(&view, index);
        bridge = dynamic_cast<MMouseCreateBridge*>(manager->GetOrCreateMode(&view, MMouseCreateBridge::kIndex));
        manager->ActivateMode(MouseModeIndex::Select);
        manager->ActivateMode(MMouseCreateBridge::kIndex);
    }
    ~BridgeMode() override
    {
        manager.reset();
        for (int index : {25, 26, 30, 42, 56})
            RegisterMouseMode(index, {});
        CorvanCore::SetDocumentNotifier(nullptr);
    }
    void Click(POINT at)
    {
        bridge->OnMove(0, at);
        bridge->OnLButtonDown(MK_LBUTTON, at);
    }
    uint32_t Triangles() const { return part->GetStl()->CountTriangles(); }

    CorvanCore::Application application;
    OperationManager operations;
    CPreferencesRP preferences;
    MNotifier document;
    BridgeDocumentCodes codes;
    Log log;
    Rows rows{log};
    SceneView view;
    Part* part = nullptr;
    std::unique_ptr<MMouseManager> manager;
    MMouseCreateBridge* bridge = nullptr;
};

TEST_F(BridgeMode, TwoEdgesOfOnePartMakeOneUndoableBridge)
{
    ASSERT_NE(bridge, nullptr);
    Click(kLeftEdge);
    ASSERT_TRUE(bridge->GetFirstEdge().IsComplete());
    EXPECT_EQ(bridge->GetFirstEdge().part, part);
    EXPECT_EQ(bridge->GetCursorId(), 201);
    EXPECT_DOUBLE_EQ(bridge->GetFirstEdge().worldA.x, -20.0);

    // The first edge again shares both corners: no preview, no bridge.
    Click(kLeftEdge);
    EXPECT_FALSE(bridge->GetHoverEdge().IsComplete());
    EXPECT_EQ(Triangles(), 4u);
    // Another part's edge is neither previewed nor taken.
    Click(kOtherPartEdge);
    EXPECT_FALSE(bridge->GetHoverEdge().IsComplete());
    EXPECT_EQ(Triangles(), 4u);
    EXPECT_TRUE(operations.GetUndoList().empty());

    bridge->OnMove(0, kRightEdge);
    ASSERT_TRUE(bridge->GetHoverEdge().IsComplete()) << "the quadrilateral is previewed";
    EXPECT_DOUBLE_EQ(bridge->GetHoverEdge().worldA.x, 20.0);
    codes.codes.clear();
    Click(kRightEdge);
    EXPECT_EQ(Triangles(), 6u);
    EXPECT_EQ(UndoKinds(operations), std::vector<int32_t>{99});
    EXPECT_EQ(codes.codes, std::vector<int32_t>{17});
    EXPECT_FALSE(bridge->GetFirstEdge().IsComplete());
    EXPECT_EQ(bridge->GetCursorId(), 200);
    ASSERT_TRUE(operations.Undo());
    EXPECT_EQ(Triangles(), 4u);
}

TEST_F(BridgeMode, CameraModesKeepTheFirstEdgeOtherwiseItIsForgotten)
{
    struct Case {
        const char* what;
        std::function<void()> between;
        bool kept;
    };
    const std::vector<Case> cases = {
        {"camera", [&] { manager->ActivateMode(MouseModeIndex::Rotation); manager->PopMode(true); }, true},
        {"data set activated",
         [&] {
             CorvanCore::Notifications::DataSetActivated activated;
             application.GetDatabase()->GetNotificationProxy()->Notify(&activated);
         },
         false},
        {"Escape", [&] { bridge->OnCancel(); }, false},
        {"another tool", [&] { manager->ActivateMode(5); manager->PopMode(true); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Click(kLeftEdge);
        ASSERT_TRUE(bridge->GetFirstEdge().IsComplete());
        codes.codes.clear();
        c.between();
        EXPECT_EQ(bridge->GetFirstEdge().IsComplete(), c.kept);
        EXPECT_EQ(codes.codes, c.kept ? std::vector<int32_t>{} : std::vector<int32_t>{24});
        EXPECT_EQ(manager->GetStack().back(), bridge);
        if (bridge->GetFirstEdge().IsComplete())
            bridge->OnCancel();
    }
    // Escape without a first edge leaves the mode.
    bridge->OnCancel();
    EXPECT_EQ(manager->GetStack().back()->GetModeIndex(), MouseModeIndex::Select);
}

} // namespace
