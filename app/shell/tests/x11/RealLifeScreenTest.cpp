// The real-life measurement as a person does it in the running program: the verify step's
// command 41514 opens the dialog on the one 20 mm distance of the scene; typing 20.05 into
// the real value and Enter stores it and paints the relative deviation on green.
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <string>

#include "AppScreenHarness.h"

#include "common/MUserUnit.h"
#include "measure/RealLifeMeasurementCommands.h"
#include "measure/RealLifeValues.h"
#include "measure/items/MeasurementItem.h"
#include "measure/parameters/ParameterSets.h"
#include "measure/ui/RealLifeMeasurement.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"

using app_screen::AppScreenHarness;

namespace {

class RealLifeScreenTest : public app_screen::SharedRunTest {};

TEST_F(RealLifeScreenTest, TypedValueAndEnterPaintTheDeviationGreen)
{
    AppScreenHarness& harness = *this->harness;
    CorvanCore::Database* database = CorvanCore::Application::Instance()->GetDatabase();
    Measure::RPMeasurement* distance = nullptr;
    CDlgRealLifeMeasurement* dialog = nullptr;
    const auto control = [&](UINT id) { return dialog ? ::GetDlgItem(dialog->m_hWnd, int(id)) : nullptr; };
    const auto green = [&] {
        const RECT edit = AppScreenHarness::ScreenRect(control(CDlgRealLifeMeasurement::kRelative));
        return AppScreenHarness::CountPixels(edit, CEditDeviation::kInTolerance, 4);
    };
    const std::string stuck = harness.Run({
        {"the scene there", [&] { return database->GetActiveDataSet() != nullptr; },
         [&] {
             // Two loose points 20 mm apart and the distance between them.
             CorvanCore::DataSet* set = database->GetActiveDataSet();
             const int32_t length = UnitValueToFixed(MUserUnit::GetInstance(), 20.0);
             auto* from = new Measure::RPMeasurementPoint(MMPoint3d<double>(0, 0, 0));
             auto* to = new Measure::RPMeasurementPoint(MMPoint3d<double>(length, 0, 0));
             database->MoveItemToDataSet(set, from, false);
             database->MoveItemToDataSet(set, to, false);
             distance = new Measure::RPMeasurementDistance(Measure::MeasurementKind::DistancePointToPoint, from, to,
                                                           &Measure::RPParametersMeasurementDistance::Shared());
             distance->name = L"Z";
             database->MoveItemToDataSet(set, distance, false);
             ::PostMessageW(frame, WM_COMMAND, Measure::kRealLifeMeasurementCommand, 0);
         }},
        {"the dialog on the screen",
         [&] {
             dialog = MeasurementsRealLifeController::GetInstance().GetDialog();
             return dialog && dialog->m_hWnd && AppScreenHarness::Mapped(dialog->m_hWnd) &&
                    MeasurementsRealLifeController::GetInstance().GetCurrent() == distance;
         },
         [&] {
             AppScreenHarness::FocusOnScreen(dialog->m_hWnd);
             const RECT real = AppScreenHarness::ScreenRect(control(CDlgRealLifeMeasurement::kReal));
             AppScreenHarness::Click(POINT{(real.left + real.right) / 2, (real.top + real.bottom) / 2});
         }},
        {"the real value's edit has the focus",
         [&] { return ::GetFocus() == control(CDlgRealLifeMeasurement::kReal); },
         [&] {
             for (unsigned long key : {XK_2, XK_0, XK_period, XK_0, XK_5})
                 AppScreenHarness::Key(key);
             AppScreenHarness::Key(XK_Return);
         }},
        {"the value stored", [&] { return Measure::RealLifeValueOf(*distance).has_value(); }, [] {}},
        {"the relative deviation painted green", [&] { return green() > 20; }, [] {}},
    });
    EXPECT_TRUE(stuck.empty()) << stuck << " (green pixels " << (dialog ? green() : -1) << ")";
    if (distance)
        EXPECT_EQ(Measure::RealLifeValueOf(*distance), UnitValueToFixed(MUserUnit::GetInstance(), 20.05));
    if (dialog && dialog->m_hWnd) {
        wchar_t text[64] = {};
        ::GetWindowTextW(control(CDlgRealLifeMeasurement::kRelative), text, 64);
        EXPECT_EQ(std::wstring(text), L"0.25");
        dialog->DestroyWindow();
    }
    if (distance)
        database->RemoveItem(distance, false);
}

} // namespace
