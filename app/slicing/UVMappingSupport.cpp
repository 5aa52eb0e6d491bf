/*
 * Builds a UV parameterisation of a texture's mesh by copying over the UVs of its triangles, and
 * can empty a mesh's surfaces of triangles.
 */
#include "slicing/textures/UVMappingSupport.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/textures/MStlTexture.h"

std::shared_ptr<StlUVParameterization> BuildUVMask(MStlTexture& texture, bool raw)
{
    MStlBase* mesh = texture.GetMesh();
    if (!mesh)
        return nullptr;
    auto mask = MakeUVParameterisation(*mesh);
    // A mesh in another storage state gets its mask back without UVs, not null.
    if (mesh->GetStorageState() != MStlStorageState::Standard)
        return mask;
    for (MStlTriangle* t : texture.GetTriangles()) {
        float c[6];
        if (!texture.GetTriangleUV(c, t, raw))
            continue;
        // The three u values precede the three v values: {0,1,0,0,0,1} gives corners (0,0), (1,0),
        // (0,1).
        const double uv[3][2] = {{c[0], c[3]}, {c[1], c[4]}, {c[2], c[5]}};
        mask->SetTriangleUV(t, uv);
    }
    return mask;
}

std::shared_ptr<StlUVParameterization> MakeUVParameterisation(MStlBase& mesh)
{
    return std::make_shared<StlUVParameterization>(HvnMesh::StlBase::Handle::StlConstHandle(&mesh));
}

void ClearSurfaces(MStlBase& mesh)
{
    mesh.GetSurfaceList().VisitSurfaces([](MStlSurface* s) { s->ClearTriangles(); });
}
