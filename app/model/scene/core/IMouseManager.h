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

class IMouseManager {
public:
    IMouseManager();
    IMouseManager(const IMouseManager&) = delete;
    IMouseManager& operator=(const IMouseManager&) = delete;
    virtual ~IMouseManager();
    static IMouseManager* GetInstance();

    // The camera interaction on the rotation mode; null while the manager has none.
    virtual std::unique_ptr<ICameraInteraction> CreateCameraInteraction() { return nullptr; }

    virtual bool HasActiveMode() const { return false; }
    virtual bool IsActiveMode(int /*index*/) const { return false; }
    // Whether the active mode is one of the measurement modes.
    virtual bool IsMeasurementModeActive() const { return false; }
    virtual void ActivateMode(int /*index*/) {}
    // Leaves the active mode; with `reactivatePrevious` the mode before it becomes active.
    virtual void PopMode(bool /*reactivatePrevious*/) {}
    // A mode starts over (its picking state cleared) before it is activated.
    virtual void ResetMode(int /*index*/) {}
    // The active mode's sub-kind (marking modes share an index); -1 without an active mode.
    virtual int GetActiveModeSubKind() const { return -1; }
    // The sub-kind a mode takes when it is activated next (the section mode's picking kind).
    virtual void SetModeSubKind(int /*index*/, int /*subKind*/) {}
    // A mode's two-way setting, taken with the scene it works in (the fix tools' point
    // marking: which of its two actions).
    virtual void SetModeSwitch(int /*index*/, bool /*on*/, DataSet* /*scene*/) {}
    // The most points the polyline marking mode takes.
    virtual void SetPolylinePointLimit(int /*points*/) {}
    virtual void AllowRotation(bool /*allow*/) {}
    // Whether `AllowRotation` (false) put the mode in the disabled set.
    virtual bool IsModeDisabled(int /*index*/) const { return false; }

    // True when a customised mouse shortcut consumed the press or double click `message`.
    virtual bool HandleButtonShortcut(uint32_t /*message*/, uint32_t /*flags*/, POINT /*point*/) { return false; }
    virtual bool MovedSinceRightButtonDown() const { return false; }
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
    virtual void OnMouseWheel(uint32_t /*flags*/, int16_t /*delta*/, POINT /*point*/) {}
    virtual void OnKeyDown(uint32_t /*key*/, uint32_t /*repeat*/, uint32_t /*flags*/) {}
    virtual void OnKeyUp(uint32_t /*key*/, uint32_t /*repeat*/, uint32_t /*flags*/) {}
    // Cancels the active mode's action and returns to the select mode.
    virtual void OnEscape() {}
    // The active mode drops the action it has begun (a context menu is about to open).
    virtual void CancelActiveAction() {}
    // The distance mode takes the manager, drops its state, is reset and keeps the record's
    // values and the switches.
    virtual void SetUpDistanceMode(const DistanceModeSetUp& /*setUp*/) {}
    // A drag that the mode of the index follows without being the active mode (the render
    // benchmark turns the camera so): the press at a point, then the moves.
    virtual void BeginModeDrag(int /*index*/, POINT /*point*/) {}
    virtual void DragModeTo(int /*index*/, POINT /*point*/) {}
};

} // namespace CorvanCore
