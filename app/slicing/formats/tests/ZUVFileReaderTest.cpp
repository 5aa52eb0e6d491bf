/*
 * Builds layer files in memory, imports them through ZUVFileReader into a Stack, and checks the
 * slices and parameter tables that come out. The fixture writes the bytes to one file in a
 * temporary folder and reads them with a fresh reader, while the stack is shared by the imports of
 * a test. One test traces a full import, one goes through files that must be refused, and one cuts
 * a good file at each length.
 */
#include <gtest/gtest.h>

#include "FormatTestSupport.h"
#include "ZuvTestSupport.h"
#include "slicing/formats/ZUVFileReader.h"

using namespace formattest;
using namespace zuvtest;

namespace {

// The length 14 counts the zero byte after the 13 letters, which a plain literal conversion would
// drop.
const std::string kZuv = std::string("ZUV-Layerfile\0", 14);

class ZuvImport : public ::testing::Test {
protected:
    // Returns the reader's verdict and takes over its parts table whether or not the read
    // succeeded. The stack is not cleared here, so a later import meets what an earlier one left.
    bool Import(const std::string& bytes)
    {
        folder.Write("i.zuv", bytes);
        ZUVFileReader reader(&stack);
        const bool ok = reader.Read(Name(folder, "i.zuv"));
        parts = reader.parts;
        return ok;
    }
    testsupport::TempFolder folder{"zuvimport-"};
    Stack stack;
    std::shared_ptr<ZUVFileReader::PartsTable> parts;
};

TEST_F(ZuvImport, ContoursBlocksTypesAndHeights)
{
    stack.GetOrCreateSlice(123456); // emptied by the import
    const std::string sets = ParameterSet(2, ScanParameter(8, 300) + ScanParameter(5)) + ParameterSet(4, ScanParameter(1));
    // The first ring repeats its start, so it comes out closed with three points. In the second,
    // 0.00005 * 10000 = 0.5 rounds away from zero to 1 and -0.5 to -1. It names no reference and
    // so keeps scan parameter 8.
    const std::string layer = Polyline({0, 0, 1, 0, 1, 1, 0, 0}, Reference(2, 8)) +
                              Polyline({0.00005f, -0.00005f, 1, 0, 2, 0, 3, 0, 4, 1}) +
                              Hatches({0, 0, 1, 1, 2, 2, 3, 3}, Reference(2, 5)) + Rec(29, "zz") +
                              Polyline({7, 7, 8, 8}, Reference(4, 1)) + Rec(32, "") + Polyline({9, 9, 9, 8}); // 32 ends the layer
    ASSERT_TRUE(Import(File({{50, layer}, {50, Polyline({5, 5, 6, 6}, Reference(2, 8))}, {60, ""}}, kZuv, sets, 1000)));
    ASSERT_EQ(stack.GetSliceCount(), 1u) << "equal heights share a slice; an empty layer makes none";
    EXPECT_EQ(StackText(stack), "h500\n"
                                "C11t6/m-1/p-1: 0,0 10000,0 10000,10000\n"
                                "C01t6/m-1/p-1: 1,-1 10000,0 20000,0 30000,0 40000,10000\n"
                                "C01t1/m-1/p-1: 70000,70000 80000,80000\n"
                                "C01t6/m-1/p-1: 50000,50000 60000,60000\n"
                                "Bt0/m-1/p-1: 0,0-10000,10000 20000,20000-30000,30000\n");
    ASSERT_EQ(parts->size(), 2u);
    EXPECT_EQ(parts->at(2).parameters.at(8).ScanSpeed, 300);
    EXPECT_EQ(parts->at(2).parameters.at(5).LaserPower, 200);
    EXPECT_EQ(parts->at(4).parameters.at(1).Exposure, 80);
}

TEST_F(ZuvImport, RefusedFiles)
{
    // Each case departs from a readable file in the point its name gives; the import after the
    // loop shows that the common parts are accepted.
    const std::string sets = ParameterSet(1, ScanParameter(1));
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"SLM identification", File({}, std::string("SLM-Layerfile\0", 14), sets)},
        {"version 2", File({}, kZuv, sets, 10000, 2)},
        {"duplicate set", File({}, kZuv, sets + sets)},
        {"duplicate scan parameter", File({}, kZuv, ParameterSet(1, ScanParameter(1) + ScanParameter(1)))},
        {"scan parameter before any set", File({}, kZuv, Rec(13, Rec(14, Packed(1))))},
        {"heights without a unit", File({{5, ""}}, kZuv, sets, -1)},
        {"unit 0", File({{5, ""}}, kZuv, sets, 0)},
        {"height beyond 32 bits", File({{uint64_t(1) << 40, ""}}, kZuv, sets)},
        {"unknown set", File({{5, Polyline({0, 0, 1, 1}, Reference(9, 1))}}, kZuv, sets)},
        {"unknown scan parameter", File({{5, Polyline({0, 0, 1, 1}, Reference(1, 9))}}, kZuv, sets)},
        {"geometry without a scan parameter", File({{5, Polyline({0, 0, 1, 1})}}, kZuv, sets)},
        {"coordinate beyond 32 bits", File({{5, Polyline({1e9f, 0}, Reference(1, 1))}}, kZuv, sets)},
        {"not a layer file", "hello"},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(Import(c.bytes)) << c.name;
    EXPECT_TRUE(Import(File({{5, Polyline({0, 0, 1, 1}, Reference(1, 1))}}, kZuv, sets)));
}

TEST_F(ZuvImport, EveryCutOfAFileIsHandled)
{
    const std::string good =
        File({{5, Polyline({0, 0, 1, 1, 2, 0}, Reference(1, 1)) + Hatches({0, 0, 1, 1})}}, kZuv, ParameterSet(1, ScanParameter(1)));
    // The results are ignored because a cut may or may not be readable; each call only has to
    // return.
    for (size_t cut = 0; cut < good.size(); ++cut)
        Import(good.substr(0, cut));
    ASSERT_TRUE(Import(good));
    EXPECT_EQ(stack.GetSliceCount(), 1u);
}

} // namespace
