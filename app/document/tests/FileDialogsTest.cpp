/*
 * Runs the file dialogs of the document against scripted answers and checks the paths, modes,
 * controls and previews that come out. A test queues its steps in Prompter, runs DoModal and reads
 * the dialog object. The fixture fails on a question without a step and on a step left over, so a
 * script has to match the questions exactly. The later tests drive the classic dialogs' preview
 * handlers directly, without a question, and cover the bitmap header reader and the restoring of
 * part placements. Hooks installed along the way are shared by the whole process and must be taken
 * out again.
 */
#include <filesystem>

#include "DocumentFixture.h"
#include "document/dialogs/FileDialogs.h"
#include "document/dialogs/PreviewFileDialog.h"
#include "document/dialogs/SmallDialogs.h"
#include "model/operations/parts/PartOperationServices.h"
#include "platform/win/dialogs/CommonDialogs.h"
#include "platform/win/system/SystemFacts.h"

using namespace doctest_support;
using hvn::win::Prompter;
using hvn::win::PromptStep;
using CorvanCore::IntegerBox;

namespace {

// Turns a question that no step answers into a test failure, where it could otherwise pass
// unnoticed.
class FileDialogs : public DocumentTest {
protected:
    FileDialogs()
    {
        Prompter::SetOverrunHandler([](const hvn::win::Prompt& p) {
            ADD_FAILURE() << "unexpected question " << std::string(p.kind.begin(), p.kind.end());
        });
    }
    ~FileDialogs() override
    {
        // The other half of the check: a step still waiting means that a dialog asked less than
        // the test expected.
        EXPECT_EQ(Prompter::StepsLeft(), 0u);
        hvn::win::SetSystemFactsForTesting(nullptr);
        SetFileDialogModuleActive(nullptr);
    }
    static void SystemMajor(DWORD major)
    {
        // Static because only its address is handed over, and the dialog factories read it after
        // this function has returned.
        static hvn::win::SystemFacts facts;
        facts.majorVersion = major;
        hvn::win::SetSystemFactsForTesting(&facts);
    }
    // The three parts of a step are the button, an optional action on the open dialog, and the
    // text that stands for the typed answer.
    static PromptStep Answer(const std::wstring& text, int button = IDOK) { return PromptStep{button, nullptr, text}; }
};

TEST_F(FileDialogs, SaveRefusesForbiddenNamesAndTakesTheDefaultExtension)
{
    std::unique_ptr<CFileDialogCorvanForm> dialog(
        CreateFileDialogCorvan(FALSE, L"stl", nullptr, OFN_OVERWRITEPROMPT, L"STL (*.stl)|*.stl||", nullptr));
    ASSERT_TRUE(dialog->IsVistaStyle());
    // Three steps for one DoModal: the name with a question mark is refused, the second step
    // closes the message about it, and the third name is accepted and gets .stl from the default
    // extension.
    Prompter::ScriptSteps({Answer(L"C:\\parts\\report?.stl"), PromptStep{IDOK, nullptr, L""}, Answer(L"C:\\parts\\report")});
    ASSERT_EQ(dialog->DoModal(), IDOK);
    CString forbidden;
    forbidden.LoadString(FileDialogIds::kForbiddenNameMessage);
    EXPECT_EQ(Messages(), std::vector<std::wstring>{static_cast<LPCWSTR>(forbidden)});
    EXPECT_EQ(std::wstring(dialog->GetResultText()), L"C:\\parts\\report.stl");
}

TEST_F(FileDialogs, SeveralOpenedFilesAreQuotedEachWithABlank)
{
    std::unique_ptr<CFileDialogCorvanForm> dialog(
        CreateFileDialogCorvan(TRUE, nullptr, nullptr, OFN_ALLOWMULTISELECT, nullptr, nullptr));
    Prompter::ScriptSteps({Answer(L"C:\\a\\x.stl|C:\\a\\y.stl|C:\\a\\z.stl")});
    ASSERT_EQ(dialog->DoModal(), IDOK);
    // The blank follows the last name too, so code that splits this text must expect it at the
    // end.
    EXPECT_EQ(std::wstring(dialog->GetResultText()), L"\"C:\\a\\x.stl\" \"C:\\a\\y.stl\" \"C:\\a\\z.stl\" ");
    EXPECT_EQ(dialog->GetChosenPaths().size(), 3u);
}

TEST_F(FileDialogs, FactoriesFollowTheSystemVersion)
{
    // 5 and 6 lie on either side of the boundary, and 10 shows that later versions stay with the
    // newer dialogs.
    for (DWORD major : {5u, 6u, 10u}) {
        SCOPED_TRACE(major);
        // Has to come before the factories, because they choose the class at the moment of
        // creation.
        SystemMajor(major);
        const bool vista = major > 5;
        std::unique_ptr<CFileDialogCorvanForm> plain(CreateFileDialogCorvan(TRUE, nullptr, nullptr, 0, nullptr, nullptr));
        std::unique_ptr<CDlgOpenProjectBase> open(CreateOpenProjectDialog());
        std::unique_ptr<CDlgSaveProjectBase> save(CreateSaveProjectDialog(nullptr, 0));
        std::unique_ptr<CFileDialogPreviewBase> preview(CreatePreviewDialog(TRUE, 0));
        EXPECT_EQ(dynamic_cast<CFileDialogCorvanVistaImpl*>(plain.get()) != nullptr, vista);
        EXPECT_EQ(dynamic_cast<CDlgOpenProjectVista*>(open.get()) != nullptr, vista);
        EXPECT_EQ(dynamic_cast<CDlgSaveProjectVista*>(save.get()) != nullptr, vista);
        EXPECT_EQ(dynamic_cast<CFileDialogPreviewVista*>(preview.get()) != nullptr, vista);
        // For the preview the classic class is checked as well, so version 5 must give exactly
        // this one and not merely something other than the newer one.
        EXPECT_EQ(dynamic_cast<CFileDialogCorvanWithPreview*>(preview.get()) != nullptr, !vista);
        // Preview open dialogs take several files.
        EXPECT_NE(preview->m_ofn.Flags & OFN_ALLOWMULTISELECT, 0u);
    }
}

TEST_F(FileDialogs, ProjectOpenModeFromTheComboUnlessAModuleIsActive)
{
    for (bool module : {false, true}) {
        SCOPED_TRACE(module);
        // The flag is captured by value, since the installed function is still in use after this
        // pass of the loop has ended.
        SetFileDialogModuleActive([module] { return module; });
        std::unique_ptr<CDlgOpenProjectBase> dialog(CreateOpenProjectDialog());
        // The part before the bar sets control 257 to entry 2, the rest is the path.
        Prompter::ScriptSteps({Answer(L"@257=2|C:\\p\\job.corvan")});
        ASSERT_EQ(dialog->DoModal(), IDOK);
        // With a module active the combo is hidden and the mode is 0, although the script did set
        // entry 2: a hidden combo's choice does not count.
        EXPECT_EQ(dialog->GetOpenMode(), module ? 0 : 2);
        const CFileDialogCorvanForm::Control* combo = dialog->FindControl(FileDialogIds::kComboMain);
        ASSERT_NE(combo, nullptr);
        EXPECT_EQ(combo->visible, !module);
    }
    // The last pass left a module active, yet the save dialog still takes its choice from its
    // combo: entry 1 turns the second save option on.
    std::unique_ptr<CDlgSaveProjectBase> save(CreateSaveProjectDialog(L"job", 0));
    Prompter::ScriptSteps({Answer(L"@257=1|C:\\p\\job.corvan")});
    ASSERT_EQ(save->DoModal(), IDOK);
    EXPECT_TRUE(save->GetSecondSaveOption());
}

TEST_F(FileDialogs, PreviewSaveResultModes)
{
    const std::string existing = folder.File("exists.stl");
    WriteFile(existing, "solid");
    // The rows depend on their order. The second picks the other load option and the third, which
    // picks nothing, gets mode 1 only because of that. In the last row the script presses control
    // 4195, so the dialog ends as cancelled although the step's own button is OK.
    struct Case {
        std::wstring answer;
        int button;
        INT_PTR result;
        int mode;
        const char* name;
    } cases[] = {
        // Load option 262 (the first run's default): mode 2; the other one: mode 1 and
        // remembered for the next dialog.
        {L"C:\\parts\\a.stl", IDOK, IDOK, 2, "first load option"},
        {L"@261=1|C:\\parts\\a.stl", IDOK, IDOK, 1, "second load option"},
        {L"C:\\parts\\a.stl", IDOK, IDOK, 1, "second remembered"},
        {L"@261=0|C:\\parts\\a.stl", IDCANCEL, IDCANCEL, 3, "cancelled"},
        {L"@4195|C:\\parts\\a.stl", IDOK, IDCANCEL, 3, "cancel button"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CFileDialogPreviewBase> dialog(CreatePreviewDialog(FALSE, 0));
        // The load option has to be switched on before the dialog runs; it then decides between
        // modes 1 and 2.
        dialog->Settings().showLoadOption = true;
        Prompter::ScriptSteps({Answer(c.answer, c.button)});
        EXPECT_EQ(dialog->DoModal(), c.result);
        EXPECT_EQ(dialog->Settings().resultMode, c.mode);
    }
    // A refused overwrite: result mode 2 and cancel.
    std::unique_ptr<CFileDialogPreviewBase> dialog(CreatePreviewDialog(FALSE, 0));
    // Entry 0 is chosen again because the rows above left the other one remembered. The second
    // step answers No to the overwrite question. The mode stays 2 where other cancels give 3, so a
    // caller has to look at the returned value and not at the mode alone.
    Prompter::ScriptSteps({Answer(L"@261=0|" + W(existing)), PromptStep{IDNO, nullptr, L""}});
    EXPECT_EQ(dialog->DoModal(), IDCANCEL);
    EXPECT_EQ(dialog->Settings().resultMode, 2);
}

// The checker's answers for a series of saves into one folder, as the program's question
// gives them: overwrite, a typed name (keeping the kind, asked again while it exists), a
// made-up free name, cancel; an answer with apply-to-all holds for the rest of the series.
TEST_F(FileDialogs, ExistingFilesAreOverwrittenRenamedOrNamedFreely)
{
    // The numbering starts with part.stl and part_1.stl taken, so the first free name is
    // part_2.stl. The third file is there for the rename to run into.
    for (const char* name : {"part.stl", "part_1.stl", "other.stl"})
        WriteFile(folder.File(name), "solid");
    const std::wstring dir = W(folder.Path()) + L"/";
    struct Asked {
        std::wstring text;
        bool offered;
    };
    std::vector<Asked> asked;
    std::vector<FileExistsReply> replies;
    // Notes each question and hands out the next reply. Taking the front of an empty vector is
    // undefined, so a test has to supply a reply for each question it causes.
    SetFileExistsQuestion([&](const std::wstring& text, bool offered) {
        asked.push_back({text, offered});
        const FileExistsReply reply = replies.front();
        replies.erase(replies.begin());
        return reply;
    });
    // Builds a step that types a name into the rename dialog and presses OK. The name is kept as a
    // pointer, which works because the callers pass string literals.
    auto typed = [](const wchar_t* name) {
        return PromptStep{0, [name](HWND d) {
                              SetDlgItemTextW(d, CSaveRename::IDC_NEW_NAME, name);
                              SendMessageW(d, WM_COMMAND, IDOK, 0);
                          }, {}};
    };
    using namespace FileExistsAnswers;
    // One checker serves the whole series, since it has to remember the names it has made up and
    // an answer given for all files.
    FileExistenceChecker checker;
    std::wstring path = dir + L"free.stl";
    EXPECT_TRUE(checker.Check(path, true)) << "no file: no question";
    EXPECT_TRUE(asked.empty());

    // In the third row other.txt becomes other.stl, which exists, so a name is asked for again;
    // new:name.txt then becomes new_name.stl, with the colon replaced and the kind kept. The
    // automatic rows follow each other: part_2.stl is never written, yet the next name is
    // part_3.stl.
    struct Case {
        FileExistsReply reply;
        std::vector<PromptStep> steps;
        bool result;
        std::wstring path; // after the call
    } cases[] = {
        {{kOverwrite, false}, {}, true, dir + L"part.stl"},
        {{kCancel, false}, {}, false, dir + L"part.stl"},
        // Typed with another extension: the kind stays; a name that exists asks again.
        {{kNewName, false}, {typed(L"other.txt"), typed(L"new:name.txt")}, true, dir + L"new_name.stl"},
        {{kNewName, false}, {PromptStep{IDCANCEL, nullptr, L""}}, false, dir + L"part.stl"},
        // A typed name that is only an extension names no file: asked again.
        {{kNewName, false}, {typed(L".txt"), typed(L"kept")}, true, dir + L"kept.stl"},
        // Made-up names continue the folder's numbering and stay unique before any write.
        {{kAutomaticName, false}, {}, true, dir + L"part_2.stl"},
        {{kAutomaticName, false}, {}, true, dir + L"part_3.stl"},
        // A file that came into the folder after it was listed is not overwritten.
        {{kAutomaticName, false}, {}, true, dir + L"part_5.stl"},
    };
    for (const Case& c : cases) {
        // Written after the checker has listed the folder. The next number would be 4, so it has
        // to look at the disk again and go on to part_5.stl.
        if (c.path == dir + L"part_5.stl")
            WriteFile(folder.File("part_4.stl"), "solid");
        SCOPED_TRACE(testing::PrintToString(std::string(hvn::win::WideToUtf8(c.path))));
        asked.clear();
        replies = {c.reply};
        if (!c.steps.empty())
            Prompter::ScriptSteps(c.steps);
        // Set anew in each row because Check writes the accepted name back into it.
        path = dir + L"part.stl";
        EXPECT_EQ(checker.Check(path, false), c.result);
        EXPECT_EQ(path, c.path);
        // One question even where a name was typed twice: only the rename dialog comes back, the
        // question itself is not repeated.
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_NE(asked[0].text.find(L"\"part.stl\""), std::wstring::npos) << "named by name and extension";
        EXPECT_FALSE(asked[0].offered);
        EXPECT_EQ(Prompter::StepsLeft(), 0u);
    }

    // Cancel for all: the later saves of the series are refused without asking.
    asked.clear();
    // The reply holds for all files. The second check is refused with the count still at 1, so the
    // checker answered from memory.
    replies = {{kCancel, true}};
    path = dir + L"other.stl";
    EXPECT_FALSE(checker.Check(path, true));
    EXPECT_TRUE(asked.back().offered);
    path = dir + L"part.stl";
    EXPECT_FALSE(checker.Check(path, true));
    EXPECT_EQ(asked.size(), 1u);
    SetFileExistsQuestion(nullptr);
}

TEST_F(FileDialogs, TheOptionsButtonRunsTheImportOptions)
{
    int runs = 0;
    SetFileDialogImportOptions([&runs] { ++runs; });
    std::unique_ptr<CFileDialogPreviewBase> dialog(CreatePreviewDialog(TRUE, 0));
    dialog->Settings().showOptionsButton = true;
    // The script presses control 1360 and then gives the path, so the options run while the same
    // question stays open.
    Prompter::ScriptSteps({Answer(L"@1360|C:\\parts\\a.stl")});
    EXPECT_EQ(dialog->DoModal(), IDOK);
    EXPECT_EQ(runs, 1);
    // A hidden button runs nothing.
    dialog.reset(CreatePreviewDialog(TRUE, 0));
    Prompter::ScriptSteps({Answer(L"@1360|C:\\parts\\a.stl")});
    EXPECT_EQ(dialog->DoModal(), IDOK);
    EXPECT_EQ(runs, 1);
    SetFileDialogImportOptions(nullptr);
}

// What the dialog gives the platform to show a person (looked at while the question is
// open): the texts, what is hidden, and the Options button running the import options at once.
TEST_F(FileDialogs, TheDialogOffersItsControlsWithTheirTextsToThePersonAnswering)
{
    using Offered = hvn::win::FileDialogControl;
    std::vector<Offered> seen;
    std::function<void(int)> pressed;
    // Copies the controls while the question is open. They are gone once the dialog closes, so
    // reading them after DoModal would find nothing.
    const auto look = [&](HWND) {
        seen = hvn::win::CurrentFileDialogControls().controls;
        pressed = hvn::win::CurrentFileDialogControls().pressed;
    };
    // The result points into `seen` and is valid until the next look replaces the vector.
    const auto find = [&](int id) -> const Offered* {
        for (const Offered& c : seen)
            if (c.id == id)
                return &c;
        return nullptr;
    };
    std::unique_ptr<CDlgSaveProjectBase> save(CreateSaveProjectDialog(L"job", 0));
    // The first step only looks and leaves the question open; the second one answers it.
    Prompter::ScriptSteps({PromptStep{0, look, L""}, Answer(L"C:\\p\\job.corvan")});
    ASSERT_EQ(save->DoModal(), IDOK);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].kind, Offered::Group);
    EXPECT_EQ(seen[0].text, L"Parts to save");
    EXPECT_EQ(seen[1].kind, Offered::Combo);
    EXPECT_EQ(seen[1].items, (std::vector<std::wstring>{L"All parts", L"Selected parts"}));
    EXPECT_TRUE(hvn::win::CurrentFileDialogControls().controls.empty()) << "they went with that dialog";

    int runs = 0;
    SetFileDialogImportOptions([&runs] { ++runs; });
    std::unique_ptr<CFileDialogPreviewBase> open(CreatePreviewDialog(TRUE, 0));
    // Uses a layout other than the one with four items, so the open modes are present but hidden.
    // The script finds the control and then checks its visibility.
    open->Settings().layoutVariant = 2;
    open->Settings().showOptionsButton = true;
    Prompter::ScriptSteps({PromptStep{0, look, L""}, Answer(L"C:\\parts\\a.stl")});
    ASSERT_EQ(open->DoModal(), IDOK);
    ASSERT_NE(find(FileDialogIds::kComboOpenMode), nullptr);
    EXPECT_FALSE(find(FileDialogIds::kComboOpenMode)->visible) << "only the four-item layout shows the open modes";
    EXPECT_EQ(find(FileDialogIds::kComboOpenMode)->items[0], L"Open");
    ASSERT_NE(find(FileDialogIds::kOptionsButton), nullptr);
    EXPECT_EQ(find(FileDialogIds::kOptionsButton)->text, L"Options...");
    EXPECT_EQ(find(FileDialogIds::kAcceptButton), nullptr) << "the dialog's own OK stands for it";
    EXPECT_EQ(find(FileDialogIds::kCancelButton), nullptr);
    // The question is closed, but `open` still holds the dialog, so the copied callback has a live
    // object to act on.
    ASSERT_TRUE(pressed);
    pressed(FileDialogIds::kOptionsButton);
    EXPECT_EQ(runs, 1);
    SetFileDialogImportOptions(nullptr);

    // The items' texts have numbers of their own: the placements and the load options.
    open.reset(CreatePreviewDialog(TRUE, 0));
    Prompter::ScriptSteps({PromptStep{0, look, L""}, Answer(L"C:\\parts\\a.stl")});
    ASSERT_EQ(open->DoModal(), IDOK);
    ASSERT_NE(find(FileDialogIds::kComboMain), nullptr);
    EXPECT_EQ(find(FileDialogIds::kComboMain)->text, L"Place the parts");
    EXPECT_EQ(find(FileDialogIds::kComboMain)->items,
              (std::vector<std::wstring>{L"Where the file puts them", L"At the platform's corner",
                                         L"In rows on the platform", L"Nested on the platform"}));
    std::unique_ptr<CFileDialogPreviewBase> parts(CreatePreviewDialog(FALSE, 0));
    parts->Settings().showLoadOption = true;
    Prompter::ScriptSteps({PromptStep{0, look, L""}, Answer(L"C:\\parts\\a.stl")});
    ASSERT_EQ(parts->DoModal(), IDOK);
    ASSERT_NE(find(FileDialogIds::kComboLoadOption), nullptr);
    EXPECT_TRUE(find(FileDialogIds::kComboLoadOption)->visible);
    EXPECT_EQ(find(FileDialogIds::kComboLoadOption)->items,
              (std::vector<std::wstring>{L"Save the other parts the same way", L"Ask for each part"}));
}

TEST_F(FileDialogs, ResolveResultByMode)
{
    // Modes 0 and 1 return the name as it stands. Mode 2 gives it the extension of the chosen
    // filter entry, so report.stl becomes report.txt. Mode 3 cancels, and its path is not
    // compared.
    struct Case {
        int mode;
        INT_PTR result;
        std::wstring path;
    } cases[] = {{0, IDOK, L"C:\\parts\\report.stl"},
                 {1, IDOK, L"C:\\parts\\report.stl"},
                 {2, IDOK, L"C:\\parts\\report.txt"},
                 {3, IDCANCEL, L""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // The second filter entry chosen.
        CFileDialogPreviewVista dialog(FALSE, 0, nullptr);
        dialog.SetFilter(L"STL (*.stl)|*.stl|Text (*.txt)|*.txt||");
        dialog.SetFileNameBufferText(L"C:\\parts\\report.stl");
        dialog.Settings().resultMode = c.mode;
        // Filter entries are counted from 1, so this is the text entry. The fields are filled by
        // hand because the test calls ResolveResult without running the dialog.
        dialog.m_ofn.nFilterIndex = 2;
        EXPECT_EQ(dialog.ResolveResult(), c.result);
        if (c.result == IDOK) {
            EXPECT_EQ(dialog.GetResultPath(), c.path);
        }
    }
}

TEST_F(FileDialogs, ClassicPreviewFollowsSelectionAndSwitch)
{
    const std::wstring a = W(Stl("a.stl", BinaryStl(Cube(0, 0, 0, 10))));
    const std::wstring b = W(Stl("b.stl", BinaryStl(Cube(0, 0, 0, 5))));
    CFileDialogCorvanWithPreview dialog(TRUE, 0);
    // Selecting a file shows a preview only while the switch is on, so it is turned on first.
    dialog.OnPreviewSwitch(true);
    dialog.OnSelectionChanged({a}, W(folder.Path()));
    EXPECT_TRUE(dialog.IsPreviewShown());
    EXPECT_EQ(dialog.GetPreviewKind(), 1);
    EXPECT_EQ(dialog.GetBitmap().GetWidth(), 100);
    // Showing the preview leaves an .mmp file beside the STL file. Its presence or absence later
    // tells whether a preview was made at all.
    EXPECT_TRUE(std::filesystem::exists(folder.File("a.mmp")));
    // Two files: preview off, control 1002 disabled.
    dialog.OnSelectionChanged({a, b}, W(folder.Path()));
    EXPECT_FALSE(dialog.IsPreviewOn());
    EXPECT_FALSE(dialog.IsMultiSelectControlEnabled());
    EXPECT_FALSE(dialog.IsPreviewShown());
    // One file again: shown only after the switch is turned on.
    dialog.OnSelectionChanged({b}, W(folder.Path()));
    EXPECT_FALSE(dialog.IsPreviewShown());
    EXPECT_TRUE(dialog.IsMultiSelectControlEnabled());
    // Going back to one file does not turn the switch on again, and no preview file was made in
    // the meantime.
    EXPECT_FALSE(std::filesystem::exists(folder.File("b.mmp")));
    dialog.OnPreviewSwitch(true);
    EXPECT_TRUE(dialog.IsPreviewShown());
    EXPECT_TRUE(std::filesystem::exists(folder.File("b.mmp")));
    // A project shows its stored preview, another type nothing.
    dialog.OnSelectionChanged({L"/p/job.corvan"}, L"/p");
    EXPECT_EQ(dialog.GetPreviewKind(), 2);
    EXPECT_TRUE(dialog.GetBitmap().IsEmpty());
    dialog.OnSelectionChanged({L"/p/notes.txt"}, L"/p");
    EXPECT_EQ(dialog.GetPreviewKind(), 0);
}

TEST_F(FileDialogs, ClassicProjectOpenPreviewByFileType)
{
    const std::wstring stl = W(Stl("gear.stl", BinaryStl(Cube(0, 0, 0, 10))));
    const std::wstring project = W(folder.File("job.corvan"));
    // The content is no project, yet the preview window appears: it depends on the type and on the
    // file being there, not on what the file holds.
    WriteFile(folder.File("job.corvan"), "not read here");
    const std::wstring other = W(folder.File("notes.txt"));
    WriteFile(folder.File("notes.txt"), "text");
    CDlgOpenProject dialog;
    dialog.OnSelectionChanged(stl);
    EXPECT_EQ(dialog.GetPreviewKind(), 1);
    // This dialog makes a bitmap 128 wide where the preview dialog above makes one of 100, so the
    // size belongs to the dialog and not to the file.
    EXPECT_EQ(dialog.GetBitmap().GetWidth(), 128);
    dialog.OnSelectionChanged(project);
    EXPECT_TRUE(dialog.IsPreviewWindowShown());
    // Another type hides the preview window; so does a file that is not there.
    dialog.OnSelectionChanged(other);
    EXPECT_FALSE(dialog.IsPreviewWindowShown());
    EXPECT_TRUE(dialog.GetBitmap().IsEmpty());
    dialog.OnSelectionChanged(W(folder.File("missing.corvan")));
    EXPECT_FALSE(dialog.IsPreviewWindowShown());
    // Switched off: nothing; on again: the selection's preview.
    dialog.OnSelectionChanged(project);
    dialog.OnPreviewSwitch(false);
    EXPECT_FALSE(dialog.IsPreviewWindowShown());
    dialog.OnPreviewSwitch(true);
    EXPECT_TRUE(dialog.IsPreviewWindowShown());
}

TEST(PreviewBitmap, SizeFromEitherHeaderForm)
{
    auto header = [](std::vector<uint8_t> bytes) { return bytes; };
    // The first field of a bitmap header gives its own length and so its form: the 40-byte form
    // has 32-bit sizes, the 12-byte form 16-bit ones. A negative height marks rows stored from the
    // top down and is returned as a positive number. Data too short for the form it announces is
    // refused.
    struct Case {
        std::vector<uint8_t> bytes;
        bool ok;
        int width, height;
    } cases[] = {
        {header({40, 0, 0, 0, 100, 0, 0, 0, 0x9C, 0xFF, 0xFF, 0xFF, 1, 0, 32, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                 0,  0, 0, 0, 0,   0, 0, 0, 0,    0,    0,    0}),
         true, 100, 100},
        {header({12, 0, 0, 0, 0x40, 0x01, 0x20, 0, 1, 0, 24, 0}), true, 320, 32},
        {header({12, 0, 0, 0, 5}), false, 0, 0},
        {header({56, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}), false, 0, 0},
    };
    for (const Case& c : cases) {
        int w = 0, h = 0;
        EXPECT_EQ(DibHeaderSize(c.bytes, w, h), c.ok);
        // Width and height are compared only on success; after a failure the test expects nothing
        // of them.
        if (c.ok) {
            EXPECT_EQ(w, c.width);
            EXPECT_EQ(h, c.height);
        }
    }
}

TEST_F(FileDialogs, PlacementRestorerPutsPartsBack)
{
    ASSERT_TRUE(ImportStlFile(document.get(), W(Stl("a.stl", BinaryStl(Cube(0, 0, 0, 10)))), false, 0));
    ASSERT_TRUE(ImportStlFile(document.get(), W(Stl("b.stl", BinaryStl(Cube(20, 5, 0, 10)))), false, 0));
    std::vector<CorvanCore::Part*> parts = Parts();
    ASSERT_EQ(parts.size(), 2u);
    // Both boxes are taken before anything moves, as the reference for the comparison after the
    // restorer has gone.
    const IntegerBox boxA = CorvanCore::GetBoundingBoxOfParts({parts[0]});
    const IntegerBox boxB = CorvanCore::GetBoundingBoxOfParts({parts[1]});
    {
        // The inner block matters: leaving it destroys the restorer, and that is what puts the
        // parts back.
        CorvanCore::PlacementRestorer restorer;
        for (CorvanCore::Part* part : parts) {
            // Has to come before the new transformation is set, otherwise the moved placement
            // would be the one restored.
            restorer.Save(part);
            MMTransformMatrix moved = part->GetTransformation();
            moved.Translate(MMPoint3d<double>(5000, 0, 0));
            part->SetTransformation(moved);
        }
        // Shows that the part really moved, without which the equality after the block would prove
        // nothing.
        EXPECT_FALSE(CorvanCore::GetBoundingBoxOfParts({parts[0]}) == boxA);
    }
    EXPECT_EQ(CorvanCore::GetBoundingBoxOfParts({parts[0]}), boxA);
    EXPECT_EQ(CorvanCore::GetBoundingBoxOfParts({parts[1]}), boxB);
    // Halves go away from zero on both sides, unlike rounding to the nearest even number, which
    // would give 2 and -2.
    EXPECT_EQ(RoundToInt(2.5f), 3);
    EXPECT_EQ(RoundToInt(-2.5f), -3);
    EXPECT_EQ(RoundToInt(2.4f), 2);
}

} // namespace
