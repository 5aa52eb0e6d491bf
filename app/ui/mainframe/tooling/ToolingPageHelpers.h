#pragma once
// The frame functions the mould-tooling pages and windows call: the parting-plane mouse
// modes, the plane split, the automatic-projection dialog's place, the plane count's name
// and the tooling field's minimum gap. The tooling kernel, its page and its plane modes
// are reached through the hooks below, which that subsystem installs (tests install
// recording doubles); without them the functions do nothing.
#include <array>
#include <cstdint>
#include <string>

#include "platform/win/Geometry.h"

class CMainFrame;

namespace ToolingPages {

// Registered numbers of the tooling's mouse modes.
constexpr int kPlaneMode = 47;
constexpr int kSweepMode = 48;
constexpr int kInformationMode = 45;
constexpr int kKindMode = 37;
constexpr int kControlEditMode = 30;
constexpr int kPointsMode = 28;
constexpr int kViewMode = 0;
// The view mode's sub-modes the quotation's draft analysis toggles.
constexpr int kDraftSubModes[2] = {16, 17};
// The plane mode's flags that end it instead of starting it.
constexpr uint32_t kLeavePlaneMode = 256;

// The mould-tooling kernel's field, as far as the frame sets it.
class IToolingField {
public:
    virtual ~IToolingField() = default;
    virtual void SetMinimumGap(int32_t gap) = 0;
};

// The first two values of a piece a plane split made.
struct PlanePiece {
    int32_t first = 0, second = 0;
};

// The kernel's parting-plane list.
class IPartingPlaneList {
public:
    virtual ~IPartingPlaneList() = default;
    virtual int32_t GetCount() const = 0;
    // The current plane's surface split at the point; false when nothing is found there.
    virtual bool SplitSurface(const double (&point)[3], double tolerance, bool option, PlanePiece& piece) = 0;
    // The list split at the point; false when nothing is found there.
    virtual bool SplitList(const double (&point)[3], double tolerance, PlanePiece& piece) = 0;
    // The new piece merged with its nearest neighbour, the farther into the nearer; false
    // without a neighbour.
    virtual bool MergeWithNeighbour() = 0;
    // The current plane's offset data cleared, its mode 1 and value the length, rebuilt.
    virtual void SetCurrentPlaneValue(double length) = 0;
    // Moved by the length (the option as the horizontal dialog has it), marked changed.
    virtual void MoveCurrentPlane(double length, bool option) = 0;
    virtual void MoveSelectedPair(double length, bool option) = 0;
    virtual void FillNormals() = 0;
    // Makes the plane current; false when it already was.
    virtual bool SelectPlane(int32_t plane) = 0;
    virtual int32_t GetCurrentNumber() const = 0;
    // The current plane's two projection values.
    virtual std::array<double, 2> GetCurrentPlaneValues() const = 0;
};

// The parting-planes tool page.
class IPartingPlanesPage {
public:
    virtual ~IPartingPlanesPage() = default;
    // 1 splits the current plane's surface, 2 the plane list.
    virtual int32_t GetSplitSwitch() const = 0;
    virtual double GetScale() const = 0;
    // Sets and shows the page's name text.
    virtual void ShowNameText(const std::wstring& text) = 0;
    virtual std::array<int32_t, 3> GetInteractionSwitches() const = 0;
    virtual void SetInteractionSwitches(const std::array<int32_t, 3>& switches) = 0;
    virtual void ShowValues() = 0;
    virtual void RefreshCurrentPlaneValues() = 0;
    // The shown value becomes the current plane's and is shown.
    virtual void ShowCurrentPlaneValue() = 0;
    // 1 moves the current plane, 2 the selected pair.
    virtual int32_t GetEditKind() const = 0;
    virtual void StoreCurrentPlane(int32_t number) = 0;
    virtual void RefreshList() = 0;
    virtual void Refresh() = 0;
    virtual void Enable(bool enable) = 0;
    // The projection dialog's two values for its plane or planes, one undoable action.
    virtual void ApplyProjectionValues(double first, double second) = 0;
};

// The tooling's plane mouse modes, as far as the frame sets them.
class IPlaneModes {
public:
    virtual ~IPlaneModes() = default;
    // The plane mode takes the current plane and the flags.
    virtual void UpdatePlaneMode(uint32_t flags) = 0;
    virtual void ClearPlaneModePending() = 0;
    // The plane mode takes the plane; its two pending values are cleared.
    virtual void PreparePlaneMode(int32_t plane) = 0;
    // The sweep mode takes the current plane's reference data, the three values, is marked
    // pending; the screen rectangle it draws in.
    virtual void SetSweepReference() = 0;
    virtual void SetSweepValues(const std::array<double, 3>& values) = 0;
    virtual void SetSweepPending() = 0;
    virtual RECT GetSweepRect() const = 0;
    // The information mode takes the document's tooling information.
    virtual void SetInformationTarget() = 0;
    // The kind mode: the kind it works on, and a new kind with its value.
    virtual int32_t GetKindModeKind() const = 0;
    virtual void SetKindMode(int32_t kind, int32_t value) = 0;
    // The points mode finishes what it picked.
    virtual void FinishPoints() = 0;
};

// The horizontal parting-planes dialog, a frame tool window.
class IHorizontalPlanesDialog {
public:
    virtual ~IHorizontalPlanesDialog() = default;
    // Its value becomes the length and is shown.
    virtual void ShowLength(double millimetres) = 0;
    // The shown value kept as its second value.
    virtual void KeepShownValue() = 0;
    virtual bool IsEditing() const = 0;
    virtual void ClearEditing() = 0;
    virtual bool GetOption() const = 0;
    // A running edit cancelled (its control command 1382).
    virtual void CancelEdit() = 0;
};

// The projection-angle dialog, a frame tool window.
class IProjectionAngleDialog {
public:
    virtual ~IProjectionAngleDialog() = default;
    virtual bool GetFlag() const = 0;
    virtual void SetPlaneValues(const std::array<double, 2>& values) = 0;
    virtual std::array<double, 3> GetValues() const = 0;
    virtual void SetValues(const std::array<double, 3>& values) = 0;
};

// The view side of a tooling page: the active view serves one.
class IToolingView {
public:
    virtual ~IToolingView() = default;
    virtual IPartingPlanesPage* GetServedPage() const = 0;
    virtual void ServePage(IPartingPlanesPage* page) = 0;
};

// The automatic-projection dialog, a frame tool window.
class IAutomaticProjectionWindow {
public:
    virtual ~IAutomaticProjectionWindow() = default;
    // Filled from the tooling field.
    virtual void FillFromField() = 0;
};

struct Hooks {
    IToolingField* field = nullptr;
    IPartingPlaneList* planes = nullptr;
    IPartingPlanesPage* page = nullptr;
    IPlaneModes* modes = nullptr;
};
// Installing replaces the previous hooks; empty ones restore the quiet defaults.
void InstallHooks(const Hooks& hooks);
const Hooks& GetHooks();

// Millimetres in internal units, rounded half away from zero.
int32_t LengthToInternal(double millimetres);
// A tenth of a millimetre in internal units (truncated): the smallest gap the field takes.
int32_t SmallestGap();
// The gap, raised to the smallest one.
void SetMinimumGap(IToolingField& field, int32_t gap);

// Flags other than kLeavePlaneMode start the plane mode on the current plane; that one
// ends it when it is on top and clears its pending value in any case.
void SetPlaneMode(CMainFrame& frame, uint32_t flags);

// Splits by the page's split switch inside one undoable action; bit 3 of the flags is the
// surface split's option, bit 2 merges the piece with its neighbour. The last piece's
// values are kept (LastSplitPiece).
void SplitPlaneAt(CMainFrame& frame, const double (&point)[3], uint32_t flags);
PlanePiece LastSplitPiece();

// The screen's rectangle, where a placed dialog stays whole.
RECT ScreenArea();
// A dialog of the size centred over its owner's rectangle, pulled inside the screen (its
// top left first when it is larger).
POINT CentredOver(const RECT& owner, SIZE dialog, const RECT& screen);
// Where a dialog stored at `stored` goes on the frame (screen rectangles): each axis on
// which the dialog would not lie within the frame is centred over it, and the dialog stays
// on the screen.
POINT FitStoredPosition(POINT stored, const RECT& frame, SIZE dialog, const RECT& screen);
// The dialog at its stored position, or centred over the frame where that lies outside it.
void ShowAutomaticProjectionDialog(CMainFrame& frame);
// Ends the kind mode, names the page after the plane count ("# 12") and keeps the
// dialog's position for its next showing.
void NamePlaneCount(CMainFrame& frame);

// The active view serves the page; without one the page it served refreshes its current
// plane's values. The view redraws.
void SetViewToolingPage(CMainFrame& frame, IPartingPlanesPage* page);
// The plane, sweep or information mode on top ends (the cursor takes the next one's shape).
void LeavePlaneModes();
void PreparePlaneMode(CMainFrame& frame, IPartingPlanesPage* page, int32_t plane);
// The control edit keeps the page's interaction switches off for its time.
void BeginControlEditMode(CMainFrame& frame);
void EndControlEditMode(CMainFrame& frame);
// The current plane at the length (internal units), shown in the horizontal dialog.
void SetPlaneValue(CMainFrame& frame, int32_t length);
void ShowLengthInHorizontalDialog(CMainFrame& frame, int32_t length);
// Both dialogs show centred over the frame, on the screen.
void PlaceHorizontalPlanesDialog(CMainFrame& frame, int32_t length);
void PlaceProjectionAngleDialog(CMainFrame& frame);
void CloseProjectionAngleDialog(CMainFrame& frame, const std::array<double, 2>& values, bool cancelled);
// The horizontal dialog closed with its value (internal units): the page's edit kind says
// what moves.
void ApplyHorizontalDialogValue(CMainFrame& frame, double length, bool unchanged);
void ShowCurrentPlaneValue();
void SelectPlane(CMainFrame& frame, int32_t plane);
void ToggleInformationMode();
void ToggleKindMode(int32_t kind, int32_t value);
void StartPlaneSweep(CMainFrame& frame);
// With a target the sweep mode takes the values, else the projection dialog.
void SetSweepValues(CMainFrame& frame, const std::array<double, 3>& values, bool target);
// The view mode with one of its draft sub-modes, on or off.
void ToggleMode0(int subMode);
void LeaveMode0SubModes();
void FinishMode28(bool leave);
void RedrawActiveViewNow(CMainFrame& frame);

} // namespace ToolingPages
