/*
 * Keeps the measurements and annotations of a scene in step with its parts: it names and adds
 * them, moves, rebinds or deletes them when a part changes, and handles clicks, selection and
 * filtered removal. A feature ties to the model through its pickedItem and a measurement refers to
 * features through its features array, so the functions walk a data set's item list, sort items by
 * dynamic_cast and follow those two links. Part operations arrive through the callbacks of
 * InstallMeasurementServices and reach UpdateMeasurementsAfterOperation, which rebinds, deletes or
 * lets features follow. Letter names come from a counter shared by the process and are dealt out
 * again in set order after removals. Operations other than a general transform find their features
 * through a per-set index behind one mutex.
 */
#include "measure/Measurements.h"

#include "measure/drawing/AnnotationDrawing.h"
#include "measure/drawing/MeasurementBBox.h"
#include "measure/features/CoordinateSystem.h"
#include "measure/items/AnnotationTextItem.h"
#include "measure/items/NameTagItem.h"
#include "measure/parameters/ParameterSets.h"

#include "ui/preferences/chapters/MeasurementChapter.h"

#include <algorithm>
#include <iterator>
#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <cmath>

#include "model/operations/manager/ContractValidators.h"
#include "model/operations/parts/OriginalPositionOperation.h"
#include "model/operations/parts/PartOperationServices.h"
#include "kernel/geometry/transforms/MMTransform.h"

#include "model/operations/undo/OperationKinds.h"
#include "model/operations/undo/UndoableAction.h"
#include "model/scene/database/Database.h"
#include "model/scene/items/ItemInterfaces.h"
#include "model/scene/parts/Part.h"
#include "platform/mfc/CString.h"
#include "platform/win/shell/Shell.h"
#include "platform/win/window/Prompter.h"

namespace Measure {

namespace {

// A general transform as the update record features follow.
CorvanCore::MeasurementUpdateRecord TransformRecord(const MMTransformMatrix& change)
{
    CorvanCore::MeasurementUpdateRecord record;
    record.transform = change;
    return record;
}

} // namespace

// The first feature alone decides whether the item follows: with no part, no first feature, or a
// first feature on something else, nothing changes and the answer is false. The shared features
// are not moved here; FollowPart tells them in a pass of its own.
bool RPMeasurement::ApplyTransformChange(const CorvanCore::Part* moved, const MMTransformMatrix& change)
{
    if (!moved || !features[0] || features[0]->pickedItem != moved)
        return false;
    // The anchor an item owns is told directly, because FollowPart's later pass reaches just the
    // features its cache listed.
    if (ownedAnchor)
        ownedAnchor->FollowOperation(kFeatureTransformed, TransformRecord(change));
    FollowTransform(change);
    return true;
}

// Takes a snapshot of raw pointers from the set's list and does not refresh it, so the cache must
// not be used after items were added to or removed from the set. A null set gives an empty cache,
// which FollowPart leaves at once.
MeasurementCache::MeasurementCache(const CorvanCore::DataSet* set)
{
    if (!set)
        return;
    for (CorvanCore::IDataItem* item : set->GetItems()) {
        if (auto* measurement = dynamic_cast<RPMeasurement*>(item))
            measurements.push_back(measurement);
        else if (auto* feature = dynamic_cast<IMeasurementFeature*>(item))
            features.push_back(feature);
    }
}

// Works in three passes: measurements whose first feature lies on the part, then the features on
// the part, then the box items, whose numbers depend on the second pass.
void MeasurementCache::FollowPart(const CorvanCore::Part* part, const MMTransformMatrix& before,
                                  const MMTransformMatrix& after)
{
    if (IsEmpty())
        return;
    // The change takes the old placement to the new one: after x before^-1.
    MMTransformMatrix change = before;
    // If the old placement cannot be inverted there is no change matrix to compute, and everything
    // stays where it was.
    if (!change.Invert())
        return;
    // For example, a part shifted by 10 along x before and by 25 after: the inverse shifts by -10,
    // and putting the new placement in front of it leaves a shift of 15, which is what the
    // features still have to travel.
    change.PreMultiply(after);
    for (RPMeasurement* measurement : measurements)
        measurement->ApplyTransformChange(part, change);
    const CorvanCore::MeasurementUpdateRecord record = TransformRecord(change);
    // The test for part matters: without it a null part would match the features whose link is
    // empty.
    for (auto at = features.rbegin(); at != features.rend(); ++at)
        if (part && (*at)->pickedItem == part)
            (*at)->FollowOperation(kFeatureTransformed, record);
    // Extents are copied out of the feature's box, so they can be renewed only after the feature
    // has followed the change.
    for (RPMeasurement* measurement : measurements)
        if (part && measurement->features[0] && measurement->features[0]->pickedItem == part)
            RefreshBoundingBoxExtents(*measurement);
}

// The outer list has one entry per feature slot of the measurement, the inner list the kinds that
// slot accepts. DistanceLineToPlane thus reads as a line in slot 0 and a plane in slot 1, and the
// order of the entries is part of the answer. A kind not named here, such as BoundingBox, gets an
// empty list, meaning no slots.
std::vector<std::vector<FeatureKind>> FeatureKindsOf(MeasurementKind kind)
{
    using F = FeatureKind;
    switch (kind) {
    case MeasurementKind::DistanceLineToLine: return {{F::Line}, {F::Line}};
    case MeasurementKind::DistancePlaneToPlane: return {{F::Plane}, {F::Plane}};
    case MeasurementKind::DistanceLineToPlane: return {{F::Line}, {F::Plane}};
    case MeasurementKind::DistancePointToLine: return {{F::Point}, {F::Line}};
    case MeasurementKind::DistancePointToPoint: return {{F::Point}, {F::Point}};
    case MeasurementKind::DistancePointToPlane: return {{F::Point}, {F::Plane}};
    case MeasurementKind::DistanceCaliperArcToArc: return {{F::Arc}, {F::Arc}};
    case MeasurementKind::DistanceCaliperArcToLine: return {{F::Arc}, {F::Line}};
    case MeasurementKind::AngleLineToLine: return {{F::Line}, {F::Line}};
    case MeasurementKind::Angle3Points: return {{F::Point}, {F::Point}, {F::Point}};
    case MeasurementKind::AngleLineToPlane: return {{F::Line}, {F::Plane}};
    case MeasurementKind::AnglePlaneToPlane: return {{F::Plane}, {F::Plane}};
    case MeasurementKind::Radius3Points: return {{F::Point}, {F::Point}, {F::Point}};
    // A radius feature: what has a radius.
    case MeasurementKind::RadiusArc:
    case MeasurementKind::RadiusSphere: return {{F::Arc, F::Cylinder, F::Sphere}};
    case MeasurementKind::AnnotationText:
        // Slots 1 and 2 are listed with no kinds so that the wide choice lands at index 3;
        // dropping the empty entries would shift it to index 1.
        return {{F::Point}, {}, {}, {F::Point, F::Line, F::Plane, F::Arc, F::Cylinder, F::Sphere}};
    default: return {};
    }
}

MeasurementsManager::MeasurementsManager(CorvanCore::Database* database) : m_database(database)
{
    // The counter is shared by the process, so making a manager starts the letters at A again.
    NextIndex() = 0;
    if (m_database)
        m_database->AddListener(this);
    SetEnabled(true);
}

// Counts as spreadsheet columns do: 0 is A, 25 is Z, 26 is AA, 701 is ZZ and 702 is AAA. For 27, v
// starts at 28; the first round takes 27, writes B and leaves 1, the second takes 0 and writes A
// in front, giving AB.
std::wstring MeasurementsManager::LetterName(uint32_t n)
{
    std::wstring name;
    // The sum is made in 64 bits because the largest 32-bit index plus one would wrap to 0, skip
    // the loop and give an empty name.
    uint64_t v = uint64_t(n) + 1;
    while (v > 0) {
        // Taking one off before the division is what makes the digits run from A to Z with no zero
        // digit; without it Z would not be followed by AA.
        --v;
        name.insert(name.begin(), wchar_t(L'A' + v % 26));
        v /= 26;
    }
    return name;
}

// Texts receive an alignment and use up no letter, attachments receive neither, and the remaining
// items take the next letter and the current label format. This is done before the item enters the
// set, so whoever meets it there finds the name in place.
void MeasurementsManager::Add(RPMeasurement* measurement, CorvanCore::DataSet& set)
{
    if (!measurement)
        return;
    if (measurement->IsText())
        measurement->textAlignment = textAligned ? 0 : 4;
    else if (!measurement->IsAttachment()) {
        measurement->name = LetterName(NextIndex()++);
        measurement->labelFormat = labelFormat;
        // The drawing holds a label name and template of its own, so both are passed on besides
        // being stored in the item.
        if (MAnnotation* drawing = measurement->GetDrawing()) {
            drawing->SetLabelName(measurement->name);
            drawing->SetLabelTemplate(labelFormat);
        }
    }
    // Without a database the item is prepared but not put into the set. AddNameTag has a branch of
    // its own for that case.
    if (m_database)
        m_database->MoveItemToDataSet(&set, measurement, true);
}

namespace {

// One pass over the set's list for the whole batch: one removal at a time would cost the
// square of the set when a page empties it.
void RemoveBatch(const std::vector<CorvanCore::IDataItem*>& items, CorvanCore::DataSet& set)
{
    if (CorvanCore::Database* db = set.GetDatabase())
        db->RemoveItems(items, true);
    else
        set.RemoveItems(items, true);
}

// The measurements the set holds, then their features no surviving measurement of the set
// refers to. The set is walked once for the whole batch, not once per measurement: deleting a
// part or emptying a page would otherwise cost the square of the set. Returns how many of the
// measurements went.
uint32_t RemoveWithOwnFeatures(const std::vector<RPMeasurement*>& doomed, CorvanCore::DataSet& set)
{
    if (doomed.empty())
        return 0;
    // A removed item keeps its data set pointer: membership is the set's list.
    const std::vector<CorvanCore::IDataItem*>& items = set.GetItems();
    // A hash of the list makes the membership tests below cheap; searching the list for each
    // measurement would bring back the square cost.
    const std::unordered_set<const CorvanCore::IDataItem*> held(items.begin(), items.end());
    std::unordered_set<const RPMeasurement*> going;
    std::vector<RPMeasurement*> taken;
    // Three things are dropped here: null entries, items no longer in the set's list, and repeats,
    // since insert reports false the second time. The returned count therefore tells real
    // removals.
    for (RPMeasurement* m : doomed)
        if (m && held.count(m) && going.insert(m).second)
            taken.push_back(m);
    if (taken.empty())
        return 0;
    // The features that surviving measurements still use must be known before choosing what to
    // delete. With M1 on F1 and F2, and M2 on F2 and F3, removing M1 alone takes F1 and leaves F2.
    std::unordered_set<const IMeasurementFeature*> kept;
    for (CorvanCore::IDataItem* item : items)
        if (auto* other = dynamic_cast<RPMeasurement*>(item); other && !going.count(other))
            for (const IMeasurementFeature* f : other->features)
                if (f)
                    kept.insert(f);
    std::vector<IMeasurementFeature*> own;
    std::unordered_set<const IMeasurementFeature*> seen;
    // Two doomed measurements may share a feature, and seen keeps it from entering the batch
    // twice. A feature outside this set's list is left alone.
    for (RPMeasurement* m : taken)
        for (IMeasurementFeature* f : m->features)
            if (f && held.count(f) && !kept.count(f) && seen.insert(f).second)
                own.push_back(f);
    std::vector<CorvanCore::IDataItem*> batch(taken.begin(), taken.end());
    batch.insert(batch.end(), own.begin(), own.end());
    // The variable items refers to the set's live list, so everything that reads it has to be
    // finished before this call changes it.
    RemoveBatch(batch, set);
    return uint32_t(taken.size());
}

// Answers false for null, for an item without a data set and for one that has already left its
// set's list. A true answer proves that the data set pointer was not null, which Remove relies on.
bool RemoveWithOwnFeatures(RPMeasurement* measurement)
{
    CorvanCore::DataSet* set = measurement ? measurement->GetDataSet() : nullptr;
    return set && RemoveWithOwnFeatures(std::vector<RPMeasurement*>{measurement}, *set) > 0;
}

} // namespace

// Handed out by reference so that callers can both reset and advance it. Being a static function,
// it also serves Relabel, which runs without a manager instance.
uint32_t& MeasurementsManager::NextIndex()
{
    static uint32_t next = 0;
    return next;
}

void MeasurementsManager::Remove(RPMeasurement* measurement)
{
    // The set is looked up before the removal, because the measurement should not be touched once
    // it has been removed.
    CorvanCore::DataSet* set = measurement ? measurement->GetDataSet() : nullptr;
    if (RemoveWithOwnFeatures(measurement))
        Relabel(*set);
}

// Letters follow the order of the set's list, and the counter ends just past the last one given.
// After B is removed from A, B and C, the old C becomes B and the next item added is named C.
// Texts and attachments are passed over, matching what Add does.
void MeasurementsManager::Relabel(const CorvanCore::DataSet& set)
{
    NextIndex() = 0;
    for (CorvanCore::IDataItem* item : set.GetItems()) {
        auto* m = dynamic_cast<RPMeasurement*>(item);
        if (!m || m->IsText() || m->IsAttachment())
            continue;
        m->name = LetterName(NextIndex()++);
        if (MAnnotation* drawing = m->GetDrawing())
            drawing->SetLabelName(m->name);
    }
}

// Two operations are handled here and other codes answer 0. A replacement by a different part
// moves the links over; a replacement with no usable successor is treated like a division into
// shells, which cuts them. Code 9 merely unlinks here, while UpdateMeasurementsAfterOperation
// answers the same number by deleting measurements.
uint32_t MeasurementsManager::UpdateAfterOperation(int32_t operation, CorvanCore::Part* part,
                                                   CorvanCore::DataSet* set, const MMTransformMatrix*,
                                                   CorvanCore::Part* replacement)
{
    constexpr int32_t kDividedIntoShells = 9;
    if (!part || (operation != kDividedIntoShells && operation != kPartReplaced))
        return 0;
    if (operation == kPartReplaced && replacement && replacement != part)
        return RebindToReplacement(*part, set, replacement);
    return UnlinkFeaturesOf(*part, set, m_database);
}

// Clears the link but leaves the features and their measurements in the set, so later operations
// on parts pass them by. A given set limits the search to itself; otherwise all data sets of the
// database are searched, and with neither the answer is 0.
uint32_t UnlinkFeaturesOf(const CorvanCore::Part& part, CorvanCore::DataSet* set, CorvanCore::Database* database)
{
    uint32_t unlinked = 0;
    const auto unlink = [&](CorvanCore::DataSet* s) {
        if (!s)
            return;
        for (CorvanCore::IDataItem* item : s->GetItems())
            if (auto* feature = dynamic_cast<IMeasurementFeature*>(item); feature && feature->pickedItem == &part) {
                feature->pickedItem = nullptr;
                ++unlinked;
            }
    };
    if (set)
        unlink(set);
    else if (database)
        for (CorvanCore::DataSet* s : CorvanCore::AllDataSets(*database))
            unlink(s);
    return unlinked;
}

// The anchor point comes first, linked to the part and placed in the part's set, because the tag
// is built on it. A part that lies in no set gets no tag, and the caller receives null.
RPAnnotationStlTagName* MeasurementsManager::AddNameTag(CorvanCore::Part& part)
{
    CorvanCore::DataSet* set = part.GetDataSet();
    if (!set)
        return nullptr;
    auto* anchor = new RPMeasurementPoint();
    anchor->pickedItem = &part;
    if (m_database)
        m_database->MoveItemToDataSet(set, anchor, true);
    else
        set->AddItem(anchor);
    auto* tag = new RPAnnotationStlTagName(*anchor);
    if (m_database)
        Add(tag, *set);
    else {
        // Repeats the alignment step of Add, which places items through a database alone; here the
        // tag has to be put into the set directly.
        tag->textAlignment = textAligned ? 0 : 4;
        set->AddItem(tag);
    }
    return tag;
}

// Brings the name tags of all sets in line with the parts. With create, one tag per part is kept,
// the others are removed and missing ones are added; without it, every tag goes. The answer counts
// removals and additions together, so 0 means nothing changed. A nested call returns 0 at once.
uint32_t MeasurementsManager::RebuildTagNames(bool create)
{
    if (!m_database || m_rebuilding)
        return 0;
    // While this is set, OnNotify leaves at once, so removing and adding tags below cannot start
    // another rebuild.
    m_rebuilding = true;
    // The optional lives until the function returns, which keeps notifications suspended for the
    // whole rebuild, and it simply stays empty when the database has no proxy.
    std::optional<ScopedNotificationSuspend> quiet;
    if (CorvanCore::Database::NotificationProxy* proxy = m_database->GetNotificationProxy())
        quiet.emplace(*proxy);
    std::vector<CorvanCore::DataSet*> sets{m_database->GetMainDataSet()};
    sets.insert(sets.end(), m_database->GetDataSets().begin(), m_database->GetDataSets().end());
    // Tags are gathered before any is removed, because Remove changes the lists this loop walks.
    std::vector<RPAnnotationStlTagName*> tags;
    for (CorvanCore::DataSet* set : sets)
        if (set)
            for (CorvanCore::IDataItem* item : set->GetItems())
                if (auto* m = dynamic_cast<RPMeasurement*>(item); m && m->IsNameTag())
                    tags.push_back(static_cast<RPAnnotationStlTagName*>(m));
    uint32_t changed = 0;
    std::vector<const CorvanCore::Part*> tagged;
    for (RPAnnotationStlTagName* tag : tags) {
        CorvanCore::Part* part = tag->GetPart();
        // A tag stays if its part lies in the same set and no earlier tag was kept for that part:
        // of two tags on one part, the first in order stays. Comparing data set pointers is not
        // enough, as a removed part keeps its pointer, so the set's list is searched too.
        const bool kept = create && part && part->GetDataSet() == tag->GetDataSet() &&
                          std::find(tagged.begin(), tagged.end(), part) == tagged.end() &&
                          tag->GetDataSet() && [&] {
                              const auto& items = tag->GetDataSet()->GetItems();
                              return std::find(items.begin(), items.end(), part) != items.end();
                          }();
        if (kept) {
            tagged.push_back(part);
            continue;
        }
        Remove(tag);
        ++changed;
    }
    if (create)
        for (CorvanCore::DataSet* set : sets) {
            if (!set)
                continue;
            // The parts are copied out first, since AddNameTag puts an anchor and a tag into the
            // very set the query walks.
            std::vector<CorvanCore::Part*> parts;
            for (CorvanCore::Part* part : CorvanCore::DataSetQuery<CorvanCore::Part>(set))
                parts.push_back(part);
            for (CorvanCore::Part* part : parts)
                if (std::find(tagged.begin(), tagged.end(), part) == tagged.end()) {
                    AddNameTag(*part);
                    tagged.push_back(part);
                    ++changed;
                }
        }
    m_rebuilding = false;
    return changed;
}

// Reacts in two ways. While some tag display is on, single additions and removals are handled one
// by one and end the call; the coded notifications after them lead to a full rebuild, whether the
// display is on or off.
void MeasurementsManager::OnNotify(INotification* notification)
{
    namespace N = CorvanCore::Notifications;
    if (!notification || m_rebuilding)
        return;
    PartTagDisplay& display = GetPartTagDisplay();
    if (display.Any()) {
        if (const auto* added = dynamic_cast<N::NewObjectNotificationT<CorvanCore::IDataItem>*>(notification)) {
            if (auto* part = dynamic_cast<CorvanCore::Part*>(added->GetObject())) {
                // The anchor and the tag enter the set through the same database this manager
                // listens to, so the flag keeps their arrival from being handled here in turn.
                m_rebuilding = true;
                AddNameTag(*part);
                m_rebuilding = false;
            }
            return;
        }
        if (const auto* gone = dynamic_cast<N::ObjectDeletedNotificationT<CorvanCore::IDataItem>*>(notification)) {
            // The numbers of the others are taken from the part order at each drawing; only
            // the gone part's tag is left to go.
            if (dynamic_cast<CorvanCore::Part*>(gone->GetObject()))
                RebuildTagNames(true);
            return;
        }
        if (dynamic_cast<N::NewObjectNotificationT<CorvanCore::DataSet>*>(notification)) {
            // The display is a reference to the shared settings, so this assignment switches the
            // tags off for everyone who reads them; the rebuild that follows then removes the tags
            // still present.
            display = PartTagDisplay{};
            RebuildTagNames(false);
            return;
        }
    }
    constexpr int32_t kAfterUndo = 5, kPartsDeleted = 7, kNewProject = 33;
    if (const auto* coded = dynamic_cast<N::Old::Notification*>(notification)) {
        const int32_t code = coded->GetCode();
        // With the display off this removes the tags that an undo or a new project may have
        // brought along; with it on, missing tags are added as well.
        if (code == kAfterUndo || code == kPartsDeleted || code == kNewProject)
            RebuildTagNames(display.Any());
    }
}

// The link has to be set before RefreshBox, which needs the part to measure. The new feature
// belongs to no data set yet; placing it is left to the caller.
IMeasurementFeature* MakeBoundingBoxFeature(CorvanCore::Part& part)
{
    auto* feature = new RPMeasurementBoundingBox();
    feature->pickedItem = &part;
    feature->RefreshBox();
    return feature;
}

// Fills the extents at once, so the item shows numbers before any operation has touched the part.
// Neither the item nor the feature is put into a set here.
RPMeasurement* MakeBoundingBoxMeasurement(IMeasurementFeature& feature)
{
    auto* measurement = new RPMeasurementBBox(&feature, &RPParametersMeasurementDistance::Shared());
    RefreshBoundingBoxExtents(*measurement);
    return measurement;
}

// Any measurement may be passed: one of another kind, or whose first feature is not a box, answers
// false and is left unchanged. Callers can therefore run it over mixed lists.
bool RefreshBoundingBoxExtents(RPMeasurement& measurement)
{
    const auto* box = measurement.kind == MeasurementKind::BoundingBox
                          ? dynamic_cast<const RPMeasurementBoundingBox*>(measurement.features[0])
                          : nullptr;
    if (!box)
        return false;
    // The box holds its two bounds per axis side by side: entries 0 and 1 for x, 2 and 3 for y, 4
    // and 5 for z. Bounds of -5 and 15 give an extent of 20, and fabs makes the order within a
    // pair irrelevant.
    for (int axis = 0; axis < 3; ++axis)
        measurement.extents[axis] = std::fabs(box->GetBox()[2 * axis + 1] - box->GetBox()[2 * axis]);
    return true;
}

// Just a boxAxis of 0 is replaced; a value already chosen stays, so repeated calls do no harm.
void EnsureBoundingBoxAnnotationFlag(RPMeasurement& measurement)
{
    if (measurement.kind == MeasurementKind::BoundingBox && measurement.boxAxis == 0)
        measurement.boxAxis = 1;
}

// A measurement with several features on the part is listed once, because the inner loop stops at
// the first match. The result is a copy, so the set may be changed while going through it.
std::vector<RPMeasurement*> MeasurementsOf(const CorvanCore::Part& part, CorvanCore::DataSet& set)
{
    std::vector<RPMeasurement*> out;
    for (CorvanCore::IDataItem* item : set.GetItems())
        if (auto* m = dynamic_cast<RPMeasurement*>(item))
            for (IMeasurementFeature* f : m->features)
                if (f && f->pickedItem == &part) {
                    out.push_back(m);
                    break;
                }
    return out;
}

// A distance between two parts belongs to neither of them, while one between two points of the
// same part belongs to it. A feature with no link counts as lying elsewhere. Empty slots are
// skipped, and an item without features answers false, so free drawings are not taken for the
// part's own.
bool DependsOnlyOnPart(const CorvanCore::Part& part, const RPMeasurement& measurement)
{
    bool any = false;
    for (const IMeasurementFeature* f : measurement.features) {
        if (!f)
            continue;
        if (f->pickedItem != &part)
            return false;
        any = true;
    }
    return any;
}

// Features shared by two measurements are appended once for each, so a list built by several calls
// can hold repeats.
void CollectMeasurementWithFeatures(RPMeasurement& measurement, std::vector<CorvanCore::IDataItem*>& out)
{
    out.push_back(&measurement);
    for (IMeasurementFeature* f : measurement.features)
        if (f)
            out.push_back(f);
}

void CollectPartMeasurements(const CorvanCore::Part& part, std::vector<CorvanCore::IDataItem*>& out)
{
    const CorvanCore::DataSet* set = part.GetDataSet();
    if (!set)
        return;
    for (CorvanCore::IDataItem* item : set->GetItems())
        // A copied part gets a tag of its own from the tag switches, not a copy as text.
        if (auto* m = dynamic_cast<RPMeasurement*>(item); m && !m->IsNameTag() && DependsOnlyOnPart(part, *m))
            CollectMeasurementWithFeatures(*m, out);
}

// Features come before measurements, so whoever reads the list from front to back has met a
// feature before the item that refers to it. Within both groups the set's order is kept.
std::vector<CorvanCore::IDataItem*> CollectMeasurementItems(const CorvanCore::DataSet& set)
{
    std::vector<CorvanCore::IDataItem*> out;
    for (CorvanCore::IDataItem* item : set.GetItems())
        if (dynamic_cast<IMeasurementFeature*>(item))
            out.push_back(item);
    for (CorvanCore::IDataItem* item : set.GetItems())
        if (dynamic_cast<RPMeasurement*>(item))
            out.push_back(item);
    return out;
}

// Loose means everything CollectPartMeasurements does not claim for some part of the set:
// measurements across two parts, free annotations, and name tags, which that function leaves out.
void CollectLooseMeasurements(std::vector<CorvanCore::IDataItem*>& out, const CorvanCore::DataSet& set)
{
    std::vector<CorvanCore::IDataItem*> all = CollectMeasurementItems(set);
    std::vector<CorvanCore::IDataItem*> tied;
    for (CorvanCore::IDataItem* item : set.GetItems())
        if (const auto* part = dynamic_cast<const CorvanCore::Part*>(item))
            CollectPartMeasurements(*part, tied);
    // Both lists must be sorted the same way for the difference to work, so the result comes in
    // pointer order and not in the set's order. A feature repeated in the tied list still cancels
    // its single entry in the full one.
    std::sort(all.begin(), all.end());
    std::sort(tied.begin(), tied.end());
    std::set_difference(all.begin(), all.end(), tied.begin(), tied.end(), std::back_inserter(out));
}

namespace {

RPMeasurement* FirstBoundingBox(const CorvanCore::Part& part, CorvanCore::DataSet& set)
{
    for (RPMeasurement* m : MeasurementsOf(part, set))
        if (m->kind == MeasurementKind::BoundingBox)
            return m;
    return nullptr;
}

} // namespace

bool HasBoundingBoxMeasurement(const CorvanCore::Part& part, CorvanCore::DataSet& set)
{
    return FirstBoundingBox(part, set) != nullptr;
}

// Removes the first box item found on the part and answers false when there is none. A part with
// two box items needs two calls.
bool RemoveBoundingBoxMeasurement(CorvanCore::Part& part, CorvanCore::DataSet& set)
{
    RPMeasurement* m = FirstBoundingBox(part, set);
    if (!m)
        return false;
    // The feature is noted, and its sharing settled, while the measurement is still in the set;
    // after the removal it should no longer be read.
    IMeasurementFeature* feature = m->features[0];
    // A feature another measurement still refers to stays.
    bool shared = false;
    for (CorvanCore::IDataItem* item : set.GetItems())
        if (auto* other = dynamic_cast<RPMeasurement*>(item); other && other != m)
            for (IMeasurementFeature* f : other->features)
                shared = shared || (f && f == feature);
    CorvanCore::Database* db = set.GetDatabase();
    const auto remove = [&](CorvanCore::IDataItem* item) {
        // The feature slot may be empty, or the feature may belong to another set. Both cases are
        // passed over.
        if (!item || item->GetDataSet() != &set)
            return;
        if (db)
            db->RemoveItem(item, true);
        else
            set.RemoveItem(item, true);
    };
    remove(m);
    if (!shared)
        remove(feature);
    return true;
}

// No selection and a selection of two or more both answer null, so the caller cannot tell them
// apart by this result.
RPMeasurement* GetSingleSelectedMeasurement(const CorvanCore::DataSet* set)
{
    RPMeasurement* single = nullptr;
    if (!set)
        return nullptr;
    for (CorvanCore::IDataItem* item : set->GetItems())
        if (auto* m = dynamic_cast<RPMeasurement*>(item); m && m->selected) {
            if (single)
                return nullptr;
            single = m;
        }
    return single;
}

// Items without a screen annotation answer false here; ItemHitAt goes on to test their labels.
bool HitTestAnnotation(const RPMeasurement& annotation, int32_t x, int32_t y)
{
    const IAnnotation2D* screen = annotation.GetScreenAnnotation();
    return screen && screen->HitTest(x, y);
}

// The kind is an index into the table: 0 rectangle, 1 ellipse, 2 freehand. Other values give null,
// and the range must be tested before the table is read. The new item is not yet in a set.
RPMeasurement* CreateDrawingItem(const std::vector<std::array<int32_t, 2>>& points, int32_t kind)
{
    constexpr MeasurementKind kDrawingKinds[] = {MeasurementKind::DrawingRectangle, MeasurementKind::DrawingEllipse,
                                                 MeasurementKind::DrawingFreehand};
    if (kind < 0 || kind > 2)
        return nullptr;
    auto* drawing = new RPMeasurement(kDrawingKinds[kind]);
    drawing->screenPoints = points;
    // Stands in when no preferences chapter is current, so that a drawing still gets a brush size
    // and colour.
    static const CPreferencesRPMeasurements defaults;
    const CPreferencesRPMeasurements* chapter = CurrentMeasurementPreferences();
    const CPreferencesRPMeasurements& brush = chapter ? *chapter : defaults;
    drawing->brushSize = brush.brushSize->GetValue();
    const MColor colour = brush.brushColor->GetValue();
    drawing->brushColor = {colour.red, colour.green, colour.blue};
    return drawing;
}

// The path is stored as it is given and is not looked at until OpenAttachment. The single screen
// point marks where the attachment sits.
RPMeasurement* MakeAttachment(int32_t x, int32_t y, const std::wstring& path)
{
    auto* attachment = new RPMeasurement(MeasurementKind::AnnotationAttachment);
    attachment->screenPoints.push_back({x, y});
    attachment->attachmentPath = path;
    return attachment;
}

// The slot is empty until some code assigns an editor, and calling an empty std::function throws,
// so callers have to test it first.
std::function<bool(RPMeasurement& text, HWND owner)>& AnnotationPropertiesEditor()
{
    static std::function<bool(RPMeasurement&, HWND)> editor;
    return editor;
}

RPMeasurement* TextAnnotationAt(CorvanCore::DataSet& set, int32_t x, int32_t y)
{
    // A few pixels of slack, so that a click on the border still takes the text.
    constexpr int32_t kTolerance = 3;
    const RPCoordinateSystem view(set.GetViewPoint());
    const MPoint at(double(x), double(y), 0.0);
    const std::vector<CorvanCore::IDataItem*>& items = set.GetItems();
    // Walks from the end of the list, so where texts overlap the one added last is taken. Name
    // tags are skipped, as they are not free texts to be edited.
    for (auto it = items.rbegin(); it != items.rend(); ++it)
        if (auto* text = dynamic_cast<RPAnnotationText*>(*it); text && !text->IsNameTag())
            if (const MAnnotationText* object = text->GetText(); object && object->HitTestLabel(at, view, kTolerance))
                return text;
    return nullptr;
}

// Answers true only when the user agreed and the shell accepted the request. Other items, an empty
// path and a declined question answer false without starting anything.
bool OpenAttachment(const RPMeasurement& attachment, HWND owner)
{
    if (!attachment.IsAttachment() || attachment.attachmentPath.empty())
        return false;
    // The path comes from a project file that may come from anyone: the user sees it and
    // decides, and the opener refuses programs and scripts.
    CString format;
    // The loaded text is used as a format and has to contain one %s for the path, just as the
    // built-in English text does.
    if (!format.LoadString(kOpenAttachmentQuestion))
        format = L"Open the attached file?\n\n%s";
    CString question;
    question.Format(format.GetString(), attachment.attachmentPath.c_str());
    if (::MessageBoxW(owner, question.GetString(), L"Attachment", MB_YESNO | MB_ICONQUESTION) != IDYES)
        return false;
    const HINSTANCE result =
        ::ShellExecuteW(owner, L"open", attachment.attachmentPath.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    // ShellExecute reports success by a value above 32, although its type is a handle; a file that
    // was not found gives 2, for example.
    return reinterpret_cast<INT_PTR>(result) > 32;
}

namespace {

// The features of a data set by what they lie on, and its measurement items, in the set's
// order. Built again whenever the set's list or any feature's link changed since, so it
// never answers from a state that is gone; one translated part then costs its own features.
struct FeatureIndex {
    uint64_t setRevision = 0;
    uint64_t linkRevision = 0;
    // Features with an empty link are not entered, so a null key does not occur here.
    std::unordered_map<CorvanCore::IPickable*, std::vector<IMeasurementFeature*>> byPicked;
    std::vector<RPMeasurement*> measurements;
    // A subset of the measurements, kept apart so that a part operation need not walk the other
    // items to find the boxes.
    std::vector<RPMeasurement*> boxes;
};

// One mutex serves the indexes of all sets. FeatureIndexOf returns a reference into the shared
// map, so the lock must be held until the caller has finished with that reference, not merely
// during the call.
std::mutex& FeatureIndexMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Called with FeatureIndexMutex() held.
const FeatureIndex& FeatureIndexOf(const CorvanCore::DataSet& set)
{
    // Kept past the end of statics: a part operation in a late destructor still finds it.
    static auto& indexes = *new std::unordered_map<const CorvanCore::DataSet*, FeatureIndex>();
    // Entries of data sets gone are never read again (their stamps do not return): drop
    // them now and then rather than follow every set's end.
    if (indexes.size() > 64 && !indexes.count(&set))
        indexes.clear();
    FeatureIndex& index = indexes[&set];
    // Both stamps must match: the set's tells of a changed item list, the other of a changed link.
    // The link revision is not tied to a set, so relinking a feature in one set makes the indexes
    // of the other sets rebuild at their next use as well.
    if (index.setRevision == set.GetRevision() && index.linkRevision == PickedLink::Revision())
        return index;
    index.byPicked.clear();
    index.measurements.clear();
    index.boxes.clear();
    // An item's place in the three lists depends on its type and link. Features without a link are
    // left out, since no picked item could lead to them.
    for (CorvanCore::IDataItem* item : set.GetItems()) {
        if (auto* measurement = dynamic_cast<RPMeasurement*>(item)) {
            index.measurements.push_back(measurement);
            if (measurement->kind == MeasurementKind::BoundingBox)
                index.boxes.push_back(measurement);
        }
        else if (auto* feature = dynamic_cast<IMeasurementFeature*>(item); feature && feature->pickedItem)
            index.byPicked[feature->pickedItem].push_back(feature);
    }
    index.setRevision = set.GetRevision();
    index.linkRevision = PickedLink::Revision();
    return index;
}

// The features of the set on a picked item the operation reached follow it (on `only` alone
// when it is given); a box item's extents follow its feature.
template <class Reached>
uint32_t FollowIndexedFeatures(int32_t code, CorvanCore::DataSet& set, const CorvanCore::MeasurementUpdateRecord& data,
                               Reached reached, CorvanCore::IPickable* only)
{
    // The lock stays on while the features follow. A std::mutex is not recursive, so nothing that
    // FollowOperation does may come back into the functions that take this lock.
    const std::lock_guard<std::mutex> lock(FeatureIndexMutex());
    const FeatureIndex& index = FeatureIndexOf(set);
    uint32_t followed = 0;
    const auto follow = [&](const std::vector<IMeasurementFeature*>& features) {
        for (IMeasurementFeature* feature : features)
            feature->FollowOperation(code, data);
        followed += uint32_t(features.size());
    };
    // With a single picked item given, one lookup replaces the walk over the map; the caller makes
    // sure that the predicate would reach nothing else.
    if (only) {
        if (auto found = index.byPicked.find(only); found != index.byPicked.end())
            follow(found->second);
    } else {
        // The predicate is asked once per picked item and not once per feature, which matters when
        // many features lie on the same part.
        for (const auto& [picked, features] : index.byPicked)
            if (reached(picked))
                follow(features);
    }
    // Which feature a box measures may have changed since: asked now.
    for (RPMeasurement* measurement : index.boxes)
        if (measurement->features[0] && measurement->features[0]->pickedItem &&
            reached(measurement->features[0]->pickedItem))
            RefreshBoundingBoxExtents(*measurement);
    return followed;
}

// The features of the set on a picked item the operation reached follow it; a general
// transform also turns the extension vectors of the items that start on one.
template <class Reached>
uint32_t FollowReachedFeatures(int32_t code, CorvanCore::DataSet& set, const CorvanCore::MeasurementUpdateRecord& data,
                               Reached reached, CorvanCore::IPickable* only = nullptr)
{
    // The items' turn hangs on their drawings' stubs, which no index follows.
    if (code != kFeatureTransformed)
        return FollowIndexedFeatures(code, set, data, reached, only);
    // A general transform walks the set's list directly and needs neither the index nor its mutex.
    uint32_t followed = 0;
    for (CorvanCore::IDataItem* item : set.GetItems()) {
        if (auto* measurement = dynamic_cast<RPMeasurement*>(item); measurement && code == kFeatureTransformed) {
            const MAnnotation* drawing = measurement->GetDrawing();
            const auto* first = drawing ? dynamic_cast<const IMeasurementFeature*>(drawing->GetStubFrom()) : nullptr;
            // Whether an item turns is decided by the feature its drawing's stub starts from, not
            // by features[0]. Items without a drawing, or with a stub that starts on something
            // else, stay as they are.
            if (first && first->pickedItem && reached(first->pickedItem))
                measurement->FollowTransform(data.transform);
            continue;
        }
        auto* feature = dynamic_cast<IMeasurementFeature*>(item);
        if (feature && feature->pickedItem && reached(feature->pickedItem)) {
            feature->FollowOperation(code, data);
            ++followed;
        }
    }
    // A box item keeps its extents beside its feature: both follow the part.
    for (CorvanCore::IDataItem* item : set.GetItems())
        if (auto* measurement = dynamic_cast<RPMeasurement*>(item); measurement && measurement->features[0] &&
                                                                    measurement->features[0]->pickedItem &&
                                                                    reached(measurement->features[0]->pickedItem))
            RefreshBoundingBoxExtents(*measurement);
    return followed;
}

} // namespace

// Without a set, the part's own is used. Codes outside the range from kFeatureTranslated to
// kFeatureMirrored answer 0, so the caller may pass on any operation code. The answer counts
// features, not measurements.
uint32_t FollowPartOperation(int32_t code, CorvanCore::Part& part, CorvanCore::DataSet* set,
                             const CorvanCore::MeasurementUpdateRecord& data)
{
    if (!set)
        set = part.GetDataSet();
    if (!set || code < kFeatureTranslated || code > kFeatureMirrored)
        return 0;
    const MStlBase* mesh = part.GetPickStl();
    return FollowReachedFeatures(
        code, *set, data,
        [&](CorvanCore::IPickable* picked) {
            // A scale reaches whatever shares the part's mesh, the other operations the part
            // alone. If P and Q share a mesh, scaling P makes the features on both follow, while
            // translating P leaves those on Q. For this reason the single item shortcut is
            // withheld for a scale.
            return picked == &part || (code == kFeatureScaled && mesh && picked->GetPickStl() == mesh);
        },
        code == kFeatureScaled ? nullptr : &part);
}

// The parts that moved are those of the main data set, but features on them can sit in other sets
// too. With kFilterEverywhere all sets are searched, otherwise the given one. Without a database
// or a main set nothing follows.
uint32_t FollowMainPartsTransform(CorvanCore::DataSet& set, int32_t flags, const MMTransformMatrix& moved)
{
    CorvanCore::Database* database = set.GetDatabase();
    const CorvanCore::DataSet* main = database ? database->GetMainDataSet() : nullptr;
    if (!main)
        return 0;
    std::vector<CorvanCore::DataSet*> sets{&set};
    if (flags & kFilterEverywhere)
        sets = CorvanCore::AllDataSets(*database);
    CorvanCore::MeasurementUpdateRecord data;
    data.transform = moved;
    uint32_t followed = 0;
    for (CorvanCore::DataSet* s : sets)
        followed += FollowReachedFeatures(kFeatureTransformed, *s, data, [main](CorvanCore::IPickable* picked) {
            const auto* part = dynamic_cast<const CorvanCore::Part*>(picked);
            return part && part->GetDataSet() == main;
        });
    return followed;
}

// Serves pickable items in general, not just parts. The features on the item follow first, then
// the anchors of measurements that start on it; the answer counts the features alone.
uint32_t FollowItemTranslation(CorvanCore::DataSet& set, const CorvanCore::IPickable& item, const double vector[3])
{
    CorvanCore::MeasurementUpdateRecord record;
    for (int axis = 0; axis < 3; ++axis)
        record.values[axis] = vector[axis];
    // The index is keyed by pointers to non-const items. The cast serves the lookup, and the item
    // is not changed through it.
    auto* on = const_cast<CorvanCore::IPickable*>(&item);
    const std::lock_guard<std::mutex> lock(FeatureIndexMutex());
    const FeatureIndex& index = FeatureIndexOf(set);
    uint32_t followed = 0;
    if (auto found = index.byPicked.find(on); found != index.byPicked.end())
        for (IMeasurementFeature* feature : found->second) {
            feature->FollowOperation(kFeatureTranslated, record);
            ++followed;
        }
    for (RPMeasurement* measurement : index.measurements)
        if (measurement->ownedAnchor && measurement->features[0] && measurement->features[0]->pickedItem == &item)
            measurement->ownedAnchor->FollowOperation(kFeatureTranslated, record);
    return followed;
}

// Moves the features of a replaced part to the result, deletes the measurements that would end up
// joining the main scene with a platform, and deletes those on the platform copies of a replaced
// main part. The answer adds up rebound features and removed measurements. Without a result, or
// with the part as its own result, nothing happens.
uint32_t RebindToReplacement(CorvanCore::Part& part, CorvanCore::DataSet* set, CorvanCore::Part* result)
{
    CorvanCore::DataSet* home = set ? set : part.GetDataSet();
    if (!home || !result || result == &part)
        return 0;
    CorvanCore::Database* database = home->GetDatabase();
    const CorvanCore::DataSet* main = database ? database->GetMainDataSet() : nullptr;
    const auto inMain = [main](CorvanCore::IPickable* picked) {
        const auto* item = dynamic_cast<const CorvanCore::IDataItem*>(picked);
        return main && item && item->GetDataSet() == main;
    };
    // Every copy sharing the mesh carried the geometry the result replaces.
    const MStlBase* mesh = part.GetPickStl();
    // Features on copies are rebound too when they share the mesh. The mesh is tested for null
    // first, since otherwise parts without a mesh would all match one another.
    const auto replaced = [&](CorvanCore::IPickable* picked) {
        return picked && (picked == &part || (mesh && picked->GetPickStl() == mesh));
    };
    const bool resultInMain = inMain(result);
    uint32_t changed = 0;
    std::vector<RPMeasurement*> doomed;
    for (CorvanCore::IDataItem* item : home->GetItems()) {
        auto* measurement = dynamic_cast<RPMeasurement*>(item);
        if (!measurement)
            continue;
        for (IMeasurementFeature* feature : measurement->features) {
            if (!feature || !replaced(feature->pickedItem))
                continue;
            // A feature on a platform copy cannot lie on a main part, nor the other way round:
            // the measurement would join what no view shows together.
            if (inMain(feature->pickedItem) != resultInMain) {
                doomed.push_back(measurement);
                break;
            }
            feature->pickedItem = result;
            ++changed;
        }
    }
    // Removal waits until the walk over the home set is done, because it changes the list being
    // walked.
    const uint32_t removed = RemoveWithOwnFeatures(doomed, *home);
    // The letter counter is shared, so relabelling a set that is not active would leave the
    // counter at that set's count, and the next item in the active set would get a wrong letter.
    if (removed && database && home == database->GetActiveDataSet())
        MeasurementsManager::Relabel(*home);
    // The platform copies of a replaced main part go with it, and their measurements too.
    uint32_t fromCopies = 0;
    // The question is asked of the old part: just a main part takes its platform copies along.
    // Code 9 uses no data from the record, so an empty one is enough.
    if (inMain(&part)) {
        std::vector<CorvanCore::Part*> copies;
        part.GetOtherVirtualCopies(copies);
        for (CorvanCore::Part* copy : copies)
            if (copy && copy->GetDataSet())
                fromCopies += UpdateMeasurementsAfterOperation(9, copy, copy->GetDataSet(), {});
    }
    return changed + removed + fromCopies;
}

// The entry point for the installed callbacks. A replacement goes to RebindToReplacement, a
// removal is dealt with here, and other codes go to FollowPartOperation, which ignores those
// outside its range. The result counts features or measurements depending on the path.
uint32_t UpdateMeasurementsAfterOperation(int32_t code, CorvanCore::Part* part, CorvanCore::DataSet* set,
                                          const CorvanCore::MeasurementUpdateRecord& data)
{
    constexpr int32_t kPartsRemoved = 9;
    if (!part)
        return 0;
    if (code == kPartReplaced)
        return RebindToReplacement(*part, set, data.replacement);
    if (code != kPartsRemoved)
        return FollowPartOperation(code, *part, set, data);
    CorvanCore::DataSet* home = set ? set : part->GetDataSet();
    CorvanCore::Database* database = home ? home->GetDatabase() : nullptr;
    std::vector<const CorvanCore::IPickable*> gone{part};
    std::vector<CorvanCore::Part*> copies;
    part->GetOtherVirtualCopies(copies);
    gone.insert(gone.end(), copies.begin(), copies.end());
    std::vector<CorvanCore::DataSet*> sets;
    // For a removal the given set merely leads to the database; all sets are then searched,
    // because the virtual copies may lie in others. Without a database the home set alone is
    // searched.
    if (database)
        sets = CorvanCore::AllDataSets(*database);
    else if (home)
        sets.push_back(home);
    uint32_t removed = 0;
    for (CorvanCore::DataSet* s : sets) {
        std::vector<RPMeasurement*> doomed;
        for (CorvanCore::IDataItem* item : s->GetItems())
            if (auto* m = dynamic_cast<RPMeasurement*>(item))
                for (const IMeasurementFeature* f : m->features)
                    if (f && std::find(gone.begin(), gone.end(), f->pickedItem) != gone.end()) {
                        // One feature on a vanished item is enough to doom the measurement, and
                        // stopping there lists it once.
                        doomed.push_back(m);
                        break;
                    }
        removed += RemoveWithOwnFeatures(doomed, *s);
        if (!doomed.empty() && database && s == database->GetActiveDataSet())
            MeasurementsManager::Relabel(*s);
    }
    return removed;
}

// Fills the service slots through which the operations reach this code, so it has to run before
// the first part operation whose measurements should follow. Calling it again assigns the same
// functions once more.
void InstallMeasurementServices()
{
    CorvanCore::GetPartOperationServices().updateMeasurements =
        [](int32_t code, CorvanCore::Part* part, CorvanCore::DataSet* set,
           const CorvanCore::MeasurementUpdateRecord& data) { UpdateMeasurementsAfterOperation(code, part, set, data); };
    // This service hands over a bare matrix, which is wrapped into a record so that both callers
    // share one path.
    OriginalPosition::GetOriginalPositionServices().updateMeasurements =
        [](int32_t code, CorvanCore::Part* part, CorvanCore::DataSet* set, const MMTransformMatrix& change) {
            CorvanCore::MeasurementUpdateRecord data;
            data.transform = change;
            UpdateMeasurementsAfterOperation(code, part, set, data);
        };
    CorvanCore::GetPartOperationServices().updateDataSetMeasurements =
        [](CorvanCore::DataSet* set, int32_t flags, const MMTransformMatrix& moved) {
            if (set)
                FollowMainPartsTransform(*set, flags, moved);
        };
    CorvanCore::ContractValidatorServices& contract = CorvanCore::GetContractValidatorServices();
    contract.hasBoundingBoxMeasurement = [](CorvanCore::IDataItem* item) {
        auto* part = dynamic_cast<CorvanCore::Part*>(item);
        return part && part->GetDataSet() && HasBoundingBoxMeasurement(*part, *part->GetDataSet());
    };
    contract.deleteBoundingBoxMeasurement = [](CorvanCore::IDataItem* item) {
        if (auto* part = dynamic_cast<CorvanCore::Part*>(item); part && part->GetDataSet())
            RemoveBoundingBoxMeasurement(*part, *part->GetDataSet());
    };
    // Features count as measurements here, so a scope of measurements also covers the points,
    // lines and planes they stand on.
    CorvanCore::GetKindScopeServices().isMeasurement = [](CorvanCore::IDataItem* item) {
        return dynamic_cast<RPMeasurement*>(item) || dynamic_cast<IMeasurementFeature*>(item);
    };
}

} // namespace Measure

namespace Measure {

namespace {

// Drawings and attachments are hit on their figures, every other item on its label.
bool ItemHitAt(const RPMeasurement& m, const MPoint& at, const RPCoordinateSystem& view)
{
    // The figure test runs first and does not ask IsShown; the label test does, and allows no
    // slack.
    if (HitTestAnnotation(m, int32_t(at.x), int32_t(at.y)))
        return true;
    const MAnnotation* drawing = m.GetDrawing();
    return drawing && m.IsShown() && drawing->HitTestLabel(at, view, 0);
}

// The visitor must not add or remove items, since the loop runs over the set's live list. Callers
// that delete collect pointers first and remove them afterwards.
template <class Visit> void ForEachMeasurement(const CorvanCore::DataSet& set, Visit visit)
{
    for (CorvanCore::IDataItem* item : set.GetItems())
        if (auto* m = dynamic_cast<RPMeasurement*>(item))
            visit(*m);
}

} // namespace

void DeselectAllMeasurements(CorvanCore::DataSet& set, bool alsoParts)
{
    for (CorvanCore::IDataItem* item : set.GetItems()) {
        if (auto* m = dynamic_cast<RPMeasurement*>(item))
            m->selected = false;
        else if (auto* part = dynamic_cast<CorvanCore::Part*>(item); part && alsoParts)
            part->SetSelected(false);
    }
}

// The first selected and shown item with a grip under the pointer wins. The walk goes on after
// that to clear the handles of the remaining items, so at most one drawing keeps an active handle;
// leaving the loop early would let old ones stay lit.
RPMeasurement* HitTestSelected(CorvanCore::DataSet& set, MPoint& position, const MPoint& point,
                               const RPCoordinateSystem& view)
{
    RPMeasurement* found = nullptr;
    ForEachMeasurement(set, [&](RPMeasurement& m) {
        MAnnotation* drawing = m.GetDrawing();
        if (!drawing)
            return;
        if (found || !m.selected || !m.IsShown()) {
            drawing->SetHandleState(MAnnotation::kNoHandle);
            return;
        }
        drawing->UpdateHotState(position, point, view);
        if (drawing->GetHandleState() != MAnnotation::kNoHandle)
            found = &m;
    });
    return found;
}

// Tests no positions: it reads the handle states that an earlier HitTestSelected left behind.
RPMeasurement* FindSelectedWithActiveHandle(const CorvanCore::DataSet& set)
{
    RPMeasurement* found = nullptr;
    ForEachMeasurement(set, [&](RPMeasurement& m) {
        if (!found && m.selected && m.GetDrawing() && m.GetDrawing()->GetHandleState() != MAnnotation::kNoHandle)
            found = &m;
    });
    return found;
}

// Tells whether any handle or hover mark was in fact cleared. For tags, ClearHoverMark stands to
// the left of the "or" on purpose: on the right it would be skipped as soon as changed is true.
bool ResetHandleStates(CorvanCore::DataSet& set)
{
    bool changed = false;
    ForEachMeasurement(set, [&](RPMeasurement& m) {
        if (MAnnotation* drawing = m.GetDrawing(); drawing && drawing->GetHandleState() != MAnnotation::kNoHandle) {
            drawing->SetHandleState(MAnnotation::kNoHandle);
            changed = true;
        }
        // A tag lays itself out again at each drawing and would show its grips once more.
        if (m.IsNameTag())
            changed = static_cast<RPAnnotationStlTagName&>(m).ClearHoverMark() || changed;
    });
    return changed;
}

// Takes the first hit in list order and gives no slack, unlike TextAnnotationAt, which searches
// from the end. While measurements are hidden nothing is hit.
RPMeasurement* MeasurementAt(CorvanCore::DataSet& set, int32_t x, int32_t y)
{
    if (!AreMeasurementsShown(set.GetDatabase()))
        return nullptr;
    const RPCoordinateSystem view(set.GetViewPoint());
    const MPoint at(double(x), double(y), 0.0);
    RPMeasurement* found = nullptr;
    ForEachMeasurement(set, [&](RPMeasurement& m) {
        if (!found && ItemHitAt(m, at, view))
            found = &m;
    });
    return found;
}

MNotifier& ClickNotifier()
{
    static MNotifier notifier;
    // This variable exists for its initialiser, which enables the notifier once, at the first
    // call. A later SetEnabled(false) is therefore not undone by the next call.
    static const bool enabled = (notifier.SetEnabled(true), true);
    (void)enabled;
    return notifier;
}

// May be empty; ClickMeasurements tests it before the call.
std::function<void(RPMeasurement& clicked)>& ClickedMeasurementFollower()
{
    static std::function<void(RPMeasurement&)> follower;
    return follower;
}

// Runs in a fixed order: grips, hits, listeners, then selection. The answer is true when something
// was hit and no listener took the click over, and shown receives the last item hit.
bool ClickMeasurements(CorvanCore::DataSet& set, bool toggle, int32_t x, int32_t y, RPMeasurement** shown)
{
    if (shown)
        *shown = nullptr;
    if (!AreMeasurementsShown(set.GetDatabase()))
        return false;
    const RPCoordinateSystem view(set.GetViewPoint());
    const MPoint at(double(x), double(y), 0.0);
    // The grips are looked at before any selection changes: a press on a grip of a selected
    // item keeps that item selected.
    MPoint grip;
    // The call also updates the handle states of the drawings. While toggling it is skipped, and
    // the handles stay as they were.
    const bool onGrip = !toggle && HitTestSelected(set, grip, at, view);
    std::vector<RPMeasurement*> hits;
    ForEachMeasurement(set, [&](RPMeasurement& m) {
        if (ItemHitAt(m, at, view))
            hits.push_back(&m);
    });
    // Listeners hear of the clicked values before anything changes, so that one that takes
    // the click over leaves the selection as it was.
    for (RPMeasurement* m : hits)
        if (IsDistanceKind(m->kind) || IsRadiusKind(m->kind)) {
            MeasurementClick click{m, true};
            MeasurementClickNotification notification(click);
            ClickNotifier().Notify(&notification);
            // A listener takes the click over by clearing proceed. The selection is untouched at
            // this point and shown is still null.
            if (!click.proceed)
                return false;
        }
    // A plain click into empty space clears the selection by this step, unless it landed on a
    // grip.
    if (!toggle && !onGrip)
        ForEachMeasurement(set, [&](RPMeasurement& m) {
            if (std::find(hits.begin(), hits.end(), &m) == hits.end())
                m.selected = false;
        });
    for (RPMeasurement* m : hits) {
        // A tag stands for its part: clicking it selects the part with it.
        auto* tag = m->IsNameTag() ? static_cast<RPAnnotationStlTagName*>(m) : nullptr;
        CorvanCore::Part* part = tag ? tag->GetPart() : nullptr;
        if (toggle) {
            m->selected = !m->selected;
        } else {
            // For a plain click this clears the previous hit as well. With A and B under the
            // pointer, A is selected first, then cleared again, and B stays selected. Parts are
            // deselected only when the hit item is a tag with a part, since that part is selected
            // next.
            DeselectAllMeasurements(set, part != nullptr);
            m->selected = true;
            if (const auto& follow = ClickedMeasurementFollower())
                follow(*m);
        }
        // The part takes over the tag's state, so toggling a tag off also deselects its part.
        if (part)
            part->SetSelected(m->selected);
        if (shown)
            *shown = m;
    }
    return !hits.empty();
}

// Divides the items for the filters: what is not listed here counts as a measurement.
bool IsAnnotationItem(const RPMeasurement& item)
{
    switch (item.kind) {
    case MeasurementKind::AnnotationText:
    case MeasurementKind::DrawingRectangle:
    case MeasurementKind::DrawingEllipse:
    case MeasurementKind::DrawingFreehand:
    case MeasurementKind::AnnotationAttachment: return true;
    default: return false;
    }
}

// Collects without removing, so the caller may change the set while using the result. With
// kFilterAnnotations alone, a free text is taken, while a distance and a name tag are not.
std::vector<RPMeasurement*> MeasurementsByFilter(int32_t flags, const CorvanCore::DataSet& set)
{
    std::vector<RPMeasurement*> named;
    ForEachMeasurement(set, [&](RPMeasurement& m) {
        const bool annotation = IsAnnotationItem(m);
        // Tags belong to the view's tag switches: while those show them, only a removal
        // that names them takes them.
        const bool taken = m.IsNameTag() ? (flags & kFilterNameTags) != 0
                                         : (flags & kFilterAll) || ((flags & kFilterMeasurements) && !annotation) ||
                                               ((flags & kFilterAnnotations) && annotation);
        // kFilterEverywhere overrules the choice above and takes name tags too.
        if (taken || (flags & kFilterEverywhere))
            named.push_back(&m);
    });
    return named;
}

namespace {

// Every feature of the set that no item refers to any more.
void RemoveLooseFeatures(CorvanCore::DataSet& set)
{
    // Use is decided by the items' feature slots, not by the link to a part: a feature without a
    // part stays as long as some item refers to it.
    std::unordered_set<const IMeasurementFeature*> used;
    for (CorvanCore::IDataItem* item : set.GetItems())
        if (const auto* m = dynamic_cast<const RPMeasurement*>(item))
            for (const IMeasurementFeature* f : m->features)
                if (f)
                    used.insert(f);
    std::vector<CorvanCore::IDataItem*> loose;
    for (CorvanCore::IDataItem* item : set.GetItems())
        if (const auto* f = dynamic_cast<const IMeasurementFeature*>(item); f && !used.count(f))
            loose.push_back(item);
    RemoveBatch(loose, set);
}

} // namespace

// The answer tells whether the set held measurements at all, not whether the filter matched any.
// An empty set returns before the undo scope is opened, so it leaves no step behind.
bool RemoveMeasurementsByFilter(int32_t flags, CorvanCore::DataSet& set)
{
    bool any = false;
    ForEachMeasurement(set, [&](RPMeasurement&) { any = true; });
    if (!any)
        return false;
    const std::vector<RPMeasurement*> doomed = MeasurementsByFilter(flags, set);
    CorvanCore::LogUtilities::ScopedLogOperation scope(CorvanCore::LogUtilities::ScopedLogOperation::Execution);
    CorvanCore::RegisterUndoableAction(151, scope);
    RemoveWithOwnFeatures(doomed, set);
    // Features can remain that no removed item referred to; the pass is limited to kFilterAll
    // because a partial removal is not meant to tidy up the rest.
    if (flags & kFilterAll)
        RemoveLooseFeatures(set);
    // Asked for by name: every scene of the model loses its measurements too.
    if (CorvanCore::Database* database = set.GetDatabase(); database && (flags & kFilterEverywhere))
        for (CorvanCore::DataSet* other : CorvanCore::AllDataSets(*database)) {
            // If the list includes the set handled above, its items are already gone, because
            // kFilterEverywhere selects all of them, and this round finds no measurements there.
            std::vector<RPMeasurement*> items;
            ForEachMeasurement(*other, [&](RPMeasurement& m) { items.push_back(&m); });
            RemoveWithOwnFeatures(items, *other);
            RemoveLooseFeatures(*other);
        }
    // Relabelling comes before the scope ends, so the new letters fall within the same undo scope
    // as the removal.
    MeasurementsManager::Relabel(set);
    scope.End(true);
    return true;
}

// Uses the same test as RemoveSelectedMeasurements, and the two must stay alike, or a command
// would be offered that does nothing. A selected tag does not count.
bool HasDeletableSelection(const CorvanCore::DataSet& set)
{
    bool found = false;
    ForEachMeasurement(set, [&](RPMeasurement& m) { found = found || (m.selected && !m.IsNameTag()); });
    return found;
}

bool RemoveSelectedMeasurements(CorvanCore::DataSet& set)
{
    std::vector<RPMeasurement*> doomed;
    // Pointers are gathered first, as the set may not change during the walk. Selected tags are
    // left out because they stand for their parts.
    ForEachMeasurement(set, [&](RPMeasurement& m) {
        if (m.selected && !m.IsNameTag())
            doomed.push_back(&m);
    });
    // Returning here keeps an empty selection from opening an undo scope.
    if (doomed.empty())
        return false;
    CorvanCore::LogUtilities::ScopedLogOperation scope(CorvanCore::LogUtilities::ScopedLogOperation::Execution);
    CorvanCore::RegisterUndoableAction(151, scope);
    const bool removed = RemoveWithOwnFeatures(doomed, set) > 0;
    MeasurementsManager::Relabel(set);
    scope.End(true);
    return removed;
}

} // namespace Measure
