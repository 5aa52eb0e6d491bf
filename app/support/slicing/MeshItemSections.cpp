// The support mesh items of a surface cut at a height into a slice.
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlBaseProperties.h"
#include "slicing/layers/M2DSlice.h"
#include "support/MSupportSurface.h"
#include "support/SupportStlSet.h"
#include "support/slicing/SupportSections.h"

namespace {

// An item is open when its raw mesh has an open border, whichever mesh is sliced.
bool SupportItemIsOpen(const SupportStlItem& item)
{
    return item.raw && item.raw->GetProperties().GetBadContourCount() > 0;
}

// The item's current mesh at z into the slice: open items as chains of vectors, closed
// ones as contours. A mesh whose box misses z has nothing to give and is not set up.
void SliceSupportItem(SupportStlItem& item, int32_t z, bool open, M2DSlice& slice)
{
    MStlBase* mesh = item.CurrentMesh();
    if (!mesh || mesh->CountTriangles() == 0)
        return;
    const double low = mesh->GetBoundingBoxMinZ(), high = mesh->GetBoundingBoxMaxZ();
    if (!(low <= double(z) && double(z) <= high))
        return;
    std::unique_ptr<SupportItemSlicer>& kept = item.slicer;
    if (!kept || kept->cut.mesh != mesh || kept->cut.asVectors != open || !kept->alive.IsRegistered() ||
        z < kept->lastZ) {
        kept = std::make_unique<SupportItemSlicer>();
        kept->alive.RegisterCacheSlot(&mesh->GetTracker(TrackGeometry), L"Support item slicer");
        kept->cut.mesh = mesh;
        kept->cut.vectorType = SupportSectionVectorType();
        kept->cut.asVectors = open;
    }
    MStlBaseOperatorCreateSlice& cut = kept->cut;
    cut.target = &slice;
    // z as the layer's bottom with no thickness: lower, upper and reported heights are z.
    cut.layerZRange = M2DSliceZRange(z, 0, 2, 1);
    cut.Run(false);
    cut.target = nullptr;
    kept->lastZ = z;
}

} // namespace

void SliceOpenSupportMeshes(int32_t z, const MSupportSurface& surface, M2DSlice& slice)
{
    for (const auto& item : surface.meshes.items)
        if (SupportItemIsOpen(*item))
            SliceSupportItem(*item, z, true, slice);
}

void SliceClosedSupportMeshes(const MSupportSurface& surface, int32_t z, M2DSlice& slice)
{
    for (const auto& item : surface.meshes.items)
        if (!SupportItemIsOpen(*item))
            SliceSupportItem(*item, z, false, slice);
    if (surface.meshes.volumeItem)
        SliceSupportItem(*surface.meshes.volumeItem, z, false, slice);
    if (surface.meshes.thicknessItem)
        SliceSupportItem(*surface.meshes.thicknessItem, z, false, slice);
}
