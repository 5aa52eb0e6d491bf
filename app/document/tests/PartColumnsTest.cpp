// Part-information column texts and the rescale and move helpers.
#include "DocumentFixture.h"
#include "common/MInternalUnits.h"
#include "common/MUserUnit.h"
#include "document/parts/PartColumns.h"
#include "kernel/mesh/core/MStlBase.h"
#include "model/operations/parts/PartOperationServices.h"

using namespace doctest_support;

namespace {

class PartColumns : public DocumentTest {
protected:
    PartColumns()
    {
        SetPartColumns({{L"Customer", 0},
                        {L"Name", 1},
                        {L"Box", 2},
                        {L"Height", 3},
                        {L"X", 4},
                        {L"Y", 5},
                        {L"Triangles", 6},
                        {L"Volume", 7},
                        {L"Area", 8},
                        {L"File", 9},
                        {L"Time", 10},
                        {L"Order", 0},
                        {L"Odd", 42}});
        part = new CorvanCore::Part(CubeMesh(int32_t(10 * StdBase::MInternalUnits::Get()))); // 10 mm
        part->SetName(L"cube");
        Db()->MoveItemToDataSet(Db()->GetActiveDataSet(), part, false);
    }
    ~PartColumns() override
    {
        SetPartColumns({});
        MUserUnit::GetInstance().SetUnit(MUserUnit::UNIT_MM);
    }
    std::wstring Text(int index) { return GetPartColumnText(part, index, document.get()).GetString(); }

    CorvanCore::Part* part = nullptr;
};

} // namespace

TEST_F(PartColumns, TextsPerKindInEitherUnit)
{
    const std::wstring mm = MUserUnit::GetInstance().GetAbbreviation();
    const std::wstring texts[] = {L"",
                                  L"cube",
                                  L"0.000, 10.000, 0.000, 10.000, 0.000, 10.000 (" + mm + L")",
                                  L"10.000 " + mm,
                                  L"10.000 " + mm,
                                  L"10.000 " + mm,
                                  L"12",
                                  L"1000 " + mm + L"3",
                                  L"600 " + mm + L"2",
                                  L"---", // made in the program: no file
                                  L"00:00 hr",
                                  L"",
                                  L""};
    for (int i = 0; i < 13; ++i)
        EXPECT_EQ(Text(i), texts[i]) << i;
    EXPECT_EQ(Text(13), L"");
    EXPECT_EQ(std::wstring(GetPartColumnName(3).GetString()), L"Height");

    MUserUnit::GetInstance().SetUnit(MUserUnit::UNIT_INCH);
    const std::wstring in = MUserUnit::GetInstance().GetAbbreviation();
    EXPECT_EQ(Text(3), L"0.3937 " + in);
    EXPECT_EQ(Text(2), L"0.0000, 0.3937, 0.0000, 0.3937, 0.0000, 0.3937 (" + in + L")");
    EXPECT_EQ(Text(7), L"0.0610 " + in + L"3");
    EXPECT_EQ(Text(8), L"0.9300 " + in + L"2");
}

TEST_F(PartColumns, UserColumnsCountFromZero)
{
    EXPECT_EQ(FindUserColumnIndex(0), 0);
    EXPECT_EQ(FindUserColumnIndex(1), 11);
    EXPECT_EQ(FindUserColumnIndex(2), -1);
}

TEST_F(PartColumns, RescaleKeepsTheBottomAndNamesBySuffix)
{
    std::vector<std::wstring> renames;
    CorvanCore::GetPartOperationServices().renameAfterOperation = [&](CorvanCore::Part*, int32_t rule,
                                                                      const std::wstring& extra) {
        renames.push_back(std::to_wstring(rule) + L" " + extra);
    };
    const double unit = StdBase::MInternalUnits::Get();
    const double centre[3] = {5 * unit, 5 * unit, 5 * unit};
    const double twice[3] = {2, 2, 2}, deltas[3] = {0, 0, 0};
    RescalePartKeepingBottom(L"", part, centre, twice, deltas);
    const CorvanCore::IntegerBox box = CorvanCore::GetExactPartBox(part);
    EXPECT_EQ(box.v[4], 0); // still on the platform
    EXPECT_EQ(box.v[5] - box.v[4], int32_t(20 * unit));
    EXPECT_EQ(box.v[0], int32_t(-5 * unit));
    const double mixed[3] = {1, 2, 3};
    EXPECT_EQ(RescaleNameSuffix(mixed), L"1.000-2.000-3.000");
    const double fine[3] = {1.25, 1.25, 1.25};
    EXPECT_EQ(RescaleNameSuffix(fine), L"1.25");
    EXPECT_EQ(renames, std::vector<std::wstring>{L"1 2"});
    CorvanCore::GetPartOperationServices().renameAfterOperation = nullptr;
}

TEST_F(PartColumns, MeshMovesByMillimetresTimesTheSign)
{
    const double vector[3] = {1.5, 0, -2};
    TranslatePartMesh(part, vector, -1);
    const CorvanCore::IntegerBox box = CorvanCore::GetExactPartBox(part);
    const double unit = StdBase::MInternalUnits::Get();
    EXPECT_EQ(box.v[0], int32_t(-1.5 * unit));
    EXPECT_EQ(box.v[4], int32_t(2 * unit));
}
