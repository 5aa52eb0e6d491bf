// Choosing the parts for an e-mail: the rows' check states, the option rule and the text
// the archive option asks for.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "model/operations/manager/OperationManager.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/Database.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/modules/Module.h"
#include "platform/win/window/Prompter.h"
#include "ui/preferences/CPreferencesRP.h"
#include "ui/tooldialogs/commands/AttachmentSelectDialog.h"
#include "ToolDialogsTestSupport.h"

namespace {

using Dlg = CDlgAtchSelect;

// The dialog is modal, so DoModal blocks until it ends. Each test therefore queues steps in the
// prompter first; a step receives the dialog's window handle, works the controls, and sends the
// command that closes it. What a step sees is copied into locals and checked after DoModal
// returns. The three parts are kept in the order of the dialog's rows, so parts[i] belongs to row
// i.
class AttachmentSelect : public ::testing::Test {
protected:
    AttachmentSelect()
    {
        EXPECT_TRUE(main.CreateEx(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, CRect(0, 0, 800, 600), nullptr, 0));
        app.m_pMainWnd = &main;
        // A mixed pattern tells inverting apart from checking or clearing every row.
        for (bool selected : {true, false, true})
            parts.push_back(tooldialogstest::AddTrianglePart(*application.GetDatabase(), selected));
    }
    ~AttachmentSelect() override
    {
        // Steps left over from a test hold references to its locals, so none may survive into the
        // next one.
        hvn::win::Prompter::ClearScript();
        hvn::win::Prompter::ClearLog();
        app.m_pMainWnd = nullptr;
        main.DestroyWindow();
    }
    // Reads the dialog's own entries rather than its list control, so it works before the window
    // exists and after it has closed.
    static std::vector<bool> Checks(const Dlg& d)
    {
        std::vector<bool> checks;
        for (const Dlg::Entry& e : d.GetEntries())
            checks.push_back(e.checked);
        return checks;
    }
    static bool Enabled(HWND d, UINT id) { return ::IsWindowEnabled(::GetDlgItem(d, int(id))) != FALSE; }
    // This only notifies the dialog and does not change a button's check state. A test that wants
    // an option chosen must set the state first and then call this.
    static void Click(HWND d, UINT id) { ::SendMessageW(d, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }

    CWinApp app{L"AttachmentSelect"};
    CorvanCore::Application application;
    CPreferencesRP preferences;
    OperationManager operations;
    CWnd main;
    std::vector<CorvanCore::Part*> parts;
};

TEST_F(AttachmentSelect, InvertingTwiceRestoresTheChecks)
{
    Dlg dialog(&main);
    // Filling before DoModal is enough: the rows start out checked exactly where the part is
    // selected in the scene.
    dialog.FillFromDataSet(application.GetDatabase()->GetActiveDataSet());
    const std::vector<bool> selected = {true, false, true};
    EXPECT_EQ(Checks(dialog), selected);
    std::vector<bool> inverted, restored, all;
    // Inverts twice and records the checks after each, turning true, false, true into false, true,
    // false and back. OK then ends the modal loop with the original choice.
    hvn::win::Prompter::ScriptSteps({{0,
                                      [&](HWND d) {
                                          Click(d, Dlg::kInvert);
                                          inverted = Checks(dialog);
                                          Click(d, Dlg::kInvert);
                                          restored = Checks(dialog);
                                          ::SendMessageW(d, WM_COMMAND, IDOK, 0);
                                      },
                                      {}}});
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(inverted, (std::vector<bool>{false, true, false}));
    EXPECT_EQ(restored, selected);
    // The unchecked middle part is left out, and the others keep their row order.
    EXPECT_EQ(dialog.GetChosenParts(), (std::vector<CorvanCore::Part*>{parts[0], parts[2]}));
    // The window is closed by now, so this acts on the entries alone.
    dialog.CheckAll();
    EXPECT_EQ(Checks(dialog), (std::vector<bool>{true, true, true}));
}

TEST_F(AttachmentSelect, TheFirstOptionDisablesTheArchiveControls)
{
    // One snapshot of four enabled states. The step takes three: as opened, after choosing the
    // second option, and after ticking the text option.
    struct Seen {
        bool third, archive, textOption, text;
    };
    std::vector<Seen> seen;
    const auto look = [&](HWND d) {
        seen.push_back({Enabled(d, Dlg::kThirdOption), Enabled(d, Dlg::kArchive), Enabled(d, Dlg::kTextOption),
                        Enabled(d, Dlg::kText)});
    };
    hvn::win::Prompter::ScriptSteps({{0,
                                      [&](HWND d) {
                                          look(d);
                                          ::CheckRadioButton(d, int(Dlg::kSecondOption), int(Dlg::kFirstOption),
                                                             int(Dlg::kSecondOption));
                                          // The radio buttons were set just before, because this
                                          // message alone would leave the first option checked.
                                          Click(d, Dlg::kSecondOption);
                                          look(d);
                                          ::CheckDlgButton(d, int(Dlg::kTextOption), BST_CHECKED);
                                          Click(d, Dlg::kTextOption);
                                          look(d);
                                          ::SendMessageW(d, WM_COMMAND, IDCANCEL, 0);
                                      },
                                      {}}});
    Dlg dialog(&main);
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    // Asserted because the checks below index all three snapshots.
    ASSERT_EQ(seen.size(), 3u);
    // The four states are joined with "or", so a single enabled control is enough to fail: with
    // the first option, everything below it is off.
    EXPECT_FALSE(seen[0].third || seen[0].archive || seen[0].textOption || seen[0].text);
    EXPECT_TRUE(seen[1].third && seen[1].archive && seen[1].textOption);
    // Two conditions must hold for the text field: the second option and its own check box. Here
    // only the first holds.
    EXPECT_FALSE(seen[1].text) << "the text needs its check box";
    EXPECT_TRUE(seen[2].text);
}

TEST_F(AttachmentSelect, TheArchiveOptionWithAnEmptyTextStaysOpen)
{
    // The text-entry dialog's template lives in the document's part of the language library.
    HMODULE english = LoadLibraryW(L"Corvan_English.dll");
    ASSERT_NE(english, nullptr);
    HINSTANCE previous = AfxGetResourceHandle();
    AfxSetResourceHandle(english);
    bool entryShown = false;
    // The steps are used up in order. The first chooses the second option with the archive and
    // presses OK, the second confirms the text entry without typing, the third answers the message
    // about the missing text, and the last cancels the dialog that is still open. Without the last
    // one nothing would end the modal loop.
    hvn::win::Prompter::ScriptSteps({{0,
                                      [&](HWND d) {
                                          ::CheckRadioButton(d, int(Dlg::kSecondOption), int(Dlg::kFirstOption),
                                                             int(Dlg::kSecondOption));
                                          Click(d, Dlg::kSecondOption);
                                          ::CheckDlgButton(d, int(Dlg::kArchive), BST_CHECKED);
                                          ::SendMessageW(d, WM_COMMAND, IDOK, 0);
                                      },
                                      {}},
                                     {0,
                                      [&](HWND entry) {
                                          entryShown = true;
                                          ::SendMessageW(entry, WM_COMMAND, IDOK, 0);
                                      },
                                      {}},
                                     {IDOK, nullptr, {}},
                                     {IDCANCEL, nullptr, {}}});
    Dlg dialog(&main);
    dialog.FillFromDataSet(application.GetDatabase()->GetActiveDataSet());
    const INT_PTR result = dialog.DoModal();
    // Restored as soon as the dialog has returned and before the library is freed, so the handle
    // never names an unloaded module.
    AfxSetResourceHandle(previous);
    FreeLibrary(english);
    EXPECT_EQ(result, IDCANCEL) << "still open after the empty text, then cancelled";
    EXPECT_TRUE(entryShown);
    // The rows were filled with two checked parts, yet a cancelled dialog must report none.
    EXPECT_TRUE(dialog.GetChosenParts().empty());
    CString message;
    message.LoadString(Dlg::kNoText);
    bool told = false;
    // The log can hold the dialogs as well as the message, so every entry is compared and one
    // match is enough.
    for (const auto& prompt : hvn::win::Prompter::Log())
        told = told || prompt.text == message.GetString();
    EXPECT_TRUE(told);
}

} // namespace
