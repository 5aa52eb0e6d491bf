#pragma once
// Marking by a region drawn on the screen: a dragged window, a freehand polygon or a
// freehand stroke of adjustable width. Shift at the end of the gesture unmarks instead.
#include <memory>
#include <vector>

#include "ui/mouse/marking/MarkBase.h"

class MMTransformMatrix;
class MStlBase;
struct MStlTriangle;

namespace CorvanCore {
class Part;
class ViewPoint;
}

// The visible triangles of the parts whose three projected corners lie inside the closed
// outline (window pixels) or, as a band, within half the width of the open stroke.
struct ContourSelection {
    std::vector<POINT> points;
    bool band = false;
    int bandWidth = 0;
    // One list per part, in the parts' order; within a part in no particular order. Found
    // through each mesh's cached triangle tree.
    std::vector<std::vector<MStlTriangle*>> Select(const std::vector<CorvanCore::Part*>& parts,
                                                   const MMTransformMatrix& view) const;
    // Without `cull` every triangle is tested, in the mesh's order: the same triangles.
    std::vector<std::vector<MStlTriangle*>> SelectIn(const std::vector<CorvanCore::Part*>& parts,
                                                     const MMTransformMatrix& view, bool cull) const;
    // The triangles of one mesh under `placement`, appended to `out`.
    void SelectMesh(MStlBase* mesh, const MMTransformMatrix& placement, const MMTransformMatrix& view,
                    std::vector<MStlTriangle*>& out) const;

private:
    void SelectMeshIn(MStlBase* mesh, const MMTransformMatrix& placement, const MMTransformMatrix& view, bool cull,
                      std::vector<MStlTriangle*>& out) const;
};

// Applies a drawn region as one undoable action of its log kind.
class MarkingContourHandler {
public:
    virtual ~MarkingContourHandler() = default;
    virtual void ApplyContour(const std::vector<POINT>& points, bool control, bool shift) = 0;
};

class PolylineContourHandler : public MarkingContourHandler {
public:
    PolylineContourHandler(int logKind, const CorvanCore::ViewPoint& viewPoint, std::vector<CorvanCore::Part*> parts,
                           bool band, int bandWidth);
    ~PolylineContourHandler() override;
    void ApplyContour(const std::vector<POINT>& points, bool control, bool shift) override;
    void SetLogKind(int kind) { m_logKind = kind; }
    void SetParts(std::vector<CorvanCore::Part*> parts) { m_parts = std::move(parts); }
    void SetBand(bool band, int width)
    {
        m_band = band;
        m_bandWidth = width;
    }

private:
    int m_logKind;
    std::unique_ptr<CorvanCore::ViewPoint> m_viewPoint;
    std::vector<CorvanCore::Part*> m_parts;
    bool m_band;
    int m_bandWidth;
};

class MMouseMarkWindow : public MMouseMarkBase {
public:
    explicit MMouseMarkWindow(CWnd* owner, int cursorId = 658);
    ~MMouseMarkWindow() override;
    void OnLButtonDown(UINT flags, POINT point) override;
    void OnLButtonUp(UINT flags, POINT point) override;
    void OnMove(UINT flags, POINT point) override;
    void UpdateCursor(UINT flags, const POINT* point) override;
    int GetModeIndex() const override { return 1; }
    void DrawOverlay(CorvanCore::IRenderingContext* context) override;
    virtual void PrepareContourHandler();

protected:
    // The drag's end: capture and outline gone; false when no drag was under way.
    bool EndWindowDrag();
    // The window has no size: the pointer did not move.
    bool IsClick() const;
    // Clockwise from the top left, in window pixels.
    std::vector<POINT> WindowCorners() const;

    int m_drawBits = 0;
    RECT m_rect{};
    POINT m_anchor{};
    bool m_tracking = false;
    std::unique_ptr<PolylineContourHandler> m_handler;
};

class MMouseMarkPoly : public MMouseMarkBase {
public:
    MMouseMarkPoly(CWnd* owner, int cursorId, int logKind);
    ~MMouseMarkPoly() override;
    void OnLButtonDown(UINT flags, POINT point) override;
    void OnLButtonDblClk(UINT flags, POINT point) override;
    void OnLButtonUp(UINT flags, POINT point) override;
    void OnRButtonDown(UINT flags, POINT point) override;
    void OnMove(UINT flags, POINT point) override;
    void OnCancel() override;
    void DrawOverlay(CorvanCore::IRenderingContext* context) override;

    virtual bool AcceptPoint(int, int) { return true; }
    virtual void ApplyContour(bool control, bool shift);
    virtual void PrepareContourHandler();
    const std::vector<POINT>& GetPoints() const { return m_points; }

protected:
    virtual int MinimumPointsForRightButton() const { return 1; }
    virtual int PenWidth() const { return 1; }
    void Discard();

    int m_drawBits = 0;
    int m_logKind;
    std::vector<POINT> m_points;
    POINT m_current{};
    std::unique_ptr<PolylineContourHandler> m_handler;
};

class MMouseMarkPolygon : public MMouseMarkPoly {
public:
    explicit MMouseMarkPolygon(CWnd* owner) : MMouseMarkPoly(owner, 1052, 1045) {}
    int GetModeIndex() const override { return 8; }
};

class MMouseMarkPolyline : public MMouseMarkPoly {
public:
    static constexpr int kMinimumWidth = 2;
    static constexpr int kMaximumWidth = 255;
    explicit MMouseMarkPolyline(CWnd* owner);
    void OnActivate(bool active) override;
    void OnKeyDown(UINT key, UINT repeat, UINT flags) override;
    int GetModeIndex() const override { return 7; }
    void PrepareContourHandler() override;
    int GetStrokeWidth() const { return m_width; }

protected:
    int MinimumPointsForRightButton() const override { return 2; }
    int PenWidth() const override { return m_width; }

private:
    int m_width = 10;
};
