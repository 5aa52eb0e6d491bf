#pragma once
// The mouse manager as the model and the 3D view see it: registered while it lives. The view
// forwards its mouse and key messages here (client pixels, the messages' key-state flags);
// the mouse modes behind it decide what they do. Every operation does nothing (or answers
// "no") until a manager overrides it, so a view without mouse modes stays inert.
#include <cstdint>
#include <memory>

#include "platform/win/Geometry.h"

namespace Measure {
class MeasurementsManager;
}

// The mouse modes' base; the window side defines it.
class MMOUSE;
class CWnd;

namespace CorvanCore {

class DataSet;

// What the distance mode takes when a distance measuring starts.
struct DistanceModeSetUp {
    // The measurement page's record: two values, then the distance kind (0 point to point,
    // 7 thickness).
    int32_t values[3] = {1, 1, 0};
    // The distance page's three snapping switches.
    bool snapping[3] = {true, true, true};
    // The document's; the mode adds its measurements there.
    Measure::MeasurementsManager* measurements = nullptr;
};

// Mouse-mode indices the view names.
namespace MouseModes {
constexpr int MarkWindow = 1;
constexpr int MarkPolyline = 7;
constexpr int Support = 9;
constexpr int Fixture = 10;
constexpr int Select = 11;
constexpr int Rotation = 12;
constexpr int Pan = 13;
constexpr int WheelZoom = 14;
constexpr int ZoomWindow = 16;
constexpr int Align = 24;
constexpr int Cut = 25;
constexpr int CutContour = 26;
constexpr int MarkSection = 30;
constexpr int Angle = 31;
constexpr int DraftMarking = 29;
constexpr int Distance = 33;
constexpr int BoundingBoxMeasure = 36;
constexpr int PickAndPlace = 38;
constexpr int PlaceOnBasePlates = 39;
constexpr int PlaceOnBeams = 40;
constexpr int Section = 42;
constexpr int PlaceSupports = 55;
constexpr int Last = 64;
// What the manager answers while no mode is active.
constexpr int NoMode = 65;
} // namespace MouseModes

// The right-button camera rotation and its spin, bound to the rotation mode.
class ICameraInteraction {
public:
    enum State { Idle = 0, Rotating = 2 };
    virtual ~ICameraInteraction() = default;
    virtual int GetState() const = 0;
    // The release that starts a spin: its time (`timeGetTime`) and point; the spin's two
    // accumulators start from zero.
    virtual void StartSpin(uint32_t time, POINT point) = 0;
    // Advances the spin to `time`; the elapsed time is an unsigned difference (the clock wraps).
    virtual void Step(uint32_t time) = 0;
    // Ends the interaction and clears the rotation mode's drag state.
    virtual void End() = 0;
};

class IRenderingContext;

class IMouseManager {
public:
    IMouseManager();
    IMouseManager(const IMouseManager&) = delete;
    IMouseManager& operator=(const IMouseManager&) = delete;
    virtual ~IMouseManager();
    static IMouseManager* GetInstance();

    // The camera interaction on the rotation mode; null while the manager has none.
    virtual std::unique_ptr<ICameraInteraction> CreateCameraInteraction() { return nullptr; }

    // The 3D view's modes, made for the view unless the manager holds them already (a second
    // view shares the first one's).
    virtual void RegisterViewModes(CWnd* /*view*/) {}
    // The modes made for the view go with it (they keep the view as their owner): off the
    // stack, out of the listeners and out of the table, so the next view makes its own.
    virtual void UnregisterViewModes(CWnd* /*view*/) {}
    // Whether any mode is on the stack.
    virtual bool HasModes() const { return false; }
    virtual bool IsModeActive(int /*index*/) const { return false; }
    virtual int GetActiveModeIndex() const { return MouseModes::NoMode; }
    // Whether the active mode is one of the measurement modes.
    virtual bool IsMeasurementModeActive() const { return false; }
    // The mode of the index becomes active; null when the index has no mode.
    virtual MMOUSE* ActivateMode(int /*index*/) { return nullptr; }
    // Leaves the active mode; with `reactivate` the mode before it becomes active again.
    // Answers the mode that was on top.
    virtual MMOUSE* PopMode(bool /*reactivate*/) { return nullptr; }
    virtual void PopAllModes() {}
    // A mode starts over (its picking state cleared) before it is activated.
    virtual void ResetMode(int /*index*/) {}
    // The active mode's sub-kind (marking modes share an index); -1 without an active mode.
    virtual int GetActiveModeSubKind() const { return -1; }
    // The sub-kind a mode takes when it is activated next (the section mode's picking kind).
    virtual void SetModeSubKind(int /*index*/, int /*subKind*/) {}
    // The kind the mode of the index reports, without activating it; -1 when the index has
    // no mode.
    virtual int GetModeKind(int /*index*/) const { return -1; }
    // The mode of the index shows its alternative cursor (colour picking's pipette) or its own.
    virtual void SetModeAlternativeCursor(int /*index*/, bool /*on*/) {}
    // A mode's two-way setting, taken with the scene it works in (the fix tools' point
    // marking: which of its two actions).
    virtual void SetModeSwitch(int /*index*/, bool /*on*/, DataSet* /*scene*/) {}
    // The most points the polyline marking mode takes.
    virtual void SetPolylinePointLimit(int /*points*/) {}
    // Off: the user's rotation binding is ignored (a data set that must not turn).
    virtual bool SetRotationBindingEnabled(bool /*enable*/) { return false; }
    // Whether the mode's bindings are ignored (`SetRotationBindingEnabled` false).
    virtual bool IsModeDisabled(int /*index*/) const { return false; }

    // True when a user binding took the press, double click or wheel turn.
    virtual bool BoundLButtonDown(uint32_t /*flags*/, POINT /*point*/) { return false; }
    virtual bool BoundRButtonDown(uint32_t /*flags*/, POINT /*point*/) { return false; }
    virtual bool BoundMButtonDown(uint32_t /*flags*/, POINT /*point*/) { return false; }
    virtual bool BoundLButtonDblClk(uint32_t /*flags*/, POINT /*point*/) { return false; }
    virtual bool BoundRButtonDblClk(uint32_t /*flags*/, POINT /*point*/) { return false; }
    virtual bool BoundMButtonDblClk(uint32_t /*flags*/, POINT /*point*/) { return false; }
    virtual bool BoundMouseWheel(uint32_t /*flags*/, int16_t /*delta*/, POINT /*point*/) { return false; }
    // Whether the last release lay elsewhere than the press that engaged a binding.
    virtual bool PointerMovedSincePress() const { return false; }
    // The active mode's handling of a right click that did not move.
    virtual void OnActiveModeRightClick(uint32_t /*flags*/, POINT /*point*/) {}

    virtual void OnLButtonDown(uint32_t /*flags*/, POINT /*point*/) {}
    virtual void OnLButtonUp(uint32_t /*flags*/, POINT /*point*/) {}
    virtual void OnRButtonDown(uint32_t /*flags*/, POINT /*point*/) {}
    virtual void OnRButtonUp(uint32_t /*flags*/, POINT /*point*/) {}
    virtual void OnMButtonDown(uint32_t /*flags*/, POINT /*point*/) {}
    virtual void OnMButtonUp(uint32_t /*flags*/, POINT /*point*/) {}
    virtual void OnLButtonDblClk(uint32_t /*flags*/, POINT /*point*/) {}
    virtual void OnRButtonDblClk(uint32_t /*flags*/, POINT /*point*/) {}
    virtual void OnMButtonDblClk(uint32_t /*flags*/, POINT /*point*/) {}
    virtual void OnMouseMove(uint32_t /*flags*/, POINT /*point*/) {}
    virtual void OnMouseLeave() {}
    virtual void OnKeyDown(uint32_t /*key*/, uint32_t /*repeat*/, uint32_t /*flags*/) {}
    virtual void OnKeyUp(uint32_t /*key*/, uint32_t /*repeat*/, uint32_t /*flags*/) {}
    // Escape: cancels the active mode's action and returns to the select mode.
    virtual void OnCancel() {}
    // The active mode drops the action it has begun (a context menu is about to open).
    virtual void CancelActiveAction() {}
    // The overlay pass: the active mode draws (and the tool under a camera mode).
    virtual void DrawModes(IRenderingContext* /*context*/) {}
    virtual void DrawModesAlternate(IRenderingContext* /*context*/) {}
    // The distance mode takes the manager, drops its state, is reset and keeps the record's
    // values and the switches.
    virtual void SetUpDistanceMode(const DistanceModeSetUp& /*setUp*/) {}
    // A drag that the mode of the index follows without being the active mode (the render
    // benchmark turns the camera so): the press at a point, the moves, then the release,
    // after which the mode no longer counts its button as held.
    virtual void BeginModeDrag(int /*index*/, POINT /*point*/) {}
    virtual void DragModeTo(int /*index*/, POINT /*point*/) {}
    virtual void EndModeDrag(int /*index*/, POINT /*point*/) {}
};

} // namespace CorvanCore
