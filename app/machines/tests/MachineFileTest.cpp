#include <gtest/gtest.h>

#include <algorithm>
#include <any>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/files/MFileMemory.h"
#include "common/files/MFileName.h"
#include "common/strings/LoadResourceText.h"
#include "machines/MSAXMachine.h"
#include "MachineXmlSupport.h"
#include "platform/win/CodePage.h"
#include "platform/win/window/Prompter.h"
#include "slicing/formats/CLParameters.h"
#include "slicing/formats/SliceFormatCodes.h"

using machinetest::TopTags;
using machinetest::Xml;

namespace {

// A machine that differs from the defaults in the values directly in "Machine" and in
// every parameter set that takes part in equality, and in some that do not.
MSAXMachine NonDefault()
{
    MSAXMachine m;
    m.SetName(L"Big SLA");
    m.SetComments(L"Tuskor sla <first> & \u00DCmlaut");
    m.SetMaterialName(L"resin A");
    m.SetMachineClass(L"Stereo");
    m.SetUnit(MSAXMachine::Inch);
    m.GetZCompensation().ZCompensationValue = -1234;
    m.GetZCompensation().AngleFactors = {10000, 20000};
    MSAXMachinePlatform& p = m.GetPlatform();
    p.shape = MSAXMachinePlatform::Circle;
    p.envelope.Dx = 3000000;
    p.envelope.D = 3000000;
    p.position[1] = 250;
    MSAXMachineLaserOverlaps::Item band;
    band.Position = 500000;
    band.Width = 20000;
    p.overlaps.items.push_back(band);
    m.GetPostParameters().EnablePostProcessing = true;
    m.GetPostParameters().format.Format = SliceFormat::Pennox;
    m.GetSupport().SupportMethod = MSupportGlobal::VolumeSupport;
    m.GetExportPart().UseScaling = true;
    m.GetExportPart().ScaleX = 1.25f;
    m.GetCostFragments().Currency = L"EUR";
    m.GetSlicer().slice.Thickness = 777;
    m.GetWallThickness().ThinnerThan = 4321;
    m.GetDivazozOdire().SliceParameters.Thickness = 2500;
    m.GetZuvSlicer().SliceThickness = 0.25;
    LockedAreas::AreaDefinition area;
    area.kind = LockedAreas::RectangleKind();
    LockedAreas::Rectangle box;
    box.WidthX = 33;
    area.parameters = box;
    m.GetLockedAreas().definitions.areas[L"corner"] = area;
    return m;
}

std::vector<std::string> FolderEntries(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The content of "Machine" as a plain XML document writes it.
std::string MachineBody(Xml& xml, const MSAXMachine& m, bool* ok = nullptr)
{
    const std::string file = xml.Write(
        [&](MSAXWriter& w) {
            w.WriteStartTag(L"Machine");
            const bool written = m.Write(w);
            w.WriteEndTag(L"Machine");
            return written;
        },
        ok);
    std::string body = Xml::Body(file);
    const size_t b = body.find("<Machine>"), e = body.rfind("</Machine>");
    return b == std::string::npos || e == std::string::npos ? body : body.substr(b + 9, e - b - 9);
}

// A plain XML machine file with the given content of "Machine".
std::wstring MachineFile(const testsupport::TempFolder& folder, const std::string& name, const std::string& content)
{
    folder.Write(name, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Project><Machine>" + content +
                           "</Machine></Project>\n");
    return folder.WFile(name);
}

} // namespace

TEST(MachineFile, SavedMachineLoadsBackEqualIntoAFreshOne)
{
    testsupport::TempFolder folder("corvan-mmcf-");
    const MSAXMachine source = NonDefault();
    const std::wstring path = folder.WFile("big.mmcf");
    MSAXMachine saved(source);
    ASSERT_TRUE(saved.Save(MFileName(path.c_str())));
    // The overlap list went into the machine-line settings before writing.
    EXPECT_EQ(saved.GetPostParameters().tuskor.Cut1, 500000);

    MSAXMachine back;
    ASSERT_TRUE(back.Load(MFileName(path.c_str()), false));
    EXPECT_EQ(back, saved);
    EXPECT_EQ(back.GetComments(), source.GetComments());
    EXPECT_EQ(back.GetUnit(), MSAXMachine::Inch);
    EXPECT_EQ(back.GetZCompensation(), source.GetZCompensation());
    // Sets that take no part in equality are kept by the file all the same.
    EXPECT_EQ(back.GetSlicer().slice.Thickness, 777);
    EXPECT_EQ(back.GetWallThickness().ThinnerThan, 4321);
    EXPECT_EQ(back.GetDivazozOdire().SliceParameters.Thickness, 2500);
    EXPECT_DOUBLE_EQ(back.GetZuvSlicer().SliceThickness, 0.25);
    ASSERT_EQ(back.GetLockedAreas().definitions.areas.count(L"corner"), 1u);
    EXPECT_DOUBLE_EQ(
        std::any_cast<LockedAreas::Rectangle>(back.GetLockedAreas().definitions.areas[L"corner"].parameters).WidthX,
        33);
    EXPECT_EQ(back.GetPlatform().overlaps.GetOlderOverlaps(), &back.GetPostParameters().tuskor);

    // Saving again replaces the file and leaves nothing beside it.
    saved.SetComments(L"second");
    ASSERT_TRUE(saved.Save(MFileName(path.c_str())));
    MSAXMachine again;
    ASSERT_TRUE(again.Load(MFileName(path.c_str()), false));
    EXPECT_EQ(again.GetComments(), L"second");
    EXPECT_EQ(FolderEntries(folder.Path()), std::vector<std::string>{"big.mmcf"});
}

TEST(MachineFile, FailedSaveLeavesTheOldFile)
{
    testsupport::TempFolder folder("corvan-mmcf-");
    const std::wstring path = folder.WFile("m.mmcf");
    MSAXMachine good;
    ASSERT_TRUE(good.Save(MFileName(path.c_str())));
    const std::string before = folder.Read("m.mmcf");

    // A support method without a word cannot be written.
    MSAXMachine bad;
    bad.GetSupport().SupportMethod = 99;
    EXPECT_FALSE(bad.Save(MFileName(path.c_str())));
    EXPECT_EQ(folder.Read("m.mmcf"), before);
    EXPECT_EQ(FolderEntries(folder.Path()), std::vector<std::string>{"m.mmcf"});

    // No folder to write in.
    EXPECT_FALSE(good.Save(MFileName(folder.WFile("missing/m.mmcf").c_str())));
}

TEST(MachineFile, SaveAsNamesTheMachineAfterTheFile)
{
    testsupport::TempFolder folder("corvan-mmcf-");
    MSAXMachine m;
    ASSERT_TRUE(m.SaveAs(MFileName(folder.WFile("Big SLA.mmcf").c_str())));
    EXPECT_EQ(m.GetName(), L"Big SLA");
    MSAXMachine back;
    ASSERT_TRUE(back.Load(MFileName(folder.WFile("Big SLA.mmcf").c_str()), false));
    EXPECT_EQ(back.GetName(), L"Big SLA");
}

TEST(MachineFile, ChildrenInTheirOrderAndCheckedByAnotherParser)
{
    Xml xml;
    const MSAXMachine m;
    bool ok = false;
    const std::string body = MachineBody(xml, m, &ok);
    ASSERT_TRUE(ok);
    const std::vector<std::string> order = {
        "Name",          "Comments",       "Material",     "Unit",           "ZCompensation",
        "Platform",      "Slicer",         "PostProcessing", "Support",      "ExportPart",
        "CostFragments", "BuildTimeCalculation", "VudezorIris", "Nesting",   "WallThickness",
        "ZCompensationParameters", "ZUVSlicer", "DivazozOdire", "MachineClass", "LockedAreas"};
    EXPECT_EQ(TopTags(body), order);
    EXPECT_EQ(body.substr(0, body.find("<Platform>")),
              "<Name>Untitled</Name><Comments></Comments><Material><Name></Name></Material><Unit>Mm</Unit>"
              "<ZCompensation>1000</ZCompensation>");
    // The powder-bed sets inside a machine keep internal units.
    EXPECT_NE(body.find("<Thickness>5000</Thickness>"), std::string::npos);

    testsupport::TempFolder folder("corvan-mmcf-");
    folder.Write("machine.xml", xml.Write([&](MSAXWriter& w) {
        w.WriteStartTag(L"Machine");
        const bool written = NonDefault().Write(w);
        w.WriteEndTag(L"Machine");
        return written;
    }));
    if (std::system("command -v xmllint >/dev/null 2>&1") == 0)
        EXPECT_EQ(std::system(("xmllint --noout '" + folder.File("machine.xml") + "'").c_str()), 0);
}

TEST(MachineFile, ReadingTheValuesDirectlyInMachine)
{
    testsupport::TempFolder folder("corvan-mmcf-");
    const MSAXMachine fresh;

    // Only a name: everything else at its defaults.
    MSAXMachine named;
    ASSERT_TRUE(named.Load(MFileName(MachineFile(folder, "a.xml", "<Name>Only</Name>").c_str()), false));
    MSAXMachine expected;
    expected.SetName(L"Only");
    EXPECT_EQ(named, expected);
    EXPECT_EQ(named.GetDivazozOdire().SliceParameters.Thickness, fresh.GetDivazozOdire().SliceParameters.Thickness);

    struct Case {
        const char* content;
        std::wstring name, material, comments;
        int32_t unit;
    };
    const Case cases[] = {
        {"<Material><Name>resin</Name></Material><Name>M</Name>", L"M", L"resin", L"kept", MSAXMachine::Inch},
        {"<Comments>new</Comments><Unit>Mm</Unit>", L"old", L"", L"new", MSAXMachine::Millimetre},
        {"<Unit>mm</Unit><Unknown><Name>x</Name></Unknown>", L"old", L"", L"kept", MSAXMachine::Inch},
        {"<Unit>Inch</Unit><MachineClass>Powder</MachineClass>", L"old", L"", L"kept", MSAXMachine::Inch},
    };
    for (const Case& c : cases) {
        MSAXMachine m;
        m.SetName(L"old");
        m.SetComments(L"kept");
        m.SetUnit(MSAXMachine::Inch);
        ASSERT_TRUE(m.Load(MFileName(MachineFile(folder, "c.xml", c.content).c_str()), false)) << c.content;
        EXPECT_EQ(m.GetName(), c.name) << c.content;
        EXPECT_EQ(m.GetMaterialName(), c.material) << c.content;
        EXPECT_EQ(m.GetComments(), c.comments) << c.content;
        EXPECT_EQ(m.GetUnit(), c.unit) << c.content;
    }
    MSAXMachine classed;
    ASSERT_TRUE(classed.Load(MFileName(MachineFile(folder, "d.xml", "<MachineClass>Powder</MachineClass>"
                                                                    "<ZCompensation>-77</ZCompensation>")
                                           .c_str()),
                             false));
    EXPECT_EQ(classed.GetMachineClass(), L"Powder");
    EXPECT_EQ(classed.GetZCompensation().ZCompensationValue, -77);

    // "ZCompensation" is a 32-bit long: its leading number, saturated.
    const std::pair<const char*, int32_t> longs[] = {
        {" 12abc", 12}, {"99999999999", INT32_MAX}, {"-99999999999", INT32_MIN}, {"abc", 5}, {"", 5}};
    for (const auto& [text, value] : longs) {
        MSAXMachine m;
        m.GetZCompensation().ZCompensationValue = 5;
        const std::string content = std::string("<ZCompensation>") + text + "</ZCompensation>";
        ASSERT_TRUE(m.Load(MFileName(MachineFile(folder, "z.xml", content).c_str()), false));
        EXPECT_EQ(m.GetZCompensation().ZCompensationValue, value) << text;
    }
}

TEST(MachineFile, LoadErrorsAnswerFalseWithOneMessage)
{
    testsupport::TempFolder folder("corvan-mmcf-");
    ResourceTextTable texts;
    texts.Set(704, L"\uFF8F\uFF7C\uFF9D");
    // The persistence library's error texts.
    for (unsigned id = 525; id <= 536; ++id)
        texts.Set(id, L"#" + std::to_wstring(id));
    ScopedResourceTextProvider provider(&texts);
    folder.Write("damaged.mmcf", "<?xml version=\"1.0\"?>\n<Project><Machine><Name>x</Na");
    folder.Write("other.mmcf", "plain words, no container");
    // A container whose document names an entry it does not hold.
    const std::string missingEntry = std::string(CORVAN_TEST_DATA) + "/missing-entry.mmcf";
    const std::wstring paths[] = {folder.WFile("missing.mmcf"), folder.WFile("damaged.mmcf"),
                                  folder.WFile("other.mmcf"), hvn::win::Utf8ToWide(missingEntry)};
    for (const std::wstring& path : paths) {
        MSAXMachine m;
        hvn::win::Prompter::ClearLog();
        EXPECT_FALSE(m.Load(MFileName(path.c_str()), false));
        EXPECT_TRUE(hvn::win::Prompter::Log().empty());
        EXPECT_FALSE(m.Load(MFileName(path.c_str()), true));
        const auto log = hvn::win::Prompter::Log();
        ASSERT_EQ(log.size(), 1u);
        const std::wstring head = L"\uFF8F\uFF7C\uFF9D '" + std::wstring(MFileName(path.c_str()).GET()) + L"'\n";
        EXPECT_EQ(log[0].text.substr(0, head.size()), head);
        // Then the error's own text.
        EXPECT_EQ(log[0].text.substr(head.size(), 1), L"#") << log[0].text;
        EXPECT_EQ(log[0].buttons, UINT(MB_OK));
    }
    hvn::win::Prompter::ClearLog();
}

TEST(MachineFile, EqualityLeavesOutTheSetsItDoesNotCompare)
{
    const MSAXMachine base = NonDefault();
    const std::vector<std::function<void(MSAXMachine&)>> ignored = {
        [](MSAXMachine& m) { m.GetSlicer().slice.Thickness = 1; },
        [](MSAXMachine& m) { m.GetDivazozOdire().SliceParameters.Thickness = 1; },
        [](MSAXMachine& m) { m.GetZuvSlicer().SliceThickness = 9; },
        [](MSAXMachine& m) { m.GetWallThickness().ThinnerThan = 1; },
        [](MSAXMachine& m) { m.GetLockedAreas().definitions.areas.clear(); },
        [](MSAXMachine& m) { m.GetPrepareOptions().Switches[0] = false; },
    };
    for (size_t i = 0; i < ignored.size(); ++i) {
        MSAXMachine m(base);
        ignored[i](m);
        EXPECT_TRUE(m == base) << i;
    }
    const std::vector<std::function<void(MSAXMachine&)>> compared = {
        [](MSAXMachine& m) { m.GetZCompensation().ZCompensationValue = 1; },
        [](MSAXMachine& m) { m.GetPostParameters().tuskor.Cut2 = 5; },
        [](MSAXMachine& m) { m.GetSupport().SupportMethod = MSupportGlobal::NoSupport; },
        [](MSAXMachine& m) { m.GetExportPart().ScaleY = 3; },
        [](MSAXMachine& m) { m.GetCostFragments().Currency = L"JPY"; },
        [](MSAXMachine& m) { m.SetMachineClass(L"General"); },
        [](MSAXMachine& m) { m.SetMaterialName(L""); },
    };
    for (size_t i = 0; i < compared.size(); ++i) {
        MSAXMachine m(base);
        compared[i](m);
        EXPECT_TRUE(m != base) << i;
    }
}

TEST(MachineFile, CopiesBindTheOverlapsToTheirOwnSettings)
{
    MSAXMachine source = NonDefault();
    MSAXMachine copy(source);
    MSAXMachine assigned;
    assigned = source;
    for (MSAXMachine* m : {&source, &copy, &assigned})
        EXPECT_EQ(m->GetPlatform().overlaps.GetOlderOverlaps(), &m->GetPostParameters().tuskor);
    // The source's settings change; the copies' stay.
    source.GetPlatform().overlaps.SyncOlderOverlaps();
    EXPECT_EQ(source.GetPostParameters().tuskor.Cut1, 500000);
    EXPECT_NE(assigned.GetPostParameters().tuskor.Cut1, 500000);
    EXPECT_EQ(assigned.GetDivazozOdire().SliceParameters.Thickness, 2500);
    EXPECT_NE(&assigned.GetDivazozOdire(), &source.GetDivazozOdire());
    // The preparation switches are the target's own.
    source.GetPrepareOptions().Switches[1] = false;
    assigned = source;
    EXPECT_TRUE(assigned.GetPrepareOptions().Switches[1]);
}

TEST(MachineFile, MachineLineTest)
{
    struct Case {
        int32_t dz;
        std::wstring comments;
        bool line;
    };
    const Case cases[] = {
        {8000000, L"tuskor sla", true},   {8010000, L"tuskor sla", false}, {8000000, L"", false},
        {8000000, L"A TUSKAAR", true},    {8000000, L"tusko", false},
    };
    for (const Case& c : cases) {
        MSAXMachine m;
        m.SetName(L"Tuskor");
        m.GetPlatform().envelope.Dx = 21500000;
        m.GetPlatform().envelope.Dy = 7200000;
        m.GetPlatform().envelope.Dz = c.dz;
        m.SetComments(c.comments);
        EXPECT_EQ(m.IsTuskorMachine(), c.line) << c.dz;
    }
}

TEST(MachineFile, OverlapsOfALineMachineFollowWhatTheFileGave)
{
    testsupport::TempFolder folder("corvan-mmcf-");
    const std::string envelope = "<Envelope><Dx>21500000</Dx><Dy>7200000</Dy><Dz>8000000</Dz></Envelope>";
    const std::string overlaps =
        "<LaserOverlaps><Overlap><Position>300000</Position><Width>10000</Width></Overlap></LaserOverlaps>";
    const std::string cuts = "<PostProcessing><Tuskor><Cut1>700000</Cut1><Cut1Var>30000</Cut1Var><Cut2Var>0</Cut2Var>"
                             "</Tuskor></PostProcessing>";
    struct Case {
        std::string comments, platform;
        int32_t cut1;
        int32_t bands;
    };
    const Case cases[] = {
        // The file's list goes into the settings.
        {"tuskor", "<Platform>" + envelope + overlaps + "</Platform>", 300000, 1},
        // Without a list the settings make it.
        {"tuskor", "<Platform>" + envelope + "</Platform>", 700000, 1},
        // Another machine is left as read.
        {"other", "<Platform>" + envelope + "</Platform>", 700000, 0},
    };
    for (const Case& c : cases) {
        MSAXMachine m;
        const std::wstring path =
            MachineFile(folder, "o.xml", "<Comments>" + c.comments + "</Comments>" + cuts + c.platform);
        ASSERT_TRUE(m.Load(MFileName(path.c_str()), false));
        EXPECT_EQ(m.GetPostParameters().tuskor.Cut1, c.cut1) << c.platform;
        EXPECT_EQ(m.GetPlatform().overlaps.Count(), c.bands) << c.platform;
    }
}

TEST(MachineFile, PlatformQueriesByScaling)
{
    struct Case {
        bool scaling;
        int32_t support;
        bool post;
        int16_t format;
        float sizeX, diameter;
    };
    const Case cases[] = {
        {false, MSupportGlobal::VolumeSupport, false, 0, 1000.0f, 1000.0f},
        {true, MSupportGlobal::VolumeSupport, false, 0, 500.0f, 250.0f},
        {true, MSupportGlobal::StereoSupport, false, SliceFormat::Pennox, 1000.0f, 250.0f},
        {true, MSupportGlobal::StereoSupport, true, SliceFormat::Pennox, 500.0f, 250.0f},
        {true, MSupportGlobal::StereoSupport, true, 0, 1000.0f, 250.0f},
    };
    for (const Case& c : cases) {
        MSAXMachine m;
        MSAXMachinePlatform& p = m.GetPlatform();
        p.envelope.Dx = p.envelope.Dy = p.envelope.Dz = p.envelope.D = 1000;
        p.position[0] = 10;
        p.position[1] = 20;
        MSAXMachineExportPart& e = m.GetExportPart();
        e.UseScaling = c.scaling;
        e.ScaleX = e.ScaleY = e.ScaleZ = 2.0f;
        e.ScaleRadius = 4.0f;
        m.GetSupport().SupportMethod = c.support;
        m.GetPostParameters().EnablePostProcessing = c.post;
        m.GetPostParameters().format.Format = c.format;
        EXPECT_FLOAT_EQ(m.GetPlatformSizeX(), c.sizeX);
        EXPECT_FLOAT_EQ(m.GetPlatformSizeZ(), c.sizeX);
        EXPECT_FLOAT_EQ(m.GetPlatformCenterX(), c.sizeX / 2 + 10);
        EXPECT_FLOAT_EQ(m.GetPlatformCenterY(), c.sizeX / 2 + 20);
        EXPECT_FLOAT_EQ(m.GetPlatformDiameter(), c.diameter);
        EXPECT_FLOAT_EQ(m.GetPlatformPositionY(), 20.0f);
    }
}

TEST(MachineFile, UndoRecordRestoresTheWholeDefinition)
{
    MSAXMachine source = NonDefault();
    source.GetPlatform().envelope.D = 12345;
    MFileMemory file;
    ASSERT_TRUE(file.OPEN_WRITE(64, nullptr));
    ASSERT_TRUE(source.Serialize(file));
    file.FLUSH();
    std::vector<unsigned char> bytes(file.GET_BUFFER(), file.GET_BUFFER() + file.SIZE());

    MSAXMachine back;
    MFileMemory in;
    ASSERT_TRUE(in.OPEN_READ(int32_t(bytes.size()), bytes.data()));
    ASSERT_TRUE(back.Load(in));
    EXPECT_EQ(back, source);
    EXPECT_EQ(back.GetPlatform().envelope.D, 12345);
    EXPECT_EQ(back.GetSlicer().slice.Thickness, 777);
    EXPECT_EQ(back.GetDivazozOdire().SliceParameters.Thickness, 2500);

    // A count beyond the bytes left is refused before anything is read.
    std::vector<unsigned char> bloated = bytes;
    bloated[4] = bloated[5] = bloated[6] = 0xFF;
    MFileMemory over;
    ASSERT_TRUE(over.OPEN_READ(int32_t(bloated.size()), bloated.data()));
    MSAXMachine target;
    target.SetName(L"kept");
    EXPECT_FALSE(target.Load(over));
    EXPECT_EQ(target.GetName(), L"kept");
}
