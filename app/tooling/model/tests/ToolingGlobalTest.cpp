/*
 * Tests the state object of the tooling work: resetting it, removing operations, converting
 * distances, creating output parts, checking validity and handing a project over when the state is
 * destroyed. The state reaches the application through an installed IToolingModelHost, which is
 * replaced here by a recorder whose return values a test can set. Because the hand-over happens in
 * the destructor, those tests put each state in a block of its own and look at the recorder
 * afterwards. The recorder is declared before the states, so it is still installed when they go.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <utility>

#include "kernel/mesh/core/MStlBase.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"
#include "tooling/model/ToolingGlobal.h"
#include "tooling/model/ToolingInformation.h"
#include "tooling/model/ToolingModelHost.h"

namespace {

// Installs itself for its lifetime and records the calls it gets. It writes no project and starts
// no program; it only returns the outcome chosen in writes and starts.
class RecordingHost : public IToolingModelHost {
public:
    RecordingHost() { InstallToolingModelHost(this); }
    ~RecordingHost() override
    {
        // The host is uninstalled first, so no later call can reach a destroyed recorder.
        InstallToolingModelHost(nullptr);
        // Each project lies in a folder made for it, so the whole parent folder is removed. A
        // folder that is already gone does no harm, as remove_all then just returns 0.
        for (const std::wstring& p : written)
            std::filesystem::remove_all(std::filesystem::path(p).parent_path());
    }
    void BeginStatusMessage(uint32_t id) override { calls.push_back("status " + std::to_string(id)); }
    void EndStatusMessage() override { calls.push_back("status end"); }
    void SetModifiedAndRefresh() override { calls.push_back("refresh"); }
    void FitViewPointToActiveDataSet() override { calls.push_back("fit"); }
    void RedrawAllViews() override { calls.push_back("redraw"); }
    bool WriteProject(const std::wstring& path) override
    {
        // The path is kept even when the write is to fail, so a test can check what is left at
        // that place.
        written.push_back(path);
        return writes;
    }
    bool LaunchWithProjects(const std::wstring& program, const std::vector<std::wstring>& projects,
                            const std::wstring& projectClass) override
    {
        launched.push_back(program);
        launchedProjects = projects;
        launchedClass = projectClass;
        return starts;
    }
    void ReportProjectNotHandedOver(const std::wstring& program, const std::wstring& project) override
    {
        reported.emplace_back(program, project);
    }

    // Results returned by WriteProject and LaunchWithProjects; setting one to false plays that
    // failure.
    bool writes = true, starts = true;
    std::vector<std::pair<std::wstring, std::wstring>> reported;
    std::vector<std::string> calls;
    std::vector<std::wstring> written, launched, launchedProjects;
    std::wstring launchedClass;
};

class RecordingEditor : public IToolingEditView {
public:
    void ClearEditorState() override { ++cleared; }
    int cleared = 0;
};

} // namespace

TEST(ToolingGlobal, ResetWithoutMouldedPartStillClearsAndEndsTheWork)
{
    RecordingEditor editor;
    MToolingGlobal tooling;
    tooling.editView = &editor;
    tooling.SetMode(3);
    tooling.stateA = 1, tooling.stateB = 2;
    tooling.offsets = {10, 20, 30};
    tooling.meshOperands.push_back(std::make_unique<MToolingStlData>());
    tooling.features.push_back(std::make_unique<MToolingSweep>());
    // The operation refers by plain pointer to an operand and a feature owned by the other two
    // lists, so those must be filled first.
    tooling.operations.push_back(std::make_unique<MToolingOperation>(tooling.meshOperands[0].get(),
                                                                     tooling.features[0].get(), 1));
    tooling.Reset();
    EXPECT_EQ(editor.cleared, 1);
    EXPECT_EQ(tooling.editView, nullptr);
    EXPECT_EQ(tooling.GetMode(), MToolingGlobal::NO_WORK);
    EXPECT_TRUE(tooling.operations.empty() && tooling.features.empty() && tooling.meshOperands.empty());
    // Only the first two offsets go back to zero; the third, 30, survives the reset.
    EXPECT_EQ(tooling.offsets, (std::array<int32_t, 3>{0, 0, 30}));
    EXPECT_EQ(tooling.stateA + tooling.stateB, 0);

    // With a moulded part its field goes and no part stays named.
    CorvanCore::Part moulded, cavity;
    tooling.SetMainPart(&moulded);
    tooling.SetPart(1, &cavity);
    ASSERT_NE(GetOrCreateToolingInformation(&moulded), nullptr);
    // Both parts are locals that are destroyed before tooling, so the reset also makes sure that
    // no slot names them by then.
    tooling.Reset();
    EXPECT_EQ(GetToolingInformation(&moulded), nullptr);
    for (int slot = 0; slot < MToolingGlobal::PART_SLOTS; ++slot)
        EXPECT_EQ(tooling.GetPart(slot), nullptr) << slot;
}

TEST(ToolingGlobal, RemovingAFeatureTakesEveryOperationOfItInOrder)
{
    MToolingGlobal tooling;
    tooling.meshOperands.push_back(std::make_unique<MToolingStlData>());
    for (int i = 0; i < 2; ++i)
        tooling.features.push_back(std::make_unique<MToolingSweep>());
    MToolingStlData* target = tooling.meshOperands[0].get();
    MToolingFeature* a = tooling.features[0].get();
    MToolingFeature* b = tooling.features[1].get();
    // The tools are b, a, a, b, b with kinds 1 to 5, which lets the kinds show both what is left
    // and in which order.
    for (auto [tool, kind] : {std::pair{b, 1}, std::pair{a, 2}, std::pair{a, 3}, std::pair{b, 4}, std::pair{b, 5}})
        tooling.operations.push_back(std::make_unique<MToolingOperation>(target, tool, int16_t(kind)));
    // A feature counts as used through extra as well: kind 1 has tool b but goes together with
    // kinds 2 and 3, leaving 4 and 5.
    tooling.operations[0]->extra = a;
    EXPECT_TRUE(tooling.RemoveOperationsOfFeature(a));
    std::vector<int> kinds;
    for (const auto& operation : tooling.operations)
        kinds.push_back(operation->kind);
    EXPECT_EQ(kinds, (std::vector<int>{4, 5}));
    // The result tells whether anything was removed, so a second call for the same feature returns
    // false, as does a null feature.
    EXPECT_FALSE(tooling.RemoveOperationsOfFeature(a));
    EXPECT_FALSE(tooling.RemoveOperationsOfFeature(nullptr));
}

TEST(ToolingGlobal, DistancesBetweenMillimetresAndInternalUnits)
{
    // One millimetre is 10000 units, and halves round away from zero: 0.00015 mm is about 1.5
    // units and becomes 2, its negative becomes -2.
    const struct {
        float millimetres;
        int32_t units;
    } cases[] = {{0.25f, 2500}, {-0.25f, -2500}, {0.00015f, 2}, {-0.00015f, -2}, {0, 0}};
    MToolingGlobal tooling;
    for (const auto& c : cases) {
        tooling.SetCavityDistance(c.millimetres);
        EXPECT_EQ(tooling.cavityDistance, c.units) << c.millimetres;
    }
    tooling.offsets = {10000, 25000, -5000};
    double a = 0, b = 0, c = 0;
    tooling.GetPreviewDistances(a, b, c);
    // The first two distances come out swapped: offsets 10000, 25000 and -5000 give 2.5, 1 and
    // -0.5 mm.
    EXPECT_EQ(std::vector<double>({a, b, c}), std::vector<double>({2.5, 1, -0.5}));
}

TEST(ToolingGlobal, OutputPartTakesTheFieldsMeshOnceIntoTheMouldedPartsDataSet)
{
    RecordingHost host;
    CorvanCore::Database database;
    auto* moulded = new CorvanCore::Part();
    moulded->SetName(L"cup");
    database.MoveItemToDataSet(database.GetMainDataSet(), moulded, false);
    MToolingGlobal tooling;
    tooling.SetMainPart(moulded);
    EXPECT_EQ(std::wstring(moulded->GetStl()->GetName()), L"cup");
    auto* mesh = new MStlBase;
    // The mesh bears the name of the part already in the database, so the new part cannot simply
    // take it over.
    mesh->SetName(L"cup");
    GetOrCreateToolingInformation(moulded)->SetGeneratedMesh(mesh, true);
    // Output number n goes into slot n + 1: 3 fills slot 4.
    tooling.CreateOutputPart(3);
    CorvanCore::Part* made = tooling.GetPart(4);
    ASSERT_NE(made, nullptr);
    // The part takes the generated mesh itself, not a copy of it.
    EXPECT_EQ(made->GetStl(), mesh);
    EXPECT_EQ(made->GetDataSet(), database.GetMainDataSet());
    EXPECT_NE(made->GetName(), L"cup") << "made unique in the database";
    // The mesh was handed out: nothing more, the slot keeps its part.
    tooling.CreateOutputPart(3);
    EXPECT_EQ(tooling.GetPart(4), made);
    // Number 0 would fill slot 1, which stays empty because the field has no mesh left to give.
    tooling.CreateOutputPart(0);
    EXPECT_EQ(tooling.GetPart(1), nullptr);

    tooling.RefreshToolingParts(true);
    // The status message must enclose the work: it opens before the refresh, the fit and the
    // redraw and ends after them. The list also shows that creating the part made none of these
    // calls.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"status 34774", "refresh", "fit", "redraw", "status end"}));
    // Showing the result hides the moulded part.
    tooling.ShowToolingResult();
    EXPECT_FALSE(moulded->IsVisible());
}

// The work is valid only while its moulded part is one of the database's parts and carries
// its field: a part taken out of the database (kept for undo) no longer is, and neither is
// one that another data set holds without a field.
TEST(ToolingGlobal, TheWorkIsValidWhileItsMouldedPartIsInTheDatabaseWithItsField)
{
    CorvanCore::Database database;
    MToolingGlobal tooling;
    EXPECT_FALSE(tooling.HoldsValidWork(database)) << "no moulded part";
    auto* moulded = new CorvanCore::Part();
    database.MoveItemToDataSet(database.GetMainDataSet(), moulded, false);
    tooling.SetMainPart(moulded);
    // Being in the database is not enough; the part passes only once its field has been made.
    EXPECT_FALSE(tooling.HoldsValidWork(database)) << "no field yet";
    GetOrCreateToolingInformation(moulded);
    EXPECT_TRUE(tooling.HoldsValidWork(database));
    CorvanCore::Database other;
    EXPECT_FALSE(tooling.HoldsValidWork(other)) << "another database";
    // The state still names the part after this, so the answer has to come from the database and
    // not from the pointer alone.
    database.RemoveItem(moulded, true);
    EXPECT_FALSE(tooling.HoldsValidWork(database)) << "removed, kept only for undo";
}

TEST(ToolingGlobal, HandOverWritesAPrivateProjectAndStartsTheCaller)
{
    RecordingHost host;
    {
        // Leaving this block destroys the state, and that is what writes the project and starts
        // the program.
        MToolingGlobal tooling;
        tooling.handOver = true;
        tooling.returnProgram = L"/opt/caller/bin/corvan";
    }
    ASSERT_EQ(host.written.size(), 1u);
    const std::filesystem::path project(host.written[0]);
    EXPECT_EQ(project.extension(), ".mxp");
    struct stat fileStat{}, folderStat{};
    // The recorder never creates a file, so the one found here was made by the state before it
    // asked for the project to be written.
    ASSERT_EQ(stat(project.c_str(), &fileStat), 0);
    ASSERT_EQ(stat(project.parent_path().c_str(), &folderStat), 0);
    // The mask keeps the permission bits: the owner may read and write the file and enter the
    // folder, and nobody else has access.
    EXPECT_EQ(fileStat.st_mode & 0777, 0600u);
    EXPECT_EQ(folderStat.st_mode & 0777, 0700u);
    ASSERT_EQ(host.launched, (std::vector<std::wstring>{L"/opt/caller/bin/corvan"}));
    // An empty return project is still the second one named.
    EXPECT_EQ(host.launchedProjects, (std::vector<std::wstring>{project.wstring(), L""}));
    EXPECT_EQ(host.launchedClass, L"Tooling");
    EXPECT_TRUE(host.reported.empty());

    // A project that could not be written starts nothing; nor does a state without a
    // program, or one whose hand-over a new document's state took over.
    host.writes = false;
    {
        MToolingGlobal tooling;
        tooling.handOver = true;
        tooling.returnProgram = L"/opt/caller/bin/corvan";
    }
    {
        MToolingGlobal tooling;
        tooling.handOver = true;
    }
    EXPECT_EQ(host.launched.size(), 1u);
    // The first block's project and the failed one make two; the state without a program did not
    // even ask for a write.
    ASSERT_EQ(host.written.size(), 2u);
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(host.written[1]).parent_path()))
        << "nothing of the failed project stays behind";
    host.writes = true;
    auto replaced = std::make_unique<MToolingGlobal>();
    replaced->handOver = true;
    replaced->returnProgram = L"/opt/caller/bin/corvan";
    replaced->returnProject = L"/tmp/return.mxp";
    MToolingGlobal next;
    // Takes the flag and the return project over and disarms the old state, so destroying that one
    // next starts nothing.
    next.TakeHandOverFrom(*replaced);
    replaced.reset();
    EXPECT_EQ(host.launched.size(), 1u);
    EXPECT_TRUE(next.handOver);
    EXPECT_EQ(next.returnProject, L"/tmp/return.mxp");
    // Without this, next would hand over in its own destructor at the end of the test.
    next.handOver = false;
    EXPECT_TRUE(host.reported.empty());

    // A caller that does not start leaves the written work where only this program knows it:
    // the person is told where, and the work stays there.
    host.starts = false;
    {
        MToolingGlobal tooling;
        tooling.handOver = true;
        tooling.returnProgram = L"/opt/caller/bin/gone";
    }
    ASSERT_EQ(host.reported.size(), 1u);
    EXPECT_EQ(host.reported[0].first, L"/opt/caller/bin/gone");
    // The path reported is that of the project just written, and its file must still exist after
    // the state is gone.
    EXPECT_EQ(host.reported[0].second, host.written.back());
    EXPECT_TRUE(std::filesystem::exists(host.written.back()));
}
