#pragma once
// The candidate-pair sweep: records in sweep order become sources one after another; each
// source meets the records still open (their highest z not below its lowest z) in the grid
// cells its x-y box covers, and every pair whose x-y boxes (widened by the margin) overlap is
// reported once, in the first cell the two cell ranges share. Lists exist only for occupied (cell, label, list) slots, so the grid costs
// what the open records take, not n^2 x labels; closed records leave lazily when met and
// all together about 16 times per sweep.
#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

#include "kernel/boolean/sweep/MrtSweepOrder.h"

class MrtTriangleSweep {
public:
    using Visitor = std::function<void(MrtTriangleRecord&)>;
    using Filter = std::function<bool(MrtTriangleRecord&)>;
    using Step = std::function<void()>;
    // Whether a pair the grid found is worth handing out; asked from the band threads too,
    // so it must only read.
    using PairFilter = std::function<bool(const MrtTriangleRecord& source, const MrtTriangleRecord& other)>;

    // `sameLabel`: sources meet records of their own label; `crossLabel`: of the other labels.
    // A record gets its graph by the time it first meets a partner (as a source or as the
    // other of a pair); banded, every record that will meet one gets it once the bands are
    // swept. The visitor hears every record that leaves the grid, once, at its home cell
    // (the first cell of its range), while it has a graph. A record the source filter rejects
    // is neither a source nor entered; the list filter picks a source's list (a record
    // without a graph is on the list a new graph would give): a source of list 0 meets only
    // list 1, one of list 1 meets both (so a record of list 0 whose cells no record of list 1
    // reaches is passed over like a rejected one; the list filter's answer for a record must
    // not change before it has been a source). The progress
    // step is called at every purge. The current pool must stay current for the sweep's life.
    // With `threads` above 1, no list filter and enough records, the grid's columns are split
    // into bands swept on threads at construction; the sources, pairs, visits and purges then
    // come in the same order as from one thread. The source filter is asked about every
    // record up front then, on threads (it must only read or learn of the record it is
    // given), so its answers must not change during the sweep. With threads
    // above 1, a list filter and enough records, both filters are asked up front on threads
    // (they must only read or learn of the record they are given), and the source filter's
    // answer for a record without a graph must not change before it is met. A pair the pair
    // filter rejects is never handed out and makes no graph.
    MrtTriangleSweep(MrtGridSetup& setup, bool sameLabel, bool crossLabel, Visitor visitor, Filter sourceFilter,
                     Filter listFilter, Step progress, int32_t zMargin = 0, int32_t xyMargin = 0,
                     int threads = 1, PairFilter pairFilter = nullptr);
    MrtTriangleSweep(const MrtTriangleSweep&) = delete;
    MrtTriangleSweep& operator=(const MrtTriangleSweep&) = delete;
    // The visitor hears every record still in the grid.
    ~MrtTriangleSweep();

    bool AtEnd() const { return m_position >= m_total; }
    MrtTriangleRecord& GetSource() const { return *m_source; }
    MrtTriangleRecord& GetOther() const { return *m_pairs[m_pair]; }
    void Next();

    static uint32_t PurgePeriod(size_t total) { return uint32_t((total + 15) / 16); }
    // The split of each set-up cell along x and y.
    static constexpr uint32_t kRefinement = 2;
    // Records from which a threaded sweep splits into bands (0: the usual threshold). With
    // helpers that sleep between jobs, the bands already gain at a hundred thousand records.
    static void SetBandRecords(size_t n) { s_bandRecords = n; }
    // The sweep's own grid: cell counts and sizes.
    uint32_t GetCellCountX() const { return m_nx; }
    uint32_t GetCellSizeX() const { return m_cx; }

private:
    struct Entry {
        MrtTriangleRecord* record;
        int32_t box[4]; // the record's x-y box
        int32_t highZ;
        uint8_t x0, y0;
    };
    struct Slot {
        uint16_t key; // label * 2 + list
        std::vector<Entry> entries;
    };
    using Cell = std::vector<Slot>; // by key

    struct SlotRef {
        Slot* slot;
        uint8_t cx, cy;
    };
    // What a band's sweep met: `order` holds whether it is a source's scan (not a purge),
    // whether it is a pair (not a record leaving at its home cell) and the slot's place in
    // the serial scan order, so the bands' findings merge back into that order.
    struct Event {
        uint32_t position;
        uint32_t order;
        MrtTriangleRecord* record;
    };
    struct Band {
        unsigned x0, x1; // the columns [x0, x1)
        unsigned y0, y1; // the rows [y0, y1)
        std::vector<Event> events;
        size_t next = 0;
        std::vector<SlotRef> scan;
    };
    static constexpr uint32_t kScanEvent = 1u << 31;
    static constexpr uint32_t kPairEvent = 1u << 30;

    void AdvanceSource();
    void AdvanceBandedSource();
    void SplitIntoBands(int threads);
    // Notes in `paired` (by record position) the records it pairs. `positions` lists the
    // accepted records reaching the band, in position order, in consecutive lists.
    void RunBand(Band& band, const std::vector<const std::vector<uint32_t>*>& positions,
                 std::vector<std::atomic<uint8_t>>& paired);
    // Hands on what the bands met at a position (purge or scan), in the serial order.
    void Replay(size_t position, bool scan);
    void MakeGraphs();
    // The slots of the source's range within columns [x0, x1) and rows [y0, y1) that it
    // scans, in scan order.
    void CollectSlots(const MrtTriangleRecord& s, uint8_t choice, unsigned x0, unsigned x1, unsigned y0,
                      unsigned y1, std::vector<SlotRef>& out);
    void Enter(MrtTriangleRecord& s, uint8_t choice, unsigned x0, unsigned x1, unsigned y0, unsigned y1);
    // Drops the entries closed for `lowZ`; `closed` hears those at their home cell, `open`
    // the open ones that pair with the source `s` (none when it is null).
    template <class Open, class Closed>
    void ScanSlot(Slot& slot, unsigned cx, unsigned cy, const MrtTriangleRecord* s, int32_t lowZ, Open&& open,
                  Closed&& closed);
    template <class Closed>
    void PurgeCells(unsigned x0, unsigned x1, unsigned y0, unsigned y1, int32_t lowZ, Closed&& closed);
    // Sets a record's box and z range unless known.
    static void LearnBox(MrtTriangleRecord& r);
    // The box and the record's cell range.
    void SetCellRange(MrtTriangleRecord& r) const;
    // Whether a record's cells are reached by any record of list 1.
    bool MeetsListOne(const MrtTriangleRecord& r) const;
    void BecomeSource(MrtTriangleRecord& r);
    void CollectPairs();
    void EnterSource();
    void Purge();
    bool LabelScanned(unsigned k, unsigned sourceLabel) const;

    MrtGridSetup& m_setup;
    bool m_same;
    bool m_cross;
    Visitor m_visitor;
    Filter m_sourceFilter;
    Filter m_listFilter;
    Step m_progress;
    PairFilter m_pairFilter;
    int32_t m_zMargin;
    int32_t m_xyMargin;
    unsigned m_groupLimit;
    uint32_t m_nx, m_ny, m_cx, m_cy;
    std::vector<Cell> m_cells;
    // With a list filter: the cells that records of list 1 reach.
    std::vector<uint8_t> m_listOneCells;
    size_t m_total;
    size_t m_position = 0;
    size_t m_period;
    size_t m_nextPurge;
    MrtTriangleRecord* m_source = nullptr;
    int32_t m_lowZ = -2147483647 - 1; // the current source's lowest z
    uint8_t m_choice = 1;
    std::vector<MrtTriangleRecord*> m_pairs;
    size_t m_pair = 0;
    std::vector<SlotRef> m_scan;
    std::vector<Band> m_bands; // none when swept on the calling thread
    std::vector<uint8_t> m_accepted; // with bands: the source filter's answers
    // With a list filter on the team: per record without a graph, whether the sweep takes
    // it, the source filter rejects it, or it is a source of list 0 that meets nothing.
    enum : uint8_t { kTakeRecord, kRejectRecord, kPassRecord };
    std::vector<uint8_t> m_passOver;
    static size_t s_bandRecords;
};
