#include "machines/editions/pages/SubPageTables.h"

namespace Corvan::Editions {

namespace {

constexpr std::uint32_t kIconsMagenta = 0xFF00FF;
constexpr std::uint32_t kIconsBlack = 0x000000;

std::vector<SubPageEntry> PreparePlatformPages(const EditionFacts& facts)
{
    if (facts.jewelleryLine)
        return {
            {SubPageKind::AddPart, 40830, 0, 5486},
            {SubPageKind::Rotate, 37288, 12, 5499},
            {SubPageKind::AutoNesting, 37284, 2, 5488},
            {SubPageKind::PickAndPlace, 37285, 3, 5489},
        };
    return {
        {SubPageKind::AddPart, 37282, 0, 5486},
        {SubPageKind::Duplicate, 37283, 1, 5487},
        {SubPageKind::AutoNesting, 37284, 2, 5488},
        {SubPageKind::PickAndPlace, 37285, 3, 5489},
        {SubPageKind::SaveAndUnload, 37286, 4, 5490},
    };
}

std::vector<SubPageEntry> ToolsPages(const EditionFacts& facts)
{
    if (facts.jewelleryLine)
        return {
            {SubPageKind::Boolean, 40814, 10, 1378},
            {SubPageKind::Rescale, 37289, 2, 5493},
        };
    const bool kyvern = facts.edition == Edition::Kyvern;
    std::vector<SubPageEntry> pages = {
        {SubPageKind::Translate, 37287, 0, 5492},
        {SubPageKind::Rotate, 37288, 1, 5499},
        {SubPageKind::Rescale, 37289, 2, 5493},
        {SubPageKind::PolylineCut, 37290, 3, 5494},
        {SubPageKind::TeethCut, 37291, 4, 5495},
        kyvern ? SubPageEntry{SubPageKind::KyvernBottomPlane, 37346, 5, 5522}
               : SubPageEntry{SubPageKind::Offset, 37292, 5, 5496},
        {SubPageKind::Hollow, 37293, 6, 5497},
    };
    if (!kyvern)
        pages.push_back({SubPageKind::ColorPart, 37294, 7, 5498});
    return pages;
}

} // namespace

std::vector<SubPageEntry> ContainerPages(ContainerKind container, const EditionFacts& facts)
{
    return container == ContainerKind::PreparePlatform ? PreparePlatformPages(facts) : ToolsPages(facts);
}

unsigned ContainerTitle(ContainerKind container, const EditionFacts& facts)
{
    if (container == ContainerKind::PreparePlatform)
        return 37280;
    return facts.jewelleryLine ? 40813 : 37281;
}

std::vector<IconBitmap> ContainerIcons(ContainerKind container, const EditionFacts& facts)
{
    std::vector<IconBitmap> icons;
    if (container == ContainerKind::PreparePlatform) {
        icons.push_back({1298, kIconsMagenta});
        if (facts.jewelleryLine)
            icons.push_back({1300, kIconsMagenta});
    } else {
        icons.push_back({1300, kIconsMagenta});
        if (facts.jewelleryLine)
            icons.push_back({1389, kIconsBlack});
    }
    return icons;
}

int ContainerImageGrowth(ContainerKind container)
{
    return container == ContainerKind::PreparePlatform ? 5 : 8;
}

} // namespace Corvan::Editions
