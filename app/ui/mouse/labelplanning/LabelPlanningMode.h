#pragma once
// Label planning in the 3D view: a click puts the part under it in or out of the planning, a
// dragged window hands its outline to the label-planning manager, which selects the labels
// inside it. The manager belongs to the label module; until that module installs its own,
// the least one keeps the planned parts and has no labels to select.
#include <functional>
#include <memory>
#include <vector>

#include "ui/mouse/marking/MarkRegionModes.h"

namespace CorvanCore {
class DataSetView;
class Part;
} // namespace CorvanCore

class QuenlyLabelPlanningManager {
public:
    virtual ~QuenlyLabelPlanningManager() = default;

    // The part under a click (null: nothing there) goes in or out of the planning.
    virtual void TogglePart(CorvanCore::DataSetView* view, CorvanCore::Part* part, POINT point, bool shift);
    // The labels inside the closed outline (window pixels) are selected.
    virtual void SelectLabelsInContour(CorvanCore::DataSetView* view, const std::vector<POINT>& contour);

    // Only compared, never followed: a part may go while it is planned.
    bool IsPlanned(const CorvanCore::Part* part) const;
    void ClearPlanning() { m_planned.clear(); }

    // Made on first use: the installed factory's, else the least one.
    static QuenlyLabelPlanningManager& Instance();
    // The label module's manager; null returns to the least one. Drops the current manager.
    static void SetFactory(std::function<std::unique_ptr<QuenlyLabelPlanningManager>()> factory);

private:
    std::vector<const CorvanCore::Part*> m_planned;
};

// Hands a dragged outline to the manager unless two of its corners coincide (a line or a
// point selects nothing).
class QuenlyLabelPlanningHandler : public MarkingContourHandler {
public:
    explicit QuenlyLabelPlanningHandler(CorvanCore::DataSetView* view) : m_view(view) {}
    void ApplyContour(const std::vector<POINT>& points, bool control, bool shift) override;

private:
    CorvanCore::DataSetView* m_view;
    std::vector<POINT> m_points;
};

class MMouseQuenlyLabelPlanning : public MMouseMarkWindow {
public:
    static constexpr int kModeIndex = 63;
    static constexpr int kCursor = 1405;

    explicit MMouseQuenlyLabelPlanning(CWnd* owner);
    ~MMouseQuenlyLabelPlanning() override;
    void OnLButtonUp(UINT flags, POINT point) override;
    int GetModeIndex() const override { return kModeIndex; }

private:
    CorvanCore::Part* PartUnder(POINT point);

    std::unique_ptr<QuenlyLabelPlanningHandler> m_planningHandler;
};

// Registers mode 63 with the mouse-mode factory.
void RegisterLabelPlanningModes();
