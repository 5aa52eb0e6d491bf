// The order system's calls into the program, made as the order system makes them: through
// the plug-in object the program hands the proxy at start-up.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "document/CorvanDoc.h"
#include "document/export/SceneExports.h"
#include "document/parts/OperationImport.h"
#include "document/project/ProjectInformation.h"
#include "exchange/ordrix/OrdrixBridge.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/tests/MeshFixtures.h"
#include "kernel/mesh/tracking/MStlRevision.h"
#include "model/operations/manager/OperationManager.h"
#include "model/projectmodel/database/AMDatabase.h"
#include "model/scene/core/IPreferences.h"
#include "model/projectmodel/database/AMProjectFile.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/database/History.h"
#include "model/scene/parts/Part.h"
#include "ordrixproxy/OrdrixPlugin.h"
#include "ui/preferences/CPreferencesRP.h"
#include "platform/mfc/CWinApp.h"
#include "platform/tests/TempFolder.h"
#include "platform/win/files/Paths.h"
#include "platform/win/window/Prompter.h"

using namespace Ordrix;

namespace {

// Fixture that plays the shell's side of start-up: each test begins with a proxy that claims to be
// installed, an empty prompt log and a new document. The proxy access, the prompter and the
// history slot are shared by the whole process, so whatever a test changes there has to be put
// back by the destructor.
class OrdrixPlugin : public ::testing::Test {
protected:
    OrdrixPlugin()
    {
        // Keeps a copy of the process-wide access before the probe below is replaced; the
        // destructor assigns it back.
        real = Proxy();
        // A proxy that is installed: the shell hands it the object.
        Proxy().probe = [] { return true; };
        // The probe's answer is remembered, so it has to be dropped after each change of the
        // probe, or the next attach would go by the old one.
        ForgetProbe();
        hvn::win::Prompter::ClearLog();
        hvn::win::Prompter::ClearScript();
        // Gives every test an unmodified document to start from, which the test of MarkModified
        // relies on.
        document->OnNewDocument();
    }
    // The body runs before any member is destroyed, so the plug-in is detached while the
    // application, the manager and the document still exist.
    ~OrdrixPlugin() override
    {
        // Detaching comes first, while the test's own access is still in place. Only then is the
        // saved access restored and the remembered answer dropped, so that the "installed" of this
        // test does not reach the next one.
        DetachPlugin();
        Proxy() = real;
        ForgetProbe();
        // The slot is cleared here and not at the end of the test that fills it, so that it is
        // also emptied when an ASSERT leaves that test early.
        Import::ContainsHistorySlot() = nullptr;
        hvn::win::Prompter::ClearScript();
    }

    // Attaches and returns the object as the proxy holds it, so that the tests call through the
    // same pointer as the order system. It uses EXPECT because ASSERT needs a void function; after
    // a failure the fallback to Plugin() still gives a valid reference, and the test reports
    // instead of crashing.
    ORDRIX::IOrdrixPlugin& Attached()
    {
        EXPECT_TRUE(AttachPlugin());
        ORDRIX::IOrdrixPlugin* plugin = ORDRIX::COrdrixPlugin::GetInstance().GetPlugin();
        EXPECT_NE(plugin, nullptr);
        return plugin ? *plugin : Plugin();
    }
    CorvanCore::Database* Db() { return app.GetDatabase(); }
    // Puts a named cube into the given data set, or into the main one when set is null. The
    // returned pointer is for calls and comparisons; the tests never delete it.
    CorvanCore::Part* AddPart(const wchar_t* name, CorvanCore::DataSet* set = nullptr)
    {
        auto* mesh = new MStlBase();
        fixtures::AddCube(*mesh, 10);
        auto* part = new CorvanCore::Part(mesh);
        part->SetName(name);
        Db()->MoveItemToDataSet(set ? set : Db()->GetMainDataSet(), part, false);
        return part;
    }
    // Widens the path one char at a time, which keeps it intact as long as the folder and the name
    // are plain ASCII.
    std::wstring File(const std::string& name) const
    {
        const std::string path = folder.File(name);
        return std::wstring(path.begin(), path.end());
    }
    // Collects the items of the main data set first and then those of the listed sets. The first
    // vector is a copy, so appending to it leaves the database as it is. The result is meant for
    // comparing the state before and after a call.
    std::vector<CorvanCore::IDataItem*> Items()
    {
        std::vector<CorvanCore::IDataItem*> items = Db()->GetMainDataSet()->GetItems();
        for (CorvanCore::DataSet* set : Db()->GetDataSets())
            items.insert(items.end(), set->GetItems().begin(), set->GetItems().end());
        return items;
    }
    size_t ItemCount() { return Items().size(); }
    static std::wstring LastComment(MHistory* history)
    {
        return history && history->GetCount() ? history->Get(history->GetCount() - 1)->comment : L"<none>";
    }

    ProxyAccess real;
    // Members are built from here down and destroyed in reverse: the application exists before the
    // document is made and is still there when the document goes.
    CWinApp winApp{L"OrdrixPluginTest"};
    CorvanCore::Application app;
    OperationManager manager;
    testsupport::TempFolder folder{"corvan-ordrix-"};
    std::unique_ptr<CCorvanDoc> document = std::make_unique<CCorvanDoc>();
};

TEST_F(OrdrixPlugin, OnlyAnInstalledProxyIsHandedTheObject)
{
    Proxy().probe = [] { return false; };
    // Without this the "installed" answer set up by the fixture could still count and the attach
    // would succeed.
    ForgetProbe();
    EXPECT_FALSE(AttachPlugin());
    EXPECT_EQ(ORDRIX::COrdrixPlugin::GetInstance().GetPlugin(), nullptr);

    Proxy().probe = [] { return true; };
    ForgetProbe();
    // Compares addresses: the proxy has to hold the program's own plug-in object, not a copy of
    // it.
    EXPECT_EQ(&Attached(), &Plugin());
    DetachPlugin();
    EXPECT_EQ(ORDRIX::COrdrixPlugin::GetInstance().GetPlugin(), nullptr);
}

TEST_F(OrdrixPlugin, APartGoesOutAsAProjectOfItsOwnUnderItsNameWithANewRevision)
{
    ORDRIX::IOrdrixPlugin& plugin = Attached();
    CorvanCore::Part* part = AddPart(L"bracket");
    // A second part in the same data set, so that an export of the whole set would be noticed in
    // the part count below.
    AddPart(L"other");
    // Read before the export, because the export itself gives the mesh in memory a new revision.
    const MStlRevisionSystem::MRevGuid before = MStlRevisionSystem::GetRevisionGuid(part->GetStl(), false);
    const std::wstring path = File("bracket.HvnAMX");
    ASSERT_TRUE(plugin.ExportPart(part, path, false));
    EXPECT_NE(MStlRevisionSystem::GetRevisionGuid(part->GetStl(), false), before);
    // The export also writes to the source part: its mesh history ends with a record of the full
    // path, closed by a line break.
    EXPECT_EQ(LastComment(CorvanCore::HistoryUtilities::GetMeshHistory(part->GetStl())), L"[Path] = " + path + L"\n");

    HvnAM::Database read;
    std::wstring error;
    ASSERT_TRUE(HvnAM::ReadProjectFile(path, read, error)) << error;
    ASSERT_EQ(read.GetUniqueParts().size(), 1u) << "the part alone, not its data set";
    EXPECT_EQ(read.GetUniquePart(0)->GetName(), L"bracket");
    EXPECT_EQ(part->GetStl()->CountTriangles(), read.GetUniquePart(0)->GetMesh()->CountTriangles());

    EXPECT_TRUE(plugin.ExportPart(part, File("asis.HvnAMX"), true));
    // The folder does not exist, so the file cannot be written; the failure comes back as false,
    // and so does a null part in the next call.
    EXPECT_FALSE(plugin.ExportPart(part, File("no/such/folder/x.HvnAMX"), false));
    EXPECT_FALSE(plugin.ExportPart(nullptr, File("none.HvnAMX"), false));
}

TEST_F(OrdrixPlugin, ThePlatformGoesOutWithItsPartsAndItsHistoryRecordsTheFile)
{
    ORDRIX::IOrdrixPlugin& plugin = Attached();
    auto* platform = new CorvanCore::DataSet();
    Db()->AddDataSet(platform);
    // Made active so that the export of the main data set further down is one of a platform that
    // is not active.
    Db()->ActivateDataSet(platform);
    AddPart(L"a", platform);
    AddPart(L"b", platform);
    const std::wstring path = File("platform.HvnAMX");
    ASSERT_TRUE(plugin.ExportPlatform(platform, path));
    EXPECT_EQ(LastComment(CorvanCore::HistoryUtilities::GetPlatformHistory(platform)), L"[Path] = " + path + L"\n");
    HvnAM::Database read;
    std::wstring error;
    ASSERT_TRUE(HvnAM::ReadProjectFile(path, read, error)) << error;
    ASSERT_EQ(read.GetPlatforms().size(), 1u);
    EXPECT_EQ(read.GetPlatform(0)->GetInstances().size(), 2u);

    // A platform that is not the active one goes out itself, not the active one.
    AddPart(L"main");
    // The main data set is exported while the other platform is still active; only the argument
    // may decide what goes out.
    ASSERT_TRUE(plugin.ExportPlatform(Db()->GetMainDataSet(), File("main.HvnAMX")));
    HvnAM::Database main;
    ASSERT_TRUE(HvnAM::ReadProjectFile(File("main.HvnAMX"), main, error)) << error;
    ASSERT_EQ(main.GetPlatforms().size(), 1u);
    size_t mainParts = 0;
    // Counts the parts of the main data set instead of assuming a number, by adding one for each
    // part the query yields.
    for (CorvanCore::Part* part : CorvanCore::DataSetQuery<CorvanCore::Part>(Db()->GetMainDataSet()))
        mainParts += part != nullptr;
    // The other platform has two parts. If the main one had two as well, the next check could not
    // tell which of them was written.
    ASSERT_NE(mainParts, 2u);
    EXPECT_EQ(main.GetPlatform(0)->GetInstances().size(), mainParts);
    // Exporting an inactive platform must not leave it active afterwards.
    EXPECT_EQ(Db()->GetActiveDataSet(), platform);
    EXPECT_FALSE(plugin.ExportPlatform(nullptr, File("none.HvnAMX")));
}

TEST_F(OrdrixPlugin, LoadingAFileGivesTheFirstItemItAddedAndAnyOtherFileChangesNothing)
{
    ORDRIX::IOrdrixPlugin& plugin = Attached();
    // The files the order system hands over: an additive-manufacturing project, the same
    // bytes under the program's project extension (another product's project), and this
    // program's own project.
    CorvanCore::Part* source = AddPart(L"ordered");
    const std::wstring amProject = File("order.HvnAMX");
    ASSERT_TRUE(ExportDataSetAsAmProject(Db()->GetMainDataSet(), amProject));
    // Without a platform an additive-manufacturing project brings nothing in.
    const std::wstring partOnly = File("part-only.HvnAMX");
    ASSERT_TRUE(ExportPartAsAmProject(source, partOnly));
    const std::wstring foreign = File("foreign") + GetProjectExtension();
    // Same bytes, other extension: together with the program's own project below, two kinds of
    // content now share one extension, so the extension alone cannot tell how to read a file.
    std::filesystem::copy_file(hvn::win::ToFsPath(amProject), hvn::win::ToFsPath(foreign));
    const std::wstring own = File("own") + GetProjectExtension();
    ASSERT_TRUE(WritePartsAsProjectFile(source, own));
    // A solid without a single facet, under an extension that LoadFile is expected to turn down.
    std::ofstream(folder.File("order.stl")) << "solid x\nendsolid x\n";
    const std::wstring extension = GetProjectExtension();
    // Has the right extension but breaks off inside its first tag, so the refusal has to come from
    // reading the content. The stream is a temporary and closes at the end of the statement,
    // before the file is loaded.
    std::ofstream(folder.File("broken") + std::string(extension.begin(), extension.end())) << "<no project";

    struct Case {
        std::wstring path;
        bool added;
    };
    const Case cases[] = {
        {amProject, true},
        {foreign, true},
        {own, true},
        {partOnly, false},
        {File("order.stl"), false},
        {File("broken") + GetProjectExtension(), false},
        {File("missing.HvnAMX"), false},
    };
    for (const Case& c : cases) {
        // Count and list are taken anew for each case, because the items added by earlier
        // successful cases stay in the database.
        const size_t before = ItemCount();
        const std::vector<CorvanCore::IDataItem*> there = Items();
        // Starts as null, so the check in the failing cases shows that LoadFile left no pointer
        // behind.
        CorvanCore::IDataItem* item = nullptr;
        EXPECT_EQ(plugin.LoadFile(item, c.path), c.added) << c.path;
        if (c.added) {
            ASSERT_NE(item, nullptr) << c.path;
            // The item has to be one that was not there before the call; returning an existing
            // item would also give a non-null pointer.
            EXPECT_EQ(std::count(there.begin(), there.end(), item), 0) << c.path;
            auto* part = dynamic_cast<CorvanCore::Part*>(item);
            ASSERT_NE(part, nullptr) << c.path;
            EXPECT_NE(part, source);
            // The files were made from the source cube, so the loaded mesh must have as many
            // triangles as that cube.
            EXPECT_EQ(part->GetStl()->CountTriangles(), source->GetStl()->CountTriangles()) << c.path;
        } else {
            EXPECT_EQ(item, nullptr) << c.path;
            EXPECT_EQ(ItemCount(), before) << c.path;
        }
    }
}

TEST_F(OrdrixPlugin, PicturesOfAPartAreDrawnByTheInstalledWriterAtTheOrderSystemsSize)
{
    ORDRIX::IOrdrixPlugin& plugin = Attached();
    CorvanCore::Part* part = AddPart(L"p");
    EXPECT_FALSE(plugin.SavePartPicture(part, File("p.jpg"))) << "no writer: no picture";
    CorvanCore::Part* drawn = nullptr;
    PictureParameters used;
    // The writer captures locals of this test by reference, so it must be taken out again before
    // they go out of scope, as the last line of the test does.
    PartPictureWriter() = [&](CorvanCore::Part* p, const std::wstring&, const PictureParameters& parameters) {
        drawn = p;
        used = parameters;
        return true;
    };
    EXPECT_TRUE(plugin.SavePartPicture(part, File("p.jpg")));
    EXPECT_EQ(drawn, part);
    // The size, the view and the quality are chosen by the plug-in, since the caller passes only
    // the part and a path. They are fixed here as values the order system depends on.
    EXPECT_EQ(used.width, 480);
    EXPECT_EQ(used.height, 360);
    EXPECT_EQ(used.view, 7);
    EXPECT_EQ(used.jpegQuality, 99);
    CorvanCore::Part loose(new MStlBase());
    // A writer is installed by now, so false can only come from the part itself.
    EXPECT_FALSE(plugin.SavePartPicture(&loose, File("loose.jpg"))) << "a part in no data set";
    EXPECT_FALSE(plugin.SavePartPicture(nullptr, File("none.jpg")));
    PartPictureWriter() = nullptr;
}

TEST_F(OrdrixPlugin, MarkingModifiedLeavesOneUndoStepAndAModifiedDocument)
{
    ORDRIX::IOrdrixPlugin& plugin = Attached();
    ASSERT_FALSE(document->IsModified());
    // The number of steps is compared with this start value, so steps that are already in the list
    // do not matter.
    const size_t steps = manager.GetUndoList().size();
    EXPECT_TRUE(plugin.MarkModified());
    EXPECT_EQ(manager.GetUndoList().size(), steps + 1);
    ASSERT_NE(manager.GetLastOperation(), nullptr);
    EXPECT_EQ(manager.GetLastOperation()->GetKind(), 2000);
    EXPECT_TRUE(document->IsModified());
    EXPECT_EQ(plugin.GetActivePlatform(), Db()->GetActiveDataSet()) << "no main window: the active one";
}

TEST_F(OrdrixPlugin, FilesWithHistoryAreKeptOnlyWhenTheUserSaysSo)
{
    ORDRIX::IOrdrixPlugin& plugin = Attached();
    // Stands in for looking into the files: a path with "/h" in it counts as having history, so
    // h1.stl and h2.stl do and plain.stl does not.
    Import::ContainsHistorySlot() = [](const std::wstring& path) { return path.find(L"/h") != std::wstring::npos; };
    // Called only for its effect: the general preferences object is asked for right after it and
    // has to exist.
    CPreferencesRP::GetInstance();
    CorvanCore::IPreferences* preferences = CorvanCore::IPreferences::GetInstance();
    ASSERT_NE(preferences, nullptr);
    const std::vector<std::wstring> all{L"/in/h1.stl", L"/in/plain.stl", L"/in/h2.stl"};
    struct Case {
        bool recorded;
        int answer;
        std::vector<std::wstring> kept;
    };
    // History the program records anyway needs no question.
    const Case cases[] = {{false, IDOK, all}, {false, IDCANCEL, {L"/in/plain.stl"}}, {true, IDCANCEL, all}};
    // With recording off, IDOK keeps all three files, while IDCANCEL drops h1 and h2 and leaves
    // plain.stl. With recording on, the scripted IDCANCEL is never asked for and all three stay.
    for (const Case& c : cases) {
        ASSERT_TRUE(preferences->SetValue(L"General/History", L"enable_history", c.recorded));
        hvn::win::Prompter::ClearLog();
        // One answer is scripted although two of the files have history, since a single question
        // covers the whole list.
        hvn::win::Prompter::Script({c.answer});
        std::vector<std::wstring> files = all;
        plugin.FilterHistoryFiles(files);
        EXPECT_EQ(files, c.kept) << c.answer;
        EXPECT_EQ(hvn::win::Prompter::Log().size(), c.recorded ? 0u : 1u) << "one warning for all files";

        // When recording is on, the answer above was not used up. It is cleared so that the next
        // call finds exactly one.
        hvn::win::Prompter::ClearScript();
        hvn::win::Prompter::Script({c.answer});
        EXPECT_EQ(plugin.ConfirmHistoryFile(L"/in/h1.stl"), c.recorded || c.answer == IDOK);
        // Empties the log of the question about h1.stl, so that the check below sees only what the
        // call for plain.stl does.
        hvn::win::Prompter::ClearLog();
        EXPECT_TRUE(plugin.ConfirmHistoryFile(L"/in/plain.stl"));
        EXPECT_TRUE(hvn::win::Prompter::Log().empty()) << "a file without history asks nothing";
        hvn::win::Prompter::ClearScript();
    }
}

} // namespace
