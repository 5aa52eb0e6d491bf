// The marking commands as undo steps over the selected parts: what each action does to one
// marked triangle inside a grid, the notification it sends and the redraw; nothing at all
// without a selection; the drawn marking tools wait while the parts are shown see-through;
// the shading commands' two numberings; the marking tools' modes and sub-modes.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <tuple>
#include <utility>

#include "document/tests/DocumentFixture.h"
#include "common/progress/MProgress.h"
#include "kernel/mesh/core/MStlBase.h"
#include "model/operations/commands/MarkingOperations.h"
#include "model/scene/core/Application.h"
#include "model/scene/core/Notifications.h"
#include "model/scene/items/Material.h"
#include "model/scene/parts/StlMarking.h"
#include "ui/mainframe/MainFrame.h"
#include "ui/mainframe/commands/MarkingRunners.h"
#include "ui/mainframe/tests/CountingView.h"
#include "ui/mainframe/tests/FrameTestSupport.h"
#include "ui/view/CorvanView.h"

using namespace doctest_support;

namespace {

// A 4 x 4 grid of squares of 10 units, each two triangles, all facing up.
MStlBase* Grid()
{
    // The corner order matters beyond the facing: both triangles of a square start at its lower
    // left corner, and Reset tells them apart by their second corner.
    auto* m = new MStlBase();
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i) {
            const int32_t a[3] = {i * 10, j * 10, 0}, b[3] = {(i + 1) * 10, j * 10, 0};
            const int32_t c[3] = {(i + 1) * 10, (j + 1) * 10, 0}, e[3] = {i * 10, (j + 1) * 10, 0};
            m->AddTriangle(a, b, c);
            m->AddTriangle(a, c, e);
        }
    return m;
}

class MarkingCommands : public DocumentTest {
protected:
    // The members already exist when this body runs, so it only connects them. The part is moved
    // into the active data set before it is selected, since the commands work on the selected
    // parts.
    MarkingCommands()
    {
        MainFrameHooks::InstallFrameHost(&host);
        winApp.m_pMainWnd = &frame;
        view.set = Db()->GetActiveDataSet();
        frame.SetActiveView(&view, FALSE);
        part = new CorvanCore::Part(Grid());
        Db()->MoveItemToDataSet(Db()->GetActiveDataSet(), part, false);
        part->SetSelected(true);
    }
    // Members are destroyed in reverse order, the view before the frame. The frame's active view
    // and the two global pointers are therefore cleared first, or they would point at destroyed
    // objects.
    ~MarkingCommands() override
    {
        frame.SetActiveView(nullptr, FALSE);
        winApp.m_pMainWnd = nullptr;
        MainFrameHooks::InstallFrameHost(nullptr);
    }
    // Calls the frame's command routing directly, so the command has finished when this returns
    // and no message loop is needed.
    void Command(unsigned id) { frame.OnCmdMsg(id, int(CN_COMMAND), nullptr, nullptr); }
    std::vector<MStlTriangle*> Triangles()
    {
        std::vector<MStlTriangle*> out;
        part->GetStl()->ForEachTriangle([&](MStlTriangle* t) { out.push_back(t); });
        return out;
    }
    // Every triangle visible, only the lower triangle of the square (1, 1) marked: all three
    // of its corners are inner points.
    void Reset()
    {
        // Writes to the mesh directly and not through the undo manager, so a reset adds no step
        // but does not empty the undo list either.
        for (MStlTriangle* t : Triangles())
            t->attributes[1] |= STL_TRI_VISIBLE;
        part->GetMarking()->UnmarkAll();
        for (MStlTriangle* t : Triangles()) {
            // Both triangles of square (1, 1) start at 10, 10. The second corner of the lower one
            // is 20, 10 and that of the upper one 20, 20, so y == 10 picks the lower.
            if (t->points[0]->x == 10 && t->points[0]->y == 10 && t->points[1]->y == 10)
                part->GetMarking()->Mark(t);
        }
        ASSERT_EQ(part->GetMarking()->CountMarkedTriangles(), 1u);
    }
    size_t Hidden()
    {
        size_t n = 0;
        for (MStlTriangle* t : Triangles())
            n += !t->IsVisible();
        return n;
    }

    frametest::Host host;
    CMainFrame frame;
    CountingView view;
    CorvanCore::Part* part = nullptr;
};

// The recorder and the redraw count are set up after Reset, so they see the command alone. Exactly
// one notification and one full redraw are expected, even from 32919, which finds nothing hidden
// here.
TEST_F(MarkingCommands, EachActionIsOneUndoStepThatNotifiesAndRedraws)
{
    struct Case {
        unsigned id;
        uint32_t marked;
        size_t hidden;
        int32_t notification;
    };
    // Worked from 32 triangles with one marked: toggling leaves 31. An inner point touches six
    // triangles, so the three corners give 18; taking off the three edge neighbours, counted
    // twice, and two extra counts of the triangle itself leaves the 13 of 38136. Code 20 goes with
    // the actions on marks, 21 with those on visibility.
    const Case cases[] = {
        {32915, 31, 0, 20}, {32916, 0, 0, 20},  {32917, 0, 1, 21},  {32918, 0, 32, 21}, {32919, 1, 0, 21},
        // Expanding takes every triangle sharing a corner: twelve around one inner triangle.
        {38137, 0, 0, 20},  {38136, 13, 0, 20}, {38138, 0, 0, 20},  {38139, 3, 0, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        Reset();
        CodeRecorder codes(*document);
        const int redraws = view.full;
        Command(c.id);
        EXPECT_EQ(part->GetMarking()->CountMarkedTriangles(), c.marked);
        EXPECT_EQ(Hidden(), c.hidden);
        EXPECT_EQ(codes.codes, std::vector<int32_t>{c.notification});
        EXPECT_EQ(view.full, redraws + 1);
    }
    // A hidden triangle comes back unmarked; one undo brings back the hidden one, the next
    // its mark.
    Reset();
    Command(32917);
    Command(32919);
    EXPECT_EQ(Hidden(), 0u);
    EXPECT_EQ(part->GetMarking()->CountMarkedTriangles(), 0u);
    // Takes back 32919, the later command; the second call takes back 32917. Steps from the loop
    // above still lie beneath these two.
    ASSERT_TRUE(manager.Undo());
    EXPECT_EQ(Hidden(), 1u);
    ASSERT_TRUE(manager.Undo());
    EXPECT_EQ(Hidden(), 0u);
    EXPECT_EQ(part->GetMarking()->CountMarkedTriangles(), 1u);
}

TEST_F(MarkingCommands, ACancelledRunNeitherNotifiesNorRedraws)
{
    // The action cancels the way a user does, through the progress abort flag.
    class Cancelling : public Marking::IFunctorBase {
    public:
        // Toggles first, so there are 31 marks when the abort flag goes up. The single mark found
        // at the end proves that the run was rolled back and not merely skipped.
        void Apply(std::vector<CorvanCore::Part*>& parts) override
        {
            Marking::ToggleMarking().Apply(parts);
            MProgress::SetAbortFlag(true);
        }
    } action;
    Reset();
    CodeRecorder codes(*document);
    EXPECT_FALSE(MarkingRunners::RunMarking(76, MarkingRunners::kMarksChanged, action, {part, nullptr}));
    // The flag is shared by the whole program; left set, it would make later runs look cancelled.
    MProgress::ResetAbortFlag();
    // The manager may report its own restoring; the run's notification does not come.
    EXPECT_EQ(std::count(codes.codes.begin(), codes.codes.end(), MarkingRunners::kMarksChanged), 0);
    EXPECT_EQ(view.full, 0);
    EXPECT_EQ(part->GetMarking()->CountMarkedTriangles(), 1u) << "the marks as before";
}

// The part keeps its mark while deselected, so a command that fell back to unselected parts would
// show in the counts.
TEST_F(MarkingCommands, WithoutASelectionNothingHappensAndNothingIsSaid)
{
    Reset();
    part->SetSelected(false);
    CodeRecorder codes(*document);
    for (unsigned id : {32915u, 32916u, 32917u, 32918u, 32919u, 38136u, 38137u, 38138u, 38139u})
        Command(id);
    EXPECT_EQ(part->GetMarking()->CountMarkedTriangles(), 1u);
    EXPECT_EQ(Hidden(), 0u);
    EXPECT_TRUE(codes.codes.empty());
    EXPECT_EQ(view.full, 0);
    EXPECT_EQ(MessageBoxes(), 0u);
}

TEST_F(MarkingCommands, DrawnMarkingWaitsWhileThePartsAreSeeThrough)
{
    frametest::RecordingServices services;
    FrameHandling::InstallFrameServices(&services);
    CCorvanView corvanView;
    frame.SetActiveView(&corvanView, FALSE);
    corvanView.SetTransparencyMode(true, true);
    // With no part selected a marking tool normally answers with box 37334, as the last step
    // shows. Silence here means that the see-through check comes before the selection check.
    services.facts[FrameHandling::Fact::SelectedParts] = 0;
    for (unsigned id : {164u, 38135u, 38458u})
        Command(id);
    EXPECT_TRUE(services.calls.empty()) << "not even the selection message";
    corvanView.SetTransparencyMode(false, true);
    Command(164);
    EXPECT_EQ(services.calls, std::vector<frametest::Call>{frametest::Box(37334, MB_ICONERROR)});
    frame.SetActiveView(&view, FALSE);
    FrameHandling::InstallFrameServices(nullptr);
}

TEST_F(MarkingCommands, ShadingStoresThePreferenceAndDrawsTheVisiblePartsInTheViewsNumbering)
{
    frametest::RecordingPreferences preferences;
    int redraws = 0;
    // The handler captures a local variable by reference, so it has to be replaced before the test
    // returns.
    CorvanCore::SetRedrawAllViewsHandler([&] { ++redraws; });
    auto* hidden = new CorvanCore::Part(Grid());
    Db()->MoveItemToDataSet(Db()->GetActiveDataSet(), hidden, false);
    hidden->SetVisible(false);
    CorvanCore::GetOrCreatePartMaterial(*hidden)->SetViewMode(1);
    // Id, preference, the material's view mode.
    const std::tuple<unsigned, int32_t, int32_t> cases[] = {
        {32783, 1, 1}, {32781, 2, 3}, {32782, 3, 2}, {32784, 4, 4}, {33440, 5, 5}};
    for (const auto& [id, preference, mode] : cases) {
        SCOPED_TRACE(id);
        CodeRecorder codes(*document);
        const int before = redraws;
        Command(id);
        EXPECT_EQ(preferences.Take(L"View/Mode/shading_mode"), preference);
        EXPECT_EQ(CorvanCore::GetOrCreatePartMaterial(*part)->GetViewMode(), mode);
        EXPECT_EQ(CorvanCore::GetOrCreatePartMaterial(*hidden)->GetViewMode(), 1) << "hidden parts keep theirs";
        EXPECT_EQ(codes.codes, std::vector<int32_t>{31});
        EXPECT_EQ(redraws, before + 1);
    }
    EXPECT_TRUE(manager.GetUndoList().empty()) << "a display choice leaves no undo step";
    CorvanCore::SetRedrawAllViewsHandler({});
}

TEST_F(MarkingCommands, APickingToolTunesOnlyTheModeThatStartedAsItsKind)
{
    frametest::RecordingServices services;
    FrameHandling::InstallFrameServices(&services);
    services.facts[FrameHandling::Fact::SelectedParts] = 1;
    using frametest::Activated;
    using frametest::SubMode;
    struct Case {
        const char* what;
        std::map<int, int> kinds;
        std::set<int> refused;
        unsigned id;
        std::vector<frametest::Call> calls;
    };
    // Tool 33232 starts its mode first and sets sub-mode 5 only when the start succeeded and the
    // kind fits. Colour tool 33533 works the other way round: sub-mode 13 comes before the start,
    // and with another kind in mode 0 it does nothing at all.
    const Case cases[] = {
        {"started, its kind", {}, {}, 33232, {Activated(3), SubMode(3, 5)}},
        {"started, another kind", {{3, 7}}, {}, 33232, {Activated(3)}},
        {"refused to start", {}, {3}, 33232, {Activated(3)}},
        {"colour: mode 0 of kind 0", {}, {}, 33533, {SubMode(0, 13), Activated(0), frametest::AlternativeCursor(0)}},
        {"colour: mode 0 of another kind", {{0, 4}}, {}, 33533, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Writes into the same list as the services, so the order of calls across both can be
        // compared. The exchange below empties that list for the next case.
        frametest::RecordingMouseManager mice(services.calls);
        mice.kinds = c.kinds;
        mice.refused = c.refused;
        Command(c.id);
        EXPECT_EQ(std::exchange(services.calls, {}), c.calls);
    }
    FrameHandling::InstallFrameServices(nullptr);
}

TEST_F(MarkingCommands, TheMarkedBordersSwitchTogglesAndRedraws)
{
    CorvanCore::Renderers* renderers = app.GetRenderers();
    ASSERT_NE(renderers, nullptr);
    // Read and not assumed, since the test needs only that one command flips the switch and a
    // second restores it.
    const bool before = renderers->IsForceMarkedBorders();
    Command(32920);
    EXPECT_NE(renderers->IsForceMarkedBorders(), before);
    EXPECT_EQ(view.full, 1);
    Command(32920);
    EXPECT_EQ(renderers->IsForceMarkedBorders(), before);
    EXPECT_EQ(view.full, 2);
}

} // namespace
