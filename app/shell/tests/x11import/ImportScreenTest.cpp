// File > Import part... worked on the screen as a person works it: the menu opened with F10,
// the arrows down to the item and Enter; the open dialog shows under its title; a typed path
// of an STL file and Enter add that file as one new part, the only one selected. Once a
// converter (the scripted stand-in) is installed while the program runs, the import lists
// its formats, File > Save part... writes a part in one of its formats, and the batch
// import's parameters show a page of its batch parameters for each of its formats.
#include <gtest/gtest.h>

#include "../x11/AppScreenHarness.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include <X11/keysym.h>

#include "exchange/batch/BatchImportDialog.h"
#include "exchange/batch/ParametersDialog.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/tracking/MRegisteredID.h"
#include "model/exchange/HvnSaxProjectReader.h"
#include "model/exchange/HvnSaxProjectWriter.h"
#include "platform/win/CodePage.h"
#include "platform/mfc/AfxControls.h"
#include "platform/win/controls/Menu.h"
#include "platform/win/dialogs/Dialog.h"
#include "platform/win/files/Registry.h"
#include "platform/win/window/Input.h"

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

class ImportScreenTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        runFolder = new testsupport::TempFolder("corvan-import-");
        harness = new AppScreenHarness;
        failure = harness->Start();
    }
    static void TearDownTestSuite()
    {
        delete harness;
        harness = nullptr;
        delete runFolder;
        runFolder = nullptr;
    }
    // Each case finds the folder empty. The folder itself stays for the run: the converter
    // the program started keeps the script folder it was given.
    void TearDown() override
    {
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(runFolder->Path(), error))
            std::filesystem::remove_all(entry.path(), error);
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

    // The File menu's item by the keys (F10, the arrows, Enter), then the steps that follow;
    // empty when every step was taken, else the one stuck.
    std::string ByFileMenu(const std::wstring& item, std::vector<Step> then)
    {
        // The item by its caption (the profile numbers the menu's items itself), found
        // before the menu first opens: from then on the frame draws the menu's items,
        // captions included.
        HMENU file = GetSubMenu(GetMenu(frame), 0);
        static std::map<std::wstring, int> positions;
        const bool scanned = !positions.empty();
        for (int i = 0; file && !scanned && i < GetMenuItemCount(file); ++i) {
            wchar_t caption[128] = {};
            GetMenuStringW(file, UINT(i), caption, 128, MF_BYPOSITION);
            positions.emplace(caption, i);
        }
        const auto found = positions.find(item);
        if (found == positions.end())
            return "File holds the item";
        const int position = found->second;
        // F10 opens File with its first item hot; the arrows pass every item the open menu
        // does not mark as a separator.
        auto downs = [file, position] {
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
        };
        steps.insert(steps.end(), then.begin(), then.end());
        return harness->Run(steps);
    }

    // File > Import part... by the keys, the path typed into the dialog and Enter, then the
    // steps that follow; empty when every step was taken, else the one stuck.
    std::string ImportByMenu(const std::string& path, std::vector<Step> then)
    {
        std::vector<Step> steps = {
            Step{"the import dialog shows",
                 [] {
                     HWND dialog = DialogTitled(kTitle);
                     return dialog && AppScreenHarness::Mapped(dialog);
                 },
                 [path] {
                     AppScreenHarness::FocusOnScreen(DialogTitled(kTitle));
                     AppScreenHarness::Type(path);
                     AppScreenHarness::Key(XK_Return);
                 }},
        };
        steps.insert(steps.end(), then.begin(), then.end());
        return ByFileMenu(L"Import part...", steps);
    }

    // The run's own folder, typed into the dialogs as a person types a path.
    static std::string TypableFolder() { return runFolder->Path(); }

    static constexpr const wchar_t* kTitle = L"Import Parts";
    static testsupport::TempFolder* runFolder;
    static AppScreenHarness* harness;
    static std::string failure;
    HWND frame = nullptr;
};

testsupport::TempFolder* ImportScreenTest::runFolder = nullptr;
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
}

// Without a converter a CAD file is not silently dropped: the warning names why.
TEST_F(ImportScreenTest, ACadFileWithoutAConverterShowsTheWarningAndAddsNothing)
{
    // The stand-in converter a case before may have installed is taken away: this case meets none.
    RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Harrowgrove\\HvnConvert.32");
    unsetenv("CORVAN_STANDIN_DIR");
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
}

// The texts of the file dialog's types list.
std::vector<std::wstring> Types(HWND dialog)
{
    std::vector<std::wstring> items;
    const HWND combo = GetDlgItem(dialog, 105);
    const int n = combo ? int(SendMessageW(combo, CB_GETCOUNT, 0, 0)) : 0;
    for (int i = 0; i < n; ++i) {
        wchar_t text[512] = {};
        SendMessageW(combo, CB_GETLBTEXT, WPARAM(i), reinterpret_cast<LPARAM>(text));
        items.push_back(text);
    }
    return items;
}

bool Lists(const std::vector<std::wstring>& items, const std::wstring& text)
{
    return std::find(items.begin(), items.end(), text) != items.end();
}

// The scripted stand-in converter, installed for the current user while the program runs
// (the cases before found none).
void InstallStandIn(const std::string& script)
{
    std::filesystem::create_directories(script);
    setenv("CORVAN_STANDIN_DIR", script.c_str(), 1);
    std::ofstream(script + "/get-imported-formats.answer")
        << "<formats><format name=\"iges\"><title>IGES</title><filter>*.igs</filter><filter>*.iges</filter>"
           "</format></formats>";
    std::ofstream(script + "/get-exported-formats.answer")
        << "<formats><format name=\"step\"><title>STEP</title><filter>*.stp</filter><filter>*.step</filter>"
           "</format></formats>";
    // The stand-in "converts" by copying the project file it is handed.
    std::ofstream(script + "/batch-convert.answer") << "<log><message type=\"info\">written</message></log>";
    std::ofstream(script + "/batch-convert.copy") << "";
    const std::wstring path = hvn::win::Utf8ToWide(CORVAN_CONVERTER_STANDIN);
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Harrowgrove\\HvnConvert.32\\8.1.2\\Interface.3", 0,
                              nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueExW(key, L"ExecutablePath", 0, REG_SZ, reinterpret_cast<const BYTE*>(path.c_str()),
                   DWORD((path.size() + 1) * 2));
    RegCloseKey(key);
}

TEST_F(ImportScreenTest, WithAConverterInstalledTheImportDialogListsItsFormats)
{
    InstallStandIn(TypableFolder() + "/script");
    std::vector<std::wstring> types;
    const std::string stuck = ByFileMenu(
        L"Import part...", {Step{"the import dialog shows",
                                 [&] {
                                     HWND dialog = DialogTitled(kTitle);
                                     return dialog && AppScreenHarness::Mapped(dialog);
                                 },
                                 [&] {
                                     types = Types(DialogTitled(kTitle));
                                     AppScreenHarness::FocusOnScreen(DialogTitled(kTitle));
                                     AppScreenHarness::Key(XK_Escape);
                                 }},
                            Step{"Escape closes it", [] { return !DialogTitled(kTitle); }, {}}});
    EXPECT_TRUE(stuck.empty()) << "stuck at: " << stuck;
    EXPECT_TRUE(Lists(types, L"IGES files (*.igs;*.iges)")) << "types listed: " << types.size();
}

// A CAD file typed into the import dialog goes through the converter: its body comes in as
// one selected part named after the body, the main window usable again afterwards.
TEST_F(ImportScreenTest, ACadFileTypedIntoTheImportDialogComesInThroughTheConverter)
{
    const std::string folder = TypableFolder();
    const std::string script = folder + "/script";
    InstallStandIn(script);
    std::ofstream(script + "/interactive-convert.answer") << "<log><message type=\"info\">read</message></log>";
    {
        std::unique_ptr<MStlBase> body(new MStlBase);
        const int32_t u = 10000;
        const int32_t corners[4][3] = {{0, 0, 0}, {10 * u, 0, 0}, {0, 10 * u, 0}, {0, 0, 10 * u}};
        const int faces[4][3] = {{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}};
        for (const auto& f : faces)
            body->AddTriangle(corners[f[0]], corners[f[1]], corners[f[2]]);
        body->SetName(L"Bracket");
        HvnSaxProjectWriter writer;
        writer.AddMesh(body.get());
        ASSERT_TRUE(writer.Write(hvn::win::Utf8ToWide(script + "/interactive-convert.result").c_str(), false));
    }
    const std::string path = folder + "/plate.igs";
    std::ofstream(path) << "S      1\n";
    const std::vector<CorvanCore::Part*> before = ActiveParts();
    const std::string stuck = ImportByMenu(
        path,
        {Step{"the body comes in",
              [&] { return !DialogTitled(kTitle) && ActiveParts().size() > before.size() && IsWindowEnabled(frame); },
              {}}});
    EXPECT_TRUE(stuck.empty()) << "stuck at: " << stuck;
    const std::vector<CorvanCore::Part*> after = ActiveParts();
    ASSERT_EQ(after.size(), before.size() + 1) << "one body, one part";
    EXPECT_EQ(after.back()->GetName().rfind(L"Bracket", 0), 0u) << "named after its body";
    EXPECT_EQ(after.back()->GetStl()->CountTriangles(), 4u);
    EXPECT_TRUE(after.back()->IsSelected());
}

// The part saved as STEP: the save dialog offers the converter's type, the typed name keeps
// its ".step", and the file the converter wrote holds the part's mesh.
TEST_F(ImportScreenTest, APartSavedInTheConvertersFormatIsWrittenThroughIt)
{
    InstallStandIn(TypableFolder() + "/script");
    const std::vector<CorvanCore::Part*> parts = ActiveParts();
    ASSERT_FALSE(parts.empty());
    for (CorvanCore::Part* part : parts)
        part->SetSelected(part == parts.front());
    const uint32_t triangles = parts.front()->GetStl()->CountTriangles();
    const std::string folder = TypableFolder();
    const std::string path = folder + "/part.step";
    std::filesystem::remove(path);
    const wchar_t* title = L"Save Part";
    std::vector<std::wstring> types;
    const std::string stuck = ByFileMenu(
        L"Save part...",
        {Step{"the save dialog shows",
              [&] {
                  HWND dialog = DialogTitled(title);
                  return dialog && AppScreenHarness::Mapped(dialog);
              },
              [&] {
                  HWND dialog = DialogTitled(title);
                  types = Types(dialog);
                  AppScreenHarness::FocusOnScreen(dialog);
                  // The types list opened, its last entry (the converter's) taken.
                  AppScreenHarness::Click(app_screen::Centre(AppScreenHarness::ScreenRect(GetDlgItem(dialog, 105))));
                  AppScreenHarness::Key(XK_End);
                  AppScreenHarness::Key(XK_Return);
              }},
         Step{"the converter's type is chosen",
              [&] {
                  HWND combo = GetDlgItem(DialogTitled(title), 105);
                  return combo && SendMessageW(combo, CB_GETCURSEL, 0, 0) == SendMessageW(combo, CB_GETCOUNT, 0, 0) - 1;
              },
              [&] {
                  HWND dialog = DialogTitled(title);
                  AppScreenHarness::Click(app_screen::Centre(AppScreenHarness::ScreenRect(GetDlgItem(dialog, 104))));
                  AppScreenHarness::Key(XK_End);
                  for (int i = 0; i < 80; ++i)
                      AppScreenHarness::Key(XK_BackSpace);
                  AppScreenHarness::Type(path);
                  AppScreenHarness::Key(XK_Return);
              }},
         Step{"the file is written", [&] { return !DialogTitled(title) && std::filesystem::exists(path); }, {}}});
    EXPECT_TRUE(stuck.empty()) << "stuck at: " << stuck;
    EXPECT_TRUE(Lists(types, L"STEP files (*.stp;*.step)"));

    HvnSaxProjectReader reader;
    ASSERT_TRUE(reader.Read(hvn::win::Utf8ToWide(path).c_str())) << "the written file reads back";
    std::vector<uint32_t> meshes;
    for (const MRegisteredID<MStlBase>& id : reader.GetMeshes())
        if (auto* entry = MRegisteredIDRegistry<MStlBase>::Instance()->FindEntry(id.value); entry && entry->object) {
            meshes.push_back(entry->object->CountTriangles());
            delete entry->object;
        }
    EXPECT_EQ(meshes, std::vector<uint32_t>{triangles});
}

// The converter's format is a page of the batch parameters: its parameters as controls with
// the converter's values, a parameter whose condition is off greyed.
TEST_F(ImportScreenTest, TheBatchParametersHaveAPageOfTheConvertersParametersPerFormat)
{
    const std::string script = TypableFolder() + "/script";
    InstallStandIn(script);
    std::ofstream(script + "/get-every-format-batch-parameters-list.first-answer")
        << "<parameter_lists><format name=\"iges\"><parameter id=\"sew\"><name>Sew surfaces</name>"
           "<type>boolean</type><value>false</value></parameter><parameter id=\"gap\"><name>Sewing gap</name>"
           "<type>float,mm</type><value>0.5</value><condition>sew</condition><interval>[0,10]</interval>"
           "</parameter></format></parameter_lists>";
    auto child = [](HWND dialog, const std::wstring& text) {
        for (HWND c = FindWindowExW(dialog, nullptr, nullptr, nullptr); c; c = FindWindowExW(dialog, c, nullptr, nullptr)) {
            wchar_t shown[256] = {};
            GetWindowTextW(c, shown, 256);
            if (text == shown)
                return c;
        }
        return HWND(nullptr);
    };
    auto middle = [](HWND w) { return app_screen::Centre(AppScreenHarness::ScreenRect(w)); };
    HWND batch = nullptr, parameters = nullptr, sew = nullptr, gap = nullptr;
    const std::string stuck = harness->Run({
        {"the program ready", [&] { return IsWindowVisible(frame) != FALSE; },
         [&] { PostMessageW(frame, WM_COMMAND, CDlgBatchImport::kCommand, 0); }},
        {"the batch dialog",
         [&] {
             batch = FindWindowW(nullptr, L"Batch Import");
             return batch && AppScreenHarness::Mapped(batch);
         },
         [&] { AppScreenHarness::Click(middle(GetDlgItem(batch, int(CDlgBatchImport::kParameters)))); }},
        {"the parameters dialog on the converter's page",
         [&] {
             parameters = FindWindowW(nullptr, L"Batch Import Parameters");
             sew = parameters ? child(parameters, L"Sew surfaces") : nullptr;
             gap = parameters ? child(parameters, L"Sewing gap") : nullptr;
             return sew && gap && AppScreenHarness::Mapped(parameters) && IsWindowVisible(sew);
         },
         [&] {
             auto* tree = static_cast<CTreeCtrl*>(CWnd::FromHandle(GetDlgItem(parameters, int(CDlgBatchImportParameters::kTree))));
             EXPECT_EQ(std::wstring(static_cast<const wchar_t*>(tree->GetItemText(tree->GetRootItem()))), L"iges");
             EXPECT_EQ(SendMessageW(sew, BM_GETCHECK, 0, 0), BST_UNCHECKED);
             EXPECT_FALSE(IsWindowEnabled(gap)) << "the gap matters only while sewing";
             AppScreenHarness::Click(middle(sew));
         }},
        {"sewing on enables the gap", [&] { return IsWindowEnabled(gap) != FALSE; },
         [&] { AppScreenHarness::Click(middle(GetDlgItem(parameters, IDCANCEL))); }},
        {"the parameters dialog closed", [&] { return !IsWindow(parameters); },
         [&] { AppScreenHarness::Click(middle(GetDlgItem(batch, IDCANCEL))); }},
        {"the batch dialog closed", [&] { return !IsWindow(batch); }, {}},
    });
    EXPECT_TRUE(stuck.empty()) << "stuck at: " << stuck;
    std::filesystem::remove_all(script);
}

} // namespace
