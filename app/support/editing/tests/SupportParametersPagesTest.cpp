// The support parameter pages and their manager over a box part whose support has a current
// surface: pages by sheet name, the pop-up menu offer, the remembered visibility, the
// buttons' actions on the current surface (apply as one undo step that reaches the surface,
// save needing one selected surface, load not applied to structure surfaces), the grouped
// page's sub-pages and the Type page's name and buttons.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Edit2DTestSupport.h"
#include "../../../ui/toolpages/tests/ToolPagesTestSupport.h"
#include "platform/mfc/CWinApp.h"
#include "platform/tests/TempFolder.h"
#include "platform/win/controls/Controls.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Prompter.h"
#include "platform/win/window/Window.h"
#include "support/SupportPlane.h"
#include "support/editing/edit2d/ItemView.h"
#include "support/editing/parameters/SupportParameterSubPages.h"
#include "support/editing/parameters/SupportParametersManager.h"
#include "support/editing/parameters/SupportParametersPage.h"
#include "support/editing/parameters/SupportParametersTypePage.h"
#include "ui/preferences/elements/PreferenceLookup.h"
#include "ui/preferences/tests/PreferenceTestRoot.h"

namespace {

using Manager = CorvanSupportParametersManager;
using Grouped = CToolPageSupportParameters;
using TypePage = CToolPageSupportParametersType;

std::wstring Text(UINT id)
{
    CString text;
    text.LoadString(id);
    return static_cast<const wchar_t*>(text);
}

// A sub-page over a small child template: it stores its mark into the parameters and
// remembers what it loaded.
class MarkSubPage : public CSupportParameterSubPage {
public:
    MarkSubPage(int32_t id, uint32_t title, int32_t mark) : m_id(id), m_title(title), m_mark(mark) {}
    bool CreateSubPage(CWnd* page) override { return Create(1639, page) != FALSE; }
    uint32_t GetTitleId() const override { return m_title; }
    int32_t GetSubPageId() const override { return m_id; }
    void StoreTo(SupportBuildParameters& set) override { set.localMinima.LocalMinima = uint16_t(m_mark); }
    void LoadFrom(const SupportBuildParameters& set) override { loaded = set.localMinima.LocalMinima; }
    // IsWindowVisible() is also false while a parent is hidden, so the page has to be shown in the
    // host before this can be true.
    bool Shown() const { return m_hWnd && ::IsWindowVisible(m_hWnd); }

    // Holds -1 until the first load, so a test can tell that nothing has been loaded.
    int32_t loaded = -1;

private:
    int32_t m_id;
    uint32_t m_title;
    int32_t m_mark;
};

// Records the pages it is asked to show or hide.
class RecordingManager : public Manager {
public:
    using Manager::Manager;
    // Replaces the real showing, so restoring can be tested for pages that were never made.
    void ShowPage(int32_t number, bool show, bool) override { shown.emplace_back(number, show); }
    std::vector<std::pair<int32_t, bool>> shown;
};

// The scene supplies the support and its current surface; this fixture adds a manager, a host
// window and the list of pages to delete. No page is made here, so a test can first change the
// surface or the manager where a page reads them on creation.
class SupportParameterPages : public edit2dtest::SurfaceScene {
protected:
    SupportParameterPages()
    {
        AfxSetResourceHandle(m_test.english);
        manager.SetCurrentSupport(support);
        hvn::win::Prompter::ClearLog();
    }
    ~SupportParameterPages() override
    {
        // The pages' windows go through the manager; their objects are the tool-sheet
        // manager's, here the test's.
        manager.DestroyAllPages();
        for (CDockToolPage* page : pages)
            delete page;
        hvn::win::Prompter::ClearScript();
        hvn::win::Prompter::ClearLog();
        AfxSetResourceHandle(nullptr);
    }
    CDockToolPage* Make(int32_t number)
    {
        // Call this once per page number: the manager hands out the same object for the same name,
        // and a second call would enter it twice in the list that the destructor deletes.
        CDockToolPage* page = manager.GetOrCreatePage(Manager::SheetName(number));
        pages.push_back(page);
        return page;
    }
    Grouped* Shown(int32_t number)
    {
        // Only for numbers of grouped pages: for the Type page the cast gives null, and the result
        // is dereferenced at once.
        auto* page = dynamic_cast<Grouped*>(Make(number));
        host.Show(*page);
        return page;
    }
    size_t Messages(UINT id) const
    {
        size_t n = 0;
        for (const auto& p : hvn::win::Prompter::Log())
            n += p.kind == L"MessageBox" && p.text == Text(id);
        return n;
    }

    preferencestest::TestRoot m_test{"corvan-parameterpages-"};
    testsupport::TempFolder folder{"corvan-parameterpages-sets-"};
    RecordingManager manager{folder.WFile("sets.xml")};
    toolpagestest::PageHost host{L"Support"};
    std::vector<CDockToolPage*> pages;
};

} // namespace

TEST_F(SupportParameterPages, OnePagePerNameAndAnUnknownNameIsGroupedPageZero)
{
    EXPECT_EQ(GetSupportParametersManager(), &manager);
    CDockToolPage* block = Make(SupportPageBlock);
    // Asked of the manager directly, because Make() would list the same page a second time.
    EXPECT_EQ(manager.GetOrCreatePage(Manager::SheetName(SupportPageBlock)), block);
    EXPECT_NE(dynamic_cast<TypePage*>(Make(SupportPageType)), nullptr);
    EXPECT_EQ(manager.GetTypePage(), manager.FindPage(SupportPageType));

    EXPECT_EQ(manager.FindPage(0), nullptr);
    // Make() builds names from numbers and cannot ask for this one, so the page is fetched and
    // listed for deletion by hand. It lands under number 0, which was empty just before.
    pages.push_back(manager.GetOrCreatePage(L"Support.View.Toolsheet.SupportParameters.Unknown"));
    auto* unknown = dynamic_cast<Grouped*>(pages.back());
    ASSERT_NE(unknown, nullptr);
    EXPECT_EQ(unknown->GetPageId(), 0);
    EXPECT_EQ(manager.FindPage(0), unknown);
    EXPECT_FALSE(unknown->IsEnableForPopupMenu());
}

TEST_F(SupportParameterPages, ThePopUpOfferIsDecidedWhenThePageIsMade)
{
    EXPECT_TRUE(Make(SupportPageBlock)->IsEnableForPopupMenu());
    EXPECT_FALSE(Make(SupportPageCommon)->IsEnableForPopupMenu());
    // Made over a plane surface, the post-processing page stays off the menu.
    CDockToolPage* post = Make(SupportPagePostProcessing);
    // The type changes only after the page was made, so the answer must still be the one decided
    // on creation.
    surface->supportType = 14;
    EXPECT_FALSE(post->IsEnableForPopupMenu());
    EXPECT_TRUE(Make(SupportPageVolume)->IsEnableForPopupMenu());
}

TEST_F(SupportParameterPages, RestoringVisitsTheRememberedPagesInOrder)
{
    // Page 1 is remembered as visible but is missing from the expected list, as are 10 and 11:
    // restoring visits 2 to 9 and 12 to 14. Pages that were not remembered are hidden explicitly,
    // not skipped.
    manager.SetPageVisible(3, true);
    manager.SetPageVisible(13, true);
    manager.SetPageVisible(1, true);
    manager.RestorePageVisibility();
    const std::vector<std::pair<int32_t, bool>> expected = {{2, false}, {3, true},   {4, false},  {5, false},
                                                            {6, false}, {7, false},  {8, false},  {9, false},
                                                            {12, false}, {13, true}, {14, false}};
    EXPECT_EQ(manager.shown, expected);
}

TEST_F(SupportParameterPages, ApplyStoresThePagesIntoTheSurfaceInOneStepAfterAskingOverMarkedWalls)
{
    Grouped* page = Shown(SupportPageBlock);
    // The sub-page writes 5 into LocalMinima whenever the pages are stored, so a 5 in the surface
    // shows that the value came from the page.
    ASSERT_TRUE(page->AddSubPage(std::make_unique<MarkSubPage>(7, 36348, 5)));
    SupportPlane* wall = supporttest::AddPlane(*surface, 1, 0, 0, 100000, 0);
    // The wall carries the flag 0x100 before the first apply, which then asks its question.
    wall->flags |= 0x100;

    hvn::win::Prompter::Script({IDNO});
    EXPECT_FALSE(manager.ApplyParameters());
    EXPECT_EQ(Messages(Manager::kApplyOverEditsQuestion), 1u);
    EXPECT_EQ(Steps(), 0u);
    EXPECT_NE(surface->parameters.localMinima.LocalMinima, 5);

    hvn::win::Prompter::Script({IDYES});
    EXPECT_TRUE(manager.ApplyParameters());
    ASSERT_EQ(Steps(), 1u);
    EXPECT_EQ(LastKind(), Manager::kParametersKind);
    // The result is read through the manager and not through the fixture's pointer, so the check
    // holds even if the step puts another object in the surface's place.
    MSupportSurface* now = manager.GetCurrentSurface();
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(now->parameters.localMinima.LocalMinima, 5);

    // The store button applies without asking.
    hvn::win::Prompter::ClearLog();
    // The page's values have not changed since the last apply, yet the button still adds a second
    // step.
    page->SendMessage(WM_COMMAND, MAKEWPARAM(Grouped::kStore, BN_CLICKED), 0);
    EXPECT_EQ(Steps(), 2u);
    EXPECT_EQ(Messages(Manager::kApplyOverEditsQuestion), 0u);
}

TEST_F(SupportParameterPages, ActionsWithoutACurrentSurfaceDoNothing)
{
    // Without a current surface the type reads -1 and the three actions return false with no
    // message or dialog, so no script is needed.
    support->currentSurface = nullptr;
    EXPECT_EQ(manager.CurrentSurfaceType(), -1);
    EXPECT_FALSE(manager.ApplyParameters());
    EXPECT_FALSE(manager.SaveParameterSet());
    EXPECT_FALSE(manager.LoadParameterSet());
    EXPECT_TRUE(hvn::win::Prompter::Log().empty());
    EXPECT_EQ(Steps(), 0u);
}

TEST_F(SupportParameterPages, SavingNeedsExactlyOneSelectedSurface)
{
    auto* type = dynamic_cast<TypePage*>(Make(SupportPageType));
    type->SetSelectedType(1);
    MSupportSurface* other = support->NewSurface(1);
    surface->selected = other->selected = true;
    EXPECT_FALSE(manager.SaveParameterSet());
    EXPECT_EQ(Messages(Manager::kSaveNeedsOneSurface), 1u);
    EXPECT_EQ(hvn::win::Prompter::Log().size(), 1u) << "no name dialog";

    other->selected = false;
    hvn::win::Prompter::ScriptSteps({{0,
                                      [&](HWND d) {
                                          ::SetDlgItemTextW(d, 6433, L"Fine");
                                          ::SendMessageW(d, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
                                      },
                                      {}}});
    surface->parameters.localMinima.LocalMinima = 4;
    EXPECT_TRUE(manager.SaveParameterSet());
    EXPECT_EQ(manager.Store().Library().ListNames(L"Type1"), std::vector<std::wstring>{L"Fine"});
}

TEST_F(SupportParameterPages, LoadingFillsThePagesAndAppliesExceptToStructureSurfaces)
{
    Grouped* page = Shown(SupportPageBlock);
    // The sub-page stores 9 while the saved set holds 3, so loading into the page and storing from
    // it can be told apart.
    auto owned = std::make_unique<MarkSubPage>(7, 36348, 9);
    // The page takes ownership through the move; this plain pointer stays valid as long as the
    // page keeps the sub-page.
    MarkSubPage* sub = owned.get();
    ASSERT_TRUE(page->AddSubPage(std::move(owned)));
    // The selected type 1 gives the key Type1, so the Type page must exist and hold it before the
    // first load.
    dynamic_cast<TypePage*>(Make(SupportPageType))->SetSelectedType(1);
    SupportBuildParameters saved;
    saved.localMinima.LocalMinima = 3;
    ASSERT_TRUE(manager.Store().Library().Save(L"Type1", L"Fine", saved));

    // The load dialog shows the current type's sets: its first set is loaded.
    const auto loadFirst = [] {
        // The tree is driven by plain messages: the first root item is the key and its first child
        // the set. Each load uses up the step, so the loop below scripts it anew.
        hvn::win::Prompter::ScriptSteps({{0,
                                          [](HWND d) {
                                              HWND tree = ::GetDlgItem(d, 5309);
                                              auto root = HTREEITEM(::SendMessageW(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0));
                                              auto first = HTREEITEM(
                                                  ::SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CHILD, LPARAM(root)));
                                              ::SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, LPARAM(first));
                                              ::SendMessageW(d, WM_COMMAND, MAKEWPARAM(6435, BN_CLICKED), 0);
                                          },
                                          {}}});
    };
    // Types 14 and 13 load the set into the pages but return false and add no step; type 1 is also
    // applied, as one step.
    struct Case {
        int32_t type;
        size_t steps;
    } cases[] = {{14, 0}, {13, 0}, {1, 1}};
    for (const Case& c : cases) {
        manager.GetCurrentSurface()->supportType = c.type;
        // Reset in each round, or the 3 of an earlier round would pass for a new load.
        sub->loaded = -1;
        loadFirst();
        const size_t before = Steps();
        EXPECT_EQ(manager.LoadParameterSet(), c.steps == 1) << c.type;
        EXPECT_EQ(sub->loaded, 3) << c.type;
        EXPECT_EQ(Steps() - before, c.steps) << c.type;
    }
    EXPECT_EQ(LastKind(), Manager::kParametersKind);
    // Applying runs the pages' StoreTo() over the loaded set: the sub-page was given 3 but writes
    // its own 9, and 9 is what reaches the surface.
    EXPECT_EQ(manager.GetCurrentSurface()->parameters.localMinima.LocalMinima, 9) << "the pages' values over the loaded set";
}

TEST_F(SupportParameterPages, SubPagesShowByIdentifierAndTheWheelWraps)
{
    Grouped* page = Shown(SupportPageLine);
    EXPECT_FALSE(page->SelectFirstSubPage());
    EXPECT_EQ(page->GetSelectedSubPageId(), 0);
    CString title;
    CWnd* titleControl = SupportParameterPageStatic(*page, Grouped::kTitle);
    ASSERT_NE(titleControl, nullptr);
    titleControl->GetWindowText(title);
    EXPECT_TRUE(title.IsEmpty());
    // The wheels that reach the window around the page.
    static int handedOn;
    // The counter is static because a window procedure cannot capture. It keeps its value when the
    // test is repeated in one process, hence the reset.
    handedOn = 0;
    static WNDPROC around = nullptr;
    HWND outer = ::GetParent(page->m_hWnd);
    ASSERT_NE(outer, nullptr);
    // The surrounding window gets a procedure that counts wheels and passes every message on to
    // the old one. The unary plus turns the lambda into a plain function pointer. The last
    // statement of the test puts the old procedure back.
    around = reinterpret_cast<WNDPROC>(::SetWindowLongPtrW(
        outer, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(+[](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
            if (m == WM_MOUSEWHEEL)
                ++handedOn;
            return ::CallWindowProcW(around, w, m, wp, lp);
        })));
    HWND list = ::GetDlgItem(page->m_hWnd, int(Grouped::kList));
    ASSERT_NE(list, nullptr);
    // With nothing to step the wheel is not the page's: it goes on to what is around it.
    ::SendMessageW(list, WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(-120)), 0);
    EXPECT_EQ(handedOn, 1) << "an empty list keeps the wheel";

    std::vector<MarkSubPage*> subs;
    // Rows 1 and 2 share the identifier 2 but have titles of their own, which separates showing by
    // identifier from selecting by row.
    for (const auto& [id, text] : std::vector<std::pair<int32_t, uint32_t>>{{1, 36348}, {2, 36336}, {2, 36337}}) {
        auto sub = std::make_unique<MarkSubPage>(id, text, 0);
        subs.push_back(sub.get());
        ASSERT_TRUE(page->AddSubPage(std::move(sub)));
    }
    EXPECT_TRUE(page->ShowSubPageById(2));
    EXPECT_FALSE(subs[0]->Shown());
    EXPECT_TRUE(subs[1]->Shown() && subs[2]->Shown()) << "equal identifiers show together";
    EXPECT_FALSE(page->ShowSubPageById(5));

    EXPECT_TRUE(page->SelectFirstSubPage());
    titleControl->GetWindowText(title);
    EXPECT_EQ(std::wstring(title.GetString()), Text(36348));
    // Three rows, starting at row 0: 120 goes up one and wraps to 2, -120 goes down one and wraps
    // to 0, -240 goes down two to 2. -119 is short of a notch and changes nothing, 360 goes up
    // three and comes round to 2, and the last -120 wraps to 0 again.
    struct Turn {
        int delta, row;
    } turns[] = {{120, 2}, {-120, 0}, {-240, 2}, {-119, 2}, {360, 2}, {-120, 0}};
    for (const Turn& t : turns) {
        page->OnWheel(t.delta);
        EXPECT_EQ(page->SelectedRow(), t.row) << t.delta;
    }
    EXPECT_TRUE(subs[0]->Shown());
    // With two sub-pages of identifier 2 the manager returns the one added first.
    EXPECT_EQ(manager.FindSubPage(2), subs[1]);

    // A wheel over the list steps it and goes no further: the window around the page (a
    // scrolling box column) must not scroll as well.
    ::SendMessageW(list, WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(-120)), 0);
    EXPECT_EQ(page->SelectedRow(), 1) << "the list stepped";
    ::SendMessageW(list, WM_MOUSEWHEEL, MAKEWPARAM(0, 60), 0);
    EXPECT_EQ(page->SelectedRow(), 1) << "half a notch steps nothing";
    // Still the 1 counted over the empty list: once there are rows, even the half notch that moves
    // nothing is kept by the page.
    EXPECT_EQ(handedOn, 1) << "the wheel went on past the page";
    ::SetWindowLongPtrW(outer, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(around));
}

TEST_F(SupportParameterPages, TheTypePageNamesTheSurfaceAndGreysItsButtons)
{
    auto* page = dynamic_cast<TypePage*>(Make(SupportPageType));
    host.Show(*page);
    ASSERT_NE(page->GetView(), nullptr);
    const auto name = [&] {
        // The update refreshes both the name and the buttons, so the checks call name() first and
        // look at the buttons after it.
        page->OnUpdateCmdUI();
        CString text;
        if (CWnd* control = SupportParameterPageStatic(*page, TypePage::kTypeName))
            control->GetWindowText(text);
        return std::wstring(text.GetString());
    };
    const auto anyTypeButtonOn = [&] {
        for (UINT id : TypePage::kTypeButtons)
            if (::IsWindowEnabled(::GetDlgItem(page->m_hWnd, int(id))))
                return true;
        return false;
    };
    EXPECT_EQ(name(), Text(36348));
    EXPECT_TRUE(anyTypeButtonOn());

    support->currentSurface = nullptr;
    EXPECT_EQ(name(), Text(TypePage::kNoSurfaceText));
    EXPECT_FALSE(anyTypeButtonOn());

    support->currentSurface = surface;
    surface->supportType = 16;
    EXPECT_EQ(name(), Text(40637));
    // The command is sent to the page itself and arrives even if the button is greyed, so the
    // handler has to refuse it too.
    page->SendMessage(WM_COMMAND, MAKEWPARAM(TypePage::kTypeButtons[3], BN_CLICKED), 0);
    EXPECT_EQ(page->GetSelectedType(), 0) << "an imported structure has no parameter sets";

    surface->supportType = 1;
    page->SendMessage(WM_COMMAND, MAKEWPARAM(TypePage::kTypeButtons[3], BN_CLICKED), 0);
    // Index 3 in kTypeButtons selects type 3, and the manager reports the choice held by the Type
    // page.
    EXPECT_EQ(page->GetSelectedType(), 3);
    EXPECT_EQ(manager.GetSelectedType(), 3);
}

TEST_F(SupportParameterPages, TheOrientationButtonTwiceRestoresViewAndPreference)
{
    auto* page = dynamic_cast<TypePage*>(Make(SupportPageType));
    host.Show(*page);
    const auto preference = [] { return PreferenceValue<bool>(L"Module_Settings/Support", L"SupportViewOrientation2D", true); };
    const bool first = page->GetViewFromAbove();
    for (int turn = 1; turn <= 2; ++turn) {
        page->SendMessage(WM_COMMAND, MAKEWPARAM(TypePage::kOrientation, BN_CLICKED), 0);
        // Turn 1 expects the opposite of the starting view and turn 2 the starting view again.
        // Page, preference and view must agree after each turn, IsFromBelow() being the negated
        // form.
        const bool above = turn == 2 ? first : !first;
        EXPECT_EQ(page->GetViewFromAbove(), above) << turn;
        EXPECT_EQ(preference(), above) << turn;
        EXPECT_EQ(page->GetView()->IsFromBelow(), !above) << turn;
    }
}

namespace {

std::wstring FieldText(const CWnd& subPage, size_t row)
{
    wchar_t text[128] = {};
    ::GetDlgItemTextW(subPage.m_hWnd, int(CSupportFieldSubPage::kValue + row), text, 128);
    return text;
}

void SetFieldText(const CWnd& subPage, size_t row, const wchar_t* text)
{
    ::SetDlgItemTextW(subPage.m_hWnd, int(CSupportFieldSubPage::kValue + row), text);
}

// Made as the program makes them: filled with the standard sub-pages.
class FilledSupportParameterPages : public SupportParameterPages {
protected:
    // Set before any page is made, because a page gets its sub-pages from the maker on creation.
    FilledSupportParameterPages() { manager.SetSubPageMaker(&AddStandardSupportSubPages); }
    // The unit is held by a singleton that outlives the test, so it goes back to millimetres even
    // after a failed check in inches.
    ~FilledSupportParameterPages() override { MUserUnit::GetInstance().SetUnit(MUserUnit::UNIT_MM); }
    CSupportFieldSubPage* Sub(Grouped& page, size_t row)
    {
        // Selecting is a side effect here: the row becomes the page's selected sub-page, which is
        // then returned. A row that cannot be selected, or a sub-page of another class, gives
        // null.
        if (!page.SelectRow(int(row)))
            return nullptr;
        return dynamic_cast<CSupportFieldSubPage*>(page.GetSelectedSubPage());
    }
};

} // namespace

TEST_F(FilledSupportParameterPages, EveryGroupedPageListsItsSubPagesWithTheSurfaceValues)
{
    surface->parameters.block.XHatching = 12345;
    surface->parameters.cone.RadiusTop = 2500.f;
    surface->parameters.line.Automatic = true;
    for (int32_t number = SupportPageBlock; number < SupportPageCount; ++number) {
        Grouped* page = Shown(number);
        const std::vector<SupportSubPageSpec> specs = SupportSubPagesOfPage(number);
        // An empty list would let the loops below pass without checking anything.
        ASSERT_FALSE(specs.empty()) << number;
        ASSERT_EQ(page->SubPageCount(), specs.size()) << number;
        HWND list = ::GetDlgItem(page->m_hWnd, int(Grouped::kList));
        for (size_t row = 0; row < specs.size(); ++row) {
            wchar_t rowText[128] = {};
            ::SendMessageW(list, LB_GETTEXT, row, LPARAM(rowText));
            EXPECT_EQ(rowText, Text(specs[row].title)) << number << " " << row;
            CSupportFieldSubPage* sub = Sub(*page, row);
            ASSERT_NE(sub, nullptr) << number << " " << row;
            // Looks at the sub-page's own style bit, which unlike IsWindowVisible() does not
            // depend on the parents.
            EXPECT_TRUE(::GetWindowLongW(sub->m_hWnd, GWL_STYLE) & WS_VISIBLE);
            for (size_t field = 0; field < specs[row].fields.size(); ++field) {
                const SupportField& f = specs[row].fields[field];
                HWND value = ::GetDlgItem(sub->m_hWnd, int(CSupportFieldSubPage::kValue + field));
                ASSERT_NE(value, nullptr) << number << " " << row << " " << field;
                // Flags are check boxes without a text to compare: Format() gives 1 for a set
                // flag, and that must match the check mark.
                if (f.kind == SupportFieldKind::Flag) {
                    EXPECT_EQ(::IsDlgButtonChecked(sub->m_hWnd, int(CSupportFieldSubPage::kValue + field)) == BST_CHECKED,
                              CSupportFieldSubPage::Format(f, surface->parameters) == L"1");
                    continue;
                }
                EXPECT_EQ(FieldText(*sub, field), CSupportFieldSubPage::Format(f, surface->parameters));
                EXPECT_FALSE(FieldText(*sub, field).empty());
            }
        }
    }
    // Spot values in millimetres: ten thousand internal units a millimetre.
    EXPECT_EQ(FieldText(*Sub(*dynamic_cast<Grouped*>(manager.FindPage(SupportPageBlock)), 0), 1), L"1.2345");
    // RadiusTop is field 0 of the first cone sub-page, and 2500 / 10000 gives 0.25.
    EXPECT_EQ(FieldText(*Sub(*dynamic_cast<Grouped*>(manager.FindPage(SupportPageCones)), 0), 0), L"0.25");
}

TEST_F(FilledSupportParameterPages, AnEditAppliesInOneStepAndUndoShowsTheOldValueAgain)
{
    Grouped* page = Shown(SupportPageBlock);
    CSupportFieldSubPage* hatching = Sub(*page, 0);
    ASSERT_NE(hatching, nullptr);
    const int32_t before = surface->parameters.block.XHatching;
    const int32_t otherBefore = surface->parameters.block.YHatching;
    // 0.75 mm is 7500 internal units. Field 0 of the same sub-page is the Border flag, checked
    // next.
    SetFieldText(*hatching, 1, L"0.75");
    ::CheckDlgButton(hatching->m_hWnd, int(CSupportFieldSubPage::kValue), BST_CHECKED);
    EXPECT_TRUE(manager.ApplyParameters(true));
    ASSERT_EQ(Steps(), 1u);
    MSupportSurface* now = manager.GetCurrentSurface();
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(now->parameters.block.XHatching, 7500);
    EXPECT_TRUE(now->parameters.block.Border);
    EXPECT_EQ(now->parameters.block.YHatching, otherBefore);

    // Bad text is refused with a message and the field keeps its value.
    SetFieldText(*hatching, 1, L"wide");
    // The bad field does not stop the apply: it returns true, gives one message and puts the last
    // good text back, so 7500 remains.
    EXPECT_TRUE(manager.ApplyParameters(true));
    EXPECT_EQ(Messages(CSupportFieldSubPage::kNotANumber), 1u);
    EXPECT_EQ(FieldText(*hatching, 1), L"0.75");
    EXPECT_EQ(manager.GetCurrentSurface()->parameters.block.XHatching, 7500);

    // Both applies made a step, even the one with the refused text, so two undos lead back to the
    // start. The qualified name picks the scene's undo manager, which the fixture's own member of
    // that name hides.
    ASSERT_TRUE(partops::Scene::manager.Undo());
    ASSERT_TRUE(partops::Scene::manager.Undo());
    page->OnUpdateCmdUI();
    ASSERT_NE(manager.GetCurrentSurface(), nullptr);
    EXPECT_EQ(manager.GetCurrentSurface()->parameters.block.XHatching, before);
    hatching = Sub(*page, 0);
    EXPECT_EQ(FieldText(*hatching, 1), CSupportFieldSubPage::Format(SupportSubPagesOfPage(SupportPageBlock)[0].fields[1],
                                                                     manager.GetCurrentSurface()->parameters));
}

TEST_F(FilledSupportParameterPages, LengthsShowInTheDisplayUnitAndStayExactThroughSwitches)
{
    surface->parameters.block.XHatching = 50001;  // 5.0001 mm: no whole number of inch digits
    Grouped* page = Shown(SupportPageBlock);
    CSupportFieldSubPage* hatching = Sub(*page, 0);
    ASSERT_NE(hatching, nullptr);
    EXPECT_EQ(FieldText(*hatching, 1), L"5.0001");
    MUserUnit::GetInstance().SetUnit(MUserUnit::UNIT_INCH);
    // One inch is 254000 internal units: 50001 / 254000 is about 0.196854, shown as 0.19685.
    // Reading that text back would give 49999.9, so an untouched field must not be taken from its
    // text.
    EXPECT_EQ(FieldText(*hatching, 1), L"0.19685");
    wchar_t unit[16] = {};
    ::GetDlgItemTextW(hatching->m_hWnd, int(CSupportFieldSubPage::kUnit + 1), unit, 16);
    EXPECT_EQ(std::wstring(unit), MUserUnit::GetInstance().GetAbbreviation());
    MUserUnit::GetInstance().SetUnit(MUserUnit::UNIT_MM);
    MUserUnit::GetInstance().SetUnit(MUserUnit::UNIT_INCH);
    EXPECT_TRUE(manager.ApplyParameters(true));
    EXPECT_EQ(manager.GetCurrentSurface()->parameters.block.XHatching, 50001) << "untouched through the switches";
    // A length typed in inches is taken in inches.
    SetFieldText(*hatching, 1, L"0.1");
    EXPECT_TRUE(manager.ApplyParameters(true));
    // 0.1 inch is 2.54 mm, hence 25400 units.
    EXPECT_EQ(manager.GetCurrentSurface()->parameters.block.XHatching, 25400);
}
