#pragma once
// The base of the modes that pick geometry: a picker made on first use, one pick operation
// per kind of geometry (each writes the picker's switches from the "Snapping" preferences,
// runs one query and says whether it found something new, nothing, or what is already
// stored), one stored pick per kind and an overlay of the stored picks whose draw bit is set
// in the mode state. It handles no mouse event itself: the derived modes pick from their own
// handlers.
#include <cstdint>
#include <memory>
#include <vector>

#include <boost/noncopyable.hpp>

#include "kernel/geometry/MMPoint.h"
#include "kernel/geometry/shapes/MMArc.h"
#include "kernel/geometry/shapes/MMCylinder.h"
#include "kernel/geometry/shapes/MMLine.h"
#include "kernel/geometry/shapes/MMSphere.h"
#include "kernel/geometry/transforms/MMTransform.h"
#include "kernel/mesh/queries/MNewSlicer.h"
#include "platform/win/gdi/RasterDC.h"
#include "ui/mouse/MouseMode.h"

class CDC;
class MSPicker;
class MStlPickRPWrapper;
struct MStlTriangle;

namespace CorvanCore {
class IPickable;
}

class MMousePick : public MMOUSE {
public:
    // Pick results.
    enum : int32_t { PICK_NEW = 1, PICK_NOTHING = 2, PICK_SAME = 3 };
    // Draw bits of the mode state.
    enum : int32_t {
        DRAW_POINT = 0x01,
        DRAW_LINE = 0x02,
        DRAW_PLANE_TRIANGLE = 0x04,
        DRAW_CIRCLE = 0x08,
        DRAW_CYLINDER = 0x10,
        DRAW_SPHERE = 0x20,
        DRAW_TRIANGLE = 0x40,
        DRAW_CONTOUR = 0x80
    };

    // Which points the caller takes, and what the point pick found.
    class PickDetails : private boost::noncopyable {
    public:
        enum : int32_t { KIND_ITEM = 1, KIND_GRID = 2, KIND_ORIGIN = 3, KIND_SURFACE = 4 };
        virtual ~PickDetails() = default;
        virtual bool AcceptItem(CorvanCore::IPickable* /*item*/) { return true; }
        // Surface points as the snapping preferences allow, every other kind.
        virtual bool AcceptsKind(int32_t kind);

        int32_t kind = 0; // 0: nothing found
        CorvanCore::IPickable* item = nullptr;
    };

    // Points on items of type T only: no grid nodes, no origins.
    template <class T>
    class PickDataItem : public PickDetails {
    public:
        bool AcceptItem(CorvanCore::IPickable* item) override { return dynamic_cast<T*>(item) != nullptr; }
        bool AcceptsKind(int32_t kind) override
        {
            return kind == KIND_SURFACE ? PickDetails::AcceptsKind(kind) : kind == KIND_ITEM;
        }
    };

    MMousePick(CWnd* owner, int cursorId);
    ~MMousePick() override;

    // Draws the stored picks whose bit is set.
    void DrawOverlay(CorvanCore::IRenderingContext* context) override;

    // A null details object takes every kind.
    virtual int32_t PickPoint(MMPoint3d<double>& point, POINT at, PickDetails* details);
    virtual int32_t PickLine(MMLine& line, POINT at);
    // The edge of the triangle under the cursor nearest to it, from one corner to the next.
    virtual int32_t PickTriangleEdge(MMLine& line, POINT at);
    virtual int32_t PickTriangle(MMPoint3d<double> triangle[3], POINT at);
    // `corners` receives the three corners and the unit normal; `triangle` (may be null) the
    // mesh triangle hit. Answers "same" while the same triangle is hit again by any mode.
    virtual int32_t PickPlane(MMPlane& plane, float corners[12], POINT at, MStlTriangle** triangle);
    virtual int32_t PickCircleWith(MMArc& circle, POINT at, bool sections, bool usedPoints, bool freePoints,
                                   bool wireframe, bool borders);
    virtual int32_t PickCircle(MMArc& circle, POINT at);
    // The cylinder or sphere fitted around the surface triangle under the cursor, with the
    // picker's switches as they are; a compact part is made editable first.
    virtual int32_t PickCylinder(MMCylinder& cylinder, POINT at);
    virtual int32_t PickSphere(MMSphere& sphere, POINT at);
    virtual int32_t PickContour(MSliceContour*& contour, POINT at);
    // The grid node near the window point on the grid's plane, when the grid is shown and
    // snapping to it is on; outside the grid's extent the point is zeroed.
    virtual bool PickGridPoint(MMPoint3d<double>& point, int x, int y);

    virtual void DrawPoint(CDC& dc);
    virtual void DrawLine(CDC& dc);
    virtual void DrawTriangle(CDC& dc);
    virtual void DrawPlaneTriangle(CDC& dc);
    virtual void DrawCircle(CDC& dc);
    virtual void DrawCylinder(CDC& dc);
    virtual void DrawSphere(CDC& dc);
    virtual void DrawContour(CDC& dc);

    // Getters answer false, output untouched, while nothing is stored.
    virtual bool GetPoint(MMPoint3d<double>& point) const;
    virtual void SetPoint(const MMPoint3d<double>& point);
    virtual bool GetLine(MMLine& line) const;
    virtual void SetLine(const MMLine& line);
    virtual bool GetTriangle(MMPoint3d<double> triangle[3]) const;
    virtual void SetTriangle(const MMPoint3d<double> triangle[3]);
    virtual bool GetPlane(MMPlane& plane) const;
    virtual void SetPlane(const MMPlane& plane, const float* corners);
    virtual bool GetCircle(MMArc& circle) const;
    virtual void SetCircle(const MMArc& circle);
    virtual bool GetCylinder(MMCylinder& cylinder) const;
    virtual void SetCylinder(const MMCylinder& cylinder);
    virtual bool GetSphere(MMSphere& sphere) const;
    virtual void SetSphere(const MMSphere& sphere);
    virtual bool GetContour(MSliceContour*& contour) const;
    // Without a transformation the previous one stays.
    virtual void SetContour(MSliceContour* contour, const MMTransformMatrix* transform);
    virtual bool HasPick() const { return m_picked; }
    // Every stored pick but the triangles and the picked flag forgotten, nothing drawn.
    virtual int ResetPicks();
    // The mode's picker, made on first use and re-targeted to the view's data set on each call.
    virtual MStlPickRPWrapper* _GetPicker();

    // The plane pick's memory of the last triangle is the process's: tests start it afresh.
    static void ForgetLastPlaneTriangle();
    // Whether a line, circle, cylinder or sphere pick that meets a compact part has it made
    // editable (asking the user) and picks again; on by default. Picks that merely follow
    // the cursor turn it off: a question must not pop up under a moving mouse.
    void SetConvertCompactParts(bool on) { m_convertCompact = on; }

protected:
    // What the stored picks are drawn with, for the derived modes' own overlays: the pen of
    // the snapping colour (the caller deletes it), a scene point in window pixels, a scene
    // polyline drawn through the view transformation, a closed circle of 48 steps (49
    // points) about the axis, empty for a zero axis or radius.
    static HPEN CreateSnapPen();
    static POINT ToWindow(const MMTransformMatrix& view, const MMPoint3d<double>& world);
    static void DrawScenePolyline(HDC dc, const MMTransformMatrix& view, const std::vector<MMPoint3d<double>>& points,
                                  bool closed);
    static std::vector<MMPoint3d<double>> CirclePoints(const MMPoint3d<double>& centre, MMPoint3d<double> axis,
                                                       double radius);
    MStlPickRPWrapper* ExistingPicker() const { return m_picker.get(); }
    void AdoptPicker(std::unique_ptr<MStlPickRPWrapper> picker);
    MMTransformMatrix ViewTransformation() const;

private:
    void WritePointSwitches(MStlPickRPWrapper& picker, PickDetails* details);
    void WriteLineSwitches(MStlPickRPWrapper& picker, bool supports);
    // A fit query at the window point with retry, answered against the stored shape.
    template <class Shape>
    int32_t PickFitted(Shape& shape, const Shape& stored, POINT at,
                       bool (*query)(int32_t, int32_t, MSPicker&, Shape&, bool));

    std::unique_ptr<MStlPickRPWrapper> m_picker;
    MMPoint3d<double> m_point{0, 0, 0};
    MMLine m_line;
    MMPoint3d<double> m_triangle[3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
    MMPlane m_plane;
    MMArc m_circle;
    MMCylinder m_cylinder;
    MMSphere m_sphere;
    bool m_picked = false;
    bool m_convertCompact = true;
    float m_planeTriangle[12] = {};
    MSliceContour* m_contour = nullptr;
    MMTransformMatrix m_contourTransform;
};
