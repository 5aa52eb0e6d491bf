/*
 * Writes a mesh as an XML element and reads it back tag by tag, with large arrays held in binary
 * blobs. Writing goes through points, index tables, features, masks and optional lists in a fixed
 * order, with scope objects that undo the temporary state on each return. Reading is a state
 * machine: the storage kind is chosen when Vertices opens, points are added from its Data, and its
 * end tag starts the index tables that later elements need. InitAfterLoading then finishes the
 * store, the textures and any pending change of storage. The destructor ends what an interrupted
 * read left open.
 */
#include "kernel/formats/MStlBaseSax.h"
#include <algorithm>
#include <atomic>
#include <vector>
#include "kernel/mesh/tracking/MIDCardSax.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/regions/MStlBaseFaceGroupInfo.h"
#include "kernel/mesh/core/MStlBaseProperties.h"
#include "kernel/mesh/tracking/MStlDependency.h"
#include "kernel/formats/MStlDependencyParsers.h"
#include "kernel/mesh/storage/MStlHybrid.h"
#include "kernel/mesh/elements/MStlPointRuns.h"
#include "kernel/mesh/core/MStlPosition.h"
#include "kernel/mesh/tracking/MStlRevision.h"
#include "kernel/mesh/features/MStlSurface.h"
#include "kernel/mesh/regions/MStlWireframe.h"
#include "kernel/formats/MStlCompressedMeshBlock.h"
#include "kernel/formats/MStlFaceGroupSax.h"
#include "kernel/formats/MStlFeatureSax.h"
#include "kernel/formats/MStlMasksSax.h"
#include "kernel/mesh/storage/MStlOnDiskStore.h"
#include "kernel/formats/MStlTextureSax.h"
#include "xmlpersist/MSAXReader.h"
#include "xmlpersist/MSAXWriter.h"
#include "xmlpersist/SAXStreamBinary.h"

namespace {

// Atomic, so the factory can be exchanged while other threads create handlers.
std::atomic<MeshXmlTextureHandlerFactory> g_textureFactory{&CreateMeshXmlTextureHandler};

IMeshXmlTextureHandler* MakeTextureHandler(MStlBase* mesh, bool skipGeometry)
{
    // Loaded once, so the pointer tested is the pointer called. A null factory turns texture
    // handling off, and callers must accept a null handler.
    const MeshXmlTextureHandlerFactory f = g_textureFactory.load();
    return f && mesh ? f(mesh, skipGeometry) : nullptr;
}

// The index scopes of one Write, ended on every way out.
struct WriteScopes {
    explicit WriteScopes(MStlBase* m) : mesh(m) {}
    // A copy would end the same tables a second time.
    WriteScopes(const WriteScopes&) = delete;
    WriteScopes& operator=(const WriteScopes&) = delete;
    ~WriteScopes()
    {
        // Ended in the reverse of the order in which Write begins them. Scopes that Write never
        // began are passed in their default state.
        MStlIndexing& ix = mesh->GetIndexing();
        ix.EndStlSurfaceTable(surfaces);
        ix.EndStlGraphEdgeTable(graphEdges);
        ix.EndStlTriangleTable(triangles);
        ix.EndStlPointIndexing(pointIndexing);
    }
    MStlBase* mesh;
    MStlIndexScope pointIndexing, triangles, graphEdges, surfaces;
};

// An on-disk store open for reading while the element is written.
struct StoreReading {
    // The storage state is looked at once, here; for a mesh that is not on disk the pointer stays
    // null and the destructor does nothing.
    explicit StoreReading(MStlBase* m) : mesh(m->GetStorageState() == MStlStorageState::OnDisk ? m : nullptr)
    {
        if (mesh)
            mesh->GetHybrid().GetStore().OpenForReading();
    }
    StoreReading(const StoreReading&) = delete;
    StoreReading& operator=(const StoreReading&) = delete;
    ~StoreReading()
    {
        if (mesh)
            mesh->GetHybrid().GetStore().CloseFiles();
    }
    MStlBase* mesh;
};

// Lets the dependency sections write through the mesh's own XML writer, which is borrowed and must
// outlive this object.
class SaxSectionWriter : public IStlDependencySectionWriter {
public:
    explicit SaxSectionWriter(MSAXWriter& w) : m_writer(w) {}
    void StartElement(const std::wstring& name) override { m_writer.WriteStartTag(name.c_str()); }
    void EndElement(const std::wstring& name) override { m_writer.WriteEndTag(name.c_str()); }
    MSAXWriter& GetWriter() override { return m_writer; }

private:
    MSAXWriter& m_writer;
};

// The end tag is written even when the content fails, so the tags stay balanced; the failure is
// then passed to the caller.
template <class F>
bool WriteChild(MSAXWriter& writer, const wchar_t* tag, F&& content)
{
    writer.WriteStartTag(tag);
    const bool ok = content();
    writer.WriteEndTag(tag);
    return ok;
}

} // namespace

// Applies to handlers made from now on; an MSaxStlBase that already exists keeps the one it made
// in its constructor.
void SetMeshXmlTextureHandlerFactory(MeshXmlTextureHandlerFactory factory)
{
    g_textureFactory.store(factory);
}

// ---------------------------------------------------------------------------------------
// Material

bool MStlMaterialSax::Write(MSAXWriter& writer) const
{
    const MStlDisplayAttributes& a = m_mesh->GetDisplayAttributes();
    writer.WriteValue(L"Ambient", a.material0);
    writer.WriteValue(L"Diffuse", a.colour);
    writer.WriteValue(L"Specular", a.material2);
    writer.WriteValue(L"Emissive", a.material3);
    writer.WriteValue(L"Shininess", a.materialValue, 8, false);
    return true;
}

bool MStlMaterialSax::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    // Each tag changes one field of a copy, which is set back only after the value was read, so an
    // unreadable value leaves the mesh's attributes as they were.
    MStlDisplayAttributes a = m_mesh->GetDisplayAttributes();
    uint32_t* colour = tag == L"Ambient"    ? &a.material0
                       : tag == L"Diffuse"  ? &a.colour
                       : tag == L"Specular" ? &a.material2
                       : tag == L"Emissive" ? &a.material3
                                            : nullptr;
    if (colour) {
        if (!ReadMeshXmlUInt32(reader, *colour))
            return false;
    } else if (tag == L"Shininess") {
        std::wstring text;
        reader.ReadValue(text);
        if (!ParseMeshXmlFloat(text, a.materialValue))
            return false;
    } else
        return false;
    m_mesh->SetDisplayAttributes(a);
    return true;
}

// ---------------------------------------------------------------------------------------
// Mesh element

MSaxStlBase::MSaxStlBase(MStlBase* mesh) : m_mesh(mesh), m_textures(MakeTextureHandler(mesh, false)) {}

// After a complete read this ends the point, graph edge and surface tables, which InitAfterLoading
// leaves running. After an interrupted one it also restores the point lookup and closes the store
// import.
MSaxStlBase::~MSaxStlBase()
{
    if (!m_mesh)
        return;
    if (m_verticesFinished)
        EndScope(m_pointTable, &MStlIndexing::EndStlPointTable);
    EndScope(m_triangleTable, &MStlIndexing::EndStlTriangleTable);
    EndScope(m_graphTable, &MStlIndexing::EndStlGraphEdgeTable);
    EndScope(m_surfaceTable, &MStlIndexing::EndStlSurfaceTable);
    // Still set only if the end of Vertices was never reached. Exceptions are swallowed because
    // one leaving a destructor would end the program.
    if (m_lookupDropped) {
        try {
            m_mesh->GetPointContainer().SetIndexMode(m_lookupMode, false);
        } catch (...) {
        }
    }
    if (m_storeOpen) {
        try {
            m_mesh->GetHybrid().EndStoreImport();
        } catch (...) {
        }
    }
}

// Tables that were never begun are skipped, so callers need not know how far reading got.
void MSaxStlBase::EndScope(MStlIndexScope& scope, void (MStlIndexing::*end)(MStlIndexScope&))
{
    if (scope.active)
        (m_mesh->GetIndexing().*end)(scope);
}

// Lets the owner give up the point table before this object is destroyed.
void MSaxStlBase::EndPointTable()
{
    if (m_mesh)
        EndScope(m_pointTable, &MStlIndexing::EndStlPointTable);
}

// The values that hold when the tags are absent. Write leaves HybridState out for standard
// storage, so its absence has to mean Standard.
void MSaxStlBase::SetDefaults()
{
    m_kindRead = MStlStorageState::Standard;
    m_sharedRead = true;
}

bool MSaxStlBase::Write(MSAXWriter& writer) const
{
    MStlBase* mesh = m_mesh;
    if (!mesh)
        return false;
    const MeshXmlSettings& s = Settings;
    const bool compressed = s.Compression != 0;
    // Compressed output works from standard storage. This must come before the store is opened and
    // the state is read below. Locals are destroyed in reverse, so the index tables end first,
    // then the store closes, and the storage scope goes last.
    MStlStorageStateScope storage(compressed ? mesh : nullptr, MStlStorageState::Standard);
    // Registers the key under which other elements can refer to this mesh.
    if (s.WriteId)
        writer.RegisterReference(MeshXmlReferenceKey(mesh));

    StoreReading store(mesh);
    MStlHybrid& hybrid = mesh->GetHybrid();
    const MStlStorageState state = mesh->GetStorageState();
    writer.WriteValue(L"Label", std::wstring(mesh->GetName()));
    if (state != MStlStorageState::Standard)
        writer.WriteValue(L"HybridState", std::wstring(state == MStlStorageState::Compact ? L"Compact" : L"OnDisk"));
    // Standard storage is always reported as shared; only the other two kinds carry a flag of
    // their own.
    bool shared = true;
    if (state == MStlStorageState::Compact)
        shared = hybrid.GetCompact().GetVerticesShared();
    else if (state == MStlStorageState::OnDisk)
        shared = hybrid.GetStore().verticesShared;
    writer.WriteValue(L"VerticesShared", shared);

    WriteScopes scopes(mesh);
    MStlIndexing& ix = mesh->GetIndexing();
    // Written even when it stays empty, because the reader chooses its storage at this tag and
    // starts its index tables at the end tag.
    writer.WriteStartTag(L"Vertices");
    if (!s.SkipGeometry) {
        ISAXBlobWrite* blob = writer.GetBlob(MeshXmlBlobName("vertices_ox", mesh));
        // Stays 0 when compressed or without a blob, so the array is then declared empty.
        uint32_t n = 0;
        bool numbered = false;
        if (!compressed && blob) {
            MeshXmlBlobOut out(blob->GetStream());
            if (state == MStlStorageState::Standard) {
                // Laid out and numbered for the triangles in one walk over the list (a cache
                // miss a point), on all cores for a long list.
                const uint32_t count = uint32_t(std::max<int32_t>(0, mesh->GetPointContainer().GetCount()));
                std::vector<uint8_t> bytes(12 * size_t(count));
                // Calls may come from several threads at once. No lock is needed, as point k
                // writes only its own 12 bytes: point 2 fills bytes 24 to 35. The buffer must not
                // be resized meanwhile.
                ix.BeginStlPointIndexing([&bytes, count](const MStlPoint& p, uint32_t k) {
                    // A number at or above the count would write past the end of the buffer.
                    if (k >= count)
                        return;
                    uint8_t* to = bytes.data() + 12 * size_t(k);
                    PutLE(to, uint32_t(p.x));
                    PutLE(to + 4, uint32_t(p.y));
                    PutLE(to + 8, uint32_t(p.z));
                });
                scopes.pointIndexing = ix.Scope();
                numbered = true;
                out.PutBytes(bytes.data(), bytes.size());
                n = count;
            } else {
                // Points in compact or on-disk storage are already known by their stored position,
                // so no numbering is begun for them.
                const uint32_t count = hybrid.GetPointCount();
                for (; n < count; ++n) {
                    int32_t x = 0, y = 0, z = 0;
                    hybrid.GetPoint(n, x, y, z);
                    out.PutI32(x);
                    out.PutI32(y);
                    out.PutI32(z);
                }
            }
        }
        // Without a blob the walk above did not run, but the points still need numbers for what is
        // written after them.
        if (!compressed && state == MStlStorageState::Standard && !numbered) {
            ix.BeginStlPointIndexing();
            scopes.pointIndexing = ix.Scope();
        }
        WriteMeshXmlArray(writer, 3, L"long", n, blob);
    }
    writer.WriteEndTag(L"Vertices");

    // The tables must be running before the first feature is written, and they stay so until Write
    // returns.
    ix.BeginStlTriangleTable(false);
    scopes.triangles = ix.Scope();
    ix.BeginStlGraphEdgeTable();
    scopes.graphEdges = ix.Scope();
    ix.BeginStlSurfaceTable();
    scopes.surfaces = ix.Scope();

    const bool skip = s.SkipGeometry;
    // Every early return from here on relies on the scope objects to end the tables and close the
    // store.
    if (!WriteChild(writer, L"MainFeature",
                    [&] { return MSaxStlFeature(&mesh->GetSurfaceList(), skip).WriteItem(writer, compressed); }))
        return false;
    if (compressed) {
        ISAXBlobWrite* blob = writer.GetBlob(MeshXmlBlobName("CvxCompressedMesh_0x", mesh));
        bool ok = false;
        // A missing blob is a failure here, unlike for the vertices: the block is the only place
        // where compressed geometry is written.
        if (blob) {
            MStlCompressedStreamerOut<MSAXStreamBinaryOut> block(mesh, blob->GetStream());
            // Modes 2 and 3 each switch on one option of the block; any other mode except 0 writes
            // it with both off.
            ok = block.Write(s.Compression == 2, s.Compression == 3);
            writer.WriteValue(L"CvxCompressedMesh", blob);
        }
        if (!ok)
            return false;
    }
    if (!WriteChild(writer, L"CurvesFeature",
                    [&] { return MSaxStlFeature(mesh->GetCurveList(), skip).WriteItem(writer, compressed); }))
        return false;
    if (!WriteChild(writer, L"GraphsFeature",
                    [&] { return MSaxStlFeature(mesh->GetGraphFeature(), skip).WriteItem(writer, compressed); }))
        return false;

    // The result is not looked at, since the material writer always returns true; the same goes
    // for the build properties below.
    WriteChild(writer, L"Material", [&] { return MStlMaterialSax(mesh).Write(writer); });
    WriteChild(writer, L"BaseAMBuildProperties", [&] {
        MStlBaseProperties& props = mesh->GetProperties();
        writer.WriteValue(L"IsSupposedSolid", props.isSupposedSolid);
        // Written only when true; on reading, a missing tag leaves the property as it is.
        if (props.isSupport)
            writer.WriteValue(L"IsSupport", true);
        return true;
    });

    MSaxStlMasks masks(mesh);
    if (MSaxStlMasks::HasColorMasksToWrite(mesh) &&
        !WriteChild(writer, L"ColorMasks", [&] { return masks.WriteColorMasks(writer); }))
        return false;
    if (MSaxStlMasks::HasDataMasksToWrite(mesh) &&
        !WriteChild(writer, L"DataMasks", [&] { return masks.WriteDataMasks(writer); }))
        return false;

    // A handler of its own, because m_textures was created with skipGeometry false and this call
    // may need true.
    if (std::unique_ptr<IMeshXmlTextureHandler> textures{MakeTextureHandler(mesh, skip)})
        textures->Write(writer, skip);

    if (!skip) {
        // Wireframe and bad edges need their setting, uncompressed output and a non-empty list.
        // Face IDs below depend only on the mesh having them.
        if (s.WriteWireframe && !compressed && mesh->GetWireframe() && mesh->GetWireframe()->GetCount() > 0 &&
            !WriteChild(writer, L"Wireframe",
                        [&] { return MSaxStlSurfaceBorder(mesh->GetWireframe(), skip).WriteItem(writer, false); }))
            return false;
        MStlSurfaceBorder& bad = mesh->GetSurfaceBorder(false);
        if (s.WriteBadEdges && !compressed && bad.GetCount() > 0 &&
            !WriteChild(writer, L"BadEdges", [&] { return MSaxStlSurfaceBorder(&bad, skip).WriteItem(writer, false); }))
            return false;
        if (MStlBaseFaceGroupInfo::Find(mesh) &&
            !WriteChild(writer, L"FaceIDs", [&] { return MStlBaseFaceGroupInfoSaxPersist(mesh).Write(writer); }))
            return false;
    }

    if (!WriteChild(writer, L"IDCard", [&] {
            return MStlRevisionSystem::MIDCardSax(MStlRevisionSystem::GetIDCard(mesh), s.ReadIdCardLinks)
                .Write(writer);
        }))
        return false;
    WriteChild(writer, L"PositionInfo", [&] { return MStlBasePositionSaxWrite(&mesh->GetPosition()).Write(writer); });
    SaxSectionWriter sections(writer);
    // Sections of attached dependencies come last; the reader hands over to them any tag it does
    // not know itself.
    WriteDependencySections(mesh->GetDependencies(), sections, nullptr);
    return true;
}

// Runs when Vertices opens, so HybridState and VerticesShared must have come before it. Example:
// StorageOnRead 1 with VerticesShared false loads into compact storage and sets m_converted, and
// InitAfterLoading then changes the mesh to standard.
void MSaxStlBase::DecideStorage()
{
    MStlHybrid& hybrid = m_mesh->GetHybrid();
    const MStlStorageState current = m_mesh->GetStorageState();
    MStlStorageState target = current;
    switch (Settings.StorageOnRead) {
    case 0:
        // Follows the file: the kind named by HybridState, or Standard without that tag.
        target = m_kindRead;
        break;
    case 1:
        target = m_sharedRead ? MStlStorageState::Standard : MStlStorageState::Compact;
        m_converted = !m_sharedRead;
        break;
    case 2:
        target = MStlStorageState::Compact;
        break;
    case 3:
        target = MStlStorageState::OnDisk;
        break;
    default:
        // By default the mesh keeps the storage it has; only unshared vertices headed for standard
        // storage take the detour through compact.
        if (current == MStlStorageState::Standard && !m_sharedRead) {
            target = MStlStorageState::Compact;
            m_converted = true;
        }
        break;
    }
    if (target != current)
        hybrid.SetStorageState(target);
    if (m_mesh->GetStorageState() != MStlStorageState::Standard) {
        // Done even when the kind did not change, so that loading starts afresh in storage the
        // mesh already used.
        hybrid.ResetForLoading(m_sharedRead);
        m_storeOpen = m_mesh->GetStorageState() == MStlStorageState::OnDisk;
        hybrid.ResetStoredBoundingBox();
    }
}

bool MSaxStlBase::ReadVertices(MSAXReader& reader)
{
    ISAXBlobRead* blob = nullptr;
    if (!reader.ReadValue(blob) || !blob || !blob->GetStream())
        return false;
    // The count comes from the layout tags, so they have to precede Data.
    const uint32_t count = m_vertexLayout.count;
    MeshXmlBlobIn in(*blob->GetStream());
    // Every record must be in the blob before any point is made.
    if (!in.Has(count, 12))
        return false;
    MStlHybrid& hybrid = m_mesh->GetHybrid();
    const bool standard = m_mesh->GetStorageState() == MStlStorageState::Standard;
    // The flag also protects the saved mode: a second Data would otherwise store mode 0 as the one
    // to restore.
    if (standard && !m_lookupDropped) {
        // Appended in file order without a coordinate search; the index comes back once the
        // point table holds the file order.
        m_lookupMode = m_mesh->GetPointContainer().GetMode();
        m_mesh->GetPointContainer().SetIndexMode(0, false);
        m_lookupDropped = true;
    }
    for (uint32_t i = 0; i < count; ++i) {
        int32_t x = 0, y = 0, z = 0;
        if (!in.GetI32(x) || !in.GetI32(y) || !in.GetI32(z))
            return false;
        if (standard)
            m_mesh->AddPoint(x, y, z, true);
        else
            hybrid.AddPoint(x, y, z);
    }
    return true;
}

bool MSaxStlBase::ReadCompressedBlock(MSAXReader& reader)
{
    // The block is read into standard storage whatever DecideStorage chose.
    if (m_mesh->GetStorageState() != MStlStorageState::Standard)
        m_mesh->GetHybrid().SetStorageState(MStlStorageState::Standard);
    MStlIndexing& ix = m_mesh->GetIndexing();
    // FinishVertices may have begun these tables already. With compact storage it began only the
    // surface table, so the triangle table starts here.
    if (!m_triangleTable.active) {
        ix.BeginStlTriangleTable(false);
        m_triangleTable = ix.Scope();
    }
    if (!m_surfaceTable.active) {
        ix.BeginStlSurfaceTable();
        m_surfaceTable = ix.Scope();
    }
    ISAXBlobRead* blob = nullptr;
    if (!reader.ReadValue(blob) || !blob || !blob->GetStream())
        return false;
    MStlCompressedStreamerIn<MSAXStreamBinaryIn> block(m_mesh, blob->GetStream());
    return block.Read();
}

void MSaxStlBase::FinishVertices()
{
    m_verticesFinished = true;
    MStlIndexing& ix = m_mesh->GetIndexing();
    // Must come before the lookup is switched back on below, while the points are still in file
    // order. Without a table no scope is kept, and nothing is ended later.
    if (!m_pointTable.active && ix.BeginStlPointTable(true))
        m_pointTable = ix.Scope();
    if (m_lookupDropped) {
        m_lookupDropped = false;
        m_mesh->GetPointContainer().SetIndexMode(m_lookupMode, false);
    }
    MStlHybrid& hybrid = m_mesh->GetHybrid();
    const MStlStorageState state = m_mesh->GetStorageState();
    // The flag is set again once the points are in, and the box is brought up to date from them;
    // on-disk storage takes just the flag.
    if (state == MStlStorageState::Compact) {
        hybrid.GetCompact().SetVerticesShared(m_sharedRead);
        hybrid.GetCompact().UpdateMeshBox();
    } else if (state == MStlStorageState::OnDisk)
        hybrid.GetStore().verticesShared = m_sharedRead;
    // Triangle and graph edge tables are needed only for standard storage, the surface table for
    // every kind.
    if (state == MStlStorageState::Standard) {
        if (!m_triangleTable.active) {
            ix.BeginStlTriangleTable(false);
            m_triangleTable = ix.Scope();
        }
        if (!m_graphTable.active) {
            ix.BeginStlGraphEdgeTable();
            m_graphTable = ix.Scope();
        }
    }
    if (!m_surfaceTable.active) {
        ix.BeginStlSurfaceTable();
        m_surfaceTable = ix.Scope();
    }
}

bool MSaxStlBase::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    // Once a compressed block has failed, every later tag is refused, so nothing more is read into
    // a half-filled mesh.
    if (m_error || !m_mesh)
        return false;
    MStlBase* mesh = m_mesh;
    const bool skip = Settings.SkipGeometry;
    if (tag == L"Label") {
        std::wstring text;
        reader.ReadValue(text);
        mesh->SetName(text.c_str());
        return true;
    }
    if (tag == L"HybridState") {
        std::wstring text;
        reader.ReadValue(text);
        // Any other text leaves the kind as it was, Standard unless set before.
        if (text == L"Standard")
            m_kindRead = MStlStorageState::Standard;
        else if (text == L"Compact")
            m_kindRead = MStlStorageState::Compact;
        else if (text == L"OnDisk")
            m_kindRead = MStlStorageState::OnDisk;
        return true;
    }
    if (tag == L"VerticesShared")
        return ReadMeshXmlBool(reader, m_sharedRead);
    if (tag == L"Vertices") {
        m_vertexLayout.Reset();
        DecideStorage();
        // No helper is pushed, so the child tags come back to this method and are recognised by
        // their parent below.
        return true;
    }
    if (tag == L"MainFeature") {
        reader.PushTagHandlerHelper(new MSaxStlFeature(&mesh->GetSurfaceList(), skip));
        return true;
    }
    const std::wstring parent = reader.GetParentTag(1);
    if (parent == L"Vertices") {
        bool known = false;
        const bool accepted = m_vertexLayout.HandleLayout(tag, reader, known);
        if (known) {
            // A large file goes to disk whatever DecideStorage chose. The switch has to happen at
            // Count, before Data adds the first point.
            if (tag == L"Count" && accepted && m_vertexLayout.count > OnDiskVertexThreshold &&
                mesh->GetStorageState() != MStlStorageState::OnDisk) {
                mesh->GetHybrid().SetStorageState(MStlStorageState::OnDisk);
                mesh->GetHybrid().ResetForLoading(m_sharedRead);
                mesh->GetHybrid().ResetStoredBoundingBox();
                m_storeOpen = true;
                // Cancels the planned change to standard storage, so the mesh stays on disk after
                // loading.
                m_converted = false;
            }
            return accepted;
        }
        return tag == L"Data" && ReadVertices(reader);
    }
    if (tag == L"CurvesFeature") {
        reader.PushTagHandlerHelper(new MSaxStlFeature(mesh->GetCurveList(), skip));
        return true;
    }
    if (tag == L"GraphsFeature") {
        reader.PushTagHandlerHelper(new MSaxStlFeature(mesh->GetGraphFeature(), skip));
        return true;
    }
    if (tag == L"CvxCompressedMesh") {
        if (!ReadCompressedBlock(reader)) {
            m_error = true;
            return false;
        }
        return true;
    }
    if (tag == L"Material") {
        reader.PushTagHandlerHelper(new MStlMaterialSax(mesh));
        return true;
    }
    // Accepted without a helper; its children arrive here and are handled by the parent test that
    // follows.
    if (tag == L"BaseAMBuildProperties")
        return true;
    if (parent == L"BaseAMBuildProperties") {
        MStlBaseProperties& props = mesh->GetProperties();
        if (tag == L"IsSupposedSolid")
            return ReadMeshXmlBool(reader, props.isSupposedSolid);
        if (tag == L"IsSupport")
            return ReadMeshXmlBool(reader, props.isSupport);
        return false;
    }
    if (tag == L"ColorMasks" || tag == L"DataMasks") {
        reader.PushTagHandlerHelper(new MSaxStlMasks(mesh));
        return true;
    }
    if (tag == L"Wireframe") {
        if (!mesh->GetWireframe())
            return false;
        reader.PushTagHandlerHelper(new MSaxStlSurfaceBorder(mesh->GetWireframe(), skip));
        return true;
    }
    if (tag == L"BadEdges") {
        reader.PushTagHandlerHelper(new MSaxStlSurfaceBorder(&mesh->GetSurfaceBorder(false), skip));
        return true;
    }
    // The texture handler is asked before the tags below, so any tag it accepts does not reach
    // them.
    if (m_textures && m_textures->HandleTag(tag, reader))
        return true;
    if (tag == L"FaceIDs") {
        // Face IDs are read only into standard storage; otherwise the element is refused.
        if (mesh->GetStorageState() != MStlStorageState::Standard)
            return false;
        // Starts from new information, so IDs the mesh had before do not mix with those read.
        MStlBaseFaceGroupInfo::Replace(mesh);
        reader.PushTagHandlerHelper(new MStlBaseFaceGroupInfoSaxPersist(mesh));
        return true;
    }
    if (tag == L"IDCard") {
        reader.PushTagHandlerHelper(
            new MStlRevisionSystem::MIDCardSax(MStlRevisionSystem::GetIDCard(mesh), Settings.ReadIdCardLinks));
        return true;
    }
    if (tag == L"PositionInfo") {
        reader.PushTagHandlerHelper(new MStlBasePositionSaxRead(&mesh->GetPosition()));
        return true;
    }
    // The parsers must be registered before the dispatch can find one. A tag that none of them
    // takes is refused through the returned value.
    RegisterKernelDependencyParsers();
    return DispatchDependencyElement(mesh->GetDependencies(), tag, reader, nullptr);
}

void MSaxStlBase::HandleEndTag(const std::wstring& tag)
{
    if (!m_mesh)
        return;
    if (tag == L"Vertices")
        FinishVertices();
    else if (tag == L"Wireframe") {
        // Marks the list just read as current. It is done at the end tag, when all its entries are
        // in, and only for standard storage.
        if (m_mesh->GetStorageState() == MStlStorageState::Standard && m_mesh->GetWireframe())
            m_mesh->GetWireframe()->GetCacheSlot().Validate();
    } else if (tag == L"BadEdges") {
        if (m_mesh->GetStorageState() == MStlStorageState::Standard)
            m_mesh->GetSurfaceBorder(false).GetCacheSlot().Validate();
    }
}

// To be called once the element has been read. The order matters: the store import ends first,
// textures finish while the triangle table is still active and the storage is the one loaded into,
// and only then is the storage changed.
void MSaxStlBase::InitAfterLoading()
{
    if (!m_mesh)
        return;
    MStlHybrid& hybrid = m_mesh->GetHybrid();
    if (m_storeOpen) {
        // Cleared before the call, so the destructor does not try again if ending the import
        // throws.
        m_storeOpen = false;
        // A compressed block may have moved the mesh to standard storage since the import began;
        // there is then no on-disk store to finish.
        if (m_mesh->GetStorageState() == MStlStorageState::OnDisk)
            hybrid.EndStoreImport();
    }
    if (m_mesh->GetStorageState() == MStlStorageState::Compact)
        hybrid.GetCompact().UpdateMeshBox();
    if (m_textures)
        m_textures->InitAfterLoading();
    // Completes the detour chosen by DecideStorage for files with unshared vertices.
    if (m_converted) {
        m_converted = false;
        hybrid.SetStorageState(MStlStorageState::Standard);
    }
    // The other tables stay active until the destructor, or until EndPointTable for the points.
    EndScope(m_triangleTable, &MStlIndexing::EndStlTriangleTable);
}
