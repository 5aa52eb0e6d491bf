#pragma once
// The 3D mouse moves the camera of the active view directly: rotation about the camera's
// axes, zoom about the window's centre, and pan in screen units.
#include "platform/win/Types.h"

struct ThreeDMouseEvent;
struct ThreeDMouseLink;

namespace CorvanCore {
class DataSetView;
}

struct ThreeDMouseMotion {
    float translation[3] = {0, 0, 0};
    float rotation[3] = {0, 0, 0}; // degrees
};

// The device's values as a camera motion (the rotation values are 50 device units a degree).
ThreeDMouseMotion MotionFromEvent(const ThreeDMouseEvent& event);

// One camera change of the view and one redraw request. Zoom (only tz) scales the window
// about its centre by 1 - 1 / (1 / k + 1), k = tz x 0.000125; pan (tx or ty, tz then left
// aside) shifts it by the offset of (tx, ty) x 0.025 pixels in window units.
void ApplyThreeDMouseMotion(CorvanCore::DataSetView& view, const ThreeDMouseMotion& motion);

// A message the frame receives: a motion event moves the view once, whatever further motion
// messages are waiting for the frame (they are taken from the queue unprocessed; the event
// being handled gives the values). True when the message was a motion event. The message
// still goes on to the frame's usual handling.
bool HandleThreeDMouseMessage(const ThreeDMouseLink* link, HWND frame, UINT message, WPARAM wParam, LPARAM lParam,
                              CorvanCore::DataSetView* view);
