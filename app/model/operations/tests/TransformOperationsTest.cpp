// Rescale, mirror, unit conversion and rotation to the bottom plane.
#include <algorithm>
#include <array>
#include <set>

#include "PartOperationsTestSupport.h"
#include "common/strings/LoadResourceText.h"
#include "kernel/mesh/tracking/MHistory.h"
#include "kernel/mesh/tracking/MStlRevision.h"
#include "model/operations/parts/OperationMirror.h"
#include "model/operations/parts/OperationRescale.h"
#include "model/operations/parts/OperationRotateBottomPlane.h"
#include "model/operations/parts/OperationUnitConversion.h"
#include "model/projectmodel/Assembly.h"
#include "model/projectmodel/assembly/AssemblyComponent.h"
#include "model/scene/items/Group.h"
#include "model/scene/database/History.h"

using namespace CorvanCore;
using partops::Box;
using partops::ScenePoints;
using partops::SignedVolume;

namespace {

// A closed box of the sizes at the corner.
MStlBase* Block(int32_t sx, int32_t sy, int32_t sz, int32_t x = 0, int32_t y = 0, int32_t z = 0)
{
    // Corners 0 to 3 are the bottom and 4 to 7 the top, in the same order around. The triangles
    // are wound so that their normals point outwards, which gives the block the positive signed
    // volume that the mirror tests rely on.
    auto* m = new MStlBase();
    const int32_t v[8][3] = {{x, y, z},           {x + sx, y, z},           {x + sx, y + sy, z},
                             {x, y + sy, z},      {x, y, z + sz},           {x + sx, y, z + sz},
                             {x + sx, y + sy, z + sz}, {x, y + sy, z + sz}};
    const int f[12][3] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                          {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
    for (const auto& t : f)
        m->AddTriangle(v[t[0]], v[t[1]], v[t[2]]);
    return m;
}

using Scene = partops::Scene;

std::wstring HistoryKeyOf(Part* p)
{
    // Gives the key of the newest event, or an empty string when the mesh has no history or no
    // event in it.
    MHistory* h = HistoryUtilities::GetMeshHistory(p->GetStl());
    return h && h->GetCount() ? h->Get(h->GetCount() - 1)->key : L"";
}

} // namespace

TEST_F(Scene, RescaleCentresNamesLogAndUndo)
{
    Part* part = Add(Block(10000, 10000, 10000, 10000), L"cube");
    struct Case {
        const char* what;
        double f[3];
        bool own, uniform, keepBottom;
        IntegerBox expected;
        std::wstring name;
    };
    // The cube spans x 10000 to 20000. Factor 2 about its own centre 15000 gives 5000 to 25000,
    // while about the origin it gives 20000 to 40000. Factor 3 in z about the centre would reach
    // down to -10000; keeping the bottom gives 0 to 30000. The name is a single number only when
    // uniform is set, not whenever the factors are equal.
    const Case cases[] = {
        {"own centre", {2, 1, 1}, true, false, false, {5000, 25000, 0, 10000, 0, 10000}, L"2.000-1.000-1.000"},
        {"fixed centre", {2, 2, 2}, false, true, false, {20000, 40000, 0, 20000, 0, 20000}, L"2"},
        {"keep bottom", {1, 1, 3}, true, false, true, {10000, 20000, 0, 10000, 0, 30000}, L"1.000-1.000-3.000"},
        {"equal but not uniform", {0.5, 0.5, 0.5}, true, false, false, {12500, 17500, 2500, 7500, 2500, 7500},
         L"0.500-0.500-0.500"},
    };
    const IntegerBox before = Box(part);
    for (const Case& c : cases) {
        auto* op = new OperationRescale();
        OperationRescaleParameters& p = op->GetParameters();
        p.factorX = c.f[0], p.factorY = c.f[1], p.factorZ = c.f[2];
        p.aroundOwnCenter = c.own, p.uniform = c.uniform, p.keepBottom = c.keepBottom;
        // Empties the record of service calls, so that the two counted below belong to this run
        // alone.
        TakeCalls();
        ASSERT_TRUE(Run(op, {part})) << c.what;
        EXPECT_EQ(Box(part), c.expected) << c.what;
        const std::vector<std::wstring> calls = TakeCalls();
        ASSERT_EQ(calls.size(), 2u) << c.what;
        EXPECT_EQ(calls[0], L"rename 1 cube " + c.name) << c.what;
        // Each case starts from the same cube, so the step is taken back before the next one.
        ASSERT_TRUE(manager.Undo());
        EXPECT_EQ(Box(part), before) << c.what;
    }

    // The log line, byte for byte (two blanks before "Center"); the deltas are only shown.
    Lines();
    auto* op = new OperationRescale();
    op->GetParameters().factorX = 2, op->GetParameters().factorY = 1, op->GetParameters().factorZ = 1;
    // Goes into the log line only: the centre and factors passed on below are the same as without
    // it.
    op->GetParameters().deltaX = 7.5;
    op->GetParameters().logText = L"[Factor] = 2\n";
    std::vector<std::string> systems;
    GetPartOperationServices().rescaleAttachedSystems = [&](Part*, const double c[3], const double f[3]) {
        systems.push_back(hvn::win::FormatA("%g %g %g x %g %g %g", c[0], c[1], c[2], f[0], f[1], f[2]));
    };
    ASSERT_TRUE(Run(op, {part}));
    const std::vector<std::string> lines = Lines();
    ASSERT_EQ(lines.size(), 2u);
    // The line break at the end of the given text comes out as "; ", which keeps the entry on one
    // line.
    EXPECT_EQ(lines[0], "[Factor] = 2; ");
    EXPECT_EQ(lines[1], "Rescaling part: cube, Factor: X:2.000000, Y:1.000000, Z:1.000000, Delta: X:7.500000, "
                        "Y:1.000000, Z:1.000000,  Center [15000 5000 5000]");
    // Attached systems get the centre in scene units, 15000 being the middle of 10000 to 20000,
    // together with the three factors.
    EXPECT_EQ(systems, std::vector<std::string>{"15000 5000 5000 x 2 1 1"});
    EXPECT_EQ(TakeCalls().back(), L"measure 42 cube 15000 5000 5000 f 2 1 1");
    EXPECT_EQ(HistoryKeyOf(part), MStlEventKeyGen(35).GetKey());
    EXPECT_EQ(heard.Take().back(), "doc:9:0");
}

TEST_F(Scene, RescaleOfAGroupKeepsTheArrangement)
{
    Part* a = Add(Block(10000, 10000, 10000, 0), L"a");
    Part* b = Add(Block(10000, 10000, 10000, 20000), L"b");
    Group::Create({a, b});
    auto* op = new OperationRescale();
    // Nothing but uniform is set, so the expected boxes rest on the default parameters: factor 2,
    // about the own centre, bottom not kept.
    op->GetParameters().uniform = true;
    ASSERT_TRUE(Run(op, {a, b}));
    // About the group's centre x 15000: the gap between the parts doubles too.
    EXPECT_EQ(Box(a), IntegerBox(-15000, 5000, -5000, 15000, -5000, 15000));
    // 15000 + 2 * (20000 - 15000) = 25000 and 15000 + 2 * (30000 - 15000) = 45000. Part a ends at
    // 5000, so the gap grows from 10000 to 20000.
    EXPECT_EQ(Box(b), IntegerBox(25000, 45000, -5000, 15000, -5000, 15000));
}

TEST_F(Scene, RescaleAndMirrorReachSubPartMeshes)
{
    Part* part = Add(Block(10000, 10000, 10000), L"assembly");
    part->Translate(10000, 0, 0);
    HvnAM::Assembly* assembly = HvnAM::GetAssemblyInfo(part->GetStl(), true);
    HvnAM::AssemblyComponent* component = assembly->GetMainComponent()->AddSubComponent();
    component->SetMesh(Block(2000, 2000, 2000, 4000, 4000, 4000), true);
    // The pointer is read after both operations, so they have to change this mesh in place and not
    // put another one into the component.
    MStlBase* sub = component->GetMesh();
    auto* op = new OperationRescale();
    op->GetParameters().uniform = true;
    ASSERT_TRUE(Run(op, {part}));
    // About the part's centre in the scene (15000, 5000, 5000), where the sub-part shows.
    EXPECT_EQ(sub->GetBoundingBoxMinX(), 3000);
    // The part is shifted by 10000, so the scene centre 15000 is 5000 in mesh coordinates, and
    // 5000 + 2 * (6000 - 5000) = 7000. Using 15000 unconverted would give -3000.
    EXPECT_EQ(sub->GetBoundingBoxMaxX(), 7000);
    EXPECT_EQ(sub->GetBoundingBoxMinZ(), 3000);

    auto* mirror = new OperationMirror(43);
    mirror->GetParameters().planeKind = 2; // the XY plane at 0
    ASSERT_TRUE(Run(mirror, {part}));
    // Mirroring at 0 swaps the ends: the former maximum 7000 becomes the minimum -7000.
    EXPECT_EQ(sub->GetBoundingBoxMinZ(), -7000);
    EXPECT_EQ(sub->GetBoundingBoxMaxZ(), -3000);
}

TEST_F(Scene, RescaleQuestionsAndRefusals)
{
    Part* part = Add(Block(10000, 10000, 10000), L"cube");
    std::set<MStlBase*> supported{part->GetStl()};
    // The platform question is asked for supported parts, so the mesh is entered as supported
    // before the cases run.
    GetPartOperationServices().hasSupport = [&](MStlBase* m) { return supported.count(m) != 0; };
    const IntegerBox before = Box(part);
    struct Case {
        const char* what;
        double factor;
        bool keepBottom;
        std::deque<int> answers;
        bool executed;
        std::vector<uint32_t> asked;
    };
    // The cube stands on z 0 with its centre at 5000. Factor 2 moves the bottom to -5000 and
    // raises the question, factor 0.5 lifts it to 2500 and does not. Factors of 0 and below are
    // turned down without any question.
    const Case cases[] = {
        // Scaled up about its centre, a supported part resting on the platform goes below it.
        {"platform question, no", 2.0, false, {IDNO}, false, {37448}},
        {"platform question, yes", 2.0, false, {IDYES}, true, {37448}},
        {"keep bottom asks nothing", 2.0, true, {}, true, {}},
        {"shrinking stays above", 0.5, false, {}, true, {}},
        {"factor 0 refused", 0.0, false, {}, false, {}},
        {"negative factor refused", -1.0, false, {}, false, {}},
    };
    for (const Case& c : cases) {
        optest::ScriptedAnswers answers(c.answers);
        auto* op = new OperationRescale();
        op->GetParameters().factorX = op->GetParameters().factorY = op->GetParameters().factorZ = c.factor;
        op->GetParameters().keepBottom = c.keepBottom;
        EXPECT_EQ(Run(op, {part}), c.executed) << c.what;
        std::vector<std::wstring> expected;
        for (uint32_t id : c.asked)
            expected.push_back(LoadResourceText(id));
        EXPECT_EQ(optest::ScriptedAnswers::Questions(), expected) << c.what;
        // Only an executed case has a step to take back. A refused one must leave the undo list
        // empty, which is checked below for both kinds.
        if (c.executed) {
            ASSERT_TRUE(manager.Undo());
        }
        EXPECT_EQ(Box(part), before) << c.what;
        EXPECT_TRUE(manager.GetUndoList().empty()) << c.what;
    }

    // A mesh still shown by an unselected virtual copy of the main data set: warning 37446.
    supported.clear();
    // The copy shows the same mesh as the part, so rescaling that mesh would change the copy as
    // well.
    Part* copy = part->CreateVirtualCopy();
    db.MoveItemToDataSet(db.GetMainDataSet(), copy, false);
    // Cancelling the warning has to stop the operation before the mesh is touched.
    optest::ScriptedAnswers cancel({IDCANCEL});
    EXPECT_FALSE(Run(new OperationRescale(), {part}));
    EXPECT_EQ(optest::ScriptedAnswers::Questions(), std::vector<std::wstring>{LoadResourceText(37446)});
    EXPECT_EQ(Box(part), before);
}

TEST_F(Scene, MirrorOfARotatedPartAboutYZ)
{
    Part* part = Add(Block(10000, 20000, 30000, 1000, 2000, 3000), L"block");
    // Rotation and offset make the part's mesh coordinates differ from the scene's, so a mirror
    // that ignored the placement would miss the expected points.
    part->RotateAroundPoint(0, 0, 90, 0, 0, 0);
    part->Translate(4000, 0, 0);
    const auto before = ScenePoints(part);
    ASSERT_GT(SignedVolume(part), 0);
    auto* op = new OperationMirror(43);
    op->GetParameters().planeKind = 0;
    op->GetParameters().positionX = 5.0f; // s = 50000
    Lines();
    ASSERT_TRUE(Run(op, {part}));
    const std::vector<std::string> lines = Lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Mirror around YZ plane, plane shift along perpendicular axis: 50000"),
              lines.end());
    std::vector<std::array<int64_t, 3>> expected;
    // A point mirrored at s goes to 2 * s - x, here 100000 - x; y and z stay. The list is sorted
    // afterwards because mirroring reverses the order in x.
    for (auto p : before)
        expected.push_back({100000 - p[0], p[1], p[2]});
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(ScenePoints(part), expected);
    // A reflection alone turns a closed mesh inside out; the volume stays positive only if the
    // winding of the triangles is reversed too.
    EXPECT_GT(SignedVolume(part), 0);
    EXPECT_EQ(op->GetParameters().plane.v[0], 1.0);
    // The operation writes the plane it used into its parameters, as x - 50000 = 0.
    EXPECT_EQ(op->GetParameters().plane.v[3], -50000.0);
    EXPECT_EQ(heard.Take().back(), "doc:9:0");
    EXPECT_EQ(TakeCalls(), (std::vector<std::wstring>{L"rename 0 block ", L"measure 43 block 50000 0 0 f 1 1 1"}));
    ASSERT_TRUE(manager.Undo());
    EXPECT_EQ(ScenePoints(part), before);
}

TEST_F(Scene, MirrorOfVirtualCopiesInPlaceAndIntoCopies)
{
    Part* a = Add(Block(10000, 10000, 10000), L"a");
    Part* b = a->CreateVirtualCopy();
    // The copy shares the mesh of a and has only its own placement, so the two can be moved apart
    // but not given different shapes.
    db.MoveItemToDataSet(db.GetMainDataSet(), b, false);
    b->SetSelected(true);
    b->Translate(0, 30000, 0);
    Group::Create({a, b});
    const auto pointsA = ScenePoints(a), pointsB = ScenePoints(b);
    MStlBase* mesh = a->GetStl();

    // Mirrored about the XZ plane through the selection's centre (y 20000).
    const auto mirrored = [](std::vector<std::array<int64_t, 3>> points) {
        for (auto& p : points)
            p[1] = 40000 - p[1];
        std::sort(points.begin(), points.end());
        return points;
    };
    auto* inPlace = new OperationMirror(43);
    inPlace->GetParameters().planeKind = 1;
    inPlace->GetParameters().aroundBoxCenter = true;
    // The box covers both parts, y 0 to 10000 and y 30000 to 40000, so its centre lies at y 20000
    // and a point goes to 40000 - y.
    inPlace->GetParameters().selectionBox = IntegerBox(0, 10000, 0, 40000, 0, 10000);
    ASSERT_TRUE(Run(inPlace, {a, b}));
    // One mesh serves both parts, so it may be mirrored only once for the two of them; a second
    // time would turn it back. The rest of the change has to go into the placements.
    EXPECT_EQ(a->GetStl(), mesh);
    EXPECT_EQ(b->GetStl(), mesh);
    EXPECT_EQ(ScenePoints(a), mirrored(pointsA));
    EXPECT_EQ(ScenePoints(b), mirrored(pointsB));
    EXPECT_GT(SignedVolume(a), 0);
    // The sources must be back in their first state, as pointsA and pointsB serve again for the
    // copies.
    ASSERT_TRUE(manager.Undo());

    // Into copies: one new mirrored mesh shared by two new parts in a new group; the
    // sources stay as they were.
    const size_t items = db.GetMainDataSet()->GetItemCount();
    MStlRevisionSystem::MStlIDCard* sourceCard = MStlRevisionSystem::GetIDCard(mesh);
    // Kept by value before the run, so that it still names the source's state when the copy's
    // parents are compared with it.
    const MStlRevisionSystem::MRevGuid sourceRevision = sourceCard->GetRevisionGuid(true);
    auto* copies = new OperationMirror(46);
    copies->GetParameters() = inPlace->GetParameters();
    heard.Take();
    ASSERT_TRUE(Run(copies, {a, b}));
    EXPECT_EQ(heard.Take().back(), "doc:7:0");
    ASSERT_EQ(db.GetMainDataSet()->GetItemCount(), items + 2);
    // New parts are appended in the order of their sources, so the old item count is the index of
    // the copy of a, and the next one is that of b.
    auto* ca = dynamic_cast<Part*>(db.GetMainDataSet()->GetItem(uint32_t(items)));
    auto* cb = dynamic_cast<Part*>(db.GetMainDataSet()->GetItem(uint32_t(items + 1)));
    ASSERT_TRUE(ca && cb);
    EXPECT_EQ(ca->GetStl(), cb->GetStl());
    // The copies share a mesh with each other but not with the sources, which would otherwise be
    // mirrored along with them.
    EXPECT_NE(ca->GetStl(), mesh);
    EXPECT_EQ(ScenePoints(ca), mirrored(pointsA));
    EXPECT_EQ(ScenePoints(cb), mirrored(pointsB));
    EXPECT_EQ(ScenePoints(a), pointsA);
    ASSERT_TRUE(ca->GetGroup());
    EXPECT_EQ(ca->GetGroup(), cb->GetGroup());
    EXPECT_NE(ca->GetGroup(), a->GetGroup());
    // The copy is the source's part, mirrored: same identity, its revision the source's or
    // one made from it.
    MStlRevisionSystem::MStlIDCard* copyCard = MStlRevisionSystem::GetIDCard(ca->GetStl());
    EXPECT_TRUE(copyCard->globalGuid == sourceCard->globalGuid);
    std::vector<MStlRevisionSystem::MRelation*> parents;
    MStlRevisionSystem::GetParentLinks(copyCard->revisionGuid, parents);
    // Either the copy carries the source's revision itself, or one of its parent links leads to
    // it; both count as descent from the source.
    const bool fromSource = copyCard->revisionGuid == sourceRevision ||
                            std::any_of(parents.begin(), parents.end(),
                                        [&](const MStlRevisionSystem::MRelation* r) { return r->parent == sourceRevision; });
    EXPECT_TRUE(fromSource);
    ASSERT_TRUE(manager.Undo());
    EXPECT_EQ(db.GetMainDataSet()->GetItemCount(), items);
}

TEST_F(Scene, MirrorAndSupports)
{
    std::set<MStlBase*> supported;
    std::vector<std::string> events;
    PartOperationServices& s = GetPartOperationServices();
    s.hasSupport = [&](MStlBase* m) { return supported.count(m) != 0; };
    // Changes the set as well as recording the event, so that the cases can tell afterwards which
    // mesh lost its supports.
    s.removeSupport = [&](MStlBase* m) {
        supported.erase(m);
        events.push_back("remove");
    };
    s.flipSupportSurfaces = [&](MStlBase*) { events.push_back("flip"); };
    struct Case {
        const char* what;
        int32_t kind, planeKind;
        double normal[3];
        std::vector<std::string> events;
        bool sourceKeeps;
    };
    // The z part of the plane's normal decides. With z 0, up stays up and the supports are kept
    // with their surfaces flipped; with any other z they are removed. The indicated planes (1, 1,
    // 0) and (0, 1, 1) show both sides of this rule.
    const Case cases[] = {
        {"XY removes", 43, 2, {0, 0, 1}, {"remove"}, false},
        {"YZ flips", 43, 0, {1, 0, 0}, {"flip"}, true},
        {"XZ flips", 43, 1, {0, 1, 0}, {"flip"}, true},
        {"indicated without z keeps", 43, 3, {1, 1, 0}, {"flip"}, true},
        {"indicated with z removes", 43, 3, {0, 1, 1}, {"remove"}, false},
        {"copy of XY: only the copy loses them", 46, 2, {0, 0, 1}, {"remove"}, true},
    };
    for (const Case& c : cases) {
        Part* part = Add(Block(10000, 10000, 10000), L"p");
        // Parts of earlier cases stay in the scene, so the set is replaced and holds only the mesh
        // of this case.
        supported = {part->GetStl()};
        // Copies share the support state of their source until told otherwise.
        s.copyColourRecord = [&](MStlBase* target, const MStlBase*) { supported.insert(target); };
        events.clear();
        auto* op = new OperationMirror(c.kind);
        op->GetParameters().planeKind = c.planeKind;
        for (int k = 0; k < 3; ++k)
            op->GetParameters().plane.v[k] = c.normal[k];
        ASSERT_TRUE(Run(op, {part})) << c.what;
        EXPECT_EQ(events, c.events) << c.what;
        // For the copy, the hook above enters the new mesh as supported and the removal takes out
        // that one, so the source's mesh is still in the set.
        EXPECT_EQ(supported.count(part->GetStl()) != 0, c.sourceKeeps) << c.what;
    }
    // An indicated plane without a normal is refused before anything is recorded.
    Part* part = Add(Block(10000, 10000, 10000), L"q");
    const size_t entries = manager.GetUndoList().size();
    auto* none = new OperationMirror(43);
    none->GetParameters().planeKind = 3;
    EXPECT_FALSE(Run(none, {part}));
    EXPECT_EQ(manager.GetUndoList().size(), entries);
}

TEST_F(Scene, UnitConversionBothWays)
{
    Part* part = Add(Block(10000, 10000, 10000), L"u");
    // The offset tells the mesh from its placement: conversion scales the mesh coordinates about 0
    // and leaves the 5000 as it is.
    part->Translate(5000, 0, 0);
    struct Case {
        int32_t conversion;
        int32_t maxX;
        const wchar_t* key;
        const wchar_t* measure;
    };
    const Case cases[] = {
        // 25.4f and 0.03937008f in single precision, the points truncated.
        {0, 253999, MStlEventKeyGen(63).GetKey(), L"measure 42 u 0 0 0 f 25.4 25.4 25.4"},
        {1, 393, MStlEventKeyGen(64).GetKey(), L"measure 42 u 0 0 0 f 0.0393701 0.0393701 0.0393701"},
    };
    for (const Case& c : cases) {
        TakeCalls();
        ASSERT_TRUE(ConvertSelectedPartsUnits(c.conversion));
        // 25.4f lies just below 25.4, so 10000 becomes 253999.996 and is cut to 253999. The other
        // way 393.7 is cut to 393.
        EXPECT_EQ(part->GetStl()->GetBoundingBoxMaxX(), c.maxX);
        // The placement keeps its offset.
        EXPECT_EQ(Box(part)[1], c.maxX + 5000);
        EXPECT_EQ(HistoryKeyOf(part), c.key);
        EXPECT_EQ(TakeCalls(), std::vector<std::wstring>{c.measure});
        EXPECT_EQ(heard.Take().back(), "doc:11:0");
        ASSERT_TRUE(manager.Undo());
        // Undo has to bring back the stored points. Converting back would not do: 253999 *
        // 0.03937008 is about 9999.96 and would be cut to 9999.
        EXPECT_EQ(part->GetStl()->GetBoundingBoxMaxX(), 10000);
    }
    const struct {
        int32_t unit;
        double value;
    } units[] = {{0, 254000}, {1, 25.4}, {2, 25.4}, {3, 1.0}, {4, 0.0}};
    // 254000 units are 25.4 mm or one inch. Only x has this size, so the values below also show
    // that coordinate 1 is the maximum in x. Unit 4 is unknown and gives 0.
    std::unique_ptr<MStlBase> inch(Block(254000, 10000, 10000));
    for (const auto& u : units)
        EXPECT_DOUBLE_EQ(GetMeshBoxCoordinate(*inch, 1, u.unit, false), u.value) << u.unit;
}

TEST(BottomPlaneAngles, TurnTheNormalOntoZ)
{
    struct Case {
        float picked[3];
        float ax, ay;
    };
    // For the picked face (1, 0, 0) the reversed normal is (-1, 0, 0), and 90 degrees about Y
    // bring it to +Z. For (0, 1, 0) it is (0, -1, 0), which takes 270 degrees about X. Angles are
    // given as 270 and not as -90.
    const Case cases[] = {
        {{0, 0, -1}, 0, 0}, {{0, 0, 1}, 0, 180}, {{1, 0, 0}, 0, 90}, {{-1, 0, 0}, 0, 270}, {{0, 1, 0}, 270, 0},
    };
    for (const Case& c : cases) {
        // The face goes down: its normal reversed is turned onto +Z.
        const float n[3] = {-c.picked[0], -c.picked[1], -c.picked[2]};
        // No case expects -1, so an angle that the function leaves unset fails the check.
        float ax = -1, ay = -1;
        ComputeBottomPlaneAngles(n, ax, ay);
        EXPECT_NEAR(ax, c.ax, 1e-3) << c.picked[0] << c.picked[1] << c.picked[2];
        EXPECT_NEAR(ay, c.ay, 1e-3) << c.picked[0] << c.picked[1] << c.picked[2];
    }
}

TEST_F(Scene, BottomPlaneKeepsTheBottomOrPlacesOnTheMachineHeight)
{
    Part* tall = Add(Block(10000, 20000, 40000, 0, 0, 20000), L"tall");
    auto* keep = new OperationRotateBottomPlane();
    keep->GetParameters().plane.v[0] = 1.0; // the +X face goes down
    ASSERT_TRUE(Run(keep, {tall}));
    const IntegerBox turned = Box(tall);
    // Index 4 is the lowest z. The block started at 20000 and must rest there again after the
    // turn, whatever height the rotation itself gave it.
    EXPECT_EQ(turned[4], 20000);
    // With the +X face down, the former x size of 10000 is the height, in place of 40000.
    EXPECT_EQ(turned[5] - turned[4], 10000);
    ASSERT_TRUE(manager.Undo());
    tall->SetSelected(false);

    Part* a = Add(Block(10000, 10000, 10000, 0, 0, 0), L"a");
    Part* b = Add(Block(10000, 10000, 10000, 20000, 0, 5000), L"b");
    Part* c = Add(Block(10000, 10000, 10000, 40000, 0, 30000), L"c");
    Group::Create({a, b});
    // Stands in for the machine's height; it differs from the bottoms 0, 5000 and 30000, so every
    // part has to move.
    GetPartOperationServices().getDefaultPartPositionZ = [](DataSet*) { return 7000; };
    auto* place = new OperationRotateBottomPlane();
    place->GetParameters().plane.v[2] = -1.0; // already the bottom: nothing turns
    place->GetParameters().placement = 3;
    TakeCalls();
    ASSERT_TRUE(Run(place, {a, b, c}));
    EXPECT_EQ(Box(a)[4], 7000);
    // The group of a and b moves as one body: its lowest point 0 goes to 7000, so b keeps its 5000
    // above a and ends at 12000. Part c stands alone and goes from 30000 to 7000, a move of
    // -23000.
    EXPECT_EQ(Box(b)[4], 12000);
    EXPECT_EQ(Box(c)[4], 7000);
    std::vector<std::wstring> moves;
    // Other calls may be recorded as well; only the entries of kind 40, which carry the shift in
    // z, are compared.
    for (const std::wstring& call : TakeCalls())
        if (call.rfind(L"measure 40", 0) == 0)
            moves.push_back(call);
    EXPECT_EQ(moves, (std::vector<std::wstring>{L"measure 40 a 0 0 7000 f 1 1 1", L"measure 40 b 0 0 7000 f 1 1 1",
                                                L"measure 40 c 0 0 -23000 f 1 1 1"}));
}
