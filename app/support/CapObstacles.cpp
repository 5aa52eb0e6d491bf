// The cross-section cap the walls of platform-only supports stand on.
#include <algorithm>
#include <climits>
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/elements/MStlElements.h"
#include "slicing/slicer/MSliceFrontEnds.h"
#include "support/MSupport.h"
#include "support/slicing/SupportSlicing.h"
#include "support/profile/CapTriangulation.h"

bool SliceCompactMesh(uint32_t /*mode*/, int32_t height, MStlBase* mesh, CONTOUR_LAYER& layer)
{
    // A missing mesh counts as a failed cut; the layer is then left exactly as the caller passed
    // it in.
    if (!mesh)
        return false;
    return SliceToContourLayer(height, mesh, nullptr, layer);
}

void SetContourOrientationFlags(MIntBorder& border)
{
    border.MarkOuterContours();
}

std::unique_ptr<MStlBase> MSupport::BuildCapMesh(int32_t height)
{
    auto cap = std::make_unique<MStlBase>();
    if (!mesh || mesh->CountTriangles() == 0)
        return cap;
    // Summed in 64 bits so that the addition cannot wrap. With the lowest point at 2147483000 and
    // a height of 1000 the level is 2147484000, above INT32_MAX, and the cap stays empty.
    const int64_t level = int64_t(SupportTruncate(mesh->GetBoundingBoxMinZ())) + height;
    if (level < INT32_MIN || level > INT32_MAX)
        return cap;
    const int32_t z = int32_t(level);
    CONTOUR_LAYER layer;
    InitContourLayer(&layer);
    SliceCompactMesh(0, z, mesh, layer);
    ComputeOrientations(&layer);
    MIntBorder border;
    ContourLayerToBorder(border, &layer);
    ClearContourLayer(&layer);
    // Only closed cross-sections bound material.
    for (MIntBorderContour* c = border.head; c;) {
        // Read before the contour may be removed, since c must not be followed after that.
        MIntBorderContour* next = c->next;
        if (!c->closed)
            border.RemoveContour(c, true);
        c = next;
    }
    for (MIntBorderContour* c = border.head; c; c = c->next) {
        // Each border point keeps its cap point in data; the triangulation hands these pointers
        // back as corners, so all points have to exist before it runs.
        MIntBorderPoint* p = c->head;
        for (uint32_t i = 0; i < c->pointCount; ++i, p = p->next)
            p->data = cap->AddPoint(p->x, p->y, z, true);
    }
    for (const CapTriangle& t : TriangulateContours(border)) {
        MStlTriangle* added = cap->AddTriangle(static_cast<MStlPoint*>(t[0]), static_cast<MStlPoint*>(t[1]),
                                               static_cast<MStlPoint*>(t[2]));
        // A normal pointing down means the corners run the wrong way round; flipping them makes
        // the cap face up.
        if (added && added->CalculateNormal() && added->normal[2] < 0)
            added->Invert();
    }
    return cap;
}
