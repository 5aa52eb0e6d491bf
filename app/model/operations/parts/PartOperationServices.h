#pragma once
// What the everyday part operations (rescale, mirror, units, bottom plane, collision,
// colours, centring) need of subsystems that come later: supports, base plates and
// fixtures, coordinate systems, measurements, the tooling quotation, translations of
// composite objects, the double-surface analysis, the naming patterns and the machine's
// default part height. Each subsystem installs its hooks; without one the step is skipped
// (or answers "none"). Also the small helpers the operations share.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "kernel/geometry/transforms/MMTransform.h"
#include "model/operations/undo/Operation.h"
#include "model/scene/items/ItemInterfaces.h"

class IStlMarkTriangles;
class MStlBase;

namespace CorvanCore {

class DataSet;
class Database;
class IDataItem;
class Part;

// What the measurements of a part hear after an operation changed it: code 40 translation
// (vector in `values`), 41 rotation (`transform`), 42 scaling (centre in `values`, the
// factors), 43 mirror (shift in values[0], `planeKind`, `transform`), 55 the part replaced
// by its result (`replacement`).
struct MeasurementUpdateRecord {
    double values[3] = {0.0, 0.0, 0.0};
    double factors[3] = {1.0, 1.0, 1.0};
    int32_t planeKind = 0;
    MMTransformMatrix transform;
    Part* replacement = nullptr;
};

struct PartOperationServices {
    // Supports of a mesh.
    std::function<bool(MStlBase*)> hasSupport;
    std::function<void(MStlBase*)> removeSupport;
    // Flips the triangles of every support-surface mesh of the mesh's supports.
    std::function<void(MStlBase*)> flipSupportSurfaces;

    // Volume-support base plates of a data set: removed where no longer justified; whether
    // one remains.
    std::function<void(DataSet*)> tidyBasePlates;
    std::function<bool(DataSet*)> hasBasePlate;

    // User coordinate systems attached to a part.
    std::function<void(Part*, const double vector[3])> translateAttachedSystems;
    std::function<void(Part*, double ax, double ay, double az, const int32_t centre[3])> rotateAttachedSystems;
    // Each origin o becomes c + (o - c) x factor per axis.
    std::function<void(Part*, const double centre[3], const double factors[3])> rescaleAttachedSystems;
    // The systems of `from` go over to `to` (a merge gathers them on the merged part).
    std::function<void(Part* from, Part* to)> handOverAttachedSystems;

    // Measurements and annotations of the part after an operation of the code.
    std::function<void(int32_t code, Part*, DataSet*, const MeasurementUpdateRecord&)> updateMeasurements;
    // Every part of the main data set was moved by the transform: the measurements on them
    // follow, without asking. `flags` 18 (after a coordinate system was activated) reach
    // every data set's measurements, not only the given set's.
    std::function<void(DataSet*, int32_t flags, const MMTransformMatrix& moved)> updateDataSetMeasurements;

    // Tooling-quotation data of the document marked for recalculation, its results cleared.
    std::function<void()> invalidateQuotation;

    // Runs a translation of the parts as composite objects (grouped parts as their groups)
    // through the operation manager with the kind; the options are the four option bytes.
    std::function<bool(const std::vector<Part*>&, const int32_t offset[3], const uint8_t options[4], int32_t kind)>
        translateCompositeObjects;

    // Fixture design: the union box of the base plates of the data set's fixture data
    // (false when there is no base plate), and whether the data set holds fixtures.
    std::function<bool(DataSet*, IntegerBox&)> getBasePlatesBox;
    std::function<bool(DataSet*)> hasFixtures;

    // The double-surface detection of the current fix profile: marks the overlapping
    // triangles in the mesh's own marking, recomputing.
    std::function<void(MStlBase*)> detectDoubleSurfaces;
    // A part's clearance to itself: marks the triangles of the mesh within the clearance of
    // another region of it in the marking; false when the check failed.
    std::function<bool(MStlBase*, IStlMarkTriangles*, double clearance)> markSelfClearance;

    // Naming pattern `rule` of the preferences applied to the part and the parts sharing
    // its mesh (0 mirror, 1 rescale with the extra text).
    std::function<void(Part*, int32_t rule, const std::wstring& extra)> renameAfterOperation;

    // Z of the default part position of the data set's machine (the default machine's when
    // it has none).
    std::function<int32_t(DataSet*)> getDefaultPartPositionZ;

    // The colour and material record of a mesh copied to another.
    std::function<void(MStlBase* target, const MStlBase* source)> copyColourRecord;
};
PartOperationServices& GetPartOperationServices();

// The undo scope's items that are data items, in scope order.
std::vector<IDataItem*> CollectDataItemsOfUndoScope(const UndoScope& scope);
// The first part of each mesh, in order: a mesh changed once however many of its parts
// were given.
void KeepOnePartPerMesh(std::vector<Part*>& parts);
// The integer centre of a box on one axis: (min + max) / 2, truncated toward zero.
int32_t BoxCentre(const IntegerBox& box, int axis);
// The same on all three axes.
void BoxCentre(const IntegerBox& box, int32_t out[3]);
// A machine definition's stored lower bounds, moved down to take in a point after its
// origin changed: the leading value takes the point's x when that is smaller, the three
// bounds after it the smaller of themselves and the point's x, y and z.
void ExtendLowerBounds(int32_t bounds[4], const int32_t point[3]);
// The part's exact box in scene coordinates.
IntegerBox GetExactPartBox(Part* part);
// The union of the parts' exact boxes.
IntegerBox GetBoundingBoxOfParts(const std::vector<Part*>& parts);
// The box of the part's group when it has one, else its own exact box.
IntegerBox GetGroupOrPartBox(Part* part);
// Every sub-part mesh of the part's sub-part tree in preorder with its placement.
void ForEachSubPartMesh(Part* part, const std::function<void(MStlBase*, const MMTransformMatrix&)>& visit);
// Value x user units, to the nearest integer with halves away from zero.
int32_t UserLengthToInternal(double value);
// Marks the mesh's identity card changed (the card is made when missing).
void MarkMeshRevisionChanged(MStlBase* mesh);
// The same mesh; or two histories of the same, non-zero length whose last events carry the
// same revision identity (two empty histories say nothing about their meshes).
bool HaveSameRevision(MStlBase* a, MStlBase* b);
// The first part of the main data set whose mesh has the mesh's revision; null when none.
Part* FindPartWithSameRevision(Database* database, MStlBase* mesh);
// The target's identity card takes the source's global and revision identity (each card
// made when missing) as its current state, then the source's history.
void CopyRevisionIdentity(MStlBase* target, MStlBase* source);
// A message box with the text of the resource id under the application's title; the
// button pressed.
int AskUser(uint32_t textId, uint32_t type);

} // namespace CorvanCore
