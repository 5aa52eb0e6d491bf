#include "support/archive/SupportArchive.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>
#include <unordered_set>
#include <vector>

#include <unistd.h>

#include "common/files/MFile.h"
#include "kernel/formats/MStlFileIO.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlIndexScopes.h"
#include "kernel/mesh/elements/MStlElements.h"
#include "kernel/mesh/features/MStlFeatureTriangles.h"
#include "kernel/mesh/features/MStlSurface.h"
#include "kernel/mesh/storage/MStlHybrid.h"
#include "machines/support/SupportParameters.h"
#include "platform/win/files/Paths.h"
#include "support/MSupport.h"
#include "support/MSupportSurface.h"
#include "support/SupportStlSet.h"

// ---------------------------------------------------------------- the stream

SupportArchive::SupportArchive(MFile* s) : stream(s)
{
    if (!s)
        return;
    if (s->IS_OPEN_WRITE())
        writing = true;
    else if (s->IS_OPEN_READ())
        reading = true;
}

unsigned SupportArchive::Codes() const
{
    return unsigned(stream->GET_FILESWAP() ^ stream->GET_MACHINESWAP()) & 7u;
}

bool SupportArchive::Raw(void* data, size_t bytes)
{
    auto* p = static_cast<unsigned char*>(data);
    if (writing)
        return stream->WRITE(p, unsigned(bytes)) == bytes;
    if (reading)
        return stream->READ(p, unsigned(bytes)) == bytes;
    return false;
}

bool SupportArchive::Byte(uint8_t& v)
{
    return Raw(&v, 1);
}

bool SupportArchive::Flag(bool& v)
{
    uint8_t b = v ? 1 : 0;
    if (!Raw(&b, 1))
        return false;
    v = b != 0;
    return true;
}

namespace {

// One value in the archive's direction, its bytes converted by the byte-order codes.
template <class T>
bool Move(SupportArchive& a, T& v, unsigned codes)
{
    unsigned char x[sizeof(T)];
    std::memcpy(x, &v, sizeof(T));
    if (a.writing)
        MSwap::SwapArray(x, 1, sizeof(T), codes);
    if (!a.Raw(x, sizeof(T)))
        return false;
    if (a.reading) {
        MSwap::SwapArray(x, 1, sizeof(T), codes);
        std::memcpy(&v, x, sizeof(T));
    }
    return true;
}

} // namespace

bool SupportArchive::U16(uint16_t& v)
{
    return Move(*this, v, Codes());
}

bool SupportArchive::I16(int16_t& v)
{
    return Move(*this, v, Codes());
}

bool SupportArchive::I32(int32_t& v)
{
    return Move(*this, v, Codes());
}

bool SupportArchive::F32(float& v)
{
    return Move(*this, v, Codes());
}

bool SupportArchive::Reversed32(int32_t& v)
{
    // Reversing all four bytes is swapping both the halves and the bytes of each half.
    return Move(*this, v, 3u);
}

bool SupportArchive::F64(double& v)
{
    return Move(*this, v, Codes());
}

bool SupportArchive::I64(int64_t& v)
{
    return Move(*this, v, Codes());
}

bool SupportArchive::Marker(uint8_t value)
{
    uint8_t b = value;
    return Byte(b) && b == value;
}

bool SupportArchive::Fits(uint64_t count, uint64_t bytesEach) const
{
    if (!reading)
        return true;
    const __int64 size = stream->SIZE(), at = stream->TELL();
    if (size < 0 || at < 0 || at > size)
        return false;
    const uint64_t left = uint64_t(size - at);
    return bytesEach == 0 || count <= left / bytesEach;
}

// ---------------------------------------------------------------- header and part record

bool ArchiveMagic(SupportArchive& a)
{
    char magic[4] = {'0', '1', '2', '3'};
    if (a.writing)
        return a.stream->WRITE(magic, 4) == 4;
    if (!a.reading)
        return false;
    const unsigned got = a.stream->READ(magic, 4);
    if (got == 4 && std::memcmp(magic, "0123", 4) == 0)
        return true;
    a.stream->SEEK(-__int64(got), 1);
    return false;
}

bool ArchiveVersion(SupportArchive& a)
{
    int32_t version = 13;
    return a.I32(version) && version == 13;
}

bool ArchiveMeshBody(SupportArchive& a, MStlBase& mesh)
{
    // The native mesh file keeps its values of less than four bytes right only in the
    // machine's order, so the body is always in that order, whatever the stream's codes.
    struct NativeOrder {
        explicit NativeOrder(MFile& f) : file(f), saved(f.GET_FILESWAP()) { f.SET_FILESWAP(f.GET_MACHINESWAP()); }
        ~NativeOrder() { file.SET_FILESWAP(saved); }
        MFile& file;
        unsigned char saved;
    } native(*a.stream);
    MStlFileIO io;
    io.BindMesh(&mesh);
    io.SetStream(a.stream);
    if (a.writing) {
        io.Options().HistorySection = 1;
        io.Options().ColorSection = 0;
        io.Options().MarksSection = 0;
        return io.Write() == NATIVE_OK;
    }
    // A damaged body is refused: a support read on top of it would name other triangles.
    return a.reading && io.Read() == NATIVE_OK;
}

namespace {

void PointOf(const MStlPoint* p, int32_t (&v)[3])
{
    v[0] = p ? p->x : 0;
    v[1] = p ? p->y : 0;
    v[2] = p ? p->z : 0;
}

const MStlPoint* LastPoint(MStlBase& mesh)
{
    MStlPointNode* tail = mesh.GetPointContainer().GetTailNode();
    return tail ? &tail->value : nullptr;
}

// The support byte of a triangle: its attribute byte 1.
uint8_t& SupportByte(MStlTriangle* t)
{
    return t->attributes[1];
}

bool ArchiveTriangleFlags(SupportArchive& a, MSupport& support, MStlBase& mesh)
{
    // A byte a triangle, the low half of its support byte, moved in one stream call.
    std::vector<uint8_t> bytes(mesh.CountTriangles());
    if (a.reading && !a.Fits(bytes.size(), 1))
        return false;
    MStlFeature* root = &mesh.GetSurfaceList();
    const MStlFeatureTriangleCursor end = EndFeatureTriangles(root);
    size_t i = 0;
    // A support over triangles gets its flags computed again when it is read: it stores them
    // as they will come back, not as the part's cached flags happen to stand, so that
    // an archive written, read and written again keeps its bytes.
    std::unordered_set<const MStlTriangle*> onSurface;
    const bool computed = a.writing && !support.trianglesAsIndices;
    if (computed) {
        size_t count = 0;
        for (const auto& s : support.Surfaces())
            count += s->triangles.size();
        onSurface.reserve(count);
        for (const auto& s : support.Surfaces())
            onSurface.insert(s->triangles.begin(), s->triangles.end());
    }
    if (a.writing)
        for (MStlFeatureTriangleCursor c = BeginFeatureTriangles(root); c != end && i < bytes.size();
             NextFeatureTriangle(c))
            bytes[i++] = computed ? MSupport::PartTriangleFlags(*c.triangle, onSurface.count(c.triangle) != 0)
                                  : uint8_t(SupportByte(c.triangle) & 0x0F);
    if (!a.Raw(bytes.data(), bytes.size()))
        return false;
    if (a.reading)
        for (MStlFeatureTriangleCursor c = BeginFeatureTriangles(root); c != end && i < bytes.size();
             NextFeatureTriangle(c)) {
            uint8_t& flags = SupportByte(c.triangle);
            flags = uint8_t((flags & 0xF0) | (bytes[i++] & 0x0F));
        }
    return true;
}

// Reading leaves the support in `read`, apart from the mesh, for the caller to attach once the
// whole part record is read.
bool ArchiveSupportPresence(SupportArchive& a, MStlBase& mesh, std::unique_ptr<MSupport>& read)
{
    if (a.writing) {
        SupportAttachment* entry = SupportAttachment::Get(&mesh);
        MSupport* support = entry ? entry->support : nullptr;
        uint8_t has = support ? 1 : 0;
        if (!a.Byte(has))
            return false;
        if (!support)
            return true;
        uint8_t type = support->supportType;
        return a.Byte(type) && ArchiveSupportRecord(a, *support, mesh);
    }
    uint8_t has = 0;
    if (!a.Byte(has))
        return false;
    if (!has)
        return true;
    uint8_t type = 0;
    if (!a.Byte(type))
        return false;
    auto support = std::make_unique<MSupport>(nullptr);
    support->TrianglesToIndices();
    support->supportType = type;
    if (!ArchiveSupportRecord(a, *support, mesh))
        return false;
    read = std::move(support);
    return true;
}

} // namespace

namespace {

bool PartRecord(SupportArchive& a, MStlBase& mesh, bool rebuild);

} // namespace

bool ArchivePartRecord(SupportArchive& a, MStlBase& mesh)
{
    return PartRecord(a, mesh, true);
}

namespace {

bool PartRecord(SupportArchive& a, MStlBase& mesh, bool rebuild)
{
    MStlStorageStateScope storage(&mesh, MStlStorageState::Standard);
    if (!a.Marker(20))
        return false;
    int32_t first[3], last[3];
    PointOf(mesh.GetPointContainer().GetHead(), first);
    PointOf(LastPoint(mesh), last);
    int32_t triangles = int32_t(mesh.CountTriangles());
    int32_t points = mesh.CountPoints();
    if (a.writing) {
        std::unique_ptr<MSupport> unused;
        return a.Values(triangles, points, first[0], first[1], first[2], last[0], last[1], last[2]) &&
               ArchiveMeshBody(a, mesh) && ArchiveSupportPresence(a, mesh, unused) && a.Marker(21);
    }

    if (SupportAttachment::CountFor(&mesh))
        SupportAttachment::Remove(&mesh, nullptr);
    int32_t storedTriangles = 0, storedPoints = 0, storedFirst[3], storedLast[3];
    if (!a.Values(storedTriangles, storedPoints, storedFirst[0], storedFirst[1], storedFirst[2], storedLast[0],
                  storedLast[1], storedLast[2]))
        return false;
    // Only the same mesh, moved rigidly by whole units since, takes the archive back.
    if (storedTriangles != triangles)
        return false;
    int64_t d[3];
    for (int k = 0; k < 3; ++k) {
        d[k] = int64_t(first[k]) - storedFirst[k];
        const int64_t drift = d[k] - (int64_t(last[k]) - storedLast[k]);
        if (drift < -3 || drift > 3)
            return false;
    }
    // The mesh changes only for a body read whole, of the triangles the record names.
    auto body = std::make_unique<MStlBase>();
    if (!ArchiveMeshBody(a, *body) || body->CountTriangles() != mesh.CountTriangles())
        return false;
    mesh.CopyFrom(*body);
    body.reset();
    mesh.Update(0xffff);
    std::unique_ptr<MSupport> support;
    if (!ArchiveSupportPresence(a, mesh, support) || !a.Marker(21))
        return false;
    MSupport* attached = nullptr;
    if (support) {
        const bool indexed = support->trianglesAsIndices != 0;
        support->trianglesAsIndices = 1;
        attached = AttachReadSupport(support.release(), &mesh, !indexed);
        attached->ClearObstacleCaches();
    }
    // Moved with its support to where the mesh stands now.
    if (d[0] || d[1] || d[2]) {
        mesh.Translate(int32_t(d[0]), int32_t(d[1]), int32_t(d[2]));
        mesh.Update(0xffff);
    }
    if (attached && rebuild)
        attached->RebuildPlaneSurfaces();
    return true;
}

} // namespace

bool ArchivePartSupport(MFile& stream, MStlBase& mesh)
{
    SupportArchive a(&stream);
    return ArchiveMagic(a) && ArchiveVersion(a) && ArchivePartRecord(a, mesh);
}

// ---------------------------------------------------------------- undo records

namespace {

bool Supplement(SupportArchive& a, SupportBuildParameters& p)
{
    SupportBlockParameters& b = p.block;
    if (!a.Values(b.FragmentBorders, p.point.Surface, p.gusset.MinLength, p.cone.Direction, p.cone.PreviewNeeded,
                  p.teethSynchronization.TeethSynchronization))
        return false;
    for (SupportHatchingConditionParameters& c : b.hatchingConditions)
        if (!a.Values(c.Enabled, c.Condition, c.Dimension, c.HatchingX, c.HatchingY))
            return false;
    if (a.writing)
        return WriteSupportPostProcessingSection(*a.stream, p.postProcessing) != 0;
    return ReadSupportPostProcessingSection(*a.stream, p.postProcessing) != 0;
}

// The base heights of a surface's support meshes exactly as they stand (the archive puts
// them on the platform), the items in order, then the volume and thickness items present.
bool SupplementBaseHeights(SupportArchive& a, SupportStlSet& meshes)
{
    std::vector<SupportStlItem*> items;
    for (const auto& item : meshes.items)
        items.push_back(item.get());
    for (SupportStlItem* item : {meshes.volumeItem.get(), meshes.thicknessItem.get()})
        if (item)
            items.push_back(item);
    int32_t count = int32_t(items.size());
    if (!a.I32(count) || count != int32_t(items.size()))
        return false;
    for (SupportStlItem* item : items)
        if (!a.I32(item->baseHeight))
            return false;
    return true;
}

bool Supplement(SupportArchive& a, MSupport& s)
{
    int32_t surfaces = int32_t(s.SurfaceCount());
    if (!a.Values(s.selectionParameters.MinimumSelfSupportForRejection, s.selectionParameters.Combi) ||
        !Supplement(a, s.buildParameters) || !a.I32(surfaces) || size_t(surfaces) != s.SurfaceCount())
        return false;
    for (const auto& surface : s.Surfaces())
        if (!Supplement(a, surface->parameters) || !SupplementBaseHeights(a, surface->meshes))
            return false;
    return true;
}

} // namespace

bool WriteUndoPartSupport(MFile& stream, MStlBase& mesh)
{
    SupportArchive a(&stream);
    if (!a.writing)
        return false;
    const __int64 start = stream.TELL();
    int64_t length = 0;
    if (!a.I64(length) || !ArchivePartSupport(stream, mesh))
        return false;
    SupportAttachment* entry = SupportAttachment::Get(&mesh);
    uint8_t has = entry && entry->support ? 1 : 0;
    if (!a.Byte(has) || (has && !Supplement(a, *entry->support)))
        return false;
    const __int64 end = stream.TELL();
    length = int64_t(end - start - 8);
    return stream.SEEK(start, 0) && a.I64(length) && stream.SEEK(end, 0);
}

bool ReadUndoPartSupport(MFile& stream, MStlBase& mesh)
{
    SupportArchive a(&stream);
    int64_t length = -1;
    if (!a.reading || !a.I64(length))
        return false;
    const __int64 start = stream.TELL();
    if (length < 0 || !a.Fits(uint64_t(length), 1)) {
        stream.SEEK(0, 2);
        return false;
    }
    bool ok = ArchiveMagic(a) && ArchiveVersion(a) && PartRecord(a, mesh, false);
    SupportAttachment* entry = SupportAttachment::Get(&mesh);
    MSupport* support = entry ? entry->support : nullptr;
    uint8_t has = 0;
    ok = ok && a.Byte(has) && (has != 0) == (support != nullptr) && (!has || Supplement(a, *support)) &&
         stream.TELL() == start + length;
    // A part that does not read whole takes no support with it.
    if (!ok && support)
        SupportAttachment::Remove(&mesh, nullptr);
    else if (support)
        support->RebuildPlaneSurfaces();
    stream.SEEK(start + length, 0);
    return ok;
}

// ---------------------------------------------------------------- the support record

bool ArchiveSupportRecord(SupportArchive& a, MSupport& s, MStlBase& mesh)
{
    if (!a.Marker(3))
        return false;
    uint8_t type = s.supportType;
    if (!a.Byte(type))
        return false;
    s.supportType = type;
    if (!ArchiveSelectionParameters(a, s.selectionParameters) || !ArchiveBuildParameters(a, s.buildParameters) ||
        !ArchiveTriangleFlags(a, s, mesh))
        return false;
    int32_t reservedInt = 0, count = int32_t(s.SurfaceCount());
    uint8_t reservedByte = 0;
    int32_t asIndices = s.trianglesAsIndices ? 1 : 0;
    if (!a.Values(s.platformHeight, reservedInt, s.fromFile, count, reservedByte, asIndices))
        return false;
    if (a.reading) {
        // A surface record takes at least a few dozen bytes.
        if (count < 0 || !a.Fits(uint64_t(count), 64))
            return false;
        // Read in index form; the caller resolves the indices once the record is whole.
        for (int32_t i = 0; i < count; ++i)
            if (!ArchiveSurfaceRecord(a, *s.NewSurface(0)))
                return false;
        // The records leave out the height the support meshes stand at; every item is built
        // on the support's platform, so they stand there again rather than at 0, where a later
        // trim would cut them.
        for (const auto& surface : s.Surfaces()) {
            SupportStlSet& meshes = surface->meshes;
            for (const auto& item : meshes.items)
                item->baseHeight = s.platformHeight;
            for (SupportStlItem* item : {meshes.volumeItem.get(), meshes.thicknessItem.get()})
                if (item)
                    item->baseHeight = s.platformHeight;
        }
        s.trianglesAsIndices = asIndices;
        s.ClearObstacleCaches();
    } else {
        std::unique_ptr<MStlPointIndexingScope> points;
        std::unique_ptr<MStlTriangleIndexingScope> triangles;
        if (!s.trianglesAsIndices) {
            points = std::make_unique<MStlPointIndexingScope>(&mesh);
            triangles = std::make_unique<MStlTriangleIndexingScope>(&mesh);
        }
        for (const auto& surface : s.Surfaces())
            if (!ArchiveSurfaceRecord(a, *surface))
                return false;
    }
    bool hasCurrent = s.currentSurface != nullptr;
    if (!a.Flag(hasCurrent))
        return false;
    if (hasCurrent) {
        int32_t n = s.currentSurface ? s.currentSurface->index + 1 : 0;
        if (!a.I32(n))
            return false;
        if (a.reading)
            s.currentSurface = n >= 1 && size_t(n) <= s.SurfaceCount() ? s.Surface(size_t(n - 1)) : nullptr;
    } else if (a.reading) {
        s.currentSurface = nullptr;
    }
    return a.Marker(4);
}

// ---------------------------------------------------------------- support files

bool WriteSupportFile(const std::wstring& path, MStlBase& mesh, uint32_t* error)
{
    namespace fs = std::filesystem;
    // A name of this process's own beside the target, so that a failed write leaves neither
    // a partial file nor a changed target.
    static unsigned serial = 0;
    const std::wstring temporary =
        path + L"." + std::to_wstring(unsigned(::getpid())) + L"-" + std::to_wstring(++serial) + L".writing";
    const fs::path temporaryPath(hvn::win::ToFsPath(temporary));
    std::error_code ec;
    fs::remove(temporaryPath, ec);
    uint32_t result = 0;
    bool ok = false;
    {
        MFile file(MFile::DEFAULT_BUFFER_SIZE);
        if (file.OPEN_WRITE(MFileName(temporary.c_str()))) {
            ok = ArchivePartSupport(file, mesh);
            file.CLOSE();
            result = file.GET_RESULT();
            ok = ok && result == 0;
            if (!ok && result == 0)
                result = 13; // the data is invalid
        } else {
            result = file.GET_RESULT() ? file.GET_RESULT() : 5;
        }
    }
    if (ok) {
        fs::rename(temporaryPath, fs::path(hvn::win::ToFsPath(path)), ec);
        if (ec) {
            ok = false;
            result = 5;
        }
    }
    if (!ok)
        fs::remove(temporaryPath, ec);
    if (ok)
        for (MSupport* support : SupportsOf(&mesh))
            support->fromFile = true;
    if (error)
        *error = result;
    return ok;
}
