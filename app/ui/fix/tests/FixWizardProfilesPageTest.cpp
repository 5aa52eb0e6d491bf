// The Profiles page over a profile folder of its own: listing, the buttons that need a
// selection, new and overwrite, rename, delete, load, reset and reset everything, driven
// through the page's buttons with the prompter answering the boxes and the name entry.
#include "FixTestSupport.h"
#include "FixWizardTestSupport.h"

#include <filesystem>
#include <fstream>
#include <set>

#include "document/dialogs/SmallDialogs.h"
#include "kernel/repair/profile/CorvanFixProfileCurrent.h"
#include "platform/mfc/CDialog.h"
#include "platform/win/CodePage.h"
#include "ui/fix/profiles/FixWizardPageProfiles.h"
#include "ui/preferences/CPreferencesRP.h"

using namespace fixtest;
using namespace Corvan::Fix;
using Page = CDlgFixWizardPageProfilesImpl;
namespace fs = std::filesystem;

namespace {

// Writes down just the two page-wide calls the tests check; the rest of the wizard's interface
// falls to NoOpWizard. The vector is borrowed from the fixture, so the fixture has to outlive the
// page that talks to this face.
struct ProfilesFace : NoOpWizard {
    explicit ProfilesFace(std::vector<std::string>& calls) : calls(calls) {}
    void ActivateAllPages() override { calls.push_back("activate"); }
    void DeactivateAllPages() override { calls.push_back("deactivate"); }
    std::vector<std::string>& calls;
};

// Each test gets its own temporary folder, profile and page. A test scripts the prompter, clicks a
// button and then compares three places that can disagree: the rows of the list, the files on disk
// and the profile in memory.
class ProfilesPage : public FixTest {
protected:
    ProfilesPage()
    {
        // Fixed texts make the boxes comparable word for word: with "Delete %s?" the profile c has
        // to produce exactly "Delete c?".
        for (auto [id, text] : std::initializer_list<std::pair<uint32_t, const wchar_t*>>{
                 {36761, L"Delete %s?"},
                 {36762, L"Loaded %s"},
                 {36763, L"Not loaded %s"},
                 {36451, L"New profile"},
                 {36710, L"Rename profile"},
                 {40603, L"Reset all?"}})
            texts.Set(id, text);
        ResetToApplicationDefaults(Profile());
        // The folder preference is set before the page is created, so the page has no moment in
        // which it could list some other profile folder.
        preferences.SetValue(L"General/Working_Folders", L"fix_profiles_folder", Folder());
        SetFixToolPagesReload([this] { calls.push_back("tool pages"); });
        CDlgFixWizardPage* made = CreateProfilesPage(new ProfilesFace(calls));
        EXPECT_TRUE(made->Create(&parent));
        made->GetWindow()->MoveWindow(0, 0, 320, 460);
        face = made;
        page = dynamic_cast<Page*>(made);
        // Anything logged while the page was being created is dropped, so the first Messages() of
        // a test holds just what its own clicks caused.
        hvn::win::Prompter::ClearLog();
    }
    ~ProfilesPage() override
    {
        // Several cases script an OK for a box that then does not come. The leftover steps are
        // removed here so that they cannot answer a box of the next test.
        hvn::win::Prompter::ClearScript();
        face->Destroy();
        // The reload hook captures this fixture, so it has to be taken out before the fixture goes
        // away.
        SetFixToolPagesReload({});
    }

    std::wstring Folder() const { return hvn::win::Utf8ToWide(folder.Path()); }
    fs::path File(const std::string& name) const { return fs::path(folder.Path()) / (name + ".fix"); }
    MStlBaseOperatorFixerProfile& Profile() { return current.GetProfile(); }
    // The profile file's colour of double surfaces, or -1 when it cannot be read.
    int64_t ColorInFile(const std::string& name)
    {
        // Read into a profile of its own, so looking at a file does not disturb the current
        // profile. The result is 64 bits wide so that -1 stays distinct from every 32-bit colour.
        MStlBaseOperatorFixerProfile read;
        try {
            LoadFixProfile(hvn::win::Utf8ToWide(File(name).string()).c_str(), read);
        } catch (...) {
            return -1;
        }
        return read.doubleSurfaces.color;
    }
    // Puts raw text in the file, valid profile or not. The stream is a temporary, so the file is
    // flushed and closed when the statement ends, before the page can read it.
    void Write(const std::string& name, const std::string& content) { std::ofstream(File(name)) << content; }
    // Starts from the application defaults and changes the colour alone, which then serves as a
    // mark for telling files apart. The ASSERT leaves this helper on a failure, not the calling
    // test.
    void SaveAs(const std::string& name, uint32_t color)
    {
        MStlBaseOperatorFixerProfile p;
        ResetToApplicationDefaults(p);
        p.doubleSurfaces.color = color;
        ASSERT_TRUE(SaveFixProfile(hvn::win::Utf8ToWide(File(name).string()).c_str(), p));
    }
    std::vector<std::wstring> Rows()
    {
        std::vector<std::wstring> rows;
        for (int i = 0; i < page->ProfileList().GetItemCount(); ++i)
            rows.push_back(page->ProfileList().GetItemText(i, 0).GetString());
        return rows;
    }
    // Sets the state of all rows, not just the wanted one, so an earlier selection is cleared. A
    // name that is not in the list leaves nothing selected.
    void Select(const std::wstring& name)
    {
        const std::vector<std::wstring> rows = Rows();
        for (size_t i = 0; i < rows.size(); ++i)
            page->ProfileList().SetItemState(int(i), rows[i] == name ? LVIS_SELECTED | LVIS_FOCUSED : 0,
                                             LVIS_SELECTED | LVIS_FOCUSED);
    }
    bool Enabled(UINT id) { return ::IsWindowEnabled(::GetDlgItem(page->m_hWnd, int(id))) != FALSE; }
    // SendMessage returns after the click has been handled, including any box or name entry it
    // opens. The prompter's steps must therefore be scripted before the call.
    void Click(UINT id) { ::SendMessageW(::GetDlgItem(page->m_hWnd, int(id)), BM_CLICK, 0, 0); }
    // The name entry answered with the text, or cancelled when there is none.
    static hvn::win::PromptStep Entry(const wchar_t* text)
    {
        if (!text)
            return {IDCANCEL, nullptr, {}};
        // The text is captured as a pointer and typed when the dialog opens, so it has to stay
        // valid until the click is over. The OK goes through WM_COMMAND, so the dialog's own check
        // of the name takes place.
        return {0,
                [text](HWND d) {
                    ::SetDlgItemTextW(d, CDlgTextEntry::IDC_VALUE, text);
                    ::SendMessageW(d, WM_COMMAND, IDOK, 0);
                },
                {}};
    }
    static std::wstring BadName() { return FixWizardText(36725).GetString(); }
    static hvn::win::PromptStep Answer(int button) { return {button, nullptr, {}}; }
    // Filters out the name entry, which the log holds as well, and empties the log. Each call thus
    // returns the message boxes since the previous one; a call whose result is ignored just
    // discards them.
    std::vector<std::wstring> Messages()
    {
        std::vector<std::wstring> out;
        for (const hvn::win::Prompt& p : hvn::win::Prompter::Log())
            if (p.kind == L"MessageBox")
                out.push_back(p.text);
        hvn::win::Prompter::ClearLog();
        return out;
    }

    fixwizardtest::PageParentDialog parent;
    CPreferencesRP preferences;
    CorvanFixProfileCurrent current;
    testsupport::TempFolder folder{"corvan-fixprofiles-"};
    std::vector<std::string> calls;
    CDlgFixWizardPage* face = nullptr;
    // The same object as face, seen as its implementation for access to the list and the window.
    // It is not destroyed separately.
    Page* page = nullptr;
};

} // namespace

TEST_F(ProfilesPage, OnlyProfileFilesAreListedAndTheSelectionGatesItsButtons)
{
    // The content "x" is no profile, yet a is expected in the list: listing goes by the file name
    // and does not read the file. Default is left out although it has the right extension.
    for (const char* name : {"Default", "a"})
        Write(name, "x");
    std::ofstream(fs::path(folder.Path()) / "b.txt") << "x";
    // A directory named c.fix has the right extension too, but it is no file and must not become a
    // row.
    fs::create_directory(File("c"));
    page->Refresh();
    EXPECT_EQ(Rows(), std::vector<std::wstring>{L"a"});

    for (UINT id : {Page::kLoad, Page::kDelete, Page::kRename})
        EXPECT_FALSE(Enabled(id)) << id;
    // Without a selection overwrite and reset only say so, and write nothing.
    for (UINT id : {Page::kOverwrite, Page::kReset}) {
        Click(id);
        EXPECT_EQ(Messages(), std::vector<std::wstring>{FixWizardText(36707).GetString()}) << id;
    }
    EXPECT_FALSE(fs::exists(fs::path(folder.Path()) / ".fix")) << "no profile without a name";
    Select(L"a");
    for (UINT id : {Page::kLoad, Page::kDelete, Page::kRename})
        EXPECT_TRUE(Enabled(id)) << id;

    // A missing folder lists nothing; the first save makes every missing level of it.
    preferences.SetValue(L"General/Working_Folders", L"fix_profiles_folder", Folder() + L"\\missing/deeper");
    // The configured path mixes both kinds of separator and names two levels that do not exist, so
    // listing must cope with a missing folder and saving must create both levels.
    page->Refresh();
    EXPECT_TRUE(Rows().empty());
    hvn::win::Prompter::ScriptSteps({Entry(L"n")});
    Click(Page::kNew);
    EXPECT_TRUE(fs::is_regular_file(fs::path(folder.Path()) / "missing" / "deeper" / "n.fix"));
    EXPECT_EQ(Rows(), std::vector<std::wstring>{L"n"});
}

TEST_F(ProfilesPage, NewAndOverwriteSaveWhatThePagesShowUnderTheName)
{
    // The file starts with colour 1 while the profile gets 77, so 77 in a.fix later proves that
    // the old file was replaced.
    SaveAs("a", 1);
    page->Refresh();
    Profile().doubleSurfaces.color = 77;
    // The cases build on each other: b adds a row, a replaces a file and becomes the selection,
    // and the two refused names and the cancelled entry must leave that selection on a.
    const struct {
        const wchar_t* typed;
        std::vector<std::wstring> rows, messages;
        std::wstring selected;
    } cases[] = {
        {L"b", {L"a", L"b"}, {}, L"b"},
        {L"a", {L"a", L"b"}, {}, L"a"}, // replaces the file of that name
        {L"c?", {L"a", L"b"}, {BadName()}, L"a"},
        {L"..", {L"a", L"b"}, {BadName()}, L"a"},
        {nullptr, {L"a", L"b"}, {}, L"a"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.typed ? c.typed : L"(cancelled)")));
        hvn::win::Prompter::ScriptSteps({Entry(c.typed), Answer(IDOK)});
        Click(Page::kNew);
        EXPECT_EQ(Rows(), c.rows);
        EXPECT_EQ(Messages(), c.messages);
        EXPECT_EQ(page->GetSelectedProfileName(), c.selected);
    }
    EXPECT_EQ(ColorInFile("a"), 77);
    EXPECT_EQ(ColorInFile("b"), 77);
    EXPECT_EQ(Profile().name, L"a");
    // Five clicks but two deactivations: the pages store their values for the two accepted names,
    // while refused and cancelled entries stop before that.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "deactivate"), 2) << "the pages store first";

    // Overwrite asks first.
    Profile().doubleSurfaces.color = 99;
    Select(L"b");
    // No comes first on purpose: b.fix must still hold 77 after it, and a Yes before it would
    // already have written 99.
    for (int answer : {IDNO, IDYES}) {
        hvn::win::Prompter::ScriptSteps({Answer(answer)});
        Click(Page::kOverwrite);
        EXPECT_EQ(ColorInFile("b"), answer == IDYES ? 99 : 77);
    }
    Messages();

    // A profile that cannot be written is not passed off as saved.
    preferences.SetValue(L"General/Working_Folders", L"fix_profiles_folder",
                         hvn::win::Utf8ToWide(File("a").string()) + L"\\inside");
    // The folder now lies below a.fix, which is a regular file, so no directory can be made there
    // and the save has to fail whatever the name.
    hvn::win::Prompter::ScriptSteps({Entry(L"c"), Answer(IDOK)});
    Click(Page::kNew);
    EXPECT_EQ(Messages(), std::vector<std::wstring>{L"The profile 'c' could not be saved."});
    EXPECT_TRUE(Rows().empty());
}

TEST_F(ProfilesPage, RenameNeverReplacesAFileAndKeepsTheRowOnFailure)
{
    SaveAs("a", 1);
    SaveAs("b", 2);
    page->Refresh();
    // Selected once, ahead of the loop. The later cases rename the right profile only because each
    // failed or cancelled rename keeps a selected.
    Select(L"a");
    // The last case expects z before b: the renamed row stays where a was and is not sorted in
    // again. The file names are held in a set, so there b comes before z.
    const struct {
        const wchar_t* typed;
        std::vector<std::wstring> rows;
        std::set<std::string> files;
        std::vector<std::wstring> messages;
    } cases[] = {
        {L"b", {L"a", L"b"}, {"a", "b"}, {L"The profile 'a' could not be renamed to 'b'."}}, // taken
        {L"x*y", {L"a", L"b"}, {"a", "b"}, {BadName()}},
        {nullptr, {L"a", L"b"}, {"a", "b"}, {}},
        {L"z", {L"z", L"b"}, {"b", "z"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.typed ? c.typed : L"(cancelled)")));
        hvn::win::Prompter::ScriptSteps({Entry(c.typed), Answer(IDOK)});
        Click(Page::kRename);
        EXPECT_EQ(Rows(), c.rows);
        // Read from the disk and not from the page, so a list that changed without its file, or
        // the other way round, is noticed.
        std::set<std::string> files;
        for (const auto& e : fs::directory_iterator(folder.Path()))
            files.insert(e.path().stem().string());
        EXPECT_EQ(files, c.files);
        EXPECT_EQ(Messages(), c.messages);
    }
    EXPECT_EQ(ColorInFile("b"), 2) << "the taken name's file is untouched";
    EXPECT_EQ(ColorInFile("z"), 1);
}

TEST_F(ProfilesPage, DeletingKeepsTheRowIndexOrTakesTheNewLastRow)
{
    for (const char* name : {"a", "b", "c"})
        SaveAs(name, 1);
    page->Refresh();
    // With a, b, c the last row is index 2. After c is deleted that index no longer exists and b
    // at index 1 is selected; after a is deleted at index 0, b moves up to index 0. Deleting the
    // last profile leaves an empty name.
    const struct {
        const wchar_t* select;
        int answer;
        std::vector<std::wstring> rows;
        std::wstring selected;
    } cases[] = {
        {L"c", IDNO, {L"a", L"b", L"c"}, L"c"},
        {L"c", IDYES, {L"a", L"b"}, L"b"}, // the last row: the new last one
        {L"a", IDYES, {L"b"}, L"b"},       // the same index
        {L"b", IDYES, {}, L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.select)));
        Select(c.select);
        hvn::win::Prompter::ScriptSteps({Answer(c.answer)});
        Click(Page::kDelete);
        EXPECT_EQ(Rows(), c.rows);
        EXPECT_EQ(page->GetSelectedProfileName(), c.selected);
        EXPECT_EQ(Messages(), std::vector<std::wstring>{L"Delete " + std::wstring(c.select) + L"?"});
    }
    EXPECT_FALSE(Enabled(Page::kDelete));
}

TEST_F(ProfilesPage, ADamagedFileLeavesTheProfileAndSaysTheLoadFailed)
{
    SaveAs("good", 0x123);
    // The elements are never closed, so parsing fails part of the way. Colour 5 and the name
    // "before" below would reveal a profile that had been partly overwritten.
    Write("broken", "<FixProfile><Automatic>");
    page->Refresh();
    Profile().doubleSurfaces.color = 5;
    Profile().name = L"before";

    Select(L"broken");
    hvn::win::Prompter::ScriptSteps({Answer(IDOK)});
    Click(Page::kLoad);
    EXPECT_EQ(Messages(), std::vector<std::wstring>{L"Not loaded broken"});
    EXPECT_EQ(Profile().doubleSurfaces.color, 5u);
    EXPECT_EQ(Profile().name, L"before");
    EXPECT_TRUE(calls.empty()) << "the pages keep what they show";

    Select(L"good");
    hvn::win::Prompter::ScriptSteps({Answer(IDOK)});
    Click(Page::kLoad);
    EXPECT_EQ(Messages(), std::vector<std::wstring>{L"Loaded good"});
    EXPECT_EQ(Profile().doubleSurfaces.color, 0x123u);
    EXPECT_EQ(Profile().name, L"good");
    EXPECT_EQ(calls, (std::vector<std::string>{"activate", "tool pages"})) << "the docked fix pages follow at once";

    // A translated text whose conversions are not one name is not used as the format; nor
    // is one whose name is sized (read as narrow text, or as anything but the name).
    for (const wchar_t* translated : {L"%d loaded %s", L"Loaded %hs", L"Loaded %Ls"}) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(translated)));
        texts.Set(36762, translated);
        // The file is good and still selected, so each load succeeds. What changes is the text,
        // which has to fall back to the built-in sentence.
        hvn::win::Prompter::ScriptSteps({Answer(IDOK)});
        Click(Page::kLoad);
        EXPECT_EQ(Messages(), std::vector<std::wstring>{L"The profile 'good' is loaded."});
    }
}

TEST_F(ProfilesPage, ResettingWritesTheDefaultsAndResettingEverythingTouchesNoFile)
{
    SaveAs("a", 42);
    page->Refresh();
    Select(L"a");
    Profile().doubleSurfaces.color = 7;
    // The expected colour comes from a second profile reset in the same way, so the test does not
    // depend on what the default colour is.
    MStlBaseOperatorFixerProfile defaults;
    ResetToApplicationDefaults(defaults);

    hvn::win::Prompter::ScriptSteps({Answer(IDNO)});
    Click(Page::kReset);
    EXPECT_EQ(ColorInFile("a"), 42);
    hvn::win::Prompter::ScriptSteps({Answer(IDYES), Answer(IDOK)});
    Click(Page::kReset);
    EXPECT_EQ(ColorInFile("a"), int64_t(defaults.doubleSurfaces.color));
    // The log still holds the question answered with No and the one answered with Yes, so the
    // closing message is the last entry.
    EXPECT_EQ(Messages().back(), L"Profile reset.");
    // One entry after two clicks: the reset answered with No did not touch the pages.
    EXPECT_EQ(calls, std::vector<std::string>{"deactivate"}) << "the pages give their values back";

    // Everything back to the defaults: the profile, the two view chapters, the tool pages
    // and the wizard's pages; the files stay.
    calls.clear();
    SaveAs("a", 42);
    Profile().doubleSurfaces.color = 7;
    preferences.SetValue(L"View/FixOverlap", L"m_color_overlap_enebled", true);
    preferences.SetValue(L"View/FixTriangle", L"m_color_triangle_enebled", true);
    hvn::win::Prompter::ScriptSteps({Answer(IDNO)});
    Click(Page::kResetToDefaults);
    EXPECT_EQ(Profile().doubleSurfaces.color, 7u);
    hvn::win::Prompter::ScriptSteps({Answer(IDYES)});
    Click(Page::kResetToDefaults);
    EXPECT_EQ(Profile().doubleSurfaces.color, defaults.doubleSurfaces.color);
    // Both switches were set to true above, so false here means that the reset wrote them.
    EXPECT_FALSE(preferences.Get<bool>(L"View/FixOverlap", L"m_color_overlap_enebled", true));
    EXPECT_FALSE(preferences.Get<bool>(L"View/FixTriangle", L"m_color_triangle_enebled", true));
    // The exact list also shows that the pages are not asked to store first, which would put their
    // old values back over the defaults.
    EXPECT_EQ(calls, (std::vector<std::string>{"activate", "tool pages"}));
    EXPECT_EQ(ColorInFile("a"), 42);
}
