// The attribute dialog: a topic page over a row of buttons from a table; which buttons ask
// the page, call the hook or end the dialog, Enter and Escape, the buttons' shares of the
// row, renaming, and the page filling the dialog as it is resized.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TopicTestSupport.h"
#include "dyndialog/pagedialog/CDialogDynamicAttributes.h"
#include "dyndialog/topics/MTopicPage.h"
#include "platform/win/window/Prompter.h"
#include "platform/win/window/Window.h"

namespace {

using hvn::win::Prompter;
using hvn::win::PromptStep;
using Info = CDialogDynamicAttributesButtonInfo;

// Counts how often it is asked to commit, and answers as told.
class AskedPage : public MTopicPage {
public:
    int asked = 0;
    bool agrees = true;

protected:
    bool _UpdateValues() override
    {
        ++asked;
        return agrees;
    }
};

class Dialog : public CDialogDynamicAttributes {
public:
    using CDialogDynamicAttributes::CDialogDynamicAttributes;
    using CDialogDynamicAttributes::_GetControlID;
    using CDialogDynamicAttributes::m_buttons;
    using CDialogDynamicAttributes::m_layout;
    std::vector<UINT> hooked;

protected:
    void _OnButtonClicked(const Info& info) override { hooked.push_back(info.id); }
};

class AttributeDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Prompter::ClearScript();
        Prompter::ClearLog();
    }
    void TearDown() override { Prompter::ClearScript(); }

    // Runs the dialog modally; each action acts on the open dialog, and one that finds it
    // closed is not reached. A dialog still open after the last is cancelled.
    INT_PTR Run(Dialog& dialog, std::vector<std::function<void(HWND)>> actions)
    {
        reached = 0;
        actions.push_back([](HWND d) { Command(d, IDCANCEL); });
        std::vector<PromptStep> steps;
        for (auto& action : actions)
            steps.push_back(PromptStep{0, [this, action](HWND d) {
                                           ++reached;
                                           action(d);
                                       },
                                       {}});
        Prompter::ScriptSteps(steps);
        return dialog.DoModal();
    }
    static void Click(HWND dialog, UINT control)
    {
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(control, BN_CLICKED), LPARAM(GetDlgItem(dialog, int(control))));
    }
    static void Command(HWND dialog, UINT id) { SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }

    int reached = 0;
    AskedPage m_page;
};

} // namespace

TEST_F(AttributeDialogTest, ButtonsAskThePageCallTheHookOrEnd)
{
    struct Case {
        const Info* table;
        UINT control;   // the button clicked
        bool agrees;    // the page's answer
        int asked;      // times the page was asked
        bool hooked;    // the hook was called
        INT_PTR result; // IDCANCEL (2) where the dialog stayed open
        int reached;    // actions run: 2 where it stayed open
    } cases[] = {
        {g_button_okcancelapply, 402, true, 0, true, IDCANCEL, 2},  // Apply: no asking, stays
        {g_button_applyclose, 400, true, 1, true, IDCANCEL, 2},     // Apply: asks, stays
        {g_button_applyclose, 401, true, 1, false, IDOK, 1},        // Close: asks, ends with 1
        {g_button_applyclose, 401, false, 1, false, IDCANCEL, 2},   // refused: stays
        {g_button_applyclose, 400, false, 1, false, IDCANCEL, 2},   // refused: no hook
        {g_button_yesno, 400, true, 1, true, 6, 1},                 // Yes ends with 6
        {g_button_yesno, 401, true, 0, true, 7, 1},                 // No ends without asking
        {g_button_okcancel, 401, false, 0, false, IDCANCEL, 1},     // Cancel asks nothing
        {g_button_yesyestoallnonotoall, 403, true, 0, true, 103, 1}, // No to all
        {g_button_okcancelapply, 403, true, 0, false, IDCANCEL, 2}, // past the table: ignored
    };
    for (const Case& c : cases) {
        Dialog dialog(L"t", &m_page, nullptr);
        dialog.SetButton(c.table);
        m_page.asked = 0;
        m_page.agrees = c.agrees;
        const INT_PTR result = Run(dialog, {[&](HWND d) { Click(d, c.control); }});
        const std::string at = std::to_string(c.table[0].id) + "/" + std::to_string(c.control);
        EXPECT_EQ(result, c.result) << at;
        EXPECT_EQ(m_page.asked, c.asked) << at;
        EXPECT_EQ(!dialog.hooked.empty(), c.hooked) << at;
        EXPECT_EQ(reached, c.reached) << at;
    }
}

TEST_F(AttributeDialogTest, EnterAndEscapeFollowTheOkAndCancelRecords)
{
    struct Case {
        const Info* table;
        UINT command;
        bool agrees;
        INT_PTR result;
        int reached;
    } cases[] = {
        {g_button_yesno, IDOK, true, IDCANCEL, 2},            // no record of id 1: Enter does nothing
        {g_button_yesno, IDCANCEL, true, IDCANCEL, 1},        // Escape closes all the same
        {g_button_okcancel, IDOK, false, IDCANCEL, 2},        // the page refuses OK
        {g_button_okcancel, IDOK, true, IDOK, 1},
        {nullptr, IDOK, false, IDOK, 1},                      // no table: OK as it is
    };
    for (const Case& c : cases) {
        Dialog dialog(L"t", &m_page, nullptr);
        dialog.SetButton(c.table);
        m_page.agrees = c.agrees;
        EXPECT_EQ(Run(dialog, {[&](HWND d) { Command(d, c.command); }}), c.result) << c.command;
        EXPECT_EQ(reached, c.reached) << c.command;
    }
}

TEST_F(AttributeDialogTest, ButtonsShareTheRow)
{
    const Info seven[] = {{L"1", 11, false, true}, {L"2", 12, false, true}, {L"3", 13, false, true},
                          {L"4", 14, false, true}, {L"5", 15, false, true}, {L"6", 16, false, true},
                          {L"7", 17, false, true}, {nullptr, 0, false, false}};
    struct Case {
        const Info* table;
        std::vector<float> weights; // of the row's columns, the two fixed ends included
    } cases[] = {
        {g_button_okcancelapply, {0, 33, 33, 34, 0}},
        {seven, {0, 14, 14, 14, 14, 14, 14, 16, 0}},
        {g_button_ok, {0, 100, 0}},
    };
    for (const Case& c : cases) {
        Dialog dialog(L"t", &m_page, nullptr);
        dialog.SetButton(c.table);
        std::vector<float> weights;
        std::vector<long> sizes;
        std::vector<UINT> ids;
        Run(dialog, {[&](HWND) {
            CGridItem* root = dialog.m_layout.GetRoot();
            ASSERT_EQ(root->m_children.size(), 2u);
            EXPECT_EQ(root->m_children[1]->m_size, 30);
            for (CGridItem* column : root->m_children[1]->m_children) {
                weights.push_back(column->m_weight);
                sizes.push_back(column->m_size);
            }
            for (CButton* button : dialog.m_buttons)
                ids.push_back(UINT(button->GetDlgCtrlID()));
        }});
        EXPECT_EQ(weights, c.weights);
        EXPECT_EQ(sizes.front(), 10);
        EXPECT_EQ(sizes.back(), 10);
        for (size_t i = 0; i < ids.size(); ++i)
            EXPECT_EQ(ids[i], 400 + i);
    }
}

// A table longer than the button ids' range shows the records that have an id, and a click
// on the last of them reaches its own record.
TEST_F(AttributeDialogTest, ALongTableStopsAtTheLastButtonId)
{
    std::vector<Info> table;
    for (uint32_t i = 0; i < 60; ++i)
        table.push_back({L"b", 1000 + i, false, false});
    table.push_back({nullptr, 0, false, false});
    Dialog dialog(L"t", &m_page, nullptr);
    dialog.SetButton(table.data());
    std::vector<UINT> ids;
    Run(dialog, {[&](HWND d) {
        for (CButton* button : dialog.m_buttons)
            ids.push_back(button ? UINT(button->GetDlgCtrlID()) : 0u);
        Click(d, 450);
        Click(d, 451); // past the range: no button, no record
    }});
    ASSERT_EQ(ids.size(), 51u);
    EXPECT_EQ(ids.front(), 400u);
    EXPECT_EQ(ids.back(), 450u);
    EXPECT_EQ(dialog.hooked, std::vector<UINT>{1050});
}

TEST_F(AttributeDialogTest, ANullFirstCaptionLeavesThePageAlone)
{
    const Info none[] = {{nullptr, 5, true, true}, {L"never", 6, true, true}, {nullptr, 0, false, false}};
    const Info empty[] = {{L"end", 0, true, true}, {nullptr, 0, false, false}};
    for (const Info* table : {static_cast<const Info*>(none), static_cast<const Info*>(empty)}) {
        Dialog dialog(L"t", &m_page, nullptr);
        dialog.SetButton(table);
        Run(dialog, {[&](HWND d) {
            EXPECT_TRUE(dialog.m_buttons.empty());
            EXPECT_EQ(dialog.m_layout.GetRoot()->m_children.size(), 1u);
            Click(d, 400); // no such button: nothing happens
            Command(d, IDOK); // no table left: OK as it is
        }});
        EXPECT_EQ(reached, 1);
        EXPECT_TRUE(dialog.hooked.empty());
    }
}

TEST_F(AttributeDialogTest, RenamingByIdOrIndex)
{
    struct Case {
        UINT n;
        bool byId;
        int renamed; // index of the renamed button, -1 for none
    } cases[] = {{101, true, 1}, {1, false, 1}, {7, true, 2}, {99, true, -1}, {4, false, -1}};
    for (const Case& c : cases) {
        Dialog dialog(L"t", &m_page, nullptr);
        dialog.SetButton(g_button_yesyestoallnonotoall);
        std::vector<std::wstring> captions;
        Run(dialog, {[&](HWND) {
            EXPECT_EQ(dialog._GetControlID(101), 401u);
            EXPECT_EQ(dialog._GetControlID(2), 0xFFFFFFFFu);
            dialog.SetButtonText(L"Renamed", c.n, c.byId);
            for (CButton* button : dialog.m_buttons) {
                CString text;
                button->GetWindowText(text);
                captions.emplace_back(LPCWSTR(text));
            }
        }});
        const std::vector<std::wstring> original{L"Yes", L"Yes to all", L"No", L"No to all"};
        ASSERT_EQ(captions.size(), original.size());
        for (size_t i = 0; i < captions.size(); ++i)
            EXPECT_EQ(captions[i], int(i) == c.renamed ? L"Renamed" : original[i]) << c.n << " " << i;
    }
}

TEST_F(AttributeDialogTest, ThePageFillsTheDialogAboveTheRow)
{
    Dialog dialog(L"Attributes", &m_page, nullptr);
    Run(dialog, {[&](HWND d) {
        ASSERT_NE(m_page.GetSafeHwnd(), nullptr);
        EXPECT_EQ(GetParent(m_page.GetSafeHwnd()), d);
        EXPECT_EQ(GetDlgCtrlID(m_page.GetSafeHwnd()), 1100);
        for (CSize size : {CSize(530, 400), CSize(700, 500)}) {
            if (size.cx != 530)
                dialog.SetWindowPos(nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER);
            CRect window, client, page, button;
            dialog.GetWindowRect(&window);
            EXPECT_EQ(window.Size(), size);
            dialog.GetClientRect(&client);
            m_page.GetWindowRect(&page);
            dialog.ScreenToClient(&page);
            dialog.m_buttons.front()->GetWindowRect(&button);
            dialog.ScreenToClient(&button);
            EXPECT_EQ(page.left, 4);
            EXPECT_EQ(page.top, 4);
            EXPECT_EQ(page.right, client.right - 4);
            EXPECT_EQ(button.bottom, client.bottom - 4) << "the row at the bottom";
            EXPECT_LT(page.bottom, button.top);
            EXPECT_EQ(button.left, 2 + 10 + 2) << "after the fixed strip and the margin";
        }
        // The dialog's erase leaves the page's area alone.
        topictest::Picture picture(800, 600);
        dialog.SendMessage(WM_ERASEBKGND, WPARAM(picture.DC().m_hDC));
        ::SelectClipRgn(picture.DC().m_hDC, nullptr); // read back every pixel
        CRect page;
        m_page.GetWindowRect(&page);
        dialog.ScreenToClient(&page);
        EXPECT_EQ(picture.Inked(page), 0);
        EXPECT_GT(picture.Inked(CRect(0, 0, page.left, page.bottom)), 0);
    }});
    EXPECT_EQ(m_page.GetSafeHwnd(), nullptr) << "the window went with the dialog";
}
