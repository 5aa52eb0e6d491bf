// Geometry and attribute sections and the feature-tree records of the native mesh file.
#include <algorithm>
#include <cstring>
#include "common/files/MFile.h"
#include "common/files/MSwap.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/features/MStlFeature.h"
#include "kernel/mesh/regions/MStlMarkTriangles.h"
#include "kernel/mesh/elements/MStlProgress.h"
#include "kernel/mesh/features/MStlSurface.h"
#include "kernel/mesh/features/MStlSurfaceBorder.h"
#include "kernel/formats/MStlFileIO.h"
#include "kernel/mesh/elements/MStlIndexing.h"
#include "kernel/mesh/features/MStlCurve.h"
#include "kernel/mesh/features/MStlGraph.h"
#include "kernel/mesh/features/MStlTriangleColors.h"
#include "kernel/mesh/storage/MStlHybrid.h"
#include "kernel/mesh/storage/MStlOnDiskStore.h"

namespace {

// Gives an object the ID it had in the file. Zero means the record carried no ID, which is what
// ReadItemId returns for versions below 1.16, and the object then keeps the ID it has. Without a
// registry instance for T nothing happens either.
template <class T>
void RestoreId(T* object, uint32_t id)
{
    if (id == 0 || !object)
        return;
    if (MRegisteredIDRegistry<T>* r = MRegisteredIDRegistry<T>::Instance())
        r->SetID(object, id);
}

// Callers name T explicitly, because a curve set is numbered as an MStlSurfaceBorder and a curve
// as an MStlSurfaceBorderContour. The matching RestoreId call must use the same T, or the ID ends
// up in a different registry.
template <class T>
uint32_t IdOf(const T* object)
{
    return MRegisteredID<T>(object).value;
}

// Whether the stream's order turns 4-byte values round: a value's low bytes then come last.
inline bool SectionOrderReversesWords(unsigned swap)
{
    // The order is found by trial: a known pattern is swapped, and only a full reversal brings the
    // 4 to the front. Encode and Decode both ask this, so they agree on which end of the swapped
    // word holds the n bytes that are kept.
    uint8_t probe[4] = {1, 2, 3, 4};
    MSwap::SwapArray(probe, 1, 4, swap);
    return probe[0] == 4;
}

// Decodes a width-n value (its n low bytes) from file bytes.
inline uint32_t Decode(const uint8_t* p, unsigned n, unsigned swap)
{
    uint8_t b[4] = {0, 0, 0, 0};
    if (!swap) {
        std::memcpy(b, p, n);
    } else {
        // With a reversing order the file holds the high byte first, so the n bytes go to the end
        // of the word before it is swapped. On a little-endian host with n = 2, file bytes 01 02
        // become 00 00 01 02, swap to 02 01 00 00 and read as 0x0102. The bytes not filled stay
        // zero, so narrow values are never sign-extended.
        std::memcpy(SectionOrderReversesWords(swap) ? b + (4 - n) : b, p, n);
        MSwap::SwapArray(b, 1, 4, swap);
    }
    uint32_t v;
    std::memcpy(&v, b, 4);
    return v;
}

// The inverse of Decode: it swaps the whole word first and then keeps the n bytes that carry the
// low part. On a little-endian host with a reversing order and n = 2, 0x0102 becomes 00 00 01 02
// and the last two bytes are written. The value must fit in n bytes, since the rest is dropped
// without a check.
inline void Encode(uint8_t* p, uint32_t v, unsigned n, unsigned swap)
{
    uint8_t b[4];
    std::memcpy(b, &v, 4);
    if (!swap) {
        std::memcpy(p, b, n);
        return;
    }
    MSwap::SwapArray(b, 1, 4, swap);
    std::memcpy(p, SectionOrderReversesWords(swap) ? b + (4 - n) : b, n);
}

// Elements handled per block. The writers' buffers hold CHUNK * 12 = 98304 bytes, which is exactly
// 8192 triples of three 4-byte values; narrower widths fit more triples into the same buffer.
constexpr uint32_t CHUNK = 8192;

} // namespace

// ---------------------------------------------------------------------------------------
// Points

void MStlFileIO::WritePoints(MStlBase* mesh)
{
    PutU8(NativeMarker::PointsBegin);
    // The width and the minima must already be in m_statistics and must be the same values the
    // reader will find there, because the section itself repeats neither of them.
    const unsigned n = m_statistics.CoordinateWidth;
    const unsigned swap = Swap();
    const uint32_t mn[3] = {uint32_t(m_statistics.MinX), uint32_t(m_statistics.MinY), uint32_t(m_statistics.MinZ)};
    uint8_t buffer[CHUNK * 12];
    size_t used = 0;
    auto put = [&](int32_t x, int32_t y, int32_t z) {
        // Coordinates are stored as unsigned offsets from the minimum, so small models need fewer
        // bytes. The subtraction is done in uint32_t, where wrapping is defined: with a minimum of
        // -100, x = 50 gives 150, which fits in one byte.
        Encode(buffer + used, uint32_t(x) - mn[0], n, swap);
        Encode(buffer + used + n, uint32_t(y) - mn[1], n, swap);
        Encode(buffer + used + 2 * n, uint32_t(z) - mn[2], n, swap);
        used += 3 * n;
        // The buffer is flushed as soon as another triple would not fit, so the next call can
        // write without checking. At width 3 a triple takes 9 bytes and the flush comes after
        // 10922 points, at 98298 bytes.
        if (used + 3 * n > sizeof buffer) {
            PutBytes(buffer, used);
            used = 0;
        }
        Step();
    };
    if (FileStorageKind == MStlStorageState::Standard) {
        PutU32(uint32_t(mesh->CountPoints()));
        // The order of this walk defines the point indices in the file. Triangles, contours and
        // graph edges name points by number, so the list indices they write must match this order.
        for (MStlPoint* p = mesh->GetPointContainer().GetHead(); p; p = p->Next())
            put(p->x, p->y, p->z);
    } else {
        MStlHybrid& hybrid = mesh->GetHybrid();
        const uint32_t count = hybrid.GetPointCount();
        PutU32(count);
        for (uint32_t i = 0; i < count; ++i) {
            int32_t x = 0, y = 0, z = 0;
            hybrid.GetPoint(i, x, y, z);
            put(x, y, z);
        }
    }
    // Writes what is left since the last flush, before the end marker. For a mesh without points
    // the length is zero.
    PutBytes(buffer, used);
    PutU8(NativeMarker::PointsEnd);
}

void MStlFileIO::ReadPoints(MStlBase* mesh)
{
    ExpectMarker(NativeMarker::PointsBegin);
    const uint32_t count = GetU32();
    const unsigned n = m_statistics.CoordinateWidth;
    // The width comes from the file's statistics and Decode copies n bytes into a 4-byte word, so
    // any width outside 1 to 4 has to stop the read before the first point is decoded.
    if (n < 1 || n > 4)
        Fail();
    NeedElements(count, 3 * n);
    const unsigned swap = Swap();
    const uint32_t mn[3] = {uint32_t(m_statistics.MinX), uint32_t(m_statistics.MinY), uint32_t(m_statistics.MinZ)};
    MStlHybrid& hybrid = mesh->GetHybrid();
    MStlIndexTable* table = nullptr;
    if (FileStorageKind == MStlStorageState::Standard) {
        // The point table is begun once and m_pointTableMesh records for which mesh, so a later
        // call finds it begun and goes on appending. Only standard storage needs the table, since
        // the hybrid storages take plain indices.
        if (!m_pointTableMesh) {
            if (!mesh->GetIndexing().BeginStlPointTable(false))
                Fail();
            m_pointTableMesh = mesh;
        }
        table = mesh->GetIndexing().GetPointTable();
    } else if (FileStorageKind == MStlStorageState::OnDisk)
        hybrid.ResetStoredBoundingBox();
    m_in.resize(size_t(CHUNK) * 3 * n);
    for (uint32_t done = 0; done < count;) {
        // The last block may be short: 20000 points are read as 8192, 8192 and 3616. The buffer
        // was sized for a full block beforehand, so it is not resized inside the loop.
        const uint32_t k = std::min(CHUNK, count - done);
        GetBytes(m_in.data(), size_t(k) * 3 * n);
        const uint8_t* p = m_in.data();
        for (uint32_t i = 0; i < k; ++i, p += 3 * n) {
            // Adding the minimum in uint32_t undoes the writer's subtraction, wrapping included:
            // 150 plus the unsigned form of -100 comes back to 50.
            const int32_t x = int32_t(Decode(p, n, swap) + mn[0]);
            const int32_t y = int32_t(Decode(p + n, n, swap) + mn[1]);
            const int32_t z = int32_t(Decode(p + 2 * n, n, swap) + mn[2]);
            // Points are appended in file order, so a point's place in the table is its index in
            // the file. Changing this order would attach triangles and contours to the wrong
            // points.
            if (table)
                table->Append(mesh->AddPoint(x, y, z, true));
            else
                hybrid.AddPoint(x, y, z);
        }
        done += k;
        // This count is the upper bound for each point index checked later in triangles, contours,
        // sub-contours and graph edges. Sections that name points can therefore only be read after
        // this one; before it, the checks would refuse their indices.
        m_pointsRead = done;
        Step(k);
    }
    ExpectMarker(NativeMarker::PointsEnd);
}

// ---------------------------------------------------------------------------------------
// Legacy triangle list

void MStlFileIO::WriteTriangles()
{
    // The list is written empty because triangles are stored inside their surface records. The
    // section stays in the layout so that ReadTriangles finds its markers and a count.
    PutU8(NativeMarker::TrianglesBegin);
    PutU32(0);
    PutU8(NativeMarker::TrianglesEnd);
}

void MStlFileIO::ReadTriangles(MStlBase* mesh)
{
    ExpectMarker(NativeMarker::TrianglesBegin);
    const uint32_t count = GetU32();
    const unsigned w = m_statistics.PointIndexWidth;
    NeedElements(count, 3 * w);
    // Triangles of this list name no surface and go to the default one. With a count of zero the
    // default surface is not even asked for, so an empty list leaves the mesh as it was.
    MStlSurface* target = count ? mesh->GetDefaultSurface() : nullptr;
    // The hybrid AddTriangle call takes no surface argument, so the surface has to be opened
    // before the first triangle is added.
    if (count && FileStorageKind != MStlStorageState::Standard)
        mesh->GetHybrid().BeginSurface(target);
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t c[3];
        for (uint32_t& v : c) {
            v = GetWidth(w);
            // The check comes before the index is used in either branch: standard storage looks it
            // up in the point table, the others store the number itself.
            if (v >= m_pointsRead)
                Fail();
        }
        if (FileStorageKind == MStlStorageState::Standard)
            mesh->AddTriangle(TablePoint(c[0]), TablePoint(c[1]), TablePoint(c[2]), target);
        else
            mesh->GetHybrid().AddTriangle(c[0], c[1], c[2]);
        Step();
    }
    ExpectMarker(NativeMarker::TrianglesEnd);
}

// ---------------------------------------------------------------------------------------
// Colours, marks, hidden triangles

// Below 1.7 feature records carry no surfaces: per-triangle values then cover only the
// surfaces of the main feature, which is all such a file holds.
template <class F>
void MStlFileIO::ForEachBodyTriangle(MStlBase* mesh, F&& f)
{
    // Values are tied to triangles by order alone, and the readers walk with ForEachTriangle at
    // each version. For older versions the walk below is limited to the surfaces that the file
    // will contain, so the reader meets the same triangles.
    if (IsVersionAtLeast(1, 7)) {
        mesh->ForEachTriangle(f);
        return;
    }
    MStlSurfaceList& list = mesh->GetSurfaceList();
    for (size_t i = 0; i < list.GetCount(); ++i)
        for (MStlTriangle* t = list.GetSurface(i)->GetTriangles().GetHead(); t; t = t->Next())
            f(t);
}

// Must count exactly the triangles that ForEachBodyTriangle visits. The number is written in front
// of the values, and the readers refuse a section whose count differs from the mesh they have
// built.
uint32_t MStlFileIO::BodyTriangleCount(MStlBase* mesh)
{
    if (IsVersionAtLeast(1, 7))
        return mesh->CountTriangles();
    uint32_t n = 0;
    MStlSurfaceList& list = mesh->GetSurfaceList();
    for (size_t i = 0; i < list.GetCount(); ++i)
        n += list.GetSurface(i)->GetTriangles().GetCount();
    return n;
}

void MStlFileIO::WriteColors(MStlBase* mesh)
{
    PutU8(NativeMarker::ColoursBegin);
    // A nonzero byte says that content follows. ReadColors also accepts a zero here and then
    // expects the end marker at once.
    PutU8(1);
    // Only the low 24 bits of the mesh colour are kept in the file.
    PutU32(mesh->GetDisplayAttributes().colour & 0xFFFFFFu);
    MStlHybrid& hybrid = mesh->GetHybrid();
    const uint32_t count = FileStorageKind == MStlStorageState::Standard
                           ? BodyTriangleCount(mesh) : hybrid.GetTriangleCount();
    if (IsVersionAtLeast(1, 4))
        PutU32(count);
    if (!IsVersionAtLeast(3, 0)) {
        auto* mask = mesh->GetTriangleColors().GetMask();
        bool has = false;
        if (FileStorageKind == MStlStorageState::Standard)
            has = mask != nullptr;
        else if (FileStorageKind == MStlStorageState::Compact)
            has = hybrid.HasColorValues();
        else
            has = hybrid.GetStore().HasColors();
        // Versions from 2.3 up to 3.0 have a flag telling whether per-triangle values follow.
        // Below 2.3 there is no flag, so the values must be written even without colours: five
        // uncoloured triangles cost five STL_NO_COLOR words in 2.0 but a single zero byte in 2.3.
        // From 3.0 on this part is absent.
        const bool flagged = IsVersionAtLeast(2, 3);
        if (flagged)
            PutU8(has ? 1 : 0);
        if (!flagged || has) {
            if (FileStorageKind == MStlStorageState::Standard)
                ForEachBodyTriangle(mesh, [&](MStlTriangle* t) { PutU32(mask ? mask->GetInfo(*t) : STL_NO_COLOR); });
            else if (FileStorageKind == MStlStorageState::Compact) {
                // Compact storage addresses the mask by triangle number. The mask may be shorter
                // than the triangle count, and the remainder is filled with STL_NO_COLOR so that
                // the number of values still equals the count written above.
                for (uint32_t i = 0; i < count; ++i)
                    PutU32(mask && i < mask->GetCount() ? mask->GetInfoAt(i) : STL_NO_COLOR);
            } else {
                MStlOnDiskStore& store = hybrid.GetStore();
                // On-disk colours are read one after another, so the store is rewound first. If
                // there are none or rewinding fails, each triangle is written as STL_NO_COLOR and
                // the section keeps its length.
                const bool stored = store.HasColors() && store.RewindColors();
                for (uint32_t i = 0; i < count; ++i)
                    PutU32(stored ? store.ReadNextColor() : STL_NO_COLOR);
            }
        }
    }
    PutU8(NativeMarker::ColoursEnd);
}

void MStlFileIO::ReadColors(MStlBase* mesh)
{
    ExpectMarker(NativeMarker::ColoursBegin);
    if (GetU8() == 0) {
        ExpectMarker(NativeMarker::ColoursEnd);
        return;
    }
    const uint32_t colour = GetU32();
    if (colour != mesh->GetDisplayAttributes().colour) {
        MStlDisplayAttributes a = mesh->GetDisplayAttributes();
        a.colour = colour;
        mesh->SetDisplayAttributes(a);
    }
    mesh->GetTracker(TrackColours).MarkChanged();
    MStlHybrid& hybrid = mesh->GetHybrid();
    // The count comes from the mesh as built so far, so surfaces must be read before colours.
    // Below 1.4 the file has no count of its own and this number alone decides how many values are
    // read.
    const uint32_t meshCount = FileStorageKind == MStlStorageState::Standard
                               ? mesh->CountTriangles() : hybrid.GetTriangleCount();
    if (IsVersionAtLeast(1, 4) && GetU32() != meshCount)
        Fail(NATIVE_COLOR_COUNT);
    if (!IsVersionAtLeast(3, 0)) {
        bool has = true;
        if (IsVersionAtLeast(2, 3))
            has = GetU8() != 0;
        if (has) {
            NeedElements(meshCount, 4);
            if (FileStorageKind == MStlStorageState::Standard) {
                MStlTriangleColors& colours = mesh->GetTriangleColors();
                mesh->ForEachTriangle([&](MStlTriangle* t) {
                    const uint32_t v = GetU32();
                    // A value with the top bit set means the triangle has no colour of its own.
                    // The value is still consumed, to stay in step with the triangles, but the
                    // mask is created only at the first real colour, so an uncoloured mesh gets
                    // none from this loop.
                    if (v & 0x80000000u)
                        return;
                    auto* mask = colours.GetMask() ? colours.GetMask() : colours.CreateMask();
                    mask->SetInfo(*t, v);
                });
            } else {
                // Colour values are opened before the first one is set. Triangles whose value has
                // the top bit set are passed over, and the index i still advances for them.
                hybrid.BeginColorValues();
                for (uint32_t i = 0; i < meshCount; ++i) {
                    const uint32_t v = GetU32();
                    if (!(v & 0x80000000u))
                        hybrid.SetTriangleColor(v, i);
                }
            }
        }
    }
    ExpectMarker(NativeMarker::ColoursEnd);
}

// Stores the complete first attribute byte of each triangle, not just a yes or no, in the order of
// ForEachBodyTriangle.
void MStlFileIO::WriteTriangleMarks(MStlBase* mesh)
{
    PutU8(NativeMarker::MarksBegin);
    PutU32(BodyTriangleCount(mesh));
    ForEachBodyTriangle(mesh, [&](MStlTriangle* t) { PutU8(t->attributes[0]); });
    PutU8(NativeMarker::MarksEnd);
}

void MStlFileIO::ReadTriangleMarks(MStlBase* mesh)
{
    ExpectMarker(NativeMarker::MarksBegin);
    const uint32_t count = GetU32();
    if (count != mesh->CountTriangles())
        Fail(NATIVE_MARKS_COUNT);
    NeedElements(count, 1);
    mesh->ForEachTriangle([&](MStlTriangle* t) { t->attributes[0] = GetU8(); });
    // The bytes are written straight into the triangles, past the marking object, so its tracker
    // has to be told once that the marks have changed.
    mesh->GetMarking().GetTracker().MarkChanged();
    ExpectMarker(NativeMarker::MarksEnd);
}

void MStlFileIO::WriteHiddenTriangles(MStlBase* mesh)
{
    PutU8(NativeMarker::HiddenBegin);
    PutU32(BodyTriangleCount(mesh));
    // The stored sense is the opposite of the flag in memory: 1 stands for hidden, 0 for visible.
    ForEachBodyTriangle(mesh, [&](MStlTriangle* t) { PutU8(t->IsVisible() ? 0 : 1); });
    PutU8(NativeMarker::HiddenEnd);
}

void MStlFileIO::ReadHiddenTriangles(MStlBase* mesh)
{
    ExpectMarker(NativeMarker::HiddenBegin);
    const uint32_t count = GetU32();
    if (count != mesh->CountTriangles())
        Fail(NATIVE_HIDDEN_COUNT);
    NeedElements(count, 1);
    IStlMarkTriangles& marking = mesh->GetMarking();
    MChangeTracker& visibility = mesh->GetTracker(TrackVisibility);
    mesh->ForEachTriangle([&](MStlTriangle* t) {
        const bool hidden = GetU8() != 0;
        // Triangles already in the stored state are left alone, so they keep their marks. Only a
        // triangle whose visibility changes is unmarked, and that happens before its bit is
        // altered.
        if (hidden == !t->IsVisible())
            return;
        marking.Unmark(t);
        if (hidden)
            t->attributes[1] &= uint8_t(~STL_TRI_VISIBLE);
        else
            t->attributes[1] |= STL_TRI_VISIBLE;
        visibility.MarkChanged();
    });
    // Marks visibility as changed even when no triangle differed from the stored state.
    visibility.MarkChanged();
    ExpectMarker(NativeMarker::HiddenEnd);
}

// ---------------------------------------------------------------------------------------
// Registered IDs of feature-tree items

void MStlFileIO::WriteIdPlaceholder()
{
    PutU32(0);
    PutU32(0);
}

void MStlFileIO::SkipIdPlaceholder()
{
    Skip(8);
}

// The ID field has three layouts: the real ID in 4 bytes from 1.16, eight zero bytes from 1.13 up
// to 1.16, and nothing before that. ReadItemId must follow the same steps, since a difference in
// length would shift everything read after it.
void MStlFileIO::WriteItemId(uint32_t id)
{
    if (IsVersionAtLeast(1, 16))
        PutU32(id);
    else if (IsVersionAtLeast(1, 13))
        WriteIdPlaceholder();
}

uint32_t MStlFileIO::ReadItemId()
{
    if (IsVersionAtLeast(1, 16))
        return GetU32();
    if (IsVersionAtLeast(1, 13))
        SkipIdPlaceholder();
    // Zero tells RestoreId to leave the object's present ID alone.
    return 0;
}

// ---------------------------------------------------------------------------------------
// Surface list and features

void MStlFileIO::DoWriteSurfaceListSection(MStlBase* mesh, bool withoutTriangles)
{
    // Every mesh has its main feature.
    PutString(L"StlBaseSurfaceList1");
    DoWriteSurfaceList(&mesh->GetSurfaceList(), withoutTriangles);
}

// The last character of the heading tells whether a list follows. After a 1 the main feature is
// read, after a 0 the mesh's surface list stays untouched, and anything else fails. The length is
// checked first, so exactly one character can follow the prefix.
void MStlFileIO::DoReadSurfaceListSection(MStlBase* mesh)
{
    static const std::wstring prefix = L"StlBaseSurfaceList";
    const std::wstring text = GetString();
    if (text.size() != prefix.size() + 1 || text.compare(0, prefix.size(), prefix) != 0)
        Fail();
    // The digit, or the character of that code that older writers stored.
    const wchar_t c = text.back();
    if (c == L'1' || c == 1)
        DoReadSurfaceList(&mesh->GetSurfaceList());
    else if (c != L'0' && c != 0)
        Fail();
}

void MStlFileIO::WriteFeatureItems(MStlFeature* f, bool withoutTriangles, bool main, int depth)
{
    // The main feature lists its surfaces at each version, while other features do so only from
    // 1.7. The same flag decides whether a sub-feature lists its own children.
    const bool full = main || IsVersionAtLeast(1, 7);
    if (full) {
        PutU32(uint32_t(f->Surfaces().Count()));
        for (size_t i = 0; i < f->Surfaces().Count(); ++i)
            WriteSurface(f->Surfaces().Get(i), withoutTriangles);
    }
    if (IsVersionAtLeast(1, 8)) {
        PutU32(uint32_t(f->CurveSets().Count()));
        for (size_t i = 0; i < f->CurveSets().Count(); ++i)
            WriteCurveSet(f->CurveSets().Get(i));
    }
    // Single curves came to the main feature at 1.10 and to other features at 1.11. A 1.10 file
    // thus has a curve count in the main list but none in a sub-feature, and ReadFeatureItems has
    // to apply the same split.
    if (IsVersionAtLeast(main ? 1 : 1, main ? 10 : 11)) {
        PutU32(uint32_t(f->Curves().Count()));
        for (size_t i = 0; i < f->Curves().Count(); ++i)
            WriteCurve(f->Curves().Get(i));
    }
    // Only the main feature puts markers round its child features. The recursion passes depth + 1,
    // so direct children of the main list are at depth 1.
    if (main) {
        PutU8(NativeMarker::FeatureItemsBegin);
        PutU32(uint32_t(f->Features().Count()));
        for (size_t i = 0; i < f->Features().Count(); ++i)
            WriteFeature(f->Features().Get(i), withoutTriangles, depth + 1);
        PutU8(NativeMarker::FeatureItemsEnd);
    } else if (full) {
        PutU32(uint32_t(f->Features().Count()));
        for (size_t i = 0; i < f->Features().Count(); ++i)
            WriteFeature(f->Features().Get(i), withoutTriangles, depth + 1);
    }
}

void MStlFileIO::ReadFeatureItems(MStlFeature* f, bool main, int depth)
{
    MStlBase* mesh = m_current;
    MStlFeature* curves = mesh->GetCurveList();
    const bool full = main || IsVersionAtLeast(1, 7);
    if (full) {
        const uint32_t n = GetU32();
        NeedElements(n, 2);
        for (uint32_t i = 0; i < n; ++i) {
            MStlSurface* s = f->NewSurface();
            if (!s)
                Fail();
            ReadSurface(s);
        }
    }
    // Curves go into the feature itself if it may hold them, otherwise into the mesh's curve list.
    // If neither may, the holder is null; that is harmless for a count of zero, but the first
    // curve record then fails.
    MStlFeature* curveHolder = f->MayHoldCurves() ? f : (curves && curves->MayHoldCurves() ? curves : nullptr);
    if (IsVersionAtLeast(1, 8)) {
        const uint32_t n = GetU32();
        NeedElements(n, 2);
        for (uint32_t i = 0; i < n; ++i) {
            MStlFeatureItemCurveSet* c = curveHolder ? curveHolder->NewCurveSet() : nullptr;
            if (!c)
                Fail();
            ReadCurveSet(c);
        }
    }
    if (IsVersionAtLeast(1, main ? 10 : 11)) {
        const uint32_t n = GetU32();
        NeedElements(n, 2);
        for (uint32_t i = 0; i < n; ++i) {
            MStlFeatureItemCurve* c = curveHolder ? curveHolder->NewCurve() : nullptr;
            if (!c)
                Fail();
            ReadCurve(c);
        }
    }
    if (main)
        ExpectMarker(NativeMarker::FeatureItemsBegin);
    if (full) {
        const uint32_t n = GetU32();
        NeedElements(n, 2);
        for (uint32_t i = 0; i < n; ++i) {
            MStlFeature* sub = f->NewFeature();
            if (!sub)
                Fail();
            ReadFeature(sub, depth + 1);
        }
    }
    if (main)
        ExpectMarker(NativeMarker::FeatureItemsEnd);
}

void MStlFileIO::DoWriteSurfaceList(MStlFeature* list, bool withoutTriangles)
{
    PutU8(NativeMarker::SurfaceListBegin);
    WriteFeatureItems(list, withoutTriangles, true, 0);
    PutU8(NativeMarker::SurfaceListEnd);
}

void MStlFileIO::DoReadSurfaceList(MStlFeature* list)
{
    // The nested readers take the mesh from m_current, so it must be set before the first item is
    // read. A mesh that is already set is kept.
    if (!m_current)
        m_current = list->GetMesh();
    ExpectMarker(NativeMarker::SurfaceListBegin);
    ReadFeatureItems(list, true, 0);
    ExpectMarker(NativeMarker::SurfaceListEnd);
}

void MStlFileIO::WriteFeature(MStlFeature* f, bool withoutTriangles, int depth)
{
    // Nesting is limited when writing as well as when reading, so the writer fails on a tree that
    // ReadFeature would refuse. A depth equal to MAX_FEATURE_DEPTH is still accepted.
    if (depth > MAX_FEATURE_DEPTH)
        Fail();
    PutString(f->GetName());
    // Below 1.7 a feature is only its name and a count, written as zero. Its surfaces, curves and
    // children are not stored.
    if (!IsVersionAtLeast(1, 7)) {
        PutI32(0);
        return;
    }
    WriteItemId(IdOf<MStlFeature>(f));
    if (IsVersionAtLeast(1, 11)) {
        // The flags come before the items because the reader applies them first and then uses them
        // to decide where curves may go.
        PutU8(f->MayHoldFeatures() ? 1 : 0);
        PutU8(f->MayHoldSurfaces() ? 1 : 0);
        PutU8(f->MayHoldCurves() ? 1 : 0);
    }
    WriteFeatureItems(f, withoutTriangles, false, depth);
    if (IsVersionAtLeast(5, 1)) {
        PutU8(f->MayHoldGraphs() ? 1 : 0);
        PutU32(uint32_t(f->Graphs().Count()));
        for (size_t i = 0; i < f->Graphs().Count(); ++i)
            WriteGraph(f->Graphs().Get(i), withoutTriangles);
    }
}

void MStlFileIO::ReadFeature(MStlFeature* f, int depth)
{
    if (depth > MAX_FEATURE_DEPTH)
        Fail();
    f->SetName(GetString().c_str());
    if (!IsVersionAtLeast(1, 7)) {
        const int32_t n = GetI32();
        // The old record ends in a list of 4-byte entries that is passed over, for example 12
        // bytes for n = 3. A negative count is refused first, since it would turn into a huge
        // distance once converted to uint64_t.
        if (n < 0)
            Fail();
        Skip(uint64_t(n) * 4);
        return;
    }
    RestoreId<MStlFeature>(f, ReadItemId());
    if (IsVersionAtLeast(1, 11)) {
        const bool features = GetU8() != 0, surfaces = GetU8() != 0, curves = GetU8() != 0;
        // A permission is always granted but is withdrawn only if the feature holds no such items
        // yet. This keeps a feature that already has content from being marked as unable to hold
        // it. Curves and curve sets share one permission, so both must be empty.
        if (features || f->Features().Count() == 0)
            f->SetMayHoldFeatures(features);
        if (surfaces || f->Surfaces().Count() == 0)
            f->SetMayHoldSurfaces(surfaces);
        if (curves || (f->Curves().Count() == 0 && f->CurveSets().Count() == 0))
            f->SetMayHoldCurves(curves);
    }
    ReadFeatureItems(f, false, depth);
    if (IsVersionAtLeast(5, 1)) {
        const bool graphs = GetU8() != 0;
        if (graphs || f->Graphs().Count() == 0)
            f->SetMayHoldGraphs(graphs);
        const uint32_t n = GetU32();
        NeedElements(n, 2);
        MStlFeature* graphFeature = m_current->GetGraphFeature();
        // Works like the choice of curve holder: the feature itself first, then the mesh's graph
        // feature. With no holder a count of zero still passes, while any graph record fails.
        MStlFeature* holder =
            f->MayHoldGraphs() ? f : (graphFeature && graphFeature->MayHoldGraphs() ? graphFeature : nullptr);
        for (uint32_t i = 0; i < n; ++i) {
            MStlGraph* g = holder ? holder->NewGraph() : nullptr;
            if (!g)
                Fail();
            ReadGraph(g);
        }
    }
}

void MStlFileIO::WriteCurvesFeature(MStlBase* mesh)
{
    PutU8(NativeMarker::CurvesFeatureBegin);
    WriteFeature(mesh->GetCurveList(), false, 0);
    PutU8(NativeMarker::CurvesFeatureEnd);
}

// The curve list is stored as an ordinary feature record between its own markers. Unlike
// DoReadSurfaceList this does not set m_current, which ReadFeatureItems dereferences, so it has to
// be set before the call.
void MStlFileIO::ReadCurvesFeature(MStlBase* mesh)
{
    ExpectMarker(NativeMarker::CurvesFeatureBegin);
    ReadFeature(mesh->GetCurveList(), 0);
    ExpectMarker(NativeMarker::CurvesFeatureEnd);
}

void MStlFileIO::WriteGraphsFeature(MStlBase* mesh)
{
    PutU8(NativeMarker::GraphsFeatureBegin);
    WriteFeature(mesh->GetGraphFeature(), false, 0);
    PutU8(NativeMarker::GraphsFeatureEnd);
}

void MStlFileIO::ReadGraphsFeature(MStlBase* mesh)
{
    ExpectMarker(NativeMarker::GraphsFeatureBegin);
    ReadFeature(mesh->GetGraphFeature(), 0);
    ExpectMarker(NativeMarker::GraphsFeatureEnd);
}

// ---------------------------------------------------------------------------------------
// Surfaces

void MStlFileIO::WriteSurface(MStlSurface* s, bool withoutTriangles)
{
    PutU8(NativeMarker::SurfaceBegin);
    if (IsVersionAtLeast(1, 17)) {
        IStlSurfaceAttributeBlock* block = StlSurfaceAttributeProvider::Create(s);
        std::unique_ptr<IStlSurfaceAttributeBlock> owned(block);
        // Before 2.1 a single byte tells whether an attribute block follows. From 2.1 its size is
        // written instead, with 0 for no block, so a reader can step over a block it cannot take.
        if (!IsVersionAtLeast(2, 1))
            PutU8(block ? 1 : 0);
        else
            PutU16(block ? StlSurfaceAttributeProvider::GetBlockSize() : 0);
        if (block) {
            // The block writes directly to the stream. Output still held by this object must go
            // out first, or the block would land ahead of the fields written before it.
            FlushOut();
            block->Write(*Stream);
        }
    }
    WriteItemId(IdOf<MStlSurface>(s));
    if (IsVersionAtLeast(1, 8))
        PutString(s->GetName());
    if (IsVersionAtLeast(1, 3)) {
        PutI32(s->GetPosition());
        PutI32(s->GetAttribute());
    }
    const unsigned w = m_statistics.PointIndexWidth;
    const unsigned swap = Swap();
    if (withoutTriangles)
        PutU32(0);
    else if (FileStorageKind == MStlStorageState::Standard) {
        PutU32(s->GetTriangles().GetCount());
        uint8_t buffer[CHUNK * 12];
        size_t used = 0;
        for (MStlTriangle* t = s->GetTriangles().GetHead(); t; t = t->Next()) {
            // Each triangle takes 3 * w bytes, so 6 at an index width of 2. The list indices used
            // here must agree with the order in which WritePoints wrote the points.
            for (int k = 0; k < 3; ++k, used += w)
                Encode(buffer + used, uint32_t(t->points[k]->GetListIndex()), w, swap);
            if (used + 3 * w > sizeof buffer) {
                PutBytes(buffer, used);
                used = 0;
            }
            Step();
        }
        PutBytes(buffer, used);
    } else {
        MStlHybrid& hybrid = m_current->GetHybrid();
        const uint32_t count = hybrid.GetSurfaceTriangleCount(s);
        PutU32(count);
        for (uint32_t i = 0; i < count; ++i) {
            uint32_t a = 0, b = 0, c = 0;
            hybrid.GetSurfaceTriangle(i, a, b, c);
            PutWidth(a, w);
            PutWidth(b, w);
            PutWidth(c, w);
            Step();
        }
    }
    // Only a current border describes the triangles; any other is written empty.
    MStlSurfaceBorder& border = s->GetBorder();
    // Outside standard storage this is always false, so such a surface writes its border record
    // with an ID and no contours.
    const bool current =
        !withoutTriangles && FileStorageKind == MStlStorageState::Standard && border.GetCacheSlot().IsValid();
    WriteSurfaceBorder(&border, !current);
    if (IsVersionAtLeast(4, 3))
        WriteSurfaceVisibility(s);
    PutU8(NativeMarker::SurfaceEnd);
}

void MStlFileIO::ReadSurface(MStlSurface* s)
{
    ExpectMarker(NativeMarker::SurfaceBegin);
    if (IsVersionAtLeast(1, 17)) {
        if (!IsVersionAtLeast(2, 1)) {
            if (GetU8() != 0) {
                std::unique_ptr<IStlSurfaceAttributeBlock> block(StlSurfaceAttributeProvider::Create(s));
                if (block)
                    block->Read(*Stream);
                else
                    Skip(12);
            }
        } else if (const uint16_t size = GetU16()) {
            std::unique_ptr<IStlSurfaceAttributeBlock> block(StlSurfaceAttributeProvider::Create(s));
            if (block) {
                // The end is worked out before the block reads and is then sought regardless of
                // how much the block consumed. A block of 20 bytes starting at 1000 always
                // continues at 1020, even if Read takes fewer bytes or more.
                const int64_t end = Stream->TELL() + size;
                block->Read(*Stream);
                Stream->SEEK(end, 0);
            } else
                Skip(size);
        }
    }
    RestoreId<MStlSurface>(s, ReadItemId());
    if (IsVersionAtLeast(1, 8))
        s->SetName(GetString().c_str());
    if (IsVersionAtLeast(1, 3)) {
        // The stored position is read only to move past it and is not applied to the surface.
        GetI32();
        s->SetAttribute(GetI32());
    }
    MStlBase* mesh = m_current;
    MStlHybrid& hybrid = mesh->GetHybrid();
    // Opened even for a surface without triangles, and before the first AddTriangle, which does
    // not name the surface it belongs to.
    if (FileStorageKind != MStlStorageState::Standard)
        hybrid.BeginSurface(s);
    const uint32_t count = GetU32();
    const unsigned w = m_statistics.PointIndexWidth;
    NeedElements(count, 3 * w);
    const unsigned swap = Swap();
    m_in.resize(size_t(CHUNK) * 3 * w);
    for (uint32_t done = 0; done < count;) {
        const uint32_t k = std::min(CHUNK, count - done);
        GetBytes(m_in.data(), size_t(k) * 3 * w);
        const uint8_t* p = m_in.data();
        for (uint32_t i = 0; i < k; ++i, p += 3 * w) {
            uint32_t c[3];
            for (int j = 0; j < 3; ++j) {
                c[j] = Decode(p + j * w, w, swap);
                if (c[j] >= m_pointsRead)
                    Fail();
            }
            if (FileStorageKind == MStlStorageState::Standard)
                mesh->AddTriangle(TablePoint(c[0]), TablePoint(c[1]), TablePoint(c[2]), s);
            else
                hybrid.AddTriangle(c[0], c[1], c[2]);
        }
        done += k;
        Step(k);
    }
    MStlSurfaceBorder& border = s->GetBorder();
    ReadSurfaceBorder(&border);
    // A record without contours also stands for a border that was not current when it was written.
    // Only a border that has contours is therefore declared valid, and an empty one is not passed
    // off as up to date.
    if (border.GetCount() > 0)
        border.GetCacheSlot().Validate();
    if (IsVersionAtLeast(4, 3))
        ReadSurfaceVisibility(s);
    ExpectMarker(NativeMarker::SurfaceEnd);
}

void MStlFileIO::WriteSurfaceVisibility(MStlSurface* s)
{
    PutU8(NativeMarker::SurfaceVisibilityBegin);
    PutU8(s->IsVisible() ? 1 : 0);
    PutU8(NativeMarker::SurfaceVisibilityEnd);
}

void MStlFileIO::ReadSurfaceVisibility(MStlSurface* s)
{
    ExpectMarker(NativeMarker::SurfaceVisibilityBegin);
    s->SetVisible(GetU8() != 0);
    ExpectMarker(NativeMarker::SurfaceVisibilityEnd);
}

// ---------------------------------------------------------------------------------------
// Borders and contours

void MStlFileIO::WriteSurfaceBorder(MStlSurfaceBorder* b, bool empty)
{
    PutU8(NativeMarker::SurfaceBorderBegin);
    WriteItemId(IdOf<MStlSurfaceBorder>(b));
    // An empty border still carries its ID and a zero contour count, so the reader can restore the
    // ID and find the end marker.
    if (empty) {
        PutU32(0);
        PutU8(NativeMarker::SurfaceBorderEnd);
        return;
    }
    PutU32(uint32_t(b->GetCount()));
    for (MStlSurfaceBorderContour* c = b->GetFirst(); c; c = c->next) {
        // From 2.0 each contour is a record with its own ID. Before that its fields are written
        // inline here, with no ID and no contour markers.
        if (IsVersionAtLeast(2, 0)) {
            WriteBorderContour(c);
            continue;
        }
        PutU32(uint32_t(c->GetCount()));
        if (IsVersionAtLeast(1, 8))
            PutU8(c->IsClosed() ? 1 : 0);
        if (IsVersionAtLeast(1, 9))
            PutU8(1);
        WriteContourPoints(c);
        if (IsVersionAtLeast(1, 12))
            WriteSubContours(c);
    }
    PutU8(NativeMarker::SurfaceBorderEnd);
}

void MStlFileIO::ReadSurfaceBorder(MStlSurfaceBorder* b)
{
    ExpectMarker(NativeMarker::SurfaceBorderBegin);
    const uint32_t id = ReadItemId();
    RestoreId<MStlSurfaceBorder>(b, id);
    const uint32_t count = GetU32();
    NeedElements(count, 4);
    // Contours already present are dropped before reading, so the border ends up with exactly
    // those in the file. ReadCurveSet also uses this method for versions below 1.15.
    b->Clear();
    for (uint32_t i = 0; i < count; ++i) {
        MStlSurfaceBorderContour* c = b->AddContour();
        if (IsVersionAtLeast(2, 0)) {
            ReadBorderContour(c);
            continue;
        }
        const uint32_t points = GetU32();
        if (IsVersionAtLeast(1, 8))
            c->SetClosed(GetU8() != 0);
        if (IsVersionAtLeast(1, 9))
            GetU8();
        ReadContourPoints(c, points);
        if (IsVersionAtLeast(1, 12))
            ReadSubContours(c);
    }
    ExpectMarker(NativeMarker::SurfaceBorderEnd);
}

void MStlFileIO::WriteBorderContour(MStlSurfaceBorderContour* c)
{
    if (IsVersionAtLeast(1, 10))
        PutU8(NativeMarker::BorderContourBegin);
    // Outside standard storage a contour's points come from the storage's record of it.
    std::vector<int32_t> stored;
    bool fromStorage = false;
    // In compact storage the points are copied from the recorded range as plain indices. If the
    // contour has no range, the list stays empty but still counts as coming from storage, so a
    // contour with zero points is written. On-disk storage treats a missing contour the same way.
    if (FileStorageKind == MStlStorageState::Compact) {
        MStlCompactHybrid& compact = m_current->GetHybrid().GetCompact();
        if (const MStlCompactContourRange* r = compact.FindContour(c)) {
            for (uint32_t i = 0; i < r->count; ++i)
                stored.push_back(compact.GetContourIndex(r->start + i));
        }
        fromStorage = true;
    } else if (FileStorageKind == MStlStorageState::OnDisk) {
        MStlOnDiskStore& store = m_current->GetHybrid().GetStore();
        if (store.HasContour(c))
            store.ReadContour(c, stored);
        fromStorage = true;
    }
    PutU32(fromStorage ? uint32_t(stored.size()) : uint32_t(c->GetCount()));
    WriteItemId(IdOf<MStlSurfaceBorderContour>(c));
    if (IsVersionAtLeast(1, 8))
        PutU8(c->IsClosed() ? 1 : 0);
    if (IsVersionAtLeast(1, 9))
        PutU8(1);
    if (fromStorage) {
        for (int32_t v : stored) {
            PutI32(v);
            Step();
        }
        // Contours taken from storage are written without sub-contours, but the count field must
        // still be there for the reader from 1.12 on.
        if (IsVersionAtLeast(1, 12))
            PutI32(0);
    } else {
        WriteContourPoints(c);
        if (IsVersionAtLeast(1, 12))
            WriteSubContours(c);
    }
    if (IsVersionAtLeast(1, 10))
        PutU8(NativeMarker::BorderContourEnd);
}

void MStlFileIO::ReadBorderContour(MStlSurfaceBorderContour* c)
{
    if (IsVersionAtLeast(1, 10))
        ExpectMarker(NativeMarker::BorderContourBegin);
    const uint32_t points = GetU32();
    RestoreId<MStlSurfaceBorderContour>(c, ReadItemId());
    // The closed flag has to be set before the sub-contours are read, because ReadSubContours uses
    // it to choose the end point of a whole-contour entry.
    if (IsVersionAtLeast(1, 8))
        c->SetClosed(GetU8() != 0);
    if (IsVersionAtLeast(1, 9))
        GetU8();
    ReadContourPoints(c, points);
    if (IsVersionAtLeast(1, 12))
        ReadSubContours(c);
    if (IsVersionAtLeast(1, 10))
        ExpectMarker(NativeMarker::BorderContourEnd);
}

void MStlFileIO::WriteContourPoints(MStlSurfaceBorderContour* c)
{
    const MStlContourPoint* r = c->GetFirst();
    // Both the count and the links bound the walk, so links that lead back to the first point do
    // not make it run on. An entry without a point is written as -1 and keeps its place.
    for (int32_t i = 0; i < c->GetCount() && r; ++i, r = r->next)
        PutI32(r->point ? r->point->GetListIndex() : -1);
}

void MStlFileIO::ReadContourPoints(MStlSurfaceBorderContour* c, uint32_t count)
{
    NeedElements(count, 4);
    c->Clear();
    MStlHybrid& hybrid = m_current->GetHybrid();
    // The hybrid storages open a record for the contour before any index arrives, and do so for a
    // contour of zero points too.
    if (FileStorageKind == MStlStorageState::Compact)
        hybrid.GetCompact().StartContour(c);
    else if (FileStorageKind == MStlStorageState::OnDisk)
        hybrid.GetStore().BeginContour(c);
    for (uint32_t i = 0; i < count; ++i) {
        const int32_t v = GetI32();
        // An index of -1 is accepted as an entry without a point; other negatives and indices past
        // the points read fail. For 4, -1, 7 standard storage appends two points, while compact
        // and on-disk storage receive all three entries.
        if (v < -1 || (v >= 0 && uint32_t(v) >= m_pointsRead))
            Fail();
        if (FileStorageKind == MStlStorageState::Compact)
            hybrid.GetCompact().AddContourIndex(v);
        else if (FileStorageKind == MStlStorageState::OnDisk) {
            hybrid.GetStore().WriteContourIndex(v);
            Step();
        } else if (v >= 0)
            c->AppendPoint(TablePoint(uint32_t(v)));
    }
}

void MStlFileIO::WriteSubContours(MStlSurfaceBorderContour* c)
{
    const auto& list = c->GetSubContours();
    PutI32(int32_t(list.size()));
    for (MStlSubContour* s : list) {
        PutU8(NativeMarker::SubContoursBegin);
        if (IsVersionAtLeast(2, 4))
            PutString(s->GetName() ? s->GetName() : L"Subcontour");
        if (IsVersionAtLeast(1, 16))
            PutU32(IdOf<MStlSubContour>(s));
        else if (IsVersionAtLeast(1, 13)) {
            PutI32(0);
            PutI32(0);
        }
        PutU8(s->whole ? 1 : 0);
        // A sub-contour covering the whole contour needs no end points. Others name theirs by
        // point index, not by position within the contour.
        if (!s->whole) {
            PutI32(s->start && s->start->point ? s->start->point->GetListIndex() : -1);
            PutI32(s->end && s->end->point ? s->end->point->GetListIndex() : -1);
        }
        PutU8(NativeMarker::SubContoursEnd);
    }
}

void MStlFileIO::ReadSubContours(MStlSurfaceBorderContour* c)
{
    const int32_t count = GetI32();
    if (count < 0)
        Fail();
    // Three bytes is the least a sub-contour can take: its begin marker, the whole flag and its
    // end marker.
    NeedElements(uint32_t(count), 3);
    for (int32_t i = 0; i < count; ++i) {
        ExpectMarker(NativeMarker::SubContoursBegin);
        std::wstring name;
        if (IsVersionAtLeast(2, 4))
            name = GetString();
        uint32_t id = 0;
        if (IsVersionAtLeast(1, 16))
            id = GetU32();
        else if (IsVersionAtLeast(1, 13))
            Skip(8);
        const bool whole = GetU8() != 0;
        MStlContourPoint* start = nullptr;
        MStlContourPoint* end = nullptr;
        if (whole) {
            start = c->GetFirst();
            // On a closed contour a whole sub-contour starts and ends at the same point; on an
            // open one it runs from the first point to the last.
            end = c->IsClosed() ? start : c->GetLast();
        } else {
            const int32_t a = GetI32(), b = GetI32();
            if (a < 0 || b < 0 || uint32_t(a) >= m_pointsRead || uint32_t(b) >= m_pointsRead)
                Fail(NATIVE_SUBCONTOUR);
            // The points are looked up within this contour, so its points must have been read
            // already. A valid mesh point that is not on the contour fails as well.
            start = c->FindPoint(TablePoint(uint32_t(a)));
            end = c->FindPoint(TablePoint(uint32_t(b)));
            if (!start || !end)
                Fail(NATIVE_SUBCONTOUR);
        }
        // A whole sub-contour of a contour without points has no start and is dropped without
        // failing. Its record has been read in full by then, so the end marker still follows.
        if (start && end)
            if (MStlSubContour* s = c->AddSubContour(start, end, whole)) {
                if (IsVersionAtLeast(2, 4))
                    s->SetName(name.c_str());
                RestoreId<MStlSubContour>(s, id);
            }
        ExpectMarker(NativeMarker::SubContoursEnd);
    }
}

// ---------------------------------------------------------------------------------------
// Curve sets, curves and graphs

void MStlFileIO::WriteCurveSet(MStlFeatureItemCurveSet* c)
{
    PutU8(NativeMarker::CurveSetBegin);
    PutString(c->GetName());
    // Below 1.15 a curve set is stored as a plain border, so the names of its curves are not kept.
    // From 1.15 each contour is a full curve record with a name.
    if (!IsVersionAtLeast(1, 15)) {
        WriteSurfaceBorder(c, false);
    } else {
        // The ID is written directly and not through WriteItemId, because at 1.15 a curve set
        // already has a real 4-byte ID where WriteItemId would write eight zero bytes. The reader
        // uses GetU32 for the same reason.
        PutU32(IdOf<MStlSurfaceBorder>(c));
        PutU32(uint32_t(c->GetCount()));
        // The cast relies on each contour of a curve set being a curve item, so nothing else may
        // be added to such a set.
        for (MStlSurfaceBorderContour* k = c->GetFirst(); k; k = k->next)
            WriteCurve(static_cast<MStlFeatureItemCurve*>(k));
    }
    PutU8(NativeMarker::CurveSetEnd);
}

void MStlFileIO::ReadCurveSet(MStlFeatureItemCurveSet* c)
{
    ExpectMarker(NativeMarker::CurveSetBegin);
    c->SetName(GetString().c_str());
    if (!IsVersionAtLeast(1, 15)) {
        // The set is a border whose new contours are curve items.
        ReadSurfaceBorder(c);
    } else {
        RestoreId<MStlSurfaceBorder>(c, GetU32());
        const uint32_t n = GetU32();
        // A curve record holds at least its two markers, a name count and a point count.
        NeedElements(n, 10);
        c->Clear();
        for (uint32_t i = 0; i < n; ++i)
            ReadCurve(c->AddCurve());
    }
    ExpectMarker(NativeMarker::CurveSetEnd);
}

// A curve is its name followed by a border contour record, so version differences in points, flags
// and sub-contours are all handled by WriteBorderContour.
void MStlFileIO::WriteCurve(MStlFeatureItemCurve* c)
{
    PutU8(NativeMarker::CurveBegin);
    PutString(c->GetName());
    WriteBorderContour(c);
    PutU8(NativeMarker::CurveEnd);
}

void MStlFileIO::ReadCurve(MStlFeatureItemCurve* c)
{
    ExpectMarker(NativeMarker::CurveBegin);
    c->SetName(GetString().c_str());
    ReadBorderContour(c);
    ExpectMarker(NativeMarker::CurveEnd);
}

void MStlFileIO::WriteGraph(MStlGraph* g, bool withoutTriangles)
{
    PutU8(NativeMarker::GraphBegin);
    PutString(g->GetName());
    PutI32(g->GetPosition());
    const unsigned w = m_statistics.PointIndexWidth;
    // Without triangles the graph keeps its name and position but is written with no edges.
    if (withoutTriangles) {
        PutU32(0);
    } else if (FileStorageKind == MStlStorageState::Standard) {
        PutU32(g->GetEdges().GetCount());
        for (MStlGraphEdge* e = g->GetEdges().GetFirst(); e; e = e->Next()) {
            PutWidth(uint32_t(e->first->GetListIndex()), w);
            PutWidth(uint32_t(e->second->GetListIndex()), w);
            Step();
        }
    } else {
        MStlHybrid& hybrid = m_current->GetHybrid();
        const uint32_t count = hybrid.GetGraphEdgeCount(g);
        PutU32(count);
        for (uint32_t i = 0; i < count; ++i) {
            uint32_t a = 0, b = 0;
            hybrid.GetGraphEdge(i, a, b);
            PutWidth(a, w);
            PutWidth(b, w);
            Step();
        }
    }
    PutU8(NativeMarker::GraphEnd);
}

void MStlFileIO::ReadGraph(MStlGraph* g)
{
    ExpectMarker(NativeMarker::GraphBegin);
    g->SetName(GetString().c_str());
    GetI32();
    const uint32_t n = GetU32();
    const unsigned w = m_statistics.PointIndexWidth;
    NeedElements(n, 2 * uint64_t(w));
    // All edges are read and checked before the first is added, so a bad index fails while the
    // graph is still unchanged. The two ends of edge i lie at 2i and 2i + 1.
    std::vector<uint32_t> ends(size_t(n) * 2);
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t a = GetWidth(w), b = GetWidth(w);
        if (a >= m_pointsRead || b >= m_pointsRead)
            Fail();
        ends[2 * size_t(i)] = a;
        ends[2 * size_t(i) + 1] = b;
        Step();
    }
    if (FileStorageKind == MStlStorageState::Standard) {
        // Edges go in at the front of the list: the last first, so the list reads as written.
        for (uint32_t i = n; i-- > 0;) {
            MStlPoint* p = TablePoint(ends[2 * size_t(i)]);
            MStlPoint* q = TablePoint(ends[2 * size_t(i) + 1]);
            // An edge whose two ends are the same point is left out without failing, so the graph
            // may end up with fewer edges than the file lists. Any other edge that cannot be added
            // stops the read.
            if (p != q && !g->GetEdges().AddEdge(p, q))
                Fail();
        }
    } else {
        MStlHybrid& hybrid = m_current->GetHybrid();
        // The graph is opened before its edges, since AddEdge does not name it. Here the edges are
        // passed in file order.
        hybrid.BeginGraph(g);
        for (uint32_t i = 0; i < n; ++i)
            hybrid.AddEdge(ends[2 * size_t(i)], ends[2 * size_t(i) + 1]);
    }
    ExpectMarker(NativeMarker::GraphEnd);
}
