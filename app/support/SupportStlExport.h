#pragma once
// Support walls as triangle meshes and the export of a part's support meshes as binary STL
// files: thin walls, one quadrilateral per profile span, a mesh surface per plane chain;
// the support mesh items (cones, volume and other mesh supports) as they are.
#include <cstdint>
#include <memory>

class MStlBase;
class MStlFileWriter;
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

// Appends the surface's walls, one new mesh surface per chain of planes: to the thin
// target for a thickness of 0 or below, else thickened into closed shells (half the
// thickness to either side) to the solid target. A missing target takes nothing.
void BuildSurfaceWallMeshes(MStlBase* thin, MStlBase* solid, MSupportSurface& surface, int32_t thickness);

// Writes every surface's walls (thin ones to the thin writer, thickened ones to the solid
// writer) and mesh items: volume and thickness items and closed items as solids to the
// closed-items writer, open items to the thin writer. Missing writers and items are passed
// over. False when a write failed.
bool WriteSupportStlFiles(MStlFileWriter* closedItems, const SupportStlExportOptions& options,
                          MStlFileWriter* thinWalls, MStlFileWriter* solidWalls);

// The files given (null or empty for none) written through shared writers, one per distinct
// path, finished before returning. False when any file could not be written completely.
bool ExportSupportStl(const wchar_t* closedItemsPath, const SupportStlExportOptions& options,
                      const wchar_t* thinWallsPath, const wchar_t* solidWallsPath);
