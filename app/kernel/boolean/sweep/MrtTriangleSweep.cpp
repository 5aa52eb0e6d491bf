#include "kernel/boolean/sweep/MrtTriangleSweep.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "kernel/mesh/elements/MStlElements.h"
#include "kernel/boolean/arrangement/MrtPlanarGraph.h"
#include "kernel/boolean/sweep/MrtOperandThreads.h"

size_t MrtTriangleSweep::s_bandRecords = 0;

namespace {

constexpr size_t kBandRecords = size_t(1) << 15;
// Records from which the team asks a list-filtered sweep's filters up front: a few tens of
// nanoseconds each, against a team's start of some microseconds.
constexpr size_t kTeamRecords = size_t(1) << 14;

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
                                   int32_t xyMargin, int threads, PairFilter pairFilter)
    : m_setup(setup), m_same(sameLabel), m_cross(crossLabel), m_visitor(std::move(visitor)),
      m_sourceFilter(std::move(sourceFilter)), m_listFilter(std::move(listFilter)), m_progress(std::move(progress)),
      m_pairFilter(std::move(pairFilter)),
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
        const bool team = threads > 1 && m_total >= kTeamRecords;
        // On the team the filters are asked about every record up front (each record by one
        // thread); they only read or learn of the record itself.
        std::vector<uint8_t> listOne(m_total, 0);
        auto chunks = [&](auto&& f) {
            const size_t n = team ? size_t(threads) * 4 : 1, chunk = (m_total + n - 1) / n;
            MrtForEachOperand(n, team ? threads : 1, [&](size_t c) {
                for (size_t i = c * chunk, end = std::min(m_total, i + chunk); i < end; ++i)
                    f(setup.records[i], i);
            });
        };
        chunks([&](MrtTriangleRecord& r, size_t i) {
            if (!m_listFilter(r))
                return;
            listOne[i] = 1;
            LearnBox(r);
        });
        for (size_t i = 0; i < m_total; ++i) {
            if (!listOne[i])
                continue;
            const MrtTriangleRecord& r = setup.records[i];
            uint8_t x0, x1, y0, y1;
            CellRange(r.box[0], r.box[1], m_xyMargin, m_setup.minX, m_setup.maxX, m_cx, m_nx, x0, x1);
            CellRange(r.box[2], r.box[3], m_xyMargin, m_setup.minY, m_setup.maxY, m_cy, m_ny, y0, y1);
            for (unsigned cy = y0; cy <= y1; ++cy)
                std::fill_n(m_listOneCells.begin() + ptrdiff_t(size_t(cy) * m_nx + x0), x1 - x0 + 1, uint8_t(1));
        }
        // Most records of a later pass have no graph and meet nothing: found on the team, the
        // serial sweep steps over them. A record without a graph keeps its answers until it
        // is a source (only a source and the records in the grid get graphs).
        if (team) {
            m_passOver.assign(m_total, kTakeRecord);
            chunks([&](MrtTriangleRecord& r, size_t i) {
                if (r.graph || listOne[i])
                    return;
                if (m_sourceFilter && !m_sourceFilter(r)) {
                    m_passOver[i] = kRejectRecord;
                    return;
                }
                SetCellRange(r);
                if (!MeetsListOne(r))
                    m_passOver[i] = kPassRecord;
            });
        }
    }
    if (threads > 1 && !m_listFilter && m_total >= (s_bandRecords ? s_bandRecords : kBandRecords) &&
        m_total < (size_t(1) << 32))
        SplitIntoBands(threads);
    AdvanceSource();
}

void MrtTriangleSweep::SplitIntoBands(int threads)
{
    // A band is a block of columns and rows. Blocks of equal entries are not of equal work
    // (where the operands cross, every source meets many), so there are twice as many as
    // threads, cut along both axes: a thread that finishes early takes another instead of
    // waiting for the slowest, and the busiest place is shared by several.
    const unsigned wanted = unsigned(threads) * 2;
    const unsigned across = std::min<unsigned>(m_nx, unsigned(std::ceil(std::sqrt(double(wanted)))));
    const unsigned down = std::min<unsigned>(m_ny, (wanted + across - 1) / across);
    if (across * down < 2)
        return;
    auto& records = m_setup.records;
    m_accepted.resize(m_total);
    // Every band reads the sources' cell ranges: the filter's answers and the ranges are set
    // first, each record by one thread, and each thread counts the entries per column and
    // per row of its own records.
    const size_t chunks = size_t(threads) * 4, chunk = (m_total + chunks - 1) / chunks;
    std::vector<std::vector<size_t>> counted(chunks);
    MrtRunParts(chunks, threads, [&](size_t b, int) {
        std::vector<size_t>& perLine = counted[b];
        perLine.assign(m_nx + m_ny, 0);
        for (size_t i = b * chunk, end = std::min(m_total, i + chunk); i < end; ++i) {
            MrtTriangleRecord& r = records[i];
            m_accepted[i] = uint8_t(!m_sourceFilter || m_sourceFilter(r));
            if (!m_accepted[i])
                continue;
            LearnBox(r);
            CellRange(r.box[0], r.box[1], m_xyMargin, m_setup.minX, m_setup.maxX, m_cx, m_nx, r.x0, r.x1);
            CellRange(r.box[2], r.box[3], m_xyMargin, m_setup.minY, m_setup.maxY, m_cy, m_ny, r.y0, r.y1);
            for (unsigned x = r.x0; x <= r.x1; ++x)
                ++perLine[x];
            for (unsigned y = r.y0; y <= r.y1; ++y)
                ++perLine[m_nx + y];
        }
    });
    std::vector<size_t> perLine(m_nx + m_ny, 0);
    for (const std::vector<size_t>& part : counted) {
        for (size_t k = 0; k < perLine.size(); ++k)
            perLine[k] += part[k];
    }
    // Columns, then rows, in runs holding about as many entries each; `at` gives each
    // column's (row's) run.
    auto cut = [](const size_t* line, unsigned n, unsigned runs, std::vector<unsigned>& starts,
                  std::vector<uint8_t>& at) {
        size_t entries = 0;
        for (unsigned k = 0; k < n; ++k)
            entries += line[k];
        starts.assign(1, 0);
        at.assign(n, 0);
        size_t sum = 0;
        for (unsigned k = 0; k < n; ++k) {
            at[k] = uint8_t(starts.size() - 1);
            sum += line[k];
            if (k + 1 < n && sum * runs >= entries * starts.size() && starts.size() < runs)
                starts.push_back(k + 1);
        }
        starts.push_back(n);
    };
    std::vector<unsigned> columns, rows;
    std::vector<uint8_t> columnRun, rowRun;
    cut(perLine.data(), m_nx, across, columns, columnRun);
    cut(perLine.data() + m_nx, m_ny, down, rows, rowRun);
    m_bands.clear();
    const size_t bx = columns.size() - 1, by = rows.size() - 1;
    if (bx * by < 2)
        return;
    for (size_t j = 0; j < by; ++j) {
        for (size_t i = 0; i < bx; ++i)
            m_bands.push_back(Band{columns[i], columns[i + 1], rows[j], rows[j + 1], {}, 0, {}});
    }
    // Each band's accepted records in position order, as each chunk's list of them: a band
    // walks only the records that reach it.
    std::vector<std::vector<uint32_t>> lists(chunks * m_bands.size());
    MrtRunParts(chunks, threads, [&](size_t c, int) {
        std::vector<uint32_t>* mine = &lists[c * m_bands.size()];
        for (size_t i = c * chunk, end = std::min(m_total, i + chunk); i < end; ++i) {
            if (!m_accepted[i])
                continue;
            const MrtTriangleRecord& r = records[i];
            for (unsigned y = rowRun[r.y0]; y <= rowRun[r.y1]; ++y) {
                for (unsigned x = columnRun[r.x0]; x <= columnRun[r.x1]; ++x)
                    mine[y * bx + x].push_back(uint32_t(i));
            }
        }
    });
    // Which records meet a partner in some band: only those get graphs, so only they are
    // heard when they leave. The bands note it while they sweep, and once all are done the
    // leavings of the others are dropped, so that the serial replay walks only what it uses.
    std::vector<std::atomic<uint8_t>> paired(m_total);
    MrtRunParts(m_bands.size(), threads, [&](size_t b, int) {
        std::vector<const std::vector<uint32_t>*> positions(chunks);
        for (size_t c = 0; c < chunks; ++c)
            positions[c] = &lists[c * m_bands.size() + b];
        RunBand(m_bands[b], positions, paired);
    });
    // The same job lists, chunk by chunk, the paired records that still need a graph.
    std::vector<std::vector<uint32_t>> unmade(chunks);
    MrtRunParts(m_bands.size() + chunks, threads, [&](size_t part, int) {
        const MrtTriangleRecord* first = m_setup.records.data();
        if (part >= m_bands.size()) {
            const size_t c = part - m_bands.size();
            for (size_t i = c * chunk, end = std::min(m_total, i + chunk); i < end; ++i) {
                if (!first[i].graph && paired[i].load(std::memory_order_relaxed))
                    unmade[c].push_back(uint32_t(i));
            }
            return;
        }
        std::vector<Event>& events = m_bands[part].events;
        events.erase(std::remove_if(events.begin(), events.end(),
                                    [&](const Event& e) {
                                        return !(e.order & kPairEvent) && !e.record->graph &&
                                               !paired[size_t(e.record - first)].load(std::memory_order_relaxed);
                                    }),
                     events.end());
    });
    // The graphs of the paired records are made here rather than one by one in the replay:
    // reading a triangle's corners for its plane is a few cache misses, which the team waits
    // for side by side. The blocks are taken on this thread, from the current pool, in record
    // order; the graphs are built in them on the team.
    std::vector<std::pair<MrtTriangleRecord*, void*>> made;
    for (const std::vector<uint32_t>& part : unmade) {
        for (const uint32_t i : part)
            made.emplace_back(&m_setup.records[i], HvnRational::AllocateFromCurrent(sizeof(MrtPlanarGraph)));
    }
    constexpr size_t kGraphsPerPart = 4096;
    MrtRunParts((made.size() + kGraphsPerPart - 1) / kGraphsPerPart, threads, [&made](size_t part, int) {
        for (size_t k = part * kGraphsPerPart, end = std::min(made.size(), k + kGraphsPerPart); k < end; ++k)
            made[k].first->graph = ::new (made[k].second) MrtPlanarGraph(made[k].first->triangle);
    });
}

void MrtTriangleSweep::RunBand(Band& band, const std::vector<const std::vector<uint32_t>*>& positions,
                               std::vector<std::atomic<uint8_t>>& paired)
{
    const MrtTriangleRecord* first = m_setup.records.data();
    // A purge closes for the lowest z of the last accepted record before it, in any band.
    int32_t purgeZ = -2147483647 - 1;
    size_t looked = 0;
    auto purge = [&](size_t p) {
        for (size_t q = p; q > looked; --q) {
            if (m_accepted[q - 1]) {
                purgeZ = first[q - 1].lowZ;
                break;
            }
        }
        looked = p;
        PurgeCells(band.x0, band.x1, band.y0, band.y1, purgeZ,
                   [&](MrtTriangleRecord& r, unsigned cx, unsigned cy, uint16_t key) {
                       band.events.push_back({uint32_t(p), (cy << 17) | (cx << 9) | key, &r});
                   });
    };
    size_t nextPurge = m_period ? m_period - 1 : size_t(-1);
    for (const std::vector<uint32_t>* list : positions) {
        for (const uint32_t p : *list) {
            for (; nextPurge <= p; nextPurge += m_period)
                purge(nextPurge);
            MrtTriangleRecord& s = m_setup.records[p];
            const int32_t lowZ = s.lowZ;
            CollectSlots(s, 1, band.x0, band.x1, band.y0, band.y1, band.scan);
            for (const SlotRef& ref : band.scan) {
                const uint32_t order = kScanEvent | (uint32_t(ref.slot->key) << 16) | (uint32_t(ref.cy) << 8) | ref.cx;
                ScanSlot(
                    *ref.slot, ref.cx, ref.cy, &s, lowZ,
                    [&](MrtTriangleRecord& r) {
                        if (!m_pairFilter || m_pairFilter(s, r)) {
                            band.events.push_back({uint32_t(p), order | kPairEvent, &r});
                            paired[p].store(1, std::memory_order_relaxed);
                            paired[size_t(&r - first)].store(1, std::memory_order_relaxed);
                        }
                    },
                    [&](MrtTriangleRecord& r) { band.events.push_back({uint32_t(p), order, &r}); });
            }
            Enter(s, 1, band.x0, band.x1, band.y0, band.y1);
        }
    }
    for (; nextPurge <= m_total; nextPurge += m_period)
        purge(nextPurge);
}

void MrtTriangleSweep::Replay(size_t position, bool scan)
{
    for (;;) {
        // A slot lies in one band: take the band whose next slot comes first, all of it.
        Band* first = nullptr;
        uint32_t firstOrder = 0;
        for (Band& b : m_bands) {
            if (b.next >= b.events.size())
                continue;
            const Event& e = b.events[b.next];
            if (e.position != position || ((e.order & kScanEvent) != 0) != scan)
                continue;
            const uint32_t order = e.order & ~kPairEvent;
            if (!first || order < firstOrder) {
                first = &b;
                firstOrder = order;
            }
        }
        if (!first)
            return;
        for (; first->next < first->events.size(); ++first->next) {
            const Event& e = first->events[first->next];
            if (e.position != position || (e.order & ~kPairEvent) != firstOrder)
                break;
            if (e.order & kPairEvent)
                m_pairs.push_back(e.record);
            else if (e.record->graph && m_visitor)
                m_visitor(*e.record);
        }
    }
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

bool MrtTriangleSweep::LabelScanned(unsigned k, unsigned a) const
{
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

void MrtTriangleSweep::AdvanceBandedSource()
{
    for (;;) {
        // Nothing happens at a position without events of any band: the walk goes on at the
        // next position that has some, or at the next purge.
        size_t next = std::min(m_nextPurge, m_total);
        for (const Band& b : m_bands) {
            if (b.next < b.events.size())
                next = std::min<size_t>(next, b.events[b.next].position);
        }
        m_position = std::max(m_position, next);
        if (m_position == m_nextPurge) {
            Replay(m_position, false);
            if (m_progress)
                m_progress();
            m_nextPurge += m_period;
        }
        if (m_position >= m_total)
            return;
        if (m_accepted[m_position]) {
            m_source = &m_setup.records[m_position];
            m_pairs.clear();
            m_pair = 0;
            Replay(m_position, true);
            if (!m_pairs.empty()) {
                MakeGraphs();
                return;
            }
        }
        ++m_position;
    }
}

void MrtTriangleSweep::AdvanceSource()
{
    if (!m_bands.empty())
        return AdvanceBandedSource();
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
        if (!m_passOver.empty() && m_passOver[m_position] != kTakeRecord && !r.graph) {
            // As a source of list 0 that meets nothing would leave the sweep.
            if (m_passOver[m_position] == kPassRecord) {
                m_source = &r;
                m_lowZ = r.lowZ;
                m_choice = 0;
            }
            ++m_position;
            continue;
        }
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

void MrtTriangleSweep::SetCellRange(MrtTriangleRecord& r) const
{
    LearnBox(r);
    CellRange(r.box[0], r.box[1], m_xyMargin, m_setup.minX, m_setup.maxX, m_cx, m_nx, r.x0, r.x1);
    CellRange(r.box[2], r.box[3], m_xyMargin, m_setup.minY, m_setup.maxY, m_cy, m_ny, r.y0, r.y1);
}

void MrtTriangleSweep::BecomeSource(MrtTriangleRecord& r)
{
    m_source = &r;
    SetCellRange(r);
    m_lowZ = r.lowZ;
    // A source without a graph is on list 0, as one with a new graph would be.
    m_choice = m_listFilter ? uint8_t(m_listFilter(r) ? 1 : 0) : 1;
}

void MrtTriangleSweep::CollectSlots(const MrtTriangleRecord& s, uint8_t choice, unsigned x0, unsigned x1,
                                    unsigned y0, unsigned y1, std::vector<SlotRef>& out)
{
    // The slots to scan in the range, cell by cell; then in the order labels and lists are
    // met (key first, cells in range order within a key).
    out.clear();
    const unsigned from = std::max<unsigned>(s.x0, x0), to = std::min<unsigned>(s.x1, x1 - 1);
    const unsigned low = std::max<unsigned>(s.y0, y0), high = std::min<unsigned>(s.y1, y1 - 1);
    for (unsigned cy = low; cy <= high; ++cy) {
        for (unsigned cx = from; cx <= to; ++cx) {
            for (Slot& slot : m_cells[size_t(cy) * m_nx + cx]) {
                const unsigned k = slot.key >> 1, l = slot.key & 1;
                if (LabelScanned(k, s.label) && l >= 1u - choice)
                    out.push_back({&slot, uint8_t(cx), uint8_t(cy)});
            }
        }
    }
    auto byKey = [](const SlotRef& a, const SlotRef& b) { return a.slot->key < b.slot->key; };
    if (!std::is_sorted(out.begin(), out.end(), byKey))
        std::stable_sort(out.begin(), out.end(), byKey);
}

void MrtTriangleSweep::CollectPairs()
{
    m_pairs.clear();
    m_pair = 0;
    CollectSlots(*m_source, m_choice, 0, m_nx, 0, m_ny, m_scan);
    for (const SlotRef& r : m_scan) {
        ScanSlot(
            *r.slot, r.cx, r.cy, m_source, m_lowZ,
            [this](MrtTriangleRecord& o) {
                if (!m_pairFilter || m_pairFilter(*m_source, o))
                    m_pairs.push_back(&o);
            },
            [this](MrtTriangleRecord& o) {
                if (o.graph && m_visitor)
                    m_visitor(o);
            });
    }
    if (!m_pairs.empty())
        MakeGraphs();
}

void MrtTriangleSweep::MakeGraphs()
{
    // Graphs are made when a record first meets a partner: most records meet none, and a
    // graph that received nothing would only be deleted again when its record leaves.
    if (!m_source->graph)
        m_source->graph = new MrtPlanarGraph(m_source->triangle);
    for (MrtTriangleRecord* r : m_pairs) {
        if (!r->graph)
            r->graph = new MrtPlanarGraph(r->triangle);
    }
}

template <class Open, class Closed>
void MrtTriangleSweep::ScanSlot(Slot& slot, unsigned cx, unsigned cy, const MrtTriangleRecord* s, int32_t lowZ,
                                Open&& open, Closed&& closed)
{
    size_t w = 0;
    auto& entries = slot.entries;
    // The bounds, margins added once: the loop below is the scan of every open record of
    // the cell, for every source.
    const int64_t openZ = int64_t(lowZ) - m_zMargin;
    int64_t reach[4] = {0, 0, 0, 0};
    bool sx = false, sy = false;
    if (s) {
        reach[0] = int64_t(s->box[1]) + m_xyMargin; // highest lowest x of a partner
        reach[1] = int64_t(s->box[0]) - m_xyMargin; // lowest highest x
        reach[2] = int64_t(s->box[3]) + m_xyMargin;
        reach[3] = int64_t(s->box[2]) - m_xyMargin;
        sx = s->x0 < cx;
        sy = s->y0 < cy;
    }
    for (size_t i = 0, n = entries.size(); i < n; ++i) {
        const Entry e = entries[i];
        // Sources come in ascending lowest z, so a record closed once stays closed; a record
        // whose graph the visitor deleted was closed then and needs no look.
        if (e.highZ >= openZ) {
            entries[w++] = e;
            // The box test here spares the caller a look at every record of the cell.
            if (s && !((sx && e.x0 < cx) || (sy && e.y0 < cy)) && e.box[0] <= reach[0] && e.box[1] >= reach[1] &&
                e.box[2] <= reach[2] && e.box[3] >= reach[3])
                open(*e.record);
        } else if (e.x0 == cx && e.y0 == cy) {
            closed(*e.record);
        }
    }
    entries.resize(w);
}

void MrtTriangleSweep::EnterSource()
{
    // Banded, the bands have entered every source already.
    if (m_bands.empty())
        Enter(*m_source, m_choice, 0, m_nx, 0, m_ny);
    m_pairs.clear();
    m_pair = 0;
}

void MrtTriangleSweep::Enter(MrtTriangleRecord& s, uint8_t choice, unsigned x0, unsigned x1, unsigned y0,
                             unsigned y1)
{
    const uint16_t key = uint16_t(s.label * 2 + choice);
    const Entry e{&s, {s.box[0], s.box[1], s.box[2], s.box[3]}, s.highZ, s.x0, s.y0};
    const unsigned from = std::max<unsigned>(s.x0, x0), to = std::min<unsigned>(s.x1, x1 - 1);
    const unsigned low = std::max<unsigned>(s.y0, y0), high = std::min<unsigned>(s.y1, y1 - 1);
    for (unsigned cy = low; cy <= high; ++cy) {
        for (unsigned cx = from; cx <= to; ++cx) {
            Cell& cell = m_cells[size_t(cy) * m_nx + cx];
            auto it = std::lower_bound(cell.begin(), cell.end(), key,
                                       [](const Slot& a, uint16_t k) { return a.key < k; });
            if (it == cell.end() || it->key != key)
                it = cell.insert(it, Slot{key, {}});
            it->entries.push_back(e);
        }
    }
}

template <class Closed>
void MrtTriangleSweep::PurgeCells(unsigned x0, unsigned x1, unsigned y0, unsigned y1, int32_t lowZ, Closed&& closed)
{
    for (uint32_t cy = y0; cy < y1; ++cy) {
        for (uint32_t cx = x0; cx < x1; ++cx) {
            Cell& cell = m_cells[size_t(cy) * m_nx + cx];
            for (Slot& slot : cell) {
                ScanSlot(
                    slot, cx, cy, nullptr, lowZ, [](MrtTriangleRecord&) {},
                    [&](MrtTriangleRecord& r) { closed(r, cx, cy, slot.key); });
            }
            cell.erase(std::remove_if(cell.begin(), cell.end(), [](const Slot& s) { return s.entries.empty(); }),
                       cell.end());
        }
    }
}

void MrtTriangleSweep::Purge()
{
    PurgeCells(0, m_nx, 0, m_ny, m_lowZ, [this](MrtTriangleRecord& r, unsigned, unsigned, uint16_t) {
        if (r.graph && m_visitor)
            m_visitor(r);
    });
    if (m_progress)
        m_progress();
}
