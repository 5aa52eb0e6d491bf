// The repair actions: which parts they repair, the stitching profile, and what they post.
#include "DocumentFixture.h"
#include "document/commands/CommandStatus.h"
#include "measure/items/MeasurementItem.h"
#include "kernel/repair/profile/MStlBaseOperatorFixerProfile.h"
#include "model/scene/parts/StlMarking.h"

using namespace doctest_support;

namespace {

// Stands in for the fix subsystem. Repairs append a line to calls, and their answer comes from
// result: FixParts and UnifyShells return it as it is, the bool methods are true only for 2. A
// test therefore switches between success (2) and refusal (0) with that one field.
class RecordingFix : public DocumentHooks::IFixUtilities {
public:
    bool IsFixWizardRunning() const override { return wizardRunning; }
    CorvanCore::Part* GetFixWizardPart() const override { return wizardPart; }
    // Hands out the member itself, not a copy, so what the document changes in the current profile
    // can be read back from current.
    MStlBaseOperatorFixerProfile* GetCurrentFixProfile() override { return &current; }
    int FixParts(const MStlBaseOperatorFixerProfile& p, const std::vector<CorvanCore::Part*>& parts,
                 int32_t kind) override
    {
        // Kept by value, so the entry shows the profile as it was at the call even if the document
        // changes its own afterwards.
        profiles.push_back(p);
        Record(L"fix " + std::to_wstring(kind), parts);
        return result;
    }
    int UnifyShells(const std::vector<CorvanCore::Part*>& parts, int32_t kind) override
    {
        Record(L"unify " + std::to_wstring(kind), parts);
        return result;
    }
    bool DeleteMarkedTriangles(const std::vector<CorvanCore::Part*>& parts) override
    {
        Record(L"delete", parts);
        return result == 2;
    }
    bool SeparateMarkedTriangles(const std::vector<CorvanCore::Part*>& parts, bool copy) override
    {
        Record(copy ? L"copy" : L"separate", parts);
        return result == 2;
    }
    bool MergeParts(const std::vector<CorvanCore::Part*>& parts) override
    {
        Record(L"merge", parts);
        return result == 2;
    }
    bool DivideInShells(const std::vector<CorvanCore::Part*>& parts) override
    {
        Record(L"divide", parts);
        return result == 2;
    }
    bool InvertNormals(const std::vector<CorvanCore::Part*>& parts) override
    {
        Record(L"invert", parts);
        return result == 2;
    }
    bool InvertMarkedTriangles(const std::vector<CorvanCore::Part*>& parts) override
    {
        Record(L"invert marked", parts);
        return result == 2;
    }
    bool UnmarkParts(const std::vector<CorvanCore::Part*>& parts) override
    {
        Record(L"unmark", parts);
        return result == 2;
    }
    bool DeleteShells(CorvanCore::Part* part, const std::vector<uint32_t>& shells) override
    {
        // Only the number of shells is recorded: {0, 1} gives "delete shells 2", whichever shells
        // they are.
        Record(L"delete shells " + std::to_wstring(shells.size()), {part});
        return result == 2;
    }
    bool MarkIntersectingTriangles(CorvanCore::Part* part) override
    {
        Record(L"mark crossing", {part});
        return result == 2;
    }
    // Answers without recording, so a validation that precedes a repair does not show up in the
    // expected call lists.
    bool ValidateParts(const std::vector<CorvanCore::Part*>&) override { return result == 2; }
    // "what kind: part names".
    void Record(const std::wstring& what, const std::vector<CorvanCore::Part*>& parts)
    {
        // With parts a and b, "merge" becomes "merge: a b"; an empty list leaves just "merge:", so
        // a call on no parts still shows.
        std::wstring line = what + L":";
        for (CorvanCore::Part* p : parts)
            line += L" " + p->GetName();
        calls.push_back(line);
    }

    bool wizardRunning = false;
    CorvanCore::Part* wizardPart = nullptr;
    MStlBaseOperatorFixerProfile current;
    int result = 2;
    std::vector<std::wstring> calls;
    std::vector<MStlBaseOperatorFixerProfile> profiles;
};

// Two cubes, "a" and "b", stand in the active data set and only "a" is selected. The part named in
// a recorded call thus tells whether a command went by the selection or by a part it was given.
class FixActions : public DocumentTest {
protected:
    FixActions()
    {
        // The base constructor has already made the document and the member fix exists by now, so
        // the pointer installed here is valid for the whole test.
        DocumentHooks::InstallFixUtilities(&fix);
        for (const wchar_t* name : {L"a", L"b"}) {
            auto* part = new CorvanCore::Part(CubeMesh(10000));
            part->SetName(name);
            Db()->MoveItemToDataSet(Db()->GetActiveDataSet(), part, false);
            parts.push_back(part);
        }
        // Only "a": a command that goes by the selection must never name "b" unless the test
        // selects it too.
        parts[0]->SetSelected(true);
    }
    // Runs before fix is destroyed and before the base class drops the document, so the hook does
    // not keep a pointer to a dead object.
    ~FixActions() override { DocumentHooks::InstallFixUtilities(nullptr); }
    void Command(UINT id) { document->OnCmdMsg(id, int(CN_COMMAND), nullptr, nullptr); }
    void MarkOne(CorvanCore::Part* part)
    {
        bool first = true;
        part->GetStl()->ForEachTriangle([&](MStlTriangle* t) {
            // exchange gives true on the first visit and false from then on, so exactly one
            // triangle is marked although the walk goes over the whole mesh.
            if (std::exchange(first, false))
                part->GetMarking()->Mark(t);
        });
    }

    RecordingFix fix;
    std::vector<CorvanCore::Part*> parts;
    // Listens before the constructor body adds the parts, so a test that expects no codes covers
    // that set-up as well.
    CodeRecorder codes{*document};
};

} // namespace

TEST_F(FixActions, DeletingWithoutMarkedTrianglesRunsNothing)
{
    // Cleared after the set-up, so that the IsModified checks below speak for the commands alone.
    document->SetModifiedFlag(FALSE);
    Command(38480);
    EXPECT_TRUE(fix.calls.empty());
    EXPECT_TRUE(codes.codes.empty());
    EXPECT_FALSE(document->IsModified());

    MarkOne(parts[0]);
    parts[1]->SetSelected(true); // selected, but nothing marked
    Command(38480);
    // One call and one code 17 for both selected parts: "b" is filtered out before the subsystem
    // is called, not handed over to be ignored there.
    EXPECT_EQ(fix.calls, std::vector<std::wstring>{L"delete: a"});
    EXPECT_EQ(codes.codes, std::vector<int32_t>{17});
    EXPECT_TRUE(document->IsModified());
}

// The Delete key in the selection mode first offers the selected measurements to their
// deletion; the marked triangles of the selected parts go in any case. Other modes leave the
// measurements alone.
TEST_F(FixActions, DeleteOffersTheSelectedMeasurementsInTheSelectionModeOnly)
{
    std::vector<CorvanCore::DataSet*> offered;
    // The deleter is shared by all documents and this one refers to a local vector, so it has to
    // be taken out again before the test ends.
    DocumentHooks::GetSelectedMeasurementsDeleter() = [&](CorvanCore::DataSet& set) {
        offered.push_back(&set);
        return true;
    };
    MarkOne(parts[0]);
    // 12 stands for a mode other than the selection mode, which is 11 here.
    host.topMouseMode = 12;
    Command(38480);
    EXPECT_TRUE(offered.empty());
    EXPECT_EQ(fix.calls, std::vector<std::wstring>{L"delete: a"});

    host.topMouseMode = 11;
    // The recording fix deletes nothing, so the triangle marked above is still there and the
    // second command finds it again.
    Command(38480);
    EXPECT_EQ(offered, std::vector<CorvanCore::DataSet*>{Db()->GetActiveDataSet()});
    EXPECT_EQ(fix.calls.size(), 2u) << "the marks too";
    DocumentHooks::GetSelectedMeasurementsDeleter() = nullptr;
}

// The command is offered for a selected measurement only while measurements are shown.
TEST_F(FixActions, ASelectedShownMeasurementCountsForTheDeleteCommand)
{
    CorvanCore::DataSet* set = Db()->GetActiveDataSet();
    EXPECT_FALSE(GatherCommandFacts().selectedMeasurements);
    auto* distance = new Measure::RPMeasurement(Measure::MeasurementKind::DistancePointToPoint);
    Db()->MoveItemToDataSet(set, distance, false);
    // Lying in the active data set is not enough; the measurement's own selected flag has to be
    // set.
    EXPECT_FALSE(GatherCommandFacts().selectedMeasurements);
    distance->selected = true;
    EXPECT_TRUE(GatherCommandFacts().selectedMeasurements);
    // The measurement stays selected, so it is the hiding alone that takes the fact away.
    Measure::SetMeasurementsShown(Db(), false);
    EXPECT_FALSE(GatherCommandFacts().selectedMeasurements);
    Measure::SetMeasurementsShown(Db(), true);
}

TEST_F(FixActions, StitchingHalvesTheCurrentTolerance)
{
    fix.current.badEdges.tolerances.distance = 7;
    // A value unlike the expected one: delta must come out as 7 / 2 = 3 in whole numbers, taken
    // from distance and not from its own old value.
    fix.current.badEdges.tolerances.delta = 100;
    Command(1803);
    ASSERT_EQ(fix.profiles.size(), 1u);
    const MStlBaseOperatorFixerProfile& run = fix.profiles[0];
    EXPECT_TRUE(run.automatic.stitch);
    EXPECT_EQ(run.badEdges.tolerances.distance, 7);
    EXPECT_EQ(run.badEdges.tolerances.delta, 3);
    // The halved value is written to the current profile too, not just to the one that was run.
    EXPECT_EQ(fix.current.badEdges.tolerances.delta, 3);
    EXPECT_EQ(fix.calls, std::vector<std::wstring>{L"fix 89: a"});
}

TEST_F(FixActions, UnifyAlwaysPostsTwenty)
{
    // With 0 the unify is refused and only 20 is posted; with 2, code 17 comes before it. The
    // recorder is not cleared in between, hence 20, then 17 and 20.
    fix.result = 0;
    Command(33750);
    EXPECT_EQ(codes.codes, std::vector<int32_t>{20});
    fix.result = 2;
    Command(33750);
    EXPECT_EQ(codes.codes, (std::vector<int32_t>{20, 17, 20}));
}

TEST_F(FixActions, TheRunningWizardsPartIsTheOnlyOneRepaired)
{
    fix.wizardRunning = true;
    fix.wizardPart = parts[1]; // while "a" is selected
    // Delete passes over parts without marked triangles, so "b" needs one for the last of the five
    // commands to reach the subsystem.
    MarkOne(parts[1]);
    for (UINT id : {1802u, 38090u, 33750u, 38677u, 38480u})
        Command(id);
    EXPECT_EQ(fix.calls,
              (std::vector<std::wstring>{L"copy: b", L"separate: b", L"unify 21: b", L"fix 97: b", L"delete: b"}));
    // A wizard working on no part: nothing is repaired.
    fix.calls.clear();
    // The wizard still counts as running, so the commands must not fall back to the selected "a".
    fix.wizardPart = nullptr;
    for (UINT id : {1802u, 33750u, 38677u})
        Command(id);
    EXPECT_TRUE(fix.calls.empty());
}

TEST_F(FixActions, DirectCommandsRunOnThePartsToRepairAndPostTheirCode)
{
    struct Case {
        const char* what;
        // Is handed "b". Methods that take no part ignore it and go by the selection, which is why
        // their expected calls name "a".
        void (*run)(CCorvanDoc&, CorvanCore::Part*);
        std::wstring call;
        std::vector<int32_t> posted;
    };
    MStlBaseOperatorFixerProfile profile;
    const Case cases[] = {
        {"invert normals", [](CCorvanDoc& d, CorvanCore::Part*) { d.InvertNormalsOfParts(); }, L"invert: a", {23}},
        {"invert marked", [](CCorvanDoc& d, CorvanCore::Part*) { d.InvertMarkedTriangles(); }, L"invert marked: a", {23}},
        {"unmark", [](CCorvanDoc& d, CorvanCore::Part*) { d.UnmarkParts(); }, L"unmark: a", {17}},
        {"delete shells", [](CCorvanDoc& d, CorvanCore::Part* p) { d.DeleteShells(p, {0, 1}); }, L"delete shells 2: b",
         {17}},
        {"separate one part", [](CCorvanDoc& d, CorvanCore::Part* p) { d.SeparateMarkedTrianglesOfPart(p); },
         L"separate: b", {14}},
        {"fix one part", [](CCorvanDoc& d, CorvanCore::Part* p) { d.RunFixProfileOnPart(95, MStlBaseOperatorFixerProfile(), p); },
         L"fix 95: b", {17}},
        {"mark crossing", [](CCorvanDoc& d, CorvanCore::Part* p) { d.MarkIntersections({p}, false); },
         L"mark crossing: b", {}},
    };
    for (const Case& c : cases) {
        // A refusal by the subsystem still leaves the call on record but must post no code;
        // success posts the codes of the row.
        for (int result : {2, 0}) {
            fix.calls.clear();
            codes.codes.clear();
            fix.result = result;
            c.run(*document, parts[1]);
            // A refused part (result 0) never reaches the fix subsystem's profile run.
            const bool refusedEarly = result == 0 && c.call.rfind(L"fix", 0) == 0;
            EXPECT_EQ(fix.calls, refusedEarly ? std::vector<std::wstring>{} : std::vector<std::wstring>{c.call})
                << c.what;
            EXPECT_EQ(codes.codes, result == 2 ? c.posted : std::vector<int32_t>{}) << c.what;
        }
    }
}
