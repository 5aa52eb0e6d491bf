#pragma once
// The perforator's cone: its parameters with the value that follows the others, the check
// of the dialog's settings, the 2D preview outline over the view, and the controller that
// ties the dialog, the cone and the model's notifications together. Lengths are internal
// units, angles degrees.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "kernel/geometry/MMPoint.h"
#include "model/scene/core/Notifications.h"
#include "platform/win/gdi/Gdi.h"

namespace CorvanCore {
class DataSet;
class IDataItem;
} // namespace CorvanCore

namespace Perforator {

using Point = MMPoint3d<double>;

struct ConeParams {
    // The angle derived from the default radii and length.
    ConeParams();
    virtual ~ConeParams() = default;
    ConeParams(const ConeParams&) = default;
    ConeParams& operator=(const ConeParams&) = default;

    // Both ratios from the notch and the outer radius; nothing while that radius is about 0.
    void UpdateNotchRatios();
    // The value that follows the others; true when the cone had to be shortened to its tip.
    bool ApplyDependentValue();
    void UpdateAngleFromRadii();
    bool UpdateInnerRadiusFromAngle();

    double innerRadius = 5000;
    double outerRadius = 10000;
    double length = 50000;
    double angle = 0;
    // 0: the angle follows the radii; 1: the inner radius follows the angle.
    int32_t mutableParameter = 0;
    bool notchEnabled = false;
    double notchWidth = 5000;
    double notchHeight = 5000;
    double notchAngle = 0;
    double notchWidthRatio = 0.5;
    double notchHeightRatio = 0.5;
    Point basePoint;
    Point axis;
    int32_t pickedItem = 0;
};

// The record the dialog edits, lengths in the user unit.
struct Settings {
    double innerRadius = 0, outerRadius = 0, angle = 0, clearance = 0;
    int32_t mutableParameter = 0, keepParts = 0, collisionDetection = 1, showPreview = 1, clearanceEnabled = 0,
            clearanceDirection = 0, notchUsed = 0;
    double notchWidth = 0, notchHeight = 0, notchAngle = 0;
};
// Brings every field into its range for the current user unit.
void ValidatePerforatorSettings(Settings& settings);

// Segments of a full end outline for a chord tolerance of 0.01 units, at most
// kMaxOutlineSegments: finer outlines are no longer visible and cost a paint per segment.
constexpr int32_t kMaxOutlineSegments = 720;
int32_t CountOutlineSegments(const ConeParams& cone);

// One end's outline in the cone's own frame (z along the axis); with a notch width the
// notch is cut into the top of the circle.
std::vector<Point> BuildEndOutline(double radius, int32_t segments, double notchWidth, double notchHeight, double z,
                                   bool notch);

// The cone's frame: x, y and z (the axis) axes and the base point as origin.
struct Frame {
    Point x, y, z, origin;
};
Frame ConeFrame(const ConeParams& cone);

// The same slope reaching beyond the part on both sides.
ConeParams ExtendCone(const ConeParams& cone);

// Both ends placed in the model (or mapped by the view when a mapping is given); an end
// whose radius is below 100 units is a single point.
struct ConeOutline {
    std::vector<Point> base, far;
    bool baseIsPoint = false, farIsPoint = false;
    Point baseCentre, farCentre;
};
using ViewMapping = std::function<Point(const Point&)>;
ConeOutline BuildConeOutline(const ConeParams& cone, const ViewMapping& view = nullptr);

// Draws the cone and its extension with the two side lines into the context; `scale` is
// the view's units per pixel.
void DrawConePreview(HDC dc, const ConeParams& cone, const ViewMapping& view, double scale, COLORREF lineColour);

// What the controller asks of the dialog showing the cone.
class IDialogView {
public:
    virtual ~IDialogView() = default;
    virtual void UpdateDependentValue() = 0;
    virtual void EnableOk(bool enable) = 0;
    virtual bool AskQuestion() = 0;
    virtual bool ConfirmWarning() = 0;
    virtual void ShowWarning() = 0;
    virtual bool GetLogText(std::wstring& text) = 0;
    virtual void Close() = 0;
};

// The cone data items and their length, which the hole tool supplies; unset slots find no
// cones and compute no length.
struct ConeServices {
    std::function<bool(CorvanCore::IDataItem*)> isCone;
    std::function<void(CorvanCore::DataSet*)> removeCones;
    // The part's thickness along the axis from the base point; false when there is none.
    std::function<bool(const ConeParams&, double& length)> computeLength;
    std::function<void()> refreshOverlays;
    std::function<void()> redrawViews;
};
ConeServices& GetConeServices();

bool HasPerforatorCones(const CorvanCore::DataSet* set);
int32_t CollectPerforatorCones(const CorvanCore::DataSet* set, std::vector<CorvanCore::IDataItem*>& items);
// Pops the cone mode (52) when it is the current one.
void EndPerforatorMouseMode();

struct PerforatorData {
    PerforatorData();
    virtual ~PerforatorData() = default;
    ConeParams cone;
    bool flags[3] = {true, true, true};
    bool IsPreviewing() const { return flags[2]; }
};

class Controller : public MListener {
public:
    static constexpr int kConeMode = 52;

    Controller();
    ~Controller() override;
    // The one controller; null before start-up made it.
    static Controller* GetInstance();

    void SetView(IDialogView* view) { m_view = view; m_active = view != nullptr; }
    IDialogView* GetView() const { return m_view; }
    bool IsActive() const { return m_active; }
    PerforatorData& GetData() { return *m_data; }
    const ConeParams& GetCone() const { return m_data->cone; }

    void SetOuterRadius(double radius);
    void SetInnerRadius(double radius);
    void SetAngle(double degrees);
    void SetNotchWidth(double width);
    void SetNotchHeight(double height);
    bool PlaceCone(const Point& axis, const Point& basePoint, int32_t pickedItem);
    // Takes the placed cones away, leaves mode 52 and closes the view; a view that answers
    // No to its question keeps both.
    void Finish();

    void OnNotify(INotification* notification) override;

private:
    void Dependent();
    void Preview();
    void CloseWithCones(bool everyDataSet);

    IDialogView* m_view = nullptr;
    bool m_active = false;
    PerforatorData* m_data;
};

} // namespace Perforator
