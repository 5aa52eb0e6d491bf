/*
 * Links the support code to the rest of the program: one function fills callback slots in the
 * part, undo, shading, kind-scope and validator services, and its counterpart empties them before
 * shutting the supports down. The other functions reach a support through its part's mesh, so
 * parts sharing a mesh share the support. Removal runs from the user's question through
 * RemovePartSupports, which registers undo first, down to RemovePartSupport, which detaches and
 * then notifies. Two function-local statics hold the shared state: the change hook, and the list
 * of meshes given empty supports for hand editing.
 */
#include "support/SupportServices.h"

#include <algorithm>

#include "common/files/MFile.h"
#include "machines/MSAXMachine.h"
#include "model/operations/manager/ContractValidators.h"
#include "model/operations/parts/OperationShadingMode.h"
#include "model/operations/parts/PartOperationServices.h"
#include "model/operations/undo/OperationKinds.h"
#include "model/operations/undo/PluginUndoProviders.h"
#include "model/operations/undo/UndoableAction.h"
#include "model/scene/core/Application.h"
#include "model/scene/core/IPreferences.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/database/History.h"
#include "model/scene/items/ItemInterfaces.h"
#include "model/scene/items/MachineLayer.h"
#include "model/scene/parts/Part.h"
#include "model/scene/parts/PartUtilities.h"
#include "platform/win/window/Prompter.h"
#include "support/MSupport.h"
#include "support/MSupportSurface.h"
#include "support/PlaneProfile.h"
#include "support/SupportContext.h"
#include "support/SupportPlane.h"
#include "support/archive/SupportArchive.h"
#include "support/items/ViewParameters.h"
#include "support/items/VolumeSupportBasePlate.h"
#include "support/xml/SupportXml.h"

namespace {

bool MeshHasSupport(MStlBase* mesh)
{
    return mesh && SupportAttachment::Get(mesh)->support != nullptr;
}

// Steps over one part's record of an undo stream by its length.
bool SkipUndoSupportRecord(MFile& stream)
{
    // The record begins with a 64-bit length. One that is negative or fails the archive's Fits
    // test is refused before the seek, so a damaged length never moves the stream.
    SupportArchive a(&stream);
    int64_t length = -1;
    if (!a.reading || !a.I64(length) || length < 0 || !a.Fits(uint64_t(length), 1))
        return false;
    // TELL is read after the length field, so the target is the end of the payload: with the field
    // ending at 108 and a length of 40, the stream goes to 148.
    return stream.SEEK(stream.TELL() + length, 0);
}

} // namespace

void InstallSupportServices()
{
    // Which plane trimming the rebuilding runs is chosen once, at start-up.
    GetSupportContext().newTrimmer = CorvanCore::GetPreference<bool>(
        L"Support_Generation_Module", L"m_enable_new_trimmer__internal_version_only", false);
    CorvanCore::PartOperationServices& parts = CorvanCore::GetPartOperationServices();
    parts.hasSupport = MeshHasSupport;
    parts.removeSupport = [](MStlBase* mesh) {
        if (mesh)
            SupportAttachment::Remove(mesh, nullptr);
    };
    parts.flipSupportSurfaces = [](MStlBase* mesh) {
        for (MSupport* s : SupportsOf(mesh))
            s->InvertSupportMeshNormals();
    };
    parts.tidyBasePlates = [](CorvanCore::DataSet* set) { SupportGeneration::UpdateVolumeSupportBasePlates(set); };
    parts.hasBasePlate = [](CorvanCore::DataSet* set) { return SupportGeneration::HasVolumeSupportBasePlate(set); };
    SupportGeneration::SupportUndoHooks& undo = SupportGeneration::GetSupportUndoHooks();
    undo.hasSupport = MeshHasSupport;
    undo.removeSupport = [](MStlBase* mesh) { SupportAttachment::Remove(mesh, nullptr); };
    undo.write = WriteUndoPartSupport;
    undo.read = ReadUndoPartSupport;
    undo.skip = SkipUndoSupportRecord;
    GetShadingModeServices().replaceSupportDisplayFlags = SupportGeneration::ReplaceSupportDisplayFlags;
    // This slot is asked about a part, not a mesh. A null part counts as having no support, and so
    // does a part without a mesh.
    CorvanCore::GetKindScopeServices().hasSupport = [](CorvanCore::Part* part) {
        return part && MeshHasSupport(part->GetStl());
    };
    CorvanCore::GetContractValidatorServices().removeSupportsOfParts = SupportGeneration::RemovePartSupports;
    InstallProjectModelSupports();
}

void RemoveSupportServices()
{
    // The slots filled by InstallSupportServices are emptied here one by one, so a slot added
    // there needs its line here too.
    CorvanCore::PartOperationServices& parts = CorvanCore::GetPartOperationServices();
    parts.hasSupport = nullptr;
    parts.removeSupport = nullptr;
    parts.flipSupportSurfaces = nullptr;
    parts.tidyBasePlates = nullptr;
    parts.hasBasePlate = nullptr;
    // Assigning a fresh object resets the whole group of undo hooks at once, including members
    // added to the struct later.
    SupportGeneration::GetSupportUndoHooks() = SupportGeneration::SupportUndoHooks();
    GetShadingModeServices().replaceSupportDisplayFlags = nullptr;
    CorvanCore::GetKindScopeServices().hasSupport = nullptr;
    CorvanCore::GetContractValidatorServices().removeSupportsOfParts = nullptr;
    RemoveProjectModelSupports();
    // Comes last, so that these slots no longer lead into the supports while they are shut down.
    ShutdownSupports();
}

namespace SupportGeneration {

namespace {

std::vector<CorvanCore::Part*> PartsOfSupportSet(const CorvanCore::DataSet* set, bool selectedOnly)
{
    // Items that are not parts are passed over and the item order is kept, which GetFirstPart
    // relies on. A null set gives an empty list, so callers can pass on what ActiveSupportDataSet
    // returns untested.
    std::vector<CorvanCore::Part*> parts;
    if (!set)
        return parts;
    for (CorvanCore::IDataItem* item : set->GetItems())
        if (auto* part = dynamic_cast<CorvanCore::Part*>(item); part && (!selectedOnly || part->IsSelected()))
            parts.push_back(part);
    return parts;
}

// The history kind of support edits.
constexpr int32_t kSupportEditEvent = 67;
// The undo kind of removing supports.
constexpr int32_t kRemoveSupportsKind = 2002;
// "The supports of the parts will be deleted."
constexpr uint32_t kDeleteSupportsQuestion = 34930;

} // namespace

CorvanCore::DataSet* ActiveSupportDataSet()
{
    CorvanCore::Application* app = CorvanCore::Application::Instance();
    CorvanCore::Database* db = app ? app->GetDatabase() : nullptr;
    return db ? db->GetActiveDataSet() : nullptr;
}

SupportChangeHooks& GetSupportChangeHooks()
{
    static SupportChangeHooks hooks;
    return hooks;
}

void NotifySupportsChanged(MStlBase* mesh)
{
    // An empty hook is skipped, so notifying is allowed before a listener is set. The hook runs
    // through a reference, not a copy, and so must not replace itself while it is running.
    if (const auto& changed = GetSupportChangeHooks().supportsChanged)
        changed(mesh);
}

MSupport* GetPartSupport(const CorvanCore::Part* part)
{
    MStlBase* mesh = part ? part->GetStl() : nullptr;
    return mesh ? SupportAttachment::Get(mesh)->support : nullptr;
}

bool AnyPartHasSupport(const std::vector<CorvanCore::Part*>& parts)
{
    for (const CorvanCore::Part* part : parts)
        if (GetPartSupport(part))
            return true;
    return false;
}

bool AnySelectedPartHasSupport()
{
    return AnyPartHasSupport(PartsOfSupportSet(ActiveSupportDataSet(), true));
}

bool IsSupportStl(const CorvanCore::Part* part)
{
    // The cast also checks the type: a property of this name that does not hold a bool gives
    // false, just like a missing part or property.
    const auto* value = part ? dynamic_cast<const CorvanCore::SimplePropertyValue<bool>*>(
                                   part->GetProperty(L"SupportGeneration.IsSupportStl"))
                             : nullptr;
    return value && value->GetValue();
}

CorvanCore::Part* GetFirstPart()
{
    const std::vector<CorvanCore::Part*> parts = PartsOfSupportSet(ActiveSupportDataSet(), false);
    return parts.empty() ? nullptr : parts.front();
}

CorvanCore::IntegerBox GetSupportBoundingBox(MSupport& support)
{
    // The box starts inverted, so the first extension sets both ends of a range and an untouched
    // range can still be recognised afterwards.
    int32_t xmin = INT32_MAX, ymin = INT32_MAX, zmin = INT32_MAX;
    int32_t xmax = INT32_MIN, ymax = INT32_MIN, zmax = INT32_MIN;
    support.ExtendBox(xmin, ymin, zmin, xmax, ymax, zmax);
    support.ExtendBoxBySupportMeshes(xmin, ymin, zmin, xmax, ymax, zmax);
    // Still inverted means that neither call gave a z range. Both ends of each span count, because
    // its top may slope: tops of 1200.7 and 950.2 give 1200, the cast cutting off the fraction.
    if (zmax < zmin) {
        // Only walls: the highest of their tops.
        for (size_t i = 0; i < support.SurfaceCount(); ++i)
            if (const MSupportSurface* surface = support.Surface(i))
                for (const auto& plane : surface->planes)
                    for (const ProfileSpan* span : plane->profile.Spans())
                        zmax = std::max({zmax, int32_t(span->upper1), int32_t(span->upper2)});
    }
    return CorvanCore::IntegerBox(xmin, xmax, ymin, ymax, zmin, zmax);
}

bool RemovePartSupport(CorvanCore::Part* part)
{
    MStlBase* mesh = part ? part->GetStl() : nullptr;
    if (mesh && SupportAttachment::Get(mesh)->support) {
        // Listeners are told after the support has gone, and only when there was one, so they must
        // not expect to find it on the mesh.
        SupportAttachment::Remove(mesh, nullptr);
        NotifySupportsChanged(mesh);
    }
    return true;
}

namespace {

// The meshes given a support for editing by hand; compared, never followed (a part may go
// while it is edited). An undo step puts a new support object in place of the one given.
std::vector<const MStlBase*>& GivenSupports()
{
    static std::vector<const MStlBase*> given;
    return given;
}

} // namespace

void GiveSelectedPartsEmptySupports(CorvanCore::DataSet* set)
{
    if (!set)
        return;
    for (CorvanCore::Part* part : CorvanCore::ItemsOf<CorvanCore::Part>(set)) {
        MStlBase* mesh = part->GetStl();
        // Parts sharing a mesh need no special care: once the first has received a support, the
        // others find it there and are passed over.
        if (!part->IsSelected() || !mesh || SupportAttachment::Get(mesh)->support)
            continue;
        SupportAttachment::Create(nullptr, mesh);
        // Looks again instead of assuming success, so that only meshes which really carry a new
        // support enter the list.
        if (SupportAttachment::Get(mesh)->support)
            GivenSupports().push_back(mesh);
    }
}

void DropEmptySupportsGiven(CorvanCore::DataSet* set)
{
    std::vector<const MStlBase*> given;
    // The swap empties the shared list before the early return, so even a call with a null set
    // leaves no old meshes behind for the next editing session.
    given.swap(GivenSupports());
    if (!set || given.empty())
        return;
    for (CorvanCore::Part* part : CorvanCore::ItemsOf<CorvanCore::Part>(set)) {
        MStlBase* mesh = part->GetStl();
        const MSupport* support = mesh ? SupportAttachment::Get(mesh)->support : nullptr;
        // A support that has gained surfaces is kept, and so is an empty one on a mesh that is not
        // in the list, since it was not given here.
        if (support && support->SurfaceCount() == 0 && std::find(given.begin(), given.end(), mesh) != given.end())
            RemovePartSupport(part);
    }
}

bool RemovePartSupports(const std::vector<CorvanCore::Part*>& parts, bool registerUndo)
{
    if (!AnyPartHasSupport(parts))
        return true;
    // The parts sharing a mesh with one of them lose their supports with it.
    std::vector<CorvanCore::Part*> resolved;
    CorvanCore::ResolveSharedMeshes(resolved, parts);
    CorvanCore::LogUtilities::ScopedLogOperation log(CorvanCore::LogUtilities::ScopedLogOperation::Execution);
    // Must come before the loop, while the supports that the undo step is to bring back are still
    // attached.
    if (registerUndo)
        CorvanCore::RegisterUndoableActionForParts(kRemoveSupportsKind, log, resolved);
    std::vector<CorvanCore::DataSet*> sets;
    for (CorvanCore::Part* part : resolved) {
        // Where several parts share a mesh, the first removal takes the support and the later
        // calls find none, so the listeners hear of that mesh once.
        RemovePartSupport(part);
        // Each set is noted once: five parts from two sets lead to two plate updates, not five.
        if (CorvanCore::DataSet* set = part ? part->GetDataSet() : nullptr;
            set && std::find(sets.begin(), sets.end(), set) == sets.end())
            sets.push_back(set);
    }
    // Plates no longer wanted go in the same step, not later while a frame is drawn.
    for (CorvanCore::DataSet* set : sets)
        UpdateVolumeSupportBasePlates(set);
    return true;
}

bool ConfirmDeleteSupports(CorvanCore::DataSet* set, bool selectedOnly, bool registerUndo)
{
    const std::vector<CorvanCore::Part*> parts = PartsOfSupportSet(set ? set : ActiveSupportDataSet(), selectedOnly);
    if (!AnyPartHasSupport(parts))
        return true;
    // Any answer other than OK counts as a cancel, and nothing has been changed up to this point.
    if (CorvanCore::AskUser(kDeleteSupportsQuestion, MB_OKCANCEL | MB_ICONWARNING) != IDOK)
        return false;
    return RemovePartSupports(parts, registerUndo);
}

void ApplyMachineSupportBase(MachineLayer::IMachine* machine)
{
    // The machine has to be a data item as well: the cast reaches that side of the object, which
    // knows the data set whose parts are adjusted. If it is not one, nothing happens.
    auto* item = dynamic_cast<CorvanCore::IDataItem*>(machine);
    if (!machine || !item)
        return;
    const int32_t z = machine->GetMachineDefinition().GetPlatform().position[2];
    for (CorvanCore::Part* part : PartsOfSupportSet(item->GetDataSet(), false))
        // Every change of the data set comes here: a support already on the platform keeps
        // its drawing.
        if (MSupport* support = GetPartSupport(part); support && support->platformHeight != z) {
            support->SetPlatformHeight(z);
            NotifySupportsChanged(part->GetStl());
        }
}

std::unique_ptr<CorvanCore::HistoryUtilities::ScopedOperationEvent> BeginSupportEditEvent(CorvanCore::Part* part)
{
    MStlBase* mesh = part ? part->GetStl() : nullptr;
    if (!mesh)
        return nullptr;
    // The event is opened before the revision is marked as changed, so the mark falls inside it.
    // The returned pointer owns the event and keeps it open until the caller lets go.
    auto event = std::make_unique<CorvanCore::HistoryUtilities::ScopedOperationEvent>(mesh, kSupportEditEvent);
    CorvanCore::MarkMeshRevisionChanged(mesh);
    return event;
}

bool SelectSupportSurface(int32_t index)
{
    MSupport* support = GetPartSupport(GetFirstPart());
    if (!support || index <= 0 || size_t(index) > support->SurfaceCount())
        return false;
    // With three surfaces, 1 to 3 pick Surface(0) to Surface(2). Zero had to be refused earlier,
    // because the subtraction would wrap round in size_t.
    MSupportSurface* chosen = support->Surface(size_t(index) - 1);
    // Compared before the assignment, so choosing the current surface again returns false.
    const bool changed = support->currentSurface != chosen;
    support->currentSurface = chosen;
    return changed;
}

} // namespace SupportGeneration
