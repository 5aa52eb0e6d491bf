#pragma once
// Support walls as triangle meshes and the export of a part's support meshes as binary STL
// files: thin walls, one quadrilateral per profile span, a mesh surface per plane chain;
// the support mesh items (cones, volume and other mesh supports) as they are.
#include <cstdint>
#include <memory>

class MMTransform;
class MStlBase;
class MStlFileWriter;
class MStlSurface;
class MSupport;
class MSupportSurface;
class SupportPlane;
struct ProfileSpan;

struct SupportStlExportOptions {
    MSupport* support = nullptr;
    // Internal units; 0 for thin walls.
    int32_t wallThickness = 0;
    bool joinShells = false;
    bool reduce = false;
    bool fixSolid = false;
};

// The span's quadrilateral (two triangles) on the plane, leaning by the plane's angled
// transformation when it has an active one.
void AddSpanQuad(MStlBase& target, const SupportPlane& plane, const ProfileSpan& span);

// Appends the surface's walls, one new mesh surface per chain of planes and one for its
// gussets, leaning at their slope: quadrilaterals go to the thin target, or to the solid
// target where the thickness (or, with tooth areas of their own thickness, the area's
// share of the middle thickness) is above 0, where they are thickened into closed shells
// (half the thickness to either side, the odd unit outside). Each chain's meshes may be
// stitched and reduced first; each new surface lists its triangles along the chain's last
// plane. A missing target takes nothing.
void BuildSurfaceWallMeshes(MStlBase* thin, MStlBase* solid, MSupportSurface& surface, int32_t thickness,
                            bool joinShells = false, bool reduce = false);
// The surface's solid walls at its middle area thickness, reduced.
void BuildSurfaceSolidMesh(MStlBase& target, MSupportSurface& surface);
// Nearly coplanar triangles merged within 0.001 mm and 1 degree.
void ReduceSupportMesh(MStlBase& mesh);
// Border edges within 0.01 mm of each other and 1 degree stitched together.
void JoinSupportShells(MStlBase& mesh);
// The surface's triangles listed by the positions of their points along the plane's
// direction (smallest first, compared point by point).
void SortSurfaceTriangles(MStlSurface* surface, const SupportPlane& plane);

// Writes every surface's walls (thin ones to the thin writer, thickened ones to the solid
// writer, the solid ones repaired when asked) and mesh items: volume and thickness items
// and closed items as solids to the closed-items writer, open items to the thin writer,
// all placed by the transformation when one is given. Missing writers and items are passed
// over. False when a write failed.
bool WriteSupportStlFiles(MStlFileWriter* closedItems, const MMTransform* transformation,
                          const SupportStlExportOptions& options, MStlFileWriter* thinWalls,
                          MStlFileWriter* solidWalls);

// The files given (null or empty for none) written through shared writers, one per distinct
// path, finished before returning. False when any file could not be written completely.
bool ExportSupportStl(const wchar_t* closedItemsPath, const SupportStlExportOptions& options,
                      const wchar_t* thinWallsPath, const wchar_t* solidWallsPath,
                      const MMTransform* transformation = nullptr);
