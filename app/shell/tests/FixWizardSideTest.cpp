// The fix wizard joined to the main frame: the frame's slot filled, and the wizard's close
// handed to the frame while the two are joined.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/mfc/CWinApp.h"
#include "shell/services/FixWizardSide.h"
#include "ui/fix/FixWizardRecord.h"
#include "ui/fix/toolpages/FixToolPages.h"
#include "ui/mainframe/MainFrame.h"
#include "ui/mainframe/windows/ToolSheetManager.h"
#include "ui/mainframe/windows/ToolPageState.h"
#include "ui/mainframe/fix/FixWizardHooks.h"

namespace {

// Logs the three calls that matter, in order, so that the test can compare the whole sequence and
// not just whether each one came.
class HolePage : public ToolPages::IFixToolPage {
public:
    Kind GetKind() const override { return Kind::Hole; }
    int32_t GetChosenTool() const override { return 0; }
    void SetMarkingButton(int32_t, bool) override {}
    void ReadControls() override { log.push_back("read"); }
    void ShowData() override { log.push_back("show"); }
    void ReloadFromProfile() override { log.push_back("reload"); }
    std::vector<std::string> log;
};

} // namespace

TEST(FixWizardSide, TheFrameHearsOfTheWizardsCloseOnlyWhileJoined)
{
    CWinApp app{L"FixWizardSideTest"};
    CMainFrame frame;
    app.m_pMainWnd = &frame;
    HolePage hole;
    Corvan::JoinFixWizardToFrame();
    // Set after joining, so this one page is the list in use whatever the join itself puts there.
    // The lambda holds hole by reference and must not outlive it.
    ToolPages::GetToolPageAccess().fixPages = [&] { return std::vector<ToolPages::IFixToolPage*>{&hole}; };
    EXPECT_NE(FixWizardHooks::GetFixWizardSide(), nullptr);
    Corvan::Fix::OnFixWizardWindowGone(); // the wizard's final clean-up
    EXPECT_EQ(hole.log, (std::vector<std::string>{"read", "show", "reload"}));

    Corvan::SeparateFixWizardFromFrame();
    EXPECT_EQ(FixWizardHooks::GetFixWizardSide(), nullptr);
    Corvan::Fix::OnFixWizardWindowGone();
    // The three entries are those of the first close; the second one added none.
    EXPECT_EQ(hole.log.size(), 3u) << "no longer told";

    // The access table outlives the test, while its lambda refers to a local page, so it is
    // emptied here. The application's window pointer is cleared too, because the frame is
    // destroyed before the application.
    ToolPages::GetToolPageAccess() = {};
    app.m_pMainWnd = nullptr;
}

TEST(FixWizardSide, TheFixToolPagesAreMadeOnceByNameAndTheLastActivatedOneGivesTheTask)
{
    CWinApp app{L"FixWizardSideTest"};
    Corvan::JoinFixWizardToFrame();
    // Declared outside the inner block so that the sheet manager, which was given its address,
    // goes first.
    CFrameWnd frame;
    {
        CToolSheetManager sheets(&frame);
        struct Case {
            CToolSheetManager::Kind kind;
            CToolPageFixBase::Kind page;
            int32_t task; // with no mode button pressed
        };
        const Case cases[] = {
            {CToolSheetManager::FixAutomatic, CToolPageFixBase::Kind::Automatic, 11},
            {CToolSheetManager::FixBasic, CToolPageFixBase::Kind::Basic, 0},
            {CToolSheetManager::FixHole, CToolPageFixBase::Kind::Hole, 0},
            {CToolSheetManager::FixTriangle, CToolPageFixBase::Kind::Triangle, 0},
            {CToolSheetManager::FixShells, CToolPageFixBase::Kind::Shells, 11},
            {CToolSheetManager::FixOverlaps, CToolPageFixBase::Kind::Overlaps, 11},
            {CToolSheetManager::FixPoint, CToolPageFixBase::Kind::Point, 0},
        };
        // A value no row expects: it shows that the call leaves its argument alone while no fix
        // page has been active.
        int32_t code = -1;
        ToolPages::GetFixToolCode(code);
        EXPECT_EQ(code, -1) << "no fix page yet: no task";
        for (const Case& c : cases) {
            const std::wstring name = CToolSheetManager::GetSheetName(c.kind);
            SCOPED_TRACE(testing::PrintToString(name));
            CDockToolPage* page = sheets.CreateToolPageByName(name, false);
            auto* fix = dynamic_cast<CToolPageFixBase*>(page);
            ASSERT_NE(fix, nullptr);
            EXPECT_EQ(fix->GetFixKind(), c.page);
            EXPECT_EQ(page->GetCaption(), name);
            // Asking again by the same name must return the same page, not a second one.
            EXPECT_EQ(sheets.CreateToolPageByName(name, false), page) << "made once";
            // The qualified name calls this class's own version and bypasses an override in the
            // page. It makes the page the last activated one, so the code read next is that
            // page's: 11 for Automatic, 0 for Basic.
            static_cast<CFixGroupedDockPropertyPage*>(page)->CFixGroupedDockPropertyPage::OnSetActive();
            ToolPages::GetFixToolCode(code);
            EXPECT_EQ(code, c.task);
        }
        // Done while the sheet manager still exists, so that no page is remembered as active after
        // it is gone.
        ClearGroupedDockActivePages();
    }
    Corvan::SeparateFixWizardFromFrame();
    // Separating must also take back the callback that names the active fix page.
    EXPECT_FALSE(ToolPages::GetToolPageAccess().activeFixPage);
}
