/*
 * Keeps the camera state of a view, that is angles, centre, window, depth range and viewport, and
 * turns it into a rotation and a projection matrix. Setters only store values and mark the matrix
 * they affect as stale; the matrix getters rebuild it on the next request. One earlier set of
 * angles and one earlier window are kept for stepping back. The XML part reads and writes angles,
 * centre and window through the same setters and getters.
 */
#include "model/scene/database/ViewPoint.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <utility>

#include "kernel/mesh/elements/MSAXTypedValues.h"
#include "model/scene/items/ItemInterfaces.h"
#include "xmlpersist/MSAXReader.h"
#include "xmlpersist/MSAXWriter.h"

namespace CorvanCore {

namespace {

// Adds a single turn, so -90 becomes 270 and 450 becomes 90. The result lies in [0, 360) for
// inputs from -360 upwards.
double NormaliseAngle(double a)
{
    if (a < 0)
        a += 360.0;
    return std::fmod(a, 360.0);
}

struct Angles {
    double a[3];
};

// Keyed by code, normalised as SetAngles would store them.
const std::map<int32_t, Angles>& StandardViews()
{
    static const std::map<int32_t, Angles> table = [] {
        static const double entered[14][3] = {{-90, 0, 0},    {90, 180, 0},   {-90, 0, 90},    {-90, 0, 270},
                                              {0, 0, 0},      {0, 180, 0},    {-70, 0, 30},    {-70, 0, -30},
                                              {-120, 0, -30}, {-120, 0, 30},  {-70, 0, -150},  {-70, 0, 150},
                                              {-120, 0, -150}, {-120, 0, 150}};
        std::map<int32_t, Angles> t;
        for (int32_t code = 1; code <= 14; ++code) {
            const double* e = entered[code - 1];
            t[code] = Angles{{NormaliseAngle(e[0]), NormaliseAngle(e[1]), NormaliseAngle(e[2])}};
        }
        return t;
    }();
    // Built once, on first use. Code 8, entered as (-70, 0, -30), is stored as (290, 0, 330).
    return table;
}

} // namespace

ViewPoint::ViewPoint()
{
    SetStandardView(7);
}

void ViewPoint::SetAngles(double a1, double a2, double a3)
{
    // Must come before the new angles are stored, or the earlier ones are lost.
    std::copy(m_angles, m_angles + 3, m_previousAngles);
    m_angles[0] = NormaliseAngle(a1);
    m_angles[1] = NormaliseAngle(a2);
    m_angles[2] = NormaliseAngle(a3);
    m_rotationDirty = true;
}

void ViewPoint::GetAngles(double& a1, double& a2, double& a3) const
{
    a1 = m_angles[0];
    a2 = m_angles[1];
    a3 = m_angles[2];
}

void ViewPoint::GetPreviousAngles(double& a1, double& a2, double& a3) const
{
    a1 = m_previousAngles[0];
    a2 = m_previousAngles[1];
    a3 = m_previousAngles[2];
}

void ViewPoint::SetCenter(const MMPoint3d<double>& centre)
{
    m_center = centre;
    m_rotationDirty = true;
}

// An unknown code changes nothing, not even the previous angles.
void ViewPoint::SetStandardView(int32_t code)
{
    const auto it = StandardViews().find(code);
    if (it != StandardViews().end())
        SetAngles(it->second.a[0], it->second.a[1], it->second.a[2]);
}

int32_t ViewPoint::GetStandardView() const
{
    // So small a tolerance works because table and SetAngles normalise alike: a view set by code
    // compares equal to its entry. After a slight turn the answer is 0.
    const double eps = std::numeric_limits<double>::epsilon();
    for (const auto& [code, angles] : StandardViews()) {
        bool same = true;
        for (int i = 0; i < 3; ++i)
            same = same && std::fabs(angles.a[i] - m_angles[i]) < eps;
        if (same)
            return code;
    }
    return 0;
}

// Swaps directly, since SetAngles would overwrite the previous angles first. A second call undoes
// the first.
void ViewPoint::SwapWithPreviousAngles()
{
    for (int i = 0; i < 3; ++i)
        std::swap(m_angles[i], m_previousAngles[i]);
    m_rotationDirty = true;
}

const MMTransformMatrix& ViewPoint::GetRotationMatrix() const
{
    if (m_rotationDirty) {
        // The centre is part of this matrix, which is why SetCenter marks it stale too.
        m_rotation.SetRotationZYX(m_center, m_angles[0], m_angles[1], m_angles[2]);
        m_rotationDirty = false;
    }
    return m_rotation;
}

// Takes two opposite corners in either order and stores a square around their middle, with the
// longer side as its edge and at least 6 units wide. The corners (0, 0) and (10, 4) first grow to
// y -1..5, then to the window x 0..10, y -3..7. The depth range stays as it is.
void ViewPoint::SetViewWindow(double x1, double y1, double x2, double y2)
{
    if (x2 < x1)
        std::swap(x1, x2);
    if (y2 < y1)
        std::swap(y1, y2);
    if (x2 - x1 < 6) {
        const double m = (x1 + x2) / 2;
        x1 = m - 3;
        x2 = m + 3;
    }
    if (y2 - y1 < 6) {
        const double m = (y1 + y2) / 2;
        y1 = m - 3;
        y2 = m + 3;
    }
    // The window is stored as x1, x2, y1, y2, unlike the order of the parameters. The last two
    // entries, the depth, have no previous value.
    std::copy(m_window, m_window + 4, m_previousWindow);
    m_projectionDirty = true;
    const double w = x2 - x1;
    const double h = y2 - y1;
    if (h >= w) {
        const double cx = (x1 + x2) / 2;
        m_window[0] = cx - h / 2;
        m_window[1] = cx + h / 2;
        m_window[2] = y1;
        m_window[3] = y2;
    } else {
        const double cy = (y1 + y2) / 2;
        m_window[0] = x1;
        m_window[1] = x2;
        m_window[2] = cy - w / 2;
        m_window[3] = cy + w / 2;
    }
}

void ViewPoint::GetViewWindow(double window[6]) const
{
    std::copy(m_window, m_window + 6, window);
}

// Takes the six values as they are, without ordering, squaring or saving the previous window, so a
// stored box comes back exactly.
void ViewPoint::SetViewBox(const double window[6])
{
    std::copy(window, window + 6, m_window);
    m_projectionDirty = true;
}

void ViewPoint::SetDepthRange(double zMin, double zMax)
{
    m_window[4] = zMin;
    m_window[5] = zMax;
    m_projectionDirty = true;
}

void ViewPoint::SetViewportRect(int32_t x, int32_t y, int32_t width, int32_t height)
{
    m_viewport[0] = x;
    m_viewport[1] = y;
    m_viewport[2] = width;
    m_viewport[3] = height;
    m_projectionDirty = true;
}

// A factor below 1 narrows the window around its middle: 0.5 turns 0..100 into 25..75. The minimum
// size of SetViewWindow still applies.
void ViewPoint::Zoom(double factor)
{
    const double cx = (m_window[0] + m_window[1]) / 2;
    const double cy = (m_window[2] + m_window[3]) / 2;
    const double hx = (m_window[1] - m_window[0]) / 2;
    const double hy = (m_window[3] - m_window[2]) / 2;
    SetViewWindow(cx - factor * hx, cy - factor * hy, cx + factor * hx, cy + factor * hy);
}

void ViewPoint::RestorePreviousWindow()
{
    const double p[4] = {m_previousWindow[0], m_previousWindow[1], m_previousWindow[2], m_previousWindow[3]};
    // SetViewWindow saves the current window as the previous one, so calling this again goes back
    // to a square window of at least 6 units.
    SetViewWindow(p[0], p[2], p[1], p[3]);
}

void ViewPoint::FitBox(const IntegerBox& box)
{
    const double x1 = box[0], x2 = box[1], y1 = box[2], y2 = box[3], z1 = box[4], z2 = box[5];
    const double dx = std::fabs(x2 - x1), dy = std::fabs(y2 - y1), dz = std::fabs(z2 - z1);
    // The space diagonal as edge keeps the box in the window however it is turned about its own
    // centre. A box of 20 x 20 x 10 from the origin gives 30, hence the window -5..25 in x and y.
    const double d = std::sqrt(dx * dx + dy * dy + dz * dz);
    const double left = (x1 + x2 - d) / 2;
    const double bottom = (y1 + y2 - d) / 2;
    SetViewWindow(left, bottom, left + d, bottom + d);
}

bool ViewPoint::IsProjectionValid() const
{
    // The depth range may be flat, but window and viewport need a real extent because they are
    // divided by or scaled to.
    return m_window[1] > m_window[0] && m_window[3] > m_window[2] && m_window[5] >= m_window[4] && m_viewport[2] > 0 &&
           m_viewport[3] > 0;
}

const MMTransformMatrix& ViewPoint::GetProjectionMatrix() const
{
    if (!m_projectionDirty)
        return m_projection;
    // Cleared before the check, so an invalid state keeps its identity matrix until a setter marks
    // it stale again.
    m_projectionDirty = false;
    if (!IsProjectionValid()) {
        m_projection.SetIdentity();
        return m_projection;
    }
    const double vx = m_viewport[0], vy = m_viewport[1], w = m_viewport[2], h = m_viewport[3];
    double sx = w / (m_window[1] - m_window[0]);
    // Negative for a valid window, because y grows upwards in the window and downwards in the
    // viewport.
    double sy = h / (m_window[2] - m_window[3]);
    // The smaller scale serves both axes, so nothing is distorted and the whole window fits. An
    // 800 x 600 viewport at the origin with a window of 0..100 has scales 8 and 6; with 6, x
    // 0..100 lands on 100..700.
    const double s = std::min(std::fabs(sx), std::fabs(sy));
    sx = std::copysign(s, sx);
    sy = std::copysign(s, sy);
    double sz = std::fabs(sx);
    double tz = 0;
    // Maps the depth range to -w/2..w/2. A flat range would divide by zero and keeps the defaults
    // above.
    if (m_window[5] > m_window[4]) {
        sz = w / (m_window[5] - m_window[4]);
        tz = -0.5 * w * (m_window[5] + m_window[4]) / (m_window[5] - m_window[4]);
    }
    const double tx = vx + w / 2 - sx * (m_window[0] + m_window[1]) / 2;
    const double ty = vy + h / 2 - sy * (m_window[2] + m_window[3]) / 2;
    const double m[16] = {sx, 0, 0, tx, 0, sy, 0, ty, 0, 0, sz, tz, 0, 0, 0, 1};
    m_projection.SetMatrix(m);
    return m_projection;
}

void ViewPoint::GetViewMatrix(MMTransformMatrix& out) const
{
    out = GetProjectionMatrix();
    out.PostMultiply(GetRotationMatrix(), false);
}

// ---- XML ----

bool SAXViewPoint::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    ViewPoint* vp = GetObject();
    if (!vp)
        return false;
    if (tag == L"ViewPoint")
        return true;
    if (tag == L"Angles") {
        double a[3];
        if (!SaxReadValues(reader, a, 3))
            return false;
        // Each value is read completely before its setter runs, so a failed read leaves the view
        // point unchanged.
        vp->SetAngles(a[0], a[1], a[2]);
        return true;
    }
    if (tag == L"Center") {
        MMPoint3d<double> c;
        if (!SaxReadValue(reader, c))
            return false;
        vp->SetCenter(c);
        return true;
    }
    if (tag == L"ViewBox") {
        double w[6];
        if (!SaxReadValues(reader, w, 6))
            return false;
        vp->SetViewBox(w);
        return true;
    }
    return false;
}

bool SAXViewPoint::Write(MSAXWriter& writer) const
{
    const ViewPoint* vp = GetObject();
    if (!vp)
        return false;
    // The viewport rectangle and the previous angles and window are not written.
    double a[3];
    vp->GetAngles(a[0], a[1], a[2]);
    double w[6];
    vp->GetViewWindow(w);
    SaxWriteValues(writer, L"Angles", a, 3);
    SaxWriteValue(writer, L"Center", vp->GetCenter());
    SaxWriteValues(writer, L"ViewBox", w, 6);
    return true;
}

} // namespace CorvanCore
