// The mouse-button dialog as the customise dialog's page, made from the language library's
// template: the commands' pictures and the page's frame, edits that enable Apply, applying
// into the manager and the reset to the default commands.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "MouseTestSupport.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/controls/CommCtrl.h"
#include "platform/win/controls/Controls.h"
#include "platform/win/modules/Module.h"
#include "ui/controlkit/dialogs/CDropContainer.h"
#include "ui/mouse/CDlgCustomizeMouse.h"

using namespace mousetest;

namespace {

// Hosts the page in a plain window with an Apply button and drives it with the messages that a
// user's clicks would cause. Results are read from the controls, the page's editor and the
// manager. Edits stay in the editor until Apply, while a reset reaches the manager at once. The
// language library must be the resource source before the page is created, and teardown undoes the
// steps in reverse.
class MousePageWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        english = LoadLibraryW(L"Corvan_English.dll");
        ASSERT_NE(english, nullptr);
        // The resource handle is shared by the whole module, so the old one is kept for TearDown
        // to put back.
        previous = AfxGetResourceHandle();
        AfxSetResourceHandle(english);
        manager = std::make_unique<MMouseManager>();
        for (int index = 10; index <= 14; ++index)
            manager->GetOrCreateMode(&view, index);
        ASSERT_TRUE(host.CreateEx(0, nullptr, L"Customise", WS_POPUP | WS_VISIBLE, CRect(0, 0, 640, 420), nullptr, 0));
        ::CreateWindowExW(0, WC_BUTTONW, L"Apply", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 500, 380, 60, 20, host.m_hWnd,
                          reinterpret_cast<HMENU>(UINT_PTR(CDlgCustomizeMousePage::kApplyButton)), nullptr, nullptr);
        // Created after the Apply button, which belongs to the host and not to the page, so that
        // the page can find it there and set its state.
        ASSERT_TRUE(page.CreatePageWindow(&host, nullptr));
        ASSERT_TRUE(page.Activate());
    }
    void TearDown() override
    {
        // The page is a child of the host, so it is closed through its own call before the host's
        // destruction would take its window along.
        page.DestroyPageWindow();
        host.DestroyWindow();
        AfxSetResourceHandle(previous);
        // TearDown also runs when an assertion in SetUp fails, so the library may not have been
        // loaded. It is freed only after the resource handle has stopped pointing at it.
        if (english)
            FreeLibrary(english);
    }
    HWND Item(int id) const { return ::GetDlgItem(page.m_hWnd, id); }
    HWND Commands() const { return Item(CDlgCustomizeMouse::kCommandList); }
    int Rows() const { return int(::SendMessageW(Commands(), LVM_GETITEMCOUNT, 0, 0)); }
    // The command list's rows: mode index by position, and each row's picture.
    std::vector<int> Images() const
    {
        std::vector<int> images;
        for (int row = 0; row < Rows(); ++row) {
            LVITEMW item{};
            // The list fills in only the fields named by the mask; without this flag iImage would
            // stay 0 for every row.
            item.mask = LVIF_IMAGE;
            item.iItem = row;
            ::SendMessageW(Commands(), LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
            images.push_back(item.iImage);
        }
        return images;
    }
    void Select(int row)
    {
        LVITEMW item{};
        item.stateMask = LVIS_SELECTED;
        item.state = LVIS_SELECTED;
        ::SendMessageW(Commands(), LVM_SETITEMSTATE, WPARAM(row), reinterpret_cast<LPARAM>(&item));
    }
    void Press(int id) { ::SendMessageW(page.m_hWnd, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(Item(id))); }
    int ChordLines() const { return int(::SendMessageW(Item(CDlgCustomizeMouse::kChordList), LB_GETCOUNT, 0, 0)); }
    // Counts the editor's copy, not the manager's bindings, so it also sees edits that are not
    // applied yet.
    size_t AllChords() const
    {
        size_t n = 0;
        for (const auto& [index, entry] : page.GetEditor().GetTable())
            n += entry.chords.size();
        return n;
    }

    HMODULE english = nullptr;
    HINSTANCE previous = nullptr;
    CPreferencesRP preferences; // the default mouse commands
    Log log;
    // The type is spelled with its namespace because the fixture's own Rows() hides the plain
    // name.
    mousetest::Rows rows{log};
    TestView view;
    std::unique_ptr<MMouseManager> manager;
    CWnd host;
    CDlgCustomizeMousePage page;
};

TEST_F(MousePageWindow, TheCommandsShowTheirPicturesInTheFramedPage)
{
    EXPECT_EQ(::GetParent(page.m_hWnd), host.m_hWnd);
    ASSERT_EQ(Rows(), 3);
    // Rotate (12), pan (13), wheel zoom (14): the default pictures 1, 0, 2.
    EXPECT_EQ(Images(), (std::vector<int>{1, 0, 2}));
    auto* images = reinterpret_cast<HIMAGELIST>(::SendMessageW(Commands(), LVM_GETIMAGELIST, LVSIL_SMALL, 0));
    ASSERT_NE(images, nullptr);
    // One picture per command, so the indices 1, 0 and 2 above all fall inside the list.
    EXPECT_EQ(ImageList_GetImageCount(images), 3);
    int cx = 0, cy = 0;
    ImageList_GetIconSize(images, &cx, &cy);
    EXPECT_EQ(cx, 24);
    EXPECT_EQ(cy, 24);
    ASSERT_EQ(page.GetContainers().size(), 1u);
    EXPECT_EQ(::GetDlgCtrlID(page.GetContainers()[0].m_container->m_hWnd), CDlgCustomizeMouse::kDropContainer);
    EXPECT_TRUE(page.CanResetToDefaults());
}

TEST_F(MousePageWindow, EditsEnableApplyAndApplyingReachesTheManager)
{
    HWND apply = ::GetDlgItem(host.m_hWnd, CDlgCustomizeMousePage::kApplyButton);
    // The host made the button enabled, so it is the page that has switched it off.
    EXPECT_FALSE(::IsWindowEnabled(apply)) << "a fresh page has nothing to apply";
    Select(0); // rotate
    ASSERT_EQ(ChordLines(), 1);
    ::SendMessageW(Item(CDlgCustomizeMouse::kChordList), LB_SETCURSEL, 0, 0);
    ::SendMessageW(page.m_hWnd, WM_COMMAND, MAKEWPARAM(CDlgCustomizeMouse::kChordList, LBN_SELCHANGE),
                   LPARAM(Item(CDlgCustomizeMouse::kChordList)));
    // Removes rotate's only chord. The command itself stays in the list, with no chord.
    Press(CDlgCustomizeMouse::kRemove);
    EXPECT_EQ(ChordLines(), 0);
    EXPECT_TRUE(::IsWindowEnabled(apply));
    // Not applied yet: the manager still rotates on a right drag.
    MouseBinding found;
    EXPECT_TRUE(manager->FindBinding(0, 3, &found));
    EXPECT_TRUE(page.Apply());
    EXPECT_FALSE(::IsWindowEnabled(apply));
    // The same lookup succeeded before Apply, so the change reached the manager through Apply and
    // not through the edit.
    EXPECT_FALSE(manager->FindBinding(0, 3, &found));
    manager->ActivateMode(11);
    EXPECT_FALSE(manager->BoundRButtonDown(MK_RBUTTON, {10, 10}));

    // Reset: the three default commands with their five chords, in the list and the manager.
    page.ResetToDefaults();
    EXPECT_EQ(Rows(), 3);
    EXPECT_EQ(AllChords(), 5u);
    // No Apply comes between the reset and this lookup, so the reset itself must have restored the
    // removed right-button chord in the manager.
    ASSERT_TRUE(manager->FindBinding(0, 3, &found));
    EXPECT_EQ(found.modeIndex, 12);
}

} // namespace
