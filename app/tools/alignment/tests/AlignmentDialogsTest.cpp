// The alignment and constraint windows headless, with the mouse mode's hand-over standing in
// for a pick: choosing the kinds, the predefined reference and the operation executes the
// constraint, which the alignment window lists; its buttons follow the executed list and
// its Cancel rejects. In the quotation only the predefined references are offered as second
// entities; the alignment window first shows in the main window's bottom-right corner.
#include <algorithm>

#include <gtest/gtest.h>

#include "AlignmentTestSupport.h"
#include "alignment/model/AlignEntities.h"
#include "alignment/ui/AlignMouseMode.h"
#include "alignment/ui/AlignmentDialogs.h"
#include "common/strings/LoadResourceText.h"
#include "model/operations/undo/UndoableAction.h"
#include "model/scene/database/History.h"
#include "platform/win/window/Input.h"

namespace {

using Alignment::CDlgAddConstraint;
using Alignment::CDlgAlignment;
using aligntest::AddPart;
using aligntest::Where;

// The base fixture is complete before the window takes main as its parent and is torn down after
// it, so the parent outlives the dialog.
class AlignmentWindows : public aligntest::AlignmentTest {
protected:
    AlignmentWindows()
    {
        window.blockCommands = false;
        EXPECT_TRUE(window.Create(CDlgAlignment::kTemplate, &main));
        // The windows and the tests share this one object: a test drives the dialogs and reads the
        // resulting state through the pointer.
        data = Alignment::CreateAlignData(db.GetActiveDataSet());
        {
            // The braces end the start action before the window is bound, so the constraints
            // executed later are not recorded inside it.
            CorvanCore::UndoableActionScope start(Alignment::kAlignmentStartKind);
        }
        window.Bind(data);
        window.OpenConstraintDialog();
    }
    ~AlignmentWindows() override
    {
        // A test may already have closed the window through its Cancel, so the handle is checked
        // first.
        if (window.m_hWnd)
            window.DestroyWindow();
    }
    // An id without a control also reads as disabled, because GetDlgItem then gives null and
    // IsWindowEnabled answers FALSE for it.
    bool Enabled(CWnd& dialog, UINT id) { return ::IsWindowEnabled(::GetDlgItem(dialog.m_hWnd, int(id))) != FALSE; }
    // Asks the list control itself, so the count is what the window shows and not what the data
    // holds.
    int Rows() { return int(::SendDlgItemMessageW(window.m_hWnd, int(CDlgAlignment::kList), LVM_GETITEMCOUNT, 0, 0)); }
    std::vector<int32_t> Offered(UINT id) { return constraint().Offered(id); }
    // Dereferences without a check and so relies on OpenConstraintDialog in the constructor having
    // made the window.
    CDlgAddConstraint& constraint() { return *window.GetConstraintDialog(); }

    CDlgAlignment window{&main};
    Alignment::MAlignData* data = nullptr;
};

// Walks the whole path: PickFirst, FirstPicked and SecondPicked follow the choices, OK executes
// the constraint, and Cancel in the alignment window takes it back.
TEST_F(AlignmentWindows, APickedPointAndThePredefinedOriginExecuteAsOneListedConstraint)
{
    CorvanCore::Part* part = AddPart(db, 1000, 2000, 3000, 1000);
    const MMPoint3d<double> corner{1000, 2000, 3000};
    ASSERT_NE(window.GetConstraintDialog(), nullptr);
    EXPECT_EQ(window.FreedomText(), L"Free to move: 3, to turn: 3");
    EXPECT_FALSE(Enabled(window, CDlgAlignment::kUndoLast));
    EXPECT_FALSE(Enabled(constraint(), IDOK));

    constraint().ChooseFirst(1);
    EXPECT_EQ(data->GetState(), Alignment::PickFirst);
    // The pick is given where the corner lies in the world, so it goes through the part's
    // placement first.
    auto picked = Alignment::MAlignEntity::Point(Where(*part, corner));
    picked->part = part;
    // The entity is moved into the data, and picked is empty afterwards.
    ASSERT_TRUE(Alignment::OfferEntity(*data, std::move(picked)));
    EXPECT_EQ(data->GetState(), Alignment::FirstPicked);
    const std::vector<int32_t> seconds = Offered(CDlgAddConstraint::kSecond);
    EXPECT_NE(std::find(seconds.begin(), seconds.end(), 9), seconds.end()) << "the origin is offered";

    constraint().ChooseSecond(9);
    EXPECT_EQ(data->GetState(), Alignment::SecondPicked);
    // The whole list is compared, so a further operation offered for two points would fail here.
    EXPECT_EQ(Offered(CDlgAddConstraint::kOperation), std::vector<int32_t>{3}) << "points only coincide";
    constraint().ChooseOperation(3);
    EXPECT_TRUE(Enabled(constraint(), IDOK));
    // The operation's name as the dialog took it, from the module's texts.
    const std::wstring coincident = MAlignOperation(3).name;
    // The table is installed only after the operation's name was read, so the name comes from the
    // texts the dialog used. It has to be in place before OK is sent, because the history comment
    // written then takes the word Point from it.
    ResourceTextTable texts;
    texts.Set(34129, L"Point");
    ScopedResourceTextProvider provider(&texts);
    ::SendMessageW(constraint().m_hWnd, WM_COMMAND, IDOK, 0);

    // The corner started at (1000, 2000, 3000), so the part has moved by about -1000 in x and
    // -3000 in z.
    EXPECT_NEAR(Where(*part, corner).x, 0.0, 1e-3) << "the corner on the origin";
    EXPECT_NEAR(Where(*part, corner).z, 0.0, 1e-3);
    EXPECT_EQ(Rows(), 1);
    EXPECT_TRUE(Enabled(window, CDlgAlignment::kUndoLast));
    // Two coinciding points fix all three movements, 3 to 0, but the part can still turn about the
    // shared point in three ways.
    EXPECT_EQ(window.FreedomText(), L"Free to move: 0, to turn: 3");
    EXPECT_FALSE(constraint().IsWindowVisible());
    // The platform's history tells what was aligned to what, and how.
    MHistory* history = CorvanCore::HistoryUtilities::GetPlatformHistory(db.GetActiveDataSet());
    ASSERT_TRUE(history && history->GetCount() > 0);
    // The newest milestone is the last one; the count checked above keeps the index from going
    // below zero.
    const MHistoryMilestone* entry = history->Get(history->GetCount() - 1);
    EXPECT_EQ(entry->key, L"Align");
    // Both entities read Point, since the picked corner and the predefined origin are of the same
    // sort.
    EXPECT_EQ(entry->comment, L"[Entity] = Point\n[Reference] = Point\n[Operation] = " + coincident + L"\n");

    ::SendMessageW(window.m_hWnd, WM_COMMAND, IDCANCEL, 0);
    // The constraint had already been executed, so Cancel has to undo it and not merely close the
    // window: x goes from 0 back to 1000.
    EXPECT_NEAR(Where(*part, corner).x, 1000.0, 1e-6) << "Cancel rejects";
    EXPECT_EQ(data->GetState(), Alignment::Finished);
}

// The box point of the selected parts, its dialog left at the middle of every axis: the
// integer centre, halves dropped toward zero.
TEST_F(AlignmentWindows, TheBoxPointDialogAtItsDefaultsGivesTheIntegerCentre)
{
    // The box spans x from -3 to 4, y from 0 to 7 and z from 10 to 17. The exact middles 0.5, 3.5
    // and 13.5 become the 0, 3 and 13 expected below.
    CorvanCore::Part* part = AddPart(db, -3, 0, 10, 7);
    constraint().ChooseFirst(1);
    auto picked = Alignment::MAlignEntity::Point({-3, 0, 10});
    picked->part = part;
    ASSERT_TRUE(Alignment::OfferEntity(*data, std::move(picked)));
    bool shown = false;
    // The step must be scripted before ChooseSecond, which opens the dialog and comes back only
    // when it is closed. The flag proves that it really opened.
    hvn::win::Prompter::ScriptSteps({{0,
                                      [&](HWND dialog) {
                                          shown = true;
                                          ::SendMessageW(dialog, WM_COMMAND, IDOK, 0);
                                      },
                                      {}}});
    constraint().ChooseSecond(11);
    EXPECT_TRUE(shown);
    // Stops the test unless a second entity was taken, because the current constraint is
    // dereferenced next.
    ASSERT_EQ(data->GetState(), Alignment::SecondPicked);
    // In a constraint, fixed holds the second entity, the reference, and moving holds the first
    // one, on the part.
    const MAlignEntityBase* centre = data->GetCurrent()->fixed.get();
    ASSERT_NE(centre, nullptr);
    EXPECT_EQ(centre->point.x, 0.0);
    EXPECT_EQ(centre->point.y, 3.0);
    EXPECT_EQ(centre->point.z, 13.0);
}

TEST_F(AlignmentWindows, CancellingTheConstraintWindowDropsThePendingEntitiesWithoutMoving)
{
    CorvanCore::Part* part = AddPart(db, 1000, 0, 0, 1000);
    constraint().ChooseFirst(1);
    auto picked = Alignment::MAlignEntity::Point({1000, 0, 0});
    picked->part = part;
    ASSERT_TRUE(Alignment::OfferEntity(*data, std::move(picked)));
    // Counted after the pick, so the comparison below measures what Cancel alone adds.
    const size_t steps = operations.GetUndoList().size();
    ::SendMessageW(constraint().m_hWnd, WM_COMMAND, IDCANCEL, 0);
    // The current constraint itself is still there after Cancel; only its entity is gone.
    EXPECT_EQ(data->GetCurrent()->moving, nullptr);
    EXPECT_EQ(operations.GetUndoList().size(), steps);
    // Without a local point, Where gives the translation of the placement, which is 0 although the
    // mesh itself begins at x = 1000.
    EXPECT_EQ(Where(*part).x, 0.0) << "the part's placement unchanged";
    EXPECT_EQ(Rows(), 0);
}

TEST_F(AlignmentWindows, TheQuotationOffersThePredefinedReferencesAlone)
{
    AddPart(db, 0, 0, 0, 1000);
    constraint().ChooseFirst(1);
    // The expected values are gathered in the order of PredefinedItems, so the comparisons below
    // check the order as well as the contents.
    std::vector<int32_t> references;
    for (const Alignment::AlignItem& item : Alignment::PredefinedItems())
        if (data->IsSecondKindAvailable(item.kind))
            references.push_back(item.value);
    // With no references at all, the case that offers them alone would pass on an empty list.
    ASSERT_FALSE(references.empty());
    struct Case {
        int32_t module;
        Alignment::AlignTarget target;
        bool referencesAlone;
    };
    // Only module 6 together with parts as the target narrows the list; changing either one brings
    // the picked kinds and the header back.
    const Case cases[] = {
        {0, Alignment::TargetParts, false},
        {6, Alignment::TargetParts, true},
        {6, Alignment::TargetCoordinateSystem, false}, // a system is aligned as anywhere else
        {3, Alignment::TargetParts, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "module " << c.module << " target " << c.target);
        // Module and target are both set before RefreshControls, and the offered entries are read
        // only after it.
        application.SetActiveModule(c.module);
        data->SetTarget(c.target);
        constraint().RefreshControls();
        const std::vector<int32_t> offered = Offered(CDlgAddConstraint::kSecond);
        if (c.referencesAlone) {
            EXPECT_EQ(offered, references) << "no picked kinds and no header above them";
        } else {
            ASSERT_GE(offered.size(), 2u);
            EXPECT_EQ(offered.front(), 1) << "a picked point first";
            const auto header = std::find(offered.begin(), offered.end(), Alignment::kPredefinedHeader);
            ASSERT_NE(header, offered.end());
            // The copy starts one past the header, which is valid because the header was just
            // found.
            EXPECT_EQ(std::vector<int32_t>(header + 1, offered.end()), references) << "the references under the header";
        }
    }
    application.SetActiveModule(0);
}

TEST_F(AlignmentWindows, TheAlignmentWindowFirstShowsInTheMainWindowsBottomRightCorner)
{
    struct Case {
        CRect main, desktop;
        CPoint topLeft;
    };
    const Case cases[] = {
        {{0, 0, 1000, 800}, {0, 0, 1280, 1024}, {800, 680}},
        {{100, 50, 1280, 1024}, {0, 0, 1280, 1024}, {1080, 904}}, // the corner on the desktop's edge
        {{500, 500, 1500, 1200}, {0, 0, 1280, 1024}, {1060, 904}}, // the main window's corner off the desktop
    };
    // For a window of 200 by 100 the first case gives 1000 - 200 = 800 and 800 - 100 - 20 = 680,
    // so 20 stay free at the bottom. In the third case the desktop's edges count instead and 20
    // stay free at the right as well: 1280 - 200 - 20 = 1060.
    for (const Case& c : cases)
        EXPECT_EQ(Alignment::FirstPlacement(c.main, c.desktop, CSize(200, 100)), c.topLeft);

    // Shown for the first time, without a placement left from before.
    if (!window.IsWindowVisible())
        window.ShowWindow(SW_SHOW);
    CRect shown, frame;
    window.GetWindowRect(&shown);
    main.GetWindowRect(&frame);
    // The fixture's main window covers (0, 0) to (400, 300), so the dialog's corner is expected at
    // (400, 280).
    EXPECT_EQ(shown.BottomRight(), CPoint(frame.right, frame.bottom - 20));
}

} // namespace
