#pragma once
// The editor's picture for the tests: 400 by 300 pixels along the axis, over the square of
// -1000 ... 1000 units.
#include "tooling/design/editor2d/EditorScene.h"

inline void SetUpTestScene(ToolingEditor2D::EditorScene& scene, int axisCode)
{
    scene.Resize(400, 300);
    scene.axisCode = axisCode;
    scene.Orient();
    scene.viewPoint.SetViewWindow(-1000, -1000, 1000, 1000);
}
