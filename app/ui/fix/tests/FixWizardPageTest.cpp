// The fix-wizard page base: which controls a page gets from its properties, the result rows'
// values, fonts and icons, the commands a page passes on, a page that cannot be made whole,
// and the separator page.
#include "FixWizardTestSupport.h"

#include <memory>
#include <vector>

#include "platform/win/controls/CommCtrl.h"
#include "platform/win/gdi/RasterDC.h"
#include "platform/win/window/Input.h"
#include "ui/fix/FixWizardPage.h"
#include "ui/fix/FixWizardRules.h"

using namespace Corvan::Fix;
using namespace fixwizardtest;

namespace {

// A page of the properties given, counting the calls it gets.
struct Props {
    // The tests fill this by position, so the order of the fields matters: {36480, {36495}, true,
    // true} is a description, one row, the fix group and the options group. Fields left out keep
    // the defaults given here.
    unsigned description = 0;
    std::vector<unsigned> items;
    bool fixGroup = false;
    bool optionsGroup = false;
    bool controlsFail = false;
};

class TestPageImpl : public CDlgFixWizardPageImpl {
public:
    TestPageImpl(IFixWizard* wizard, Props props) : CDlgFixWizardPageImpl(wizard), m_props(std::move(props)) {}
    UINT GetTemplateId() override { return 4968; }
    unsigned GetDescriptionId() override { return m_props.description; }
    void GetItemTextIds(std::vector<unsigned>& ids) override { ids = m_props.items; }
    bool HasFixGroup() override { return m_props.fixGroup; }
    bool HasOptionsGroup() override { return m_props.optionsGroup; }
    // With controlsFail set, the base is not called at all, so the page fails before any of its
    // controls are made.
    bool CreateControls() override { return !m_props.controlsFail && CDlgFixWizardPageImpl::CreateControls(); }
    int GetKey() override { return kPageHoles; }
    void Activate() override { ++activations; }
    void Deactivate() override {}
    void Fix() override { ++fixes; }
    void Update() override { ++updates; }

    // Fixes and updates are counted here, in the page, while commands meant for the wizard are
    // counted by the WizardLog.
    int activations = 0, fixes = 0, updates = 0;

private:
    Props m_props;
};
using TestPage = CDlgFixWizardPageAdapter<TestPageImpl>;

class FixWizardPage : public WizardWindow {
protected:
    // A page made in the wizard window; null when it could not be made.
    TestPage* Make(Props props)
    {
        // The log is kept in m_wizard so that a test can read what the page passed on to its
        // wizard. Each call of Make starts a new one.
        auto* page = new TestPage(m_wizard = new WizardLog, std::move(props));
        // Create is called through the page's interface, as the wizard would do it. When it fails,
        // the page is deleted here. When it succeeds, the test has to end it with Destroy.
        if (!static_cast<CDlgFixWizardPage*>(page)->Create(&m_parent)) {
            delete page;
            return nullptr;
        }
        // Gives the page a known size, so that its controls have room to be laid out.
        page->MoveWindow(0, 0, 320, 400);
        return page;
    }
    WizardLog* m_wizard = nullptr;
};

} // namespace

TEST_F(FixWizardPage, ThePagesPropertiesDecideItsControls)
{
    ASSERT_NE(m_english, nullptr);
    struct Case {
        const char* what;
        Props props;
        unsigned state;
        bool description, items, fix;
    };
    // The rows build up from nothing to everything. A page with rows but no description still
    // reports the initial state, so the state does not depend on the rows.
    const Case cases[] = {
        {"nothing", {}, description::kInitial, false, false, false},
        {"a description", {36488, {}}, 36488, true, false, false},
        {"rows", {0, {36495, 36498}}, description::kInitial, false, true, false},
        {"everything", {36480, {36495}, true, true}, 36480, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestPage* page = Make(c.props);
        ASSERT_NE(page, nullptr);
        // The same object seen through its interface, which is how the wizard reaches it.
        CDlgFixWizardPage& face = *page;
        EXPECT_EQ(face.GetDescriptionState(), c.state);
        EXPECT_EQ(face.GetKey(), kPageHoles);
        EXPECT_EQ(face.GetWindow(), static_cast<CWnd*>(page));
        EXPECT_EQ(page->activations, 1) << "activated once made";
        EXPECT_EQ(Has(page, kDescriptionEdit), c.description);
        EXPECT_EQ(Has(page, kDescriptionGroup), c.description);
        EXPECT_EQ(Has(page, kUpdateButton), c.items);
        EXPECT_EQ(Has(page, kItemsGroup), c.items);
        EXPECT_EQ(Has(page, kFixButton), c.fix);
        EXPECT_EQ(Has(page, kFixGroup), c.fix);
        // The one control checked for in every case, even on a page with no properties at all.
        EXPECT_TRUE(Has(page, kResultLink));
        EXPECT_EQ(page->GetItems().size(), c.props.items.size());
        if (c.description) {
            CString text;
            page->GetDlgItem(kDescriptionEdit)->GetWindowText(text);
            EXPECT_FALSE(text.IsEmpty()) << "the description's text by its id";
            CRect r;
            page->GetDlgItem(kDescriptionEdit)->GetWindowRect(&r);
            // A control can exist and still have no size, so its height shows that the layout has
            // run.
            EXPECT_GT(r.Height(), 0) << "laid out";
        }
        face.Destroy();
    }
}

TEST_F(FixWizardPage, ARowShowsItsValueAgainstItsThreshold)
{
    TestPage* page = Make({0, {36498}});
    ASSERT_NE(page, nullptr);
    CAnalysisItem& row = *page->GetItems()[0];
    EXPECT_TRUE(row.IsChecked()) << "generic rows start checked";
    // A new row has no measured value yet: -1, with the icon of the unknown state.
    EXPECT_EQ(row.GetValue(), -1);
    EXPECT_EQ(row.m_stateIcon.GetImage(), 0);

    // The first number goes to SetValue and the others are expected afterwards. The order of the
    // cases matters: setting -1 last leaves the 3 from the case before it as the value, but with
    // icon 0, not bold and in the colour for unknown values.
    struct Case {
        int set;
        int value, icon;
        bool bold;
        COLORREF colour;
    };
    // Threshold 0: equal is good, above is a problem; -1 keeps the number but shows it unknown.
    const Case cases[] = {{0, 0, 2, true, 0}, {3, 3, 1, true, 0}, {-1, 3, 0, false, kUnknownValueColour}};
    // Each state's picture as the library holds it (16 pixel cells on magenta): the first
    // pixel of its cell that is not see-through, and where it lies in the cell.
    const HBITMAP states = LoadBitmapW(m_english, MAKEINTRESOURCEW(1007));
    ASSERT_NE(states, nullptr);
    const HDC strip = CreateCompatibleDC(nullptr);
    const HGDIOBJ stripBefore = SelectObject(strip, states);
    CPoint probes[3];
    COLORREF shown[3] = {CLR_INVALID, CLR_INVALID, CLR_INVALID};
    // Goes through each cell row by row until it meets a pixel that is not magenta. In cell 2, for
    // example, k = 35 reads x = 32 + 3 and y = 2, and (3, 2) is kept as the place within the cell.
    for (int cell = 0; cell < 3; ++cell)
        for (int k = 0; k < 16 * 16 && shown[cell] == CLR_INVALID; ++k)
            if (const COLORREF c = GetPixel(strip, cell * 16 + k % 16, k / 16); c != RGB(255, 0, 255))
                shown[cell] = c, probes[cell] = CPoint(k % 16, k / 16);
    SelectObject(strip, stripBefore);
    DeleteDC(strip);
    DeleteObject(states);
    // Neighbouring cells must differ at their probes, otherwise finding the colour on screen would
    // not tell one state's picture from the next.
    EXPECT_NE(shown[0], shown[1]);
    EXPECT_NE(shown[1], shown[2]);
    // 20 by 20 leaves room for a whole 16 pixel cell, so no probe falls outside the icon.
    row.m_stateIcon.MoveWindow(4, 4, 20, 20);
    // The parent and the page are both shown, because a hidden window is not painted and the
    // picture would lack the icon.
    m_parent.ShowWindow(SW_SHOW);
    page->ShowWindow(SW_SHOW);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set);
        row.SetValue(c.set);
        EXPECT_EQ(row.GetValue(), c.value);
        EXPECT_EQ(row.m_stateIcon.GetImage(), c.icon);
        EXPECT_EQ(row.IsBold(), c.bold);
        EXPECT_EQ(row.m_valueText.GetTextColor(), c.colour);
        m_parent.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE | RDW_ALLCHILDREN);
        const HBITMAP picture = hvn::win::CaptureWindowPicture(m_parent.m_hWnd);
        ASSERT_NE(picture, nullptr);
        const HDC dc = CreateCompatibleDC(nullptr);
        const HGDIOBJ previous = SelectObject(dc, picture);
        CPoint at = probes[c.icon];
        // The probe lies in the icon's own coordinates and the picture in those of the parent.
        // Mapping the point adds the icon's offset.
        row.m_stateIcon.MapWindowPoints(&m_parent, &at, 1);
        EXPECT_EQ(GetPixel(dc, at.x, at.y), shown[c.icon]);
        SelectObject(dc, previous);
        DeleteDC(dc);
        DeleteObject(picture);
    }
    EXPECT_NE(LoadCursorW(m_english, MAKEINTRESOURCEW(1051)), nullptr) << "the hand over the labels";
    row.ShowBold();
    EXPECT_TRUE(row.IsBold());
    // The icon was 0 from the last case, so ShowBold changes the font without claiming a known
    // state.
    EXPECT_EQ(row.m_stateIcon.GetImage(), 0) << "bold leaves the icon";
    static_cast<CDlgFixWizardPage*>(page)->Destroy();
}

TEST_F(FixWizardPage, CommandsGoToThePageAndTheWizardEscapeClosesTheWizard)
{
    // The third value asks for the fix group, without which the page would have no Fix button.
    TestPage* page = Make({36480, {36495}, true});
    ASSERT_NE(page, nullptr);
    page->SendMessage(WM_COMMAND, MAKEWPARAM(kFixButton, BN_CLICKED), 0);
    page->SendMessage(WM_COMMAND, MAKEWPARAM(kUpdateButton, BN_CLICKED), 0);
    // The page has no action of its own for this command, so it has to turn up in the wizard's
    // log.
    page->SendMessage(WM_COMMAND, kGoToRecommended, 0);
    EXPECT_EQ(page->fixes, 1);
    EXPECT_EQ(page->updates, 1);
    EXPECT_EQ(m_wizard->goes, 1);
    page->SetWizardState(5);
    EXPECT_EQ(page->GetWizardState(), 5);

    // Escape reaches a dialog as IDCANCEL. The default handling would close the page alone and
    // leave the wizard with a hole, so the page has to hand the command on.
    page->SendMessage(WM_COMMAND, IDCANCEL, 0);
    EXPECT_TRUE(::IsWindow(page->m_hWnd)) << "the page stays";
    MSG msg{};
    bool posted = false;
    // The cancel is posted to the wizard, so it is looked for in the parent's queue. Taking the
    // messages out without dispatching them lets the loop end and keeps the parent from acting on
    // them.
    while (PeekMessageW(&msg, m_parent.m_hWnd, WM_COMMAND, WM_COMMAND, PM_REMOVE))
        posted = posted || LOWORD(msg.wParam) == IDCANCEL;
    EXPECT_TRUE(posted) << "the wizard gets the cancel";
    static_cast<CDlgFixWizardPage*>(page)->Destroy();
}

TEST_F(FixWizardPage, APageThatCannotBeMadeWholeLeavesNoWindow)
{
    // The fifth value is controlsFail. The description is set as well, so this page would have had
    // controls to make.
    EXPECT_EQ(Make({36480, {}, false, false, true}), nullptr);
    // The parent must have no child left, neither a half-made page nor one of its controls.
    EXPECT_EQ(m_parent.GetWindow(GW_CHILD), nullptr);
}

TEST_F(FixWizardPage, TheSeparatorIsAnEmptyPageUnderItsKey)
{
    for (const int key : {kPageSeparator1, kPageSeparator2}) {
        CDlgFixWizardPage* page = CreateSeparatorPage(key);
        ASSERT_NE(page, nullptr);
        // Made without the fixture's Make, since the separator comes from its own factory function
        // and needs no wizard.
        ASSERT_TRUE(page->Create(&m_parent));
        EXPECT_EQ(page->GetKey(), key);
        EXPECT_EQ(page->GetTitleId(), 0u);
        EXPECT_EQ(page->GetDescriptionState(), description::kInitial);
        EXPECT_EQ(page->GetCurrentPart(), nullptr);
        for (const int id :
             {kDescriptionEdit, kDescriptionGroup, kItemsGroup, kUpdateButton, kFixGroup, kFixButton, kOptionsGroup})
            EXPECT_FALSE(Has(page->GetWindow(), id)) << id;
        // Nothing is expected of these two calls but that they return on a page without controls,
        // part or wizard.
        page->Refresh();
        page->Fix();
        page->Destroy();
    }
}

TEST_F(FixWizardPage, TooltipsTakeTheTextAfterTheFirstLineOfTheControlsString)
{
    TestPage* page = Make({36480, {36495}, true});
    ASSERT_NE(page, nullptr);
    // A tooltip can name its control in two ways. This request gives the window handle in idFrom
    // and says so with TTF_IDISHWND.
    NMTTDISPINFOW wide{};
    wide.hdr.code = TTN_GETDISPINFOW;
    wide.hdr.idFrom = reinterpret_cast<UINT_PTR>(::GetDlgItem(page->m_hWnd, kFixButton));
    wide.uFlags = TTF_IDISHWND;
    EXPECT_TRUE(page->SendMessage(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&wide)));
    EXPECT_STREQ(wide.lpszText, L"Repairs the part with the settings of this page");

    // The ANSI form of the request, with the control's id in idFrom and no flag. The page has to
    // answer both forms, each in its own character type.
    NMTTDISPINFOA narrow{};
    narrow.hdr.code = TTN_GETDISPINFOA;
    narrow.hdr.idFrom = kUpdateButton;
    EXPECT_TRUE(page->SendMessage(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&narrow)));
    EXPECT_STREQ(narrow.lpszText, "Measures the part again");

    // The structure starts zeroed, so a null text afterwards shows that the handler left it alone.
    NMTTDISPINFOW none{};
    none.hdr.code = TTN_GETDISPINFOW;
    none.hdr.idFrom = kResultLink;
    page->SendMessage(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&none));
    EXPECT_EQ(none.lpszText, nullptr) << "a control without a string gets no text";
    static_cast<CDlgFixWizardPage*>(page)->Destroy();
}
