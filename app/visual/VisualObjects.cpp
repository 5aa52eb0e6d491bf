/*
 * Implements mesh visuals, plane sections, their drawing parameters and the scene that lists them,
 * plus class registration and the entry point for reading. ReadVisObject registers the classes,
 * optionally raises a per-thread deferral count, and lets the handle read the object; a mesh
 * visual then decodes its data or just records where LoadMeshFrom can find it. A section takes its
 * mesh from its first source when Recompute runs. A scene pairs objects with parameters in layer
 * order and derives placements, bounds and the fitted window from them. Reading a scene goes
 * through AddObject, which rebuilds order and pass counts.
 */
#include "visual/VisualObjects.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/files/MTag.h"
#include "common/files/MFile.h"
#include "common/files/MFileMemory.h"
#include "kernel/formats/MStlCompressor.h"
#include "kernel/formats/MStlFiles.h"
#include "kernel/geometry/transforms/AxisLetters.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlBaseProperties.h"
#include "visual/ObjectChunks.h"
#include "visual/UpdateRecords.h"

namespace vis {

using namespace chunks;

namespace {

// Counts the deferral scopes open on this thread; reads on other threads are not affected.
thread_local int t_deferring = 0;

MDynBase* MakeMeshVisual()
{
    return new IVSTLData;
}
MDynBase* MakeMeshParameters()
{
    return new IVParSTLData;
}
MDynBase* MakeSection()
{
    return new IVSection;
}
MDynBase* MakeSectionParameters()
{
    return new IVParSection;
}
MDynBase* MakeScene()
{
    return new IVScene;
}
MDynBase* MakeSceneDependency()
{
    return new IVSceneDependency;
}

bool PutSceneReference(MFile& file, MUID& object)
{
    return PutBytes(file, "SC", 2) && object.WriteReference(file);
}

// "SC" and a reference within end: false on a wrong marker or a short read; the handle
// stays empty when the tag names no registered class.
bool GetSceneReference(MFile& file, int64_t end, MHDynBase& object)
{
    char marker[2];
    if (end - file.TELL() < 16 || !GetBytes(file, marker, 2) || marker[0] != 'S' || marker[1] != 'C')
        return false;
    if (!MUID::ReadReference(file, object))
        object.Release();
    return true;
}

// The class chunk at the file's position: 2 with its children listed (newer format), 1 for
// the older format, which holds nothing these classes read, 0 when it cannot be read.
int OpenFormat(MFile& file, Chunk& cls, std::vector<Chunk>& children)
{
    // A header that cannot be read and a failed child listing both give 0, while an older chunk
    // gives 1 before its content is looked at. Callers treat 1 as success with default values.
    if (!ReadHeader(file, cls, FileEnd(file)))
        return 0;
    if (cls.major <= 1)
        return 1;
    return ListChildren(file, cls, children) ? 2 : 0;
}

// Decodes `size` bytes at the file's position into an empty mesh; the decoder never reads
// beyond them.
bool DecodeMesh(MFile& file, int64_t size, MStlBase& mesh)
{
    // The memory stream takes a 32-bit length, so a larger or negative size is refused before the
    // buffer is allocated.
    if (size < 0 || size > int64_t(0x7FFFFFFF))
        return false;
    std::vector<unsigned char> bytes(static_cast<size_t>(size));
    if (!GetBytes(file, bytes.data(), unsigned(size)))
        return false;
    MFileMemory memory;
    if (!memory.OPEN_READ(int32_t(size), bytes.data()))
        return false;
    MStlCompressor compressor;
    compressor.SetMesh(&mesh);
    compressor.AttachStream(&memory);
    const bool ok = compressor.IsReadMode() && compressor.Run();
    // The compressor lets go of the memory stream before the mesh is updated. The update also runs
    // after a failed decode, when callers drop the mesh.
    compressor.AttachStream(nullptr);
    mesh.Update(0xFFFF);
    return ok;
}

} // namespace

ScopedDeferredMeshes::ScopedDeferredMeshes()
{
    // A count rather than a flag lets scopes nest: when an inner one ends, the count falls from 2
    // to 1 and deferral stays on for the outer one.
    ++t_deferring;
}
ScopedDeferredMeshes::~ScopedDeferredMeshes()
{
    --t_deferring;
}
bool ScopedDeferredMeshes::Active()
{
    return t_deferring > 0;
}

// ---- mesh visual -------------------------------------------------------------------------

IVSTLData::IVSTLData() : IVObject(3), m_mesh(new MStlBase()) {}

IVSTLData::~IVSTLData()
{
    if (m_ownsMesh)
        delete m_mesh;
}

const MDynClassInfo& IVSTLData::ClassInfo()
{
    static const MDynClassInfo info(ClassRegistry::Global(), "IVSTLData", "IVSTL", 2, 0, &MakeMeshVisual,
                                    "IVDependency");
    return info;
}

void IVSTLData::SetMesh(MStlBase* mesh, bool owns)
{
    // Passing the mesh already held changes just the ownership and deletes nothing. A null mesh is
    // accepted here and by GetBounds and ApplyParameters, but loading and CalculateStatistics need
    // a mesh object to work on.
    if (m_ownsMesh && m_mesh != mesh)
        delete m_mesh;
    m_mesh = mesh;
    m_ownsMesh = owns;
}

MStlBase* IVSTLData::ReleaseMesh()
{
    // The caller becomes responsible for deleting the result if the visual owned it; a borrowed
    // mesh still belongs to its owner. The visual goes on with a new empty mesh of its own, so
    // later loads have somewhere to put their triangles.
    MStlBase* mesh = m_mesh;
    m_mesh = new MStlBase();
    m_ownsMesh = true;
    return mesh;
}

bool IVSTLData::Write(MFile& file)
{
    return WriteClassChunk(
        file, *this, ClassInfo(), [&](MFile& f) { return WriteVisualPart(f); },
        [&](MFile& f) {
            // The stored size is the distance the stream moved, since the compressed length is not
            // known beforehand. The ratio needs binarySize from an earlier CalculateStatistics and
            // is -1 without it.
            const int64_t before = f.TELL();
            MStlCompressor compressor;
            compressor.SetMesh(m_mesh);
            compressor.AttachStream(&f);
            const bool ok = compressor.IsWriteMode() && compressor.Run();
            compressor.AttachStream(nullptr);
            if (!ok)
                return false;
            storedSize = f.TELL() - before;
            compressionRatio = binarySize > 0 ? float(storedSize) / float(binarySize) : -1.0f;
            return true;
        });
}


bool IVSTLData::Read(MFile& file)
{
    Chunk cls;
    std::vector<Chunk> children;
    if (!ReadHeader(file, cls, FileEnd(file)))
        return false;
    if (cls.major <= 1)
        return false; // the older mesh stream is not read
    if (!ListChildren(file, cls, children))
        return false;
    // The part with links and text may be missing, in which case those fields keep their values.
    // The DATA chunk below is required.
    if (const Chunk* part = FindChild(children, "IVDEPD", 2, 2))
        if (!file.SEEK(part->headerPos, 0) || !ReadVisualPart(file))
            return false;
    const Chunk* data = FindChild(children, "DATA", 2, 1);
    if (!data || data->major < 2)
        return false;
    // This raises the flag and does not lower it, so a visual already marked as deferred skips
    // decoding even outside a deferral scope.
    if (ScopedDeferredMeshes::Active())
        deferred = true;
    // Kind, offset and size are recorded before the branch because they are what LoadMeshFrom
    // needs to decode the same bytes later. LoadMesh also needs sourceFile, which is not set here.
    storageKind = 6;
    dataOffset = data->dataPos;
    storedSize = data->size;
    if (!file.SEEK(data->dataPos, 0))
        return false;
    // A deferred read steps over the data: the mesh and its statistics keep their earlier state.
    if (deferred)
        return file.SEEK(data->End(), 0);
    // Decoding goes into a separate mesh, so damaged data leaves the visual's own mesh untouched.
    MStlBase loaded;
    if (!DecodeMesh(file, data->size, loaded))
        return false;
    TakeLoadedMesh(loaded);
    CalculateStatistics();
    return file.SEEK(data->End(), 0);
}

void IVSTLData::TakeLoadedMesh(MStlBase& loaded)
{
    // Into the visual's own mesh object: callers may hold it.
    loaded.MoveTo(m_mesh);
    // The triangles were moved in behind the mesh's back, so it is told to update itself before
    // anyone queries it.
    m_mesh->Update(0xFFFF);
}

void IVSTLData::CalculateStatistics()
{
    triangleCount = int32_t(m_mesh->CountTriangles());
    MStlBaseStatistics statistics;
    m_mesh->GetProperties().CalculateStatisticsInUnit(nullptr, statistics, UnitUser);
    volume = statistics.volume;
    area = m_mesh->GetProperties().GetMeshSurfaceArea(UnitUser);
    // A binary STL file has an 84-byte head and 50 bytes per triangle, so 100 triangles give 5084
    // bytes. The sum is made in 64 bits and capped, because about 43 million triangles would
    // exceed a 32-bit size.
    binarySize = int32_t(std::min<int64_t>(50 * int64_t(triangleCount) + 84, 0x7FFFFFFF));
    // The size is at least 84, so the division is defined. With 1271 stored bytes against 5084 the
    // ratio is 0.25; a negative storedSize means it is unknown and gives -1.
    compressionRatio = storedSize >= 0 ? float(storedSize) / float(binarySize) : -1.0f;
}


bool IVSTLData::LoadMesh()
{
    MFile file;
    if (!file.OPEN_READ(sourceFile))
        return false;
    // The result is kept until the file is closed, so a failed load closes it too.
    const bool ok = LoadMeshFrom(file);
    file.CLOSE();
    return ok;
}

bool IVSTLData::LoadMeshFrom(MFile& stream)
{
    // The kind selects the decoder: 1 is ASCII STL, 2 is binary STL starting at dataOffset, and 6
    // is the compressed mesh of a DATA chunk. Except for ASCII the position comes from the
    // recorded offset, so the stream must be the file it was recorded for.
    switch (storageKind) {
    case 1:
        // An ASCII file is read from its beginning.
        if (!stream.SEEK(0, 0))
            return false;
        return ReadStlInto(stream, true);
    case 2:
        if (dataOffset < 0 || !stream.SEEK(dataOffset, 0))
            return false;
        return ReadStlInto(stream, false);
    case 6: {
        // The recorded range is checked against the real stream size, since the file may have
        // become shorter since the offset was noted.
        if (storedSize < 0 || dataOffset < 0 || dataOffset + storedSize > stream.SIZE() || !stream.SEEK(dataOffset, 0))
            return false;
        MStlBase loaded;
        if (!DecodeMesh(stream, storedSize, loaded))
            return false;
        // The statistics are not refreshed on this path; a caller that needs them runs
        // CalculateStatistics afterwards.
        TakeLoadedMesh(loaded);
        return true;
    }
    default:
        // The older mesh stream has no reader here.
        return false;
    }
}

bool IVSTLData::ReadStlInto(MFile& stream, bool ascii)
{
    // A damaged file (cut short, unreadable numbers) leaves the mesh as it was.
    MStlBase loaded;
    StlReadReport report;
    const int result = ascii ? loaded.ReadAsciiStl(stream, 0, 0, nullptr, &report)
                             : loaded.ReadStl(stream, 0, 0, nullptr, nullptr, &report);
    // A reader can return a nonzero result and still report damage, so both are tested before the
    // loaded mesh is taken over.
    if (result == 0 || report.damage != StlReadReport::Damage::None)
        return false;
    TakeLoadedMesh(loaded);
    return true;
}

void IVSTLData::GetBounds(float& xmin, float& xmax, float& ymin, float& ymax, float& zmin, float& zmax) const
{
    // A missing or empty mesh answers with the inverted empty box, which scene bounds skip.
    if (!m_mesh || m_mesh->CountTriangles() == 0) {
        IVDependency::GetBounds(xmin, xmax, ymin, ymax, zmin, zmax);
        return;
    }
    int32_t box[6];
    m_mesh->GetProperties().GetBoundingBox(box, nullptr, nullptr);
    // The box holds a minimum and maximum pair for x, then y, then z. The conversion to float is
    // exact up to 16,777,216 and may round beyond that.
    xmin = float(box[0]);
    xmax = float(box[1]);
    ymin = float(box[2]);
    ymax = float(box[3]);
    zmin = float(box[4]);
    zmax = float(box[5]);
}

void IVSTLData::GetParameters(MHDynBase& out)
{
    // Colours and other defaults come from the constructor of the created object. If creation
    // fails the cast gives null and the handle is passed back as Create left it.
    out.Create("IVParSTLData");
    if (auto* clip = dynamic_cast<IVParClip*>(out.Get())) {
        clip->clipNormal = {0, 0, 0};
        clip->clipOn = false;
    }
}

bool IVSTLData::ApplyParameters(MDynBase* engine, MDynBase* parameters)
{
    auto* drawer = dynamic_cast<IVDrawEngine*>(engine);
    if (!drawer || !parameters || !drawer->Apply(*parameters))
        return false;
    // The display flags are tested after ReadBack, so the test sees whatever that call left in the
    // parameters.
    drawer->ReadBack(*parameters);
    // Parameters without display flags draw no triangle.
    const auto* mesh = dynamic_cast<IVParSTLData*>(parameters);
    // Other parameter kinds, a cleared lowest flag bit or a missing mesh count as success with
    // nothing drawn; false is kept for an unusable engine or parameters it refuses.
    if (!mesh || !(mesh->displayFlags & 1) || !m_mesh)
        return true;
    m_mesh->ForEachTriangle([&](MStlTriangle* t) {
        float corners[3][3];
        for (int k = 0; k < 3; ++k) {
            corners[k][0] = float(t->points[k]->x);
            corners[k][1] = float(t->points[k]->y);
            corners[k][2] = float(t->points[k]->z);
        }
        drawer->DrawTriangle(t->normal, corners[0], corners[1], corners[2]);
    });
    return true;
}

// ---- mesh parameters ---------------------------------------------------------------------

const MDynClassInfo& IVParSTLData::ClassInfo()
{
    static const MDynClassInfo info(ClassRegistry::Global(), "IVParSTLData", "PSTL", 2, 0, &MakeMeshParameters,
                                    "IVParTriangle", "IVParBaseLine", "IVParClip");
    return info;
}

IVParSTLData::IVParSTLData()
{
    triangleColours = {Colour{0, 0, 0, 0}, Colour{32, 32, 32, 0}, Colour{192, 192, 192, 0}, Colour{32, 0, 0, 0},
                       Colour{192, 0, 0, 0}};
    colours = {Colour{255, 255, 255, 0}, Colour{0, 0, 0, 0}, Colour{255, 255, 0, 0}, Colour{255, 255, 0, 0}};
}

uint32_t IVParSTLData::PackedColour() const
{
    // The first component goes into the lowest byte: {255, 128, 0, 0} packs to 0x000080FF. The
    // other entries of colours take no part.
    const Colour& c = colours[0];
    return uint32_t(c[0]) | uint32_t(c[1]) << 8 | uint32_t(c[2]) << 16 | uint32_t(c[3]) << 24;
}

void IVParSTLData::SetPackedColour(uint32_t colour)
{
    // The narrowing casts keep the low byte after each shift, which makes this the exact inverse
    // of PackedColour.
    colours[0] = Colour{uint8_t(colour), uint8_t(colour >> 8), uint8_t(colour >> 16), uint8_t(colour >> 24)};
}

bool IVParSTLData::Write(MFile& file)
{
    // The parts, then the three settings, then the colours must keep this order, because Read
    // takes the DATA values one after another. Once a step fails the chain stops, and the chunks
    // are not ended.
    ChunkWriter cls("PSTL", 2, 1), data("DATA", 2, 0);
    bool ok = cls.Begin(file) && WriteUID(file, ClassInfo()) && WriteTrianglePart(file) && WriteLinePart(file) &&
              WriteClipPart(file) && data.Begin(file) && Put(file, displayFlags) && Put(file, setting2) &&
              Put(file, setting3);
    for (const Colour& c : colours)
        ok = ok && PutColour(file, c);
    return ok && data.End(file) && cls.End(file);
}

bool IVParSTLData::Read(MFile& file)
{
    Chunk cls;
    std::vector<Chunk> children;
    if (!OpenClass(file, cls, children, FileEnd(file)))
        return false;
    // A part that is absent is no error and leaves its values alone; a part that is present but
    // unreadable fails the whole read.
    if (const Chunk* c = FindChild(children, "PTRIAN", 2, 2))
        if (!ReadTrianglePart(file, *c))
            return false;
    if (const Chunk* c = FindChild(children, "PBLINE", 2, 2))
        if (!ReadLinePart(file, *c))
            return false;
    if (const Chunk* c = FindChild(children, "PCLIP", 2, 2))
        if (!ReadClipPart(file, *c))
            return false;
    const Chunk* data = nullptr;
    if (!SeekData(file, children, 2, data))
        return false;
    // SeekData can succeed without finding a DATA chunk; the settings and colours then keep their
    // present values.
    if (!data)
        return true;
    bool ok = Get(file, displayFlags) && Get(file, setting2) && Get(file, setting3);
    for (Colour& c : colours)
        ok = ok && GetColour(file, c);
    return ok && file.SEEK(cls.End(), 0);
}

// ---- section -----------------------------------------------------------------------------

IVSection::IVSection() : IVObject(2)
{
    SetRecompute(true);
}

IVSection::~IVSection()
{
    ClearContours();
}

const MDynClassInfo& IVSection::ClassInfo()
{
    static const MDynClassInfo info(ClassRegistry::Global(), "IVSection", "IVSEC", 1, 0, &MakeSection,
                                    "IVDependency");
    return info;
}

void IVSection::CopyFrom(const MDynBase& source)
{
    IVDependency::CopyFrom(source);
    if (const auto* other = dynamic_cast<const IVSection*>(&source)) {
        // The plane is taken over but no contours are; those come from running Recompute on the
        // copy.
        planePoint = other->planePoint;
        planeNormal = other->planeNormal;
    }
}

IVSTLData* IVSection::SourceMesh() const
{
    // Just the first source is considered, and it yields null when it is not a mesh visual.
    return Sources().empty() ? nullptr : dynamic_cast<IVSTLData*>(Sources().front().Get());
}

void IVSection::GetBounds(float& xmin, float& xmax, float& ymin, float& ymax, float& zmin, float& zmax) const
{
    // These are the bounds of the whole source mesh, not of the cut through it.
    if (const IVSTLData* mesh = SourceMesh())
        mesh->GetBounds(xmin, xmax, ymin, ymax, zmin, zmax);
    else
        IVDependency::GetBounds(xmin, xmax, ymin, ymax, zmin, zmax);
}

void IVSection::GetParameters(MHDynBase& out)
{
    out.Create("IVParSection");
    if (auto* line = dynamic_cast<IVParBaseLine*>(out.Get()))
        line->line.colour = Colour{255, 0, 0, 0};
}

void IVSection::ApplyTransform(const MTransform& t)
{
    // The point is rotated and shifted while the normal is only rotated, since a direction has no
    // position. Both products go to local arrays because the plane is still being read. Moving the
    // plane through (0, 0, 10) with normal (0, 0, 1) up by 5 gives the point (0, 0, 15) and the
    // same normal.
    float p[3], n[3];
    MultiplyF(p, t.linear, planePoint.data());
    MultiplyF(n, t.linear, planeNormal.data());
    for (int i = 0; i < 3; ++i) {
        planePoint[size_t(i)] = p[i] + t.translation[i];
        planeNormal[size_t(i)] = n[i];
    }
    // A section that has no mesh attached yet just keeps the new plane; its contours wait for the
    // first Recompute.
    if (GetMesh())
        Recompute();
}

void IVSection::Recompute()
{
    // Old contours go first, so a section whose source has disappeared ends up empty instead of
    // showing an outdated cut.
    ClearContours();
    IVSTLData* source = SourceMesh();
    if (!source || !source->GetMesh())
        return;
    // The source visual's own mesh pointer is handed over, without a copy being made here.
    SetMesh(source->GetMesh());
    // The plane is given as normal · x = d. The normal (0, 0, 1) with the point (3, 4, 10) gives d
    // = 10.
    const float d = planeNormal[0] * planePoint[0] + planeNormal[1] * planePoint[1] + planeNormal[2] * planePoint[2];
    SetPlane(planeNormal[0], planeNormal[1], planeNormal[2], d);
    Calculate();
}

bool IVSection::Write(MFile& file)
{
    return WriteClassChunk(
        file, *this, ClassInfo(), [&](MFile& f) { return WriteVisualPart(f); },
        [&](MFile& f) { return f.WRITE(planePoint.data(), 3) == 3 && f.WRITE(planeNormal.data(), 3) == 3; });
}

bool IVSection::Read(MFile& file)
{
    Chunk cls;
    if (!ReadHeader(file, cls, FileEnd(file)))
        return false;
    // In the older layout the point and normal follow the header directly, with no inner chunks,
    // so links and text stay as they are. A major version below 1 is refused.
    if (cls.major <= 1) {
        if (cls.major != 1)
            return false;
        return file.READ(planePoint.data(), 3) == 3 && file.READ(planeNormal.data(), 3) == 3;
    }
    // Content that holds no chunk at all is the older layout under a newer header: damaged.
    std::vector<Chunk> children;
    if (!ListChildren(file, cls, children) || (children.empty() && cls.size > 0))
        return false;
    // ReadClassChunk reads the header itself, so the position has to return to the start of the
    // chunk. The six plane values need 24 bytes.
    return file.SEEK(cls.headerPos, 0) &&
           ReadClassChunk(file, ClassInfo(), {{&IVDependency::ClassInfo(), [&](MFile& f) { return ReadVisualPart(f); }}},
                          [&](MFile& f, int64_t end) {
                              return end - f.TELL() >= 24 && f.READ(planePoint.data(), 3) == 3 &&
                                     f.READ(planeNormal.data(), 3) == 3;
                          });
}

// ---- section parameters ------------------------------------------------------------------

IVParSection::IVParSection()
{
    line.colour = Colour{255, 0, 0, 0};
}

const MDynClassInfo& IVParSection::ClassInfo()
{
    static const MDynClassInfo info(ClassRegistry::Global(), "IVParSection", "PSEC", 2, 0, &MakeSectionParameters,
                                    "IVParBaseLine");
    return info;
}

bool IVParSection::Write(MFile& file)
{
    // The line part carries the values; the DATA chunk is written empty.
    ChunkWriter cls("PSEC", 2, 1), data("DATA", 2, 0);
    return cls.Begin(file) && WriteUID(file, ClassInfo()) && WriteLinePart(file) && data.Begin(file) &&
           data.End(file) && cls.End(file);
}

bool IVParSection::Read(MFile& file)
{
    Chunk cls;
    std::vector<Chunk> children;
    const int format = OpenFormat(file, cls, children);
    // The older format succeeds and keeps the constructor's defaults, while an unreadable chunk
    // fails.
    if (format != 2)
        return format == 1;
    if (const Chunk* part = FindChild(children, "PBLINE", 2, 2))
        if (!ReadLinePart(file, *part))
            return false;
    return file.SEEK(cls.End(), 0);
}

// ---- scene -------------------------------------------------------------------------------

const MDynClassInfo& IVScene::ClassInfo()
{
    static const MDynClassInfo info(ClassRegistry::Global(), "IVScene", "IVSCN", 2, 2, &MakeScene, "IVViewPoint",
                                    "IVAxisOrient");
    return info;
}

size_t IVScene::AddObject(const MHDynBase& object, const MHDynBase& parameters, int8_t layer)
{
    SceneEntry entry;
    entry.object = object;
    entry.parameters = parameters;
    entry.layer = uint8_t(layer);
    entry.placement.Create();
    // Layers are stored as bytes but compared as signed numbers, so a stored 255 counts as -1. The
    // new entry goes behind those of its own layer: adding layer 0 to -1, 0, 0, 2 puts it at index
    // 3, which keeps insertion order within a layer.
    size_t at = 0;
    while (at < entries.size() && int8_t(entries[at].layer) <= layer)
        ++at;
    entries.insert(entries.begin() + ptrdiff_t(at), std::move(entry));
    if (const auto* visual = dynamic_cast<const IVObject*>(object.Get()))
        for (int k = 0; k < 4; ++k)
            if (visual->renderPasses & (1 << k)) {
                // An object with renderPasses 3 raises the first two counters and sets the two
                // lowest bits of passFlags.
                ++passCounts[k];
                passFlags = uint8_t(passFlags | (1 << k));
            }
    UpdateEntryTransform(at);
    return at;
}

void IVScene::UpdateEntryTransform(size_t index)
{
    if (index >= entries.size())
        return;
    SceneEntry& entry = entries[index];
    if (!entry.placement)
        entry.placement.Create();
    // The placement takes object coordinates into the scene's frame: first the object's own
    // transform, then the inverse of the scene's. With the scene axis at x = 10 and the object at
    // x = 30 the placement shifts by 20. It is a stored result, so it must be recomputed after
    // either one moves.
    MTransform scene, own;
    IVAxisOrient::GetTransform(scene);
    scene.Invert();
    if (const auto* visual = dynamic_cast<const IVObject*>(entry.object.Get()))
        visual->GetTransform(own);
    else
        own.SetIdentity();
    MTransform::Compose(entry.placement->transform, scene, own);
    entry.placement->transform.valid = true;
    changed = true;
}

size_t IVScene::IndexOf(const IVObject* object) const
{
    // The stored handles are cast to IVObject first so that pointers of the same type are
    // compared, which matters with virtual bases. The number of entries is the answer for an
    // object that is not found.
    for (size_t i = 0; i < entries.size(); ++i)
        if (dynamic_cast<const IVObject*>(entries[i].object.Get()) == object)
            return i;
    return entries.size();
}

namespace {

// This is the largest float, the same value the empty boxes use, so the equality tests in FitView
// recognise limits that nothing has changed.
constexpr float kBig = 3.4028235e38f;

// An entry counts towards the bounds when it, its object and its parameters are on.
const IVObject* Counting(const SceneEntry& e)
{
    const auto* visual = dynamic_cast<const IVObject*>(e.object.Get());
    const auto* par = dynamic_cast<const IVPar*>(e.parameters.Get());
    return e.visible && visual && visual->visible && par && par->active ? visual : nullptr;
}

} // namespace

void IVScene::GetBounds3D(float& xmin, float& xmax, float& ymin, float& ymax, float& zmin, float& zmax)
{
    float lo[3] = {kBig, kBig, kBig}, hi[3] = {-kBig, -kBig, -kBig};
    for (SceneEntry& e : entries) {
        const IVObject* visual = Counting(e);
        if (!visual)
            continue;
        float b[6];
        visual->GetBounds(b[0], b[1], b[2], b[3], b[4], b[5]);
        // An inverted box is empty; transforming its huge corners would spoil the merged limits.
        if (b[0] > b[1])
            continue;
        if (!e.placement)
            e.placement.Create();
        const MTransform& t = e.placement->transform;
        // The three bits of the corner number choose minimum or maximum for x, y and z: corner 5,
        // binary 101, is xmax, ymin, zmax. All eight are transformed because after a rotation a
        // different corner can be the outermost one.
        for (int corner = 0; corner < 8; ++corner) {
            const float p[3] = {b[corner & 1], b[2 + ((corner >> 1) & 1)], b[4 + ((corner >> 2) & 1)]};
            float q[3];
            MultiplyF(q, t.linear, p);
            for (int i = 0; i < 3; ++i) {
                q[i] += t.translation[i];
                lo[i] = std::min(lo[i], q[i]);
                hi[i] = std::max(hi[i], q[i]);
            }
        }
    }
    xmin = lo[0];
    xmax = hi[0];
    ymin = lo[1];
    ymax = hi[1];
    zmin = lo[2];
    zmax = hi[2];
}

void IVScene::GetBounds2D(float& xmin, float& xmax, float& ymin, float& ymax) const
{
    xmin = ymin = kBig;
    xmax = ymax = -kBig;
    for (const SceneEntry& e : entries) {
        const IVObject* visual = Counting(e);
        if (!visual)
            continue;
        // The 2D boxes are merged as the objects report them, without applying the placement.
        float b[4];
        visual->GetBounds2D(b[0], b[1], b[2], b[3]);
        if (b[0] > b[1])
            continue;
        xmin = std::min(xmin, b[0]);
        xmax = std::max(xmax, b[1]);
        ymin = std::min(ymin, b[2]);
        ymax = std::max(ymax, b[3]);
    }
}

void IVScene::FitView()
{
    // Making centre and target the same point keeps that point fixed when the view is rotated
    // later.
    auto place = [&](const float c[3]) {
        for (int i = 0; i < 3; ++i)
            centre[i] = target[i] = c[i];
    };
    const float origin[3] = {0, 0, 0};
    if (entries.empty()) {
        place(origin);
        const float w[4] = {0, 0, 300, 200};
        std::copy(w, w + 4, window);
        changed = true;
        return;
    }
    float b[6], f[4];
    GetBounds3D(b[0], b[1], b[2], b[3], b[4], b[5]);
    GetBounds2D(f[0], f[1], f[2], f[3]);
    // Without 2D content the box is still inverted, so this tells whether the window must also
    // cover flat objects.
    const bool flat = f[0] <= f[1];
    auto margin = [&] {
        // The margin is a twentieth of the diagonal: a 300 by 400 box has a diagonal of 500 and
        // gets 25. The differences are taken in double so that wide limits do not overflow a
        // float.
        const double w = double(f[1]) - f[0], h = double(f[3]) - f[2];
        return float(std::sqrt(w * w + h * h) / 20.0);
    };
    // Nothing spatial counts, so the window comes from the 2D box, with a default for a limit that
    // is still unset. With no 2D content either, 300 by 200 gives a margin of about 18 and a
    // window from (-18, -18) to (318, 218).
    if (b[0] == kBig) {
        if (f[0] == kBig)
            f[0] = 0;
        if (f[1] == -kBig)
            f[1] = 300;
        if (f[2] == kBig)
            f[2] = 0;
        if (f[3] == -kBig)
            f[3] = 200;
        const float m = margin();
        place(origin);
        const float w[4] = {f[0] - m, f[2] - m, f[1] + m, f[3] + m};
        std::copy(w, w + 4, window);
    } else {
        const float c[3] = {(b[0] + b[1]) / 2, (b[2] + b[3]) / 2, (b[4] + b[5]) / 2};
        float turned[3];
        // The current rotation is kept, and the translation is chosen so that the middle of the
        // box lands on itself.
        MultiplyF(turned, viewTransform.linear, c);
        for (int i = 0; i < 3; ++i)
            viewTransform.translation[i] = c[i] - turned[i];
        viewTransform.valid = true;
        place(c);
        const double dx = double(b[1]) - b[0], dy = double(b[3]) - b[2], dz = double(b[5]) - b[4];
        // Half the space diagonal is the radius of a sphere around the box, so the window holds
        // the content at whatever rotation. A box of 20 by 20 by 10 has a diagonal of 30 and gives
        // r = 15.
        const float r = float(std::sqrt(dx * dx + dy * dy + dz * dz) / 2);
        float w[4] = {c[0] - r, c[1] - r, c[0] + r, c[1] + r};
        if (flat) {
            const float m = margin();
            // The window can only grow here: it becomes the union of the sphere's square and the
            // 2D box with its margin.
            w[0] = std::min(w[0], f[0] - m);
            w[1] = std::min(w[1], f[2] - m);
            w[2] = std::max(w[2], f[1] + m);
            w[3] = std::max(w[3], f[3] + m);
        }
        std::copy(w, w + 4, window);
    }
    changed = true;
}

void IVScene::SetStandardView(int code)
{
    struct View {
        const wchar_t* code;
        float a, b, c;
    };
    static const View views[14] = {
        {L"ABR", 0, 0, 0},     {L"PBL", 0, 0, 0},    {L"LPB", 0, 0, 180},  {L"LAT", 0, 0, 0},   {L"RBP", 0, 0, 0},
        {L"LBA", 0, 0, 0},     {L"RBP", 20, -20, 0}, {L"RBP", 20, 20, 0},  {L"RBP", -20, -20, 0},
        {L"RBP", -20, 20, 0},  {L"LBA", 20, 20, 0},  {L"LBA", 20, -20, 0}, {L"LBA", -20, 20, 0},
        {L"LBA", -20, -20, 0},
    };
    // A code outside 0 to 13 falls back to the first view.
    const View& v = views[code >= 0 && code < 14 ? code : 0];
    // The scene's three axis letters are turned into a terminated string for the conversion, so
    // the result depends on the scene's own orientation as well as on the chosen view.
    const wchar_t own[4] = {wchar_t(IVAxisOrient::code[0]), wchar_t(IVAxisOrient::code[1]),
                            wchar_t(IVAxisOrient::code[2]), 0};
    float m[3][3];
    AxisLettersToMatrix(own, v.code, m);
    // The tilts follow the letter matrix in the order third, second, first axis, and changing that
    // order would change the view. Code 6 turns by 0, then by -20, then by 20.
    RotateMatrixF(2, m, v.c);
    RotateMatrixF(1, m, v.b);
    RotateMatrixF(0, m, v.a);
    float x = 0, y = 0, z = 0;
    MTransform::GetAnglesF(m, x, y, z);
    // Going through the angles lets SetRotation rebuild the translation, so the centre still lands
    // on the target in the new view.
    SetRotation(x, y, z);
}

bool IVScene::WriteScenePart(MFile& file)
{
    return WriteClassChunk(
        file, *this, ClassInfo(), [&](MFile& f) { return WriteViewPointPart(f); },
        [&](MFile& f) {
            // Entries whose object cannot be named are left out.
            const auto n = std::count_if(entries.begin(), entries.end(),
                                         [](const SceneEntry& e) { return Referable(e.object) != nullptr; });
            // The count precedes the records, so it has to use the same test as the loop below;
            // otherwise a reader would stop at the wrong place.
            bool ok = Put(f, int32_t(n));
            for (SceneEntry& e : entries) {
                MUID* object = Referable(e.object);
                if (!object)
                    continue;
                // Parameters that cannot be named are written as a 0 flag, and reading then asks
                // the object for its default parameters instead.
                MUID* parameters = Referable(e.parameters);
                ok = ok && PutSceneReference(f, *object) && Put(f, uint8_t(parameters ? 1 : 0));
                if (parameters)
                    ok = ok && PutSceneReference(f, *parameters);
                // The layer byte needs DATA 2.1 and the visible byte 2.2; the reader looks at the
                // minor version to know whether they are there.
                ok = ok && Put(f, e.layer) && Put(f, e.visible);
            }
            return ok && PutText(f, name) && Put(f, number);
        });
}

bool IVScene::ReadScenePart(MFile& file)
{
    Chunk cls;
    std::vector<Chunk> children;
    if (!OpenClass(file, cls, children, FileEnd(file)))
        return false;
    if (const Chunk* view = FindChild(children, "IVVPNT", 2, 2))
        if (!file.SEEK(view->headerPos, 0) || !ReadViewPointPart(file))
            return false;
    const Chunk* data = nullptr;
    if (!SeekData(file, children, 2, data))
        return false;
    if (!data)
        return true;
    const int64_t end = data->End();
    // List, counters and flags are reset together because AddObject builds them up again entry by
    // entry. A failure further down leaves the entries read so far in the scene.
    entries.clear();
    std::fill(passCounts, passCounts + 4, 0);
    passFlags = 0;
    int32_t n = 0;
    // An entry takes at least 17 bytes, 16 for its object reference and one for the flag, so 100
    // entries need 1700. An impossible count is refused before the loop starts, with the product
    // made in 64 bits.
    if (!Get(file, n) || n < 0 || int64_t(n) * 17 > end - file.TELL())
        return false;
    for (int32_t i = 0; i < n; ++i) {
        MHDynBase object, parameters;
        uint8_t has = 0, layer = 0, visibleByte = 1;
        if (!GetSceneReference(file, end, object) || !Get(file, has))
            return false;
        // Just the value 1 announces stored parameters; with other values a visual object supplies
        // its own defaults.
        if (has == 1) {
            if (!GetSceneReference(file, end, parameters))
                return false;
        } else if (auto* visual = dynamic_cast<IVObject*>(object.Get())) {
            visual->GetParameters(parameters);
        }
        // These bytes are read before deciding whether to skip the entry, so the next record
        // starts at the right place. Older data without them means layer 0 and visible.
        if (data->minor >= 1 && !Get(file, layer))
            return false;
        if (data->minor >= 2 && !Get(file, visibleByte))
            return false;
        // An object of a class this program does not know is skipped, and so is one that
        // is no visual object: a scene naming a scene would hold itself alive.
        if (!dynamic_cast<IVObject*>(object.Get()))
            continue;
        // The entry itself stays in the list, but without parameters it no longer counts towards
        // the scene's bounds.
        if (dynamic_cast<IVScene*>(parameters.Get()))
            parameters.Release();
        // AddObject sorts by layer, so the new entry need not be the last one; its returned index
        // is used to set the visible byte.
        if (object)
            entries[AddObject(object, parameters, int8_t(layer))].visible = visibleByte;
    }
    // DATA 2.0 ends after the entries; name and number follow from minor version 1 on.
    return data->minor < 1 || (GetText(file, name, end) && Get(file, number));
}

const MDynClassInfo& IVSceneDependency::ClassInfo()
{
    static const MDynClassInfo info(ClassRegistry::Global(), "IVSceneDependency", "IVSCND", 2, 1,
                                    &MakeSceneDependency, "IVScene", "MDependency");
    return info;
}

bool IVSceneDependency::Write(MFile& file)
{
    // The scene and link chunks are nested side by side, and this class adds no data of its own.
    return WriteClassChunk(
        file, *this, ClassInfo(), [&](MFile& f) { return WriteScenePart(f) && WriteDependencyPart(f); }, nullptr);
}

bool IVSceneDependency::Read(MFile& file)
{
    Chunk cls;
    std::vector<Chunk> children;
    const int format = OpenFormat(file, cls, children);
    if (format != 2)
        return format == 1;
    // Both parts are looked up by tag, so either may be absent and leaves its fields unchanged;
    // one that is present has to be readable.
    if (const Chunk* scene = FindChild(children, "IVSCN", 2, 2))
        if (!file.SEEK(scene->headerPos, 0) || !ReadScenePart(file))
            return false;
    if (const Chunk* links = FindChild(children, "MDEPD", 2, 2))
        if (!file.SEEK(links->headerPos, 0) || !ReadDependencyPart(file))
            return false;
    return true;
}

// ---- registration and reading ------------------------------------------------------------

void RegisterVisualObjectClasses()
{
    // The parameter classes come first because the mesh and section parameters name them as their
    // bases.
    RegisterParameterClasses();
    (void)IVSTLData::ClassInfo();
    (void)IVParSTLData::ClassInfo();
    (void)IVSection::ClassInfo();
    (void)IVParSection::ClassInfo();
    (void)IVScene::ClassInfo();
    (void)IVSceneDependency::ClassInfo();
}

void RegisterVisualClasses()
{
    (void)MUID::ClassInfo();
    (void)MDependency::ClassInfo();
    // Bases are registered before the classes built on them: axes, then the visual base, then the
    // objects of this file.
    RegisterAxisClasses();
    RegisterVisualBaseClasses();
    RegisterVisualObjectClasses();
    RegisterUpdateClasses();
}

int ReadVisObject(MFile& file, MHDynBase& object, bool deferMeshes)
{
    // The class tags in the file must be known before the handle can create an object. The class
    // records are function-local statics, so repeated calls do not build them again.
    RegisterVisualClasses();
    if (!deferMeshes)
        return object.Read(file);
    // The scope covers the whole read, including mesh visuals reached through a scene on this
    // thread, and ends on return even when the read fails.
    ScopedDeferredMeshes deferring;
    return object.Read(file);
}

} // namespace vis
