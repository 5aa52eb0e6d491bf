#pragma once
// Mouse mode 54: cone supports placed by clicking on the underside of a part. Vertical
// placement makes a cone with one click, straight down to the part below or the platform;
// angled placement takes the upper contact with the first click and the lower end on a part
// or the machine with the second. While the pointer moves, the cone that a click would make
// is drawn over the view: both circles with their diameters, the axis and the flanks, for an
// angled cone the plumb line and its tilt. The cursor says which contact the next click
// picks. The cone dialog's values are read when the placement starts and again after every
// stop.
#include <string>

#include "support/editing/cones/ConeSupportPlacement.h"
#include "ui/mouse/picking/MousePick.h"

class MMouseConeSupportPlace : public MMousePick {
public:
    static constexpr int kModeIndex = 54;
    static constexpr int kUpperCursor = 1377, kLowerCursor = 1376;

    // What follows the mouse: scene points in internal units and which of them hold.
    struct Preview {
        MMPoint3d<double> upper{0, 0, 0};
        MMPoint3d<double> lower{0, 0, 0};
        // Straight below the upper contact, where an angled cone's reference line ends.
        MMPoint3d<double> plumb{0, 0, 0};
        bool upperValid = false;
        bool lowerValid = false;
    };

    explicit MMouseConeSupportPlace(CWnd* owner);

    void OnActivate(bool active) override;
    void OnLButtonUp(UINT flags, POINT point) override;
    void OnMove(UINT flags, POINT point) override;
    void UpdateCursor(UINT flags, const POINT* point) override;
    void DrawOverlay(CorvanCore::IRenderingContext* context) override;
    int GetModeIndex() const override { return kModeIndex; }

    // Back to waiting for the upper contact, nothing picked or previewed, the dialog's values
    // to be read again.
    void ResetPlacement();
    void ResetState() override { ResetPlacement(); }
    bool WaitingForFirstClick() const { return m_waitingForFirst; }
    // The step a click takes, given the scene point and the triangle's unit normal the view
    // picked (no triangle: the click missed); split from the view for the tests.
    void Click(CorvanCore::Part* part, MStlTriangle* triangle, const double point[3], const double normal[3]);
    // The preview a move over that point gives, split likewise.
    void Hover(CorvanCore::Part* part, MStlTriangle* triangle, const double point[3], const double normal[3]);
    const Preview& GetPreview() const { return m_preview; }
    // The cursor resource the next click is shown with.
    int CurrentCursorId() const;
    // The preview drawn through a view transformation (scene to window pixels).
    void DrawPreview(HDC dc, const MMTransformMatrix& view);

private:
    bool ReadParameters();
    bool PickUpper(CorvanCore::Part* part, MStlTriangle* triangle, const double point[3], const double normal[3]);
    // The scene point a vertical cone from the scene point on the part stands on.
    MMPoint3d<double> DropBelow(CorvanCore::Part& part, const double point[3]) const;
    // The part, triangle, point and normal under the pointer; the part only for upper contacts.
    void PickAt(POINT point, bool upper, CorvanCore::Part*& part, MStlTriangle*& triangle, double scene[3],
                double normal[3]);
    // After a cone was made: the surface list shows it selected, the post-processing page
    // follows, the views are drawn again.
    void AfterCommit(CorvanCore::Part* part, MSupportSurface* surface);

    SupportGeneration::ConePlacementParameters m_parameters;
    bool m_parametersRead = false;
    bool m_waitingForFirst = true;
    CorvanCore::Part* m_part = nullptr;
    MStlTriangle* m_triangle = nullptr;
    double m_upper[3] = {0, 0, 0};
    Preview m_preview;
    HCURSOR m_lowerCursor = nullptr;
};

// The tilt of a cone from the vertical and the label that shows it ("45.00°", two decimals
// whatever the locale).
double ConeTiltDegrees(const MMPoint3d<double>& upper, const MMPoint3d<double>& lower);
std::wstring ConeTiltLabel(double degrees);
// The preview's lower radius in internal units: the platform contact, or by angle the upper
// one widened by the cone's length times the sine of the angle.
double ConePreviewLowerRadius(const SupportGeneration::ConePlacementParameters& parameters,
                              const MMPoint3d<double>& upper, const MMPoint3d<double>& lower);

// Fills mode row 54 of the mouse-mode factory (an empty row when `install` is false).
void RegisterConeSupportMode(bool install);
