#pragma once
// Mouse mode 23 of the 2D support editor: the closed outlines of a volume support surface,
// drawn as polygons, circles and rectangles, their vertices inserted, deleted and moved, a
// vertex or a whole outline selected and deleted. The mode edits its own outline lists; the
// view loads them from the surface and stores them back when the dialog applies them, so
// nothing here touches the support.
#include <cstdint>
#include <vector>

#include "support/editing/edit2d/Edit2DTools.h"
#include "support/editing/edit2d/OutlineChecks.h"

// One outline: model points in order (the first not repeated) and the same in pixels.
struct M2D_EDIT_POINT_LIST {
    struct ModelPoint3 {
        int32_t x = 0, y = 0, z = 0;
        bool operator==(const ModelPoint3&) const = default;
    };
    // 0 unchanged and selected, 1 changed and selected, 2 unchanged, 3 changed or new.
    enum State : int16_t { kSelected = 0, kChangedSelected = 1, kUnchanged = 2, kChanged = 3 };

    virtual ~M2D_EDIT_POINT_LIST() = default;
    // The model points from the pixel points through the inverse transformation, each
    // coordinate in single precision and truncated.
    void ModelFromPixels(const MMTransformMatrix& view);
    // The pixel points from the model points, rounded half away from zero.
    void PixelsFromModel(const MMTransformMatrix& view);
    // x and y of the model points, for the checks.
    Edit2D::Outline ModelRing() const;

    std::vector<ModelPoint3> model;
    std::vector<POINT> pixels;
    int16_t state = kChanged;
    int16_t further[4] = {0, 0, 0, 0};
    int32_t furtherLong = 0;
};

class MMouse2DVolume : public MMOUSE, public Edit2D::MMouse2DTrans {
public:
    static constexpr int kModeIndex = 23;
    enum Tool : int { kPolygon = 0, kCircle = 1, kRectangle = 2, kInsertVertex = 4, kDeleteVertex = 5, kMoveVertex = 6,
                      kSelectVertex = 7, kSelectOutline = 8 };
    // Draw bits.
    static constexpr uint32_t kDrawPoints = 0x01, kDrawCircle = 0x02, kDrawRectangle = 0x04, kDrawRubberBand = 0x08;
    // Messages: a vertex deletion that would make the outline cross itself, an insertion
    // without a place.
    static constexpr UINT kDeleteRefused = 34677, kInsertRefused = 34678;
    // The most segments a circle gets, however fine the tolerance.
    static constexpr int kMaxCircleSegments = 10000;

    explicit MMouse2DVolume(CWnd* owner);

    void OnLButtonDown(UINT flags, POINT point) override;
    void OnLButtonDblClk(UINT flags, POINT point) override;
    void OnLButtonUp(UINT flags, POINT point) override;
    // The view passes every right press here, active or not.
    void OnRButtonDown(UINT flags, POINT point) override;
    void OnMove(UINT flags, POINT point) override;
    int GetModeIndex() const override { return kModeIndex; }
    void DrawOverlay(CorvanCore::IRenderingContext* context) override;
    // The tool's own cursor (none for the kinds without a tool); only while the view shows.
    void UpdateCursor(UINT flags, const POINT* point) override;
    static int CursorOf(int tool);

    void SetToolKind(int kind) { m_tool = kind; }
    int GetToolKind() const { return m_tool; }
    void SetPointDisplay(bool showPoints, bool showOperationPoints)
    {
        m_showPoints = showPoints;
        m_showOperationPoints = showOperationPoints;
    }
    // Tolerance in model units.
    void SetCircleRecognition(int minimumPoints, int32_t tolerance)
    {
        m_circleMinimum = minimumPoints;
        m_circleTolerance = tolerance;
    }
    int GetCircleMinimum() const { return m_circleMinimum; }
    int32_t GetCircleTolerance() const { return m_circleTolerance; }

    std::vector<M2D_EDIT_POINT_LIST>& Outlines() { return m_outlines; }
    const std::vector<M2D_EDIT_POINT_LIST>& Outlines() const { return m_outlines; }
    std::vector<M2D_EDIT_POINT_LIST>& BorderOutlines() { return m_borders; }
    bool IsModified() const { return m_modified; }
    void SetModified(bool on) { m_modified = on; }
    uint32_t GetDrawFlags() const { return m_draw; }
    int GetInputState() const { return m_input; }
    const std::vector<POINT>& NewPoints() const { return m_newPoints; }
    int GetSelectedOutline() const { return m_selected ? m_selectedOutline : -1; }
    int GetHighlightedOutline() const { return m_highlight ? m_highlighted : -1; }
    int16_t GetCircleRadius() const { return m_circleRadius; }

    void ClearPendingOutline();
    void DeselectOutline();
    // The selected vertex (select vertex tool) or outline (select outline tool) deleted.
    void DeleteSelection();
    // The pending outline and the circle preview dropped, then the overlays redrawn.
    void ClearPreview();

    // The checks before the outlines are stored; the first offending outline is drawn
    // highlighted at the next paint.
    bool CheckOutlinesDisjoint();
    bool CheckOutlinesInsideBorder();
    bool CheckOutlinesContained();

    // Exposed for the view and the tests.
    bool MakeCircleOutline();
    void ClosePolygonOutline();
    void FinishRectangle();

private:
    void AddPolygonVertex(UINT flags, POINT point);
    void MoveRubberBand(POINT cursor);
    void FinishCircle();
    void FindNearestEdge(POINT point);
    void FindNearestVertex(POINT point);
    void EditAtPoint(POINT point);
    bool InsertVertex(POINT point);
    bool DeleteVertex();
    void DragVertex(UINT flags, POINT point);
    void SelectOutlineAt();
    bool ShowVertexMarks() const;
    void PutCursorBack(POINT client);
    void RedrawOverlay();
    void RedrawAll();
    void Highlight(int outline);
    std::vector<Edit2D::Outline> Rings(const std::vector<M2D_EDIT_POINT_LIST>& lists) const;

    int m_tool = kPolygon;
    uint32_t m_draw = 0;
    POINT m_bandEnd{0, 0}, m_bandStart{0, 0};
    POINT m_hitPoint{0, 0};
    int m_hitVertex = 0, m_hitEdgeStart = 0;
    POINT m_circleCentre{0, 0};
    int16_t m_circleRadius = 0;
    POINT m_corner1{0, 0}, m_corner2{0, 0};
    bool m_selected = false;
    int m_selectedOutline = -1;
    bool m_highlight = false;
    int m_highlighted = 0;
    std::vector<M2D_EDIT_POINT_LIST> m_outlines;
    std::vector<M2D_EDIT_POINT_LIST> m_borders;
    int m_input = 0;
    std::vector<POINT> m_newPoints;
    std::vector<POINT> m_editCopy;
    int32_t m_penFactor = 1000;
    bool m_modified = false;
    bool m_showOperationPoints = true;
    bool m_showPoints = false;
    int32_t m_circleTolerance = 5000;
    int m_circleMinimum = 8;
};

// Fills mode row 23 of the mouse-mode factory (clears it when `install` is false).
void RegisterVolumeMode(bool install);
