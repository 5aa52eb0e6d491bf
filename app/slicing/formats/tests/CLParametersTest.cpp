#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kernel/formats/units/LengthValues.h"
#include "platform/tests/TempFolder.h"
#include "slicing/formats/CLParameters.h"
#include "xmlpersist/MSAXReader.h"
#include "xmlpersist/MSAXWriter.h"

namespace {

// Hands the children of the document's root "P" to the set under test.
struct RootOf : ISAXPersist {
    explicit RootOf(ISAXPersist& set) : set(set) {}
    bool HandleTag(const std::wstring& tag, MSAXReader& r) override { return tag == L"P" || set.HandleTag(tag, r); }
    ISAXPersist& set;
};

// Counts what the set under test reports as not its own.
struct Unhandled : ISAXPersist {
    explicit Unhandled(ISAXPersist& set) : set(set) {}
    bool HandleTag(const std::wstring& tag, MSAXReader& r) override
    {
        if (tag == L"P" || set.HandleTag(tag, r))
            return true;
        refused.push_back(tag);
        return false;
    }
    ISAXPersist& set;
    std::vector<std::wstring> refused;
};

// The part of a written document inside "P".
std::string CLParametersBody(const std::string& file)
{
    const size_t b = file.find("<P>"), e = file.rfind("</P>");
    return b == std::string::npos || e == std::string::npos || e < b ? file : file.substr(b + 3, e - b - 3);
}

// The ASCII text of a document the writer stored as UTF-16.
std::string Ascii(std::string file)
{
    std::erase(file, '\0');
    return file;
}

class CLParameters : public ::testing::Test {
protected:
    // The set's elements inside a root "P", in the default integer-unit mode.
    std::string Written(const ISAXPersist& set)
    {
        MSAXWriter w;
        w.SetXMLEncoding(XML_ENCODING_UTF8);
        w.SetProjectTag(L"P");
        w.SetProjectNamespaceName(L"");
        EXPECT_TRUE(w.OpenXMLBase64(folder.WFile("w.xml").c_str()));
        EXPECT_TRUE(set.Write(w));
        EXPECT_TRUE(w.Close());
        return folder.Read("w.xml");
    }
    std::vector<std::wstring> Read(const std::string& body, ISAXPersist& set)
    {
        folder.Write("r.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<P>" + body + "</P>\n");
        Unhandled root(set);
        MSAXReader reader;
        reader.Parse(folder.WFile("r.xml").c_str(), &root);
        return root.refused;
    }

    testsupport::TempFolder folder{"clparameters-"};
};

TEST_F(CLParameters, LengthsAreUnitsInsideAMachineAndMillimetresInTheirOwnFile)
{
    MCLParameters set;
    set.PlatformParameters.PlatformX = 1234567;
    const std::string inside = Written(set);
    EXPECT_NE(inside.find("<Thickness>5000</Thickness>"), std::string::npos) << inside;
    EXPECT_NE(inside.find("<ThicknessFine>1000</ThicknessFine>"), std::string::npos);
    EXPECT_NE(inside.find("<InsideoffsetInterval>0</InsideoffsetInterval>"), std::string::npos);
    EXPECT_NE(inside.find("<TraceFileName>C:/cl_parameters.log</TraceFileName>"), std::string::npos);
    // Even empty maps leave the default set and an empty post-process block.
    EXPECT_NE(inside.find("<ParameterSet><Name>Default</Name><BorderProcessParameters>"), std::string::npos);
    EXPECT_TRUE(inside.find("<ComponentPostProcessParameters></ComponentPostProcessParameters>") !=
                    std::string::npos ||
                inside.find("<ComponentPostProcessParameters/>") != std::string::npos)
        << inside;

    const std::wstring path = folder.WFile("alpha.xml");
    set.ParametersName = L"inner";
    ASSERT_TRUE(set.SaveParameterFile(path));
    EXPECT_EQ(GetLengthUnitMode(), LENGTH_UNIT_INTERNAL) << "the mode is restored";
    const std::string file = Ascii(folder.Read("alpha.xml"));
    EXPECT_NE(file.find("<CL:CLParameterFile"), std::string::npos) << file;
    EXPECT_NE(file.find("xmlns:CL=\"urn:DivazozOdire\""), std::string::npos);
    EXPECT_NE(file.find("<Thickness>0.50000000000000000</Thickness>"), std::string::npos);
    EXPECT_NE(file.find("<ThicknessFine>0.10000000000000001</ThicknessFine>"), std::string::npos);
    EXPECT_NE(file.find("<PlatformX>123.45670000000000</PlatformX>"), std::string::npos);
    // Another parser takes the UTF-16 file as it is written.
    if (std::system("command -v xmllint >/dev/null 2>&1") == 0) {
        EXPECT_EQ(std::system(("xmllint --noout '" + folder.File("alpha.xml") + "'").c_str()), 0);
    }

    MCLParameters loaded;
    loaded.SliceParameters.Thickness = 1;
    loaded.FindOrAddParameterSet(L"kept").BorderProcessParameters.LaserPower = 7;
    ASSERT_TRUE(loaded.LoadParameterFile(path));
    EXPECT_EQ(GetLengthUnitMode(), LENGTH_UNIT_INTERNAL);
    EXPECT_EQ(loaded.SliceParameters.Thickness, 5000);
    EXPECT_EQ(loaded.SliceParameters.ThicknessFine, 1000);
    EXPECT_EQ(loaded.PlatformParameters.PlatformX, 1234567);
    EXPECT_EQ(loaded.ParametersName, L"alpha") << "named after the file, not its element";
    ASSERT_EQ(loaded.ParameterSets.count(L"kept"), 1u);
    EXPECT_EQ(loaded.ParameterSets.at(L"kept").BorderProcessParameters.LaserPower, 7);
}

TEST_F(CLParameters, LoadAndSaveFailuresAnswerFalse)
{
    MCLParameters set;
    set.ParametersName = L"before";
    EXPECT_FALSE(set.LoadParameterFile(folder.WFile("missing.xml")));
    folder.Write("bad.xml", "<?xml version=\"1.0\"?><CLParameterFile><FileSizeLimit>9</FileSizeLimit><oops");
    EXPECT_FALSE(set.LoadParameterFile(folder.WFile("bad.xml")));
    EXPECT_EQ(set.ParametersName, L"before");
    EXPECT_EQ(GetLengthUnitMode(), LENGTH_UNIT_INTERNAL);
    EXPECT_FALSE(set.SaveParameterFile(folder.WFile("no/such/folder/x.xml")));
    EXPECT_EQ(GetLengthUnitMode(), LENGTH_UNIT_INTERNAL);
}

TEST_F(CLParameters, ABlockReadsNothingIntoTheSetBeforeIt)
{
    MCLParameters set;
    const auto refused = Read("<ParameterSet><Name>fine</Name><BorderProcessParameters><LaserPower>1</LaserPower>"
                              "</BorderProcessParameters></ParameterSet>"
                              "<ParameterSet><BorderProcessParameters><LaserPower>5</LaserPower>"
                              "</BorderProcessParameters><Name>other</Name></ParameterSet>",
                              set);
    EXPECT_NE(std::find(refused.begin(), refused.end(), L"BorderProcessParameters"), refused.end());
    EXPECT_EQ(set.ParameterSets.at(L"fine").BorderProcessParameters.LaserPower, 1);
}

TEST_F(CLParameters, ComponentBlocksGoToTheSetTheirNameAddresses)
{
    MCLParameters set;
    const auto refused =
        Read("<ParameterSet><LaserPower>1</LaserPower><Name>Default</Name><BorderProcessParameters>"
             "<LaserPower>11</LaserPower></BorderProcessParameters></ParameterSet>"
             "<ComponentProcessParametersDefault><HatchingProcessParameters><LaserSpeed>22</LaserSpeed>"
             "</HatchingProcessParameters></ComponentProcessParametersDefault>"
             "<ParameterSet><Name>fine</Name><BorderProcessParameters><LaserPower>1</LaserPower>"
             "<LaserSpeed>2</LaserSpeed></BorderProcessParameters></ParameterSet>"
             "<ParameterSet><Name>fine</Name><BorderProcessParameters><LaserPower>3</LaserPower>"
             "</BorderProcessParameters></ParameterSet>"
             "<ComponentPostProcessParameters><Parameters><Name>p</Name><SkinWidth>7</SkinWidth>"
             "<InsideoffsetInterval>8</InsideoffsetInterval><IslandParameters><IslandsOrientation>90"
             "</IslandsOrientation></IslandParameters></Parameters></ComponentPostProcessParameters>"
             "<Stray>1</Stray>",
             set);
    // Before any "Name" nothing is addressed; the stray element is not the set's either.
    EXPECT_EQ(refused, (std::vector<std::wstring>{L"LaserPower", L"Stray"}));
    EXPECT_EQ(set.ParameterSets.count(L"Default"), 0u);
    EXPECT_EQ(set.DefaultParameterSet.BorderProcessParameters.LaserPower, 11);
    EXPECT_EQ(set.DefaultParameterSet.HatchingProcessParameters.LaserSpeed, 22);
    ASSERT_EQ(set.ParameterSets.size(), 1u);
    const MCLBuildParameters& fine = set.ParameterSets.at(L"fine").BorderProcessParameters;
    EXPECT_EQ(fine.LaserPower, 3) << "the second block wins field by field";
    EXPECT_EQ(fine.LaserSpeed, 2);
    ASSERT_EQ(set.ComponentPostProcessParameters.size(), 1u);
    const MCLPostProcessParameters& p = set.ComponentPostProcessParameters.at(L"p");
    EXPECT_EQ(p.SkinWidth, 7);
    EXPECT_EQ(p.InsideOffsetInterval, 8);
    EXPECT_EQ(p.BeamCompensation, 2500) << "absent fields keep their values";

    MMPoint3d<double> x;
    ASSERT_TRUE(p.IslandParameters.Orientation.Transform(x, MMPoint3d<double>(1, 0, 0), true));
    EXPECT_NEAR(x.x, 0.0, 1e-12);
    EXPECT_NEAR(x.y, 1.0, 1e-12);

    // A copy is deep and takes over the values, and what it writes reads back the same.
    MCLParameters copy(set);
    set.ParameterSets.at(L"fine").BorderProcessParameters.LaserPower = 99;
    MCLParameters again;
    EXPECT_TRUE(Read(CLParametersBody(Written(copy)), again).empty());
    EXPECT_EQ(again.ParameterSets.at(L"fine").BorderProcessParameters.LaserPower, 3);
    EXPECT_EQ(again.DefaultParameterSet.HatchingProcessParameters.LaserSpeed, 22);
    EXPECT_EQ(again.ComponentPostProcessParameters.at(L"p").SkinWidth, 7);
    EXPECT_EQ(again.ComponentPostProcessParameters.at(L"p").IslandParameters.IslandsOrientation, 90.0);
}

} // namespace
