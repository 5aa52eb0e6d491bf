#pragma once
// The mouse side of the prop tool: the two end points of a prop picked on one part (or on a
// prop of it) with a live preview, handed to the prop controller; or props deleted by a
// click.
#include "kernel/geometry/transforms/MMTransform.h"
#include "model/operations/commands/OperationShells.h"
#include "ui/mouse/tooling/ItemPickers.h"

namespace PropGeneration {

// The prop tool's controller: exists while the prop tool is open.
class IPropController {
public:
    virtual ~IPropController() = default;
    // The tool's preview switch.
    virtual bool IsPreviewOn() const = 0;
    // Makes the prop between the points (world coordinates) on the part; a point on a prop
    // names that prop. True when one was made (the views are redrawn then).
    virtual bool CreateProp(PropDataItem* endProp, const MMPoint3d<double>& start, const MMPoint3d<double>& end,
                            CorvanCore::Part* part, PropDataItem* startProp) = 0;
    virtual void DrawStartPreview(CorvanCore::IRenderingContext* context, const MMPoint3d<double>& point,
                                  const MMPoint3d<double>& normal, bool onProp, const MMTransformMatrix& view) = 0;
    virtual void DrawPropPreview(const MMTransformMatrix& view, const MMPoint3d<double>& start,
                                 const MMPoint3d<double>& end, bool startOnPart, bool endOnPart,
                                 CorvanCore::IRenderingContext* context) = 0;

    // The process's one, not owned; null while the tool is closed.
    static IPropController* GetInstance();
    static void SetInstance(IPropController* controller);
};

// The point on the prop's axis line (its two end points in world coordinates) nearest to
// the point; the line is not clamped to the prop.
MMPoint3d<double> ProjectOntoProp(const PropDataItem& prop, const MMPoint3d<double>& point);

} // namespace PropGeneration

namespace PropSubMode {
enum : int { Idle = 0, PickStart = 1, PickEnd = 2, Delete = 3 };
}

class MMousePropGeneration : public MMouseItemPick {
public:
    static constexpr int kIndex = 57;

    explicit MMousePropGeneration(CWnd* owner);
    void OnActivate(bool active) override;
    void OnLButtonDown(UINT flags, POINT point) override;
    void OnMove(UINT flags, POINT point) override;
    void OnMouseLeave() override;
    void OnCancel() override;
    void UpdateCursor(UINT flags, const POINT* point) override;
    int GetModeIndex() const override { return kIndex; }
    void DrawOverlay(CorvanCore::IRenderingContext* context) override;
    // Parts and props of the view's data set.
    MStlPickRPWrapper* _GetPicker() override;

    CorvanCore::Part* GetPart() const { return m_part; }
    PropGeneration::PropDataItem* GetStartProp() const { return m_startProp; }
    const MMPoint3d<double>& GetStartPoint() const { return m_startPoint; }
    bool IsPreviewValid() const { return m_previewValid; }

    // Points on part and prop surfaces only, whatever the snapping preferences say for other
    // tools; the preferences are left as they are.
    int32_t PickOnSurfaces(MMPoint3d<double>& point, POINT at, PickDetails& details);

private:
    HCURSOR m_startCursor = nullptr;
    HCURSOR m_endCursor = nullptr;
    HCURSOR m_deleteCursor = nullptr;
    MMPoint3d<double> m_startPoint{0, 0, 0};
    MMPoint3d<double> m_endPoint{0, 0, 0};
    CorvanCore::Part* m_part = nullptr;
    PropGeneration::PropDataItem* m_startProp = nullptr;
    PropGeneration::PropDataItem* m_endProp = nullptr;
    bool m_previewValid = false;
    MMPoint3d<double> m_hoverPoint{0, 0, 0};
    bool m_hoverOnProp = false;
    MMPoint3d<double> m_hoverNormal{0, 0, 0};
};
