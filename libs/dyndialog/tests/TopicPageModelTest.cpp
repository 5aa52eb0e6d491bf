// The topic page's model and its control contract: handles, flags and colours of controls,
// topics and their nesting, ids, row height, cell geometry, selection with its notifications,
// traversal, and the label editor over a row.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dyndialog/topics/CWndTrackEdit.h"
#include "dyndialog/topics/MTopicPageBase.h"
#include "platform/win/controls/Menu.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/GdiText.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Prompter.h"
#include "platform/win/window/Window.h"

namespace {

using MControls::IControl;
using MControls::MControl;

class ValueControl : public MControl {
public:
    explicit ValueControl(MTopicPageBase* page, bool label = true) : MControl(page), m_label(label) {}
    void Draw(CDC&, const MControls::MDrawInfo&) const override {}
    bool HasLabel() const override { return m_label; }
    bool StartTracking(UINT message, CPoint) override
    {
        startedWith.push_back(message);
        return true;
    }
    void StopTracking() override { ++stops; }
    std::vector<UINT> startedWith;
    int stops = 0;
    using MControl::mgp_label_window;

private:
    bool m_label;
};

// A page that records what it tells its owner and opens up what tests drive.
class Page : public MTopicPageBase {
public:
    std::vector<std::string> heard;
    std::vector<UINT> menuCommands;
    int menusBuilt = 0;

    void OnSelectionChanging(ControlHandle h) override { heard.push_back("changing " + Name(h)); }
    void OnSelectionChanged(ControlHandle h) override { heard.push_back("changed " + Name(h)); }
    void OnControlValueChanged(ControlHandle h) override { heard.push_back("value " + Name(h)); }
    void OnBuildContextMenu(ControlHandle, MMenuBuilder&) override { ++menusBuilt; }
    void OnContextMenuCommand(ControlHandle, UINT command) override { menuCommands.push_back(command); }

    ValueControl* Add(const wchar_t* label, bool hasLabel = true)
    {
        auto* control = new ValueControl(this, hasLabel);
        _AddControl(control, label);
        return control;
    }
    using MTopicPageBase::_AddControl;
    using MTopicPageBase::_GetLastControl;
    using MTopicPageBase::_SelectControl;
    using MTopicPageBase::_StartTracking;
    using MTopicPageBase::_UpdateSettings;
    void SetClientRight(int right) { m_client.right = right; }

private:
    static std::string Name(ControlHandle h)
    {
        if (h.IsNull())
            return "none";
        CString label = h->GetLabel();
        std::string out;
        for (int i = 0; i < label.GetLength(); ++i)
            out += char(label[i]);
        return out;
    }
};

class Container final : public MControls::IItemContainer {
public:
    std::vector<UINT> selected;
    void AddItem(const CString&, UINT) override {}
    void RemoveItem(UINT) override {}
    void RemoveAllItems() override {}
    UINT GetItemCount() override { return 0; }
    bool SetItemReadOnly(UINT, bool) override { return false; }
    bool IsItemReadOnly(UINT) const override { return false; }
    void SetItemLabel(UINT, const CString&) override {}
    bool SelectItem(UINT, bool) override { return false; }
    UINT GetSelectedItems(std::vector<UINT>& keys) const override
    {
        keys.insert(keys.end(), selected.begin(), selected.end());
        return UINT(keys.size());
    }
};

class TopicPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_host.CreateEx(0, nullptr, L"", WS_POPUP | WS_VISIBLE, CRect(0, 0, 400, 300), nullptr, 0));
        ASSERT_TRUE(m_page.CreateEx(0, nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 380, 280), &m_host, 7));
    }
    void TearDown() override
    {
        m_page.DestroyWindow();
        m_host.DestroyWindow();
        hvn::win::Prompter::ClearScript();
        hvn::win::Prompter::ClearLog();
    }
    // What the page has to repaint, after a clean start.
    CRect Dirty()
    {
        CRect r;
        ::GetUpdateRect(m_page.m_hWnd, &r, FALSE);
        return r;
    }
    void Clean() { ::ValidateRect(m_page.m_hWnd, nullptr); }

    CWnd m_host;
    Page m_page;
};

} // namespace

TEST_F(TopicPageTest, ControlsStartHiddenWithTheColoursOfTheirTime)
{
    m_page.SetControlColorText(RGB(1, 2, 3));
    m_page.SetControlColorBack(RGB(4, 5, 6));
    ValueControl loose(&m_page);
    EXPECT_FALSE(loose.IsVisible()) << "not visible until the page adds it";
    loose.SetVisible(true);
    loose.SetRemoved(true);
    EXPECT_FALSE(loose.IsVisible()) << "a removed control is invisible";
    m_page.SetControlColorText(RGB(9, 9, 9));
    EXPECT_EQ(loose.GetColorText(), RGB(1, 2, 3));
    EXPECT_EQ(loose.GetColorBack(), RGB(4, 5, 6));
    EXPECT_EQ(loose.GetMinHeight(), m_page.GetDefaultItemHeight());
    loose.SetLabelBeingEdited(true);
    loose.StopLabelTracking();
    EXPECT_TRUE(loose.IsLabelBeingEdited()) << "no window: nothing changes";

    MControls::MControlHandle<MControls::MTopic> topic = m_page.AddTopic(L"t", true);
    IControlNotify::ControlHandle asControl = topic;
    EXPECT_EQ(asControl.Get(), static_cast<IControl*>(topic.Get()));

    Container items;
    EXPECT_EQ(items.GetSelectedItem(), 0xFFFFFFFFu);
    items.selected = {7, 3, 9};
    EXPECT_EQ(items.GetSelectedItem(), 7u);
}

TEST_F(TopicPageTest, IdsRowHeightAndCellGeometry)
{
    EXPECT_EQ(m_page.GetNextFreeControlID(), 1002u);
    EXPECT_EQ(m_page.GetNextFreeControlID(), 1003u);
    EXPECT_EQ(m_page.GetFixedControlID(), 1001u);

    // Every font size: the row is "8j"'s height made even, the leading space half of it.
    bool sawOdd = false, sawEven = false;
    for (int size = 8; size <= 30; ++size) {
        CFont font;
        LOGFONTW lf{};
        lf.lfHeight = -size;
        lf.lfWeight = FW_NORMAL;
        ASSERT_TRUE(font.CreateFontIndirect(&lf));
        HDC dc = ::GetDC(nullptr);
        HGDIOBJ old = ::SelectObject(dc, font.GetSafeHandle());
        RECT r{0, 0, 100, 100};
        ::DrawTextW(dc, L"8j", -1, &r, DT_CALCRECT | DT_SINGLELINE);
        ::SelectObject(dc, old);
        ::ReleaseDC(nullptr, dc);
        const int measured = int(r.bottom - r.top);
        m_page.SetTopicFont(&font);
        EXPECT_EQ(m_page.GetDefaultItemHeight(), measured % 2 ? measured + 1 : measured) << size;
        EXPECT_EQ(m_page.GetLeadingSpace(), m_page.GetDefaultItemHeight() / 2);
        (measured % 2 ? sawOdd : sawEven) = true;
        m_page.SetTopicFont(nullptr);
    }
    EXPECT_TRUE(sawOdd && sawEven);

    const int h = m_page.GetDefaultItemHeight();
    m_page.AddTopic(L"t", true);
    ValueControl* labelled = m_page.Add(L"a");
    ValueControl* bare = m_page.Add(L"b", false);
    labelled->SetTopBottom(40, 57);
    bare->SetTopBottom(57, 74);
    m_page.SetClientRight(300);
    struct Cell {
        const char* what;
        CRect rect;
        CRect expected;
    };
    CRect margin, label, value, valueBare, units;
    m_page.GetRectMargin(labelled, margin);
    m_page.GetRectLabel(labelled, label);
    m_page.GetRectControl(labelled, value);
    m_page.GetRectControl(bare, valueBare);
    m_page.GetRectUnits(labelled, units);
    const Cell cells[] = {
        {"margin", margin, CRect(1, 40, h + 2, 56)},
        {"label", label, CRect(h + 2, 40, h + 151, 56)},
        {"value", value, CRect(h + 151, 40, 300, 56)},
        {"value without label", valueBare, CRect(h + 2, 57, 300, 73)},
        {"no units column", units, CRect(300, 40, 300, 56)},
    };
    for (const Cell& c : cells)
        EXPECT_EQ(c.rect, c.expected) << c.what;
    m_page.SetUnitsColumnWidth(40);
    m_page.GetRectControl(labelled, value);
    m_page.GetRectUnits(labelled, units);
    EXPECT_EQ(value.right, 260);
    EXPECT_EQ(units, CRect(260, 40, 300, 56));
}

TEST_F(TopicPageTest, TopicsNestAndShowTheirOwnControlsOnly)
{
    auto top = m_page.AddTopic(L"top", false);
    ValueControl* own = m_page.Add(L"own");
    auto sub = m_page.AddTopic(top, L"sub", true);
    auto subSub = m_page.AddTopic(sub, L"subsub", false);
    ValueControl* deep = m_page.Add(L"deep");
    EXPECT_EQ(top->GetIndent(), 0);
    EXPECT_EQ(sub->GetIndent(), 10);
    EXPECT_EQ(subSub->GetIndent(), 20);
    EXPECT_EQ(deep->GetIndent(), 20);
    subSub->SetTopBottom(100, 117);
    const int h = m_page.GetDefaultItemHeight();
    EXPECT_EQ(subSub->GetExpandBox().CenterPoint().x, (h + 3) / 2 + 20 + 0);
    EXPECT_EQ(subSub->GetExpandBox(), CRect((h + 3) / 2 + 16, 104, (h + 3) / 2 + 25, 113));

    EXPECT_FALSE(own->IsVisible()) << "a collapsed topic's controls are invisible";
    EXPECT_FALSE(deep->IsVisible());
    m_page.Expand(top, true);
    EXPECT_TRUE(own->IsVisible());
    EXPECT_FALSE(deep->IsVisible()) << "sub-topics keep their own states";
    EXPECT_FALSE(m_page.IsExpanded(subSub));
    EXPECT_TRUE(m_page.IsExpanded(sub));
    EXPECT_FALSE(m_page.IsLayoutValid());

    m_page.Remove(subSub);
    EXPECT_TRUE(deep->IsRemoved()) << "a removed topic takes its controls along";
    deep->SetRemoved(false);
    m_page.Restore(subSub);
    EXPECT_FALSE(deep->IsRemoved());
    m_page.SetReadOnly(subSub, true);
    EXPECT_TRUE(deep->IsReadOnly());
    EXPECT_TRUE(m_page.heard.empty()) << "programmatic changes tell nothing";
}

TEST_F(TopicPageTest, DestroyedSubTopicsLeaveNothingOfThemOnThePage)
{
    auto top = m_page.AddTopic(L"top", true);
    ValueControl* own = m_page.Add(L"own");
    auto sub = m_page.AddTopic(top, L"sub", true);
    m_page.AddTopic(sub, L"subsub", true);
    ValueControl* deep = m_page.Add(L"deep");
    m_page.Select(IControlNotify::ControlHandle(deep));
    m_page.DestroySubTopics(top.Get());
    EXPECT_TRUE(m_page.GetSelectedControl().IsNull());
    EXPECT_TRUE(top->SubTopics().empty());
    // New controls go to the topic that is left, and traversal walks only live controls.
    ValueControl* next = m_page.Add(L"next");
    EXPECT_EQ(next->GetIndent(), own->GetIndent());
    m_page.Select(IControlNotify::ControlHandle(own));
    EXPECT_EQ(m_page._GetLastControl(), next);
}

TEST_F(TopicPageTest, SelectionTellsTheOwnerAndRemovingTheSelectedSelectsNothing)
{
    auto topic = m_page.AddTopic(L"t", true);
    ValueControl* a = m_page.Add(L"a");
    ValueControl* b = m_page.Add(L"b");
    m_page.Select(IControlNotify::ControlHandle(a));
    m_page.Select(IControlNotify::ControlHandle(a));
    EXPECT_EQ(m_page.heard, (std::vector<std::string>{"changing a", "changed a"})) << "selecting again is silent";
    m_page.heard.clear();
    m_page.Remove(topic);
    EXPECT_TRUE(m_page.IsSelected(a)) << "removing a topic keeps the selection";
    m_page.Restore(topic);
    m_page.Remove(IControlNotify::ControlHandle(b));
    EXPECT_TRUE(m_page.heard.empty()) << "removing another control keeps the selection";
    m_page.Remove(IControlNotify::ControlHandle(a));
    EXPECT_EQ(m_page.heard, (std::vector<std::string>{"changing none", "changed none"}));
    EXPECT_TRUE(m_page.GetSelectedControl().IsNull());

    // An unsupported call is refused, not obeyed: a control before any topic.
    Page empty;
    auto* orphan = new ValueControl(&empty);
    EXPECT_TRUE(empty._AddControl(orphan, L"x").IsNull());
}

TEST_F(TopicPageTest, InvalidatingAControlRepaintsItsRowOrTheWholePage)
{
    m_page.AddTopic(L"t", true);
    ValueControl* a = m_page.Add(L"a");
    const int h = m_page.GetDefaultItemHeight();
    a->SetTopBottom(40, 40 + h);
    Clean();
    a->Invalidate();
    EXPECT_EQ(Dirty(), CRect(0, 40, 380, 40 + h)) << "the row";
    Clean();
    a->Invalidate(CRect(5, 6, 7, 8));
    EXPECT_EQ(Dirty(), CRect(5, 6, 7, 8)) << "exactly the rectangle";
    Clean();
    a->SetTopBottom(40, 40 + 2 * h);
    a->Invalidate();
    EXPECT_EQ(Dirty(), CRect(0, 0, 380, 280)) << "a changed height lays the page out again";
    EXPECT_FALSE(m_page.IsLayoutValid());
}

TEST_F(TopicPageTest, TraversalOpensEditorsAndLeavesThePageAtItsEnds)
{
    m_page.AddTopic(L"t", true);
    ValueControl* a = m_page.Add(L"a");
    ValueControl* b = m_page.Add(L"b");
    ValueControl* c = m_page.Add(L"c");
    b->SetReadOnly(true);
    struct Step {
        UINT key;
        bool shift;
        IControl* selected;
        IControl* active;
    } steps[] = {
        {VK_TAB, false, a, a},    {VK_RIGHT, false, b, nullptr}, {VK_DOWN, false, c, c},
        {VK_NEXT, false, b, nullptr}, {VK_UP, false, a, a},      {VK_TAB, true, nullptr, nullptr},
        {VK_PRIOR, false, c, c},
    };
    for (const Step& s : steps) {
        EXPECT_TRUE(a->TraverseControl(s.key, s.shift, false));
        EXPECT_EQ(m_page.GetSelectedControl().Get(), s.selected) << s.key << s.shift;
        EXPECT_EQ(m_page.IsActive(s.active), s.active != nullptr) << s.key;
    }
    EXPECT_EQ(a->startedWith, (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONDOWN}));
    EXPECT_FALSE(m_page._StartTracking(b, WM_LBUTTONDOWN, CPoint(), false)) << "read-only controls are not edited";
}

TEST_F(TopicPageTest, TheLabelEditorCommitsRestoresAndClosesAfterItsHandler)
{
    m_page.AddTopic(L"t", true);
    ValueControl* a = m_page.Add(L"one\ntwo");
    ValueControl* b = m_page.Add(L"three\r\nfour");
    a->SetTopBottom(40, 56);
    auto open = [&](ValueControl* control) {
        EXPECT_TRUE(m_page._StartTracking(control, 0, CPoint(), true));
        return ValueControl::mgp_label_window;
    };
    struct Case {
        ValueControl* control;
        const wchar_t* typed; // null: left as it is
        UINT key;             // 13, 27 or 0 for leaving the box
        const wchar_t* label;
        std::vector<std::string> heard;
    } cases[] = {
        {b, nullptr, 13, L"three\r\nfour", {}},
        {a, nullptr, 27, L"one\r\ntwo", {}},
        {a, L"renamed", 13, L"renamed", {"value renamed"}},
        {a, L"other", 27, L"renamed", {"value renamed"}},
        {a, L"left", 0, L"left", {"value left"}},
    };
    for (const Case& c : cases) {
        m_page.heard.clear();
        CWnd* window = open(c.control);
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(c.control->IsLabelBeingEdited());
        EXPECT_EQ(::GetFocus(), window->m_hWnd);
        CString shown;
        window->GetWindowText(shown);
        EXPECT_EQ(shown, c.control->GetLabel()) << "line breaks shown and kept as CR LF";
        if (c.typed)
            window->SetWindowText(c.typed);
        if (c.key)
            window->SendMessage(WM_CHAR, c.key, 0);
        else
            m_host.SetFocus();
        EXPECT_EQ(ValueControl::mgp_label_window, nullptr) << "closed by the page from the box's own handler";
        EXPECT_FALSE(c.control->IsLabelBeingEdited());
        EXPECT_EQ(c.control->GetLabel(), c.label);
        EXPECT_EQ(m_page.heard, c.heard);
        EXPECT_FALSE(m_page.IsActive(c.control));
    }
    CRect placed;
    open(a);
    ValueControl::mgp_label_window->GetWindowRect(&placed);
    m_page.ScreenToClient(&placed);
    const int h = m_page.GetDefaultItemHeight();
    EXPECT_EQ(placed, CRect(h + 2 + m_page.GetLeadingSpace() - 1, 40, h + 150, 55));

    // The menu: the page's items first; dismissed, the page hears 0.
    UINT selectAll = 0, undo = 0;
    hvn::win::Prompter::SetResponder([&](const hvn::win::Prompt& p) {
        if (p.kind == L"Menu") {
            selectAll = ::GetMenuState(static_cast<HMENU>(p.subject), MControls::kEditSelectAll, MF_BYCOMMAND);
            undo = ::GetMenuState(static_cast<HMENU>(p.subject), MControls::kEditUndo, MF_BYCOMMAND);
        }
        return 0;
    });
    ValueControl::mgp_label_window->SetWindowText(L"");
    ValueControl::mgp_label_window->SendMessage(WM_CONTEXTMENU, 0, MAKELPARAM(10, 10));
    hvn::win::Prompter::SetResponder(nullptr);
    EXPECT_EQ(m_page.menusBuilt, 1);
    EXPECT_EQ(m_page.menuCommands, std::vector<UINT>{0u});
    EXPECT_NE(selectAll, UINT(-1));
    EXPECT_TRUE(selectAll & MF_GRAYED) << "an empty box cannot select all";
    EXPECT_NE(undo, UINT(-1)) << "the edit items are there";
    m_page.Destroy();
    EXPECT_EQ(ValueControl::mgp_label_window, nullptr) << "the page closes an open editor as it goes";
}
