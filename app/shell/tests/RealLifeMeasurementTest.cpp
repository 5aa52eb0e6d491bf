// The real-life measurement's controller: nothing to measure says so with message 2142 and
// shows no dialog; with measurements one dialog shows, the same one again on a second
// opening, and the previous and next buttons walk through them.
#include <gtest/gtest.h>

#include "measure/items/MeasurementItem.h"
#include "measure/parameters/ParameterSets.h"
#include "measure/ui/RealLifeMeasurement.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/window/Prompter.h"
#include "ui/preferences/tests/PreferenceTestRoot.h"

namespace {

// Fills the main data set of a test application with named measurements and drives the shared
// real-life controller through Open and the dialog's own button messages. The fixture supplies the
// main window and the active data set, Add creates the items and Text reads back what the dialog
// shows. The controller and the prompter's log outlive a single test, so the destructor closes the
// dialog and clears the log for the next one.
class RealLifeMeasurement : public ::testing::Test {
protected:
    RealLifeMeasurement()
    {
        // Without WS_VISIBLE the window exists but does not appear.
        EXPECT_TRUE(main.CreateEx(0, L"STATIC", L"", WS_POPUP, CRect(0, 0, 400, 300), nullptr, 0));
        winApp.m_pMainWnd = &main;
        // Makes the active data set the same one that Add moves its items into.
        application.GetDatabase()->ActivateDataSet(application.GetDatabase()->GetMainDataSet());
        hvn::win::Prompter::ClearLog();
    }
    ~RealLifeMeasurement() override
    {
        // The pointer is null when no dialog was opened, as in the test with only a text.
        if (CDlgRealLifeMeasurement* dialog = MeasurementsRealLifeController::GetInstance().GetDialog())
            dialog->DestroyWindow();
        MeasurementsRealLifeController::GetInstance().Collect();
        // Cleared before the window is destroyed, so the application object does not keep pointing
        // at a dead window.
        winApp.m_pMainWnd = nullptr;
        main.DestroyWindow();
        hvn::win::Prompter::ClearLog();
    }
    // Picks the item class from the kind and passes null for the drawing objects, so these items
    // carry no measured values; the tests rely on kind and name alone. The item is handed to the
    // main data set and the fixture does not delete it.
    Measure::RPMeasurement* Add(Measure::MeasurementKind kind, const wchar_t* name)
    {
        // Distances and angles hold their values in drawing objects; a text has none.
        Measure::IParametersAnnotation* parameters = &Measure::RPParametersMeasurementDistance::Shared();
        Measure::RPMeasurement* item =
            Measure::IsDistanceKind(kind)  ? new Measure::RPMeasurementDistance(kind, nullptr, nullptr, parameters)
            : Measure::IsAngleKind(kind) ? new Measure::RPMeasurementAngle(kind, nullptr, nullptr, nullptr, parameters)
                                         : new Measure::RPMeasurement(kind);
        item->name = name;
        application.GetDatabase()->MoveItemToDataSet(application.GetDatabase()->GetMainDataSet(), item, false);
        return item;
    }
    static CString Text(CWnd& window, UINT id)
    {
        CString text;
        window.GetDlgItemText(int(id), text);
        return text;
    }

    // Declared first, so it is built before the application objects and destroyed after them.
    preferencestest::TestRoot m_test{"corvan-reallife-"};
    CWinApp winApp{L"RealLife"};
    CorvanCore::Application application;
    CWnd main;
};

} // namespace

TEST_F(RealLifeMeasurement, NothingToMeasureSaysSo)
{
    // A text is not measured on a real part.
    Add(Measure::MeasurementKind::AnnotationText, L"note");
    // The answer has to be queued before Open, because the message is raised inside that call.
    hvn::win::Prompter::Script({IDOK});
    EXPECT_FALSE(MeasurementsRealLifeController::GetInstance().Open());
    hvn::win::Prompter::ClearScript();
    EXPECT_EQ(hvn::win::Prompter::Log().size(), 1u) << "message 2142";
    EXPECT_EQ(MeasurementsRealLifeController::GetInstance().GetDialog(), nullptr);
}

TEST_F(RealLifeMeasurement, OpeningAgainShowsTheSameDialogAndTheButtonsWalkThrough)
{
    // The text sits between the two measurements on purpose: stepping on from "first" must land on
    // "second" and pass over "note".
    Add(Measure::MeasurementKind::DistancePointToPoint, L"first");
    Add(Measure::MeasurementKind::AnnotationText, L"note");
    Add(Measure::MeasurementKind::AngleLineToLine, L"second");
    MeasurementsRealLifeController& controller = MeasurementsRealLifeController::GetInstance();
    ASSERT_TRUE(controller.Open());
    CDlgRealLifeMeasurement* dialog = controller.GetDialog();
    ASSERT_TRUE(dialog && dialog->m_hWnd) << "template 2128 is there";
    EXPECT_EQ(Text(*dialog, CDlgRealLifeMeasurement::kName), CString(L"first"));
    ASSERT_TRUE(controller.Open());
    EXPECT_EQ(controller.GetDialog(), dialog) << "one dialog";

    // With two measurable items the walk wraps at both ends: next goes from first to second, next
    // again returns to first, and previous from there goes back round to second.
    const struct {
        UINT button;
        const wchar_t* shown;
    } steps[] = {{CDlgRealLifeMeasurement::kNext, L"second"},
                 {CDlgRealLifeMeasurement::kNext, L"first"},
                 {CDlgRealLifeMeasurement::kPrevious, L"second"}};
    for (const auto& step : steps) {
        // SendMessage returns only after the dialog has handled the click, so the name can be read
        // straight away.
        dialog->SendMessage(WM_COMMAND, MAKEWPARAM(step.button, BN_CLICKED),
                            LPARAM(::GetDlgItem(dialog->m_hWnd, int(step.button))));
        EXPECT_EQ(Text(*dialog, CDlgRealLifeMeasurement::kName), CString(step.shown));
    }
}
