// The choices of the Kyvern tray pages: materials and build styles, the quality question,
// the nesting distance and flip, and the job's next free name and its checks.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/tests/TempFolder.h"
#include "machines/editions/pages/kyvern/KyvernJobPages.h"
#include "machines/editions/pages/kyvern/KyvernSettingPages.h"
#include "model/scene/items/ItemInterfaces.h"

using namespace Corvan::Editions;

namespace {

// Checks the choices behind the tray pages as plain functions, with no dialog open. Materials are
// built with only the fields that these choices read, and tables then run through the combinations
// of style, quality and part. The job name and target checks work on a real temporary folder:
// files are added step by step, and later expectations depend on the files already there. A
// refusal or question of 0 means that nothing stands in the way.
MKyvernMaterialsParams Material(bool offered, bool style0, bool style1, int32_t quality = 2)
{
    MKyvernMaterialsParams m;
    m.Available = offered;
    m.HighQualityAllowed = style0;
    m.HighSpeedAllowed = style1;
    m.DefaultSurfaceQuality = quality;
    return m;
}

class TempFolder {
public:
    // Creates a one-letter file, since the tests vary only the names in the folder.
    void Touch(const char* name) const { std::ofstream(folder_.File(name)) << "x"; }
    std::wstring Path() const { return hvn::win::Utf8ToWide(folder_.Path()); }

private:
    testsupport::TempFolder folder_{"kyvern-pages-"};
};

} // namespace

TEST(KyvernTrayPages, OfferedMaterialsMapToTheWholeList)
{
    // Only entries 1 and 3 are offered, so the list on the page has two rows while the machine's
    // list has four.
    KyvernMaterials materials;
    materials.push_back(Material(false, true, true));
    materials.push_back(Material(true, true, true));
    materials.push_back(Material(false, true, true));
    materials.push_back(Material(true, true, true));
    // Converts a row of the offered list into an index of the whole list: row 0 is entry 1 and row
    // 1 is entry 3. Row 2 is past the end and -1 is no selection, and both give -1.
    EXPECT_EQ(FullMaterialIndex(materials, 0), 1);
    EXPECT_EQ(FullMaterialIndex(materials, 1), 3);
    EXPECT_EQ(FullMaterialIndex(materials, 2), -1);
    EXPECT_EQ(FullMaterialIndex(materials, -1), -1);
    // An unoffered choice selects the offered material before it; none before the first.
    EXPECT_EQ(MSAXMachineKyvernBuildParams::AvailableMaterialIndex(materials, 2), 0);
    EXPECT_EQ(MSAXMachineKyvernBuildParams::AvailableMaterialIndex(materials, 0), -1);
    // This is the way back: entry 3 of the whole list is row 1 of the offered one.
    EXPECT_EQ(MSAXMachineKyvernBuildParams::AvailableMaterialIndex(materials, 3), 1);
}

TEST(KyvernTrayPages, AStyleTheMaterialForbidsMovesToTheOther)
{
    struct Case {
        bool style0, style1;
        int32_t style;
        StyleChoice expected;
    };
    // A forbidden style switches to the other one. When both are forbidden, style 0 still moves to
    // 1 and both choices are disabled, so the returned style is not necessarily an allowed one.
    const Case cases[] = {
        {true, true, 0, {0, true, true}},
        {true, true, 1, {1, true, true}},
        {false, true, 0, {1, false, true}},
        {true, false, 1, {0, true, false}},
        {false, false, 0, {1, false, false}},
    };
    for (const Case& c : cases) {
        const StyleChoice got = ChooseStyle(Material(true, c.style0, c.style1), c.style);
        EXPECT_EQ(got.style, c.expected.style) << c.style0 << c.style1 << c.style;
        EXPECT_EQ(got.style0Enabled, c.expected.style0Enabled) << c.style0 << c.style1 << c.style;
        EXPECT_EQ(got.style1Enabled, c.expected.style1Enabled) << c.style0 << c.style1 << c.style;
    }
    // A style number other than 0 and 1 is refused even by a material that allows both.
    EXPECT_FALSE(MaterialAllowsStyle(Material(true, true, true), 2));
}

TEST(KyvernTrayPages, AMaterialAsksAboutPartsOfTheQualityItCannotPrint)
{
    struct Case {
        int32_t required;
        std::vector<int32_t> parts;
        int32_t preferred;
        unsigned question;
    };
    // One part of another quality is enough to ask, as the first row's part 0 shows. In the second
    // row the preferred quality differs but is ignored because the tray has parts. A required
    // quality of 2 fits both and does not ask.
    const Case cases[] = {
        {1, {1, 0}, 1, kGlossyMaterialQuestion},
        {1, {1, 1}, 0, 0},
        {0, {1}, 0, kMatteMaterialQuestion},
        // An empty tray asks about the preferred quality.
        {0, {}, 1, kMatteMaterialQuestion},
        {1, {}, 1, 0},
        {2, {0, 1}, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QualityQuestion(c.required, c.parts, c.preferred), c.question) << c.required << " " << c.parts.size();
}

TEST(KyvernTrayPages, NestingTakesDistancesFromZeroToTheLimitAndFlipsOntoTheFlattestSide)
{
    // Both ends of the range are allowed: 0 and 100000 pass, and anything beyond them is refused.
    EXPECT_EQ(NestingDistanceRefusal(-1.0), kDistanceTooSmallText);
    EXPECT_EQ(NestingDistanceRefusal(0.0), 0u);
    EXPECT_EQ(NestingDistanceRefusal(100000.0), 0u);
    EXPECT_EQ(NestingDistanceRefusal(100000.0001), kDistanceTooLargeText);

    EXPECT_EQ(FlattestAxis(CorvanCore::IntegerBox(0, 10, 0, 10, 0, 10)), 0) << "a cube: the tie goes to X";
    EXPECT_EQ(FlattestAxis(CorvanCore::IntegerBox(0, 10, 0, 5, 0, 5)), 1) << "Y before Z";
    EXPECT_EQ(FlattestAxis(CorvanCore::IntegerBox(0, 10, 0, 10, 0, 2)), 2);
    // The X extent is 4294967294, which would wrap to -2 in 32 bits and win as the smallest.
    // Measured correctly, Y wins with 1.
    EXPECT_EQ(FlattestAxis(CorvanCore::IntegerBox(-2147483647, 2147483647, 0, 1, 0, 3)), 1) << "no overflow";
}

TEST(KyvernTrayPages, TheNextJobNameFollowsTheLargestNumberInTheFolder)
{
    TempFolder folder;
    EXPECT_EQ(NextFreeJobName(folder.Path(), L"Tray", L"Tray"), L"Tray") << "an empty folder";
    // Without a folder there is nothing to count, and the 4 of the given name is not continued.
    EXPECT_EQ(NextFreeJobName(L"", L"Tray4", L"Tray"), L"Tray");
    folder.Touch("Tray.kzf");
    folder.Touch("Tray3.kzf");
    folder.Touch("Tray12.corvan");
    folder.Touch("Other40.kzf");
    // The largest number is 12, whatever the extension, so the next name is Tray13. Other40 has
    // another stem and does not count.
    EXPECT_EQ(NextFreeJobName(folder.Path(), L"Tray", L"Tray"), L"Tray13");
    EXPECT_EQ(NextFreeJobName(folder.Path(), L"tray7", L"Tray"), L"Tray13") << "names match in any case";
    folder.Touch("Tray20");
    EXPECT_EQ(NextFreeJobName(folder.Path(), L"Tray13", L"Tray"), L"Tray21") << "a name without a dot matches too";
}

TEST(KyvernTrayPages, TheJobTargetIsCheckedBeforeAnythingIsWritten)
{
    TempFolder folder;
    EXPECT_EQ(JobTargetRefusal(L"", L"Tray"), kJobTargetMissingText);
    EXPECT_EQ(JobTargetRefusal(folder.Path(), L""), kJobTargetMissingText);
    // A folder that does not exist is refused; the check does not create it.
    EXPECT_EQ(JobTargetRefusal(folder.Path() + L"/missing", L"Tray"), kJobFolderMissingText);
    EXPECT_EQ(JobTargetRefusal(folder.Path(), L"Tr:ay"), kJobNameInvalidText);
    EXPECT_EQ(JobTargetRefusal(folder.Path(), L"Tray"), 0u);
    // The digits at the end are removed together with their leading zero.
    EXPECT_EQ(NameStem(L"Tray012"), L"Tray");
}
