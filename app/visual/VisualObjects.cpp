#include "visual/VisualObjects.h"

#include <atomic>
#include <cstring>
#include <ctime>

#include "base/files/MTag.h"
#include "visual/ObjectChunks.h"
#include "common/files/MFile.h"
#include "common/files/MFileMemory.h"
#include "kernel/formats/MStlCompressor.h"
#include "kernel/mesh/core/MStlBase.h"

namespace vis {

using namespace chunks;

namespace {

bool PutUid(MFile& file, Uid& uid)
{
    if (uid.IsNull())
        uid = NewUid();
    return Put(file, uid.first) && Put(file, uid.second);
}

bool WriteIdentity(MFile& file, Uid& uid)
{
    ChunkWriter tag("MUID", 2, 0);
    return tag.Begin(file) && PutUid(file, uid) && tag.End(file);
}

bool PutReference(MFile& file, const char* marker, const Reference& ref)
{
    return PutBytes(file, marker, 2) && PutBytes(file, ref.tag.data(), 6) && Put(file, ref.uid.first) &&
           Put(file, ref.uid.second);
}
bool GetReference(MFile& file, const char* marker, Reference& ref)
{
    char m[2];
    return GetBytes(file, m, 2) && m[0] == marker[0] && m[1] == marker[1] && GetBytes(file, ref.tag.data(), 6) &&
           Get(file, ref.uid.first) && Get(file, ref.uid.second);
}

Reference ReferenceTo(const VisObject& object)
{
    Reference ref;
    // The tag field is six bytes without a terminator; shorter tags stay zero-padded.
    const char* tag = object.Tag();
    std::memcpy(ref.tag.data(), tag, strnlen(tag, ref.tag.size()));
    ref.uid = object.uid;
    return ref;
}

// ---- parts -------------------------------------------------------------------------------

bool WriteObjectPart(MFile& file, const DependencyPart& d)
{
    ChunkWriter mouse("IVOBJM", 2, 1), empty("DATA", 2, 0);
    return mouse.Begin(file) &&
           WriteLeafClass(file, "IVOBJ", 2, 0, [&] { return Put(file, d.visible); }) && empty.Begin(file) &&
           empty.End(file) && mouse.End(file);
}

// A count, then that many references.
bool WriteReferences(MFile& file, const std::vector<Reference>& list)
{
    bool ok = Put(file, int32_t(list.size()));
    for (const Reference& r : list)
        ok = ok && PutReference(file, "MD", r);
    return ok;
}

bool WriteDependencyLinks(MFile& file, DependencyPart& d)
{
    return WriteLeafClass(file, "MDEPD", 2, 0, [&] {
        return Put(file, d.linkValue1) && Put(file, d.linkValue2) && WriteReferences(file, d.sources) &&
               WriteReferences(file, d.dependents);
    });
}

bool WriteVisualPart(MFile& file, DependencyPart& d)
{
    ChunkWriter cls("IVDEPD", 2, 1), data("DATA", 2, 0);
    return cls.Begin(file) && WriteObjectPart(file, d) && WriteDependencyLinks(file, d) && data.Begin(file) &&
           PutText(file, d.text) && data.End(file) && cls.End(file);
}

bool ReadObjectVisible(MFile& file, const Chunk& obj, DependencyPart& d)
{
    std::vector<Chunk> children;
    if (!ListChildren(file, obj, children))
        return false;
    const Chunk* data = nullptr;
    if (!SeekData(file, children, 2, data))
        return false;
    return !data || data->size < 1 || Get(file, d.visible);
}

// A count, then that many references; a count the chunk cannot hold is refused before
// anything is allocated.
bool ReadReferences(MFile& file, int64_t end, std::vector<Reference>& list)
{
    int32_t n = 0;
    if (!Get(file, n) || n < 0 || int64_t(n) * 16 > end - file.TELL())
        return false;
    list.assign(size_t(n), Reference{});
    for (Reference& r : list)
        if (!GetReference(file, "MD", r))
            return false;
    return true;
}

bool ReadLinks(MFile& file, const Chunk& chunk, DependencyPart& d)
{
    std::vector<Chunk> children;
    if (chunk.major < 2 || !ListChildren(file, chunk, children))
        return false;
    const Chunk* data = nullptr;
    if (!SeekData(file, children, 2, data))
        return false;
    if (!data)
        return true;
    const int64_t end = data->End();
    return Get(file, d.linkValue1) && Get(file, d.linkValue2) && ReadReferences(file, end, d.sources) &&
           ReadReferences(file, end, d.dependents);
}

bool ReadVisualPart(MFile& file, const Chunk& chunk, DependencyPart& d)
{
    std::vector<Chunk> children;
    if (!ListChildren(file, chunk, children))
        return false;
    if (const Chunk* mouse = FindChild(children, "IVOBJM", 2, 2)) {
        std::vector<Chunk> inner;
        if (!ListChildren(file, *mouse, inner))
            return false;
        if (const Chunk* obj = FindChild(inner, "IVOBJ", 2, 2))
            if (!ReadObjectVisible(file, *obj, d))
                return false;
    }
    if (const Chunk* links = FindChild(children, "MDEPD", 2, 2))
        if (!ReadLinks(file, *links, d))
            return false;
    const Chunk* data = nullptr;
    if (!SeekData(file, children, 2, data))
        return false;
    return !data || GetText(file, d.text, data->End());
}

// ---- parameters --------------------------------------------------------------------------

bool WriteParPart(MFile& file, const IVParSTLData& p)
{
    return WriteLeafClass(file, "PAR", 2, 1, [&] { return Put(file, uint8_t(p.override_)) && Put(file, uint8_t(p.active)); });
}

template <typename F>
bool WriteParClass(MFile& file, const char* tag, const IVParSTLData& p, F fields)
{
    ChunkWriter cls(tag, 2, 1), data("DATA", 2, 0);
    return cls.Begin(file) && WriteParPart(file, p) && data.Begin(file) && fields() && data.End(file) && cls.End(file);
}

bool ReadParPart(MFile& file, const Chunk& chunk, IVParSTLData& p)
{
    std::vector<Chunk> children;
    if (!ListChildren(file, chunk, children))
        return false;
    const Chunk* data = nullptr;
    if (!SeekData(file, children, 2, data))
        return false;
    if (!data)
        return true;
    uint8_t over = 0, active = 1;
    if (!Get(file, over))
        return false;
    p.override_ = over != 0;
    if (data->minor >= 1) {
        if (!Get(file, active))
            return false;
        p.active = active != 0;
    }
    return true;
}

// A class chunk: its base part `baseTag` through `base` when present (a present part that
// fails fails the class), then its DATA of major `major` through `fields` when present.
template <typename B, typename F>
bool ReadClassParts(MFile& file, const Chunk& chunk, const char* baseTag, B base, uint8_t major, F fields)
{
    std::vector<Chunk> children;
    if (!ListChildren(file, chunk, children))
        return false;
    if (const Chunk* part = baseTag ? FindChild(children, baseTag, 2, 2) : nullptr)
        if (!base(*part))
            return false;
    const Chunk* data = nullptr;
    if (!SeekData(file, children, major, data))
        return false;
    return !data || fields(*data);
}

// A parameter class: its "PAR" part, then its DATA through `fields`.
template <typename F>
bool ReadParClass(MFile& file, const Chunk& chunk, IVParSTLData& p, F fields)
{
    return ReadClassParts(
        file, chunk, "PAR", [&](const Chunk& par) { return ReadParPart(file, par, p); }, 2,
        [&](const Chunk&) { return fields(); });
}

} // namespace

Uid NewUid()
{
    static std::atomic<uint32_t> counter{0};
    static const uint32_t start = uint32_t(std::time(nullptr));
    Uid uid;
    uid.first = counter.fetch_add(1) * 1664525u + 1013904223u;
    uid.second = start * 1664525u + 1013904223u;
    if (uid.IsNull())
        uid.second = 1;
    return uid;
}

std::string Reference::TagText() const
{
    return std::string(tag.data(), strnlen(tag.data(), 6));
}

// ---- mesh visual -------------------------------------------------------------------------

IVSTLData::IVSTLData() : m_mesh(new MStlBase()) {}

IVSTLData::~IVSTLData()
{
    if (m_ownsMesh)
        delete m_mesh;
}

void IVSTLData::SetMesh(MStlBase* mesh, bool owns)
{
    if (m_ownsMesh && m_mesh != mesh)
        delete m_mesh;
    m_mesh = mesh;
    m_ownsMesh = owns;
}

MStlBase* IVSTLData::ReleaseMesh()
{
    MStlBase* mesh = m_mesh;
    m_mesh = new MStlBase();
    m_ownsMesh = true;
    return mesh;
}

bool IVSTLData::Write(MFile& file)
{
    ChunkWriter cls("IVSTL", 2, 1), data("DATA", 2, 0);
    if (!cls.Begin(file) || !WriteIdentity(file, uid) || !WriteVisualPart(file, dependency) || !data.Begin(file))
        return false;
    const int64_t before = file.TELL();
    MStlCompressor compressor;
    compressor.SetMesh(m_mesh);
    compressor.AttachStream(&file);
    const bool ok = compressor.IsWriteMode() && compressor.Run();
    compressor.AttachStream(nullptr);
    if (!ok)
        return false;
    storedSize = int32_t(file.TELL() - before);
    compressionRatio = binarySize > 0 ? float(storedSize) / float(binarySize) : -1.0f;
    return data.End(file) && cls.End(file);
}

namespace {
// Decodes `size` bytes at the file's position into the mesh; the decoder never reads
// beyond them.
bool DecodeMesh(MFile& file, int64_t size, MStlBase& mesh)
{
    if (size < 0 || size > int64_t(0x7FFFFFFF))
        return false;
    std::vector<unsigned char> bytes(static_cast<size_t>(size));
    if (!GetBytes(file, bytes.data(), unsigned(size)))
        return false;
    MFileMemory memory;
    if (!memory.OPEN_READ(int32_t(size), bytes.data()))
        return false;
    mesh.Clear(false);
    MStlCompressor compressor;
    compressor.SetMesh(&mesh);
    compressor.AttachStream(&memory);
    const bool ok = compressor.IsReadMode() && compressor.Run();
    compressor.AttachStream(nullptr);
    mesh.Update(0xFFFF);
    return ok;
}
} // namespace

bool IVSTLData::Read(MFile& file)
{
    Chunk cls;
    std::vector<Chunk> children;
    const int64_t limit = FileEnd(file);
    if (!ReadHeader(file, cls, limit))
        return false;
    if (cls.major <= 1)
        return false; // the older mesh stream is not read
    if (!ListChildren(file, cls, children))
        return false;
    if (const Chunk* part = FindChild(children, "IVDEPD", 2, 2))
        if (!ReadVisualPart(file, *part, dependency))
            return false;
    name = dependency.text;
    const Chunk* data = FindChild(children, "DATA", 2, 1);
    if (!data || data->major < 2)
        return false;
    storageKind = 6;
    dataOffset = data->dataPos;
    storedSize = int32_t(std::min<int64_t>(data->size, 0x7FFFFFFF));
    if (!file.SEEK(data->dataPos, 0))
        return false;
    if (deferred)
        return file.SEEK(data->End(), 0);
    if (!DecodeMesh(file, data->size, *m_mesh))
        return false;
    triangleCount = int32_t(m_mesh->CountTriangles());
    binarySize = int32_t(std::min<int64_t>(50 * int64_t(triangleCount) + 84, 0x7FFFFFFF));
    compressionRatio = float(storedSize) / float(binarySize);
    return file.SEEK(data->End(), 0);
}

bool IVSTLData::LoadMesh()
{
    MFile file;
    if (!file.OPEN_READ(sourceFile))
        return false;
    const bool ok = LoadMeshFrom(file);
    file.CLOSE();
    return ok;
}

bool IVSTLData::LoadMeshFrom(MFile& stream)
{
    if (storageKind != 6 || storedSize < 0 || dataOffset < 0 || dataOffset + storedSize > stream.SIZE() ||
        !stream.SEEK(dataOffset, 0))
        return false;
    return DecodeMesh(stream, storedSize, *m_mesh);
}

// ---- mesh parameters ---------------------------------------------------------------------

IVParSTLData::IVParSTLData()
{
    triangleColours = {Colour{0, 0, 0, 0}, Colour{32, 32, 32, 0}, Colour{192, 192, 192, 0}, Colour{32, 0, 0, 0},
                       Colour{192, 0, 0, 0}};
    colours = {Colour{255, 255, 255, 0}, Colour{0, 0, 0, 0}, Colour{255, 255, 0, 0}, Colour{255, 255, 0, 0}};
}

uint32_t IVParSTLData::PackedColour() const
{
    const Colour& c = colours[0];
    return uint32_t(c[0]) | uint32_t(c[1]) << 8 | uint32_t(c[2]) << 16 | uint32_t(c[3]) << 24;
}

void IVParSTLData::SetPackedColour(uint32_t colour)
{
    colours[0] = Colour{uint8_t(colour), uint8_t(colour >> 8), uint8_t(colour >> 16), uint8_t(colour >> 24)};
}

bool IVParSTLData::Write(MFile& file)
{
    ChunkWriter cls("PSTL", 2, 1), data("DATA", 2, 0);
    bool ok = cls.Begin(file) && WriteIdentity(file, uid);
    ok = ok && WriteParClass(file, "PTRIAN", *this, [&] {
        bool good = true;
        for (const Colour& c : triangleColours)
            good = good && PutColour(file, c);
        return good && Put(file, triangleStyle);
    });
    ok = ok && WriteParClass(file, "PBLINE", *this, [&] {
        return PutColour(file, lineColour) && Put(file, lineValue2) && Put(file, lineValue3) && Put(file, lineSize);
    });
    ok = ok && WriteParClass(file, "PCLIP", *this, [&] {
        return file.WRITE(clipNormal.data(), 3) == 3 && file.WRITE(clipPoint.data(), 3) == 3 &&
               Put(file, uint8_t(clipOn));
    });
    ok = ok && data.Begin(file) && Put(file, displayFlags) && Put(file, setting2) && Put(file, setting3);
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
    if (const Chunk* c = FindChild(children, "PTRIAN", 2, 2)) {
        if (!ReadParClass(file, *c, *this, [&] {
                for (Colour& colour : triangleColours)
                    if (!GetColour(file, colour))
                        return false;
                return Get(file, triangleStyle);
            }))
            return false;
    }
    if (const Chunk* c = FindChild(children, "PBLINE", 2, 2)) {
        if (!ReadParClass(file, *c, *this, [&] {
                return GetColour(file, lineColour) && Get(file, lineValue2) && Get(file, lineValue3) &&
                       Get(file, lineSize);
            }))
            return false;
    }
    if (const Chunk* c = FindChild(children, "PCLIP", 2, 2)) {
        if (!ReadParClass(file, *c, *this, [&] {
                uint8_t on = 0;
                if (file.READ(clipNormal.data(), 3) != 3 || file.READ(clipPoint.data(), 3) != 3 || !Get(file, on))
                    return false;
                clipOn = on != 0;
                return true;
            }))
            return false;
    }
    const Chunk* data = nullptr;
    if (!SeekData(file, children, 2, data))
        return false;
    if (!data)
        return true;
    bool ok = Get(file, displayFlags) && Get(file, setting2) && Get(file, setting3);
    for (Colour& c : colours)
        ok = ok && GetColour(file, c);
    return ok && file.SEEK(cls.End(), 0);
}

// ---- section -----------------------------------------------------------------------------

bool IVSection::Write(MFile& file)
{
    ChunkWriter cls("IVSEC", 2, 1), data("DATA", 1, 0);
    return cls.Begin(file) && WriteIdentity(file, uid) && WriteVisualPart(file, dependency) && data.Begin(file) &&
           file.WRITE(planePoint.data(), 3) == 3 && file.WRITE(planeNormal.data(), 3) == 3 && data.End(file) &&
           cls.End(file);
}

bool IVSection::Read(MFile& file)
{
    Chunk cls;
    if (!ReadHeader(file, cls, FileEnd(file)))
        return false;
    if (cls.major <= 1) {
        if (cls.major != 1)
            return false;
        return file.READ(planePoint.data(), 3) == 3 && file.READ(planeNormal.data(), 3) == 3;
    }
    return ReadClassParts(
        file, cls, "IVDEPD", [&](const Chunk& part) { return ReadVisualPart(file, part, dependency); }, 1,
        [&](const Chunk&) { return file.READ(planePoint.data(), 3) == 3 && file.READ(planeNormal.data(), 3) == 3; });
}

// ---- scene -------------------------------------------------------------------------------

void IVScene::AddEntry(const VisObject& object, const VisObject* parameters, int8_t layer)
{
    SceneEntry entry;
    entry.object = ReferenceTo(object);
    if (parameters) {
        entry.hasParameters = true;
        entry.parameters = ReferenceTo(*parameters);
    }
    entry.layer = uint8_t(layer);
    size_t at = 0;
    while (at < entries.size() && int8_t(entries[at].layer) <= layer)
        ++at;
    entries.insert(entries.begin() + ptrdiff_t(at), entry);
}

bool IVScene::WriteScenePart(MFile& file)
{
    ChunkWriter cls("IVSCN", 2, 1), data("DATA", 2, 2);
    bool ok = cls.Begin(file) &&
              WriteLeafClass(file, "IVVPNT", 2, 0, [&] { return file.WRITE(viewPoint.data(), 13) == 13; }) &&
              data.Begin(file) && Put(file, int32_t(entries.size()));
    for (SceneEntry& e : entries) {
        ok = ok && PutReference(file, "SC", e.object) && Put(file, uint8_t(e.hasParameters));
        if (e.hasParameters)
            ok = ok && PutReference(file, "SC", e.parameters);
        ok = ok && Put(file, e.layer) && Put(file, e.visible);
    }
    return ok && PutText(file, name) && Put(file, number) && data.End(file) && cls.End(file);
}

bool IVScene::ReadScenePart(MFile& file)
{
    Chunk cls;
    std::vector<Chunk> children;
    if (!OpenClass(file, cls, children, FileEnd(file)))
        return false;
    if (const Chunk* vp = FindChild(children, "IVVPNT", 2, 2)) {
        std::vector<Chunk> inner;
        if (!ListChildren(file, *vp, inner))
            return false;
        const Chunk* data = nullptr;
        if (!SeekData(file, inner, 2, data))
            return false;
        if (data && file.READ(viewPoint.data(), 13) != 13)
            return false;
    }
    const Chunk* data = nullptr;
    if (!SeekData(file, children, 2, data))
        return false;
    if (!data)
        return true;
    const int64_t end = data->End();
    int32_t n = 0;
    if (!Get(file, n) || n < 0 || int64_t(n) * 17 > end - file.TELL())
        return false;
    entries.assign(size_t(n), SceneEntry{});
    for (SceneEntry& e : entries) {
        uint8_t has = 0;
        if (!GetReference(file, "SC", e.object) || !Get(file, has))
            return false;
        e.hasParameters = has == 1;
        if (e.hasParameters && !GetReference(file, "SC", e.parameters))
            return false;
        if (data->minor >= 1 && !Get(file, e.layer))
            return false;
        if (data->minor >= 2 && !Get(file, e.visible))
            return false;
    }
    if (data->minor >= 1)
        return GetText(file, name, end) && Get(file, number);
    return true;
}

bool IVScene::Write(MFile& file)
{
    return WriteScenePart(file);
}

bool IVScene::Read(MFile& file)
{
    return ReadScenePart(file);
}

bool IVSceneDependency::Write(MFile& file)
{
    ChunkWriter cls("IVSCND", 2, 1), data("DATA", 2, 1);
    return cls.Begin(file) && WriteIdentity(file, uid) && WriteScenePart(file) &&
           WriteDependencyLinks(file, dependency) && data.Begin(file) && data.End(file) && cls.End(file);
}

bool IVSceneDependency::Read(MFile& file)
{
    Chunk cls;
    const int64_t limit = FileEnd(file);
    if (!ReadHeader(file, cls, limit))
        return false;
    if (cls.major <= 1)
        return true;
    std::vector<Chunk> children;
    if (!ListChildren(file, cls, children))
        return false;
    if (const Chunk* scene = FindChild(children, "IVSCN", 2, 2))
        if (!file.SEEK(scene->headerPos, 0) || !ReadScenePart(file))
            return false;
    if (const Chunk* links = FindChild(children, "MDEPD", 2, 2))
        if (!ReadLinks(file, *links, dependency))
            return false;
    return true;
}

// ---- objects from a stream ---------------------------------------------------------------

namespace {

VisObjectPtr CreateByTag(const Chunk& chunk)
{
    if (chunk.Is("IVSTL"))
        return std::make_shared<IVSTLData>();
    if (chunk.Is("PSTL"))
        return std::make_shared<IVParSTLData>();
    if (chunk.Is("IVSEC"))
        return std::make_shared<IVSection>();
    if (chunk.Is("IVSCND"))
        return std::make_shared<IVSceneDependency>();
    if (chunk.Is("IVSCN"))
        return std::make_shared<IVScene>();
    return nullptr;
}

bool ReadIdentity(MFile& file, const Chunk& cls, Uid& uid)
{
    return ReadIdentityWords(file, cls, uid.first, uid.second);
}

} // namespace

int ReadVisObject(MFile& file, VisObjectPtr& object, bool deferMeshes)
{
    object.reset();
    const int64_t limit = FileEnd(file);
    Chunk cls;
    if (!ReadHeader(file, cls, limit)) {
        return -3;
    }
    VisObjectPtr created = CreateByTag(cls);
    if (!created) {
        file.SEEK(cls.End(), 0);
        return -1;
    }
    if (auto* mesh = dynamic_cast<IVSTLData*>(created.get()))
        mesh->deferred = deferMeshes;
    const bool ok = (!created->IsIdentified() || ReadIdentity(file, cls, created->uid)) &&
                    file.SEEK(cls.headerPos, 0) && created->Read(file);
    file.SEEK(cls.End(), 0);
    if (!ok)
        return -4;
    object = std::move(created);
    return 1;
}

} // namespace vis
