// The part history window as the user sees it: the trees, the report, the comment, the
// filter and comment dialogs, and how it follows the model.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/tracking/MStlRevision.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/controls/CommCtrl.h"
#include "platform/win/controls/Controls.h"
#include "platform/win/dialogs/Dialog.h"
#include "platform/win/window/Input.h"
#include "platform/win/modules/Module.h"
#include "platform/win/window/Window.h"
#include "ui/history/PartHistoryDialog.h"

namespace {

using CorvanCore::DataSet;
using CorvanCore::Part;

// The mesh is one flat triangle with legs of 10 units, just enough for a part that has a mesh to
// carry an identity card. The part takes the mesh pointer, and no code here deletes either of
// them.
CorvanCore::Part* NamedPart(const std::wstring& name)
{
    auto* mesh = new MStlBase();
    const int32_t a[3] = {0, 0, 0}, b[3] = {10, 0, 0}, c[3] = {0, 10, 0};
    mesh->AddTriangle(a, b, c);
    auto* part = new Part(mesh);
    part->SetName(name);
    return part;
}

// The zeroed buffer makes a missing control read as an empty string. Text beyond 511 characters is
// cut, since the last place is kept for the terminator.
std::wstring ControlText(HWND dialog, int id)
{
    wchar_t text[512] = {};
    GetDlgItemTextW(dialog, id, text, 512);
    return text;
}

// Sends the command a button press would send. SendMessageW returns only after the handler has
// run, so a test can check the result on the next line.
void Click(HWND dialog, int id)
{
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

// A scene with two parts ("Bracket" selected) and a second data set; Bracket's mesh card
// holds two milestones.
struct HistoryWindow : testing::Test {
    HMODULE english = LoadLibraryW(L"Corvan_English.dll");
    CorvanCore::Database db;
    Part* bracket = NamedPart(L"Bracket");
    Part* lid = NamedPart(L"Lid");
    DataSet* platform = new DataSet();
    MStlRevisionSystem::MIDCard* card = nullptr;
    // Declared after the database because it takes its address. Members are destroyed in reverse
    // order, so the dialog object goes first.
    CDlgPartHistory dialog{&db};

    // Fills the scene before any window exists: the dialog member is only constructed here, and
    // Open() creates its window later. What a test sees at opening is therefore read from the
    // model, not collected from notifications.
    HistoryWindow()
    {
        AfxSetResourceHandle(english);
        db.MoveItemToDataSet(db.GetMainDataSet(), bracket, false);
        db.MoveItemToDataSet(db.GetMainDataSet(), lid, false);
        db.AddDataSet(platform);
        db.GetNotificationProxy()->SetEnabled(true);
        db.SetEnabled(true);
        bracket->SetSelected(true);
        card = MStlRevisionSystem::GetIDCard(bracket->GetStl());
        // The two entries differ in each text that is checked: header, comment and user. The
        // timestamps 1000 and 2000 rise in the order of insertion, which is also the row order
        // expected in the report.
        card->history->AddMilestone(L"Key", L"Import STL", L"from the SCANNER", 1000, L"ann", L"ws1", L"Corvan",
                                    card->globalGuid);
        card->history->AddMilestone(L"Key", L"Fix normals", L"first line\nsecond line", 2000, L"bob", L"ws2",
                                    L"Corvan", card->globalGuid);
    }
    // Destroys the window while the dialog and database members still exist, and only then drops
    // the resource module. The handle is null when Open() was not called.
    ~HistoryWindow() override
    {
        if (dialog.m_hWnd)
            dialog.DestroyWindow();
        AfxSetResourceHandle(nullptr);
    }
    // A failed ASSERT leaves only this function, not the calling test, which would carry on
    // without a window.
    void Open()
    {
        ASSERT_TRUE(dialog.Create(CDlgPartHistory::IDD));
    }
    HWND Hwnd() const { return dialog.m_hWnd; }
    // Reads column 0 from top to bottom, so comparisons with the result check the row order as
    // well as the content.
    std::vector<std::wstring> Headers()
    {
        std::vector<std::wstring> headers;
        CListCtrl& report = dialog.GetReport();
        for (int i = 0; i < report.GetItemCount(); ++i)
            headers.push_back(report.GetItemText(i, 0).GetString());
        return headers;
    }
    std::wstring Label(CTreeCtrl& tree, HTREEITEM item) { return tree.GetItemText(item).GetString(); }
};

using Texts = std::vector<std::wstring>;

// Takes the chain from top to bottom: the tree selection decides the card, the card decides the
// report rows, and the chosen row decides the comment text.
TEST_F(HistoryWindow, OpensOnTheSelectedPartWithItsCardsAndMilestones)
{
    Open();
    EXPECT_EQ(CDlgPartHistory::GetInstance(), &dialog);
    CTreeCtrl& tree = dialog.GetDatabaseTree();
    // The main data set first (the active one, image 4), its parts below with images 2/3.
    const HTREEITEM main = tree.GetRootItem();
    ASSERT_NE(main, nullptr);
    int image = -1, selectedImage = -1;
    tree.GetItemImage(main, image, selectedImage);
    EXPECT_EQ(image, 4);
    const HTREEITEM first = tree.GetChildItem(main);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Label(tree, first), L"Bracket");
    EXPECT_EQ(Label(tree, tree.GetNextSiblingItem(first)), L"Lid");
    tree.GetItemImage(first, image, selectedImage);
    EXPECT_EQ(image, 2);
    EXPECT_EQ(selectedImage, 3);
    const HTREEITEM second = tree.GetNextSiblingItem(main);
    ASSERT_NE(second, nullptr);
    tree.GetItemImage(second, image, selectedImage);
    EXPECT_EQ(image, 0);
    EXPECT_EQ(tree.GetSelectedItem(), first) << "the active data set's first selected part";

    // Its mesh card heads the card tree; the report lists the card's milestones.
    CTreeCtrl& cards = dialog.GetCardTree();
    ASSERT_NE(cards.GetRootItem(), nullptr);
    // Looks for the identifier inside the label, so other text around it does not matter.
    EXPECT_NE(Label(cards, cards.GetRootItem()).find(card->globalGuid.ToString()), std::wstring::npos);
    EXPECT_EQ(ControlText(Hwnd(), CDlgPartHistory::IDC_GLOBAL_GUID), card->globalGuid.ToString());
    EXPECT_EQ(Headers(), (Texts{L"Import STL", L"Fix normals"}));
    EXPECT_EQ(std::wstring(dialog.GetReport().GetItemText(1, 2).GetString()), L"bob");
    // This is the comment of row 0, so opening the window must also choose the first milestone
    // without a click.
    EXPECT_EQ(ControlText(Hwnd(), CDlgPartHistory::IDC_COMMENT), L"from the SCANNER");
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(Hwnd(), CDlgPartHistory::IDC_REMOVE_FILTER)));

    // Choosing the other part shows its (empty) history.
    tree.SelectItem(tree.GetNextSiblingItem(first));
    // Lid was given no milestones. Both the rows and the comment of Bracket must go, or the old
    // text would appear to belong to Lid.
    EXPECT_TRUE(Headers().empty());
    EXPECT_EQ(ControlText(Hwnd(), CDlgPartHistory::IDC_COMMENT), L"");
}

TEST_F(HistoryWindow, BareLineFeedsOfACommentShowAsLines)
{
    Open();
    CListCtrl& report = dialog.GetReport();
    // Row 1 is selected before row 0 is cleared, so the comment has to follow the row that is
    // still selected and not simply the last item that changed.
    report.SetItemState(1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    report.SetItemState(0, 0, LVIS_SELECTED);
    // The stored text has a bare line feed, while a Windows edit control breaks lines at a
    // carriage return and line feed pair.
    EXPECT_EQ(ControlText(Hwnd(), CDlgPartHistory::IDC_COMMENT), L"first line\r\nsecond line");
}

TEST_F(HistoryWindow, FilterDialogNarrowsTheReportByCaseFreeContainment)
{
    Open();
    CDlgHistoryFilter& filter = dialog.GetFilterDialog();
    struct Case {
        int page;
        const wchar_t* text;
        Texts headers;
    };
    // Each filter replaces the one before it: "scanner" must bring back Import STL, which "FIX"
    // had just hidden. The last case matches nothing, yet the filter still counts as active and
    // can be removed.
    const Case cases[] = {
        {0, L"FIX", {L"Fix normals"}},
        {1, L"scanner", {L"Import STL"}},
        {0, L"nothing like it", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Click(Hwnd(), CDlgPartHistory::IDC_FILTER);
        EXPECT_TRUE(IsWindowVisible(filter.m_hWnd));
        filter.SelectPage(c.page);
        filter.GetTab(c.page).SetText(c.text);
        Click(filter.m_hWnd, IDOK);
        EXPECT_FALSE(IsWindowVisible(filter.m_hWnd));
        EXPECT_EQ(Headers(), c.headers);
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(Hwnd(), CDlgPartHistory::IDC_REMOVE_FILTER)));
        EXPECT_EQ(filter.GetLastPage(), c.page);
    }
    // The dialog opens again on the page chosen last.
    Click(Hwnd(), CDlgPartHistory::IDC_FILTER);
    // The last accepted case used page 0, after page 1 in the case before it, so the page must
    // follow the latest OK.
    EXPECT_EQ(filter.GetPage(), 0);
    Click(filter.m_hWnd, IDCANCEL);

    Click(Hwnd(), CDlgPartHistory::IDC_REMOVE_FILTER);
    EXPECT_EQ(Headers(), (Texts{L"Import STL", L"Fix normals"}));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(Hwnd(), CDlgPartHistory::IDC_REMOVE_FILTER)));
    // Removing the filter also empties the page's text, so the old words are not offered again.
    EXPECT_EQ(filter.GetTab(0).GetText(), L"");
}

TEST_F(HistoryWindow, ANewCommentAppearsInTheOpenReport)
{
    Open();
    Click(Hwnd(), CDlgPartHistory::IDC_ADD_COMMENT);
    CDlgHistoryAddComments& comments = dialog.GetCommentDialog();
    ASSERT_TRUE(IsWindowVisible(comments.m_hWnd));
    SetDlgItemTextW(comments.m_hWnd, CDlgHistoryAddComments::IDC_HEADER, L"Checked");
    SetDlgItemTextW(comments.m_hWnd, CDlgHistoryAddComments::IDC_COMMENT, L"looks fine");
    Click(comments.m_hWnd, IDOK);
    EXPECT_FALSE(IsWindowVisible(comments.m_hWnd));
    EXPECT_EQ(ControlText(comments.m_hWnd, CDlgHistoryAddComments::IDC_HEADER), L"");
    // The count is asserted before headers[2] is read, because a missing row would make that index
    // run past the end.
    const Texts headers = Headers();
    ASSERT_EQ(headers.size(), 3u);
    EXPECT_NE(headers[2].find(L"Checked"), std::wstring::npos);
    // Index 2 is the third milestone, after the two from the fixture, and shows that the text
    // reached the card itself and not just the list.
    EXPECT_EQ(card->history->Get(2)->comment, L"looks fine");
}

TEST_F(HistoryWindow, FollowsTheModel)
{
    Open();
    CTreeCtrl& tree = dialog.GetDatabaseTree();
    // Activating the other data set moves the selection to it.
    db.ActivateDataSet(platform);
    // Activation changes the image and the selection but not the order: the main data set remains
    // the root item and the other one its next sibling.
    const HTREEITEM second = tree.GetNextSiblingItem(tree.GetRootItem());
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(tree.GetSelectedItem(), second);
    int image = -1, selectedImage = -1;
    tree.GetItemImage(second, image, selectedImage);
    EXPECT_EQ(image, 4);

    // A milestone recorded elsewhere shows after a coded notification that refreshes.
    db.ActivateDataSet(db.GetMainDataSet());
    ASSERT_EQ(Headers().size(), 2u);
    // Written straight to the history, past the dialog, so the report keeps its 2 rows until a
    // notification makes it read the card again. Code 4 leaves them at 2, code 3 brings the third.
    card->history->AddMilestone(L"Key", L"Rescale", L"", 3000, L"ann", L"ws1", L"Corvan", card->globalGuid);
    CorvanCore::Notifications::Old::Notification unchanged(nullptr, 4);
    dialog.OnNotify(&unchanged);
    EXPECT_EQ(Headers().size(), 2u) << "code 4 changes nothing";
    CorvanCore::Notifications::Old::Notification refresh(nullptr, 3);
    dialog.OnNotify(&refresh);
    EXPECT_EQ(Headers().size(), 3u);

    // Clearing the database empties the tree; closing only hides the window.
    CorvanCore::Notifications::ClearingDatabase clearing;
    // The handler is called directly and the database keeps its contents, so the tree must empty
    // because of the notification alone.
    dialog.OnNotify(&clearing);
    EXPECT_EQ(tree.GetCount(), 0u);
    // The window is shown first, so that finding it hidden after the cancel proves something.
    dialog.ShowWindow(SW_SHOW);
    Click(Hwnd(), IDCANCEL);
    EXPECT_TRUE(IsWindow(Hwnd()));
    EXPECT_FALSE(IsWindowVisible(Hwnd()));
}

// The database may go first (the application closing it while the window is still open):
// closing the window afterwards must not reach back into it.
TEST(HistoryWindowLifetime, ClosesAfterItsDatabaseHasGone)
{
    HMODULE english = LoadLibraryW(L"Corvan_English.dll");
    AfxSetResourceHandle(english);
    auto db = std::make_unique<CorvanCore::Database>();
    db->GetNotificationProxy()->SetEnabled(true);
    db->SetEnabled(true);
    {
        // The inner scope ends the dialog object before the resource handle is reset. The database
        // is held by a pointer so that it can be ended earlier still, between creating and
        // destroying the window.
        CDlgPartHistory dialog{db.get()};
        ASSERT_TRUE(dialog.Create(CDlgPartHistory::IDD));
        db.reset();
        dialog.DestroyWindow();
    }
    AfxSetResourceHandle(nullptr);
}

} // namespace
