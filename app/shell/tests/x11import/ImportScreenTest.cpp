// File > Import part... worked on the screen as a person works it: the menu opened with F10,
// the arrows down to the item and Enter; the open dialog shows under its title; a typed path
// of an STL file and Enter add that file as one new part, the only one selected.
#include <gtest/gtest.h>

#include "../x11/AppScreenHarness.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <X11/keysym.h>

#include "model/scene/core/Application.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"
#include "platform/win/controls/Menu.h"
#include "platform/win/dialogs/Dialog.h"

using app_screen::AppScreenHarness;
using app_screen::Step;

namespace {

std::vector<CorvanCore::Part*> ActiveParts()
{
    std::vector<CorvanCore::Part*> parts;
    CorvanCore::Application* app = CorvanCore::Application::Instance();
    if (app && app->GetDatabase())
        for (CorvanCore::Part* part : CorvanCore::DataSetQuery<CorvanCore::Part>(app->GetDatabase()->GetActiveDataSet()))
            parts.push_back(part);
    return parts;
}

HWND DialogTitled(const wchar_t* title)
{
    return FindWindowExW(nullptr, nullptr, WC_DIALOG, title);
}

// A shown dialog with a child whose text starts with the text.
HWND DialogSaying(const std::wstring& text)
{
    for (HWND w = FindWindowExW(nullptr, nullptr, WC_DIALOG, nullptr); w; w = FindWindowExW(nullptr, w, WC_DIALOG, nullptr)) {
        if (!IsWindowVisible(w))
            continue;
        for (HWND c = FindWindowExW(w, nullptr, nullptr, nullptr); c; c = FindWindowExW(w, c, nullptr, nullptr)) {
            wchar_t shown[512] = {};
            GetWindowTextW(c, shown, 512);
            if (std::wstring(shown).rfind(text, 0) == 0)
                return w;
        }
    }
    return nullptr;
}

// A folder whose path the keys can type.
std::string TypableFolder()
{
    const std::string folder = "/tmp/corvan-import-" + std::to_string(getpid());
    std::filesystem::create_directories(folder);
    return folder;
}

// A tetrahedron of 10 mm edges as ASCII STL.
void WriteTetrahedron(const std::string& path)
{
    const char* const facets[4] = {"0 0 0  0 10 0  10 0 0", "0 0 0  10 0 0  0 0 10", "0 0 0  0 0 10  0 10 0",
                                   "10 0 0  0 10 0  0 0 10"};
    std::ofstream f(path);
    f << "solid t\n";
    for (const char* facet : facets) {
        std::istringstream in(facet);
        f << "facet normal 0 0 0\nouter loop\n";
        for (int v = 0; v < 3; ++v) {
            float x, y, z;
            in >> x >> y >> z;
            f << "vertex " << x << ' ' << y << ' ' << z << '\n';
        }
        f << "endloop\nendfacet\n";
    }
    f << "endsolid t\n";
}

// The keys that type the text: lower-case letters, digits, '/', '.' and '-'.
void Type(const std::string& text)
{
    for (char c : text) {
        unsigned long key = XK_space;
        if (c >= 'a' && c <= 'z')
            key = XK_a + unsigned(c - 'a');
        else if (c >= '0' && c <= '9')
            key = XK_0 + unsigned(c - '0');
        else if (c == '/')
            key = XK_slash;
        else if (c == '.')
            key = XK_period;
        else if (c == '-')
            key = XK_minus;
        AppScreenHarness::Key(key);
    }
}

class ImportScreenTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        harness = new AppScreenHarness;
        failure = harness->Start();
    }
    static void TearDownTestSuite()
    {
        delete harness;
        harness = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(failure.empty()) << failure;
        ASSERT_TRUE(harness->Running()) << "the run ended before this test";
        frame = harness->FrameWindow();
        ASSERT_NE(frame, nullptr);
        ASSERT_NE(GetMenu(frame), nullptr);
        AppScreenHarness::FocusOnScreen(frame);
    }

    // File > Import part... by the keys, the path typed into the dialog and Enter, then the
    // steps that follow; empty when every step was taken, else the one stuck.
    std::string ImportByMenu(const std::string& path, std::vector<Step> then)
    {
        // The item by its caption (the profile numbers the menu's items itself), found
        // before the menu first opens: from then on the frame draws the menu's items,
        // captions included.
        HMENU file = GetSubMenu(GetMenu(frame), 0);
        static int position = -1;
        for (int i = 0; file && i < GetMenuItemCount(file) && position < 0; ++i) {
            wchar_t caption[128] = {};
            GetMenuStringW(file, UINT(i), caption, 128, MF_BYPOSITION);
            if (std::wstring(caption) == L"Import part...")
                position = i;
        }
        if (position < 0)
            return "File holds Import part...";
        // F10 opens File with its first item hot; the arrows pass every item the open menu
        // does not mark as a separator.
        auto downs = [file] {
            int n = -1;
            for (int i = 0; i <= position; ++i)
                if (!(GetMenuState(file, UINT(i), MF_BYPOSITION) & MF_SEPARATOR))
                    ++n;
            return n;
        };
        std::vector<Step> steps = {
            Step{"nothing open", [] { return !AppScreenHarness::MenuPopup(); }, [] { AppScreenHarness::Key(XK_F10); }},
            Step{"File opens", [] { return AppScreenHarness::MenuPopup() != nullptr; },
                 [downs] {
                     for (int i = downs(); i > 0; --i)
                         AppScreenHarness::Key(XK_Down);
                     AppScreenHarness::Key(XK_Return);
                 }},
            Step{"the import dialog shows",
                 [] {
                     HWND dialog = DialogTitled(kTitle);
                     return dialog && AppScreenHarness::Mapped(dialog);
                 },
                 [path] {
                     AppScreenHarness::FocusOnScreen(DialogTitled(kTitle));
                     Type(path);
                     AppScreenHarness::Key(XK_Return);
                 }},
        };
        steps.insert(steps.end(), then.begin(), then.end());
        return harness->Run(steps);
    }

    static constexpr const wchar_t* kTitle = L"Import Parts";
    static AppScreenHarness* harness;
    static std::string failure;
    HWND frame = nullptr;
};

AppScreenHarness* ImportScreenTest::harness = nullptr;
std::string ImportScreenTest::failure;

TEST_F(ImportScreenTest, TheFileMenusImportOpensTheDialogAndATypedStlPathAddsOneSelectedPart)
{
    const std::string folder = TypableFolder();
    const std::string path = folder + "/tetra.stl";
    WriteTetrahedron(path);
    const std::vector<CorvanCore::Part*> before = ActiveParts();
    // Heard on its way, not claimed: the document runs it.
    app_screen::CommandRecorder recorder;
    recorder.claim = false;
    CMainFrame::TemporaryCommandTarget hear(&recorder);
    const std::string stuck = ImportByMenu(
        path, {Step{"the part comes in", [&] { return !DialogTitled(kTitle) && ActiveParts().size() > before.size(); },
                    {}}});
    EXPECT_TRUE(stuck.empty()) << "stuck at: " << stuck;
    EXPECT_TRUE(recorder.Heard(32925)) << "the item sends File.Part.Import";

    const std::vector<CorvanCore::Part*> after = ActiveParts();
    ASSERT_EQ(after.size(), before.size() + 1) << "one file, one part";
    EXPECT_TRUE(after.back()->IsSelected());
    for (CorvanCore::Part* part : before)
        EXPECT_FALSE(part->IsSelected()) << "the parts that were there are deselected";
    std::filesystem::remove_all(folder);
}

// Without a converter a CAD file is not silently dropped: the warning names why.
TEST_F(ImportScreenTest, ACadFileWithoutAConverterShowsTheWarningAndAddsNothing)
{
    const std::string folder = TypableFolder();
    const std::string path = folder + "/plate.igs";
    std::ofstream(path) << "S      1\n";
    const std::wstring warning = L"No CAD converter is installed";
    const size_t before = ActiveParts().size();
    const std::string stuck = ImportByMenu(
        path, {Step{"the warning shows",
                    [&] {
                        HWND box = DialogSaying(warning);
                        return box && AppScreenHarness::Mapped(box);
                    },
                    [&] {
                        AppScreenHarness::FocusOnScreen(DialogSaying(warning));
                        AppScreenHarness::Key(XK_Return);
                    }},
               Step{"OK closes it", [&] { return !DialogSaying(warning) && !DialogTitled(kTitle); }, {}}});
    EXPECT_TRUE(stuck.empty()) << "stuck at: " << stuck;
    EXPECT_EQ(ActiveParts().size(), before);
    std::filesystem::remove_all(folder);
}

} // namespace
