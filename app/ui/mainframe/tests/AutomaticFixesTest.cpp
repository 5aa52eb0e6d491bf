// The one-click repairs over a document: which repair steps each run has on, what stays in
// the current profile, the history events with the profile's name, the noise-shell removal
// after the triangle and overlap repairs, and the preconditions that stop a repair.
#include <gtest/gtest.h>

#include <array>

#include "document/tests/DocumentFixture.h"
#include "kernel/mesh/tracking/MHistory.h"
#include "kernel/repair/profile/MStlBaseOperatorFixerProfile.h"
#include "model/operations/tests/NoiseShellsTestSupport.h"
#include "model/operations/parts/OperationNoiseShells.h"
#include "model/scene/database/History.h"
#include "ui/mainframe/commands/AutomaticFixes.h"
#include "ui/mainframe/tests/FixUtilitiesDouble.h"

using namespace doctest_support;
using AutomaticFixes::Fix;

namespace {

using Steps = std::array<bool, 5>;

// Fixes the order used in the tables below: normals, stitch, holes, unify, sharp triangles. So
// {false, false, false, true, true} is a run with unify and sharp triangles on.
Steps StepsOf(const MStlBaseOperatorFixerProfile& p)
{
    const FixProfileAutomatic& a = p.automatic;
    return {a.normals, a.stitch, a.holes, a.unify, a.sharpTriangles};
}

// Stands in for the fix utilities: it lends out its own profile and notes each run without
// changing a mesh. Whatever differs in the profile afterwards was therefore written by the repair
// code.
class FixRecorder : public FixUtilitiesDouble {
public:
    MStlBaseOperatorFixerProfile* GetCurrentFixProfile() override { return withProfile ? &profile : nullptr; }
    // The switches are copied at the moment of the call. A repair with two runs changes the same
    // profile between them, so looking at it afterwards would show only the second setting.
    int FixParts(const MStlBaseOperatorFixerProfile& p, const std::vector<CorvanCore::Part*>& parts, int32_t kind) override
    {
        runs.push_back(StepsOf(p));
        kinds.push_back(kind);
        fixed += parts.size();
        return 0;
    }

    MStlBaseOperatorFixerProfile profile;
    bool withProfile = true;
    std::vector<Steps> runs;
    std::vector<int32_t> kinds;
    size_t fixed = 0;
};

// Refuses each request to bring parts into memory, which must stop a repair before it touches
// anything.
class RefusingMemory : public DocumentHooks::IPartMemoryStates {
public:
    // The comma expression counts the request and then answers false.
    bool EnsureActivePartsInMemory(bool, int32_t, bool) override { return ++asked, false; }
    bool EnsurePartsInMemory(const std::vector<CorvanCore::Part*>&, bool) override { return false; }
    bool EnsurePartMemoryState(CorvanCore::Part*, int32_t, bool) override { return false; }
    int asked = 0;
};

// The cube of CubeMesh with one triangle turned: an inverted normal, and bad edges round it,
// so that each repair finds something to change.
MStlBase* FaultyCubeMesh(int32_t edge)
{
    auto* m = new MStlBase();
    const int32_t v[8][3] = {{0, 0, 0},    {edge, 0, 0},    {edge, edge, 0},    {0, edge, 0},
                             {0, 0, edge}, {edge, 0, edge}, {edge, edge, edge}, {0, edge, edge}};
    // The turned triangle is {0, 4, 5}. With edge 10 its corner order gives a normal towards +y,
    // into the cube, while its neighbour {0, 1, 5} on the same face y = 0 points to -y, outwards.
    // The order {0, 5, 4} would close the cube correctly.
    const int f[12][3] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 4, 5},
                          {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
    for (const auto& t : f)
        m->AddTriangle(v[t[0]], v[t[1]], v[t[2]]);
    return m;
}

// Gives each test a document with one selected, faultless cube, a profile with all five steps on,
// and a noise-shell finder that only notes which meshes it was asked about.
class AutomaticFixesTest : public DocumentTest {
protected:
    AutomaticFixesTest()
    {
        DocumentHooks::InstallFixUtilities(&fix);
        fix.profile.name = L"Fine";
        // Everything on first, so that each repair's switches show.
        fix.profile.automatic.normals = fix.profile.automatic.stitch = fix.profile.automatic.holes = true;
        fix.profile.automatic.unify = fix.profile.automatic.sharpTriangles = true;
        // Starts from values that the hole repair has to change: type 2 must become 0, and both
        // flags must become false.
        fix.profile.holes.holesType = 2;
        fix.profile.holes.fillRemainingBorders = fix.profile.holes.markNewTriangles = true;
        // The empty answer means that no shell counts as noise, so the mesh stays as it is and
        // `searched` alone shows whether the removal got as far as looking.
        SetNoiseShellFinder([this](MStlBase& mesh) {
            searched.push_back(&mesh);
            return std::vector<uint32_t>{};
        });
        part = Add(CubeMesh(10));
    }
    // The finder's lambda holds `this` and the fix utilities point at a member, so both must be
    // taken off before the fixture is gone.
    ~AutomaticFixesTest() override
    {
        SetNoiseShellFinder(nullptr);
        DocumentHooks::InstallPartMemoryStates(nullptr);
        DocumentHooks::InstallFixUtilities(nullptr);
    }
    // The new part joins the active data set and is selected, but the parts already there keep
    // their selection. A test that wants one selected part has to deselect the others itself.
    CorvanCore::Part* Add(MStlBase* mesh)
    {
        auto* p = new CorvanCore::Part(mesh);
        Db()->MoveItemToDataSet(Db()->GetActiveDataSet(), p, false);
        p->SetSelected(true);
        return p;
    }
    static MHistory& HistoryOf(CorvanCore::Part* p) { return *CorvanCore::HistoryUtilities::GetMeshHistory(p->GetStl()); }

    FixRecorder fix;
    std::vector<MStlBase*> searched;
    CorvanCore::Part* part = nullptr;
};

// Triangles and overlaps take two runs, the second with unify alone, and then look for noise
// shells. The other three take one run with a single step.
TEST_F(AutomaticFixesTest, EachRepairRunsItsStepsAndLeavesThemInTheProfile)
{
    struct Case {
        Fix fix;
        std::vector<Steps> runs;
        bool noiseRemoved;
    };
    const Case cases[] = {
        {Fix::Normal, {{true, false, false, false, false}}, false},
        {Fix::Stitching, {{false, true, false, false, false}}, false},
        {Fix::Holes, {{false, false, true, false, false}}, false},
        {Fix::Triangles, {{false, false, false, true, true}, {false, false, false, true, false}}, true},
        {Fix::Overlaps, {{false, false, false, false, true}, {false, false, false, true, false}}, true},
    };
    // The fixture's cube has nothing to repair, so it is deselected and `part` now names the
    // faulty one.
    part->SetSelected(false);
    part = Add(FaultyCubeMesh(10));
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.fix));
        fix.runs.clear();
        fix.kinds.clear();
        searched.clear();
        // Counted anew for each case, because all cases repair the same part and its history keeps
        // growing. The profile is carried over as well: stitching starts with only normals on and
        // has to switch that off.
        const size_t events = HistoryOf(part).GetCount();
        EXPECT_TRUE(AutomaticFixes::Run(c.fix));
        EXPECT_EQ(fix.runs, c.runs);
        EXPECT_EQ(fix.kinds, std::vector<int32_t>(c.runs.size(), AutomaticFixes::kFixRunCode));
        EXPECT_EQ(StepsOf(fix.profile), c.runs.back()) << "the switches stay set";
        EXPECT_EQ(searched, c.noiseRemoved ? std::vector<MStlBase*>{part->GetStl()} : std::vector<MStlBase*>{});
        // One event per run, of the repair's kind, naming the profile.
        MHistory& history = HistoryOf(part);
        // Two runs add two events, so triangles raise a count of 3 to 5. The search for noise
        // shells, which finds none here, adds no event of its own.
        ASSERT_EQ(history.GetCount(), events + c.runs.size());
        const MHistoryMilestone* last = history.Get(history.GetCount() - 1);
        EXPECT_EQ(last->key, MStlEventKeyGen(AutomaticFixes::HistoryKind(c.fix)).GetKey());
        EXPECT_EQ(last->comment, L"[Fix profile] = Fine\n");
    }
    // Read after the last case, so these options, set by the stitching and the hole repair, must
    // also have survived the repairs that followed.
    EXPECT_TRUE(fix.profile.badEdges.selfEstimate) << "stitching's option";
    const FixProfileHoles& holes = fix.profile.holes;
    EXPECT_EQ(holes.holesType, 0);
    EXPECT_EQ((std::array<bool, 4>{holes.fillRemainingBorders, holes.onlyFlaggedBorders, holes.conditional,
                                   holes.markNewTriangles}),
              (std::array<bool, 4>{false, true, true, false}));
}

// On a mesh without shells the repair returns false, the history keeps its length and the finder
// is not asked. The profile's noise mark is switched on all the same.
TEST_F(AutomaticFixesTest, NoiseShellsOfAPartWithoutShellsCancelTheEvent)
{
    CorvanCore::Part* empty = Add(new MStlBase());
    for (CorvanCore::Part* p : Parts())
        p->SetSelected(p == empty);
    const size_t events = HistoryOf(empty).GetCount();
    EXPECT_FALSE(AutomaticFixes::Run(Fix::NoiseShells));
    EXPECT_EQ(HistoryOf(empty).GetCount(), events);
    EXPECT_TRUE(searched.empty());
    EXPECT_TRUE(fix.profile.shells.noiseMark);

    // With a shell: the removal runs under an event of kind 13.
    for (CorvanCore::Part* p : Parts())
        p->SetSelected(p == part);
    // Also the index of the event to come: with 2 events before, the new one is at Get(2).
    const size_t before = HistoryOf(part).GetCount();
    EXPECT_TRUE(AutomaticFixes::Run(Fix::NoiseShells));
    EXPECT_EQ(searched, std::vector<MStlBase*>{part->GetStl()});
    ASSERT_EQ(HistoryOf(part).GetCount(), before + 1);
    EXPECT_EQ(HistoryOf(part).Get(before)->key, MStlEventKeyGen(13).GetKey());
    EXPECT_TRUE(fix.runs.empty()) << "no profile run";
}

TEST_F(AutomaticFixesTest, RepairsEndingInTheNoiseRemovalUndoToTheWholePartAndRedo)
{
    // Replaces the fixture's finder, whose empty answer would leave nothing to remove and so
    // nothing to undo.
    SetNoiseShellFinder(noisetest::ShellsSmallerThanACube);
    for (Fix f : {Fix::NoiseShells, Fix::Triangles, Fix::Overlaps}) {
        SCOPED_TRACE(int(f));
        // The repair is passed as a callable, so the helper can look at the part before and after
        // it. All three repairs work on the same part, one after the other.
        noisetest::ExpectNoiseRemovalUndoesAndRedoes(manager, part, [f] { EXPECT_TRUE(AutomaticFixes::Run(f)); });
    }
}

// Takes away one precondition at a time and expects each repair to return false, without a run, a
// noise search or a history event.
TEST_F(AutomaticFixesTest, NothingRunsWithoutWhatTheRepairNeeds)
{
    RefusingMemory memory;
    struct Case {
        const char* what;
        std::function<void()> arrange, undo;
    };
    // Each row puts back what it took, so the next one fails for its own reason only. The missing
    // document has to come last, because a reset document is not restored.
    const Case cases[] = {
        {"no profile", [&] { fix.withProfile = false; }, [&] { fix.withProfile = true; }},
        {"no selection", [&] { part->SetSelected(false); }, [&] { part->SetSelected(true); }},
        {"memory refused", [&] { DocumentHooks::InstallPartMemoryStates(&memory); },
         [&] { DocumentHooks::InstallPartMemoryStates(nullptr); }},
        {"no document", [&] { document.reset(); }, [] {}},
    };
    const size_t events = HistoryOf(part).GetCount();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.arrange();
        // One repair with a single run, one with two runs and a noise search, and one with the
        // search alone. The last makes no profile run, yet it too must refuse without a profile.
        for (Fix f : {Fix::Normal, Fix::Triangles, Fix::NoiseShells})
            EXPECT_FALSE(AutomaticFixes::Run(f));
        c.undo();
    }
    EXPECT_TRUE(fix.runs.empty());
    EXPECT_TRUE(searched.empty());
    EXPECT_EQ(HistoryOf(part).GetCount(), events);
    // The refusing object is installed in one row only, and each of the three repairs asks it
    // once.
    EXPECT_EQ(memory.asked, 3);
}

// A closed, well-turned cube: the normal fix, stitching and hole filling have nothing to
// change; none runs, and no step enters the history.
TEST_F(AutomaticFixesTest, NothingToRepairRunsNothing)
{
    CorvanCore::Part* sound = part;
    const size_t events = HistoryOf(sound).GetCount();
    for (Fix f : {Fix::Normal, Fix::Stitching, Fix::Holes})
        EXPECT_FALSE(AutomaticFixes::Run(f)) << int(f);
    // FixParts is not even reached, so the decision that there is nothing to repair falls before
    // the run and before any event is opened.
    EXPECT_TRUE(fix.runs.empty());
    EXPECT_EQ(HistoryOf(sound).GetCount(), events);
}

} // namespace
