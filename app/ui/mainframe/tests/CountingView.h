#pragma once
// A view of a data set that counts the redraw requests it gets, and a camera's view window.
#include <vector>

#include "model/scene/database/DataSetView.h"
#include "model/scene/database/ViewPoint.h"
#include "platform/mfc/CDocView.h"

class CountingView : public CView, public CorvanCore::DataSetView {
public:
    CorvanCore::DataSet* GetDataSet() override { return set; }
    void RequestRedraw() override { ++full; }
    void RequestOverlayRedraw() override { ++overlays; }
    bool Is2DViewMode() override { return twoD; }
    CorvanCore::DataSet* set = nullptr;
    int full = 0, overlays = 0;
    bool twoD = false;
};

// The six values of the camera's view window.
inline std::vector<double> ViewWindow(const CorvanCore::ViewPoint& vp)
{
    double w[6];
    vp.GetViewWindow(w);
    return {w, w + 6};
}
