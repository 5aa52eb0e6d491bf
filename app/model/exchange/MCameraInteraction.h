#pragma once
// Turns mouse positions in a 3D view into camera amounts: a press inside a circle around
// the view's centre starts a free rotation, a press outside it a roll about the viewing
// axis, and a vertical drag in zoom mode gives a zoom factor. The caller reads the amounts
// after each call. Lock bits are those of a scene's camera locks.
#include <cstdint>

#include "platform/win/gdi/RasterDC.h"
#include "platform/win/window/Window.h"

class MCameraInteraction {
public:
    enum : int32_t { ModeRoll = 1, ModeRotate = 2, ModeZoom = 4 };

    virtual ~MCameraInteraction();
    // Starts a roll or a free rotation for a press at `point` in the client area `view`.
    virtual void Begin(const RECT& view, const POINT& point);
    // The rotation amounts for a move to `point`; nothing when the movement kind is locked.
    virtual void Move(const POINT& point);
    // The zoom factor for a move to `point` while `Mode` is ModeZoom.
    void Zoom(const POINT& point);

    // Radians around the centre.
    float StartAngle = 0.0f;
    float CurrentAngle = 0.0f;
    // ModeRoll, ModeRotate or ModeZoom (set by the caller); anything else moves nothing.
    int32_t Mode = 0;
    // Degrees about the screen's horizontal axis, its vertical axis and the viewing axis.
    float RotateX = 0.0f;
    float RotateY = 0.0f;
    float RotateZ = 0.0f;
    float ZoomFactor = 1.0f;
    // Radius of the free-rotation circle as a fraction of the half view size.
    float RadiusFraction = 0.7f;
    // 2 no free rotation, 4 no roll, 8 no zoom; 1 (panning) is not used here.
    uint32_t LockFlags = 0;

protected:
    // Centre of the view: integer halves of right and bottom.
    int32_t _HalfWidth() const { return m_view.right >> 1; }
    int32_t _HalfHeight() const { return m_view.bottom >> 1; }
    bool _IsOutside(const POINT& point) const;
    float _AngleAroundCentre(const POINT& point) const;

    RECT m_view{0, 0, 0, 0};
    POINT m_last{0, 0};
    int32_t m_unused1 = 0;
    int32_t m_unused2 = 0;
};
