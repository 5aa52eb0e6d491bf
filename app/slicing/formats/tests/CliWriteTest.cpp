/*
 * Writes layers through CliFormat into a temporary folder and checks the outcome as raw header
 * bytes and as layers read back by a second CliFormat. Record builds and owns the layer data
 * handed to WriteLayer; ReadBack turns a finished file into plain vectors that can be compared.
 * Where a test pins the header's date, it fixes the local time first. The expected numbers rest on
 * 10000 internal units per header unit of length and a file unit of 0.005, so one file unit is 50
 * internal units.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/tests/TempFolder.h"
#include "common/MInternalUnits.h"
#include "platform/win/system/WallClock.h"
#include "slicing/formats/CliFormat.h"

namespace {

// tm counts months from 0 and years from 1900: Day(5, 1, 2026) holds month 0 and year 126, and a
// header shows it as 050126.
std::tm Day(int day, int month, int year)
{
    std::tm t{};
    t.tm_mday = day;
    t.tm_mon = month - 1;
    t.tm_year = year - 1900;
    t.tm_hour = 12;
    return t;
}

std::string FileBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Owns the contour and polyline lists of one layer, set up in the constructor and freed in the
// destructor. Copying is deleted because two records with the same list heads would free the same
// nodes.
struct Record {
    SliceLayerData list;
    Record() { InitListContour(&list); }
    ~Record() { ClearListContour(&list); }
    Record(const Record&) = delete;
    Record& operator=(const Record&) = delete;

    // xy holds x and y in turn, so eight values make four points. The returned contour stays in
    // the record's list and goes away with it.
    CONTOUR* Contour(const std::vector<int32_t>& xy, bool closed, bool outer)
    {
        CONTOUR* c = AppendContour(&list.contours, int32_t(xy.size() / 2), closed);
        for (size_t k = 0; k < xy.size() / 2; ++k)
            c->points[k] = {xy[2 * k], xy[2 * k + 1]};
        c->closed = closed ? 1 : 0;
        c->outer = outer ? 1 : 0;
        c->kind = 1;
        return c;
    }
    void Run(const std::vector<int32_t>& values, int16_t kind)
    {
        // ASSERT_TRUE leaves Run, not the test that called it: the failure is recorded and the
        // test goes on without the polyline.
        ASSERT_TRUE(AddPolyline(&list.polylines, values.data(), int32_t(values.size()), kind));
    }
};

std::vector<int32_t> Points(const CONTOUR* c)
{
    std::vector<int32_t> xy;
    for (int32_t k = 0; k < c->count; ++k)
        xy.insert(xy.end(), {c->points[k].x, c->points[k].y});
    return xy;
}

// A readable form of one layer as the reader gives it back.
struct ReadLayer {
    int32_t z = 0;
    std::vector<std::vector<int32_t>> contours; // file order
    std::vector<int32_t> outer;
    std::vector<std::pair<int16_t, std::vector<int32_t>>> runs;
};

// ASSERT needs a function returning void, so the steps here use EXPECT. A failed step is recorded
// and reading continues with whatever was obtained.
std::vector<ReadLayer> ReadBack(const std::filesystem::path& path, bool hatchLabels = false)
{
    CliFormat reader(hatchLabels);
    std::vector<ReadLayer> layers;
    EXPECT_TRUE(reader.OpenRead(MFileName(path.wstring().c_str())));
    SliceLayerTable table;
    EXPECT_TRUE(reader.ReadLayerTable(table));
    // In file order, whatever the heights.
    std::vector<int64_t> positions;
    for (const auto& [z, e] : table.layers)
        positions.push_back(e.position);
    // The sorted positions, not the table's own order, decide the order of the result.
    // FinishWriteStoresLayersLastFirst relies on this to see 1500 before 500.
    std::sort(positions.begin(), positions.end());
    for (int64_t at : positions) {
        EXPECT_TRUE(reader.SeekLayer(at));
        Record r;
        EXPECT_TRUE(reader.ReadLayerContours(r.list, true));
        ReadLayer l;
        l.z = r.list.value;
        for (const CONTOUR* c = r.list.contours.head; c; c = c->next) {
            // The reader's list runs opposite to the file, so contours go in at the front. The
            // outer flags are inserted the same way to keep both vectors in step.
            l.contours.insert(l.contours.begin(), Points(c));
            l.outer.insert(l.outer.begin(), c->outer);
        }
        for (const POLYLINE* p = r.list.polylines.head; p; p = p->next)
            l.runs.push_back({p->value, std::vector<int32_t>(p->data, p->data + p->count)});
        layers.push_back(l);
    }
    reader.Close();
    return layers;
}

// folder and path are initialised from temp in declaration order, so temp has to stay the first
// member.
struct CliTarget {
    testsupport::TempFolder temp{"cli-write-"};
    std::filesystem::path folder{temp.Path()};
    std::filesystem::path path{folder / "part.cli"};
    MFileName Name() const { return MFileName(path.wstring().c_str()); }
    size_t FilesInFolder() const
    {
        return size_t(std::distance(std::filesystem::directory_iterator(folder), {}));
    }
};

// This is 0.005 in single precision, printed with fifteen decimals, hence no round number.
const std::string kUnitsLine = "$$UNITS/0.004999999888241\n";

TEST(CliWrite, HeaderBytesArePinned)
{
    ASSERT_EQ(StdBase::MInternalUnits::Get(), 10000.0);
    hvn::win::FixedLocalTimeScope day(Day(5, 1, 2026));
    // Without a layer the box is inverted: the minimum is 2147483647 / 10000 and the maximum
    // -2147483648 / 10000, the limits of int32_t.
    const std::string empty = "$$DIMENSION/00214748.364700,00214748.364700,00214748.364700,"
                              "-0214748.364800,-0214748.364800,-0214748.364800\n";
    struct Case {
        bool hatchLabels;
        std::string labels;
    };
    const Case cases[] = {
        {false, "$$LABEL/1,part1\n"},
        {true, "$$LABEL/1,Hatchings\n$$LABEL/2,DownSkinFills\n$$LABEL/3,UpSkinFills\n"},
    };
    for (const Case& c : cases) {
        CliTarget t;
        CliFormat writer(c.hatchLabels, 1);
        ASSERT_TRUE(writer.OpenWrite(t.Name()));
        ASSERT_TRUE(writer.WriteHeader());
        ASSERT_TRUE(writer.Close());
        EXPECT_EQ(FileBytes(t.path), "$$HEADERSTART\n$$BINARY\n" + kUnitsLine + "$$VERSION/200\n" + c.labels +
                                         "$$DATE/050126\n" + empty + "$$LAYERS/000000\n$$HEADEREND");
    }

    // The unit line for other resolutions; a day below ten keeps its leading zero.
    hvn::win::FixedLocalTimeScope march(Day(1, 3, 2027));
    const std::pair<uint16_t, std::string> units[] = {
        {1000, "0.001000000047497"}, {1, "1.000000000000000"}, {3, "0.333333343267441"}};
    for (const auto& [resolution, text] : units) {
        CliFormat writer;
        MSliceFileParameters p;
        p.parameterA = resolution;
        writer.SetParameters(p);
        const std::string header = writer.HeaderText(false);
        EXPECT_NE(header.find("$$UNITS/" + text + "\n"), std::string::npos) << header;
        EXPECT_NE(header.find("$$DATE/010327\n"), std::string::npos);
    }
    // With true the unit has the zero-padded form with six decimals that the header after
    // FinishWrite shows; WriteHeader's has fifteen decimals.
    CliFormat writer;
    EXPECT_NE(writer.HeaderText(true).find("$$UNITS/00000000.005000\n"), std::string::npos);
}

TEST(CliWrite, LayersReadBackEqualForEveryCode)
{
    hvn::win::FixedLocalTimeScope day(Day(5, 1, 2026));
    struct Code {
        int code;
        bool hatchLabels;
        int32_t longCommands;
    };
    for (const Code& code : {Code{0, false, 1}, Code{35, false, 0}, Code{36, true, 1}}) {
        SCOPED_TRACE(code.code);
        CliTarget t;
        CliFormat writer(code.hatchLabels, code.longCommands);
        ASSERT_TRUE(writer.OpenWrite(t.Name()));
        ASSERT_TRUE(writer.WriteHeader());
        Record first;
        first.list.value = 2500;
        // Stored counter-clockwise and clockwise: both come out with direction 1,
        // counter-clockwise, the ring closed by repeating its first written point.
        first.Contour({0, 0, 5000, 0, 5000, 5000, 0, 5000}, true, true);
        first.Contour({1000, 1000, 1000, 4000, 4000, 4000, 4000, 1000}, true, true);
        first.Contour({2000, 2000, 2500, 2000, 2500, 2500}, true, false);
        first.Contour({100, 100, 200, 100}, false, false);
        // Three chained segments, then one that starts elsewhere.
        first.Run({0, 0, 50, 0, 50, 0, 50, 50, 50, 50, 100, 50, 500, 500, 550, 550}, 1);
        first.Run({0, 0, 100, 100}, 2);
        first.Run({0, 50, 100, 150}, 6);
        first.Run({0, 100, 100, 200}, 4);
        // WriteLayer turns outer rings clockwise in the record and writes points from last to
        // first. The first ring becomes 0,5000 5000,5000 5000,0 0,0 in memory and goes out as 0,0
        // 5000,0 5000,5000 0,5000, then 0,0 again. The hole, given counter-clockwise, goes out
        // clockwise by the same reversal.
        ASSERT_TRUE(writer.WriteLayer(first.list, 0, true));
        std::vector<int16_t> kinds;
        for (const POLYLINE* p = first.list.polylines.head; p; p = p->next)
            kinds.push_back(p->value);
        EXPECT_EQ(kinds, (std::vector<int16_t>{1, 2, 6, 4}));
        Record empty;
        empty.list.value = 5000;
        ASSERT_TRUE(writer.WriteLayer(empty.list, 0, true));
        ASSERT_TRUE(writer.Close());

        const std::string bytes = FileBytes(t.path);
        // The header was written before the layers, so these values are filled in afterwards. The
        // empty layer at 5000 is not counted and does not raise the top height above 0.25, yet it
        // is read back as a second layer.
        EXPECT_NE(bytes.find("$$LAYERS/000001\n"), std::string::npos);
        EXPECT_NE(bytes.find("$$DIMENSION/00000000.000000,00000000.000000,00000000.250000,"
                             "00000000.500000,00000000.500000,00000000.250000\n"),
                  std::string::npos);

        const std::vector<ReadLayer> layers = ReadBack(t.path);
        ASSERT_EQ(layers.size(), 2u);
        EXPECT_EQ(layers[0].z, 2500);
        EXPECT_EQ(layers[1].z, 5000);
        EXPECT_TRUE(layers[1].contours.empty() && layers[1].runs.empty());
        // Material counter-clockwise, holes clockwise, each ring closed by repeating its
        // first written point; the open contour comes back as segments.
        EXPECT_EQ(layers[0].contours, (std::vector<std::vector<int32_t>>{
                                          {0, 0, 5000, 0, 5000, 5000, 0, 5000, 0, 0},
                                          {4000, 1000, 4000, 4000, 1000, 4000, 1000, 1000, 4000, 1000},
                                          {2500, 2500, 2500, 2000, 2000, 2000, 2500, 2500},
                                      }));
        EXPECT_EQ(layers[0].outer, (std::vector<int32_t>{1, 1, 0}));
        // The caller's record was re-oriented: the counter-clockwise outer ring reversed.
        EXPECT_EQ(Points(first.list.contours.head), (std::vector<int32_t>{0, 5000, 5000, 5000, 5000, 0, 0, 0}));

        const int16_t downKind = code.hatchLabels ? 6 : 1, upKind = code.hatchLabels ? 4 : 1;
        // Contours come before polylines, so the open contour's segment leads. The three touching
        // segments form one run, and the segment starting at 500,500 begins another.
        std::vector<std::pair<int16_t, std::vector<int32_t>>> runs = {
            {1, {100, 100, 200, 100}},
            {1, {0, 0, 50, 0, 50, 0, 50, 50, 50, 50, 100, 50}},
            {1, {500, 500, 550, 550}},
            {2, {0, 0, 100, 100}},
        };
        if (code.hatchLabels) {
            runs.push_back({downKind, {0, 50, 100, 150}});
            runs.push_back({upKind, {0, 100, 100, 200}});
        } else {
            // Without hatch labels fills are plain line segments.
            runs.push_back({1, {0, 50, 100, 150}});
            runs.push_back({1, {0, 100, 100, 200}});
        }
        EXPECT_EQ(layers[0].runs, runs);
    }
}

TEST(CliWrite, FinishWriteStoresLayersLastFirst)
{
    hvn::win::FixedLocalTimeScope day(Day(5, 1, 2026));
    CliTarget t;
    CliFormat writer;
    ASSERT_TRUE(writer.OpenWrite(t.Name()));
    for (int32_t z : {500, 1000, 1500}) {
        Record r;
        r.list.value = z;
        r.Contour({0, 0, 0, z, z, z}, true, true);
        ASSERT_TRUE(writer.WriteLayer(r.list, 0, true));
    }
    ASSERT_TRUE(writer.FinishWrite());
    // Nothing left beside the target; closing does not rewrite the finished header.
    EXPECT_EQ(t.FilesInFolder(), 1u);
    ASSERT_TRUE(writer.Close());
    const std::string bytes = FileBytes(t.path);
    EXPECT_EQ(bytes.rfind("$$HEADERSTART\n$$BINARY\n$$UNITS/00000000.005000\n$$VERSION/200\n$$LABEL/1,part1\n"
                          "$$DATE/050126\n$$DIMENSION/00000000.000000,00000000.000000,00000000.050000,"
                          "00000000.150000,00000000.150000,00000000.150000\n$$LAYERS/000003\n$$HEADEREND",
                          0),
              0u);
    const std::vector<ReadLayer> layers = ReadBack(t.path);
    ASSERT_EQ(layers.size(), 3u);
    EXPECT_EQ(layers[0].z, 1500);
    EXPECT_EQ(layers[1].z, 1000);
    EXPECT_EQ(layers[2].z, 500);
    EXPECT_EQ(layers[2].contours.size(), 1u);
}

TEST(CliWrite, ValuesTheFileCannotHoldAreRefused)
{
    CliTarget t;
    // longCommands 0 selects short values, which hold 0 to 65535 file units of 50 internal units.
    CliFormat writer(false, 0);
    ASSERT_TRUE(writer.OpenWrite(t.Name()));
    ASSERT_TRUE(writer.WriteHeader());
    // Taken before the refused layers, so the size check after Close shows that they left no bytes
    // behind the header.
    const int64_t headerEnd = int64_t(writer.HeaderText(false).size());
    struct Case {
        const char* what;
        int32_t z;
        std::vector<int32_t> contour;
        std::vector<int32_t> run;
    };
    // -50 is -1 unit, and 50 * 65536 is one unit past 65535. -35 is -0.7 units, which a cast
    // towards zero would turn into an acceptable 0.
    const Case cases[] = {
        {"negative short coordinate", 0, {-50, 0, 100, 0, 100, 100}, {}},
        {"short coordinate past 65535 units", 0, {}, {0, 0, 50 * 65536, 0}},
        {"short height past 65535 units", 50 * 65536, {}, {}},
        {"short height of -0.7 units", -35, {}, {}},
    };
    for (const Case& c : cases) {
        Record r;
        r.list.value = c.z;
        if (!c.contour.empty())
            r.Contour(c.contour, true, true);
        if (!c.run.empty())
            r.Run(c.run, 2);
        EXPECT_FALSE(writer.WriteLayer(r.list, 0, true)) << c.what;
    }
    ASSERT_TRUE(writer.Close());
    EXPECT_EQ(int64_t(std::filesystem::file_size(t.path)), headerEnd);

    // An existing longer file is emptied by the open, not overwritten at its start only.
    std::ofstream(t.path, std::ios::binary) << std::string(5000, 'x');
    // The ofstream above is a temporary, closed at the end of its statement, so its 5000 bytes are
    // in the file before OpenWrite. The header is far shorter and contains no x, so an x found
    // later would be a leftover.
    CliFormat again;
    ASSERT_TRUE(again.OpenWrite(t.Name()));
    ASSERT_TRUE(again.WriteHeader());
    ASSERT_TRUE(again.Close());
    EXPECT_EQ(FileBytes(t.path).find('x'), std::string::npos);
}

} // namespace
