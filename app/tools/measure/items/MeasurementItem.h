#pragma once
// The measurement and annotation items of a data set: each owns one drawing object (its
// geometry, value, label and drawing) over features that are data items of their own, and
// adds what the scene model asks of an item: selection, undo records, drawing in the view's
// overlay pass, cloning, following its part's transforms and showing in trees. The kinds
// whose drawing objects are not built yet (texts, drawings, attachments, boxes) keep their
// values on the item itself.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "measure/drawing/Annotation.h"
#include "measure/features/MeasurementFeatures.h"
#include "model/scene/core/TreeItems.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/ViewPoint.h"

class MMTransformMatrix;
class MSAXReader;
class MSAXWriter;

namespace CorvanCore {
class Database;
class IRenderingContext;
class Part;
struct MeasureInfo;
} // namespace CorvanCore

namespace Measure {

class IAnnotation2D;
class IParametersAnnotation;
class MMeasurementAngle;
class MMeasurementDistance;
class MMeasurementRadius;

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
    // Distances across circles: between two arcs, between an arc and a line.
    DistanceCaliperArcToArc,
    DistanceCaliperArcToLine,
};

bool IsDistanceKind(MeasurementKind kind);

// Whether the document of the database shows its measurements (on unless its manager says
// otherwise).
bool AreMeasurementsShown(const CorvanCore::Database* database);
void SetMeasurementsShown(const CorvanCore::Database* database, bool shown);

class RPMeasurement : public CorvanCore::IDataItem {
public:
    // A kind without a drawing object of its own; drawings and attachments get the screen
    // annotation that draws and hit-tests the item's values.
    explicit RPMeasurement(MeasurementKind kind);
    // Takes the drawing object over and gives it the world coordinate system.
    RPMeasurement(MeasurementKind kind, std::unique_ptr<MAnnotation> drawing);
    RPMeasurement(const RPMeasurement&) = delete;
    RPMeasurement& operator=(const RPMeasurement&) = delete;
    // The drawing object goes first; then the tree items showing the item forget it.
    ~RPMeasurement() override;

    std::wstring GetDescription() const override { return name.empty() ? L"Measurement" : name; }
    std::wstring GetTreeLabel() const { return L"RPMeasurement"; }
    bool IsText() const { return kind == MeasurementKind::AnnotationText; }
    bool IsAttachment() const { return kind == MeasurementKind::AnnotationAttachment; }

    MAnnotation* GetDrawing() const { return m_drawing.get(); }
    // Drawings and attachments: what draws them in the view's pixels; null for other kinds.
    MAnnotation* GetScreenDrawing() const { return m_screen.get(); }
    IAnnotation2D* GetScreenAnnotation() const;
    MMeasurementDistance* GetDistance() const;

    // A new item measuring the same features with a drawing object of its own; not
    // selected, in no data set, without properties, designation or tree items.
    virtual RPMeasurement* Clone() const;
    bool IsSelected() const { return selected; }
    void SetSelected(bool on) { selected = on; }
    bool IsFreeFloating() const { return false; }
    // A box's class belongs to its drawing object's current axis: 1 X, 2 Y, any other Z.
    void SetAdvancedToleranceDesignation(const std::wstring& text);
    std::wstring GetAdvancedToleranceDesignation() const;
    // False when a feature's picked item is hidden.
    bool IsShown() const;
    virtual bool IsNameTag() const { return false; }
    bool IsOrdinaryItem() const { return true; }
    virtual void FillMeasureInfo(CorvanCore::MeasureInfo&) const {}
    // Null for kinds that are not written to project files.
    virtual const wchar_t* GetTypeName() const;
    bool ReadElement(const std::wstring& tag, MSAXReader& reader);
    bool WriteElements(MSAXWriter& writer) const;

    // The drawing object's record: features by their undo references, label template,
    // arrows, axes, rounding, overruled flag, real-life value, tolerances; distances add
    // their extension vectors. Not the designation, the overruled value or text. Drawings
    // and attachments keep their screen points and brush instead.
    void SaveUndoState(CorvanCore::UndoStreamOut& stream, const CorvanCore::UndoStateInfo& infos) override;
    void LoadUndoState(CorvanCore::UndoStreamIn& stream, const CorvanCore::UndoStateInfo& infos) override;

    // A tree item for the item, not yet listed with it.
    UILayer::ITreeItem* CreateTreeItem();
    // Only in the overlay pass, while measurements are shown and the measured parts are.
    virtual void Render(CorvanCore::IRenderingContext* context);
    // The extension vectors turn with the part the first feature lies on.
    void FollowTransform(const MMTransformMatrix& transform);

    // Fixed at construction: the lookups by part keep the bounding boxes apart by it.
    const MeasurementKind kind;
    // The referenced features: the measured ones, a text's point and the feature it hangs on.
    std::array<IMeasurementFeature*, 4> features{};
    std::wstring name;
    std::wstring labelFormat;
    std::wstring label;
    // Text annotations: 0 aligned, 4 free; -1 until added.
    int32_t textAlignment = -1;
    // Drawings: screen points; attachments: the screen position.
    std::vector<std::array<int32_t, 2>> screenPoints;
    // The feature a text hangs on lies in no data set: the text keeps it.
    std::unique_ptr<IMeasurementFeature> ownedAnchor;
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
    // Bounding boxes are compared with the real part axis by axis: the axis now in hand (1
    // to 3 for X, Y, Z; 0 before the first visit) and each axis's real-life value (internal
    // units, -1 for none) and tolerance class.
    int32_t boxAxis = 0;
    std::array<int32_t, 3> boxRealLife{-1, -1, -1};
    std::array<std::wstring, 3> boxDesignations;

    // A measurement whose first reference lies on the moved part moves what it keeps of its
    // own (the anchor of a text, the extension vectors); the referenced features follow
    // through their own notification. False when the first reference is not on the part.
    bool ApplyTransformChange(const CorvanCore::Part* moved, const MMTransformMatrix& change);

protected:
    // A kind's clone after its drawing object took the source's data: the values that copy
    // leaves out, a fresh handle state and the item's names.
    void FinishClone(RPMeasurement& copy) const;
    // What the generic copy takes: a clone of the drawing object where it makes one, the
    // features, names, label, screen values, box extents and the box's per-axis values.
    void CopyValuesInto(RPMeasurement& copy) const;

    std::unique_ptr<MAnnotation> m_drawing;
    std::wstring m_designation;
    // Bound to the screen points, brush and file above: declared after them, gone before them.
    std::unique_ptr<MAnnotation> m_screen;

private:
    // Drawings and attachments: the screen points and the brush.
    void SaveScreenState(CorvanCore::UndoStreamOut& stream) const;
    void LoadScreenState(CorvanCore::UndoStreamIn& stream);
    // The class of an axis (0 X, 1 Y, 2 Z; only 0 for items other than boxes); null for
    // an axis the item has none of.
    std::wstring* DesignationSlot(int32_t axis);
    int32_t CurrentDesignationAxis() const;
};

// The kind bases: the families of drawing objects.
// A part's box measurement on its box feature: the box's drawing object, type name
// "MeasurementDistanceBBox"; its copies stay boxes.
class RPMeasurementBBox : public RPMeasurement {
public:
    RPMeasurementBBox(IMeasurementFeature* box, IParametersAnnotation* parameters);
    RPMeasurement* Clone() const override;
};

class RPMeasurementDistance : public RPMeasurement {
public:
    // A distance of the kind between the two features (either may be none).
    RPMeasurementDistance(MeasurementKind kind, IMeasurementFeature* from, IMeasurementFeature* to,
                          IParametersAnnotation* parameters, bool x = true, bool y = true, bool z = true);
    RPMeasurement* Clone() const override;
    void FillMeasureInfo(CorvanCore::MeasureInfo& info) const override;
    const wchar_t* GetTypeName() const override;
};

// An angle of the kind: three points (the third is the corner), or two lines, a line and a
// plane, two planes (the third feature is ignored). Any feature may be none.
class RPMeasurementAngle : public RPMeasurement {
public:
    RPMeasurementAngle(MeasurementKind kind, IMeasurementFeature* first, IMeasurementFeature* second,
                       IMeasurementFeature* corner, IParametersAnnotation* parameters, bool x = true, bool y = true,
                       bool z = true);
    MMeasurementAngle* GetAngle() const;
    // The same features (a three-point corner too), the values of the drawing object and,
    // between planes, the stored corner.
    RPMeasurement* Clone() const override;
    void FillMeasureInfo(CorvanCore::MeasureInfo& info) const override;
    const wchar_t* GetTypeName() const override;
    // The measurement's record, the extension vector, then a three-point corner's reference
    // or the stored corner between planes.
    void SaveUndoState(CorvanCore::UndoStreamOut& stream, const CorvanCore::UndoStateInfo& infos) override;
    void LoadUndoState(CorvanCore::UndoStreamIn& stream, const CorvanCore::UndoStateInfo& infos) override;
};

// A caliper distance of the kind: two arcs, or an arc and a line. The requested type stays
// with the item (a copy passes it on); the drawing object takes the nearest points for 1 and
// the farthest for any other.
class RPMeasureDistanceCaliper : public RPMeasurementDistance {
public:
    RPMeasureDistanceCaliper(MeasurementKind kind, IMeasurementFeature* from, IMeasurementFeature* to,
                             IParametersAnnotation* parameters, int32_t requestedType, bool x = true, bool y = true,
                             bool z = true);
    RPMeasurement* Clone() const override;
    const wchar_t* GetTypeName() const override;
    // The distance's record, then the requested type.
    void SaveUndoState(CorvanCore::UndoStreamOut& stream, const CorvanCore::UndoStateInfo& infos) override;
    void LoadUndoState(CorvanCore::UndoStreamIn& stream, const CorvanCore::UndoStateInfo& infos) override;

    int32_t requestedType;
};

bool IsCaliperKind(MeasurementKind kind);

bool IsAngleKind(MeasurementKind kind);

bool IsRadiusKind(MeasurementKind kind);

// A radius or diameter of the kind: of an arc, cylinder or circle, of a sphere, or of the
// circle through three points (the third feature the last point). Any feature may be none.
class RPMeasurementRadius : public RPMeasurement {
public:
    RPMeasurementRadius(MeasurementKind kind, IMeasurementFeature* first, IMeasurementFeature* second,
                        IMeasurementFeature* third, IParametersAnnotation* parameters);
    MMeasurementRadius* GetRadius() const;
    RPMeasurement* Clone() const override;
    void FillMeasureInfo(CorvanCore::MeasureInfo& info) const override;
    const wchar_t* GetTypeName() const override;
    // The measurement's record, the extension vector and the display flags, then a
    // three-point measurement's last point and its closed flag.
    void SaveUndoState(CorvanCore::UndoStreamOut& stream, const CorvanCore::UndoStateInfo& infos) override;
    void LoadUndoState(CorvanCore::UndoStreamIn& stream, const CorvanCore::UndoStateInfo& infos) override;
};

// The overlay layer of the view: every measurement item of the data set, in its order.
void DrawMeasurementItems(CorvanCore::IRenderingContext* context, CorvanCore::DataSet* set);

} // namespace Measure

namespace UILayer {
// A measurement has no children in a tree; every one is labelled "RPMeasurement".
template <>
bool TreeItemBase<Measure::RPMeasurement>::HasChildrenInTree(const TreeFacade&) const;
template <>
void TreeItemBase<Measure::RPMeasurement>::RegisterChildrenInTree(TreeFacade&);
template <>
std::wstring TreeItemBase<Measure::RPMeasurement>::GetLabel() const;
template <>
CorvanCore::IDataItem* TreeItemBase<Measure::RPMeasurement>::GetIDataItem() const;
} // namespace UILayer
