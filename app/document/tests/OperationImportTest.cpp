// File > Import part...: the open dialog through the command, one undo step for what the
// files bring, the readers chosen by extension, the history question, the placement in
// rows, the notifications; the history search of project and part files; the dialog's
// filter.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <chrono>
#include <set>
#include <thread>

#include "DocumentFixture.h"
#include "common/MInternalUnits.h"
#include "common/progress/MProgress.h"
#include "document/import/ConverterHolder.h"
#include "document/import/ImportFileFilter.h"
#include "document/parts/OperationImport.h"
#include "document/project/ImportHistory.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/tracking/MStlRevision.h"
#include "machines/MSAXMachine.h"
#include "model/exchange/HvnSaxProjectWriter.h"
#include "model/operations/assemblies/CompositeTranslation.h"
#include "model/operations/parts/PartOperationServices.h"
#include "model/scene/core/IPreferences.h"
#include "model/operations/parts/PartMaterialColours.h"
#include "model/projectmodel/database/AMDatabase.h"
#include "model/projectmodel/database/AMProjectFile.h"
#include "model/scene/items/Material.h"
#include "model/scene/items/MachineLayer.h"
#include "model/scene/parts/UniquePart.h"
#include "platform/mfc/CString.h"
#include "platform/win/CodePage.h"
#include "platform/win/window/Prompter.h"
#include "ui/preferences/CPreferencesRP.h"
#include "ui/preferences/chapters/PreferenceChapters.h"

using namespace doctest_support;

namespace {

class ImportCommand : public DocumentTest {
protected:
    // History that is not recorded is what the question is about.
    ImportCommand() { RecordHistory(false); }
    // The slot and the history switch outlive the test, so both are reset for whatever runs next.
    // With an empty slot, the files themselves are searched for history.
    ~ImportCommand() override
    {
        Import::ContainsHistorySlot() = nullptr;
        RecordHistory(true);
    }

    // The history manager's switch, which the shell's preferences hold.
    static void RecordHistory(bool on)
    {
        // A failed ASSERT leaves this function alone and not the test that called it; it also
        // needs a function that returns void.
        CPreferencesRP* root = CPreferencesRP::GetInstance();
        ASSERT_NE(root, nullptr);
        auto* general = dynamic_cast<CPreferencesChapterRP*>(root->FindChapter(L"General"));
        // Chapters are created when they are missing and reused otherwise, since this runs at
        // least twice per test, from the constructor and the destructor.
        if (!general)
            general = root->AddChapter(std::make_unique<CPreferencesChapterRP>(L"General"));
        if (!general->FindChapter(L"History")) {
            auto history = std::make_unique<CPreferencesChapterRP>(L"History");
            // The new element starts as true; the SetValue below then writes the wanted value,
            // whether the element is new or was there before.
            history->AddElement<CPreferencesElementSimpleRP<bool>>(true, L"enable_history");
            general->AddChapter(std::move(history));
        }
        ASSERT_TRUE(CorvanCore::IPreferences::GetInstance()->SetValue(L"General/History", L"enable_history", on));
    }

    // The command as the menu sends it, the open dialog answered with the names.
    void RunCommand(int answer, const std::wstring& names, std::vector<hvn::win::PromptStep> more = {})
    {
        // Prompts take their scripted answers in order and the open dialog comes first, so its
        // step goes in front of the answers for later message boxes. Several names are joined with
        // a bar.
        hvn::win::PromptStep dialog;
        dialog.answer = answer;
        dialog.text = names;
        more.insert(more.begin(), dialog);
        hvn::win::Prompter::ScriptSteps(more);
        // The command is handled within this call, so a test can check parts, messages and undo
        // steps as soon as RunCommand returns.
        document->OnCmdMsg(32925, int(CN_COMMAND), nullptr, nullptr);
    }
    std::wstring Cube(const std::string& name, float x, float edge = 4)
    {
        // This member hides the support function of the same name, which is why that one is called
        // with its namespace.
        return W(Stl(name, BinaryStl(doctest_support::Cube(x, 0, 0, edge))));
    }
    size_t UndoSteps() const { return manager.GetUndoList().size(); }
    static hvn::win::PromptStep Answer(int answer)
    {
        hvn::win::PromptStep step;
        step.answer = answer;
        return step;
    }
};

TEST_F(ImportCommand, TheMenuCommandIsOfferedAndImportsTheChosenFilesAsOneStep)
{
    CCmdUI ui;
    ui.m_nID = 32925;
    // Starts from a value that is neither TRUE nor FALSE, so a handler that greys the entry has to
    // write FALSE over it.
    ui.m_bEnabled = 2;
    document->OnCmdMsg(32925, int(CN_UPDATE_COMMAND_UI), &ui, nullptr);
    EXPECT_NE(ui.m_bEnabled, FALSE) << "not greyed as pending";

    // The part that is already there comes in before the steps are counted and the recorder is
    // attached, so neither includes it.
    CorvanCore::Part* old = Import("old.stl", 0);
    const size_t steps = UndoSteps();
    CodeRecorder codes(*document);
    // ".STL" in capitals goes to the mesh reader as ".stl" does.
    const std::wstring a = Cube("a.stl", 20), b = Cube("B.STL", 40);
    hvn::win::Prompter::ClearLog();
    RunCommand(IDOK, a + L"|" + b);

    const auto log = hvn::win::Prompter::Log();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log[0].kind, L"FileOpen");
    EXPECT_EQ(log[0].caption, Text(37051));
    // Searching backwards from position 0 can match at the start alone, so a result of 0 means
    // "begins with". The message checks further down use the same form.
    EXPECT_EQ(log[0].text.rfind(Text(37149) + L"\n", 0), 0u) << "the all-files entry comes first";
    ASSERT_EQ(Parts().size(), 3u);
    EXPECT_FALSE(old->IsSelected()) << "what was there is deselected";
    EXPECT_TRUE(Parts()[1]->IsSelected());
    EXPECT_TRUE(Parts()[2]->IsSelected());
    EXPECT_EQ(UndoSteps(), steps + 1);
    // The whole list is compared: two files still give one code of each kind, in this order.
    EXPECT_EQ(codes.codes, (std::vector<int32_t>{DocCodeNewProject, DocCodePartsLoaded}));

    manager.Undo();
    EXPECT_EQ(Parts().size(), 1u) << "one undo takes both files back";
}

TEST_F(ImportCommand, ACancelledDialogChangesNothingAndLeavesNoUndoStep)
{
    Import("old.stl", 0);
    const size_t steps = UndoSteps();
    CodeRecorder codes(*document);
    // The dialog holds the name of a readable file, so it is the Cancel, and not a missing name,
    // that keeps the import from happening.
    RunCommand(IDCANCEL, Cube("a.stl", 20));
    EXPECT_EQ(Parts().size(), 1u);
    EXPECT_EQ(UndoSteps(), steps);
    EXPECT_TRUE(codes.codes.empty());
    EXPECT_TRUE(Parts()[0]->IsSelected()) << "the selection stays";
}

TEST_F(ImportCommand, WithoutAConverterACadFileIsReportedAndNothingElseHappens)
{
    const std::wstring noExtension = W(folder.File("drawing"));
    const std::wstring iges = W(folder.File("plate.igs"));
    WriteFile(folder.File("drawing"), "solid?");
    WriteFile(folder.File("plate.igs"), "S      1\n");
    const size_t steps = UndoSteps();
    CodeRecorder codes(*document);
    // A name without an extension takes the same way as a CAD extension. Each round scripts one OK
    // for the warning, and the log is cleared first so that one message per file can be counted.
    for (const std::wstring& file : {noExtension, iges}) {
        hvn::win::Prompter::ClearLog();
        RunCommand(IDOK, file, {Answer(IDOK)});
        const std::vector<std::wstring> messages = Messages();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].rfind(Text(41447), 0), 0u);
        EXPECT_NE(messages[0].find(file), std::wstring::npos) << "names the file";
    }
    EXPECT_TRUE(Parts().empty());
    EXPECT_EQ(UndoSteps(), steps) << "an import that brought nothing is no step";
    EXPECT_TRUE(codes.codes.empty()) << "no notification without new items";

    // With a mesh beside it the mesh still comes in.
    RunCommand(IDOK, iges + L"|" + Cube("m.stl", 0), {Answer(IDOK)});
    // The CAD file fails first in the list and the mesh after it is still read, which makes this
    // run a step of its own.
    EXPECT_EQ(Parts().size(), 1u);
    EXPECT_EQ(UndoSteps(), steps + 1);
}

// With the converter's scripted stand-in as the installed converter: its formats in the
// dialog, and a CAD file converted into parts.
class CadImport : public ImportCommand {
protected:
    // Members are initialised before this body runs, so script and iges can be used here although
    // they are declared further down. The answers are written before the holder is made, so they
    // are in place whenever it first asks.
    CadImport()
    {
        std::filesystem::create_directories(script);
        setenv("CORVAN_STANDIN_DIR", script.c_str(), 1);
        // Two formats are announced: iges, which the program's own readers do not take, and stl,
        // which they do. The filter test needs one of each.
        WriteFile(script + "/get-imported-formats.answer",
                  "<formats><format name=\"iges\"><title>IGES</title><filter>*.igs</filter>"
                  "<filter>*.iges</filter></format><format name=\"stl\"><filter>*.stl</filter></format></formats>");
        WriteFile(script + "/interactive-convert.answer",
                  "<log><message type=\"warning\">units guessed</message></log>");
        // Two bodies of one name.
        std::unique_ptr<MStlBase> a(CubeMesh(10)), b(CubeMesh(20, 30));
        a->SetName(L"Body");
        b->SetName(L"Body");
        HvnSaxProjectWriter writer;
        writer.AddMesh(a.get());
        writer.AddMesh(b.get());
        // An EXPECT, because the ASSERT macros return from their function and cannot be used in a
        // constructor.
        EXPECT_TRUE(writer.Write(W(script + "/interactive-convert.result").c_str(), false));
        WriteFile(folder.File("plate.igs"), "S      1\n");
        holder = std::make_unique<ConverterHolder>(W(CORVAN_CONVERTER_STANDIN));
    }
    ~CadImport() override { unsetenv("CORVAN_STANDIN_DIR"); }

    std::string script = folder.File("script");
    std::wstring iges = W(folder.File("plate.igs"));
    std::unique_ptr<ConverterHolder> holder;
};

TEST_F(CadImport, TheDialogOffersTheConvertersNewFormats)
{
    hvn::win::Prompter::ClearLog();
    // Cancel is enough here, since the filter is in the log as soon as the dialog has been shown.
    RunCommand(IDCANCEL, iges);
    const auto log = hvn::win::Prompter::Log();
    ASSERT_FALSE(log.empty());
    // The entry is the format's title, a common text and the patterns joined with semicolons: two
    // filter elements become one entry.
    EXPECT_NE(log[0].text.find(L"IGES " + Text(41382) + L" (*.igs;*.iges)"), std::wstring::npos) << log[0].text;
    EXPECT_EQ(log[0].text.find(L"stl " + Text(41382)), std::wstring::npos) << "meshes have their entry already";
}

TEST_F(CadImport, ACadFileBecomesUniquelyNamedSelectedPartsInOneStep)
{
    const size_t steps = UndoSteps();
    hvn::win::Prompter::ClearLog();
    RunCommand(IDOK, iges);
    EXPECT_TRUE(Messages().empty());
    const std::vector<CorvanCore::Part*> parts = Parts();
    ASSERT_EQ(parts.size(), 2u);
    // Both bodies were written with the name Body, so the import has to change at least one of the
    // names.
    EXPECT_NE(parts[0]->GetName(), parts[1]->GetName());
    EXPECT_TRUE(parts[0]->IsSelected() && parts[1]->IsSelected());
    EXPECT_EQ(UndoSteps(), steps + 1);
    EXPECT_FALSE(std::filesystem::exists(holder->LastConversion().resultPath)) << "the result is read once";
    manager.Undo();
    EXPECT_TRUE(Parts().empty());
}

// A body's colour becomes its part's material, white and an untouched material count as
// none; every part is a new identity remembering the CAD file's folder, not the file the
// converter wrote.
TEST_F(CadImport, PartsTakeTheirBodiesColoursAndAreNewPartsOfTheCadFilesFolder)
{
    // Replaces the fixture's result with three bodies: one red, one white, and one whose
    // attributes are left as the mesh was made.
    std::unique_ptr<MStlBase> red(CubeMesh(10)), white(CubeMesh(10, 30)), plain(CubeMesh(10, 60));
    for (auto& [mesh, diffuse] : {std::pair{red.get(), 0xFF0000FFu}, {white.get(), 0xFFFFFFFFu}}) {
        MStlDisplayAttributes a = mesh->GetDisplayAttributes();
        a.colour = diffuse;
        mesh->SetDisplayAttributes(a);
    }
    // Gives the red body an identity that is known here, so that the check further down can show
    // that the imported part did not keep it.
    MStlRevisionSystem::GetIDCard(red.get())->RegenerateGlobalGuid();
    const MStlRevisionSystem::MGlobalGuid written = MStlRevisionSystem::GetGlobalGuid(red.get());
    HvnSaxProjectWriter writer;
    for (MStlBase* mesh : {red.get(), white.get(), plain.get()})
        writer.AddMesh(mesh);
    ASSERT_TRUE(writer.Write(W(script + "/interactive-convert.result").c_str(), false));
    CPreferencesRPMaterials* materials = CPreferencesRP::GetInstance()->GetMaterials();
    ASSERT_NE(materials, nullptr);
    // Read before the import, because handing out a material moves both the current material and
    // the counter on.
    const DWORD firstHandedOut = materials->GetCurrentMaterial().GetDiffuse();
    const int counter = materials->GetCounter();

    RunCommand(IDOK, iges);
    const std::vector<CorvanCore::Part*> parts = Parts();
    ASSERT_EQ(parts.size(), 3u);
    auto diffuse = [](CorvanCore::Part* part) {
        auto* material = dynamic_cast<CorvanCore::PartMaterial*>(CorvanCore::GetPartMaterialProperty(part));
        // 0 stands for a part without such a material, so a missing one fails the comparison and
        // does not crash the test.
        return material ? material->GetColors().GetDiffuse() : 0u;
    };
    EXPECT_EQ(diffuse(parts[0]), 0xFF0000FFu);
    EXPECT_EQ(parts[0]->GetStl()->GetDisplayAttributes().colour, 0xFF0000FFu) << "the view draws the part's material";
    EXPECT_EQ(parts[0]->GetStl()->GetDisplayAttributes().material0, 0xFF7F7F7Fu) << "the converter's grey light";
    EXPECT_EQ(diffuse(parts[1]), firstHandedOut) << "white is no colour";
    // The counter runs from 0 to 4 and wraps: starting at 4, two parts take it to (4 + 2) % 5 = 1.
    // The red part takes none, or the result would be one further.
    EXPECT_EQ(materials->GetCounter(), (counter + 2) % 5) << "the two without colour took the next materials";

    EXPECT_FALSE(MStlRevisionSystem::GetGlobalGuid(parts[0]->GetStl()) == written);
    // The program's own form of a folder, as the mesh imports record it.
    std::wstring folderPath = iges.substr(0, iges.find_last_of(L"/\\") + 1);
    // The recorded folder keeps its closing separator and uses backslashes, so the expected text
    // is built the same way: /a/b/plate.igs becomes \a\b\.
    std::replace(folderPath.begin(), folderPath.end(), L'/', L'\\');
    for (CorvanCore::Part* part : parts) {
        ASSERT_NE(part->GetOriginalFileInfo(), nullptr);
        EXPECT_EQ(part->GetOriginalFileInfo()->folder, folderPath);
        // The extension is that of the mesh the part now holds, although the chosen file was an
        // .igs.
        EXPECT_EQ(part->GetOriginalFileInfo()->extension, L".stl");
    }
}

// While the converter works the program goes on handling its messages: a timer of a window
// fires before the conversion has ended. Without a converter there is only the warning.
TEST_F(CadImport, MessagesAreHandledWhileTheConverterWorksAndWithoutOneOnlyTheWarningShows)
{
    // The delay gives the 50 ms timer below time to fire several times while the conversion is
    // running.
    WriteFile(script + "/interactive-convert.delay-ms", "400");
    // The window procedure must convert to a plain function pointer, so its lambda captures
    // nothing and counts in statics. They are set to zero by hand because statics keep their
    // values when the test is repeated in one process.
    static int ticks = 0, ticksWhileBusy = 0;
    ticks = ticksWhileBusy = 0;
    WNDCLASSW type{};
    type.lpfnWndProc = [](HWND window, UINT message, WPARAM w, LPARAM l) -> LRESULT {
        if (message == WM_TIMER) {
            ++ticks;
            // Ticks that come before or after the conversion are counted in ticks alone, so a
            // message loop that runs only once the converter has finished would not pass.
            MHvnConvertInterface3* client = ConverterHolder::Get() ? ConverterHolder::Get()->GetConverter() : nullptr;
            ticksWhileBusy += client && client->IsBusy() ? 1 : 0;
        }
        return DefWindowProcW(window, message, w, l);
    };
    type.lpszClassName = L"CadImportTicks";
    RegisterClassW(&type);
    HWND window = CreateWindowExW(0, L"CadImportTicks", L"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    SetTimer(window, 1, 50, nullptr);
    EXPECT_EQ(holder->RunConversion(iges), int(MHvnConvertInterface3::eSuccess));
    KillTimer(window, 1);
    DestroyWindow(window);
    // One tick is enough. About eight would fit into 400 ms, but an exact count would depend on
    // how busy the computer is.
    EXPECT_GT(ticksWhileBusy, 0) << "ticks: " << ticks;

    ConverterHolder none{std::wstring()};
    hvn::win::Prompter::ClearLog();
    hvn::win::Prompter::ScriptSteps({Answer(IDOK)});
    // A missing converter has a result of its own, distinct from a failed conversion, and shows
    // one message box, for which one OK is scripted.
    EXPECT_EQ(none.RunConversion(iges), int(MHvnConvertInterface3::eNoConverter));
    const std::vector<std::wstring> messages = Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].rfind(Text(41447), 0), 0u);
}

TEST_F(CadImport, AFailedConversionIsReportedAndBringsNothing)
{
    // The result file is unreadable in both rounds. With reply 3 the converter itself reports
    // failure; with reply 0 it reports success, and the failure shows when the result is read.
    for (const char* reply : {"3", "0"}) {
        WriteFile(script + "/interactive-convert.reply", reply);
        // Reply 0 with a result that holds no mesh fails too.
        WriteFile(script + "/interactive-convert.result", "<not an exchange file/>");
        const size_t steps = UndoSteps();
        hvn::win::Prompter::ClearLog();
        RunCommand(IDOK, iges, {Answer(IDOK)});
        const std::vector<std::wstring> messages = Messages();
        ASSERT_EQ(messages.size(), 1u) << reply;
        // Both kinds of failure show the same text, in a single message box.
        EXPECT_EQ(messages[0].rfind(Text(34998), 0), 0u);
        EXPECT_TRUE(Parts().empty());
        EXPECT_EQ(UndoSteps(), steps);
    }
}

// A converter that stops answering ends the import after its reply limit with a message, or
// at the waiting window's Cancel with a note; nothing comes in, and the next import works.
TEST_F(CadImport, ASilentConverterEndsTheImportAndTheNextImportWorks)
{
    // The first case ends at the reply limit and is told in a message box; the second ends by
    // Cancel, which the user asked for, and shows none.
    const struct {
        bool cancel;
        size_t messages;
    } cases[] = {{false, 1}, {true, 0}};
    for (const auto& c : cases) {
        // The converter would need a minute, far more than the 15 seconds allowed below, so the
        // test cannot pass by waiting for the result.
        WriteFile(script + "/interactive-convert.delay-ms", "60000");
        MHvnConvertInterface3* client = holder->GetConverter();
        ASSERT_NE(client, nullptr);
        // Set in both rounds, because the client is the holder's and would keep the 400 ms of the
        // first round. In the cancel round the limit is the normal one, so that the Cancel ends
        // the wait.
        client->SetReplyLimit(c.cancel ? MHvnConvertInterface3::kReplyMs : 400);
        MProgress::SetAbortFlag(false);
        std::thread cancel;
        if (c.cancel)
            cancel = std::thread([] {
                // RunCommand blocks the test's own thread, so the Cancel comes from a second one,
                // after enough time for the conversion to have begun.
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                MProgress::SetAbortFlag(true);
            });
        const size_t steps = UndoSteps();
        const auto start = std::chrono::steady_clock::now();
        hvn::win::Prompter::ClearLog();
        RunCommand(IDOK, iges, {Answer(IDOK)});
        // Joined before the flag is cleared. A thread still running could set the flag again
        // afterwards and cancel the next import.
        if (cancel.joinable())
            cancel.join();
        MProgress::SetAbortFlag(false);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(15));
        const std::vector<std::wstring> messages = Messages();
        ASSERT_EQ(messages.size(), c.messages) << "cancel " << c.cancel;
        if (!messages.empty()) {
            CString told;
            // The text has a place for a number, and a limit of 400 ms is told as 1.
            told.Format(Text(49400).c_str(), 1u);
            EXPECT_EQ(messages[0].rfind(told.GetString(), 0), 0u) << hvn::win::WideToUtf8(messages[0]);
        }
        EXPECT_TRUE(Parts().empty());
        EXPECT_EQ(UndoSteps(), steps);

        std::filesystem::remove(script + "/interactive-convert.delay-ms");
        RunCommand(IDOK, iges);
        EXPECT_EQ(Parts().size(), 2u) << "the converter serves the next import";
        // Takes the two parts away again, because the next case expects an empty platform.
        manager.Undo();
    }
}

// An additive-manufacturing project brings its unique parts in as selected parts, in one
// step; one that cannot be read is told and brings nothing.
TEST_F(ImportCommand, AnAdditiveManufacturingProjectBringsItsPartsAndABrokenOneIsTold)
{
    const std::wstring path = W(folder.File("build.HvnAMX"));
    {
        // The block ends the project, its writer and the meshes before the import starts, so the
        // parts can come from the file alone. The writer holds a pointer to the project, which
        // therefore has to live until Write is done.
        std::unique_ptr<MStlBase> gear(CubeMesh(10)), axle(CubeMesh(20, 40));
        HvnAM::Database project;
        project.CreateUniquePart(gear.get());
        project.CreateUniquePart(axle.get());
        HvnAM::ProjectFileWriter writer;
        writer.Source = &project;
        ASSERT_TRUE(writer.Write(path));
    }
    const size_t steps = UndoSteps();
    hvn::win::Prompter::ClearLog();
    RunCommand(IDOK, path);
    EXPECT_TRUE(Messages().empty());
    const std::vector<CorvanCore::Part*> parts = Parts();
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_TRUE(parts[0]->IsSelected() && parts[1]->IsSelected());
    // A cube has six faces of two triangles each; the count shows that the geometry came in and
    // not just an entry with a name.
    EXPECT_EQ(parts[1]->GetStl()->CountTriangles(), 12u);
    EXPECT_EQ(UndoSteps(), steps + 1);
    manager.Undo();
    EXPECT_TRUE(Parts().empty());

    const std::wstring broken = W(folder.File("broken.HvnAMX"));
    // The extension picks the project reader, which then finds no project inside, so the message
    // comes from reading and not from an unknown file type.
    WriteFile(folder.File("broken.HvnAMX"), "<not a project/>");
    hvn::win::Prompter::ClearLog();
    RunCommand(IDOK, broken, {Answer(IDOK)});
    const std::vector<std::wstring> messages = Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].rfind(Text(34826), 0), 0u);
    EXPECT_NE(messages[0].find(broken), std::wstring::npos);
    EXPECT_TRUE(Parts().empty());
}

TEST_F(ImportCommand, CancelOnTheHistoryWarningDropsEveryFileWithHistory)
{
    // The dialog joins its folder and the names with a backslash.
    Import::ContainsHistorySlot() = [](const std::wstring& path) {
        // Looks at the first letter of the file name. Without a separator find_last_of gives npos,
        // and adding 1 wraps to 0, so a bare name works as well. h1.stl and h2.stl match, n.stl
        // does not.
        return path.compare(path.find_last_of(L"/\\") + 1, 1, L"h") == 0;
    };
    const std::wstring h1 = Cube("h1.stl", 0), plain = Cube("n.stl", 20), h2 = Cube("h2.stl", 40);
    struct Case {
        int answer;
        size_t parts;
    };
    // Cancel leaves the one file without history and OK brings all three. One answer is scripted
    // although two files have history, since the question is put once for the whole import.
    for (const Case& c : {Case{IDCANCEL, 1}, Case{IDOK, 3}}) {
        document->OnNewDocument();
        hvn::win::Prompter::ClearLog();
        RunCommand(IDOK, h1 + L"|" + plain + L"|" + h2, {Answer(c.answer)});
        EXPECT_EQ(Messages(), std::vector<std::wstring>{Text(40622)}) << "asked once";
        EXPECT_EQ(Parts().size(), c.parts);
    }
    // Recorded history needs no warning.
    RecordHistory(true);
    // The files are the same as before and the slot still reports history; what differs is the
    // switch, and no answer for a warning is scripted.
    document->OnNewDocument();
    hvn::win::Prompter::ClearLog();
    RunCommand(IDOK, h1);
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(Parts().size(), 1u);
}

// One file about to be opened (a recovery file) passes the same warning.
TEST_F(ImportCommand, OneFileWithHistoryIsOpenedOnlyWhenTheUserSaysOk)
{
    // The slot answers from the path alone, so the files named below need not exist.
    Import::ContainsHistorySlot() = [](const std::wstring& path) {
        return path.find(L"history") != std::wstring::npos;
    };
    for (const auto& [answer, kept] : {std::pair{IDCANCEL, false}, {IDOK, true}}) {
        hvn::win::Prompter::ClearLog();
        hvn::win::Prompter::ScriptSteps({Answer(answer)});
        // Cancel gives false and OK gives true. The caller learns the decision from this value;
        // nothing is opened here.
        EXPECT_EQ(Import::ConfirmFileForImport(L"/r/history.corvan"), kept);
        EXPECT_EQ(Messages(), std::vector<std::wstring>{Text(40622)});
    }
    hvn::win::Prompter::ClearLog();
    EXPECT_TRUE(Import::ConfirmFileForImport(L"/r/plain.corvan"));
    RecordHistory(true);
    EXPECT_TRUE(Import::ConfirmFileForImport(L"/r/history.corvan")) << "recorded history needs no warning";
    EXPECT_TRUE(Messages().empty());
}

TEST_F(ImportCommand, GivenFilesAreTrimmedToldFileByFileAndPlacedInRowsWhenAsked)
{
    // The operation gets a bare pointer to the listener, so the listener is declared first and
    // outlives the import.
    struct Listener : IPartsLoadedCallback {
        void OnPartsLoaded(const std::wstring& file, bool success) override { told.emplace_back(file, success); }
        std::vector<std::pair<std::wstring, bool>> told;
    } listener;
    const std::wstring a = Cube("a.stl", 100), b = Cube("b.stl", 300), cad = W(folder.File("c.step"));
    // Four entries: a path in quotes with blanks around it, one of blanks alone, a CAD file
    // without a converter, and a plain path. The second is dropped, which leaves three files, of
    // which two can be read.
    auto operation = std::make_unique<OperationImport>(
        *document, std::vector<std::wstring>{L"  \"" + a + L"\" ", L"   ", cad, b});
    operation->GetParameters().placementMode = 3;
    operation->GetParameters().partsLoadedCallback = &listener;
    // The operation is moved away below, so this pointer is what is left to read its counts. It is
    // valid only as long as the receiver keeps the operation.
    OperationImport* seen = operation.get();
    hvn::win::Prompter::ClearLog();
    hvn::win::Prompter::ScriptSteps({Answer(IDOK)});
    ASSERT_TRUE(RunImport(std::move(operation)));
    EXPECT_EQ(seen->GetFiles().size(), 3u);
    EXPECT_EQ(seen->GetReadCount(), 2u);
    // The listener hears of each file in the given order, with quotes and blanks removed, and the
    // failed one in the middle does not stop the next.
    EXPECT_EQ(listener.told, (std::vector<std::pair<std::wstring, bool>>{{a, true}, {cad, false}, {b, true}}));
    ASSERT_EQ(hvn::win::Prompter::Log().size(), 1u) << "no dialog for given files, only the CAD warning";
    EXPECT_EQ(hvn::win::Prompter::Log()[0].kind, L"MessageBox");
    ASSERT_EQ(Parts().size(), 2u);
    const int64_t u = int64_t(StdBase::MInternalUnits::Get());
    // The box holds min x, max x, min y, max y, min z, max z.
    const CorvanCore::IntegerBox first = CorvanCore::GetExactPartBox(Parts()[0]);
    const CorvanCore::IntegerBox second = CorvanCore::GetExactPartBox(Parts()[1]);
    EXPECT_EQ(first[0], 10 * u) << "the gap from the row start of an empty platform";
    // The cubes are 4 mm wide: the first goes from 10 to 14 mm and the second starts at 24 mm,
    // although the files had them at 100 and 300 mm.
    EXPECT_EQ(second[0], first[1] + 10 * u);
}

TEST_F(ImportCommand, ATooWideFirstPartStaysInRowOneAndTheNextOverflowKeepsItsX)
{
    const int64_t u = int64_t(StdBase::MInternalUnits::Get());
    for (const auto& [name, x, edge] : {std::tuple{"wide.stl", 0.f, 80.f}, {"b.stl", 200.f, 4.f}, {"c.stl", 300.f, 4.f}}) {
        CorvanCore::Part* part = nullptr;
        ASSERT_TRUE(document->IMPORT_STL_EX(Cube(name, x, edge), false, true, part, -1, false, true, nullptr, 0,
                                            nullptr));
        // Lifted by 5 mm so that a lower side at 0 afterwards shows that the arranging set the
        // part down.
        part->Translate(0, 0, int32_t(5 * u));
        part->SetSelected(true);
    }
    const int32_t reference[3] = {0, 0, 0};
    // A platform 50 mm wide with a gap of 10 mm. The first part takes 80 mm of depth, so the
    // second row starts at 80 + 10 = 90 mm. The 4 mm part there keeps its x of 200 mm, beyond the
    // width, so the third part opens another row at 94 + 10 = 104 mm.
    ArrangeSelectedPartsInRows(*Db()->GetActiveDataSet(), 0, reference, 50 * u, 10 * u);
    const std::vector<CorvanCore::Part*> parts = Parts();
    ASSERT_EQ(parts.size(), 3u);
    CorvanCore::IntegerBox box[3];
    for (int i = 0; i < 3; ++i) {
        box[i] = CorvanCore::GetExactPartBox(parts[size_t(i)]);
        EXPECT_EQ(box[i][4], 0) << i << " stands on the platform";
    }
    EXPECT_EQ(box[0][0], 10 * u) << "wider than the platform, still the first row";
    EXPECT_EQ(box[0][2], 0);
    EXPECT_EQ(box[1][0], 200 * u) << "a new row: the part keeps its x";
    EXPECT_EQ(box[1][2], 90 * u) << "behind the first row's depth and the gap";
    EXPECT_EQ(box[2][0], 300 * u);
    EXPECT_EQ(box[2][2], 104 * u);
}

// ---- the history search --------------------------------------------------------------------

std::string ProjectXml(int major, int minor, const std::string& objects)
{
    // The version and the objects are the only parts that vary, so two cases with the same objects
    // differ in nothing but their version and name.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<hvn:ProjectFile xmlns:hvn=\"urn:harrowgrove\"><CompatibilityInfo><FileVersion><ProductName>Corvan"
           "</ProductName><Major>" +
           std::to_string(major) + "</Major><Minor>" + std::to_string(minor) +
           "</Minor></FileVersion></CompatibilityInfo><Database><Objects>" + objects +
           "</Objects></Database></hvn:ProjectFile>\n";
}

TEST_F(ImportCommand, HistoryIsFoundOnlyAlongThePartsHistoriesOfCurrentFiles)
{
    // The search must follow this chain of elements down to an actual Milestone. The support case
    // below has one under another parent and the empty case has the list without an entry, and
    // neither counts.
    const std::string milestone =
        "<Object><Stl><Mesh><IDCard><History><Milestones><Milestone/></Milestones></History></IDCard></Mesh></Stl>"
        "</Object>";
    struct Case {
        const char* name;
        std::string bytes;
        bool history;
    };
    // A .corvan file counts only with version 1.1 here: 1.0 and 2.1 are both refused. A
    // .corvanPart file is searched whatever its version, as 0.0 shows. The extension decides in
    // any letter case, so the same content named .stl has no history.
    const Case cases[] = {
        {"current.corvan", ProjectXml(1, 1, milestone), true},
        {"CAPS.CORVAN", ProjectXml(1, 1, milestone), true},
        {"older.corvan", ProjectXml(1, 0, milestone), false},
        {"newer.corvan", ProjectXml(2, 1, milestone), false},
        {"support.corvan",
         ProjectXml(1, 1, "<Object><Support><History><Milestones><Milestone/></Milestones></History></Support></Object>"),
         false},
        {"empty.corvan", ProjectXml(1, 1, "<Object><Stl><Mesh><IDCard><History><Milestones/></History></IDCard>"
                                          "</Mesh></Stl></Object>"),
         false},
        {"part.corvanPart", ProjectXml(0, 0, milestone), true},
        {"broken.corvan", "<hvn:ProjectFile><Database", false},
        {"mesh.stl", ProjectXml(1, 1, milestone), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(folder.File(c.name), c.bytes);
        EXPECT_EQ(Import::FileContainsHistory(W(folder.File(c.name))), c.history);
        // The second function asks the slot first when there is one; the fixture leaves it empty,
        // so both must agree.
        EXPECT_EQ(Import::ContainsHistory(W(folder.File(c.name))), c.history) << "without a slot the files answer";
    }
    // A missing file counts as having no history, as a broken one does, and neither raises a
    // message.
    EXPECT_FALSE(Import::FileContainsHistory(W(folder.File("missing.corvan"))));
    EXPECT_TRUE(Messages().empty()) << "unreadable files are their reader's to report";
}

// ---- the dialog's filter -------------------------------------------------------------------

std::vector<std::wstring> Patterns(const std::wstring& filter)
{
    std::vector<std::wstring> fields;
    // Runs up to and including the end of the text, so that the empty field after a closing bar is
    // kept: "T|*.stl||" gives T, *.stl and two empty fields.
    for (size_t at = 0; at <= filter.size();) {
        const size_t bar = std::min(filter.find(L'|', at), filter.size());
        fields.push_back(filter.substr(at, bar - at));
        at = bar + 1;
    }
    std::vector<std::wstring> patterns;
    // Titles and patterns alternate, so the patterns have the odd places. The first empty title
    // ends the list, as it does for the dialog.
    for (size_t i = 1; i < fields.size() && !fields[i - 1].empty(); i += 2)
        patterns.push_back(fields[i]);
    return patterns;
}

TEST_F(ImportCommand, TheFilterOffersWhatTheReadersTakeAndBatchImportNoContainers)
{
    const std::wstring all = BuildImportFilter(ImportFileTypes::kAll);
    // An ASSERT, because with a shorter text the size minus 2 would wrap round and substr would
    // throw.
    ASSERT_GE(all.size(), 2u);
    EXPECT_EQ(all.substr(all.size() - 2), L"||");
    EXPECT_EQ(Patterns(all),
              (std::vector<std::wstring>{L"*.stl", L"*.corvan", L"*.stl", L"*.corvanPart", L"*.HvnAMX", L"*.cvx"}));
    EXPECT_EQ(Patterns(BuildImportFilter(ImportFileTypes::kBatch)),
              (std::vector<std::wstring>{L"*.stl", L"*.corvan", L"*.corvanPart"}))
        << "no part containers, no additive-manufacturing projects";

    const std::wstring withAll = AddAllFilesEntry(all);
    // The combined entry joins the patterns as they come, so *.stl is in it twice, once for each
    // entry that has it.
    EXPECT_EQ(withAll, Text(37149) + L"|*.stl;*.corvan;*.stl;*.corvanPart;*.HvnAMX;*.cvx|" + all);
    EXPECT_EQ(AddAllFilesEntry(L"|"), Text(37149) + L"|||") << "no pattern list, no patterns";
}

} // namespace

TEST_F(ImportCommand, NestingPlacesTheNewPartsApartOnThePlatformOrAsksForALargerOne)
{
    // A reference, so that the last line of the test writes to the slot itself, while saved is a
    // copy that keeps the earlier function. The real translation is installed because the checks
    // below read where the parts ended up.
    auto& translate = CorvanCore::GetPartOperationServices().translateCompositeObjects;
    const auto saved = translate;
    CorvanCore::InstallCompositeTranslation();
    const int64_t u = int64_t(StdBase::MInternalUnits::Get());
    const struct {
        float edge; // mm
        bool fits;
    } cases[] = {{4, true}, {150, false}};
    for (const auto& c : cases) {
        // Each case begins with an empty document, and the machine is set anew for it.
        document->OnNewDocument();
        // A round platform of 200 mm about the origin: the first part goes to its centre.
        auto* machine = new MachineLayer::MachineRP();
        machine->GetMachineDefinition().GetPlatform().shape = MSAXMachinePlatform::Circle;
        machine->GetMachineDefinition().GetPlatform().envelope.D = int32_t(200 * u);
        machine->GetMachineDefinition().GetPlatform().envelope.Dx = int32_t(200 * u);
        machine->GetMachineDefinition().GetPlatform().envelope.Dy = int32_t(200 * u);
        machine->GetMachineDefinition().GetPlatform().envelope.Dz = int32_t(200 * u);
        machine->GetMachineDefinition().GetPlatform().position = {0, 0, 0};
        MachineLayer::SetMachine(Db()->GetActiveDataSet(), machine);
        const size_t steps = UndoSteps();
        auto operation = std::make_unique<OperationImport>(
            *document, std::vector<std::wstring>{Cube("a.stl", 100, c.edge), Cube("b.stl", 30000, c.edge)});
        // Mode 2 nests the new parts on the platform, where mode 3 in the test above sets them in
        // rows.
        operation->GetParameters().placementMode = 2;
        hvn::win::Prompter::ClearLog();
        // Scripted in both cases, but the fitting one must not ask: there the log has to stay
        // empty.
        hvn::win::Prompter::ScriptSteps({Answer(IDNO)});
        ASSERT_TRUE(RunImport(std::move(operation)));
        ASSERT_EQ(Parts().size(), 2u);
        const CorvanCore::IntegerBox first = CorvanCore::GetExactPartBox(Parts()[0]);
        const CorvanCore::IntegerBox second = CorvanCore::GetExactPartBox(Parts()[1]);
        if (c.fits) {
            EXPECT_TRUE(hvn::win::Prompter::Log().empty());
            EXPECT_EQ(steps + 1, UndoSteps()) << "the placement is part of the import's one step";
            for (const CorvanCore::IntegerBox& box : {first, second})
                for (int axis : {0, 2}) {
                    // The platform's radius is 100 mm and the parts keep 10 mm from its edge, so x
                    // and y stay between -90 and 90 mm.
                    EXPECT_GE(box[2 * axis], -90 * u);
                    EXPECT_LE(box[2 * axis + 1], 90 * u);
                }
            // The boxes are apart when a gap of at least 10 mm lies between them in x or in y,
            // whichever of the two comes first.
            const bool apart = first[1] + 10 * u <= second[0] || second[1] + 10 * u <= first[0] ||
                               first[3] + 10 * u <= second[2] || second[3] + 10 * u <= first[2];
            EXPECT_TRUE(apart);
            ASSERT_TRUE(manager.Undo());
            EXPECT_TRUE(Parts().empty()) << "one undo takes the parts and their placement back";
        } else {
            // A square of 150 mm has a diagonal of about 212 mm, so not even one of the two cubes
            // fits the circle of 200 mm.
            EXPECT_EQ(Messages(), std::vector<std::wstring>{Text(34840)});
            EXPECT_NE(Text(34840).find(L"twice as large"), std::wstring::npos);
            EXPECT_EQ(steps + 1, UndoSteps()) << "answered no: nothing moves";
            // The parts are set in rows before the nesting is tried, so an answer of no leaves
            // them there and not at the 100 mm of their file.
            EXPECT_EQ(first[0], 10 * u) << "the parts stay in their rows";
        }
    }
    translate = saved;
}
