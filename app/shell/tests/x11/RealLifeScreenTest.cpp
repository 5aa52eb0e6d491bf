// The measurement side's dialogs as a person uses them in the running program: the verify
// step's command 41514 opens the real-life measurement on the one 20 mm distance of the
// scene, and typing 20.05 into the real value and Enter stores it and paints the relative
// deviation on green; the lightweight parameters command 41512 opens its dialog on the
// selected part's values, and OK clicked with the mouse writes the new ones into the part.
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <string>
#include <vector>

#include "AppScreenHarness.h"

#include "common/MUserUnit.h"
#include "kernel/formats/MStlBaseElementInfo.h"
#include "measure/ui/PartCommands.h"
#include "model/scene/parts/Part.h"
#include "ui/tooldialogs/commands/AnalysePartsDialog.h"
#include "measure/RealLifeMeasurementCommands.h"
#include "measure/RealLifeValues.h"
#include "measure/items/MeasurementItem.h"
#include "measure/parameters/ParameterSets.h"
#include "measure/ui/RealLifeMeasurement.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "platform/win/window/Input.h"

using app_screen::AppScreenHarness;

namespace {

// The harness and the frame handle used in the steps come from the shared base. One program run
// serves several cases, so what a case leaves in the scene, or selected, is what the next one
// finds.
class RealLifeScreenTest : public app_screen::SharedRunTest {};

TEST_F(RealLifeScreenTest, TypedValueAndEnterPaintTheDeviationGreen)
{
    AppScreenHarness& harness = *this->harness;
    CorvanCore::Database* database = CorvanCore::Application::Instance()->GetDatabase();
    Measure::RPMeasurement* distance = nullptr;
    CDlgRealLifeMeasurement* dialog = nullptr;
    // The dialog may close (an undo, another data set): never a stale one.
    const auto control = [&](UINT id) {
        // Besides returning a control, each call refreshes the outer `dialog`, so the pointer and
        // the handle belong to the same window. With no dialog or no window it returns null.
        dialog = MeasurementsRealLifeController::GetInstance().GetDialog();
        return dialog && dialog->m_hWnd ? ::GetDlgItem(dialog->m_hWnd, int(id)) : nullptr;
    };
    const auto green = [&] {
        // Reads the pixels on the screen inside the edit's rectangle, so a deviation that was
        // computed but not yet painted does not count.
        const RECT edit = AppScreenHarness::ScreenRect(control(CDlgRealLifeMeasurement::kRelative));
        return AppScreenHarness::CountPixels(edit, CEditDeviation::kInTolerance, 4);
    };
    // A step is a name, a condition to wait for and an action to run once it holds. The returned
    // text is empty when the whole list went through; otherwise it is printed as the failure
    // message.
    const std::string stuck = harness.Run({
        {"the scene there", [&] { return database->GetActiveDataSet() != nullptr; },
         [&] {
             // Two loose points 20 mm apart and the distance between them.
             CorvanCore::DataSet* set = database->GetActiveDataSet();
             // The length goes through the user unit, the same conversion the expected 20.05 takes
             // at the end, so the scene's distance and the typed value are on one scale.
             const int32_t length = UnitValueToFixed(MUserUnit::GetInstance(), 20.0);
             auto* from = new Measure::RPMeasurementPoint(MMPoint3d<double>(0, 0, 0));
             auto* to = new Measure::RPMeasurementPoint(MMPoint3d<double>(length, 0, 0));
             database->MoveItemToDataSet(set, from, false);
             database->MoveItemToDataSet(set, to, false);
             distance = new Measure::RPMeasurementDistance(Measure::MeasurementKind::DistancePointToPoint, from, to,
                                                           &Measure::RPParametersMeasurementDistance::Shared());
             distance->name = L"Z";
             database->MoveItemToDataSet(set, distance, false);
             // The only measurement: Enter then stays on it (earlier ones of the run go).
             std::vector<Measure::RPMeasurement*> earlier;
             // Collected first and removed in a second loop, because removing an item changes the
             // set this loop is walking.
             for (CorvanCore::IDataItem* item : set->GetItems())
                 if (auto* measurement = dynamic_cast<Measure::RPMeasurement*>(item); measurement && measurement != distance)
                     earlier.push_back(measurement);
             for (Measure::RPMeasurement* measurement : earlier)
                 database->RemoveItem(measurement, false);
             ::PostMessageW(frame, WM_COMMAND, Measure::kRealLifeMeasurementCommand, 0);
         }},
        {"the dialog on the screen",
         [&] {
             // The command was posted, so the dialog appears some time after the step that asked
             // for it. Its current measurement is checked too: the value typed next must go to
             // this distance and no other.
             dialog = MeasurementsRealLifeController::GetInstance().GetDialog();
             return dialog && dialog->m_hWnd && AppScreenHarness::Mapped(dialog->m_hWnd) &&
                    MeasurementsRealLifeController::GetInstance().GetCurrent() == distance;
         },
         [&] {
             // The dialog gets the focus before the click, since the keys of the next step go to
             // whatever holds it.
             AppScreenHarness::FocusOnScreen(dialog->m_hWnd);
             const RECT real = AppScreenHarness::ScreenRect(control(CDlgRealLifeMeasurement::kReal));
             AppScreenHarness::Click(POINT{(real.left + real.right) / 2, (real.top + real.bottom) / 2});
         }},
        {"the real value's edit has the focus",
         [&] { return ::GetFocus() == control(CDlgRealLifeMeasurement::kReal); },
         [&] {
             for (unsigned long key : {XK_2, XK_0, XK_period, XK_0, XK_5})
                 AppScreenHarness::Key(key);
             // Enter hands the typed text over. Storing and painting are then waited for
             // separately, so a failure tells which of the two did not happen.
             AppScreenHarness::Key(XK_Return);
         }},
        {"the value stored", [&] { return Measure::RealLifeValueOf(*distance).has_value(); }, [] {}},
        {"the relative deviation painted green", [&] { return green() > 20; }, [] {}},
    });
    // The pixels are counted for the message only while the edit still exists; -1 stands for a
    // control that is gone.
    EXPECT_TRUE(stuck.empty()) << stuck << " (green pixels " << (control(CDlgRealLifeMeasurement::kRelative) ? green() : -1)
                               << ", dialog " << (dialog != nullptr) << ")";
    // The distance is null if the first step never ran. An empty stored value compares unequal to
    // the number, so it fails the check instead of being read.
    if (distance)
        EXPECT_EQ(Measure::RealLifeValueOf(*distance), UnitValueToFixed(MUserUnit::GetInstance(), 20.05));
    dialog = MeasurementsRealLifeController::GetInstance().GetDialog();
    if (dialog && dialog->m_hWnd) {
        wchar_t text[64] = {};
        ::GetWindowTextW(control(CDlgRealLifeMeasurement::kRelative), text, 64);
        // The real value is 20.05 against a measured 20: 0.05 / 20 = 0.0025, shown in percent as
        // 0.25.
        EXPECT_EQ(std::wstring(text), L"0.25");
        // The dialog goes before the measurement it shows is taken out of the database.
        dialog->DestroyWindow();
    }
    if (distance)
        database->RemoveItem(distance, false);
}

// The shown top-level window holding the lightweight parameters' edits.
HWND LightweightDialog()
{
    // A lambda passed as a window callback can capture nothing, so the result travels through the
    // LPARAM.
    struct Found {
        HWND window = nullptr;
    } found;
    ::EnumWindows(
        [](HWND w, LPARAM l) -> BOOL {
            if (::IsWindowVisible(w) && ::GetDlgItem(w, int(DlgLightweightParameters::kEdgeThickness))) {
                reinterpret_cast<Found*>(l)->window = w;
                // FALSE ends the enumeration at the first match. If no window matches, the handle
                // stays null, which the last step reads as the dialog having closed.
                return FALSE;
            }
            return TRUE;
        },
        LPARAM(&found));
    return found.window;
}

TEST_F(RealLifeScreenTest, TheLightweightParametersOfTheSelectedPartAreWrittenOnOk)
{
    AppScreenHarness& harness = *this->harness;
    CorvanCore::Database* database = CorvanCore::Application::Instance()->GetDatabase();
    CorvanCore::Part* part = nullptr;
    MStlBaseElementInfoStlDependency* info = nullptr;
    HWND dialog = nullptr;
    std::wstring shown;
    const MUserUnit& unit = MUserUnit::GetInstance();
    const std::string stuck = harness.Run({
        {"a part there",
         [&] {
             // The assignment inside the condition leaves the first part of the set in `part`. A
             // cast that fails sets it back to null, so a set without parts gives false and null.
             for (CorvanCore::IDataItem* item : database->GetActiveDataSet()->GetItems())
                 if ((part = dynamic_cast<CorvanCore::Part*>(item)))
                     return true;
             return false;
         },
         [&] {
             info = GetElementInfo(part->GetStl(), true)->data;
             // Both diameters start at 3.0 and one edit is typed later, so the checks can show
             // that a single edge thickness reaches the two of them. The tolerance starts at 0.1,
             // different from the 0.02 typed.
             info->Diameter1 = info->Diameter2 = UnitValueToFixed(unit, 3.0);
             info->Tolerance = UnitValueToFixed(unit, 0.1);
             part->SetSelected(true);
             ::PostMessageW(frame, WM_COMMAND, Measure::kLightweightParametersCommand, 0);
         }},
        {"the dialog on the screen", [&] { return (dialog = LightweightDialog()) != nullptr; },
         [&] {
             wchar_t text[32] = {};
             ::GetWindowTextW(::GetDlgItem(dialog, int(DlgLightweightParameters::kEdgeThickness)), text, 32);
             // Kept before the edit is overwritten, to compare the starting value with the part's
             // own 3.0 after the run.
             shown = text;
             ::SetWindowTextW(::GetDlgItem(dialog, int(DlgLightweightParameters::kEdgeThickness)), L"1.5");
             ::SetWindowTextW(::GetDlgItem(dialog, int(DlgLightweightParameters::kAccuracy)), L"0.02");
             const RECT ok = AppScreenHarness::ScreenRect(::GetDlgItem(dialog, IDOK));
             AppScreenHarness::Click(POINT{(ok.left + ok.right) / 2, (ok.top + ok.bottom) / 2});
         }},
        {"the dialog closed, the values written",
         [&] { return LightweightDialog() == nullptr && info->Diameter1 == UnitValueToFixed(unit, 1.5); }, [] {}},
    });
    EXPECT_TRUE(stuck.empty()) << stuck;
    EXPECT_EQ(shown, L"3.000") << "the part's own value to start";
    // Null when the first step was never reached; the failure is then already reported through
    // `stuck`.
    if (info) {
        EXPECT_EQ(info->Diameter2, UnitValueToFixed(unit, 1.5));
        EXPECT_EQ(info->Tolerance, UnitValueToFixed(unit, 0.02));
    }
    // Deselected again for the other cases of the run.
    if (part)
        part->SetSelected(false);
}

} // namespace
