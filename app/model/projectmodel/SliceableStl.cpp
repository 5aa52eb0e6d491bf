/*
 * Chooses once, at construction, how a mesh is sliced: through a tree of assembly items when the
 * mesh carries an assembly that adds something to it, otherwise as the plain mesh. Either kind
 * sits behind one inner pointer, to which the bounding box, numbering and slicing calls are
 * forwarded, so callers need not know the choice.
 */
#include "model/projectmodel/SliceableStl.h"

#include "model/projectmodel/Assembly.h"
#include "model/projectmodel/assembly/AssemblyComponent.h"
#include "model/projectmodel/assembly/SliceableAssembly.h"
#include "slicing/slicer/MSliceableStlBase.h"

namespace HvnAM {

bool IsPlainAssembly(const Assembly& assembly)
{
    const AssemblyComponent* main = assembly.GetMainComponent();
    if (!main)
        return true;
    if (!main->GetSubComponents().empty() || !main->labels.labels.empty() ||
        !main->surfaceTextures.textures.empty() || !main->volumeStructures.items.empty() || main->GetPreprocessed())
        return false;
    if (main->buildMode.mode != AssemblyComponentBuildMode::Complete)
        return false;
    // No placement at all still counts as plain. A single one must be the identity, because the
    // plain mesh item is given only the part's own transform and would lose it.
    if (main->instances.items.size() > 1)
        return false;
    for (const auto& placement : main->instances.items)
        if (placement && !placement->transform.IsIdentity())
            return false;
    const Shape& shape = main->shape;
    return shape.isSolid && !shape.unify && shape.overlapOffset2D == 0;
}

SliceableStl::SliceableStl(const MMTransform* transform, MStlBase* mesh)
{
    Assembly* assembly = mesh ? GetAssemblyInfo(mesh, false) : nullptr;
    if (assembly && !IsPlainAssembly(*assembly)) {
        auto item = std::make_shared<SliceableAssembly>(transform, assembly);
        item->tag = tag;
        // Taken before the move, which empties `item`. The raw pointer stays valid because m_inner
        // owns the same object and is not reassigned after construction.
        m_assembly = item.get();
        m_inner = std::move(item);
        // Nothing else numbers the assembly's contours before the viewer slices it.
        m_inner->AssignIdentifiers(nullptr);
    } else {
        m_inner = std::make_shared<MSliceableStlBase>(transform, mesh);
    }
}

SliceableStl::~SliceableStl() = default;

void SliceableStl::SetProperties(std::shared_ptr<const PersistentProperties> properties)
{
    // Copied here and moved below: the other way round the assembly would get an empty pointer.
    SetSourceProperties(properties);
    if (m_assembly)
        m_assembly->SetSourceProperties(std::move(properties));
}

void SliceableStl::GetBoundingBox(int32_t& minX, int32_t& maxX, int32_t& minY, int32_t& maxY, int32_t& minZ,
                                  int32_t& maxZ)
{
    m_inner->GetBoundingBox(minX, maxX, minY, maxY, minZ, maxZ);
}

void SliceableStl::AssignIdentifiers(void* unused)
{
    m_inner->AssignIdentifiers(unused);
}

bool SliceableStl::Slice(ContextSlice& context)
{
    return m_inner->Slice(context) & 1;
}

} // namespace HvnAM
