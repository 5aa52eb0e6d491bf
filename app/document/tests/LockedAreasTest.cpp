// Locked areas: their meshes and boxes, drawing, and the parts found in them.
#include <set>

#include "DocumentFixture.h"
#include "common/MInternalUnits.h"
#include "document/commands/LockedAreas.h"
#include "model/operations/manager/MemoryStates.h"
#include "model/scene/parts/StlMarking.h"

using namespace doctest_support;

namespace {

// Stands in for the real drawing: it collects the meshes in call order but keeps the shininess and
// flags of the last call only.
struct RecordingRenderer : LockedAreas::IAreaRenderer {
    void DrawArea(MStlBase& mesh, const float material[17], uint32_t flags) override
    {
        drawn.push_back(&mesh);
        shininess = material[12];
        lastFlags = flags;
    }
    std::vector<MStlBase*> drawn;
    float shininess = 0;
    uint32_t lastFlags = 0;
};

class LockedAreasTest : public DocumentTest {
protected:
    // A cube of `mm` millimetres at x millimetres.
    CorvanCore::Part* AddCube(double mm, double x)
    {
        // The casts cut off fractions of an internal unit, so sizes and positions should come out
        // whole.
        const double unit = StdBase::MInternalUnits::Get();
        auto* part = new CorvanCore::Part(CubeMesh(int32_t(mm * unit), int32_t(x * unit)));
        Db()->MoveItemToDataSet(Db()->GetActiveDataSet(), part, false);
        return part;
    }
    void AddBox(const std::wstring& name, double centreX, double width)
    {
        // The rectangle is given as centre x, centre y, width, depth, lowest z and highest z. A
        // centre of 10 and a width of 4 thus cover x from 8 to 12, y from 3 to 7 and z from 0 to
        // 10.
        definitions.areas[name] = {LockedAreas::RectangleKind(),
                                   LockedAreas::Rectangle{centreX, 5, width, width, 0, 10}};
    }

    // The manager is handed a pointer to this, so it has to outlive the manager, and a test can
    // change it after the manager is made.
    LockedAreas::AreaDefinitions definitions;
};

} // namespace

TEST(LockedAreaBoxes, RoundHalfAwayFromZero)
{
    // The halves are the rows that matter: 2.5 goes to 3, where rounding to even would give 2, and
    // -0.5 goes to -1, where adding a half and cutting off would give 0.
    const std::pair<double, int32_t> cases[] = {{99.5, 100}, {-99.5, -100}, {99.4, 99},
                                                {-0.5, -1},  {0.49, 0},     {2.5, 3}};
    for (const auto& [value, rounded] : cases)
        EXPECT_EQ(LockedAreas::RoundHalfAwayFromZero(value), rounded) << value;
}

TEST_F(LockedAreasTest, DisabledAreasDrawNothingAndReportNothing)
{
    CorvanCore::Part* a = AddCube(10, 0);
    AddBox(L"front", 5, 4);
    definitions.enabled = false; // areas are enabled unless a machine file says otherwise
    LockedAreas::Manager manager(&definitions);
    RecordingRenderer renderer;
    std::vector<CorvanCore::Part*> found;
    EXPECT_FALSE(manager.Draw(renderer));
    // With areas switched off the search still reports success and merely finds nothing, while
    // Draw returns false.
    EXPECT_TRUE(manager.FindPartsInLockedAreas({a}, found));
    EXPECT_TRUE(renderer.drawn.empty());
    EXPECT_TRUE(found.empty());
    EXPECT_EQ(a->GetMarking()->CountMarkedTriangles(), 0u);

    // The same manager is used again, so the switch has to be read on each call and not only at
    // construction.
    definitions.enabled = true;
    EXPECT_TRUE(manager.Draw(renderer));
    ASSERT_EQ(renderer.drawn.size(), 1u);
    EXPECT_EQ(renderer.lastFlags, 8u);
    EXPECT_EQ(renderer.shininess, 20.0f);
}

TEST_F(LockedAreasTest, PartsInAreasAreListedOnce)
{
    CorvanCore::Part* a = AddCube(10, 0);
    CorvanCore::Part* far = AddCube(10, 100);
    // The cube spans x from 0 to 10. Area one covers 8 to 12 and area two covers -2 to 2, so the
    // part is met twice but may be added only once.
    AddBox(L"one", 10, 4); // both areas cut the cube's side at x = 10
    AddBox(L"two", 0, 4);
    definitions.enabled = true;
    LockedAreas::Manager manager(&definitions);
    std::vector<CorvanCore::Part*> found = {far}; // appended to, never cleared
    EXPECT_TRUE(manager.FindPartsInLockedAreas({a, far}, found));
    EXPECT_EQ(found, (std::vector<CorvanCore::Part*>{far, a}));
    EXPECT_GT(a->GetMarking()->CountMarkedTriangles(), 0u);
    EXPECT_EQ(far->GetMarking()->CountMarkedTriangles(), 0u);

    // The box of a unit, in internal units.
    const int32_t* box = manager.GetUnits().at(L"one")->GetBox();
    const int32_t unit = int32_t(StdBase::MInternalUnits::Get());
    EXPECT_EQ(std::vector<int32_t>(box, box + 6),
              (std::vector<int32_t>{8 * unit, 12 * unit, 3 * unit, 7 * unit, 0, 10 * unit}));
}

TEST_F(LockedAreasTest, OneCompactMeshSendsEveryPartThroughTheWholeMeshCheck)
{
    CorvanCore::Part* a = AddCube(10, 0);
    CorvanCore::Part* b = AddCube(10, 50);
    CorvanCore::Part* far = AddCube(10, 100);
    AddBox(L"one", 5, 4);
    AddBox(L"two", 55, 4);
    definitions.enabled = true;
    // Only b is made compact, yet a loses its triangle marks too: one such mesh in the list
    // changes the way the whole list is checked.
    ASSERT_TRUE(CorvanCore::SwitchPartsMemoryState({b}, 1));
    LockedAreas::Manager manager(&definitions);
    std::vector<CorvanCore::Part*> found;
    EXPECT_TRUE(manager.FindPartsInLockedAreas({a, b, far}, found));
    // Compared as sets, so the order in which the parts are found is left open here.
    EXPECT_EQ(std::set<CorvanCore::Part*>(found.begin(), found.end()), (std::set<CorvanCore::Part*>{a, b}));
    // No triangle is marked on that road, and the compact mesh stays compact.
    EXPECT_EQ(a->GetMarking()->CountMarkedTriangles(), 0u);
    EXPECT_EQ(int32_t(b->GetStl()->GetStorageState()), 1);
}

TEST_F(LockedAreasTest, CylinderKindsAndRebuilds)
{
    definitions.areas[L"round"] = {LockedAreas::CylindricalKind(), LockedAreas::Cylindrical{0, 0, 50, 0, 10}};
    // An unknown kind still gets a unit, but one without a mesh, so users of GetMesh have to
    // expect null.
    definitions.areas[L"odd"] = {L"com.example.area", LockedAreas::Rectangle{}};
    LockedAreas::Manager manager(&definitions);
    const auto& units = manager.GetUnits();
    ASSERT_EQ(units.size(), 2u);
    EXPECT_EQ(units.at(L"odd")->GetMesh(), nullptr);
    MStlBase* cylinder = units.at(L"round")->GetMesh();
    ASSERT_NE(cylinder, nullptr);
    // Points on the top circle: one per segment around.
    size_t top = 0;
    const int32_t zMax = units.at(L"round")->GetBox()[5];
    // Points on the axis are skipped, so a centre point of the top cap is not counted as part of
    // the circle.
    for (MStlPoint* p = cylinder->GetPointContainer().GetHead(); p; p = p->Next())
        top += p->z == zMax && (p->x != 0 || p->y != 0);
    EXPECT_GE(top, 99u);
    EXPECT_LE(top, 100u);

    // Notification 30 rebuilds the drawable form.
    const uint32_t builds = units.at(L"round")->GetRenderingBuilds();
    // The notification is posted for the document, not sent to the manager directly, so this also
    // checks that the manager listens.
    PostDocumentNotification(30, document.get(), nullptr);
    EXPECT_EQ(units.at(L"round")->GetRenderingBuilds(), builds + 1);
    EXPECT_EQ(manager.GetKindName(L"com.example.area"), L"");
}
