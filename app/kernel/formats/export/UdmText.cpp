/*
 * Writes one mesh as UDM text: fixed sections first, then a line of three numbers for each
 * triangle corner. MExportToUDM::Write calls the section writers in file order, and WriteUdmMesh
 * then formats the corners into a TextBlock that goes to the file in large pieces. Both kinds of
 * mesh storage pass through the same corner formatter. The section writers drop the results of
 * their writes, so the file's own result is read at the end to cover them.
 */
#include "kernel/formats/export/UdmText.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>

#include "common/files/MFile.h"
#include "common/progress/ProgressReporter.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/storage/MStlHybrid.h"

namespace {

constexpr size_t kBlock = 1 << 20;
// Progress steps are handed on in batches: one call per triangle would cost more than the text.
constexpr uint64_t kProgressBatch = 4096;

void Put(MFile& file, const char* text)
{
    file.WRITE_STRING(text);
}

// Writes five characters and no end mark: -7 becomes "e-007" and 2 becomes "e+002". The exponent
// must stay within three digits.
char* PutThreeDigitExponent(char* at, int exponent)
{
    *at++ = 'e';
    *at++ = exponent < 0 ? '-' : '+';
    const int e = exponent < 0 ? -exponent : exponent;
    *at++ = char('0' + e / 100);
    *at++ = char('0' + e / 10 % 10);
    *at++ = char('0' + e % 10);
    return at;
}

// The general path: the double formatted with six decimals, its exponent widened.
char* PutScientific(char* at, double value)
{
    char text[40];
    // The longest result, such as "-1.234568e-100", has 14 characters, so the buffer cannot run
    // out and the error code needs no test.
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific, 6);
    const char* e = static_cast<const char*>(std::memchr(text, 'e', size_t(result.ptr - text)));
    const size_t mantissa = size_t(e - text);
    std::memcpy(at, text, mantissa);
    at += mantissa;
    int exponent = 0;
    // from_chars accepts a minus sign but no plus, so for "e+02" reading starts after the plus and
    // for "e-07" at the minus.
    std::from_chars(e + (e[1] == '+' ? 2 : 1), result.ptr, exponent);
    return PutThreeDigitExponent(at, exponent);
}

// Room lends space for the longest possible text and Done cuts it back to what was used, so the
// two are called in pairs. Room does not report a failed write; the failure stays in m_ok, and the
// last Flush returns it.
class TextBlock {
public:
    explicit TextBlock(MFile& file) : m_file(file) { m_text.reserve(kBlock + 256); }
    char* Room(size_t n)
    {
        if (m_text.size() + n > kBlock)
            Flush();
        const size_t used = m_text.size();
        m_text.resize(used + n);
        return m_text.data() + used;
    }
    // `end` must lie within the space the latest Room returned; the unused characters behind it
    // are dropped.
    void Done(const char* end) { m_text.resize(size_t(end - m_text.data())); }
    bool Flush()
    {
        if (!m_text.empty() && m_file.WRITE_STRING(m_text) != m_text.size())
            m_ok = false;
        // Cleared after a failed write as well, so that Room finds space again and the caller can
        // carry on to the final Flush.
        m_text.clear();
        return m_ok;
    }

private:
    MFile& m_file;
    std::string m_text;
    bool m_ok = true;
};

} // namespace

// Works on decimal digits, seven of which are kept. For 123456789, which is 12.3456789, count is 9
// and the exponent 1; dividing by 100 keeps 1234567 with rest 89, which rounds up to "
// 1.234568e+001".
char* PutUdmCoordinate(char* at, int32_t coordinate)
{
    *at++ = ' ';
    // Zero has no leading digit: the count below would be 0 and the exponent -8.
    if (coordinate == 0) {
        std::memcpy(at, "0.000000e+000", 13);
        return at + 13;
    }
    // Widened before the sign is turned, because the lowest int32_t, -2147483648, has no positive
    // counterpart in 32 bits.
    uint64_t magnitude = coordinate < 0 ? uint64_t(-int64_t(coordinate)) : uint64_t(coordinate);
    int count = 0;
    for (uint64_t m = magnitude; m != 0; m /= 10)
        ++count;
    // With `count` digits the value is 0.d... x 10^(count - 7).
    int exponent = count - 1 - 7;
    uint64_t kept = 0;
    // An int32_t has at most ten digits, so the scale is 10, 100 or 1000.
    if (count > 7) {
        uint64_t scale = 1;
        for (int k = 0; k < count - 7; ++k)
            scale *= 10;
        kept = magnitude / scale;
        const uint64_t rest = magnitude % scale;
        // An exact half, such as 10000005 with rest 5 of 10, is decided by the double nearest to
        // 1.0000005. The minus sign is not written yet at this point, as PutScientific brings its
        // own.
        if (2 * rest == scale)
            return PutScientific(at, double(coordinate) / 1e7);
        // Rounding up can carry into an eighth digit: 99999996 keeps 9999999, becomes 10000000,
        // and is written as 1.000000e+001.
        if (2 * rest > scale && ++kept == 10000000) {
            kept = 1000000;
            ++exponent;
        }
    } else {
        // Short numbers are filled up with zeros and stay exact: 25000 becomes 2500000 with
        // exponent -3, which is 2.500000e-003.
        kept = magnitude;
        for (int k = count; k < 7; ++k)
            kept *= 10;
    }
    if (coordinate < 0)
        *at++ = '-';
    // `kept` has exactly seven digits here, so peeling them off from the right fills the array and
    // leaves a nonzero digit in front of the point.
    char seven[7];
    for (int k = 6; k >= 0; --k, kept /= 10)
        seven[k] = char('0' + kept % 10);
    *at++ = seven[0];
    *at++ = '.';
    std::memcpy(at, seven + 1, 6);
    return PutThreeDigitExponent(at + 6, exponent);
}

void WriteUdmTitle(MFile& file, const std::string& version, const std::tm& local)
{
    // A table of its own, since the month names of strftime follow the locale.
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // A month outside 0 to 11 falls back to the first name, which keeps the index inside the
    // table.
    const int month = local.tm_mon >= 0 && local.tm_mon < 12 ? local.tm_mon : 0;
    char date[64], time[64];
    // tm_year counts from 1900, so 125 is written as 2025.
    std::snprintf(date, sizeof date, "%s-%02d-%04d", months[month], local.tm_mday, local.tm_year + 1900);
    std::snprintf(time, sizeof time, "%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
    const std::string text = "TITL{\nNAME{\"" + version + "\"}\nVRSN{\"FLUXMERE\"}\nKEYW{\"11141\"}\nDATE{\"" + date +
                             "\"}\nTIME{\"" + time + "\"}\nUDMV{\"UDM V4\"}\n}\n";
    file.WRITE_STRING(text);
}

void WriteUdmGlobalLine(MFile& file)
{
    Put(file, "GLBL{MGCS{\"STLR type\" \"STL\"}}\n");
}

void WriteUdmColours(MFile& file)
{
    // Plain text already in the three-digit exponent form that PutUdmCoordinate produces, so no
    // formatting is involved.
    Put(file, "COLR{1 \"red\" 1.000000e+000 0.000000e+000 0.000000e+000}\n"
              "COLR{2 \"green\" 0.000000e+000 1.000000e+000 0.000000e+000}\n"
              "COLR{3 \"blue\" 0.000000e+000 0.000000e+000 1.000000e+000}\n"
              "COLR{4 \"magenta\" 1.000000e+000 0.000000e+000 1.000000e+000}\n"
              "COLR{5 \"yellow\" 1.000000e+000 1.000000e+000 0.000000e+000}\n"
              "COLR{6 \"cyan\" 0.000000e+000 1.000000e+000 1.000000e+000}\n"
              "COLR{7 \"violet\" 9.330000e-001 5.100000e-001 9.330000e-001}\n"
              "COLR{8 \"orange\" 1.000000e+000 6.470000e-001 0.000000e+000}\n"
              "COLR{9 \"beige\" 9.610000e-001 9.610000e-001 8.630000e-001}\n"
              "COLR{10 \"purple\" 6.270000e-001 1.250000e-001 9.410000e-001}\n"
              "COLR{11 \"brown\" 6.470000e-001 1.650000e-001 1.650000e-001}\n"
              "COLR{12 \"pink\" 1.000000e+000 7.530000e-001 7.960000e-001}\n"
              "COLR{13 \"wheat\" 9.610000e-001 8.710000e-001 7.020000e-001}\n"
              "COLR{14 \"black\" 0.000000e+000 0.000000e+000 0.000000e+000}\n"
              "COLR{15 \"white\" 1.000000e+000 1.000000e+000 1.000000e+000}\n"
              "COLR{16 \"green2\" 8.630000e-002 9.098000e-001 6.353000e-001}\n");
}

void WriteUdmLayers(MFile& file)
{
    static const char* const heads[] = {"LYER{1 \"Default Layer\" 1 0\n", "LYER{2 \"IGES Surface\" 1 0\n",
                                        "LYER{3 \"IGES Curves\" 1 0\n", "LYER{4 \"Stl Representation\" 1 0\n"};
    // Shared by the four layers. Each head opens a brace, and the last line here closes it.
    static const char* const entities = "/* NODE */ 4 1 1 0 0\n"
                                        "/* TEXT */ 5 1 1 0 0\n"
                                        "/* 1DET */ 6 1 1 0 0\n"
                                        "/* TRI3 */ 7 1 1 0 0\n"
                                        "/* CURV */ 8 1 1 0 0\n"
                                        "/* SURF */ 9 1 1 0 0\n"
                                        "/* REGN */ 10 1 1 0 0\n"
                                        "/* NDBC */ 11 1 1 0 0\n"
                                        "/* SUBC */ 12 1 1 0 0\n"
                                        "/* LOCS */ 14 1 1 0 0\n"
                                        "/* TET4 */ 15 1 1 0 0\n"
                                        "/* STLR */ 16 1 1 0 0\n"
                                        "}\n";
    for (const char* head : heads) {
        Put(file, head);
        Put(file, entities);
    }
}

void WriteUdmPropertySets(MFile& file)
{
    // Values stand on a line of their own after the code's empty name. The double brace at the end
    // of a set closes both its last TCOD and the TSET.
    Put(file, "TSET{40800 1 \"Part surface (Midplane) (default)\"\n"
              "TCOD{20024 \"\"}\n"
              "TCOD{20025 \"\"}\n"
              "TCOD{30107 \"\"\n1.000000e+000}\n"
              "TCOD{30109 \"\"\n0.000000e+000}\n"
              "TCOD{30206 \"\"\n2.500000e-003}\n"
              "TCOD{30210 \"\"\n1.000000e+000}\n"
              "TCOD{30216 \"\"\n1.000000e+000}\n"
              "TCOD{30241 \"\"\n1.000000e+000}\n"
              "TCOD{30243 \"\"\n2.000000e-003 1.500000e-003 2.500000e-003}\n"
              "TCOD{30244 \"\"\n2.000000e-003 1.500000e-003 2.500000e-003}\n"
              "TCOD{30245 \"\"\n2.500000e-003 1.000000e+000}\n"
              "TCOD{30721 \"\"\n1.000000e+000}\n"
              "TCOD{30722 \"\"\n1.000000e+000}}\n"
              "TSET{40801 1 \"Part surface (Fusion) (default)\"\n"
              "TCOD{30210 \"\"\n1.000000e+000}\n"
              "TCOD{30239 \"\"\n1.000000e+000 1.000000e+000}\n"
              "TCOD{30241 \"\"\n0.000000e+000}\n"
              "TCOD{30305 \"\"\n1.000000e+000}}\n");
}

bool WriteUdmMesh(MStlBase& mesh, MFile& file, IncrementalProgress* progress)
{
    MStlHybrid& hybrid = mesh.GetHybrid();
    const bool standard = hybrid.GetState() == MStlStorageState::Standard;
    const uint64_t triangles = standard ? mesh.CountTriangles() : hybrid.GetTriangleCount();
    TextBlock out(file);
    {
        // The fixed part has 34 characters and the count at most 20, so 54 fit into 64 and n is
        // the true length. Done also cuts off the end mark snprintf adds.
        char* at = out.Room(64);
        const int n = std::snprintf(at, 64, "STLR{1 0 4 5 0 0 0 1.000000e+002 %llu\n",
                                    static_cast<unsigned long long>(triangles));
        out.Done(at + n);
    }
    uint64_t pending = 0;
    const auto corners = [&](const int32_t c[9]) {
        // Three lines of three values: at most 3 x (3 x 15 + 1) characters.
        char* at = out.Room(3 * 46);
        for (int k = 0; k < 3; ++k) {
            at = PutUdmCoordinate(at, c[3 * k]);
            at = PutUdmCoordinate(at, c[3 * k + 1]);
            at = PutUdmCoordinate(at, c[3 * k + 2]);
            *at++ = '\n';
        }
        out.Done(at);
        // pending moves only when there is a progress object, and starts again at 0 after each
        // full batch.
        if (progress && ++pending == kProgressBatch) {
            progress->AddValue(pending);
            pending = 0;
        }
    };
    if (standard) {
        mesh.ForEachTriangle([&](MStlTriangle* t) {
            // Brings the shared points into the layout VisitTriangles delivers, with corner k at
            // 3k to 3k + 2, so that one lambda serves both.
            const int32_t c[9] = {t->points[0]->x, t->points[0]->y, t->points[0]->z,
                                  t->points[1]->x, t->points[1]->y, t->points[1]->z,
                                  t->points[2]->x, t->points[2]->y, t->points[2]->z};
            corners(c);
        });
    } else {
        hybrid.VisitTriangles(corners);
    }
    // Hands on the remainder: 10000 triangles give two batches of 4096 and then 1808.
    if (progress && pending)
        progress->AddValue(pending);
    // The brace closes the STLR block opened above. Exactly six characters are copied, without the
    // literal's end mark.
    char* end = out.Room(6);
    std::memcpy(end, "}\nENDF", 6);
    out.Done(end + 6);
    return out.Flush();
}

bool MExportToUDM::Write(MFile& file)
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    WriteUdmTitle(file, m_version, local);
    WriteUdmGlobalLine(file);
    WriteUdmColours(file);
    WriteUdmLayers(file);
    WriteUdmPropertySets(file);
    // The mesh goes first, so the file's result is read after all text has been handed over.
    // Export reads it once more after closing.
    return WriteUdmMesh(*m_mesh, file, m_progress) && file.GET_RESULT() == 0;
}
