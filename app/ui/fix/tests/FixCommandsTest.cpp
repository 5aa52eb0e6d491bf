// The direct mesh commands and the user points: the undo step, history event, status text
// and changed mark of each command; dividing, merging, separating and unifying with their
// questions and cancels; user points and the shell flags.
#include "FixTestSupport.h"

#include "kernel/mesh/regions/MStlShellManager.h"
#include "kernel/repair/profile/CorvanFixProfileCurrent.h"
#include "kernel/mesh/tracking/MHistory.h"
#include "kernel/mesh/tracking/MStlRevision.h"
#include "model/scene/core/Notifications.h"
#include "platform/win/Format.h"
#include "model/scene/database/History.h"
#include "model/scene/items/Material.h"
#include "model/scene/parts/PartPropertySnapshot.h"
#include "model/scene/parts/UniquePart.h"
#include "measure/Measurements.h"
#include "ui/fix/FixCommands.h"
#include "ui/fix/UserPoints.h"

using namespace fixtest;
using CorvanCore::Part;
namespace Fix = Corvan::Fix;

namespace {

// n closed cubes of edge 100 in a row, 1000 apart: n shells.
MStlBase* Cubes(int n)
{
    // A cube has 12 triangles, which the counts in the tests build on: Cubes(2) has 24 and
    // Cubes(12) has 144. The 1000 between origins leaves a gap of 900, so no two cubes touch and
    // each stays a shell of its own. Each cube is a temporary that is deleted at the end of its
    // pass, while the returned mesh is handed to the caller.
    auto* mesh = new MStlBase();
    for (int i = 0; i < n; ++i) {
        std::unique_ptr<MStlBase> cube(Cube(100));
        cube->Translate(1000 * i, 0, 0);
        mesh->AppendMesh(cube.get(), nullptr);
    }
    return mesh;
}

// A cube pierced by a lone triangle: its open edges cross the cube, so no union is possible.
MStlBase* PiercedCube()
{
    MStlBase* mesh = Cube(100);
    // The triangle reaches from z -50 to z 150 around x 50 and y 50, so it passes through the
    // cube's bottom and top instead of ending inside.
    const int32_t a[3] = {50, 50, -50}, b[3] = {55, 50, 150}, c[3] = {50, 55, 150};
    mesh->AddTriangle(a, b, c);
    return mesh;
}

// Gives an empty string both without a history and with an empty one, so a missing event shows up
// as a wrong key and not as a crash.
std::wstring LastHistoryKey(MStlBase* mesh)
{
    MHistory* h = CorvanCore::HistoryUtilities::GetMeshHistory(mesh);
    return h && h->GetCount() ? h->Get(h->GetCount() - 1)->key : L"";
}

// Builds the key from the event number with the program's own generator, so the tests can name
// events by number.
std::wstring KeyOf(int32_t event)
{
    return MStlEventKeyGen(event).GetKey();
}

// The codes of the document notifications heard.
class Codes : public MListener {
public:
    // Registers with the notifier at once and enables itself. The notifier is only borrowed, so it
    // must outlive this listener.
    explicit Codes(MNotifier& notifier)
    {
        notifier.AddListener(this);
        SetEnabled(true);
    }
    void OnNotify(INotification* n) override
    {
        // Notifications of any other type carry no code to read here and are passed over.
        if (auto* d = dynamic_cast<CorvanCore::Notifications::Old::Notification*>(n))
            codes.push_back(d->GetCode());
    }
    std::vector<int32_t> codes;
};

// The fixture gives the commands recognisable texts, a document notifier that can be listened to
// and an empty prompt script, and puts these global settings back when a test ends.
class FixCommands : public FixTest {
protected:
    FixCommands()
    {
        // The id is built into the text, so a status line shows which text was used and for which
        // part: 34877 on the part "cubes" becomes "Text34877 cubes".
        for (uint32_t id : {34877u, 34878u, 34879u, 34881u, 34890u})
            texts.Set(id, L"Text" + std::to_wstring(id) + L" %s");
        texts.Set(40665, L"Merged revision");
        texts.Set(40682, L"Copies will be merged too");
        texts.Set(35446, L"Choose one part");
        documentNotifier.SetEnabled(true);
        CorvanCore::SetDocumentNotifier(&documentNotifier);
        hvn::win::Prompter::ClearScript();
    }
    ~FixCommands() override
    {
        // The notifier is a member of this fixture, so the global pointer to it has to be cleared
        // before the member is destroyed.
        CorvanCore::SetDocumentNotifier(nullptr);
        // A test may install a callback that captures the fixture. Putting back default services
        // keeps that callback from being called after the fixture is gone.
        Fix::GetFixCommandServices() = Fix::FixCommandServices();
        hvn::win::Prompter::ClearScript();
    }
    int32_t LastKind() const
    {
        // An empty undo list gives -1, which matches none of the kinds expected here, so a missing
        // step fails the comparison.
        return manager.GetUndoList().empty() ? -1 : manager.GetUndoList().back()->GetOperation()->GetKind();
    }
    bool HasStatus(const std::wstring& text) const
    {
        // Status lines are recorded with a leading "begin ", which has to be part of the text
        // searched for.
        return std::find(status.lines.begin(), status.lines.end(), L"begin " + text) != status.lines.end();
    }
    std::vector<Part*> ActiveParts() const
    {
        std::vector<Part*> out;
        for (Part* p : CorvanCore::DataSetQuery<Part>(app.GetDatabase()->GetActiveDataSet()))
            out.push_back(p);
        return out;
    }
    // Marks the first n triangles of the part.
    static void MarkFirst(Part* part, size_t n)
    {
        for (size_t i = 0; i < n; ++i)
            part->GetMarking()->Mark(NthTriangle(*part->GetStl(), i));
    }

    // The notifier is declared before the listener because heard is initialised with it; members
    // are built in this order and destroyed in reverse.
    MNotifier documentNotifier;
    Codes heard{documentNotifier};
    // The answer callback in the unify test counts its calls in questions and returns applyToAll
    // as the user's choice for the remaining meshes.
    int questions = 0;
    bool applyToAll = false;
};

TEST_F(FixCommands, EachCommandIsOneStepOfItsKindWithEventStatusAndChangedMark)
{
    struct Case {
        const char* what;
        bool (*run)(Part*);
        // An event or statusId of 0 means that the check is left out for this command, not that 0
        // is expected.
        int32_t kind, event;
        uint32_t statusId;
        bool changed;
    };
    const Case cases[] = {
        {"invert normals", [](Part* p) { return Fix::InvertNormalsOfParts({p}); }, 83, 29, 34877, true},
        {"invert marked", [](Part* p) { return Fix::InvertMarkedTrianglesOfParts({p}); }, 82, 31, 34878, true},
        {"unmark", [](Part* p) { return Fix::UnmarkParts({p}); }, 127, 20, 0, true},
        {"delete marked", [](Part* p) { return Fix::DeleteMarkedTrianglesOfParts({p}); }, 92, 18, 34879, true},
        {"delete shells", [](Part* p) { return Fix::DeleteShells({1}, p); }, 92, 22, 0, true},
        {"mark intersections", [](Part* p) { return Fix::MarkIntersectingTriangles(p); }, 417, 0, 0, false},
    };
    for (const Case& c : cases) {
        // Each command gets a fresh part, since the ones before it have inverted, unmarked or
        // deleted triangles.
        Part* part = AddPart(L"cubes", Cubes(2), true);
        MarkFirst(part, 3);
        // The sync state is set just before the command runs, so that DiffersFromFile afterwards
        // tells what the command did and not what the set-up did.
        part->GetOriginalFileInfo()->SetSyncState(false);
        status.lines.clear();
        // Taken after the set-up, so the check below demands exactly one new entry from the
        // command itself.
        const size_t entries = UndoEntries();
        ASSERT_TRUE(c.run(part)) << c.what;
        EXPECT_EQ(UndoEntries(), entries + 1) << c.what;
        EXPECT_EQ(LastKind(), c.kind) << c.what;
        if (c.event) {
            EXPECT_EQ(LastHistoryKey(part->GetStl()), KeyOf(c.event)) << c.what;
        }
        if (c.statusId) {
            EXPECT_TRUE(HasStatus(L"Text" + std::to_wstring(c.statusId) + L" cubes")) << c.what;
        }
        EXPECT_EQ(part->GetOriginalFileInfo()->DiffersFromFile(), c.changed) << c.what;
    }

    // What the commands did to the meshes, and that undo takes it back.
    Part* part = AddPart(L"two", Cubes(2), true);
    MarkFirst(part, 3);
    ASSERT_TRUE(Fix::DeleteMarkedTrianglesOfParts({part}));
    // Two cubes have 24 triangles and three were marked, so 21 are left. Deleting shell 0 lowers
    // that further, and two undos, one for each command, bring back the full 24.
    EXPECT_EQ(part->GetStl()->CountTriangles(), 21u);
    ASSERT_TRUE(Fix::DeleteShells({0}, part));
    EXPECT_LT(part->GetStl()->CountTriangles(), 21u);
    ASSERT_TRUE(manager.Undo());
    ASSERT_TRUE(manager.Undo());
    EXPECT_EQ(part->GetStl()->CountTriangles(), 24u);
}

TEST_F(FixCommands, InvertingMarkedTrianglesClearsTheMarksOfThePartAndItsCopies)
{
    // With no marks nothing is inverted, yet the marks on the copy still have to go; with four
    // marks triangle 0 is among those inverted.
    for (size_t marked : {size_t(0), size_t(4)}) {
        Part* part = AddPart(L"cube", Cube(100), true);
        Part* copy = part->CreateVirtualCopy();
        Db().MoveItemToDataSet(Db().GetActiveDataSet(), copy, false);
        MarkFirst(part, marked);
        // The copy gets marks of its own, although only the original is passed to the command.
        // Finding them gone shows that the command reaches the copies too.
        MarkFirst(copy, 2);
        const float before = NthTriangle(*part->GetStl(), 0)->normal[2];
        ASSERT_TRUE(Fix::InvertMarkedTrianglesOfParts({part}));
        EXPECT_EQ(part->GetMarking()->CountMarkedTriangles(), 0u) << marked;
        EXPECT_EQ(copy->GetMarking()->CountMarkedTriangles(), 0u) << marked;
        const float after = NthTriangle(*part->GetStl(), 0)->normal[2];
        // The normal must be unchanged exactly when nothing was marked, so one comparison covers
        // both passes.
        EXPECT_EQ(after == before, marked == 0) << marked;
    }
}

TEST_F(FixCommands, DivideMakesOnePartPerShellNumberedAndRemovesTheSource)
{
    testlog::Capture log("Log");
    Part* single = AddPart(L"single", Cube(100), true);
    MarkFirst(single, 2);
    // Twelve shells take the numbering past nine, which shows the padding to two digits: many_01
    // up to many_12.
    Part* many = AddPart(L"many", Cubes(12), true);
    ASSERT_TRUE(Fix::DivideInShells({single, many}));
    EXPECT_EQ(LastKind(), 54);

    // The one-shell part stays with its marks cleared; the other is replaced.
    std::vector<std::wstring> names;
    for (Part* p : ActiveParts())
        names.push_back(p->GetName());
    // The order matters as well: the part that stayed comes first, followed by the new parts in
    // the order of their numbers.
    std::vector<std::wstring> expected{L"single"};
    for (int i = 1; i <= 12; ++i)
        expected.push_back(hvn::win::FormatW(L"many_%02d", i));
    EXPECT_EQ(names, expected);
    EXPECT_EQ(single->GetMarking()->CountMarkedTriangles(), 0u);
    for (Part* p : ActiveParts()) {
        // This holds for the untouched part and for the new ones alike, as each is now a single
        // cube.
        EXPECT_EQ(p->GetStl()->CountTriangles(), 12u) << p->GetName().c_str();
        if (p != single) {
            EXPECT_EQ(LastHistoryKey(p->GetStl()), KeyOf(23));
        }
    }
    size_t extracted = 0;
    for (const std::string& line : LogLines(log))
        extracted += line.rfind("Extracted shell to part: many_", 0) == 0;
    EXPECT_EQ(extracted, 12u);

    // A single undo is enough to bring back the divided part and take away its twelve successors,
    // which leaves the two parts of the start.
    ASSERT_TRUE(manager.Undo());
    EXPECT_EQ(ActiveParts().size(), 2u);

    // The all-parts product divides in the simple mode: no history event on the new parts.
    SetFixProfileProductCodeProvider([] { return 72; });
    Part* simple = AddPart(L"simple", Cubes(2), true);
    // Remembers the parts present before the division, so that the loop below looks only at the
    // parts it made.
    const std::vector<Part*> before = ActiveParts();
    ASSERT_TRUE(Fix::DivideInShells({simple}));
    for (Part* p : ActiveParts()) {
        if (std::find(before.begin(), before.end(), p) == before.end()) {
            EXPECT_NE(LastHistoryKey(p->GetStl()), KeyOf(23)) << p->GetName().c_str();
        }
    }
}

// Dividing and merging leave the measurements on the parts they take away on no part, and
// the names go on from the last: the next measurement is never named like one that exists.
TEST_F(FixCommands, DividingAndMergingKeepTheMeasurementNamesGoingOn)
{
    Measure::MeasurementsManager measurements(&Db());
    Part* many = AddPart(L"many", Cubes(2), true);
    auto* point = new Measure::RPMeasurementPoint(MMPoint3d<double>(1, 2, 3));
    // Ties the measuring point to the part that is about to be divided away, so a stale pointer
    // would be noticed afterwards.
    point->pickedItem = many;
    Db().MoveItemToDataSet(Db().GetActiveDataSet(), point, false);
    for (int i = 0; i < 2; ++i) {
        auto* distance = new Measure::RPMeasurement(Measure::MeasurementKind::DistancePointToPoint);
        distance->features[0] = point;
        measurements.Add(distance, *Db().GetActiveDataSet());
    }
    // Two measurements have taken the indices 0 and 1, so the next one is 2. That corresponds to
    // the name "C" checked at the end, after a division and a merge.
    ASSERT_EQ(Measure::MeasurementsManager::NextIndex(), 2u);
    ASSERT_TRUE(Fix::DivideInShells({many}));
    EXPECT_EQ(point->pickedItem, nullptr);
    std::vector<Part*> parts = ActiveParts();
    ASSERT_EQ(parts.size(), 2u);
    // The point is tied again, this time to one of the parts that the merge takes away.
    point->pickedItem = parts[0];
    ASSERT_TRUE(Fix::FixTriangleMergeParts(parts));
    EXPECT_EQ(point->pickedItem, nullptr);
    auto* next = new Measure::RPMeasurement(Measure::MeasurementKind::DistancePointToPoint);
    measurements.Add(next, *Db().GetActiveDataSet());
    EXPECT_EQ(next->name, L"C");
}

TEST_F(FixCommands, MergeAsksForCopiesCancelsBackAndTheLastPartDecidesTheCompensation)
{
    // One part: nothing asked, nothing recorded.
    Part* lone = AddPart(L"lone", Cube(100), true);
    // A merge needs at least two parts, so this is refused before any box or undo step.
    EXPECT_FALSE(Fix::FixTriangleMergeParts({lone}));
    EXPECT_TRUE(hvn::win::Prompter::Log().empty());
    EXPECT_EQ(UndoEntries(), 0u);

    // A part with copies in the main data set asks first; anything but OK stops.
    Part* copied = AddPart(L"copied", Cube(100), true);
    // The copy goes into the active data set because only copies found there lead to the question.
    Db().MoveItemToDataSet(Db().GetActiveDataSet(), copied->CreateVirtualCopy(), false);
    hvn::win::Prompter::Script({IDCANCEL});
    EXPECT_FALSE(Fix::FixTriangleMergeParts({lone, copied}));
    ASSERT_EQ(hvn::win::Prompter::Log().size(), 1u);
    EXPECT_EQ(hvn::win::Prompter::Log()[0].text, L"Copies will be merged too");
    EXPECT_EQ(UndoEntries(), 0u);

    // A cancel in the merge takes back what was done and clears the flag.
    const size_t parts = ActiveParts().size();
    // With the flag raised beforehand, the merge finds itself cancelled as soon as it checks for
    // it. The scripted OK gets it past the question about copies first.
    MProgress::SetAbortFlag(true);
    hvn::win::Prompter::Script({IDOK});
    EXPECT_FALSE(Fix::FixTriangleMergeParts({lone, copied}));
    // A flag left standing would cancel the next operation before it had begun.
    EXPECT_FALSE(MProgress::GetAbortFlag());
    EXPECT_EQ(ActiveParts().size(), parts);
    EXPECT_EQ(UndoEntries(), 0u);

    // The last part merged decides; the event lists one line per merged revision.
    for (bool compensatedLast : {false, true}) {
        Part* a = AddPart(L"a", Cube(100), true);
        Part* b = AddPart(L"b", Cubes(2), true);
        // Only one of the two parts is compensated in each pass: b, the last, in the second pass
        // and a in the first. The first pass thus shows that a compensated part earlier in the
        // list does not decide.
        CorvanCore::SetZCompensationStatus(compensatedLast ? b : a, ZCompensation::Compensated);
        ASSERT_TRUE(Fix::FixTriangleMergeParts({a, b}));
        EXPECT_EQ(LastKind(), 55);
        Part* merged = ActiveParts().back();
        // One cube from a and two from b make 12 + 24 = 36 triangles.
        EXPECT_EQ(merged->GetStl()->CountTriangles(), 36u);
        EXPECT_EQ(CorvanCore::GetZCompensationStatus(merged),
                  compensatedLast ? ZCompensation::DerivedFromCompensated : ZCompensation::NotCompensated);
        MHistory* h = CorvanCore::HistoryUtilities::GetMeshHistory(merged->GetStl());
        ASSERT_TRUE(h && h->GetCount());
        const MHistoryMilestone* last = h->Get(h->GetCount() - 1);
        EXPECT_EQ(last->key, KeyOf(48));
        // Two merged revisions give two lines, counted by their line ends.
        EXPECT_EQ(std::count(last->comment.begin(), last->comment.end(), L'\n'), 2);
        EXPECT_NE(last->comment.find(L"[Merged revision] = "), std::wstring::npos);
    }
}

TEST_F(FixCommands, SeparateSkipsUnmarkedPartsKeepsOrMovesAndNamesTheNewPart)
{
    MMaterial colours;
    colours.SetDiffuse(0.25f, 0.5f, 0.75f, 1.0f);
    for (bool keep : {true, false}) {
        Part* marked = AddPart(L"src", Cubes(2), true);
        Part* plain = AddPart(L"plain", Cube(100), true);
        // Twelve of the 24 triangles are marked, so the new part gets 12 in both passes. The
        // source keeps 24 when the triangles are copied and has 12 left when they are moved.
        MarkFirst(marked, 12);
        const size_t before = ActiveParts().size();
        ASSERT_TRUE(Fix::SeparateMarkedTriangles({marked, plain}, colours, keep));
        // Copying and moving are told apart in the undo list: 98 when the source keeps its
        // triangles, 91 when it loses them.
        EXPECT_EQ(LastKind(), keep ? 98 : 91);
        // Two parts were passed but only one is added, since the unmarked one has nothing to
        // separate.
        ASSERT_EQ(ActiveParts().size(), before + 1) << keep;
        Part* made = ActiveParts().back();
        EXPECT_EQ(made->GetStl()->CountTriangles(), 12u);
        EXPECT_EQ(marked->GetStl()->CountTriangles(), keep ? 24u : 12u);
        // The new name must start with the source's name without being equal to it, which leaves
        // the suffix open.
        EXPECT_EQ(made->GetName().rfind(L"src", 0), 0u) << made->GetName().c_str();
        EXPECT_NE(made->GetName(), L"src");
        CorvanCore::PartMaterial* material = CorvanCore::GetOrCreatePartMaterial(*made);
        ASSERT_TRUE(material);
        float r = 0, g = 0, b = 0, a = 0;
        material->GetColors().GetDiffuse(r, g, b, a);
        // The tolerance allows for a colour that loses a little precision on its way through the
        // material.
        EXPECT_NEAR(g, 0.5f, 0.01f);
        // A move splits the source revision into two children, the new mesh first.
        std::vector<MStlRevisionSystem::MRelation*> links;
        MStlRevisionSystem::GetParentLinks(MStlRevisionSystem::GetRevisionGuid(made->GetStl(), false), links);
        if (keep) {
            // A kept source and the new part share the same global id, whereas a move is recorded
            // as a split with a link to its parent.
            EXPECT_EQ(MStlRevisionSystem::GetGlobalGuid(made->GetStl()),
                      MStlRevisionSystem::GetGlobalGuid(marked->GetStl()));
        } else {
            ASSERT_EQ(links.size(), 1u);
            EXPECT_EQ(links[0]->type, MStlRevisionSystem::eSplit);
            EXPECT_EQ(links[0]->splitIndex, 1);
        }
    }
}

TEST_F(FixCommands, UnifyAsksForMeshesThatCannotBeUnitedAndCancelLeavesNoStep)
{
    texts.Set(36552, L"Unite anyway?");
    // Every answer "no": problem triangles marked, nothing left to unite, no union step.
    Part* a = AddPart(L"a", PiercedCube(), true);
    Part* b = AddPart(L"b", PiercedCube(), true);
    // Stands in for the question box: it counts how often it is asked and answers "no" each time.
    Fix::GetFixCommandServices().askYesNoCancel = [this](const std::wstring&, const std::wstring&,
                                                         const std::wstring&) {
        ++questions;
        return Fix::YesNoCancelAnswer{IDNO, applyToAll};
    };
    for (bool all : {false, true}) {
        applyToAll = all;
        questions = 0;
        // The marks are cleared before each pass, so those found afterwards were set by this pass
        // and are not left over from the last one.
        a->GetMarking()->UnmarkAll();
        EXPECT_EQ(Fix::UnifyParts({a, b}, 21), 0) << all;
        // Two meshes cannot be united, so there are two questions, or just one when the first
        // answer is applied to all.
        EXPECT_EQ(questions, all ? 1 : 2);
        EXPECT_GT(a->GetMarking()->CountMarkedTriangles(), 0u);
        EXPECT_NE(LastKind(), 411);
    }

    CorvanFixProfileCurrent current;
    // A cancelled run: no union step, no history events; the profile stays unify-only.
    Part* good = AddPart(L"good", Cube(100), true);
    // The count is taken before the run, so the comparison after the cancel shows that no event
    // was added.
    const size_t events = CorvanCore::HistoryUtilities::GetMeshHistory(good->GetStl())->GetCount();
    // The repair is replaced by one that only raises the abort flag, which acts like a user
    // cancelling during the run.
    Fix::SetPartRepair([](AutomaticFixTarget&) { MProgress::SetAbortFlag(true); });
    EXPECT_EQ(Fix::UnifyParts({good}, 21), 1);
    // The whole list is searched and not only its last entry, so a union step buried under others
    // would be found as well.
    for (const auto& entry : manager.GetUndoList())
        EXPECT_NE(entry->GetOperation()->GetKind(), 411);
    EXPECT_EQ(CorvanCore::HistoryUtilities::GetMeshHistory(good->GetStl())->GetCount(), events);
    EXPECT_FALSE(MProgress::GetAbortFlag());
    const FixProfileAutomatic& steps = GetCurrentFixProfile()->automatic;
    EXPECT_TRUE(steps.unify);
    EXPECT_FALSE(steps.normals || steps.stitch || steps.holes || steps.sharpTriangles);

    // A run that goes through: the preparation merged into the step before, then 411.
    Fix::SetPartRepair([](AutomaticFixTarget&) {});
    EXPECT_EQ(Fix::UnifyParts({good}, 21), 2);
    EXPECT_EQ(LastKind(), 411);
    // Newest first: the run merged into the union step, the union step, the preparation
    // merged into the step before it.
    std::vector<std::pair<int32_t, bool>> newest;
    // Walks from the newest entry backwards and stops after three, as older entries belong to the
    // earlier parts of the test.
    for (auto it = manager.GetUndoList().rbegin(); it != manager.GetUndoList().rend() && newest.size() < 3; ++it)
        newest.emplace_back((*it)->GetOperation()->GetKind(), (*it)->IsGroupedWithPrevious());
    EXPECT_EQ(newest, (std::vector<std::pair<int32_t, bool>>{{411, true}, {411, false}, {2000, true}}));
}

TEST_F(FixCommands, UserPointsAreFlaggedOnlyWhereNewAndFreePointsGoByForce)
{
    testlog::Capture log("Log");
    Part* part = AddPart(L"cube", Cube(100), true);
    struct Case {
        const char* what;
        int32_t at[3];
        bool flagged;
    };
    const Case cases[] = {{"a corner in use", {100, 100, 100}, false}, {"a new position", {50, 50, 500}, true}};
    for (const Case& c : cases) {
        // The codes are cleared for each case, so a notification from the case before cannot be
        // counted.
        heard.codes.clear();
        const size_t entries = UndoEntries();
        ASSERT_TRUE(Fix::AddUserPoint(c.at)) << c.what;
        // A point on a used corner still makes its own undo step and history event; only the keep
        // flag and the notification depend on the point being new.
        EXPECT_EQ(UndoEntries(), entries + 1) << c.what;
        EXPECT_EQ(LastKind(), 400);
        EXPECT_EQ(LastHistoryKey(part->GetStl()), KeyOf(25)) << c.what;
        MStlPoint* p = part->GetStl()->FindPoint(c.at[0], c.at[1], c.at[2]);
        ASSERT_TRUE(p) << c.what;
        EXPECT_EQ((p->flags & STL_POINT_KEEP) != 0, c.flagged) << c.what;
        // Code 22 is the one AddUserPoint posts for changed points: once for the new point and not
        // at all for the corner.
        EXPECT_EQ(std::count(heard.codes.begin(), heard.codes.end(), 22), c.flagged ? 1 : 0) << c.what;
    }
    const std::vector<std::string> lines = LogLines(log);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "... Add User Point: [50, 50, 500] to part: cube"), lines.end());

    // Force 0 keeps the user point; force 1 removes it.
    ASSERT_TRUE(Fix::RemoveFreePoints(0));
    EXPECT_TRUE(part->GetStl()->FindPoint(50, 50, 500));
    ASSERT_TRUE(Fix::RemoveFreePoints(1));
    EXPECT_FALSE(part->GetStl()->FindPoint(50, 50, 500));
    const std::vector<std::string> after = LogLines(log);
    EXPECT_NE(std::find(after.begin(), after.end(), "... Remove all free points from part: cube"), after.end());

    // Through a placement the point rounds halves away from zero; one beyond the mesh's
    // coordinate range is refused before anything is recorded, as is a placement without
    // an inverse.
    const struct {
        const char* what;
        double scale[3];
        int32_t at[3];
        bool added;
        // Read only when the point was added, so the refused cases leave it empty.
        int32_t local[3];
    } placed[] = {
        {"halves", {2, 2, 2}, {3, 5, -7}, true, {2, 3, -4}},
        {"beyond the range", {0.001, 1, 1}, {2000000000, 0, 0}, false, {}},
        {"no inverse", {1, 1, 0}, {1, 2, 3}, false, {}},
    };
    // The halves are 1.5, 2.5 and -3.5 after division by the scale of 2. In the second case
    // 2000000000 / 0.001 is 2000000000000, far beyond the 2147483647 that an int32_t can hold. In
    // the third the z scale of 0 flattens the part, so there is no way back to a z coordinate.
    for (const auto& c : placed) {
        MMTransformMatrix placement;
        placement.SetScale(c.scale[0], c.scale[1], c.scale[2]);
        part->SetTransformation(placement);
        const size_t before = UndoEntries();
        EXPECT_EQ(Fix::AddUserPoint(c.at), c.added) << c.what;
        EXPECT_EQ(UndoEntries(), before + (c.added ? 1 : 0)) << c.what;
        if (c.added)
            EXPECT_TRUE(part->GetStl()->FindPoint(c.local[0], c.local[1], c.local[2])) << c.what;
    }
    // Counted again here, because the placed points above have added steps of their own.
    const size_t entries = UndoEntries();
    const int32_t at[3] = {1, 2, 3};

    // Not exactly one part: the box says so.
    AddPart(L"second", Cube(100), true);
    // Only the boxes from here on are of interest, one for each of the two refused commands.
    hvn::win::Prompter::ClearLog();
    EXPECT_FALSE(Fix::AddUserPoint(at));
    EXPECT_FALSE(Fix::RemoveFreePoints(0));
    ASSERT_EQ(hvn::win::Prompter::Log().size(), 2u);
    EXPECT_EQ(hvn::win::Prompter::Log()[0].text, L"Choose one part");
    EXPECT_EQ(hvn::win::Prompter::Log()[0].icon, MB_ICONINFORMATION);
    EXPECT_EQ(UndoEntries(), entries);
}

TEST_F(FixCommands, NoiseFlagMarksTheShellAndShellBitsFlipOnlyWhereTheyDiffer)
{
    Part* part = AddPart(L"cubes", Cubes(3), true);
    MStlBase* mesh = part->GetStl();
    MStlShellManager* shells = MStlShellManager::Get(mesh);
    // The triangle is taken from the middle shell, so marking the wrong neighbour on either side
    // would show.
    MStlTriangle* picked = shells->GetShell(shells, 1)->GetTriangle(0);
    ASSERT_TRUE(Fix::SetShellNoiseFlag(picked, true));
    EXPECT_TRUE(shells->GetShell(shells, 1)->IsMarked());
    const std::vector<bool> marked = Marks(mesh->GetMarking(), *mesh);
    // One cube's 12 triangles are marked out of 36, so the mark stays within the shell that was
    // picked.
    EXPECT_EQ(std::count(marked.begin(), marked.end(), true), 12);
    ASSERT_TRUE(Fix::SetShellNoiseFlag(picked, false));
    const std::vector<bool> cleared = Marks(mesh->GetMarking(), *mesh);
    EXPECT_EQ(std::count(cleared.begin(), cleared.end(), true), 0);
    EXPECT_FALSE(Fix::SetShellNoiseFlag(nullptr, true));

    // Hiding shells 0 and 2 flips 24 bits; hiding them again flips none; showing all
    // brings every bit back.
    const auto visible = [mesh] {
        // Adds each triangle's visibility as 0 or 1, which gives the number of visible triangles
        // in the mesh.
        int n = 0;
        mesh->ForEachTriangle([&](MStlTriangle* t) { n += t->IsVisible(); });
        return n;
    };
    ASSERT_TRUE(Fix::SetShellsFlagBit(part, {0, 2}, false));
    EXPECT_EQ(visible(), 12);
    // Asks the manager directly, because its return value counts the bits that were flipped, and
    // hiding hidden shells flips none.
    EXPECT_EQ(shells->SetCollectionsVisible({true, false, true}, false), 0u);
    ASSERT_TRUE(Fix::SetAllShellsFlagBit(part));
    EXPECT_EQ(visible(), 36);
    EXPECT_FALSE(Fix::SetShellsFlagBit(nullptr, {0}, true));
}

} // namespace
