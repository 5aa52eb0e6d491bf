#include "support/editing/modes/SupportPlacementMode.h"

#include "kernel/geometry/MMPoint.h"
#include "model/scene/core/IMouseManager.h"
#include "model/scene/parts/Part.h"
#include "ui/mouse/MouseModeFactory.h"

namespace {

// Only points on parts: no grid nodes, no origins.
using SupportPickDetails = MMousePick::PickDataItem<CorvanCore::Part>;

} // namespace

MMouseSupport::MMouseSupport(CWnd* owner) : MMousePick(owner, 0) {}

void MMouseSupport::OnActivate(bool active)
{
    // Back from a camera mode taken over it: the points collected so far stay.
    const bool fromCamera = active && !IsSuspendedByTool();
    MMousePick::OnActivate(active);
    if (!fromCamera)
        m_placement.Clear();
}

bool MMouseSupport::PickAt(POINT point)
{
    SupportPickDetails details;
    MMPoint3d<double> at;
    if (PickPoint(at, point, &details) == PICK_NOTHING)
        return false;
    MMPlane plane;
    float corners[12] = {};
    MStlTriangle* triangle = nullptr;
    PickPlane(plane, corners, point, &triangle);
    if (!triangle)
        return false;
    const double position[3] = {at.x, at.y, at.z};
    m_placement.Add(position, triangle);
    return true;
}

void MMouseSupport::OnLButtonDown(UINT, POINT point)
{
    PickAt(point);
}

void MMouseSupport::OnLButtonUp(UINT, POINT)
{
    if (GetSubMode() == PointTool && m_placement.Count() >= 1)
        m_placement.AddPointSupport();
    else if (GetSubMode() == GussetTool && m_placement.Count() >= 2)
        m_placement.AddGussetSupport();
}

void MMouseSupport::OnRButtonUp(UINT, POINT)
{
    if (GetSubMode() == LineTool && m_placement.Count() >= 2)
        m_placement.AddLineSupport();
}

void RegisterSupportPlacementMode(bool install)
{
    if (install)
        RegisterMouseMode(MMouseSupport::kModeIndex,
                          [](CWnd* owner) -> std::unique_ptr<MMOUSE> { return std::make_unique<MMouseSupport>(owner); });
    else
        RegisterMouseMode(MMouseSupport::kModeIndex, {});
}

bool StartSupportPlacement(int subMode)
{
    CorvanCore::IMouseManager* mouse = CorvanCore::IMouseManager::GetInstance();
    if (!mouse)
        return false;
    mouse->SetModeSubKind(MMouseSupport::kModeIndex, subMode);
    return mouse->ActivateMode(MMouseSupport::kModeIndex) != nullptr;
}
