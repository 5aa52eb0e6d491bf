/*
 * Finds pairs of boxes that lie close together by sweeping upwards in z. Fill draws boxes one at a
 * time through NextSource, which scans the grid cells under a box for earlier ones, queues the
 * pairs and then inserts the box. Crowded cells split into up to four children, and boxes the
 * sweep has left behind are dropped. The boxes must therefore come in ascending order of lowest z.
 * Pairs hold places in that order, the earlier box first.
 */
#include "kernel/repair/overlaps/TrianglePairCursor.h"

#include <algorithm>

#include "kernel/repair/overlaps/TriangleSweepGrid.h"

TrianglePairCursor::TrianglePairCursor(const TriangleSweepGrid& grid, int64_t zTol, double distance)
    : m_order(grid.order),
      m_boxes(grid.boxes),
      m_zTol(zTol),
      m_half(zTol / 2),
      m_distance(distance),
      m_minX(grid.minX),
      m_maxX(grid.maxX),
      m_minY(grid.minY),
      m_maxY(grid.maxY),
      m_cellWidth(grid.cellWidth),
      m_cellHeight(grid.cellHeight),
      m_cells(grid.cells),
      m_period((m_order.size() + 15) / 16),
      m_nextPurge(m_period)
{
    if (m_order.empty())
        return;
    m_nodes.resize(size_t(m_cells) * m_cells);
    for (uint32_t j = 0; j < m_cells; ++j)
        for (uint32_t i = 0; i < m_cells; ++i) {
            Node& n = m_nodes[size_t(j) * m_cells + i];
            n.x0 = m_minX + int64_t(i) * m_cellWidth;
            // Bounds are inclusive: with a minimum of 0 and width 10 the cells are 0 to 9, 10 to
            // 19 and so on.
            n.x1 = n.x0 + m_cellWidth - 1;
            n.y0 = m_minY + int64_t(j) * m_cellHeight;
            n.y1 = n.y0 + m_cellHeight - 1;
        }
}

TrianglePairCursor::Range TrianglePairCursor::RangeOf(const int32_t box[4]) const
{
    // Each box is widened by half the tolerance, so two boxes that far apart still share a cell.
    // The extra 1 makes up for the halving: with tolerance 5, boxes ending at 10 and starting at
    // 15 reach 13 and 12 and meet, where 12 and 13 would not. m_distance must stay within this
    // reach, or pairs are missed.
    return Range{std::max<int64_t>(box[0] - m_half - 1, m_minX), std::min<int64_t>(box[1] + m_half + 1, m_maxX),
                 std::max<int64_t>(box[2] - m_half - 1, m_minY), std::min<int64_t>(box[3] + m_half + 1, m_maxY)};
}

bool TrianglePairCursor::Fill(std::vector<TrianglePair>& buffer, size_t limit)
{
    while (buffer.size() < limit) {
        if (m_pendingAt < m_pending.size()) {
            // Pairs beyond the limit wait for the next call: with 250 pending, a limit of 100 and
            // a buffer emptied each time, two calls give 100 each and the third starts with the
            // last 50.
            const size_t take = std::min(limit - buffer.size(), m_pending.size() - m_pendingAt);
            buffer.insert(buffer.end(), m_pending.begin() + ptrdiff_t(m_pendingAt),
                          m_pending.begin() + ptrdiff_t(m_pendingAt + take));
            m_pendingAt += take;
            continue;
        }
        if (m_position >= m_order.size())
            break;
        m_pending.clear();
        m_pendingAt = 0;
        NextSource();
    }
    return !AtEnd();
}

void TrianglePairCursor::NextSource()
{
    const TriangleSweepGrid::Box& b = m_boxes[m_position];
    Entry source{uint32_t(m_position), b.box[5], {b.box[0], b.box[1], b.box[2], b.box[3]}, b.group};
    m_lowZ = b.box[4];
    if (m_position == m_nextPurge) {
        Purge(m_lowZ);
        m_nextPurge += m_period;
    }
    ++m_position;
    const Range range = RangeOf(source.box);
    const uint32_t cx0 = uint32_t((range.x0 - m_minX) / m_cellWidth), cx1 = uint32_t((range.x1 - m_minX) / m_cellWidth);
    const uint32_t cy0 = uint32_t((range.y0 - m_minY) / m_cellHeight), cy1 = uint32_t((range.y1 - m_minY) / m_cellHeight);
    // Scanning comes before inserting, so a box never meets itself and a pair is found when its
    // later box is processed.
    for (uint32_t cy = cy0; cy <= cy1; ++cy)
        for (uint32_t cx = cx0; cx <= cx1; ++cx)
            Scan(cy * m_cells + cx, source, range);
    for (uint32_t cy = cy0; cy <= cy1; ++cy)
        for (uint32_t cx = cx0; cx <= cx1; ++cx)
            Insert(cy * m_cells + cx, source, range);
    // A split may crowd a child in turn.
    while (!m_toSplit.empty()) {
        std::vector<uint32_t> crowded;
        crowded.swap(m_toSplit);
        for (uint32_t node : crowded)
            Split(node);
    }
}

void TrianglePairCursor::Scan(uint32_t index, const Entry& source, const Range& range)
{
    Node& node = m_nodes[index];
    if (node.firstChild != kLeaf) {
        for (uint32_t k = 0; k < uint32_t(node.nx) * node.ny; ++k) {
            const Node& child = m_nodes[node.firstChild + k];
            if (child.x0 <= range.x1 && range.x0 <= child.x1 && child.y0 <= range.y1 && range.y0 <= child.y1)
                Scan(node.firstChild + k, source, range);
        }
        return;
    }
    const double d = m_distance;
    // Boxes may share several cells, but a pair is reported in just the first. In a cell starting
    // at x = 10, ranges starting at 5 and 8 have already met to the left and are skipped; had one
    // started at 12, they would be reported here. The entry's start is computed below as in
    // RangeOf, and the two must agree.
    const bool sourceBeforeX = range.x0 < node.x0, sourceBeforeY = range.y0 < node.y0;
    EntryList& list = node.entries;
    for (size_t k = 0; k < list.size();) {
        const Entry& e = list[k];
        if (int64_t(e.maxZ) + m_zTol < m_lowZ) {
            // The last entry takes the freed place and k stays, so that entry is tested too.
            list[k] = list.back();
            list.pop_back();
            continue;
        }
        ++k;
        if (e.group != source.group)
            continue;
        // Met in an earlier shared cell when both start before this one.
        if (sourceBeforeX && std::max<int64_t>(int64_t(e.box[0]) - m_half - 1, m_minX) < node.x0)
            continue;
        if (sourceBeforeY && std::max<int64_t>(int64_t(e.box[2]) - m_half - 1, m_minY) < node.y0)
            continue;
        const int32_t* a = e.box;
        const int32_t* b = source.box;
        // The tests are strict, so a gap equal to the distance does not count. Closeness in z
        // rests on the expiry test above.
        if (a[0] < b[1] + d && b[0] - d < a[1] && a[2] < b[3] + d && b[2] - d < a[3])
            m_pending.push_back({e.position, source.position});
    }
}

void TrianglePairCursor::Insert(uint32_t index, const Entry& entry, const Range& range)
{
    Node& node = m_nodes[index];
    if (node.firstChild != kLeaf) {
        const uint32_t first = node.firstChild, count = uint32_t(node.nx) * node.ny;
        for (uint32_t k = 0; k < count; ++k) {
            const Node& child = m_nodes[first + k];
            if (child.x0 <= range.x1 && range.x0 <= child.x1 && child.y0 <= range.y1 && range.y0 <= child.y1)
                Insert(first + k, entry, range);
        }
        return;
    }
    node.entries.push_back(entry);
    // Only queued, as splitting here could move m_nodes while callers up the recursion hold
    // references into it.
    if (node.entries.size() > node.splitAt)
        m_toSplit.push_back(index);
}

void TrianglePairCursor::Split(uint32_t index)
{
    Node& node = m_nodes[index];
    // A cell is queued again with each entry past its limit, so a repeated index must do nothing.
    if (node.firstChild != kLeaf || node.entries.size() <= node.splitAt)
        return;
    const uint8_t nx = node.x1 > node.x0 ? 2 : 1, ny = node.y1 > node.y0 ? 2 : 1;
    if (nx * ny == 1) {
        node.splitAt = 0xFFFFFFFFu;
        return;
    }
    const int64_t mx = node.x0 + (node.x1 - node.x0) / 2, my = node.y0 + (node.y1 - node.y0) / 2;
    // Split only when the halves separate the entries: when most of them reach over the
    // middle, the children would each hold nearly all; wait until the cell has doubled.
    size_t across = 0;
    for (const Entry& e : node.entries) {
        const Range r = RangeOf(e.box);
        across += (nx == 2 && r.x0 <= mx && r.x1 > mx) || (ny == 2 && r.y0 <= my && r.y1 > my);
    }
    // With 100 entries, 76 across put the split off until there are more than 200; 75 let it go
    // ahead.
    if (across * 4 > node.entries.size() * 3) {
        node.splitAt = uint32_t(std::min<size_t>(node.entries.size() * 2, 0xFFFFFFFEu));
        return;
    }
    const uint32_t first = uint32_t(m_nodes.size());
    EntryList entries = std::move(node.entries);
    const int64_t x0 = node.x0, x1 = node.x1, y0 = node.y0, y1 = node.y1;
    // Set before the entries are inserted again, so that Insert passes them down to the children.
    node.firstChild = first;
    node.nx = nx;
    node.ny = ny;
    node.entries = EntryList();
    // `node` is not used past this point: the children may move the array.
    for (uint8_t j = 0; j < ny; ++j)
        for (uint8_t i = 0; i < nx; ++i) {
            Node child;
            child.x0 = nx == 1 ? x0 : (i == 0 ? x0 : mx + 1);
            child.x1 = nx == 1 ? x1 : (i == 0 ? mx : x1);
            child.y0 = ny == 1 ? y0 : (j == 0 ? y0 : my + 1);
            child.y1 = ny == 1 ? y1 : (j == 0 ? my : y1);
            m_nodes.push_back(std::move(child));
        }
    for (const Entry& e : entries)
        Insert(index, e, RangeOf(e.box));
}

void TrianglePairCursor::Purge(int64_t lowZ)
{
    // Scan drops expired entries only in cells it visits; this pass clears the rest, and must use
    // the same test so that no pair is lost.
    for (Node& node : m_nodes) {
        if (node.firstChild != kLeaf)
            continue;
        EntryList& list = node.entries;
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [&](const Entry& e) { return int64_t(e.maxZ) + m_zTol < lowZ; }),
                   list.end());
    }
}
