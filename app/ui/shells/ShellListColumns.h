#pragma once
// The columns of the shell list on the repair pages: the text of each cell and the order
// of the rows. The lists share one order; rows are ordered by the shells' values, not
// by their cell texts, which are rounded for display.
#include <string>
#include <vector>

class MMShell;

// Column keys of the shell list.
enum : int {
    SHELL_COLUMN_VISIBLE = 1,
    SHELL_COLUMN_CLOSED = 2,
    SHELL_COLUMN_TRIANGLES = 4,
    SHELL_COLUMN_AREA = 8,
    SHELL_COLUMN_VOLUME = 16
};

// One cell of the shell list; empty for a shell without triangles or another column.
std::wstring ShellColumnText(const MMShell* shell, int column);

// The column a list is sorted by and its direction flag, as the list's header clicks set
// them. With the flag set the visible column lists hidden shells first and the other
// columns list the largest values first; with it clear, the other way round.
struct ShellListOrder {
    int column = SHELL_COLUMN_VISIBLE;
    bool flag = false;
};

// Whether the first row goes before the second in the given order. A shell without
// triangles counts as 0 in every column; any other column keeps the rows as they are.
bool CompareShellRows(const MMShell* first, const MMShell* second, const ShellListOrder& order);
// Sorts the rows; rows that compare equal keep their relative order.
void SortShellRows(std::vector<MMShell*>& rows, const ShellListOrder& order);
