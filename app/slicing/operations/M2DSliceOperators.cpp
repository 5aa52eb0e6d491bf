/*
 * Works on finished slices: it tags contours and blocks with vector types, moves or copies
 * contours between layers, runs booleans and clipping, and shifts and merges slices. A boolean
 * copies its operand layers into integer borders with ToBorder, lets the 2D kernel compute on
 * those, and rebuilds the result layer with FromBorder, which also simplifies it. The borders
 * carry no vector types, so resulting contours take the result layer's default;
 * DefaultVectorTypeOverride can set that default for one scope. ClipVectors instead writes the
 * pieces back into the existing blocks, which keep their types.
 */
#include "slicing/operations/M2DSliceOperators.h"

#include <cmath>
#include <unordered_map>

#include "common/MInternalUnits.h"
#include "kernel/polygon2d/M2dBoolean.h"
#include "kernel/polygon2d/M2dBorderOperations.h"
#include "kernel/polygon2d/M2dSegmentClipper.h"
#include "slicing/operations/M2DSliceKernel.h"

namespace {

using VT = M2DSliceVectorTypeInfo;

// A layer that holds nothing but contours without points counts as empty.
bool HasPoints(const M2DSliceContourLayer& layer)
{
    for (const M2DSliceContour* c = layer.head; c; c = c->next)
        if (c->pointCount > 0)
            return true;
    return false;
}

// Adds to the border without emptying it and skips contours without points. The payload of each
// point is null here; only ClipVectors uses it, to mark the block a line came from.
void ToBorder(const M2DSliceContourLayer& layer, MIntBorder& border)
{
    for (const M2DSliceContour* c = layer.head; c; c = c->next) {
        if (c->pointCount == 0)
            continue;
        MIntBorderContour* b = border.AddContour();
        const M2DSliceContourPoint* p = c->head;
        for (uint32_t k = 0; k < c->pointCount; ++k, p = M2DSliceContour::Next(p))
            b->AddPoint(nullptr, p->x, p->y);
        b->closed = c->closed;
        b->outer = c->outer;
    }
}

// The result layer emptied and filled through its contour creation (so every contour takes
// the layer's default vector type), then cleaned.
void FromBorder(const MIntBorder& border, M2DSliceContourLayer& layer)
{
    // The operands were copied into borders before this point, so the result layer may itself be
    // an operand, as in UniteContours.
    layer.DeleteAllContours();
    for (const MIntBorderContour* b = border.head; b; b = b->next) {
        M2DSliceContour* c = layer.AddContour();
        const MIntBorderPoint* p = b->head;
        for (uint32_t k = 0; k < b->pointCount; ++k, p = MIntBorderContour::Next(p))
            c->AddPoint(p->x, p->y);
        c->closed = b->closed;
        c->outer = b->outer;
    }
    // Cleaning has to follow the closed flags, because open contours are neither simplified nor
    // dropped.
    CleanContourLayer(layer);
}

const BorderOperationOptions kRaw{false, false};

// Adds the items of each source block to the first target block whose whole vector type is equal,
// type, indices and flags. With source blocks of types A, B, A and a target holding only A, the
// target ends with A and B, and both source A blocks land in its one A. The source is left
// unchanged, and the two layers must differ, since a block would otherwise grow while it is being
// read.
template <class Block>
void MergeIntoBlocks(M2DSliceBlockLayer<Block>& source, M2DSliceBlockLayer<Block>& target)
{
    for (Block* s = source.head; s; s = s->next) {
        Block* t = target.head;
        while (t && t->GetVectorType() != s->GetVectorType())
            t = t->next;
        if (!t) {
            t = target.AddBlock();
            t->SetVectorType(s->GetVectorType());
        }
        for (const auto& item : *s)
            t->push_back(item);
    }
}

} // namespace

// ---------------------------------------------------------------- vector types

void SetVectorTypeOfContours(const VT& type, M2DSliceContourLayer& layer)
{
    for (M2DSliceContour* c = layer.head; c; c = c->next)
        c->SetVectorType(type);
}

void SetDefaultVectorTypes(const VT& type, M2DSlice& slice)
{
    slice.EditContours()->SetDefaultVectorType(type);
    slice.EditVectors()->SetDefaultVectorType(type);
    slice.EditPoints()->SetDefaultVectorType(type);
    slice.EditAdditionalContours()->SetDefaultVectorType(type);
}

void CopyDefaultVectorTypes(M2DSlice& source, M2DSlice& target)
{
    source.LoadContours();
    source.LoadVectors();
    source.LoadPoints();
    source.LoadAdditionalContours();
    target.EditContours()->SetDefaultVectorType(source.GetContours().GetLayer().GetDefaultVectorType());
    target.EditVectors()->SetDefaultVectorType(source.GetVectors().GetLayer().GetDefaultVectorType());
    target.EditPoints()->SetDefaultVectorType(source.GetPoints().GetLayer().GetDefaultVectorType());
    target.EditAdditionalContours()->SetDefaultVectorType(
        source.GetAdditionalContours().GetLayer().GetDefaultVectorType());
}

// A target of type Border with IndexCore2D 1 and flags 2, given type General, IndexScanArea 3 and
// flags 4, becomes Border with IndexCore2D 1, IndexScanArea 3 and flags 6. General works as "no
// type given", so this call cannot turn a type back into General.
void MergeVectorType(VT& target, const VT& given)
{
    if (given.type != 0)
        target.type = given.type;
    for (int i = 0; i < VT::INDEX_COUNT; ++i)
        if (given.indices[i] != -1)
            target.indices[i] = given.indices[i];
    target.flags |= given.flags;
}

// Changes only contours and blocks that already exist; what is added later follows the defaults,
// which MergeVectorTypeIntoDefaults handles.
void MergeVectorTypeIntoItems(const VT& given, M2DSlice& slice)
{
    M2DSliceContoursAccess contours = slice.EditContours();
    M2DSliceContoursAccess additional = slice.EditAdditionalContours();
    for (M2DSliceContourLayer* layer : {contours.GetLayer(), additional.GetLayer()})
        for (M2DSliceContour* c = layer->head; c; c = c->next)
            MergeVectorType(c->GetVectorType(), given);
    M2DSliceVectorsAccess v = slice.EditVectors();
    for (M2DSliceVectorBlock* b = v->head; b; b = b->next)
        MergeVectorType(b->GetVectorType(), given);
    M2DSlicePointsAccess p = slice.EditPoints();
    for (M2DSlicePointBlock* b = p->head; b; b = b->next)
        MergeVectorType(b->GetVectorType(), given);
}

void MergeVectorTypeIntoDefaults(M2DSlice& slice, const VT& given)
{
    // Generic because the accesses have different types. The default can only be read as const, so
    // it is copied, merged and set again.
    auto merge = [&](auto&& access) {
        VT t = access->GetDefaultVectorType();
        MergeVectorType(t, given);
        access->SetDefaultVectorType(t);
    };
    merge(slice.EditContours());
    merge(slice.EditVectors());
    merge(slice.EditPoints());
    merge(slice.EditAdditionalContours());
}

// All four defaults are saved before either branch changes one. The slots of m_saved stand for
// contours, vectors, points and additional contours, and the destructor must use the same order.
// Only a reference to the slice is kept, so the slice has to outlive this object.
DefaultVectorTypeOverride::DefaultVectorTypeOverride(M2DSlice& slice, const VT& type, bool merge) : m_slice(slice)
{
    m_saved[0] = slice.EditContours()->GetDefaultVectorType();
    m_saved[1] = slice.EditVectors()->GetDefaultVectorType();
    m_saved[2] = slice.EditPoints()->GetDefaultVectorType();
    m_saved[3] = slice.EditAdditionalContours()->GetDefaultVectorType();
    if (merge)
        MergeVectorTypeIntoDefaults(slice, type);
    else
        SetDefaultVectorTypes(type, slice);
}

// Puts the saved defaults back whatever was set in between. Contours and blocks made during the
// scope keep the type they were given.
DefaultVectorTypeOverride::~DefaultVectorTypeOverride()
{
    m_slice.EditContours()->SetDefaultVectorType(m_saved[0]);
    m_slice.EditVectors()->SetDefaultVectorType(m_saved[1]);
    m_slice.EditPoints()->SetDefaultVectorType(m_saved[2]);
    m_slice.EditAdditionalContours()->SetDefaultVectorType(m_saved[3]);
}

// ---------------------------------------------------------------- transfer

void CopyContours(const M2DSliceContourLayer& source, M2DSliceContourLayer& target)
{
    // Copying a layer into itself would add to the list that is being walked.
    if (&source == &target)
        return;
    for (const M2DSliceContour* c = source.head; c; c = c->next)
        target.AddContour()->CopyFrom(*c);
}

void TransferContours(M2DSliceContourLayer& source, M2DSliceContourLayer& target, bool move)
{
    // Moving within one layer would never end, since every contour taken from the head would
    // return to the same list.
    if (&source == &target)
        return;
    if (!move) {
        CopyContours(source, target);
        return;
    }
    // The head is read afresh each time because relinking changes the contour's next pointer. The
    // contours stay the same objects and keep their order, so pointers to them remain valid.
    while (M2DSliceContour* c = source.head) {
        source.UnlinkContour(c);
        target.AppendContour(c);
    }
}

// ---------------------------------------------------------------- booleans

void UniteContours(M2DSliceContourLayer& layer)
{
    MIntBorder border;
    ToBorder(layer, border);
    UniteBorder(border, &kRaw);
    FromBorder(border, layer);
}

namespace {

// Runs a two-border operation on slice layers through the 2D kernel's borders.
template <class Operation>
void CombineLayers(const M2DSliceContourLayer& a, const M2DSliceContourLayer& b, M2DSliceContourLayer& result,
                   Operation operation)
{
    // The result goes to a border of its own and reaches the slice layer only after the operation,
    // so `result` may be the same layer as `a` or `b`.
    MIntBorder ba, bb, out;
    ToBorder(a, ba);
    ToBorder(b, bb);
    operation(ba, bb, out, &kRaw);
    FromBorder(out, result);
}

} // namespace

void UniteContourLayers(const M2DSliceContourLayer& a, const M2DSliceContourLayer& b, M2DSliceContourLayer& result)
{
    CombineLayers(a, b, result, UniteBorders);
}

void IntersectContourLayers(const M2DSliceContourLayer& a, const M2DSliceContourLayer& b,
                            M2DSliceContourLayer& result)
{
    CombineLayers(a, b, result, IntersectBorders);
}

void SubtractContourLayers(const M2DSliceContourLayer& a, const M2DSliceContourLayer& b,
                           M2DSliceContourLayer& result)
{
    // Here the order of the operands matters: `b` is taken away from `a`.
    CombineLayers(a, b, result, SubtractBorders);
}

void ClipContours(const M2DSliceContourLayer& a, M2DSliceContourLayer& result, const M2DSliceContourLayer& region,
                  bool keepInside)
{
    // Leaves the result layer as it was instead of emptying it.
    if (!HasPoints(a))
        return;
    MIntBorder pieces, clip;
    ToBorder(a, pieces);
    ToBorder(region, clip);
    ClipPolylines(clip, pieces, keepInside);
    FromBorder(pieces, result);
}

// Cuts the vectors block by block so that each piece stays in the block of its vector. If the
// segment clipper can be used, every vector is clipped on its own; otherwise all vectors go
// through one boolean as open lines and are sorted back by their payload.
void ClipVectors(M2DSliceVectorLayer& vectors, const M2DSliceContourLayer& region)
{
    bool any = false;
    for (const M2DSliceVectorBlock* b = vectors.head; b && !any; b = b->next)
        any = !b->empty();
    if (!any) {
        vectors.DeleteAllBlocks();
        return;
    }
    MIntBorder clip;
    ToBorder(region, clip);
    M2dSegmentClipper clipper(clip);
    if (clipper.Usable()) {
        // Each vector on its own against the region: the boolean's pieces, in the order
        // of the vectors and along each.
        std::vector<M2DSliceVector> given;
        std::vector<M2dClippedSegment> kept;
        for (M2DSliceVectorBlock* b = vectors.head; b; b = b->next) {
            // The vectors are copied out first because the block is emptied and refilled with the
            // pieces.
            given.assign(b->begin(), b->end());
            b->clear();
            for (const M2DSliceVector& v : given) {
                kept.clear();
                clipper.Clip(v.x1, v.y1, v.x2, v.y2, kept);
                for (const M2dClippedSegment& s : kept)
                    b->push_back({s.x1, s.y1, s.x2, s.y2});
            }
        }
        return;
    }
    // Every vector one open two-point line; its payload names its block, and the
    // extraction never chains pieces of different blocks.
    MIntBorder lines;
    for (M2DSliceVectorBlock* b = vectors.head; b; b = b->next)
        for (const M2DSliceVector& v : *b) {
            // A vector whose ends coincide has no length to clip and is dropped.
            if (v.x1 == v.x2 && v.y1 == v.y2)
                continue;
            MIntBorderContour* c = lines.AddContour();
            c->closed = 0;
            c->AddPoint(b, v.x1, v.y1);
            c->AddPoint(b, v.x2, v.y2);
        }
    // The lines now hold all coordinates, so the blocks can be emptied. They must not be deleted,
    // because the payloads point to them.
    for (M2DSliceVectorBlock* b = vectors.head; b; b = b->next)
        b->clear();
    // Without a region contour nothing lies inside, and the blocks remain but are empty.
    if (!lines.head || !clip.head)
        return;
    M2dBoolean boolean;
    boolean.AddBorder(true, lines, false, false);
    boolean.AddBorder(false, clip, false, true);
    boolean.Run(M2dBoolean::NO_WINDING, 1);
    MIntBorder kept;
    boolean.ExtractPolylines(kept, true);
    for (const MIntBorderContour* c = kept.head; c; c = c->next) {
        // A piece needs two points to form a vector and a payload to name its block.
        if (c->pointCount < 2 || !c->head->data)
            continue;
        auto* block = static_cast<M2DSliceVectorBlock*>(c->head->data);
        const MIntBorderPoint* p = c->head;
        // An open piece of 5 points gives 4 vectors; a closed one gives 5, the last running from
        // the fifth point back to the first.
        const uint32_t segments = c->closed ? c->pointCount : c->pointCount - 1;
        for (uint32_t k = 0; k < segments; ++k, p = MIntBorderContour::Next(p)) {
            const MIntBorderPoint* q = MIntBorderContour::Next(p);
            block->push_back({p->x, p->y, q->x, q->y});
        }
    }
}

// Turns 0.0005 mm into internal units; at 1000 units per millimetre that would be 0.5, hence the
// floating-point result.
double SimplifyTolerance()
{
    return 0.0005 * StdBase::MInternalUnits::Get();
}

// Open contours are left alone, even their repeated points. The local Ring adapts the contour to
// SimplifyClosedRing. With a tolerance of 0.5, a point deviating by 0.3 is removed and leaves a
// budget of 0.2; if the next deviates by 0.3 it is kept, and the budget returns to 0.5. This stops
// many small removals in a row from adding up to a visible shift.
void SimplifyContour(M2DSliceContour& c)
{
    if (!c.closed)
        return;
    struct Ring {
        M2DSliceContour& c;
        uint32_t Count() const { return c.pointCount; }
        M2DSliceContourPoint* First() const { return c.head; }
        static M2DSliceContourPoint* Previous(M2DSliceContourPoint* p) { return M2DSliceContour::Previous(p); }
        static M2DSliceContourPoint* Next(M2DSliceContourPoint* p) { return M2DSliceContour::Next(p); }
        static int32_t X(const M2DSliceContourPoint* p) { return p->x; }
        static int32_t Y(const M2DSliceContourPoint* p) { return p->y; }
        void Remove(M2DSliceContourPoint* p) { c.RemovePoint(p); }
    } ring{c};
    SimplifyClosedRing(ring);
}

void CleanContourLayer(M2DSliceContourLayer& layer)
{
    for (M2DSliceContour* c = layer.head; c;) {
        // Taken first, because the contour may be deleted below.
        M2DSliceContour* next = c->next;
        SimplifyContour(*c);
        // Simplifying can itself bring a contour under three points: from (0,0), (10,0), (20,0)
        // the middle point is removed, and the remaining two enclose no area. Unlinking does not
        // free the contour, so the delete is needed.
        if (c->closed && c->pointCount < 3) {
            layer.UnlinkContour(c);
            delete c;
        }
        c = next;
    }
}

// ---------------------------------------------------------------- slices

void TranslateSlice(int32_t dx, int32_t dy, M2DSlice& slice)
{
    {
        M2DSliceContoursAccess c = slice.EditContours();
        for (M2DSliceContour* k = c->head; k; k = k->next) {
            M2DSliceContourPoint* p = k->head;
            for (uint32_t i = 0; i < k->pointCount; ++i, p = M2DSliceContour::Next(p)) {
                p->x += dx;
                p->y += dy;
            }
        }
    }
    {
        M2DSliceVectorsAccess v = slice.EditVectors();
        for (M2DSliceVectorBlock* b = v->head; b; b = b->next)
            for (M2DSliceVector& x : *b) {
                x.x1 += dx;
                x.y1 += dy;
                x.x2 += dx;
                x.y2 += dy;
            }
    }
    M2DSlicePointsAccess p = slice.EditPoints();
    for (M2DSlicePointBlock* b = p->head; b; b = b->next)
        for (M2DSlicePoint& x : *b) {
            x.x += dx;
            x.y += dy;
        }
}

void M2DSliceOperatorMerge::Apply(M2DSlice& source)
{
    if (!target || &source == target)
        return;
    if (!byType) {
        M2DSlice::Append(*target, source, move);
        return;
    }
    {
        // In this mode `move` applies to the contours only; vectors and points are copied and stay
        // in the source.
        M2DSliceContoursAccess from = source.EditContours();
        M2DSliceContoursAccess to = target->EditContours();
        TransferContours(*from, *to, move);
    }
    {
        M2DSliceVectorsAccess from = source.EditVectors();
        M2DSliceVectorsAccess to = target->EditVectors();
        MergeIntoBlocks(*from, *to);
    }
    M2DSlicePointsAccess from = source.EditPoints();
    M2DSlicePointsAccess to = target->EditPoints();
    MergeIntoBlocks(*from, *to);
}

// The pointers are borrowed: the layer still owns the contours, and a pointer is valid only until
// its contour is deleted, for instance by CleanContourLayer.
std::vector<M2DSliceContour*> CollectContours(M2DSliceContourLayer& layer,
                                              const M2DSliceUtilities::IVectorTypeFilterObject& filter)
{
    std::vector<M2DSliceContour*> out;
    for (M2DSliceContour* c = layer.head; c; c = c->next)
        if (filter.Test(c->GetVectorType()))
            out.push_back(c);
    return out;
}

// Each contour must belong to this layer and appear once in the vector, as a second entry would be
// deleted twice. Collecting first and deleting afterwards avoids losing the next pointer during a
// walk. The caller's vector still holds the old pointers, which must not be used again.
void DeleteContours(M2DSliceContourLayer& layer, const std::vector<M2DSliceContour*>& contours)
{
    for (M2DSliceContour* c : contours) {
        layer.UnlinkContour(c);
        delete c;
    }
}
