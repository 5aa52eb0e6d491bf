#pragma once
// Measurements of the current model: the measurement and annotation items
// (items/MeasurementItem.h) over the measured features (features/MeasurementFeatures.h), the
// services that find and move them with their parts, and the manager that names and adds
// them to a data set.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "measure/features/MeasurementFeatures.h"
#include "measure/items/MeasurementItem.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/ViewPoint.h"
#include "model/scene/core/Notifications.h"
#include "platform/win/Types.h"

class MMTransformMatrix;

namespace CorvanCore {
class Database;
class IPickable;
class Part;
} // namespace CorvanCore

namespace Measure {

// The notification code of a part's placement change that the features on it follow.
constexpr int32_t kPartTransformedCode = kFeatureTransformed;

// The feature kinds a measurement takes, in order (a slot of no kind takes none).
std::vector<std::vector<FeatureKind>> FeatureKindsOf(MeasurementKind kind);

// The measurements and features of a data set in its order, kept while a tool moves parts
// so that each step does not walk the data set again.
struct MeasurementCache {
    explicit MeasurementCache(const CorvanCore::DataSet* set);
    bool IsEmpty() const { return measurements.empty() && features.empty(); }
    // The part moved from `before` to `after`: the measurements first, then the features on
    // it from the last to the first.
    void FollowPart(const CorvanCore::Part* part, const MMTransformMatrix& before, const MMTransformMatrix& after);

    std::vector<RPMeasurement*> measurements;
    std::vector<IMeasurementFeature*> features;
};

// The bounding-box feature of a part: the part's box, taken now and after each operation
// on the part.
IMeasurementFeature* MakeBoundingBoxFeature(CorvanCore::Part& part);
// A bounding-box measurement on the feature, its extents the feature's box.
RPMeasurement* MakeBoundingBoxMeasurement(IMeasurementFeature& feature);
// A box item's extents taken again from its feature; false for any other item.
bool RefreshBoundingBoxExtents(RPMeasurement& measurement);
// A bounding box not yet compared with the real part starts on its X axis; any other
// measurement, and a box already in hand, stays as it is.
void EnsureBoundingBoxAnnotationFlag(RPMeasurement& measurement);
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

// The features of the data set (the part's own when none is given) after an operation on
// the part (codes 40 to 43): a scaling changes the mesh every virtual copy shares, so it
// reaches the features on each item sharing the part's mesh; a translation, a general
// transform and a mirroring (which the operation reports for each copy it mirrors) reach
// the features on the part alone; a general transform also turns the extension vectors of
// the measurement items whose first feature lies on the part. Returns how many features
// followed.
uint32_t FollowPartOperation(int32_t code, CorvanCore::Part& part, CorvanCore::DataSet* set,
                             const CorvanCore::MeasurementUpdateRecord& data);
// The features of the data set that lie on the item (any picked item, a part or a fixture
// beam) after it moved by the vector (internal units), and the anchors the texts hanging on
// it keep: they move with it. Returns how many features followed.
// Every part of the main data set moved by the transform (a user coordinate system became
// active): the features on those parts follow, and the items that start on one turn their
// extension vectors. With kFilterEverywhere in `flags` every data set's measurements
// follow, else the given set's. Returns how many features followed.
uint32_t FollowMainPartsTransform(CorvanCore::DataSet& set, int32_t flags, const MMTransformMatrix& moved);
uint32_t FollowItemTranslation(CorvanCore::DataSet& set, const CorvanCore::IPickable& item, const double vector[3]);
// What the part operations report: a part unloaded or deleted (code 9) takes every
// measurement with a feature on it or on one of its virtual copies out of every data set,
// each with its own features, and the active data set's are named again; the motions follow
// (FollowPartOperation). Returns how many measurements went or features followed.
uint32_t UpdateMeasurementsAfterOperation(int32_t code, CorvanCore::Part* part, CorvanCore::DataSet* set,
                                          const CorvanCore::MeasurementUpdateRecord& data);
// The code an operation sends when it replaced a part by its result (`replacement` of the
// record).
inline constexpr int32_t kPartReplaced = 55;
// The features of the data set (the part's own when none is given) on the part or on any
// item sharing its mesh go over to the result; a measurement whose feature would cross
// between the main data set and another goes instead, with its own features, and the active
// set's are named again. When the part lies in the main data set its other virtual copies
// go as when deleted. Returns how many features moved and measurements went.
uint32_t RebindToReplacement(CorvanCore::Part& part, CorvanCore::DataSet* set, CorvanCore::Part* result);

// The features of the data set (of every data set of the database when none is given)
// that lie on a part an operation takes away are left on no part; the measurements and
// their names stay. Returns how many features lost their part.
uint32_t UnlinkFeaturesOf(const CorvanCore::Part& part, CorvanCore::DataSet* set, CorvanCore::Database* database);

// The one selected measurement or annotation of the data set; null when none or several are.
RPMeasurement* GetSingleSelectedMeasurement(const CorvanCore::DataSet* set);
inline constexpr int32_t kAttachmentIconSize = 32;
// Whether the view point (pixels) lies on a drawing or an attachment: the outline of a
// rectangle or an ellipse, within the brush of a freehand stroke, the attachment's picture
// or icon. Other kinds are never hit here.
bool HitTestAnnotation(const RPMeasurement& annotation, int32_t x, int32_t y);
// A drawing annotation through the screen points: kind 0 a rectangle, 1 an ellipse, 2 a
// freehand stroke, with the brush the preferences hold now; null for any other kind.
RPMeasurement* CreateDrawingItem(const std::vector<std::array<int32_t, 2>>& points, int32_t kind);
// An attachment annotation of the file at a screen position.
RPMeasurement* MakeAttachment(int32_t x, int32_t y, const std::wstring& path);
inline constexpr UINT kOpenAttachmentQuestion = 37274;
// Opens an attachment's file with the desktop's opener once the user confirmed the path
// shown; a program or script is never started, whatever the project file names. False when
// nothing was opened.
bool OpenAttachment(const RPMeasurement& attachment, HWND owner);
// Opens the properties of a text annotation for editing; true when the user changed it.
// The measurement windows fill it at start-up; empty, a double click on a text does nothing.
std::function<bool(RPMeasurement& text, HWND owner)>& AnnotationPropertiesEditor();
// The text annotation of the set whose text box holds the view point (pixels), the topmost
// one first; null when none does.
RPMeasurement* TextAnnotationAt(CorvanCore::DataSet& set, int32_t x, int32_t y);

// Clicks and grips on the measurement items of a data set, in view pixels of the set's view
// point. A click hits an item on its label (a drawing or an attachment on its figure or
// icon): with `toggle` each hit item's selection is inverted and the rest stay; without it
// a hit item is selected alone, and a selected item not hit stays selected only when one of
// the selected items has a grip under the point (so that the grip can be dragged). Nothing
// is selected while the document hides its measurements. `shown` (may be null) receives the
// last hit item. True when an item was hit.
bool ClickMeasurements(CorvanCore::DataSet& set, bool toggle, int32_t x, int32_t y, RPMeasurement** shown = nullptr);
// What a click on a distance or a radius tells the listeners of ClickNotifier() before
// the selection changes (code 1, the datum the record), so that a dialog can take the
// measured value over; a listener that clears `proceed` ends the click there, unhandled.
struct MeasurementClick {
    RPMeasurement* measurement = nullptr;
    bool proceed = true;
};
class MeasurementClickNotification : public CorvanCore::Notifications::Old::Notification {
public:
    static constexpr int32_t kCode = 1;
    explicit MeasurementClickNotification(MeasurementClick& click) : Notification(&click, kCode) {}
    MeasurementClick& GetClick() const { return *static_cast<MeasurementClick*>(GetData()); }
};
// Enabled from the start; listeners come and go.
MNotifier& ClickNotifier();
// What a plain click on an item also does: the real-life measurement takes it as its
// current entry when it walks through it. Filled by the real-life measurement.
std::function<void(RPMeasurement& clicked)>& ClickedMeasurementFollower();
// The first item of the set, in its order, that a click at the view point would hit; null
// when none is hit or measurements are hidden.
RPMeasurement* MeasurementAt(CorvanCore::DataSet& set, int32_t x, int32_t y);
// Every measurement item of the set deselected (with `alsoParts` its parts too).
void DeselectAllMeasurements(CorvanCore::DataSet& set, bool alsoParts);
// The first selected item with a grip under the point, its handle state left on its
// drawing object (`position` the last grip position looked at); the others' states become
// none. Null when no grip is under the point.
RPMeasurement* HitTestSelected(CorvanCore::DataSet& set, MPoint& position, const MPoint& point,
                               const RPCoordinateSystem& view);
// The first selected item whose handle state is not none, without looking again.
RPMeasurement* FindSelectedWithActiveHandle(const CorvanCore::DataSet& set);
// Every item's handle state back to none and the tags' hover marks cleared; true when one
// changed.
bool ResetHandleStates(CorvanCore::DataSet& set);

// Texts, drawings and attachments: the annotations among the measurement items.
bool IsAnnotationItem(const RPMeasurement& item);
// What a removal by filter takes: 1 every item (and the features left over), 2 the
// measurements that are not annotations, 4 the annotations, 8 the part name tags, 16 every
// item and feature of every data set of the model. Only 8 and 16 take name tags.
inline constexpr int32_t kFilterAll = 1, kFilterMeasurements = 2, kFilterAnnotations = 4, kFilterNameTags = 8,
                         kFilterEverywhere = 16;
// The set's measurement items the flags name, in its order.
std::vector<RPMeasurement*> MeasurementsByFilter(int32_t flags, const CorvanCore::DataSet& set);
// Removes, as one undo step of kind 151, the set's measurement items the flags name; only
// bit 16 reaches beyond this data set. False (no step) when it holds no item.
bool RemoveMeasurementsByFilter(int32_t flags, CorvanCore::DataSet& set);
// Whether the set holds a selected item that may be deleted: any but a name tag, which
// comes and goes with the tag switches alone.
bool HasDeletableSelection(const CorvanCore::DataSet& set);
// The set's selected items but name tags, each with the features no other item uses, as
// one undo step of kind 151; the rest are named again. False (no step) when none is.
bool RemoveSelectedMeasurements(CorvanCore::DataSet& set);

class RPAnnotationStlTagName;

// The document's measurement manager: names new measurements "A" to "Z", "AA" ... and adds
// them to data sets; keeps one name tag per part while the tag display shows anything.
class MeasurementsManager : public MListener {
public:
    // A new document's measurements are named from "A" again. It hears the database's
    // changes from now on (the document adds its own notifications).
    explicit MeasurementsManager(CorvanCore::Database* database);

    static std::wstring LetterName(uint32_t n);
    // A text takes its alignment (0 when `textAligned`, else 4); every other object but an
    // attachment the next letter name and the label format; then it moves into the data set.
    void Add(RPMeasurement* measurement, CorvanCore::DataSet& set);
    CorvanCore::Database* GetDatabase() const { return m_database; }
    // The measurement, then each of its features no other measurement refers to, out of the
    // data set (through the database, for undo); then the set's measurements are named
    // again in order, so the names stay without gaps and the next one follows them.
    void Remove(RPMeasurement* measurement);
    // Every measurement of the set but texts and attachments takes the next name from "A";
    // the next new one continues after the last.
    static void Relabel(const CorvanCore::DataSet& set);
    // The index of the next name, shared by every data set.
    static uint32_t& NextIndex();
    // After an operation on the part (its code, the data set it lay in, the placement
    // change when it moved): measurements hold values only, so what is left to keep
    // right is the link of the features that lay on the part. A part the operation takes
    // away (dividing into shells: 9) leaves its features unlinked, never pointing at a
    // removed part; a part replaced by its result (55) hands them over as the operations'
    // own report does (RebindToReplacement), or leaves them unlinked without a result.
    // Returns how many features lost their link or moved.
    uint32_t UpdateAfterOperation(int32_t operation, CorvanCore::Part* part, CorvanCore::DataSet* set,
                                  const MMTransformMatrix* transform, CorvanCore::Part* replacement = nullptr);

    // With `create` every part of every data set without a tag gets one in its own data
    // set, and tags whose part left their data set or that repeat a part's tag go; without
    // it every tag goes. Returns how many tags were made or removed.
    uint32_t RebuildTagNames(bool create);
    // A new tag for the part, with its anchor, in the part's data set; null for a part in
    // no data set.
    RPAnnotationStlTagName* AddNameTag(CorvanCore::Part& part);
    // While tags are shown: a new part gets its tag, a removed part's tag goes, a new data
    // set turns the display off and the tags go. The document's codes 5 (after an undo), 7
    // and 33 (parts deleted, new project) make the tags again.
    void OnNotify(INotification* notification) override;

    bool textAligned = true;
    std::wstring labelFormat = L"%v";

private:
    CorvanCore::Database* m_database;
    // Tags added and removed here notify too: they are not heard.
    bool m_rebuilding = false;
};

} // namespace Measure
