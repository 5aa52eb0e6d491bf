#pragma once
// Mouse mode 54: cone supports placed by clicking on the underside of a part. Vertical
// placement makes a cone with one click, straight down to the part below or the platform;
// angled placement takes the upper contact with the first click and the lower end on a part
// or the machine with the second. The cone dialog's values are read when the placement
// starts and again after every stop.
#include "support/editing/cones/ConeSupportPlacement.h"
#include "ui/mouse/picking/MousePick.h"

class MMouseConeSupportPlace : public MMousePick {
public:
    static constexpr int kModeIndex = 54;
    static constexpr int kUpperCursor = 1377, kLowerCursor = 1376;

    explicit MMouseConeSupportPlace(CWnd* owner);

    void OnLButtonUp(UINT flags, POINT point) override;
    int GetModeIndex() const override { return kModeIndex; }

    // Back to waiting for the upper contact, nothing picked, the dialog's values to be read
    // again.
    void ResetPlacement();
    void ResetState() override { ResetPlacement(); }
    bool WaitingForFirstClick() const { return m_waitingForFirst; }
    // The step a click takes, given the scene point and the triangle's unit normal the view
    // picked (no triangle: the click missed); split from the view for the tests.
    void Click(CorvanCore::Part* part, MStlTriangle* triangle, const double point[3], const double normal[3]);

private:
    bool ReadParameters();
    bool PickUpper(CorvanCore::Part* part, MStlTriangle* triangle, const double point[3], const double normal[3]);

    SupportGeneration::ConePlacementParameters m_parameters;
    bool m_parametersRead = false;
    bool m_waitingForFirst = true;
    CorvanCore::Part* m_part = nullptr;
    MStlTriangle* m_triangle = nullptr;
    double m_upper[3] = {0, 0, 0};
};

// Fills mode row 54 of the mouse-mode factory (an empty row when `install` is false).
void RegisterConeSupportMode(bool install);
