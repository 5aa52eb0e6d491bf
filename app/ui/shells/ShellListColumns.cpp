/*
 * Turns a shell and a column key into a cell text, and orders rows by the same quantities before
 * rounding. SortShellRows relies on CompareShellRows, which reads both shells through CellValue.
 * Texts depend on the user unit, the order does not.
 */
#include "ui/shells/ShellListColumns.h"

#include <algorithm>
#include <cmath>
#include "common/MInternalUnits.h"
#include "kernel/mesh/regions/MStlShellManager.h"
#include "platform/win/Format.h"

namespace {

// Keys are matched one by one, not as bits: 3 is no column, although 1 and 2 are.
bool IsColumn(int column)
{
    switch (column) {
    case SHELL_COLUMN_VISIBLE:
    case SHELL_COLUMN_CLOSED:
    case SHELL_COLUMN_TRIANGLES:
    case SHELL_COLUMN_AREA:
    case SHELL_COLUMN_VOLUME:
        return true;
    default:
        return false;
    }
}

// What a cell shows, unrounded and in internal units (the order does not depend on the
// unit); 0 where the cell is empty.
double CellValue(const MMShell* shell, int column)
{
    if (!shell || shell->GetCount() == 0)
        return 0;
    double value = 0;
    switch (column) {
    case SHELL_COLUMN_VISIBLE:
        value = shell->IsVisible() ? 1 : 0;
        break;
    case SHELL_COLUMN_CLOSED:
        value = shell->GetOpenEdgeCount() == 0 ? 1 : 0;
        break;
    case SHELL_COLUMN_TRIANGLES:
        value = shell->GetCount();
        break;
    case SHELL_COLUMN_AREA:
        value = shell->GetArea();
        break;
    case SHELL_COLUMN_VOLUME:
        value = shell->GetVolume();
        break;
    default:
        break;
    }
    // A value that is not a number would break the sort's ordering.
    return std::isnan(value) ? 0 : value;
}

} // namespace

std::wstring ShellColumnText(const MMShell* shell, int column)
{
    if (!shell || shell->GetCount() == 0)
        return std::wstring();
    const int32_t length = GetUserUnitLength();
    // A double, because 254000 squared does not fit in 32 bits.
    const double u = length;
    // Four decimals for the inch only. A 2 mm cube has 2.4e9 square internal units: divided by
    // 10000² that prints "24", by 254000² "0.0372".
    const wchar_t* real = length == 254000 ? L"%.4f" : L"%.0f";
    switch (column) {
    case SHELL_COLUMN_VISIBLE:
        return shell->IsVisible() ? L"1" : L"0";
    case SHELL_COLUMN_CLOSED:
        return shell->GetOpenEdgeCount() == 0 ? L"1" : L"0";
    case SHELL_COLUMN_TRIANGLES:
        return hvn::win::FormatW(L"%d", int32_t(shell->GetCount()));
    case SHELL_COLUMN_AREA:
        return hvn::win::FormatW(real, shell->GetArea() / (u * u));
    case SHELL_COLUMN_VOLUME:
        return hvn::win::FormatW(real, shell->GetVolume() / (u * u * u));
    default:
        return std::wstring();
    }
}

bool CompareShellRows(const MMShell* first, const MMShell* second, const ShellListOrder& order)
{
    if (!IsColumn(order.column))
        return false;
    const double x = CellValue(first, order.column);
    const double y = CellValue(second, order.column);
    // Visible counts as 1, so a clear flag puts the larger value first here, the reverse of the
    // other columns.
    if (order.column == SHELL_COLUMN_VISIBLE)
        return order.flag ? x < y : y < x;
    return order.flag ? y < x : x < y;
}

void SortShellRows(std::vector<MMShell*>& rows, const ShellListOrder& order)
{
    if (!IsColumn(order.column))
        return;
    // The comparison is strict, so equal rows give false both ways, as std::stable_sort requires.
    std::stable_sort(rows.begin(), rows.end(), [&order](const MMShell* a, const MMShell* b) {
        return CompareShellRows(a, b, order);
    });
}
