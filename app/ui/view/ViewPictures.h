#pragma once
// Pictures of a view for people who help with a problem: its scene drawn again off screen,
// and its client area as the screen shows it, each a 24-bit BMP file.
#include <cstdint>
#include <string>
#include <vector>

class CCorvanView;

namespace ViewPictures {

// The view's scene from its data set's camera at the view's client size, on its background,
// with the off-screen overlays; false without a data set, a client area or a written file.
bool WriteScenePicture(CCorvanView& view, const std::wstring& path);
// The view's client area once every window was redrawn and 400 ms passed, with the
// top-level windows that lie over it; false without a client area or a written file.
bool WriteScreenPicture(CCorvanView& view, const std::wstring& path);
// The pixels of that screen picture (0x00RRGGBB, top row first) and the size they were read
// at; empty without a client area.
std::vector<uint32_t> ScreenPixels(CCorvanView& view, int& width, int& height);

} // namespace ViewPictures
