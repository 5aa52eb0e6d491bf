// Parts leave in the formats the outside converter writes, here its scripted stand-in: the
// converter's formats in the save dialog, the format found by a file's extension, the mesh
// handed over as a temporary project file and converted in batch; and the holder following
// the chosen converter version among the installed ones.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "DocumentFixture.h"
#include "document/export/ConverterExports.h"
#include "document/import/ConverterHolder.h"
#include "document/parts/PartSaving.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/tracking/MRegisteredID.h"
#include "model/exchange/HvnSaxProjectReader.h"
#include "model/scene/parts/UniquePart.h"
#include "platform/win/files/Registry.h"
#include "platform/win/system/Environment.h"
#include "platform/win/system/Threads.h"
#include "platform/win/window/Prompter.h"
#include "document/dialogs/ConversionParametersPage.h"
#include "ui/preferences/CPreferencesRP.h"
#include "ui/preferences/PreferencesDialog.h"

using namespace doctest_support;

namespace {

namespace fs = std::filesystem;

class ConverterExport : public DocumentTest {
protected:
    ConverterExport()
    {
        fs::create_directories(script);
        setenv("CORVAN_STANDIN_DIR", script.c_str(), 1);
        // A temporary folder of its own: the other shards' exports leave theirs meanwhile.
        fs::create_directories(temp);
        if (const char* was = getenv("TMP"))
            oldTemp = was, hadTemp = true;
        setenv("TMP", temp.c_str(), 1);
        // Two formats share "*.stp"; a hostile pattern holds the filter's separator.
        WriteFile(script + "/get-exported-formats.answer",
                  "<formats><format name=\"step\"><title>STEP</title><filter>*.stp</filter><filter>*.step</filter>"
                  "</format><format name=\"step242\"><title>STEP 242</title><filter>*.stp</filter></format>"
                  "<format name=\"jt\"><title>JT</title><filter>*.jt</filter><filter>*.x|y</filter></format>"
                  "<format name=\"stl\"><filter>*.stl</filter></format></formats>");
        WriteFile(script + "/batch-convert.answer", "<log><message type=\"info\">written</message></log>");
        WriteFile(script + "/batch-convert.copy", "");
        holder = std::make_unique<ConverterHolder>(W(CORVAN_CONVERTER_STANDIN));
    }
    ~ConverterExport() override
    {
        holder.reset();
        unsetenv("CORVAN_STANDIN_DIR");
        if (hadTemp)
            setenv("TMP", oldTemp.c_str(), 1);
        else
            unsetenv("TMP");
    }

    // The exports' temporary input files left in the temporary folder.
    static size_t LeftInputs()
    {
        wchar_t temp[1024] = {};
        GetTempPathW(1024, temp);
        size_t n = 0;
        for (const auto& entry : fs::directory_iterator(fs::path(std::wstring(temp))))
            n += entry.path().filename().string().rfind("corvan-export-", 0) == 0 &&
                 entry.path().extension() == ".qvkn";
        return n;
    }
    // The triangle counts of the meshes of a project exchange file (the meshes go again).
    static std::vector<uint32_t> MeshesOf(const std::wstring& path)
    {
        HvnSaxProjectReader reader;
        std::vector<uint32_t> counts;
        if (!reader.Read(path.c_str()))
            return counts;
        for (const MRegisteredID<MStlBase>& id : reader.GetMeshes())
            if (auto* entry = MRegisteredIDRegistry<MStlBase>::Instance()->FindEntry(id.value); entry && entry->object) {
                counts.push_back(entry->object->CountTriangles());
                delete entry->object;
            }
        return counts;
    }

    std::string script = folder.File("script");
    std::string temp = folder.File("tmp");
    std::string oldTemp;
    bool hadTemp = false;
    std::unique_ptr<ConverterHolder> holder;
};

TEST_F(ConverterExport, EachPatternIsOfferedOnceAndAnExtensionFindsItsFormatInAnyCase)
{
    std::wstring filter = L"STL files|*.stl|";
    std::vector<std::wstring> extensions{L".stl"};
    AddConverterExportFilters(filter, holder->GetConverter(), extensions);
    const std::wstring files = Text(41382);
    EXPECT_EQ(filter, L"STL files|*.stl|STEP " + files + L" (*.stp;*.step)|*.stp;*.step|JT " + files +
                          L" (*.jt)|*.jt|");
    EXPECT_EQ(extensions, (std::vector<std::wstring>{L".stl", L".stp", L".jt"}));
    std::vector<std::wstring> none;
    AddConverterExportFilters(filter, nullptr, none);
    EXPECT_TRUE(none.empty());

    MHvnConvertInterface3::MFormatInfo format;
    ASSERT_TRUE(FindConverterExportFormat(format, L".STP"));
    EXPECT_EQ(format.name, L"step");
    EXPECT_EQ(format.title, L"STEP");
    EXPECT_TRUE(FindConverterExportFormat(format, L".Step"));
    EXPECT_FALSE(FindConverterExportFormat(format, L".stpx"));
    EXPECT_FALSE(FindConverterExportFormat(format, L""));

    // The save dialog's entries: the converter's after the program's own, each once.
    std::vector<PartSaveType> types = PartSaveTypes();
    const size_t own = types.size();
    AddConverterSaveTypes(types);
    ASSERT_EQ(types.size(), own + 2);
    EXPECT_EQ(types[own].extension, L".stp");
    EXPECT_EQ(types[own].patterns, L"*.stp;*.step");
    EXPECT_NE(PartSaveFilter(types).find(L"|*.stp;*.step|JT " + files), std::wstring::npos);
}

TEST_F(ConverterExport, APartSavedInAConverterFormatIsItsPlacedMeshConvertedInBatch)
{
    CorvanCore::Part* part = Import("cube.stl", 0);
    ASSERT_TRUE(part);
    std::vector<PartSaveType> types = PartSaveTypes();
    AddConverterSaveTypes(types);
    const int step = int(types.size()) - 1; // the STEP entry, 1-based
    ASSERT_EQ(types[size_t(step - 1)].extension, L".stp");
    // ".step" is one of the entry's own patterns: nothing is appended.
    const std::wstring path = W(folder.File("cube.step"));
    ASSERT_TRUE(WritePartToChosenFile(*part, path, step, types));
    EXPECT_EQ(MeshesOf(path), std::vector<uint32_t>{part->GetStl()->CountTriangles()});
    EXPECT_EQ(part->GetOriginalFileInfo()->extension, L".step");
    EXPECT_EQ(LeftInputs(), 0u);

    // A converter that fails: the user is told, nothing counts as saved.
    WriteFile(script + "/batch-convert.reply", "3");
    hvn::win::Prompter::ClearLog();
    const std::wstring failed = W(folder.File("failed.stp"));
    EXPECT_FALSE(WritePartToChosenFile(*part, failed, step, types));
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_NE(Messages()[0].find(failed), std::wstring::npos);
    EXPECT_EQ(LeftInputs(), 0u);
}

TEST_F(ConverterExport, FailuresAnswerFalseAndLeaveNoTemporaryInput)
{
    std::unique_ptr<MStlBase> mesh(CubeMesh(40000));
    const std::wstring out = W(folder.File("out.stp"));
    // A reply outside the protocol: the converter cannot be talked to.
    WriteFile(script + "/batch-convert.reply", "9");
    EXPECT_FALSE(ExportThroughConverter(out, mesh.get(), L"step"));
    EXPECT_EQ(LeftInputs(), 0u);
    fs::remove(script + "/batch-convert.reply");

    // Busy with an import's conversion: refused at once.
    WriteFile(script + "/interactive-convert.answer", "<log/>");
    WriteFile(script + "/interactive-convert.delay-ms", "600");
    ImportExport::Callback running;
    holder->GetConverter()->StartConversion(L"/data/a.igs", running);
    EXPECT_FALSE(ExportThroughConverter(out, mesh.get(), L"step"));
    EXPECT_EQ(LeftInputs(), 0u);
    EXPECT_TRUE(running.WaitDone(30000));
    EXPECT_TRUE(ExportThroughConverter(out, mesh.get(), L"step")) << "free again afterwards";

    // Without a converter.
    holder.reset();
    EXPECT_FALSE(ExportThroughConverter(out, mesh.get(), L"step"));
    EXPECT_EQ(LeftInputs(), 0u);
}

// The holder made from the installed converters follows the chosen version.
class InstalledConverterHolder : public DocumentTest {
protected:
    InstalledConverterHolder()
    {
        fs::create_directories(folder.File("registry"));
        Clear();
        fs::create_directories(script);
        setenv("CORVAN_STANDIN_DIR", script.c_str(), 1);
        CPreferencesRP::GetInstance()->EnsureElement<std::wstring>(L"Import/Import_HvnConvert", L"version",
                                                                   std::wstring());
    }
    ~InstalledConverterHolder() override
    {
        Clear();
        unsetenv("CORVAN_STANDIN_DIR");
    }
    static void Clear() { RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Harrowgrove\\HvnConvert.32"); }
    static void Install(const std::wstring& version, const std::wstring& path)
    {
        HKEY key = nullptr;
        const std::wstring name = L"Software\\Harrowgrove\\HvnConvert.32\\" + version + L"\\Interface.3";
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, name.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        RegSetValueExW(key, L"ExecutablePath", 0, REG_SZ, reinterpret_cast<const BYTE*>(path.c_str()),
                       DWORD((path.size() + 1) * 2));
        RegCloseKey(key);
    }
    static std::wstring Chosen() { return ImportExport::GetStoredConversionVersion(*CPreferencesRP::GetInstance()); }
    static void Choose(const std::wstring& text)
    {
        CPreferencesRP::GetInstance()->SetValue(L"Import/Import_HvnConvert", L"version", text);
    }

    std::string script = folder.File("script");
    // The installations are the test's own: other test programs running beside it install
    // and remove converters under the same key of the shared test registry.
    testsupport::ScopedEnvironment registry{"CORVAN_REGISTRY_DIR", folder.File("registry")};
};

// Start-up does not wait for the converter: it hears the version on its own thread once the
// converter answers, told first that there is no answer yet when that takes long; the About
// box meanwhile asks without waiting, and the end does not wait either.
TEST_F(InstalledConverterHolder, StartUpGoesOnWhileTheConverterAnswersAndHearsItsVersionThen)
{
    using std::chrono::milliseconds;
    using std::chrono::steady_clock;
    Install(L"8.1.2", W(CORVAN_CONVERTER_STANDIN));
    WriteFile(script + "/get-version.answer", "<answer><version>8.1.2</version></answer>");
    const struct {
        unsigned delayMs;
        std::vector<std::wstring> told;
    } cases[] = {{0, {L"8.1.2"}}, {ConverterHolder::kAnswerBoundMs + 1500, {ConverterHolder::NoAnswerText(), L"8.1.2"}}};
    for (const auto& c : cases) {
        WriteFile(script + "/get-version.delay-ms", std::to_string(c.delayMs));
        std::vector<std::wstring> told;
        bool elsewhere = false;
        const DWORD self = GetCurrentThreadId();
        const auto started = steady_clock::now();
        ConverterHolder::Start([&](const std::wstring& version) {
            told.push_back(version);
            elsewhere |= GetCurrentThreadId() != self;
        });
        ASSERT_NE(ConverterHolder::Get(), nullptr);
        if (c.delayMs)
            EXPECT_EQ(ConverterHolder::Get()->Version(), L"") << "not answered yet";
        EXPECT_LT(steady_clock::now() - started, milliseconds(ConverterHolder::kAnswerBoundMs)) << c.delayMs;
        EXPECT_TRUE(told.empty());
        // Nothing follows the version; and a tick wakes the pump so that the deadline ends a
        // run in which the version never comes.
        const auto deadline = steady_clock::now() + std::chrono::seconds(20);
        const UINT_PTR tick = ::SetTimer(nullptr, 0, 100, nullptr);
        ImportExport::PumpMessagesUntil([&] {
            return told.size() >= c.told.size() || (!told.empty() && told.back() == L"8.1.2") ||
                   steady_clock::now() > deadline;
        });
        ::KillTimer(nullptr, tick);
        EXPECT_EQ(told, c.told) << c.delayMs;
        EXPECT_FALSE(elsewhere);
        EXPECT_EQ(ConverterHolder::Get()->Version(), L"8.1.2");
        ConverterHolder::Stop();
    }

    // Nor does the program's end wait for a converter that has not answered.
    WriteFile(script + "/get-version.delay-ms", "8000");
    ConverterHolder::Start();
    const auto stopping = steady_clock::now();
    ConverterHolder::Stop();
    EXPECT_LT(steady_clock::now() - stopping, milliseconds(ConverterHolder::kAnswerBoundMs));
}

// Waiting for the converter, the interface handles what is already waiting before it looks
// whether the wait is over, and wakes as soon as another thread ends it.
TEST(ConverterWait, MessagesAreHandledFromTheStartAndTheEndWakesTheWaiter)
{
    static int handled = 0;
    handled = 0;
    WNDCLASSW type{};
    type.lpfnWndProc = [](HWND window, UINT message, WPARAM w, LPARAM l) -> LRESULT {
        if (message == WM_APP)
            ++handled;
        return DefWindowProcW(window, message, w, l);
    };
    type.lpszClassName = L"ConverterWaitProbe";
    RegisterClassW(&type);
    HWND window = CreateWindowExW(0, L"ConverterWaitProbe", L"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    PostMessageW(window, WM_APP, 0, 0);
    ImportExport::PumpMessagesUntil([] { return true; });
    EXPECT_EQ(handled, 1) << "handled although the wait was over at once";

    std::atomic<bool> done{false};
    const DWORD waiter = GetCurrentThreadId();
    const auto started = std::chrono::steady_clock::now();
    std::thread finisher([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        done = true;
        PostThreadMessageW(waiter, WM_NULL, 0, 0);
    });
    ImportExport::PumpMessagesUntil([&] { return done.load(); });
    finisher.join();
    EXPECT_TRUE(done);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    DestroyWindow(window);
}

TEST_F(InstalledConverterHolder, TheChosenVersionSelectsAnInstallationAndARemovedOneIsReplaced)
{
    Choose(L"");
    {
        ConverterHolder none;
        EXPECT_EQ(none.GetConverter(), nullptr);
        EXPECT_TRUE(none.GetParameterSetNames().empty());
    }
    const std::wstring standIn = W(CORVAN_CONVERTER_STANDIN);
    Install(L"8.0.3", standIn);
    Install(L"8.1.2", standIn);
    Install(L"8.1.10", standIn);
    Install(L"9.0", standIn);
    Choose(L"8.1.0");
    ConverterHolder holder;
    EXPECT_EQ(holder.InstalledVersions(), (std::vector<std::wstring>{L"8.0.3", L"8.1.2", L"8.1.10"}));
    EXPECT_NE(holder.GetConverter(), nullptr);
    EXPECT_EQ(Chosen(), L"8.1.10") << "the newest build of the chosen version, named";

    // The preferences' CAD conversion page lists the installed versions, the chosen one
    // selected, and stores the user's pick.
    const auto others = PreferencesHooks().makePage;
    InstallConverterPreferencePage();
    IPreferencesPage* made = PreferencesHooks().makePage(41432);
    PreferencesHooks().makePage = others;
    std::unique_ptr<ImportExport::HvnConvertParametersUI> page(dynamic_cast<ImportExport::HvnConvertParametersUI*>(made));
    ASSERT_NE(page, nullptr);
    page->m_standalone = true;
    ASSERT_TRUE(page->Create(ImportExport::HvnConvertParametersUI::IDD));
    const HWND combo = GetDlgItem(page->m_hWnd, ImportExport::HvnConvertParametersUI::IDC_SETS);
    std::vector<std::wstring> items;
    for (int i = 0; i < int(SendMessageW(combo, CB_GETCOUNT, 0, 0)); ++i) {
        wchar_t text[64] = {};
        SendMessageW(combo, CB_GETLBTEXT, WPARAM(i), reinterpret_cast<LPARAM>(text));
        items.push_back(text);
    }
    EXPECT_EQ(items, holder.InstalledVersions());
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 2);
    SendMessageW(combo, CB_SETCURSEL, 1, 0);
    EXPECT_TRUE(page->Deactivate());
    EXPECT_EQ(Chosen(), L"8.1.2");
    page->DestroyWindow();

    // The page picks another version; an unknown one takes the newest.
    holder.SelectParameterSet(L"8.0.3");
    EXPECT_EQ(Chosen(), L"8.0.3");
    holder.SelectParameterSet(L"7.5.1");
    EXPECT_EQ(Chosen(), L"8.1.10");

    // The chosen installation goes while the program runs: the next use takes another.
    RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Harrowgrove\\HvnConvert.32\\8.1.10");
    EXPECT_NE(holder.GetConverter(), nullptr);
    EXPECT_EQ(Chosen(), L"8.1.2");
    EXPECT_EQ(holder.GetParameterSetNames(), (std::vector<std::wstring>{L"8.0.3", L"8.1.2"}));
}

} // namespace

namespace {

// A platform in a converter format: every part's mesh with its placement, offered in the
// platform save dialog.
TEST_F(ConverterExport, APlatformSavedInAConverterFormatCarriesEveryPlacedMesh)
{
    CorvanCore::Part* a = Import("a.stl", 0);
    CorvanCore::Part* b = Import("b.stl", 10);
    ASSERT_TRUE(a && b);
    auto* platform = new CorvanCore::DataSet();
    Db()->AddDataSet(platform);
    Db()->MoveItemToDataSet(platform, a, true);
    Db()->MoveItemToDataSet(platform, b, true);
    MMTransformMatrix moved;
    moved.SetTranslation(MMPoint3d<double>(5, 0, 0));
    b->SetTransformation(moved);
    Db()->ActivateDataSet(platform);

    const std::wstring path = W(folder.File("plate.STP"));
    hvn::win::PromptStep step;
    step.answer = IDOK;
    step.text = path;
    hvn::win::Prompter::ScriptSteps({step});
    hvn::win::Prompter::ClearLog();
    document->OnCmdMsg(40534, int(CN_COMMAND), nullptr, nullptr);
    const auto log = hvn::win::Prompter::Log();
    ASSERT_FALSE(log.empty());
    EXPECT_NE(log[0].text.find(L"STEP " + Text(41382) + L" (*.stp;*.step)"), std::wstring::npos) << log[0].text;
    EXPECT_TRUE(Messages().empty()) << "saved without a failure";

    HvnSaxProjectReader reader;
    ASSERT_TRUE(reader.Read(path.c_str()));
    ASSERT_EQ(reader.GetMeshes().size(), 2u);
    std::vector<double> shifts;
    for (const MRegisteredID<MStlBase>& id : reader.GetMeshes()) {
        MMPoint3d<double> origin;
        reader.GetMeshTransform(id).Transform(origin, MMPoint3d<double>(0, 0, 0), false);
        shifts.push_back(origin.x);
        if (auto* entry = MRegisteredIDRegistry<MStlBase>::Instance()->FindEntry(id.value))
            delete entry->object;
    }
    std::sort(shifts.begin(), shifts.end());
    EXPECT_EQ(shifts, (std::vector<double>{0, 5}));
    EXPECT_EQ(LeftInputs(), 0u);
}

} // namespace

namespace {

TEST_F(ConverterExport, TheConverterSpeaksTheLanguageOfTheUserInterface)
{
    MHvnConvertInterface3* client = holder->GetConverter();
    ASSERT_NE(client, nullptr);
    const struct {
        int32_t language;
        const wchar_t* tag;
    } cases[] = {{3, L"de-de"}, {6, L"ja"}, {9, L"ja"}, {0, L"ja"}, {7, L"nl-nl"}, {1, L"en-us"}};
    for (const auto& c : cases) {
        ConverterHolder::SetLanguageSource([&] { return c.language; });
        EXPECT_EQ(holder->GetConverter()->Capabilities().language, c.tag) << c.language;
    }
    ConverterHolder::SetLanguageSource(nullptr);
}

} // namespace
