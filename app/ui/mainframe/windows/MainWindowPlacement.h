#pragma once
// The main window's placement between runs: kept in the preferences ("View/WindowPosition")
// together with the screen size it was taken at, and put back scaled to the screen of the
// run that reads it. The same placement goes into the application profile's 44-byte
// "Settings/WindowPlacement" record that start-up applies, so both always agree.
#include <cstdint>
#include <vector>

#include "platform/win/window/Window.h"

namespace MainWindowPlacement {

struct Stored {
    WINDOWPLACEMENT placement{};
    SIZE screen{800, 600};
};

// The screen's size in pixels.
SIZE ScreenSize();
// The preferences' placement (their defaults where an element is missing).
Stored Read();
// Every rectangle and point scaled from the stored screen to the given one; a stored
// screen without size leaves the values as they are.
WINDOWPLACEMENT ScaledTo(const Stored& stored, SIZE screen);
// How a window closed with this placement opens again: minimised means shown normally,
// unless it would have been restored maximised.
WINDOWPLACEMENT ForNextStart(WINDOWPLACEMENT placement);
// Into the preferences and the profile record.
void Store(const WINDOWPLACEMENT& placement, SIZE screen);
// The profile record's 44 bytes, little-endian fields.
std::vector<uint8_t> Pack(const WINDOWPLACEMENT& placement);

} // namespace MainWindowPlacement
