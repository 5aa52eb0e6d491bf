// The small-part filter's dialog run modally through the prompter's script, alone and
// through the document's command: tabs, units, the stored scope, the run's description and
// which parts the command removes with the dialog's values.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "common/MUserUnit.h"
#include "document/CorvanDoc.h"
#include "document/DocumentHooks.h"
#include "kernel/mesh/core/MStlBase.h"
#include "model/operations/manager/OperationManager.h"
#include "model/scene/core/Application.h"
#include "model/scene/core/IPreferences.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/modules/Module.h"
#include "platform/win/system/Locale.h"
#include "platform/win/window/Prompter.h"
#include "ui/preferences/CPreferencesRP.h"
#include "ui/controlkit/dialogs/CDropContainer.h"
#include "ui/tooldialogs/commands/PartFilterDialog.h"
#include "ui/tooldialogs/commands/ToolCommandDialogs.h"
#include "ToolDialogsTestSupport.h"

namespace {

using Filter = CDlgPartFilter;
using Page = CDlgPartFilterTab;

// A closed box of edge `edge` internal units; inverted, its normals point inwards and its
// signed volume is negative.
CorvanCore::Part* AddFilterBox(CorvanCore::Database& database, int32_t edge, bool selected, bool inverted = false)
{
    auto* mesh = new MStlBase();
    const int32_t e = edge;
    // Corners 0 to 3 are the bottom at z = 0, and 4 to 7 lie above them at z = e.
    const int32_t v[8][3] = {{0, 0, 0}, {e, 0, 0}, {e, e, 0}, {0, e, 0}, {0, 0, e}, {e, 0, e}, {e, e, e}, {0, e, e}};
    // Two triangles for each side, ordered so that the normal points outwards: {0, 2, 1} on the
    // bottom faces down.
    const int f[12][3] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                          {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
    // Swapping the last two corners turns the normal round, {0, 2, 1} into {0, 1, 2}. Done for all
    // twelve triangles, this keeps the area and changes only the sign of the volume.
    for (const auto& t : f)
        if (inverted)
            mesh->AddTriangle(v[t[0]], v[t[2]], v[t[1]]);
        else
            mesh->AddTriangle(v[t[0]], v[t[1]], v[t[2]]);
    auto* part = new CorvanCore::Part(mesh);
    database.MoveItemToDataSet(database.GetActiveDataSet(), part, false);
    part->SetSelected(selected);
    return part;
}

// DoModal() does not return while the dialog is open, so a test first queues its actions with
// Script() and then starts the dialog. The actions run inside it on raw window handles, and
// results are checked after it has closed.
class PartFilterDialog : public ::testing::Test {
protected:
    PartFilterDialog()
    {
        EXPECT_TRUE(main.CreateEx(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, CRect(0, 0, 800, 600), nullptr, 0));
        app.m_pMainWnd = &main;
    }
    ~PartFilterDialog() override
    {
        // Script, log, locale, unit and the installed dialogs are shared by the whole process, so
        // each is put back here even when a test stopped half way.
        hvn::win::Prompter::ClearScript();
        hvn::win::Prompter::ClearLog();
        hvn::win::ResetLocaleInfo();
        MUserUnit::GetInstance().SetUnit(MUserUnit::UNIT_MM);
        DocumentHooks::InstallToolDialogs(nullptr);
        app.m_pMainWnd = nullptr;
        main.DestroyWindow();
    }
    static void Script(const std::function<void(HWND)>& act, int button = IDOK)
    {
        // `act` runs once the dialog is up, then `button` is pressed. Call this before DoModal(),
        // once for each dialog that will open.
        tooldialogstest::ScriptDialog(act, button);
    }
    static HWND PageOf(HWND d)
    {
        // The page is recognised by the value edit it contains. The direct children of the dialog
        // are searched, and the result is null if none has that edit.
        HWND edit = nullptr;
        for (HWND child = ::GetWindow(d, GW_CHILD); child && !edit; child = ::GetWindow(child, GW_HWNDNEXT))
            if (::GetDlgItem(child, int(Page::kValue)))
                edit = child;
        return edit;
    }
    static std::wstring Text(HWND window, UINT id)
    {
        // Starts zeroed, so a window that is not found gives an empty text; anything beyond 255
        // characters is cut.
        wchar_t buffer[256] = {};
        ::GetWindowTextW(::GetDlgItem(window, int(id)), buffer, 256);
        return buffer;
    }
    static void Type(HWND d, const wchar_t* text) { ::SetWindowTextW(::GetDlgItem(PageOf(d), int(Page::kValue)), text); }
    // IsWindowVisible is also false when a parent is hidden, so the unit labels are read as the
    // user would see them.
    static bool Visible(HWND page, UINT id) { return ::IsWindowVisible(::GetDlgItem(page, int(id))) != FALSE; }
    static void ChooseTab(HWND d, int tab)
    {
        HWND tabs = ::GetDlgItem(d, int(Filter::kTabs));
        ::SendMessageW(tabs, TCM_SETCURSEL, WPARAM(tab), 0);
        // TCM_SETCURSEL moves the tab without telling the dialog, so the notification is built and
        // sent by hand. Without it the page would keep the previous tab's value and labels.
        NMHDR header{tabs, UINT_PTR(Filter::kTabs), UINT(TCN_SELCHANGE)};
        ::SendMessageW(d, WM_NOTIFY, WPARAM(Filter::kTabs), LPARAM(&header));
    }
    static void ChooseScope(HWND d, int scope)
    {
        ::CheckRadioButton(d, int(Filter::kSelectedParts), int(Filter::kAllParts),
                           int(scope == 0 ? Filter::kSelectedParts : Filter::kAllParts));
    }
    static float Stored(const wchar_t* key) { return CorvanCore::GetPreference<float>(Filter::kChapter, key, -1.0f); }

    CWinApp app{L"PartFilterDialog"};
    CorvanCore::Application application;
    CPreferencesRP preferences;
    OperationManager operations;
    CWnd main;
};

TEST_F(PartFilterDialog, TabsKeepWhatWasTypedAndRelabelThePage)
{
    struct Shown {
        std::wstring value;
        bool areaUnit, volumeUnit;
    };
    std::vector<Shown> shown;
    auto look = [&](HWND d) {
        HWND page = PageOf(d);
        shown.push_back({Text(page, Page::kValue), Visible(page, Page::kAreaUnit), Visible(page, Page::kVolumeUnit)});
    };
    // Types a value on each tab and returns to the first. The fourth look therefore shows whether
    // 2.5 survived two changes of tab, and OK is pressed with tab 0 open.
    Script([&](HWND d) {
        look(d);
        Type(d, L"2.5");
        ChooseTab(d, 1);
        look(d);
        Type(d, L"7");
        ChooseTab(d, 2);
        look(d);
        Type(d, L"40");
        ChooseTab(d, 0);
        look(d);
    });
    Filter dialog(&main);
    ASSERT_EQ(dialog.DoModal(), IDOK);
    // Stops the test here if a look is missing, as the indexes below would run past the end.
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(shown[0].value, L"0.004") << "the millimetre value of the stored pair";
    EXPECT_TRUE(shown[0].areaUnit && !shown[0].volumeUnit);
    EXPECT_EQ(shown[1].value, L"0.040");
    EXPECT_TRUE(!shown[1].areaUnit && shown[1].volumeUnit);
    // The triangle count is a whole number: no decimals and no unit label.
    EXPECT_EQ(shown[2].value, L"1");
    EXPECT_TRUE(!shown[2].areaUnit && !shown[2].volumeUnit);
    // The value comes back from the number kept, not from the typed text, hence three decimals.
    EXPECT_EQ(shown[3].value, L"2.500") << "the area typed before the tabs changed";
    EXPECT_EQ(Stored(L"surface"), 2.5f);
    EXPECT_EQ(Stored(L"volume"), 7.0f);
    EXPECT_EQ(CorvanCore::GetPreference<int32_t>(Filter::kChapter, L"num_triangles", 0), 40);
    // The stored type is the tab that was open at OK, here 0 again.
    EXPECT_EQ(CorvanCore::GetPreference<int32_t>(Filter::kChapter, L"type", -1), 0);
    DocumentHooks::PartFilterValues values;
    // The window has gone by now, so the values come from the dialog object. It delivers all three
    // limits, whichever criterion is chosen.
    dialog.GetValues(values);
    EXPECT_EQ(values.criterion, 0);
    EXPECT_EQ(values.areaLimit, 2.5);
    EXPECT_EQ(values.volumeLimit, 7.0);
    EXPECT_EQ(values.triangleLimit, 40);
}

// The fold button of the dialog's container folds everything it holds, the criterion page
// over the tabs too (the page, made after the container, lay outside it and stayed), and
// brings back what was shown.
TEST_F(PartFilterDialog, FoldingTheContainerHidesTheTabsWithTheirPageAndOpensThemAgain)
{
    CDropContainer::SetDropIcon(1253); // as the frame sets it: containers get their fold button
    struct Look {
        bool tabs, page, scope;
    };
    std::vector<Look> looks;
    bool contained = false;
    Script(
        [&](HWND d) {
            // FromHandlePermanent gives null for a handle without an attached object, and the cast
            // gives null for another class, so `container` needs the checks that follow.
            auto* container =
                dynamic_cast<CDropContainer*>(CWnd::FromHandlePermanent(::GetDlgItem(d, int(Filter::kDropContainer))));
            contained = container && container->IsControlMy(Filter::kTabs) && container->IsControlMy(Filter::kAllParts);
            const auto look = [&] {
                looks.push_back({::IsWindowVisible(::GetDlgItem(d, int(Filter::kTabs))) != FALSE,
                                 ::IsWindowVisible(PageOf(d)) != FALSE,
                                 ::IsWindowVisible(::GetDlgItem(d, int(Filter::kAllParts))) != FALSE});
            };
            look();
            // Leaves one look in the list, so the size check after the dialog fails cleanly and no
            // null pointer is used.
            if (!container)
                return;
            // Undrop() folds and Drop() opens again. The three looks are thus before, folded and
            // reopened.
            container->Undrop();
            look();
            container->Drop();
            look();
        },
        IDCANCEL);
    Filter dialog(&main);
    dialog.DoModal();
    // Reset ahead of the expectations, because a failing ASSERT leaves the test at once and would
    // keep the icon for later tests.
    CDropContainer::SetDropIcon(0);
    EXPECT_TRUE(contained) << "the container holds the scope and the tabs";
    ASSERT_EQ(looks.size(), 3u);
    EXPECT_TRUE(looks[0].tabs && looks[0].page && looks[0].scope);
    EXPECT_FALSE(looks[1].tabs || looks[1].page || looks[1].scope) << "shown while folded";
    EXPECT_TRUE(looks[2].tabs && looks[2].page && looks[2].scope);
}

TEST_F(PartFilterDialog, InchesShowFiveDecimalsAndWriteOnlyTheInchValue)
{
    hvn::win::SetLocaleInfoForTesting(LOCALE_SDECIMAL, L",");
    // Separator and unit are set before the dialog opens, since the first value is formatted then.
    MUserUnit::GetInstance().SetUnit(MUserUnit::UNIT_INCH);
    std::wstring shown;
    Script([&](HWND d) {
        // Read before typing, so it is the stored inch value 0.1 in its displayed form.
        shown = Text(PageOf(d), Page::kValue);
        Type(d, L"0,25");
    });
    Filter dialog(&main);
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(shown, L"0,10000") << "the user's separator, five decimals";
    // The same key yields the value of the current unit: 0.25 while inches are set, and the
    // untouched 0.004 after the switch to millimetres below.
    EXPECT_EQ(Stored(L"surface"), 0.25f);
    MUserUnit::GetInstance().SetUnit(MUserUnit::UNIT_MM);
    EXPECT_EQ(Stored(L"surface"), 0.004f) << "the millimetre value stays";
}

TEST_F(PartFilterDialog, TheScopeIsStoredAsSelectedTrueForAllPartsAndCancelKeepsEverything)
{
    // The case for the selected parts comes last on purpose: it leaves false in the preference,
    // which the cancelled dialog at the end must not change.
    struct Case {
        int scope;
        bool stored;
    } cases[] = {{1, true}, {0, false}};
    for (const Case& c : cases) {
        Script([&](HWND d) { ChooseScope(d, c.scope); });
        Filter dialog(&main);
        ASSERT_EQ(dialog.DoModal(), IDOK);
        // The fallback is the opposite of the expected value, so a preference that was not written
        // fails.
        EXPECT_EQ(CorvanCore::GetPreference<bool>(Filter::kChapter, L"selected", !c.stored), c.stored);
        // -1 matches neither scope, so the check also fails if the second dialog's script never
        // ran.
        int restored = -1;
        Script([&](HWND d) { restored = ::IsDlgButtonChecked(d, int(Filter::kAllParts)) == BST_CHECKED ? 1 : 0; },
               IDCANCEL);
        Filter again(&main);
        EXPECT_EQ(again.DoModal(), IDCANCEL);
        EXPECT_EQ(restored, c.scope);
    }
    Script(
        [&](HWND d) {
            // Changes scope, value and tab together, and the checks after Cancel look at all
            // three: the scope stays false, the surface 0.004 and the type 0.
            ChooseScope(d, 1);
            Type(d, L"9");
            ChooseTab(d, 1);
        },
        IDCANCEL);
    Filter cancelled(&main);
    EXPECT_EQ(cancelled.DoModal(), IDCANCEL);
    EXPECT_FALSE(CorvanCore::GetPreference<bool>(Filter::kChapter, L"selected", true));
    EXPECT_EQ(Stored(L"surface"), 0.004f);
    EXPECT_EQ(CorvanCore::GetPreference<int32_t>(Filter::kChapter, L"type", -1), 0);
}

TEST_F(PartFilterDialog, AValueThatDoesNotParseKeepsTheDialogOpen)
{
    for (const wchar_t* typed : {L"abc", L""}) {
        Script([&](HWND d) { Type(d, typed); });
        Filter dialog(&main);
        // The script presses OK, so IDCANCEL shows that OK did not close the dialog with a value
        // it could not read.
        EXPECT_EQ(dialog.DoModal(), IDCANCEL) << typed;
        EXPECT_FALSE(hvn::win::Prompter::Log().empty()) << "the invalid-number message";
        // Emptied so that the message for "abc" cannot pass for the one the empty text must raise.
        hvn::win::Prompter::ClearLog();
    }
    EXPECT_EQ(Stored(L"surface"), 0.004f);
}

TEST_F(PartFilterDialog, TheRunIsDescribedByScopeTabAndThreshold)
{
    // The captions and the unit's name as the language library holds them.
    HMODULE english = LoadLibraryW(L"Corvan_English.dll");
    ASSERT_NE(english, nullptr);
    HINSTANCE previous = AfxGetResourceHandle();
    // Decides which library LoadString and the dialog's captions come from, so it is switched
    // before the dialog is built and stays until the expected texts are loaded.
    AfxSetResourceHandle(english);
    MUserUnit::GetInstance().SetUnit(MUserUnit::UNIT_MM);
    Script([&](HWND d) {
        ChooseScope(d, 1);
        ChooseTab(d, 1);
        Type(d, L"3");
    });
    Filter dialog(&main);
    ASSERT_EQ(dialog.DoModal(), IDOK);
    // The strings are copied out of the library, so they remain valid after FreeLibrary.
    CString volume, title;
    volume.LoadString(34382);
    title.LoadString(CDlgPartFilterTab::kTitleText);
    // Four lines: the scope, the tab's caption, the page's title, and the threshold with its unit,
    // the last one being the volume caption followed by "below 3", the unit's name and "cubed".
    const std::wstring expected = L"[Filter] = All parts\n" + std::wstring(volume.GetString()) + L"\n" +
                                  title.GetString() + L"\n" + volume.GetString() + L" below 3 " +
                                  MUserUnit::GetInstance().GetName() + L" cubed";
    // The previous handle goes back before the library is freed, so no later lookup uses an
    // unloaded module.
    AfxSetResourceHandle(previous);
    FreeLibrary(english);
    // If loading had failed, an empty caption could be missing on both sides and the comparison
    // would still match.
    EXPECT_FALSE(volume.IsEmpty());
    EXPECT_EQ(dialog.logText, expected);
}

// The document's command with the dialog: which parts go.
class SmallPartFilterCommand : public PartFilterDialog {
protected:
    // Runs after the base constructor, so the main window exists; the base destructor takes the
    // registration back.
    SmallPartFilterCommand() { RegisterToolCommandDialogs(); }
    size_t PartsLeft() { return size_t(CorvanCore::DataSet::CountParts(application.GetDatabase()->GetActiveDataSet(), false)); }
    CCorvanDoc document;
};

TEST_F(SmallPartFilterCommand, RemovesOnlyPartsStrictlyBelowTheThreshold)
{
    CorvanCore::Database& database = *application.GetDatabase();
    // Edge 1 mm: area 6 mm², volume 1 mm³ (the inverted box -1 mm³).
    struct Case {
        // Each pair lies on and just above the box's own value: area 6 stays at a limit of 6 and
        // goes at 6.001, and 12 triangles stay at 12 and go at 13. The inverted box must be judged
        // by the size of its volume, as a signed -1 would be below 1 and vanish in the third case.
        int tab;
        bool inverted;
        const wchar_t* typed;
        size_t left;
    } cases[] = {
        {0, false, L"6", 1},     {0, false, L"6.001", 0}, {1, true, L"1", 1},
        {1, true, L"1.001", 0},  {2, false, L"12", 1},    {2, false, L"13", 0},
    };
    for (const Case& c : cases) {
        // 10000 internal units are the 1 mm edge. The box is selected, though the scope of all
        // parts does not depend on it.
        CorvanCore::Part* part = AddFilterBox(database, 10000, true, c.inverted);
        Script([&](HWND d) {
            ChooseScope(d, 1);
            ChooseTab(d, c.tab);
            Type(d, c.typed);
        });
        document.OnSmallPartFilter();
        EXPECT_EQ(PartsLeft(), c.left) << c.tab << " " << c.typed;
        // A box that was kept is removed so that the next case starts empty. When the command
        // removed it, `part` is not touched again.
        if (c.left)
            database.RemoveItem(part, true);
    }
}

TEST_F(SmallPartFilterCommand, SelectedScopeWithNothingSelectedAndCancelRemoveNothing)
{
    // The box has 12 triangles, far below the limit of 1000, so in the first run only the empty
    // selection can save it.
    AddFilterBox(*application.GetDatabase(), 10000, false);
    Script([&](HWND d) {
        ChooseScope(d, 0);
        ChooseTab(d, 2);
        Type(d, L"1000");
    });
    document.OnSmallPartFilter();
    EXPECT_EQ(PartsLeft(), 1u);
    Script(
        [&](HWND d) {
            // The scope is now all parts, which would remove the box; Cancel is the only thing
            // that prevents it.
            ChooseScope(d, 1);
            ChooseTab(d, 2);
            Type(d, L"1000");
        },
        IDCANCEL);
    document.OnSmallPartFilter();
    EXPECT_EQ(PartsLeft(), 1u);
}

} // namespace
