#include "common/files/MFileName.h"
#include "document/CorvanDoc.h"
#include "document/DocumentHooks.h"
#include "document/project/DocumentProjects.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlBaseProperties.h"
#include "kernel/mesh/regions/MStlWireframe.h"
#include "kernel/mesh/storage/MStlHybrid.h"
#include "kernel/mesh/storage/MStlOnDiskStore.h"
#include "model/operations/DisplayNames.h"
#include "model/operations/manager/MemoryStates.h"
#include "model/operations/parts/PartCollection.h"
#include "model/operations/parts/PartStatistics.h"
#include "model/operations/manager/OperationManager.h"
#include "model/operations/undo/OperationKinds.h"
#include "model/scene/core/Application.h"
#include "model/scene/core/Notifications.h"
#include "model/scene/database/Database.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/items/Material.h"
#include "model/scene/parts/Part.h"
#include "model/scene/parts/PartUtilities.h"
#include "model/scene/parts/UniquePart.h"
#include "ui/toolpages/partlist/PartListSource.h"
#include "ui/toolpages/view/SlicePreview.h"

using CorvanCore::Part;

namespace {

Part* AsPart(CorvanCore::IDataItem* item)
{
    return dynamic_cast<Part*>(item);
}

CorvanCore::PartMaterial* MaterialOf(Part* part)
{
    return part ? CorvanCore::GetOrCreatePartMaterial(*part) : nullptr;
}

MStlBase* MeshOf(CorvanCore::IDataItem* item)
{
    Part* part = AsPart(item);
    return part ? part->GetStl() : nullptr;
}

bool Ensure(Part* part, int32_t state, bool ask)
{
    return DocumentHooks::GetPartMemoryStates().EnsurePartMemoryState(part, state, ask);
}

// A support or solid flag of one part's mesh as an undo step of its own: the generic undo
// files do not hold these flags.
class OperationMeshFlag : public CorvanCore::Operation<CorvanCore::IUndoProviderImpl<1>, CorvanCore::ParametersDummy> {
public:
    OperationMeshFlag(Part* part, bool MStlBaseProperties::*flag, bool on)
        : Operation(PartListParts::kMeshFlagKind), m_part(part->GetUndoReference()), m_flag(flag), m_on(on)
    {
    }
    void GetName(std::wstring& name) override { CorvanCore::GetOperationKindCaption(m_kind, name); }
    bool _DoOperation() override { return Apply(m_on); }
    bool RestoreStateBefore() override { return Apply(!m_on); }
    bool RestoreStateAfter() override { return Apply(m_on); }

private:
    bool Apply(bool on)
    {
        CorvanCore::Application* app = CorvanCore::Application::Instance();
        auto* part = app ? dynamic_cast<Part*>(app->GetDatabase()->GetUndoPersistItems()->Find(m_part)) : nullptr;
        MStlBase* mesh = part ? part->GetStl() : nullptr;
        if (!mesh)
            return false;
        mesh->GetProperties().*m_flag = on;
        return true;
    }

    CorvanCore::UndoReference m_part;
    bool MStlBaseProperties::*m_flag;
    bool m_on;
};

bool SetMeshFlag(Part* part, bool MStlBaseProperties::*flag, bool on)
{
    MStlBase* mesh = part ? part->GetStl() : nullptr;
    if (!mesh || mesh->GetProperties().*flag == on)
        return false;
    std::unique_ptr<CorvanCore::IOperation> operation = std::make_unique<OperationMeshFlag>(part, flag, on);
    if (!ExecuteOperation(operation))
        return false;
    if (CCorvanDoc* document = CCorvanDoc::GetCurrent())
        document->SetModifiedFlag(TRUE);
    return true;
}

// A value of one part set from its row (its name, its transparency, its wireframe angle) as
// an undo step of its own, named after what changed: undo sets the value it had before.
template <class T>
class OperationPartValue : public CorvanCore::Operation<CorvanCore::IUndoProviderImpl<1>, CorvanCore::ParametersDummy> {
public:
    using Setter = void (*)(Part&, const T&);
    OperationPartValue(int32_t kind, Part* part, T before, T after, Setter set)
        : Operation(kind), m_part(part->GetUndoReference()), m_before(std::move(before)), m_after(std::move(after)),
          m_set(set)
    {
    }
    void GetName(std::wstring& name) override { CorvanCore::GetOperationKindCaption(m_kind, name); }
    bool _DoOperation() override { return Apply(m_after); }
    bool RestoreStateBefore() override { return Apply(m_before); }
    bool RestoreStateAfter() override { return Apply(m_after); }

private:
    bool Apply(const T& value)
    {
        CorvanCore::Application* app = CorvanCore::Application::Instance();
        auto* part = app ? dynamic_cast<Part*>(app->GetDatabase()->GetUndoPersistItems()->Find(m_part)) : nullptr;
        if (!part)
            return false;
        m_set(*part, value);
        return true;
    }

    CorvanCore::UndoReference m_part;
    T m_before, m_after;
    Setter m_set;
};

template <class T>
bool SetPartValue(int32_t kind, Part* part, T before, T after, typename OperationPartValue<T>::Setter set)
{
    std::unique_ptr<CorvanCore::IOperation> operation =
        std::make_unique<OperationPartValue<T>>(kind, part, std::move(before), std::move(after), set);
    if (!ExecuteOperation(operation))
        return false;
    if (CCorvanDoc* document = CCorvanDoc::GetCurrent())
        document->SetModifiedFlag(TRUE);
    return true;
}

void ApplyName(Part& part, const std::wstring& name)
{
    CorvanCore::RenamePartAndVirtualCopies(&part, name);
    if (CorvanCore::UniquePart* unique = part.GetUniquePart())
        unique->SetOriginalFileSyncState(true); // the file's title no longer names the part
}

void ApplyTransparency(Part& part, const bool& transparent)
{
    if (CorvanCore::PartMaterial* material = MaterialOf(&part)) {
        material->SetTransparent(transparent);
        part.DiscardRenderingData();
    }
}

void ApplyWireframeAngle(Part& part, const float& degrees)
{
    MStlBase* mesh = part.GetStl();
    if (MStlDataWireFrame* wireframe = mesh ? mesh->GetWireframe() : nullptr; wireframe && wireframe->GetAngle() != degrees) {
        wireframe->SetAngle(degrees);
        wireframe->Calculate();
    }
    part.DiscardRenderingData();
}

} // namespace

void PartListParts::CollectRows(std::vector<Item*>& rows, const CorvanCore::DataSet* set)
{
    CorvanCore::PartPosition at, end;
    for (CorvanCore::GetPartsBegin(set, at); !(at == CorvanCore::GetPartsEnd(set, end));
         CorvanCore::AdvanceToNextPart(at)) {
        rows.push_back(at.part);
        ++at.index;
    }
}

bool PartListParts::SetVisible(Item* item, bool visible)
{
    Part* part = AsPart(item);
    if (!part || part->IsVisible() == visible)
        return false;
    if (visible && GetShadingMode(item) == 6 && IsSlicePreviewOpen()) {
        ShowSlicePreviewOpenMessage();
        return false;
    }
    part->SetVisible(visible);
    return true;
}

bool PartListParts::IsVisible(Item* item)
{
    Part* part = AsPart(item);
    return part && part->IsVisible();
}

bool PartListParts::SetShadingMode(Item* item, int mode)
{
    Part* part = AsPart(item);
    CorvanCore::PartMaterial* material = MaterialOf(part);
    if (!material || material->GetViewMode() == mode || !material->IsValidViewMode(mode))
        return false;
    MStlBase* mesh = part->GetStl();
    const bool onDisk = mesh && mesh->GetStorageState() == MStlStorageState::OnDisk;
    if ((mode == 1 || mode == 4 || mode == 6) && onDisk && !Ensure(part, 1, true))
        return false;
    if ((mode == 2 || mode == 3) && mesh && (onDisk || !mesh->GetHybrid().HasWireframe(false)) &&
        !Ensure(part, 0, true))
        return false;
    material->SetViewMode(mode);
    if (material->GetViewMode() != mode) // a locked mode stays
        return false;
    CorvanCore::PostDocumentNotification(kShadingChanged, nullptr);
    return true;
}

int PartListParts::GetShadingMode(Item* item)
{
    CorvanCore::PartMaterial* material = MaterialOf(AsPart(item));
    return material ? material->GetViewMode() : 0;
}

int PartListParts::AdjustedShadingMode(int mode, int memoryState, bool hasWireframe, bool hadWireframe)
{
    if (memoryState == 2)
        return 5;
    if (memoryState != 0 && memoryState != 1)
        return mode;
    if (mode == 0)
        return hasWireframe ? 2 : 1;
    if (mode == 1 && hasWireframe && !hadWireframe)
        return 2;
    if ((mode == 2 || mode == 3) && !hasWireframe)
        return 1;
    return mode;
}

bool PartListParts::UpdateItemState(Item* item)
{
    Part* part = AsPart(item);
    MStlBase* mesh = part ? part->GetStl() : nullptr;
    if (!mesh)
        return false;
    const int mode = GetShadingMode(item);
    const int state = GetMemoryState(item);
    const bool wireframe = (state == 0 || state == 1 || state == 2) && mesh->GetHybrid().HasWireframe(false);
    const auto known = m_hadWireframe.try_emplace(part->GetGlobalGuid(), true).first;
    const int adjusted = AdjustedShadingMode(mode, state, wireframe, known->second);
    known->second = wireframe;
    return SetShadingMode(item, adjusted);
}

bool PartListParts::SetTransparent(Item* item, bool transparent)
{
    Part* part = AsPart(item);
    CorvanCore::PartMaterial* material = MaterialOf(part);
    if (!material || material->IsTransparent() == transparent)
        return false;
    return SetPartValue<bool>(kTransparencyKind, part, !transparent, transparent, &ApplyTransparency);
}

bool PartListParts::IsTransparent(Item* item)
{
    CorvanCore::PartMaterial* material = MaterialOf(AsPart(item));
    return material && material->IsTransparent();
}

bool PartListParts::SetSelected(Item* item, bool selected)
{
    Part* part = AsPart(item);
    if (!part || part->IsSelected() == selected)
        return false;
    part->SetSelected(selected);
    // In the module that works on parts as given, a selected part is loaded at once.
    const auto& activeModule = GetProjectPathHooks().activeModule;
    if (activeModule && activeModule() == 1)
        Ensure(part, 0, false);
    return true;
}

bool PartListParts::IsSelected(Item* item)
{
    Part* part = AsPart(item);
    return part && part->IsSelected();
}

bool PartListParts::SetMaterial(Item* item, const MMaterial& colours)
{
    CorvanCore::PartMaterial* material = MaterialOf(AsPart(item));
    if (!material || material->GetColors() == colours)
        return false;
    material->SetColors(colours);
    return true;
}

MMaterial PartListParts::GetMaterial(Item* item)
{
    CorvanCore::PartMaterial* material = MaterialOf(AsPart(item));
    return material ? material->GetColors() : MMaterial();
}

bool PartListParts::SetName(Item* item, const std::wstring& name)
{
    Part* part = AsPart(item);
    if (!part || part->GetName() == name)
        return false;
    return SetPartValue<std::wstring>(kNameKind, part, part->GetName(), name, &ApplyName);
}

std::wstring PartListParts::GetName(Item* item)
{
    Part* part = AsPart(item);
    return part ? part->GetName() : std::wstring();
}

std::wstring PartListParts::GetFullPath(Item* item)
{
    Part* part = AsPart(item);
    CorvanCore::OriginalFileInfo* file = part ? part->GetOriginalFileInfo() : nullptr;
    if (!file)
        return std::wstring();
    MFileName path((file->folder + L"file" + file->extension).c_str());
    path.SET_FILE_PART(part->GetName().c_str());
    const wchar_t* extension = file->extension.c_str();
    path.SET_EXT_PART(*extension == L'.' ? extension + 1 : extension);
    const wchar_t* full = path.GET();
    return full ? std::wstring(full) : std::wstring();
}

bool PartListParts::IsNameValid(Item* item, const std::wstring& name)
{
    return CorvanCore::ValidatePartName(AsPart(item), name);
}

double PartListParts::GetSurfaceArea(Item* item)
{
    Part* part = AsPart(item);
    return part ? Operations::GetPartSurfaceAreaWithSubParts(part, 0) : 0.0;
}

double PartListParts::GetVolume(Item* item)
{
    Part* part = AsPart(item);
    return part ? Operations::GetPartVolumeWithSubParts(part, 0) : 0.0;
}

double PartListParts::GetPlacementVolume(Item* item)
{
    Part* part = AsPart(item);
    if (!part)
        return 0.0;
    MStlBase* mesh = part->GetStl();
    // Sub-part meshes have no slot here: those parts are measured every time.
    PlacementVolume* cached = nullptr;
    if (mesh && !part->HasSubPartData()) {
        cached = &m_placementVolumes[part];
        // A slot whose tracker went (the part or its mesh was deleted) no longer vouches.
        if (cached->mesh == mesh && cached->geometry.IsRegistered() && cached->placement.IsRegistered() &&
            cached->geometry.IsValid() && cached->placement.IsValid())
            return cached->volume;
        cached->mesh = mesh;
        cached->geometry.RegisterCacheSlot(&mesh->GetTracker(TrackGeometry));
        cached->placement.RegisterCacheSlot(&part->GetTransformationTracker());
        cached->geometry.Invalidate();
        cached->placement.Invalidate();
    }
    double height = 0, area = 0, volume = 0;
    Operations::GetPartDownFacingStatisticsWithSubParts(part, height, area, volume, 0, 30.0f, 0);
    if (cached) {
        cached->volume = volume;
        cached->geometry.Validate();
        cached->placement.Validate();
    }
    return volume;
}

namespace {
template <class Count>
uint32_t CountOf(CorvanCore::IDataItem* item, Count count)
{
    Part* part = dynamic_cast<Part*>(item);
    const int32_t n = part ? count(part) : 0;
    return n > 0 ? uint32_t(n) : 0u;
}
} // namespace

uint32_t PartListParts::GetTriangleCount(Item* item)
{
    return CountOf(item, Operations::GetPartTriangleCount);
}

uint32_t PartListParts::GetVisibleTriangleCount(Item* item)
{
    return CountOf(item, Operations::GetPartVisibleTriangleCount);
}

uint32_t PartListParts::GetPointCount(Item* item)
{
    return CountOf(item, Operations::GetPartPointCount);
}

uint32_t PartListParts::GetBadEdgeCount(Item* item)
{
    return CountOf(item, Operations::GetPartBadEdgeCountWithSubParts);
}

uint32_t PartListParts::GetBadContourCount(Item* item)
{
    return CountOf(item, Operations::GetPartBadContourCountWithSubParts);
}

uint32_t PartListParts::GetShellCount(Item* item)
{
    return CountOf(item, Operations::GetPartShellCount);
}

void PartListParts::SetWireframeAngle(Item* item, float degrees)
{
    Part* part = AsPart(item);
    MStlBase* mesh = part ? part->GetStl() : nullptr;
    if (!mesh)
        return;
    MStlDataWireFrame* wireframe = mesh->GetWireframe();
    if (!wireframe || wireframe->GetAngle() == degrees) {
        part->DiscardRenderingData();
        return;
    }
    SetPartValue<float>(kWireframeAngleKind, part, wireframe->GetAngle(), degrees, &ApplyWireframeAngle);
}

float PartListParts::GetWireframeAngle(Item* item)
{
    MStlBase* mesh = MeshOf(item);
    MStlDataWireFrame* wireframe = mesh ? mesh->GetWireframe() : nullptr;
    if (!wireframe)
        return MStlDataWireFrame::DEFAULT_ANGLE;
    if (mesh->GetStorageState() == MStlStorageState::Standard)
        wireframe->Refresh();
    return wireframe->GetAngle();
}

int PartListParts::GetCopyCount(Item* item)
{
    Part* part = AsPart(item);
    return part ? int(part->CountOtherVirtualCopies()) : 0;
}

std::wstring PartListParts::GetMainPartName(Item* item)
{
    Part* part = AsPart(item);
    if (!part)
        return std::wstring();
    std::vector<Part*> main;
    CorvanCore::CollectMainPartsOfParts(main, {part});
    return main.empty() ? std::wstring() : main.front()->GetName();
}

bool PartListParts::SetMemoryState(Item* item, int state)
{
    Part* part = AsPart(item);
    MStlBase* mesh = part ? part->GetStl() : nullptr;
    MStlStorageState wanted;
    if (!mesh || !StlStorageStateFromInt(state, wanted))
        return false;
    if (mesh->GetStorageState() == wanted)
        return true;
    CleanupStaleStlOnDiskFiles(); // works on the first call of the process only
    return CorvanCore::SwitchPartsMemoryState({part}, state);
}

int PartListParts::GetMemoryState(Item* item)
{
    MStlBase* mesh = MeshOf(item);
    return mesh ? int(mesh->GetStorageState()) : 0;
}

bool PartListParts::SetSupportFlag(Item* item, bool on)
{
    return SetMeshFlag(AsPart(item), &MStlBaseProperties::isSupport, on);
}

bool PartListParts::IsSupport(Item* item)
{
    MStlBase* mesh = MeshOf(item);
    return mesh && mesh->GetProperties().isSupport;
}

bool PartListParts::SetSolidFlag(Item* item, bool on)
{
    return SetMeshFlag(AsPart(item), &MStlBaseProperties::isSupposedSolid, on);
}

bool PartListParts::IsSolid(Item* item)
{
    MStlBase* mesh = MeshOf(item);
    return mesh && mesh->GetProperties().isSupposedSolid;
}

bool PartListParts::IsSavedToOriginalFile(Item* item)
{
    Part* part = AsPart(item);
    CorvanCore::OriginalFileInfo* file = part ? part->GetOriginalFileInfo() : nullptr;
    return file && !file->DiffersFromFile();
}

std::shared_ptr<PartListSource> CreatePartListParts()
{
    return std::make_shared<PartListParts>();
}
