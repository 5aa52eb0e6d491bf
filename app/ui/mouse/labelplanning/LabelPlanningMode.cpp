/*
 * Lets the user choose parts for label planning with the mouse: releasing the button after a click
 * toggles the part under the pointer, and after a drag passes the window's corners on as a
 * contour. Both end at one shared manager, which holds the list of planned parts. That manager is
 * created on first use, by a registered factory if there is one, and otherwise as the default
 * class, whose contour selection does nothing.
 */
#include "ui/mouse/labelplanning/LabelPlanningMode.h"

#include <algorithm>

#include "model/scene/database/DataSetView.h"
#include "model/scene/parts/Part.h"
#include "platform/win/window/Input.h"
#include "ui/mouse/MouseModeFactory.h"
#include "ui/mouse/PickQueries.h"
#include "ui/mouse/TrianglePicker.h"

namespace {

struct PlanningManagerSlot {
    std::function<std::unique_ptr<QuenlyLabelPlanningManager>()> factory;
    std::unique_ptr<QuenlyLabelPlanningManager> manager;
};

PlanningManagerSlot& PlanningSlot()
{
    static PlanningManagerSlot slot;
    return slot;
}

} // namespace

void QuenlyLabelPlanningManager::TogglePart(CorvanCore::DataSetView*, CorvanCore::Part* part, POINT, bool)
{
    if (!part)
        return;
    // Parts are matched by address and not owned; a second toggle removes the part, so the list
    // never holds one twice.
    const auto it = std::find(m_planned.begin(), m_planned.end(), part);
    if (it == m_planned.end())
        m_planned.push_back(part);
    else
        m_planned.erase(it);
}

void QuenlyLabelPlanningManager::SelectLabelsInContour(CorvanCore::DataSetView*, const std::vector<POINT>&)
{
    // Labels are the label module's; without it there are none to select.
}

bool QuenlyLabelPlanningManager::IsPlanned(const CorvanCore::Part* part) const
{
    return std::find(m_planned.begin(), m_planned.end(), part) != m_planned.end();
}

QuenlyLabelPlanningManager& QuenlyLabelPlanningManager::Instance()
{
    PlanningManagerSlot& slot = PlanningSlot();
    // A factory may be absent or return null; either way the default manager below fills the slot,
    // so the reference is always valid.
    if (!slot.manager)
        slot.manager = slot.factory ? slot.factory() : nullptr;
    if (!slot.manager)
        slot.manager = std::make_unique<QuenlyLabelPlanningManager>();
    return *slot.manager;
}

void QuenlyLabelPlanningManager::SetFactory(std::function<std::unique_ptr<QuenlyLabelPlanningManager>()> factory)
{
    PlanningManagerSlot& slot = PlanningSlot();
    // Discards the current manager with its planned parts, and the next Instance call builds one
    // from the new factory. References obtained earlier must not be used after this.
    slot.manager.reset();
    slot.factory = std::move(factory);
}

void QuenlyLabelPlanningHandler::ApplyContour(const std::vector<POINT>& points, bool, bool)
{
    m_points = points;
    // Any repeated point refuses the whole contour, neighbouring or not: (10,10), (50,10), (10,10)
    // stops at the first and third. m_points keeps the refused contour.
    for (size_t i = 0; i < m_points.size(); ++i)
        for (size_t j = i + 1; j < m_points.size(); ++j)
            if (m_points[i].x == m_points[j].x && m_points[i].y == m_points[j].y)
                return;
    QuenlyLabelPlanningManager::Instance().SelectLabelsInContour(m_view, m_points);
}

MMouseQuenlyLabelPlanning::MMouseQuenlyLabelPlanning(CWnd* owner) : MMouseMarkWindow(owner, kCursor)
{
    m_planningHandler = std::make_unique<QuenlyLabelPlanningHandler>(GetOwnerView());
}

MMouseQuenlyLabelPlanning::~MMouseQuenlyLabelPlanning() = default;

CorvanCore::Part* MMouseQuenlyLabelPlanning::PartUnder(POINT point)
{
    MStlPickRPWrapper* picker = _GetPicker();
    if (!picker)
        return nullptr;
    // Any part of the view may be planned, selected or not.
    picker->selectedOnly = false;
    MSPicker::MIntersection* hit = PickQueries::QuerySurface(point.x, point.y, *picker);
    // A hit on something other than a part gives null, as does no hit, and TogglePart ignores
    // null.
    return hit ? dynamic_cast<CorvanCore::Part*>(hit->item) : nullptr;
}

void MMouseQuenlyLabelPlanning::OnLButtonUp(UINT flags, POINT point)
{
    // A release that ends no window drag of this mode is ignored.
    if (!EndWindowDrag())
        return;
    const bool shift = (flags & MK_SHIFT) != 0;
    if (IsClick())
        QuenlyLabelPlanningManager::Instance().TogglePart(GetOwnerView(), PartUnder(point), point, shift);
    else
        m_planningHandler->ApplyContour(WindowCorners(), (flags & MK_CONTROL) != 0, shift);
}

void RegisterLabelPlanningModes()
{
    RegisterMouseMode(MMouseQuenlyLabelPlanning::kModeIndex,
                      [](CWnd* owner) { return std::make_unique<MMouseQuenlyLabelPlanning>(owner); });
}
