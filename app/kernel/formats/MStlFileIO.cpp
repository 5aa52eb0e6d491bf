#include "kernel/formats/MStlFileIO.h"
#include <algorithm>
#include <cstring>
#include <limits>
#include <mutex>
#include <new>
#include <stdexcept>
#include "common/files/MFile.h"
#include "common/files/MSwap.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlBaseProperties.h"
#include "kernel/mesh/elements/MStlIndexing.h"
#include "kernel/mesh/elements/MStlProgress.h"
#include "kernel/mesh/features/MStlFeature.h"
#include "kernel/mesh/features/MStlSurface.h"
#include "kernel/mesh/features/MStlSurfaceBorder.h"
#include "kernel/mesh/storage/MStlHybrid.h"
#include "kernel/mesh/storage/MStlOnDiskStore.h"
#include "platform/win/CodePage.h"

namespace {

constexpr const char* VERSION_PREFIX = "HarrowgroveStlFormat_Version_";
constexpr size_t OUT_CAPACITY = 1 << 16;

std::mutex& ProviderLock()
{
    static std::mutex lock;
    return lock;
}
IStlSurfaceAttributeProvider*& ProviderSlot()
{
    static IStlSurfaceAttributeProvider* provider = nullptr;
    return provider;
}

} // namespace

namespace StlSurfaceAttributeProvider {
void Install(IStlSurfaceAttributeProvider* provider)
{
    std::lock_guard<std::mutex> guard(ProviderLock());
    ProviderSlot() = provider;
}
bool IsInstalled()
{
    std::lock_guard<std::mutex> guard(ProviderLock());
    return ProviderSlot() != nullptr;
}
uint16_t GetBlockSize()
{
    std::lock_guard<std::mutex> guard(ProviderLock());
    return ProviderSlot() ? ProviderSlot()->GetBlockSize() : 0;
}
IStlSurfaceAttributeBlock* Create(MStlSurface* surface)
{
    std::lock_guard<std::mutex> guard(ProviderLock());
    return ProviderSlot() ? ProviderSlot()->Create(surface) : nullptr;
}
} // namespace StlSurfaceAttributeProvider

uint8_t ByteWidthOf(uint32_t v)
{
    return v > 0xFFFFFFu ? 4 : v > 0xFFFFu ? 3 : v > 0xFFu ? 2 : 1;
}

// ---------------------------------------------------------------------------------------
// Group tree

MeshGroupNode::MeshGroupNode() = default;
MeshGroupNode::~MeshGroupNode() = default;

void MeshGroupNode::Clear()
{
    record = Record();
    parts.clear();
    children.clear();
}

MeshGroupNode::Part* MeshGroupNode::AppendPart()
{
    auto p = std::make_unique<Part>();
    p->mesh = std::make_unique<MStlBase>();
    parts.push_back(std::move(p));
    return parts.back().get();
}

MeshGroupNode* MeshGroupNode::AppendChild()
{
    children.push_back(std::make_unique<MeshGroupNode>());
    return children.back().get();
}

// ---------------------------------------------------------------------------------------
// Object

MStlFileIO::MStlFileIO() = default;

MStlFileIO::~MStlFileIO()
{
    EndScopes();
    m_step.reset();
    Progress.reset();
}

void MStlFileIO::SetProgress(boost::shared_ptr<IProgressDelegate> progress)
{
    Progress = std::move(progress);
}

void MStlFileIO::AddPlugin(MStlFileIOPlugin* plugin)
{
    if (!plugin)
        return;
    Plugins.push_back(plugin);
    plugin->Owner = this;
    plugin->Stream = Stream;
}

void MStlFileIO::EndScopes()
{
    if (m_pointNumberingMesh) {
        MStlIndexScope scope = m_pointNumberingMesh->GetIndexing().Scope();
        m_pointNumberingMesh->GetIndexing().EndStlPointIndexing(scope);
        m_pointNumberingMesh = nullptr;
    }
    if (m_pointTableMesh) {
        MStlIndexScope scope = m_pointTableMesh->GetIndexing().Scope();
        m_pointTableMesh->GetIndexing().EndStlPointTable(scope);
        m_pointTableMesh = nullptr;
    }
    if (m_triangleTableMesh) {
        MStlIndexScope scope = m_triangleTableMesh->GetIndexing().Scope();
        m_triangleTableMesh->GetIndexing().EndStlTriangleTable(scope);
        m_triangleTableMesh = nullptr;
    }
}

template <class F>
int32_t MStlFileIO::Guard(F&& f)
{
    try {
        f();
        FlushOut();
    } catch (const Failure& e) {
        ErrorCode = e.code;
        m_out.clear();
        return ErrorCode;
    } catch (const std::bad_alloc&) {
        ErrorCode = NATIVE_FORMAT;
        m_out.clear();
        return ErrorCode;
    } catch (const std::exception&) {
        // Storage failures (on-disk store, compact indices) on hostile or damaged data.
        ErrorCode = NATIVE_FORMAT;
        m_out.clear();
        return ErrorCode;
    }
    return ErrorCode;
}

// ---------------------------------------------------------------------------------------
// Primitive I/O

unsigned MStlFileIO::Swap() const
{
    return unsigned(Stream->GET_MACHINESWAP() ^ Stream->GET_FILESWAP()) & 7u;
}

void MStlFileIO::FlushOut()
{
    if (m_out.empty() || !Stream)
        return;
    Stream->WRITE(m_out.data(), unsigned(m_out.size()));
    m_out.clear();
}

void MStlFileIO::PutBytes(const void* data, size_t n)
{
    if (m_out.capacity() < OUT_CAPACITY)
        m_out.reserve(OUT_CAPACITY);
    const auto* p = static_cast<const uint8_t*>(data);
    while (n > 0) {
        if (m_out.size() == OUT_CAPACITY)
            FlushOut();
        const size_t k = std::min(n, OUT_CAPACITY - m_out.size());
        m_out.insert(m_out.end(), p, p + k);
        p += k;
        n -= k;
    }
}

void MStlFileIO::PutU16(uint16_t v)
{
    uint8_t b[2];
    std::memcpy(b, &v, 2);
    MSwap::SwapArray(b, 1, 2, Swap());
    PutBytes(b, 2);
}

void MStlFileIO::PutU32(uint32_t v)
{
    uint8_t b[4];
    std::memcpy(b, &v, 4);
    MSwap::SwapArray(b, 1, 4, Swap());
    PutBytes(b, 4);
}

void MStlFileIO::PutF32(float v)
{
    uint32_t u;
    std::memcpy(&u, &v, 4);
    PutU32(u);
}

namespace {

// Whether the stream's order turns 4-byte values round: the low bytes then come last.
bool ReversesWords(unsigned swap)
{
    uint8_t probe[4] = {1, 2, 3, 4};
    MSwap::SwapArray(probe, 1, 4, swap);
    return probe[0] == 4;
}

} // namespace

void MStlFileIO::PutWidth(uint32_t v, unsigned n)
{
    uint8_t b[4];
    std::memcpy(b, &v, 4);
    const unsigned swap = Swap();
    MSwap::SwapArray(b, 1, 4, swap);
    // The n low bytes of the value, in the stream's order.
    PutBytes(ReversesWords(swap) ? b + (4 - n) : b, n);
}

std::string Utf8Within(const std::wstring& text, size_t limit)
{
    std::string utf8 = hvn::win::WideToUtf8(text);
    if (utf8.size() > limit) {
        size_t n = limit;
        while (n > 0 && (uint8_t(utf8[n]) & 0xC0) == 0x80)
            --n;
        utf8.resize(n);
    }
    return utf8;
}

void MStlFileIO::PutString(const std::wstring& text)
{
    // A text longer than its 16-bit count can say is cut, never left out: the record
    // must stay in step with its reader.
    const std::string utf8 = Utf8Within(text, 0xFFFF);
    PutU16(uint16_t(utf8.size()));
    PutBytes(utf8.data(), utf8.size());
}

void MStlFileIO::PutNarrow(const std::wstring& text)
{
    const std::string utf8 = hvn::win::WideToUtf8(text);
    PutU32(uint32_t(utf8.size()));
    PutBytes(utf8.data(), utf8.size());
}

uint64_t MStlFileIO::BytesLeft()
{
    if (!Stream)
        return 0;
    if (m_streamEnd < 0) {
        m_streamEnd = Stream->SIZE();
        if (m_streamEnd < 0)
            m_streamEnd = std::numeric_limits<int64_t>::max();
    }
    const int64_t at = Stream->TELL();
    return at >= 0 && at < m_streamEnd ? uint64_t(m_streamEnd - at) : 0;
}

void MStlFileIO::NeedElements(uint64_t count, uint64_t bytesEach)
{
    if (bytesEach == 0)
        bytesEach = 1;
    if (count > BytesLeft() / bytesEach)
        Fail();
}

void MStlFileIO::GetBytes(void* data, size_t n)
{
    if (n == 0)
        return;
    if (!Stream || Stream->READ(static_cast<unsigned char*>(data), unsigned(n)) != n)
        Fail();
}

uint8_t MStlFileIO::GetU8()
{
    uint8_t v;
    GetBytes(&v, 1);
    return v;
}

uint16_t MStlFileIO::GetU16()
{
    uint8_t b[2];
    GetBytes(b, 2);
    MSwap::SwapArray(b, 1, 2, Swap());
    uint16_t v;
    std::memcpy(&v, b, 2);
    return v;
}

uint32_t MStlFileIO::GetU32()
{
    uint8_t b[4];
    GetBytes(b, 4);
    MSwap::SwapArray(b, 1, 4, Swap());
    uint32_t v;
    std::memcpy(&v, b, 4);
    return v;
}

float MStlFileIO::GetF32()
{
    const uint32_t u = GetU32();
    float v;
    std::memcpy(&v, &u, 4);
    return v;
}

uint32_t MStlFileIO::GetWidth(unsigned n)
{
    uint8_t b[4] = {0, 0, 0, 0};
    const unsigned swap = Swap();
    GetBytes(ReversesWords(swap) ? b + (4 - n) : b, n);
    MSwap::SwapArray(b, 1, 4, swap);
    uint32_t v;
    std::memcpy(&v, b, 4);
    return v;
}

std::wstring MStlFileIO::GetString()
{
    const uint16_t n = GetU16();
    std::string utf8(n, '\0');
    GetBytes(utf8.data(), n);
    return hvn::win::Utf8ToWide(utf8);
}

std::wstring MStlFileIO::GetNarrow()
{
    const uint32_t n = GetU32();
    NeedElements(n, 1);
    std::string utf8(n, '\0');
    GetBytes(utf8.data(), n);
    return hvn::win::Utf8ToWide(utf8);
}

bool MStlFileIO::PutText(const std::wstring& text)
{
    PutString(text);
    FlushOut();
    return Stream && Stream->GET_RESULT() == 0;
}

bool MStlFileIO::GetText(std::wstring& text)
{
    try {
        text = GetString();
        return true;
    } catch (const Failure&) {
        text.clear();
        return false;
    }
}

void MStlFileIO::Skip(uint64_t n)
{
    NeedElements(n, 1);
    if (!Stream->SEEK(int64_t(n), 1))
        Fail();
}

void MStlFileIO::ExpectMarker(uint8_t marker)
{
    uint8_t b;
    if (!Stream || Stream->READ(&b, 1) != 1 || b != marker)
        Fail();
}

void MStlFileIO::Step(uint64_t n)
{
    if (m_step)
        m_step->Steps(n);
}

MStlPoint* MStlFileIO::TablePoint(uint32_t index)
{
    MStlIndexTable* t = m_current ? m_current->GetIndexing().GetPointTable() : nullptr;
    if (!t || index >= t->GetCount())
        Fail();
    MStlPoint* p = static_cast<MStlPoint*>(t->Get(index));
    if (!p)
        Fail();
    return p;
}

// ---------------------------------------------------------------------------------------
// Statistics

void MStlFileIO::ComputeStatistics(MStlBase* mesh)
{
    NativeMeshStatistics& s = m_statistics;
    const MStlStorageState state = mesh->GetStorageState();
    if (state == MStlStorageState::Standard) {
        int32_t mn[3] = {INT32_MAX, INT32_MAX, INT32_MAX}, mx[3] = {INT32_MIN, INT32_MIN, INT32_MIN};
        for (MStlPoint* p = mesh->GetPointContainer().GetHead(); p; p = p->Next()) {
            const int32_t c[3] = {p->x, p->y, p->z};
            for (int k = 0; k < 3; ++k) {
                mn[k] = std::min(mn[k], c[k]);
                mx[k] = std::max(mx[k], c[k]);
            }
        }
        s.MinX = mn[0];
        s.MaxX = mx[0];
        s.MinY = mn[1];
        s.MaxY = mx[1];
        s.MinZ = mn[2];
        s.MaxZ = mx[2];
        s.SizeX = uint32_t(mx[0]) - uint32_t(mn[0]);
        s.SizeY = uint32_t(mx[1]) - uint32_t(mn[1]);
        s.SizeZ = uint32_t(mx[2]) - uint32_t(mn[2]);
        s.MaxSize = std::max({s.SizeX, s.SizeY, s.SizeZ});
        s.CoordinateWidth = ByteWidthOf(s.MaxSize);
        s.PointCount = uint32_t(mesh->CountPoints());
        s.TriangleCount = mesh->CountTriangles();
    } else {
        s.CoordinateWidth = 4;
        s.PointCount = mesh->GetHybrid().GetPointCount();
        s.TriangleCount = mesh->GetHybrid().GetTriangleCount();
    }
    s.PointIndexWidth = ByteWidthOf(s.PointCount);
    s.TriangleIndexWidth = ByteWidthOf(s.TriangleCount);
}

void MStlFileIO::WriteStatistics()
{
    const NativeMeshStatistics& s = m_statistics;
    PutI32(s.MinX);
    PutI32(s.MaxX);
    PutU32(s.SizeX);
    PutI32(s.MinY);
    PutI32(s.MaxY);
    PutU32(s.SizeY);
    PutI32(s.MinZ);
    PutI32(s.MaxZ);
    PutU32(s.SizeZ);
    PutU32(s.MaxSize);
    PutU8(s.CoordinateWidth);
    PutU32(s.PointCount);
    PutU8(s.PointIndexWidth);
    PutU32(s.TriangleCount);
    PutU8(s.TriangleIndexWidth);
}

void MStlFileIO::ReadStatistics()
{
    NativeMeshStatistics& s = m_statistics;
    s.MinX = GetI32();
    s.MaxX = GetI32();
    s.SizeX = GetU32();
    s.MinY = GetI32();
    s.MaxY = GetI32();
    s.SizeY = GetU32();
    s.MinZ = GetI32();
    s.MaxZ = GetI32();
    s.SizeZ = GetU32();
    s.MaxSize = GetU32();
    s.CoordinateWidth = GetU8();
    s.PointCount = GetU32();
    s.PointIndexWidth = GetU8();
    s.TriangleCount = GetU32();
    s.TriangleIndexWidth = GetU8();
    // Widths outside 1..4 cannot describe a value of 32 bits.
    for (uint8_t w : {s.CoordinateWidth, s.PointIndexWidth, s.TriangleIndexWidth})
        if (w < 1 || w > 4)
            Fail();
}

// ---------------------------------------------------------------------------------------
// Header and options

NativeMeshOptions MStlFileIO::EffectiveOptions() const
{
    if (!IsVersionAtLeast(1, 4))
        return NativeMeshOptions();
    NativeMeshOptions o = m_options;
    if (!IsVersionAtLeast(1, 5))
        o.TargetKind = 1;
    if (!IsVersionAtLeast(1, 6))
        o.PointsSection = o.SurfaceListSection = 1;
    if (!IsVersionAtLeast(1, 14))
        o.CurvesFeatureSection = 1;
    if (!IsVersionAtLeast(4, 6))
        o.HiddenSection = 0;
    if (!IsVersionAtLeast(1, 18))
        o.PointIdSection = o.TriangleIdSection = 0;
    if (!IsVersionAtLeast(3, 1))
        o.MaskSection = 1;
    return o;
}

void MStlFileIO::DoWriteHeader()
{
    PutU8(NativeMarker::HeaderBegin);
    char text[64];
    std::snprintf(text, sizeof text, "%s%02u_%02u_", VERSION_PREFIX, unsigned(Major), unsigned(Minor));
    PutString(hvn::win::Utf8ToWide(text));
    if (!IsVersionAtLeast(1, 4))
        WriteStatistics();
    PutU8(NativeMarker::HeaderEnd);
}

void MStlFileIO::DoReadHeader()
{
    m_streamEnd = -1;
    ExpectMarker(NativeMarker::HeaderBegin);
    const std::string text = hvn::win::WideToUtf8(GetString());
    const size_t prefix = std::strlen(VERSION_PREFIX);
    if (text.compare(0, prefix, VERSION_PREFIX) != 0)
        Fail();
    // Two decimal fields, each closed by '_'.
    unsigned values[2] = {0, 0};
    size_t at = prefix;
    for (unsigned& v : values) {
        size_t digits = 0;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9' && digits < 9) {
            v = v * 10 + unsigned(text[at] - '0');
            ++at;
            ++digits;
        }
        if (digits == 0 || at >= text.size() || text[at] != '_')
            Fail();
        ++at;
    }
    Major = uint8_t(values[0]);
    Minor = uint8_t(values[1]);
    if (!IsVersionAtLeast(1, 4))
        ReadStatistics();
    ExpectMarker(NativeMarker::HeaderEnd);
}

void MStlFileIO::DoWriteOptions()
{
    const NativeMeshOptions o = EffectiveOptions();
    if (IsVersionAtLeast(1, 5))
        PutU8(o.TargetKind);
    if (IsVersionAtLeast(1, 6)) {
        PutU8(o.PointsSection);
        PutU8(o.SurfaceListSection);
    }
    if (IsVersionAtLeast(1, 14))
        PutU8(o.CurvesFeatureSection);
    PutU8(o.ColorSection);
    PutU8(o.MarksSection);
    if (IsVersionAtLeast(4, 6))
        PutU8(o.HiddenSection);
    PutU8(o.HistorySection);
    if (IsVersionAtLeast(1, 18)) {
        PutU8(o.PointIdSection);
        PutU8(o.TriangleIdSection);
    }
    if (IsVersionAtLeast(3, 1))
        PutU8(o.MaskSection);
}

void MStlFileIO::DoReadOptions()
{
    NativeMeshOptions& o = m_options;
    o.TargetKind = IsVersionAtLeast(1, 5) ? GetU8() : 1;
    if (IsVersionAtLeast(1, 6)) {
        o.PointsSection = GetU8();
        o.SurfaceListSection = GetU8();
    } else
        o.PointsSection = o.SurfaceListSection = 1;
    o.CurvesFeatureSection = IsVersionAtLeast(1, 14) ? GetU8() : 1;
    o.ColorSection = GetU8();
    o.MarksSection = GetU8();
    o.HiddenSection = IsVersionAtLeast(4, 6) ? GetU8() : 0;
    o.HistorySection = GetU8();
    if (IsVersionAtLeast(1, 18)) {
        o.PointIdSection = GetU8();
        o.TriangleIdSection = GetU8();
    } else
        o.PointIdSection = o.TriangleIdSection = 0;
    o.MaskSection = IsVersionAtLeast(3, 1) ? GetU8() : 1;
}

int32_t MStlFileIO::WriteHeader()
{
    return Guard([&] { DoWriteHeader(); });
}
int32_t MStlFileIO::WriteOptions()
{
    return Guard([&] { DoWriteOptions(); });
}
int32_t MStlFileIO::ReadHeader()
{
    return Guard([&] { DoReadHeader(); });
}
int32_t MStlFileIO::ReadOptions()
{
    return Guard([&] { DoReadOptions(); });
}
int32_t MStlFileIO::WriteMesh(MStlBase* mesh)
{
    return Guard([&] { DoWriteMesh(mesh); });
}
int32_t MStlFileIO::ReadMesh(MStlBase* mesh)
{
    return Guard([&] { DoReadMesh(mesh); });
}
int32_t MStlFileIO::WriteGroup(MeshGroupNode* node)
{
    return Guard([&] { DoWriteGroup(node, 0); });
}
int32_t MStlFileIO::ReadGroup(MeshGroupNode* node)
{
    return Guard([&] { DoReadGroup(node, 0); });
}

int32_t MStlFileIO::WriteSurfaceListSection(MStlBase* mesh, bool withoutTriangles)
{
    return Guard([&] { DoWriteSurfaceListSection(mesh, withoutTriangles); });
}
int32_t MStlFileIO::WriteSurfaceList(MStlSurfaceList* list, bool withoutTriangles)
{
    return Guard([&] { DoWriteSurfaceList(list, withoutTriangles); });
}
int32_t MStlFileIO::ReadSurfaceListSection(MStlBase* mesh)
{
    return Guard([&] {
        m_current = mesh;
        DoReadSurfaceListSection(mesh);
    });
}
int32_t MStlFileIO::ReadSurfaceList(MStlSurfaceList* list)
{
    return Guard([&] {
        m_current = list->GetMesh();
        DoReadSurfaceList(list);
    });
}

int32_t MStlFileIO::Write()
{
    ErrorCode = 0;
    if (!Stream)
        return ErrorCode = NATIVE_FORMAT;
    return Guard([&] {
        m_options.TargetKind = Mesh ? 1 : 2;
        if (!IsVersionAtLeast(1, 4)) {
            if (Mesh) {
                if (Mesh->GetStorageState() != MStlStorageState::Standard)
                    Mesh->GetHybrid().SetStorageState(MStlStorageState::Standard, Progress);
                ComputeStatistics(Mesh);
            } else {
                // One block serves every mesh of the tree: widths that hold any mesh.
                m_statistics = NativeMeshStatistics();
                m_statistics.CoordinateWidth = m_statistics.PointIndexWidth = m_statistics.TriangleIndexWidth = 4;
            }
        }
        DoWriteHeader();
        if (IsVersionAtLeast(1, 4))
            DoWriteOptions();
        if (Mesh)
            DoWriteMesh(Mesh);
        else if (Group)
            DoWriteGroup(Group, 0);
    });
}

int32_t MStlFileIO::Read()
{
    ErrorCode = 0;
    if (!Stream)
        return ErrorCode = NATIVE_FORMAT;
    return Guard([&] {
        DoReadHeader();
        if (IsVersionAtLeast(1, 4))
            DoReadOptions();
        if (Mesh)
            DoReadMesh(Mesh);
        else if (Group)
            DoReadGroup(Group, 0);
    });
}

// ---------------------------------------------------------------------------------------
// Group tree

void MStlFileIO::DoWriteGroupRecord(const MeshGroupNode::Record& r)
{
    PutU8(r.second);
    PutU8(r.first);
    PutU8(r.third);
    PutI32(r.value);
    if (IsVersionAtLeast(1, 5))
        PutNarrow(r.name);
}

void MStlFileIO::DoReadGroupRecord(MeshGroupNode::Record& r)
{
    r.second = GetU8();
    r.first = GetU8();
    r.third = GetU8();
    r.value = GetI32();
    if (IsVersionAtLeast(1, 5))
        r.name = GetNarrow();
}

void MStlFileIO::DoWriteGroup(MeshGroupNode* node, int depth)
{
    if (depth > MAX_FEATURE_DEPTH)
        Fail();
    PutU8(NativeMarker::GroupBegin);
    DoWriteGroupRecord(node->record);
    PutU32(uint32_t(node->parts.size()));
    for (auto& part : node->parts) {
        PutU8(NativeMarker::GroupPartBegin);
        DoWriteGroupRecord(part->record);
        MStlBase* saved = Mesh;
        Mesh = part->mesh.get();
        try {
            DoWriteMesh(Mesh);
        } catch (...) {
            Mesh = saved;
            throw;
        }
        Mesh = saved;
        PutU8(NativeMarker::GroupPartEnd);
    }
    PutU32(uint32_t(node->children.size()));
    for (auto& child : node->children)
        DoWriteGroup(child.get(), depth + 1);
    PutU8(NativeMarker::GroupEnd);
}

void MStlFileIO::DoReadGroup(MeshGroupNode* node, int depth)
{
    if (depth > MAX_FEATURE_DEPTH)
        Fail();
    ExpectMarker(NativeMarker::GroupBegin);
    node->Clear();
    DoReadGroupRecord(node->record);
    const uint32_t parts = GetU32();
    // A part entry takes at least its markers, record and header bytes.
    NeedElements(parts, 9);
    for (uint32_t i = 0; i < parts; ++i) {
        MeshGroupNode::Part* part = node->AppendPart();
        ExpectMarker(NativeMarker::GroupPartBegin);
        DoReadGroupRecord(part->record);
        MStlBase* saved = Mesh;
        Mesh = part->mesh.get();
        try {
            DoReadMesh(Mesh);
        } catch (...) {
            Mesh = saved;
            throw;
        }
        Mesh = saved;
        ExpectMarker(NativeMarker::GroupPartEnd);
    }
    const uint32_t children = GetU32();
    NeedElements(children, 13);
    for (uint32_t i = 0; i < children; ++i)
        DoReadGroup(node->AppendChild(), depth + 1);
    ExpectMarker(NativeMarker::GroupEnd);
}

// ---------------------------------------------------------------------------------------
// Mesh

void MStlFileIO::DoWriteMesh(MStlBase* mesh)
{
    m_current = mesh;
    if (!IsVersionAtLeast(2, 0) && mesh->GetStorageState() != MStlStorageState::Standard)
        mesh->GetHybrid().SetStorageState(MStlStorageState::Standard, Progress);
    if (IsVersionAtLeast(1, 4)) {
        ComputeStatistics(mesh);
        WriteStatistics();
    }
    m_step.reset();
    if (Progress)
        m_step = std::make_unique<MStlProgressSteps>(
            Progress, "Saving part ...", uint64_t(m_statistics.PointCount) + m_statistics.TriangleCount);
    DoWriteMeshBody(mesh);
    PutU8(NativeMarker::FormerSection1Begin);
    PutU8(NativeMarker::FormerSection1End);
    PutU8(NativeMarker::FormerSection2Begin);
    PutU8(NativeMarker::FormerSection2End);
    if (m_pointNumberingMesh) {
        MStlIndexScope scope = mesh->GetIndexing().Scope();
        mesh->GetIndexing().EndStlPointIndexing(scope);
        m_pointNumberingMesh = nullptr;
    }
    const NativeMeshOptions o = EffectiveOptions();
    if (IsVersionAtLeast(1, 18)) {
        if (o.PointIdSection)
            WritePointIds(mesh);
        if (o.TriangleIdSection)
            WriteTriangleIds(mesh);
    }
    if (IsVersionAtLeast(3, 0) && o.MaskSection)
        WriteMasks(mesh);
    if (IsVersionAtLeast(5, 0))
        WriteFaceGroups(mesh);
    if (IsVersionAtLeast(4, 0))
        WritePlugins(mesh);
    EndScopes();
    m_step.reset();
    m_current = nullptr;
}

void MStlFileIO::DoReadMesh(MStlBase* mesh)
{
    m_current = mesh;
    m_pointsRead = 0;
    if (m_options.PointsSection && m_options.SurfaceListSection)
        mesh->Clear(true);
    if (IsVersionAtLeast(1, 4))
        ReadStatistics();
    m_step.reset();
    if (Progress)
        m_step = std::make_unique<MStlProgressSteps>(
            Progress, "Loading part ...", uint64_t(m_statistics.PointCount) + m_statistics.TriangleCount);
    DoReadMeshBody(mesh);
    ExpectMarker(NativeMarker::FormerSection1Begin);
    ExpectMarker(NativeMarker::FormerSection1End);
    ExpectMarker(NativeMarker::FormerSection2Begin);
    ExpectMarker(NativeMarker::FormerSection2End);
    if (IsVersionAtLeast(1, 18)) {
        if (m_options.PointIdSection)
            ReadPointIds(mesh);
        if (m_options.TriangleIdSection)
            ReadTriangleIds(mesh);
    }
    if (IsVersionAtLeast(3, 0) && m_options.MaskSection)
        ReadMasks(mesh);
    if (IsVersionAtLeast(5, 0))
        ReadFaceGroups(mesh);
    if (IsVersionAtLeast(4, 0))
        ReadPlugins(mesh);
    EndScopes();
    m_step.reset();
    m_current = nullptr;
}

void MStlFileIO::DoWriteMeshBody(MStlBase* mesh)
{
    const NativeMeshOptions o = EffectiveOptions();
    PutU8(NativeMarker::BodyBegin);
    MStlBaseProperties& props = mesh->GetProperties();
    for (int k = 0; k < 6; ++k)
        PutI32(props.box[k]);
    FileStorageKind = MStlStorageState::Standard;
    if (IsVersionAtLeast(2, 0)) {
        FileStorageKind = mesh->GetStorageState();
        static const wchar_t* const names[3] = {L"Standard", L"Compact", L"OnDisk"};
        PutString(names[int(FileStorageKind)]);
    }
    MStlHybrid& hybrid = mesh->GetHybrid();
    const bool onDisk = FileStorageKind == MStlStorageState::OnDisk;
    if (onDisk)
        hybrid.GetStore().OpenForReading();
    try {
        if (o.PointsSection) {
            if (IsVersionAtLeast(2, 2)) {
                uint8_t shared = 1;
                if (FileStorageKind == MStlStorageState::Compact)
                    shared = hybrid.GetCompact().GetVerticesShared() ? 1 : 0;
                else if (onDisk)
                    shared = hybrid.GetStore().verticesShared ? 1 : 0;
                PutU8(shared);
            }
            WritePoints(mesh);
            if (FileStorageKind == MStlStorageState::Standard && !m_pointNumberingMesh) {
                mesh->GetIndexing().BeginStlPointIndexing();
                m_pointNumberingMesh = mesh;
            }
        }
        if (o.SurfaceListSection) {
            WriteTriangles();
            if (!IsVersionAtLeast(1, 2))
                PutU8(NativeMarker::BodyEnd);
            DoWriteSurfaceListSection(mesh, false);
            if (IsVersionAtLeast(3, 0) && !m_triangleTableMesh) {
                mesh->GetIndexing().BeginStlTriangleTable(true);
                m_triangleTableMesh = mesh;
            }
        }
        if (o.CurvesFeatureSection && IsVersionAtLeast(1, 11))
            WriteCurvesFeature(mesh);
        if (IsVersionAtLeast(5, 0))
            WriteGraphsFeature(mesh);
        if (IsVersionAtLeast(1, 4)) {
            if (o.ColorSection)
                WriteColors(mesh);
            if (o.MarksSection)
                WriteTriangleMarks(mesh);
            if (o.HiddenSection)
                WriteHiddenTriangles(mesh);
            if (o.HistorySection)
                WriteHistory(mesh);
        } else if (IsVersionAtLeast(1, 1))
            WriteColors(mesh);
        if (IsVersionAtLeast(1, 2))
            PutU8(NativeMarker::BodyEnd);
    } catch (...) {
        if (onDisk)
            hybrid.GetStore().CloseFiles();
        throw;
    }
    if (onDisk)
        hybrid.GetStore().CloseFiles();
}

void MStlFileIO::DoReadMeshBody(MStlBase* mesh)
{
    const NativeMeshOptions& o = m_options;
    ExpectMarker(NativeMarker::BodyBegin);
    for (int k = 0; k < 6; ++k)
        GetI32();
    FileStorageKind = MStlStorageState::Standard;
    if (IsVersionAtLeast(2, 0)) {
        const std::wstring kind = GetString();
        FileStorageKind = kind == L"Compact"  ? MStlStorageState::Compact
                          : kind == L"OnDisk" ? MStlStorageState::OnDisk
                                              : MStlStorageState::Standard;
    }
    MStlHybrid& hybrid = mesh->GetHybrid();
    if (mesh->GetStorageState() != FileStorageKind)
        hybrid.SetStorageState(FileStorageKind, Progress);
    const bool onDisk = FileStorageKind == MStlStorageState::OnDisk;
    if (onDisk)
        hybrid.ResetForLoading(true);
    try {
        if (o.PointsSection) {
            const bool shared = IsVersionAtLeast(2, 2) ? GetU8() != 0 : true;
            if (FileStorageKind == MStlStorageState::Compact)
                hybrid.ResetForLoading(shared);
            else if (onDisk)
                hybrid.GetStore().verticesShared = shared;
            ReadPoints(mesh);
            if (FileStorageKind == MStlStorageState::Compact)
                hybrid.ResetForLoading(shared);
        }
        if (o.SurfaceListSection) {
            ReadTriangles(mesh);
            if (!IsVersionAtLeast(1, 2))
                ExpectMarker(NativeMarker::BodyEnd);
            DoReadSurfaceListSection(mesh);
            if (IsVersionAtLeast(3, 0)) {
                if (m_triangleTableMesh) {
                    MStlIndexScope scope = mesh->GetIndexing().Scope();
                    mesh->GetIndexing().EndStlTriangleTable(scope);
                    m_triangleTableMesh = nullptr;
                }
                mesh->GetIndexing().BeginStlTriangleTable(true);
                m_triangleTableMesh = mesh;
            }
        }
        if (o.CurvesFeatureSection && IsVersionAtLeast(1, 11))
            ReadCurvesFeature(mesh);
        if (IsVersionAtLeast(5, 0))
            ReadGraphsFeature(mesh);
        if (IsVersionAtLeast(1, 4)) {
            if (o.ColorSection)
                ReadColors(mesh);
            if (o.MarksSection)
                ReadTriangleMarks(mesh);
            if (o.HiddenSection)
                ReadHiddenTriangles(mesh);
            if (o.HistorySection)
                ReadHistory(mesh);
        } else if (IsVersionAtLeast(1, 1))
            ReadColors(mesh);
        if (IsVersionAtLeast(1, 2))
            ExpectMarker(NativeMarker::BodyEnd);
    } catch (...) {
        if (onDisk)
            hybrid.GetStore().CloseFiles();
        throw;
    }
    if (onDisk)
        hybrid.EndStoreImport();
    else if (FileStorageKind == MStlStorageState::Compact)
        hybrid.GetCompact().UpdateMeshBox();
}
