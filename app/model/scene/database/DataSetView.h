#pragma once
// What other subsystems ask of a view: its data set, the data set's camera, and redraws.
// Requests never draw: the view draws at its next paint, one frame however many requests
// came before it.
#include "model/scene/database/DataSet.h"

namespace CorvanCore {

class DataSetView {
public:
    virtual ~DataSetView() = default;
    virtual DataSet* GetDataSet() = 0;
    // Only for a view with a data set.
    virtual const ViewPoint& GetViewPoint() const { return const_cast<DataSetView*>(this)->GetDataSet()->GetViewPoint(); }
    virtual ViewPoint& GetViewPoint() { return GetDataSet()->GetViewPoint(); }
    // A copy of the camera's world-to-window transformation, for hit tests in pixels.
    virtual MMTransformMatrix GetViewTransformation() const
    {
        MMTransformMatrix matrix;
        GetViewPoint().GetViewMatrix(matrix);
        return matrix;
    }
    // The scene changed: the 3D picture and the overlays are drawn again.
    virtual void RequestRedraw() = 0;
    // Only the overlays changed: the kept 3D picture is reused.
    virtual void RequestOverlayRedraw() = 0;
    // On while the camera moves: the view redraws at once in its fast state; off: it draws in
    // full quality again.
    virtual void SetInteracting(bool /*on*/) {}
    // Closes or opens the redraw gate; answers the previous state.
    virtual bool EnableRedraw(bool /*on*/) { return true; }
    virtual void Set2DViewMode(bool /*on*/) {}
    virtual bool Is2DViewMode() { return false; }
};

} // namespace CorvanCore
