#pragma once
// Which pages the prepare-platform and tools containers list in each edition, with their
// list texts, icons, templates, the containers' titles and icon bitmaps.
#include <cstddef>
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
    KyvernBuildParameters,
    KyvernSurfaceQuality,
    KyvernPickAndPlace,
    KyvernMerge,
    KyvernAutoNesting,
    KyvernEstimate,
    KyvernBuildPlatform,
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

enum class ContainerKind : int { PreparePlatform, Tools, Kyvern };

inline constexpr unsigned kContainerTemplate = 5485;
inline constexpr int kContainerListId = 1340;
inline constexpr int kContainerApplyId = 1321;
inline constexpr unsigned kKyvernContainerTemplate = 5510;

unsigned ContainerTemplate(ContainerKind container);

std::vector<SubPageEntry> ContainerPages(ContainerKind container, const EditionFacts& facts);
unsigned ContainerTitle(ContainerKind container, const EditionFacts& facts);
std::vector<IconBitmap> ContainerIcons(ContainerKind container, const EditionFacts& facts);
// How many images the container's image list grows by.
int ContainerImageGrowth(ContainerKind container);

// The Kyvern container's pages are addressed by page kind (0 add part ... 9 job export); the
// list position of a kind depends on the edition (the Kyvern edition lists add part and
// duplicate first and has no merge page). -1 for a kind outside 0 to 9.
inline constexpr int kKyvernPageKinds = 10;
inline constexpr int kKyvernEstimatePageKind = 8;
int KyvernPageIndex(int pageKind, const EditionFacts& facts);
// The page kind of the container's list item; -1 outside the list.
int KyvernPageKindAt(std::size_t item, const EditionFacts& facts);

} // namespace Corvan::Editions
