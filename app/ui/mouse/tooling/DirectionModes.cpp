#include "ui/mouse/tooling/DirectionModes.h"

#include <algorithm>
#include <cmath>

#include "common/MUserUnit.h"
#include "model/scene/core/IPreferences.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Window.h"
#include "ui/mouse/MouseManager.h"
#include "ui/mouse/tooling/ToolingServices.h"

namespace {

constexpr int kLineCursor = 567;
constexpr int kTriangleCursor = 666;
constexpr double kTinyLength = 1.4901161e-8;

double Length(const MMPoint3d<double>& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

void Deliver(const MMPoint3d<double>& direction)
{
    if (const auto& set = ToolingModes::GetServices().setExtrudeDirection)
        set(direction);
}

void PopBack(MMOUSE& mode)
{
    if (MMouseManagerBase* manager = mode.GetManager())
        manager->PopMode(true);
}

// The stored pick shown by its draw bit, or the bit cleared and the picks forgotten.
void Highlight(MMousePick& mode, bool found, int bit)
{
    mode.SetModeState(found ? mode.GetModeState() | bit : mode.GetModeState() & ~bit);
    mode.InvalidateOwnerView();
    if (!found)
        mode.ResetPicks();
}

HCURSOR Cursor(int id)
{
    return ::LoadCursorW(AfxGetResourceHandle(), MAKEINTRESOURCEW(id));
}

} // namespace

MMouseSelectLine::MMouseSelectLine(CWnd* owner) : MMouseMarkBase(owner, 0), m_pickCursor(Cursor(kLineCursor))
{
    SetSubMode(0);
    SetTrackOnlyWhileDown(false);
}

MMPoint3d<double> MMouseSelectLine::AlignedWith(const MMPoint3d<double>& current, MMPoint3d<double> d)
{
    const double length = Length(d);
    if (length > 0)
        d = MMPoint3d<double>(d.x / length, d.y / length, d.z / length);
    const MMPoint3d<double>& e = current;
    const double dot = std::clamp(e.x * d.x + e.y * d.y + e.z * d.z, -1.0, 1.0);
    // Signed angle from e to d about e x d: the triple product with that axis is never
    // negative, so the angle lies in [0, pi] and only the obtuse ones turn the edge round.
    const MMPoint3d<double> axis(e.y * d.z - e.z * d.y, e.z * d.x - e.x * d.z, e.x * d.y - e.y * d.x);
    const double triple = axis.x * axis.x + axis.y * axis.y + axis.z * axis.z;
    double angle = std::acos(dot);
    if (triple < 0)
        angle = 2 * M_PI - angle;
    if ((angle > M_PI / 2 && angle < M_PI) || (angle >= M_PI && angle < 3 * M_PI / 2))
        d = MMPoint3d<double>(-d.x, -d.y, -d.z);
    return d;
}

void MMouseSelectLine::OnMove(UINT flags, POINT at)
{
    if (!(flags & MK_LBUTTON) && !CorvanCore::GetPreference<bool>(L"Snapping", L"lines_immediate_snapping", true))
        return;
    MMLine line;
    m_picked = PickLine(line, at) != PICK_NOTHING && HasPick();
    if (m_picked) {
        const MMPoint3d<double> ends[2] = {line.A, line.B};
        for (int k = 0; k < 3; ++k) {
            m_start[k] = int32_t((&ends[0].x)[k]);
            m_end[k] = int32_t((&ends[1].x)[k]);
        }
        SetLine(line);
    }
    Highlight(*this, m_picked, DRAW_LINE);
}

void MMouseSelectLine::OnLButtonUp(UINT flags, POINT at)
{
    OnMove(flags | MK_LBUTTON, at);
    if (m_picked) {
        const MMPoint3d<double> d(m_end[0] - m_start[0], m_end[1] - m_start[1], m_end[2] - m_start[2]);
        const ToolingModes::Services& services = ToolingModes::GetServices();
        if (m_purpose == DirectionPurpose::FixTools && services.setFixDirection) {
            services.setFixDirection(MMPoint3d<double>(
                MUnit::_ConvertStlUnitsToMm(d.x), MUnit::_ConvertStlUnitsToMm(d.y), MUnit::_ConvertStlUnitsToMm(d.z)));
        } else if (m_purpose == DirectionPurpose::Extrude) {
            // Without the dialog's current direction there is nothing to face: the edge as it is.
            MMPoint3d<double> current;
            const bool known = services.getExtrudeDirection && services.getExtrudeDirection(current);
            Deliver(known ? AlignedWith(current, d) : AlignedWith(d, d));
        }
    }
    PopBack(*this);
}

void MMouseSelectLine::UpdateCursor(UINT, const POINT* point)
{
    ::SetCursor(point ? m_pickCursor : ::LoadCursorW(nullptr, IDC_ARROW));
}

MMouseSelectTriangle::MMouseSelectTriangle(CWnd* owner)
    : MMouseMarkBase(owner, 0), m_pickCursor(Cursor(kTriangleCursor))
{
    SetSubMode(0);
    SetTrackOnlyWhileDown(false);
}

void MMouseSelectTriangle::OnMove(UINT, POINT at)
{
    MMPoint3d<double> corners[3];
    m_picked = PickTriangle(corners, at) != PICK_NOTHING && HasPick();
    if (m_picked) {
        for (int c = 0; c < 3; ++c)
            for (int k = 0; k < 3; ++k)
                m_corners[3 * c + k] = int32_t((&corners[c].x)[k]);
        const MMPoint3d<double> u = corners[1] - corners[0], v = corners[2] - corners[0];
        m_normal = MMPoint3d<double>(u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x);
        SetTriangle(corners);
    }
    Highlight(*this, m_picked, DRAW_TRIANGLE);
}

void MMouseSelectTriangle::OnLButtonUp(UINT flags, POINT at)
{
    OnMove(flags | MK_LBUTTON, at);
    if (m_picked) {
        MMPoint3d<double> n = m_normal;
        const double length = Length(n);
        if (length >= kTinyLength)
            n = MMPoint3d<double>(n.x / length, n.y / length, n.z / length);
        Deliver(n);
    }
    PopBack(*this);
}

void MMouseSelectTriangle::UpdateCursor(UINT, const POINT* point)
{
    ::SetCursor(point ? m_pickCursor : ::LoadCursorW(nullptr, IDC_ARROW));
}
