// The angled-support reference plane: the tilt angles of a plane, the plane picked with
// mode 5, and what OK stores in the machine as one undo step.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "../../mouse/tests/MouseTestSupport.h"
#include "document/CorvanDoc.h"
#include "model/operations/manager/OperationManager.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/Database.h"
#include "model/scene/items/MachineLayer.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/modules/Module.h"
#include "platform/win/window/Prompter.h"
#include "ui/controlkit/dialogs/CDropContainer.h"
#include "ui/controlkit/dialogs/XMessageBox.h"
#include "ui/mouse/marking/MarkPlane.h"
#include "ui/tooldialogs/supports/AngledSupportPlaneDialog.h"
#include "ui/view/CorvanView.h"

namespace {

using Vec = MMPoint3d<double>;
using hvn::win::Prompter;
using Dialog = CDlgSupportAngledPickReferencePlane;

// PlaneTiltAngles takes this limit in radians (30 degrees is about 0.5236), while the two angles
// it gives back are compared in degrees.
constexpr double kThirtyDegrees = 30.0 * 3.141592653589793 / 180.0;

// The expected angles follow from the normal's slope: for (0.3, 0, -0.954), atan(0.3 / 0.954) is
// 17.46 degrees in the first angle, and the same slope along y lands in the second. A normal
// pointing up is reversed first, so (0.3, 0, 0.954) counts as (-0.3, 0, -0.954) and gives -17.46.
// A zero, level or vertical normal is accepted with both angles 0.
TEST(PlaneTiltAngles, DownwardNormalsGiveTheTiltAndSteepPlanesAreRefused)
{
    // 70 degrees from straight down is well beyond the 30-degree limit, so the last case must be
    // refused.
    const double tilt70 = 70.0 * 3.141592653589793 / 180.0;
    struct Case {
        Vec normal;
        bool accepted;
        double first, second;
    };
    const Case cases[] = {
        {Vec(0, 0, 0), true, 0, 0},
        {Vec(0, 0, 1), true, 0, 0},
        {Vec(0, 0, -5), true, 0, 0},
        {Vec(1, 0, 0), true, 0, 0}, // vertical
        {Vec(0.3, 0, -0.954), true, 17.46, 0},
        {Vec(0.3, 0, 0.954), true, -17.46, 0}, // turned downwards first
        {Vec(0, -0.3, -0.954), true, 0, -17.46},
        {Vec(std::sin(tilt70), 0, -std::cos(tilt70)), false, 99, 99},
    };
    for (const Case& c : cases) {
        // 99 is a marker no accepted case produces: a refused normal has to leave both outputs
        // untouched, which is why the last case expects 99 back.
        double first = 99, second = 99;
        EXPECT_EQ(PlaneTiltAngles(c.normal, kThirtyDegrees, first, second), c.accepted) << c.normal.x << "," << c.normal.z;
        EXPECT_NEAR(first, c.first, 0.01) << c.normal.x << "," << c.normal.z;
        EXPECT_NEAR(second, c.second, 0.01) << c.normal.x << "," << c.normal.z;
    }
}

// Each test drives the real dialog by window messages. The pick button activates mode 5, the plane
// is placed in that mode, and OK turns it into angles in the active machine's definition, where
// Angulation() reads them back. The registered modes, the main window pointer, the prompter's
// script and the dialog instance outlive a single test, so the destructor has to undo them all.
class AngledPlaneDialog : public ::testing::Test {
protected:
    AngledPlaneDialog()
    {
        // Both factories must be registered before GetOrCreateMode asks for these modes. Mode 11
        // is a logging test tool that only serves as the mode active beforehand; mode 5 is the
        // real plane marking.
        RegisterMouseMode(11, [this](CWnd* owner) -> std::unique_ptr<MMOUSE> {
            return std::make_unique<mousetest::Tool>(owner, 11, log);
        });
        RegisterMouseMode(5, [](CWnd* owner) -> std::unique_ptr<MMOUSE> { return std::make_unique<MMouseMarkPlane>(owner); });
        mouse = std::make_unique<MMouseManager>();
        EXPECT_TRUE(main.CreateEx(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, CRect(0, 0, 800, 600), nullptr, 0));
        app.m_pMainWnd = &main;
        mouse->GetOrCreateMode(&main, 11);
        planeMode = dynamic_cast<MMouseMarkPlane*>(mouse->GetOrCreateMode(&main, 5));
        // Starting in mode 11 makes a switch to mode 5 visible, and equally its absence when the
        // pick is declined.
        mouse->ActivateMode(11);
        machine = new MachineLayer::MachineRP();
        // This is a copy, so the changes below reach the machine only through
        // SetMachineDefinition.
        MSAXMachine definition = machine->GetMachineDefinition();
        definition.GetSupport().selection.SelectionAngle = 30.0f;
        // The tests expect this offset back negated, as a Top of -2500.
        definition.GetSupport().build.surfaceOffset.LowerOffset = 2500;
        // Disabled and 5.0 differ from anything OK stores, so a test can tell both that OK wrote
        // and that undo restored.
        definition.GetSupport().build.angulation.Enabled = false;
        definition.GetSupport().build.angulation.XAngleDegrees = 5.0;
        machine->SetMachineDefinition(definition);
        MachineLayer::SetMachine(Db().GetActiveDataSet(), machine);
        // The setup must leave no undo steps or logged prompts, because the tests undo once and
        // count warnings from zero.
        operations.ClearUndoHistory();
        Prompter::ClearLog();
    }
    ~AngledPlaneDialog() override
    {
        // A test may end with the dialog still open. It has to go while the mouse modes and the
        // main window still exist, or the next test would find it through GetInstance.
        if (Dialog* dialog = Dialog::GetInstance())
            dialog->DestroyWindow();
        Prompter::ClearScript();
        // The installed object can be a local of the test body, which is already gone here, so the
        // pointer must not stay behind.
        DocumentHooks::InstallPartMemoryStates(nullptr);
        app.m_pMainWnd = nullptr;
        // The modes were created with main as their owner, so they are released before that window
        // is destroyed.
        mouse.reset();
        main.DestroyWindow();
        // Empty factories replace the registered ones, since the one for mode 11 captured this
        // fixture.
        RegisterMouseMode(11, {});
        RegisterMouseMode(5, {});
    }
    CorvanCore::Database& Db() { return *application.GetDatabase(); }
    // Looks the machine up through the database on every call, so it shows what is stored there
    // now. It needs an active machine and cannot be used after a test removes it.
    const SupportAngulatedParameters& Angulation()
    {
        return MachineLayer::GetActiveMachine(&Db())->GetMachineDefinition().GetSupport().build.angulation;
    }
    // Sends what a real button sends its parent: the id and BN_CLICKED in one word pair, and the
    // control's handle. The control must exist.
    void Click(Dialog& dialog, UINT id)
    {
        dialog.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(dialog.GetDlgItem(int(id))->m_hWnd));
    }
    // The plane picked on the part, as mode 5 keeps it.
    void PickPlane(Dialog& dialog, const Vec& normal)
    {
        // The click comes first because it makes mode 5 active; the plane then goes straight into
        // the mode, through the origin and without a part, so no mouse hits are needed.
        Click(dialog, Dialog::kPickPlane);
        planeMode->SetPlane(MMPlane(Vec(0, 0, 0), normal), nullptr);
    }
    // The log also holds other kinds of prompts, so only message boxes count. The count runs over
    // the whole test: a second warning reads as 2.
    size_t Warnings() const
    {
        size_t n = 0;
        for (const auto& p : Prompter::Log())
            n += p.kind == L"XMessageBox";
        return n;
    }

    // Members are built in this order and destroyed in reverse, so the application objects are
    // there before the windows and modes and outlast them.
    CWinApp app{L"AngledPlaneDialog"};
    CorvanCore::Application application;
    OperationManager operations;
    CCorvanDoc document;
    mousetest::Log log;
    CWnd main;
    std::unique_ptr<MMouseManager> mouse;
    // Borrowed from the mouse manager, and valid only until mouse is reset.
    MMouseMarkPlane* planeMode = nullptr;
    MachineLayer::IMachine* machine = nullptr;
};

TEST_F(AngledPlaneDialog, OkWithoutAPlaneStoresEnabledWithZeroAnglesAsOneUndoStep)
{
    Dialog* dialog = Dialog::Open();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->IsWindowVisible());
    EXPECT_EQ(dialog->GetParent(), nullptr);
    // Cleared after opening, so that a modified document afterwards can only come from OK.
    document.SetModifiedFlag(FALSE);
    dialog->SendMessage(WM_COMMAND, IDOK, 0);
    // The old pointer must not be used after OK, so the closing is checked through GetInstance.
    EXPECT_EQ(Dialog::GetInstance(), nullptr) << "OK closes the dialog";
    EXPECT_TRUE(Angulation().Enabled);
    EXPECT_EQ(Angulation().XAngleDegrees, 0.0);
    EXPECT_EQ(Angulation().YAngleDegrees, 0.0);
    EXPECT_EQ(Angulation().Top, -2500);
    EXPECT_EQ(Angulation().Bottom, 0);
    EXPECT_EQ(Angulation().Type, 1);
    EXPECT_TRUE(document.IsModified());
    EXPECT_EQ(Warnings(), 0u);

    // One Undo has to bring back both the disabled state and the 5 degrees; if OK made two steps,
    // one of them would still show its new value.
    ASSERT_TRUE(operations.Undo());
    EXPECT_FALSE(Angulation().Enabled);
    EXPECT_EQ(Angulation().XAngleDegrees, 5.0);
}

TEST_F(AngledPlaneDialog, APickedPlaneStoresItsTiltAndASteepOneAsksFirst)
{
    Dialog* dialog = Dialog::Open();
    ASSERT_NE(dialog, nullptr);
    PickPlane(*dialog, Vec(0.3, 0, -0.954));
    EXPECT_EQ(mouse->GetActiveModeIndex(), 5);
    EXPECT_EQ(planeMode->GetSubMode(), Dialog::kMarkingKind);
    EXPECT_TRUE(dialog->IsPlanePicked());
    dialog->SendMessage(WM_COMMAND, IDOK, 0);
    EXPECT_NEAR(Angulation().XAngleDegrees, 17.46, 0.01);
    EXPECT_EQ(Angulation().YAngleDegrees, 0.0);

    // 70 degrees of tilt against a 30-degree selection angle: Cancel keeps everything as it
    // was and the dialog open, OK stores angles 0. (The tests' language library lacks the
    // custom captions, so the box has its own buttons.)
    const double tilt70 = 70.0 * 3.141592653589793 / 180.0;
    // The first OK closed the dialog, so a new one is needed. The 17.46 it stored is what Cancel
    // must leave in place.
    dialog = Dialog::Open();
    PickPlane(*dialog, Vec(std::sin(tilt70), 0, -std::cos(tilt70)));
    Prompter::Script({IDCANCEL});
    dialog->SendMessage(WM_COMMAND, IDOK, 0);
    EXPECT_EQ(Warnings(), 1u);
    // Asserted rather than expected, because the next OK goes through this same pointer.
    ASSERT_EQ(Dialog::GetInstance(), dialog);
    EXPECT_NEAR(Angulation().XAngleDegrees, 17.46, 0.01);
    Prompter::Script({IDOK});
    // The steep plane is still picked, so the same question comes a second time.
    dialog->SendMessage(WM_COMMAND, IDOK, 0);
    EXPECT_EQ(Warnings(), 2u);
    EXPECT_EQ(Dialog::GetInstance(), nullptr);
    EXPECT_EQ(Angulation().XAngleDegrees, 0.0);
    EXPECT_TRUE(Angulation().Enabled);
}

TEST_F(AngledPlaneDialog, WithTheLanguageLibrarysCaptionsTheSecondButtonKeepsEverything)
{
    HMODULE english = LoadLibraryW(L"Corvan_English.dll");
    ASSERT_NE(english, nullptr);
    HINSTANCE previous = AfxGetResourceHandle();
    // The captions are looked up through the resource handle, so it has to point at the language
    // library before the box is shown.
    AfxSetResourceHandle(english);
    const double tilt70 = 70.0 * 3.141592653589793 / 180.0;
    Dialog* dialog = Dialog::Open();
    ASSERT_NE(dialog, nullptr);
    PickPlane(*dialog, Vec(std::sin(tilt70), 0, -std::cos(tilt70)));
    std::vector<std::wstring> buttons;
    // The responder captures this by reference, so changing it later changes the next answer
    // without a new responder.
    int answer = IDCUSTOM2;
    Prompter::SetResponder([&](const hvn::win::Prompt& p) {
        const auto* params = static_cast<const XMessageBoxParams*>(p.subject);
        buttons.push_back(params ? params->customButtons : L"");
        return answer;
    });
    dialog->SendMessage(WM_COMMAND, IDOK, 0);
    // IDCUSTOM2 is the second caption, Cancel: the dialog stays and the machine keeps its disabled
    // setting.
    EXPECT_EQ(Dialog::GetInstance(), dialog);
    EXPECT_FALSE(Angulation().Enabled);
    answer = IDCUSTOM1;
    dialog->SendMessage(WM_COMMAND, IDOK, 0);
    // The responder refers to locals of this test, so it is removed before they go out of scope.
    Prompter::SetResponder(nullptr);
    EXPECT_EQ(Dialog::GetInstance(), nullptr);
    EXPECT_TRUE(Angulation().Enabled);
    EXPECT_EQ(Angulation().XAngleDegrees, 0.0);
    // Two entries, one for each OK: both questions carried the captions, with Store first.
    EXPECT_EQ(buttons, (std::vector<std::wstring>(2, L"Store\nCancel")));
    // The handle goes back before the library is freed, or later resource lookups would use an
    // unloaded module.
    AfxSetResourceHandle(previous);
    FreeLibrary(english);
}

TEST_F(AngledPlaneDialog, DeclinedLoadingPicksNothingAndNoMachineKeepsTheDialogOpen)
{
    mousetest::AnsweringMemory declining;
    DocumentHooks::InstallPartMemoryStates(&declining);
    Dialog* dialog = Dialog::Open();
    ASSERT_NE(dialog, nullptr);
    // With loading declined, the click must leave mode 11 active and no plane marked as picked.
    Click(*dialog, Dialog::kPickPlane);
    EXPECT_EQ(mouse->GetActiveModeIndex(), 11);
    EXPECT_FALSE(dialog->IsPlanePicked());

    // Without a machine OK has nowhere to store the angles, so the dialog stays open and the
    // fixture's destructor closes it.
    MachineLayer::SetMachine(Db().GetActiveDataSet(), nullptr);
    dialog->SendMessage(WM_COMMAND, IDOK, 0);
    EXPECT_EQ(Dialog::GetInstance(), dialog);
}

TEST_F(AngledPlaneDialog, TheViewsCommandOpensOneDialog)
{
    // The hook is shared by all views, so the registration made here is put back at the end.
    const auto saved = CCorvanView::Hooks().delegatedCommand;
    RegisterAngledSupportPlaneDialog();
    CCorvanView::Hooks().delegatedCommand(Dialog::kOpenCommand);
    Dialog* dialog = Dialog::GetInstance();
    ASSERT_NE(dialog, nullptr);
    // A second command while the dialog is open must find the existing instance, not create
    // another.
    CCorvanView::Hooks().delegatedCommand(Dialog::kOpenCommand);
    EXPECT_EQ(Dialog::GetInstance(), dialog);
    EXPECT_TRUE(dialog->IsWindowVisible());
    CCorvanView::Hooks().delegatedCommand = saved;
}

TEST_F(AngledPlaneDialog, TheContainerIsAFramedBackgroundWithoutDropButton)
{
    // The icon is a static setting of all drop containers. It is set only around the opening, to
    // show that this container gets no button even when an icon is available.
    CDropContainer::SetDropIcon(1253); // as the main frame sets it
    Dialog* dialog = Dialog::Open();
    CDropContainer::SetDropIcon(0);
    ASSERT_NE(dialog, nullptr);
    CWnd* container = dialog->GetDlgItem(int(Dialog::kDropContainer));
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(container->GetDlgItem(int(CDropContainer::kButtonId)), nullptr);
    EXPECT_TRUE(dialog->GetDlgItem(int(Dialog::kPickPlane))->IsWindowVisible());
}

} // namespace
