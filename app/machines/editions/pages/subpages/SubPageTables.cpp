/*
 * Decides which sub-pages, icons, title and dialog template each container gets for an edition.
 * The lists are built anew on each call from the edition facts, and an entry's place in the list
 * is the index SubPageContainer works with. The Kyvern container also gives its pages a kind
 * number that stays the same across editions while positions shift, with functions to convert both
 * ways.
 */
#include "machines/editions/pages/subpages/SubPageTables.h"

namespace Corvan::Editions {

namespace {

// Both values read the same whether red or blue comes first.
constexpr std::uint32_t kIconsMagenta = 0xFF00FF;
constexpr std::uint32_t kIconsBlack = 0x000000;

// In both lists AddPart is at position 0 and PickAndPlace at position 3, the two positions where
// SubPageContainer::SelectPage hides the Apply button. Reordering the entries means changing that
// test as well.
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
    // Tested before the edition, so the jewellery line gets these two pages in whichever edition
    // it is set. It has no ColorPart page, so IsColourPage is false throughout.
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
    // The Kyvern edition ends with seven pages and the others with eight. ColorPart comes last, so
    // leaving it out moves no other page.
    if (!kyvern)
        pages.push_back({SubPageKind::ColorPart, 37294, 7, 5498});
    return pages;
}

// Pairs a page with its kind number, which callers use where a list position would depend on the
// edition.
struct KyvernEntry {
    SubPageEntry entry;
    int pageKind;
};

// The Kyvern edition gets nine pages, without kind 6; the others get eight, starting at kind 2.
// KyvernPageIndex holds the same order as fixed tables, so an entry added, removed or moved here
// must be changed there too.
std::vector<KyvernEntry> KyvernEntries(const EditionFacts& facts)
{
    const bool kyvern = facts.edition == Edition::Kyvern;
    std::vector<KyvernEntry> entries;
    if (kyvern) {
        entries.push_back({{SubPageKind::AddPart, 37282, 0, 5486}, 0});
        entries.push_back({{SubPageKind::Duplicate, 37283, 1, 5487}, 1});
    }
    entries.push_back({{SubPageKind::KyvernBuildParameters, 37353, 7, 5524}, 2});
    entries.push_back({{SubPageKind::KyvernSurfaceQuality, 37352, 6, 5523}, 3});
    entries.push_back({{SubPageKind::KyvernBottomPlane, 37346, 5, 5522}, 4});
    entries.push_back({{SubPageKind::KyvernPickAndPlace, 37351, 3, 5514}, 5});
    if (!kyvern)
        entries.push_back({{SubPageKind::KyvernMerge, 37479, 10, 5552}, 6});
    entries.push_back({{SubPageKind::KyvernAutoNesting, 37340, 2, 5513}, 7});
    entries.push_back({{SubPageKind::KyvernEstimate, 37354, 8, 5525}, 8});
    entries.push_back({{SubPageKind::KyvernBuildPlatform, 37355, 9, 5526}, 9});
    return entries;
}

} // namespace

std::vector<SubPageEntry> ContainerPages(ContainerKind container, const EditionFacts& facts)
{
    // Only the edition shapes this container's list; the jewellery flag plays no part.
    if (container == ContainerKind::Kyvern) {
        std::vector<SubPageEntry> pages;
        for (const KyvernEntry& e : KyvernEntries(facts))
            pages.push_back(e.entry);
        return pages;
    }
    return container == ContainerKind::PreparePlatform ? PreparePlatformPages(facts) : ToolsPages(facts);
}

unsigned ContainerTemplate(ContainerKind container)
{
    return container == ContainerKind::Kyvern ? kKyvernContainerTemplate : kContainerTemplate;
}

int KyvernPageIndex(int pageKind, const EditionFacts& facts)
{
    // The Kyvern edition has no merge page: its kind falls on the list position the
    // nesting page takes there.
    static constexpr int kKyvernEdition[kKyvernPageKinds] = {0, 1, 2, 3, 4, 5, 6, 6, 7, 8};
    // Kinds 0 and 1 have no page in these editions and fall on positions 0 and 1, where kinds 2
    // and 3 stand. The conversion therefore does not always reverse: kind 0 gives position 0, and
    // KyvernPageKindAt turns that into 2.
    static constexpr int kOtherEditions[kKyvernPageKinds] = {0, 1, 0, 1, 2, 3, 4, 5, 6, 7};
    if (pageKind < 0 || pageKind >= kKyvernPageKinds)
        return -1;
    return facts.edition == Edition::Kyvern ? kKyvernEdition[pageKind] : kOtherEditions[pageKind];
}

int KyvernPageKindAt(std::size_t item, const EditionFacts& facts)
{
    // Read from the list itself and not from the tables above. Item 6 is kind 7 in the Kyvern
    // edition and kind 8 in the others; an item past the end gives -1.
    const std::vector<KyvernEntry> entries = KyvernEntries(facts);
    return item < entries.size() ? entries[item].pageKind : -1;
}

unsigned ContainerTitle(ContainerKind container, const EditionFacts& facts)
{
    if (container == ContainerKind::Kyvern)
        return 37336;
    if (container == ContainerKind::PreparePlatform)
        return 37280;
    // The jewellery line changes the title of the tools container only.
    return facts.jewelleryLine ? 40813 : 37281;
}

std::vector<IconBitmap> ContainerIcons(ContainerKind container, const EditionFacts& facts)
{
    std::vector<IconBitmap> icons;
    if (container == ContainerKind::Kyvern) {
        icons.push_back({1298, kIconsMagenta});
    } else if (container == ContainerKind::PreparePlatform) {
        icons.push_back({1298, kIconsMagenta});
        // The jewellery line adds the bitmap that the tools container starts with, behind this
        // container's own.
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
    return container == ContainerKind::Tools ? 8 : 5;
}

} // namespace Corvan::Editions
