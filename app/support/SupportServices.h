#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// The part operations' support slots (whether a mesh or part has supports, removing them,
// flipping support meshes after a mirror, the volume-support base plates), the supports'
// undo records, the shading of supports and the supports in project-model files, filled by
// the shell at start-up (which also reads the trimmer preference) and emptied at exit, when
// the supports still attached go as well.
void InstallSupportServices();
void RemoveSupportServices();

// What the rest of the program asks of the supports of parts. Without a data set given they
// work on the application's active data set; a part's support is the one its mesh carries.
class MStlBase;
class MSupport;
namespace CorvanCore {
class DataSet;
class Part;
struct IntegerBox;
namespace HistoryUtilities {
class ScopedOperationEvent;
}
} // namespace CorvanCore
namespace MachineLayer {
class IMachine;
}

namespace SupportGeneration {

// The application database's active data set; null without an application or database.
CorvanCore::DataSet* ActiveSupportDataSet();
MSupport* GetPartSupport(const CorvanCore::Part* part);
bool AnyPartHasSupport(const std::vector<CorvanCore::Part*>& parts);
bool AnySelectedPartHasSupport();
// The part's bool property "SupportGeneration.IsSupportStl"; false without it.
bool IsSupportStl(const CorvanCore::Part* part);
// The first part of the active data set in item order, or null.
CorvanCore::Part* GetFirstPart();
// The support's box in mesh units: its surfaces and structure meshes; without any z extent
// the z maximum of its walls' tops.
CorvanCore::IntegerBox GetSupportBoundingBox(MSupport& support);

// The mesh's supports go. True.
bool RemovePartSupport(CorvanCore::Part* part);
// The supports of the parts (and of the parts sharing their meshes) go, in one undoable step
// of kind 2002 when `registerUndo` is set. True; nothing happens when none has a support.
bool RemovePartSupports(const std::vector<CorvanCore::Part*>& parts, bool registerUndo);
// Before a change of meshes: when a part of the data set (its selected ones with
// `selectedOnly`) has a support, asks once (text 34930, OK and Cancel) and on OK removes
// those supports. False only when the user cancels: the caller stops.
bool ConfirmDeleteSupports(CorvanCore::DataSet* set, bool selectedOnly, bool registerUndo);
// After the machine changed: every support of the machine's data set stands on the
// platform's z.
void ApplyMachineSupportBase(MachineLayer::IMachine* machine);
// A history event of kind 67 on the part's mesh, whose revision moves on; the caller closes
// it. Null without a mesh.
std::unique_ptr<CorvanCore::HistoryUtilities::ScopedOperationEvent> BeginSupportEditEvent(CorvanCore::Part* part);
// Surface number `index` (1-based) of the first part's support becomes its current one;
// index 0 or out of range changes nothing. Whether the current surface changed.
bool SelectSupportSurface(int32_t index);

// Editing supports by hand starts from a support: each selected part of the data set
// without one gets an empty one (no surfaces), so that the first click makes its first
// surface. Leaving the editing drops those that are still empty: a support with nothing in it
// would only ask to be deleted before every change of the part.
void GiveSelectedPartsEmptySupports(CorvanCore::DataSet* set);
void DropEmptySupportsGiven(CorvanCore::DataSet* set);

// Called with the supports' mesh after every change of them (the support display drops
// what it cached); the editing interface fills it.
struct SupportChangeHooks {
    std::function<void(MStlBase*)> supportsChanged;
};
SupportChangeHooks& GetSupportChangeHooks();
void NotifySupportsChanged(MStlBase* mesh);

} // namespace SupportGeneration
