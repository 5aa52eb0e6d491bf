/*
 * Moves a mesh's per-element masks between memory and XML elements with binary value blocks. For
 * writing, MSaxStlMasks decides from the storage state which masks exist and gives each a handler,
 * whose WriteData emits the values; for reading, HandleTag pushes a handler chosen by tag, whose
 * ReadData finds or creates the mask and fills it. Records carry no element identity: position
 * alone ties a value to its point, triangle or surface, so the mesh must have the same elements in
 * the same order on both sides. MSaxStlElementMask does the shared work, and the triangle colour
 * handler overrides it for compact and on-disk storage.
 */
#include "kernel/formats/MStlMasksSax.h"
#include <memory>
#include <type_traits>
#include <typeinfo>
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/storage/MStlHybrid.h"
#include "kernel/mesh/regions/MStlNamedMaskList.h"
#include "kernel/mesh/features/MStlSurface.h"
#include "kernel/mesh/storage/MStlOnDiskStore.h"
#include "kernel/formats/MStlSaxArrays.h"
#include "kernel/mesh/features/MStlTriangleColors.h"
#include "xmlpersist/MSAXReader.h"
#include "xmlpersist/MSAXWriter.h"
#include "xmlpersist/SAXStreamBinary.h"

namespace {

// Record layout of each value type: Dim 32-bit little-endian values.
void PutValue(MeshXmlBlobOut& out, uint32_t v)
{
    out.PutU32(v);
}
void PutValue(MeshXmlBlobOut& out, float v)
{
    out.PutFloat(v);
}
void PutValue(MeshXmlBlobOut& out, const MMPoint3d<float>& v)
{
    out.PutFloat(v.x);
    out.PutFloat(v.y);
    out.PutFloat(v.z);
}
void PutValue(MeshXmlBlobOut& out, const MStlColorTrianglePoints& v)
{
    for (MStlColor c : v.colors)
        out.PutU32(c);
}

bool GetValue(MeshXmlBlobIn& in, uint32_t& v)
{
    return in.GetU32(v);
}
bool GetValue(MeshXmlBlobIn& in, float& v)
{
    return in.GetFloat(v);
}
bool GetValue(MeshXmlBlobIn& in, MMPoint3d<float>& v)
{
    // Stops at the first component that cannot be read; ReadData then drops the partly filled
    // value without storing it.
    return in.GetFloat(v.x) && in.GetFloat(v.y) && in.GetFloat(v.z);
}
bool GetValue(MeshXmlBlobIn& in, MStlColorTrianglePoints& v)
{
    for (MStlColor& c : v.colors)
        if (!in.GetU32(c))
            return false;
    return true;
}

// The element type a mask class is indexed by.
template <class T, class V>
T ElementOfMask(const MDataMask<T, V>*);
// ElementOfMask has no body because it is only named inside decltype: overload resolution deduces
// T from the MDataMask<T, V> base of M.
template <class M>
using ElementOf = decltype(ElementOfMask(std::declval<M*>()));

// Elements in record order; f answers false to stop.
template <class E, class F>
bool VisitElements(MStlBase& mesh, F&& f)
{
    // Any element type other than point and triangle falls through to surfaces. A null element
    // ends the visit just as a false answer from f does.
    if constexpr (std::is_same_v<E, MStlPoint>)
        return VisitMeshXmlPoints(mesh, [&](MStlPoint* p) { return p && f(*p); });
    else if constexpr (std::is_same_v<E, MStlTriangle>)
        return VisitMeshXmlTriangles(mesh, [&](MStlTriangle* t) { return t && f(*t); });
    else
        return VisitMeshXmlSurfaces(mesh, [&](MStlSurface* s) { return s && f(*s); });
}

} // namespace

// The dim argument is the number of 32-bit values per record and must agree with PutValue and
// GetValue for the mask's value type, since ReadData sizes the block from it. The countFirst and
// everyStorage flags select between the two checking orders and storage rules in ReadData.
template <class M>
MSaxStlElementMask<M>::MSaxStlElementMask(MStlBase* mesh, M* mask, MeshXmlMaskElements elements, int32_t dim,
                                          const wchar_t* kind, const wchar_t* dataType, const wchar_t* dataElement,
                                          bool countFirst, bool everyStorage, bool main)
    : MSaxStlNamedMaskBase(mesh, mask, dim, kind, dataType, dataElement, main), m_elements(elements),
      m_countFirst(countFirst), m_everyStorage(everyStorage)
{
}

template <class M>
bool MSaxStlElementMask<M>::HasUnitDimensions() const
{
    // Decided by the mask class alone, so the answer is available before a mask is bound.
    return std::is_base_of_v<MStlUnitDimension, M>;
}

template <class M>
int32_t MSaxStlElementMask<M>::GetMaskUnitDimension() const
{
    // The compile-time test drops this block for mask classes without MStlUnitDimension, which
    // could not compile the call. Those kinds, and a handler with no mask bound, report 0.
    if constexpr (std::is_base_of_v<MStlUnitDimension, M>) {
        if (M* mask = GetTypedMask())
            return mask->GetUnitDimension();
    }
    return 0;
}

template <class M>
void MSaxStlElementMask<M>::ApplyUnitDimensions()
{
    if constexpr (std::is_base_of_v<MStlUnitDimension, M>) {
        // Has an effect only once a mask is bound, so it must come after the mask has been
        // obtained.
        if (M* mask = GetTypedMask())
            mask->SetUnitDimension(m_unitDimensionRead);
    }
}

template <class M>
uint32_t MSaxStlElementMask<M>::RequiredCount() const
{
    // Counts the mesh as it stands now. The mesh is dereferenced unchecked, which is why ReadData
    // tests it first.
    switch (m_elements) {
    case MeshXmlMaskElements::Points:
        return CountMeshXmlPoints(*m_mesh);
    case MeshXmlMaskElements::Triangles:
        return CountMeshXmlTriangles(*m_mesh);
    case MeshXmlMaskElements::Surfaces:
        return CountMeshXmlSurfaces(*m_mesh);
    }
    return 0;
}

template <class M>
M* MSaxStlElementMask<M>::ObtainMask()
{
    // A mask that is already bound wins over any lookup by name, so repeated calls return the same
    // one.
    if (M* mask = GetTypedMask())
        return mask;
    // The label serves as the name when no id was given.
    const std::wstring& name = m_maskId.empty() ? m_label : m_maskId;
    // The typeid comparison is exact: a class derived from M counts as another kind, and the
    // static_cast below relies on the match.
    if (IAmANamedStlMask* existing = m_mesh->GetNamedMaskList().Find(name)) {
        // A name taken by a mask of another kind is not ours to fill.
        if (typeid(*existing) != typeid(M))
            return nullptr;
        m_mask = existing;
        return static_cast<M*>(existing);
    }
    M* mask = M::Create(m_mesh, name, m_label);
    // Binding the new mask lets GetTypedMask, and through it ApplyUnitDimensions, find it
    // afterwards.
    m_mask = mask;
    return mask;
}

template <class M>
bool MSaxStlElementMask<M>::ReadData(MSAXStreamBinaryIn& stream)
{
    if (!m_mesh)
        return false;
    // Outside standard storage the records are left unread and this still counts as success,
    // unless the kind accepts every storage state.
    if (m_mesh->GetStorageState() != MStlStorageState::Standard && !m_everyStorage)
        return true;
    const uint32_t required = RequiredCount();
    // With countFirst a wrong count fails before a mask is created. Without it the mask is
    // obtained first: for 100 points and a count of 99, a point colour mask is not created, while
    // a point scalar mask is created and stays unfilled.
    if (m_countFirst && m_count != required)
        return false;
    M* mask = ObtainMask();
    if (!mask || m_count != required)
        return false;
    using V = std::decay_t<decltype(mask->GetInfoAt(0))>;
    MeshXmlBlobIn in(stream);
    // The whole block is checked before any value is set, so a short one leaves the mask's values
    // alone. Three values per triangle for 100 triangles need 100 * 12 = 1200 bytes.
    if (!in.Has(required, uint64_t(m_dim) * 4))
        return false;
    return VisitElements<ElementOf<M>>(*m_mesh, [&](ElementOf<M>& element) {
        V v{};
        if (!GetValue(in, v))
            return false;
        mask->SetInfo(element, v);
        return true;
    });
}

template <class M>
bool MSaxStlElementMask<M>::WriteData(MSAXStreamBinaryOut& stream) const
{
    M* mask = GetTypedMask();
    // Having nothing to write is not an error; m_count then keeps its earlier value.
    if (!m_mesh || !mask || m_mesh->GetStorageState() != MStlStorageState::Standard)
        return true;
    MeshXmlBlobOut out(&stream);
    uint32_t n = 0;
    VisitElements<ElementOf<M>>(*m_mesh, [&](ElementOf<M>& element) {
        PutValue(out, mask->GetInfo(element));
        ++n;
        return true;
    });
    // The count comes from the records actually put out, so it matches the block even if the visit
    // ends early. ReadData later compares it with the mesh's own element count.
    m_count = n;
    return true;
}

// ---- kinds ----

MSaxStlColorMaskPoints::MSaxStlColorMaskPoints(MStlBase* mesh, MStlColorMaskPoints* mask)
    : MSaxStlElementMask(mesh, mask, MeshXmlMaskElements::Points, 1, L"ColorMaskPoints", L"long", L"Colors", true,
                         false)
{
}

// The kind name is singular here, unlike the class name, and CreateMaskSaxForKind looks for
// exactly this spelling. Other storage states are left to the ReadData and WriteData overrides.
MSaxStlColorMaskTriangles::MSaxStlColorMaskTriangles(MStlBase* mesh, MStlColorMaskTriangles* mask, bool main)
    : MSaxStlElementMask(mesh, mask, MeshXmlMaskElements::Triangles, 1, L"ColorMaskTriangle", L"long", L"Colors",
                         false, false, main)
{
}

MStlColorMaskTriangles* MSaxStlColorMaskTriangles::ObtainMask()
{
    if (!m_main)
        return MSaxStlElementMask::ObtainMask();
    // The main mask is held by the mesh's triangle colours, so it is taken or created there and
    // not looked up by name.
    MStlTriangleColors& colours = m_mesh->GetTriangleColors();
    auto* mask = static_cast<MStlColorMaskTriangles*>(colours.GetMask() ? colours.GetMask() : colours.CreateMask());
    m_mask = mask;
    return mask;
}

bool MSaxStlColorMaskTriangles::ReadData(MSAXStreamBinaryIn& stream)
{
    if (!m_mesh)
        return false;
    if (m_mesh->GetStorageState() == MStlStorageState::Standard) {
        const bool ok = MSaxStlElementMask::ReadData(stream);
        // The tracker is told even when the read failed.
        if (m_main)
            m_mesh->GetTriangleColors().GetTracker().MarkChanged();
        return ok;
    }
    // Compact and on-disk storage have a place for the main colours only; records of other
    // triangle colour masks are passed over with success.
    if (!m_main)
        return true;
    // Stored triangles take the records in order; those beyond Count have no colour.
    MStlHybrid& hybrid = m_mesh->GetHybrid();
    const uint32_t stored = hybrid.GetTriangleCount();
    if (m_count == 0)
        return true;
    // Unlike standard storage, a differing count is accepted. With 100 stored triangles, a count
    // of 80 colours the first 80 and sets the other 20 to STL_NO_COLOR; a count of 120 uses the
    // first 100 records.
    const uint32_t records = m_count < stored ? m_count : stored;
    MeshXmlBlobIn in(stream);
    // Tested before BeginColorValues, so a block that is too short leaves the existing colours in
    // place.
    if (!in.Has(records, 4))
        return false;
    // Must precede the SetTriangleColor calls, which then run through every stored triangle in
    // ascending order.
    hybrid.BeginColorValues();
    for (uint32_t i = 0; i < stored; ++i) {
        uint32_t v = STL_NO_COLOR;
        if (i < records && !in.GetU32(v))
            return false;
        hybrid.SetTriangleColor(v, i);
    }
    // Binds whatever mask the triangle colours hold after the values were stored, which may be
    // null.
    m_mask = static_cast<MStlColorMaskTriangles*>(m_mesh->GetTriangleColors().GetMask());
    return true;
}

bool MSaxStlColorMaskTriangles::WriteData(MSAXStreamBinaryOut& stream) const
{
    if (!m_mesh)
        return true;
    const MStlStorageState state = m_mesh->GetStorageState();
    if (state == MStlStorageState::Standard)
        return MSaxStlElementMask::WriteData(stream);
    // Mirrors ReadData: outside standard storage only the main colours are written.
    if (!m_main)
        return true;
    MStlHybrid& hybrid = m_mesh->GetHybrid();
    const uint32_t n = hybrid.GetTriangleCount();
    MeshXmlBlobOut out(&stream);
    if (state == MStlStorageState::Compact) {
        auto* mask = m_mesh->GetTriangleColors().GetMask();
        // The mask may be missing or shorter than the triangle table; the gap is filled so that
        // there is exactly one record per stored triangle.
        for (uint32_t i = 0; i < n; ++i)
            out.PutU32(mask && i < mask->GetCount() ? mask->GetInfoAt(i) : STL_NO_COLOR);
    } else {
        MStlOnDiskStore& store = hybrid.GetStore();
        // The store delivers colours one after another, so it is rewound first and then asked once
        // per triangle, in order. Without colours, or if rewinding fails, each record is
        // STL_NO_COLOR.
        const bool has = store.HasColors() && store.RewindColors();
        for (uint32_t i = 0; i < n; ++i)
            out.PutU32(has ? store.ReadNextColor() : STL_NO_COLOR);
    }
    m_count = n;
    return true;
}

// Dim is 3 because each triangle's record holds one colour per corner.
MSaxStlColorMaskTrianglePoints::MSaxStlColorMaskTrianglePoints(MStlBase* mesh, MStlColorMaskTrianglePoints* mask)
    : MSaxStlElementMask(mesh, mask, MeshXmlMaskElements::Triangles, 3, L"ColorMaskTrianglePoints", L"long",
                         L"Colors", true, false)
{
}

// The one kind here that sets everyStorage, so its records are also read into compact and on-disk
// meshes; WriteData still writes them from standard storage only.
MSaxStlColorMaskSurfaces::MSaxStlColorMaskSurfaces(MStlBase* mesh, MStlColorMaskSurfaces* mask)
    : MSaxStlElementMask(mesh, mask, MeshXmlMaskElements::Surfaces, 1, L"ColorMaskSurfaces", L"long", L"Colors",
                         true, true)
{
}

MSaxStlScalarMaskTriangles::MSaxStlScalarMaskTriangles(MStlBase* mesh, MStlScalarMaskTriangles* mask)
    : MSaxStlElementMask(mesh, mask, MeshXmlMaskElements::Triangles, 1, L"ScalarMaskTriangles", L"float",
                         L"DataBlock", false, false)
{
}

MSaxStlScalarMaskPoints::MSaxStlScalarMaskPoints(MStlBase* mesh, MStlScalarMaskPoints* mask)
    : MSaxStlElementMask(mesh, mask, MeshXmlMaskElements::Points, 1, L"ScalarMaskPoints", L"float", L"DataBlock",
                         false, false)
{
}

// Three floats per point, matching the x, y and z that PutValue emits: 12 bytes a record.
MSaxStlVectorMaskPoints::MSaxStlVectorMaskPoints(MStlBase* mesh, MStlVectorMaskPoints* mask)
    : MSaxStlElementMask(mesh, mask, MeshXmlMaskElements::Points, 3, L"VectorMaskPoints", L"float", L"DataBlock",
                         false, false)
{
}

MSaxStlIndexMaskPoints::MSaxStlIndexMaskPoints(MStlBase* mesh, MStlIndexMaskPoints* mask)
    : MSaxStlElementMask(mesh, mask, MeshXmlMaskElements::Points, 1, L"IndexMaskPoints", L"long", L"DataBlock",
                         false, false)
{
}

// The template's member functions are defined in this source file, so other translation units can
// link only against the instantiations listed here. A new mask class needs its own line.
template class MSaxStlElementMask<MStlColorMaskPoints>;
template class MSaxStlElementMask<MStlColorMaskTriangles>;
template class MSaxStlElementMask<MStlColorMaskTrianglePoints>;
template class MSaxStlElementMask<MStlColorMaskSurfaces>;
template class MSaxStlElementMask<MStlScalarMaskTriangles>;
template class MSaxStlElementMask<MStlScalarMaskPoints>;
template class MSaxStlElementMask<MStlVectorMaskPoints>;
template class MSaxStlElementMask<MStlIndexMaskPoints>;

// ---- dispatch ----

MSaxStlNamedMaskBase* CreateMaskSax(IAmANamedStlMask* mask)
{
    if (!mask)
        return nullptr;
    MStlBase* mesh = mask->GetMesh();
    // Compares the exact dynamic type, so a class derived from a listed one gets null, and each
    // static_cast is known to be right. The caller owns the returned handler.
    const std::type_info& kind = typeid(*mask);
    if (kind == typeid(MStlColorMaskPoints))
        return new MSaxStlColorMaskPoints(mesh, static_cast<MStlColorMaskPoints*>(mask));
    if (kind == typeid(MStlColorMaskTriangles))
        return new MSaxStlColorMaskTriangles(mesh, static_cast<MStlColorMaskTriangles*>(mask));
    if (kind == typeid(MStlColorMaskTrianglePoints))
        return new MSaxStlColorMaskTrianglePoints(mesh, static_cast<MStlColorMaskTrianglePoints*>(mask));
    if (kind == typeid(MStlColorMaskSurfaces))
        return new MSaxStlColorMaskSurfaces(mesh, static_cast<MStlColorMaskSurfaces*>(mask));
    if (kind == typeid(MStlScalarMaskTriangles))
        return new MSaxStlScalarMaskTriangles(mesh, static_cast<MStlScalarMaskTriangles*>(mask));
    if (kind == typeid(MStlScalarMaskPoints))
        return new MSaxStlScalarMaskPoints(mesh, static_cast<MStlScalarMaskPoints*>(mask));
    if (kind == typeid(MStlVectorMaskPoints))
        return new MSaxStlVectorMaskPoints(mesh, static_cast<MStlVectorMaskPoints*>(mask));
    if (kind == typeid(MStlIndexMaskPoints))
        return new MSaxStlIndexMaskPoints(mesh, static_cast<MStlIndexMaskPoints*>(mask));
    if (kind == typeid(MStlIndexMaskGraphEdges))
        return new MSaxStlIndexMaskGraphEdges(mesh, static_cast<MStlIndexMaskGraphEdges*>(mask));
    if (kind == typeid(MStlScalarMaskGraphEdges))
        return new MSaxStlScalarMaskGraphEdges(mesh, static_cast<MStlScalarMaskGraphEdges*>(mask));
    return nullptr;
}

MSaxStlNamedMaskBase* CreateMaskSaxForKind(MStlBase* mesh, const std::wstring& kind)
{
    // These names must equal the kind names the handlers write through GetKindElement, otherwise a
    // written mask finds no handler on reading. The edge kinds drop "Graph" from their class
    // names.
    if (kind == L"ColorMaskPoints")
        return new MSaxStlColorMaskPoints(mesh);
    if (kind == L"ColorMaskTriangle")
        return new MSaxStlColorMaskTriangles(mesh);
    if (kind == L"ColorMaskTrianglePoints")
        return new MSaxStlColorMaskTrianglePoints(mesh);
    if (kind == L"ColorMaskSurfaces")
        return new MSaxStlColorMaskSurfaces(mesh);
    if (kind == L"ScalarMaskTriangles")
        return new MSaxStlScalarMaskTriangles(mesh);
    if (kind == L"ScalarMaskPoints")
        return new MSaxStlScalarMaskPoints(mesh);
    if (kind == L"VectorMaskPoints")
        return new MSaxStlVectorMaskPoints(mesh);
    if (kind == L"IndexMaskPoints")
        return new MSaxStlIndexMaskPoints(mesh);
    if (kind == L"IndexMaskEdges")
        return new MSaxStlIndexMaskGraphEdges(mesh);
    if (kind == L"ScalarMaskEdges")
        return new MSaxStlScalarMaskGraphEdges(mesh);
    return nullptr;
}

bool MSaxStlMasks::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    // The wrapper elements are accepted without pushing a handler, so the kind element inside them
    // comes to this method as well.
    if (tag == L"ColorMask" || tag == L"DataMask")
        return true;
    if (tag == L"MainTrianglesColorMask") {
        // Has no wrapper around it, and the true flag makes the handler fill the mesh's main
        // colours instead of a named mask.
        reader.PushTagHandlerHelper(new MSaxStlColorMaskTriangles(m_mesh, nullptr, true));
        return true;
    }
    if (MSaxStlNamedMaskBase* handler = CreateMaskSaxForKind(m_mesh, tag)) {
        reader.PushTagHandlerHelper(handler);
        return true;
    }
    return false;
}

bool MSaxStlMasks::HasColorMasksToWrite(MStlBase* mesh)
{
    switch (mesh->GetStorageState()) {
    case MStlStorageState::Standard:
        // Does not look at IsToBeSaved, so the answer can be true although WriteListed then skips
        // every listed mask.
        return !mesh->GetNamedMaskList().GetColorMasks().empty() || mesh->GetTriangleColors().GetMask();
    case MStlStorageState::Compact:
        return mesh->GetHybrid().HasColorValues();
    default:
        return mesh->GetHybrid().GetStore().HasColors();
    }
}

bool MSaxStlMasks::HasDataMasksToWrite(MStlBase* mesh)
{
    // Compact and on-disk meshes write no data masks, in line with WriteDataMasks.
    return mesh->GetStorageState() == MStlStorageState::Standard && !mesh->GetNamedMaskList().GetOtherMasks().empty();
}

bool MSaxStlMasks::WriteColorMasks(MSAXWriter& writer) const
{
    const MStlStorageState state = m_mesh->GetStorageState();
    auto* main = static_cast<MStlColorMaskTriangles*>(m_mesh->GetTriangleColors().GetMask());
    // These tests match those in HasColorMasksToWrite and must stay in step with them. Outside
    // standard storage main may be null while colours exist; the handler then takes the values
    // from the hybrid storage or its store.
    const bool hasMain = state == MStlStorageState::Standard ? main != nullptr
                         : state == MStlStorageState::Compact ? m_mesh->GetHybrid().HasColorValues()
                                            : m_mesh->GetHybrid().GetStore().HasColors();
    if (hasMain) {
        MSaxStlColorMaskTriangles handler(m_mesh, main, true);
        writer.WriteStartTag(L"MainTrianglesColorMask");
        handler.Write(writer);
        writer.WriteEndTag(L"MainTrianglesColorMask");
    }
    if (state == MStlStorageState::Standard)
        WriteListed(writer, L"ColorMask", true);
    return true;
}

bool MSaxStlMasks::WriteDataMasks(MSAXWriter& writer) const
{
    if (m_mesh->GetStorageState() == MStlStorageState::Standard)
        WriteListed(writer, L"DataMask", false);
    return true;
}

void MSaxStlMasks::WriteListed(MSAXWriter& writer, const wchar_t* wrapper, bool colours) const
{
    MStlNamedMaskList& list = m_mesh->GetNamedMaskList();
    const IAmANamedStlMask* main =
        static_cast<MStlColorMaskTriangles*>(m_mesh->GetTriangleColors().GetMask());
    // The list is copied, so the loop does not depend on changes to the mesh's own list; the masks
    // themselves are not owned here.
    const std::list<IAmANamedStlMask*> masks = colours ? list.GetColorMasks() : list.GetOtherMasks();
    for (IAmANamedStlMask* mask : masks) {
        // The main mask may be in the list too, but WriteColorMasks has already written it under
        // its own element.
        if (mask == main || !mask->IsToBeSaved())
            continue;
        std::unique_ptr<MSaxStlNamedMaskBase> handler(CreateMaskSax(mask));
        // A mask class without a handler is left out silently, before any tag is opened, so no
        // empty wrapper remains.
        if (!handler)
            continue;
        writer.WriteStartTag(wrapper);
        // The nesting is wrapper, kind, content, for example "ColorMask" around "ColorMaskPoints",
        // which is the order HandleTag expects. End tags follow in reverse.
        writer.WriteStartTag(handler->GetKindElement().c_str());
        handler->Write(writer);
        writer.WriteEndTag(handler->GetKindElement().c_str());
        writer.WriteEndTag(wrapper);
    }
}
