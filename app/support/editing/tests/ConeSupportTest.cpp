// Cone supports placed by hand: the facing rule, where a vertical cone stands, the commit as
// one undoable step, and the cone dialog's values, units, ranges and placement stops.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "../../../model/operations/tests/PartOperationsTestSupport.h"
#include "../../tests/SupportTestSupport.h"
#include "DialogTestSupport.h"
#include "common/MUserUnit.h"
#include "kernel/mesh/core/MStlBase.h"
#include "model/scene/core/IPreferences.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Prompter.h"
#include "support/MSupport.h"
#include "support/MSupportSurface.h"
#include "support/SupportServices.h"
#include "support/SupportStlSet.h"
#include "support/editing/cones/ConeSupportDialog.h"
#include "support/editing/cones/ConeSupportMode.h"
#include "ui/mouse/MouseManager.h"
#include "ui/preferences/tests/PreferenceTestRoot.h"

namespace {

using SupportGeneration::ConePlacementParameters;

// The triangles of a 10 mm box about the centre (mm) added to the mesh.
void AddBox(MStlBase& mesh, double cx, double cy, double cz)
{
    // The temporary box dies at the end of this function, so its points can't be shared. Each
    // corner goes through AddPoint and the triangle is built from the points the target mesh
    // returns.
    std::unique_ptr<MStlBase> box = supporttest::MakeBox(cx, cy, cz);
    box->ForEachTriangle([&](MStlTriangle* t) {
        MStlPoint* p[3];
        for (int k = 0; k < 3; ++k)
            p[k] = mesh.AddPoint(t->points[k]);
        // The corner order is kept as it was in the source box, so the copied faces keep pointing
        // outwards; swapping two corners would turn an underside into a top.
        mesh.AddTriangle(p[0], p[1], p[2]);
    });
}

// Scene with a single 10 mm box hovering between z = 10 mm and 20 mm, its support attached and its
// downward triangles collected. Coordinates are in 1/10000 mm, so the underside lies at z =
// 100000.
class ConeScene : public partops::Scene {
protected:
    ConeScene()
    {
        InstallSupportServices();
        db.ActivateDataSet(db.GetMainDataSet());
        part = Add(supporttest::MakeBox(0, 0, 15).release(), L"p");
        support = SupportAttachment::Create(nullptr, part->GetStl())->support;
        // These pointers are borrowed from the part's own mesh. They stay usable while that mesh
        // lives, and a commit accepts them because the triangles belong to this part.
        down = supporttest::DownFacing(*part->GetStl());
    }
    ~ConeScene() override { RemoveSupportServices(); }

    size_t Steps() const { return manager.GetUndoList().size(); }
    // Reads the last entry of the undo list, so the list must not be empty; check Steps() before
    // calling this.
    int32_t LastKind() const { return manager.GetUndoList().back()->GetOperation()->GetKind(); }

    CorvanCore::Part* part = nullptr;
    MSupport* support = nullptr;
    std::vector<MStlTriangle*> down;
    // On the box's underside at z = 10 mm.
    double upper[3] = {12345, 23456, 100000};
    // The foot lies 1 mm above z = 0, straight below the contact because x and y are equal, so the
    // committed cone is vertical.
    double lower[3] = {12345, 23456, 10000};
};

// Adds what the cone dialog needs around the scene: a main window known to the application, a
// preference root of its own and an empty prompt log. The dialog is a single shared instance, so
// the destructor has to undo whatever a test leaves behind in it and in the other global state.
class ConeDialogScene : public ConeScene {
protected:
    ConeDialogScene()
    {
        EXPECT_TRUE(main.CreateEx(0, L"STATIC", L"", WS_POPUP, CRect(0, 0, 800, 600), nullptr, 0));
        winApp.m_pMainWnd = &main;
        hvn::win::Prompter::ClearLog();
    }
    ~ConeDialogScene() override
    {
        // Closing with OK or Cancel merely hides the dialog, so its window can still exist here.
        // It is destroyed before the main window, and the check on m_hWnd covers tests that never
        // opened it.
        if (CDlgConeSupport* dialog = CDlgConeSupport::GetInstance(); dialog && dialog->m_hWnd)
            dialog->DestroyWindow();
        // The user unit is a process-wide singleton; without this reset the inch test would change
        // the texts and values that later tests expect in millimetres.
        MUserUnit::GetInstance().SetUnit(MUserUnit::UNIT_MM);
        winApp.m_pMainWnd = nullptr;
        main.DestroyWindow();
        hvn::win::Prompter::ClearScript();
        hvn::win::Prompter::ClearLog();
    }
    static CString Text(CWnd& window, UINT id) { return dialogtest::Text(window, id); }
    static void Click(CWnd& window, UINT id) { dialogtest::Click(window, id); }
    static float Stored(const wchar_t* key)
    {
        // The fallback of -1 can't be mistaken for a saved size, so a key that was never written
        // fails the comparison. Saved lengths are in 1/10000 mm: 0.6 mm reads back as 6000.
        return CorvanCore::GetPreference<float>(CDlgConeSupport::kChapter, key, -1.0f);
    }

    // Declared ahead of the application object, so the preference root exists before it and is
    // removed after it.
    preferencestest::TestRoot m_test{"corvan-conesupport-"};
    CWinApp winApp{L"ConeSupport"};
    CWnd main;
};

using dialogtest::ModeStandIn;

} // namespace

// The limit is the cosine of 80 degrees, about 0.1736. A normal with z = -0.18 is 79.6 degrees
// from straight down and passes, while -0.17 is 80.2 degrees away and fails.
TEST(ConeFacing, OnlyTrianglesWithinEightyDegreesOfStraightDownTakeAContact)
{
    struct Case {
        double nz;
        bool takes;
    } cases[] = {{-1.0, true}, {-0.18, true}, {-0.17, false}, {0.0, false}, {1.0, false}};
    for (const Case& c : cases) {
        // The x component is derived from z so that the normal has length 1; the z value is then
        // directly the cosine the rule compares.
        const double normal[3] = {std::sqrt(1.0 - c.nz * c.nz), 0.0, c.nz};
        EXPECT_EQ(SupportGeneration::FacesDownForCone(normal), c.takes) << "N.z = " << c.nz;
    }
}

// The upper box spans z = 250000 to 350000, and most contacts sit on its underside. With a lower
// box centred at 7 mm, spanning 20000 to 120000, the cone stands on the top at 120000. A contact
// at 120000.04 is too close to that top to count it as a crossing below, so the next one down,
// 20000, is taken.
TEST(ConeDrop, AVerticalConeStandsOnTheHighestCrossingClearlyBelowItsContactElseOnThePlatform)
{
    struct Case {
        const char* what;
        double lowerBoxCentre; // mm, 0: no lower box
        double contactZ;
        double expected;
    } cases[] = {
        {"nothing below", 0, 250000, 0},
        {"a box below, clear of the platform", 7, 250000, 120000},
        {"a box below standing on the platform", 5, 250000, 0},
        {"a contact within 0.05 above the box's top: its bottom", 7, 120000.04, 20000},
    };
    for (const Case& c : cases) {
        MStlBase mesh;
        AddBox(mesh, 0, 0, 30); // 250000 .. 350000
        if (c.lowerBoxCentre > 0)
            AddBox(mesh, 0, 0, c.lowerBoxCentre);
        const double contact[3] = {12345, 23456, c.contactZ};
        EXPECT_DOUBLE_EQ(SupportGeneration::DropToSupportBase(&mesh, contact, 0.0), c.expected) << c.what;
    }
}

TEST_F(ConeScene, ACommittedConeIsOneStepMakingAConeSurfaceOfThePickedTriangle)
{
    ASSERT_FALSE(down.empty());
    ConePlacementParameters parameters;
    MSupportSurface* surface = SupportGeneration::CommitConeSupport(part, down[0], upper, lower, parameters);
    ASSERT_TRUE(surface);
    // Asserted rather than expected, because LastKind() reads the end of the undo list and needs
    // an entry there.
    ASSERT_EQ(Steps(), 1u);
    EXPECT_EQ(LastKind(), 1054);
    EXPECT_EQ(surface->supportType, 15);
    EXPECT_EQ(surface->TriangleCount(), 1u);
    EXPECT_TRUE(surface->HasTriangle(down[0]));
    // The default Z offsets of 0.25 mm arrive on the surface as 2500 units, the same figure the
    // dialog shows as 0.250.
    EXPECT_EQ(surface->parameters.surfaceOffset.UpperOffset, 2500);
    EXPECT_EQ(surface->parameters.surfaceOffset.LowerOffset, 2500);
    ASSERT_EQ(surface->meshes.items.size(), 1u);
    MStlBase* cone = surface->meshes.items.front()->raw.get();
    ASSERT_TRUE(cone);
    EXPECT_GT(cone->CountTriangles(), 0u);
    // The tolerance of 6000 units is 0.6 mm, wide enough for the cone's tip to end somewhat above
    // or below the contact instead of exactly on it.
    EXPECT_NEAR(cone->GetBoundingBoxMaxZ(), 100000, 6000) << "the cone reaches up to its contact";
    EXPECT_EQ(support->currentSurface, surface);
    ASSERT_TRUE(manager.Undo());
    // The support is fetched again from the part, so the check does not depend on the pointer
    // cached before the undo.
    EXPECT_EQ(SupportGeneration::GetPartSupport(part)->SurfaceCount(), 0u);
}

TEST_F(ConeScene, NoConeAndNoStepForATriangleOrPartThatIsGone)
{
    ConePlacementParameters parameters;
    MStlBase other;
    AddBox(other, 50, 50, 50);
    // A valid downward triangle, but of a mesh that is not the part's. This shows that a commit
    // checks membership and not just for null; a refusal must leave neither a surface nor an undo
    // step.
    MStlTriangle* foreign = supporttest::DownFacing(other).front();
    EXPECT_FALSE(SupportGeneration::CommitConeSupport(part, foreign, upper, lower, parameters));
    EXPECT_FALSE(SupportGeneration::CommitConeSupport(part, nullptr, upper, lower, parameters));
    EXPECT_FALSE(SupportGeneration::CommitConeSupport(nullptr, down[0], upper, lower, parameters));
    EXPECT_EQ(Steps(), 0u);
    EXPECT_EQ(support->SurfaceCount(), 0u);
}

TEST_F(ConeDialogScene, FirstUseShowsTheDefaultsWithVerticalAndSizeByValue)
{
    CDlgConeSupport* dialog = CDlgConeSupport::Open();
    ASSERT_TRUE(dialog && dialog->m_hWnd);
    EXPECT_TRUE(dialog->IsWindowVisible());
    EXPECT_EQ(Text(*dialog, 1291), L"0.500");
    EXPECT_EQ(Text(*dialog, 3317), L"0.800");
    EXPECT_EQ(Text(*dialog, 38808), L"2.000");
    EXPECT_EQ(Text(*dialog, 986), L"0.250");
    EXPECT_EQ(Text(*dialog, 987), L"0.250");
    EXPECT_EQ(dialog->IsDlgButtonChecked(38791), BST_CHECKED);
    EXPECT_EQ(dialog->IsDlgButtonChecked(38786), BST_CHECKED);
    EXPECT_TRUE(dialog->GetDlgItem(3317)->IsWindowEnabled());
    // Size by value is the default choice, so the platform contact can be edited and the angle is
    // greyed out.
    EXPECT_FALSE(dialog->GetDlgItem(38808)->IsWindowEnabled());
    EXPECT_EQ(CDlgConeSupport::Open(), dialog) << "made once";
    Click(*dialog, IDCANCEL);
    EXPECT_FALSE(dialog->IsWindowVisible());
}

TEST_F(ConeDialogScene, InchDefaultsSaveWhatTheirTextGives)
{
    MUserUnit::GetInstance().SetUnit(MUserUnit::UNIT_INCH);
    CDlgConeSupport* dialog = CDlgConeSupport::Open();
    ASSERT_TRUE(dialog && dialog->m_hWnd);
    EXPECT_EQ(Text(*dialog, 1291), L"0.0197");
    EXPECT_EQ(Text(*dialog, 3317), L"0.0315");
    Click(*dialog, IDOK);
    EXPECT_FALSE(dialog->IsWindowVisible());
    EXPECT_EQ(Stored(L"contact_part"), 5004.0f);
    EXPECT_EQ(Stored(L"contact_platform"), 8001.0f);
    EXPECT_EQ(Stored(L"upper_z_offset"), 2489.0f);
    EXPECT_EQ(Stored(L"lower_z_offset"), 2489.0f);
}

// Platform contact and angle exclude each other, so a bad value in the one not chosen must not
// block the placement. A platform contact of 0 is refused by value but accepted by angle, and an
// angle of 90 the other way round.
TEST_F(ConeDialogScene, OnlyTheControlsInUseAreRangeChecked)
{
    CDlgConeSupport* dialog = CDlgConeSupport::Open();
    ASSERT_TRUE(dialog && dialog->m_hWnd);
    struct Case {
        const char* what;
        bool byAngle;
        UINT id;
        const wchar_t* text;
        bool accepted;
    } cases[] = {
        {"contact 0", false, 1291, L"0", false},
        {"Z offset 0", false, 986, L"0", true},
        {"platform contact 0 by value", false, 3317, L"0", false},
        {"platform contact 0 by angle", true, 3317, L"0", true},
        {"angle 90 by angle", true, 38808, L"90", false},
        {"angle 90 by value", false, 38808, L"90", true},
        {"angle no number", true, 38808, L"x", false},
    };
    for (const Case& c : cases) {
        dialog->CheckRadioButton(38786, 38787, c.byAngle ? 38787 : 38786);
        // The dialog is shared by all rows, so each row starts from valid texts; otherwise the bad
        // entry of the previous row could cause this row's refusal.
        for (auto [id, text] : {std::pair{1291u, L"0.5"}, {3317u, L"0.8"}, {38808u, L"2"}, {986u, L"0.25"}})
            dialog->SetDlgItemText(int(id), text);
        dialog->SetDlgItemText(int(c.id), c.text);
        hvn::win::Prompter::ClearLog();
        ConePlacementParameters parameters;
        // A marker no accepted input can produce. If it survives the call, the parameters were
        // left untouched.
        parameters.contactPart = -1;
        EXPECT_EQ(dialog->FillPlacementParameters(parameters), c.accepted) << c.what;
        EXPECT_EQ(parameters.contactPart == -1, !c.accepted) << c.what << ": written only when accepted";
        EXPECT_EQ(hvn::win::Prompter::Log().empty(), c.accepted) << c.what << ": a refusal says why";
    }
}

TEST_F(ConeDialogScene, EditingAContactStopsThePlacementAndAClickPlacesACone)
{
    CDlgConeSupport* dialog = CDlgConeSupport::Open();
    ASSERT_TRUE(dialog && dialog->m_hWnd);
    MMouseManager mouse;
    ModeStandIn below(&main, 70);
    MMouseConeSupportPlace cone(&main);
    mouse.ActivateModeObject(&below);
    mouse.ActivateModeObject(&cone);
    dialog->SetDlgItemText(1291, L"0.6");
    EXPECT_EQ(mouse.GetActiveModeIndex(), 70) << "the placement is stopped";

    // A vertical click on the underside: one cone of the dialog's sizes down to the platform.
    const double point[3] = {12345, 23456, 100000};
    const double steep[3] = {std::sqrt(1 - 0.17 * 0.17), 0, -0.17}, flat[3] = {0, 0, -1};
    // Both clicks pass the same triangle, so the normal given with the click decides: z = -0.17
    // lies just past the 80 degree limit. The mode object still takes direct clicks although the
    // manager has stopped it.
    cone.Click(part, down[0], point, steep);
    EXPECT_EQ(Steps(), 0u) << "a triangle too steep takes no cone";
    cone.Click(part, down[0], point, flat);
    ASSERT_EQ(Steps(), 1u);
    EXPECT_EQ(LastKind(), 1054);
    EXPECT_TRUE(cone.WaitingForFirstClick());
    EXPECT_EQ(Stored(L"contact_part"), 6000.0f) << "the values are saved after the cone";
    // The manager is declared first and so outlives both mode objects; they must be taken off it
    // before they go out of scope.
    mouse.PopAllModes();
}

// By angle, the part contact of 0.5 mm grows by the axis length times the sine of the angle: 20 mm
// x sin 10 degrees = 3.473 mm. The tangent would give 3.527 mm, well outside the tolerance. By
// value, the platform contact is used as it is, whatever the length.
TEST(ConePreview, TheLowerRadiusIsThePlatformContactOrWidensWithTheAngle)
{
    ConePlacementParameters byValue;
    ConePlacementParameters byAngle;
    byAngle.sizeByAngle = 1;
    byAngle.sizeByValue = 0;
    byAngle.angle = 10.0;
    const MMPoint3d<double> upper(0, 0, 200000), lower(0, 0, 0); // 20 mm
    const double perMm = double(MUnit::GetISU());
    EXPECT_DOUBLE_EQ(ConePreviewLowerRadius(byValue, upper, lower), 0.8 * perMm);
    EXPECT_NEAR(ConePreviewLowerRadius(byAngle, upper, lower) - 0.5 * perMm, 3.473 * perMm, 0.001 * perMm);
    EXPECT_EQ(ConeTiltLabel(ConeTiltDegrees(MMPoint3d<double>(0, 0, 100000), MMPoint3d<double>(100000, 0, 0))),
              L"45.00\u00B0");
    // Contact and foot coincide here, so there is no direction to measure; the tilt must come out
    // as 0.
    EXPECT_EQ(ConeTiltLabel(ConeTiltDegrees(upper, upper)), L"0.00\u00B0") << "no axis: upright";
}

TEST_F(ConeDialogScene, AnAngledConeFollowsTheMouseWithItsTiltAndTheCursorShowsWhichClickIsNext)
{
    HMODULE english = LoadLibraryW(L"Corvan_English.dll");
    ASSERT_NE(english, nullptr);
    HINSTANCE previousResources = AfxGetResourceHandle();
    // Dialog and cursors are loaded from the resource module set here, so it is set before the
    // dialog opens and the previous handle is kept for the end.
    AfxSetResourceHandle(english);
    CDlgConeSupport* dialog = CDlgConeSupport::Open();
    ASSERT_TRUE(dialog && dialog->m_hWnd);
    dialog->CheckRadioButton(int(CDlgConeSupport::kVertical), int(CDlgConeSupport::kAngled), int(CDlgConeSupport::kAngled));
    MMouseManager mouse;
    ModeStandIn below(&main, 70);
    // Held by pointer so that the mode can be destroyed before the library is freed, not at the
    // end of the scope.
    auto cone = std::make_unique<MMouseConeSupportPlace>(&main);
    mouse.ActivateModeObject(&below);
    mouse.ActivateModeObject(cone.get());
    const auto cursorShown = [&] {
        ::SetCursor(nullptr);
        const POINT over{150, 150};
        cone->UpdateCursor(0, &over);
        return ::GetCursor();
    };
    EXPECT_EQ(cursorShown(), ::LoadCursorW(english, MAKEINTRESOURCEW(1377)));

    const double flat[3] = {0, 0, -1};
    const double contact[3] = {12345, 23456, 100000};
    const double aside[3] = {12345 + 100000, 23456, 0}; // 10 mm aside, 10 mm down
    cone->Hover(part, down[0], contact, flat);
    EXPECT_TRUE(cone->GetPreview().upperValid);
    EXPECT_FALSE(cone->GetPreview().lowerValid);
    cone->Click(part, down[0], contact, flat);
    EXPECT_EQ(Steps(), 0u) << "the first click makes nothing";
    EXPECT_EQ(cursorShown(), ::LoadCursorW(english, MAKEINTRESOURCEW(1376)));
    cone->Hover(nullptr, nullptr, nullptr, nullptr);
    EXPECT_FALSE(cone->GetPreview().lowerValid) << "nothing under the pointer";
    // The second point needs no part: with a null part, the triangle and the point are enough for
    // a valid foot. It lies 10 mm aside and 10 mm below the contact, which gives the 45 degree
    // tilt checked in the drawing.
    cone->Hover(nullptr, down[1], aside, flat);
    ASSERT_TRUE(cone->GetPreview().lowerValid);
    EXPECT_EQ(cone->GetPreview().plumb.x, contact[0]);
    EXPECT_LT(cone->GetPreview().plumb.z, contact[2]);

    // Drawn at 10 pixels a millimetre: the two circles, the plumb line dashed white, the tilt.
    HDC dc = hvn::win::CreateRecordingDC(300, 300);
    MMTransformMatrix view;
    // 10000 units per millimetre times 0.001 gives 10 pixels, so the contact lands at x = 12 and
    // the foot at x = 112, both inside the 300 pixel bitmap.
    view.SetUniformScale(0.001);
    cone->DrawPreview(dc, view);
    bool label = false, plumbLine = false;
    size_t polylines = 0;
    // The records belong to the recording context, so they are read before it is deleted.
    for (const hvn::win::DrawRecord& r : hvn::win::RecordedPrimitives(dc)) {
        label |= r.op == "TextOut" && r.text == L"45.00\u00B0" && r.fontFace == L"Arial";
        plumbLine |= r.op == "LineTo" && r.pen == RGB(255, 255, 255);
        polylines += r.op == "Polyline";
    }
    ::DeleteDC(dc);
    EXPECT_TRUE(label);
    EXPECT_TRUE(plumbLine);
    EXPECT_EQ(polylines, 2u);

    cone->Click(part, down[1], aside, flat);
    EXPECT_EQ(Steps(), 1u);
    EXPECT_EQ(LastKind(), 1054);
    EXPECT_FALSE(cone->GetPreview().upperValid) << "the preview ends with the cone";
    EXPECT_EQ(cursorShown(), ::LoadCursorW(english, MAKEINTRESOURCEW(1377)));
    // The order matters: the modes leave the manager, the cone mode is destroyed, the old resource
    // handle returns, and then the library that supplied the cursors is freed.
    mouse.PopAllModes();
    cone.reset();
    AfxSetResourceHandle(previousResources);
    FreeLibrary(english);
}
