#include "kernel/boolean/sweep/MrtTriangleSweep.h"

#include <algorithm>
#include <cmath>

#include "kernel/mesh/elements/MStlElements.h"
#include "kernel/boolean/arrangement/MrtPlanarGraph.h"

namespace {

int32_t LowestZ(const MStlTriangle& t)
{
    return std::min({t.points[0]->z, t.points[1]->z, t.points[2]->z});
}

int32_t HighestZ(const MStlTriangle& t)
{
    return std::max({t.points[0]->z, t.points[1]->z, t.points[2]->z});
}

// The cell of a coordinate range's start and end along one axis.
void CellRange(int32_t lo, int32_t hi, int32_t margin, int32_t gridMin, int32_t gridMax, uint32_t size, uint32_t n,
               uint8_t& first, uint8_t& last)
{
    const int64_t a = std::max<int64_t>(int64_t(lo) - margin - 1, gridMin) - gridMin;
    const int64_t b = std::min<int64_t>(int64_t(hi) + margin + 1, gridMax) - gridMin;
    const uint64_t i0 = a < 0 ? 0 : uint64_t(a) / size;
    const uint64_t i1 = b < 0 ? 0 : uint64_t(b) / size;
    first = uint8_t(std::min<uint64_t>(i0, n - 1));
    last = uint8_t(std::min<uint64_t>(std::max(i0, i1), n - 1));
}

} // namespace

MrtTriangleSweep::MrtTriangleSweep(MrtGridSetup& setup, bool sameLabel, bool crossLabel, Visitor visitor,
                                   Filter sourceFilter, Filter listFilter, Step progress, int32_t zMargin,
                                   int32_t xyMargin)
    : m_setup(setup), m_same(sameLabel), m_cross(crossLabel), m_visitor(std::move(visitor)),
      m_sourceFilter(std::move(sourceFilter)), m_listFilter(std::move(listFilter)), m_progress(std::move(progress)),
      m_zMargin(zMargin), m_xyMargin(xyMargin), m_groupLimit(uint8_t(setup.groupLimit)),
      m_total(setup.records.size()), m_period(PurgePeriod(setup.records.size()))
{
    // The set-up's n x n cells are refined kRefinement times and shaped after the box
    // (cell indices stay bytes): the front's records then spread over cells that hold a few
    // each, also on a long narrow box, so a source scans few records that are not partners.
    const double w = std::max(double(setup.maxX) - setup.minX, 1.0);
    const double h = std::max(double(setup.maxY) - setup.minY, 1.0);
    const double cells = double(std::max<uint32_t>(setup.nx, 1)) * kRefinement;
    const double aspect = std::sqrt(w / h);
    m_nx = uint32_t(std::clamp(std::lround(cells * aspect), 1L, 256L));
    m_ny = uint32_t(std::clamp(std::lround(cells / aspect), 1L, 256L));
    m_cx = uint32_t((int64_t(setup.maxX) - setup.minX) / m_nx + 1);
    m_cy = uint32_t((int64_t(setup.maxY) - setup.minY) / m_ny + 1);
    if (setup.maxX < setup.minX || setup.maxY < setup.minY)
        m_cx = m_cy = 1;
    m_cells.resize(size_t(m_nx) * m_ny);
    m_nextPurge = m_period ? m_period - 1 : size_t(-1);
    // A record of list 0 meets only records of list 1, so one whose cells no record of list 1
    // ever reaches has nothing to meet and nothing to be met by: it is passed over like a
    // filtered one. A record's list stays what it was at the start until it has been a
    // source (only its own leaving changes it), so the cells marked now are all it can meet.
    if (m_listFilter) {
        m_listOneCells.assign(m_cells.size(), 0);
        for (MrtTriangleRecord& r : setup.records) {
            if (!m_listFilter(r))
                continue;
            LearnBox(r);
            uint8_t x0, x1, y0, y1;
            CellRange(r.box[0], r.box[1], m_xyMargin, m_setup.minX, m_setup.maxX, m_cx, m_nx, x0, x1);
            CellRange(r.box[2], r.box[3], m_xyMargin, m_setup.minY, m_setup.maxY, m_cy, m_ny, y0, y1);
            for (unsigned cy = y0; cy <= y1; ++cy)
                std::fill_n(m_listOneCells.begin() + ptrdiff_t(size_t(cy) * m_nx + x0), x1 - x0 + 1, uint8_t(1));
        }
    }
    AdvanceSource();
}

MrtTriangleSweep::~MrtTriangleSweep()
{
    for (uint32_t cy = 0; cy < m_ny; ++cy) {
        for (uint32_t cx = 0; cx < m_nx; ++cx) {
            for (Slot& slot : m_cells[size_t(cy) * m_nx + cx]) {
                for (const Entry& e : slot.entries) {
                    if (e.x0 == cx && e.y0 == cy && e.record->graph && m_visitor)
                        m_visitor(*e.record);
                }
            }
        }
    }
}

bool MrtTriangleSweep::LabelScanned(unsigned k) const
{
    const unsigned a = m_source->label;
    if (k == a)
        return m_same;
    return m_cross && k >= 1 && k <= m_groupLimit;
}

void MrtTriangleSweep::Next()
{
    if (AtEnd())
        return;
    if (++m_pair < m_pairs.size())
        return;
    EnterSource();
    ++m_position;
    AdvanceSource();
}

void MrtTriangleSweep::AdvanceSource()
{
    for (;;) {
        if (m_position == m_nextPurge) {
            Purge();
            m_nextPurge += m_period;
        }
        if (m_position >= m_total)
            return;
        // The filter and the box read the corners of records in no memory order: ask for
        // them ahead (the triangle first, its corners once it has arrived).
        if (m_position + 16 < m_total)
            __builtin_prefetch(m_setup.records[m_position + 16].triangle);
        if (m_position + 8 < m_total) {
            const MrtTriangleRecord& ahead = m_setup.records[m_position + 8];
            if (!(ahead.known & MRT_RECORD_BOX_KNOWN)) {
                for (const MStlPoint* p : ahead.triangle->points)
                    __builtin_prefetch(p);
            }
        }
        MrtTriangleRecord& r = m_setup.records[m_position];
        if (m_sourceFilter && !m_sourceFilter(r)) {
            ++m_position;
            continue;
        }
        BecomeSource(r);
        if (m_choice == 0 && !r.graph && !MeetsListOne(r)) {
            ++m_position;
            continue;
        }
        CollectPairs();
        if (!m_pairs.empty())
            return;
        EnterSource();
        ++m_position;
    }
}

void MrtTriangleSweep::LearnBox(MrtTriangleRecord& r)
{
    if (r.known & MRT_RECORD_BOX_KNOWN)
        return;
    const MStlTriangle& t = *r.triangle;
    r.box[0] = std::min({t.points[0]->x, t.points[1]->x, t.points[2]->x});
    r.box[1] = std::max({t.points[0]->x, t.points[1]->x, t.points[2]->x});
    r.box[2] = std::min({t.points[0]->y, t.points[1]->y, t.points[2]->y});
    r.box[3] = std::max({t.points[0]->y, t.points[1]->y, t.points[2]->y});
    r.lowZ = LowestZ(t);
    r.highZ = HighestZ(t);
    r.known |= MRT_RECORD_BOX_KNOWN;
}

bool MrtTriangleSweep::MeetsListOne(const MrtTriangleRecord& r) const
{
    for (unsigned cy = r.y0; cy <= r.y1; ++cy) {
        for (unsigned cx = r.x0; cx <= r.x1; ++cx) {
            if (m_listOneCells[size_t(cy) * m_nx + cx])
                return true;
        }
    }
    return false;
}

void MrtTriangleSweep::BecomeSource(MrtTriangleRecord& r)
{
    m_source = &r;
    LearnBox(r);
    m_lowZ = r.lowZ;
    CellRange(r.box[0], r.box[1], m_xyMargin, m_setup.minX, m_setup.maxX, m_cx, m_nx, r.x0, r.x1);
    CellRange(r.box[2], r.box[3], m_xyMargin, m_setup.minY, m_setup.maxY, m_cy, m_ny, r.y0, r.y1);
    // A source without a graph is on list 0, as one with a new graph would be.
    m_choice = m_listFilter ? uint8_t(m_listFilter(r) ? 1 : 0) : 1;
}

void MrtTriangleSweep::CollectPairs()
{
    m_pairs.clear();
    m_pair = 0;
    const MrtTriangleRecord& s = *m_source;
    // The slots to scan in the range, cell by cell; then in the order labels and lists are
    // met (key first, cells in range order within a key).
    m_scan.clear();
    for (unsigned cy = s.y0; cy <= s.y1; ++cy) {
        for (unsigned cx = s.x0; cx <= s.x1; ++cx) {
            for (Slot& slot : m_cells[size_t(cy) * m_nx + cx]) {
                const unsigned k = slot.key >> 1, l = slot.key & 1;
                if (LabelScanned(k) && l >= 1u - m_choice)
                    m_scan.push_back({&slot, uint8_t(cx), uint8_t(cy)});
            }
        }
    }
    auto byKey = [](const SlotRef& a, const SlotRef& b) { return a.slot->key < b.slot->key; };
    if (!std::is_sorted(m_scan.begin(), m_scan.end(), byKey))
        std::stable_sort(m_scan.begin(), m_scan.end(), byKey);
    for (const SlotRef& r : m_scan)
        Scan(*r.slot, r.cx, r.cy, true);
    if (m_pairs.empty())
        return;
    // Graphs are made when a record first meets a partner: most records meet none, and a
    // graph that received nothing would only be deleted again when its record leaves.
    if (!s.graph)
        m_source->graph = new MrtPlanarGraph(m_source->triangle);
    for (MrtTriangleRecord* r : m_pairs) {
        if (!r->graph)
            r->graph = new MrtPlanarGraph(r->triangle);
    }
}


void MrtTriangleSweep::Scan(Slot& slot, unsigned cx, unsigned cy, bool report)
{
    const MrtTriangleRecord* s = m_source;
    size_t w = 0;
    auto& entries = slot.entries;
    for (size_t i = 0, n = entries.size(); i < n; ++i) {
        const Entry e = entries[i];
        // Sources come in ascending lowest z, so a record closed once stays closed; a record
        // whose graph the visitor deleted was closed then and needs no look.
        const bool open = int64_t(e.highZ) + m_zMargin >= m_lowZ;
        if (open) {
            entries[w++] = e;
            // The box test here spares the caller a look at every record of the cell.
            if (report && !((e.x0 < cx && s->x0 < cx) || (e.y0 < cy && s->y0 < cy)) &&
                int64_t(s->box[1]) + m_xyMargin >= e.box[0] && int64_t(e.box[1]) + m_xyMargin >= s->box[0] &&
                int64_t(s->box[3]) + m_xyMargin >= e.box[2] && int64_t(e.box[3]) + m_xyMargin >= s->box[2])
                m_pairs.push_back(e.record);
        } else if (e.x0 == cx && e.y0 == cy && e.record->graph && m_visitor) {
            m_visitor(*e.record);
        }
    }
    entries.resize(w);
}

void MrtTriangleSweep::EnterSource()
{
    MrtTriangleRecord& s = *m_source;
    const uint16_t key = uint16_t(s.label * 2 + m_choice);
    const Entry e{&s, {s.box[0], s.box[1], s.box[2], s.box[3]}, s.highZ, s.x0, s.y0};
    for (unsigned cy = s.y0; cy <= s.y1; ++cy) {
        for (unsigned cx = s.x0; cx <= s.x1; ++cx) {
            Cell& cell = m_cells[size_t(cy) * m_nx + cx];
            auto it = std::lower_bound(cell.begin(), cell.end(), key,
                                       [](const Slot& a, uint16_t k) { return a.key < k; });
            if (it == cell.end() || it->key != key)
                it = cell.insert(it, Slot{key, {}});
            it->entries.push_back(e);
        }
    }
    m_pairs.clear();
    m_pair = 0;
}

void MrtTriangleSweep::Purge()
{
    for (uint32_t cy = 0; cy < m_ny; ++cy) {
        for (uint32_t cx = 0; cx < m_nx; ++cx) {
            Cell& cell = m_cells[size_t(cy) * m_nx + cx];
            for (Slot& slot : cell)
                Scan(slot, cx, cy, false);
            cell.erase(std::remove_if(cell.begin(), cell.end(), [](const Slot& s) { return s.entries.empty(); }),
                       cell.end());
        }
    }
    if (m_progress)
        m_progress();
}
