/*
 * Moves a mesh's feature tree between memory and project XML: labels and flags as plain tags, and
 * triangles, curve points and graph edges as arrays of 32-bit point indices in binary blobs.
 * Writing recurses through short-lived helpers, one per nested element; reading pushes a new
 * helper onto the reader for each nested element, and that helper takes the tags inside it. Both
 * directions branch on the mesh's storage state: standard storage walks linked objects and
 * resolves indices through the point table, while the other states pass bare indices to and from
 * MStlHybrid. The point table or point count must therefore be in place before geometry is read.
 * Surfaces, triangles and graph edges enter their index tables in the same order on both sides,
 * which keeps their numbers matching.
 */
#include "kernel/formats/MStlFeatureSax.h"
#include <algorithm>
#include <vector>
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/elements/MStlIndexing.h"
#include "kernel/mesh/features/MStlCurve.h"
#include "kernel/mesh/features/MStlGraph.h"
#include "kernel/mesh/features/MStlSurface.h"
#include "kernel/mesh/storage/MStlHybrid.h"
#include "kernel/mesh/storage/MStlOnDiskStore.h"
#include "xmlpersist/MSAXReader.h"
#include "xmlpersist/MSAXWriter.h"
#include "xmlpersist/SAXStreamBinary.h"

namespace {

// An item without a name of its own is written as "NoName". The readers below give that text no
// special treatment and pass it to SetName like any other label.
const wchar_t* LabelOf(const MStlFeatureItem* item)
{
    return item->HasOwnName() ? item->GetName() : L"NoName";
}

// The blob of the current "Data" element; null when it names none.
MSAXStreamBinaryIn* OpenBlob(MSAXReader& reader)
{
    ISAXBlobRead* blob = nullptr;
    // Covers both a failed read and a read that succeeds but yields no blob, so callers need only
    // one null test.
    if (!reader.ReadValue(blob) || !blob)
        return nullptr;
    return blob->GetStream();
}

bool IsUnder(MSAXReader& reader, const wchar_t* parent)
{
    // HandleArray relies on this test so that a "Data" or layout tag belonging to some other
    // element is not taken for the array's.
    return reader.GetParentTag(1) == parent;
}

// An array element and its children: the element restarts the layout, layout children are
// checked, "Data" is read by `readData`; any other tag is not the array's.
template <class ReadData>
bool HandleArray(MeshXmlArrayLayout& layout, const wchar_t* arrayTag, const std::wstring& tag, MSAXReader& reader,
                 ReadData readData)
{
    if (tag == arrayTag) {
        // Without the reset, a second array element handled by the same helper would start with
        // the count of the first.
        layout.Reset();
        return true;
    }
    if (!IsUnder(reader, arrayTag))
        return false;
    bool known = false;
    // `known` tells a layout tag with a bad value from a tag that is no layout tag at all. The
    // first ends here with false; only the second goes on to be tried as "Data".
    const bool accepted = layout.HandleLayout(tag, reader, known);
    if (known)
        return accepted;
    // The `readData` callbacks take the record count from the layout, so the layout children have
    // to precede "Data" in the file.
    return tag == L"Data" && readData();
}

void AppendToTable(MStlIndexTable* table, int32_t depth, void* element)
{
    // A table with depth 0 or less counts as not in use. Testing it here lets callers append
    // without asking first.
    if (table && depth > 0)
        table->Append(element);
}

// The point at index i of the table built at the end of "Vertices"; null outside it.
MStlPoint* TablePoint(MStlIndexing& ix, int64_t i)
{
    MStlIndexTable* table = ix.GetPointTable();
    // The sign is tested before the cast to unsigned. With 5 points, indices 0 to 4 give a point,
    // while 5 and the -1 that writers store for a missing point give null.
    if (!table || ix.GetPointTableDepth() <= 0 || i < 0 || uint64_t(i) >= table->GetCount())
        return nullptr;
    return static_cast<MStlPoint*>(table->Get(uint32_t(i)));
}

} // namespace

// The key is the bare address after conversion to void*. Where a class has several bases, that
// address can depend on the pointer type passed, so a lookup must use the same pointer type as the
// registration.
const ISAXReference* MeshXmlReferenceKey(const void* item)
{
    // Only compared, never dereferenced.
    return reinterpret_cast<const ISAXReference*>(item);
}

// ---------------------------------------------------------------------------------------
// Feature

bool MSaxStlFeature::WriteItem(MSAXWriter& writer, bool compressed) const
{
    MStlFeature* f = m_feature;
    writer.RegisterReference(MeshXmlReferenceKey(f));
    writer.WriteValue(L"Label", std::wstring(LabelOf(f)));
    // The four flags go out before any child, so a reader applies them while the feature is still
    // being filled. HandleTag copes by switching a flag back on when a child of that kind turns
    // up.
    writer.WriteValue(L"AcceptsFeatures", f->MayHoldFeatures());
    writer.WriteValue(L"AcceptsSurfaces", f->MayHoldSurfaces());
    writer.WriteValue(L"AcceptsCurves", f->MayHoldCurves());
    writer.WriteValue(L"AcceptsGraphs", f->MayHoldGraphs());
    MStlBase* mesh = f->GetMesh();
    MStlIndexing& ix = mesh->GetIndexing();
    // Writes one child element. The end tag is written even when the content fails, so the
    // elements stay balanced while the false result travels up through the recursion.
    auto child = [&](const wchar_t* tag, auto&& write) {
        writer.WriteStartTag(tag);
        const bool ok = write();
        writer.WriteEndTag(tag);
        return ok;
    };
    for (size_t i = 0, n = f->Surfaces().Count(); i < n; ++i) {
        MStlSurface* s = f->Surfaces().Get(i);
        // The surface is numbered before its content and before any sub-feature is visited. A
        // feature with surfaces A and B and a sub-feature with C fills the table as A, B, C;
        // HandleTag appends on the opening tag to get the same order.
        AppendToTable(ix.GetSurfaceTable(), ix.GetSurfaceTableDepth(), s);
        if (!child(L"Surface", [&] { return MSaxStlSurface(s, m_skipGeometry).WriteItem(writer, compressed); }))
            return false;
    }
    for (size_t i = 0, n = f->Curves().Count(); i < n; ++i) {
        MStlFeatureItemCurve* c = f->Curves().Get(i);
        // The final true marks the contour as a curve of a feature, which makes it write a label.
        // The curve sets below do the same.
        if (!child(L"Curve",
                   [&] { return MSaxStlSurfaceBorderContour(c, m_skipGeometry, true).WriteItem(writer, compressed); }))
            return false;
    }
    for (size_t i = 0, n = f->CurveSets().Count(); i < n; ++i) {
        MStlFeatureItemCurveSet* c = f->CurveSets().Get(i);
        if (!child(L"CurveSet",
                   [&] { return MSaxStlSurfaceBorder(c, m_skipGeometry, true).WriteItem(writer, compressed); }))
            return false;
    }
    for (size_t i = 0, n = f->Graphs().Count(); i < n; ++i) {
        MStlGraph* g = f->Graphs().Get(i);
        if (!child(L"Graph", [&] { return MStlGraphSax(g, m_skipGeometry).WriteItem(writer, compressed); }))
            return false;
    }
    // Sub-features come last, so all surfaces of this feature are numbered ahead of those further
    // down the tree.
    for (size_t i = 0, n = f->Features().Count(); i < n; ++i) {
        MStlFeature* sub = f->Features().Get(i);
        if (!child(L"Feature", [&] { return MSaxStlFeature(sub, m_skipGeometry).WriteItem(writer, compressed); }))
            return false;
    }
    return true;
}

// Handles one child tag of the feature. False means that the tag is unknown, its value could not
// be read or the child object could not be made.
bool MSaxStlFeature::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    MStlFeature* f = m_feature;
    if (!f)
        return false;
    MStlBase* mesh = f->GetMesh();
    if (tag == L"Label") {
        std::wstring text;
        reader.ReadValue(text);
        f->SetName(text.c_str());
        return true;
    }
    bool flag = false;
    if (tag == L"AcceptsFeatures") {
        if (!ReadMeshXmlBool(reader, flag))
            return false;
        // A false in the file cannot withdraw a permission already in use: it stays true once
        // sub-features exist, and always for the mesh's graph feature. The other flags follow the
        // same rule for their own children.
        f->SetMayHoldFeatures(flag || f->Features().Count() > 0 || f == mesh->GetGraphFeature());
        return true;
    }
    if (tag == L"AcceptsSurfaces") {
        if (!ReadMeshXmlBool(reader, flag))
            return false;
        f->SetMayHoldSurfaces(flag || f->Surfaces().Count() > 0);
        return true;
    }
    if (tag == L"AcceptsCurves") {
        if (!ReadMeshXmlBool(reader, flag))
            return false;
        // Curves and curve sets share one flag, so either kind keeps it on.
        f->SetMayHoldCurves(flag || f->Curves().Count() > 0 || f->CurveSets().Count() > 0);
        return true;
    }
    if (tag == L"AcceptsGraphs") {
        if (!ReadMeshXmlBool(reader, flag))
            return false;
        f->SetMayHoldGraphs(flag || f->Graphs().Count() > 0);
        return true;
    }
    if (tag == L"Feature") {
        // A child found in the file outweighs an earlier false flag, so the permission is switched
        // on before the child is made.
        f->SetMayHoldFeatures(true);
        MStlFeature* sub = f->NewFeature();
        if (!sub)
            return false;
        // From here the reader passes the tags inside this element to the new helper. No pointer
        // to it is kept here.
        reader.PushTagHandlerHelper(new MSaxStlFeature(sub, m_skipGeometry));
        return true;
    }
    if (tag == L"Surface") {
        f->SetMayHoldSurfaces(true);
        MStlSurface* s = f->NewSurface();
        if (!s)
            return false;
        MStlIndexing& ix = mesh->GetIndexing();
        // Appended when the element opens, before its triangles are read, as WriteItem does.
        AppendToTable(ix.GetSurfaceTable(), ix.GetSurfaceTableDepth(), s);
        reader.PushTagHandlerHelper(new MSaxStlSurface(s, m_skipGeometry));
        return true;
    }
    if (tag == L"Curve") {
        f->SetMayHoldCurves(true);
        MStlFeatureItemCurve* c = f->NewCurve();
        if (!c)
            return false;
        reader.PushTagHandlerHelper(new MSaxStlSurfaceBorderContour(c, m_skipGeometry, true));
        return true;
    }
    if (tag == L"CurveSet") {
        f->SetMayHoldCurves(true);
        MStlFeatureItemCurveSet* c = f->NewCurveSet();
        if (!c)
            return false;
        reader.PushTagHandlerHelper(new MSaxStlSurfaceBorder(c, m_skipGeometry, true));
        return true;
    }
    if (tag == L"Graph") {
        f->SetMayHoldGraphs(true);
        MStlGraph* g = f->NewGraph();
        if (!g)
            return false;
        reader.PushTagHandlerHelper(new MStlGraphSax(g, m_skipGeometry));
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------------------
// Surface

bool MSaxStlSurface::WriteItem(MSAXWriter& writer, bool compressed) const
{
    MStlSurface* s = m_surface;
    MStlBase* mesh = s->GetMesh();
    writer.RegisterReference(MeshXmlReferenceKey(s));
    writer.WriteValue(L"Label", std::wstring(LabelOf(s)));
    writer.WriteValue(L"Visibility", s->IsVisible());
    writer.WriteStartTag(L"Triangles");
    // With geometry skipped, the "Triangles" element is still written but stays empty.
    if (!m_skipGeometry) {
        ISAXBlobWrite* blob = writer.GetBlob(MeshXmlBlobName("surfaces_0x", mesh));
        uint32_t n = 0;
        // With `compressed` set or no blob available, no record is written and the array below
        // states a count of 0.
        if (!compressed && blob) {
            MeshXmlBlobOut out(blob->GetStream());
            if (mesh->GetStorageState() == MStlStorageState::Standard) {
                MStlIndexing& ix = mesh->GetIndexing();
                MStlIndexTable* table = ix.GetTriangleTable();
                const int32_t depth = ix.GetTriangleTableDepth();
                // `n` counts the triangles as they are written and becomes the array's count. Each
                // is also appended to the triangle table, so table order equals file order.
                for (MStlTriangle* t = s->GetTriangles().GetHead(); t; t = t->Next(), ++n) {
                    AppendToTable(table, depth, t);
                    // Three 32-bit indices make the 12-byte record that ReadTriangles checks for.
                    // A missing corner is written as -1 to keep the record size fixed.
                    for (MStlPoint* p : t->points)
                        out.PutI32(p ? p->GetListIndex() : -1);
                }
            } else {
                MStlHybrid& hybrid = mesh->GetHybrid();
                // GetSurfaceTriangle is given an index but no surface, so keep this call for `s`
                // directly ahead of the loop.
                const uint32_t count = hybrid.GetSurfaceTriangleCount(s);
                for (uint32_t i = 0; i < count; ++i) {
                    uint32_t a = 0, b = 0, c = 0;
                    // Stopping early is harmless to the file's layout, because `n` counts only the
                    // records written and not the expected `count`.
                    if (!hybrid.GetSurfaceTriangle(i, a, b, c))
                        break;
                    out.PutU32(a);
                    out.PutU32(b);
                    out.PutU32(c);
                    ++n;
                }
            }
        }
        // Comes after the records because their number is known only then.
        WriteMeshXmlArray(writer, 3, L"long", n, blob);
    }
    writer.WriteEndTag(L"Triangles");
    return true;
}

bool MSaxStlSurface::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    MStlSurface* s = m_surface;
    if (!s)
        return false;
    if (tag == L"Label") {
        std::wstring text;
        reader.ReadValue(text);
        s->SetName(text.c_str());
        return true;
    }
    if (tag == L"Visibility") {
        bool v = true;
        if (!ReadMeshXmlBool(reader, v))
            return false;
        s->SetVisible(v);
        return true;
    }
    // HandleArray fills m_layout from the children of "Triangles"; ReadTriangles then takes its
    // count from there.
    return HandleArray(m_layout, L"Triangles", tag, reader, [&] { return ReadTriangles(reader); });
}

bool MSaxStlSurface::ReadTriangles(MSAXReader& reader)
{
    MSAXStreamBinaryIn* stream = OpenBlob(reader);
    if (!stream)
        return false;
    MStlSurface* s = m_surface;
    MStlBase* mesh = s->GetMesh();
    const uint32_t count = m_layout.count;
    MeshXmlBlobIn in(*stream);
    // A blob shorter than its records is refused before anything is made.
    if (!in.Has(count, 12))
        return false;
    if (mesh->GetStorageState() == MStlStorageState::Standard) {
        MStlIndexing& ix = mesh->GetIndexing();
        MStlIndexTable* table = ix.GetTriangleTable();
        const int32_t depth = ix.GetTriangleTableDepth();
        // The corners of a large mesh lie all over memory and adding a triangle reads each
        // corner and writes its fan: one triangle after the other, nearly every corner
        // waits for memory. A batch's corners are looked up first, their points fetched
        // ahead, and their fans a few triangles ahead; the triangles are made in file order.
        constexpr uint32_t kBatch = 512, kFansAhead = 8;
        // Holds one batch of resolved corners on the stack: 512 triangles of 3 pointers, which is
        // 12 KiB with 8-byte pointers.
        MStlPoint* corners[kBatch][3];
        for (uint32_t first = 0; first < count; first += kBatch) {
            // The last batch may be short: 1000 triangles are read as 512 and then 488.
            const uint32_t n = std::min(kBatch, count - first);
            // Counts the triangles of this batch whose three corners were all found; the second
            // loop below uses no others.
            uint32_t ready = 0;
            bool ended = false;
            for (; ready < n && !ended; ++ready) {
                int32_t c[3];
                if (!in.GetI32(c[0]) || !in.GetI32(c[1]) || !in.GetI32(c[2]))
                    ended = true;
                MStlPoint** p = corners[ready];
                // An index outside the vertices ends the element.
                for (int k = 0; k < 3 && !ended; ++k)
                    ended = !(p[k] = TablePoint(ix, c[k]));
                // Leaves before `ready` is raised, so a triangle with a bad corner is not counted
                // and its half-filled row is never used.
                if (ended)
                    break;
                // Only starts loading the points. They are first read in the loop below, when much
                // of the batch has had time to arrive.
                for (int k = 0; k < 3; ++k)
                    __builtin_prefetch(p[k]);
            }
            for (uint32_t j = 0; j < ready; ++j) {
                // Keeps the look-ahead inside the filled rows: with `ready` at 10, only j = 0 and
                // 1 fetch ahead, for rows 8 and 9. The address is the end of the point's fan,
                // where the next entry goes, and the 1 asks for the memory with intent to write.
                if (j + kFansAhead < ready)
                    for (const MStlPoint* p : corners[j + kFansAhead])
                        __builtin_prefetch(p->fan + p->fanCount, 1);
                MStlPoint* const* p = corners[j];
                // Two corners on one point make no triangle; later numbers move up by one.
                if (MStlTriangle* t = mesh->AddTriangle(p[0], p[1], p[2], s))
                    AppendToTable(table, depth, t);
            }
            // Triangles before the bad one have been made by now and stay in the mesh. If record
            // 600 (counted from 0) is bad, the first batch makes 512, the second makes 88, and
            // then the read fails.
            if (ended)
                return false;
        }
        return true;
    }
    MStlHybrid& hybrid = mesh->GetHybrid();
    const uint32_t points = hybrid.GetPointCount();
    // Must precede the AddTriangle calls, which pass only corners and do not name the surface.
    hybrid.BeginSurface(s);
    for (uint32_t i = 0; i < count; ++i) {
        int32_t c[3];
        if (!in.GetI32(c[0]) || !in.GetI32(c[1]) || !in.GetI32(c[2]))
            return false;
        // In this storage a negative corner ends the list and still counts as success, whereas an
        // index at or beyond the point count fails. In both cases the triangles added so far
        // remain.
        if (c[0] < 0 || c[1] < 0 || c[2] < 0)
            return true;
        if (uint32_t(c[0]) >= points || uint32_t(c[1]) >= points || uint32_t(c[2]) >= points)
            return false;
        hybrid.AddTriangle(uint32_t(c[0]), uint32_t(c[1]), uint32_t(c[2]));
    }
    return true;
}

// ---------------------------------------------------------------------------------------
// Contour

MSaxStlSurfaceBorderContour::MSaxStlSurfaceBorderContour(MStlSurfaceBorderContour* contour, bool skipGeometry,
                                                         bool curveItem)
    : m_contour(contour), m_mesh(contour ? contour->GetMesh() : nullptr),
      m_skipGeometry(skipGeometry), m_curveItem(curveItem), m_layout(1, L"long")
{
    // A feature's curve gets its mesh from the item's own GetMesh. The cast of a null contour
    // gives null, so m_mesh then stays null and HandleTag refuses every tag.
    if (auto* item = dynamic_cast<MStlFeatureItemCurve*>(contour))
        m_mesh = item->GetMesh();
}

bool MSaxStlSurfaceBorderContour::WriteItem(MSAXWriter& writer, bool compressed) const
{
    MStlSurfaceBorderContour* c = m_contour;
    writer.RegisterReference(MeshXmlReferenceKey(c));
    // The label needs both the flag and the type, so contours inside a border are written without
    // one.
    if (m_curveItem)
        if (auto* item = dynamic_cast<MStlFeatureItemCurve*>(c))
            writer.WriteValue(L"Label", std::wstring(LabelOf(item)));
    writer.WriteValue(L"Closed", c->IsClosed());
    writer.WriteStartTag(L"Points");
    ISAXBlobWrite* blob = writer.GetBlob(MeshXmlBlobName("curves_ox", c));
    uint32_t n = 0;
    // Skipping geometry does not apply to contours: their points are written whatever that flag
    // says.
    if (!compressed && blob && m_mesh) {
        MeshXmlBlobOut out(blob->GetStream());
        const MStlStorageState state = m_mesh->GetStorageState();
        if (state == MStlStorageState::Standard) {
            const MStlContourPoint* r = c->GetFirst();
            // Bounded by the count as well as by a null link, so the walk ends even if the points
            // are linked in a ring.
            for (int32_t i = 0; i < c->GetCount() && r; ++i, r = r->next, ++n)
                out.PutI32(r->point ? r->point->GetListIndex() : -1);
        } else if (state == MStlStorageState::Compact) {
            // A contour is a range in the compact index list: start 40 and count 3 write entries
            // 40, 41 and 42. A contour without a range gives an empty array.
            MStlCompactHybrid& compact = m_mesh->GetHybrid().GetCompact();
            if (const MStlCompactContourRange* range = compact.FindContour(c))
                for (; n < range->count; ++n)
                    out.PutI32(compact.GetContourIndex(range->start + n));
        } else {
            MStlOnDiskStore& store = m_mesh->GetHybrid().GetStore();
            std::vector<int32_t> stored;
            // The contour is loaded whole before anything is written, so a failed load leaves `n`
            // at 0 and the array empty.
            if (store.HasContour(c) && store.ReadContour(c, stored))
                for (int32_t v : stored) {
                    out.PutI32(v);
                    ++n;
                }
        }
    }
    WriteMeshXmlArray(writer, 1, L"long", n, blob);
    writer.WriteEndTag(L"Points");
    return true;
}

bool MSaxStlSurfaceBorderContour::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    MStlSurfaceBorderContour* c = m_contour;
    if (!c)
        return false;
    if (tag == L"Label") {
        // On a contour that is not a feature's curve, a label is accepted but dropped, so it does
        // not fail the load.
        if (auto* item = dynamic_cast<MStlFeatureItemCurve*>(c); item && m_curveItem) {
            std::wstring text;
            reader.ReadValue(text);
            item->SetName(text.c_str());
        }
        return true;
    }
    if (tag == L"Closed") {
        bool v = true;
        if (!ReadMeshXmlBool(reader, v))
            return false;
        c->SetClosed(v);
        return true;
    }
    return HandleArray(m_layout, L"Points", tag, reader, [&] { return ReadPoints(reader); });
}

bool MSaxStlSurfaceBorderContour::ReadPoints(MSAXReader& reader)
{
    MSAXStreamBinaryIn* stream = OpenBlob(reader);
    if (!stream || !m_mesh)
        return false;
    const uint32_t count = m_layout.count;
    MeshXmlBlobIn in(*stream);
    if (!in.Has(count, 4))
        return false;
    MStlSurfaceBorderContour* c = m_contour;
    const MStlStorageState state = m_mesh->GetStorageState();
    if (state == MStlStorageState::Standard) {
        MStlIndexing& ix = m_mesh->GetIndexing();
        for (uint32_t i = 0; i < count; ++i) {
            int32_t v = 0;
            if (!in.GetI32(v))
                return false;
            // Indices that name no point are passed over.
            if (MStlPoint* p = TablePoint(ix, v))
                c->AppendPoint(p);
        }
        return true;
    }
    MStlHybrid& hybrid = m_mesh->GetHybrid();
    const uint32_t points = hybrid.GetPointCount();
    // Old points are removed first, then the contour is opened in its store. The calls that add
    // indices do not name the contour, so the opening call has to come before them.
    c->Clear();
    if (state == MStlStorageState::Compact)
        hybrid.GetCompact().StartContour(c);
    else
        hybrid.GetStore().BeginContour(c);
    for (uint32_t i = 0; i < count; ++i) {
        int32_t v = 0;
        if (!in.GetI32(v))
            return false;
        // With 10 points, -1 to 9 are accepted and anything else fails the read. Indices handed
        // over before the failure are not taken back.
        if (v < -1 || (v >= 0 && uint32_t(v) >= points))
            return false;
        if (state == MStlStorageState::Compact)
            hybrid.GetCompact().AddContourIndex(v);
        else
            hybrid.GetStore().WriteContourIndex(v);
    }
    return true;
}

// ---------------------------------------------------------------------------------------
// Border

bool MSaxStlSurfaceBorder::WriteItem(MSAXWriter& writer, bool compressed) const
{
    MStlSurfaceBorder* b = m_border;
    // A missing border writes nothing and counts as success, whereas HandleTag refuses every tag
    // for one.
    if (!b)
        return true;
    writer.RegisterReference(MeshXmlReferenceKey(b));
    if (m_curveSetItem)
        if (auto* item = dynamic_cast<MStlFeatureItemCurveSet*>(b))
            writer.WriteValue(L"Label", std::wstring(LabelOf(item)));
    for (MStlSurfaceBorderContour* c = b->GetFirst(); c; c = c->next) {
        writer.WriteStartTag(L"Curve");
        // The curve flag is left at its default of false, so these contours carry no label even
        // when the border itself is a curve set with one.
        const bool ok = MSaxStlSurfaceBorderContour(c, m_skipGeometry).WriteItem(writer, compressed);
        writer.WriteEndTag(L"Curve");
        if (!ok)
            return false;
    }
    return true;
}

bool MSaxStlSurfaceBorder::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    MStlSurfaceBorder* b = m_border;
    if (!b)
        return false;
    if (tag == L"Label") {
        if (auto* item = dynamic_cast<MStlFeatureItemCurveSet*>(b); item && m_curveSetItem) {
            std::wstring text;
            reader.ReadValue(text);
            item->SetName(text.c_str());
        }
        return true;
    }
    if (tag == L"Curve") {
        // Each "Curve" element adds a contour to the border, and the pushed helper fills it in.
        MStlSurfaceBorderContour* c = b->AddContour();
        if (!c)
            return false;
        reader.PushTagHandlerHelper(new MSaxStlSurfaceBorderContour(c, m_skipGeometry));
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------------------
// Graph

ISAXReference* MStlGraphSax::GetReference()
{
    // A graph is an ISAXReference itself, so it is registered directly and not through
    // MeshXmlReferenceKey.
    return m_graph;
}

bool MStlGraphSax::WriteItem(MSAXWriter& writer, bool compressed) const
{
    MStlGraph* g = m_graph;
    MStlBase* mesh = g->GetMesh();
    writer.RegisterReference(g);
    writer.WriteValue(L"Label", std::wstring(g->GetName()));
    writer.WriteStartTag(L"Edges");
    if (!m_skipGeometry) {
        ISAXBlobWrite* blob = writer.GetBlob(MeshXmlBlobName("graphs_0x", g));
        uint32_t n = 0;
        if (!compressed && blob) {
            MeshXmlBlobOut out(blob->GetStream());
            if (mesh->GetStorageState() == MStlStorageState::Standard) {
                MStlIndexing& ix = mesh->GetIndexing();
                MStlIndexTable* table = ix.GetGraphEdgeTable();
                const int32_t depth = ix.GetGraphEdgeTableDepth();
                // Edges are numbered and written in list order. ReadEdges takes care to rebuild
                // both that order and the numbering.
                for (MStlGraphEdge* e = g->GetEdges().GetFirst(); e; e = e->Next(), ++n) {
                    AppendToTable(table, depth, e);
                    out.PutI32(e->first ? e->first->GetListIndex() : -1);
                    out.PutI32(e->second ? e->second->GetListIndex() : -1);
                }
            } else {
                MStlHybrid& hybrid = mesh->GetHybrid();
                // As with surfaces, the getter below is given only an index, so this call for `g`
                // stays directly ahead of the loop.
                const uint32_t count = hybrid.GetGraphEdgeCount(g);
                for (uint32_t i = 0; i < count; ++i) {
                    uint32_t a = 0, b = 0;
                    if (!hybrid.GetGraphEdge(i, a, b))
                        break;
                    out.PutU32(a);
                    out.PutU32(b);
                    ++n;
                }
            }
        }
        WriteMeshXmlArray(writer, 2, L"long", n, blob);
    }
    writer.WriteEndTag(L"Edges");
    return true;
}

bool MStlGraphSax::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    MStlGraph* g = m_graph;
    if (!g)
        return false;
    if (tag == L"Label") {
        std::wstring text;
        reader.ReadValue(text);
        g->SetName(text.c_str());
        return true;
    }
    if (tag == L"Visibility") {
        // WriteItem does not write this tag. Its value is parsed and dropped, but one that cannot
        // be read as a boolean still fails.
        bool ignored = true;
        return ReadMeshXmlBool(reader, ignored);
    }
    return HandleArray(m_layout, L"Edges", tag, reader, [&] { return ReadEdges(reader); });
}

bool MStlGraphSax::ReadEdges(MSAXReader& reader)
{
    MSAXStreamBinaryIn* stream = OpenBlob(reader);
    if (!stream)
        return false;
    MStlGraph* g = m_graph;
    MStlBase* mesh = g->GetMesh();
    const uint32_t count = m_layout.count;
    MeshXmlBlobIn in(*stream);
    // An edge is two 4-byte indices. Checking the blob's length first also keeps a count larger
    // than the data from sizing the vector below.
    if (!in.Has(count, 8))
        return false;
    // Checked as a whole before any edge goes in: the edges are linked at the front, so the
    // last goes in first for the list to read as written.
    std::vector<int32_t> ends;
    // Widened before doubling: in 32 bits, a count of 2^31 doubled would wrap to 0.
    ends.resize(size_t(count) * 2);
    for (int32_t& v : ends)
        if (!in.GetI32(v))
            return false;
    if (mesh->GetStorageState() == MStlStorageState::Standard) {
        MStlIndexing& ix = mesh->GetIndexing();
        // Every index is tested before the first edge is added, so a bad one leaves the graph as
        // it was.
        for (size_t i = 0; i < ends.size(); ++i)
            if (!TablePoint(ix, ends[i]))
                return false;
        MStlIndexTable* table = ix.GetGraphEdgeTable();
        const int32_t depth = ix.GetGraphEdgeTableDepth();
        std::vector<MStlGraphEdge*> made;
        // Tests and then decrements, which suits an unsigned counter: a count of 3 visits 2, 1, 0,
        // and a count of 0 visits nothing.
        for (size_t i = count; i-- > 0;) {
            MStlPoint* p = TablePoint(ix, ends[2 * i]);
            MStlPoint* q = TablePoint(ix, ends[2 * i + 1]);
            // An edge with both ends on one point is dropped and takes no number, so later edges
            // move up by one.
            if (p == q)
                continue;
            if (MStlGraphEdge* e = g->GetEdges().AddEdge(p, q))
                made.push_back(e);
        }
        // The table numbers the edges in list order, as the writer does.
        for (size_t i = made.size(); i-- > 0;)
            AppendToTable(table, depth, made[i]);
        return true;
    }
    MStlHybrid& hybrid = mesh->GetHybrid();
    const uint32_t points = hybrid.GetPointCount();
    // Tested in full before BeginGraph, so a bad index leaves the hybrid untouched.
    for (int32_t v : ends)
        if (v < 0 || uint32_t(v) >= points)
            return false;
    hybrid.BeginGraph(g);
    // Edges go in here in file order, without the reversal that the linked list needs, and those
    // with two equal ends are passed on too.
    for (size_t i = 0; i < count; ++i)
        hybrid.AddEdge(uint32_t(ends[2 * i]), uint32_t(ends[2 * i + 1]));
    return true;
}
