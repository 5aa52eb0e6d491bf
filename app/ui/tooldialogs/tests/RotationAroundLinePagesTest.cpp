// The rotation pages from their templates: the line page's rotation from a line held by
// mode 60, the line following its part, the mode left when the page goes, and the point
// page's log and copy option.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "../../mouse/tests/MouseTestSupport.h"
#include "LineModeRig.h"
#include "ToolDialogsTestSupport.h"
#include "model/operations/manager/OperationManager.h"
#include "model/scene/core/Application.h"
#include "model/scene/core/Notifications.h"
#include "model/scene/database/Database.h"
#include "platform/mfc/CDocView.h"
#include "platform/mfc/CWinApp.h"
#include "ui/mouse/placing/RotateAroundLine.h"
#include "ui/tooldialogs/transform/RotationAroundLinePages.h"

namespace {

using Vec = MMPoint3d<double>;

// Records the updates it is asked for.
class HintView : public CView {
public:
    // Keeps the hints in the order of the calls, so both their number and their values can be
    // checked.
    void OnUpdate(CView*, LPARAM hint, CObject*) override { hints.push_back(int(hint)); }
    // CView leaves OnDraw pure virtual; without this empty body the view could not be
    // instantiated.
    void OnDraw(CDC*) override {}
    std::vector<int> hints;
};

// Counts the overlay refreshes that reach the installed command host, so a test can compare the
// count before and after a notification.
class OverlayCountingHost : public mousetest::QuietCommandHost {
public:
    void RefreshAllViewOverlays() override { ++refreshes; }
    int refreshes = 0;
};

// Tests the line page and the point page as real child windows, with the line page working against
// the mouse mode held by the rig. PickLine puts mode 60 on top with a line, the page reads its
// angle and copy box on request, and notifications sent through the document notifier or the
// database proxy make the line follow the model. The fixture creates the line page for each test;
// the point page is made locally where it is needed.
class RotationPages : public ::testing::Test {
protected:
    // The main window comes first because the rig and the page are built on it. Notifier and
    // command host are installed before the page is created, so they are there from its first
    // message on.
    RotationPages()
    {
        EXPECT_TRUE(main.CreateEx(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, CRect(0, 0, 800, 600), nullptr, 0));
        app.m_pMainWnd = &main;
        rig.emplace(main);
        lineMode = rig->lineMode;
        document.SetEnabled(true);
        CorvanCore::SetDocumentNotifier(&document);
        DocumentHooks::InstallCommandHost(&host);
        linePage = std::make_unique<CDlgRotationAroundLine>();
        EXPECT_TRUE(linePage->Create(CDlgRotationAroundLine::kTemplate, &main));
    }
    // Takes things down in reverse: the page goes while host, notifier and line mode still exist,
    // and the rig goes before the main window. The page may already be gone, as one test destroys
    // it itself.
    ~RotationPages() override
    {
        if (linePage)
            linePage->DestroyWindow();
        linePage.reset();
        DocumentHooks::InstallCommandHost(nullptr);
        CorvanCore::SetDocumentNotifier(nullptr);
        app.m_pMainWnd = nullptr;
        rig.reset();
        main.DestroyWindow();
    }
    CorvanCore::Database& Db() { return *application.GetDatabase(); }
    int Top() const { return rig->Top(); }
    void PickLine(const Vec& a, const Vec& b) { rig->PickLine(*linePage, MMLine(a, b)); }
    void TypeAngle(const wchar_t* text) { linePage->SetDlgItemText(int(CDlgRotationAroundLine::kAngle), text); }

    CWinApp app{L"RotationPages"};
    CorvanCore::Application application;
    OperationManager operations;
    MNotifier document;
    OverlayCountingHost host;
    CWnd main;
    // Optional because it needs a created main window, which exists only once the constructor's
    // body runs.
    std::optional<tooldialogstest::LineModeRig> rig;
    // Borrowed from the rig and not valid after the rig is reset.
    MMouseRotateAroundLine* lineMode = nullptr;
    std::unique_ptr<CDlgRotationAroundLine> linePage;
};

TEST_F(RotationPages, TheLineRotationTurnsTheAngleIntoThreeAnglesAboutTheLinesFirstPoint)
{
    EXPECT_EQ(linePage->GetPicture().GetTransparentColour(), RGB(255, 0, 255));
    // The line runs along X, so only the first angle can differ from zero. Its fractions tell
    // truncation from rounding: 10.7 must give 10, not 11, and -20.9 must give -20, not -21.
    PickLine(Vec(10.7, -20.9, 3.2), Vec(110.7, -20.9, 3.2));
    ASSERT_EQ(Top(), 60);
    EXPECT_TRUE(linePage->IsPicking());
    struct Case {
        const wchar_t* typed;
        float normalised;
        bool produced;
        double angleX;
    };
    // Whole turns are taken off and the sign is kept: 450 - 360 = 90, -450 + 360 = -90. 720 leaves
    // 0, which is no rotation at all.
    const Case cases[] = {{L"450", 90.0f, true, 90.0}, {L"-450", -90.0f, true, -90.0}, {L"720", 0.0f, false, 0.0},
                          {L"30", 30.0f, true, 30.0}};
    for (const Case& c : cases) {
        TypeAngle(c.typed);
        LineRotation rotation;
        // A marker value, so that a refused rotation can be seen to leave the caller's structure
        // untouched.
        rotation.angles[0] = 1234.0;
        EXPECT_EQ(linePage->GetLineRotation(rotation), c.produced) << c.typed;
        EXPECT_FLOAT_EQ(linePage->GetAngle(), c.normalised) << c.typed;
        if (!c.produced) {
            EXPECT_EQ(rotation.angles[0], 1234.0) << "nothing filled for " << c.typed;
            continue;
        }
        EXPECT_NEAR(rotation.angles[0], c.angleX, 1e-4) << c.typed;
        EXPECT_NEAR(rotation.angles[1], 0.0, 1e-4) << c.typed;
        EXPECT_NEAR(rotation.angles[2], 0.0, 1e-4) << c.typed;
        // Point A, truncated toward zero.
        EXPECT_EQ(rotation.centre[0], 10);
        EXPECT_EQ(rotation.centre[1], -20);
        EXPECT_EQ(rotation.centre[2], 3);
        EXPECT_FALSE(rotation.copy);
    }

    TypeAngle(L"90");
    linePage->CheckDlgButton(int(CDlgRotationAroundLine::kCopy), BST_CHECKED);
    LineRotation copied;
    ASSERT_TRUE(linePage->GetLineRotation(copied));
    EXPECT_TRUE(copied.copy);
    // Angles are written with six decimals, the centre as the truncated whole numbers.
    EXPECT_EQ(FormatRotationLog(copied), L"Angles: 90.000000, 0.000000, 0.000000, Rotation Center [10 -20 3]");

    // No line, or the mode not on top: nothing.
    lineMode->SetAxis(MMLine());
    LineRotation none;
    EXPECT_FALSE(linePage->GetLineRotation(none));
    // A usable line is set again first, so the refusal after picking has ended can only come from
    // the mode no longer being on top.
    lineMode->SetAxis(MMLine(Vec(0, 0, 0), Vec(0, 0, 100)));
    linePage->FinishLinePicking();
    EXPECT_EQ(Top(), 11);
    EXPECT_FALSE(linePage->IsPicking());
    EXPECT_FALSE(linePage->GetLineRotation(none));
}

TEST_F(RotationPages, TheLineFollowsItsPartAndClearsWhenThePartIsGone)
{
    CorvanCore::Part* part = tooldialogstest::AddTrianglePart(Db(), true);
    PickLine(Vec(0, 0, 0), Vec(100, 0, 0));
    // Ties the line to the part and gives the transformation it had when picked, from which the
    // first move is measured.
    linePage->OnAxisPart(&part->GetGlobalGuid(), &part->GetTransformation());

    MMTransformMatrix moved;
    moved.SetTranslation(Vec(5, 7, 9));
    part->SetTransformation(moved);
    CorvanCore::Notifications::Old::Notification partsChanged(nullptr, CorvanCore::DocPartsChanged);
    document.Notify(&partsChanged);
    EXPECT_EQ(lineMode->GetAxis(), MMLine(Vec(5, 7, 9), Vec(105, 7, 9)));
    // A second move is measured from the first, not from the pick.
    moved.SetTranslation(Vec(5, 7, 19));
    part->SetTransformation(moved);
    document.Notify(&partsChanged);
    // Only the difference between the two placements is added: Z goes from 9 to 9 + 10 = 19.
    // Applying the whole second translation to the line already moved would give 28.
    EXPECT_EQ(lineMode->GetAxis(), MMLine(Vec(5, 7, 19), Vec(105, 7, 19)));

    Db().RemoveItem(part, false);
    CorvanCore::Notifications::OperationCompleted removed(CorvanCore::Notifications::PartRemoved |
                                                          CorvanCore::Notifications::ItemRemoved);
    Db().GetNotificationProxy()->Notify(&removed);
    EXPECT_EQ(lineMode->GetAxis(), MMLine());

    // Another active data set drops the line and refreshes the overlays.
    lineMode->SetAxis(MMLine(Vec(0, 0, 0), Vec(1, 0, 0)));
    // Earlier steps may have refreshed too, so only the increase is compared.
    const int refreshes = host.refreshes;
    CorvanCore::Notifications::OperationCompleted activated(CorvanCore::Notifications::ActiveDataSetChanged);
    Db().GetNotificationProxy()->Notify(&activated);
    EXPECT_EQ(lineMode->GetAxis(), MMLine());
    EXPECT_EQ(host.refreshes, refreshes + 1);
}

TEST_F(RotationPages, HidingOrDestroyingTheLinePageLeavesModeSixty)
{
    linePage->ShowWindow(SW_SHOW);
    PickLine(Vec(0, 0, 0), Vec(1, 0, 0));
    ASSERT_EQ(Top(), 60);
    linePage->ShowWindow(SW_HIDE);
    EXPECT_EQ(Top(), 11);
    EXPECT_FALSE(linePage->IsEnabled()) << "a hidden page does not follow the model";
    linePage->ShowWindow(SW_SHOW);
    EXPECT_TRUE(linePage->IsEnabled());

    PickLine(Vec(0, 0, 0), Vec(1, 0, 0));
    ASSERT_EQ(Top(), 60);
    // The window is destroyed before its object, and the reset pointer tells the fixture's
    // destructor that nothing is left to do.
    linePage->DestroyWindow();
    linePage.reset();
    EXPECT_EQ(Top(), 11);
}

TEST_F(RotationPages, ThePointPageHidesItsCopyOptionOnRequestAndLogsItsCentre)
{
    for (bool hide : {false, true}) {
        CDlgRotationAroundPoint page;
        page.SetHideCopyOption(hide);
        ASSERT_TRUE(page.Create(CDlgRotationAroundPoint::kTemplate, &main));
        // The style bit is read because IsWindowVisible would also depend on the page itself,
        // which this test never shows.
        EXPECT_EQ((page.GetDlgItem(int(CDlgRotationAroundPoint::kCopy))->GetStyle() & WS_VISIBLE) != 0, !hide);
        page.SetDlgItemText(int(CDlgRotationAroundPoint::kCentreX), L"1.5");
        page.SetDlgItemText(int(CDlgRotationAroundPoint::kCentreY), L"-2");
        // Copies the edit texts into the members; centre does not hold the typed values before
        // this call.
        page.UpdateData(TRUE);
        EXPECT_FLOAT_EQ(page.centre[0], 1.5f);
        EXPECT_FLOAT_EQ(page.centre[1], -2.0f);
        const std::wstring text = page.BuildLogText();
        EXPECT_EQ(text.rfind(L"Rotation angles about the axes\r\n", 0), 0u) << text;
        EXPECT_NE(text.find(L"[X] = 1.5"), std::wstring::npos) << text;
        page.DestroyWindow();
    }
}

TEST_F(RotationPages, AnUnchangedCentreAsksTheActiveViewForItsUpdate)
{
    // Frame and view delete themselves with their windows.
    auto* frame = new CFrameWnd();
    ASSERT_TRUE(frame->Create(nullptr, L"frame"));
    auto* view = new HintView();
    ASSERT_TRUE(view->Create(nullptr, L"view", WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, 100), frame, 1));
    frame->SetActiveView(view, FALSE);
    // The view becomes reachable as the active view of the application's main frame, so the frame
    // stands in for the plain main window during this test.
    app.m_pMainWnd = frame;
    CDlgRotationAroundPoint page;
    page.centre[0] = page.previousCentre[0] = 4.0f;
    page.ConfirmCentre();
    EXPECT_EQ(view->hints, std::vector<int>{int(CDlgRotationAroundPoint::kUnchangedCentreUpdate)});
    // One differing coordinate is enough to make the centre changed, and the number of recorded
    // hints must then stay at one.
    page.centre[2] = 1.0f;
    page.ConfirmCentre();
    EXPECT_EQ(view->hints.size(), 1u);
    // The main window is put back and the active view cleared before the frame goes, since both
    // objects delete themselves and would leave dangling pointers.
    app.m_pMainWnd = &main;
    frame->SetActiveView(nullptr, FALSE);
    frame->DestroyWindow();
}

} // namespace
