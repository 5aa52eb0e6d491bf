// The rescale values kept in step, the factor library's entries and the dialog's pages over
// the selected parts.
#include <gtest/gtest.h>

#include <clocale>
#include <functional>
#include <map>

#include "ModificationTestSupport.h"
#include "common/MUserUnit.h"
#include "measure/features/MeasurementFeatures.h"
#include "measure/items/MeasurementItem.h"
#include "measure/parameters/ParameterSets.h"
#include "model/operations/manager/OperationManager.h"
#include "model/scene/core/Application.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Prompter.h"
#include "platform/win/controls/CommCtrl.h"
#include "tools/modification/transform/RescaleDialog.h"
#include "tools/modification/transform/RescaleLibrary.h"
#include "tools/modification/transform/RescaleValues.h"
#include "ui/preferences/CPreferencesRP.h"
#include "ui/preferences/chapters/DialogSettings.h"
#include "ui/preferences/elements/PreferenceLookup.h"

namespace {

using Dlg = CDlgRescale;

TEST(RescaleValues, SizeChangesFactorsUniformAndMatching)
{
    RescaleValues v;
    // Extents, changes and factors belong together: factor = (extent + change) / extent. The
    // change is entered for one selected part, the case in which it is accepted.
    v.extents[0] = 100, v.extents[1] = 50, v.extents[2] = 20;
    v.selectedParts = 1;
    v.uniform = true;
    // 10 on an extent of 100 gives 1.1. Being uniform, the factor goes to the other axes, whose
    // changes follow from their own extents: 50 * 0.1 = 5 and 20 * 0.1 = 2.
    ASSERT_TRUE(v.EnterChange(0, 10));
    EXPECT_DOUBLE_EQ(v.factors[0], 1.1);
    EXPECT_DOUBLE_EQ(v.factors[2], 1.1);
    EXPECT_NEAR(v.changes[1], 5, 1e-9);
    EXPECT_NEAR(v.changes[2], 2, 1e-9);

    // Not uniform: one axis alone.
    v.SetUniform(false);
    // The calculation also runs the other way: factor 2 on an extent of 50 gives a change of 50 *
    // (2 - 1) = 50, and X keeps its 1.1.
    v.EnterFactor(1, 2);
    EXPECT_DOUBLE_EQ(v.factors[0], 1.1);
    EXPECT_DOUBLE_EQ(v.factors[1], 2);
    EXPECT_DOUBLE_EQ(v.changes[1], 50);
    // Switching uniform on takes factor X everywhere.
    v.SetUniform(true);
    EXPECT_DOUBLE_EQ(v.factors[1], 1.1);

    // Two parts, or an axis without extent: a change does nothing.
    RescaleValues two = v;
    // Worked on a copy, so that the refusal below leaves `v` as it is for the next case.
    two.selectedParts = 2;
    EXPECT_FALSE(two.EnterChange(0, 30));
    RescaleValues flat = v;
    flat.extents[2] = 0;
    // With an extent of 0 there is nothing to divide by, so no factor could give the wanted
    // change.
    EXPECT_FALSE(flat.EnterChange(2, 1));

    // 40 measured to 50: 1.25 uniform.
    RescaleValues m;
    m.uniform = false;
    // Sets the factor to target / measured = 50 / 40 and switches uniform on by itself, although
    // it was off.
    ASSERT_TRUE(m.MatchLength(40, 50));
    EXPECT_TRUE(m.uniform);
    for (double f : m.factors)
        EXPECT_DOUBLE_EQ(f, 1.25);
    // A measured length of 0 would be a division by zero, and a negative target would give a
    // negative factor; both are refused through the return value.
    EXPECT_FALSE(m.MatchLength(0, 50));
    EXPECT_FALSE(m.MatchLength(40, -1));
    // Entering 0 is not refused at this point; the value is taken and FactorsValid reports it, so
    // a caller has to ask before using the factors.
    m.EnterFactor(0, 0);
    EXPECT_FALSE(m.FactorsValid());
}

TEST(RescaleFactorLibrary, EntriesSaveInTheCLocaleAndReadTheirFlagAsAnInt)
{
    // Takes the place of the preferences: Save and Load reach their storage through callbacks, so
    // a map from name to text is enough.
    std::map<std::wstring, std::string> store;
    RescaleFactorInfo entry;
    entry.name = L"Shrink";
    entry.factors[0] = 1.5f, entry.factors[1] = 0.25f, entry.factors[2] = 2.0f;
    entry.uniform = 0;
    // A decimal comma in the C library's locale does not reach the text.
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    // Copied into a string because the next setlocale call may overwrite the text that the
    // returned pointer refers to.
    const std::string saved = previous ? previous : "C";
    // Where this locale is not installed the call returns null and changes nothing; the expected
    // text is the same either way.
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    ASSERT_TRUE(entry.Save([&](const std::wstring& name, const std::string& text) {
        store[name] = text;
        return 1;
    }));
    std::setlocale(LC_NUMERIC, saved.c_str());
    // Three factors with six decimals each, then the flag, parted by single spaces. The name is
    // the key and is not part of the text.
    EXPECT_EQ(store[L"Shrink"], "1.500000 0.250000 2.000000 0");
    // The callback's 0 means that storing failed, and Save passes that on as false.
    EXPECT_FALSE(entry.Save([](const std::wstring&, const std::string&) { return 0; }));

    store[L"Wide"] = "2 2 2 257"; // a flag beyond a byte still reads as set
    const auto source = [&](const std::wstring& name, std::string& text) {
        const auto it = store.find(name);
        if (it == store.end())
            return false;
        text = it->second;
        return true;
    };
    RescaleFactorInfo read;
    ASSERT_TRUE(read.Load(L"Wide", source));
    EXPECT_EQ(read.name, L"Wide");
    // The stored 257 arrives as 1, so the flag can be compared with 1 after loading.
    EXPECT_EQ(read.uniform, 1);
    EXPECT_FLOAT_EQ(read.factors[0], 2.0f);
    EXPECT_FALSE(read.Load(L"Missing", source));
    store[L"Bad"] = "one two";
    EXPECT_FALSE(read.Load(L"Bad", source));
    // The failed loads of "Missing" and "Bad" have left the name from the last good load in place.
    EXPECT_TRUE(read.IsNamed(L"Wide"));
    EXPECT_FALSE(read.IsNamed(L"wide"));

    // Other cases of the process may have proposed names already.
    RestartRescaleFactorNamesForTesting();
    // Each declarator is evaluated fully before the next, so `first` is sure to get the lower
    // number.
    const std::wstring first = NextRescaleFactorName(), second = NextRescaleFactorName();
    EXPECT_EQ(first, L"Factor 1");
    EXPECT_EQ(second, L"Factor 2");
}

class Rescale : public modtest::DialogTest {
protected:
    // Queues three steps. The first runs the test's action on the dialog and then presses OK. The
    // second answers a message box, such as the refusal an action provokes by pressing OK too
    // early. The third would cancel a dialog that is still open, so that a refused final OK ends
    // in a failed test.
    static void Script(const std::function<void(HWND)>& act)
    {
        hvn::win::Prompter::ScriptSteps({{0,
                                          [act](HWND d) {
                                              act(d);
                                              ::SendMessageW(d, WM_COMMAND, IDOK, 0);
                                          },
                                          {}},
                                         {IDOK, nullptr, {}},
                                         {IDCANCEL, nullptr, {}}});
    }
    // The page's child control of the dialog.
    static HWND Control(HWND dialog, UINT id)
    {
        // The pages share some ids, such as the scaling picture on the factor and size pages, so
        // the visible page is searched first. Controls outside the pages are found on the dialog
        // itself.
        for (HWND child = ::GetWindow(dialog, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
            if (HWND found = ::GetDlgItem(child, int(id)); found && ::IsWindowVisible(child))
                return found;
        return ::GetDlgItem(dialog, int(id));
    }
    // The notification goes to the edit's parent, which is the page and not the dialog, since the
    // page is where the control lives.
    static void Type(HWND dialog, UINT id, const wchar_t* text)
    {
        HWND edit = Control(dialog, id);
        ::SetWindowTextW(edit, text);
        ::SendMessageW(::GetParent(edit), WM_COMMAND, MAKEWPARAM(id, EN_CHANGE), LPARAM(edit));
    }
    static std::wstring Text(HWND dialog, UINT id)
    {
        wchar_t text[64] = {};
        ::GetWindowTextW(Control(dialog, id), text, 64);
        return text;
    }
    // TCM_SETCURSEL moves the tab without notifying, so TCN_SELCHANGE is sent by hand to make the
    // dialog change its page. Control finds a page's controls only after that.
    static void Tab(HWND dialog, int page)
    {
        HWND tabs = ::GetDlgItem(dialog, int(Dlg::kTabs));
        ::SendMessageW(tabs, TCM_SETCURSEL, WPARAM(page), 0);
        NMHDR header{tabs, UINT_PTR(Dlg::kTabs), UINT(TCN_SELCHANGE)};
        ::SendMessageW(dialog, WM_NOTIFY, WPARAM(Dlg::kTabs), LPARAM(&header));
    }
    // How many questions asked so far hold the text.
    static int Logged(const wchar_t* text)
    {
        int count = 0;
        // Adds one for each entry that holds the text, however often it occurs there. The whole
        // log is searched, so tests clear it when they want to count one run alone.
        for (const auto& entry : hvn::win::Prompter::Log())
            count += entry.text.find(text) != std::wstring::npos;
        return count;
    }
    static void Click(HWND dialog, UINT id)
    {
        HWND button = Control(dialog, id);
        ::SendMessageW(button, BM_SETCHECK, BST_CHECKED, 0);
        ::SendMessageW(::GetParent(button), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(button));
    }

};

TEST_F(Rescale, OpensWithFactorsOneAndTheSizePageDerivesThemForOnePart)
{
    // Factors of 3 are stored beforehand to show that the dialog does not open with them: the X
    // edit must read 1.
    for (const wchar_t* key : {L"scale_x", L"scale_y", L"scale_z"})
        SetPreferenceValue<float>(Dlg::kChapter, key, 3.0f);
    CorvanCore::Part* part = modtest::AddPart(db, 0, 0, 0, 1000000);
    // Filled while the dialog is open and checked after it has closed, when its controls can no
    // longer be read.
    std::wstring opened, factorY;
    OperationRescaleParameters p;
    Script([&](HWND d) {
        Tab(d, Dlg::kFactorPage);
        opened = Text(d, Dlg::kFactorEdits[0]);
        Tab(d, Dlg::kSizePage);
        // The part measures 1000000 internal units, which is 100 mm, so 10 more on X gives (100 +
        // 10) / 100 = 1.1.
        Type(d, Dlg::kChangeEdits[0], L"10");
        // Holds the text of the Y change edit, read without typing there, so it shows that the
        // page updates the other axes at once.
        factorY = Text(d, Dlg::kChangeEdits[1]);
    });
    ASSERT_TRUE(RunRescaleDialog({part}, p));
    EXPECT_EQ(opened, L"1");
    EXPECT_DOUBLE_EQ(p.factorX, 1.1);
    EXPECT_DOUBLE_EQ(p.factorZ, 1.1);
    EXPECT_EQ(factorY, L"10") << "a cube of 100 mm grows by 10 on each axis";
    EXPECT_TRUE(p.aroundOwnCenter);
    EXPECT_FALSE(p.logText.empty());
}

TEST_F(Rescale, MatchAndLibraryPagesAndTheirRefusals)
{
    CorvanCore::Part* part = modtest::AddPart(db, 0, 0, 0, 400000);
    OperationRescaleParameters p;
    // Match without a length: told, then the Z size (40 mm) matched to 50.
    Script([&](HWND d) {
        // The OK sent right after this comes too early and is refused with a message, but the
        // dialog stays open and the action goes on.
        Tab(d, Dlg::kMatchPage);
        ::SendMessageW(d, WM_COMMAND, IDOK, 0);
        // Axis 2 is Z with 40 mm; the target 50 gives 50 / 40 = 1.25, which is applied to all
        // three axes.
        Click(d, Dlg::kMatchAxes[2]);
        Type(d, Dlg::kMatchTarget, L"50");
    });
    ASSERT_TRUE(RunRescaleDialog({part}, p));
    EXPECT_DOUBLE_EQ(p.factorX, 1.25);
    EXPECT_DOUBLE_EQ(p.factorY, 1.25);
    EXPECT_TRUE(p.uniform);
    EXPECT_EQ(Logged(L"Choose the length"), 1);

    // The library: a uniform entry applies its X factor everywhere and names the run.
    auto* library = dynamic_cast<CPreferencesElementCollectionChapterRP<CPreferencesRPDialogSettingsRescaleItem>*>(
        PreferenceElement(Dlg::kChapter, L"rescale_items"));
    ASSERT_TRUE(library);
    // The entry is not added separately: CreateItem already puts it in the collection, and it
    // appears below as row 0 of the library list.
    auto* item = static_cast<CPreferencesRPDialogSettingsRescaleItem*>(library->CreateItem());
    // at() throws for an unknown key, and the static_cast checks nothing, so both the key and the
    // value type must match the element: a string for the name, floats for the factors.
    static_cast<CPreferencesElementSimpleRP<std::wstring>*>(item->GetElements().at(L"name"))->SetValue(L"Double");
    static_cast<CPreferencesElementSimpleRP<float>*>(item->GetElements().at(L"scale_x"))->SetValue(2.0f);
    // Y differs from X on purpose. The result of 2 for Y shows that a uniform entry uses X alone;
    // the flag is not set here, so the test relies on a new entry being uniform.
    static_cast<CPreferencesElementSimpleRP<float>*>(item->GetElements().at(L"scale_y"))->SetValue(7.0f);
    hvn::win::Prompter::ClearLog();
    Script([&](HWND d) {
        Tab(d, Dlg::kLibraryPage);
        ::SendMessageW(d, WM_COMMAND, IDOK, 0); // nothing chosen yet
        // Row 0 is selected by message and LBN_SELCHANGE is sent by hand, because LB_SETCURSEL
        // notifies nobody.
        HWND list = Control(d, Dlg::kLibraryList);
        ::SendMessageW(list, LB_SETCURSEL, 0, 0);
        ::SendMessageW(::GetParent(list), WM_COMMAND, MAKEWPARAM(Dlg::kLibraryList, LBN_SELCHANGE), LPARAM(list));
    });
    ASSERT_TRUE(RunRescaleDialog({part}, p));
    EXPECT_DOUBLE_EQ(p.factorY, 2.0);
    EXPECT_EQ(p.renameText, L"Double");
    EXPECT_EQ(Logged(L"Choose a factor"), 1);

    // A factor of 0 is refused by the dialog before the operation would refuse it.
    hvn::win::Prompter::ClearLog();
    Script([&](HWND d) {
        Tab(d, Dlg::kFactorPage);
        // The 0 is accepted while typing and refused on OK. Typing 1 afterwards is what lets the
        // closing OK of the script succeed.
        Type(d, Dlg::kFactorEdits[0], L"0");
        ::SendMessageW(d, WM_COMMAND, IDOK, 0);
        Type(d, Dlg::kFactorEdits[0], L"1");
    });
    ASSERT_TRUE(RunRescaleDialog({part}, p));
    EXPECT_EQ(Logged(L"greater than 0"), 1);
}

TEST_F(Rescale, PagesShowTheirPicturesAndTheMatchPictureFollowsTheChoice)
{
    // Axis -1 means no choice yet, 0 to 2 are X, Y and Z, and 3 is the measured length. In the
    // cases listed, the Japanese setting changes the picture for -1 and 3, while axis 1 gives the
    // same one either way.
    struct Case {
        int axis;
        bool japanese;
        UINT picture;
    };
    for (const Case& c : {Case{-1, false, 1143}, Case{0, false, 1144}, Case{1, false, 1145}, Case{2, false, 1146},
                          Case{3, false, 1147}, Case{-1, true, 1538}, Case{1, true, 1145}, Case{3, true, 1536}})
        EXPECT_EQ(Dlg::MatchPictureOf(c.axis, c.japanese), c.picture) << c.axis << " " << c.japanese;

    CorvanCore::Part* part = modtest::AddPart(db, 0, 0, 0, 400000);
    OperationRescaleParameters p;
    // STM_GETIMAGE hands out the handle without giving up ownership, so the test must not delete
    // the bitmap.
    const auto picture = [](HWND d, UINT id) {
        return HBITMAP(::SendMessageW(Control(d, id), STM_GETIMAGE, IMAGE_BITMAP, 0));
    };
    // After the dialog has closed the handles are only compared, never used to read a bitmap.
    HBITMAP factorPage = nullptr, sizePage = nullptr, none = nullptr, axes[3] = {}, again = nullptr;
    BITMAP shown{};
    Script([&](HWND d) {
        Tab(d, Dlg::kFactorPage);
        factorPage = picture(d, Dlg::kScalePicture);
        // The size is read while the dialog still shows the picture. A null handle is skipped here
        // and reported by the ASSERT after the run.
        if (factorPage)
            ::GetObjectW(factorPage, sizeof shown, &shown);
        Tab(d, Dlg::kSizePage);
        sizePage = picture(d, Dlg::kScalePicture);
        Tab(d, Dlg::kMatchPage);
        none = picture(d, Dlg::kMatchPicture);
        for (int axis = 0; axis < 3; ++axis) {
            Click(d, Dlg::kMatchAxes[axis]);
            axes[axis] = picture(d, Dlg::kMatchPicture);
        }
        // Going back to the first axis must give the very same handle as before, so the pictures
        // are reused rather than loaded for each choice.
        Click(d, Dlg::kMatchAxes[0]);
        again = picture(d, Dlg::kMatchPicture);
        // Gives the match page a target, so that the OK sent by Script is accepted and the run
        // returns true.
        Type(d, Dlg::kMatchTarget, L"50");
    });
    ASSERT_TRUE(RunRescaleDialog({part}, p));
    ASSERT_NE(factorPage, nullptr) << "the scaling sign is not in the resources";
    EXPECT_EQ(shown.bmWidth, 32);
    EXPECT_EQ(sizePage, factorPage);
    ASSERT_NE(none, nullptr);
    for (HBITMAP axis : axes) {
        EXPECT_NE(axis, nullptr);
        EXPECT_NE(axis, none);
    }
    EXPECT_NE(axes[0], axes[1]);
    EXPECT_NE(axes[1], axes[2]);
    EXPECT_EQ(again, axes[0]);
}

// A point-to-point distance along x between points on the two parts (null: on none), in the
// active data set with its features.
Measure::RPMeasurement* Distance(CorvanCore::Database& db, CorvanCore::Part* from, CorvanCore::Part* to, double length)
{
    using namespace Measure;
    auto* a = new RPMeasurementPoint(MMPoint3d<double>(0, 0, 0));
    auto* b = new RPMeasurementPoint(MMPoint3d<double>(length, 0, 0));
    // The picked items decide which parts the distance counts as lying on; the coordinates only
    // give its length.
    a->pickedItem = from;
    b->pickedItem = to;
    auto* made = new RPMeasurementDistance(MeasurementKind::DistancePointToPoint, a, b,
                                           &RPParametersMeasurementDistance::Shared());
    // The casts give the braced list one element type. The two points enter the data set before
    // the distance that uses them.
    for (CorvanCore::IDataItem* item : {static_cast<CorvanCore::IDataItem*>(a), static_cast<CorvanCore::IDataItem*>(b),
                                        static_cast<CorvanCore::IDataItem*>(made)})
        db.MoveItemToDataSet(db.GetActiveDataSet(), item, false);
    return made;
}

TEST_F(Rescale, TheSelectedMeasurementIsMatchedWhenItLiesOnOneSelectedPart)
{
    CorvanCore::Part* part = modtest::AddPart(db, 0, 0, 0, 1000000);
    // Lies apart from the first part and is not selected, so measurements on it fall outside the
    // parts to rescale.
    CorvanCore::Part* other = modtest::AddPart(db, 2000000, 0, 0, 1000000, false);
    // The length is 0 whenever a problem is reported. A distance picked on no part is reported
    // like one that spans two parts.
    const struct {
        CorvanCore::Part *from, *to;
        double length;
        UINT problem;
    } cases[] = {
        {part, part, 400000, 0},
        {part, other, 0, kMeasuredOnTwoParts},
        {nullptr, nullptr, 0, kMeasuredOnTwoParts},
        {other, other, 0, kMeasuredOutsideSelection},
    };
    // Each round leaves its distance in the data set, so the order of the cases matters: the last
    // one, on `other`, is the newest when the loop ends.
    for (const auto& c : cases) {
        const MeasuredLength got = LengthOfMeasurement(Distance(db, c.from, c.to, 400000), {part});
        EXPECT_DOUBLE_EQ(got.length, c.length);
        EXPECT_EQ(got.problem, c.problem);
    }
    EXPECT_EQ(LengthOfMeasurement(nullptr, {part}).problem, kNoMeasuredLength);

    // The newest distance unless one is selected.
    EXPECT_EQ(MeasurementToMatch(db.GetActiveDataSet())->features[0]->pickedItem, other);
    Measure::RPMeasurement* chosen = Distance(db, part, part, 100000);
    chosen->selected = true;
    EXPECT_EQ(MeasurementToMatch(db.GetActiveDataSet()), chosen);
    // Left selected, this 10 mm distance would be preferred in the dialog and give 50 / 10 = 5
    // instead of the 1.25 expected below.
    chosen->selected = false;

    // In the dialog: 40 mm measured on the part, matched to 50.
    Distance(db, part, part, 400000);
    OperationRescaleParameters p;
    Script([&](HWND d) {
        Tab(d, Dlg::kMatchPage);
        // Choice 3 takes the length from the measurement and not from the size of the part, so the
        // 100 mm part is matched by its 40 mm distance.
        Click(d, Dlg::kMatchAxes[3]);
        Type(d, Dlg::kMatchTarget, L"50");
    });
    ASSERT_TRUE(RunRescaleDialog({part}, p));
    EXPECT_DOUBLE_EQ(p.factorX, 1.25);
    EXPECT_DOUBLE_EQ(p.factorZ, 1.25);
    EXPECT_TRUE(p.uniform);
}

TEST_F(Rescale, PickingHandsTheMainWindowOverUntilAMeasurementOnTheSelectionArrives)
{
    CorvanCore::Part* part = modtest::AddPart(db, 0, 0, 0, 1000000);
    CorvanCore::Part* other = modtest::AddPart(db, 2000000, 0, 0, 1000000, false);
    // Measured before the dialog: not what the pick takes.
    Distance(db, part, part, 100000);
    Dlg* shown = nullptr;
    OperationRescaleParameters p;
    // The steps follow the pick in order: start it and add an unsuitable distance, answer the
    // resulting message, add a suitable distance, then type the target and press OK.
    hvn::win::Prompter::ScriptSteps({
        {0,
         [&](HWND d) {
             // Kept for the later steps, which run while the same dialog is open. It is not used
             // once RunRescaleDialog has returned.
             shown = static_cast<Dlg*>(CWnd::FromHandle(d));
             Tab(d, Dlg::kMatchPage);
             EXPECT_TRUE(::IsWindowEnabled(Control(d, Dlg::kMatchPick)));
             EXPECT_FALSE(::IsWindowEnabled(main.m_hWnd)) << "held off while the dialog runs";
             ::SendMessageW(::GetParent(Control(d, Dlg::kMatchPick)), WM_COMMAND,
                            MAKEWPARAM(Dlg::kMatchPick, BN_CLICKED), LPARAM(Control(d, Dlg::kMatchPick)));
             EXPECT_TRUE(shown->IsPicking());
             EXPECT_TRUE(::IsWindowEnabled(main.m_hWnd)) << "handed over for measuring";
             // Escape meanwhile ends the measuring only.
             ::SendMessageW(d, WM_COMMAND, IDCANCEL, 0);
             EXPECT_FALSE(shown->IsPicking());
             EXPECT_FALSE(::IsWindowEnabled(main.m_hWnd));
             // The cancel has ended the pick and not the dialog, so the next messages still have a
             // window to go to.
             ASSERT_TRUE(::IsWindow(d));
             ::SendMessageW(::GetParent(Control(d, Dlg::kMatchPick)), WM_COMMAND,
                            MAKEWPARAM(Dlg::kMatchPick, BN_CLICKED), LPARAM(Control(d, Dlg::kMatchPick)));
             EXPECT_TRUE(shown->IsPicking());
             // Starting a pick chooses the measured length by itself, and the target stays locked
             // until a usable length has come.
             EXPECT_EQ(::SendMessageW(Control(d, Dlg::kMatchAxes[3]), BM_GETCHECK, 0, 0), BST_CHECKED);
             EXPECT_FALSE(::IsWindowEnabled(Control(d, Dlg::kMatchTarget)));
             // Measured on a part outside the selection: said, and not taken.
             Distance(db, other, other, 300000);
         },
         {}},
        {IDOK, nullptr, {}},
        {0,
         [&](HWND d) {
             EXPECT_EQ(Logged(L"not among the parts to rescale"), 1);
             // A refused distance does not end the pick, so the user can measure again without
             // pressing the button once more.
             EXPECT_TRUE(shown->IsPicking());
             EXPECT_FALSE(::IsWindowEnabled(Control(d, Dlg::kMatchTarget)));
             Distance(db, part, part, 400000);
         },
         {}},
        {0,
         [&](HWND d) {
             EXPECT_FALSE(shown->IsPicking());
             EXPECT_FALSE(::IsWindowEnabled(main.m_hWnd)) << "taken back once the length came";
             // Checked before typing: setting text by message would work on a disabled edit too
             // and hide a target that was never unlocked.
             ASSERT_TRUE(::IsWindowEnabled(Control(d, Dlg::kMatchTarget)));
             Type(d, Dlg::kMatchTarget, L"50");
             ::SendMessageW(d, WM_COMMAND, IDOK, 0);
         },
         {}},
    });
    ASSERT_TRUE(RunRescaleDialog({part}, p));
    // The 400000 units of the last distance are 40 mm, so 50 gives 1.25. The 10 mm distance made
    // before the dialog would have given 5.
    EXPECT_DOUBLE_EQ(p.factorX, 1.25);
    EXPECT_TRUE(::IsWindowEnabled(main.m_hWnd));

    // A part to rescale deleted while the main window is handed over ends the dialog.
    hvn::win::Prompter::ScriptSteps({{0,
                                      [&](HWND d) {
                                          Tab(d, Dlg::kMatchPage);
                                          ::SendMessageW(::GetParent(Control(d, Dlg::kMatchPick)), WM_COMMAND,
                                                         MAKEWPARAM(Dlg::kMatchPick, BN_CLICKED),
                                                         LPARAM(Control(d, Dlg::kMatchPick)));
                                          // Takes the part away while the pick is running; the
                                          // step sends neither OK nor Cancel, so the dialog has to
                                          // end by itself.
                                          db.RemoveItem(part, false);
                                      },
                                      {}}});
    // Counts the message boxes in the whole log. The log still holds those of the first run, so
    // the value taken before the second run is compared with the one after it.
    const auto boxes = [] {
        int n = 0;
        for (const auto& entry : hvn::win::Prompter::Log())
            n += entry.kind == L"MessageBox";
        return n;
    };
    const int asked = boxes();
    EXPECT_FALSE(RunRescaleDialog({part}, p));
    EXPECT_EQ(boxes(), asked) << "ended at once, not by the default buttons";
    EXPECT_EQ(hvn::win::Prompter::Overruns(), 0u);
    // The main window was handed over when the part vanished, and it must be usable after this
    // early end as well.
    EXPECT_TRUE(::IsWindowEnabled(main.m_hWnd));
}

// Kept after the tests that read the name counter from its start.
class FactorLibrary : public modtest::DialogTest {
protected:
    FactorLibrary()
    {
        EXPECT_TRUE(manager.Create(CDlgUserDataManager2::kTemplate, &main));
        manager.ShowWindow(SW_SHOW);
    }
    ~FactorLibrary() override { manager.DestroyWindow(); }
    void Click(UINT id)
    {
        ::SendMessageW(manager.m_hWnd, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(::GetDlgItem(manager.m_hWnd, int(id))));
    }
    // The row travels in WPARAM; of the structure, LVM_SETITEMSTATE uses just the state and its
    // mask, so the other fields can stay zero.
    void SelectRow(int row)
    {
        LVITEMW state{};
        state.stateMask = LVIS_SELECTED;
        state.state = LVIS_SELECTED;
        ::SendMessageW(::GetDlgItem(manager.m_hWnd, int(CDlgUserDataManager2::kList)), LVM_SETITEMSTATE, WPARAM(row),
                       LPARAM(&state));
    }
    static std::wstring Text(HWND dialog, UINT id)
    {
        wchar_t text[64] = {};
        ::GetDlgItemTextW(dialog, int(id), text, 64);
        return text;
    }
    // Reads the stored entries and not the rows on screen, which is why the test checks the row
    // count of the list separately at its end.
    std::vector<std::wstring> Names()
    {
        std::vector<std::wstring> names;
        for (const RescaleFactorInfo& entry : ReadRescaleLibrary())
            names.push_back(entry.name);
        return names;
    }

    CDlgUserDataManager2 manager{L"Library", &main};
};

TEST_F(FactorLibrary, AddProposesTheNextNumbersEditAndDeleteNeedARowAndUniformCopiesX)
{
    ASSERT_TRUE(Names().empty());
    std::wstring firstName, yAfterX;
    bool zEnabled = true;
    hvn::win::Prompter::ScriptSteps({{0,
                                      [&](HWND d) {
                                          // Read before the name is overwritten, as the second
                                          // proposal is compared with this one.
                                          firstName = Text(d, CDlgRescaleFactor::kName);
                                          ::SetDlgItemTextW(d, int(CDlgRescaleFactor::kFactors[0]), L"2.5");
                                          // Setting the text of X alone has already filled Y; the
                                          // test sends no notification of its own here.
                                          yAfterX = Text(d, CDlgRescaleFactor::kFactors[1]);
                                          zEnabled = ::IsWindowEnabled(::GetDlgItem(d, int(CDlgRescaleFactor::kFactors[2]))) != FALSE;
                                          ::SetDlgItemTextW(d, int(CDlgRescaleFactor::kName), L"Wide");
                                          ::SendMessageW(d, WM_COMMAND, IDOK, 0);
                                      },
                                      {}}});
    Click(CDlgUserDataManager2::kAdd);
    EXPECT_EQ(yAfterX, L"2.5") << "uniform: X goes to all three";
    EXPECT_FALSE(zEnabled);
    ASSERT_EQ(Names(), (std::vector<std::wstring>{L"Wide"}));
    EXPECT_FLOAT_EQ(ReadRescaleLibrary()[0].factors[2], 2.5f);

    std::wstring secondName;
    hvn::win::Prompter::ScriptSteps({{0,
                                      [&](HWND d) {
                                          secondName = Text(d, CDlgRescaleFactor::kName);
                                          ::SendMessageW(d, WM_COMMAND, IDOK, 0);
                                      },
                                      {}}});
    Click(CDlgUserDataManager2::kAdd);
    // rfind from position 0 tests for the prefix. The number itself is left open, because names
    // proposed earlier in the same process move the counter on.
    ASSERT_EQ(firstName.rfind(L"Factor ", 0), 0u) << firstName;
    // substr(7) skips the seven characters of "Factor ". If the first proposal was "Factor 3", the
    // second must be "Factor 4".
    EXPECT_EQ(secondName, L"Factor " + std::to_wstring(std::stoi(firstName.substr(7)) + 1))
        << "the next number, although the first entry was renamed";
    EXPECT_EQ(Names().size(), 2u);

    // No row is selected at this point, so both buttons must answer with one message and leave the
    // two entries alone.
    for (UINT button : {CDlgUserDataManager2::kEdit, CDlgUserDataManager2::kDelete}) {
        hvn::win::Prompter::ClearLog();
        hvn::win::Prompter::ScriptSteps({{IDOK, nullptr, {}}});
        Click(button);
        EXPECT_EQ(hvn::win::Prompter::Log().size(), 1u) << "no row: message";
        EXPECT_EQ(Names().size(), 2u);
    }

    // Row 0 is "Wide", the entry added first, so the one with the proposed name is left.
    SelectRow(0);
    Click(CDlgUserDataManager2::kDelete);
    EXPECT_EQ(Names(), (std::vector<std::wstring>{secondName}));
    EXPECT_EQ(::SendMessageW(::GetDlgItem(manager.m_hWnd, int(CDlgUserDataManager2::kList)), LVM_GETITEMCOUNT, 0, 0), 1);
}

} // namespace
