// The measurement report as a person makes it: the measurement report page opened, its browse
// button clicked, the template typed into the chooser and Enter, then the page's create
// button, greyed until a template is listed; the report lands in the documents folder as a
// package the outside tools accept, and its measurement loop holds the distance's measured and
// real values and its snapshot.
#include <gtest/gtest.h>

#include <X11/keysym.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "AppScreenHarness.h"
#include "ReportScreenHelpers.h"
#include "PageScrollOnScreen.h"
#include "common/MUserUnit.h"
#include "measure/RealLifeValues.h"
#include "measure/items/MeasurementItem.h"
#include "measure/parameters/ParameterSets.h"
#include "measure/ui/ReportPage.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "platform/win/CodePage.h"
#include "platform/win/shell/ShellFolders.h"
#include "platform/win/system/Process.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Window.h"
#include "reports/engine/office/package/OoxmlPackage.h"
#include "ui/mainframe/MainFrame.h"
#include "ui/mainframe/windows/ToolSheetManager.h"

namespace {

using app_screen::AppScreenHarness;

// Adds nothing to the shared fixture. The program started for it goes on running for other tests,
// so the launcher, the page and the scene items changed below have to be put back before the test
// ends.
class MeasurementReportScreenTest : public app_screen::SharedRunTest {};

constexpr UINT kReportPageCommand = 38275;

TEST_F(MeasurementReportScreenTest, TheChosenTemplatesReportHoldsTheMeasuredValues)
{
    // The local reference has the same name as the fixture's pointer, hence the explicit this.
    AppScreenHarness& harness = *this->harness;
    CorvanCore::Database* database = CorvanCore::Application::Instance()->GetDatabase();
    const std::string templatePath = harness.Folder() + "/measreport.dotx";
    app_screen::WriteWordTemplate(templatePath, {"%%For Each:MEASUREMENT%%",
                                                 "Nominal %%MeasNominalValue%% real %%MeasRealValue%%",
                                                 "Deviation %%MeasDeviationRel%%", "%%MeasView%%",
                                                 "%%Next:MEASUREMENT%%"});
    // The report is expected under the template's base name with a number behind it:
    // measreport.dotx gives "measreport 1.docx". A copy left by an earlier run is deleted first,
    // because the last step takes the file's presence as a sign of success.
    const std::string output = hvn::win::SpecialFolderPath(CSIDL_PERSONAL) + "/measreport 1.docx";
    ::unlink(output.c_str());
    app_screen::OpenerRecorder opener;
    // The recorder is a local object, so the previous launcher is kept and put back before this
    // function can return.
    hvn::win::ILauncher* previous = hvn::win::SetLauncherForTesting(&opener);
    Measure::RPMeasurement* distance = nullptr;
    Measure::RPMeasurementPoint *from = nullptr, *to = nullptr;
    Measure::CToolPageMeasureReport* page = nullptr;
    app_screen::TemplateChooser chooser;
    unsigned long long turn = 0; // the last notch of the wheel over the page's bar
    // Looks the page up afresh on each call and stores it in page as a side effect. It gives null
    // unless the page has a window that is visible.
    const auto shownPage = [&] {
        CDockToolPage* shown = harness.Frame()->GetToolSheetManager()->CreateToolPageByName(
            Measure::CToolPageMeasureReport::kName, true);
        page = dynamic_cast<Measure::CToolPageMeasureReport*>(shown);
        return page && page->m_hWnd && ::IsWindowVisible(page->m_hWnd) ? page : nullptr;
    };
    // Uses page unchecked, so it may be called only once shownPage has found the page. The order
    // of the steps sees to that.
    const auto button = [&](UINT id) { return ::GetDlgItem(page->m_hWnd, int(id)); };
    // Each step is a name, a condition waited for, and an action run once it holds. The lambdas
    // capture by reference, so what one action stores, such as page or distance, is there for the
    // later steps.
    std::vector<app_screen::Step> steps = {
        {"the scene there", [&] { return database->GetActiveDataSet() != nullptr; },
         [&] {
             // A 20 mm distance between two loose points, measured at 20.05 mm.
             CorvanCore::DataSet* set = database->GetActiveDataSet();
             const MUserUnit& unit = MUserUnit::GetInstance();
             from = new Measure::RPMeasurementPoint(MMPoint3d<double>(0, 0, 0));
             to = new Measure::RPMeasurementPoint(MMPoint3d<double>(UnitValueToFixed(unit, 20.0), 0, 0));
             database->MoveItemToDataSet(set, from, false);
             database->MoveItemToDataSet(set, to, false);
             // The distance is built on the two points, which are in the data set before it.
             distance = new Measure::RPMeasurementDistance(Measure::MeasurementKind::DistancePointToPoint, from, to,
                                                           &Measure::RPParametersMeasurementDistance::Shared());
             database->MoveItemToDataSet(set, distance, false);
             Measure::SetRealLifeValueOf(*distance, UnitValueToFixed(unit, 20.05));
             // Posted, not sent: the action returns at once and the next step waits for the page
             // to appear.
             if (!shownPage())
                 ::PostMessageW(frame, WM_COMMAND, kReportPageCommand, 0);
         }},
        {"the report page on the screen", [&] { return shownPage() != nullptr; },
         [&] {
             // The page must start with no template chosen. These are expectations and not
             // assertions, so a failure here still lets the run reach the clean-up.
             EXPECT_FALSE(::IsWindowEnabled(button(Measure::CToolPageMeasureReport::kCreate)));
             EXPECT_EQ(page->GetCreateReason(), L"no template chosen");
             AppScreenHarness::FocusOnScreen(frame);
         }},
        {"Browse in sight", [&] { return app_screen::InSightOrWheel(button(Measure::CToolPageMeasureReport::kBrowse), turn); },
         [&] {
             AppScreenHarness::Click(
                 app_screen::Centre(AppScreenHarness::ScreenRect(button(Measure::CToolPageMeasureReport::kBrowse))));
         }},
    };
    // The chooser's own steps go in between the click on Browse and the check of the list. They
    // share chooser, whose window the next step looks at.
    for (app_screen::Step& typed : app_screen::ChooseTemplateSteps(templatePath, chooser))
        steps.push_back(std::move(typed));
    steps.insert(steps.end(), {
        {"the template first in the page's list, create enabled",
         [&] {
             // The order of the tests matters: shownPage refreshes page before the list, the
             // button and the reason are read through it.
             return !::IsWindow(chooser.window) && shownPage() && !page->GetNames().empty() &&
                    page->GetNames().front() == L"measreport.dotx" &&
                    ::IsWindowEnabled(button(Measure::CToolPageMeasureReport::kCreate)) &&
                    page->GetCreateReason().empty();
         },
         [&] { AppScreenHarness::FocusOnScreen(frame); }},
        {"Create in sight", [&] { return app_screen::InSightOrWheel(button(Measure::CToolPageMeasureReport::kCreate), turn); },
         [&] {
             AppScreenHarness::Click(
                 app_screen::Centre(AppScreenHarness::ScreenRect(button(Measure::CToolPageMeasureReport::kCreate))));
         }},
        {"the report in the documents folder, handed to the opener",
         [&] {
             // Both signs are needed: the file alone would not show that the launcher was asked to
             // open it.
             struct stat st {};
             return ::stat(output.c_str(), &st) == 0 && !opener.requests.empty();
         },
         [] {}},
    });
    // An empty result means that every step was reached. Otherwise it tells where the run stuck,
    // and that is asserted only after the clean-up, since a failed assertion leaves the function
    // at once.
    const std::string stuck = harness.Run(std::move(steps));
    hvn::win::SetLauncherForTesting(previous);
    // The page goes again, so that it covers nothing the next tests click.
    if (shownPage())
        harness.Frame()->GetToolSheetManager()->HideToolPage(page);
    // Null when the first step never ran. The distance goes before the points it refers to.
    if (distance)
        database->RemoveItem(distance, false);
    if (from && to) {
        database->RemoveItem(from, false);
        database->RemoveItem(to, false);
    }
    ASSERT_TRUE(stuck.empty()) << stuck;
    // Without unzip the test counts as skipped, and none of the checks on the package below are
    // made.
    if (std::system("command -v unzip >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "unzip missing";
    // The quotes keep the space in the file name from splitting it into two arguments.
    EXPECT_EQ(std::system(("unzip -tq '" + output + "' >/dev/null").c_str()), 0);
    const reports::office::OoxmlPackage report = reports::office::OoxmlPackage::Read(hvn::win::Utf8ToWide(output));
    const std::string& body = report.Part("word/document.xml");
    bool picture = false;
    // Looks for a part whose name begins with word/media/; the size limit keeps an empty or stub
    // picture from counting.
    for (const auto& [part, bytes] : report.Parts())
        picture = picture || (part.rfind("word/media/", 0) == 0 && bytes.size() > 100);
    EXPECT_TRUE(picture) << "the measurement snapshot";
    // Both values are printed with three decimals, the nominal 20 mm and the 20.05 mm set as the
    // real value.
    EXPECT_NE(body.find("Nominal 20.000 real 20.050"), std::string::npos) << body;
    // The relative deviation is in percent: (20.05 - 20) / 20 * 100 = 0.25. The search accepts
    // further decimals behind it.
    EXPECT_NE(body.find("Deviation 0.25"), std::string::npos) << body;
    // A marker left in the text would mean a field or a loop line that was not replaced.
    EXPECT_EQ(body.find("%%"), std::string::npos) << body;
}

} // namespace
