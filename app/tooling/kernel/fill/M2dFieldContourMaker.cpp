#include "tooling/kernel/fill/M2dFieldContourMaker.h"
#include <algorithm>
#include <functional>
#include <iterator>
#include <limits>
#include <optional>
#include <stdexcept>
#include <boost/any.hpp>
#include "common/progress/ProgressDelegate.h"
#include "kernel/mesh/elements/MStlProgress.h"

namespace {

// The crossing's parameter along one of its edges, as numerator over its denominator.
int64_t MakerParameterOn(const M2dFieldCrossing& c, uint32_t edge)
{
    return c.Edge() == edge ? c.Numerator() : c.OtherNumerator();
}

// -1, 0, 1 as a/b against c/d (b, d > 0).
int MakerCompareFractions(int64_t a, int64_t b, int64_t c, int64_t d)
{
    const __int128 l = __int128(a) * d, r = __int128(c) * b;
    return l < r ? -1 : l > r ? 1 : 0;
}

// The edge a crossing continues on, walked in its direction byte.
M2dDirectedEdge MakerContinuation(const M2dFieldCrossing& c)
{
    if (c.Direction() == c.OtherDirection())
        return {c.OtherEdge(), c.OtherDirection()};
    return {c.Edge(), c.Direction()};
}

} // namespace

// The turn from the edge side being walked onto where the record leads: where more than two
// edges cross at one place, the records on one side lead onto different edges, and the
// sharpest turn among them is the face's next side.
double M2dFieldContourMaker::TurnOnto(uint32_t edge, int side, const M2dFieldCrossing& c) const
{
    return EdgeTurn(m_field, {edge, uint8_t(side)}, MakerContinuation(c));
}

M2dFieldContourMaker::M2dFieldContourMaker(M2dField& field, bool lower, bool upper, bool undercut, int mode)
    : m_field(field), m_contour(field, &m_triangleLists)
{
    field.BuildEdgeList();
    m_crossingLists.assign(2 * field.Edges().size(), kNoList);
    m_hasWalls.assign(2 * field.Edges().size(), false);
    // A face uses each edge side and each crossing at most once.
    m_pointLimit = uint32_t(2 * field.Edges().size() + 1);
    switch (mode) {
    case CONTOUR_MAKER_SIDE_FIELDS:
        m_filler = std::make_unique<M2dFieldSubFieldContourFiller>(field, lower, upper, undercut);
        m_recordOutside = true;
        break;
    case CONTOUR_MAKER_NEW_TRIANGLES:
    case CONTOUR_MAKER_NEW_TRIANGLES_RECORDED:
        m_filler = std::make_unique<M2dFieldToNewTriangleListContourFiller>(field, !lower);
        m_recordOutside = mode == CONTOUR_MAKER_NEW_TRIANGLES_RECORDED;
        break;
    case CONTOUR_MAKER_DRAFT_LOWER:
    case CONTOUR_MAKER_DRAFT_UPPER:
        m_filler = std::make_unique<M2dFieldDraftFieldContourFiller>(field, mode == CONTOUR_MAKER_DRAFT_LOWER);
        break;
    default:
        break;
    }
}

M2dFieldContourMaker::~M2dFieldContourMaker() = default;

M2dFieldCrossingPlace& M2dFieldContourMaker::NewCrossing()
{
    if (m_freePlaces.empty()) {
        if ((m_placeCount & (kPlaceBlock - 1)) == 0) {
            // Four records a place, each numbered in 32 bits.
            if (m_placeCount > (std::numeric_limits<uint32_t>::max() >> 2) - kPlaceBlock)
                throw std::length_error("too many edge crossings waiting in the contour maker");
            M2dFieldCrossingPlace* block = m_placeBlocks.emplace_back(new M2dFieldCrossingPlace[kPlaceBlock]).get();
            const auto at =
                std::upper_bound(m_blocksByPlace.begin(), m_blocksByPlace.end(), block,
                                 [this](const M2dFieldCrossingPlace* b, uint32_t k) {
                                     return std::less<const M2dFieldCrossingPlace*>()(b, m_placeBlocks[k].get());
                                 });
            m_blocksByPlace.insert(at, uint32_t(m_placeBlocks.size() - 1));
        }
        return PlaceAt(m_placeCount++);
    }
    M2dFieldCrossingPlace& place = PlaceAt(m_freePlaces.back());
    m_freePlaces.pop_back();
    place.Reset();
    return place;
}

uint32_t M2dFieldContourMaker::IndexOf(const M2dFieldCrossing& crossing) const
{
    const M2dFieldCrossingPlace* place = &crossing.Place();
    // The block is the last one that starts at or before the place.
    const auto after = std::upper_bound(m_blocksByPlace.begin(), m_blocksByPlace.end(), place,
                                        [this](const M2dFieldCrossingPlace* p, uint32_t k) {
                                            return std::less<const M2dFieldCrossingPlace*>()(p, m_placeBlocks[k].get());
                                        });
    const uint32_t block = *(after - 1);
    const size_t number = block * kPlaceBlock + size_t(place - m_placeBlocks[block].get());
    return uint32_t(4 * number + size_t(&crossing - place->records));
}

void M2dFieldContourMaker::FreeRecord(uint32_t record)
{
    M2dFieldCrossing* crossing = At(record);
    m_triangleLists.Drop(crossing->LetGoOfTriangles());
    // The place serves another crossing once none of its records is listed.
    if (crossing->Place().Release(*crossing))
        m_freePlaces.push_back(record / 4);
}

void M2dFieldContourMaker::AddCrossing(uint32_t edge, int side, M2dFieldCrossing& crossing)
{
    const uint32_t record = IndexOf(crossing);
    if (edge >= m_field.Edges().size()) {
        FreeRecord(record);
        return;
    }
    // Each crossing comes on both sides of both its edges: one record of the four tells the
    // filler of it (working out its exact point once, not twice).
    if (m_filler && (side & 1) == 0 && edge == std::min(crossing.Edge(), crossing.OtherEdge()))
        m_filler->NoteCrossing(crossing);
    CrossingsToAdd(edge, side & 1).push_back(record);
    const size_t key = 2 * size_t(edge) + size_t(side & 1);
    if (m_field.Edge(edge).sides[side & 1].empty()) {
        if (ListSide(crossing) == key) {
            ++m_unvisitedOuter[key];
        } else {
            // A record that does not lead off its side: neither side it names is ever
            // walled.
            m_unvisitedOuter[key] = kNeverWalled;
            m_unvisitedOuter[ListSide(crossing)] = kNeverWalled;
        }
    }
    ++m_crossingCount;
    m_pointLimit += 2;
}

void M2dFieldContourMaker::ReleaseEdgeSide(uint32_t edge, int side)
{
    uint32_t& at = m_crossingLists[2 * size_t(edge) + size_t(side)];
    if (at != kNoList) {
        std::vector<uint32_t>& list = m_lists[at];
        for (const uint32_t r : list)
            FreeRecord(r);
        // A walked side rarely gets crossings again: its room goes back now, not with the run.
        std::vector<uint32_t>().swap(list);
        m_freeLists.push_back(at);
        at = kNoList;
    }
    const size_t key = 2 * size_t(edge) + size_t(side);
    m_sorted.erase(key);
    m_unvisitedOuter.erase(key);
    if (m_hasWalls[key]) {
        m_walls.erase(key);
        m_hasWalls[key] = false;
    }
}

const std::vector<M2dFieldContourMaker::Wall>* M2dFieldContourMaker::WallsOf(uint32_t edge, int side) const
{
    const size_t key = 2 * size_t(edge) + size_t(side);
    if (!m_hasWalls[key])
        return nullptr;
    return &m_walls.find(key)->second;
}

bool M2dFieldContourMaker::CrossingOfEdges(uint32_t edge, uint32_t onto, WallPlaceValue& place) const
{
    using i128 = __int128;
    const M2dFieldEdge &a = m_field.Edge(edge), &b = m_field.Edge(onto);
    const M2dFieldPoint &a0 = m_field.Point(a.first), &a1 = m_field.Point(a.second);
    const M2dFieldPoint &b0 = m_field.Point(b.first), &b1 = m_field.Point(b.second);
    const i128 adx = i128(a1.numeratorX) - a0.numeratorX, ady = i128(a1.numeratorY) - a0.numeratorY;
    const i128 bdx = i128(b1.numeratorX) - b0.numeratorX, bdy = i128(b1.numeratorY) - b0.numeratorY;
    // At a0 + t (a1 - a0) on the line of b: t = ((b0 - a0) x bd) / (ad x bd), here with
    // both terms negated, as the dividing step's own test has them.
    i128 d = bdx * ady - adx * bdy;
    i128 n = (i128(b0.numeratorY) - a0.numeratorY) * bdx - (i128(b0.numeratorX) - a0.numeratorX) * bdy;
    if (d == 0)
        return false;
    if (d < 0) {
        d = -d;
        n = -n;
    }
    const i128 limit = std::numeric_limits<int64_t>::max();
    if (d > limit || n > limit || n < -limit)
        return false;
    place = {int64_t(n), int64_t(d)};
    return true;
}

M2dFieldContourMaker::WallPlaceValue M2dFieldContourMaker::PlaceOfWall(uint32_t edge, const Wall& w) const
{
    if (w.Kept())
        return m_wallPlaces[w.Number()].place;
    // The edges gave the place when the wall was made, and a run moves no point.
    WallPlaceValue place;
    if (!CrossingOfEdges(edge, w.Number(), place))
        throw std::logic_error("a wall's edges no longer cross");
    return place;
}

void M2dFieldContourMaker::BuildWalls(size_t key, bool visitedOnly)
{
    const auto edge = uint32_t(key / 2);
    uint32_t& at = m_crossingLists[key];
    std::vector<uint32_t>& list = m_lists[at];
    size_t kept = 0;
    const auto earlier = [](const std::pair<WallPlaceValue, Wall>& a, const std::pair<WallPlaceValue, Wall>& b) {
        return MakerCompareFractions(a.first.numerator, a.first.denominator, b.first.numerator, b.first.denominator) <
               0;
    };
    m_wallRoom.clear();
    for (const uint32_t r : list) {
        const M2dFieldCrossing& c = *At(r);
        if (visitedOnly && !c.Visited()) {
            list[kept++] = r;
            continue;
        }
        const M2dDirectedEdge onto = MakerContinuation(c);
        const WallPlaceValue place{MakerParameterOn(c, edge), c.Denominator()};
        Wall w{uint32_t(onto.side & 1) | (c.Edge() != c.OtherEdge() ? 2u : 0u)};
        WallPlaceValue given;
        if (onto.edge >= kWallNumbers || !CrossingOfEdges(edge, onto.edge, given) ||
            MakerCompareFractions(given.numerator, given.denominator, place.numerator, place.denominator) != 0) {
            if (m_wallPlaces.size() >= kWallNumbers)
                throw std::length_error("too many border crossings waiting in the contour maker");
            w.bits |= 4u | uint32_t(m_wallPlaces.size()) << 3;
            m_wallPlaces.push_back({place, onto.edge});
        } else {
            w.bits |= onto.edge << 3;
        }
        m_wallRoom.push_back({place, w});
        FreeRecord(r);
    }
    // Equal places keep the order their records came in: the walls made before come first.
    std::stable_sort(m_wallRoom.begin(), m_wallRoom.end(), earlier);
    std::vector<Wall>& walls = m_walls[key];
    std::vector<Wall> merged;
    merged.reserve(walls.size() + m_wallRoom.size());
    if (walls.empty()) {
        for (const auto& [place, w] : m_wallRoom)
            merged.push_back(w);
    } else {
        m_wallMergeRoom.clear();
        for (const Wall& w : walls)
            m_wallMergeRoom.push_back({PlaceOfWall(edge, w), w});
        size_t j = 0;
        for (const auto& old : m_wallMergeRoom) {
            for (; j < m_wallRoom.size() && earlier(m_wallRoom[j], old); ++j)
                merged.push_back(m_wallRoom[j].second);
            merged.push_back(old.second);
        }
        for (; j < m_wallRoom.size(); ++j)
            merged.push_back(m_wallRoom[j].second);
    }
    walls.swap(merged);
    // The rooms serve the next side, unless this one was long: that room goes back now.
    constexpr size_t kKeptRoom = 4096;
    if (m_wallRoom.capacity() > kKeptRoom)
        std::vector<std::pair<WallPlaceValue, Wall>>().swap(m_wallRoom);
    if (m_wallMergeRoom.capacity() > kKeptRoom)
        std::vector<std::pair<WallPlaceValue, Wall>>().swap(m_wallMergeRoom);
    m_hasWalls[key] = true;
    // A side's order numbers its records by their places in the list, which have moved.
    m_sorted.erase(key);
    if (kept > 0) {
        list.resize(kept);
        list.shrink_to_fit();
        return;
    }
    std::vector<uint32_t>().swap(list);
    m_freeLists.push_back(at);
    at = kNoList;
}

size_t M2dFieldContourMaker::NearestWall(uint32_t edge, const std::vector<Wall>& walls, int side,
                                         const int64_t* fromNum, int64_t fromDen) const
{
    if (!fromNum)
        return side == 0 ? 0 : walls.size() - 1;
    // Side 0: the first wall beyond `from`; side 1: the last one before it.
    const int beyond = side == 0 ? 0 : -1;
    const auto at = size_t(std::partition_point(walls.begin(), walls.end(), [&](const Wall& w) {
                               const WallPlaceValue p = PlaceOfWall(edge, w);
                               return MakerCompareFractions(p.numerator, p.denominator, *fromNum, fromDen) <= beyond;
                           }) -
                           walls.begin());
    if (side == 0)
        return at < walls.size() ? at : kNoWall;
    return at > 0 ? at - 1 : kNoWall;
}

std::pair<size_t, size_t> M2dFieldContourMaker::WallPlace(uint32_t edge, const std::vector<Wall>& walls,
                                                          size_t at) const
{
    const WallPlaceValue here = PlaceOfWall(edge, walls[at]);
    const auto same = [&](size_t k) {
        const WallPlaceValue p = PlaceOfWall(edge, walls[k]);
        return MakerCompareFractions(p.numerator, p.denominator, here.numerator, here.denominator) == 0;
    };
    size_t first = at, last = at + 1;
    while (first > 0 && same(first - 1))
        --first;
    while (last < walls.size() && same(last))
        ++last;
    return {first, last};
}

size_t M2dFieldContourMaker::FirstTurn(uint32_t edge, int side, const std::vector<Wall>& walls, size_t first,
                                      size_t last) const
{
    size_t best = first;
    double turn = EdgeTurn(m_field, {edge, uint8_t(side)}, {OntoOf(walls[first]), walls[first].OntoSide()});
    for (size_t k = first + 1; k < last; ++k)
        if (const double t = EdgeTurn(m_field, {edge, uint8_t(side)}, {OntoOf(walls[k]), walls[k].OntoSide()});
            t < turn) {
            best = k;
            turn = t;
        }
    return best;
}

std::vector<uint32_t>& M2dFieldContourMaker::CrossingsToAdd(uint32_t edge, int side)
{
    uint32_t& at = m_crossingLists[2 * size_t(edge) + size_t(side)];
    if (at == kNoList) {
        if (m_freeLists.empty()) {
            at = uint32_t(m_lists.size());
            m_lists.emplace_back();
        } else {
            at = m_freeLists.back();
            m_freeLists.pop_back();
        }
    }
    return m_lists[at];
}

const std::vector<uint32_t>& M2dFieldContourMaker::NoCrossings()
{
    static const std::vector<uint32_t> none;
    return none;
}

void M2dFieldContourMaker::MarkEdgeSide(uint32_t edge, int side)
{
    m_field.Edge(edge).sideFlags[side] |= 5;
}

bool M2dFieldContourMaker::NextAtPoint(uint32_t& edge, int& side)
{
    const M2dFieldEdge& e = m_field.Edge(edge);
    const uint32_t p = side == 0 ? e.second : e.first;
    M2dSegmentCrossing choice;
    choice.SetReference(m_field, edge, side == 1);
    for (const uint32_t t : m_field.Point(p).triangles) {
        const M2dFieldTriangle& T = m_field.Triangle(t);
        for (int k = 0; k < 3; ++k) {
            if (T.corners[k] != p)
                continue;
            for (const uint32_t c : {m_field.TriangleEdge(t, k), m_field.TriangleEdge(t, (k + 2) % 3)}) {
                if (c == M2dField::NONE)
                    continue;
                const int away = m_field.Edge(c).first == p ? 0 : 1;
                if (AcceptEdgeSide(c, away))
                    choice.OfferCandidate(m_field, c, away == 1);
            }
        }
    }
    if (!choice.hasCandidate)
        return false;
    edge = choice.candidate.edge;
    side = choice.candidate.reversed ? 1 : 0;
    return true;
}

const std::vector<uint32_t>* M2dFieldContourMaker::SortedCrossings(uint32_t edge, int side)
{
    const auto& list = Crossings(edge, side);
    if (list.size() < kSortedFrom)
        return nullptr;
    SortedSide& sorted = m_sorted[2 * size_t(edge) + size_t(side)];
    if (sorted.count != list.size()) {
        const auto earlier = [&](uint32_t a, uint32_t b) {
            const int cmp = MakerCompareFractions(MakerParameterOn(*At(list[a]), edge), At(list[a])->Denominator(),
                                                  MakerParameterOn(*At(list[b]), edge), At(list[b])->Denominator());
            return cmp != 0 ? cmp < 0 : a < b;
        };
        // A side's list only grows until it is released: the records added since the last
        // sort are sorted on their own and merged in. Ties go by list place, so the order
        // is the one a sort of the whole list gives.
        const size_t kept = sorted.count < list.size() ? sorted.count : 0;
        sorted.count = list.size();
        sorted.order.resize(list.size());
        for (uint32_t i = uint32_t(kept); i < list.size(); ++i)
            sorted.order[i] = i;
        const auto middle = sorted.order.begin() + std::ptrdiff_t(kept);
        std::sort(middle, sorted.order.end(), earlier);
        if (kept > 0) {
            m_mergeRoom.resize(list.size());
            std::merge(sorted.order.begin(), middle, middle, sorted.order.end(), m_mergeRoom.begin(), earlier);
            std::copy(m_mergeRoom.begin(), m_mergeRoom.end(), sorted.order.begin());
        }
    }
    return &sorted.order;
}

std::pair<size_t, size_t> M2dFieldContourMaker::PlaceOf(uint32_t edge, int side, const std::vector<uint32_t>& order,
                                                        size_t at)
{
    const auto& list = Crossings(edge, side);
    const M2dFieldCrossing& c = *At(list[order[at]]);
    auto same = [&](size_t k) {
        return MakerCompareFractions(MakerParameterOn(*At(list[order[k]]), edge), At(list[order[k]])->Denominator(),
                                     MakerParameterOn(c, edge), c.Denominator()) == 0;
    };
    size_t first = at, last = at + 1;
    while (first > 0 && same(first - 1))
        --first;
    while (last < order.size() && same(last))
        ++last;
    return {first, last};
}

M2dFieldCrossing* M2dFieldContourMaker::NextCrossing(uint32_t edge, int side, const M2dFieldCrossing* from,
                                                     bool& taken)
{
    taken = false;
    M2dFieldCrossing* best = nullptr;
    const int64_t fromNum = from ? MakerParameterOn(*from, edge) : 0;
    const int64_t fromDen = from ? from->Denominator() : 1;
    // Ahead in walking direction: greater parameters on side 0, smaller on side 1.
    auto ahead = [side](int cmp) { return side == 0 ? cmp < 0 : cmp > 0; };
    const auto& list = Crossings(edge, side);
    // The walls come before every record of the side, so at one place they win the turn
    // on a tie; a wall that wins is a face traced before.
    const std::vector<Wall>* walls = WallsOf(edge, side);
    const size_t nearestWall = walls ? NearestWall(edge, *walls, side, from ? &fromNum : nullptr, fromDen) : kNoWall;
    const Wall* wall = nullptr; // the one that turns first at the nearest place, when asked
    // -1: the walls' place is nearer than best's; 0: a wall wins at best's place; 1: best wins.
    const auto wallAgainst = [&]() {
        if (nearestWall == kNoWall)
            return 1;
        if (!best)
            return -1;
        const WallPlaceValue near = PlaceOfWall(edge, (*walls)[nearestWall]);
        const int cmp =
            MakerCompareFractions(near.numerator, near.denominator, MakerParameterOn(*best, edge), best->Denominator());
        if (cmp != 0)
            return ahead(cmp) ? -1 : 1;
        const auto [first, last] = WallPlace(edge, *walls, nearestWall);
        wall = &(*walls)[FirstTurn(edge, side, *walls, first, last)];
        const double wallTurn = EdgeTurn(m_field, {edge, uint8_t(side)}, {OntoOf(*wall), wall->OntoSide()});
        return wallTurn <= TurnOnto(edge, side, *best) ? 0 : 1;
    };
    if (const std::vector<uint32_t>* order = SortedCrossings(edge, side)) {
        // A side of many crossings (a finely threaded part) is searched in parameter order:
        // the places ahead of `from`, nearest first, each one's records in list order,
        // which is the order the scan below decides ties in.
        auto beyond = [&](uint32_t i) {
            return MakerCompareFractions(fromNum, fromDen, MakerParameterOn(*At(list[i]), edge),
                                         At(list[i])->Denominator()) < 0;
        };
        auto notAfter = [&](uint32_t i) {
            return MakerCompareFractions(MakerParameterOn(*At(list[i]), edge), At(list[i])->Denominator(), fromNum,
                                         fromDen) < 0;
        };
        size_t place = side == 0 ? (from ? size_t(std::partition_point(order->begin(), order->end(),
                                                                      [&](uint32_t i) { return !beyond(i); }) -
                                                 order->begin())
                                         : 0)
                                 : (from ? size_t(std::partition_point(order->begin(), order->end(), notAfter) -
                                                  order->begin())
                                         : order->size());
        size_t bestFirst = 0, bestLast = 0;
        while (!best && (side == 0 ? place < order->size() : place > 0)) {
            const auto [first, last] = PlaceOf(edge, side, *order, side == 0 ? place : place - 1);
            for (size_t k = first; k < last; ++k) {
                M2dFieldCrossing* c = At(list[(*order)[k]]);
                if (!AcceptCrossing(*c) || c == from)
                    continue;
                if (!best || TurnOnto(edge, side, *c) < TurnOnto(edge, side, *best))
                    best = c;
            }
            bestFirst = first, bestLast = last;
            place = side == 0 ? last : first;
        }
        const int against = wallAgainst();
        if (against < 0) {
            taken = true;
            return nullptr;
        }
        if (!best)
            return nullptr;
        const M2dFieldCrossing* winner = against == 0 ? nullptr : best;
        const bool bestTwoEdges = against == 0 ? wall->TwoEdges() : best->Edge() != best->OtherEdge();
        for (size_t k = bestFirst; k < bestLast; ++k) {
            M2dFieldCrossing* c = At(list[(*order)[k]]);
            if (c != winner && !(bestTwoEdges && c->Edge() == c->OtherEdge()))
                MarkCrossing(*c);
        }
        if (against == 0) {
            taken = true;
            return nullptr;
        }
        return TakeCrossing(best, taken);
    }
    // The nearest place is found among every record, visited or not: skipping a visited
    // one would walk past a crossing and into another face.
    for (const uint32_t r : list) {
        M2dFieldCrossing* c = At(r);
        if (!AcceptCrossing(*c) || c == from)
            continue;
        const int64_t num = MakerParameterOn(*c, edge);
        if (from && !ahead(MakerCompareFractions(fromNum, fromDen, num, c->Denominator())))
            continue;
        if (!best) {
            best = c;
            continue;
        }
        const int cmp =
            MakerCompareFractions(num, c->Denominator(), MakerParameterOn(*best, edge), best->Denominator());
        // The nearest one ahead wins: a smaller parameter walking forward, a larger one back.
        if (ahead(cmp) || (cmp == 0 && TurnOnto(edge, side, *c) < TurnOnto(edge, side, *best)))
            best = c;
    }
    const int against = wallAgainst();
    if (against < 0) {
        taken = true;
        return nullptr;
    }
    if (!best)
        return nullptr;
    const int64_t bn = MakerParameterOn(*best, edge);
    const M2dFieldCrossing* winner = against == 0 ? nullptr : best;
    const bool bestTwoEdges = against == 0 ? wall->TwoEdges() : best->Edge() != best->OtherEdge();
    for (const uint32_t r : list)
        if (const M2dFieldCrossing* c = At(r);
            c != winner &&
            MakerCompareFractions(MakerParameterOn(*c, edge), c->Denominator(), bn, best->Denominator()) == 0 &&
            !(bestTwoEdges && c->Edge() == c->OtherEdge()))
            MarkCrossing(*At(r));
    if (against == 0) {
        taken = true;
        return nullptr;
    }
    return TakeCrossing(best, taken);
}

M2dFieldCrossing* M2dFieldContourMaker::TakeCrossing(M2dFieldCrossing* best, bool& taken)
{
    // Each record is one turn of one face: taken before, it belongs to a face already
    // traced, unless it is where this trace began.
    const MtlDividedPoint* head = m_contour.head;
    const bool closing = head && head->data.position.IsCrossing() && head->data.position.crossing == best;
    if (best->Visited() && !closing) {
        taken = true;
        return nullptr;
    }
    MarkCrossing(*best);
    return best;
}

void M2dFieldContourMaker::UndoTrace()
{
    const MtlDividedPoint* first = m_contour.head;
    if (first && first->data.position.IsCrossing())
        MarkCrossing(const_cast<M2dFieldCrossing&>(*first->data.position.crossing));
    while (m_contour.pointCount > 0) {
        MtlDividedPoint* last = MtlDividedContour::Previous(m_contour.head);
        const M2dFieldPosition p = last->data.position;
        if (p.IsEnd())
            MarkEdgeSide(p.edge, p.kind);
        m_contour.RemovePoint(last);
    }
    m_contour.ResetContour();
}

bool M2dFieldContourMaker::Trace(uint32_t edge, int side, int mode, const M2dFieldCrossing* from)
{
    while (!m_contour.closed) {
        bool abandoned = false;
        if (mode == 0 || mode == 1) {
            bool taken = false;
            M2dFieldCrossing* c = NextCrossing(edge, side, mode == 1 ? from : nullptr, taken);
            if (taken) {
                abandoned = true;
            } else if (c) {
                m_contour.AddPosition(M2dFieldPosition::Crossing(c));
                const M2dDirectedEdge next = MakerContinuation(*c);
                edge = next.edge;
                side = next.side;
                from = c;
                mode = 1;
            } else {
                mode = 2;
            }
        } else {
            if (!NextAtPoint(edge, side) || SideVisited(edge, side)) {
                abandoned = true;
            } else {
                MarkEdgeSide(edge, side);
                m_contour.AddPosition(M2dFieldPosition::EdgeEnd(edge, side));
                mode = 0;
                from = nullptr;
            }
        }
        if (abandoned || m_contour.pointCount > m_pointLimit) {
            if (!abandoned) {
                // A face this long cannot be one: said, not dropped silently.
                ++m_dropped;
                if (m_progress)
                    m_progress->OnProgressNotify(FIELD_FACE_DROPPED, boost::any(m_contour.pointCount));
            }
            UndoTrace();
            return false;
        }
    }
    CloseContour();
    return true;
}

void M2dFieldContourMaker::CloseContour()
{
    if (!m_contour.Triangles().empty()) {
        if (m_filler)
            m_filler->FillContour(m_contour);
        else
            m_contour.ResetContour();
        return;
    }
    if (m_fillPositiveOutside) {
        if (m_contour.GetArea() > 0 && m_filler)
            m_filler->FillContour(m_contour);
        return;
    }
    if (m_recordOutside) {
        MtlSingleBorderContour* c = m_field.GetBorder().AddContour();
        const MtlDividedPoint* p = m_contour.head;
        for (uint32_t i = 0; i < m_contour.pointCount; ++i, p = MtlDividedContour::Next(p)) {
            const uint32_t q = m_field.FindOrAddPointValue(PositionPoint(m_field, p->data.position));
            c->AddPoint({q, MtlSinglePartingBorderElement::NO_HEIGHT}, p->x, p->y);
        }
    }
    m_contour.ResetContour();
}

void M2dFieldContourMaker::DropVisitedLists()
{
    for (M2dFieldCrossing* c : m_newlyVisited) {
        m_triangleLists.Drop(c->LetGoOfTriangles());
    }
    // Counted after every list is dropped: walling a side frees its records.
    for (size_t i = 0; i < m_newlyVisited.size(); ++i) {
        const size_t key = ListSide(*m_newlyVisited[i]);
        if (key / 2 >= m_field.Edges().size() || !m_field.Edge(uint32_t(key / 2)).sides[key & 1].empty())
            continue;
        const auto waiting = m_unvisitedOuter.find(key);
        if (waiting == m_unvisitedOuter.end())
            continue;
        if (--waiting->second > 0) {
            if (waiting->second < kNeverWalled && key != m_walking)
                m_partlyVisited.push_back(key);
            continue;
        }
        if (key == m_walking)
            continue;
        m_unvisitedOuter.erase(waiting);
        BuildWalls(key);
    }
    m_newlyVisited.clear();
    // A side whose records are nearly all visited but for a few that wait for Finish: its
    // visited ones become walls too, or each would keep its whole place (40 bytes, where a
    // wall takes 4) to the end of the run (on a finely threaded part two thirds of the
    // places that stood at Finish). Only once every record above is counted (a side's
    // later ones may be among them), and not before they are an eighth as many as the
    // side's walls, so that merging them in costs a constant a record.
    for (const size_t key : m_partlyVisited) {
        const auto waiting = m_unvisitedOuter.find(key);
        if (waiting == m_unvisitedOuter.end() || m_crossingLists[key] == kNoList)
            continue;
        const size_t visited = m_lists[m_crossingLists[key]].size() - waiting->second;
        const std::vector<Wall>* walls = WallsOf(uint32_t(key / 2), int(key & 1));
        if (visited >= kPartialWalls && 8 * visited >= (walls ? walls->size() : 0))
            BuildWalls(key, true);
    }
    m_partlyVisited.clear();
}

void M2dFieldContourMaker::WalkEdgeSide(uint32_t edge, int side)
{
    m_walking = 2 * size_t(edge) + size_t(side);
    if (!SideVisited(edge, side)) {
        m_contour.ResetContour();
        m_contour.AddPosition(M2dFieldPosition::EdgeEnd(edge, side));
        Trace(edge, side, 0, nullptr);
        DropVisitedLists();
    }
    for (size_t i = 0; i < Crossings(edge, side).size(); ++i) {
        M2dFieldCrossing* c = At(Crossings(edge, side)[i]);
        if (c->Visited() || !AcceptCrossing(*c))
            continue;
        m_contour.ResetContour();
        // Of the crossings at this place, the one with the smallest turn starts; when a
        // trace has taken it, its face is done.
        M2dFieldCrossing* start = c;
        if (const std::vector<uint32_t>* order = SortedCrossings(edge, side)) {
            // The record's place in the order: it sorts by parameter, then by list place.
            const auto at = size_t(std::partition_point(order->begin(), order->end(),
                                                        [&](uint32_t k) {
                                                            const int cmp = MakerCompareFractions(
                                                                MakerParameterOn(*At(Crossings(edge, side)[k]), edge),
                                                                At(Crossings(edge, side)[k])->Denominator(),
                                                                MakerParameterOn(*c, edge), c->Denominator());
                                                            return cmp != 0 ? cmp < 0 : k < i;
                                                        }) -
                                   order->begin());
            const auto [first, last] = PlaceOf(edge, side, *order, at);
            for (size_t k = first; k < last; ++k) {
                M2dFieldCrossing* o = At(Crossings(edge, side)[(*order)[k]]);
                if (AcceptCrossing(*o) && TurnOnto(edge, side, *o) < TurnOnto(edge, side, *start))
                    start = o;
            }
        } else {
            for (const uint32_t r : Crossings(edge, side))
                if (const M2dFieldCrossing* o = At(r);
                    AcceptCrossing(*o) &&
                    MakerCompareFractions(MakerParameterOn(*o, edge), o->Denominator(), MakerParameterOn(*c, edge),
                                          c->Denominator()) == 0 &&
                    TurnOnto(edge, side, *o) < TurnOnto(edge, side, *start))
                    start = At(r);
        }
        if (const std::vector<Wall>* walls = WallsOf(edge, side)) {
            // A wall at the place that turns less (or as little, unless `c` does) started
            // the face before.
            const int64_t num = MakerParameterOn(*c, edge);
            const auto same = [&](const Wall& w) {
                const WallPlaceValue p = PlaceOfWall(edge, w);
                return MakerCompareFractions(p.numerator, p.denominator, num, c->Denominator());
            };
            const auto first = size_t(std::partition_point(walls->begin(), walls->end(),
                                                           [&](const Wall& w) { return same(w) < 0; }) -
                                      walls->begin());
            const auto last = size_t(std::partition_point(walls->begin(), walls->end(),
                                                          [&](const Wall& w) { return same(w) <= 0; }) -
                                     walls->begin());
            if (first < last) {
                const Wall& w = (*walls)[FirstTurn(edge, side, *walls, first, last)];
                const double wallTurn = EdgeTurn(m_field, {edge, uint8_t(side)}, {OntoOf(w), w.OntoSide()});
                const double startTurn = TurnOnto(edge, side, *start);
                if (wallTurn < startTurn || (wallTurn == startTurn && start != c))
                    continue;
            }
        }
        if (start->Visited())
            continue;
        MarkCrossing(*start);
        m_contour.AddPosition(M2dFieldPosition::Crossing(start));
        const M2dDirectedEdge next = MakerContinuation(*start);
        Trace(next.edge, next.side, 1, start);
        DropVisitedLists();
    }
    m_walking = ~size_t(0);
    ReleaseEdgeSide(edge, side);
}

void M2dFieldContourMaker::Advance(uint32_t triangle)
{
    const M2dFieldTriangle& T = m_field.Triangle(triangle);
    uint32_t edges[3];
    int sides[3];
    bool untouched = true;
    for (int i = 0; i < 3; ++i) {
        edges[i] = m_field.TriangleEdge(triangle, i);
        if (edges[i] == M2dField::NONE)
            return;
        sides[i] = m_field.Edge(edges[i]).first == T.corners[i] ? 0 : 1;
        untouched = untouched && !SideVisited(edges[i], sides[i]) && Crossings(edges[i], sides[i]).empty();
    }
    if (untouched) {
        if (m_filler)
            m_filler->FillTriangle(triangle);
        for (int i = 0; i < 3; ++i)
            MarkEdgeSide(edges[i], sides[i]);
        return;
    }
    for (int i = 0; i < 3; ++i) {
        m_contour.ResetContour();
        WalkEdgeSide(edges[i], sides[i]);
    }
}

void M2dFieldContourMaker::Finish()
{
    std::optional<MStlProgressSteps> steps;
    if (m_progress)
        steps.emplace(m_progress, "Creating field border", m_field.Edges().size());
    for (uint32_t e = 0; e < m_field.Edges().size(); ++e) {
        if (steps)
            steps->Step();
        for (int side = 0; side < 2; ++side)
            WalkEdgeSide(e, side);
    }
}
