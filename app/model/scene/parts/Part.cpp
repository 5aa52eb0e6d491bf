/*
 * Keeps a part in step with the unique part whose mesh it shows. The parts of one unique part are
 * its virtual copies, and the last to leave deletes it unless a data set or registry still has a
 * claim. Marking, section info, sub-part and box caches depend on the current mesh, so the methods
 * that change the mesh drop or rebind them. Setters stale the caches through trackers and notify
 * the database when there is one. The undo methods write and read one record in a fixed order that
 * both sides must share.
 */
#include "model/scene/parts/Part.h"

#include <algorithm>

#include "common/files/MFile.h"
#include "kernel/mesh/core/MStlBase.h"
#include "model/projectmodel/Assembly.h"
#include "model/projectmodel/assembly/AssemblyComponent.h"
#include "model/projectmodel/Object.h"
#include "model/projectmodel/ObjectSax.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/Database.h"
#include "model/scene/items/Group.h"
#include "model/scene/items/ItemPlacement.h"
#include "model/scene/items/Material.h"
#include "model/scene/parts/StlMarking.h"
#include "model/scene/items/SubPart.h"
#include "model/scene/parts/UniquePart.h"
#include "model/scene/render/RenderingData.h"
#include "platform/win/Format.h"
#include "slicing/properties/PersistentProperties.h"

namespace CorvanCore {

namespace {

// The undo reference as eight hex digits: 26 gives "0x0000001a", and a null object gives
// "0x00000000".
std::wstring IdentityText(const IUndoPersist* object)
{
    return hvn::win::FormatW(L"0x%08x", object ? object->GetUndoReference() : 0u);
}

// Mark values go through the file in blocks, not one call per triangle.
constexpr size_t MARK_BLOCK = 65536;

} // namespace

// The part is asked on each call, so the section info follows a mesh change without being told.
MStlBase* PartSectionInfo::GetStl() const
{
    return m_part ? m_part->GetStl() : nullptr;
}

MMTransformMatrix PartSectionInfo::GetTransformation() const
{
    return m_part ? m_part->GetTransformation() : MMTransformMatrix();
}

// ---- construction ----

Part::Part(MStlBase* mesh) : m_object(std::make_unique<HvnAM::Object>(true, true))
{
    // No smart pointer holds the unique part: its list of parts decides its lifetime, see
    // LeaveUniquePart.
    m_uniquePart = new UniquePart(mesh);
    InitFromUniquePart(nullptr);
}

Part::Part() : Part(new MStlBase()) {}

Part::Part(const Part& source, bool copyMesh)
    : ISAXReference(), IDataItem(), m_object(std::make_unique<HvnAM::Object>(true, true)),
      m_transformation(source.m_transformation), m_name(source.m_name)
{
    // A copy of a source without a unique part gets a new empty mesh, while a virtual copy of such
    // a source stays without one, hence the check that follows.
    if (copyMesh)
        m_uniquePart = source.m_uniquePart ? source.m_uniquePart->Clone() : new UniquePart(new MStlBase());
    else
        m_uniquePart = source.m_uniquePart;
    // The name is already copied here, so it is taken from the mesh only when the source's name
    // was empty.
    if (m_uniquePart)
        InitFromUniquePart(source.m_marking.get());
    source.CopyPropertiesTo(*this);
    if (source.m_object->GetProperties() && m_object->GetProperties())
        *m_object->GetProperties() = *source.m_object->GetProperties();
}

// The unique part stays null until SetUniquePart, so methods that can run before then have to test
// for it.
Part::Part(ForReader) : m_object(std::make_unique<HvnAM::Object>(true, true)) {}

Part::~Part()
{
    // Skipped when OnUnregister already ran, since that leaves the unique part null.
    if (m_uniquePart)
        OnUnregister();
    LeaveGroup();
    m_cornerBoxCache.Clear();
    m_exactBoxCache.Clear();
    m_sectionInfo.reset();
    m_subPart.reset();
    m_marking.reset();
}

// Needs m_uniquePart set. A null copyFrom gives a fresh marking.
void Part::InitFromUniquePart(IStlMarkTriangles* copyFrom)
{
    m_uniquePart->AddPart(this);
    // A name that is already set is kept; only an empty one is filled from the mesh's name.
    if (m_name.empty() && GetStl())
        SplitMeshPath(GetStl()->GetName(), nullptr, &m_name, nullptr);
    ResetMarking(copyFrom);
    InvalidateBoundingBoxes();
}

// ---- properties ----

IPropertyValue* Part::GetProperty(const std::wstring& name) const
{
    if (IPropertyValue* own = IDataItem::GetProperty(name))
        return own;
    return m_uniquePart ? m_uniquePart->GetProperty(name) : nullptr;
}

void Part::RemoveProperty(const std::wstring& name)
{
    // Both places must lose the value: with only the part's own removed, GetProperty would fall
    // through to the unique part's value of that name. The other virtual copies lose the shared
    // value too.
    IDataItem::RemoveProperty(name);
    if (m_uniquePart)
        m_uniquePart->RemoveProperty(name);
}

std::wstring Part::GetDescription() const
{
    // A part "Gear" with reference 26 on a unique part with reference 27 gives "Gear (0x0000001a)
    // [0x0000001b] ".
    std::wstring text = m_name + L" (" + IdentityText(this) + L") [" + IdentityText(m_uniquePart) + L"] ";
    if (m_uniquePart && m_uniquePart->GetOriginalFileInfo().DiffersFromFile())
        text += L" (*)";
    return text;
}

// ---- queries ----

MStlBase* Part::GetStl() const
{
    return m_uniquePart ? m_uniquePart->GetStl() : nullptr;
}

OriginalFileInfo* Part::GetOriginalFileInfo() const
{
    return m_uniquePart ? &m_uniquePart->GetOriginalFileInfo() : nullptr;
}

const MStlRevisionSystem::MGlobalGuid& Part::GetGlobalGuid() const
{
    return m_object->GetIDCard()->globalGuid;
}

bool Part::HasSubPartData() const
{
    return HvnAM::GetAssemblyInfo(GetStl(), false) != nullptr;
}

SubPart* Part::GetSubPart()
{
    HvnAM::AssemblyComponent* root = HvnAM::GetAssemblyComponent(GetStl());
    if (!root) {
        m_subPart.reset();
        return nullptr;
    }
    // Made again when missing, when the mesh has another root component, or when out of date. The
    // part owns the result, so a pointer from an earlier call ends with the rebuild.
    if (!m_subPart || m_subPart->GetComponent() != root || !m_subPart->IsUpToDate())
        m_subPart = std::make_unique<SubPart>(this, root);
    return m_subPart.get();
}

uint32_t Part::CountOtherVirtualCopies() const
{
    std::vector<Part*> others;
    GetOtherVirtualCopies(others);
    return uint32_t(others.size());
}

void Part::GetOtherVirtualCopies(std::vector<Part*>& out) const
{
    if (!m_uniquePart)
        return;
    // A removed part stays in the unique part's list until it is unregistered, so it has to be
    // skipped here.
    for (Part* p : m_uniquePart->GetParts())
        if (p != this && !p->IsRemoved())
            out.push_back(p);
}

Database* Part::GetDatabase() const
{
    return GetDataSet() ? GetDataSet()->GetDatabase() : nullptr;
}

MStlSectionInfo* Part::GetSectionInfo()
{
    if (!m_sectionInfo)
        m_sectionInfo = std::make_unique<PartSectionInfo>(this);
    return m_sectionInfo.get();
}

void Part::Render(IRenderingContext* context)
{
    if (Application* app = Application::Instance())
        if (IDataItemRenderer* renderer = app->GetRenderers()->GetPartRenderer())
            renderer->Render(context, this);
}

void Part::DiscardRenderingData()
{
    if (m_uniquePart)
        CorvanCore::DiscardRenderingData(*m_uniquePart);
    CorvanCore::DiscardRenderingData(*this);
    // Uses the member and not GetSubPart, so no sub-part is made just to discard its data.
    if (m_subPart)
        m_subPart->DiscardRenderingData();
}

// ---- changes ----

void Part::SetName(const std::wstring& name)
{
    Database* db = GetDatabase();
    // The mesh is shared, so renaming a part that lies in another data set leaves the mesh's name
    // alone.
    if (db && GetDataSet() == db->GetMainDataSet() && GetStl())
        GetStl()->SetName(name.c_str());
    m_name = name;
}

void Part::SetGlobalGuid(const GUID& guid)
{
    if (HvnAM::IDCard* card = m_object->GetIDCard()) {
        // Works on a copy of the whole identifier, so that its other fields survive when only the
        // GUID is replaced.
        MStlRevisionSystem::MGlobalGuid g = card->globalGuid;
        g.guid = guid;
        card->SetGlobalGuid(g);
    }
}

void Part::SetTransformation(const MMTransformMatrix& transform)
{
    // Returning early keeps the cached boxes valid; marking the tracker below is what stales them.
    if (AreTransformsEqual(transform, m_transformation))
        return;
    m_transformationTracker.MarkChanged();
    m_transformation = transform;
}

void Part::LeaveGroup()
{
    // The local pointer keeps the group alive during RemoveMember, even if this part held the last
    // reference.
    if (std::shared_ptr<Group> group = m_group)
        group->RemoveMember(this);
    m_group.reset();
}

void Part::SetSelected(bool selected)
{
    // The group may already have set this part when it returns; the comparison below then ends the
    // call without a second notification.
    if (m_group)
        m_group->SetSelected(selected);
    if (selected == IsSelected())
        return;
    // Shown before m_selected changes. SetVisible only calls back into SetSelected when hiding, so
    // the two do not loop.
    if (selected && !IsVisible())
        SetVisible(true);
    m_selected = selected;
    if (Database* db = GetDatabase()) {
        Notifications::ChangeNotificationT<ISelectable> n(this);
        db->Notify(&n);
    }
}

void Part::SetVisible(bool visible)
{
    if (m_group)
        m_group->SetVisible(visible);
    if (visible == IsVisible())
        return;
    if (!visible && IsSelected())
        SetSelected(false);
    m_visible = visible;
    if (Database* db = GetDatabase()) {
        Notifications::ChangeNotificationT<IVisible> n(this);
        db->Notify(&n);
    }
}

void Part::HoldOwnDisplay(const std::shared_ptr<const PartOwnDisplay>& held)
{
    // Ended records are dropped here and new ones go to the end, so the list stays in the order
    // the views took hold. A null record only does the clearing.
    std::erase_if(m_ownDisplays, [](const std::weak_ptr<const PartOwnDisplay>& w) { return w.expired(); });
    if (held)
        m_ownDisplays.push_back(held);
}

PartOwnDisplay Part::GetOwnDisplay() const
{
    PartOwnDisplay own;
    // Each value is settled separately. If the first record holds visible = true and the second
    // visible = false and transparent = false, the result is visible = true, transparent = false.
    for (const std::weak_ptr<const PartOwnDisplay>& w : m_ownDisplays)
        if (const std::shared_ptr<const PartOwnDisplay> held = w.lock()) {
            if (!own.visible)
                own.visible = held->visible;
            if (!own.selected)
                own.selected = held->selected;
            if (!own.transparent)
                own.transparent = held->transparent;
        }
    if (!own.visible)
        own.visible = IsVisible();
    if (!own.selected)
        own.selected = IsSelected();
    return own;
}

// Deletes the unique part only when its list is empty, this part lies in no data set and no
// registry holds it. Without a unique part it does nothing.
void Part::LeaveUniquePart()
{
    UniquePart* u = m_uniquePart;
    m_uniquePart = nullptr;
    if (!u)
        return;
    u->RemovePart(this);
    // A unique part that a registry holds goes with the registry.
    if (u->GetParts().empty() && !GetDataSet() && !u->GetRegistry())
        delete u;
}

void Part::SetUniquePart(UniquePart* uniquePart)
{
    if (!uniquePart || uniquePart == m_uniquePart)
        return;
    // The marking was made on the old mesh, which LeaveUniquePart may delete, so it has to go
    // first. A null or unchanged unique part returned above, with the marks untouched.
    m_marking.reset();
    LeaveUniquePart();
    m_uniquePart = uniquePart;
    m_uniquePart->AddPart(this);
    InvalidateBoundingBoxes();
    m_sectionInfo.reset();
    m_subPart.reset();
    ResetMarking(nullptr);
}

void Part::TakeUniquePartOf(Part& other)
{
    SetUniquePart(other.m_uniquePart);
    // SetUniquePart leaves blank marks, or returns early when both already share the unique part;
    // in either case the other part's marks are copied here.
    ResetMarking(other.m_marking.get());
}

void Part::DetachToEmptyMesh()
{
    m_marking.reset();
    m_sectionInfo.reset();
    m_subPart.reset();
    LeaveUniquePart();
    m_uniquePart = new UniquePart(new MStlBase());
    m_uniquePart->AddPart(this);
    // A later undo step finds the unique part by its reference in the registry, so a part in a
    // data set must have it registered. Virtual copies stay with the old unique part.
    if (GetDataSet())
        RegisterInSameRegistry(m_uniquePart);
    InvalidateBoundingBoxes();
    ResetMarking(nullptr);
}

void Part::ReplaceMesh(MStlBase* mesh)
{
    // Owned from the first line, so the early return deletes a mesh that no unique part can take.
    std::unique_ptr<MStlBase> owned(mesh);
    if (!m_uniquePart || !mesh)
        return;
    // The qualified call removes only the part's own value; Part::RemoveProperty would reach into
    // the unique part as well.
    IDataItem::RemoveProperty(L"RenderingData");
    m_sectionInfo.reset();
    m_subPart.reset();
    m_uniquePart->SetStl(owned.release());
    InvalidateBoundingBoxes();
}

MStlBase* Part::TakeMesh()
{
    if (!m_uniquePart)
        return nullptr;
    IDataItem::RemoveProperty(L"RenderingData");
    m_sectionInfo.reset();
    m_subPart.reset();
    MStlBase* previous = m_uniquePart->TakeStl();
    // Must follow the exchange, since the caches bind to trackers of the mesh the unique part
    // holds now.
    InvalidateBoundingBoxes();
    return previous;
}

// The old marking is destroyed before the copy, so copyFrom must not be this part's own marking.
// Without a mesh the part ends with no marking.
void Part::ResetMarking(IStlMarkTriangles* copyFrom)
{
    m_marking.reset();
    MStlBase* mesh = GetStl();
    if (!mesh)
        return;
    m_marking = std::make_unique<StlMarking>(mesh);
    if (copyFrom)
        CopyMarks(*copyFrom, *m_marking);
}

void Part::SwapContents(Part& other)
{
    if (&other == this || !m_uniquePart || !other.m_uniquePart)
        return;
    m_uniquePart->SwapStl(*other.m_uniquePart);
    std::swap(m_name, other.m_name);
    std::swap(m_sectionInfo, other.m_sectionInfo);
    // Each swapped section info still points to its former part and each box cache to its former
    // mesh, so both are bound again on both sides.
    for (Part* p : {this, &other}) {
        // Sub-parts follow the mesh's assembly and are made again on request.
        p->m_subPart.reset();
        if (p->m_sectionInfo)
            p->m_sectionInfo->SetPart(p);
        p->InvalidateBoundingBoxes();
        p->m_transformationTracker.MarkChanged();
    }
}

// ---- boxes ----

void Part::BindBoundingBoxCache(MCacheSlotSet& cache)
{
    // The slots refer to trackers inside the mesh, so they are bound again whenever the mesh
    // changes. Without a mesh only the placement is watched. Invalidating at the end makes the
    // next request compute the box.
    cache.Clear();
    if (MStlBase* mesh = GetStl()) {
        cache.AddSlot(&mesh->GetTracker(TrackGeometry), L"geometry");
        cache.AddSlot(&mesh->GetTracker(TrackBoundingBox), L"BoundingBox");
    }
    cache.AddSlot(&m_transformationTracker, L"PartTransformation");
    cache.InvalidateAll();
}

void Part::InvalidateBoundingBoxes()
{
    BindBoundingBoxCache(m_cornerBoxCache);
    BindBoundingBoxCache(m_exactBoxCache);
}

void Part::_GetBoundingBox(IntegerBox& box, bool exact, const MMTransformMatrix& reference)
{
    MStlBase* mesh = GetStl();
    if (!mesh) {
        box.SetEmpty();
        return;
    }
    // A mesh that is on disk gets the corner box even when the exact one is asked for. Each kind
    // has its own box and cache, so one never answers for the other.
    const bool useExact = exact && mesh->GetStorageState() != MStlStorageState::OnDisk;
    IntegerBox& cached = useExact ? m_exactBox : m_cornerBox;
    MCacheSlotSet& cache = useExact ? m_exactBoxCache : m_cornerBoxCache;
    // An empty cached box counts as no result and is computed again.
    if (!cache.CheckEntriesUpToDate() || !cached.IsNonEmpty()) {
        cached = GetTransformedMeshBoundingBox(useExact, *mesh, m_transformation, reference, true);
        cache.ValidateAll();
    }
    box = cached;
}

// ---- undo ----

void Part::OnRegister()
{
    RegisterInSameRegistry(m_uniquePart);
}

void Part::OnRemove()
{
    if (m_marking)
        m_marking->UnmarkAll();
    LeaveGroup();
    if (!m_uniquePart || !GetRegistry())
        return;
    // The unique part is marked removed only with its last live part: of two virtual copies,
    // removing the first returns here and removing the second goes on.
    for (Part* p : m_uniquePart->GetParts())
        if (p != this && !p->IsRemoved())
            return;
    GetRegistry()->MarkRemoved(m_uniquePart);
}

void Part::OnUnregister()
{
    // Released before the unique part, whose mesh may be deleted in the next call.
    m_marking.reset();
    LeaveUniquePart();
    LeaveGroup();
    m_sectionInfo.reset();
    m_subPart.reset();
}

// Writes the triangle count, then one 32-bit value per triangle in ForEachTriangle order. Without
// a mesh or marking the count is 0 and nothing follows.
void Part::WriteMarkingToUndo(UndoStreamOut& stream) const
{
    MStlBase* mesh = GetStl();
    if (!mesh || !m_marking) {
        stream.WriteDword(0);
        return;
    }
    stream.WriteDword(mesh->CountTriangles());
    std::vector<uint32_t> block;
    block.reserve(MARK_BLOCK);
    // 150000 triangles go out as blocks of 65536, 65536 and 18928. After an exact multiple of the
    // block size the last call finds an empty block and writes nothing.
    auto flush = [&] {
        if (!block.empty() && stream.GetFile()->WRITE(block.data(), unsigned(block.size())) != block.size())
            stream.Fail();
        block.clear();
    };
    mesh->ForEachTriangle([&](MStlTriangle* t) {
        block.push_back(m_marking->GetMarks(t));
        if (block.size() == MARK_BLOCK)
            flush();
    });
    flush();
}

void Part::ReadMarkingFromUndo(UndoStreamIn& stream)
{
    uint32_t count = 0;
    // Each value takes 4 bytes; a count the stream cannot hold ends the read before a block is
    // allocated.
    if (!stream.ReadValue(count) || !stream.CanHold(count, 4))
        return;
    MStlBase* mesh = GetStl();
    // The stored count, not the mesh, says how many values follow; a mesh with fewer
    // triangles takes what it has room for.
    uint32_t left = count;
    std::vector<uint32_t> block;
    // Hands out one value at a time and reads the next block when the current one is used up.
    // Returns false when all stored values are spent or a read fails.
    auto next = [&](uint32_t& value) {
        if (block.empty()) {
            const uint32_t n = uint32_t(std::min<size_t>(left, MARK_BLOCK));
            block.resize(n);
            if (n && stream.GetFile()->READ(block.data(), n) != n) {
                stream.Fail();
                return false;
            }
            left -= n;
            // Reversed so that taking values from the back yields them in file order.
            std::reverse(block.begin(), block.end());
        }
        if (block.empty())
            return false;
        value = block.back();
        block.pop_back();
        return true;
    };
    uint32_t used = 0;
    if (mesh && m_marking)
        mesh->ForEachTriangle([&](MStlTriangle* t) {
            uint32_t value;
            // Triangles beyond the stored count keep the marks they have.
            if (used < count && stream.IsOk() && next(value)) {
                m_marking->SetMarks(t, uint8_t(value));
                ++used;
            }
        });
    // Skip what no triangle took.
    uint32_t value;
    // With 150000 stored values and a mesh of 60000 triangles only the first block has been read
    // by now; the other two must be consumed too, or the group record that follows would be read
    // from the wrong place.
    while (used < count && stream.IsOk() && next(value))
        ++used;
}

// The order is unique part reference, the fields chosen by infos, marks, group, object.
// LoadUndoState reads the same order and needs the same infos; without part information the record
// is the reference alone.
void Part::SaveUndoState(UndoStreamOut& stream, const UndoStateInfo& infos)
{
    stream.WriteReference(m_uniquePart);
    const UndoStateInfoPart* info = infos.Find<UndoStateInfoPart>();
    if (!info)
        return;
    if (info->Has(UndoStateInfoPart::Name))
        stream.WriteString(m_name);
    if (info->Has(UndoStateInfoPart::Transformation))
        stream.WriteTransform(m_transformation);
    // A view hiding or seeing through the part for a time gives it back when it lets go: a
    // step recorded meanwhile keeps the part's own state, so its undo brings back no view.
    const PartOwnDisplay own = GetOwnDisplay();
    if (info->Has(UndoStateInfoPart::Selection))
        stream.WriteWord(own.selected.value_or(IsSelected()) ? 1 : 0);
    if (info->Has(UndoStateInfoPart::Visibility))
        stream.WriteWord(own.visible.value_or(IsVisible()) ? 1 : 0);
    if (info->Has(UndoStateInfoPart::Material)) {
        // A foreign value under "Material" still gets a record, so the stream stays in step.
        const PartMaterial* material = GetOrCreatePartMaterial(*this);
        // A copy, so that putting in the part's own transparency does not touch the material on
        // display.
        PartMaterial recorded = material ? *material : PartMaterial();
        if (own.transparent && *own.transparent != recorded.IsTransparent())
            recorded.SetTransparent(*own.transparent);
        recorded.SaveUndoState(stream, infos);
    }
    const UndoStateInfoUniquePart* unique = infos.Find<UndoStateInfoUniquePart>();
    // Marks belong to triangles, so a step that records the mesh records them even when marking
    // was not asked for. The reader tests the same condition.
    if ((unique && unique->Has(UndoStateInfoUniquePart::Mesh)) || info->Has(UndoStateInfoPart::Marking))
        WriteMarkingToUndo(stream);
    // An empty group is recorded like no group, so loading the record takes the part out of its
    // group.
    if (m_group && !m_group->GetMembers().empty()) {
        stream.WriteWord(1);
        Group::WriteUndoRecord(stream, m_group);
    } else {
        stream.WriteWord(0);
    }
    if (!stream.GetFile() || !HvnAM::WriteObjectUndo(*m_object, *stream.GetFile()))
        stream.Fail();
}

void Part::LoadUndoState(UndoStreamIn& stream, const UndoStateInfo& infos)
{
    UndoReference reference = 0;
    if (!stream.ReadDword(reference))
        return;
    // Relinked before anything else because the marks read further down go onto the mesh of the
    // recorded unique part. If the registry does not know the reference, the part keeps the one it
    // has.
    if (reference != (m_uniquePart ? m_uniquePart->GetUndoReference() : 0) && GetRegistry())
        if (auto* u = dynamic_cast<UniquePart*>(GetRegistry()->Find(reference)))
            SetUniquePart(u);
    const UndoStateInfoPart* info = infos.Find<UndoStateInfoPart>();
    if (!info)
        return;
    if (info->Has(UndoStateInfoPart::Name)) {
        std::wstring name;
        if (!stream.ReadString(name))
            return;
        m_name = name;
    }
    {
        // The setters below would announce each restored value; the suspension lasts to the end of
        // this block, early returns included.
        Database* db = GetDatabase();
        std::unique_ptr<ScopedNotificationSuspend> mute;
        if (db)
            mute = std::make_unique<ScopedNotificationSuspend>(*db);
        if (info->Has(UndoStateInfoPart::Transformation)) {
            MMTransformMatrix t;
            if (!stream.ReadTransform(t))
                return;
            SetTransformation(t);
        }
        uint16_t flag = 0;
        if (info->Has(UndoStateInfoPart::Selection)) {
            if (!stream.ReadWord(flag))
                return;
            // Selection comes before visibility, so visibility has the last word: a record of
            // selected 1 and visible 0 first selects and shows the part, then hides and deselects
            // it.
            SetSelected(flag == 1);
        }
        if (info->Has(UndoStateInfoPart::Visibility)) {
            if (!stream.ReadWord(flag))
                return;
            SetVisible(flag == 1);
        }
    }
    if (info->Has(UndoStateInfoPart::Material)) {
        // Takes in the record when the part can offer no material, so that reading goes on at the
        // right place.
        PartMaterial scratch;
        PartMaterial* material = GetOrCreatePartMaterial(*this);
        (material ? *material : scratch).LoadUndoState(stream, infos);
    }
    const UndoStateInfoUniquePart* unique = infos.Find<UndoStateInfoUniquePart>();
    if ((unique && unique->Has(UndoStateInfoUniquePart::Mesh)) || info->Has(UndoStateInfoPart::Marking))
        ReadMarkingFromUndo(stream);
    uint16_t grouped = 0;
    if (!stream.ReadWord(grouped))
        return;
    // A part recorded without a group leaves the one it has now (undo of a grouping).
    if (grouped == 1)
        Group::ReadUndoRecord(stream, this);
    else
        LeaveGroup();
    // Comes last, as in SaveUndoState; an earlier failure in the stream skips the object and
    // leaves the stream failed.
    if (!stream.IsOk() || !stream.GetFile() || !HvnAM::ReadObjectUndo(*m_object, *stream.GetFile()))
        stream.Fail();
}

} // namespace CorvanCore
