// The bottom-plane tool's settings while a simplified front end runs: the tool's window loads
// and stores them through the main window, which hands them to the front end's record in
// its tools state, to the Kyvern block while the Kyvern module runs its bottom-plane
// command, and otherwise leaves them to the tool's preference chapters.
#include <gtest/gtest.h>

#include <memory>

#include "../../../document/tests/DocumentFixture.h"
#include "common/MUserUnit.h"
#include "machines/editions/pages/platform/BottomPlaneCopies.h"
#include "model/scene/core/IPreferences.h"
#include "ui/preferences/CPreferencesRP.h"
#include "ui/mouse/marking/MarkPlane.h"
#include "ui/tooldialogs/parttools/BottomPlaneDialog.h"

using namespace Corvan::Editions;

namespace {

using Dlg = CDlgBottomPlane;

// The main window's load and store, routed as the running program routes them.
class RoutingMainWindow : public CWnd, public IBottomPlaneSettingsHost {
public:
    bool ReadBottomPlane(BottomPlaneParameters& p) const override
    {
        IBottomPlaneStore* store = BottomPlaneCopyFor(toolsState, kyvernBottomPlane);
        if (store)
            store->ReadBottomPlane(p);
        return store != nullptr;
    }
    bool StoreBottomPlane(const BottomPlaneParameters& p) override
    {
        IBottomPlaneStore* store = BottomPlaneCopyFor(toolsState, kyvernBottomPlane);
        if (store)
            store->StoreBottomPlane(p);
        return store != nullptr;
    }
    bool toolsState = false, kyvernBottomPlane = false;
};

class BottomPlaneCopies : public doctest_support::DocumentTest {
protected:
    BottomPlaneCopies()
    {
        EXPECT_TRUE(main.CreateEx(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, CRect(0, 0, 600, 400), nullptr, 0));
        winApp.m_pMainWnd = &main;
        MUserUnit::GetInstance().SetUnit(MUserUnit::UNIT_MM);
        TheFrontEndBottomPlaneRecord().Clear();
        TheKyvernBottomPlaneBlock().Clear();
    }
    ~BottomPlaneCopies() override
    {
        dialog.reset();
        TheFrontEndBottomPlaneRecord().Clear();
        TheKyvernBottomPlaneBlock().Clear();
        winApp.m_pMainWnd = nullptr;
        main.DestroyWindow();
    }
    Dlg& Open()
    {
        dialog = std::make_unique<Dlg>(&main);
        EXPECT_TRUE(dialog->Create(Dlg::kTemplate, &main));
        return *dialog;
    }
    static double PreferredTolerance()
    {
        return double(CorvanCore::GetPreference<float>(Dlg::kOperationsChapter, L"surface_tolerance", 0));
    }
    static int32_t PreferredPositioning()
    {
        return CorvanCore::GetPreference<int32_t>(Dlg::kOperationsChapter, L"positioning", -1);
    }

    CPreferencesRP preferences;
    RoutingMainWindow main;
    std::unique_ptr<Dlg> dialog;
};

} // namespace

// The front end's tools state and the Kyvern bottom-plane command decide where the tool's
// window writes and from where it reads back; the desktop's preferences stay as they were
// while a copy keeps them, and both copies give back "keep the bottom's height".
TEST_F(BottomPlaneCopies, TheToolsStateAndTheKyvernCommandDecideWhichStoreTheToolUses)
{
    enum Store { Preferences, Record, Block };
    const struct {
        bool toolsState, kyvernBottomPlane;
        Store store;
    } cases[] = {{false, false, Preferences}, {true, false, Record}, {false, true, Block}, {true, true, Block}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.store) * 10 + int(c.toolsState));
        TheFrontEndBottomPlaneRecord().Clear();
        TheKyvernBottomPlaneBlock().Clear();
        CorvanCore::IPreferences::GetInstance()->SetValue(Dlg::kOperationsChapter, L"surface_tolerance", 10.0f);
        CorvanCore::IPreferences::GetInstance()->SetValue(Dlg::kOperationsChapter, L"positioning", int32_t(0));
        main.toolsState = c.toolsState;
        main.kyvernBottomPlane = c.kyvernBottomPlane;
        const IBottomPlaneStore* expected = c.store == Record  ? static_cast<IBottomPlaneStore*>(&TheFrontEndBottomPlaneRecord())
                                            : c.store == Block ? static_cast<IBottomPlaneStore*>(&TheKyvernBottomPlaneBlock())
                                                               : nullptr;
        EXPECT_EQ(BottomPlaneCopyFor(c.toolsState, c.kyvernBottomPlane), expected);

        Open();
        EXPECT_EQ(dialog->positioning, c.store == Preferences ? 0 : 1) << "a copy loads the bottom's height kept";
        dialog->SetDlgItemText(int(Dlg::kSurfaceTolerance), L"2.5");
        dialog->CheckRadioButton(int(Dlg::kPositioning), int(Dlg::kPositioning) + 3, int(Dlg::kPositioning) + 3);
        ASSERT_TRUE(dialog->StoreValues());
        EXPECT_EQ(PreferredTolerance(), c.store == Preferences ? 2.5 : 10.0);
        EXPECT_EQ(PreferredPositioning(), c.store == Preferences ? 3 : 0);

        // What the window shows when it is opened again comes from the same store.
        Open();
        EXPECT_EQ(dialog->surfaceTolerance, 2.5);
        EXPECT_EQ(dialog->positioning, c.store == Preferences ? 3 : 1);
        // The tool's picking reads its tolerances from the same store.
        float angle = 0, distance = 0;
        MMouseMarkPlane::ReadBottomPlaneTolerances(angle, distance);
        EXPECT_NEAR(distance, 2.5 * 10000, 1);
    }
}

// The two copies themselves: the record keeps no positioning and sets it to 1 on every load;
// the block keeps every field but loads the positioning as 1 too, and takes the Kyvern
// page's face choice on its own; a tolerance of another unit is not given back.
TEST(BottomPlaneCopy, WhatTheRecordAndTheBlockGiveBack)
{
    FrontEndBottomPlaneRecord record;
    KyvernBottomPlaneBlock block;
    BottomPlaneParameters untouched;
    untouched.planeChoice = 0;
    untouched.positioning = 2;
    untouched.unitName = L"mm";
    untouched.surfaceTolerance = 7;
    for (IBottomPlaneStore* store : {static_cast<IBottomPlaneStore*>(&record), static_cast<IBottomPlaneStore*>(&block)}) {
        BottomPlaneParameters read = untouched;
        store->ReadBottomPlane(read);
        EXPECT_EQ(read.planeChoice, 0) << "nothing stored: what was given stays";
        EXPECT_EQ(read.surfaceTolerance, 7);
        EXPECT_EQ(read.positioning, 1);

        BottomPlaneParameters stored;
        stored.planeChoice = 1;
        stored.positioning = 3;
        stored.unitName = L"inch";
        stored.surfaceTolerance = 0.25;
        stored.angleDeviation = 4;
        store->StoreBottomPlane(stored);
        read = untouched;
        store->ReadBottomPlane(read);
        EXPECT_EQ(read.planeChoice, 1);
        EXPECT_EQ(read.positioning, 1);
        EXPECT_EQ(read.angleDeviation, 4);
        EXPECT_EQ(read.surfaceTolerance, 7) << "the inch tolerance is not the millimetre one";
        read.unitName = L"inch";
        store->ReadBottomPlane(read);
        EXPECT_EQ(read.surfaceTolerance, 0.25);
    }
    KyvernBottomPlaneBlock chosen;
    chosen.SetPlaneChoice(0);
    BottomPlaneParameters read;
    read.planeChoice = 1;
    chosen.ReadBottomPlane(read);
    EXPECT_EQ(read.planeChoice, 0) << "the page's choice";
    EXPECT_EQ(read.surfaceTolerance, 10.0) << "nothing else was stored";
}
