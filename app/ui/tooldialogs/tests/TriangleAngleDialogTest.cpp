// The triangle-angle dialog from its template: it opens only with a machine and starts from
// its angle, keeps the angle between 0 and 90 degrees (typed or stepped), stores it in
// radians while open, and closes with another data set. The perpendicular view turns the
// camera onto a triangle and keeps the triangle's centre in place.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "kernel/geometry/VectorMath.h"
#include "kernel/geometry/transforms/MMTransform.h"
#include "machines/MSAXMachine.h"
#include "model/operations/manager/OperationManager.h"
#include "model/scene/core/Application.h"
#include "model/scene/core/IPreferences.h"
#include "model/scene/database/Database.h"
#include "model/scene/database/ViewPoint.h"
#include "model/scene/items/MachineLayer.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/controls/CommCtrl.h"
#include "ui/preferences/CPreferencesRP.h"
#include "ui/tooldialogs/analysis/TriangleAngleDialog.h"

namespace {

using Dlg = CDlgVisualiseTriangleAngle;

// The dialog is a single instance that tests open and leave open, so the fixture closes it. It
// needs the application for the data set and its machine, and the preferences for the stored angle
// and the marking flag.
class TriangleAngle : public ::testing::Test {
protected:
    TriangleAngle()
    {
        EXPECT_TRUE(main.CreateEx(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, CRect(0, 0, 800, 600), nullptr, 0));
        app.m_pMainWnd = &main;
    }
    ~TriangleAngle() override
    {
        // Closed before the main window is destroyed and while the preferences still exist. A test
        // in which the dialog never opened, or closed itself, gives null here.
        if (Dlg* dialog = Dlg::GetInstance())
            dialog->DestroyWindow();
        app.m_pMainWnd = nullptr;
        main.DestroyWindow();
    }
    CorvanCore::Database& Db() { return *application.GetDatabase(); }
    // Takes degrees. A second call gives the active data set another machine, which is how a
    // change of machine under an open dialog is tested.
    void AddMachine(float angle)
    {
        auto* machine = new MachineLayer::MachineRP();
        machine->GetMachineDefinition().GetSupport().selection.SelectionAngle = angle;
        MachineLayer::SetMachine(Db().GetActiveDataSet(), machine);
    }
    // Handles whatever waits in this thread's queue and returns when it is empty, so that work the
    // dialog has posted to itself is done before the test looks.
    static void Pump()
    {
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
    }
    // Setting the text of a single-line edit makes it send EN_CHANGE to its parent, so the dialog
    // reacts as it does to typing and no further message is needed.
    static void Type(Dlg& d, const wchar_t* text) { ::SetWindowTextW(::GetDlgItem(d.m_hWnd, int(Dlg::kAngle)), text); }
    static std::wstring Shown(Dlg& d)
    {
        CString text;
        d.GetDlgItemText(int(Dlg::kAngle), text);
        return text.GetString();
    }
    // Sends the notification an up-down control sends before it moves. A negative delta raises the
    // angle.
    static void Spin(Dlg& d, int delta)
    {
        NMUPDOWN change{};
        change.hdr.hwndFrom = ::GetDlgItem(d.m_hWnd, int(Dlg::kSpin));
        change.hdr.idFrom = Dlg::kSpin;
        change.hdr.code = UDN_DELTAPOS;
        change.iDelta = delta;
        d.SendMessage(WM_NOTIFY, Dlg::kSpin, reinterpret_cast<LPARAM>(&change));
    }
    // The fallback of -1 lies outside 0 to pi/2, so a value that was never stored cannot pass for
    // an angle.
    static float StoredRadians() { return CorvanCore::GetPreference<float>(Dlg::kChapter, L"angle", -1.0f); }
    static bool Marking() { return CorvanCore::GetPreference<bool>(Dlg::kChapter, L"visualise_triangle_angle", false); }

    CWinApp app{L"TriangleAngle"};
    CorvanCore::Application application;
    CPreferencesRP preferences;
    OperationManager operations;
    CWnd main;
};

TEST_F(TriangleAngle, OpensWithAMachineOnlyAndTakesItsAngle)
{
    EXPECT_EQ(Dlg::Open(), nullptr);
    EXPECT_FALSE(Marking());
    AddMachine(30);
    // One radian, about 57.3 degrees, is left in the settings on purpose: the machine's 30 degrees
    // must win over it when the dialog opens.
    preferences.SetValue(Dlg::kChapter, L"angle", 1.0f);
    Dlg* dialog = Dlg::Open();
    ASSERT_NE(dialog, nullptr);
    ASSERT_NE(dialog->m_hWnd, nullptr);
    EXPECT_TRUE(dialog->IsWindowVisible());
    EXPECT_FLOAT_EQ(dialog->GetAngle(), 30.0f);
    EXPECT_EQ(Shown(*dialog), L"30.000");
    // The dialog works in degrees and the preference in radians, so 30 is stored as about 0.5236.
    EXPECT_NEAR(StoredRadians(), 30 * M_PI / 180, 1e-6);
    EXPECT_TRUE(Marking());
    EXPECT_EQ(Dlg::Open(), dialog) << "a shown dialog stays as it is";
}

TEST_F(TriangleAngle, TheAngleStaysWithinZeroAndNinety)
{
    AddMachine(45);
    Dlg& dialog = *Dlg::Open();
    // The rows build on each other: a refused entry keeps the angle of the row before. So 95
    // leaves 45, then 90 is taken, and -1 leaves 90. Text with trailing letters is ignored, and
    // 0.2 stays in force.
    struct Case {
        const wchar_t* typed;
        float angle;
        bool putBack;
    } cases[] = {{L"95", 45, true}, {L"90", 90, false}, {L"-1", 90, true}, {L"0.2", 0.2f, false},
                 {L"30abc", 0.2f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        Type(dialog, c.typed);
        EXPECT_FLOAT_EQ(dialog.GetAngle(), c.angle);
        if (c.putBack)
            EXPECT_EQ(Shown(dialog), c.angle == 45 ? L"45.000" : L"90.000");
        // The stored angle follows the angle in force, not the text, so it is also right after a
        // refused entry.
        EXPECT_NEAR(StoredRadians(), c.angle * M_PI / 180, 1e-6);
    }
    // Against the sign of the delta, half a degree a unit; a step past 0 is ignored.
    Spin(dialog, 1);
    // One unit down would be 0.2 - 0.5 = -0.3. The step is dropped as a whole and not cut to 0.
    EXPECT_FLOAT_EQ(dialog.GetAngle(), 0.2f);
    // Two units against the sign add 2 * 0.5, so 0.2 becomes 1.2.
    Spin(dialog, -2);
    EXPECT_FLOAT_EQ(dialog.GetAngle(), 1.2f);
    EXPECT_EQ(Shown(dialog), L"1.200");
    EXPECT_NEAR(StoredRadians(), 1.2 * M_PI / 180, 1e-6);
}

TEST_F(TriangleAngle, AnotherMachineChangesTheTextButNotTheAngle)
{
    AddMachine(30);
    Dlg& dialog = *Dlg::Open();
    auto info = [&dialog] {
        CString text;
        dialog.GetDlgItemText(int(Dlg::kMachineInfo), text);
        return std::wstring(text.GetString());
    };
    EXPECT_EQ(info(), L"Support angle of the machine: 30.000 degrees");
    // The dialog stays open and no messages are pumped, so the text must have changed by the time
    // the machine has been set.
    AddMachine(50);
    EXPECT_EQ(info(), L"Support angle of the machine: 50.000 degrees");
    // The machine's angle is only a starting value. A later machine must not overwrite what the
    // user is working with.
    EXPECT_FLOAT_EQ(dialog.GetAngle(), 30.0f);
}

TEST_F(TriangleAngle, AnotherDataSetClosesItAndEndsTheMarking)
{
    AddMachine(30);
    ASSERT_NE(Dlg::Open(), nullptr);
    auto* other = new CorvanCore::DataSet();
    Db().AddDataSet(other);
    Db().ActivateDataSet(other);
    // The check comes after the queue has been emptied, so the dialog may close itself through a
    // posted message.
    Pump();
    EXPECT_EQ(Dlg::GetInstance(), nullptr);
    EXPECT_FALSE(Marking());
}

// Needs no window or application: the function works on a view point and three points alone.
TEST(PerpendicularView, TurnsOntoTheTriangleAndKeepsItsCentre)
{
    CorvanCore::ViewPoint camera;
    camera.SetAngles(20, -35, 10);
    camera.SetViewWindow(-500, -400, 700, 600);
    // Tilted, and its normal facing away from the viewer: the view keeps its side.
    const MMPoint3d<double> triangle[3] = {{100, 0, 0}, {0, 120, 30}, {-20, -10, 200}};
    // A copy, because the camera's matrix changes below. The one taken after the call can be a
    // reference.
    const MMTransformMatrix before = camera.GetRotationMatrix();
    // The mean of the corners, for instance x = (100 + 0 - 20) / 3 = 80 / 3.
    const MMPoint3d<double> centre(80.0 / 3, 110.0 / 3, 230.0 / 3);
    MMPoint3d<double> was;
    before.Transform(was, centre, false);
    double window[6];
    camera.GetViewWindow(window);
    // The place on screen is measured from the window's lower corner, as the view may keep the
    // centre in place by shifting the window as well as the rotation.
    const double wasX = was.x - window[0], wasY = was.y - window[2];

    ASSERT_TRUE(AlignViewToTrianglePlane(triangle, camera));
    const MMTransformMatrix& after = camera.GetRotationMatrix();
    MMPoint3d<double> n = Cross(triangle[1] - triangle[0], triangle[2] - triangle[0]);
    NormalizeVector(n);
    const MMPoint3d<double> towardsViewerBefore(before.matrix[8], before.matrix[9], before.matrix[10]);
    const MMPoint3d<double> towardsViewer(after.matrix[8], after.matrix[9], after.matrix[10]);
    // A plane can be seen square-on from two sides. This sign records which side faced the viewer
    // before, so the check below fails if the view flips to the other one.
    const double side = DotProduct(towardsViewerBefore, n) > 0 ? 1 : -1;
    EXPECT_NEAR(DotProduct(towardsViewer, n) * side, 1.0, 1e-9);
    MMPoint3d<double> now;
    after.Transform(now, centre, false);
    camera.GetViewWindow(window);
    EXPECT_NEAR(now.x - window[0], wasX, 1e-6);
    EXPECT_NEAR(now.y - window[2], wasY, 1e-6);

    // Points on one line have a zero cross product and so no normal. The call must fail and leave
    // the camera as it was.
    const MMPoint3d<double> line[3] = {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}};
    double angles[3];
    camera.GetAngles(angles[0], angles[1], angles[2]);
    EXPECT_FALSE(AlignViewToTrianglePlane(line, camera));
    double same[3];
    camera.GetAngles(same[0], same[1], same[2]);
    // Compared exactly and not within a tolerance, since a refused call must not write the angles
    // at all.
    EXPECT_EQ(std::vector<double>(angles, angles + 3), std::vector<double>(same, same + 3));
}

} // namespace
