/*
 * Checks the XML form of several blocks of machine settings: skin fill, slice format, part export,
 * wall thickness, Z compensation and prepare. ReadMachineBlock feeds element text to a block, and
 * the output of WriteMachineBlock is compared as exact text, so element order, spelling and number
 * formatting are all fixed here. A read first puts the block back to its defaults and then applies
 * the elements it finds, which is why values set before a read do not survive it. Some tests also
 * hold a Scale object, which changes the scale used for defaults while it lives.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machines/process/MFormatParameters.h"
#include "machines/blocks/MSAXMachineExportPart.h"
#include "machines/blocks/MSAXMachinePrepare.h"
#include "machines/blocks/MSAXMachineZCompensation.h"
#include "machines/blocks/MSaxMachineWTA.h"
#include "machines/process/MSkinfillParameters.h"
#include "MachineXmlSupport.h"
#include "slicing/formats/SliceFormatCodes.h"

namespace {

using machinetest::ReadMachineBlock;
using machinetest::WriteMachineBlock;
using machinetest::Xml;

} // namespace

TEST(MachineBlocks, SkinFillResetsWhenPushedAndWritesAllSix)
{
    Xml xml;
    MSkinfillParameters skin;
    // Both fields are moved off their defaults before the read, so equality with a fresh object
    // that has just EnableSkinFill set proves the reset. The unknown element Other is passed over
    // without harm.
    skin.NumberUp = 5;
    skin.Angle = 1;
    ReadMachineBlock(xml, "SkinFillParameters", "<EnableSkinFill>true</EnableSkinFill><Other>1</Other>", skin);
    MSkinfillParameters expected;
    expected.EnableSkinFill = true;
    EXPECT_TRUE(skin == expected);
    EXPECT_FALSE(skin == MSkinfillParameters());

    bool ok = false;
    EXPECT_EQ(WriteMachineBlock(xml, MSkinfillParameters(), &ok),
              "<EnableSkinFill>false</EnableSkinFill><NumberUp>1</NumberUp><NumberDown>1</NumberDown>"
              "<HatchingUp>1000</HatchingUp><HatchingDown>1000</HatchingDown><Angle>30.000000</Angle>");
    EXPECT_TRUE(ok);
    // The holder recognises the element, not the record.
    MSAXReader reader;
    EXPECT_FALSE(skin.HandleTag(L"SkinFillParameters", reader));
}

TEST(MachineBlocks, FormatWordsSelectCodesAndTheTeijinSeikiVersion)
{
    // A row gives the word in the file, the code it selects and the version that goes with it. The
    // two teijin_seiki words share code 17, so the version alone tells them apart.
    struct Case {
        const char* word;
        int16_t code;
        uint16_t version;
    };
    const Case cases[] = {
        {"cli", SliceFormat::Cli, 0},           {"sli_3d", 3, 0},         {"slc_3d", 4, 0},
        {"ssl", 5, 0},                          {"fs", 6, 0},             {"bitmap_export", 12, 0},
        {"scdb_dp", 13, 0},                     {"sli_vod", 14, 0},       {"dxf_2d", 15, 0},
        {"teijin_seiki_1_7", 17, 1},            {"teijin_seiki_1_8", 17, 0}, {"zuduv_nc", 22, 0},
        {"zidu", 33, 0},                        {"tuskor", 34, 0},        {"sli_by_rptools", 41, 0},
        {"pennox", 43, 0},
    };
    Xml xml;
    for (const Case& c : cases) {
        MFormatParameters format;
        // Starting from 1 makes the rows that expect 0 meaningful: the read must clear the
        // version, not just leave it alone.
        format.TeijinSeikiVersion = 1;
        ReadMachineBlock(xml, "FormatParameters", std::string("<Format>") + c.word + "</Format><Units>7</Units>",
                         format);
        EXPECT_EQ(format.Format, c.code) << c.word;
        EXPECT_EQ(format.TeijinSeikiVersion, c.version) << c.word;
        EXPECT_EQ(format.Units, 7) << c.word;
        bool ok = false;
        // The version has no element of its own. It is carried by the word, so writing back must
        // pick teijin_seiki_1_7 for code 17 with version 1 and teijin_seiki_1_8 for version 0.
        EXPECT_EQ(WriteMachineBlock(xml, format, &ok), std::string("<Format>") + c.word + "</Format><Units>7</Units>");
        EXPECT_TRUE(ok) << c.word;
    }

    // A word not in the list leaves the code read before; the defaults come with the push.
    MFormatParameters format;
    format.Units = 3;
    // Words are matched with their case, so CLI is unknown although cli is in the list, and the 3
    // from the first element stays. Units is not in the text and therefore returns to its default
    // of 50, not to the 3 set above.
    ReadMachineBlock(xml, "FormatParameters", "<Format>sli_3d</Format><Format>CLI</Format>", format);
    EXPECT_EQ(format.Format, 3);
    EXPECT_EQ(format.Units, 50);
    // Any version but 1 is 1.8.
    format.Format = SliceFormat::TeijinSeiki;
    format.TeijinSeikiVersion = 5;
    EXPECT_EQ(WriteMachineBlock(xml, format), "<Format>teijin_seiki_1_8</Format><Units>50</Units>");
    for (int16_t code : {1, 2, 7, 16, 42, -1}) {
        format.Format = code;
        // The flag starts as true so that the false seen afterwards must come from the writer. A
        // code without a word produces no text at all, not even the Units element.
        bool ok = true;
        EXPECT_EQ(WriteMachineBlock(xml, format, &ok), "") << code;
        EXPECT_FALSE(ok) << code;
    }
    MFormatParameters a, b;
    b.TeijinSeikiVersion = 1;
    EXPECT_FALSE(a == b);
}

TEST(MachineBlocks, ExportPartWritesItsElementsInOrderAndReadsThemBack)
{
    Xml xml;
    const MSAXMachineExportPart defaults;
    EXPECT_EQ(WriteMachineBlock(xml, defaults),
              "<Stl>true</Stl><Slice>false</Slice><ZUVSlice>false</ZUVSlice><GenerateSupport>false</GenerateSupport>"
              "<FileTemplate>*.ext</FileTemplate><AutoBasePlate>false</AutoBasePlate><AutoMergeParts>false"
              "</AutoMergeParts><UseScaling>false</UseScaling><ApplyZCompensation>false</ApplyZCompensation>"
              "<SaveAsCorvan>true</SaveAsCorvan><ScaleX>1.0000000</ScaleX><ScaleY>1.0000000</ScaleY><ScaleZ>"
              "1.0000000</ScaleZ><ScaleRadius>1.0000000</ScaleRadius><Zcp>false</Zcp><GenSupportSelectedPart>false"
              "</GenSupportSelectedPart><GenSupportOfNotsupported>true</GenSupportOfNotsupported><LoadGenSupport>"
              "false</LoadGenSupport><PylonixMerge>true</PylonixMerge><PylonixMergeWithOther>false"
              "</PylonixMergeWithOther><PylonixParFile></PylonixParFile><PylonixNoBuildZones>false"
              "</PylonixNoBuildZones><CheckCollisions>false</CheckCollisions><CheckCollisionsWithClearance>true"
              "</CheckCollisionsWithClearance><CollisionClearance>10000</CollisionClearance><CheckOutOfPlatform>"
              "true</CheckOutOfPlatform>");

    MSAXMachineExportPart changed;
    changed.GenerateSupport = true;
    changed.FileTemplate = L"out_*.stl";
    // The writer prints scales with seven decimals, so this one goes out as 1.0025000 and must
    // parse back to the same float for the equality below to hold.
    changed.ScaleZ = 1.0025f;
    // The ampersand cannot stand bare in XML, so this value makes the round trip depend on
    // escaping when writing and unescaping when reading.
    changed.PylonixParFile = L"C:\\jobs\\a & b.par";
    changed.CollisionClearance = -3;
    changed.CheckOutOfPlatform = false;
    EXPECT_TRUE(changed != defaults);
    const std::string body = WriteMachineBlock(xml, changed);
    MSAXMachineExportPart read;
    // The changed block still has Stl at its default of true, so the read has to overwrite this
    // false for the two to compare equal.
    read.Stl = false;
    ReadMachineBlock(xml, "ExportPart", body, read);
    EXPECT_TRUE(read == changed);
    // A machine file without children keeps every default.
    ReadMachineBlock(xml, "ExportPart", "", read);
    EXPECT_TRUE(read == defaults);
}

TEST(MachineBlocks, WallThicknessDefaultsAreFixedNumbers)
{
    Xml xml;
    // The scale is changed for the whole test, yet the defaults come out as 5000, 100000 and
    // 50000. Unlike the angle factors of the Z compensation, they do not follow it.
    machinetest::Scale scale(1000);
    MSaxMachineWTA wta;
    wta.WallAngle = 1;
    ReadMachineBlock(xml, "WallThickness", "<thinner_than>7</thinner_than><use_color>true</use_color>", wta);
    EXPECT_EQ(wta.ThinnerThan, 7);
    EXPECT_TRUE(wta.UseColor);
    EXPECT_EQ(wta.WallAngle, 60);
    // The two fields taken from the text are put back by hand. WallAngle needs no such step, since
    // the read already reset it from 1 to 60, so the output below describes a block of pure
    // defaults.
    wta.ThinnerThan = 5000;
    wta.UseColor = false;
    bool ok = false;
    EXPECT_EQ(WriteMachineBlock(xml, wta, &ok),
              "<thinner_than>5000</thinner_than><thicker_than>100000</thicker_than><between_min>5000</between_min>"
              "<between_max>100000</between_max><outside_min>5000</outside_min><outside_max>100000</outside_max>"
              "<refine_triangles>false</refine_triangles><use_color>false</use_color><thickness_type>0"
              "</thickness_type><filter_dist>1000</filter_dist><iterations>3</iterations><max_edge_size>50000"
              "</max_edge_size><wall_angle>60</wall_angle>");
    EXPECT_TRUE(ok);
    EXPECT_TRUE(wta == MSaxMachineWTA());
}

TEST(MachineBlocks, ZCompensationAngleFactorsFollowTheScaleRounded)
{
    // The default factors are fixed fractions of the scale: 0.74 gives 7400 here, 740 at a scale
    // of 1000, and 14.8, rounded to 15, at a scale of 20.
    const std::vector<int32_t> at10000 = {10000, 7400, 5000, 2930, 1340, 340, 0};
    EXPECT_EQ(MSAXMachineZCompensation().AngleFactors, at10000);
    {
        // The scale holds until the end of this block. The later checks expect the factors for
        // 10000 again, so it must be restored when the object goes out of scope.
        machinetest::Scale scale(1000);
        EXPECT_EQ(MSAXMachineZCompensation().AngleFactors, (std::vector<int32_t>{1000, 740, 500, 293, 134, 34, 0}));
    }
    {
        // 14.8, 5.86, 2.68 and 0.68 units: rounded, not truncated.
        machinetest::Scale scale(20);
        EXPECT_EQ(MSAXMachineZCompensation().AngleFactors, (std::vector<int32_t>{20, 15, 10, 6, 3, 1, 0}));
    }

    Xml xml;
    MSAXMachineZCompensation z;
    // An empty array element is not the same as a missing one: it clears the seven default factors
    // and adds none.
    ReadMachineBlock(xml, "ZCompensationParameters", "<ZCompensationValue>5</ZCompensationValue><AngleFactorArray/>", z);
    EXPECT_EQ(z.ZCompensationValue, 5);
    EXPECT_TRUE(z.AngleFactors.empty());
    // The factor x is not a number and is dropped without disturbing its neighbours, which leaves
    // 3 and -4. ZCompensationValue is absent from this text, so it goes from 5 back to 1000.
    ReadMachineBlock(xml, "ZCompensationParameters",
                     "<AngleFactorArray><AngleFactor>3</AngleFactor><AngleFactor>x</AngleFactor><AngleFactor>-4"
                     "</AngleFactor></AngleFactorArray><FilterSharpTriangles>false</FilterSharpTriangles>",
                     z);
    EXPECT_EQ(z.AngleFactors, (std::vector<int32_t>{3, -4}));
    EXPECT_FALSE(z.FilterSharpTriangles);
    EXPECT_EQ(z.ZCompensationValue, 1000);
    // Without the array element the factors are appended to the defaults.
    ReadMachineBlock(xml, "ZCompensationParameters", "<AngleFactor>9</AngleFactor>", z);
    std::vector<int32_t> appended = at10000;
    appended.push_back(9);
    EXPECT_EQ(z.AngleFactors, appended);

    bool ok = false;
    EXPECT_EQ(WriteMachineBlock(xml, MSAXMachineZCompensation(), &ok),
              "<ZCompensationValue>1000</ZCompensationValue><PreserveThin>10</PreserveThin><ZCompExecuteType>false"
              "</ZCompExecuteType><PreserveSmallFeatures>false</PreserveSmallFeatures><RemoveSelfIteractions>false"
              "</RemoveSelfIteractions><ZCompType>0</ZCompType><SaveZCompToPartName>true</SaveZCompToPartName>"
              "<UseAngleBasedFactor>false</UseAngleBasedFactor><FilterSharpTriangles>true</FilterSharpTriangles>"
              "<AngleFactorArray><AngleFactor>10000</AngleFactor><AngleFactor>7400</AngleFactor><AngleFactor>5000"
              "</AngleFactor><AngleFactor>2930</AngleFactor><AngleFactor>1340</AngleFactor><AngleFactor>340"
              "</AngleFactor><AngleFactor>0</AngleFactor></AngleFactorArray>");
    EXPECT_TRUE(ok);
    MSAXMachineZCompensation a, b;
    // Equality must notice both a different number of factors and, after b is restored from a, a
    // different value in a list of the same length.
    b.AngleFactors.pop_back();
    EXPECT_FALSE(a == b);
    b = a;
    b.AngleFactors.back() = 1;
    EXPECT_FALSE(a == b);
    const std::string changed = WriteMachineBlock(xml, b);
    // The written text holds the array element, so the defaults are cleared before the factors are
    // added. Otherwise the block would end up with fourteen factors instead of seven.
    ReadMachineBlock(xml, "ZCompensationParameters", changed, a);
    EXPECT_TRUE(a == b);
}

TEST(MachineBlocks, PrepareReadsAndWritesNothing)
{
    Xml xml;
    MSAXMachinePrepare prepare;
    prepare.Switches[2] = false;
    prepare.Value = 4;
    MSAXReader reader;
    // The block claims both tags by returning true, but takes no value from them: Switches[2] and
    // Value keep what was set above.
    EXPECT_TRUE(prepare.HandleTag(L"Value", reader));
    EXPECT_TRUE(prepare.HandleTag(L"Switches", reader));
    EXPECT_FALSE(prepare.Switches[2]);
    EXPECT_EQ(prepare.Value, 4);
    // The values after this read come from the reset and not from the text, which asks for 9 and
    // false while the checks find 0 and true.
    ReadMachineBlock(xml, "Prepare", "<Value>9</Value><Switches>false</Switches>", prepare);
    EXPECT_TRUE(prepare.Switches[0] && prepare.Switches[1] && prepare.Switches[2] && prepare.Switches[3]);
    EXPECT_EQ(prepare.Value, 0);
    bool ok = false;
    // Having nothing to write counts as success here, unlike a format code without a word, which
    // also gives empty text but reports failure.
    EXPECT_EQ(WriteMachineBlock(xml, prepare, &ok), "");
    EXPECT_TRUE(ok);
}
