// The main windows' table layout and which of their buttons can run.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "../../../model/scene/tests/SceneTestSupport.h"
#include "document/project/ProjectContexts.h"
#include "document/project/ProjectFile.h"
#include "kernel/mesh/core/MStlBase.h"
#include "machines/editions/pages/jewellery/JewelleryExport.h"
#include "machines/editions/pages/jewellery/JewelleryJobs.h"
#include "machines/editions/pages/subpages/MainDialogs.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"
#include "model/scene/parts/UniquePart.h"
#include "platform/tests/TempFolder.h"
#include "platform/win/window/Prompter.h"

#include <fstream>

using namespace Corvan::Editions;

// The first button takes the placeholder's own rectangle and each further one sits a placeholder
// height plus the gap lower, so n buttons need n - 1 such steps of extra window height.
TEST(MainDialogs, TableButtonsStackBelowThePlaceholderAndGrowTheWindow)
{
    EXPECT_TRUE(LayOutTableButtons(nullptr, 8).places.empty()) << "no placeholder, no layout";
    EXPECT_EQ(LayOutTableButtons(nullptr, 8).growth, 0);

    const RECT placeholder{8, 10, 98, 50};
    // The count comes from the real jewellery button table, so adding or removing a button there
    // breaks the eight expected below.
    const MainTableLayout eight = LayOutTableButtons(&placeholder, JewelleryMainButtons().size());
    // This has to stop the test on a mismatch, because places[7] is indexed further down.
    ASSERT_EQ(eight.places.size(), 8u);
    // The placeholder is 50 - 10 = 40 high and the gap is 5, giving a step of 45 and a growth of 7
    // * 45 = 315.
    EXPECT_EQ(eight.growth, 7 * (40 + kMainTableGap));
    EXPECT_EQ(eight.places[1].top, 10 + 45);
    EXPECT_EQ(eight.places[7].bottom, 50 + 7 * 45);
    EXPECT_EQ(eight.places[7].left, 8);

    // Asking for more buttons than the table holds cuts the list at the maximum and does not fail.
    EXPECT_EQ(LayOutTableButtons(&placeholder, 12).places.size(), kMainTableMax);
    EXPECT_EQ(LayOutTableButtons(&placeholder, 1).growth, 0);
}

TEST(MainDialogs, ButtonsFollowThePartsOfTheActiveDataSet)
{
    struct Case {
        MainCommand command;
        bool jewellery;
        std::size_t parts, selected;
        bool enabled;
        // Rows that leave this out run with module 0; only the save-and-unload rows near the end
        // name one.
        int module = 0;
    };
    // Repair shows what the jewellery flag changes: with two parts and none selected it is off
    // without the flag and on with it, yet still off on an empty platform.
    const Case cases[] = {
        {MainCommand::ImportParts, false, 0, 0, true},
        {MainCommand::PreparePlatformState, false, 0, 0, true},
        {MainCommand::ToolsState, false, 2, 0, false},
        {MainCommand::ToolsState, false, 2, 1, true},
        {MainCommand::Repair, false, 2, 0, false},
        {MainCommand::Repair, true, 2, 0, true},
        {MainCommand::Repair, true, 0, 0, false},
        {MainCommand::SaveAndUnload, false, 0, 0, false},
        {MainCommand::SaveAndUnload, false, 1, 0, true},
        {MainCommand::SmoothState, true, 3, 0, false},
        {MainCommand::ReductionState, true, 3, 1, true},
        {MainCommand::Export, true, 3, 0, false},
        {MainCommand::Export, true, 3, 1, true},
        {MainCommand::KyvernSaveAndUnload, false, 0, 0, false},
        {MainCommand::KyvernSaveAndUnload, false, 3, 0, true},
        // A new project starts afresh also from an empty platform.
        {MainCommand::NewProject, true, 0, 0, true},
        // Not while the alignment module is active.
        {MainCommand::SaveAndUnload, false, 1, 1, false, kModuleWithoutSaveAndUnload},
        {MainCommand::KyvernSaveAndUnload, false, 1, 1, false, kModuleWithoutSaveAndUnload},
        // The Kyvern module checks its machine itself when it opens.
        {MainCommand::KyvernModule, false, 0, 0, true},
    };
    // The function takes parts and selected before the jewellery flag, unlike the order of the
    // fields in Case.
    for (const Case& c : cases)
        EXPECT_EQ(MainCommandEnabled(c.command, c.parts, c.selected, c.jewellery, c.module), c.enabled)
            << int(c.command) << " " << c.parts << " " << c.selected;
}

TEST(MainDialogs, TheKyvernTitleNamesTheMachine)
{
    EXPECT_EQ(KyvernFrameTitle(L"Corvan Kyvern", L"K 300"), L"Corvan Kyvern - K 300");
    // Trailing space is trimmed from the title, and without a machine name the dash is dropped
    // too.
    EXPECT_EQ(KyvernFrameTitle(L"Corvan Kyvern ", L""), L"Corvan Kyvern");
    EXPECT_EQ(KyvernFrameTitle(L"Corvan Kyvern ", L"K 300"), L"Corvan Kyvern - K 300");
}

TEST(JewelleryJobs, TypedNamesGetTheJobExtensionOnce)
{
    // Only an ending that already is the job extension, in either case, is kept. A lone final dot
    // is completed, another extension such as .stl stays in the name, and a dot in a folder name
    // does not count.
    const struct {
        const wchar_t* typed;
        const wchar_t* file;
    } cases[] = {
        {L"C:\\jobs\\ring", L"C:\\jobs\\ring.cjp"},
        {L"/jobs/ring.", L"/jobs/ring.cjp"},
        {L"/jobs/ring.CJP", L"/jobs/ring.CJP"},
        {L"/jobs/ring.stl", L"/jobs/ring.stl.cjp"},
        {L"/jobs.v2/ring", L"/jobs.v2/ring.cjp"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WithJobExtension(c.typed), c.file);
    // The folder keeps its closing separator, so a file name can be appended directly; a bare name
    // gives an empty folder.
    EXPECT_EQ(FolderOfPath(L"C:\\jobs\\ring.cjp"), L"C:\\jobs\\");
    EXPECT_EQ(FolderOfPath(L"ring.cjp"), L"");
}

TEST(JewelleryJobs, ABareNameIsSavedInTheFolderMadeOnTheWay)
{
    CorvanCore::Application application;
    CorvanCore::Database& database = *application.GetDatabase();
    auto* part = new CorvanCore::Part(scenetest::Cube(10, 0, 0, 0));
    database.MoveItemToDataSet(database.GetActiveDataSet(), part, false);
    testsupport::TempFolder temp{"corvan-jobs-"};
    ASSERT_TRUE(temp.IsValid());
    // Neither level exists yet, so the save has to create both before it can write.
    const std::wstring folder = std::filesystem::path(temp.Path()).wstring() + L"\\new\\deeper\\";

    ASSERT_TRUE(SaveJewelleryJob(L"ring.cjp", folder));
    const std::filesystem::path written = std::filesystem::path(temp.Path()) / "new" / "deeper" / "ring.cjp";
    std::error_code ec;
    EXPECT_GT(std::filesystem::file_size(written, ec), 0u) << written;
    // The current job is known by its bare name, without the folder it was written to.
    EXPECT_EQ(CurrentJobFileName(), L"ring.cjp");
    // A job is a project: the project reader gives the part back.
    {
        // Renaming the part and saving over the same file shows that the second save replaces the
        // content of the first.
        part->SetName(L"ring");
        ASSERT_TRUE(SaveJewelleryJob(L"ring.cjp", folder));
        // Reading into a separate database keeps the loaded part apart from the one still in the
        // application.
        CorvanCore::Database scene;
        CorvanReadContext context(&scene);
        CorvanSAXProjectFile file;
        ASSERT_TRUE(Load(context, file, written.wstring()));
        std::vector<std::wstring> names;
        std::vector<uint32_t> triangles;
        for (CorvanCore::Part* read : CorvanCore::DataSetQuery<CorvanCore::Part>(scene.GetActiveDataSet())) {
            names.push_back(read->GetName());
            // A part read without a mesh counts as 0 triangles, so the comparison fails instead of
            // the test crashing.
            triangles.push_back(read->GetStl() ? uint32_t(read->GetStl()->CountTriangles()) : 0u);
        }
        EXPECT_EQ(names, std::vector<std::wstring>{L"ring"});
        EXPECT_EQ(triangles, std::vector<uint32_t>{part->GetStl()->CountTriangles()});
    }

    // A file where a folder should go: refused, and the job stays the one saved before.
    std::filesystem::create_directories(std::filesystem::path(temp.Path()) / "blocked", ec);
    { std::ofstream(std::filesystem::path(temp.Path()) / "blocked" / "file") << "x"; }
    // The refusal shows a message, and this scripted answer closes it.
    hvn::win::Prompter::Script({IDOK});
    EXPECT_FALSE(SaveJewelleryJob(std::filesystem::path(temp.Path()).wstring() + L"/blocked/file/ring.cjp", L""));
    hvn::win::Prompter::ClearScript();
    EXPECT_EQ(CurrentJobFileName(), L"ring.cjp");
}

TEST(JewelleryJobs, OnlyAChangedPartAsksWhetherToSave)
{
    CorvanCore::Application application;
    CorvanCore::Database& database = *application.GetDatabase();
    auto* part = new CorvanCore::Part(scenetest::Cube(10, 0, 0, 0));
    database.MoveItemToDataSet(database.GetActiveDataSet(), part, false);
    ASSERT_NE(part->GetOriginalFileInfo(), nullptr);
    // False is the state with nothing to save and true, set further down, the one that raises the
    // question.
    part->GetOriginalFileInfo()->SetSyncState(false);
    hvn::win::Prompter::ClearLog();
    // The result is the same IDNO a person's No would give, so a caller needs no separate case for
    // an unchanged job.
    EXPECT_EQ(AskSaveJewelleryChanges(), IDNO);
    EXPECT_TRUE(hvn::win::Prompter::Log().empty()) << "nothing to save: no question";

    part->GetOriginalFileInfo()->SetSyncState(true);
    hvn::win::Prompter::Script({IDCANCEL});
    EXPECT_EQ(AskSaveJewelleryChanges(), IDCANCEL);
    hvn::win::Prompter::ClearScript();
    // Clearing the script leaves the log intact, and the earlier call added nothing to it, so the
    // single entry is this question.
    EXPECT_EQ(hvn::win::Prompter::Log().size(), 1u);
}

TEST(JewelleryExport, ThicknessesAndTheirConfigurationFiles)
{
    const std::vector<std::wstring> texts = LayerThicknessTexts();
    ASSERT_EQ(texts.size(), 6u);
    // The first entry is blank and stands for no thickness chosen.
    EXPECT_EQ(texts[0], L"");
    EXPECT_EQ(texts[1], L"0.012700");
    EXPECT_EQ(texts[5], L"0.076200");
    // The file name takes only the digits after the decimal point: 0.012700 becomes m012700.tcf.
    EXPECT_EQ(BuiltInConfigurationFile(L"C:\\Corvan\\", L"0.012700"), L"C:\\Corvan\\tallowby\\m012700.tcf");
}

TEST(JewelleryExport, ControlsFollowTheChoices)
{
    // Without the printer software only the job file can be saved.
    ExportChoices none;
    none.hasJobPath = true;
    ExportEnabling e = EnablingFor(none);
    EXPECT_TRUE(e.jobFile && e.ok);
    EXPECT_FALSE(e.options || e.thickness || e.ownConfiguration || e.sliceFile || e.configurationFile);
    // Saving the job is on by default, so it must be switched off to leave no work.
    none.saveJob = false;
    EXPECT_FALSE(EnablingFor(none).ok) << "nothing left to do";

    ExportChoices slices;
    // With the job out of the way, ok depends on the slice choices alone.
    slices.saveJob = false;
    slices.programFound = true;
    slices.option = 1;
    e = EnablingFor(slices);
    EXPECT_TRUE(e.options && e.thickness && e.thirdCheck);
    EXPECT_FALSE(e.ownConfiguration) << "no thickness chosen";
    EXPECT_FALSE(e.ok) << "no configuration or slice file";
    slices.thickness = 2;
    slices.hasConfigurationFile = slices.hasSlicePath = true;
    // The enabling is a result computed from the choices passed in, so it has to be asked for
    // again after they change.
    e = EnablingFor(slices);
    EXPECT_TRUE(e.ownConfiguration && e.sliceFile && e.ok);
    EXPECT_FALSE(e.configurationFile) << "own configuration not ticked";
}
