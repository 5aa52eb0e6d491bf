// The noise-shell step: it removes what the installed finder names, undoes, and leaves the
// mesh whole when cancelled while finding or while removing.
#include <gtest/gtest.h>

#include "NoiseShellsTestSupport.h"
#include "PartOperationsTestSupport.h"
#include "common/progress/MProgress.h"
#include "kernel/mesh/regions/MStlShellManager.h"
#include "model/operations/parts/OperationNoiseShells.h"

using namespace CorvanCore;

namespace {

// A cube of 12 triangles beside `loose` single triangles, each a shell of its own.
MStlBase* BodyWithLooseTriangles(int32_t loose)
{
    // The cube brings 12 triangles. The loose ones start at x = 20000 and sit 10 apart with a
    // width of 5, so number 1 spans 20010 to 20015 and shares no corner with its neighbours, which
    // keeps each a separate shell.
    MStlBase* mesh = scenetest::Cube(10000);
    for (int32_t i = 0; i < loose; ++i)
        mesh->AddTriangle(20000 + 10 * i, 0, 0, 20005 + 10 * i, 0, 0, 20000 + 10 * i, 5, 0);
    return mesh;
}

// Cancels at the first progress report, which puts the cancel in the middle of the work.
struct AbortOnProgress : IProgressSink {
    void OnProgressChanged() override { MProgress::SetAbortFlag(true); }
};

class NoiseShells : public partops::Scene {
protected:
    // The finder, the progress sink and the abort flag are global and would carry over into the
    // next test, also after an assertion has ended this one early.
    ~NoiseShells() override
    {
        SetNoiseShellFinder(nullptr);
        MProgressManager::SetSink(nullptr);
        MProgress::SetAbortFlag(false);
    }
    bool RunOn(Part* part)
    {
        auto* op = new OperationNoiseShells();
        op->SetMesh(part->GetStl());
        return Run(op, {part});
    }
};

TEST_F(NoiseShells, RemovesWhatTheFinderNamesAndUndoes)
{
    Part* part = Add(BodyWithLooseTriangles(5000), L"noisy");
    SetNoiseShellFinder(noisetest::ShellsSmallerThanACube);
    ASSERT_TRUE(RunOn(part));
    EXPECT_EQ(part->GetStl()->CountTriangles(), 12u);
    ASSERT_EQ(manager.GetUndoList().size(), 1u);
    EXPECT_EQ(manager.GetUndoList().back()->GetOperation()->GetKind(), 92);

    ASSERT_TRUE(manager.Undo());
    EXPECT_EQ(part->GetStl()->CountTriangles(), 5012u);
    ASSERT_TRUE(manager.Redo());
    EXPECT_EQ(part->GetStl()->CountTriangles(), 12u);
}

TEST_F(NoiseShells, WithoutFinderOrNoiseNothingChanges)
{
    Part* part = Add(BodyWithLooseTriangles(3), L"noisy");
    ASSERT_TRUE(RunOn(part));
    // The mesh has four shells, the cube and three triangles, so 999 names none of them and has to
    // be passed over.
    SetNoiseShellFinder([](MStlBase&) { return std::vector<uint32_t>{999}; });
    ASSERT_TRUE(RunOn(part));
    EXPECT_EQ(part->GetStl()->CountTriangles(), 15u);

    // A handle whose mesh has gone refuses before anything is recorded.
    const size_t entries = manager.GetUndoList().size();
    // The operation outlives its mesh: `gone` is destroyed at the end of the block, before the
    // operation runs.
    auto* orphan = new OperationNoiseShells();
    {
        MStlBase gone;
        orphan->SetMesh(&gone);
    }
    EXPECT_FALSE(Run(orphan, {part}));
    EXPECT_EQ(manager.GetUndoList().size(), entries);
}

TEST_F(NoiseShells, CancelLeavesTheMeshWholeAndRecordsNothing)
{
    const struct {
        const char* when;
        bool duringRemoval;
    } cases[] = {{"while finding", false}, {"while removing", true}};
    for (const auto& c : cases) {
        Part* part = Add(BodyWithLooseTriangles(10000), L"noisy");
        const size_t entries = manager.GetUndoList().size();
        AbortOnProgress sink;
        if (c.duringRemoval) {
            SetNoiseShellFinder(noisetest::ShellsSmallerThanACube);
            MProgressManager::SetSink(&sink);
        } else {
            // Raises the flag but still returns the full list of shells, so the operation has to
            // look at the flag and can't rely on an empty answer.
            SetNoiseShellFinder([](MStlBase& mesh) {
                MProgress::SetAbortFlag(true);
                return noisetest::ShellsSmallerThanACube(mesh);
            });
        }
        EXPECT_FALSE(RunOn(part)) << c.when;
        // `sink` ends with this pass of the loop, so it is taken out before then.
        MProgressManager::SetSink(nullptr);
        MProgress::SetAbortFlag(false);
        // All 10000 loose triangles and the cube's 12 must be there, even if some had already been
        // removed.
        EXPECT_EQ(part->GetStl()->CountTriangles(), 10012u) << c.when;
        EXPECT_EQ(manager.GetUndoList().size(), entries) << c.when;
    }
}

} // namespace
