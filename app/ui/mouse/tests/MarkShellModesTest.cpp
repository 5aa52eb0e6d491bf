// The shell, surface and border marking modes: a click marks or unmarks a whole shell, a
// surface, or works on the hole border nearest the pointer.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "MouseTestSupport.h"
#include "base/logging/MLogManager.h"
#include "base/logging/MLogPlugIn.h"
#include "base/tests/LogCapture.h"
#include "model/operations/manager/OperationManager.h"
#include "model/scene/core/Application.h"
#include "model/scene/parts/StlMarking.h"
#include "ui/mouse/marking/MarkShellModes.h"

using namespace mousetest;
using CorvanCore::Part;

namespace {

// Two separate squares in one mesh: two shells, left about x = -60, right about x = 60.
MStlBase* TwoShells()
{
    // Corners run counter-clockwise seen from +z, so both squares start out facing up, which the
    // inversion test relies on. They share no vertex: the left spans x -90 to -30, the right 30 to
    // 90. Adding the left square first fixes the order in which Marks() reports: two left
    // triangles, then two right ones.
    auto* mesh = new MStlBase();
    for (int32_t cx : {-60, 60}) {
        const int32_t a[3] = {cx - 30, -30, 0}, b[3] = {cx + 30, -30, 0}, c[3] = {cx + 30, 30, 0}, d[3] = {cx - 30, 30, 0};
        mesh->AddTriangle(a, b, c);
        mesh->AddTriangle(a, c, d);
    }
    return mesh;
}

// Pixel x is 150 plus model x, so these are 90 and 210, the squares' centres. Each centre lies on
// the diagonal shared by the square's two triangles, so tests must not depend on which of the two
// is hit.
const POINT kLeft{150 - 60, 150}, kRight{150 + 60, 150};

// Member order matters: m_logs is constructed before m_traceMask reads the level, and `owned` is
// destroyed before `view`.
class MarkShellModes : public ::testing::Test {
protected:
    MarkShellModes() : m_traceMask(MLogManager::GetPlugIn().GetLevel(MLogPlugIn::OUTPUT_FILE))
    {
        // Adds a bit to the saved mask instead of replacing it; the destructor writes the saved
        // value back, so other tests see the level unchanged.
        MLogManager::GetPlugIn().SetLevel(MLogPlugIn::OUTPUT_FILE, m_traceMask | 8);
        DocumentHooks::InstallPartMemoryStates(&memory);
        part = new Part(TwoShells());
        owned.reset(part);
        part->SetName(L"Bracket");
        view.set.AddItem(part);
        part->SetSelected(true);
    }
    ~MarkShellModes() override
    {
        // The set must let go of the part here, because `owned` deletes it while `view` still
        // exists.
        view.set.RemoveItem(part, false);
        // The hook points at the member `memory`, so it has to be cleared before that member is
        // destroyed.
        DocumentHooks::InstallPartMemoryStates(nullptr);
        MLogManager::GetPlugIn().SetLevel(MLogPlugIn::OUTPUT_FILE, m_traceMask);
        // The handler is static and may hold a lambda that refers to a test's local variables; an
        // empty one keeps it from outliving them.
        MMouseMarkShell::SetFixShellMarking({});
    }
    template <class Mode>
    void Click(Mode& mode, int subMode, POINT at, UINT keys = 0)
    {
        mode.SetSubMode(subMode);
        mode.OnLButtonDown(MK_LBUTTON | keys, at);
        // The release carries the modifier keys but not MK_LBUTTON, as Windows reports it once the
        // button is up.
        mode.OnLButtonUp(keys, at);
    }
    std::vector<bool> Marks()
    {
        std::vector<bool> out;
        part->GetStl()->ForEachTriangle([&](MStlTriangle* t) { out.push_back(part->GetMarking()->IsMarked(t)); });
        return out;
    }
    std::vector<int32_t> Kinds() const { return UndoKinds(manager); }

    CorvanCore::Application application;
    OperationManager manager;
    AnsweringMemory memory;
    MLogManager m_logs;
    LONG m_traceMask;
    testlog::Capture log{"Log"};
    SceneView view;
    std::unique_ptr<Part> owned;
    Part* part = nullptr;
};

TEST_F(MarkShellModes, AClickMarksTheShellAndAgainUnmarksIt)
{
    MMouseMarkShell shell(&view);
    Click(shell, MarkShellSubMode::MarkShell, kRight);
    EXPECT_EQ(Marks(), (std::vector<bool>{false, false, true, true}));
    Click(shell, MarkShellSubMode::MarkShell, kRight);
    EXPECT_EQ(Marks(), std::vector<bool>(4, false));
    // Stops the test before back() is called on an empty list. Only the newest undo step is
    // compared here.
    ASSERT_FALSE(Kinds().empty());
    EXPECT_EQ(Kinds().back(), 72);
    std::vector<std::string> lines;
    for (const auto& e : log.Events())
        if (e.message.find(" Shell based on triangle: [") != std::string::npos)
            lines.push_back(e.message);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].rfind("... Mark Shell", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1].rfind("... Unmark Shell", 0), 0u) << lines[1];
    // The expected ending is 21 characters long: 14 for "Shell marked: " and 7 for the part name.
    // The text searched for above is longer than that, so the subtraction cannot wrap.
    EXPECT_EQ(lines[0].substr(lines[0].size() - 21), "Shell marked: Bracket") << lines[0];
}

TEST_F(MarkShellModes, ShiftGoesThroughTheFixPagesShellMarking)
{
    std::vector<bool> handed;
    MMouseMarkShell::SetFixShellMarking([&](MStlTriangle* t, bool mark) {
        handed.push_back(mark);
        // The fix pages mark the shell's triangles in the mesh's marks.
        t->GetMesh()->GetMarking().Mark(t);
    });
    MMouseMarkShell shell(&view);
    Click(shell, MarkShellSubMode::MarkShell, kLeft, MK_SHIFT);
    EXPECT_EQ(handed, std::vector<bool>{true});
    const std::vector<bool> marks = Marks();
    // The handler marks just the triangle it is given, so one mark instead of two shows that the
    // mode did not mark the shell itself as well.
    EXPECT_EQ(std::count(marks.begin(), marks.end(), true), 1) << "the part shows what the fix pages marked";
    Click(shell, MarkShellSubMode::MarkShell, kLeft);
    EXPECT_EQ(handed.size(), 1u) << "without Shift the mode marks by itself";
}

TEST_F(MarkShellModes, InvertShellTurnsOnlyTheClickedShell)
{
    MMouseMarkShell shell(&view);
    Click(shell, MarkShellSubMode::InvertShell, kLeft);
    std::vector<bool> down;
    // Reversing a triangle flips its normal, so a negative z picks out the inverted ones.
    part->GetStl()->ForEachTriangle([&](MStlTriangle* t) { down.push_back(t->normal[2] < 0); });
    EXPECT_EQ(down, (std::vector<bool>{true, true, false, false}));
    ASSERT_FALSE(Kinds().empty());
    EXPECT_EQ(Kinds().back(), 81);
}

TEST_F(MarkShellModes, NothingWithoutASelectedPartOrOffThePart)
{
    MMouseMarkShell shell(&view);
    // This point is model x = 0, in the gap between the squares, and far above their rows 120 to
    // 180. The part is still selected, so only the miss can prevent a mark.
    Click(shell, MarkShellSubMode::MarkShell, POINT{150, 10});
    part->SetSelected(false);
    Click(shell, MarkShellSubMode::MarkShell, kLeft);
    MMouseMarkSurface surface(&view);
    Click(surface, MarkShellSubMode::MarkSurface, kLeft);
    EXPECT_EQ(Marks(), std::vector<bool>(4, false));
    EXPECT_TRUE(Kinds().empty());
}

TEST_F(MarkShellModes, SurfaceModeRunsTheSurfaceOperation)
{
    MMouseMarkSurface surface(&view);
    Click(surface, MarkShellSubMode::MarkSurface, kLeft);
    EXPECT_EQ(Marks(), (std::vector<bool>{true, true, false, false}));
    // Compares the whole list, so a second undo step from the same click would fail the test.
    EXPECT_EQ(Kinds(), std::vector<int32_t>{73});
}

TEST_F(MarkShellModes, ABorderOfACompactMeshIsFoundOnceTheMeshIsLoaded)
{
    for (bool yes : {false, true}) {
        SCOPED_TRACE(yes);
        part->GetMarking()->UnmarkAll();
        // Set on each pass, so that both answers start from a compact mesh with no marks.
        part->GetStl()->GetHybrid().SetStorageState(MStlStorageState::Compact);
        memory.yes = yes;
        memory.asked = 0;
        MMouseMarkEdge edge(&view);
        // Near the left square's left side.
        Click(edge, MarkShellSubMode::MarkAlongBorder, POINT{150 - 88, 150});
        // The question is asked once whichever answer follows; with a refusal the click leaves no
        // marks.
        EXPECT_EQ(memory.asked, 1);
        const std::vector<bool> marks = Marks();
        EXPECT_EQ(std::count(marks.begin(), marks.end(), true) > 0, yes);
    }
}

} // namespace
