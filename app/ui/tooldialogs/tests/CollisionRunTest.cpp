// The collision check as the view's commands run it: the dialog's choices, the detection
// through the operation manager, the colliding parts selected and counted, the others hidden
// on request, and the report.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "base/tests/LogCapture.h"
#include "model/operations/manager/OperationManager.h"
#include "model/scene/core/Application.h"
#include "model/scene/core/IPreferences.h"
#include "model/scene/database/Database.h"
#include "model/scene/items/Group.h"
#include "model/scene/parts/MarkingTransfer.h"
#include "model/scene/parts/StlMarking.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/window/Prompter.h"
#include "ui/preferences/CPreferencesRP.h"
#include "ui/tooldialogs/analysis/CollisionDetectionDialog.h"
#include "ui/tooldialogs/analysis/CollisionRun.h"
#include "ui/tooldialogs/analysis/PlatformAnalysis.h"
#include "ui/tooldialogs/tests/ToolDialogsTestSupport.h"
#include "ui/view/CorvanView.h"

namespace {

using CorvanCore::Part;
using Corner = std::array<int32_t, 3>;

// Records what a detection run reports instead of showing it. The counts are kept as a list so
// that a test sees how often a number was reported as well as its value: {2} is one report of two
// parts, and an empty list is no report.
class Reports : public DetectionUserInterface {
public:
    void ErrNoInputParts() override { ++tooFew; }
    void ErrInvalidParameters(const std::wstring&) override {}
    void CollidedPartsNumber(int32_t number) override { counts.push_back(number); }
    int tooFew = 0;
    std::vector<int32_t> counts;
};

// Parts go into the active data set of a real database and detection runs through a real operation
// manager. The view's command hook is shared state that RegisterCollisionToolDialogs fills, so the
// destructor clears it along with the prompter.
class CollisionRun : public ::testing::Test {
protected:
    ~CollisionRun() override
    {
        hvn::win::Prompter::ClearScript();
        hvn::win::Prompter::ClearLog();
        CCorvanView::Hooks().delegatedCommand = nullptr;
    }
    // Builds a part from a single triangle. The raw pointers are passed on, the mesh to the part
    // and the part to the data set, and the fixture deletes neither.
    Part* AddPart(const Corner& a, const Corner& b, const Corner& c)
    {
        auto* mesh = new MStlBase();
        mesh->AddTriangle(a.data(), b.data(), c.data());
        auto* part = new Part(mesh);
        application.GetDatabase()->MoveItemToDataSet(application.GetDatabase()->GetActiveDataSet(), part, false);
        return part;
    }
    // A flat triangle, one standing through it and one far away.
    void AddScene()
    {
        flat = AddPart({0, 0, 0}, {100, 0, 0}, {0, 100, 0});
        // At z = 0 this triangle is cut along y = 20 from x = 15 to x = 25, which lies inside the
        // flat one, so the two really cross and don't just touch.
        standing = AddPart({10, 20, -50}, {30, 20, -50}, {20, 20, 50});
        // Begins at x = 100000 while the flat part ends at 100, so the gap is 99900 units, just
        // under 10 mm. The tests with a clearance depend on this distance.
        far = AddPart({100000, 0, 0}, {100100, 0, 0}, {100000, 100, 0});
    }

    CWinApp app{L"CollisionRun"};
    tooldialogstest::MainWindow main{app};
    CorvanCore::Application application;
    CPreferencesRP preferences;
    OperationManager operations;
    Part* flat = nullptr;
    Part* standing = nullptr;
    Part* far = nullptr;
};

TEST_F(CollisionRun, CollidingPartsAreSelectedCountedAndAloneLeftVisibleWhenAsked)
{
    AddScene();
    auto reports = std::make_shared<Reports>();
    ASSERT_TRUE(CollisionDetection::RunCollisionCheck({flat, standing, far}, true, false, MColor(1, 0, 0, 1), 0.0,
                                                      reports));
    // The number counts parts and not pairs: one crossing pair gives 2, reported once.
    EXPECT_EQ(reports->counts, std::vector<int32_t>{2});
    EXPECT_TRUE(flat->IsSelected() && standing->IsSelected());
    EXPECT_FALSE(far->IsSelected());
    EXPECT_TRUE(flat->IsVisible() && standing->IsVisible());
    EXPECT_FALSE(far->IsVisible());
}

TEST_F(CollisionRun, AGroupPartnerOfACollidingPartStaysVisibleAndIsNamedInTheLog)
{
    AddScene();
    // This part lies about 20 mm from the flat one and touches nothing. Like the far part it would
    // be hidden, if it were not in a group with the flat part.
    Part* partner = AddPart({200000, 0, 0}, {200100, 0, 0}, {200000, 100, 0});
    partner->SetName(L"partner");
    ASSERT_TRUE(CorvanCore::Group::Create({flat, partner}));
    // The capture starts after the scene and group are built, so that it holds what the detection
    // logs.
    testlog::Capture log{"Log"};
    ASSERT_TRUE(CollisionDetection::RunCollisionCheck({flat, standing, far, partner}, true, false, MColor(1, 0, 0, 1),
                                                      0.0, std::make_shared<Reports>()));
    EXPECT_TRUE(partner->IsVisible());
    EXPECT_FALSE(far->IsVisible());
    EXPECT_TRUE(log.Has(log4cxx::Level::INFO_INT, "Not all parts were hidden. Non-colliding parts belong to one group "
                                                  "with colliding parts: \"partner\""));
}

TEST_F(CollisionRun, NothingHappensWithTooFewPartsOrWithoutCollisionsNothingIsHidden)
{
    AddScene();
    auto reports = std::make_shared<Reports>();
    // A single part has nothing to collide with: the run returns false, reports too few parts once
    // and gives no count.
    EXPECT_FALSE(CollisionDetection::RunCollisionCheck({flat}, true, true, MColor(1, 0, 0, 1), 0.0, reports));
    EXPECT_EQ(reports->tooFew, 1);
    EXPECT_TRUE(reports->counts.empty());
    // Two parts that don't meet are a successful run with a count of 0. Hiding is skipped in that
    // case, as otherwise every part would vanish because none collided.
    ASSERT_TRUE(CollisionDetection::RunCollisionCheck({flat, far}, true, true, MColor(1, 0, 0, 1), 0.0, reports));
    EXPECT_EQ(reports->counts, std::vector<int32_t>{0});
    EXPECT_TRUE(flat->IsVisible() && far->IsVisible());
}

TEST_F(CollisionRun, TheViewCommandRunsTheDialogThenReportsTheCount)
{
    AddScene();
    // Registration must come before the command is sent, because it supplies the delegatedCommand
    // hook that is called below.
    RegisterCollisionToolDialogs();
    std::wstring report;
    // The first step accepts the collision dialog as it opens. The second belongs to the report,
    // where the callback copies the text and then presses OK itself. No steps left over means both
    // dialogs appeared.
    hvn::win::Prompter::ScriptSteps({{IDOK, nullptr, {}},
                                     {0,
                                      [&](HWND d) {
                                          wchar_t buffer[64] = {};
                                          ::GetWindowTextW(
                                              ::GetDlgItem(d, int(CDlgCollisionDetectionResults::kText)), buffer, 64);
                                          report = buffer;
                                          ::SendMessageW(d, WM_COMMAND, IDOK, 0);
                                      },
                                      {}}});
    CCorvanView::Hooks().delegatedCommand(kCollisionCommand);
    EXPECT_EQ(hvn::win::Prompter::StepsLeft(), 0u);
    EXPECT_EQ(report, L"Collided parts: 2");

    // Cancelled: no detection, no report.
    flat->SetSelected(false);
    hvn::win::Prompter::ScriptSteps({{IDCANCEL, nullptr, {}}});
    CCorvanView::Hooks().delegatedCommand(kCollisionCommand);
    EXPECT_FALSE(flat->IsSelected());
}

TEST_F(CollisionRun, TheClearanceCommandSpeaksOnlyWhenNothingIsWithinReach)
{
    AddScene();
    RegisterCollisionToolDialogs();
    // The check below looks at the last log entry, so entries from before the command have to go.
    hvn::win::Prompter::ClearLog();
    // A clearance of 0.001 mm is 10 internal units, far less than the 99900 between the far part
    // and its nearest neighbour. The second step answers the message that follows.
    hvn::win::Prompter::ScriptSteps({{0,
                                      [](HWND d) {
                                          ::SetWindowTextW(::GetDlgItem(d, int(CDlgCollisionDetection::kClearance)),
                                                           L"0.001");
                                          ::CheckRadioButton(d, int(CDlgCollisionDetection::kAllParts), 6682, 6682);
                                          ::SendMessageW(d, WM_COMMAND, IDOK, 0);
                                      },
                                      {}},
                                     {IDOK, nullptr, {}}});
    far->SetSelected(true);
    CCorvanView::Hooks().delegatedCommand(kClearanceCommand);
    const auto log = hvn::win::Prompter::Log();
    // Stops the test here if nothing was logged, since back() on an empty log is undefined.
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back().icon, UINT(MB_ICONINFORMATION)) << "a part alone, far from all, has nothing within reach";
    EXPECT_EQ(log.back().text, L"No parts are closer than the clearance.");
}

TEST_F(CollisionRun, ThePreExportCheckCountsTheCollidingPartsAndAClearanceAddsThoseWithinIt)
{
    AddScene();
    ExportPlatform::IPlatformChecks& checks = ExportPlatform::GetPlatformChecks();
    const ExportPlatform::CheckOutcome touching = checks.CollidedParts({flat, standing, far}, 0);
    EXPECT_TRUE(touching.ran);
    EXPECT_EQ(touching.parts, 2);
    // The same pair without a clearance gives 0, so the 2 found below is due to the clearance
    // alone. Both parts of a pair within reach are counted.
    EXPECT_EQ(checks.CollidedParts({flat, far}, 0).parts, 0);
    const ExportPlatform::CheckOutcome near = checks.CollidedParts({flat, far}, 200000);
    EXPECT_TRUE(near.ran);
    EXPECT_EQ(near.parts, 2) << "20 mm reaches the far part 10 mm away";
}

} // namespace

TEST_F(CollisionRun, IsThereIntersectOnlyAnswersAndChangesNothing)
{
    constexpr int32_t mm = 10000;
    // This local and the far one below hide the fixture's members of the same name, which stay
    // null because AddScene is not called.
    Part* flat = AddPart({0, 0, 0}, {100 * mm, 0, 0}, {0, 100 * mm, 0});
    // Standing over the flat one, its lowest corner at the height (in mm) of the case.
    const auto standingAt = [&](int32_t z) {
        // The lowest corner is at (20, 20) mm, inside the flat triangle, and the upper edge lies
        // 50 mm above it. A height of 0 therefore touches in one point, -20 mm crosses, and 1 mm
        // leaves a gap of 1 mm.
        return AddPart({10 * mm, 20 * mm, z + 50 * mm}, {30 * mm, 20 * mm, z + 50 * mm}, {20 * mm, 20 * mm, z});
    };
    Part* touching = standingAt(0);
    Part* crossing = standingAt(-20 * mm);
    Part* apart = standingAt(mm);
    Part* far = AddPart({1000 * mm, 0, 0}, {1100 * mm, 0, 0}, {1000 * mm, 100 * mm, 0});
    // Touching counts as meeting, in either order, and a meeting pair is found behind an unrelated
    // part. The 1 mm gap is within a distance of 2 mm but not of 0.5 mm. A negative distance gives
    // false even for parts that cross.
    const struct {
        std::vector<Part*> parts;
        double distance;
        bool meets;
    } cases[] = {
        {{flat, touching}, 0.0, true},
        {{touching, flat}, 0.0, true},
        {{flat, crossing}, 0.0, true},
        {{flat, apart}, 0.0, false}, // 1 mm apart
        {{far, apart, flat}, 0.0, false},
        {{far, flat, crossing}, 0.0, true},
        {{flat, apart}, 2.0 * mm, true}, // within the distance
        {{flat, apart}, 0.5 * mm, false},
        {{flat}, 0.0, false},
        {{flat, crossing}, -1.0, false},
    };
    // Taken after the parts are added, so that any entry added later comes from the queries.
    const size_t undoEntries = operations.GetUndoList().size();
    for (const auto& c : cases) {
        auto reports = std::make_shared<Reports>();
        EXPECT_EQ(c.meets, CollisionDetection::IsThereIntersect(c.parts, c.distance, reports))
            << c.parts.size() << " parts at " << c.distance;
        // Too few parts is reported for the single-part case alone. The negative distance also
        // answers false, but without that report.
        EXPECT_EQ(reports->tooFew, c.parts.size() < 2 ? 1 : 0);
        EXPECT_TRUE(reports->counts.empty());
        // All five parts are looked at after each query, including those not passed to it, so a
        // side effect on an uninvolved part shows as well.
        for (Part* p : {flat, touching, crossing, apart, far}) {
            EXPECT_FALSE(CorvanCore::HasMarkedTriangles(p));
            EXPECT_FALSE(p->IsSelected());
            EXPECT_TRUE(p->IsVisible());
        }
    }
    EXPECT_EQ(undoEntries, operations.GetUndoList().size());
}

TEST_F(CollisionRun, PartsWithMarkedTrianglesKeepTheirOrder)
{
    AddScene();
    // Marks every triangle of the far and flat parts and leaves the standing one unmarked.
    for (Part* p : {far, flat})
        p->GetStl()->ForEachTriangle([p](MStlTriangle* t) { p->GetMarking()->Mark(t); });
    const std::vector<Part*> parts{far, standing, flat};
    // The standing part is in the result because it was there beforehand and not because of marks.
    // The marked parts follow in the order of the range, far before flat.
    std::vector<Part*> found{standing}; // appended after what is there
    EXPECT_EQ((std::vector<Part*>{standing, far, flat}),
              CollisionDetection::CollectPartsWithMarkedTriangles(parts.begin(), parts.end(), found));
    std::vector<Part*> none;
    // The range holds just the standing part, which has no marks, so an empty list stays empty.
    EXPECT_TRUE(CollisionDetection::CollectPartsWithMarkedTriangles(parts.begin() + 1, parts.begin() + 2, none).empty());
}
