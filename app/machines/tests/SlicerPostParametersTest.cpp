#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "machines/process/MPostParameters.h"
#include "machines/process/MSlicer.h"
#include "MachineXmlSupport.h"

namespace {

using machinetest::ReadMachineBlock;
using machinetest::TopTags;
using machinetest::WriteMachineBlock;
using machinetest::Xml;
using machinetest::Tags;

// A written set and the order its elements must come in.
struct Order {
    std::string body;
    Tags tags;
};

void ExpectOrders(std::initializer_list<Order> cases)
{
    for (const Order& c : cases)
        EXPECT_EQ(TopTags(c.body), c.tags) << c.body;
}

MSlicer ChangedSlicer()
{
    MSlicer s;
    s.fix.MaximumGapFill = 7;
    s.fix.Iterations = 9;
    s.fix.MinimumLengthOpenContour = -3;
    s.fix.MinimumLengthClosedContour = 11;
    s.fix.SmoothingType = MFixParameters::Heavy;
    s.format.Format = 5;
    s.format.Units = 3;
    s.slice.Thickness = 500;
    s.slice.ToolCompensation = 0;
    s.misc.ExportPlatformSlicingDefault = false;
    s.visualization.SliceLocation = 2;
    MVuvivOVParameters& z = s.zuduv;
    z.UniformSlicing = false;
    z.AdditionalInternalContours = true;
    z.IncludeInternalHatchings = false;
    z.AdditionalContoursCount = 4;
    z.OffsetBetweenContours = 123;
    z.MinHatchingLen = 77;
    for (int i = 0; i < MVuvivOVParameters::kZones; ++i) {
        z.zones[i].LayerThickness = 100 + i;
        z.zones[i].HatchingInterval = 200 + i;
        z.zones[i].HatchingEvery = 3 + i;
        z.zones[i].StartHeight = 1000 * i + 1;
    }
    z.uniformZone.LayerThickness = 9;
    z.uniformZone.StartHeight = 8;
    z.skinFill.EnableSkinFill = true;
    z.skinFill.Angle = 12.5f;
    return s;
}

MPostParameters ChangedPost()
{
    MPostParameters p;
    p.hatch.EnableHatchings = true;
    p.hatch.LayerAlternated = true;
    p.hatch.XHatching = 1;
    p.hatch.YHatching = 2;
    p.hatch.Offset = 3;
    p.hatch.Filter = 4;
    p.hatch.style.Alternated = true;
    p.hatch.style.Retracted = true;
    p.hatch.style.RetractedValue = 5;
    p.hatch.style.Staggered = true;
    p.skinFill.NumberDown = 6;
    p.BordersFirst = false;
    p.merge.Parts = true;
    p.merge.PartsName = L"a b.sli";
    p.merge.Supports = true;
    p.merge.SupportsName = L"s&<.sli";
    p.merge.FirstHatch = false;
    p.merge.KeepOriginal = false;
    p.format.Format = 13;
    p.EnablePostProcessing = true;
    MBitmapExportParameters& b = p.bitmap;
    b.Columns = 1, b.Rows = 2, b.Dpi = 3, b.MicronPerPixel = 0.125f, b.BitmapX = 4, b.BitmapY = 5;
    b.BoundingBox = true, b.Empty = false, b.EncryptMode = true, b.Overlap = 6, b.DpiOrSize = 0;
    Sony::SCDBExportParameters& c = p.scdb;
    c.SolidwareExt = true, c.OutlineCount = 2, c.OutlineOffset1 = 0.1, c.OutlineOffset2 = 1e-20;
    c.InternalOffset = -3.5, c.SurfaceOffset = 4, c.SurfaceBoundaryOffset = 5, c.DetectSurface = true;
    c.FilteringOffset = 6, c.InternalMinWidth = 1.0 / 3, c.SurfaceMinThickness = 7, c.SurfaceMinWidth = 8;
    c.SurfaceMinArea = 9e15, c.FilteringX = 10;
    ZIDU::ExportParams& d = p.zidu;
    d.DownFaceOverlapped = true, d.CureDepth = 0.3f, d.UpfaceAngle = 2, d.DownfaceAngle = 3;
    d.FilterOffsetValue = 4, d.FaceOptimization = false, d.FaceFileringValue = 5.25;
    MTuskorSettings& t = p.tuskor;
    t.Format = 1, t.Cut1 = 2, t.Cut1Var = 3, t.Cut2 = 4, t.Cut2Var = 5, t.NumBorders = 6, t.Offset = 7;
    p.rpTools.CommandLineStl = L"-x \"%%input%%\"; rm -rf /";
    p.rpTools.CommandLineCli = L"";
    return p;
}

// Whether the rp-tools templates match too: they stay out of the set's equality.
bool SameTemplates(const MPostParameters& a, const MPostParameters& b)
{
    return a.rpTools.CommandLineStl == b.rpTools.CommandLineStl && a.rpTools.CommandLineCli == b.rpTools.CommandLineCli;
}

} // namespace

TEST(SlicerParameters, ChangedSlicerRoundTripsIntoOtherValues)
{
    Xml xml;
    MSlicer other;
    other.zuduv.zones[2].HatchingEvery = 99;
    other.fix.Iterations = 1;
    machinetest::ExpectRoundTrip(xml, "Slicer", ChangedSlicer(), other,
                                 {"FixParameters", "FormatParameters", "SliceParameters", "MiscellaneousParameters",
                                  "ZuduvSliceParameters", "SliceVisualizationParameters"});
}

TEST(SlicerParameters, WriteOrdersOfTheSets)
{
    Xml xml;
    const MSlicer s;
    ExpectOrders({
        {WriteMachineBlock(xml, s.fix),
         {"MaximumGapFill", "Iterations", "MinimumLengthOpenContour", "MinimumLengthClosedContour", "Smoothing"}},
        {WriteMachineBlock(xml, s.zuduv),
         {"UniformSlicing", "AdditionalInternalContours", "IncludeInternalHatchings", "AdditionalContoursCount",
          "OffsetBetweenContours", "MinHatchingLen", "SliceZone", "SliceZones_0", "SliceZones_1", "SliceZones_2",
          "SkinFillParameters"}},
        {WriteMachineBlock(xml, s.zuduv.uniformZone),
         {"HatchingEvery", "HatchingInterval", "LayerThickness", "StartHeight"}},
        {WriteMachineBlock(xml, s.slice), {"Thickness", "ToolCompensation"}},
    });
    EXPECT_EQ(WriteMachineBlock(xml, s.fix),
              "<MaximumGapFill>50000</MaximumGapFill><Iterations>5</Iterations><MinimumLengthOpenContour>10000"
              "</MinimumLengthOpenContour><MinimumLengthClosedContour>0</MinimumLengthClosedContour><Smoothing>None"
              "</Smoothing>");
}

TEST(SlicerParameters, SmoothingWordsAreExactAndOtherValuesCannotBeWritten)
{
    struct Case {
        const char* word;
        uint16_t expected;
    };
    const Case cases[] = {{"None", 1}, {"Normal", 2}, {"Heavy", 4}, {"heavy", 2}, {"NONE", 2}, {"3", 2}, {"", 2}};
    Xml xml;
    for (const Case& c : cases) {
        MFixParameters fix;
        ReadMachineBlock(xml, "FixParameters",
                         std::string("<Smoothing>Normal</Smoothing><Smoothing>") + c.word + "</Smoothing>", fix);
        EXPECT_EQ(fix.SmoothingType, c.expected) << c.word;
    }
    for (uint16_t bad : {0, 3, 5, 8}) {
        MFixParameters fix;
        fix.SmoothingType = bad;
        bool ok = true;
        const std::string body = WriteMachineBlock(xml, fix, &ok);
        EXPECT_FALSE(ok) << bad;
        EXPECT_EQ(body.find("Smoothing"), std::string::npos) << bad;
        EXPECT_NE(body.find("MinimumLengthClosedContour"), std::string::npos) << bad;
        // The failure reaches the slicer, which still closes the element.
        MSlicer slicer;
        slicer.fix.SmoothingType = bad;
        ok = true;
        const std::string whole = WriteMachineBlock(xml, slicer, &ok);
        EXPECT_FALSE(ok);
        EXPECT_EQ(TopTags(whole), Tags{"FixParameters"});
    }
}

TEST(SlicerParameters, ZuduvDefaultsFollowTheScale)
{
    struct Case {
        double scale;
        int32_t zone1, zone2, offset;
    };
    for (const Case& c :
         {Case{10000, 100000, 200000, 10000}, Case{1000, 10000, 20000, 1000}, Case{99.9, 990, 1980, 99}}) {
        machinetest::Scale scale(c.scale);
        MVuvivOVParameters z;
        EXPECT_EQ(z.zones[0].StartHeight, 0) << c.scale;
        EXPECT_EQ(z.zones[1].StartHeight, c.zone1) << c.scale;
        EXPECT_EQ(z.zones[2].StartHeight, c.zone2) << c.scale;
        EXPECT_EQ(z.uniformZone.StartHeight, 0);
        EXPECT_EQ(z.OffsetBetweenContours, c.offset) << c.scale;
        EXPECT_EQ(z.zones[1].LayerThickness, 2000); // fixed, not scaled
    }
    MVuvivOVParameters z;
    EXPECT_FALSE(z.skinFill.EnableSkinFill);
    EXPECT_EQ(z.skinFill.NumberUp, 2);
    EXPECT_EQ(z.skinFill.NumberDown, 2);
    EXPECT_EQ(z.skinFill.HatchingUp, 1000);
    EXPECT_EQ(z.skinFill.HatchingDown, 1000);
    EXPECT_EQ(z.skinFill.Angle, 5.0f);
    EXPECT_TRUE(z.UniformSlicing && z.IncludeInternalHatchings && !z.AdditionalInternalContours);
    EXPECT_EQ(z.AdditionalContoursCount, 2);
    EXPECT_EQ(z.MinHatchingLen, 0);

    // Reading the element resets it the same way, zones included.
    Xml xml;
    MVuvivOVParameters read = ChangedSlicer().zuduv;
    ReadMachineBlock(xml, "ZuduvSliceParameters", "", read);
    EXPECT_TRUE(read == MVuvivOVParameters());
}

TEST(SlicerParameters, UnknownElementsInsideZuduvSetsAreEnteredNotSkipped)
{
    Xml xml;
    MVuvivOVParameters z;
    ReadMachineBlock(xml, "ZuduvSliceParameters",
                     "<UniformSlicing>true</UniformSlicing><Wrapper><UniformSlicing>false</UniformSlicing>"
                     "<MinHatchingLen>5</MinHatchingLen></Wrapper><SliceZones_1><Extra><StartHeight>42</StartHeight>"
                     "</Extra></SliceZones_1>",
                     z);
    EXPECT_FALSE(z.UniformSlicing);
    EXPECT_EQ(z.MinHatchingLen, 5);
    EXPECT_EQ(z.zones[1].StartHeight, 42);
    // The slicer itself skips what it does not know.
    MSlicer slicer;
    ReadMachineBlock(xml, "Slicer", "<Wrapper><FixParameters><Iterations>1</Iterations></FixParameters></Wrapper>",
                     slicer);
    EXPECT_EQ(slicer.fix.Iterations, 5);
}

TEST(SlicerParameters, ZuduvLayerRule)
{
    MVuvivOVParameters zones;
    zones.UniformSlicing = false;
    zones.zones[0].LayerThickness = 1000;
    zones.zones[0].HatchingEvery = 3;
    zones.zones[1].LayerThickness = 3000;
    zones.zones[1].HatchingInterval = 7;
    zones.zones[1].HatchingEvery = 2;
    zones.zones[2].HatchingEvery = 0;
    MVuvivOVParameters thin;
    thin.uniformZone.LayerThickness = 0;
    MVuvivOVParameters contours;
    contours.AdditionalInternalContours = true;
    contours.IncludeInternalHatchings = false;
    MVuvivOVParameters contoursHatched = contours;
    contoursHatched.IncludeInternalHatchings = true;
    struct Case {
        const MVuvivOVParameters* p;
        int32_t z;
        int32_t thickness;
        bool hatch;
    };
    const MVuvivOVParameters defaults;
    const Case cases[] = {
        {&defaults, 0, 2000, false},
        {&defaults, 2000, 2000, true},
        {&defaults, 4000, 2000, false},
        {&defaults, 3999, 2000, true},
        {&defaults, -2000, 2000, true},
        {&defaults, -1999, 2000, false},
        // Zone 0 below 10 mm, counted from 0: (z / 1000 + 1) % 3.
        {&zones, 2000, 1000, true},
        {&zones, 99999, 1000, false},
        // Zone 1 from 10 mm, counted from its start: ((z - 100000) / 3000 + 1) % 2.
        {&zones, 100000, 3000, false},
        {&zones, 103000, 3000, true},
        {&zones, 105999, 3000, true},
        // Zone 2 hatches never.
        {&zones, 200000, 2000, false},
        {&zones, 204000, 2000, false},
        {&thin, 0, 0, false},
        {&thin, 2000, 0, false},
        {&contours, 2000, 2000, false},
        {&contoursHatched, 2000, 2000, true},
    };
    for (const Case& c : cases) {
        ZuduvLayerSettings s;
        s.Hatch = !c.hatch;
        GetZuduvLayerSettings(c.z, *c.p, s);
        EXPECT_EQ(s.Hatch, c.hatch) << c.z;
        EXPECT_EQ(s.LayerThickness, c.thickness) << c.z;
        EXPECT_EQ(s.StartHeightZone1, c.p->zones[1].StartHeight);
        EXPECT_EQ(s.StartHeightZone2, c.p->zones[2].StartHeight);
        EXPECT_EQ(s.UniformSlicing, c.p->UniformSlicing);
        EXPECT_EQ(s.AdditionalInternalContours, c.p->AdditionalInternalContours);
        EXPECT_EQ(s.AdditionalContoursCount, c.p->AdditionalContoursCount);
        EXPECT_EQ(s.OffsetBetweenContours, c.p->OffsetBetweenContours);
    }
    ZuduvLayerSettings s;
    GetZuduvLayerSettings(101000, zones, s);
    EXPECT_EQ(s.HatchingInterval, 7);
    // Far below a zone's start nothing overflows.
    zones.zones[0].LayerThickness = -1;
    GetZuduvLayerSettings(INT32_MIN, zones, s);
    EXPECT_EQ(s.LayerThickness, -1);
}

TEST(PostParameters, ChangedSetRoundTripsIntoOtherValues)
{
    Xml xml;
    MPostParameters other;
    other.tuskor.Cut2 = 1;
    other.scdb.InternalMinWidth = 8;
    other.rpTools.CommandLineCli = L"other";
    const std::string body =
        machinetest::ExpectRoundTrip(xml, "PostProcessing", ChangedPost(), other,
                                     {"HatchParameters", "EnablePostProcessing", "BordersFirst", "SkinFillParameters",
                                      "MergeParameters", "FormatParameters", "BitmapExportParameters",
                                      "SCDBExportParameters", "ZIDUExportParameters", "Tuskor", "EOSRPTools"});
    ReadMachineBlock(xml, "PostProcessing", body, other);
    EXPECT_TRUE(SameTemplates(other, ChangedPost()));
}

TEST(PostParameters, WriteOrdersThatDifferFromTheFieldOrder)
{
    Xml xml;
    const MPostParameters p;
    ExpectOrders({
        {WriteMachineBlock(xml, p.tuskor), {"Format", "Cut1", "Cut2", "Cut1Var", "Cut2Var", "NumBorders", "Offset"}},
        {WriteMachineBlock(xml, p.scdb),
         {"SolidwareExt", "OutlineCount", "OutlineOffset1", "OutlineOffset2", "InternalOffset", "SurfaceOffset",
          "SurfaceBoundaryOffset", "DetectSurface", "FilteringOffset", "SurfaceMinThickness", "SurfaceMinWidth",
          "SurfaceMinArea", "FilteringX", "InternalMinWidth"}},
        {WriteMachineBlock(xml, p.bitmap),
         {"Columns", "Rows", "Overlap", "BitmapX", "BitmapY", "Dpi", "MicronPerPixel", "DpiOrSize", "BoundingBox",
          "Empty", "EncryptMode"}},
        {WriteMachineBlock(xml, p.hatch),
         {"EnableHatchings", "LayerAlternated", "XHatching", "YHatching", "Offset", "Filter", "Style"}},
        {WriteMachineBlock(xml, p.merge),
         {"Parts", "PartsName", "Supports", "SupportsName", "FirstHatch", "KeepOriginal"}},
        {WriteMachineBlock(xml, p.zidu),
         {"DownFaceOverlapped", "CureDepth", "UpfaceAngle", "DownfaceAngle", "FilterOffsetValue", "FaceOptimization",
          "FaceFileringValue"}},
    });
    EXPECT_EQ(WriteMachineBlock(xml, p.merge),
              "<Parts>false</Parts><PartsName>parts.sli</PartsName><Supports>false</Supports><SupportsName>"
              "supports.sli</SupportsName><FirstHatch>true</FirstHatch><KeepOriginal>true</KeepOriginal>");
    EXPECT_EQ(WriteMachineBlock(xml, p.rpTools),
              "<CommandLineStl>-slice %%input%% -s %%thickness%%</CommandLineStl><CommandLineCli>-check %%input%%"
              "</CommandLineCli>");
    EXPECT_EQ(WriteMachineBlock(xml, p.tuskor),
              "<Format>3</Format><Cut1>7000000</Cut1><Cut2>14000000</Cut2><Cut1Var>100000</Cut1Var><Cut2Var>100000"
              "</Cut2Var><NumBorders>1</NumBorders><Offset>1000</Offset>");
}

TEST(PostParameters, ResetRules)
{
    // Overlap: 0 when built, 10 once reset or read.
    MBitmapExportParameters bitmap;
    EXPECT_EQ(bitmap.Overlap, 0);
    EXPECT_EQ(bitmap.Dpi, 14854);
    EXPECT_EQ(bitmap.MicronPerPixel, 1.71f);
    bitmap.SetDefaults();
    EXPECT_EQ(bitmap.Overlap, 10);
    Xml xml;
    MBitmapExportParameters read;
    ReadMachineBlock(xml, "BitmapExportParameters", "<Rows>4</Rows>", read);
    EXPECT_EQ(read.Overlap, 10);
    EXPECT_EQ(read.Rows, 4);

    // The holder's reset touches its two flags only.
    MPostParameters p = ChangedPost();
    const MPostParameters before = p;
    p.SetDefaults();
    EXPECT_TRUE(p.BordersFirst);
    EXPECT_FALSE(p.EnablePostProcessing);
    p.BordersFirst = before.BordersFirst;
    p.EnablePostProcessing = before.EnablePostProcessing;
    EXPECT_TRUE(p == before);

    // An element holding one flag resets the other and keeps the nested sets.
    p = ChangedPost();
    ReadMachineBlock(xml, "PostProcessing", "<EnablePostProcessing>true</EnablePostProcessing>", p);
    EXPECT_TRUE(p.BordersFirst);
    EXPECT_EQ(p.tuskor.Cut1, 2);
    // A nested element resets its own set only.
    ReadMachineBlock(xml, "PostProcessing", "<HatchParameters><Filter>9</Filter></HatchParameters>", p);
    EXPECT_EQ(p.hatch.Filter, 9);
    EXPECT_FALSE(p.hatch.EnableHatchings);
    EXPECT_EQ(p.tuskor.Cut1, 2);
}

TEST(PostParameters, NumbersInEitherExponentForm)
{
    const struct {
        const char* text;
        float micron;
        double offset;
    } cases[] = {
        {"1.5", 1.5f, 1.5},           {"1.5e+000", 1.5f, 1.5},
        {"1.5E0", 1.5f, 1.5},         {"2.5e-007", 2.5e-7f, 2.5e-7},
        {"2.5e-07", 2.5e-7f, 2.5e-7}, {"-4.0000000e+09", -4e9f, -4e9},
    };
    Xml xml;
    for (const auto& c : cases) {
        MPostParameters p;
        const std::string text = c.text;
        ReadMachineBlock(xml, "PostProcessing",
                         "<BitmapExportParameters><MicronPerPixel>" + text +
                             "</MicronPerPixel></BitmapExportParameters><SCDBExportParameters><OutlineOffset1>" + text +
                             "</OutlineOffset1></SCDBExportParameters>",
                         p);
        EXPECT_EQ(p.bitmap.MicronPerPixel, c.micron) << c.text;
        EXPECT_EQ(p.scdb.OutlineOffset1, c.offset) << c.text;
    }
}

TEST(PostParameters, TemplatesAreCopiedButNotCompared)
{
    MPostParameters a, b;
    b.rpTools.CommandLineStl = L"-other";
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(SameTemplates(a, b));
    a = b;
    EXPECT_TRUE(SameTemplates(a, b));
    const MPostParameters c(b);
    EXPECT_TRUE(SameTemplates(c, b));
    // Every other set takes part.
    b.zidu.FaceFileringValue = 51;
    EXPECT_FALSE(a == b);
    b = a;
    b.hatch.style.Staggered = true;
    EXPECT_FALSE(a == b);
}
