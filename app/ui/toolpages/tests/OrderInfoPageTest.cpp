// The order information page over parts whose unique parts carry proxy records: what the
// combo offers and chooses, the fields of a record, the notices moving the rows, and
// notifications held back while the page is hidden.
#include <gtest/gtest.h>

#include <memory>

#include "../../../document/tests/DocumentFixture.h"
#include "ToolPagesTestSupport.h"
#include "model/scene/parts/Part.h"
#include "ordrixproxy/OrdrixProxy.h"
#include "ui/toolpages/smallpages/ToolPagePartORDRIXInfo.h"

namespace {

using Page = CToolPagePartORDRIXInfo;

// Order records are kept outside the document and looked up by unique part, so they outlive a
// test's parts unless cleared. The constructor and destructor both clear them, so each test starts
// with no orders and leaves none behind.
class OrderInfoPageTest : public doctest_support::DocumentTest {
protected:
    OrderInfoPageTest() { ORDRIX::ClearORDRIXOrderedPartInfos(); }
    ~OrderInfoPageTest() override
    {
        // A test that never opened a page has nothing to take down. An open page leaves the host's
        // box before it is destroyed, so the box is not left holding a dead page.
        if (page) {
            host.box.RemovePage(page.get(), true);
            page.reset();
        }
        ORDRIX::ClearORDRIXOrderedPartInfos();
    }
    void Open()
    {
        page = std::make_unique<Page>();
        host.Show(*page);
        ASSERT_NE(page->m_hWnd, nullptr);
    }
    CorvanCore::Part* AddPart(const wchar_t* name, bool selected)
    {
        auto* part = new CorvanCore::Part(scenetest::Cube(10000));
        part->SetName(name);
        Db()->MoveItemToDataSet(Db()->GetActiveDataSet(), part, false);
        part->SetSelected(selected);
        return part;
    }
    // Builds a fresh record on each call, stores it for the unique part and returns the stored
    // one, not the local. Changes made through the result, such as SetSplit, therefore reach what
    // the page reads. A second call for the same part starts over and drops earlier flags.
    static ORDRIX::OrdrixOrderedPartInfo& Order(CorvanCore::Part* part, int order, const wchar_t* customer)
    {
        ORDRIX::OrdrixOrderedPartInfo info(order, 1);
        info.SetCustomer(customer);
        info.SetOrderNumber(L"SO-" + std::to_wstring(order));
        // Five different numbers, so a swapped field shows up: 10, 4, 5, 2 and 1 land in 6465,
        // 6467, 6471, 6473 and 6475. The note set next goes to 6469.
        info.SetQuantities(10, 4, 5, 2, 1);
        info.SetToPrintNote(L"4 left");
        info.SetRemarks(L"handle with care");
        ORDRIX::SetORDRIXOrderedPartInfo(part->GetUniquePart(), info);
        return *ORDRIX::GetORDRIXOrderedPartInfo(part->GetUniquePart());
    }
    CString Text(UINT id)
    {
        CString text;
        page->GetDlgItemText(int(id), text);
        return text;
    }
    CComboBox& Combo() { return *static_cast<CComboBox*>(page->GetDlgItem(int(Page::kCombo))); }
    // Gives page client coordinates, so rectangles taken before and after a refresh can be
    // compared directly.
    CRect Rect(UINT id)
    {
        CRect r;
        page->GetDlgItem(int(id))->GetWindowRect(&r);
        page->ScreenToClient(&r);
        return r;
    }
    // Hands the notification straight to the page's handler, so the refresh, or the decision to
    // hold it back, has happened by the time this returns.
    void Completed(uint32_t changes)
    {
        CorvanCore::Notifications::OperationCompleted n(changes);
        page->OnNotify(&n);
    }

    toolpagestest::PageHost host{L"Order"};
    std::unique_ptr<Page> page;
};

TEST_F(OrderInfoPageTest, WithoutOrderedPartsTheComboAndFieldsStayEmpty)
{
    AddPart(L"plain", true);
    Open();
    EXPECT_EQ(Combo().GetCount(), 0);
    EXPECT_EQ(Combo().GetCurSel(), -1);
    for (UINT id : Page::kValues)
        EXPECT_EQ(Text(id), L"") << id;
    // The record is reached through a pointer even with nothing chosen: the page answers with an
    // empty record, not null.
    EXPECT_TRUE(page->GetCurrentRecord()->IsEmpty());
}

TEST_F(OrderInfoPageTest, TheSelectedOrderedPartShowsItsRecord)
{
    CorvanCore::Part* part = AddPart(L"bracket", true);
    Order(part, 7, L"Acme");
    // Selected but without an order, so it must not enter the combo; the count below stays 1.
    AddPart(L"plain", true);
    Open();
    ASSERT_EQ(Combo().GetCount(), 1);
    EXPECT_EQ(Combo().GetCurSel(), 0);
    const std::pair<UINT, const wchar_t*> expected[] = {
        {6459, L"Acme"}, {6461, L"SO-7"}, {6463, L"n/a"}, {6465, L"10"}, {6467, L"4"}, {6469, L"4 left"},
        {6471, L"5"},    {6473, L"2"},    {6475, L"1"},   {6478, L"handle with care"}};
    for (const auto& [id, text] : expected)
        EXPECT_EQ(Text(id), text) << id;
    CString tip;
    page->GetToolTip().GetText(tip, page->GetDlgItem(6469));
    EXPECT_EQ(tip, L"Ordered - Printed + Rejected") << "the open quantity's sum";

    // The split flag takes precedence over the figures: 6467 turns from 4 and 6469 from "4 left"
    // to "split". The due date, unset until now and so shown as "n/a", is added to the same stored
    // record. The page shows neither until the notification.
    Order(part, 7, L"Acme").SetSplit(true);
    ORDRIX::GetORDRIXOrderedPartInfo(part->GetUniquePart())->SetDueDate(L"2027-02-01");
    Completed(0x10);
    EXPECT_EQ(Text(6467), L"split");
    EXPECT_EQ(Text(6469), L"split");
    EXPECT_EQ(Text(6463), L"2027-02-01");
}

TEST_F(OrderInfoPageTest, TheShownPartStaysWhileItsOrderLineDoes)
{
    CorvanCore::Part* first = AddPart(L"first", true);
    CorvanCore::Part* second = AddPart(L"second", true);
    Order(first, 1, L"One");
    Order(second, 2, L"Two");
    Open();
    EXPECT_EQ(Text(6459), L"One") << "the first in the collection's order";

    // The user picks the second; a refresh keeps it while its order line is the same.
    Combo().SetCurSel(1);
    // Setting a combo's selection from code sends no CBN_SELCHANGE, so the test sends the message
    // a user's pick would cause.
    page->SendMessage(WM_COMMAND, MAKEWPARAM(Page::kCombo, CBN_SELCHANGE), LPARAM(Combo().m_hWnd));
    EXPECT_EQ(Text(6459), L"Two");
    Completed(0x10);
    EXPECT_EQ(Text(6459), L"Two");

    // Its line replaced by another order: back to the first.
    Order(second, 9, L"Nine");
    Completed(0x10);
    EXPECT_EQ(Text(6459), L"One");

    // Without selected ordered parts nothing is chosen.
    first->SetSelected(false);
    second->SetSelected(false);
    Completed(0x10);
    EXPECT_EQ(Combo().GetCount(), 2);
    EXPECT_EQ(Combo().GetCurSel(), -1);
    EXPECT_EQ(Text(6459), L"");
}

TEST_F(OrderInfoPageTest, NoticesMoveTheFirstTenRowsAndBack)
{
    CorvanCore::Part* part = AddPart(L"bracket", true);
    Order(part, 3, L"Acme");
    Open();
    // Taken before any notice is shown, as the baseline for both the shift and the way back.
    const CRect customer = Rect(6459), remarks = Rect(6478), updated = Rect(6477);
    EXPECT_FALSE(page->GetDlgItem(int(Page::kNoticeTop))->IsWindowVisible());

    Order(part, 3, L"Acme").SetNoticeState(1);
    Completed(0x10);
    EXPECT_TRUE(page->GetDlgItem(int(Page::kNoticeTop))->IsWindowVisible());
    // The rows move by the height the notices take below the combo. If the combo ended at 40 and
    // the lower notice at 90, the shift would be 50 and a row at 60 would move to 110. The remarks
    // box moves only its top, so it gets shorter by the same amount.
    const int shift = Rect(Page::kNoticeBottom).bottom - Rect(Page::kCombo).bottom;
    EXPECT_GT(shift, 0);
    EXPECT_EQ(Rect(6459).top, customer.top + shift);
    EXPECT_EQ(Rect(6478).top, remarks.top + shift);
    EXPECT_EQ(Rect(6478).bottom, remarks.bottom) << "the remarks keep their bottom edge";
    EXPECT_EQ(Rect(6477), updated) << "the update time stays";

    Order(part, 3, L"Acme").SetNoticeState(0);
    Completed(0x10);
    EXPECT_FALSE(page->GetDlgItem(int(Page::kNoticeTop))->IsWindowVisible());
    // Whole rectangles are compared, so a shift that was only partly undone would fail here.
    EXPECT_EQ(Rect(6459), customer);
    EXPECT_EQ(Rect(6478), remarks);
}

TEST_F(OrderInfoPageTest, AHiddenPageCatchesUpWhenShown)
{
    // Opened before the part exists, so the combo starts empty and anything it shows later comes
    // from a refresh.
    Open();
    CorvanCore::Part* part = AddPart(L"late", true);
    Order(part, 5, L"Later");
    page->ShowWindow(SW_HIDE);
    Completed(0x4);
    EXPECT_TRUE(page->IsUpdatePending());
    EXPECT_EQ(Combo().GetCount(), 0);
    Completed(0x20); // visibility only: does not count
    page->ShowWindow(SW_SHOW);
    EXPECT_FALSE(page->IsUpdatePending());
    EXPECT_EQ(Text(6459), L"Later");

    // The document's codes 5 and 33 count, others do not.
    Order(part, 5, L"Renamed");
    CorvanCore::Notifications::Old::Notification other(nullptr, 20), loaded(nullptr, 33);
    page->OnNotify(&other);
    EXPECT_EQ(Text(6459), L"Later");
    page->OnNotify(&loaded);
    EXPECT_EQ(Text(6459), L"Renamed");
}

} // namespace
