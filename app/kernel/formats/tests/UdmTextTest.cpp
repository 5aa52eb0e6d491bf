// The UDM text: the whole file byte for byte against a golden file written from the format's
// tables, the digit-by-digit coordinates against the general formatter, and the empty mesh.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "common/files/MFile.h"
#include "common/files/MFileName.h"
#include "kernel/formats/export/UdmText.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/storage/MStlHybrid.h"
#include "platform/win/FormatExponent.h"
#include "StlFileTestSupport.h"

namespace {

using stlfile::TempFile;

// Writes the sections in the order the file needs them and returns the bytes as read back from
// disk. The version text and the time are constants, so two runs give the same title and the
// result can be compared with a golden file.
std::string WriteSections(MStlBase& mesh)
{
    TempFile f;
    MFile file;
    EXPECT_TRUE(file.OPEN_ASCII_WRITE(MFileName(f.wpath.c_str())));
    std::tm local{};
    // tm_year counts from 1900 and tm_mon from 0, so the 2 below stands for March.
    local.tm_year = 2014 - 1900;
    local.tm_mon = 2;
    local.tm_mday = 5;
    local.tm_hour = 14;
    local.tm_min = 7;
    local.tm_sec = 9;
    WriteUdmTitle(file, "V1.2.3.4", local);
    WriteUdmGlobalLine(file);
    WriteUdmColours(file);
    WriteUdmLayers(file);
    WriteUdmPropertySets(file);
    EXPECT_TRUE(WriteUdmMesh(mesh, file, nullptr));
    // The file is closed before its result is checked and the text is read back, so the comparison
    // sees the finished file.
    file.CLOSE();
    EXPECT_EQ(file.GET_RESULT(), 0u);
    return f.Read();
}

// Binary mode keeps the CR LF line ends as they are stored. A file that can't be opened gives an
// empty string, which the caller must check for.
std::string ReadGolden(const char* name)
{
    std::string text;
    if (std::FILE* f = std::fopen((std::string(CORVAN_TEST_DATA) + "/" + name).c_str(), "rb")) {
        char b[4096];
        size_t n;
        while ((n = std::fread(b, 1, sizeof b, f)) > 0)
            text.append(b, n);
        std::fclose(f);
    }
    return text;
}

TEST(UdmText, WholeFileMatchesTheGoldenTextInEveryStorage)
{
    const std::string golden = ReadGolden("two-triangles.udm");
    ASSERT_FALSE(golden.empty());
    for (const MStlStorageState state : {MStlStorageState::Standard, MStlStorageState::Compact}) {
        MStlBase mesh;
        const int32_t a[3] = {10000, 0, -25000}, b[3] = {0, 0, 0}, c[3] = {-1, 123456789, 2147483647};
        const int32_t d[3] = {-2147483647, 99999995, 99999996}, e[3] = {5, -12345678, 7}, g[3] = {1, 2, 3};
        mesh.AddTriangle(a, b, c);
        mesh.AddTriangle(d, e, g);
        // The triangles go in first and the storage is switched afterwards, so both passes start
        // from the same mesh and must give the same text.
        if (state != MStlStorageState::Standard)
            mesh.GetHybrid().SetStorageState(state);
        EXPECT_EQ(WriteSections(mesh), golden) << "storage " << int(state);
    }
}

TEST(UdmText, EmptyMeshEndsWithTheThreeLineBlock)
{
    MStlBase mesh;
    const std::string text = WriteSections(mesh);
    const std::string tail = "\r\nSTLR{1 0 4 5 0 0 0 1.000000e+002 0\r\n}\r\nENDF";
    // Stops the test here when the text is too short, because the unsigned subtraction below would
    // wrap around.
    ASSERT_GE(text.size(), tail.size());
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
}

TEST(UdmText, CoordinatesMatchTheGeneralFormatter)
{
    auto check = [](int32_t c) {
        char text[32];
        // PutUdmCoordinate returns the number of characters it wrote, so the buffer needs no
        // terminator.
        const std::string got(text, PutUdmCoordinate(text, c));
        // The expected text has a leading space and six decimals. For 10000 the value is 0.001;
        // for 99999996 it is 9.9999996, which rounds up to 10 and so moves into the next exponent.
        const std::string want = hvn::win::FormatThreeDigitExponentA(" %e", double(c) / 1e7);
        EXPECT_EQ(got, want) << c;
    };
    // Carries into a new exponent, exact halves, the integer limits and single digits.
    for (const int32_t c : {0, 1, -1, 9, 10000, -25000, 9999999, 99999994, 99999995, 99999996, 999999950, 123456785,
                            INT32_MAX, INT32_MIN + 1, INT32_MIN, 10000000, -100000000})
        check(c);
    // A fixed seed gives the same 20000 values on each run, so a failure can be repeated.
    uint32_t state = 12345;
    for (int i = 0; i < 20000; ++i) {
        state = state * 1664525u + 1013904223u;
        // The shift varies the magnitude: 0 keeps the full 32-bit range, while 23 leaves values
        // from -256 to 255.
        check(int32_t(state) >> (i % 24));
    }
}

} // namespace
