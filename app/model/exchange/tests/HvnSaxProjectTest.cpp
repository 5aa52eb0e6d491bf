/*
 * Tests the project exchange writer and reader through files in a scratch folder. Meshes go
 * through a full round trip, while hand-built XML made with WriteFile and Tag drives the reader
 * into cases the writer would not produce. Reports are caught by a recorder that installs itself
 * as the process-wide receiver for its lifetime, and the header validation tests swap in a fake
 * validator, a private registry folder and the prompt log. Several tests depend on who owns the
 * meshes: the reader does until GetMeshes is called, and after that the test has to delete them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "model/exchange/IHvnSaxProjectReporting.h"
#include "kernel/formats/tests/MeshXmlTestSupport.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/elements/MSAXTypedValues.h"
#include "kernel/mesh/tests/MeshFixtures.h"
#include "model/exchange/HvnSaxProjectReader.h"
#include "model/exchange/HvnSaxProjectWriter.h"
#include "platform/win/CodePage.h"
#include "platform/win/window/Prompter.h"
#include "platform/win/files/Registry.h"
#include "xmlpersist/MSAXWriter.h"
#include "xmlpersist/SAXCompatibility.h"

namespace {

// The library writes UTF-16LE with a byte-order mark; Read gives the (ASCII) layout narrow.
class Scratch : public meshxml::Scratch {
public:
    std::string Read(const char* name) const
    {
        const std::string bytes = meshxml::Scratch::Read(name);
        // Without the mark FF FE the bytes are returned as they are. With it, each pair becomes
        // one character: 41 00 gives A, and a pair whose second byte is not zero gives a question
        // mark. An odd last byte is dropped.
        if (bytes.size() >= 2 && uint8_t(bytes[0]) == 0xFF && uint8_t(bytes[1]) == 0xFE) {
            std::string narrow;
            for (size_t i = 2; i + 1 < bytes.size(); i += 2)
                narrow.push_back(bytes[i + 1] ? '?' : bytes[i]);
            return narrow;
        }
        return bytes;
    }
};

// Keeps what the reader and writer report while it is installed.
class ReportRecorder : public IHvnSaxProjectReporting {
public:
    enum Kind { Problem, Issue };
    // There is one receiver at a time, so constructing a recorder replaces whichever was installed
    // before it.
    ReportRecorder() { InstallHvnSaxProjectReporting(this); }
    ~ReportRecorder() override { RemoveHvnSaxProjectReporting(this); }
    void ReportProblem(const wchar_t* text) const override { m_reports.push_back({Problem, text}); }
    void ReportIssue(const wchar_t* text) const override { m_reports.push_back({Issue, text}); }

    bool Has(Kind kind, const std::wstring& text) const
    {
        // Kind and whole text must both match, including trailing spaces in the message.
        return std::find(m_reports.begin(), m_reports.end(), std::make_pair(kind, text)) != m_reports.end();
    }
    bool Empty() const { return m_reports.empty(); }

private:
    // Mutable because the reporting interface declares its methods const.
    mutable std::vector<std::pair<Kind, std::wstring>> m_reports;
};

// Removes white space between elements, so that the written layout can be matched.
std::string Compact(const std::string& xml)
{
    // Only white space that stands between a closing and an opening bracket goes, so the blanks
    // between the numbers of a matrix stay.
    return std::regex_replace(xml, std::regex(">\\s+<"), "><");
}

// Builds a header that names the given product line and version as the file's writer, with the
// last two version numbers zero. It lists no readable-by entries; a test adds those itself.
MSAXCompatibilityInfo WrittenBy(const std::wstring& line, int32_t major, int32_t minor = 0)
{
    MSAXCompatibilityInfo info;
    info.SetCurrentProduct(MSAXProductInfo(line, major, minor, 0, 0));
    return info;
}

// A plain XML exchange file with the given header and a body written by `body`.
bool WriteFile(const std::wstring& path, const MSAXCompatibilityInfo& info,
               const std::function<void(MSAXWriter&)>& body)
{
    // The compatibility header goes before the body. The result of Close is returned, so a file
    // that could not be finished fails the calling test.
    MSAXWriter w;
    if (!w.OpenXMLBase64(path.c_str()))
        return false;
    info.Write(w);
    body(w);
    return w.Close();
}

// The header for tests about the body of a file, where the version check has to pass.
MSAXCompatibilityInfo ExchangeInfo()
{
    MSAXCompatibilityInfo info;
    FillExchangeCompatibilityInfo(info);
    return info;
}

// Writes the start tag on construction and the end tag on destruction, so the nesting of elements
// follows the C++ scopes. Several tags in one scope close in reverse order, innermost first. The
// name is kept as a pointer and must outlive the tag, as a literal does.
struct Tag {
    MSAXWriter& w;
    const wchar_t* name;
    Tag(MSAXWriter& writer, const wchar_t* n) : w(writer), name(n) { w.WriteStartTag(name); }
    ~Tag() { w.WriteEndTag(name); }
};

void WriteCoordinateSystem(MSAXWriter& w, unsigned id, const MMTransformMatrix& m)
{
    Tag cs(w, L"CoordinateSystem");
    w.WriteValue(L"id", id);
    // Each system written here refers to 0, no parent; the reader gives a null To for it.
    w.WriteValue(L"To", 0u);
    SaxWriteValue(w, L"TransformMatrix", m);
}

void ExpectNear(double x, double y, double z, double ex, double ey, double ez)
{
    EXPECT_NEAR(x, ex, 1e-9);
    EXPECT_NEAR(y, ey, 1e-9);
    EXPECT_NEAR(z, ez, 1e-9);
}

// ---------------------------------------------------------------------------------------
// Writing and reading meshes

class ExchangeRoundTrip : public ::testing::TestWithParam<std::tuple<bool, int32_t>> {};

// Writes two meshes and reads them back in each combination of plain or zipped file and
// compression setting. The written layout is checked only for plain files, the only ones whose
// text can be searched directly.
TEST_P(ExchangeRoundTrip, TwoMeshesKeepGeometryLabelsAndReferenceNumbers)
{
    const auto [plain, compression] = GetParam();
    Scratch dir;
    MStlBase a, b;
    fixtures::AddCube(a, 100);
    fixtures::AddGrid(b, 3);
    a.SetName(L"Cube");
    b.SetName(L"Grid \u00e4");
    {
        HvnSaxProjectWriter writer;
        writer.MeshCompression = compression;
        writer.AddMesh(&a);
        // The second mesh is added by its registered ID and the first by pointer, so both ways of
        // adding go through the same round trip.
        writer.AddMesh(MRegisteredID<MStlBase>(MRegisteredIDRegistry<MStlBase>::Instance()->GetOrCreateEntry(&b)->id.value));
        ASSERT_TRUE(writer.Write(dir.File("two.qvkn").c_str(), plain));
    }
    if (plain) {
        // Numbers are handed out in order of need: the first mesh's system gets 1, the world it
        // refers to gets 2, and the second mesh's system gets 3. The second label holds a
        // non-ASCII letter and is left to the wildcard.
        const std::string xml = Compact(dir.Read("two.qvkn"));
        const std::regex layout(
            "<Database><Transforms><CoordinateSystems>"
            "<CoordinateSystem><id>1</id><To>2</To><TransformMatrix>[^<]*</TransformMatrix></CoordinateSystem>"
            "<CoordinateSystem><id>3</id><To>2</To><TransformMatrix>[^<]*</TransformMatrix></CoordinateSystem>"
            "</CoordinateSystems><World><CoordinateSystem><id>2</id><To>0</To>"
            "<TransformMatrix>1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1</TransformMatrix></CoordinateSystem></World>"
            "</Transforms><Objects><Object><Stl><CoordinateSystem>1</CoordinateSystem><Label>Cube</Label><Mesh>"
            ".*</Mesh></Stl></Object><Object><Stl><CoordinateSystem>3</CoordinateSystem>.*"
            "</Stl></Object></Objects></Database>");
        EXPECT_TRUE(std::regex_search(xml, layout)) << xml.substr(xml.find("<Database>"));
        EXPECT_NE(xml.find("<ReadableBy>"), std::string::npos);
        EXPECT_NE(xml.find("<FileVersion>"), std::string::npos);
    }

    // Declared outside the reader's scope, because the IDs are used after the reader is gone.
    std::vector<MRegisteredID<MStlBase>> meshes;
    {
        HvnSaxProjectReader reader;
        ASSERT_TRUE(reader.Read(dir.File("two.qvkn").c_str())) << reader.LibraryErrorCode;
        EXPECT_EQ(reader.ErrorCode, 0);
        // This call passes ownership of the meshes to the test, which deletes them at the end.
        meshes = reader.GetMeshes();
        ASSERT_EQ(meshes.size(), 2u);
        // Compares addresses: a second call has to return the same list, not build another.
        EXPECT_EQ(&reader.GetMeshes(), &reader.GetMeshes());
        EXPECT_EQ(reader.GetCoordinateSystems().size(), 2u);
        for (const auto& id : meshes) {
            EXPECT_TRUE(reader.GetMeshTransform(id).IsIdentity());
            for (const auto& object : reader.GetObjects())
                if (auto* stl = dynamic_cast<MSaxProjectObjectStl*>(object.get());
                    stl && stl->GetMeshID() == id.value) {
                    // Also an address check: the transform handed out must be the one inside the
                    // object's coordinate system, not an equal copy.
                    EXPECT_EQ(&reader.GetMeshTransform(id), &stl->GetCoordinateSystem()->Transform);
                }
        }
    }
    // The reader is gone; the meshes are the caller's.
    auto* registry = MRegisteredIDRegistry<MStlBase>::Instance();
    // The lookup goes by ID in the order the meshes were written, so entry 0 is the cube and entry
    // 1 the grid.
    MStlBase* ra = registry->FindEntry(meshes[0].value)->object;
    MStlBase* rb = registry->FindEntry(meshes[1].value)->object;
    ASSERT_NE(ra, nullptr);
    ASSERT_NE(rb, nullptr);
    EXPECT_EQ(std::wstring(ra->GetName()), L"Cube");
    EXPECT_EQ(std::wstring(rb->GetName()), L"Grid \u00e4");
    EXPECT_EQ(ra->CountTriangles(), a.CountTriangles());
    EXPECT_EQ(rb->CountTriangles(), b.CountTriangles());
    EXPECT_EQ(ra->CountPoints(), a.CountPoints());
    delete ra;
    delete rb;
}

// Five of the possible combinations are run. Three of them are plain, so the layout check covers
// settings 0, 1 and 3.
INSTANTIATE_TEST_SUITE_P(PlainAndZip, ExchangeRoundTrip,
                         ::testing::Values(std::make_tuple(true, 0), std::make_tuple(false, 0),
                                           std::make_tuple(true, 1), std::make_tuple(false, 2), std::make_tuple(true, 3)));

// The counterpart of the round trip: GetMeshes is not called here, so the mesh still belongs to
// the reader's object and disappears with it.
TEST(HvnSaxProjectReader, MeshesGoWithTheReaderUntilTheCallerTakesThem)
{
    Scratch dir;
    MStlBase a;
    fixtures::AddCube(a, 10);
    {
        HvnSaxProjectWriter writer;
        writer.AddMesh(&a);
        ASSERT_TRUE(writer.Write(dir.File("one.qvkn").c_str(), false));
    }
    uint32_t id = 0;
    {
        HvnSaxProjectReader reader;
        ASSERT_TRUE(reader.Read(dir.File("one.qvkn").c_str()));
        // Reaches the mesh through the object list, because asking for GetMeshes would take it
        // from the reader and spoil the test.
        auto* stl = dynamic_cast<MSaxProjectObjectStl*>(reader.GetObjects().at(0).get());
        ASSERT_NE(stl, nullptr);
        EXPECT_TRUE(stl->OwnsMesh());
        // The number is kept rather than a pointer, since a registry lookup by number can still be
        // made once the mesh is destroyed.
        id = stl->GetMeshID();
        ASSERT_NE(MRegisteredIDRegistry<MStlBase>::Instance()->FindEntry(id), nullptr);
    }
    EXPECT_EQ(MRegisteredIDRegistry<MStlBase>::Instance()->FindEntry(id), nullptr);
}

// With no mesh to be numbered first, the world system gets 1 instead of the 2 it has in the round
// trip. The empty lists are still written as elements.
TEST(HvnSaxProjectWriter, EmptyListWritesTheFrame)
{
    Scratch dir;
    HvnSaxProjectWriter writer;
    ASSERT_TRUE(writer.Write(dir.File("empty.xml").c_str(), true));
    const std::string xml = Compact(dir.Read("empty.xml"));
    EXPECT_NE(xml.find("<CompatibilityInfo>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<Database><Transforms><CoordinateSystems></CoordinateSystems><World><CoordinateSystem>"
                       "<id>1</id><To>0</To>"),
              std::string::npos)
        << xml;
    EXPECT_NE(xml.find("</World></Transforms><Objects></Objects></Database>"), std::string::npos) << xml;
}

TEST(HvnSaxProjectWriter, InvalidObjectIsSkippedAndReported)
{
    Scratch dir;
    ReportRecorder reports;
    // On the heap, so that it can be destroyed between being added and being written. The writer
    // has to notice this at Write time.
    auto* gone = new MStlBase();
    fixtures::AddCube(*gone, 10);
    MStlBase kept;
    fixtures::AddCube(kept, 20);
    HvnSaxProjectWriter writer;
    writer.AddMesh(gone);
    writer.AddMesh(&kept);
    delete gone;
    ASSERT_TRUE(writer.Write(dir.File("skip.xml").c_str(), true));
    EXPECT_TRUE(reports.Has(ReportRecorder::Problem,
                            L"HvnSaxProjectWriter::Write - one of the objects is invalid, skipping"));
    // A skipped object does not make the write fail: the problem and the final success are both
    // reported, and the file holds the one remaining mesh.
    EXPECT_TRUE(reports.Has(ReportRecorder::Issue, L"HvnSaxProjectWriter::Write - successful"));
    HvnSaxProjectReader reader;
    ASSERT_TRUE(reader.Read(dir.File("skip.xml").c_str()));
    EXPECT_EQ(reader.GetObjects().size(), 1u);
}

TEST(HvnSaxProjectWriter, OpenFailureIsReported)
{
    Scratch dir;
    ReportRecorder reports;
    HvnSaxProjectWriter writer;
    // The parent folders do not exist, which makes the open fail. The expected message ends in a
    // space, and the recorder compares it exactly.
    const std::wstring path = dir.File("missing/folder/x.qvkn");
    EXPECT_FALSE(writer.Write(path.c_str(), true));
    EXPECT_TRUE(reports.Has(ReportRecorder::Problem,
                            L"HvnSaxProjectWriter::Write - cannot open " + path + L" for writing "));
}

// ---------------------------------------------------------------------------------------
// Failures of the reader

TEST(HvnSaxProjectReader, MissingFileAndSecondRead)
{
    Scratch dir;
    ReportRecorder reports;
    HvnSaxProjectReader reader;
    EXPECT_FALSE(reader.Read(dir.File("nothing.qvkn").c_str()));
    EXPECT_EQ(reader.ErrorCode, 1);
    EXPECT_TRUE(reports.Has(ReportRecorder::Problem, L"The error has occured during project file reading"));
    // A reader object reads once. The second call fails without trying the file, which shows in
    // the error code: 0 here, where another attempt on the missing file would give 1 again.
    EXPECT_FALSE(reader.Read(dir.File("nothing.qvkn").c_str()));
    EXPECT_EQ(reader.ErrorCode, 0);
}

TEST(HvnSaxProjectReader, ReportsAreSilentWhenLoggingIsOff)
{
    Scratch dir;
    ReportRecorder reports;
    HvnSaxProjectReader reader;
    // The switch silences the reports only; the return value and the error code stay the same as
    // with logging on.
    reader.LogEnabled = false;
    EXPECT_FALSE(reader.Read(dir.File("nothing.qvkn").c_str()));
    EXPECT_EQ(reader.ErrorCode, 1);
    EXPECT_TRUE(reports.Empty());
}

// The second recorder displaces the first, and its destruction leaves no receiver at all. The
// first must therefore stay empty although it lives through both reads.
TEST(HvnSaxProjectReader, ReportsGoToTheLastInstalledReceiverOnly)
{
    Scratch dir;
    const std::wstring missing = dir.File("nothing.qvkn");
    const std::wstring failed = L"The error has occured during project file reading";
    ReportRecorder first;
    {
        ReportRecorder second;
        // Removing a receiver that is no longer installed leaves the installed one alone.
        RemoveHvnSaxProjectReporting(&first);
        // A fresh temporary reader for each attempt, because a used one would not open the file
        // again.
        HvnSaxProjectReader().Read(missing.c_str());
        EXPECT_TRUE(second.Has(ReportRecorder::Problem, failed));
    }
    // Receivers do not stack: once the second is gone, nothing receives.
    HvnSaxProjectReader().Read(missing.c_str());
    EXPECT_TRUE(first.Empty());
}

TEST(HvnSaxProjectReader, CorruptFilesFailAsReadErrors)
{
    Scratch dir;
    // Four kinds of damage: XML that breaks off, text that is no XML, an empty file, and a zip
    // signature followed by junk. The test asks only for some nonzero code, not for a particular
    // one.
    const char* bodies[] = {"<ProjectFile><Database>", "not xml at all", "",
                            "PK\x03\x04 truncated zip"};
    int n = 0;
    for (const char* body : bodies) {
        const std::string name = "bad" + std::to_string(n++);
        std::ofstream(dir.Path() + "/" + name, std::ios::binary) << body;
        HvnSaxProjectReader reader;
        EXPECT_FALSE(reader.Read(dir.File(name.c_str()).c_str())) << body;
        EXPECT_NE(reader.ErrorCode, 0) << body;
    }
}

// One row of the version table: the product and major version named as writer, the readable-by
// entries to add, and the expected outcome. The code is the library's own error code, while the
// reader's ErrorCode is 3 for each refused file.
struct VersionCase {
    const wchar_t* writer;
    int32_t major;
    std::vector<std::pair<const wchar_t*, int16_t>> readableByMinor; // major 1
    bool ok;
    uint32_t code;
};

TEST(HvnSaxProjectReader, CompatibilityOfTheWriterAndReadableBy)
{
    // The rows with no entries differ only by writer: Corvan is accepted at 10 but refused at 9
    // with 538, and an unknown line gets 539. A readable-by entry for HvnStl 1.0 does not rescue
    // an unknown writer, and an entry for 1.1 refuses even an accepted one with 537.
    const VersionCase cases[] = {
        {L"Corvan", 9, {}, false, 538},
        {L"Corvan", 10, {}, true, 0},
        {L"HvnStl", 1, {}, true, 0},
        {L"Trivex", 1, {{L"HvnStl", 0}}, true, 0},
        {L"Unknown", 5, {}, false, 539},
        {L"Unknown", 5, {{L"HvnStl", 0}}, false, 539},
        {L"Corvan", 10, {{L"HvnStl", 1}}, false, 537},
        {L"Corvan", 10, {{L"QVKN", 9}, {L"HvnStl", 0}}, true, 0},
        // The readable-by walk comes before the unknown writer.
        {L"Unknown", 5, {{L"HvnStl", 1}}, false, 537},
    };
    Scratch dir;
    int n = 0;
    for (const VersionCase& c : cases) {
        MSAXCompatibilityInfo info = WrittenBy(c.writer, c.major);
        for (const auto& [line, minor] : c.readableByMinor)
            info.AddForwardCompatibleApplication(line, 1, minor);
        const std::string name = "v" + std::to_string(n++) + ".xml";
        // The body holds a single point, so that the count at the end of the loop can show that a
        // refused file still leaves its objects in the reader.
        ASSERT_TRUE(WriteFile(dir.File(name.c_str()), info, [](MSAXWriter& w) {
            Tag db(w, L"Database");
            Tag objects(w, L"Objects");
            Tag object(w, L"Object");
            Tag point(w, L"Point3D");
            w.WriteValue(L"Point", std::wstring(L"1 2 3"));
        }));
        // Created anew for each row, so a report from an earlier row cannot satisfy or spoil this
        // one.
        ReportRecorder reports;
        HvnSaxProjectReader reader;
        EXPECT_EQ(reader.Read(dir.File(name.c_str()).c_str()), c.ok) << name;
        EXPECT_EQ(reader.ErrorCode, c.ok ? 0 : 3) << name;
        EXPECT_EQ(reader.LibraryErrorCode, c.code) << name;
        EXPECT_EQ(reports.Has(ReportRecorder::Problem, L"Incompatible version of the project file"), !c.ok);
        // What was read before the check stays.
        EXPECT_EQ(reader.GetObjects().size(), 1u) << name;
    }
}

// ---------------------------------------------------------------------------------------
// Element handling

TEST(HvnSaxProjectReader, ObjectsAreTakenUnderObjectOrObjectsOnly)
{
    // Writes four Stl elements, each labelled by where it stands. The one right under Database and
    // the one inside an unknown element must be ignored; those directly in Objects and in an
    // Object must be taken.
    Scratch dir;
    ASSERT_TRUE(WriteFile(dir.File("where.xml"), ExchangeInfo(), [](MSAXWriter& w) {
        Tag db(w, L"Database");
        {
            Tag stl(w, L"Stl");
            w.WriteValue(L"Label", std::wstring(L"under database"));
        }
        Tag objects(w, L"Objects");
        {
            Tag stl(w, L"Stl");
            w.WriteValue(L"Label", std::wstring(L"direct"));
        }
        {
            Tag object(w, L"Object");
            // An unknown element hides all of its content, even an Stl the reader would otherwise
            // know.
            Tag unknown(w, L"Gadget");
            Tag stl(w, L"Stl");
            w.WriteValue(L"Label", std::wstring(L"inside unknown"));
        }
        {
            Tag object(w, L"Object");
            Tag stl(w, L"Stl");
            w.WriteValue(L"Label", std::wstring(L"in object"));
        }
    }));
    HvnSaxProjectReader reader;
    ASSERT_TRUE(reader.Read(dir.File("where.xml").c_str()));
    const auto& meshes = reader.GetMeshes();
    ASSERT_EQ(meshes.size(), 2u);
    auto* registry = MRegisteredIDRegistry<MStlBase>::Instance();
    std::vector<std::wstring> labels;
    for (const auto& id : meshes) {
        MStlBase* mesh = registry->FindEntry(id.value)->object;
        labels.push_back(mesh->GetName());
        // A label alone is enough to make a mesh; without mesh data it simply has no triangles.
        EXPECT_EQ(mesh->CountTriangles(), 0u);
        delete mesh;
    }
    // The comparison also fixes the order: meshes come in file order.
    EXPECT_EQ(labels, (std::vector<std::wstring>{L"direct", L"in object"}));
}

TEST(HvnSaxProjectReader, CallerHandlersAreAskedFirst)
{
    struct Custom : ISaxProjectObject {
        Custom() : ISaxProjectObject(L"Point3D") {}
        bool IsValid() const override { return true; }
        bool Write(MSAXWriter&) override { return true; }
    };
    struct CustomHandler : ISaxProjectObjectHandler {
        int created = 0;
        CustomHandler() : ISaxProjectObjectHandler(L"Point3D") {}
        bool CreateObject(MSAXReader&) override
        {
            // Returning true tells the reader that the element is dealt with. The built-in point
            // handling then does not run, which is why GetPoints stays empty below.
            ++created;
            Reader->AddObject(std::make_shared<Custom>());
            return true;
        }
    };
    Scratch dir;
    ASSERT_TRUE(WriteFile(dir.File("custom.xml"), ExchangeInfo(), [](MSAXWriter& w) {
        Tag db(w, L"Database");
        Tag objects(w, L"Objects");
        Tag object(w, L"Object");
        Tag point(w, L"Point3D");
        w.WriteValue(L"Point", std::wstring(L"1 2 3"));
    }));
    // Declared before the reader, which is given only its address, so the handler is destroyed
    // after the reader.
    CustomHandler handler;
    HvnSaxProjectReader reader;
    reader.AppendHandler(&handler);
    ASSERT_TRUE(reader.Read(dir.File("custom.xml").c_str()));
    EXPECT_EQ(handler.created, 1);
    ASSERT_EQ(reader.GetObjects().size(), 1u);
    EXPECT_NE(dynamic_cast<Custom*>(reader.GetObjects()[0].get()), nullptr);
    EXPECT_TRUE(reader.GetPoints().empty());
}

// ---------------------------------------------------------------------------------------
// Points, lines and planes

TEST(HvnSaxProjectReader, PointsLinesAndPlanesInTheirCoordinateSystems)
{
    // Covers how coordinates are converted. Without a usable system the numbers are taken as they
    // stand; with one, the transform is applied and the result scaled by 10000, so 1 2 3 under the
    // identity becomes 10000, 20000, 30000.
    Scratch dir;
    MMTransformMatrix identity;
    MMTransformMatrix shifted;
    shifted.SetTranslation({1, 0, 0});
    ASSERT_TRUE(WriteFile(dir.File("geometry.xml"), ExchangeInfo(), [&](MSAXWriter& w) {
        Tag db(w, L"Database");
        {
            Tag transforms(w, L"Transforms");
            {
                Tag systems(w, L"CoordinateSystems");
                WriteCoordinateSystem(w, 1, identity);
                WriteCoordinateSystem(w, 3, shifted);
            }
            Tag world(w, L"World");
            WriteCoordinateSystem(w, 2, identity);
        }
        Tag objects(w, L"Objects");
        auto point = [&](const wchar_t* text, unsigned system, const wchar_t* label) {
            Tag object(w, L"Object");
            Tag p(w, L"Point3D");
            // System 0 leaves the element out altogether, which differs from naming an ID that is
            // not defined.
            if (system)
                w.WriteValue(L"CoordinateSystem", system);
            w.WriteValue(L"Label", std::wstring(label));
            {
                // The nested colour also holds a Point element. It comes before the real one, so
                // the real value overwrites it, except in the case whose text is empty.
                Tag color(w, L"Color");
                w.WriteValue(L"Point", std::wstring(L"7 7 7"));
            }
            w.WriteValue(L"Point", std::wstring(text));
        };
        point(L"1 2 3", 0, L"plain");
        point(L"1 2 3", 1, L"identity");
        // ID 9 is defined nowhere, so this point ends up like one with no system: raw values and a
        // null coordinate system.
        point(L"1 2 3", 9, L"undefined system");
        point(L"", 0, L"empty");
        {
            Tag object(w, L"Object");
            Tag line(w, L"Line3D");
            w.WriteValue(L"CoordinateSystem", 3u);
            w.WriteValue(L"Point1", std::wstring(L"0 0 0"));
            w.WriteValue(L"Point2", std::wstring(L"0 1 0"));
        }
        {
            Tag object(w, L"Object");
            Tag plane(w, L"Plane3D");
            w.WriteValue(L"CoordinateSystem", 3u);
            w.WriteValue(L"Center", std::wstring(L"0 0 1"));
            // Length 2 on purpose, to show that the reader normalises it to 0 0 1.
            w.WriteValue(L"Normal", std::wstring(L"0 0 2"));
            Tag color(w, L"Color");
            w.WriteValue(L"Normal", std::wstring(L"9 9 9"));
        }
    }));
    HvnSaxProjectReader reader;
    ASSERT_TRUE(reader.Read(dir.File("geometry.xml").c_str()));
    const auto& points = reader.GetPoints();
    ASSERT_EQ(points.size(), 4u);
    ExpectNear(points[0].x, points[0].y, points[0].z, 1, 2, 3);
    EXPECT_EQ(points[0].label, L"plain");
    ExpectNear(points[1].x, points[1].y, points[1].z, 10000, 20000, 30000);
    ExpectNear(points[2].x, points[2].y, points[2].z, 1, 2, 3);
    // An empty point element leaves the point as it was (the colour's child was read first).
    ExpectNear(points[3].x, points[3].y, points[3].z, 7, 7, 7);

    const auto& objects = reader.GetObjects();
    // Four points, one line and one plane, in file order; the indexes below rely on that order.
    ASSERT_EQ(objects.size(), 6u);
    EXPECT_EQ(objects[2]->GetCoordinateSystem(), nullptr);
    ASSERT_NE(objects[1]->GetCoordinateSystem(), nullptr);
    auto* line = dynamic_cast<MSaxProjectObjectLine*>(objects[4].get());
    ASSERT_NE(line, nullptr);
    // The shift by 1 in x is applied before scaling: 0 0 0 becomes 1 0 0 and then 10000, 0, 0.
    ExpectNear(line->Data.x1, line->Data.y1, line->Data.z1, 10000, 0, 0);
    ExpectNear(line->Data.x2, line->Data.y2, line->Data.z2, 10000, 10000, 0);

    const auto& planes = reader.GetPlanes();
    ASSERT_EQ(planes.size(), 1u);
    ExpectNear(planes[0].cx, planes[0].cy, planes[0].cz, 10000, 0, 10000);
    // A normal is a direction: no translation, unit length; the colour was skipped.
    ExpectNear(planes[0].nx, planes[0].ny, planes[0].nz, 0, 0, 1);

    const HvnSaxCoordinateSystem& world = reader.GetWorld();
    EXPECT_TRUE(world.Transform.IsIdentity());
    EXPECT_EQ(world.To, nullptr);
}

// ---------------------------------------------------------------------------------------
// Header validation

class FakeValidatingWriter : public HvnSaxProjectWriter {
public:
    // Chosen by the test before Write; the remaining fields record what the writer passed in.
    bool answer = true;
    int calls = 0;
    std::wstring schema, nameSpace, document;
    bool documentExisted = false;

protected:
    bool RunValidation(const std::wstring& documentPath, const std::wstring& schemaPath, const std::wstring& ns,
                       std::wostream& out) override
    {
        ++calls;
        document = documentPath;
        schema = schemaPath;
        nameSpace = ns;
        // Has to be looked up during the call, because the writer deletes the document afterwards.
        documentExisted = std::filesystem::exists(hvn::win::WideToUtf8(documentPath));
        if (!answer)
            out << L"line 3: element not expected";
        return answer;
    }
};

class HeaderValidation : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The registry folder and the prompt log are shared by the whole process. The test gets an
        // empty registry inside its scratch folder, and TearDown puts the previous folder back
        // while the scratch folder still exists.
        m_previous = hvn::win::RegistryFolder();
        hvn::win::SetRegistryFolder(m_dir.Path() + "/registry");
        hvn::win::Prompter::ClearLog();
    }
    void TearDown() override
    {
        hvn::win::SetRegistryFolder(m_previous);
        hvn::win::Prompter::ClearLog();
    }
    void SetSchema(const std::wstring& value)
    {
        HKEY key = nullptr;
        // A failed ASSERT in a helper leaves only the helper; the test itself goes on and fails at
        // its later checks.
        ASSERT_EQ(RegCreateKeyW(HKEY_CURRENT_USER, L"SOFTWARE\\Harrowgrove\\Validation", &key), ERROR_SUCCESS);
        ASSERT_EQ(RegSetValueExW(key, L"Schema", 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                 DWORD((value.size() + 1) * 2)),
                  ERROR_SUCCESS);
        RegCloseKey(key);
    }
    Scratch m_dir;
    std::string m_previous;
};

TEST_F(HeaderValidation, ValidHeaderIsAnnounced)
{
    SetSchema(L"/schemas/project.xsd");
    FakeValidatingWriter writer;
    writer.ValidateAfterWrite = true;
    ASSERT_TRUE(writer.Write(m_dir.File("v.qvkn").c_str(), false));
    EXPECT_EQ(writer.calls, 1);
    EXPECT_EQ(writer.schema, L"/schemas/project.xsd");
    EXPECT_EQ(writer.nameSpace, L"urn:harrowgrove");
    EXPECT_TRUE(writer.documentExisted);
    // The document handed to the validator is temporary: it existed during the call and must be
    // gone once Write returns.
    EXPECT_FALSE(std::filesystem::exists(hvn::win::WideToUtf8(writer.document)));
    const auto prompts = hvn::win::Prompter::Log();
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0].text, L"XML Header validated");
    EXPECT_EQ(prompts[0].caption, L"Validation Result");
    EXPECT_EQ(prompts[0].type, UINT(MB_OK));
}

TEST_F(HeaderValidation, InvalidHeaderShowsTheMessages)
{
    SetSchema(L"/schemas/project.xsd");
    FakeValidatingWriter writer;
    writer.answer = false;
    writer.ValidateAfterWrite = true;
    // Write still answers true: a header that fails validation is shown to the user but does not
    // turn the finished file into a failure.
    ASSERT_TRUE(writer.Write(m_dir.File("v.qvkn").c_str(), false));
    const auto prompts = hvn::win::Prompter::Log();
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0].text, L"line 3: element not expected");
    EXPECT_EQ(prompts[0].caption, L"Validation Result");
    // Only the error icon bits are compared, so other flags in the prompt type do not matter.
    EXPECT_EQ(prompts[0].type & MB_ICONERROR, UINT(MB_ICONERROR));
}

TEST_F(HeaderValidation, NothingWithoutSchemaOrForPlainXmlOrUnasked)
{
    FakeValidatingWriter unset;
    unset.ValidateAfterWrite = true;
    // Has to run before SetSchema below, while the test's registry holds no schema yet.
    ASSERT_TRUE(unset.Write(m_dir.File("a.qvkn").c_str(), false));
    SetSchema(L"/schemas/project.xsd");
    FakeValidatingWriter plain;
    plain.ValidateAfterWrite = true;
    ASSERT_TRUE(plain.Write(m_dir.File("b.xml").c_str(), true));
    FakeValidatingWriter unasked;
    ASSERT_TRUE(unasked.Write(m_dir.File("c.qvkn").c_str(), false));
    // Calls can only be counted upward, so a sum of zero proves that none of the three writers
    // validated.
    EXPECT_EQ(unset.calls + plain.calls + unasked.calls, 0);
    EXPECT_TRUE(hvn::win::Prompter::Log().empty());
}

} // namespace
