#pragma once
// The picture of a project's parts that saved projects carry, drawn off screen by the
// software back-end, and the view's services the program installs at start-up.
#include <vector>

#include "platform/win/gdi/RasterDC.h"

namespace CorvanCore {
class IDataItem;
class ViewPoint;
} // namespace CorvanCore

// The items in grey from the view point into the picture selected in `dc` (128 x 128),
// first through the back-end, then what they draw with GDI. Without a back-end the picture
// keeps its background.
void DrawProjectPreview(HDC dc, const std::vector<CorvanCore::IDataItem*>& items, const CorvanCore::ViewPoint& viewPoint);

// The project files' preview and background take the view's drawing.
void InstallViewServices();
