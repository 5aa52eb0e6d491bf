#pragma once
// What the cut tool shows before it cuts: its drawn line swept along the viewing direction
// through the selected parts, either as a green curtain or as the traces the swept line
// leaves on each part's triangles. The line comes in view x, y: the model coordinates
// turned by the data set's view rotation, the viewing direction being z.
#include <cstdint>
#include <memory>
#include <vector>

#include "kernel/geometry/MMPoint.h"
#include "kernel/mesh/containers/M3dBorder.h"
#include "kernel/mesh/regions/MStlBorder.h"
#include "model/scene/database/ViewPoint.h"

class MStlBase;
class MMTransformMatrix;

namespace CorvanCore {
class DataSet;
class IRenderingContext;
class Part;
class StlRenderingData;
} // namespace CorvanCore

class CutPreview {
public:
    using LinePoint = MMPoint2d<double>;
    // The curtain reaches this far (internal units) beyond the selection's depth.
    static constexpr int32_t kDepthMargin = 1000;

    CutPreview();
    ~CutPreview();
    CutPreview(const CutPreview&) = delete;
    CutPreview& operator=(const CutPreview&) = delete;

    // Builds the preview of `line` over the data set's selected parts and keeps the data
    // set's camera to give back at Hide. False, doing nothing, while a preview shows or
    // for a line of fewer than two points.
    bool Show(bool traceMode, const std::vector<LinePoint>& line, CorvanCore::DataSet* set);
    // The same for a line drawn in another plane: `plane` turns scene coordinates into the
    // line's x, y, the sweep running along its z (a cut drawn before the camera turned).
    bool Show(bool traceMode, const std::vector<LinePoint>& line, CorvanCore::DataSet* set,
              const MMTransformMatrix& plane);
    // Drops the preview and gives the camera kept at Show back to the data set; false when
    // none shows.
    bool Hide(CorvanCore::DataSet* set);
    // Every 3D pass: the curtain (its materials are set even while nothing shows) or the
    // traces of the parts still selected in the data set.
    void Draw(CorvanCore::IRenderingContext* context, CorvanCore::DataSet* set);

    bool IsActive() const { return m_active; }
    bool IsTraceMode() const { return m_traceMode; }
    // The curtain, or the store of the traces' points.
    const MStlBase& GetMesh() const { return *m_mesh; }
    const std::vector<CorvanCore::Part*>& GetTracedParts() const { return m_tracedParts; }
    // One per traced part; each contour is one piece of trace of one or two points.
    const std::vector<std::unique_ptr<MStlBorder>>& GetTraces() const { return m_traces; }

private:
    using Scratch = M3dBorder<long, void*, M3dBorderContour<long, void*, M3dBorderPoint<long, void*>>>;

    void BuildCurtain(const std::vector<LinePoint>& line, CorvanCore::DataSet* set);
    void BuildTrace(const std::vector<LinePoint>& line, CorvanCore::DataSet* set);
    void TracePart(CorvanCore::Part& part, const std::vector<LinePoint>& line, MStlBorder& trace);
    void IntersectSegmentTriangle(const LinePoint& s0, const LinePoint& s1, const MMPoint3d<double> corners[3],
                                  MStlBorder& trace);
    // A point in view coordinates, taken back to the model and into the mesh, appended to
    // the piece (made first when there is none).
    void AddTracePoint(const MMPoint3d<double>& view, MStlBorderContour*& piece, MStlBorder& trace);

    bool m_active = false;
    bool m_traceMode = false;
    std::unique_ptr<MStlBase> m_mesh;
    CorvanCore::ViewPoint m_savedViewPoint;
    // Scene to the line's plane while a preview shows.
    std::unique_ptr<MMTransformMatrix> m_plane;
    std::vector<CorvanCore::Part*> m_tracedParts;
    std::vector<std::unique_ptr<MStlBorder>> m_traces;
    Scratch m_triangle;
    std::unique_ptr<CorvanCore::StlRenderingData> m_renderData;
};
