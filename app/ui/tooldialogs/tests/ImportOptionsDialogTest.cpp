// The import options run modally through the prompter's script: the tolerances that follow
// each other while typing, the ranges that keep the dialog open, and OK keeping every field
// in the chapter and its registry key while Cancel keeps nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "base/settings/COXRegistry.h"
#include "model/scene/core/IPreferences.h"
#include "platform/mfc/CWinApp.h"
#include "platform/tests/TempFolder.h"
#include "platform/win/files/Registry.h"
#include "platform/win/window/Prompter.h"
#include "ui/preferences/CPreferencesRP.h"
#include "ui/tooldialogs/ImportOptionsDialog.h"

namespace {

using Dlg = CImportOptionsDlg;

// Runs the modal dialog from start to end inside one call: Run installs a script, DoModal plays
// it, and the test's callback types into the live controls before a button is pressed. Results are
// read in three places: the controls during the callback, the preference chapter through Stored,
// and the registry key through Mirrored. The registry is redirected to a temporary folder before
// any dialog opens. Chapter and registry last for the whole test, so one Run sees what an accepted
// earlier one kept.
class ImportOptions : public ::testing::Test {
protected:
    ImportOptions()
    {
        std::filesystem::create_directories(folder.File("registry"));
        hvn::win::SetRegistryFolder(folder.File("registry"));
        EXPECT_TRUE(main.CreateEx(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, CRect(0, 0, 800, 600), nullptr, 0));
        app.m_pMainWnd = &main;
    }
    ~ImportOptions() override
    {
        hvn::win::Prompter::ClearScript();
        hvn::win::Prompter::ClearLog();
        app.m_pMainWnd = nullptr;
        main.DestroyWindow();
        hvn::win::SetRegistryFolder("");
    }
    // `act` sees the dialog open, then `press` is pressed; a refused OK leaves it to Cancel.
    INT_PTR Run(const std::function<void(HWND)>& act, int press = IDOK)
    {
        // The script must be in place before DoModal, which does not return until the dialog
        // closes. Its lambda holds `act` and `press` by reference, which works because both
        // outlive that call.
        hvn::win::Prompter::ScriptSteps({{0,
                                          [&](HWND d) {
                                              act(d);
                                              ::SendMessageW(d, WM_COMMAND, WPARAM(press), 0);
                                          },
                                          {}},
                                         {IDCANCEL, nullptr, {}}});
        // A new dialog for each run, so text left in the controls of a cancelled run cannot reach
        // the next one.
        Dlg dialog(&main);
        const INT_PTR result = dialog.DoModal();
        // After an accepted OK the Cancel step has not been needed; clearing drops it together
        // with the lambda, whose references end with this function.
        hvn::win::Prompter::ClearScript();
        return result;
    }
    static void Type(HWND d, UINT id, const wchar_t* text) { ::SetDlgItemTextW(d, int(id), text); }
    static std::wstring Text(HWND d, UINT id)
    {
        wchar_t buffer[64] = {};
        ::GetDlgItemTextW(d, int(id), buffer, 64);
        return buffer;
    }
    template <class T>
    static T Stored(const wchar_t* name, T fallback)
    {
        return CorvanCore::GetPreference<T>(Dlg::kChapter, name, fallback);
    }
    static std::wstring Mirrored(const wchar_t* name)
    {
        COXRegistry registry;
        registry.Connect(HKEY_CURRENT_USER);
        CString text;
        // A key that cannot be opened and a value that cannot be read give the same marker, which
        // the range test takes as "nothing has been written yet".
        if (!registry.OpenKey(Dlg::kRegistryKey, KEY_READ) || !registry.GetStringValue(name, text))
            return L"<none>";
        return text.GetString();
    }

    // Declared first and so destroyed last: the folder object outlives the preferences and the
    // window.
    testsupport::TempFolder folder{"import-options-"};
    CWinApp app{L"ImportOptions"};
    CPreferencesRP preferences;
    CWnd main;
};

TEST_F(ImportOptions, TypedTolerancesSetTheOnesThatFollowThemAtOnce)
{
    // A triangle tolerance above zero sets corner and edge to twice its value, 0.02 giving 0.04,
    // and zero sets both to 0.01. An edge tolerance sets the corner to the same value, or to 0.01
    // for zero, and leaves the triangle at 0.005.
    struct Case {
        UINT typedInto;
        const wchar_t* typed;
        float corner, edge, triangle; // read back from the controls
    } cases[] = {
        {Dlg::kTriangleTolerance, L"0.02", 0.04f, 0.04f, 0.02f},
        {Dlg::kTriangleTolerance, L"0", 0.01f, 0.01f, 0.0f},
        {Dlg::kEdgeTolerance, L"0.03", 0.03f, 0.03f, 0.005f},
        {Dlg::kEdgeTolerance, L"0", 0.01f, 0.0f, 0.005f},
    };
    for (const Case& c : cases) {
        // Filled inside the callback, because the controls can no longer be read once DoModal has
        // returned.
        std::wstring corner, edge, triangle;
        Run(
            [&](HWND d) {
                Type(d, c.typedInto, c.typed);
                corner = Text(d, Dlg::kCornerTolerance);
                edge = Text(d, Dlg::kEdgeTolerance);
                triangle = Text(d, Dlg::kTriangleTolerance);
            },
            IDCANCEL);
        EXPECT_FLOAT_EQ(std::stof(corner), c.corner) << c.typed;
        EXPECT_FLOAT_EQ(std::stof(edge), c.edge) << c.typed;
        EXPECT_FLOAT_EQ(std::stof(triangle), c.triangle) << c.typed;
        // Only the triangle cases compare against the typed text here; the float checks above
        // would not notice "0.02" rewritten as "0.020".
        EXPECT_EQ(triangle, c.typedInto == Dlg::kTriangleTolerance ? std::wstring(c.typed) : triangle)
            << "the typed text stays as typed";
    }
    EXPECT_FLOAT_EQ(Stored(L"corner_tolerance", 0.0f), 0.01f) << "Cancel keeps nothing";
}

TEST_F(ImportOptions, OkKeepsEveryFieldAndMirrorsItWhileTheInputUnitsSurvive)
{
    // This value is set only in the chapter and no control is touched for it, so the 3 has to come
    // through OK unchanged.
    CorvanCore::IPreferences::GetInstance()->SetValue(Dlg::kChapter, L"input_units", int32_t(3));
    CorvanCore::IPreferences::GetInstance()->SetValue(Dlg::kChapter, L"is_shell", true);
    // Both start opposite to what is expected, so a callback that never ran would fail the test.
    bool thicknessEditable = false, thicknessAfterUntick = true;
    ASSERT_EQ(Run([&](HWND d) {
                  // The stored is_shell makes the thickness editable from the start.
                  // CheckDlgButton sends no BN_CLICKED, so the click that disables the field is
                  // sent explicitly.
                  thicknessEditable = ::IsWindowEnabled(::GetDlgItem(d, int(Dlg::kShellThickness))) != FALSE;
                  ::CheckDlgButton(d, int(Dlg::kShell), BST_UNCHECKED);
                  ::SendMessageW(d, WM_COMMAND, MAKEWPARAM(Dlg::kShell, BN_CLICKED),
                                 LPARAM(::GetDlgItem(d, int(Dlg::kShell))));
                  thicknessAfterUntick = ::IsWindowEnabled(::GetDlgItem(d, int(Dlg::kShellThickness))) != FALSE;
                  Type(d, Dlg::kTriangleTolerance, L"0.5");
                  ::CheckDlgButton(d, int(Dlg::kGap), BST_UNCHECKED);
                  ::CheckRadioButton(d, int(Dlg::kOutputUnits), int(Dlg::kOutputUnits) + 1, int(Dlg::kOutputUnits) + 1);
              }),
              IDOK);
    EXPECT_TRUE(thicknessEditable);
    EXPECT_FALSE(thicknessAfterUntick);
    EXPECT_EQ(Stored<int32_t>(L"input_units", -1), 3);
    EXPECT_FLOAT_EQ(Stored(L"triangle_tolerance", 0.0f), 0.5f);
    // Never typed: it follows the triangle tolerance, 2 x 0.5.
    EXPECT_FLOAT_EQ(Stored(L"corner_tolerance", 0.0f), 1.0f);
    EXPECT_FALSE(Stored(L"is_gap", true));
    EXPECT_FALSE(Stored(L"is_shell", true));
    EXPECT_EQ(Stored<int32_t>(L"output_units", -1), 1);
    EXPECT_EQ(Stored<int32_t>(L"surface_removal", -1), 1);
    struct Mirror {
        const wchar_t* name;
        // Built with the same ToText conversion, so the check does not depend on how a float or
        // bool is spelled. The shell thickness is expected too, although its field was disabled
        // when OK was pressed.
        std::wstring text; // as the chapter's element writes it
    } mirrors[] = {{L"InputUnits", preferencetext::ToText(int32_t(3))},
                   {L"OutputUnits", preferencetext::ToText(int32_t(1))},
                   {L"GapFilling", preferencetext::ToText(false)},
                   {L"BlankedEntities", preferencetext::ToText(true)},
                   {L"TriangleTolerance", preferencetext::ToText(0.5f)},
                   {L"EdgeTolerance", preferencetext::ToText(1.0f)},
                   {L"ShellThickness", preferencetext::ToText(0.01f)}};
    for (const Mirror& m : mirrors)
        EXPECT_EQ(Mirrored(m.name), m.text) << hvn::win::WideToUtf8(m.name);
}

TEST_F(ImportOptions, ValuesOutsideZeroToFiftyKeepTheDialogOpen)
{
    // Both ends of the corner range are not alike in the table: 50 itself is accepted while 50.5
    // is refused, so the upper limit is inclusive. Text that is no number is refused like a value
    // out of range.
    struct Case {
        UINT id;
        const wchar_t* typed;
        bool accepted;
    } cases[] = {{Dlg::kCornerTolerance, L"50.5", false}, {Dlg::kShellThickness, L"-1", false},
                 {Dlg::kTriangleTolerance, L"51", false},   {Dlg::kTriangleTolerance, L"abc", false},
                 {Dlg::kCornerTolerance, L"50", true}};
    for (const Case& c : cases) {
        // The log is emptied per case, so a message box found below belongs to this case alone.
        hvn::win::Prompter::ClearLog();
        EXPECT_EQ(Run([&](HWND d) { Type(d, c.id, c.typed); }), c.accepted ? IDOK : IDCANCEL) << c.typed;
        // The registry folder lasts for the whole test. An accepted case placed earlier would
        // leave CornerTolerance behind, and every refused case after it would seem to have written
        // it.
        EXPECT_EQ(Mirrored(L"CornerTolerance") != L"<none>", c.accepted) << c.typed << " (the accepted case last)";
        bool told = false;
        for (const hvn::win::Prompt& p : hvn::win::Prompter::Log())
            told |= p.kind == L"MessageBox";
        EXPECT_EQ(told, !c.accepted) << c.typed;
    }
}

} // namespace
