#pragma once
// The part renderer that off-screen pictures draw with, the orientation axes in the corner
// of the view and of part pictures, and the projection helper of the visualisation objects.
#include <memory>

#include "model/scene/render/PartRenderer.h"

namespace CorvanCore {
class IRenderingContext;
}

namespace Corvan {

// Hidden parts draw nothing; the 3D pass draws the shaded or wireframe modes and nothing for
// a mesh on disk; the 2D pass draws the dimension box when the dimensions are shown, the
// part is in box mode or its mesh is on disk.
class PartPreviewRenderer : public CorvanCore::PartRenderer {
public:
    void Render(CorvanCore::IRenderingContext* context, CorvanCore::IDataItem* item) override;
};

// Swaps the preview renderer into the model's renderers; the previous one comes back at
// the end of the scope, on every path.
class ScopedPreviewRenderer {
public:
    ScopedPreviewRenderer();
    ~ScopedPreviewRenderer();
    ScopedPreviewRenderer(const ScopedPreviewRenderer&) = delete;
    ScopedPreviewRenderer& operator=(const ScopedPreviewRenderer&) = delete;

private:
    std::unique_ptr<CorvanCore::IDataItemRenderer> m_previous;
    bool m_installed = false;
};

} // namespace Corvan

namespace reports {

// Where the axes start and how long they are in a viewport (x, y, width, height).
struct AxesPlacement {
    double originX = 0;
    double originY = 0;
    double size = 0;
};
AxesPlacement PlaceOrientationAxes(const int32_t viewport[4]);

// The X, Y and Z axes rotated by the view's angles (degrees), 2D pass only.
void DrawOrientationAxes(const double angles[3], CorvanCore::IRenderingContext* context);

// Rows r1..r3 of a rotation and a translation.
struct ViewProjection {
    float r1[3], r2[3], r3[3];
    float tx, ty, tz;
};
// A direction parallel to the view plane (d·r3 = 0) gives 0, the largest float, 0.
void ProjectOntoViewPlane(const ViewProjection& view, const float point[3], const float direction[3], float& first,
                          float& second, float& third);

} // namespace reports
