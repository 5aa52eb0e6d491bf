/*
 * Converts slices between the layers of M2DSlice and the record lists of the 2D kernel, in both
 * directions, and hands contours with their point payload to and from the borders used for
 * offsetting. Contours become kernel records through AppendRecord, which copies points and flags
 * and leaves the orientation undetermined. Of a vector type only the type itself fits into a
 * record's code, so indices and flags are lost on the way out. For machine layers, small filter
 * classes test the vector types of additional contours, and SliceToHatchLayer writes a record with
 * the filter's code for each match.
 */
#include "slicing/operations/M2DSliceKernel.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <vector>

namespace {

using VT = M2DSliceVectorTypeInfo;

// Only the type comes from the code; indices and flags keep what the default constructor gives
// them.
VT TypeOfCode(uint8_t code)
{
    VT t;
    t.type = VT::GetTypeFromKernelCode(code);
    return t;
}

// A record of the contour's points at the list's tail; null for a contour without points.
CONTOUR* AppendRecord(CONTOUR_LAYER* kernel, const M2DSliceContour& c, uint8_t kind)
{
    if (c.pointCount == 0)
        return nullptr;
    CONTOUR* r = AppendContour(kernel, int32_t(c.pointCount), c.closed != 0);
    if (!r)
        throw std::bad_alloc();
    // The walk is counted because the points form a ring, so following Next does not end in a null
    // pointer.
    const M2DSliceContourPoint* p = c.head;
    for (uint32_t k = 0; k < c.pointCount; ++k, p = M2DSliceContour::Next(p))
        r->points[k] = {p->x, p->y};
    r->closed = c.closed ? 1 : 0;
    r->outer = c.outer ? 1 : 0;
    // 7 leaves the orientation undetermined, so ContoursFromKernel does not reverse a record
    // written here.
    r->clockwise = 7;
    r->kind = kind;
    return r;
}

} // namespace

void ContoursFromKernel(const CONTOUR_LAYER* kernel, M2DSliceContourLayer& layer)
{
    layer.DeleteAllContours();
    for (const CONTOUR* r = kernel ? kernel->head : nullptr; r; r = r->next) {
        M2DSliceContour* c = layer.AddContour();
        if (!c)
            throw std::bad_alloc();
        for (int32_t k = 0; k < r->count; ++k)
            c->AddPoint(r->points[k].x, r->points[k].y);
        c->closed = r->closed != 0;
        c->outer = r->outer != 0;
        // Both bytes must be determined and disagree: a closed record with outer 0 and clockwise 1
        // is reversed, while a 7 in either byte keeps the point order.
        if (c->closed && r->outer != 7 && r->clockwise != 7 && (r->outer != 0) != (r->clockwise != 0))
            c->Reverse();
        c->SetVectorType(TypeOfCode(r->kind));
    }
}

void VectorsFromKernel(const POLYLINE_LIST* kernel, M2DSliceVectorLayer& layer)
{
    layer.DeleteAllBlocks();
    for (const POLYLINE* r = kernel ? kernel->head : nullptr; r; r = r->next) {
        if (r->count <= 0)
            continue;
        M2DSliceVectorBlock* b = layer.AddBlock();
        // Four ints make one vector, so 12 ints give 3 vectors; a remainder of fewer than four is
        // ignored.
        const int32_t n = r->count / 4;
        b->resize(size_t(n));
        for (int32_t k = 0; k < n; ++k)
            (*b)[size_t(k)] = {r->data[4 * k], r->data[4 * k + 1], r->data[4 * k + 2], r->data[4 * k + 3]};
        // Only the low byte of the value is used as the code.
        b->SetVectorType(TypeOfCode(uint8_t(r->value)));
    }
}

void SliceFromKernelLayer(const LIST_CONTOUR* kernel, M2DSlice& slice)
{
    // Clearing comes before the null test, so a null kernel layer yields an empty slice.
    slice.Clear();
    if (!kernel)
        return;
    ContoursFromKernel(&kernel->contours, *slice.EditContours());
    VectorsFromKernel(&kernel->polylines, *slice.EditVectors());
}

// Appends without emptying the list, unlike VectorsToKernel, so SliceToKernelLayer clears its
// target before the first call.
void ContoursToKernel(const M2DSliceContourLayer& layer, CONTOUR_LAYER* kernel)
{
    for (const M2DSliceContour* c = layer.head; c; c = c->next)
        AppendRecord(kernel, *c, uint8_t(VT::GetKernelCode(c->GetVectorType().type)));
}

void VectorsToKernel(const M2DSliceVectorLayer& layer, POLYLINE_LIST* kernel)
{
    ClearPolylineList(kernel);
    std::vector<int32_t> ints;
    for (const M2DSliceVectorBlock* b = layer.head; b; b = b->next) {
        if (b->empty())
            continue;
        ints.clear();
        for (const M2DSliceVector& v : *b)
            ints.insert(ints.end(), {v.x1, v.y1, v.x2, v.y2});
        if (!AddPolyline(kernel, ints.data(), int32_t(ints.size()), int16_t(VT::GetKernelCode(b->GetVectorType().type))))
            throw std::bad_alloc();
    }
}

void SliceToKernelLayer(M2DSlice& slice, LIST_CONTOUR* kernel)
{
    ClearContourLayer(&kernel->contours);
    static_cast<CONTOUR_BOUNDS&>(kernel->contours) = CONTOUR_BOUNDS();
    ClearPolylineList(&kernel->polylines);
    // The ordinary contours wait in this local list while the additional ones are written straight
    // to the emptied target; MoveContours then puts them behind.
    CONTOUR_LAYER contours;
    InitContourLayer(&contours);
    slice.LoadContours();
    ContoursToKernel(slice.GetContours().GetLayer(), &contours);
    slice.LoadAdditionalContours();
    ContoursToKernel(slice.GetAdditionalContours().GetLayer(), &kernel->contours);
    MoveContours(&contours, &kernel->contours);
    UpdateContourLayerBounds(&kernel->contours);
    slice.LoadVectors();
    VectorsToKernel(slice.GetVectors().GetLayer(), &kernel->polylines);
    UpdateListContourBounds(kernel);
}

namespace {

// Serves both directions because the two contour classes share these member names. The vector type
// is not among the copied fields, so a contour that goes out to an offset and comes back has lost
// its own.
template <class From, class To>
void CopyContourFields(const From& from, To& to)
{
    const auto* p = from.head;
    for (uint32_t k = 0; k < from.pointCount; ++k, p = From::Next(p))
        to.AddPoint(p->data, p->x, p->y);
    to.closed = from.closed;
    to.outer = from.outer;
    to.group = from.group;
    to.spare = from.spare;
    to.userValue = from.userValue;
}

} // namespace

void ContoursToOffsetContours(const M2DSliceContourLayer& layer, MIntBorder& contours)
{
    contours.DeleteAllContours();
    for (const M2DSliceContour* c = layer.head; c; c = c->next)
        CopyContourFields(*c, *contours.AddContour());
}

void ContoursFromOffsetContours(const MIntBorder& contours, M2DSliceContourLayer& layer)
{
    layer.DeleteAllContours();
    for (const MIntBorderContour* c = contours.head; c; c = c->next)
        CopyContourFields(*c, *layer.AddContour());
}

namespace M2DSliceUtilities {

M2DSliceVectorTypeInfoBeamCompensatedBorder::M2DSliceVectorTypeInfoBeamCompensatedBorder() { type = VT::Border; }
M2DSliceVectorTypeInfoIncrementalOffsetInside::M2DSliceVectorTypeInfoIncrementalOffsetInside(int16_t n)
{
    type = VT::BorderAdditional;
    indices[VT::IndexAssemblyItem] = n;
}
M2DSliceVectorTypeInfoIncrementalOffsetOutside::M2DSliceVectorTypeInfoIncrementalOffsetOutside(int16_t n)
{
    type = VT::BorderAdditionalOutside;
    indices[VT::IndexAssemblyItem] = n;
}
// The type stays General. Skin and core tags differ only in IndexCore2D, 0 here and 1 for the
// core, and that is what the matching filters test.
M2DSliceVectorTypeInfoQuadrantSkin::M2DSliceVectorTypeInfoQuadrantSkin(int16_t q)
{
    indices[VT::IndexScanArea] = q;
    indices[VT::IndexCore2D] = 0;
}
M2DSliceVectorTypeInfoQuadrantCore::M2DSliceVectorTypeInfoQuadrantCore(int16_t q)
{
    indices[VT::IndexScanArea] = q;
    indices[VT::IndexCore2D] = 1;
}
M2DSliceVectorTypeInfoSupport::M2DSliceVectorTypeInfoSupport() { flags = VT::IsSupport; }

// A border marked as skin or core is left to the quadrant filters: with IndexCore2D 1 it fails
// here and passes VectorTypeFilterQuadrantCore.
bool VectorTypeFilterBeamCompensatedBorder::Test(const VT& t) const
{
    return t.type == VT::Border && t.indices[VT::IndexCore2D] == -1;
}
bool VectorTypeFilterIncrementalOffsetInside::Test(const VT& t) const
{
    return t.type == VT::BorderAdditional && (m_k == -1 || t.indices[VT::IndexAssemblyItem] == m_k);
}
bool VectorTypeFilterIncrementalOffsetOutside::Test(const VT& t) const
{
    return t.type == VT::BorderAdditionalOutside && (m_k == -1 || t.indices[VT::IndexAssemblyItem] == m_k);
}
// The type is not looked at, so a border and a hatching both pass if IndexCore2D is 0. An unset
// index is -1 and fails.
bool VectorTypeFilterQuadrantSkin::Test(const VT& t) const
{
    return t.indices[VT::IndexCore2D] == 0 && (m_k == -1 || t.indices[VT::IndexScanArea] == m_k);
}
bool VectorTypeFilterQuadrantCore::Test(const VT& t) const
{
    return t.indices[VT::IndexCore2D] == 1 && (m_k == -1 || t.indices[VT::IndexScanArea] == m_k);
}
bool VectorTypeFilterSupport::Test(const VT& t) const { return (t.flags & VT::IsSupport) != 0; }

void ContourRingsToLayerData(const M2DSliceContourLayer& rings, HatchLayer* layer, uint8_t tag)
{
    for (const M2DSliceContour* c = rings.head; c; c = c->next)
        AppendRecord(&layer->contours, *c, tag);
}

void SliceToHatchLayer(HatchLayer* layer, M2DSlice& slice)
{
    if (!layer)
        return;
    ClearContourLayer(&layer->contours);
    layer->value = slice.GetHeight();
    slice.LoadContours();
    ContourRingsToLayerData(slice.GetContours().GetLayer(), layer, CodeMainContour);

    const VectorTypeFilterIncrementalOffsetInside inside;
    const VectorTypeFilterIncrementalOffsetOutside outside;
    const VectorTypeFilterQuadrantCore core;
    const VectorTypeFilterQuadrantSkin skin;
    const VectorTypeFilterBeamCompensatedBorder border;
    const VectorTypeFilterSupport support;
    // The order of this table is the order of the records, since the passes form the outer loop. A
    // BorderAdditional contour with IndexCore2D 0 and the support flag passes three filters and
    // gives records with codes 105, 101 and 104; a contour that passes none is left out.
    const struct {
        const IVectorTypeFilterObject* filter;
        uint8_t code;
    } passes[] = {{&inside, CodeOffsetInside}, {&outside, CodeOffsetOutside},       {&core, CodeQuadrantCore},
                  {&skin, CodeQuadrantSkin},   {&border, CodeBeamCompensatedBorder}, {&support, CodeMainContour}};
    slice.LoadAdditionalContours();
    const M2DSliceContourLayer& additional = slice.GetAdditionalContours().GetLayer();
    for (const auto& pass : passes)
        for (const M2DSliceContour* c = additional.head; c; c = c->next)
            if (pass.filter->Test(c->GetVectorType()))
                AppendRecord(&layer->contours, *c, pass.code);
    UpdateContourLayerBounds(&layer->contours);

    slice.LoadVectors();
    std::vector<int32_t> ints;
    for (const M2DSliceVectorBlock* b = slice.GetVectors().GetLayer().head; b; b = b->next) {
        if (b->empty())
            continue;
        ints.clear();
        for (const M2DSliceVector& v : *b)
            ints.insert(ints.end(), {v.x1, v.y1, v.x2, v.y2});
        POLYLINE* p = new POLYLINE();
        // The size cannot be zero, because empty blocks were skipped, so null means the allocation
        // failed. The record is not linked yet, so it has to be deleted here before the throw.
        p->data = static_cast<int32_t*>(std::malloc(ints.size() * sizeof(int32_t)));
        if (!p->data) {
            delete p;
            throw std::bad_alloc();
        }
        std::copy(ints.begin(), ints.end(), p->data);
        p->count = int32_t(ints.size());
        p->value = int16_t(VT::GetKernelCode(b->GetVectorType().type));
        // The machine formats' vector list takes new records at its head.
        POLYLINE_LIST& list = layer->polylines;
        // Blocks A, B, C therefore end up as C, B, A. The tail is set by the first record put into
        // an empty list and then stays, as later records go in front of it.
        p->next = list.head;
        list.head = p;
        if (!list.tail)
            list.tail = p;
        ++list.count;
    }
    UpdatePolylineListBounds(&layer->polylines);
}

} // namespace M2DSliceUtilities
