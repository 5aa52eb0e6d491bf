#pragma once
// Which pages the prepare-platform and tools containers list in each edition, with their
// list texts, icons, templates, the containers' titles and icon bitmaps.
#include <cstdint>
#include <vector>

#include "machines/editions/EditionFacts.h"

namespace Corvan::Editions {

enum class SubPageKind : int {
    AddPart,
    Duplicate,
    Rotate,
    AutoNesting,
    PickAndPlace,
    SaveAndUnload,
    Translate,
    Rescale,
    PolylineCut,
    TeethCut,
    Offset,
    KyvernBottomPlane,
    Hollow,
    ColorPart,
    Boolean,
};

struct SubPageEntry {
    SubPageKind kind;
    unsigned text;        // string resource of the list item
    int icon;             // image of the container's image list
    unsigned dialogTemplate;
};

// An icon strip added to a container's image list, with its transparent colour (0xRRGGBB).
struct IconBitmap {
    unsigned bitmap;
    std::uint32_t transparent;
};

enum class ContainerKind : int { PreparePlatform, Tools };

inline constexpr unsigned kContainerTemplate = 5485;
inline constexpr int kContainerListId = 1340;
inline constexpr int kContainerApplyId = 1321;

std::vector<SubPageEntry> ContainerPages(ContainerKind container, const EditionFacts& facts);
unsigned ContainerTitle(ContainerKind container, const EditionFacts& facts);
std::vector<IconBitmap> ContainerIcons(ContainerKind container, const EditionFacts& facts);
// How many images the container's image list grows by.
int ContainerImageGrowth(ContainerKind container);

} // namespace Corvan::Editions
