#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machines/process/BuildTimeParameters.h"
#include "machines/blocks/LockedAreas.h"
#include "machines/blocks/MSaxMachineNesting.h"
#include "machines/blocks/MSaxVudezorIris.h"
#include "MachineXmlSupport.h"

namespace {

using machinetest::ReadMachineBlock;
using machinetest::Tags;
using machinetest::WriteMachineBlock;
using machinetest::Xml;

MSaxMachineNesting ChangedNesting()
{
    MSaxMachineNesting n;
    n.Enabled = false;
    n.MultiPlatformNesting = true;
    n.Type = 2;
    n.boundingBox.Interval = -1;
    n.boundingBox.Margin = 2147483647;
    n.boundingBox.Placement = 3;
    n.geometry.Interval = 4;
    n.geometry.Margin = 5;
    n.geometry.Placement = 6;
    n.geometry.SelectedFirstEnabled = true;
    return n;
}

MSaxVudezorIris ChangedHearingAid()
{
    MSaxVudezorIris v;
    v.supportGeneration.Enabled = false;
    v.supportGeneration.PartSelection = 1;
    v.nesting = ChangedNesting();
    MSaxVudezorIrisOrientation& z = v.zAlignment;
    z.Enabled = false, z.Type = 2, z.MinimumZ = -5, z.PartSelection = 3, z.Rotation = true;
    z.XAxisRotation = true, z.XAxisAngle = 90, z.YAxisRotation = true, z.YAxisAngle = -45;
    MSaxVudezorIrisSaving& s = v.saving;
    s.Enabled = false, s.Directory = L"C:\\out & <in>", s.PartSelection = 4, s.PlatformFileEnabled = true;
    s.PlatformFileName = L"plate.corvan", s.ShellAsStlEnabled = false, s.SupportAsStlEnabled = true;
    s.SupportAsStlFormat = L"binary", s.RemoveFilesFromOriginalFolder = true, s.SaveToTimestampFolder = true;
    s.SaveCopyToMainFolder = true;
    v.lumacraft.Enabled = true;
    v.lumacraft.Directory = L"/srv/hand over";
    return v;
}

BUILD_TIME_CALCULATIE ChangedBuildTimeCalculation()
{
    BUILD_TIME_CALCULATIE c;
    c.Method = BUILD_TIME_CALCULATIE::DrawingSpeed;
    c.buildTime.machineAndResin.Ec = 0.5f;
    c.buildTime.SupportHeight = 2.5f;
    c.selfLearning.SurfaceUse = true;
    c.selfLearning.plateaus.emplace_back().Volume = 7;
    return c;
}

using LockedAreas::AreaDefinition;
using LockedAreas::Cylindrical;
using LockedAreas::Rectangle;

const Rectangle* AsRectangle(const AreaDefinition& a)
{
    return std::any_cast<Rectangle>(&a.parameters);
}

const Cylindrical* AsCylinder(const AreaDefinition& a)
{
    return std::any_cast<Cylindrical>(&a.parameters);
}

// The sizes a locked area holds, in the order of writing; empty when its parameters are
// neither kind.
std::vector<double> Sizes(const AreaDefinition& a)
{
    if (const Rectangle* r = AsRectangle(a))
        return {r->CenterX, r->CenterY, r->WidthX, r->WidthY, r->HeightZMin, r->HeightZMax};
    if (const Cylindrical* c = AsCylinder(a))
        return {c->CenterX, c->CenterY, c->Radius, c->HeightZMin, c->HeightZMax};
    return {};
}

void ReadAreas(Xml& xml, const std::string& content, LockedAreas::SAX::AreasData& areas)
{
    ReadMachineBlock(xml, "LockedAreas", "<LockedAreas>" + content + "</LockedAreas>", areas);
}

const std::string kRectangleType = "<AreaType>com.harrowgrove.corvan.area.rectangle</AreaType>";

} // namespace

TEST(MachineWorkflowBlocks, RoundTripInElementOrderIntoBlocksHoldingOtherValues)
{
    Xml xml;
    MSaxMachineNesting otherNesting;
    otherNesting.geometry.Margin = 1;
    machinetest::ExpectRoundTrip(xml, "Nesting", ChangedNesting(), otherNesting,
                                 {"Enabled", "MultiPlatformNesting", "Type", "BoundingBox", "Geometry"});

    MSaxVudezorIris otherHearingAid;
    otherHearingAid.saving.Directory = L"elsewhere";
    otherHearingAid.lumacraft.Enabled = true;
    const std::string body =
        machinetest::ExpectRoundTrip(xml, "VudezorIris", ChangedHearingAid(), otherHearingAid,
                                     {"SupportGeneration", "Nesting", "ZAlignment", "Saving", "Lumacraft"});
    // Each table of the workflow in its written order.
    const auto inner = [&body](const std::string& tag) {
        const size_t b = body.find("<" + tag + ">") + tag.size() + 2;
        return machinetest::TopTags(body.substr(b, body.find("</" + tag + ">") - b));
    };
    EXPECT_EQ(inner("ZAlignment"), (Tags{"Enabled", "Type", "MinimumZ", "PartSelection", "Rotation", "X_AxisRotation",
                                         "X_AxisAngle", "Y_AxisRotation", "Y_AxisAngle"}));
    EXPECT_EQ(inner("Saving"),
              (Tags{"Enabled", "Directory", "PartSelection", "PlatformFileEnabled", "PlatformFileName",
                    "ShellAsStlEnabled", "SupportAsStlEnabled", "SupportAsStlFormat", "RemoveFilesFromOriginalFolder",
                    "SaveToTimestampFolder", "SaveCopyToMainFolder"}));
    EXPECT_EQ(inner("Lumacraft"), (Tags{"Enabled", "Directory"}));
    EXPECT_EQ(inner("SupportGeneration"), (Tags{"Enabled", "PartSelection"}));

    BUILD_TIME_CALCULATIE otherCalculation;
    otherCalculation.Method = BUILD_TIME_CALCULATIE::SelfLearning;
    otherCalculation.selfLearning.plateaus.resize(3);
    const std::string calculation =
        machinetest::ExpectRoundTrip(xml, "BuildTimeCalculation", ChangedBuildTimeCalculation(), otherCalculation,
                                     {"Type", "BuildTimeParameters", "SelfLearningParameters"});
    EXPECT_EQ(calculation.rfind("<Type>DrawingSpeed</Type>", 0), 0u) << calculation;
}

TEST(MachineWorkflowBlocks, NestingDefaultsFollowTheScale)
{
    Xml xml;
    MSaxMachineNesting n = ChangedNesting();
    ReadMachineBlock(xml, "Nesting", "", n);
    EXPECT_TRUE(n.Enabled);
    EXPECT_EQ(n.boundingBox.Interval, 100000);
    EXPECT_EQ(n.boundingBox.Margin, 100000);
    EXPECT_EQ(n.geometry.Interval, 50000);
    EXPECT_EQ(n.geometry.Margin, 50000);
    EXPECT_TRUE(n == MSaxMachineNesting());
    machinetest::Scale scale(1000);
    const MSaxMachineNesting fine;
    EXPECT_EQ(fine.boundingBox.Interval, 10000);
    EXPECT_EQ(fine.boundingBox.Margin, 10000);
    EXPECT_EQ(fine.geometry.Interval, 5000);
    EXPECT_EQ(fine.geometry.Margin, 5000);
    EXPECT_EQ(MSaxVudezorIris().zAlignment.MinimumZ, 10000);
}

TEST(MachineWorkflowBlocks, HearingAidBlocksReadAloneKeepTheirDefaultsAndSkipUnknownElements)
{
    Xml xml;
    const MSaxVudezorIris defaults;
    EXPECT_TRUE(defaults.supportGeneration.Enabled && defaults.zAlignment.Enabled && defaults.saving.Enabled);
    EXPECT_FALSE(defaults.lumacraft.Enabled);
    EXPECT_EQ(defaults.zAlignment.MinimumZ, 100000);

    MSaxVudezorIris v = ChangedHearingAid();
    ReadMachineBlock(xml, "VudezorIris", "<ZAlignment><MinimumZ>5000</MinimumZ></ZAlignment>", v);
    MSaxVudezorIris expected;
    expected.zAlignment.MinimumZ = 5000;
    EXPECT_TRUE(v == expected);

    ReadMachineBlock(xml, "VudezorIris",
                     "<Saving><Directory>a</Directory><Other><Directory>b</Directory><PartSelection>9</PartSelection>"
                     "</Other><PartSelection>3</PartSelection></Saving>",
                     v);
    EXPECT_EQ(v.saving.Directory, L"a");
    EXPECT_EQ(v.saving.PartSelection, 3);

    // A text that the writer cannot put into XML fails the block.
    v.saving.PlatformFileName = std::wstring(L"bad\x01");
    bool ok = true;
    WriteMachineBlock(xml, v.saving, &ok);
    EXPECT_FALSE(ok);
}

TEST(MachineWorkflowBlocks, BuildTimeCalculationMethodWords)
{
    Xml xml;
    struct Case {
        const char* content;
        int32_t method;
    };
    const Case cases[] = {
        {"<Type>DrawingSpeed</Type>", BUILD_TIME_CALCULATIE::DrawingSpeed},
        {"<Type>SlaParameters</Type>", BUILD_TIME_CALCULATIE::SlaParameters},
        {"<Type>SelfLearning</Type><Type>drawingspeed</Type>", BUILD_TIME_CALCULATIE::SelfLearning},
        {"<BuildTimeParameters><SupportHeight>3</SupportHeight></BuildTimeParameters>", BUILD_TIME_CALCULATIE::None},
    };
    for (const Case& c : cases) {
        BUILD_TIME_CALCULATIE calculation;
        calculation.Method = BUILD_TIME_CALCULATIE::SlaParameters;
        ReadMachineBlock(xml, "BuildTimeCalculation", c.content, calculation);
        EXPECT_EQ(calculation.Method, c.method) << c.content;
    }

    // The element is answered as not handled, yet its word is taken.
    BUILD_TIME_CALCULATIE calculation;
    bool answer = true;
    xml.Read("<Type>SelfLearning</Type>", L"Type", [&](MSAXReader& r) { answer = calculation.HandleTag(L"Type", r); });
    EXPECT_FALSE(answer);
    EXPECT_EQ(calculation.Method, BUILD_TIME_CALCULATIE::SelfLearning);

    // The reset leaves the parameter sets.
    calculation.buildTime.SupportHeight = 4;
    calculation.SetDefaults();
    EXPECT_EQ(calculation.Method, BUILD_TIME_CALCULATIE::None);
    EXPECT_EQ(calculation.buildTime.SupportHeight, 4);

    for (int32_t method : {-1, 4}) {
        calculation.Method = method;
        bool ok = true;
        EXPECT_EQ(WriteMachineBlock(xml, calculation, &ok), "") << method;
        EXPECT_FALSE(ok) << method;
    }
}

TEST(LockedAreasData, RoundTripWritesAreasInNameOrder)
{
    LockedAreas::SAX::AreasData areas;
    areas.definitions.enabled = false;
    areas.definitions.areas[L"b"] = {LockedAreas::CylindricalKind(), Cylindrical{1.5, -2, 0.1, 3, 4, true}};
    areas.definitions.areas[L"a"] = {LockedAreas::RectangleKind(), Rectangle{1.0 / 3, 2, 3, 4, 5, 6e300}};
    areas.definitions.areas[L"B"] = {L"com.example.area", Rectangle{}};
    Xml xml;
    bool ok = false;
    const std::string body = WriteMachineBlock(xml, areas, &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(machinetest::TopTags(body), (Tags{"LockedAreas"}));
    EXPECT_EQ(body.find("<AreaName>B</AreaName><AreaType>com.example.area</AreaType><AreaParameters></AreaParameters>"
                        "<AreaName>a</AreaName>"),
              body.find("<AreaName>"))
        << body;
    EXPECT_LT(body.find("<AreaName>a</AreaName>"), body.find("<AreaName>b</AreaName>"));
    EXPECT_NE(body.find("<CenterX>0.33333333333333331</CenterX>"), std::string::npos) << body;

    LockedAreas::SAX::AreasData read;
    read.definitions.areas[L"stale"] = {LockedAreas::RectangleKind(), Rectangle{}};
    ReadMachineBlock(xml, "LockedAreas", body, read);
    EXPECT_FALSE(read.definitions.enabled);
    std::vector<std::wstring> names;
    for (const auto& [name, area] : read.definitions.areas)
        names.push_back(name);
    // The area of an unknown kind is written without sizes and not read back.
    EXPECT_EQ(names, (std::vector<std::wstring>{L"a", L"b"}));
    for (const wchar_t* name : {L"a", L"b"}) {
        const AreaDefinition& in = read.definitions.areas.at(name);
        const AreaDefinition& out = areas.definitions.areas.at(name);
        EXPECT_EQ(in.kind, out.kind);
        EXPECT_EQ(Sizes(in), Sizes(out));
    }
    // The flag is not stored.
    EXPECT_FALSE(AsCylinder(read.definitions.areas.at(L"b"))->Flag);
}

TEST(LockedAreasData, AreaParametersByNameAndType)
{
    const std::vector<double> rectangleDefaults = {10, 10, 10, 10, 0, 100};
    struct Case {
        std::string content;
        std::vector<std::pair<std::wstring, std::vector<double>>> areas;
    };
    const Case cases[] = {
        // Without "HeightZMax" the sizes read are dropped.
        {"<AreaName>r</AreaName>" + kRectangleType +
             "<AreaParameters><CenterX>1</CenterX><WidthX>2</WidthX><HeightZMin>3</HeightZMin></AreaParameters>",
         {{L"r", rectangleDefaults}}},
        {"<AreaName>r</AreaName>" + kRectangleType +
             "<AreaParameters><CenterX>1</CenterX><HeightZMax>50</HeightZMax></AreaParameters>",
         {{L"r", {1, 10, 10, 10, 0, 50}}}},
        // The later of two areas of one name stays, with the kind it names.
        {"<AreaName>r</AreaName>" + kRectangleType + "<AreaParameters><HeightZMax>1</HeightZMax></AreaParameters>" +
             "<AreaName>r</AreaName><AreaType>com.harrowgrove.corvan.area.cylindrical</AreaType>"
             "<AreaParameters><Radius>4</Radius><HeightZMax>5</HeightZMax></AreaParameters>",
         {{L"r", {10, 10, 4, 0, 5}}}},
        // No type yet, or one of no kind: not handled, its content skipped.
        {"<AreaName>r</AreaName><AreaParameters><HeightZMax>1</HeightZMax><AreasEnabled>false</AreasEnabled>"
         "</AreaParameters>",
         {}},
        {"<AreaName>r</AreaName><AreaType>com.example.area</AreaType><AreaParameters><HeightZMax>1</HeightZMax>"
         "</AreaParameters>",
         {}},
        // The type stays named for the areas after it.
        {kRectangleType + "<AreaName>p</AreaName><AreaParameters/><AreaName>q</AreaName><AreaParameters/>",
         {{L"p", rectangleDefaults}, {L"q", rectangleDefaults}}},
    };
    Xml xml;
    for (const Case& c : cases) {
        LockedAreas::SAX::AreasData areas;
        ReadAreas(xml, c.content, areas);
        std::vector<std::pair<std::wstring, std::vector<double>>> read;
        for (const auto& [name, area] : areas.definitions.areas)
            read.emplace_back(name, Sizes(area));
        EXPECT_EQ(read, c.areas) << c.content;
        EXPECT_TRUE(areas.definitions.enabled) << c.content;
    }
}
