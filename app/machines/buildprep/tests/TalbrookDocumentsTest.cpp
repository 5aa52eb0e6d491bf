// The connector's outside documents read from files: misplaced and missing elements, any child
// name in a collection, the defaults, and the two spellings of over-cure.
#include <gtest/gtest.h>

#include <string>

#include "machines/buildprep/connector/TalbrookDocuments.h"
#include "platform/tests/TempFolder.h"

namespace {

using namespace Talbrook;

// Each test writes its document to a private folder and loads it from there, so reading the file
// is tested along with the parsing.
class TalbrookDocuments : public ::testing::Test {
protected:
    // Puts the XML declaration in front, so the documents in the tests start at their root
    // element.
    std::wstring Write(const std::string& name, const std::string& xml)
    {
        m_folder.Write(name, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + xml);
        return m_folder.WFile(name);
    }
    testsupport::TempFolder m_folder{"talbrook-docs"};
};

// One document holds the well-placed, misplaced, unknown and missing elements together, so it also
// shows that an odd element does not disturb the reading of its neighbours.
TEST_F(TalbrookDocuments, JobTemplateKeepsOnlyWhatIsWhereItBelongs)
{
    TalbrookXMLParameters doc;
    ASSERT_TRUE(doc.Load(Write("t.pmt", R"(<Parameters>
  <build_parameters><resin_type>Misplaced</resin_type><auto_drain>true</auto_drain>
    <initial_exposures>3</initial_exposures><unknown>x</unknown></build_parameters>
  <slice_profiles>
    <recoater_sweeps_values><int>1</int><whatever>2</whatever></recoater_sweeps_values>
    <slice_profiles>
      <SliceProfile><name>Fine</name><layer_thickness>0.05</layer_thickness></SliceProfile>
      <Other><name>Coarse</name><layer_over_cure>0.2</layer_over_cure></Other>
    </slice_profiles>
    <slice_profile_default><name>Base</name><recoater_sweeps>2</recoater_sweeps></slice_profile_default>
  </slice_profiles>
  <slice_ranges>
    <SliceRange><start_height>1</start_height><end_height>2</end_height><profile>Fine</profile></SliceRange>
    <SliceRange><single_layer>true</single_layer><start_height>5</start_height></SliceRange>
  </slice_ranges>
  <part_profiles>
    <part_profile_default><name>P</name><pylonix_par>std</pylonix_par>
      <slice_ranges><SliceRangePart><build_mask>m1</build_mask></SliceRangePart></slice_ranges>
    </part_profile_default>
    <part_profiles><PartProfile><name>Q</name><support_thickness>0.3</support_thickness></PartProfile></part_profiles>
    <build_mask_values><string>m1</string><string>m2</string></build_mask_values>
  </part_profiles>
  <parts><Part><name>Bracket_1</name><part_profile>Q</part_profile></Part></parts>
</Parameters>)")));
    // The resin type belongs directly under the root. Inside build_parameters it is passed over,
    // while its neighbours there are still read.
    EXPECT_EQ(doc.resinType->GetValue(), L"");
    EXPECT_TRUE(doc.buildParameters->autoDrain->GetValue());
    EXPECT_EQ(doc.buildParameters->initialExposures->GetValue(), 3);
    // The document does not mention this one: an absent element keeps its default, here true.
    EXPECT_TRUE(doc.buildParameters->destinationToDisk->GetValue());
    // Within a collection the position counts, not the element name, so "whatever" supplies the 2.
    // The same rule makes "Other" a slice profile below.
    EXPECT_EQ(ValuesOf(*doc.sliceProfiles->recoaterSweepsValues), (std::vector<int32_t>{1, 2}));
    ASSERT_EQ(doc.sliceProfiles->profiles->Size(), 2u);
    EXPECT_EQ(doc.sliceProfiles->profiles->At(0).name->GetValue(), L"Fine");
    EXPECT_DOUBLE_EQ(doc.sliceProfiles->profiles->At(0).layerThickness->GetValue(), 0.05);
    EXPECT_EQ(doc.sliceProfiles->profiles->At(1).name->GetValue(), L"Coarse");
    // Coarse sets only its over-cure, so its thickness is the default 0.125 and not the 0.05 of
    // the profile before it.
    EXPECT_DOUBLE_EQ(doc.sliceProfiles->profiles->At(1).layerThickness->GetValue(), 0.125);
    // The default profile stands beside the inner collection of the same name as its parent, so it
    // is not counted among the two profiles.
    EXPECT_EQ(doc.sliceProfiles->profileDefault->name->GetValue(), L"Base");
    EXPECT_EQ(doc.sliceProfiles->profileDefault->recoaterSweeps->GetValue(), 2);
    ASSERT_EQ(doc.sliceRanges->Size(), 2u);
    EXPECT_EQ(doc.sliceRanges->At(0).profile->GetValue(), L"Fine");
    // A range without a profile reads as an empty name. Choosing a fallback is left to
    // TalbrookParameters when the template is applied.
    EXPECT_EQ(doc.sliceRanges->At(1).profile->GetValue(), L"");
    EXPECT_TRUE(doc.sliceRanges->At(1).singleLayer->GetValue());
    EXPECT_EQ(doc.partProfiles->profileDefault->pylonixPar->GetValue(), L"std");
    ASSERT_EQ(doc.partProfiles->profileDefault->sliceRanges->Size(), 1u);
    // The slice ranges inside a part profile are a collection apart from the two at the root, and
    // carry a build mask.
    EXPECT_EQ(doc.partProfiles->profileDefault->sliceRanges->At(0).buildMask->GetValue(), L"m1");
    ASSERT_EQ(doc.partProfiles->profiles->Size(), 1u);
    EXPECT_DOUBLE_EQ(doc.partProfiles->profiles->At(0).supportThickness->GetValue(), 0.3);
    EXPECT_EQ(ValuesOf(*doc.partProfiles->buildMaskValues), (std::vector<std::wstring>{L"m1", L"m2"}));
    ASSERT_EQ(doc.parts->Size(), 1u);
    EXPECT_EQ(doc.parts->At(0).partProfile->GetValue(), L"Q");
}

// The defaults document writes "over_cure" and the resin types write "overcure". Each document
// here also contains the other's spelling with a telling value, 9 and 7, which must not come
// through.
TEST_F(TalbrookDocuments, DefaultsAndResinTypesUseTheirOwnSpellings)
{
    TalbrookXMLDefaultParameters defaults;
    ASSERT_TRUE(defaults.Load(Write("d.xml", R"(<DefaultParameters>
  <layer_over_cure_default>0.25</layer_over_cure_default><layer_overcure_default>9</layer_overcure_default>
  <recoater_sweeps_values><int>4</int></recoater_sweeps_values><resin_type_default>Grey</resin_type_default>
</DefaultParameters>)")));
    EXPECT_DOUBLE_EQ(defaults.layerOverCureDefault->GetValue(), 0.25);
    // No thickness is given, so the default of 0.125 appears, the same as for a slice profile.
    EXPECT_DOUBLE_EQ(defaults.layerThicknessDefault->GetValue(), 0.125);
    EXPECT_EQ(ValuesOf(*defaults.recoaterSweepsValues), (std::vector<int32_t>{4}));
    EXPECT_EQ(defaults.resinTypeDefault->GetValue(), L"Grey");

    TalbrookXMLResinTypes resins;
    ASSERT_TRUE(resins.Load(Write("r.xml", R"(<ResinTypes><resin_types>
  <ResinType><name>Grey</name><layer_overcure_max>0.4</layer_overcure_max><layer_over_cure_min>7</layer_over_cure_min></ResinType>
</resin_types></ResinTypes>)")));
    ASSERT_EQ(resins.resinTypes->Size(), 1u);
    EXPECT_DOUBLE_EQ(resins.resinTypes->At(0).layerOvercureMax->GetValue(), 0.4);
    // The 7 stands under the wrong spelling, so the minimum stays at 0.0.
    EXPECT_DOUBLE_EQ(resins.resinTypes->At(0).layerOvercureMin->GetValue(), 0.0);

    TalbrookXMLResinTypes none;
    // An empty collection is a valid document: loading succeeds with no types, unlike the broken
    // file in the next test.
    EXPECT_TRUE(none.Load(Write("e.xml", "<ResinTypes><resin_types/></ResinTypes>")));
    EXPECT_EQ(none.resinTypes->Size(), 0u);
}

// Load reports both failures by its return value: a file that does not exist, and one that ends
// before its elements are closed.
TEST_F(TalbrookDocuments, MissingOrBrokenFilesDoNotLoad)
{
    TalbrookXMLResinTypes resins;
    EXPECT_FALSE(resins.Load(m_folder.WFile("absent.xml")));
    EXPECT_FALSE(resins.Load(Write("broken.xml", "<ResinTypes><resin_types>")));
}

} // namespace
