// The triangle creation mode in a headless view: three border points of one part make one
// undoable triangle; a point of another part is neither previewed nor taken once a corner
// is chosen; chosen points are not taken twice; the camera modes keep the corners, Escape,
// a data-set switch and another tool drop them.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "MouseTestSupport.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/Database.h"
#include "ui/mouse/construct/ConstructModes.h"
#include "ui/mouse/construct/CreateTriangleMode.h"

using namespace mousetest;
using CorvanCore::Part;

namespace {

// Drives the triangle mode with pixel clicks over a mesh of two squares and a second part, then
// reads back its state, the triangle count, the undo list and the codes sent to the document. The
// fixture's constructor switches on the notifiers, registers the construct modes and leaves the
// triangle mode active. This listener only appends, so a test clears the list just before the step
// it measures. The document notifier and the mode registrations live outside the fixture, and its
// destructor takes them back.
struct TriangleDocumentCodes : MListener {
    void OnNotify(INotification* n) override
    {
        // Notifications of other classes fail the cast and are skipped, so the lists compared
        // below hold only coded ones.
        if (auto* coded = dynamic_cast<CorvanCore::Notifications::Old::Notification*>(n))
            codes.push_back(coded->GetCode());
    }
    std::vector<int32_t> codes;
};

// Two squares of one mesh about x = -40 and x = 40, 40 units wide.
MStlBase* TwoSquaresApart()
{
    auto* mesh = new MStlBase();
    for (int32_t cx : {-40, 40}) {
        // The squares span x = -60 to -20 and 20 to 60. The tested triangle bridges the gap
        // between them, so it uses existing corners without covering an existing face.
        const int32_t a[3] = {cx - 20, -20, 0}, b[3] = {cx + 20, -20, 0}, c[3] = {cx + 20, 20, 0}, d[3] = {cx - 20, 20, 0};
        mesh->AddTriangle(a, b, c);
        mesh->AddTriangle(a, c, d);
    }
    return mesh;
}

// Pixels of the corners (-20, -20), (-20, 20) and (20, -20), and of a corner of the other part.
constexpr POINT kCornerA{131, 169};
// With pixel (150, 150) as the view centre and one pixel per unit, (-20, 20) falls on (130, 130).
// The click is one pixel off, so it relies on snapping to the nearest point.
constexpr POINT kCornerB{131, 131};
constexpr POINT kCornerC{169, 169};
constexpr POINT kOtherPartCorner{161, 39};

class CreateTriangleMode : public ::testing::Test {
protected:
    CreateTriangleMode()
    {
        document.SetEnabled(true);
        document.AddListener(&codes);
        codes.SetEnabled(true);
        CorvanCore::SetDocumentNotifier(&document);
        application.GetDatabase()->GetNotificationProxy()->SetEnabled(true);
        RegisterConstructModes();
        part = view.AddMesh(TwoSquaresApart());
        // Both parts are selected, so points of either can be offered until the first corner fixes
        // the owner.
        part->SetSelected(true);
        other = view.AddSquare(10, 0, 100);
        other->SetSelected(true);
        manager = std::make_unique<MMouseManager>();
        for (int index : {MouseModeIndex::Select, MouseModeIndex::Rotation, 5})
            manager->GetOrCreateMode(&view, index);
        // Needs the registration above. The cast gives null if the index yields another class,
        // which the first test checks.
        mode = dynamic_cast<MMouseCreateTriangle*>(manager->GetOrCreateMode(&view, MMouseCreateTriangle::kIndex));
        manager->ActivateMode(MouseModeIndex::Select);
        manager->ActivateMode(MMouseCreateTriangle::kIndex);
    }
    ~CreateTriangleMode() override
    {
        // The modes go first, while their registrations and the document notifier are still in
        // place.
        manager.reset();
        for (int index : {25, 26, 30, 42, 56})
            RegisterMouseMode(index, {});
        // The notifier is a member of this fixture, so the pointer set in the constructor would
        // dangle after it.
        CorvanCore::SetDocumentNotifier(nullptr);
    }
    // The move gives the mode a hover point at this pixel before the button goes down.
    void Click(POINT at)
    {
        mode->OnMove(0, at);
        mode->OnLButtonDown(MK_LBUTTON, at);
    }
    uint32_t Triangles() const { return part->GetStl()->CountTriangles(); }

    CorvanCore::Application application;
    OperationManager operations;
    CPreferencesRP preferences;
    MNotifier document;
    TriangleDocumentCodes codes;
    Log log;
    Rows rows{log};
    SceneView view;
    Part* part = nullptr;
    Part* other = nullptr;
    std::unique_ptr<MMouseManager> manager;
    MMouseCreateTriangle* mode = nullptr;
};

TEST_F(CreateTriangleMode, ThreeCornersOfOnePartMakeOneUndoableTriangle)
{
    ASSERT_NE(mode, nullptr);
    mode->OnMove(0, kOtherPartCorner);
    EXPECT_NE(mode->GetHoverPoint(), nullptr) << "before a corner, every selected part's points";
    Click(kCornerA);
    ASSERT_EQ(mode->GetState(), 1);
    EXPECT_EQ(mode->GetOwnerPart(), part);
    EXPECT_EQ(mode->GetCursorId(), 201);
    MStlPoint* first = mode->GetCorner(0);
    // Read before the triangle exists. One more fan afterwards proves that the mesh reused this
    // very point instead of adding a duplicate at the same place.
    const uint32_t fans = first->fanCount;

    Click(kCornerA);
    EXPECT_EQ(mode->GetState(), 1) << "the first corner again";
    mode->OnMove(0, kOtherPartCorner);
    EXPECT_EQ(mode->GetHoverPoint(), nullptr) << "another part's point is not previewed";
    Click(kOtherPartCorner);
    EXPECT_EQ(mode->GetState(), 1);

    Click(kCornerB);
    ASSERT_EQ(mode->GetState(), 2);
    Click(kCornerA);
    Click(kCornerB);
    EXPECT_EQ(mode->GetState(), 2) << "a chosen corner is not the third";
    EXPECT_TRUE(operations.GetUndoList().empty());

    // Drops the codes of the earlier clicks, so the 17 below belongs to the completing click
    // alone.
    codes.codes.clear();
    Click(kCornerC);
    EXPECT_EQ(mode->GetState(), 0);
    EXPECT_EQ(Triangles(), 5u);
    EXPECT_EQ(UndoKinds(operations), std::vector<int32_t>{87});
    EXPECT_EQ(codes.codes, std::vector<int32_t>{17});
    EXPECT_EQ(first->fanCount, fans + 1) << "the new triangle stands on the picked corner";
    ASSERT_TRUE(operations.Undo());
    EXPECT_EQ(Triangles(), 4u);
}

TEST_F(CreateTriangleMode, CameraModesKeepTheCornersOtherwiseTheyAreDropped)
{
    struct Case {
        const char* what;
        std::function<void()> between;
        // Decides both expectations: kept means state 2 and no code, dropped means state 0 and a
        // single 24.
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
        {"Escape", [&] { mode->OnCancel(); }, false},
        {"another tool", [&] { manager->ActivateMode(5); manager->PopMode(true); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Click(kCornerA);
        Click(kCornerB);
        ASSERT_EQ(mode->GetState(), 2);
        codes.codes.clear();
        c.between();
        EXPECT_EQ(mode->GetState(), c.kept ? 2 : 0);
        EXPECT_EQ(codes.codes, c.kept ? std::vector<int32_t>{} : std::vector<int32_t>{24});
        // The cases share one mode, and the camera case leaves two corners chosen, so they are
        // dropped before the next case clicks.
        mode->OnCancel();
    }
}

} // namespace
