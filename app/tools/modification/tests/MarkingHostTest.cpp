// The reduction framed for marking work: the part list (visible parts, the first selected
// one current), choosing a part, the marking buttons and the marks cleared after every run.
#include <gtest/gtest.h>

#include <vector>

#include "ModificationTestSupport.h"
#include "platform/win/window/Prompter.h"
#include "tools/modification/marking/MarkingHost.h"

namespace {

using CorvanCore::Part;
using Host = CDlgTriangleReductionMarking;

// A main window that keeps the commands sent to it.
class RecordingMain : public CWnd {
public:
    // Low words of the WM_COMMAND messages, in arrival order and with repeats kept. The tests
    // clear it before a step, so that the comparison afterwards covers that step alone.
    std::vector<UINT> commands;

protected:
    // Returns TRUE without passing the command to CWnd, so a recorded command is never carried
    // out: the tests see which commands the dialog sends, not their effect on any marks.
    BOOL OnCommand(WPARAM wParam, LPARAM) override
    {
        commands.push_back(LOWORD(wParam));
        return TRUE;
    }
};

class MarkingHost : public modtest::DialogTest {
protected:
    MarkingHost()
    {
        EXPECT_TRUE(recorder.CreateEx(0, L"STATIC", L"", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
        app.m_pMainWnd = &recorder;
    }
    // The dialog goes first, while the recorder can still take what it sends. The application then
    // points back to `main` before the recorder's window is destroyed, so it never holds a dead
    // main window; the base destructor destroys `main` last.
    ~MarkingHost() override
    {
        dialog.DestroyWindow();
        app.m_pMainWnd = &main;
        recorder.DestroyWindow();
    }
    // Called after the parts are added, so that the list can hold them. A failed ASSERT here
    // leaves this helper only, not the calling test.
    void Open()
    {
        ASSERT_TRUE(dialog.Create(&main));
        dialog.ShowWindow(SW_SHOW);
    }
    HWND List() { return ::GetDlgItem(dialog.m_hWnd, int(Host::kPartList)); }
    // Reads the rows from the combo box itself, in display order. CB_GETLBTEXT is given no buffer
    // size, so part names in these tests must stay under 64 characters.
    std::vector<std::wstring> Names()
    {
        std::vector<std::wstring> names;
        const int n = int(::SendMessageW(List(), CB_GETCOUNT, 0, 0));
        for (int i = 0; i < n; ++i) {
            wchar_t text[64] = {};
            ::SendMessageW(List(), CB_GETLBTEXT, WPARAM(i), LPARAM(text));
            names.emplace_back(text);
        }
        return names;
    }
    // CB_SETCURSEL notifies nobody, so the CBN_SELENDOK that a user's choice would cause is sent
    // by hand.
    void Choose(int index)
    {
        ::SendMessageW(List(), CB_SETCURSEL, WPARAM(index), 0);
        ::SendMessageW(dialog.m_hWnd, WM_COMMAND, MAKEWPARAM(Host::kPartList, CBN_SELENDOK), LPARAM(List()));
    }
    void Click(UINT id)
    {
        ::SendMessageW(dialog.m_hWnd, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(::GetDlgItem(dialog.m_hWnd, int(id))));
    }
    // Selection and visibility are set independently, which allows a part that is selected yet
    // hidden.
    Part* Named(const wchar_t* name, bool selected, bool visible = true)
    {
        Part* part = modtest::AddPart(db, 0, 0, 0, 10000, selected);
        part->SetName(name);
        part->SetVisible(visible);
        return part;
    }

    RecordingMain recorder;
    Host dialog{&main};
};

TEST_F(MarkingHost, ListsVisiblePartsWithTheFirstSelectedCurrentAndChoosingSelectsOne)
{
    // Selected but hidden, and added first: if hidden parts counted, this one would be listed and
    // would be current.
    Named(L"hidden", true, false);
    Part* b = Named(L"b", false);
    Part* c = Named(L"c", true);
    Part* d = Named(L"d", true);
    Open();
    EXPECT_EQ(dialog.mode, 1) << "marking work is on the marked triangles";
    EXPECT_EQ(Names(), (std::vector<std::wstring>{L"b", L"c", L"d"}));
    // Row 1 is c: b in row 0 is not selected, and d is selected but comes after c.
    EXPECT_EQ(::SendMessageW(List(), CB_GETCURSEL, 0, 0), 1);

    recorder.commands.clear();
    Choose(0);
    EXPECT_TRUE(b->IsSelected());
    EXPECT_FALSE(c->IsSelected());
    EXPECT_FALSE(d->IsSelected());
    // Moving the selection from c and d to b sends a single unmark command, not one for each part
    // that changes.
    EXPECT_EQ(recorder.commands, (std::vector<UINT>{MarkingHostSupport::kUnmarkCommand}));

    // A part gone since the list was filled: only the marks are cleared.
    db.RemoveItem(d, false);
    recorder.commands.clear();
    Choose(2);
    // The selection made by the earlier choice survives: a row whose part is gone neither selects
    // nor deselects.
    EXPECT_TRUE(b->IsSelected());
    EXPECT_EQ(recorder.commands, (std::vector<UINT>{MarkingHostSupport::kUnmarkCommand}));
}

TEST_F(MarkingHost, ButtonsStartTheMarkingAndEveryRunAndHidingClearTheMarks)
{
    Named(L"a", true);
    Open();
    recorder.commands.clear();
    Click(Host::kSurfaceButton);
    Click(Host::kPolylineButton);
    EXPECT_EQ(recorder.commands,
              (std::vector<UINT>{MarkingHostSupport::kMarkSurfaceCommand, MarkingHostSupport::kMarkPolylineCommand}));

    // The pointer over a button brings up its tip.
    HWND surface = ::GetDlgItem(dialog.m_hWnd, int(Host::kSurfaceButton));
    // The cast succeeds only if the dialog has attached its own button object to the control; a
    // plain CWnd wrapper would give null.
    auto* button = dynamic_cast<CToolButtonBitmap*>(CWnd::FromHandle(surface));
    ASSERT_NE(button, nullptr);
    // The tip does not exist until the first mouse move creates it.
    EXPECT_EQ(button->GetToolTip(), nullptr);
    ::SendMessageW(surface, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
    ASSERT_NE(button->GetToolTip(), nullptr);
    CString tip;
    button->GetToolTip()->GetText(tip, button);
    EXPECT_EQ(std::wstring(static_cast<LPCWSTR>(tip)), button->GetToolTipText());
    EXPECT_FALSE(button->GetToolTipText().empty());

    recorder.commands.clear();
    // The single scripted step answers the refusal box. None left afterwards shows that the box
    // did appear.
    hvn::win::Prompter::ScriptSteps({{IDOK, nullptr, {}}});
    ::SendMessageW(dialog.m_hWnd, WM_COMMAND, CDlgTriangleReductionBaseImpl::kApply, 0);
    EXPECT_EQ(hvn::win::Prompter::StepsLeft(), 0u) << "no marks: refused";
    EXPECT_TRUE(operations.GetUndoList().empty());
    // The refused run adds no undo step, yet it clears the marks as a completed one would.
    EXPECT_EQ(recorder.commands, (std::vector<UINT>{MarkingHostSupport::kUnmarkCommand}));

    // Hiding also takes a simplified front end back to its previous state; with none
    // running it returns nowhere.
    int returns = 0;
    // The callback holds a reference to the local counter, so it has to be replaced before the
    // test returns.
    MarkingHostSupport::SetGuiStateReturn([&returns] { ++returns; });
    recorder.commands.clear();
    dialog.ShowWindow(SW_HIDE);
    EXPECT_EQ(recorder.commands, (std::vector<UINT>{MarkingHostSupport::kUnmarkCommand}));
    EXPECT_EQ(returns, 1);
    MarkingHostSupport::SetGuiStateReturn({});
    dialog.ShowWindow(SW_SHOW);
    dialog.ShowWindow(SW_HIDE);
    // Still 1 from the first hiding: with the empty callback set, the second one is not counted
    // and does not fail.
    EXPECT_EQ(returns, 1);
}

} // namespace
