// The parts' transformer: previews from the grab's placements, one translate operation by
// the whole offset at the end, exact far from the origin. The graph vertex's: each step
// told with the old position, the point flags and index renewed at the end.
#include <gtest/gtest.h>

#include <vector>

#include "MouseTestSupport.h"
#include "common/strings/LoadResourceText.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/elements/MStlElements.h"
#include "kernel/mesh/tracking/MStlCallback.h"
#include "model/operations/manager/OperationManager.h"
#include "model/operations/parts/OperationTranslateParts.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/Database.h"
#include "measure/Measurements.h"
#include "model/scene/items/InteractiveSliceStack.h"
#include "model/scene/parts/Part.h"
#include "platform/win/window/Prompter.h"
#include "ui/mouse/handles/HandleSupport.h"
#include "ui/mouse/handles/InteractiveTranslate.h"
#include "ui/mouse/handles/InteractiveTranslators.h"

namespace {

using Offset = MMPoint3d<int32_t>;

// Each test gets a fresh application, undo list and translator, so parts and undo entries from one
// test don't reach the next. The helpers return plain pointers to items that sit in the active
// data set.
class Translators : public ::testing::Test {
protected:
    // A 20-unit square about the origin placed at `at`.
    CorvanCore::Part* Square(MMPoint3d<double> at, bool selected = true)
    {
        // One triangle is enough here: its corners reach -10 and 10 on both axes, so its bounding
        // box is that of the whole square. The tests work with that box and the placement, not
        // with the shape.
        auto* mesh = new MStlBase();
        const int32_t a[3] = {-10, -10, 0}, b[3] = {10, -10, 0}, c[3] = {10, 10, 0};
        mesh->AddTriangle(a, b, c);
        auto* part = new CorvanCore::Part(mesh);
        CorvanCore::Database* db = application.GetDatabase();
        db->MoveItemToDataSet(db->GetActiveDataSet(), part, false);
        part->SetSelected(selected);
        MMTransformMatrix placement;
        placement.SetTranslation(at);
        part->SetTransformation(placement);
        return part;
    }
    // Reads the translation column of the placement. The values are compared without a tolerance,
    // so a placement that is off by a rounding error fails the test.
    static std::vector<double> At(CorvanCore::Part* part)
    {
        const MMTransformMatrix& m = part->GetTransformation();
        return {m.At(0, 3), m.At(1, 3), m.At(2, 3)};
    }
    std::vector<int32_t> Kinds() const
    {
        std::vector<int32_t> kinds;
        for (const auto& entry : operations.GetUndoList())
            kinds.push_back(entry->GetOperation()->GetKind());
        return kinds;
    }
    // Looks at the newest undo entry, so the list must not be empty. An entry of another type
    // gives an empty vector, which fails the caller's comparison instead of dereferencing null.
    std::vector<int32_t> CommittedOffset() const
    {
        auto* op = dynamic_cast<CorvanCore::OperationTranslateParts*>(operations.GetUndoList().back()->GetOperation());
        if (!op)
            return {};
        return {op->GetOffset()[0], op->GetOffset()[1], op->GetOffset()[2]};
    }

    // Members are destroyed in reverse order, so the translator goes first and the application
    // last. Neither the application nor the undo list is passed to the translator, yet the tests
    // read its results from both.
    CorvanCore::Application application;
    OperationManager operations;
    // Built without slices; the tests that move slice stacks make their own translator with true.
    InteractiveTranslatorSelectedPartsAndSlices translator{false};
};

TEST_F(Translators, ADragOfSeveralPartsCommitsOneTranslation)
{
    CorvanCore::Part* a = Square({0, 0, 0});
    CorvanCore::Part* b = Square({100, 40, 5});
    CorvanCore::Part* still = Square({-300, 0, 0}, false);
    ASSERT_TRUE(translator.HasObjects());
    MMPoint3d<int32_t> reference;
    ASSERT_TRUE(translator.GetReferencePoint(reference));
    // The centre of the selected parts' common box: x runs from -10 to 110, y from -10 to 50 and z
    // from 0 to 5, giving 50, 20 and 2.5, cut to 2. The unselected part at -300 would pull x far
    // to the left if it counted.
    EXPECT_EQ(reference, Offset(50, 20, 2));

    translator.BeginDrag();
    EXPECT_TRUE(translator.ApplyOffset({100, 0, 0}));
    EXPECT_TRUE(translator.ApplyOffset({250, -30, 0}));
    // 100 + 250 = 350. Had the second step been added to the first, x would be 450.
    EXPECT_EQ(At(b), (std::vector<double>{350, 10, 5})) << "from the grab, not on top of the last step";
    translator.EndDrag(0);

    // The entry of kind 35 must come last, because CommittedOffset casts the newest entry to
    // OperationTranslateParts.
    EXPECT_EQ(Kinds(), (std::vector<int32_t>{164, 35}));
    ASSERT_EQ(operations.GetUndoList().size(), 2u);
    EXPECT_TRUE(operations.GetUndoList().back()->IsGroupedWithPrevious()) << "the drag is one undo step";
    EXPECT_EQ(CommittedOffset(), (std::vector<int32_t>{250, -30, 0}));
    EXPECT_EQ(At(a), (std::vector<double>{250, -30, 0}));
    EXPECT_EQ(At(b), (std::vector<double>{350, 10, 5}));
    EXPECT_EQ(At(still), (std::vector<double>{-300, 0, 0}));

    // One Undo puts both parts back at the grab; one Redo moves them again.
    EXPECT_TRUE(operations.Undo());
    // The two grouped entries leave the list together, so a single Undo empties it.
    EXPECT_TRUE(operations.GetUndoList().empty());
    EXPECT_EQ(At(a), (std::vector<double>{0, 0, 0}));
    EXPECT_EQ(At(b), (std::vector<double>{100, 40, 5}));
    EXPECT_TRUE(operations.Redo());
    EXPECT_EQ(operations.GetUndoList().size(), 2u);
    EXPECT_EQ(At(a), (std::vector<double>{250, -30, 0}));
    EXPECT_EQ(At(b), (std::vector<double>{350, 10, 5}));
    EXPECT_EQ(At(still), (std::vector<double>{-300, 0, 0}));
}

// The cases share one translator and one scene, so each drag must start from its own part's
// placement and carry nothing over from the drag before.
TEST_F(Translators, CommittedOffsetsAreWholeAndExact)
{
    struct Case {
        const char* what;
        MMPoint3d<double> start;
        std::vector<Offset> steps;
        std::vector<int32_t> committed;
    };
    // A drag that returns to its start still commits an operation, with a zero offset. In the
    // second case floats are 2 apart at this size: 30000001 would round to 30000000 while 30000002
    // is exact, so an offset taken from single precision placements would be 2 instead of 1.
    const Case cases[] = {
        {"dragged back", {10, 10, 10}, {{50, 0, 0}, {0, 0, 0}}, {0, 0, 0}},
        {"beyond single precision", {30000001, -20000001, 0}, {{1, -1, 3}}, {1, -1, 3}},
    };
    for (const Case& c : cases) {
        CorvanCore::Part* part = Square(c.start);
        translator.BeginDrag();
        for (const Offset& step : c.steps)
            translator.ApplyOffset(step);
        translator.EndDrag(0);
        EXPECT_EQ(CommittedOffset(), c.committed) << c.what;
        // The part stays in the scene, so it must be deselected or the next case would drag it
        // along.
        part->SetSelected(false);
    }
}

// Begin and end must also work with an empty selection: the step reports that nothing moved, and
// the release leaves no undo entry.
TEST_F(Translators, NothingSelectedMovesNothing)
{
    Square({0, 0, 0}, false);
    MMPoint3d<int32_t> reference;
    EXPECT_FALSE(translator.HasObjects());
    EXPECT_FALSE(translator.GetReferencePoint(reference));
    translator.BeginDrag();
    EXPECT_FALSE(translator.ApplyOffset({5, 0, 0}));
    translator.EndDrag(0);
    EXPECT_TRUE(operations.GetUndoList().empty());
}

// An imported slice stack as the handles see it: a box of 10 units about its placement.
class Stack : public CorvanCore::IDataItem,
              public CorvanCore::ISelectable,
              public CorvanCore::ITransformable,
              public CorvanCore::IBoundingBox,
              public CorvanCore::IInteractiveSliceStack {
public:
    // The default kind takes on the handles' states; the tests pass 5 for a stack that moves but
    // stays in the normal state.
    explicit Stack(int32_t kind = kShownKind) : m_kind(kind) {}
    std::wstring GetDescription() const override { return L"slices"; }
    const MMTransformMatrix& GetTransform() const override { return m_transform; }
    void SetTransform(const MMTransformMatrix& t) override { m_transform = t; }
    int32_t GetSliceStackKind() const override { return m_kind; }
    int32_t GetInteractiveState() const override { return m_state; }
    // Only stores the value, so a test sees the last state the handles set.
    void SetInteractiveState(int32_t state) override { m_state = state; }
    std::vector<double> At() const { return {m_transform.At(0, 3), m_transform.At(1, 3), m_transform.At(2, 3)}; }

protected:
    void _GetBoundingBox(CorvanCore::IntegerBox& box, bool, const MMTransformMatrix&) override
    {
        const auto x = int32_t(m_transform.At(0, 3)), y = int32_t(m_transform.At(1, 3)), z = int32_t(m_transform.At(2, 3));
        // Centred on the placement in x and y but rising from it in z, so a stack at the origin
        // has its centre at z = 5. The box comes from the stack's own transform; the arguments are
        // ignored.
        box = CorvanCore::IntegerBox(x - 5, x + 5, y - 5, y + 5, z, z + 10);
    }

private:
    int32_t m_kind;
    int32_t m_state = 0;
    MMTransformMatrix m_transform;
};

TEST_F(Translators, SlicesMoveWithThePartsOnlyWhenIncluded)
{
    auto* stack = new Stack();
    auto* other = new Stack(5); // moves along but shows no handle states
    CorvanCore::Database* db = application.GetDatabase();
    for (Stack* s : {stack, other}) {
        db->MoveItemToDataSet(db->GetActiveDataSet(), s, false);
        s->SetSelected(true);
    }
    Offset reference;
    EXPECT_TRUE(translator.HasObjects()) << "a selected stack alone is something to move";
    EXPECT_FALSE(translator.ApplyOffset({5, 0, 0})) << "but without include-slices nothing moves";
    EXPECT_EQ(stack->At(), (std::vector<double>{0, 0, 0}));

    InteractiveTranslatorSelectedPartsAndSlices withSlices(true);
    CorvanCore::Part* part = Square({100, 0, 0});
    ASSERT_TRUE(withSlices.GetReferencePoint(reference));
    // x runs from the stack's -5 to the part's 110, so the centre is 52.5, cut to 52; z runs from
    // 0 to 10. The second stack has the same box as the first and changes nothing.
    EXPECT_EQ(reference, Offset(52, 0, 5)) << "the union of the part's and the stack's boxes";
    withSlices.BeginDrag();
    withSlices.ApplyOffset({7, 8, 0});
    withSlices.ApplyOffset({20, 30, 0});
    EXPECT_EQ(stack->At(), (std::vector<double>{20, 30, 0}));
    withSlices.EndDrag(0);
    // The same two entries as for parts alone: the stacks add none of their own.
    EXPECT_EQ(Kinds(), (std::vector<int32_t>{164, 35}));
    // The commit must not add the offset to the previewed position, which would put the stack at
    // (40, 60, 0).
    EXPECT_EQ(stack->At(), (std::vector<double>{20, 30, 0}));
    EXPECT_EQ(At(part), (std::vector<double>{120, 30, 0}));
    EXPECT_EQ(other->At(), (std::vector<double>{20, 30, 0}));
}

TEST_F(Translators, FeaturesOnAMovedPartTakeEachStep)
{
    CorvanCore::Part* part = Square({0, 0, 0});
    CorvanCore::Part* still = Square({50, 0, 0}, false);
    CorvanCore::Database* db = application.GetDatabase();
    // The first three values are the plane's point, the last three its normal.
    auto* onPart = Measure::MakeFeature(Measure::FeatureKind::Plane, {1, 2, 3, 0, 0, 1});
    onPart->pickedItem = part;
    auto* elsewhere = Measure::MakeFeature(Measure::FeatureKind::Point, {50, 0, 0});
    elsewhere->pickedItem = still;
    auto* measurement = new Measure::RPMeasurement(Measure::MeasurementKind::DistancePointToPlane);
    // One measurement uses both features, which shows that a feature follows the part it was
    // picked on and not the other features of its measurement.
    measurement->features = {elsewhere, onPart};
    for (CorvanCore::IDataItem* item : std::vector<CorvanCore::IDataItem*>{onPart, elsewhere, measurement})
        db->MoveItemToDataSet(db->GetActiveDataSet(), item, false);
    translator.BeginDrag();
    translator.ApplyOffset({10, 0, 0});
    translator.ApplyOffset({25, -5, 0});
    // 1 + 25 = 26 and 2 - 5 = -3, so the offsets of the two steps are not summed, which would give
    // x = 36. There is no EndDrag: the feature is already up to date during the drag.
    EXPECT_EQ(Measure::FeatureValues(*onPart), (std::vector<double>{26, -3, 3, 0, 0, 1})) << "the point moves, the normal stays";
    EXPECT_EQ(Measure::FeatureValues(*elsewhere), (std::vector<double>{50, 0, 0}));
}

TEST_F(Translators, PlanarHandlesRefuseUpwardMovesAndShowTheStacksState)
{
    using State = CorvanCore::IInteractiveSliceStack;
    auto* stack = new Stack();
    auto* framed = new Stack(5); // in frame display: no states of the handles
    CorvanCore::Database* db = application.GetDatabase();
    for (Stack* s : {stack, framed}) {
        db->MoveItemToDataSet(db->GetActiveDataSet(), s, false);
        s->SetSelected(true);
    }
    CorvanCore::Part* part = Square({0, 0, 0});
    mousetest::SceneView view;
    const CorvanCore::ViewPoint& camera = view.set.GetViewPoint();
    // The handles own this translator, which includes slices; the fixture's own one takes no part
    // in this test.
    ManagerInteractiveTranslate handles(std::make_unique<InteractiveTranslatorSelectedPartsAndSlices>(true));
    handles.Show();
    ASSERT_TRUE(handles.IsPlanar());
    EXPECT_EQ(stack->GetInteractiveState(), State::ShownWithHandles);
    EXPECT_EQ(framed->GetInteractiveState(), State::Normal);
    double position[3];
    ASSERT_TRUE(handles.GetReferencePosition(position)) << "the centre of the part and the stack";
    // The common box runs from z = 0 to 10, so its centre is 5 units, and 10000 units make a
    // millimetre.
    EXPECT_EQ(std::vector<double>(position, position + 3), (std::vector<double>{0, 0, 5 / 10000.0})) << "millimetres";
    ASSERT_TRUE(handles.ComputeHandles(camera));

    // A user system tilted about X gives the Y arrow an upward share.
    ResourceTextTable texts;
    // The provider holds a pointer to this table, so the table is declared first and outlives it.
    texts.Set(1606, L"platform plane only");
    ScopedResourceTextProvider provider(&texts);
    // The log is shared, so it is emptied here for the later count of one message to hold.
    hvn::win::Prompter::ClearLog();
    // At 45 degrees a unit along the tilted Y axis rises by about 0.71 in z, which a planar drag
    // may not do.
    HandleSupport::SetCoordinateSystemSource([](MMTransformMatrix& stored) {
        stored.SetRotationAroundAxis(MMPoint3d<double>(0, 0, 0), MMPoint3d<double>(1, 0, 0), DegreesToRadians(45));
        return true;
    });
    // The handles must be computed again after the change of system, since the press below is
    // aimed with their screen points.
    ASSERT_TRUE(handles.ComputeHandles(camera));
    const POINT yMiddle{(handles.GetScreenPoints()[0].x + handles.GetScreenPoints()[2].x) / 2,
                        (handles.GetScreenPoints()[0].y + handles.GetScreenPoints()[2].y) / 2};
    handles.OnLButtonDown(camera, yMiddle);
    ASSERT_EQ(handles.GetDragged(), InteractiveTranslation::ArrowY);
    EXPECT_EQ(stack->GetInteractiveState(), State::Dragged);
    handles.OnMouseMove(camera, {yMiddle.x, yMiddle.y - 20}, MK_LBUTTON);
    EXPECT_EQ(handles.GetDragged(), 0) << "the drag ends";
    ASSERT_EQ(hvn::win::Prompter::Log().size(), 1u);
    EXPECT_EQ(hvn::win::Prompter::Log()[0].text, L"platform plane only");
    EXPECT_EQ(At(part), (std::vector<double>{0, 0, 0}));
    EXPECT_EQ(stack->At(), (std::vector<double>{0, 0, 0}));
    // The source is static and would outlast this test, so it is reset before the drag within the
    // plane.
    HandleSupport::SetCoordinateSystemSource({});

    // Within the plane both move, and the release commits and shows the stack as before.
    ASSERT_TRUE(handles.ComputeHandles(camera));
    handles.OnLButtonDown(camera, {180, 150});
    ASSERT_EQ(handles.GetDragged(), InteractiveTranslation::ArrowX);
    // Ten pixels to the right move the items by 10 units in this view.
    handles.OnMouseMove(camera, {190, 150}, MK_LBUTTON);
    handles.OnLButtonUp({190, 150});
    EXPECT_EQ(At(part), (std::vector<double>{10, 0, 0}));
    EXPECT_EQ(stack->At(), (std::vector<double>{10, 0, 0}));
    EXPECT_EQ(Kinds().back(), 35);
    EXPECT_EQ(stack->GetInteractiveState(), State::ShownWithHandles);
    handles.Hide();
    EXPECT_EQ(stack->GetInteractiveState(), State::Normal);
}

class MovedPoints : public MStlCallback {
public:
    explicit MovedPoints(MStlBase* mesh)
    {
        Attach(mesh);
        Subscribe(STL_EVENT_POINT_MOVED);
    }
    // The cast needs no check of the event number because the constructor subscribes to this one
    // event.
    void Notify(int, void* data) override
    {
        const auto* moved = static_cast<MStlEventPointMoved*>(data);
        old.push_back({moved->oldX, moved->oldY, moved->oldZ});
    }
    std::vector<Offset> old;
};

TEST(GraphVertexTranslator, EveryStepToldWithTheOldPositionTheIndexRenewedAtTheEnd)
{
    MStlBase mesh;
    const int32_t a[3] = {0, 0, 0}, b[3] = {10, 0, 0}, c[3] = {0, 10, 0};
    mesh.AddTriangle(a, b, c);
    MStlPoint* vertex = nullptr;
    for (MStlPointNode* n = mesh.GetPointContainer().GetHeadNode(); n; n = n->next) {
        // Clear the flag and set a rank other than 0 on every point, so that the values checked at
        // the end can only come from EndDrag.
        n->value.flags &= uint8_t(~STL_POINT_FAN_CHANGED);
        n->value.duplicateRank = 3;
        if (n->value.x == 10)
            vertex = &n->value;
    }
    ASSERT_NE(vertex, nullptr);
    MovedPoints moved(&mesh);
    InteractiveTranslatorSupportStlGraphVertex translator(vertex);
    translator.BeginDrag();
    translator.ApplyOffset({5, 0, 0});
    translator.ApplyOffset({5, 7, -2});
    // Offsets count from the grab: x goes from 10 to 15 in the first step and stays there in the
    // second, so the second notice carries 15 and not 10.
    EXPECT_EQ(moved.old, (std::vector<Offset>{{10, 0, 0}, {15, 0, 0}}));
    Offset at;
    ASSERT_TRUE(translator.GetReferencePoint(at));
    EXPECT_EQ(at, Offset(15, 7, -2));
    for (MStlPointNode* n = mesh.GetPointContainer().GetHeadNode(); n; n = n->next)
        EXPECT_FALSE(n->value.flags & STL_POINT_FAN_CHANGED) << "not during the drag";
    translator.EndDrag(0);
    for (MStlPointNode* n = mesh.GetPointContainer().GetHeadNode(); n; n = n->next) {
        // All three points are flagged though one moved, as they are corners of the same triangle.
        EXPECT_TRUE(n->value.flags & STL_POINT_FAN_CHANGED);
        EXPECT_EQ(n->value.duplicateRank, 0);
    }
}

} // namespace
