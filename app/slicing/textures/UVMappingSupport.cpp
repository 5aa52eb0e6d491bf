/*
 * Clears triangles surface by surface; Process removes unused points in a separate call.
 */
#include "slicing/textures/UVMappingSupport.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/features/MStlSurface.h"

void ClearSurfaces(MStlBase& mesh)
{
    mesh.GetSurfaceList().VisitSurfaces([](MStlSurface* s) { s->ClearTriangles(); });
}
