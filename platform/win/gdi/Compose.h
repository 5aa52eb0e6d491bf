#pragma once
// Private to the platform library: the picture of a top-level window's client area as the
// screen shows it, made from the surfaces of the windows of its tree (LayersOf), each drawn
// over its parent, with the frames of children (borders and edges outside their client
// areas) drawn flat in the system colours, as the system draws non-client areas. The display
// back-end presents it and CaptureWindowPicture hands it to tests, so what a headless test
// reads back is what the screen shows.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/win/window/WindowSystem.h"

namespace hvn::win::detail {

// Writes the part `area` (top-level client coordinates) of the picture into 32-bit rows of
// blue, green, red and an unused byte; `base` is the row of y = 0, `stride` bytes apart.
// What the top-level never drew into is black. Takes the GDI lock.
void ComposeTopLevel(const std::vector<SurfaceLayer>& layers, const RECT& area, uint8_t* base, size_t stride);

} // namespace hvn::win::detail
