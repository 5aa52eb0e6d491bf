// The perforator as a person uses it: its settings, the range check of its edits, cones
// placed on a moved part and cut out of it as one undo step, and closing with cones placed.
#include <gtest/gtest.h>

#include <memory>

#include "common/MUserUnit.h"
#include "kernel/geometry/transforms/MMTransform.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlPrimitiveCreator.h"
#include "kernel/mesh/tracking/MHistory.h"
#include "model/operations/manager/OperationManager.h"
#include "model/scene/core/Application.h"
#include "model/scene/core/IPreferences.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/database/History.h"
#include "model/scene/parts/Part.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/window/Prompter.h"
#include "tools/advanced/perforator/PerforatorDialog.h"
#include "tools/advanced/perforator/PerforatorCut.h"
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

namespace {

using namespace Perforator;

class PerforatorOptions : public PerforatorTool {
protected:
    void Click(CDlgPerforator& dialog, UINT id, bool checked)
    {
        dialog.SendDlgItemMessage(int(id), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
        dialog.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
    }
    void Type(CDlgPerforator& dialog, UINT id, const wchar_t* text)
    {
        dialog.SetDlgItemText(int(id), text);
        dialog.SendDlgItemMessage(int(id), EM_SETMODIFY, TRUE, 0);
        dialog.SendMessage(WM_COMMAND, MAKEWPARAM(id, EN_KILLFOCUS), 0);
    }
    // A cylinder of 2 mm radius down into the top wall of the hollow cube.
    void PlaceOnTop(CDlgPerforator& dialog, CorvanCore::Part& part)
    {
        Type(dialog, CDlgPerforator::kOuter, L"2");
        Type(dialog, CDlgPerforator::kInner, L"2");
        Controller& controller = *Controller::GetInstance();
        ASSERT_EQ(controller.GetCone().innerRadius, 2 * kMm);
        ASSERT_TRUE(controller.PlaceCone({0, 0, -1}, {110 * kMm, 10 * kMm, 20 * kMm}, int32_t(part.GetUndoReference())));
        ASSERT_NE(PlaceConeItem(controller.GetCone()), nullptr);
    }
    size_t Parts() { return CorvanCore::ItemsOf<CorvanCore::Part>(Db().GetActiveDataSet()).size(); }
    void Perforate(CDlgPerforator& dialog) { dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0); }
};

TEST_F(PerforatorOptions, ACutIntoAnotherPartIsAskedAboutOnlyWithCollisionDetection)
{
    CorvanCore::Part* cube = AddHollowCube();
    // A block under the top wall, in the cone's way.
    auto* mesh = new MStlBase;
    const double centre[3] = {110, 10, 18};
    ASSERT_TRUE(CreateBoxPrimitive(mesh, centre, MStlPrimitiveBoxOptions{}, 6, 6, 2));
    Db().MoveItemToDataSet(Db().GetActiveDataSet(), new CorvanCore::Part(mesh), false);
    CDlgPerforator* dialog = CDlgPerforator::Open(&main.window);
    ASSERT_NE(dialog, nullptr);
    Click(*dialog, CDlgPerforator::kCollision, true);
    PlaceOnTop(*dialog, *cube);
    const size_t undos = operations.GetUndoList().size();

    hvn::win::Prompter::Script({IDCANCEL});
    Perforate(*dialog);
    ASSERT_EQ(hvn::win::Prompter::Log().size(), 1u);
    EXPECT_NE(hvn::win::Prompter::Log()[0].text.find(L"reach into other parts"), std::wstring::npos);
    EXPECT_EQ(operations.GetUndoList().size(), undos) << "Cancel cuts nothing";
    EXPECT_EQ(Cones(), 1u);

    hvn::win::Prompter::Script({IDOK});
    Perforate(*dialog);
    hvn::win::Prompter::ClearScript();
    EXPECT_EQ(hvn::win::Prompter::Log().size(), 2u);
    EXPECT_EQ(operations.GetUndoList().size(), undos + 1);
    EXPECT_EQ(Cones(), 0u);
    MHistory* history = CorvanCore::HistoryUtilities::GetMeshHistory(cube->GetStl());
    ASSERT_TRUE(history && history->GetCount() > 0);
    const std::wstring& text = history->Get(history->GetCount() - 1)->comment;
    const std::wstring unit = MUserUnit::GetInstance().GetAbbreviation();
    EXPECT_EQ(text.rfind(L"[Outer radius] = 2.000 " + unit + L"\n", 0), 0u) << "the dialog's lines, the outer radius first";
    EXPECT_NE(text.find(L"[Keep parts] = false\n"), std::wstring::npos);
    EXPECT_EQ(text.find(L"Notch width"), std::wstring::npos) << "the notch is off";

    Click(*dialog, CDlgPerforator::kCollision, false);
    PlaceOnTop(*dialog, *cube);
    Perforate(*dialog);
    EXPECT_EQ(hvn::win::Prompter::Log().size(), 2u) << "no question without collision detection";
    EXPECT_EQ(operations.GetUndoList().size(), undos + 2);
}

TEST_F(PerforatorOptions, KeepPartsWithAClearanceLeavesThePieceAsAPartAndLogsIt)
{
    CorvanCore::Part* cube = AddHollowCube();
    CDlgPerforator* dialog = CDlgPerforator::Open(&main.window);
    ASSERT_NE(dialog, nullptr);
    Click(*dialog, CDlgPerforator::kKeepParts, true);
    Click(*dialog, CDlgPerforator::kClearanceOn, true);
    Type(*dialog, CDlgPerforator::kClearance, L"0.4");
    dialog->SendDlgItemMessage(int(CDlgPerforator::kDirection0), BM_SETCHECK, BST_UNCHECKED, 0);
    Click(*dialog, CDlgPerforator::kDirection1, true);
    PlaceOnTop(*dialog, *cube);
    const double before = creationtest::Volume(*cube->GetStl());
    const size_t parts = Parts();
    Perforate(*dialog);
    ASSERT_EQ(Parts(), parts + 1);
    CorvanCore::Part* piece = nullptr;
    for (CorvanCore::Part* part : CorvanCore::DataSetQuery<CorvanCore::Part>(Db().GetActiveDataSet()))
        piece = part != cube ? part : piece;
    ASSERT_NE(piece, nullptr);
    // "Inside": the hole is the cone, the piece 0.4 mm narrower all round.
    const double hole = 3.141592653589793 * 4 * 2, kept = 3.141592653589793 * 1.6 * 1.6 * 2;
    EXPECT_NEAR((before - creationtest::Volume(*cube->GetStl())) / 1e12, hole, 0.01 * hole);
    EXPECT_NEAR(creationtest::Volume(*piece->GetStl()) / 1e12, kept, 0.01 * kept);
    EXPECT_EQ(creationtest::OpenEdges(*piece->GetStl()), 0);
    MHistory* history = CorvanCore::HistoryUtilities::GetMeshHistory(piece->GetStl());
    ASSERT_TRUE(history && history->GetCount() > 0);
    const std::wstring& text = history->Get(history->GetCount() - 1)->comment;
    const std::wstring unit = MUserUnit::GetInstance().GetAbbreviation();
    EXPECT_NE(text.find(L"[Clearance] = true\n[Clearance] = 0.400 " + unit + L"\n"), std::wstring::npos);
    EXPECT_NE(text.find(L"[Clearance direction] = Inside\n"), std::wstring::npos);
    EXPECT_TRUE(CorvanCore::GetPreference<bool>(kChapter, L"keep_parts", false));
    operations.Undo();
    EXPECT_EQ(Parts(), parts);
}

} // namespace

namespace {

// The notch angle is measured from directions that follow the cone's axis: on a turned part
// the axis in the part's frame changes and the angle must change with it.
TEST(PerforatorNotch, AConeCarriedIntoATurnedPartKeepsItsNotchWhereItWasSeen)
{
    struct Case {
        double x, y, z;
    } turns[] = {{0, 0, 90}, {90, 0, 0}, {30, -50, 120}};
    for (const Case& t : turns) {
        SCOPED_TRACE(testing::Message() << t.x << " " << t.y << " " << t.z);
        CorvanCore::Part part(new MStlBase);
        MMTransformMatrix placement;
        placement.RotateXYZ(t.x, t.y, t.z);
        placement.SetTranslation(MMPoint3d<double>(50 * kMm, 0, 0));
        part.SetTransformation(placement);
        ConeParams cone;
        cone.basePoint = {60 * kMm, 5 * kMm, 20 * kMm};
        cone.axis = {0, 0, -1};
        cone.notchEnabled = true;
        cone.notchAngle = 40;
        const ConeParams local = ConeInPartFrame(cone, part);
        Point seen;
        placement.Transform(seen, NotchDirection(local), true);
        const Point wanted = NotchDirection(cone);
        EXPECT_NEAR(seen.x, wanted.x, 1e-9);
        EXPECT_NEAR(seen.y, wanted.y, 1e-9);
        EXPECT_NEAR(seen.z, wanted.z, 1e-9);
    }
}

} // namespace
