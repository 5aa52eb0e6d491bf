// The Fluxmere edition's aspect-ratio analysis (the dialog's threshold, colour and switch kept
// in its settings, the triangles above the threshold marked and coloured as one undo step of
// its own kind) and the design link: the newest
// numbered version in the registry, and the import of its exchange mesh.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../../../document/tests/DocumentFixture.h"
#include "common/MColor.h"
#include "common/files/MFileMemory.h"
#include "document/parts/OperationImport.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/features/MStlTriangleColors.h"
#include "model/scene/parts/Part.h"
#include "model/scene/parts/StlMarking.h"
#include "document/DocumentHooks.h"
#include "machines/editions/fluxmere/SliverAnalysis.h"
#include "machines/editions/fluxmere/DesignLink.h"
#include "model/scene/core/IPreferences.h"
#include "model/scene/core/Notifications.h"
#include "platform/tests/TempFolder.h"
#include "platform/win/files/Registry.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Prompter.h"
#include "platform/win/window/Window.h"
#include "ui/preferences/CPreferencesRP.h"

namespace {

using Dlg = CDlgFluxmereSliverAnalysis;

// Gives each test a main window, a registry folder of its own and the registered commands. All
// three are set through state shared by the process, so the destructor has to undo them or the
// next test would inherit them.
class Fluxmere : public doctest_support::DocumentTest {
protected:
    Fluxmere()
    {
        EXPECT_TRUE(main.CreateEx(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, CRect(0, 0, 400, 300), nullptr, 0));
        winApp.m_pMainWnd = &main;
        hvn::win::SetRegistryFolder(registry.Path());
        ::Fluxmere::RegisterFluxmereCommands();
    }
    ~Fluxmere() override
    {
        // An empty command replaces each registered one, so no later test finds them through the
        // hooks.
        for (unsigned id : {::Fluxmere::kSliverAnalysisCommand, ::Fluxmere::kDesignLinkImportCommand})
            DocumentHooks::GetToolPageCommand(id) = {};
        hvn::win::SetRegistryFolder(previousRegistry);
        winApp.m_pMainWnd = nullptr;
        main.DestroyWindow();
    }
    // A test passes a fallback that differs from the value it expects, so a setting that was never
    // stored fails the check instead of passing by chance.
    template <class T>
    static T Setting(const wchar_t* name, T fallback)
    {
        return CorvanCore::GetPreference<T>(Dlg::kChapter, name, fallback);
    }
    static void Type(HWND d, UINT id, const wchar_t* text) { ::SetWindowTextW(::GetDlgItem(d, int(id)), text); }
    // The name is joined straight onto the key, so the key must already end in a backslash. A
    // failed assertion leaves only this helper, and the calling test goes on.
    static void AddVersions(const std::wstring& key, std::initializer_list<const wchar_t*> names)
    {
        for (const wchar_t* name : names) {
            HKEY made = nullptr;
            const std::wstring path = key + name;
            ASSERT_EQ(::RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                        &made, nullptr),
                      ERROR_SUCCESS);
            ::RegCloseKey(made);
        }
    }
    static int UndoSteps(const OperationManager& m) { return int(m.GetUndoList().size()); }

    CPreferencesRP preferences;
    CWnd main;
    testsupport::TempFolder registry{"fluxmere-registry-"};
    // Initialised before the constructor's body redirects the folder, so it holds the one the
    // destructor must put back.
    std::string previousRegistry = hvn::win::RegistryFolder();
};

} // namespace

TEST_F(Fluxmere, TheThresholdMustLieAboveTheSmallestRatioAndOnlyAnAcceptedOneIsKept)
{
    // The limit itself is refused: 1.15 fails and 1.1501 passes. Text that is not a number is
    // refused in the same way as 0.
    const struct {
        const wchar_t* typed;
        bool accepted;
    } cases[] = {{L"1.15", false}, {L"1.1501", true}, {L"0", false}, {L"ratio", false}, {L"250", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // A known value is stored anew for each case, so a refusal can be shown to leave it alone
        // and an earlier accepted value cannot leak in.
        ASSERT_TRUE(preferences.SetValue(Dlg::kChapter, kSliverThresholdKey, 100.0f));
        hvn::win::Prompter::ClearLog();
        Dlg dialog(&main);
        HWND focus = nullptr, edit = nullptr;
        // The first step types the ratio and presses OK. A refusal needs the other two: one
        // answers the message, the last cancels the dialog that stayed open. An accepted value
        // never reaches them, and ClearScript drops them.
        hvn::win::Prompter::ScriptSteps({{0,
                                          [&](HWND d) {
                                              Type(d, Dlg::kRatio, c.typed);
                                              ::SendMessageW(d, WM_COMMAND, IDOK, 0);
                                              // SendMessage returns only after OK has been
                                              // handled, message included, so this is the focus
                                              // the user is left with.
                                              focus = ::GetFocus();
                                              edit = ::GetDlgItem(d, int(Dlg::kRatio));
                                          },
                                          {}},
                                         {IDOK, nullptr, {}},
                                         {IDCANCEL, nullptr, {}}});
        const INT_PTR result = dialog.DoModal();
        hvn::win::Prompter::ClearScript();
        const std::vector<std::wstring> said = Messages();
        if (c.accepted) {
            EXPECT_EQ(result, IDOK);
            EXPECT_TRUE(said.empty());
            EXPECT_FLOAT_EQ(Setting<float>(kSliverThresholdKey, 0.0f), std::wcstof(c.typed, nullptr));
        } else {
            // Only the last scripted step cancels, so this result proves that OK did not end the
            // dialog.
            EXPECT_EQ(result, IDCANCEL) << "the dialog stays open";
            ASSERT_EQ(said.size(), 1u);
            EXPECT_EQ(said[0], Text(Dlg::kRatioTooSmallText));
            EXPECT_FALSE(said[0].empty());
            EXPECT_EQ(focus, edit);
            EXPECT_FLOAT_EQ(Setting<float>(kSliverThresholdKey, 0.0f), 100.0f) << "nothing stored";
        }
    }
}

TEST_F(Fluxmere, TheColourSwitchGreysTheColourAndOkKeepsTheColourWithItsFourthComponentMarked)
{
    ASSERT_TRUE(preferences.SetValue(Dlg::kChapter, L"color", MColor(1, 0, 0, 1)));
    Dlg dialog(&main);
    // Both start as the opposite of what is expected, so a step that never ran fails the test.
    bool enabledAtStart = false, enabledAfterClick = true;
    std::wstring shown;
    hvn::win::Prompter::ScriptSteps({{0,
                                      [&](HWND d) {
                                          wchar_t text[64]{};
                                          ::GetDlgItemTextW(d, int(Dlg::kRatio), text, 64);
                                          shown = text;
                                          // Setting the check by message changes the mark but
                                          // sends no notification, so the click has to be sent
                                          // separately for the dialog to react.
                                          HWND check = ::GetDlgItem(d, int(Dlg::kUseColour));
                                          enabledAtStart = ::IsWindowEnabled(::GetDlgItem(d, int(Dlg::kColour)));
                                          ::SendMessageW(check, BM_SETCHECK, BST_UNCHECKED, 0);
                                          ::SendMessageW(d, WM_COMMAND, MAKEWPARAM(Dlg::kUseColour, BN_CLICKED),
                                                         LPARAM(check));
                                          enabledAfterClick = ::IsWindowEnabled(::GetDlgItem(d, int(Dlg::kColour)));
                                          ::SendMessageW(d, WM_COMMAND, IDOK, 0);
                                      },
                                      {}},
                                     {IDCANCEL, nullptr, {}}});
    ASSERT_EQ(dialog.DoModal(), IDOK);
    hvn::win::Prompter::ClearScript();
    EXPECT_EQ(shown, L"100.0000");
    EXPECT_TRUE(enabledAtStart);
    EXPECT_FALSE(enabledAfterClick);
    // The fallback is 1, so a 0 here can only have been stored by OK.
    EXPECT_EQ(Setting<int32_t>(L"is_color_used", 1), 0);
    const MColor kept = Setting<MColor>(L"color", MColor());
    EXPECT_FLOAT_EQ(kept.red, 1.0f);
    EXPECT_FLOAT_EQ(kept.green, 0.0f);
    EXPECT_FLOAT_EQ(kept.blue, 0.0f);
    EXPECT_FLOAT_EQ(kept.alpha, -1.0f);
    // The window is gone once DoModal has returned, so the parameters must come from values kept
    // in the dialog object, not from its controls.
    const ::Fluxmere::OperationSliverAnalysisParameters p = dialog.BuildParameters();
    EXPECT_FALSE(p.useColour);
    EXPECT_EQ(p.colour, 0x0000FFu) << "red in the lowest byte";
}

TEST_F(Fluxmere, TheCommandRunsTheAnalysisAsOneStepOfItsKindOverTheSelectedPartsAndCancelLeavesNone)
{
    DocumentHooks::ToolPageCommand& command = DocumentHooks::GetToolPageCommand(::Fluxmere::kSliverAnalysisCommand);
    // Calling an empty function object would throw, so both are checked before use.
    ASSERT_TRUE(command.run && command.enabled);
    EXPECT_FALSE(command.enabled()) << "no part to analyse";
    CorvanCore::Part* part = Import("ring.stl", 0);
    ASSERT_NE(part, nullptr);
    part->SetSelected(true);
    ASSERT_TRUE(command.enabled());
    // Counted after the import, so that whatever the import itself adds to the list does not blur
    // the comparison.
    const int before = UndoSteps(manager);

    int redraws = 0;
    CorvanCore::SetRedrawAllViewsHandler([&redraws] { ++redraws; });
    hvn::win::Prompter::ScriptSteps({{IDCANCEL, nullptr, {}}});
    command.run();
    // The handler refers to a local counter and must be removed before that counter goes out of
    // scope; removing it here also keeps the second run out of the count.
    CorvanCore::SetRedrawAllViewsHandler(nullptr);
    EXPECT_EQ(UndoSteps(manager), before) << "cancelled: no step";
    EXPECT_EQ(redraws, 1) << "the views are drawn again after Cancel";

    // OK is pressed without any typing, so the analysis runs with the values the dialog loaded.
    hvn::win::Prompter::ScriptSteps({{0, [](HWND d) { ::SendMessageW(d, WM_COMMAND, IDOK, 0); }, {}}});
    command.run();
    hvn::win::Prompter::ClearScript();
    ASSERT_EQ(UndoSteps(manager), before + 1);
    auto* run = dynamic_cast<::Fluxmere::OperationSliverAnalysis*>(manager.GetLastOperation());
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(run->GetKind(), 604);
    EXPECT_EQ(run->GetParts(), std::vector<CorvanCore::Part*>{part});
    EXPECT_FLOAT_EQ(run->GetParameters().threshold, 100.0f);
    std::wstring caption;
    run->GetName(caption);
    EXPECT_EQ(caption, Text(37874));
}

// The shortest height stands on the longest edge, so the ratio equals the longest edge squared
// divided by twice the area. The figures below follow from that.
TEST(FluxmereAspectRatio, TheLongestEdgeOverTheShortestHeight)
{
    // Takes the three corners as nine coordinates. The triangle only points at the local points,
    // so it must not be used outside this call.
    const auto ratio = [](std::array<int32_t, 9> c) {
        MStlPoint a, b, d;
        a.x = c[0], a.y = c[1], a.z = c[2];
        b.x = c[3], b.y = c[4], b.z = c[5];
        d.x = c[6], d.y = c[7], d.z = c[8];
        MStlTriangle t;
        t.points[0] = &a, t.points[1] = &b, t.points[2] = &d;
        return ::Fluxmere::LongestEdgeOverHeight(t);
    };
    // Equilateral (to within the integer grid): the smallest ratio there is.
    EXPECT_NEAR(ratio({0, 0, 0, 1000000, 0, 0, 500000, 866025, 0}), 2.0 / std::sqrt(3.0), 1e-6);
    // The longest edge squared is 200 and twice the area is 100, which gives 2.
    EXPECT_DOUBLE_EQ(ratio({0, 0, 0, 10, 0, 0, 0, 10, 0}), 2.0) << "half a square";
    // The longest edge squared is 1000001 and twice the area is 1000.
    EXPECT_NEAR(ratio({0, 0, 0, 0, 0, 1000, 1, 0, 0}), 1000.001, 1e-9) << "a sliver: (1000^2 + 1) / 1000";
    // Three corners on one line have a height of zero; the result must be infinity, which lies
    // above every finite threshold, and not an error.
    EXPECT_TRUE(std::isinf(ratio({0, 0, 0, 5, 5, 5, 10, 10, 10}))) << "no area";
}

// A cube's faces are halves of squares (ratio 2): a threshold below marks and colours all
// twelve, above marks none and leaves the colours; undo takes the colours back.
TEST_F(Fluxmere, TheAnalysisMarksAndColoursTheTrianglesAboveTheThresholdAsOneStep)
{
    DocumentHooks::ToolPageCommand& command = DocumentHooks::GetToolPageCommand(::Fluxmere::kSliverAnalysisCommand);
    CorvanCore::Part* part = Import("cube.stl", 0);
    ASSERT_NE(part, nullptr);
    part->SetSelected(true);
    MStlBase* mesh = part->GetStl();
    // Counts triangles whose stored colour is exactly the green that the run below sets. A mesh
    // without a colour mask counts as 0. The mesh pointer is captured by reference, so assigning
    // it anew after the undo redirects this count too.
    const auto coloured = [&] {
        int n = 0;
        if (auto* mask = mesh->GetTriangleColors().GetMask())
            mesh->ForEachTriangle([&](MStlTriangle* t) { n += mask->GetInfo(*t) == 0x00FF00u; });
        return n;
    };
    // Stores the settings and presses OK untouched, so the dialog has to load them itself. A
    // failed assertion here leaves only the lambda.
    const auto run = [&](float threshold) {
        ASSERT_TRUE(CorvanCore::IPreferences::GetInstance()->SetValue(Dlg::kChapter, kSliverThresholdKey, threshold));
        ASSERT_TRUE(CorvanCore::IPreferences::GetInstance()->SetValue(Dlg::kChapter, L"color",
                                                                      MColor(0.0f, 1.0f, 0.0f, -1.0f)));
        hvn::win::Prompter::ScriptSteps({{0, [](HWND d) { ::SendMessageW(d, WM_COMMAND, IDOK, 0); }, {}}});
        command.run();
        hvn::win::Prompter::ClearScript();
    };
    const int before = UndoSteps(manager);
    // Just above the cube's ratio of 2, so nothing qualifies. The run still adds an undo step,
    // which the count of two after the second run relies on.
    run(2.01f);
    auto* analysis = dynamic_cast<::Fluxmere::OperationSliverAnalysis*>(manager.GetLastOperation());
    ASSERT_NE(analysis, nullptr);
    EXPECT_EQ(analysis->FoundTriangles(), 0u);
    // A part on which nothing was marked may have no marking object at all; that counts as zero.
    EXPECT_EQ(part->GetMarking() ? part->GetMarking()->CountMarkedTriangles() : 0u, 0u);
    EXPECT_EQ(coloured(), 0);

    // Just below 2, so all six faces with two triangles each qualify, which makes 12.
    run(1.99f);
    ASSERT_EQ(UndoSteps(manager), before + 2);
    // The second run is a different operation, so the pointer from the first must not be reused.
    analysis = dynamic_cast<::Fluxmere::OperationSliverAnalysis*>(manager.GetLastOperation());
    ASSERT_NE(analysis, nullptr);
    EXPECT_EQ(analysis->FoundTriangles(), 12u);
    ASSERT_NE(part->GetMarking(), nullptr);
    EXPECT_EQ(part->GetMarking()->CountMarkedTriangles(), 12u);
    EXPECT_EQ(coloured(), 12);

    ASSERT_TRUE(manager.Undo());
    // Undo may put another mesh object in place, so the pointer is fetched again before the
    // colours are counted.
    mesh = part->GetStl();
    EXPECT_EQ(coloured(), 0) << "the colours go with the step";
}

TEST_F(Fluxmere, TheDesignLinkIsTheNewestNumberedVersionOfTheFirstKeyThatHasAny)
{
    using ::Fluxmere::kDesignLinkKey;
    using ::Fluxmere::kDesignLinkKeyNative;
    // Versions compare as numbers: 12.5 beats 4, although "4" sorts later as text. Names that are
    // not numbers still make the link found, but with an empty version. The first key wins
    // whenever it has an entry, so its 1 is taken over the second key's 7. In the fourth case 2.5
    // beats 0 and -2, and with no entries at all nothing is found.
    const struct {
        std::vector<const wchar_t*> wow, native;
        bool found;
        const wchar_t* version;
        const wchar_t* key;
    } cases[] = {
        {{L"3.0", L"12.5", L"4"}, {}, true, L"12.5", kDesignLinkKey},
        {{}, {L"beta", L"latest"}, true, L"", kDesignLinkKeyNative},
        {{L"1"}, {L"7"}, true, L"1", kDesignLinkKey},
        {{}, {L"0", L"-2", L"2.5"}, true, L"2.5", kDesignLinkKeyNative},
        {{}, {}, false, L"", L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        ::RegDeleteTreeW(HKEY_LOCAL_MACHINE, L"Software");
        // The whole Software tree has just been deleted, so each case sees only the versions it
        // adds itself.
        for (const wchar_t* name : c.wow)
            AddVersions(kDesignLinkKey, {name});
        for (const wchar_t* name : c.native)
            AddVersions(kDesignLinkKeyNative, {name});
        const ::Fluxmere::DesignLinkRecord link = ::Fluxmere::LocateDesignLink();
        EXPECT_EQ(link.found, c.found);
        EXPECT_EQ(link.version, c.version);
        // The key includes the version: the first case gives the key followed by 12.5, and an
        // empty version leaves the bare key.
        EXPECT_EQ(link.key, c.found ? std::wstring(c.key) + c.version : L"");
        EXPECT_EQ(link.flag, 1);
        // The exchange file is named even when no link is found; the import test depends on this
        // to learn the path before anything is installed.
        ASSERT_FALSE(link.exchangeFile.empty());
        const std::filesystem::path exchange(link.exchangeFile);
        EXPECT_EQ(exchange.filename(), L"meshwise_xkq_temp.stl");
        struct stat info {};
        ASSERT_EQ(::stat(exchange.parent_path().c_str(), &info), 0);
        // The mask keeps the permission bits of group and others: mode 0700 leaves 0 and passes,
        // while 0755 leaves 0055 and fails.
        EXPECT_EQ(info.st_mode & 0077, 0u) << "the user's own folder";
    }
}

TEST_F(Fluxmere, TheDesignLinkImportReadsTheExchangeMeshOrSaysWhyNot)
{
    DocumentHooks::ToolPageCommand& command = DocumentHooks::GetToolPageCommand(::Fluxmere::kDesignLinkImportCommand);
    // The command is enabled with no part loaded and no link installed, because running it is what
    // tells the user the link is missing.
    ASSERT_TRUE(command.run && command.enabled && command.enabled());
    const std::filesystem::path exchange(::Fluxmere::LocateDesignLink().exchangeFile);
    std::error_code error;
    // A file left by an earlier run would spoil the case where no mesh has been written yet. With
    // the error argument, a file that does not exist raises nothing.
    std::filesystem::remove(exchange, error);

    // Not installed.
    command.run();
    EXPECT_EQ(Messages(), std::vector<std::wstring>{Text(::Fluxmere::kDesignLinkMissingText)});
    EXPECT_TRUE(Parts().empty());

    // Installed, but it has written no mesh yet: said so, and no step.
    AddVersions(::Fluxmere::kDesignLinkKey, {L"4.0"});
    // The log still holds the message of the first case; without clearing it, the count of one
    // below would fail.
    hvn::win::Prompter::ClearLog();
    const int before = UndoSteps(manager);
    command.run();
    const std::vector<std::wstring> said = Messages();
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0], Text(37872) + L"\n" + exchange.wstring());
    EXPECT_EQ(UndoSteps(manager), before);

    // A mesh written by this program's own STL writer, as the two programs exchange it: one
    // new part, one step.
    {
        std::unique_ptr<MStlBase> mesh(doctest_support::CubeMesh(40000));
        mesh->Update(0xFFFF);
        MFileMemory bytes;
        ASSERT_TRUE(bytes.OPEN_WRITE(1 << 12, nullptr));
        ASSERT_TRUE(mesh->WriteBinaryStl(bytes, false));
        // The length is passed explicitly because binary STL contains zero bytes, at which a plain
        // C string would end. The bytes are copied out before the memory file is closed.
        doctest_support::WriteFile(exchange.string(),
                                   std::string(reinterpret_cast<const char*>(bytes.GET_BUFFER()), bytes.SIZE()));
        bytes.CLOSE();
    }
    hvn::win::Prompter::ClearLog();
    command.run();
    EXPECT_TRUE(Messages().empty());
    ASSERT_EQ(Parts().size(), 1u);
    CorvanCore::IntegerBox box;
    Parts()[0]->GetBoundingBox(box, true, MMTransformMatrix());
    EXPECT_EQ(box[1] - box[0], 40000) << "the cube as written";
    // The baseline dates from before the failed attempt, so this also shows that the two runs
    // together added a single step.
    EXPECT_EQ(UndoSteps(manager), before + 1);
    auto* import = dynamic_cast<OperationImport*>(manager.GetLastOperation());
    ASSERT_NE(import, nullptr);
    EXPECT_EQ(import->GetKind(), OperationImport::kKind);
    EXPECT_TRUE(import->GetParameters().designLink);

    // The same file opens in the open asset tool where one is installed.
    if (std::system("command -v assimp > /dev/null 2>&1") == 0) {
        // The path is put in single quotes so that the shell takes it as one word even if it
        // contains spaces.
        const std::string run = "assimp info '" + exchange.string() + "' > /dev/null 2>&1";
        EXPECT_EQ(std::system(run.c_str()), 0) << run;
    }
    std::filesystem::remove(exchange, error);
}
