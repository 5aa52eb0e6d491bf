// Collision and clearance marking, colours, overlaps, materials, identical triangles, auto
// colour and centring on base plates.
#include <algorithm>
#include <array>
#include <cmath>
#include <set>

#include "PartOperationsTestSupport.h"
#include "common/strings/LoadResourceText.h"
#include "kernel/mesh/storage/MStlHybrid.h"
#include "kernel/mesh/features/MStlTriangleColors.h"
#include "model/operations/parts/ColorOperations.h"
#include "model/operations/parts/OperationCenterParts.h"
#include "model/operations/parts/OperationCollisionDetection.h"
#include "model/operations/parts/PartCleanupOperations.h"
#include "model/scene/items/Material.h"
#include "model/scene/parts/StlMarking.h"

using namespace CorvanCore;
using partops::Box;

namespace {

using Scene = partops::Scene;

MStlBase* Cube(int32_t s, int32_t x = 0, int32_t y = 0, int32_t z = 0)
{
    return scenetest::Cube(s, x, y, z);
}

// For parts that share a mesh the marks are shared too: after one Mark on the mesh in the overlap
// test, both copies count 1.
uint32_t Marked(Part* p)
{
    return p->GetMarking()->CountMarkedTriangles();
}

// Turns each callback into one string, in the order received, so that a test can compare the whole
// list at once. A number arrives as bare digits, an error text with "invalid " in front.
struct Reports : DetectionUserInterface {
    void ErrNoInputParts() override { heard.push_back(L"no parts"); }
    void ErrInvalidParameters(const std::wstring& text) override { heard.push_back(L"invalid " + text); }
    void CollidedPartsNumber(int32_t n) override { heard.push_back(std::to_wstring(n)); }
    std::vector<std::wstring> heard;
};

// A validator that refuses everything.
struct Refuse : IContractValidator {
    bool Validate(const std::vector<IDataItem*>&) override { return false; }
    std::wstring GetValidatorId() const override { return L"refuse"; }
    bool IsActiveByDefault() const override { return true; }
};

} // namespace

// The plain case comes first: two cubes that cross and one far away. Then come runs over a table
// of gaps and clearances, and last an undo with the scope set to all parts. The later steps reuse
// the same three parts, so each run is undone before the next.
TEST_F(Scene, CollisionMarksBothSidesShowsThemAndUndoes)
{
    Part* a = Add(Cube(10000), L"a");
    Part* b = Add(Cube(10000), L"b");
    Part* far = Add(Cube(10000), L"far");
    // Half an edge along each axis: b spans 5000 to 15000 where a spans 0 to 10000, so their
    // surfaces really cross instead of merely touching.
    b->Translate(5000, 5000, 5000);
    far->Translate(100000, 0, 0);
    // Hidden beforehand so that the run has something to change: a takes part in the collision and
    // must come back into view, far does not and must stay hidden.
    a->SetVisible(false);
    far->SetVisible(false);
    auto reports = std::make_shared<Reports>();
    auto* op = new OperationCollisionDetection(53, reports);
    // The parts go in through the parameters and the list given to Run stays empty, unlike in the
    // tests of the colour and material tools.
    op->GetParameters().parts = {a, b, far};
    ASSERT_TRUE(Run(op, {}));
    EXPECT_GT(Marked(a), 0u);
    EXPECT_GT(Marked(b), 0u);
    EXPECT_EQ(Marked(far), 0u);
    EXPECT_TRUE(a->IsVisible());
    EXPECT_FALSE(far->IsVisible());
    ASSERT_TRUE(manager.Undo());
    EXPECT_EQ(Marked(a), 0u);
    EXPECT_EQ(Marked(b), 0u);
    EXPECT_FALSE(a->IsVisible());

    // Below 1.0 the intersection pass runs, from 1.0 on the clearance pass: cubes 0.7 units
    // apart touch only the second; parts further apart than their boxes' rounding are still
    // found within a clearance that reaches across the gap.
    const struct {
        double gap;
        double clearance;
        bool marked;
    } cases[] = {{0.7, 0.0, false}, {0.7, 0.5, false}, {0.7, 1.0, true}, {3000, 2000, false}, {3000, 5000, true}};
    for (const auto& c : cases) {
        MMTransformMatrix apart;
        apart.SetTranslation(MMPoint3d<double>(10000 + c.gap, 0, 0));
        // This replaces b's placement instead of adding to it, so the gap is measured from a's
        // face at 10000 in each case, whatever the previous case did.
        b->SetTransformation(apart);
        auto* run = new OperationCollisionDetection(53, reports);
        run->GetParameters().parts = {a, b};
        run->GetParameters().clearance = c.clearance;
        ASSERT_TRUE(Run(run, {})) << c.gap << " " << c.clearance;
        EXPECT_EQ(Marked(a) > 0 && Marked(b) > 0, c.marked) << c.gap << " " << c.clearance;
        // Clears the marks before the next case. Without it the marks of {0.7, 1.0} would still be
        // there for {3000, 2000}, which expects none.
        ASSERT_TRUE(manager.Undo());
    }
    // The list is empty although some of these runs found collisions, so a successful run does not
    // announce a number of collided parts here either.
    EXPECT_TRUE(reports->heard.empty());

    // With the whole data set as scope, undo restores the marks of a part not tested too.
    far->GetMarking()->Mark(scenetest::Triangles(*far->GetStl())[0]);
    auto* all = new OperationCollisionDetection(53, reports);
    all->GetParameters().parts = {a, b};
    all->scopeAllParts = true;
    ASSERT_TRUE(Run(all, {}));
    // Takes away the mark after the run, so the 1 counted after the undo can only come from what
    // the operation saved beforehand.
    far->GetMarking()->UnmarkAll();
    ASSERT_TRUE(manager.Undo());
    EXPECT_EQ(Marked(far), 1u);
}

// Only parts whose boxes meet are tested: a row whose x ranges all overlap but whose y
// ranges part, given out of order, marks just the pair that crosses by less than a unit.
TEST_F(Scene, CollisionTestsOnlyPartsWhoseBoxesMeet)
{
    Part* a = Add(Cube(10000), L"a");
    Part* b = Add(Cube(10000), L"b");
    Part* above = Add(Cube(10000), L"above");
    Part* below = Add(Cube(10000), L"below");
    MMTransformMatrix justInside;
    // b starts 0.4 units before a's face at 10000. A box test that rounded this sliver away would
    // skip the pair, and neither part would be marked.
    justInside.SetTranslation(MMPoint3d<double>(9999.6, 3000, 3000));
    b->SetTransformation(justInside);
    above->Translate(2000, 20000, 0);
    // This cube ends at y = -1, one unit short of a's face at 0, while its x range of -2000 to
    // 8000 overlaps a's. Only y tells the two apart. The cube above starts at y = 20000, clear of
    // b, which ends at 13000.
    below->Translate(-2000, -10001, 0);
    auto reports = std::make_shared<Reports>();
    auto* op = new OperationCollisionDetection(53, reports);
    // Neither sorted by x nor by y, so the result must not depend on the order in which the parts
    // are passed.
    op->GetParameters().parts = {above, b, below, a};
    ASSERT_TRUE(Run(op, {}));
    EXPECT_GT(Marked(a), 0u);
    EXPECT_GT(Marked(b), 0u);
    EXPECT_EQ(Marked(above), 0u);
    EXPECT_EQ(Marked(below), 0u);
}

// Goes through the ways a detection can be turned down: too few parts, a negative clearance, a
// declined question about storage and a refusing validator. Where the undo list is looked at, a
// refused run must have left it as it was.
TEST_F(Scene, DetectionRefusalsRecordNothing)
{
    Part* a = Add(Cube(10000), L"a");
    Part* b = Add(Cube(10000), L"b");
    auto reports = std::make_shared<Reports>();

    auto* lone = new OperationCollisionDetection(53, reports);
    // A collision needs a partner, so one part is refused with the same report as no parts.
    lone->GetParameters().parts = {a};
    EXPECT_FALSE(Run(lone, {}));
    EXPECT_EQ(reports->heard, std::vector<std::wstring>{L"no parts"});

    Lines();
    // The log holds more than this run's messages, so its length is noted and the loop below looks
    // from there on. It searches instead of comparing the last entry, as other messages may follow
    // the one wanted.
    const size_t errors = log.Events().size();
    auto* negative = new OperationCollisionDetection(53, reports);
    negative->GetParameters().parts = {a, b};
    negative->GetParameters().clearance = -1;
    EXPECT_FALSE(Run(negative, {}));
    bool logged = false;
    for (size_t i = errors; i < log.Events().size(); ++i)
        logged = logged || log.Events()[i].message == "Clearance is -1, but must be >= 0";
    EXPECT_TRUE(logged);
    EXPECT_TRUE(manager.GetUndoList().empty());

    // The clearance tool takes a single part, and checks the contract before the clearance.
    auto* single = new OperationClearanceDetection(163, reports);
    single->GetParameters().parts = {a};
    single->GetParameters().clearance = 10;
    EXPECT_TRUE(Run(single, {}));

    // Declining to bring a stored mesh back into memory ends the clearance tool.
    b->GetStl()->GetHybrid().SetStorageState(MStlStorageState::OnDisk);
    reports->heard.clear();
    // A run has succeeded by now, so the undo list can no longer be expected to be empty; its
    // length is compared instead.
    const size_t entries = manager.GetUndoList().size();
    {
        // The scripted No answers the question about the stored mesh. The braces end the script
        // before the later steps.
        optest::ScriptedAnswers no({IDNO});
        auto* stored = new OperationClearanceDetection(163, reports);
        stored->GetParameters().parts = {a, b};
        stored->GetParameters().clearance = 10;
        EXPECT_FALSE(Run(stored, {}));
    }
    EXPECT_EQ(reports->heard, std::vector<std::wstring>{L"invalid cancelled memory state switch"});
    EXPECT_EQ(manager.GetUndoList().size(), entries);
    // Back in memory, so that the next refusal comes from the validator and not from the question
    // about the stored mesh.
    b->GetStl()->GetHybrid().SetStorageState(MStlStorageState::Standard);

    manager.GetContractValidators().Register(std::make_shared<Refuse>(), ContractUnkinded);
    const size_t before = log.Events().size();
    auto* refused = new OperationClearanceDetection(163, reports);
    refused->GetParameters().parts = {a, b};
    // Both the contract and this clearance are unacceptable. That no message about the clearance
    // appears shows that the contract is checked first and ends the run.
    refused->GetParameters().clearance = -1;
    EXPECT_FALSE(Run(refused, {}));
    for (size_t i = before; i < log.Events().size(); ++i)
        EXPECT_EQ(log.Events()[i].message.find("Clearance is"), std::string::npos);
}

TEST(ColourAdjustment, LightnessRules)
{
    struct Case {
        const char* what;
        double l;
        int32_t brightness, contrast;
        double gamma, expected;
    };
    // Brightness adds a 200th of its value and the result stays within 0 to 1: 0.5 + 20 / 200 =
    // 0.6. Contrast turns a line about 0.5, flat at -45 and with slope tan(89°), about 57.3, at
    // 45. Its input lies as close to the middle as 0.505 because the result, about 0.79, must stay
    // below 1; 0.51 would already pass it. Gamma is held to 0.2 to 5 and used as the exponent 1 /
    // gamma.
    const Case cases[] = {
        {"brightness 200 is white", 0.3, 200, 0, 1.0, 1.0},
        {"brightness -200 is black", 0.7, -200, 0, 1.0, 0.0},
        {"brightness 20", 0.5, 20, 0, 1.0, 0.6},
        {"contrast -45 is grey", 0.9, 0, -45, 1.0, 0.5},
        {"contrast -60 is grey", 0.1, 0, -60, 1.0, 0.5},
        {"contrast 45 uses 89 degrees", 0.505, 0, 45, 1.0, 0.5 + 0.005 * std::tan(89.0 * M_PI / 180.0)},
        {"contrast 80 as 45", 0.505, 0, 80, 1.0, 0.5 + 0.005 * std::tan(89.0 * M_PI / 180.0)},
        {"gamma 10 as 5", 0.5, 0, 0, 10.0, std::pow(0.5, 0.2)},
        {"gamma 0.1 as 0.2", 0.5, 0, 0, 0.1, std::pow(0.5, 5.0)},
    };
    for (const Case& c : cases) {
        double l = c.l;
        // Zero brightness, zero contrast and gamma 1.0 are the neutral values, so each row of the
        // table reaches one function and its expected value needs no mixing of rules.
        if (c.brightness)
            l = AdjustLightnessBrightness(l, c.brightness);
        if (c.contrast)
            l = AdjustLightnessContrast(l, c.contrast);
        if (c.gamma != 1.0)
            l = AdjustLightnessGamma(l, c.gamma);
        EXPECT_NEAR(l, c.expected, 1e-9) << c.what;
    }
    // The top byte is dropped even when the lightness is left alone. In the next line full
    // lightness turns red into white, since at that end the hue no longer matters.
    EXPECT_EQ(AdjustColorLightness(0x80FFFFFFu, [](double l) { return l; }), 0x00FFFFFFu);
    EXPECT_EQ(AdjustColorLightness(0x000000FFu, [](double) { return 1.0; }), 0x00FFFFFFu);
}

TEST_F(Scene, ColourAdjustmentOfMasksMaterialsAndSharedMeshes)
{
    Part* coloured = Add(Cube(10000), L"coloured");
    // The virtual copy uses the same mesh as its source, so passing both to the operation shows
    // whether a mesh is handled once or once per part.
    Part* copy = coloured->CreateVirtualCopy();
    db.MoveItemToDataSet(db.GetMainDataSet(), copy, false);
    copy->SetSelected(true);
    Part* plain = Add(Cube(10000), L"plain");
    MStlBase* mesh = coloured->GetStl();
    const std::vector<MStlTriangle*> triangles = scenetest::Triangles(*mesh);
    SetTriangleColor(*mesh, triangles[0], 0x00000080u); // dark red, the others without colour
    GetOrCreatePartMaterial(*plain)->SetColorRgb(0.5f, 0.5f, 0.5f);

    auto* op = new OperationColorAdjustment();
    // Lowers the lightness by 40 / 200 = 0.2. White goes from 1.0 to 0.8, and 0.8 * 255 = 204 =
    // 0xCC; the grey material goes from 0.5 to 0.3. A second pass over the shared mesh would bring
    // white to 0.6, which is 0x99, and fail the check.
    op->GetParameters().brightness = -40;
    ASSERT_TRUE(Run(op, {coloured, copy, plain}));
    // Applied once to the shared mesh: L of dark red 0.25 - 0.2.
    EXPECT_EQ(GetTriangleColor(*mesh, triangles[0]), AdjustColorLightness(0x80, [](double l) { return l - 0.2; }));
    // White without a colour of its own becomes a grey of its own.
    EXPECT_EQ(GetTriangleColor(*mesh, triangles[1]), 0x00CCCCCCu);
    EXPECT_NEAR(GetOrCreatePartMaterial(*plain)->GetColor().red, 0.3f, 1e-6);
    ASSERT_TRUE(manager.Undo());
    // Undo reads the mesh back: its triangles are new.
    EXPECT_EQ(GetTriangleColor(*mesh, scenetest::Triangles(*mesh)[1]), STL_NO_COLOR);
    EXPECT_NEAR(GetOrCreatePartMaterial(*plain)->GetColor().red, 0.5f, 1e-6);
}

// Painting consumes the marks: the marked triangles take the colour and lose their mark, and undo
// brings back both states together. The second half covers removal of colours and parts without
// marks.
TEST_F(Scene, ColourOfMarkedTriangles)
{
    Part* part = Add(Cube(10000), L"p");
    MStlBase* mesh = part->GetStl();
    const std::vector<MStlTriangle*> triangles = scenetest::Triangles(*mesh);
    part->GetMarking()->Mark(triangles[2]);
    part->GetMarking()->Mark(triangles[5]);
    // Reading the lines also empties them, so the comparison below sees just what the colouring
    // wrote.
    Lines();
    OperationColorMarkedTrianglesParameters paint;
    ASSERT_TRUE(ExecuteColorMarkedTriangles(paint, {part}, 305));
    EXPECT_EQ(Lines(), std::vector<std::string>{"Assign Color: 0xFFFFFFFF (COLORREF) to marked triangles"});
    // The default colour is logged as 0xFFFFFFFF but stored with its top byte cleared. The stored
    // white is a real colour, distinct from the STL_NO_COLOR of the unmarked triangle 3.
    EXPECT_EQ(GetTriangleColor(*mesh, triangles[2]), 0x00FFFFFFu);
    EXPECT_EQ(GetTriangleColor(*mesh, triangles[5]), 0x00FFFFFFu);
    EXPECT_EQ(GetTriangleColor(*mesh, triangles[3]), STL_NO_COLOR);
    EXPECT_EQ(Marked(part), 0u);
    EXPECT_EQ(heard.Take().back(), "doc:29:0");
    ASSERT_TRUE(manager.Undo());
    // The triangles are fetched again by index, because undo has rebuilt them and the pointers
    // taken at the start no longer belong to the mesh.
    EXPECT_EQ(GetTriangleColor(*mesh, scenetest::Triangles(*mesh)[2]), STL_NO_COLOR);
    EXPECT_EQ(Marked(part), 2u);

    // Taking colours away from a mesh without a mask makes none, and still unmarks.
    Part* bare = Add(Cube(10000), L"bare");
    bare->GetMarking()->Mark(scenetest::Triangles(*bare->GetStl())[0]);
    OperationColorMarkedTrianglesParameters remove;
    remove.remove_color = true;
    ExecuteColorMarkedTriangles(remove, {bare}, 305);
    EXPECT_EQ(bare->GetStl()->GetTriangleColors().GetMask(), nullptr);
    EXPECT_EQ(Marked(bare), 0u);

    // Only parts with marks, unless told otherwise; none left is a failure, reported as one
    // and told to nobody as a colour change.
    const size_t entries = manager.GetUndoList().size();
    // Drops the events of the earlier runs, so that a count of 0 below speaks for the failed call
    // alone.
    heard.Take();
    EXPECT_FALSE(ExecuteColorMarkedTriangles(paint, {bare}, 305));
    EXPECT_EQ(manager.GetUndoList().size(), entries);
    const std::vector<std::string> told = heard.Take();
    EXPECT_EQ(std::count(told.begin(), told.end(), "doc:29:0"), 0);
    // The same part without marks is now accepted, and the run gets its own undo entry although
    // there was no marked triangle to paint.
    paint.only_marked_parts = false;
    EXPECT_TRUE(ExecuteColorMarkedTriangles(paint, {bare}, 305));
    EXPECT_EQ(manager.GetUndoList().size(), entries + 1);
}

// Clears a coloured mesh reached through two parts together with a mesh that never had colours,
// then checks that undo returns the two different colours to their own triangles.
TEST_F(Scene, ClearingTriangleColoursOfSharedAndBareMeshes)
{
    Part* a = Add(Cube(10000), L"a");
    Part* copy = a->CreateVirtualCopy();
    db.MoveItemToDataSet(db.GetMainDataSet(), copy, false);
    MStlBase* mesh = a->GetStl();
    const std::vector<MStlTriangle*> triangles = scenetest::Triangles(*mesh);
    SetTriangleColor(*mesh, triangles[1], 0x00102030u);
    SetTriangleColor(*mesh, triangles[4], 0x00405060u);
    Part* bare = Add(Cube(10000), L"bare");
    // Empties the recorded events, so the notice checked after the call is not left over from
    // building the scene.
    heard.Take();

    ASSERT_TRUE(ExecuteClearTriangleColors({a, copy, bare}));
    for (MStlTriangle* t : scenetest::Triangles(*mesh))
        EXPECT_EQ(GetTriangleColor(*mesh, t), STL_NO_COLOR);
    EXPECT_FALSE(HasTriangleColors(*mesh));
    // A mesh that had no colours is left without a colour mask.
    EXPECT_EQ(bare->GetStl()->GetTriangleColors().GetMask(), nullptr);
    EXPECT_EQ(heard.Take().back(), "doc:29:0");
    EXPECT_EQ(manager.GetUndoList().back()->GetOperation()->GetKind(), 304);

    ASSERT_TRUE(manager.Undo());
    // Mesh and triangles are both looked up anew after the undo; the vector taken above still
    // points to the old triangles.
    MStlBase* restored = a->GetStl();
    EXPECT_EQ(GetTriangleColor(*restored, scenetest::Triangles(*restored)[1]), 0x00102030u);
    EXPECT_EQ(GetTriangleColor(*restored, scenetest::Triangles(*restored)[4]), 0x00405060u);

    const size_t steps = manager.GetUndoList().size();
    // An empty list is a failure and not a run without effect, so no undo step appears for it.
    EXPECT_FALSE(ExecuteClearTriangleColors({}));
    EXPECT_EQ(manager.GetUndoList().size(), steps);
}

TEST_F(Scene, OverlapsAnalysedOncePerMeshAndColoured)
{
    Part* a = Add(Cube(10000), L"a");
    Part* b = a->CreateVirtualCopy();
    db.MoveItemToDataSet(db.GetMainDataSet(), b, false);
    // ExecuteDetectOverlaps is given no list of parts, so the copy is put into the selection by
    // hand.
    b->SetSelected(true);
    Part* other = Add(Cube(10000), L"other");
    // A mark from before the run on a part where the analysis will find nothing. It shows that old
    // marks are cleared there as well, and that undo returns them.
    other->GetMarking()->Mark(scenetest::Triangles(*other->GetStl())[7]);
    std::vector<MStlBase*> analysed;
    // Stands in for the analysis: it notes each mesh it is given and marks one triangle, but just
    // on the mesh shared by a and b.
    GetPartOperationServices().detectDoubleSurfaces = [&](MStlBase* mesh) {
        analysed.push_back(mesh);
        if (mesh == a->GetStl())
            mesh->GetMarking().Mark(scenetest::Triangles(*mesh)[3]);
    };
    DetectOverlapsParameters p;
    p.color_result = true;
    p.color = 0x0000FF00u;
    p.keep_marking = false;
    ASSERT_TRUE(ExecuteDetectOverlaps(p));
    // Three parts but two meshes: a and b count as one.
    EXPECT_EQ(analysed.size(), 2u);
    MStlTriangle* found = scenetest::Triangles(*a->GetStl())[3];
    EXPECT_EQ(GetTriangleColor(*a->GetStl(), found), 0x0000FF00u);
    EXPECT_EQ(Marked(a), 0u);
    EXPECT_EQ(Marked(b), 0u);
    // All marks go first: the other part found nothing.
    EXPECT_EQ(Marked(other), 0u);
    ASSERT_TRUE(manager.Undo());
    EXPECT_EQ(Marked(other), 1u);
    EXPECT_EQ(GetTriangleColor(*a->GetStl(), scenetest::Triangles(*a->GetStl())[3]), STL_NO_COLOR);

    // Without colouring the marks are the only result, so they remain although keep_marking is
    // still false. The one mark on the shared mesh is counted for both a and b.
    p.color_result = false;
    ASSERT_TRUE(ExecuteDetectOverlaps(p));
    EXPECT_EQ(Marked(a), 1u);
    EXPECT_EQ(Marked(b), 1u);
}

TEST_F(Scene, MaterialLogAndEmptyMap)
{
    Part* part = Add(Cube(10000), L"m");
    // With an empty material map there is nothing to assign; the run fails and leaves no undo
    // entry.
    EXPECT_FALSE(Run(new OperationPartMaterial(), {}));
    EXPECT_TRUE(manager.GetUndoList().empty());
    auto* op = new OperationPartMaterial();
    MMaterial colours;
    // The log writes this as FF007FFF, in the order alpha, blue, green, red. Green 0.5 * 255 =
    // 127.5 is cut down to 127 = 7F, not rounded up to 80.
    colours.SetDiffuse(1.0f, 0.5f, 0.0f, 1.0f);
    op->GetParameters().materials[part] = colours;
    Lines();
    ASSERT_TRUE(Run(op, {}));
    const std::vector<std::string> lines = Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("diffuse - FF007FFF"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("to the \"m\" part"), std::string::npos) << lines[0];
    EXPECT_NEAR(GetOrCreatePartMaterial(*part)->GetColor().green, 0.5f, 1e-6);
    ASSERT_TRUE(manager.Undo());
    EXPECT_NE(GetOrCreatePartMaterial(*part)->GetColor().green, 0.5f);
}

// Runs each pair of modes on a fresh mesh of five triangles and compares how many are left. With
// same mode 1 one of the three copies stays, giving 1 + twin + other = 3; with mode 2 none stays,
// giving 2. Opposite mode 2 takes the copies and the twin, so just the other triangle is left. The
// value 0x102 gives the same 2 as mode 2, so its higher bits make no difference here.
TEST_F(Scene, IdenticalTrianglesByMode)
{
    const int32_t p[3] = {0, 0, 0}, q[3] = {10, 0, 0}, r[3] = {0, 10, 0}, s[3] = {0, 0, 10};
    struct Case {
        int32_t same, opposite;
        uint32_t left;
    };
    // Three copies of one triangle, its reversed twin and one other triangle. Opposite mode 2
    // removes every copy that has the twin, not only the first.
    const Case cases[] = {{0, 0, 5}, {1, 0, 3}, {2, 0, 2}, {0, 1, 4}, {0, 2, 1}, {1, 1, 2}, {0x102, 0, 2}};
    for (const Case& c : cases) {
        auto* mesh = new MStlBase();
        for (int k = 0; k < 3; ++k)
            mesh->AddTriangle(p, q, r);
        // The same corners in reverse order, so the triangle faces the other way and counts as
        // opposite, not as identical.
        mesh->AddTriangle(p, r, q);
        mesh->AddTriangle(p, q, s);
        // Makes sure that adding a triangle does not already merge equal ones, as the expected
        // counts all start from five.
        ASSERT_EQ(mesh->CountTriangles(), 5u);
        Part* part = Add(mesh, L"t");
        auto* op = new OperationRemoveIdenticalTriangles();
        op->GetParameters() = {c.same, c.opposite};
        ASSERT_TRUE(Run(op, {part}));
        EXPECT_EQ(mesh->CountTriangles(), c.left) << c.same << " " << c.opposite;
        ASSERT_TRUE(manager.Undo());
        EXPECT_EQ(part->GetStl()->CountTriangles(), 5u);
        // The part stays in the scene, so it is taken out of the selection before the next case
        // adds its own.
        part->SetSelected(false);
    }
}

TEST_F(Scene, AutoColourOncePerMesh)
{
    Part* a = Add(Cube(10000), L"a");
    Part* b = a->CreateVirtualCopy();
    db.MoveItemToDataSet(db.GetMainDataSet(), b, false);
    auto* op = new OperationAutoColorPart();
    ASSERT_TRUE(Run(op, {a, b}));
    // The set drops repeats, so exactly 1 to 6 means that the cube's triangles share six numbers,
    // and that none was left uncoloured, which would add another value.
    std::set<uint32_t> numbers;
    for (MStlTriangle* t : scenetest::Triangles(*a->GetStl()))
        numbers.insert(GetTriangleColor(*a->GetStl(), t));
    EXPECT_EQ(numbers, (std::set<uint32_t>{1, 2, 3, 4, 5, 6}));
    ASSERT_TRUE(manager.Undo());
    EXPECT_FALSE(HasTriangleColors(*a->GetStl()));
}

TEST(Centring, HalvesTruncateTowardZero)
{
    int32_t offset[3];
    // Boxes list the minimum and maximum of x, then y, then z. In x the exact offset is -1.5 and
    // becomes -1; in y it is -1.5 - 5 = -6.5 and becomes -6. Rounding down would give -2 and -7.
    // In z the part's bottom at 100 goes to 500 above the plate's top at -10.
    Holdrex::ComputeCentringOffset(IntegerBox(0, 0, 4, 6, 100, 200), IntegerBox(-3, 0, -3, 0, -50, -10), 500, offset);
    EXPECT_EQ(offset[0], -1);
    EXPECT_EQ(offset[1], -6);
    EXPECT_EQ(offset[2], 500 - 10 - 100);
}

// Takes the tool from no base plate, through a declined question about fixtures, to a real move
// with undo, and at last to a move handed over to the translation service. The services are
// replaced step by step, so the order of the blocks matters.
TEST_F(Scene, CentringOnBasePlates)
{
    Part* part = Add(Cube(10000, 3000, 4000, 5000), L"c");
    const IntegerBox before = Box(part);
    PartOperationServices& s = GetPartOperationServices();
    // No base plate: nothing, silently.
    EXPECT_FALSE(Run(new Holdrex::OperationCenterParts(), {part}));
    s.getBasePlatesBox = [](DataSet*, IntegerBox& box) {
        box = IntegerBox(-100000, 100000, -50000, 50000, -20000, 0);
        return true;
    };
    // Captured by reference, so setting it to false further down changes the answer without
    // installing the service again.
    bool fixtures = true;
    s.hasFixtures = [&](DataSet*) { return fixtures; };
    {
        optest::ScriptedAnswers no({IDNO});
        EXPECT_FALSE(Run(new Holdrex::OperationCenterParts(), {part}));
        EXPECT_EQ(optest::ScriptedAnswers::Questions(), std::vector<std::wstring>{LoadResourceText(34995)});
    }
    EXPECT_EQ(Box(part), before);
    fixtures = false;
    // The height is added to the plate's top at 0: the part's bottom lands on 7000 and its top on
    // 17000. In x and y the plate is centred on 0, so the part ends up at -5000 to 5000.
    prefs.values[L"Holdrex_Fit/General|default_z_pos_parts"] = int32_t(7000);
    ASSERT_TRUE(Run(new Holdrex::OperationCenterParts(), {part}));
    EXPECT_EQ(Box(part), IntegerBox(-5000, 5000, -5000, 5000, 7000, 17000));
    ASSERT_TRUE(manager.Undo());
    EXPECT_EQ(Box(part), before);

    // With the translation tool present, the move is its nested run of kind 0.
    std::vector<std::string> moves;
    // Reports success without moving anything. The unchanged box at the end therefore proves that
    // the operation leaves the whole move to this service when it is there.
    s.translateCompositeObjects = [&](const std::vector<Part*>& parts, const int32_t o[3], const uint8_t opt[4],
                                      int32_t kind) {
        moves.push_back(hvn::win::FormatA("%d parts %d %d %d options %d%d%d%d kind %d", int(parts.size()), o[0], o[1],
                                          o[2], opt[0], opt[1], opt[2], opt[3], kind));
        return true;
    };
    ASSERT_TRUE(Run(new Holdrex::OperationCenterParts(), {part}));
    // The cube's centre lies at 3000 + 5000 = 8000 in x and 4000 + 5000 = 9000 in y, and both go
    // to 0. In z the bottom moves from 5000 to 7000, hence +2000.
    EXPECT_EQ(moves, std::vector<std::string>{"1 parts -8000 -9000 2000 options 1000 kind 0"});
    EXPECT_EQ(Box(part), before);
}
