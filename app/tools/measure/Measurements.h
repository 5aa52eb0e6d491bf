#pragma once
// Measurements of the current model: the measured features (point, line, plane, arc,
// cylinder, sphere) linked to the part they lie on, the measurements and annotations that
// refer to them, and the manager that names and adds them to a data set. So far they hold
// their values; nothing measures, draws or saves them yet.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/scene/database/DataSet.h"
#include "model/scene/database/ViewPoint.h"
#include "platform/win/Types.h"

class MMTransformMatrix;

namespace CorvanCore {
class Database;
class Part;
} // namespace CorvanCore

namespace Measure {

enum class FeatureKind : int32_t { Point, Line, Plane, Arc, Cylinder, Sphere, BoundingBox };

// Values by kind: point (x, y, z); line and cylinder (point 1, point 2[, radius]); plane
// (centre, normal); arc (centre, normal, radius, begin, end); sphere (centre, radius);
// bounding box (the part's box: x, y and z minimum and maximum, internal units).
// The notification code of a part's placement change that the features on it follow.
constexpr int32_t kPartTransformedCode = 41;

class RPMeasurementFeature : public CorvanCore::IDataItem {
public:
    RPMeasurementFeature(FeatureKind kind, std::vector<double> values) : kind(kind), values(std::move(values)) {}
    std::wstring GetDescription() const override;
    // The values moved by the change: points as points, directions turned with their
    // lengths kept, radii as they are. Values a kind does not have are left alone.
    void Transform(const MMTransformMatrix& change);
    // Code 41 from the part the feature lies on: it follows the part's change. False, and
    // nothing changes, for another code or another part.
    bool OnPartNotification(int32_t code, const CorvanCore::Part* moved, const MMTransformMatrix& change);

    FeatureKind kind;
    std::vector<double> values;
    CorvanCore::Part* part = nullptr;
};

enum class MeasurementKind : int32_t {
    DistanceLineToLine,
    DistancePlaneToPlane,
    DistanceLineToPlane,
    DistancePointToLine,
    DistancePointToPoint,
    DistancePointToPlane,
    AngleLineToLine,
    Angle3Points,
    AngleLineToPlane,
    AnglePlaneToPlane,
    Radius3Points,
    RadiusArc,
    RadiusSphere,
    AnnotationText,
    DrawingRectangle,
    DrawingEllipse,
    DrawingFreehand,
    AnnotationAttachment,
    // The extents of a part's box along x, y and z; its one feature is the box of the part.
    BoundingBox,
};

// The feature kinds a measurement takes, in order (a slot of no kind takes none).
std::vector<std::vector<FeatureKind>> FeatureKindsOf(MeasurementKind kind);

class RPMeasurement : public CorvanCore::IDataItem {
public:
    explicit RPMeasurement(MeasurementKind kind) : kind(kind) {}
    std::wstring GetDescription() const override { return name.empty() ? L"Measurement" : name; }
    bool IsText() const { return kind == MeasurementKind::AnnotationText; }
    bool IsAttachment() const { return kind == MeasurementKind::AnnotationAttachment; }

    MeasurementKind kind;
    // The referenced features: the measured ones, a text's point and the feature it hangs on.
    std::array<RPMeasurementFeature*, 4> features{};
    std::wstring name;
    std::wstring labelFormat;
    std::wstring label;
    // Text annotations: 0 aligned, 4 free; -1 until added.
    int32_t textAlignment = -1;
    // Drawings: screen points; attachments: the screen position.
    std::vector<std::array<int32_t, 2>> screenPoints;
    // The feature a text hangs on lies in no data set: the text keeps it.
    std::unique_ptr<RPMeasurementFeature> ownedAnchor;
    // Drawings: the view they were drawn in, so that they can be shown in it again.
    std::optional<CorvanCore::ViewPoint> viewPoint;
    // Drawings: the brush's width in pixels and its colour (red, green, blue, 0 to 1).
    int32_t brushSize = 2;
    std::array<float, 3> brushColor{1.0f, 0.0f, 0.0f};
    // Attachments: the attached file.
    std::wstring attachmentPath;
    // Picked in the view.
    bool selected = false;
    // Bounding boxes: the extents along x, y and z (internal units), a setting word and the
    // display mode (3 plain, 4 with the box drawn).
    std::array<double, 3> extents{};
    int32_t settings = 0;
    int32_t displayMode = 3;

    // A measurement whose first reference lies on the moved part moves what it keeps of its
    // own (the anchor of a text); the referenced features follow through their own
    // notification. False when the first reference is not on the part.
    bool ApplyTransformChange(const CorvanCore::Part* moved, const MMTransformMatrix& change);
};

// The measurements and features of a data set in its order, kept while a tool moves parts
// so that each step does not walk the data set again.
struct MeasurementCache {
    explicit MeasurementCache(const CorvanCore::DataSet* set);
    bool IsEmpty() const { return measurements.empty() && features.empty(); }
    // The part moved from `before` to `after`: the measurements first, then the features on
    // it from the last to the first.
    void FollowPart(const CorvanCore::Part* part, const MMTransformMatrix& before, const MMTransformMatrix& after);

    std::vector<RPMeasurement*> measurements;
    std::vector<RPMeasurementFeature*> features;
};

// The bounding-box feature of a part: the part's box, taken now.
RPMeasurementFeature* MakeBoundingBoxFeature(CorvanCore::Part& part);
// A bounding-box measurement on the feature, its extents the feature's box.
RPMeasurement* MakeBoundingBoxMeasurement(RPMeasurementFeature& feature);
// The measurements of the data set whose features lie on the part.
std::vector<RPMeasurement*> MeasurementsOf(const CorvanCore::Part& part, CorvanCore::DataSet& set);
// Measurements that follow one part (deleted, copied or saved with it) and those tied to
// no single part. A measurement's references are its non-null features.
//
// True when the measurement refers to at least one feature and every one lies on the part.
bool DependsOnlyOnPart(const CorvanCore::Part& part, const RPMeasurement& measurement);
// The measurement, then each feature it refers to.
void CollectMeasurementWithFeatures(RPMeasurement& measurement, std::vector<CorvanCore::IDataItem*>& out);
// For each measurement of the part's data set, in order, that depends only on the part: it
// and its features. Nothing for a part in no data set.
void CollectPartMeasurements(const CorvanCore::Part& part, std::vector<CorvanCore::IDataItem*>& out);
// The data set's features, then its measurements, each in the set's order.
std::vector<CorvanCore::IDataItem*> CollectMeasurementItems(const CorvanCore::DataSet& set);
// The set's measurement items that no part's collection holds, in identity order.
void CollectLooseMeasurements(std::vector<CorvanCore::IDataItem*>& out, const CorvanCore::DataSet& set);
// Whether one of them is a bounding-box measurement.
bool HasBoundingBoxMeasurement(const CorvanCore::Part& part, CorvanCore::DataSet& set);
// The part's first bounding-box measurement and its feature, out of the data set (kept in
// the database for undo); false when it has none.
bool RemoveBoundingBoxMeasurement(CorvanCore::Part& part, CorvanCore::DataSet& set);
// The operation contract's questions about bounding-box measurements and the undo scope's
// test for measurement items, answered from the items' data sets.
void InstallMeasurementServices();

// The one selected measurement or annotation of the data set; null when none or several are.
RPMeasurement* GetSingleSelectedMeasurement(const CorvanCore::DataSet* set);
inline constexpr int32_t kAttachmentIconSize = 32;
// Whether the view point (pixels) lies on a drawing or an attachment: a box's or an
// ellipse's corner rectangle, within the brush of a freehand stroke, the attachment's icon.
// Other kinds are never hit here.
bool HitTestAnnotation(const RPMeasurement& annotation, int32_t x, int32_t y);
// An attachment annotation of the file at a screen position.
RPMeasurement* MakeAttachment(int32_t x, int32_t y, const std::wstring& path);
inline constexpr UINT kOpenAttachmentQuestion = 37278;
// Opens an attachment's file with the desktop's opener once the user confirmed the path
// shown; a program or script is never started, whatever the project file names. False when
// nothing was opened.
bool OpenAttachment(const RPMeasurement& attachment, HWND owner);

// The document's measurement manager: names new measurements "A" to "Z", "AA" ... and adds
// them to data sets.
class MeasurementsManager {
public:
    explicit MeasurementsManager(CorvanCore::Database* database) : m_database(database) {}

    static std::wstring LetterName(uint32_t n);
    // A text takes its alignment (0 when `textAligned`, else 4); every other object but an
    // attachment the next letter name and the label format; then it moves into the data set.
    void Add(RPMeasurement* measurement, CorvanCore::DataSet& set);
    CorvanCore::Database* GetDatabase() const { return m_database; }
    // After an operation on the part (its code, the data set it lay in, the placement
    // change when it moved): measurements hold values only, so what is left to keep
    // right is the link of the features that lay on the part. A part the operation takes
    // away (dividing into shells: 9, merging: 55) leaves its features unlinked, never
    // pointing at a removed part. Returns how many features lost their link.
    uint32_t UpdateAfterOperation(int32_t operation, CorvanCore::Part* part, CorvanCore::DataSet* set,
                                  const MMTransformMatrix* transform);

    bool textAligned = true;
    std::wstring labelFormat = L"%v";

private:
    CorvanCore::Database* m_database;
    uint32_t m_letters = 0;
};

} // namespace Measure
