// The perforator as a person uses it: its settings, the range check of its edits, cones
// placed on a moved part and cut out of it as one undo step, and closing with cones placed.
#include <gtest/gtest.h>

#include <memory>

#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlPrimitiveCreator.h"
#include "model/operations/manager/OperationManager.h"
#include "model/scene/core/Application.h"
#include "model/scene/core/IPreferences.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/window/Prompter.h"
#include "tools/advanced/perforator/PerforatorDialog.h"
#include "tools/advanced/perforator/PerforatorItems.h"
#include "tools/creation/tests/CreationTestSupport.h"
#include "ui/preferences/CPreferencesRP.h"
#include "ui/tooldialogs/tests/ToolDialogsTestSupport.h"

namespace {

using namespace Perforator;
constexpr double kMm = 10000;

class PerforatorTool : public ::testing::Test {
protected:
    PerforatorTool()
    {
        hvn::win::Prompter::ClearLog();
        InstallConeServices();
    }
    ~PerforatorTool() override
    {
        if (CDlgPerforator* open = CDlgPerforator::Instance())
            open->DestroyWindow();
        GetConeServices() = {};
        hvn::win::Prompter::ClearLog();
    }
    CorvanCore::Database& Db() { return *application.GetDatabase(); }
    // A 20 mm cube with walls 2 mm thick, moved 100 mm along x.
    CorvanCore::Part* AddHollowCube()
    {
        auto* mesh = new MStlBase;
        MStlBase inner;
        const double centre[3] = {10, 10, 10};
        EXPECT_TRUE(CreateBoxPrimitive(mesh, centre, MStlPrimitiveBoxOptions{}, 20, 20, 20));
        EXPECT_TRUE(CreateBoxPrimitive(&inner, centre, MStlPrimitiveBoxOptions{}, 16, 16, 16));
        inner.InvertNormals();
        mesh->AppendMesh(&inner, nullptr);
        mesh->Update(0x05);
        auto* part = new CorvanCore::Part(mesh);
        MMTransformMatrix moved;
        moved.SetTranslation(MMPoint3d<double>(100 * kMm, 0, 0));
        part->SetTransformation(moved);
        Db().MoveItemToDataSet(Db().GetActiveDataSet(), part, false);
        return part;
    }
    size_t Cones() const
    {
        std::vector<CorvanCore::IDataItem*> items;
        return size_t(CollectPerforatorCones(application.GetDatabase()->GetActiveDataSet(), items));
    }

    CWinApp app{L"PerforatorTool"};
    CorvanCore::Application application;
    CPreferencesRP preferences;
    OperationManager operations;
    tooldialogstest::MainWindow main{app};
};

TEST_F(PerforatorTool, SettingsRoundTripThroughTheValueBlock)
{
    auto* prefs = CorvanCore::IPreferences::GetInstance();
    ASSERT_NE(prefs, nullptr);
    struct Case {
        int32_t stored, radio, storedBack;
        double clearance, clearanceBack;
    } cases[] = {
        {0, 0, 0, 2000, 2000},
        {1, 1, 1, 3000, 3000},
        // Anything else selects no radio and is stored as -1; a negative clearance stays.
        {7, -1, -1, -5000, -5000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        prefs->SetValue(kChapter, L"mutable_cone_parameter", c.stored);
        prefs->SetValue(kChapter, L"clearance", c.clearance);
        prefs->SetValue(kChapter, L"radius_outer", 12345.4);
        Settings values = LoadPerforatorSettings();
        EXPECT_EQ(values.mutableParameter, c.radio);
        EXPECT_NEAR(values.outerRadius, 1.2345, 1e-9) << "whole internal units, shown in mm";
        prefs->SetValue(kChapter, L"clearance", 1.0);
        values.clearance = c.clearance < 0 ? -1.0 : values.clearance;
        StorePerforatorSettings(values);
        EXPECT_EQ(CorvanCore::GetPreference<int32_t>(kChapter, L"mutable_cone_parameter", 99), c.storedBack);
        EXPECT_EQ(CorvanCore::GetPreference<double>(kChapter, L"clearance", 0), c.clearance < 0 ? 1.0 : c.clearanceBack);
        EXPECT_EQ(CorvanCore::GetPreference<double>(kChapter, L"radius_outer", 0), 12345);
    }
}

TEST_F(PerforatorTool, AnOuterRadiusBelowHalfTheNotchIsRefusedAndTheOldOneReturns)
{
    auto* prefs = CorvanCore::IPreferences::GetInstance();
    prefs->SetValue(kChapter, L"notch_use", true);
    prefs->SetValue(kChapter, L"notch_width", 4 * kMm);
    prefs->SetValue(kChapter, L"radius_outer", 3 * kMm);
    CDlgPerforator* dialog = CDlgPerforator::Open(&main.window);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(RangeOfEdit(CDlgPerforator::kOuter, dialog->Values()).minimum, 2.0);
    const auto leave = [&](const wchar_t* text) {
        dialog->SetDlgItemText(int(CDlgPerforator::kOuter), text);
        dialog->SendDlgItemMessage(int(CDlgPerforator::kOuter), EM_SETMODIFY, TRUE, 0);
        dialog->SendMessage(WM_COMMAND, MAKEWPARAM(CDlgPerforator::kOuter, EN_KILLFOCUS), 0);
    };
    leave(L"1.5");
    ASSERT_EQ(hvn::win::Prompter::Log().size(), 1u);
    EXPECT_NE(hvn::win::Prompter::Log()[0].text.find(L"Outer radius must lie between 2.000 and"), std::wstring::npos);
    CString shown;
    dialog->GetDlgItemText(int(CDlgPerforator::kOuter), shown);
    EXPECT_EQ(std::wstring(shown.GetString()), L"3.000");
    EXPECT_EQ(Controller::GetInstance()->GetCone().outerRadius, 3 * kMm);
    leave(L"2.5");
    EXPECT_EQ(hvn::win::Prompter::Log().size(), 1u);
    EXPECT_EQ(Controller::GetInstance()->GetCone().outerRadius, 2.5 * kMm);
}

TEST_F(PerforatorTool, PlacedConesOnAMovedPartAreCutAsOneUndoStep)
{
    CorvanCore::Part* part = AddHollowCube();
    const double before = creationtest::Volume(*part->GetStl());
    CDlgPerforator* dialog = CDlgPerforator::Open(&main.window);
    ASSERT_NE(dialog, nullptr);
    Controller& controller = *Controller::GetInstance();
    controller.SetOuterRadius(2 * kMm);
    controller.SetInnerRadius(1 * kMm);
    // Into the top face and into the front face, in world coordinates.
    const int32_t reference = int32_t(part->GetUndoReference());
    ASSERT_TRUE(controller.PlaceCone({0, 0, -1}, {110 * kMm, 10 * kMm, 20 * kMm}, reference));
    EXPECT_NEAR(controller.GetCone().length, 2 * kMm, 1) << "cast through the wall in the part's frame";
    ASSERT_NE(PlaceConeItem(controller.GetCone()), nullptr);
    ASSERT_TRUE(controller.PlaceCone({0, 1, 0}, {105 * kMm, 0, 6 * kMm}, reference));
    ASSERT_NE(PlaceConeItem(controller.GetCone()), nullptr);
    EXPECT_FALSE(controller.PlaceCone({0, 0, 1}, {110 * kMm, 10 * kMm, 20 * kMm}, reference)) << "pointing out";
    EXPECT_EQ(Cones(), 2u);
    EXPECT_TRUE(dialog->GetDlgItem(IDOK)->IsWindowEnabled());

    const size_t undos = operations.GetUndoList().size();
    dialog->SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    ASSERT_EQ(CDlgPerforator::Instance(), dialog) << "the dialog stays open";
    EXPECT_EQ(operations.GetUndoList().size(), undos + 1);
    EXPECT_EQ(Cones(), 0u);
    EXPECT_FALSE(dialog->GetDlgItem(IDOK)->IsWindowEnabled());
    EXPECT_EQ(creationtest::OpenEdges(*part->GetStl()), 0);
    // Each cone takes a frustum 2 mm long, from 2 mm radius down to 1 mm, out of the wall.
    const double frustum = 3.141592653589793 * 2 / 3 * (4 + 2 + 1);
    EXPECT_NEAR((before - creationtest::Volume(*part->GetStl())) / 1e12, 2 * frustum, 0.02 * 2 * frustum);
    operations.Undo();
    EXPECT_NEAR(creationtest::Volume(*part->GetStl()), before, 1e-6 * before);
}

TEST_F(PerforatorTool, ClosingWithConesAsksAndNoKeepsThem)
{
    CorvanCore::Part* part = AddHollowCube();
    CDlgPerforator* dialog = CDlgPerforator::Open(&main.window);
    ASSERT_NE(dialog, nullptr);
    Controller& controller = *Controller::GetInstance();
    ASSERT_TRUE(controller.PlaceCone({0, 0, -1}, {110 * kMm, 10 * kMm, 20 * kMm}, int32_t(part->GetUndoReference())));
    ASSERT_NE(PlaceConeItem(controller.GetCone()), nullptr);
    for (int answer : {IDNO, IDYES}) {
        hvn::win::Prompter::Script({answer});
        dialog->SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        hvn::win::Prompter::ClearScript();
        SCOPED_TRACE(answer);
        EXPECT_EQ(CDlgPerforator::Instance() != nullptr, answer == IDNO);
        EXPECT_EQ(Cones(), answer == IDNO ? 1u : 0u);
    }
    EXPECT_EQ(hvn::win::Prompter::Log().size(), 2u);
}

} // namespace
