#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "DocumentFixture.h"
#include "document/parts/SelectedPartsExport.h"

namespace {

uint32_t U32(const std::string& bytes, size_t at)
{
    uint32_t v = 0;
    std::memcpy(&v, bytes.data() + at, 4);
    return v;
}

class SelectedPartsExport : public doctest_support::DocumentTest {
protected:
    CorvanCore::Part* Cube(int i, bool selected)
    {
        auto* part = new CorvanCore::Part(doctest_support::CubeMesh(10000, 20000 * i));
        Db()->MoveItemToDataSet(Db()->GetActiveDataSet(), part, false);
        part->SetSelected(selected);
        return part;
    }
};

TEST_F(SelectedPartsExport, OneFileOfTheSelectedPartsWithTheDefaultColours)
{
    const std::wstring target = W(folder.Path()) + L"/";
    EXPECT_EQ(L"", ExportSelectedParts(target)); // nothing selected
    EXPECT_TRUE(std::filesystem::is_empty(folder.Path()));

    Cube(0, true);
    Cube(1, false);
    Cube(2, true);
    const std::wstring written = ExportSelectedParts(target);
    EXPECT_EQ(target + L"SelectedParts.stl", written);
    std::ifstream in(folder.File("SelectedParts.stl"), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(84u + 24u * 50u, bytes.size());
    EXPECT_EQ(24u, U32(bytes, 80));
    ASSERT_EQ(0, bytes.compare(0, 6, "COLOR="));
    EXPECT_EQ(0xffc0c0c0u, U32(bytes, 6));
    ASSERT_EQ(0, bytes.compare(10, 10, ",MATERIAL="));
    EXPECT_EQ(0xff808080u, U32(bytes, 20));
    EXPECT_EQ(0xff808080u, U32(bytes, 24));
    EXPECT_EQ(0xff000000u, U32(bytes, 28));

    EXPECT_EQ(L"", ExportSelectedParts(target + L"missing/"));
}

} // namespace
