// Tabbed dialogs: the in-memory template, pages fitted and centred in the tab control,
// switching with the leaving page's consent, and OK and Apply asking every page.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "GuiTestSupport.h"
#include "guicontrols/input/CDialogTabbed.h"
#include "platform/win/controls/CommCtrl.h"
#include "platform/win/dialogs/Dialog.h"
#include "platform/win/gdi/RasterDC.h"
#include "platform/win/system/GlobalMemory.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Prompter.h"

namespace {

// Builds the smallest usable template: the 18-byte header takes 9 words, and 3 zero words stand
// for menu, class and title, 12 in all. Without WS_VISIBLE the page stays hidden until the tab
// control shows it.
std::vector<WORD> PageTemplate()
{
    DLGTEMPLATE head{};
    head.style = WS_CHILD;
    // Placeholder size in dialog units. Page::Make sets the client size in pixels once the window
    // exists.
    head.cx = 40;
    head.cy = 30;
    std::vector<WORD> words(sizeof head / 2 + 3, 0); // no menu, default class, no title
    std::memcpy(words.data(), &head, sizeof head);
    return words;
}

// A page of a given client size that records its hooks and answers as told.
class Page : public CTabPageBase {
public:
    // Only stores the values. The window comes with Make, so a page can be added to a dialog that
    // has no window yet.
    Page(const wchar_t* title, int width, int height) : CTabPageBase(static_cast<CWnd*>(nullptr)), m_title(title), m_width(width), m_height(height) {}
    // Creates the window hidden under the parent, then titles and sizes it. This has to come
    // before the tab control's Init, which fits its display area to the page sizes.
    bool Make(CWnd* parent)
    {
        if (!CreateIndirect(reinterpret_cast<const DLGTEMPLATE*>(m_template.data()), parent))
            return false;
        SetWindowText(m_title);
        hvn::win::SetClientSize(m_hWnd, m_width, m_height);
        return true;
    }
    void ActivatePage() override { ++activated; }
    bool DeactivatePage() override { return mayLeave; }
    // Counts the requests and keeps the last flag, so a test can tell that a page was asked even
    // when an earlier one had refused.
    bool UpdatePageData(bool save) override
    {
        ++asked;
        lastSave = save;
        return dataValid;
    }
    // Looks at the page's own visible bit rather than IsWindowVisible, which would also depend on
    // its parents. The handle is tested first because GetStyle needs a window.
    bool Shown() const { return m_hWnd && (GetStyle() & WS_VISIBLE); }

    int activated = 0, asked = 0;
    bool mayLeave = true, dataValid = true, lastSave = false;

private:
    std::vector<WORD> m_template = PageTemplate();
    const wchar_t* m_title;
    int m_width, m_height;
};

// The pages are made on the dialog before its tab control is initialised.
class PagedDialog : public CDialogTabbed {
public:
    // The dialog keeps plain pointers, so the tests declare their pages before the dialog and let
    // them outlive it.
    PagedDialog(std::vector<Page*> pages, int mode) : CDialogTabbed(L"Settings", nullptr, mode), m_pages(pages)
    {
        for (Page* p : pages)
            AddPage(p);
    }
    BOOL OnInitDialog() override
    {
        // Order matters: the basic dialog setup runs first, the pages are then made as children of
        // the existing window, and last the tabbed setup measures and places them. With the last
        // two swapped, it would meet pages without a window.
        CDialog::OnInitDialog();
        for (Page* p : m_pages)
            p->Make(this);
        return CDialogTabbed::OnInitDialog();
    }

private:
    std::vector<Page*> m_pages;
};

class TabbedTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // The default font is shared by all tabbed dialogs and the template test changes it, so it
        // is put back after each test.
        CDialogTabbed::SetDefaultFont(L"MS Shell Dlg(8)", 8);
        guitest::PumpMessages();
    }
    guitest::CleanPrompter m_prompter;
    // 139 as a language library defines it (the language's name): never the OK button's.
    guitest::Texts m_texts{{{139, L"English"}, {9001, L"OK"}, {140, L"Cancel"}, {397, L"Apply"}}};
};

CRect ChildRect(HWND parent, HWND child)
{
    CRect r;
    GetWindowRect(child, &r);
    // GetWindowRect answers in screen coordinates. A RECT is laid out as two POINTs, so mapping 2
    // points converts both corners to the parent's client area.
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

} // namespace

// Reads the template by byte offset: style at 0, item count at 8, width at 14, height at 16, then
// three empty words for menu, class and title at 18, 20 and 22, the point size at 24 and the face
// name from 26.
TEST_F(TabbedTest, TemplateIsBuiltFieldByField)
{
    const std::vector<BYTE> bytes = CDialogTabbed::BuildTemplate();
    // 26 bytes come before the name and 2 end it, which makes 28. The name's 15 characters take 2
    // bytes each, so the total is 58.
    ASSERT_EQ(bytes.size(), 28u + 2u * 15u);
    // Puts the low byte first, so a field can be read at any offset without casting the byte
    // buffer.
    auto word = [&](size_t at) { return unsigned(bytes[at] | (bytes[at + 1] << 8)); };
    const unsigned style = word(0) | (word(2) << 16);
    EXPECT_EQ(style, unsigned(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT | DS_MODALFRAME));
    EXPECT_EQ(word(8), 0u) << "no items";
    EXPECT_EQ(word(14), 280u);
    EXPECT_EQ(word(16), 160u);
    EXPECT_EQ(word(24), 8u) << "point size";
    std::wstring face;
    for (size_t at = 26; word(at) != 0; at += 2)
        face += wchar_t(word(at));
    EXPECT_EQ(face, L"MS Shell Dlg(8)");

    CDialogTabbed::SetDefaultFont(L"Arial", 11);
    const std::vector<BYTE> other = CDialogTabbed::BuildTemplate();
    // A shorter face name shortens the template: "Arial" has 5 characters, so 28 + 10 = 38 bytes.
    EXPECT_EQ(other.size(), 28u + 2u * 5u);
    EXPECT_EQ(unsigned(other[24]), 11u);
}

TEST_F(TabbedTest, NoMemoryForTheTemplateCancels)
{
    // The template goes through global memory, which can fail at the allocation or at the lock.
    // Both must end as a cancelled dialog, with no window shown.
    for (const bool lockFails : {false, true}) {
        SCOPED_TRACE(lockFails);
        CDialogTabbed dialog(L"T");
        if (lockFails)
            hvn::win::FailNextGlobalLocks(1);
        else
            hvn::win::FailNextGlobalAllocs(1);
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
        EXPECT_TRUE(hvn::win::Prompter::Log().empty()) << "nothing shown";
    }
}

TEST_F(TabbedTest, PagesAreCentredInTheLargestDisplayArea)
{
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, L"", WS_OVERLAPPED | WS_VISIBLE, CRect(0, 0, 600, 500), nullptr, 0));
    CTabCtrlEx tab;
    // 100 by 100 is smaller than both pages, so Init has to enlarge the control before the sizes
    // below can hold.
    ASSERT_TRUE(tab.Create(WS_CHILD | WS_VISIBLE, CRect(10, 10, 110, 110), &parent, 1000));
    Page a(L"A", 200, 100), b(L"B", 150, 180);
    ASSERT_TRUE(a.Make(&parent));
    ASSERT_TRUE(b.Make(&parent));
    EXPECT_FALSE(tab.Init()) << "no pages";
    tab.AddPage(&a);
    tab.AddPage(&b);
    EXPECT_EQ(tab.GetNumPages(), 2);
    EXPECT_EQ(tab.GetPageAt(2), nullptr);
    ASSERT_TRUE(tab.Init());
    EXPECT_EQ(tab.GetItemCount(), 2);

    CRect area = ChildRect(parent.m_hWnd, tab.m_hWnd);
    tab.AdjustRect(FALSE, &area);
    // The width comes from page a and the height from page b: the area is the largest of each, not
    // the size of one page.
    EXPECT_EQ(area.Size(), CSize(200, 180));
    // Page a is 80 pixels lower than the area, so it starts 40 down and ends at 140. Page b is 50
    // narrower, so it starts 25 in and ends at 175.
    EXPECT_EQ(CRect(ChildRect(parent.m_hWnd, a.m_hWnd)), CRect(area.left, area.top + 40, area.left + 200, area.top + 140));
    EXPECT_EQ(CRect(ChildRect(parent.m_hWnd, b.m_hWnd)), CRect(area.left + 25, area.top, area.left + 175, area.top + 180));
    EXPECT_TRUE(a.Shown());
    EXPECT_FALSE(b.Shown());
    EXPECT_EQ(a.activated, 1);
    EXPECT_EQ(tab.GetCurrentPage(), &a);

    // A refused leave keeps the tab and the page.
    CRect second;
    tab.GetItemRect(1, &second);
    a.mayLeave = false;
    // Two pixels inside the second tab, in the tab control's own coordinates. The press asks page
    // a for leave before the selection changes.
    tab.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(second.left + 2, second.top + 2));
    EXPECT_EQ(tab.GetCurSel(), 0);
    EXPECT_TRUE(a.Shown());
    a.mayLeave = true;
    tab.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(second.left + 2, second.top + 2));
    EXPECT_EQ(tab.GetCurSel(), 1);
    EXPECT_FALSE(a.Shown());
    EXPECT_TRUE(b.Shown());
    EXPECT_EQ(b.activated, 1);

    // Selecting by page moves the tab only.
    EXPECT_TRUE(tab.SetActivePage(&a));
    EXPECT_EQ(tab.GetCurSel(), 0);
    EXPECT_TRUE(b.Shown());
    EXPECT_FALSE(tab.SetActivePage(nullptr));
    a.DestroyWindow();
    b.DestroyWindow();
    tab.DestroyWindow();
    parent.DestroyWindow();
}

// Pages a and b refuse and c accepts. Stopping at the first refusal would show a, and would leave
// c unasked, so the test tells the two behaviours apart.
TEST_F(TabbedTest, OkAndApplyAskEveryPageAndShowTheLastFailing)
{
    Page a(L"A", 200, 100), b(L"B", 150, 180), c(L"C", 100, 100);
    a.dataValid = b.dataValid = false;
    PagedDialog dialog({&a, &b, &c}, 1);
    std::vector<std::wstring> buttons;
    bool bShownAfterApply = false, bShownAfterOk = false;
    int rightOfTab = 0, okRight = 0;
    // The first step inspects the open dialog and presses its buttons by message. The second ends
    // the dialog with Cancel, which works only if OK has left it open.
    hvn::win::Prompter::ScriptSteps(
        {{0,
          [&](HWND d) {
              for (int id : {1001, IDCANCEL, IDOK}) {
                  wchar_t text[32] = {};
                  GetWindowTextW(GetDlgItem(d, id), text, 32);
                  buttons.push_back(text);
              }
              const CRect apply = ChildRect(d, GetDlgItem(d, 1001)), cancel = ChildRect(d, GetDlgItem(d, IDCANCEL)),
                          ok = ChildRect(d, GetDlgItem(d, IDOK));
              EXPECT_LT(ok.right, cancel.left);
              EXPECT_LT(cancel.right, apply.left);
              EXPECT_EQ(ok.Width(), cancel.Width());
              rightOfTab = ChildRect(d, GetDlgItem(d, 1000)).right;
              // Apply is the last button of the row, so its right edge is the one compared with
              // the tab control.
              okRight = apply.right;
              SendMessageW(d, WM_COMMAND, MAKEWPARAM(1001, BN_CLICKED), 0);
              // The dialog opens on page a. Seeing b here means that the refusal itself switched
              // the page.
              bShownAfterApply = b.Shown() && !a.Shown();
              SendMessageW(d, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
              bShownAfterOk = b.Shown() && IsWindow(d);
          },
          {}},
         {IDCANCEL, nullptr, {}}});
    EXPECT_EQ(dialog.DoModal(), IDCANCEL) << "OK refused: the dialog stayed open";
    EXPECT_EQ(buttons, (std::vector<std::wstring>{L"Apply", L"Cancel", L"OK"}));
    EXPECT_EQ(okRight, rightOfTab) << "the row ends at the tab control's right edge";
    EXPECT_TRUE(bShownAfterApply);
    EXPECT_TRUE(bShownAfterOk);
    // Once for Apply and once for OK. The closing Cancel asks nobody.
    EXPECT_EQ(c.asked, 2) << "every page asked, also after failures";
    EXPECT_TRUE(c.lastSave);

    // Every page valid: OK closes.
    Page d1(L"D", 120, 80);
    PagedDialog plain({&d1}, 0);
    bool noApply = false;
    hvn::win::Prompter::ScriptSteps({{0, [&](HWND d) { noApply = GetDlgItem(d, 1001) == nullptr; }, {}},
                                     {IDOK, nullptr, {}}});
    EXPECT_EQ(plain.DoModal(), IDOK);
    EXPECT_TRUE(noApply) << "two buttons without mode 1";
    EXPECT_EQ(d1.asked, 1);
}

TEST_F(TabbedTest, NarrowDialogsShareTheirWidthBetweenTheButtons)
{
    Page small(L"S", 30, 30);
    PagedDialog dialog({&small}, 0);
    int width = 0, dialogWidth = 0, unitWidth = 0, gap = 0;
    hvn::win::Prompter::ScriptSteps({{0,
                                      [&](HWND d) {
                                          // The standard button is 50 by 14 dialog units.
                                          // MapDialogRect turns that into pixels for this dialog's
                                          // font, and half the height serves as the gap.
                                          CRect unit(0, 0, 50, 14);
                                          MapDialogRect(d, &unit);
                                          unitWidth = unit.Width();
                                          gap = unit.Height() / 2;
                                          CRect w;
                                          GetWindowRect(d, &w);
                                          dialogWidth = w.Width();
                                          width = ChildRect(d, GetDlgItem(d, IDOK)).Width();
                                      },
                                      {}},
                                     {IDCANCEL, nullptr, {}}});
    dialog.DoModal();
    // Guards the premise: the dialog must be too narrow for three standard buttons with their
    // gaps, or the shared width would not apply.
    ASSERT_LT(dialogWidth, 3 * (unitWidth + gap));
    // The share is for three buttons although this dialog has two. The fraction is cut off: a
    // dialog 200 pixels wide would give 60.
    EXPECT_EQ(width, int(dialogWidth / 3.33));
}
