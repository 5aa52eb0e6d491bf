// The load dialog of saved parameter sets, scripted headless over a store with sets under
// two type keys: the tree by key, loading only a set of the current key, rename and delete.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/mfc/AfxControls.h"
#include "platform/mfc/CWinApp.h"
#include "platform/tests/TempFolder.h"
#include "platform/win/controls/CommCtrl.h"
#include "platform/win/modules/Module.h"
#include "platform/win/window/Prompter.h"
#include "platform/win/window/Window.h"
#include "support/editing/parameters/DlgSupportParametersLoad.h"
#include "support/editing/parameters/DlgSupportParametersName.h"
#include "support/editing/parameters/SupportParameterSetStore.h"

namespace {

using Dlg = CDlgSupportParametersLoad;
using Lines = std::vector<std::wstring>;

// Each test starts with Fine and Coarse stored under Type1 and Other under Type2, then runs a
// dialog whose user is a scripted callback. The data members are initialised in declaration order
// before the constructor body runs, so the resource module is loaded and the store's folder exists
// when the body uses them.
class LoadDialog : public ::testing::Test {
protected:
    LoadDialog()
    {
        AfxSetResourceHandle(english);
        // Fine is saved before Coarse, yet the tests expect Coarse first, so they also check that
        // names are listed in sorted and not in saving order.
        EXPECT_TRUE(store.Library().Save(L"Type1", L"Fine", {}));
        EXPECT_TRUE(store.Library().Save(L"Type1", L"Coarse", {}));
        EXPECT_TRUE(store.Library().Save(L"Type2", L"Other", {}));
        // The log is reached through static calls and outlives a test, so it must start empty for
        // Messages() to count only this test's boxes.
        hvn::win::Prompter::ClearLog();
    }
    ~LoadDialog() override
    {
        // A step left unused by a failed test would otherwise answer a dialog of the next one.
        hvn::win::Prompter::ClearScript();
        hvn::win::Prompter::ClearLog();
        AfxSetResourceHandle(nullptr);
    }
    // Looks the control up in the permanent handle map, so it yields the CTreeCtrl object attached
    // to the window and no temporary wrapper. When there is none, the failure is recorded and an
    // unattached control is returned, because dereferencing null inside the callback would crash
    // the whole run.
    static CTreeCtrl& TreeOf(HWND d)
    {
        auto* tree = dynamic_cast<CTreeCtrl*>(CWnd::FromHandlePermanent(::GetDlgItem(d, Dlg::kTree)));
        EXPECT_NE(tree, nullptr);
        static CTreeCtrl none;
        return tree ? *tree : none;
    }
    // The tree's items, names indented by two blanks.
    static Lines Tree(HWND d)
    {
        CTreeCtrl& tree = TreeOf(d);
        Lines lines;
        for (HTREEITEM k = tree.GetRootItem(); k; k = tree.GetNextSiblingItem(k)) {
            lines.push_back(static_cast<const wchar_t*>(tree.GetItemText(k)));
            for (HTREEITEM n = tree.GetChildItem(k); n; n = tree.GetNextSiblingItem(n))
                lines.push_back(L"  " + std::wstring(static_cast<const wchar_t*>(tree.GetItemText(n))));
        }
        return lines;
    }
    // Selects the item of that text (a key or a name).
    static void Select(HWND d, const std::wstring& text)
    {
        // The walk does not stop at a match: with equal texts the last one ends up selected, and a
        // text that is missing leaves the selection as it was.
        CTreeCtrl& tree = TreeOf(d);
        for (HTREEITEM k = tree.GetRootItem(); k; k = tree.GetNextSiblingItem(k)) {
            if (std::wstring(static_cast<const wchar_t*>(tree.GetItemText(k))) == text)
                tree.SelectItem(k);
            for (HTREEITEM n = tree.GetChildItem(k); n; n = tree.GetNextSiblingItem(n))
                if (std::wstring(static_cast<const wchar_t*>(tree.GetItemText(n))) == text)
                    tree.SelectItem(n);
        }
    }
    static void Click(HWND d, int id, bool check = false)
    {
        // WM_COMMAND goes straight to the dialog and not through the button, so a check box would
        // not toggle by itself; its state is set first for the handler to read. SendMessageW
        // returns only after the handler has run, nested dialogs included.
        if (check)
            ::SendMessageW(::GetDlgItem(d, id), BM_SETCHECK, BST_CHECKED, 0);
        ::SendMessageW(d, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(::GetDlgItem(d, id)));
    }
    static std::wstring Text(UINT id)
    {
        CString text;
        text.LoadString(id);
        return static_cast<const wchar_t*>(text);
    }
    size_t Messages() const
    {
        size_t n = 0;
        for (const auto& p : hvn::win::Prompter::Log())
            n += p.kind == L"MessageBox";
        return n;
    }

    CWinApp app{L"SupportEditing"};
    HMODULE english = LoadLibraryW(L"Corvan_English.dll");
    testsupport::TempFolder folder{"corvan-parameterload-"};
    // No type choice is given, as the dialog tests pass the key to Run() themselves. Being
    // declared after the folder, the store is destroyed before it.
    SupportParameterSetStore store{nullptr, folder.WFile("sets.xml")};
};

} // namespace

TEST_F(LoadDialog, TheTreeShowsTheCurrentKeyOrEveryKey)
{
    Lines own, all;
    hvn::win::Prompter::ScriptSteps({{0,
                                      [&](HWND d) {
                                          own = Tree(d);
                                          Click(d, Dlg::kShowAll, true);
                                          all = Tree(d);
                                          Click(d, IDCANCEL);
                                      },
                                      {}}});
    Dlg dialog(store);
    // A preset name shows that cancelling leaves the caller's string alone.
    std::wstring name = L"none";
    EXPECT_EQ(dialog.Run(L"Type1", name), IDCANCEL);
    EXPECT_EQ(name, L"none");
    EXPECT_EQ(own, (Lines{L"Type1", L"  Coarse", L"  Fine"}));
    EXPECT_EQ(all, (Lines{L"Type1", L"  Coarse", L"  Fine", L"Type2", L"  Other"}));
}

TEST_F(LoadDialog, OnlyANameOfTheCurrentKeyLoads)
{
    size_t afterKey = 0, afterOther = 0;
    std::wstring otherText;
    // The first step drives the load dialog; the two IDOK steps answer the two refusal boxes that
    // open while its callback is still running.
    hvn::win::Prompter::ScriptSteps({{0,
                                      [&](HWND d) {
                                          Click(d, Dlg::kShowAll, true);
                                          Select(d, L"Type2");
                                          Click(d, Dlg::kLoad);
                                          afterKey = Messages();
                                          Select(d, L"Other");
                                          Click(d, Dlg::kLoad);
                                          afterOther = Messages();
                                          otherText = hvn::win::Prompter::Log().back().text;
                                          // Both refusals left the dialog open, so a third choice
                                          // can still be made; this one closes it with IDOK.
                                          Select(d, L"Fine");
                                          Click(d, Dlg::kLoad);
                                      },
                                      {}},
                                     {IDOK, nullptr, {}},
                                     {IDOK, nullptr, {}}});
    Dlg dialog(store);
    std::wstring name;
    EXPECT_EQ(dialog.Run(L"Type1", name), IDOK);
    EXPECT_EQ(name, L"Fine");
    EXPECT_EQ(afterKey, 1u) << "a key is no set";
    EXPECT_EQ(afterOther, 2u) << "a set of another key stays";
    // The message names the current key twice and not Type2, the key of the selected set.
    EXPECT_EQ(otherText, Text(41412) + L"Type1.\n" + Text(41413) + L"Type1" + Text(41414));
}

TEST_F(LoadDialog, RenameAndDeleteReachTheLibrary)
{
    Lines after;
    hvn::win::Prompter::ScriptSteps({{0,
                                      [&](HWND d) {
                                          Select(d, L"Fine");
                                          Click(d, Dlg::kRename);  // the name dialog: step 2
                                          // The rename click returns only after the name dialog
                                          // has closed, so the next choice sees the finished
                                          // rename. Items are found by text each time, so no
                                          // handle from before the rename is reused.
                                          Select(d, L"Coarse");
                                          Click(d, Dlg::kDelete);  // the question: step 3
                                          after = Tree(d);
                                          Click(d, IDCANCEL);
                                      },
                                      {}},
                                     {0,
                                      [](HWND n) {
                                          ::SetWindowTextW(::GetDlgItem(n, CDlgSupportParametersName::kNameEdit),
                                                           L"Alpha");
                                          ::SendMessageW(n, WM_COMMAND, WPARAM(IDOK), 0);
                                      },
                                      {}},
                                     {IDOK, nullptr, {}}});
    Dlg dialog(store);
    std::wstring name;
    // Both changes are kept although the dialog ends with Cancel: rename and delete act at once,
    // and Cancel only means that no set is loaded.
    EXPECT_EQ(dialog.Run(L"Type1", name), IDCANCEL);
    EXPECT_EQ(after, (Lines{L"Type1", L"  Alpha"}));
    EXPECT_EQ(store.Library().ListNames(L"Type1"), (Lines{L"Alpha"}));
}

namespace {

// Supplies the selected type to a store. The choice 0 counts as no type chosen, and 2 leads to the
// key Type2.
class ChosenType : public ISupportTypeChoice {
public:
    int GetSelectedType() override { return choice; }
    int choice = 0;
};

} // namespace

TEST_F(LoadDialog, TheStoreSavesAndLoadsUnderTheChosenType)
{
    ChosenType page;
    // A second store over the same file, created after the fixture saved its sets. Finding Other
    // in the list below shows that the sets are shared through the file and not just held in
    // memory.
    SupportParameterSetStore chosen(&page, folder.WFile("sets.xml"));
    SupportBuildParameters set;
    set.thickness.MiddleAreaThickness = 12345;
    // No type chosen: nothing asked, nothing saved or loaded.
    EXPECT_FALSE(chosen.SaveNamed(set));
    EXPECT_FALSE(chosen.LoadNamed(&set));
    EXPECT_TRUE(hvn::win::Prompter::Log().empty());
    page.choice = 2;
    // A null target is refused even with a type chosen. No step is scripted yet, so the call must
    // return without needing an answer.
    EXPECT_FALSE(chosen.LoadNamed(nullptr));
    // One step serves the name dialog of SaveNamed(), the other the load dialog of LoadNamed().
    // Saving must come first, as the second step selects Mine.
    hvn::win::Prompter::ScriptSteps({{0,
                                      [](HWND n) {
                                          ::SetWindowTextW(::GetDlgItem(n, CDlgSupportParametersName::kNameEdit),
                                                           L"Mine");
                                          ::SendMessageW(n, WM_COMMAND, WPARAM(IDOK), 0);
                                      },
                                      {}},
                                     {0,
                                      [](HWND d) {
                                          Select(d, L"Mine");
                                          Click(d, Dlg::kLoad);
                                      },
                                      {}}});
    ASSERT_TRUE(chosen.SaveNamed(set));
    EXPECT_EQ(chosen.Library().ListNames(L"Type2"), (Lines{L"Mine", L"Other"}));
    SupportBuildParameters loaded;
    ASSERT_TRUE(chosen.LoadNamed(&loaded));
    EXPECT_EQ(loaded, set);
}
