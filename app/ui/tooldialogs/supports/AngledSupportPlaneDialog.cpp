/*
 * Lets the user pick a plane on a part and stores its tilt as the support angulation of the active
 * machine. Picking hands over to a mouse mode, and OK later asks that same mode for the plane, so
 * the mode holds the picks between the two steps. The normal is turned into two angles and checked
 * against the machine's support angle, with a question to the user if the plane is too steep. The
 * change is made as one undo step, after which the window closes and the object deletes itself.
 * The dialog is opened through a handler hooked into the view's command chain.
 */
#include "ui/tooldialogs/supports/AngledSupportPlaneDialog.h"

#include <cmath>
#include <cwchar>
#include <iterator>
#include <string>
#include <vector>

#include "document/CorvanDoc.h"
#include "document/DocumentHooks.h"
#include "kernel/mesh/storage/MStlHybrid.h"
#include "model/operations/parts/PartCollection.h"
#include "model/operations/undo/UndoableAction.h"
#include "model/scene/core/Application.h"
#include "model/scene/core/Notifications.h"
#include "model/scene/database/Database.h"
#include "model/scene/items/MachineLayer.h"
#include "model/scene/parts/Part.h"
#include "model/scene/parts/StlMarking.h"
#include "ui/controlkit/dialogs/XMessageBox.h"
#include "ui/mouse/MouseManager.h"
#include "ui/mouse/marking/MarkPlane.h"
#include "ui/view/CorvanView.h"

namespace {

constexpr double kDegreesPerRadian = 57.29577951308232;
constexpr double kRadiansPerDegree = 0.017453292519943295;

CorvanCore::Database* PlaneDialogDatabase()
{
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    return application ? application->GetDatabase() : nullptr;
}

// Null when there is no mouse manager, no mode under that index or a mode of another type, so
// callers must test the result.
MMousePick* PlaneMode()
{
    MMouseManager* mouse = MMouseManager::GetInstance();
    return mouse ? dynamic_cast<MMousePick*>(mouse->FindMode(CDlgSupportAngledPickReferencePlane::kPlaneMode)) : nullptr;
}

// Gives an empty string when the text cannot be loaded, which OnOK uses to decide on the button
// captions.
std::wstring Text(UINT id)
{
    CString text;
    text.LoadString(id);
    return std::wstring(text.GetString());
}

} // namespace

// Gives the tilt about two axes in degrees, while the support angle comes in as radians. A normal
// of (1, 0, 1) is scaled to (-0.707, 0, -0.707), so the first angle is -45 and the second 0. On
// false both outputs are left as they were, so the caller must initialise them.
bool PlaneTiltAngles(const MMPoint3d<double>& n, double supportAngle, double& first, double& second)
{
    const double d = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    // Written as a negated comparison so that a NaN length also ends here, along with a normal too
    // short to be divided by.
    if (!(d >= std::ldexp(1.0, -26))) {
        first = second = 0.0;
        return true;
    }
    // The normal turned to point downwards.
    const double s = n.z / d > 0 ? -1.0 / d : 1.0 / d;
    const double x = n.x * s, y = n.y * s, z = n.z * s;
    // The cosine of the plane's tilt from horizontal, never negative after the flip. A vertical
    // plane brings it to about zero and is answered with zero angles, ahead of the steepness test.
    const double c = -z;
    if (c < std::ldexp(1.0, -52)) {
        first = second = 0.0;
        return true;
    }
    // Sine against cosine means the tilt may reach 90 degrees minus the support angle. A plane
    // tilted by 45 degrees has c = 0.707: it passes at a support angle of 30 (0.5) and is refused
    // at 60 (0.866).
    if (std::sin(supportAngle) > c)
        return false;
    first = std::asin(x) * kDegreesPerRadian;
    second = std::asin(y) * kDegreesPerRadian;
    return true;
}

BEGIN_MESSAGE_MAP(CDlgSupportAngledPickReferencePlane, CDialogCorvan)
ON_BN_CLICKED(CDlgSupportAngledPickReferencePlane::kPickPlane, OnPickPlane)
END_MESSAGE_MAP()

CDlgSupportAngledPickReferencePlane::CDlgSupportAngledPickReferencePlane() : ModelessDialogSingleton(kTemplate, nullptr)
{
}

CDlgSupportAngledPickReferencePlane::~CDlgSupportAngledPickReferencePlane() = default;

CDlgSupportAngledPickReferencePlane* CDlgSupportAngledPickReferencePlane::Open()
{
    // A registered dialog is shown again instead of making a second one.
    CDlgSupportAngledPickReferencePlane* dialog = RegisteredInstance();
    if (!dialog) {
        dialog = new CDlgSupportAngledPickReferencePlane();
        if (!dialog->Create(kTemplate, nullptr)) {
            delete dialog;
            return nullptr;
        }
    }
    dialog->ShowWindow(SW_SHOW);
    dialog->UpdateWindow();
    return dialog;
}

void CDlgSupportAngledPickReferencePlane::PostNcDestroy()
{
    delete this;
}

BOOL CDlgSupportAngledPickReferencePlane::OnInitDialog()
{
    CDialogCorvan::OnInitDialog();
    if (GetDlgItem(int(kDropContainer))) {
        AddDropContainer(nullptr, kDropContainer, false, false, true);
        InitDropContainers();
    }
    return TRUE;
}

// Clears the markings of the selected parts of the active data set, both before a new pick and
// after the plane has been stored. Parts without a marking object are skipped.
void CDlgSupportAngledPickReferencePlane::UnmarkSelectedParts()
{
    CorvanCore::Database* database = PlaneDialogDatabase();
    if (!database)
        return;
    std::vector<CorvanCore::Part*> parts;
    CorvanCore::CollectSelectedPartsOfDataSet(parts, database->GetActiveDataSet());
    for (CorvanCore::Part* part : parts)
        if (CorvanCore::StlMarking* marking = part ? part->GetMarking() : nullptr)
            marking->UnmarkAll();
}

void CDlgSupportAngledPickReferencePlane::OnPickPlane()
{
    // The parts must be in memory before the user can mark on them. If that fails, the existing
    // markings and the mouse mode stay as they are.
    if (!DocumentHooks::GetPartMemoryStates().EnsureActivePartsInMemory(false, int32_t(MStlStorageState::Standard), true))
        return;
    UnmarkSelectedParts();
    CorvanCore::RedrawAllViews();
    MMouseManager* mouse = MMouseManager::GetInstance();
    if (!mouse)
        return;
    mouse->ActivateMode(kPlaneMode);
    // Activation may not take effect, so the active index is checked before the pick is noted.
    // OnOK reads a plane from the mode only once this flag is set.
    if (mouse->GetActiveModeIndex() != kPlaneMode)
        return;
    m_planePicked = true;
    if (MMousePick* mode = PlaneMode()) {
        mode->ResetPicks();
        mode->SetSubMode(kMarkingKind);
    }
}

void CDlgSupportAngledPickReferencePlane::OnOK()
{
    CorvanCore::Database* database = PlaneDialogDatabase();
    MachineLayer::IMachine* machine = database ? MachineLayer::GetActiveMachine(database) : nullptr;
    // Without an active machine or the plane mode there is nothing to store or read, and the
    // dialog simply stays open.
    if (!machine)
        return;
    MMousePick* mode = PlaneMode();
    if (!mode)
        return;
    MMPlane plane;
    if (m_planePicked)
        mode->GetPlane(plane);
    const MSAXMachine& definition = machine->GetMachineDefinition();
    const double supportAngle = double(definition.GetSupport().selection.SelectionAngle) * kRadiansPerDegree;
    // These zeros are what gets stored if the plane is refused and the user chooses to store
    // anyway.
    double first = 0.0, second = 0.0;
    if (!PlaneTiltAngles(plane.normal, supportAngle, first, second)) {
        XMessageBoxParams params;
        InitMessageBoxParams(params);
        // Without both captions in the language library the box keeps its own OK and Cancel.
        const std::wstring store = Text(kStoreAnyway), cancel = Text(kCancelText);
        if (!store.empty() && !cancel.empty()) {
            const std::wstring buttons = store + L"\n" + cancel;
            wcsncpy(params.customButtons, buttons.c_str(), std::size(params.customButtons) - 1);
        }
        const std::wstring message = Text(kWarningText), caption = Text(kWarningCaption);
        const int answer = XMessageBox(m_hWnd, message.c_str(), caption.c_str(),
                                       MB_OKCANCEL | MB_ICONWARNING | MB_DEFBUTTON2, &params);
        // The second button, and a plain Cancel where the box fell back to its own buttons.
        const int pressed = answer & ~int(kXMessageBoxCheckBits | kXMessageBoxTimedOut);
        if (pressed == IDCUSTOM2 || pressed == IDCANCEL)
            return;
    }
    {
        // One undo step holding the machine, and the project is changed.
        CorvanCore::UndoableActionScope action(kUndoKind, {machine});
        MSAXMachine changed = definition;
        SupportBuildParameters& build = changed.GetSupport().build;
        build.angulation.Enabled = true;
        build.angulation.XAngleDegrees = first;
        build.angulation.YAngleDegrees = second;
        // The sign is reversed: a lower offset of 2 gives a top of -2.
        build.angulation.Top = -build.surfaceOffset.LowerOffset;
        build.angulation.Bottom = 0;
        build.angulation.Type = 1;
        machine->SetMachineDefinition(changed);
    }
    if (CCorvanDoc* document = CCorvanDoc::GetCurrent())
        document->SetModifiedFlag(TRUE);
    UnmarkSelectedParts();
    // This must stay last, because destroying the window ends in PostNcDestroy, which deletes the
    // object.
    DestroyWindow();
}

void RegisterAngledSupportPlaneDialog()
{
    // The earlier handler is captured by value and still receives every other command. Each call
    // wraps the handler once more, so one registration is enough.
    auto previous = CCorvanView::Hooks().delegatedCommand;
    CCorvanView::Hooks().delegatedCommand = [previous](UINT id) {
        if (id == CDlgSupportAngledPickReferencePlane::kOpenCommand)
            CDlgSupportAngledPickReferencePlane::Open();
        else if (previous)
            previous(id);
    };
}
