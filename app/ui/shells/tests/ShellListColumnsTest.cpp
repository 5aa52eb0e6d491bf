#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "common/MInternalUnits.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/regions/MStlShellManager.h"
#include "kernel/mesh/tests/MeshFixtures.h"
#include "ui/shells/ShellListColumns.h"

namespace {

std::vector<MMShell*> Shells(MStlBase& m)
{
    std::vector<MMShell*> shells;
    MStlShellManager::GetShells(shells, MStlShellManager::Get(&m));
    return shells;
}

// The user unit as a factor of the millimetre for one test.
class UserUnitScope {
public:
    explicit UserUnitScope(double factor) : m_was(StdBase::MInternalUnits::GetInstance().GetConversionFactor())
    {
        StdBase::MInternalUnits::GetInstance().SetConversionFactor(factor);
    }
    ~UserUnitScope() { StdBase::MInternalUnits::GetInstance().SetConversionFactor(m_was); }

private:
    double m_was;
};

// A fan of k consistently oriented triangles around (x, 0, 0): one open shell.
void AddFan(MStlBase& m, int k, int32_t x)
{
    for (int i = 0; i < k; ++i)
        m.AddTriangle(x, 0, 0, x + 10 * i, 100, 0, x + 10 * (i + 1), 100, 0);
}

} // namespace

TEST(ShellListColumns, ColumnTextsFollowTheUserUnit)
{
    MStlBase m;
    fixtures::AddCube(m, 20000); // 2 mm: area 24 mm², volume 8 mm³
    const MMShell* s = Shells(m)[0];
    struct Case {
        double factor;
        int column;
        const wchar_t* text;
    };
    const Case cases[] = {
        {1.0, SHELL_COLUMN_VISIBLE, L"1"},
        {1.0, SHELL_COLUMN_CLOSED, L"1"},
        {1.0, SHELL_COLUMN_TRIANGLES, L"12"},
        {1.0, SHELL_COLUMN_AREA, L"24"},
        {1.0, SHELL_COLUMN_VOLUME, L"8"},
        {25.4, SHELL_COLUMN_TRIANGLES, L"12"},
        {25.4, SHELL_COLUMN_AREA, L"0.0372"},   // 24 / 25.4²
        {25.4, SHELL_COLUMN_VOLUME, L"0.0005"}, // 8 / 25.4³
        {10.0, SHELL_COLUMN_AREA, L"0"},        // centimetres: not the inch format
        {1.0, 3, L""},
        {1.0, 32, L""},
    };
    for (const Case& c : cases) {
        UserUnitScope unit(c.factor);
        EXPECT_EQ(ShellColumnText(s, c.column), c.text) << c.factor << " " << c.column;
    }
    EXPECT_EQ(ShellColumnText(nullptr, SHELL_COLUMN_TRIANGLES), L"");
}

TEST(ShellListColumns, HiddenShellShowsZeroInTheVisibleColumn)
{
    MStlBase m;
    fixtures::AddCube(m, 10);
    MMShell* s = Shells(m)[0];
    s->SetVisible(false);
    EXPECT_EQ(ShellColumnText(s, SHELL_COLUMN_VISIBLE), L"0");
}

TEST(ShellListColumns, OpenShellIsNotClosedAndAnEmptyShellShowsNothing)
{
    MStlBase m;
    fixtures::AddCube(m, 20);
    AddFan(m, 3, 1000);
    MStlShellManager* manager = MStlShellManager::Get(&m);
    ASSERT_EQ(Shells(m).size(), 2u);
    manager->SetSuspended(true);
    // Group 1 gets no shell: an empty row between the cube and the fan.
    ASSERT_TRUE(MStlShellManager::RegroupShells(manager, {0, 2}));
    const auto shells = Shells(m);
    ASSERT_EQ(shells.size(), 3u);
    EXPECT_EQ(ShellColumnText(shells[0], SHELL_COLUMN_CLOSED), L"1");
    EXPECT_EQ(ShellColumnText(shells[2], SHELL_COLUMN_CLOSED), L"0");
    for (int column : {SHELL_COLUMN_VISIBLE, SHELL_COLUMN_CLOSED, SHELL_COLUMN_TRIANGLES})
        EXPECT_EQ(ShellColumnText(shells[1], column), L"") << column;
    manager->SetSuspended(false);
}

TEST(ShellListOrder, RowOrderFollowsColumnAndDirection)
{
    MStlBase m;
    fixtures::AddCube(m, 20000);
    fixtures::AddCube(m, 10000, 100000, 0, 0);
    m.RemoveTriangle(fixtures::Triangles(m)[12]);
    const auto shells = Shells(m);
    ASSERT_EQ(shells.size(), 2u);
    const MMShell* big = shells[0];   // 12 triangles, closed
    const MMShell* small = shells[1]; // 11 triangles, open
    struct Case {
        int column;
        bool flag;
        bool bigFirst;
        bool smallFirst;
    };
    const Case cases[] = {
        {SHELL_COLUMN_TRIANGLES, false, false, true}, {SHELL_COLUMN_TRIANGLES, true, true, false},
        {SHELL_COLUMN_AREA, false, false, true},      {SHELL_COLUMN_AREA, true, true, false},
        {SHELL_COLUMN_CLOSED, false, false, true},    {SHELL_COLUMN_CLOSED, true, true, false},
        {SHELL_COLUMN_VISIBLE, false, false, false},  {SHELL_COLUMN_VISIBLE, true, false, false},
        {0, false, false, false},                     {5, true, false, false},
    };
    for (const Case& c : cases) {
        const ShellListOrder order{c.column, c.flag};
        EXPECT_EQ(CompareShellRows(big, small, order), c.bigFirst) << c.column << " " << c.flag;
        EXPECT_EQ(CompareShellRows(small, big, order), c.smallFirst) << c.column << " " << c.flag;
    }
    // The visible column sorts the other way round.
    const_cast<MMShell*>(small)->SetVisible(false);
    EXPECT_TRUE(CompareShellRows(big, small, ShellListOrder{SHELL_COLUMN_VISIBLE, false}));
    EXPECT_TRUE(CompareShellRows(small, big, ShellListOrder{SHELL_COLUMN_VISIBLE, true}));
    // A new list starts sorted by the visible column, visible shells first.
    EXPECT_TRUE(CompareShellRows(big, small, ShellListOrder{}));
}

TEST(ShellListOrder, RowsAreSortedByValueNotByText)
{
    // Each mesh is one shell; the rows come from several meshes, in this order.
    MStlBase nine, ten, cube, wider, inverted;
    AddFan(nine, 9, 0);
    AddFan(ten, 10, 0);
    fixtures::AddCube(cube, 20000);  // 24 mm², 8 mm³
    fixtures::AddCube(wider, 20010); // 24.024 mm²: shown as "24" too
    fixtures::AddCube(inverted, 30000);
    inverted.InvertNormals(); // -27 mm³
    std::vector<MMShell*> rows = {Shells(ten)[0], Shells(nine)[0], Shells(wider)[0], Shells(cube)[0],
                                  Shells(inverted)[0]};
    ASSERT_LT(rows[4]->GetVolume(), 0);
    EXPECT_EQ(ShellColumnText(rows[2], SHELL_COLUMN_AREA), ShellColumnText(rows[3], SHELL_COLUMN_AREA));

    struct Case {
        int column;
        bool flag;
        std::vector<int> order; // indices into the rows above
    };
    const Case cases[] = {
        // 9 before 10; the cubes' 12 triangles each keep their order (stable).
        {SHELL_COLUMN_TRIANGLES, false, {1, 0, 2, 3, 4}},
        {SHELL_COLUMN_TRIANGLES, true, {2, 3, 4, 0, 1}},
        // Areas that print alike still sort apart.
        {SHELL_COLUMN_AREA, false, {1, 0, 3, 2, 4}},
        // The open fans count no volume; the inverted cube's is negative.
        {SHELL_COLUMN_VOLUME, false, {4, 0, 1, 3, 2}},
        // Equal keys everywhere: nothing moves.
        {SHELL_COLUMN_VISIBLE, false, {0, 1, 2, 3, 4}},
        {0, false, {0, 1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        std::vector<MMShell*> sorted = rows;
        SortShellRows(sorted, ShellListOrder{c.column, c.flag});
        std::vector<MMShell*> expected;
        for (int i : c.order)
            expected.push_back(rows[size_t(i)]);
        EXPECT_EQ(sorted, expected) << c.column << " " << c.flag;
    }
}
