#pragma once
// Rebuilding a support surface's structure: which pipeline a surface takes, and the steps
// of the volume pipeline that callers and tests reach on their own.
#include <cstdint>
#include <memory>

class MSupportSurface;
class MStlBase;

enum SupportRebuildKind : int32_t {
    REBUILD_PLANES = 0,
    REBUILD_VOLUME = 1,
    REBUILD_MESHES = 2, // the surface's support meshes are made again
    REBUILD_NOTHING = 3
};
SupportRebuildKind RebuildKindOf(const MSupportSurface& surface);

// The text shown when the volume of a support surface cannot be cut from the part.
constexpr uint32_t IDS_SUPPORT_VOLUME_FAILED = 1841;

// Takes the result of the volume cut: with code 1 the message is shown and the volume item
// stays empty; with code 0 the mesh becomes the item's raw mesh (the item made when
// missing, its trimmed and post-processed meshes dropped); a cancelled cut (2) leaves the
// item empty. True when the item holds the mesh.
bool TakeVolumeCutResult(MSupportSurface& surface, uint8_t code, std::unique_ptr<MStlBase> mesh);
