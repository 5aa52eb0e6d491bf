#pragma once
// The camera of a data set: the scene turned about a centre by three angles, and an
// orthographic projection of a square window of the turned scene onto the viewport's
// pixels. Both matrices are recomputed on demand after a change. Also the fixed table of
// standard views by code, and the view point's element in project files.
#include <algorithm>
#include <cstdint>

#include "kernel/geometry/MMPoint.h"
#include "kernel/geometry/transforms/MMTransform.h"
#include "xmlpersist/SAXPersist.h"

namespace CorvanCore {

struct IntegerBox;

class ViewPoint : public ISAXReference {
public:
    // Angles, centre, window and viewport 0, then standard view 7.
    ViewPoint();
    ViewPoint(const ViewPoint& other) = default;
    ViewPoint& operator=(const ViewPoint& other) = default;

    // Each angle a: 360 added once when below 0, then the remainder of division by 360
    // (so -90 gives 270 and -400 gives -40). The former angles become the previous ones.
    void SetAngles(double a1, double a2, double a3);
    void GetAngles(double& a1, double& a2, double& a3) const;
    void GetPreviousAngles(double& a1, double& a2, double& a3) const;
    void SetCenter(const MMPoint3d<double>& centre);
    const MMPoint3d<double>& GetCenter() const { return m_center; }
    // Codes 1 to 14; any other code leaves the angles as they are.
    void SetStandardView(int32_t code);
    // The first code whose angles each differ from the current ones by less than the
    // double epsilon; 0 when none.
    int32_t GetStandardView() const;
    void SwapWithPreviousAngles();
    // Rx(a1) Ry(a2) Rz(a3) about the centre.
    const MMTransformMatrix& GetRotationMatrix() const;

    // Ordered, widened to at least 6 units per axis, then squared about the requested
    // centre with the larger extent; the x/y window before becomes the previous one.
    void SetViewWindow(double x1, double y1, double x2, double y2);
    void GetViewWindow(double window[6]) const;
    // x min, x max, y min, y max, z min, z max as stored, without squaring.
    void SetViewBox(const double window[6]);
    void SetDepthRange(double zMin, double zMax);
    void SetViewportRect(int32_t x, int32_t y, int32_t width, int32_t height);
    // x, y, width, height.
    void GetViewportRect(int32_t out[4]) const { std::copy(m_viewport, m_viewport + 4, out); }
    void Zoom(double factor);
    void RestorePreviousWindow();
    // A square of the box's diagonal about its x/y centre (internal units).
    void FitBox(const IntegerBox& box);
    bool IsProjectionValid() const;
    // The identity while the projection is not valid.
    const MMTransformMatrix& GetProjectionMatrix() const;
    // Projection times rotation: the rotation applies to a point first.
    void GetViewMatrix(MMTransformMatrix& out) const;

private:
    // Rotation record.
    mutable MMTransformMatrix m_rotation;
    mutable bool m_rotationDirty = true;
    double m_angles[3] = {0, 0, 0};
    double m_previousAngles[3] = {0, 0, 0};
    MMPoint3d<double> m_center{0, 0, 0};
    // Projection record.
    mutable bool m_projectionDirty = true;
    mutable MMTransformMatrix m_projection;
    double m_window[6] = {0, 0, 0, 0, 0, 0};
    double m_previousWindow[4] = {0, 0, 0, 0};
    int32_t m_viewport[4] = {0, 0, 0, 0};
};

// "Angles" (three doubles), "Center" (a point), "ViewBox" (the six window values).
class SAXViewPoint : public MSAXPersistHelper<ViewPoint> {
public:
    explicit SAXViewPoint(ViewPoint* viewPoint) : MSAXPersistHelper<ViewPoint>(viewPoint) {}
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;
};

} // namespace CorvanCore
