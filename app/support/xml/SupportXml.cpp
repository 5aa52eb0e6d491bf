/*
 * Writes supports and their surfaces as XML with binary blobs for the arrays, and reads them back
 * through tag handlers. A handler's HandleTag either takes a value itself or pushes a helper for
 * the nested element, so the helpers follow the nesting of the file. Reading starts in ForReading
 * with a support that has no mesh and holds its triangles as indices; ResolveReferences then finds
 * the mesh, and InitAfterLoading attaches the support and rebuilds its plane surfaces. Writing
 * needs numbered points and triangles, which the support's Write provides through indexing scopes
 * unless the support is already in index form.
 */
#include "support/xml/SupportXml.h"

#include <cstdio>
#include <locale>
#include <sstream>
#include <cstring>
#include <string_view>

#include "base/logging/MLogManager.h"
#include "base/logging/MLogPlugIn.h"
#include "kernel/formats/MStlBaseSax.h"
#include "kernel/formats/MStlFeatureSax.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlIndexScopes.h"
#include "kernel/mesh/elements/MStlElements.h"
#include "kernel/mesh/features/MStlGraph.h"
#include "kernel/mesh/storage/MStlHybrid.h"
#include "machines/support/MSaxSupportParameters.h"
#include "model/exchange/MSaxReferences.h"
#include "slicing/layers/M2DSliceSax.h"
#include "support/MSupport.h"
#include "support/MSupportSurface.h"
#include "support/SupportStlSet.h"
#include "support/xml/SupportXmlArrays.h"
#include "xmlpersist/MSAXReader.h"
#include "xmlpersist/MSAXWriter.h"
#include "xmlpersist/MStreamText.h"
#include "xmlpersist/SAXStreamBinary.h"
#include "xmlpersist/SAXUtilities.h"

using namespace std::literals;

namespace supportxml {

// The 64-bit parameter takes signed fields and unsigned 32-bit counts alike without changing their
// value.
bool WriteInt(MSAXWriter& w, const wchar_t* tag, int64_t value)
{
    std::wstring text;
    HvnSAX::AppendDecimal(text, value);
    return w.WriteValue(tag, text);
}

bool WriteBool(MSAXWriter& w, const wchar_t* tag, bool value)
{
    static const std::wstring yes = L"true", no = L"false";
    return w.WriteValue(tag, value ? yes : no);
}

bool WriteFloat(MSAXWriter& w, const wchar_t* tag, float value)
{
    w.WriteStartTag(tag);
    w._WriteTrimmedCharData(HvnSAX::FormatReal(double(value), 8, false, true));
    return w.WriteEndTag(tag);
}

// Count goes out ahead of the data because the handlers here check the blob against it when they
// reach Data. An empty name asks the writer for an unnamed blob, and null means there is no stream
// to fill.
ISAXBlobWrite* StartArray(MSAXWriter& w, const std::string& blobName, uint32_t dim, const wchar_t* type,
                          uint32_t count)
{
    WriteInt(w, L"Dim", dim);
    w.WriteValue(L"DataType", std::wstring(type));
    WriteInt(w, L"Count", count);
    ISAXBlobWrite* blob = blobName.empty() ? w.GetBlob() : w.GetBlob(blobName);
    return blob && blob->GetStream() ? blob : nullptr;
}

MSAXStreamBinaryOut* StreamOf(ISAXBlobWrite* blob)
{
    return blob ? blob->GetStream() : nullptr;
}

// Completes what StartArray began, once the values are in the blob, with the element that ties the
// blob to the array.
bool FinishArray(MSAXWriter& w, ISAXBlobWrite* blob)
{
    return w.WriteValue(L"Data", blob);
}

// A failed read, a missing blob and a blob without a stream all come back as null, so callers have
// one case to test.
std::unique_ptr<MeshXmlBlobIn> OpenDataBlob(MSAXReader& reader)
{
    ISAXBlobRead* blob = nullptr;
    if (!reader.ReadValue(blob) || !blob || !blob->GetStream())
        return nullptr;
    return std::make_unique<MeshXmlBlobIn>(*blob->GetStream());
}

// The low half comes first, matching PutDouble. The halves are joined by value, so the result does
// not depend on the machine's byte order, and v keeps its old value when the blob is too short.
bool GetDouble(MeshXmlBlobIn& in, double& v)
{
    uint32_t low = 0, high = 0;
    if (!in.GetU32(low) || !in.GetU32(high))
        return false;
    const uint64_t bits = uint64_t(low) | (uint64_t(high) << 32);
    std::memcpy(&v, &bits, 8);
    return true;
}

void PutDouble(MeshXmlBlobOut& out, double v)
{
    // memcpy takes the bit pattern without breaking the aliasing rules. The value 1.0 goes out as
    // 0 and then 0x3FF00000.
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    out.PutU32(uint32_t(bits));
    out.PutU32(uint32_t(bits >> 32));
}

} // namespace supportxml

using namespace supportxml;

namespace {

// The same 32 bits as a signed -1, written in place of a triangle or point that has no number.
constexpr uint32_t kNoIndex = 0xFFFFFFFFu;

// The target changes only when the read succeeds, so a bad element leaves the earlier value
// standing.
bool ReadInt32(MSAXReader& reader, int32_t& value)
{
    int v = 0;
    if (!reader.ReadValue(v))
        return false;
    value = int32_t(v);
    return true;
}

// The mesh's index of a triangle or point while its indexing scope is open; none else.
uint32_t ListIndex(int32_t index)
{
    return index < 0 ? kNoIndex : uint32_t(index);
}

// Two values of six significant digits without trailing zeros, one blank between.
std::wstring SixDigits(const double (&v)[2])
{
    std::wostringstream out;
    // The classic locale keeps the dot as decimal sign and adds no digit grouping, whatever locale
    // the program runs under.
    out.imbue(std::locale::classic());
    // Six significant digits, not six decimals: 0.1234567 becomes 0.123457 and 1234567 becomes
    // 1.23457e+06.
    out.precision(6);
    out << v[0] << L' ' << v[1];
    return out.str();
}

bool ReadPair(MSAXReader& reader, double (&v)[2])
{
    std::wstring text;
    if (!reader.ReadValue(text))
        return false;
    MStreamTextIn in(text);
    // Both numbers are read into locals first, so a text with only one number fails and leaves the
    // pair as it was.
    double a = 0, b = 0;
    in >> a >> b;
    if (in.fail())
        return false;
    v[0] = a;
    v[1] = b;
    return true;
}

// Ties an element name to the surface member that holds its lines. Write and HandleTag of the
// surface both walk the same table, so the names used for writing and reading cannot drift apart.
struct LineList {
    const wchar_t* tag;
    SupportContourLayer MSupportSurface::*layer;
};
// The order here is the order in which the elements are written; reading looks a tag up by name
// and accepts them in any order.
constexpr LineList kLineLists[] = {
    {L"AdvancedGussetList", &MSupportSurface::advancedGussetLines},
    {L"ReinforcementLineList", &MSupportSurface::reinforcementLines},
    {L"LineWithCrossLinesList", &MSupportSurface::crossLines},
    {L"VolumeList", &MSupportSurface::volumeLines},
};

bool WriteMesh(MSAXWriter& w, const wchar_t* tag, MStlBase* mesh)
{
    w.WriteStartTag(tag);
    MSaxStlBase handler(mesh);
    handler.Settings.WriteId = true;
    // The result is kept until the end tag is out, so the nesting stays balanced when the mesh
    // fails to write.
    const bool ok = handler.Write(w);
    w.WriteEndTag(tag);
    return ok;
}

// Creates the mesh on first demand. The unique_ptr keeps ownership and the returned pointer is
// only borrowed; a repeated element gets the same mesh again.
MStlBase* Ensure(std::unique_ptr<MStlBase>& mesh)
{
    if (!mesh)
        mesh = std::make_unique<MStlBase>();
    return mesh.get();
}

// Two different tags of a surface fill the volume item, and whichever comes first creates it.
SupportStlItem* EnsureVolumeItem(SupportStlSet& set)
{
    if (!set.volumeItem)
        set.volumeItem = std::make_unique<SupportStlItem>();
    return set.volumeItem.get();
}

} // namespace

// The numbers run on across the contours: contours of 3 and 4 points get 0 to 2 and 3 to 6. The
// earlier tags are overwritten, and the point count ends the walk even when a contour's points
// link in a ring.
uint32_t NumberBorderPoints(MStlBorder& border)
{
    uint32_t n = 0;
    for (MStlBorderContour* c = border.head; c; c = c->next) {
        MStlBorderPoint* p = c->head;
        for (uint32_t i = 0; i < c->pointCount && p; ++i, p = MStlBorderContour::Next(p))
            p->tag = int32_t(n++);
    }
    return n;
}

// ---------------------------------------------------------------- the support

MSaxSupportSupport::MSaxSupportSupport(MSupport* support, const ISAXReference* meshReference)
    : m_support(support), m_meshReference(meshReference)
{
}

MSaxSupportSupport* MSaxSupportSupport::ForReading()
{
    auto support = std::make_unique<MSupport>(nullptr);
    // Index form comes first because the triangles are mere numbers until a mesh is attached, and
    // the surface handler accepts triangle data only in this form.
    support->TrianglesToIndices();
    auto* handler = new MSaxSupportSupport(support.get());
    // The handler works through the plain pointer m_support, while m_owned keeps the support alive
    // until InitAfterLoading hands it on.
    handler->m_owned = std::move(support);
    return handler;
}

// Defaulted where MSupport is a complete type, which destroying m_owned requires.
MSaxSupportSupport::~MSaxSupportSupport() = default;

bool MSaxSupportSupport::Write(MSAXWriter& w) const
{
    MSupport* s = m_support;
    if (!s || !s->mesh)
        return false;
    MStlBase* mesh = s->mesh;
    // A support in index form already holds the numbers that are written.
    const bool indexed = s->trianglesAsIndices != 0;
    // Declared at function level so that the numbering lasts until the last surface is written.
    // Ending a scope earlier would take the list indices away from the arrays still to come.
    std::unique_ptr<MStlPointIndexingScope> points;
    std::unique_ptr<MStlTriangleIndexingScope> triangles;
    if (!indexed) {
        points = std::make_unique<MStlPointIndexingScope>(mesh);
        triangles = std::make_unique<MStlTriangleIndexingScope>(mesh);
    }
    w.WriteStartTag(L"Support");
    // Both flags are worked out afresh, so the file shows the support's present surfaces and not a
    // stored state.
    s->hasWallSupport = s->ComputeHasWallSupport();
    s->hasVolumeSupport = s->ComputeHasVolumeSupport();
    w.WriteStartTag(L"BasicInfo");
    WriteBool(w, L"HasWallSupport", s->hasWallSupport);
    WriteBool(w, L"HasVolumeSupport", s->hasVolumeSupport);
    w.WriteEndTag(L"BasicInfo");
    WriteInt(w, L"SupportType", s->supportType);
    WriteInt(w, L"PlatformHeight", s->platformHeight);
    // A reference handed to the constructor takes precedence over the mesh's own key.
    w.WriteReference(L"SupportedStl", m_meshReference ? m_meshReference : MeshXmlReferenceKey(mesh));
    if (!MSaxSupportSelectionParameters(&s->selectionParameters).Write(w) ||
        !MSaxSupportBuildParameters(&s->buildParameters, nullptr).Write(w)) {
        w.WriteEndTag(L"Support");
        return false;
    }
    w.WriteStartTag(L"Surfaces");
    bool ok = true;
    // The Surfaces element is written even when its content is skipped. The first surface that
    // fails ends the loop, and both end tags still follow.
    if (!skipSurfacesOnWrite)
        for (const auto& surface : s->Surfaces())
            if (!MSaxSupportSurface(surface.get(), s).Write(w)) {
                ok = false;
                break;
            }
    w.WriteEndTag(L"Surfaces");
    w.WriteEndTag(L"Support");
    return ok;
}

bool MSaxSupportSupport::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    MSupport* s = m_support;
    if (!s)
        return false;
    // The same tag name can occur at several levels, so the parent decides which field is meant.
    const std::wstring parent = reader.GetParentTag(1);
    if (parent == L"BasicInfo"sv) {
        if (tag == L"HasWallSupport"sv)
            return reader.ReadValue(s->hasWallSupport);
        if (tag == L"HasVolumeSupport"sv)
            return reader.ReadValue(s->hasVolumeSupport);
        return false;
    }
    if (tag == L"Support"sv || tag == L"BasicInfo"sv || tag == L"Surfaces"sv)
        return true;
    if (tag == L"SupportType"sv) {
        int v = 0;
        const bool ok = reader.ReadValue(v);
        // Only the low byte is kept, so 258 would become 2. A failed read leaves 0, not the old
        // type.
        s->supportType = ok ? uint8_t(v & 0xFF) : 0;
        return ok;
    }
    if (tag == L"PlatformHeight"sv)
        return ReadInt32(reader, s->platformHeight);
    // Only the id is noted here; the mesh is looked up in ResolveReferences.
    if (tag == L"SupportedStl"sv)
        return ReadReferenceID(m_meshId, this, reader);
    if (tag == L"SelectionParameters"sv) {
        reader.PushTagHandlerHelper(new MSaxSupportSelectionParameters(&s->selectionParameters));
        return true;
    }
    if (tag == L"BuildParameters"sv) {
        reader.PushTagHandlerHelper(new MSaxSupportBuildParameters(&s->buildParameters, nullptr));
        return true;
    }
    // With skipSurfacesOnRead set the tag falls through to the final false, and no surface is
    // created for it.
    if (tag == L"Surface"sv && parent == L"Surfaces"sv && !skipSurfacesOnRead) {
        MLogPlugIn& log = MLogManager::GetPlugIn();
        // The test saves building the text when tracing is off. The number logged is the count
        // before the new surface, so the first one shows as 0.
        if (log.CanTrace())
            log.Trace(std::to_wstring(s->SurfaceCount()).c_str());
        // The surface joins the support before its content is read; the pushed handler fills it in
        // place.
        MSupportSurface* surface = s->NewSurface(5);
        reader.PushTagHandlerHelper(new MSaxSupportSurface(surface, s));
        return true;
    }
    return false;
}

void MSaxSupportSupport::ResolveReferences(MSAXReader& reader)
{
    MStlBase* mesh = nullptr;
    if (!ResolveMeshReference(reader, m_meshId, mesh) || !mesh) {
        // A null m_mesh tells InitAfterLoading not to attach the support.
        m_mesh = nullptr;
        return;
    }
    m_mesh = mesh;
    const MStlStorageState state = mesh->GetStorageState();
    if (state != MStlStorageState::Standard) {
        // The former state is noted before the switch, so InitAfterLoading can bring it back after
        // the rebuild.
        m_savedStorage = int32_t(state);
        mesh->GetHybrid().SetStorageState(MStlStorageState::Standard);
    }
}

void MSaxSupportSupport::InitAfterLoading()
{
    // Only a handler from ForReading owns a support. One made for writing leaves here, and so does
    // a second call after the support has been handed on.
    if (!m_owned)
        return;
    // The mesh's own reader may have put it out of standard storage after the references
    // were resolved.
    if (m_mesh && m_mesh->GetStorageState() != MStlStorageState::Standard) {
        // A state noted in ResolveReferences is the earlier one and is kept; a negative value
        // means that none was noted.
        if (m_savedStorage < 0)
            m_savedStorage = int32_t(m_mesh->GetStorageState());
        m_mesh->GetHybrid().SetStorageState(MStlStorageState::Standard);
    }
    // Without its mesh the support is never attached; it goes with this handler, after the
    // handlers of the meshes inside it.
    if (!m_mesh || m_mesh->GetStorageState() != MStlStorageState::Standard) {
        // m_owned still holds the support and deletes it with the handler. With the plain pointer
        // cleared, HandleTag and Write return false from here on.
        m_support = nullptr;
        return;
    }
    // release() gives up ownership before the call, so from here on only the returned pointer is
    // used and the handler no longer deletes the support.
    MSupport* s = AttachReadSupport(m_owned.release(), m_mesh);
    // The rebuild makes a plane surface's solids again; the meshes read for them must outlive
    // their readers, which the reader releases after this handler's work.
    for (const auto& surface : s->Surfaces())
        if (surface->GetTypeClass() == SUPPORT_CLASS_PLANES) {
            // Moving the item empties the surface's slot for the rebuild, while m_replaced keeps
            // the old mesh as long as this handler lives. Volume surfaces are not touched, since
            // their meshes are not made again here.
            if (surface->meshes.volumeItem)
                m_replaced.push_back(std::move(surface->meshes.volumeItem));
            if (surface->meshes.thicknessItem)
                m_replaced.push_back(std::move(surface->meshes.thicknessItem));
        }
    // Comes after the attachment, because the rebuild needs the mesh, and before the storage state
    // is put back, so that both steps run on standard storage.
    s->RebuildPlaneSurfacesByGroup(false);
    if (m_savedStorage > 0)
        m_mesh->GetHybrid().SetStorageState(MStlStorageState(m_savedStorage));
    s->fromFile = true;
}

// ---------------------------------------------------------------- a surface

std::string MSaxSupportSurface::BlobName(unsigned int referenceNumber)
{
    // The fixed text has 18 characters and a 32-bit number at most 8 hex digits, so with the
    // terminator 27 of the 40 are used. Number 31 gives SupportSurfaces_ox0000001F.
    char text[40];
    std::snprintf(text, sizeof text, "SupportSurfaces_ox%08X", referenceNumber);
    return text;
}

bool MSaxSupportSurface::Write(MSAXWriter& w) const
{
    MSupportSurface* s = m_object;
    if (!s || !m_support)
        return false;
    const bool indexed = m_support->trianglesAsIndices != 0;
    // The gussets name border points of the border written here.
    if (!indexed)
        s->EnsureBorder();

    w.WriteStartTag(L"Surface");
    // Registering writes the "id" element; its number names the surface's blob.
    w.RegisterReference(s);
    unsigned int number = 0;
    w.GetReferenceID(s, number);
    const std::string blob = BlobName(number);
    WriteInt(w, L"SupportType", s->supportType);
    WriteInt(w, L"xmin", s->box.xmin);
    WriteInt(w, L"xmax", s->box.xmax);
    WriteInt(w, L"ymin", s->box.ymin);
    WriteInt(w, L"ymax", s->box.ymax);
    WriteInt(w, L"zmin", s->box.zmin);
    WriteInt(w, L"zmax", s->box.zmax);
    w.WriteStartTag(L"GeometricProperties");
    WriteFloat(w, L"Area", s->area);
    WriteFloat(w, L"BorderLength", s->borderLength);
    WriteFloat(w, L"Width", s->width);
    WriteFloat(w, L"Slenderness", s->slenderness);
    WriteFloat(w, L"Overhang", s->overhang);
    WriteFloat(w, L"PctSelfSupporting", s->pctSelfSupporting);
    WriteFloat(w, L"SupEdgesGussetSupportedArea", s->supEdgesGussetSupportedArea);
    WriteFloat(w, L"AllEdgesGussetSupportedArea", s->allEdgesGussetSupportedArea);
    w.WriteEndTag(L"GeometricProperties");
    WriteBool(w, L"Edited", s->edited);
    WriteFloat(w, L"SupportAngle", s->supportAngle);

    // Closes the Surface element and reports the failure. Elements opened inside it must be closed
    // before this is called, or the end tags would come out in the wrong order.
    const auto fail = [&] {
        w.WriteEndTag(L"Surface");
        return false;
    };
    w.WriteStartTag(L"TriangleIndices");
    const uint32_t n = uint32_t(s->TriangleCount());
    // In index form the stored numbers go out as they are; otherwise each triangle gives the list
    // index it has while the support's indexing scope is open.
    const bool trianglesOk = WriteArray(w, blob, 1, L"ulong", n, [&](MeshXmlBlobOut& out) {
        if (indexed)
            for (int32_t i : s->triangleIndices)
                out.PutU32(ListIndex(i));
        else
            for (const MStlTriangle* t : s->triangles)
                out.PutU32(ListIndex(t->GetListIndex()));
    });
    w.WriteEndTag(L"TriangleIndices");
    if (!trianglesOk || !MSaxSurfaceBorder(s, blob).Write(w))
        return fail();
    if (!MSaxSupportBuildParameters(&s->parameters, &m_support->buildParameters).Write(w))
        return fail();
    if (!MSaxSupportLineList(s, blob).Write(w))
        return fail();
    if (!indexed)
        s->EnsureBorder();
    // Runs after the border is final and just before the gussets, which name its points by these
    // numbers. A change to the border between the two steps would make the numbers point
    // elsewhere.
    NumberBorderPoints(s->border);
    if (!MSaxSupportGussetList(s, blob).Write(w))
        return fail();
    // The result is not tested because this Write returns true on every path.
    MSaxSupportAngulatedTransformation(&s->angulation).Write(w);
    for (const LineList& list : kLineLists) {
        CONTOUR_LAYER& layer = (s->*list.layer).layer;
        // An empty layer gets no element at all, so on reading its list simply stays empty.
        if (!layer.head)
            continue;
        w.WriteStartTag(list.tag);
        const bool ok = MSaxContourLayer(&layer, blob).Write(w);
        w.WriteEndTag(list.tag);
        if (!ok)
            return fail();
    }
    if (!s->meshes.items.empty()) {
        w.WriteStartTag(L"SupportStls");
        for (const auto& item : s->meshes.items) {
            w.WriteStartTag(L"SupportStl");
            const bool ok = MSaxSupportStl(item.get()).Write(w);
            w.WriteEndTag(L"SupportStl");
            if (!ok) {
                // Two levels are open at this point: this tag is closed here, and fail closes the
                // Surface around it.
                w.WriteEndTag(L"SupportStls");
                return fail();
            }
        }
        w.WriteEndTag(L"SupportStls");
    }
    // Only volume surfaces store this solid. A plane surface has it made again by the rebuild in
    // InitAfterLoading.
    if (s->meshes.volumeItem && s->GetTypeClass() == SUPPORT_CLASS_VOLUME) {
        w.WriteStartTag(L"VolumeSupport");
        const bool ok = MSaxSupportStl(s->meshes.volumeItem.get()).Write(w);
        w.WriteEndTag(L"VolumeSupport");
        if (!ok)
            return fail();
    }
    w.WriteEndTag(L"Surface");
    return true;
}

bool MSaxSupportSurface::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    MSupportSurface* s = m_object;
    if (!s || !m_support)
        return false;
    const std::wstring parent = reader.GetParentTag(1);
    if (parent == L"TriangleIndices"sv) {
        // Each child element arrives in a call of its own, so the layout is built anew every time
        // and m_count carries the count from the Count element to the Data element.
        MeshXmlArrayLayout layout(1, L"ulong");
        layout.count = m_count;
        bool known = false;
        const bool accepted = layout.HandleLayout(tag, reader, known);
        m_count = layout.count;
        if (known)
            return accepted;
        if (tag != L"Data"sv || !m_support->trianglesAsIndices)
            return false;
        // An empty array is complete without its blob, so none is opened and a missing one is no
        // error.
        if (m_count == 0)
            return true;
        std::unique_ptr<MeshXmlBlobIn> in = OpenDataBlob(reader);
        // The count never allocates more than the blob holds.
        if (!in || !in->Has(m_count, 4))
            return false;
        s->triangleIndices.resize(m_count);
        for (int32_t& i : s->triangleIndices)
            in->GetI32(i);
        // The surface's triangles have just changed, so whatever these caches derived from the
        // former ones no longer holds.
        m_support->ClearObstacleCaches();
        return true;
    }
    if (parent == L"GeometricProperties"sv) {
        float* field = tag == L"Area"sv                          ? &s->area
                       : tag == L"BorderLength"sv                ? &s->borderLength
                       : tag == L"Width"sv                       ? &s->width
                       : tag == L"Slenderness"sv                 ? &s->slenderness
                       : tag == L"Overhang"sv                    ? &s->overhang
                       : tag == L"PctSelfSupporting"sv           ? &s->pctSelfSupporting
                       : tag == L"SupEdgesGussetSupportedArea"sv ? &s->supEdgesGussetSupportedArea
                       : tag == L"AllEdgesGussetSupportedArea"sv ? &s->allEdgesGussetSupportedArea
                                                                 : nullptr;
        // An unknown name leaves the pointer null and is refused before anything is read.
        return field && reader.ReadValue(*field);
    }
    if (tag == L"Surface"sv || tag == L"GeometricProperties"sv || tag == L"TriangleIndices"sv)
        return true;
    if (tag == L"SupportType"sv)
        return ReadInt32(reader, s->supportType);
    int32_t* boxField = tag == L"xmin"sv   ? &s->box.xmin
                        : tag == L"xmax"sv ? &s->box.xmax
                        : tag == L"ymin"sv ? &s->box.ymin
                        : tag == L"ymax"sv ? &s->box.ymax
                        : tag == L"zmin"sv ? &s->box.zmin
                        : tag == L"zmax"sv ? &s->box.zmax
                                           : nullptr;
    if (boxField)
        return ReadInt32(reader, *boxField);
    if (tag == L"Edited"sv)
        return reader.ReadValue(s->edited);
    if (tag == L"SupportAngle"sv)
        return reader.ReadValue(s->supportAngle);
    if (tag == L"SurfaceBorder"sv) {
        reader.PushTagHandlerHelper(new MSaxSurfaceBorder(s));
        return true;
    }
    // The parent test accepts only parameters directly below the surface.
    if (tag == L"BuildParameters"sv && parent == L"Surface"sv) {
        reader.PushTagHandlerHelper(new MSaxSupportBuildParameters(&s->parameters, &m_support->buildParameters));
        return true;
    }
    if (tag == L"SupportPlanes"sv) {
        reader.PushTagHandlerHelper(new MSaxSupportLineList(s));
        return true;
    }
    if (tag == L"Gussets"sv) {
        reader.PushTagHandlerHelper(new MSaxSupportGussetList(s));
        return true;
    }
    // A bare mesh without the item's other parts. It goes into the raw mesh of the same item that
    // VolumeSupport fills; Write uses only the latter form.
    if (tag == L"VolumeSupportStl"sv) {
        reader.PushTagHandlerHelper(new MSaxStlBase(Ensure(EnsureVolumeItem(s->meshes)->raw)));
        return true;
    }
    if (tag == L"VolumeSupport"sv) {
        reader.PushTagHandlerHelper(new MSaxSupportStl(EnsureVolumeItem(s->meshes)));
        return true;
    }
    if (tag == L"AngulationParameters"sv) {
        reader.PushTagHandlerHelper(new MSaxSupportAngulatedTransformation(&s->angulation));
        return true;
    }
    // Runs after the fixed names. The layer handler gets the surface's own layer, so the lines are
    // stored directly in place.
    for (const LineList& list : kLineLists)
        if (tag == list.tag) {
            reader.PushTagHandlerHelper(new MSaxContourLayer(&(s->*list.layer).layer));
            return true;
        }
    if (tag == L"SupportStls"sv) {
        reader.PushTagHandlerHelper(new MSaxSupportStlVector(&s->meshes));
        return true;
    }
    return false;
}

// ---------------------------------------------------------------- the border

namespace {

// One contour of "SurfaceBorder".
class MSaxSurfaceBorderContour : public ISAXPersistHelper {
public:
    // The contour already belongs to the surface's border; this handler only fills it and owns
    // neither object.
    MSaxSurfaceBorderContour(MStlBorderContour* contour, MSupportSurface* surface)
        : m_contour(contour), m_surface(surface)
    {
    }
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override
    {
        const std::wstring parent = reader.GetParentTag(1);
        if (parent == L"SurfaceBorderContourPointIndices"sv) {
            MeshXmlArrayLayout layout(1, L"ulong");
            layout.count = m_points;
            bool known = false;
            const bool accepted = layout.HandleLayout(tag, reader, known);
            m_points = layout.count;
            // The gussets' edge numbers refer to the border as read.
            if (tag == L"Count"sv && accepted)
                m_surface->borderValid = true;
            if (known)
                return accepted;
            if (tag != L"Data"sv)
                return false;
            std::unique_ptr<MeshXmlBlobIn> in = OpenDataBlob(reader);
            // Checked before the loop, so a count larger than the blob adds no points at all.
            if (!in || !in->Has(m_points, 4))
                return false;
            for (uint32_t k = 0; k < m_points; ++k) {
                uint32_t index = 0;
                in->GetU32(index);
                MStlBorderPointData data;
                // The number is kept in spare, the field the border's Write takes it from in index
                // form. The point itself has no coordinates of its own yet and is added at 0, 0.
                data.spare = index;
                m_contour->AddPoint(data, 0.0, 0.0);
            }
            return true;
        }
        // The element itself is accepted below, but its children are refused, so stored
        // coordinates are never used.
        if (parent == L"SurfaceBorderContourPointCoordinates"sv)
            return false;
        if (tag == L"SurfaceBorderContourPointIndices"sv || tag == L"SurfaceBorderContourPointCoordinates"sv)
            return true;
        // NumPoints and the array's Count set the same field. Write puts NumPoints first, so on
        // reading the Count has the last word.
        if (tag == L"NumPoints"sv)
            return ReadMeshXmlUInt32(reader, m_points);
        if (tag == L"Closed"sv) {
            bool closed = true;
            if (!reader.ReadValue(closed))
                return false;
            m_contour->closed = closed ? 1 : 0;
            return true;
        }
        return false;
    }

private:
    MStlBorderContour* m_contour;
    MSupportSurface* m_surface;
    uint32_t m_points = 0;
};

} // namespace

bool MSaxSurfaceBorder::Write(MSAXWriter& w) const
{
    MSupportSurface* s = m_surface;
    // A surface without an owner counts as not indexed, so its points are written through their
    // list indices.
    const bool indexed = s->owner && s->owner->trianglesAsIndices != 0;
    w.WriteStartTag(L"SurfaceBorder");
    WriteInt(w, L"NumContours", s->border.contourCount);
    bool ok = true;
    // The ok in the condition stops at the first contour that fails, after its end tags are
    // written.
    for (MStlBorderContour* c = s->border.head; c && ok; c = c->next) {
        w.WriteStartTag(L"SurfaceBorderContour");
        WriteInt(w, L"NumPoints", c->pointCount);
        WriteBool(w, L"Closed", c->closed != 0);
        w.WriteStartTag(L"SurfaceBorderContourPointIndices");
        ok = WriteArray(w, m_blobName, 1, L"ulong", c->pointCount, [&](MeshXmlBlobOut& out) {
            // Index form writes the number kept in spare, otherwise the list index of the mesh
            // point. A border point without a mesh point is written as kNoIndex, which keeps the
            // later entries in place.
            MStlBorderPoint* p = c->head;
            for (uint32_t i = 0; i < c->pointCount && p; ++i, p = MStlBorderContour::Next(p))
                out.PutU32(indexed ? p->data.spare : p->data.point ? ListIndex(p->data.point->GetListIndex()) : kNoIndex);
        });
        w.WriteEndTag(L"SurfaceBorderContourPointIndices");
        w.WriteEndTag(L"SurfaceBorderContour");
    }
    w.WriteEndTag(L"SurfaceBorder");
    return ok;
}

bool MSaxSurfaceBorder::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    if (tag == L"SurfaceBorder"sv || tag == L"SurfaceBorderContours"sv)
        return true;
    // The contours are counted as they come: the stored count is only checked to be a number.
    if (tag == L"NumContours"sv) {
        uint32_t contours = 0;
        return reader.GetParentTag(1) == L"SurfaceBorderContours"sv && ReadMeshXmlUInt32(reader, contours);
    }
    if (tag == L"SurfaceBorderContour"sv) {
        // The contour is added when its start tag arrives, so the contours keep the order of the
        // file, and one whose content fails stays in the border with the points read so far.
        reader.PushTagHandlerHelper(new MSaxSurfaceBorderContour(m_surface->border.AddContour(), m_surface));
        return true;
    }
    return false;
}

// ---------------------------------------------------------------- angulation

bool MSaxSupportAngulatedTransformation::Write(MSAXWriter& w) const
{
    const AngledTransformation& t = *m_t;
    w.WriteStartTag(L"AngulationParameters");
    WriteBool(w, L"Active", t.Active);
    w.WriteValue(L"Top", t.Top, 17, false);
    w.WriteValue(L"Bottom", t.Bottom, 17, false);
    // The three pairs are rounded by SixDigits, so 123.4567 reads back as 123.457.
    w.WriteValue(L"Shift", SixDigits(t.Shift));
    w.WriteValue(L"ScaleCenter", SixDigits(t.ScaleCenter));
    w.WriteValue(L"DraftShift", SixDigits(t.DraftShift));
    w.WriteEndTag(L"AngulationParameters");
    return true;
}

bool MSaxSupportAngulatedTransformation::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    AngledTransformation& t = *m_t;
    if (tag == L"Active"sv)
        return reader.ReadValue(t.Active);
    if (tag == L"Top"sv)
        return reader.ReadValue(t.Top);
    if (tag == L"Bottom"sv)
        return reader.ReadValue(t.Bottom);
    if (tag == L"Shift"sv)
        return ReadPair(reader, t.Shift);
    if (tag == L"ScaleCenter"sv)
        return ReadPair(reader, t.ScaleCenter);
    if (tag == L"DraftShift"sv)
        return ReadPair(reader, t.DraftShift);
    return false;
}

// ---------------------------------------------------------------- support meshes

bool MSaxSupportStlVector::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    if (tag != L"SupportStl"sv)
        return false;
    // The new item belongs to the set and the handler only fills it, so the items keep the order
    // of the file.
    reader.PushTagHandlerHelper(new MSaxSupportStl(m_set->AddItem()));
    return true;
}

bool MSaxSupportStl::Write(MSAXWriter& w) const
{
    // The raw mesh is required and an item without one fails. The trimmed and post-processed
    // meshes are optional, but once present they have to be written successfully.
    if (!m_item->raw || !WriteMesh(w, L"Stl", m_item->raw.get()))
        return false;
    if (m_item->trimmed && !WriteMesh(w, L"Trimmed", m_item->trimmed.get()))
        return false;
    if (m_item->postProcessed && !WriteMesh(w, L"PostProcessed", m_item->postProcessed.get()))
        return false;
    // Written after the raw mesh, because reading builds the tree information on that mesh.
    if (m_item->tree) {
        w.WriteStartTag(L"TreeSupport");
        const bool ok = MSupportTreeSupportInfoSax(m_item->tree.get()).Write(w);
        w.WriteEndTag(L"TreeSupport");
        return ok;
    }
    return true;
}

bool MSaxSupportStl::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    // Picks the slot to fill, not the mesh, so that Ensure can create the mesh in it when the tag
    // is accepted.
    std::unique_ptr<MStlBase>* mesh = tag == L"Stl"sv             ? &m_item->raw
                                      : tag == L"Trimmed"sv       ? &m_item->trimmed
                                      : tag == L"PostProcessed"sv ? &m_item->postProcessed
                                                                  : nullptr;
    if (tag == L"TreeSupport"sv) {
        // The mesh comes first in the file: the types follow its edges and points.
        if (!m_item->tree)
            m_item->tree = std::make_unique<TreeSupportInfo>(Ensure(m_item->raw));
        reader.PushTagHandlerHelper(new MSupportTreeSupportInfoSax(m_item->tree.get()));
        return true;
    }
    if (!mesh)
        return false;
    reader.PushTagHandlerHelper(new MSaxStlBase(Ensure(*mesh)));
    return true;
}

// ---------------------------------------------------------------- tree support information

bool MSupportTreeSupportInfoSax::Write(MSAXWriter& w) const
{
    // Branches go first, then nodes, one byte each and without a count. The bytes carry no key, so
    // reading depends on the same walking order as writing.
    for (const bool branches : {true, false}) {
        ISAXBlobWrite* blob = w.GetBlob();
        if (!blob || !blob->GetStream())
            return false;
        {
            // The surrounding block ends this object's life before the blob is handed to
            // WriteValue; keep that order.
            MeshXmlBlobOut out(blob->GetStream());
            if (branches)
                m_info->ForEachBranch([&](MStlGraphEdge& e) { out.PutByte(m_info->BranchType(e)); });
            else
                m_info->ForEachNode([&](MStlPoint& p) { out.PutByte(m_info->NodeType(p)); });
        }
        w.WriteValue(branches ? L"BranchesType" : L"NodesType", blob);
    }
    return true;
}

bool MSupportTreeSupportInfoSax::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    const bool branches = tag == L"BranchesType"sv;
    if (!branches && tag != L"NodesType"sv)
        return false;
    std::unique_ptr<MeshXmlBlobIn> in = OpenDataBlob(reader);
    if (!in)
        return false;
    // A short block leaves the rest at 0.
    bool more = true;
    // Once a read fails, more stays false and the rest of the walk changes nothing. Three bytes
    // for five branches set the first three, and the call still returns true.
    uint8_t b = 0;
    if (branches)
        m_info->ForEachBranch([&](MStlGraphEdge& e) {
            if (more && (more = in->GetByte(b)))
                m_info->SetBranchType(e, b);
        });
    else
        m_info->ForEachNode([&](MStlPoint& p) {
            if (more && (more = in->GetByte(b)))
                m_info->SetNodeType(p, b);
        });
    return true;
}
