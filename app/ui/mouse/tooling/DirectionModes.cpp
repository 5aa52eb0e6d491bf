/*
 * Takes a direction from a line or a triangle under the pointer and hands it to a callback of the
 * tooling services. Each mode picks while the pointer moves, keeps the result in its members and
 * highlights it. A release repeats the pick at its own position, so what is delivered comes from
 * there and not from an older hover. The mode then pops itself, whether or not something was
 * picked.
 */
#include "ui/mouse/tooling/DirectionModes.h"

#include "common/MUserUnit.h"
#include "kernel/geometry/VectorMath.h"
#include "model/scene/core/IPreferences.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Window.h"
#include "ui/mouse/MouseManager.h"
#include "ui/mouse/tooling/ToolingServices.h"

namespace {

constexpr int kLineCursor = 567;
constexpr int kTriangleCursor = 666;

// Without a registered callback the direction is dropped and the mode still ends normally.
void Deliver(const MMPoint3d<double>& direction)
{
    if (const auto& set = ToolingModes::GetServices().setExtrudeDirection)
        set(direction);
}

// Both release handlers call this last, so they touch no member after the mode has been popped.
void PopBack(MMOUSE& mode)
{
    if (MMouseManagerBase* manager = mode.GetManager())
        manager->PopMode(true);
}

// The stored pick shown by its draw bit, or the bit cleared and the picks forgotten.
void Highlight(MMousePick& mode, bool found, int bit)
{
    // Only the given draw bit changes; the other state bits keep their values.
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

// With current (0, 0, 1) and edge (0, 3, -4) the unit edge is (0, 0.6, -0.8). The dot product is
// -0.8, so the result is (0, -0.6, 0.8). A right angle gives 0 and keeps the edge as it runs.
MMPoint3d<double> MMouseSelectLine::AlignedWith(const MMPoint3d<double>& current, MMPoint3d<double> d)
{
    NormalizeIfNonZero(d);
    // Only an obtuse angle to the current direction turns the edge round.
    return DotProduct(current, d) < 0 ? MMPoint3d<double>(-d.x, -d.y, -d.z) : d;
}

void MMouseSelectLine::OnMove(UINT flags, POINT at)
{
    // Hover picking obeys the preference. OnLButtonUp adds MK_LBUTTON to the flags to get past
    // this test, so a click works with hover snapping switched off.
    if (!(flags & MK_LBUTTON) && !CorvanCore::GetPreference<bool>(L"Snapping", L"lines_immediate_snapping", true))
        return;
    MMLine line;
    m_picked = PickLine(line, at) != PICK_NOTHING && HasPick();
    if (m_picked) {
        const MMPoint3d<double> ends[2] = {line.A, line.B};
        for (int k = 0; k < 3; ++k) {
            // Indexing from x relies on the three coordinates lying next to each other. The
            // conversion cuts toward zero, so 10.9 becomes 10 and -10.9 becomes -10.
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
        // This branch passes the full edge vector, converted to millimetres but not normalized,
        // whereas the extrude branch passes a unit vector.
        if (m_purpose == DirectionPurpose::FixTools && services.setFixDirection) {
            services.setFixDirection(MMPoint3d<double>(
                MUnit::_ConvertStlUnitsToMm(d.x), MUnit::_ConvertStlUnitsToMm(d.y), MUnit::_ConvertStlUnitsToMm(d.z)));
        } else if (m_purpose == DirectionPurpose::Extrude) {
            // Without the dialog's current direction there is nothing to face: the edge as it is.
            MMPoint3d<double> current;
            const bool known = services.getExtrudeDirection && services.getExtrudeDirection(current);
            // Aligning the edge with itself only normalizes it, because its dot product with its
            // own unit vector cannot be negative.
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
        // The order of the corners decides which way the normal points. Corners (0, 0, 0), (2, 0,
        // 0) and (0, 3, 0) give (0, 0, 6), which the release handler shortens to (0, 0, 1).
        m_normal = Cross(corners[1] - corners[0], corners[2] - corners[0]);
        SetTriangle(corners);
    }
    Highlight(*this, m_picked, DRAW_TRIANGLE);
}

void MMouseSelectTriangle::OnLButtonUp(UINT flags, POINT at)
{
    OnMove(flags | MK_LBUTTON, at);
    if (m_picked) {
        MMPoint3d<double> n = m_normal;
        NormalizeVector(n);
        Deliver(n);
    }
    PopBack(*this);
}

void MMouseSelectTriangle::UpdateCursor(UINT, const POINT* point)
{
    ::SetCursor(point ? m_pickCursor : ::LoadCursorW(nullptr, IDC_ARROW));
}
