#pragma once
// The link to a 3D mouse (a six-axis controller): its driver runs a hidden top-level window
// and talks to the program through registered window messages. Without the driver there is
// no link and the program works as without the device.
#include <cstdint>

#include "platform/win/Types.h"

struct ThreeDMouseLink {
    HWND driver = nullptr; // the driver's window when the link was made
    HWND client = nullptr; // the window that receives the device's events
    UINT motionMessage = 0;
    UINT buttonPressMessage = 0;
    UINT buttonReleaseMessage = 0;
    UINT commandMessage = 0;
};

struct ThreeDMouseEvent {
    static constexpr int32_t kMotion = 24869;
    static constexpr int32_t kButtonPress = 24870;
    static constexpr int32_t kButtonRelease = 24871;
    HWND window = nullptr;
    int32_t type = 0;
    // Motion: translation x, y, z, then rotation x, y, z, as the device gives them.
    int32_t axes[6] = {0, 0, 0, 0, 0, 0};
    int32_t period = 0;
    WPARAM buttonData = 0;
};

// The driver's window class and the driver commands the program sends.
constexpr const wchar_t* kThreeDMouseDriverClass = L"MAGELLAN_3D_CONTROLLER";
constexpr WPARAM kThreeDMouseRegisterClient = 27695;
constexpr WPARAM kThreeDMouseSetRate = 27697;

// The process's link, made again for the client window: null without a driver, when a
// message cannot be registered or the driver cannot be told the client window.
ThreeDMouseLink* Init3DMouse(HWND client);
// Posts the command message to the driver window, looked up again by its class; false
// without a link or a driver window.
bool Post3DMouseCommand(const ThreeDMouseLink* link, WPARAM wParam, LPARAM lParam);
// The event a received message carries: its type, or 0 for a message that is none (and
// without a link). Motion values are signed 11, 11 and 10-bit fields of the low 32 bits of
// wParam (translation) and lParam (rotation); whatever lies above bit 31 is not looked at.
int32_t Decode3DMouseEvent(const ThreeDMouseLink* link, HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                           ThreeDMouseEvent& event);
