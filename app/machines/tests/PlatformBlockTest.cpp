#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/mesh/core/MStlBase.h"
#include "machines/process/MPostParameters.h"
#include "machines/MSAXMachine.h"
#include "MachineXmlSupport.h"

namespace {

using machinetest::ReadMachineBlock;
using machinetest::Tags;
using machinetest::WriteMachineBlock;
using machinetest::Xml;

using Overlaps = MSAXMachineLaserOverlaps;

Overlaps::Item Band(int32_t position, int32_t width, int32_t orientation = Overlaps::Item::AlongX)
{
    Overlaps::Item item;
    item.Position = position;
    item.Width = width;
    item.Orientation = orientation;
    return item;
}

MKyvernMaterialsParams Material(const wchar_t* resin, bool available)
{
    MKyvernMaterialsParams m;
    m.Resin = resin;
    m.Available = available;
    return m;
}

MSAXMachineKyvernParameters ChangedKyvern()
{
    MSAXMachineKyvernParameters k;
    k.ParentMachine = L"K <1> & 2";
    k.paths.NumberOfPaths = 3;
    k.paths.Widths = {10, -10, 12};
    k.nesting.DistanceBetweenParts = -7;
    k.nesting.IsRotationAllowed = true;
    MKyvernMaterialsParams m = Material(L"grey", false);
    m.HighSpeedAllowed = false;
    m.DefaultSurfaceQuality = 2;
    m.DefaultBuildStyle = 3;
    m.PlatformSize = {1, -2, 2147483647};
    k.buildParams.materials = {m, Material(L"clear", true)};
    k.buildParams.CurrentMaterial = 1;
    k.buildParams.BuildStyle = 4;
    k.buildParams.SurfaceQuality = 5;
    k.buildParams.SupportStyle = 6;
    return k;
}

MSAXMachinePlatform ChangedPlatform()
{
    MSAXMachinePlatform p;
    p.shape = MSAXMachinePlatform::Circle;
    p.envelope.Dx = 3000000;
    p.envelope.Dy = 2000000;
    p.envelope.Dz = -1;
    p.position = {-5, 6, 2147483647};
    p.defaultPartPosition = {-2147483647 - 1, 0, 9};
    p.kyvern = ChangedKyvern();
    p.overlaps.items = {Band(7000000, 100000), Band(-3, 4, Overlaps::Item::AlongY)};
    p.overlaps.items[1].Color = MColor(0.25f, 0.5f, 0.75f, 1);
    auto* mesh = new MStlBase();
    const int32_t a[3] = {0, 0, 0}, b[3] = {10, 0, 0}, c[3] = {0, 10, 0};
    mesh->AddTriangle(a, b, c);
    p.SetPlatformMesh(mesh);
    return p;
}

} // namespace

TEST(PlatformBlock, RoundTripsInElementOrderIntoAPlatformHoldingOtherValues)
{
    Xml xml;
    const MSAXMachinePlatform changed = ChangedPlatform();
    MSAXMachinePlatform other;
    other.envelope.Dy = 5;
    other.kyvern.paths.Widths = {1};
    other.overlaps.items = {Band(1, 1)};
    const std::string body = machinetest::ExpectRoundTrip(
        xml, "Platform", changed, other,
        {"Shape", "Envelope", "Position", "DefaultPartPosition", "Kyvern", "LaserOverlaps", "PlatformStl"});
    MSAXMachinePlatform read;
    ReadMachineBlock(xml, "Platform", body, read);
    EXPECT_TRUE(read.overlaps.IsReadFromFile());
    EXPECT_EQ(read.envelope.D, 3000000);
    EXPECT_EQ(read.kyvern.buildParams.materials[0].Resin, L"grey");
    EXPECT_EQ(read.kyvern.buildParams.materials[0].PlatformSize, changed.kyvern.buildParams.materials[0].PlatformSize);
    EXPECT_TRUE(read.overlaps.Color(1) == MColor(0.25f, 0.5f, 0.75f, 1));
    ASSERT_NE(read.GetPlatformMesh(), nullptr);
    EXPECT_EQ(read.GetPlatformMesh()->CountTriangles(), 1u);

    // Pushed for an element without children, the platform resets all but its envelope
    // and its mesh.
    ReadMachineBlock(xml, "Platform", "", read);
    MSAXMachinePlatform expected;
    expected.envelope = changed.envelope;
    EXPECT_TRUE(read == expected);
    EXPECT_EQ(read.envelope.Dx, 3000000);
    EXPECT_NE(read.GetPlatformMesh(), nullptr);
}

TEST(PlatformBlock, DefaultPlatformWritesNoMeshAndPointsWithTheirBlanks)
{
    Xml xml;
    bool ok = false;
    EXPECT_EQ(WriteMachineBlock(xml, MSAXMachinePlatform(), &ok),
              "<Shape>Box</Shape><Envelope><Dx>100000000</Dx><Dy>100000000</Dy><Dz>100000000</Dz></Envelope>"
              "<Position>0 0 40000 </Position><DefaultPartPosition>100000 100000 100000 </DefaultPartPosition>"
              "<Kyvern><ParentMachine></ParentMachine><Paths><NumberOfPaths>0</NumberOfPaths><Widths></Widths>"
              "</Paths><Nesting><DistanceBetweenParts>0</DistanceBetweenParts><IsFlippingAllowed>false"
              "</IsFlippingAllowed><IsRotationAllowed>false</IsRotationAllowed></Nesting><BuildParams>"
              "<CurrentMaterial>-1</CurrentMaterial><Materials></Materials><BuildStyle>0</BuildStyle><SurfaceQuality>0"
              "</SurfaceQuality><SupportStyle>0</SupportStyle></BuildParams></Kyvern><LaserOverlaps></LaserOverlaps>");
    EXPECT_TRUE(ok);
}

TEST(PlatformBlock, ShapeWordsAndPointTexts)
{
    struct Case {
        const char* element;
        int32_t shape;
        std::array<int32_t, 3> position;
    };
    // Each after a circle at (1, 2, 3).
    const Case cases[] = {
        {"<Shape>Box</Shape>", MSAXMachinePlatform::Box, {1, 2, 3}},
        {"<Shape>circle</Shape><Position>7 8 9</Position>", MSAXMachinePlatform::Circle, {7, 8, 9}},
        {"<Position>\n -7\t8 9 10</Position>", MSAXMachinePlatform::Circle, {-7, 8, 9}},
        {"<Position>4 5</Position>", MSAXMachinePlatform::Circle, {1, 2, 3}},
        {"<Position>4 5 x</Position>", MSAXMachinePlatform::Circle, {1, 2, 3}},
        {"<Position>4 5 2147483648</Position>", MSAXMachinePlatform::Circle, {1, 2, 3}},
        {"<Position></Position>", MSAXMachinePlatform::Circle, {1, 2, 3}},
    };
    Xml xml;
    for (const Case& c : cases) {
        MSAXMachinePlatform p;
        ReadMachineBlock(xml, "Platform", std::string("<Shape>Circle</Shape><Position>1 2 3</Position>") + c.element,
                         p);
        EXPECT_EQ(p.shape, c.shape) << c.element;
        EXPECT_EQ(p.position, c.position) << c.element;
    }
}

TEST(PlatformBlock, ResetKeepsEnvelopeAndMeshAndEqualityIgnoresTheMesh)
{
    MSAXMachinePlatform p = ChangedPlatform();
    p.SetDefaults();
    EXPECT_EQ(p.shape, MSAXMachinePlatform::Box);
    EXPECT_EQ(p.position, (std::array<int32_t, 3>{0, 0, 40000}));
    EXPECT_EQ(p.defaultPartPosition, (std::array<int32_t, 3>{100000, 100000, 100000}));
    EXPECT_TRUE(p.kyvern == MSAXMachineKyvernParameters());
    EXPECT_EQ(p.overlaps.Count(), 0);
    EXPECT_EQ(p.envelope.Dx, 3000000);
    ASSERT_NE(p.GetPlatformMesh(), nullptr);

    MSAXMachinePlatform bare = p;
    bare.SetPlatformMesh(nullptr);
    EXPECT_TRUE(bare == p);
    bare.envelope.D = 1; // the reference size is not compared either
    EXPECT_TRUE(bare == p);
    bare.overlaps.items = {Band(1, 2)};
    EXPECT_FALSE(bare == p);
}

TEST(PlatformBlock, EnvelopeReferenceSizeFollowsDxOnly)
{
    Xml xml;
    MSAXMachineEnvelope e;
    ReadMachineBlock(xml, "Envelope", "<Dx>3000000</Dx><Dy>7</Dy>", e);
    EXPECT_EQ(e.Dx, 3000000);
    EXPECT_EQ(e.D, 3000000);
    EXPECT_EQ(e.Dy, 7);
    EXPECT_EQ(e.Dz, 100000000);
    ReadMachineBlock(xml, "Envelope", "<Dy>8</Dy><Dx>x</Dx>", e);
    EXPECT_EQ(e.D, 100000000);
    EXPECT_EQ(e.Dy, 8);
    EXPECT_EQ(WriteMachineBlock(xml, e), "<Dx>100000000</Dx><Dy>8</Dy><Dz>100000000</Dz>");
    machinetest::Scale scale(1000);
    EXPECT_EQ(MSAXMachineEnvelope().D, 10000000);
}

TEST(LaserOverlaps, AccessorsThrowOutsideTheBands)
{
    Overlaps o;
    o.items = {Band(5, 6, Overlaps::Item::AlongY)};
    EXPECT_EQ(o.Orientation(0), Overlaps::Item::AlongY);
    EXPECT_EQ(o.Position(0), 5);
    EXPECT_EQ(o.Width(0), 6);
    EXPECT_TRUE(o.Color(0) == MColor(1, 0, 0, 1));
    for (int32_t index : {1, -1, 2147483647}) {
        EXPECT_THROW(o.Orientation(index), IOverlaps::BadNumberException) << index;
        EXPECT_THROW(o.Position(index), IOverlaps::BadNumberException) << index;
        EXPECT_THROW(o.Width(index), IOverlaps::BadNumberException) << index;
        EXPECT_THROW(o.Color(index), IOverlaps::BadNumberException) << index;
    }
    const IOverlaps& bands = o;
    try {
        bands.Position(1);
        ADD_FAILURE();
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()), "");
    }
}

TEST(LaserOverlaps, OlderTwoBandFormFollowsTheListAndBack)
{
    struct Case {
        std::vector<Overlaps::Item> list;
        int32_t older[4]; // first position, width, second position, width
        std::vector<std::pair<int32_t, int32_t>> fromOlder;
    };
    const Case cases[] = {
        {{}, {0, 0, 0, 0}, {}},
        {{Band(10, 2)}, {10, 2, 0, 0}, {{10, 2}}},
        {{Band(10, 2), Band(20, 3)}, {10, 2, 20, 3}, {{10, 2}, {20, 3}}},
        {{Band(10, 2), Band(20, 3), Band(30, 4)}, {10, 2, 20, 3}, {{10, 2}, {20, 3}}},
        {{Band(0, 2), Band(20, 3)}, {0, 2, 20, 3}, {{20, 3}}},
        {{Band(10, 2), Band(20, 0)}, {10, 2, 20, 0}, {{10, 2}}},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        MTuskorSettings older;
        Overlaps o;
        o.SetOlderOverlaps(&older);
        o.items.assign(c.list.begin(), c.list.end());
        o.SyncOlderOverlaps();
        EXPECT_EQ((std::vector<int32_t>{older.Cut1, older.Cut1Var, older.Cut2, older.Cut2Var}),
                  std::vector<int32_t>(c.older, c.older + 4))
            << i;
        // Back: the older bands go in front of what the list holds.
        o.items = {Band(99, 1, Overlaps::Item::AlongY)};
        o.OlderOverlapsToList();
        ASSERT_EQ(o.Count(), int32_t(c.fromOlder.size() + 1)) << i;
        for (size_t k = 0; k < c.fromOlder.size(); ++k) {
            EXPECT_EQ(o.Position(int32_t(k)), c.fromOlder[k].first) << i;
            EXPECT_EQ(o.Width(int32_t(k)), c.fromOlder[k].second) << i;
            EXPECT_EQ(o.Orientation(int32_t(k)), Overlaps::Item::AlongX) << i;
        }
        EXPECT_EQ(o.Position(o.Count() - 1), 99) << i;
    }

    // Unbound, neither direction does anything.
    Overlaps unbound;
    unbound.items = {Band(1, 1)};
    unbound.SyncOlderOverlaps();
    unbound.OlderOverlapsToList();
    EXPECT_EQ(unbound.Count(), 1);
}

TEST(LaserOverlaps, CopiesNeverReachIntoAnotherMachinesOlderForm)
{
    MTuskorSettings mine, theirs;
    Overlaps source;
    source.SetOlderOverlaps(&theirs);
    source.SetReadFromFile(true);
    source.items = {Band(10, 2)};
    const Overlaps copy(source);
    EXPECT_EQ(copy.GetOlderOverlaps(), nullptr);
    EXPECT_TRUE(copy.IsReadFromFile());
    Overlaps target;
    target.SetOlderOverlaps(&mine);
    target = source;
    EXPECT_EQ(target.GetOlderOverlaps(), &mine);
    target.SyncOlderOverlaps();
    EXPECT_EQ(mine.Cut1, 10);
    EXPECT_EQ(theirs.Cut1, MTuskorSettings().Cut1);

    // A platform copied alone holds no binding either.
    MSAXMachinePlatform platform;
    platform.overlaps.SetOlderOverlaps(&theirs);
    const MSAXMachinePlatform copied(platform);
    EXPECT_EQ(copied.overlaps.GetOlderOverlaps(), nullptr);
}

TEST(LaserOverlaps, BandElementsOrientationAndColourTexts)
{
    struct Case {
        const char* content;
        int32_t orientation;
        MColor color;
    };
    // Each read into an overlap along Y with colour (0, 0, 1, 0.5) before the push; the
    // push gives X and red.
    const Case cases[] = {
        {"<Orientation>Y</Orientation>", 1, {1, 0, 0, 1}},
        {"<Orientation>Y</Orientation><Orientation>x</Orientation>", 1, {1, 0, 0, 1}},
        {"<Orientation>y</Orientation>", 0, {1, 0, 0, 1}},
        {"<Color>4278190335</Color>", 0, {1, 0, 0, 1}},
        {"<Color>16711680 </Color>", 0, {0, 0, 1, 0}},
        {"<Color>0.25 0.5 0.75 1</Color>", 0, {0.25f, 0.5f, 0.75f, 1}},
        {"<Color></Color>", 0, {1, 0, 0, 1}},
        {"<Color>4294967296</Color>", 0, {1, 0, 0, 1}},
    };
    Xml xml;
    for (const Case& c : cases) {
        Overlaps o;
        ReadMachineBlock(xml, "LaserOverlaps", std::string("<Overlap>") + c.content + "</Overlap>", o);
        ASSERT_EQ(o.Count(), 1) << c.content;
        EXPECT_EQ(o.Orientation(0), c.orientation) << c.content;
        EXPECT_TRUE(o.Color(0) == c.color) << c.content;
    }

    Overlaps a, b;
    a.items = {Band(1, 2, 1)};
    b.items = {Band(1, 2, 1)};
    b.items[0].Color = MColor(0, 1, 0, 1);
    EXPECT_TRUE(a == b);
    b.items[0].Orientation = 0;
    EXPECT_FALSE(a == b);

    // An orientation without a word is written as an empty text; the colour keeps its
    // trailing blank.
    a.items[0].Orientation = 5;
    bool ok = false;
    EXPECT_EQ(WriteMachineBlock(xml, a, &ok),
              "<Overlap><Orientation></Orientation><Position>1</Position><Width>2</Width><Color>1 0 0 1 </Color>"
              "</Overlap>");
    EXPECT_TRUE(ok);
}

TEST(KyvernParameters, WidthTexts)
{
    const std::pair<const char*, std::vector<int32_t>> cases[] = {
        {"10 10 12 ", {10, 10, 12}},
        {"10  20", {10, 20}},
        {"\t10\n20 ", {10, 20}},
        {"x 7 -3 +4 5mm", {0, 7, -3, 4, 5}},
        {"2147483648 -2147483649 99999999999999999999", {2147483647, -2147483647 - 1, 2147483647}},
        {"", {}},
    };
    Xml xml;
    for (const auto& [text, widths] : cases) {
        MSAXMachineKyvernPaths paths;
        ReadMachineBlock(xml, "Paths", std::string("<Widths>1</Widths><Widths>") + text + "</Widths>", paths);
        EXPECT_EQ(paths.Widths, widths) << text;
    }
    MSAXMachineKyvernPaths paths;
    paths.Widths = {10, 10, 12};
    EXPECT_EQ(WriteMachineBlock(xml, paths), "<NumberOfPaths>0</NumberOfPaths><Widths>10 10 12 </Widths>");
}

TEST(KyvernParameters, MaterialsReplaceStrayMaterialsAppendAndEqualityCountsThem)
{
    Xml xml;
    MSAXMachineKyvernBuildParams build;
    const auto resins = [&build] {
        std::vector<std::wstring> r;
        for (const MKyvernMaterialsParams& m : build.materials)
            r.push_back(m.Resin);
        return r;
    };
    ReadMachineBlock(xml, "BuildParams",
                     "<Materials><Material><Resin>a</Resin></Material></Materials>"
                     "<Material><Resin>b</Resin><Available>false</Available></Material>"
                     "<Materials><Material><Resin>c</Resin><Unknown><Resin>z</Resin></Unknown></Material>"
                     "<Material><PlatformSize>1 2 3</PlatformSize></Material></Materials>"
                     "<Material><Resin>d</Resin></Material>",
                     build);
    EXPECT_EQ(resins(), (std::vector<std::wstring>{L"c", L"", L"d"}));
    EXPECT_EQ(build.materials[1].PlatformSize, (std::array<int32_t, 3>{1, 2, 3}));
    EXPECT_TRUE(build.materials[1].Available);

    MSAXMachineKyvernBuildParams other = build;
    other.materials[0].Resin = L"other";
    other.materials[0].Available = false;
    EXPECT_TRUE(other == build);
    other.materials.pop_back();
    EXPECT_FALSE(other == build);

    bool ok = false;
    EXPECT_EQ(WriteMachineBlock(xml, Material(L"r", false), &ok),
              "<Material><Resin>r</Resin><Available>false</Available><HighQualityAllowed>true</HighQualityAllowed>"
              "<HighSpeedAllowed>true</HighSpeedAllowed><DefaultSurfaceQuality>0</DefaultSurfaceQuality>"
              "<DefaultBuildStyle>0</DefaultBuildStyle><PlatformSize>0 0 0 </PlatformSize></Material>");
    EXPECT_TRUE(ok);
}

TEST(KyvernParameters, AvailableMaterialIndex)
{
    const MSAXMachineKyvernBuildParams::Materials materials = {Material(L"a", true), Material(L"b", false),
                                                               Material(L"c", true)};
    const std::pair<int32_t, int32_t> cases[] = {{0, 0}, {1, 0}, {2, 1}, {3, -1}, {-1, -1}};
    for (const auto& [i, index] : cases)
        EXPECT_EQ(MSAXMachineKyvernBuildParams::AvailableMaterialIndex(materials, i), index) << i;
    const MSAXMachineKyvernBuildParams::Materials noneFirst = {Material(L"a", false), Material(L"b", true)};
    EXPECT_EQ(MSAXMachineKyvernBuildParams::AvailableMaterialIndex(noneFirst, 0), -1);
    EXPECT_EQ(MSAXMachineKyvernBuildParams::AvailableMaterialIndex(noneFirst, 1), 0);
}
