#include "kernel/polygon2d/M2dBooleanWithZInfo.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

using MZInfo = M2dBooleanWithZInfo::MZInfo;

MZInfo::MZInfo(const MZInfo& other) : count(other.count), capacity(other.count)
{
    if (count) {
        values = new int32_t[count];
        std::memcpy(values, other.values, count * sizeof(int32_t));
    }
}

MZInfo::MZInfo(MZInfo&& other) noexcept
    : count(std::exchange(other.count, 0)), capacity(std::exchange(other.capacity, 0)),
      values(std::exchange(other.values, nullptr))
{
}

MZInfo& MZInfo::operator=(const MZInfo& other)
{
    if (this != &other) {
        MZInfo copy(other);
        *this = std::move(copy);
    }
    return *this;
}

MZInfo& MZInfo::operator=(MZInfo&& other) noexcept
{
    if (this != &other) {
        delete[] values;
        count = std::exchange(other.count, 0);
        capacity = std::exchange(other.capacity, 0);
        values = std::exchange(other.values, nullptr);
    }
    return *this;
}

void MZInfo::Append(int32_t value)
{
    if (count == UINT16_MAX)
        return;
    if (count == capacity) {
        // One place at a time for the usual few values; beyond that doubling, so that a
        // point shared by very many contours does not cost quadratic copying.
        const uint32_t grownCapacity =
            capacity < SMALL_CAPACITY ? capacity + 1u : std::min<uint32_t>(UINT16_MAX, 2u * capacity);
        int32_t* grown = new int32_t[grownCapacity];
        if (count)
            std::memcpy(grown, values, count * sizeof(int32_t));
        delete[] values;
        values = grown;
        capacity = uint16_t(grownCapacity);
    }
    values[count++] = value;
}

int32_t MZInfo::Mean() const
{
    if (count == 0)
        return 0;
    // A 64-bit sum: many large values must not wrap.
    int64_t sum = 0;
    for (uint16_t i = 0; i < count; ++i)
        sum += values[i];
    return int32_t(sum / count);
}

M2dBooleanWithZInfo::M2dBooleanWithZInfo() : zInfo(new MZInfoMask(&masks, MZInfo())) {}

M2dBooleanWithZInfo::~M2dBooleanWithZInfo()
{
    delete zInfo;
    zInfo = nullptr;
}

M2dGraphPoint* M2dBooleanWithZInfo::AddIntersectionPoint(const M2dGraphIntersection& record)
{
    M2dGraphPoint* cut = M2dBoolean::AddIntersectionPoint(record);
    const MZInfo& s = ZList(record.line->start);
    const MZInfo& e = ZList(record.line->end);
    const uint16_t n = std::min(s.count, e.count);
    for (uint16_t i = 0; i < n; ++i) {
        // Exact: the difference in 64 bits, the product over d truncated toward zero.
        const int64_t from = s.values[i];
        const int64_t diff = int64_t(e.values[i]) - from;
        const __int128 step = __int128(diff) * record.t / record.d;
        AppendZ(cut, int32_t(from + int64_t(step)));
    }
    return cut;
}

void M2dBooleanWithZInfo::SubdivideLongLines(int32_t maxLength)
{
    const int64_t limit = maxLength;
    for (LineNode* n = lines.head; n;) {
        LineNode* next = n->next;
        M2dGraphLine* l = &n->value;
        M2dGraphPoint* a = l->start;
        M2dGraphPoint* b = l->end;
        const int64_t dx = int64_t(b->x) - a->x, dy = int64_t(b->y) - a->y;
        // The length bound as well keeps cut denominators within 32 bits.
        const bool longLine = std::llabs(dx) > limit || std::llabs(dy) > limit ||
                              double(dx) * double(dx) + double(dy) * double(dy) > double(limit) * double(limit);
        if (!longLine) {
            n = next;
            continue;
        }
        M2dGraphPoint* m = AddPoint(int32_t((int64_t(a->x) + b->x) / 2), int32_t((int64_t(a->y) + b->y) / 2));
        if (m == a || m == b) {
            n = next;
            continue;
        }
        const uint16_t count = std::min(ZList(a).count, ZList(b).count);
        for (uint16_t i = 0; i < count; ++i)
            AppendZ(m, int32_t((int64_t(ZList(a).values[i]) + ZList(b).values[i]) / 2));
        // Pieces keep the side bits, marks and payload, so no later pass loses them.
        const uint8_t keptFlags = l->flags & uint8_t(M2dGraphLine::MARKED | M2dGraphLine::BRIDGE |
                                                     M2dGraphLine::USER_BITS | M2dGraphLine::OWNERSHIP_BITS);
        for (M2dGraphLine* piece : {lines.AddLine(m, a, false), lines.AddLine(b, m, false)}) {
            piece->flags = keptFlags;
            piece->payload = l->OwnsPayload() ? NewOwnedPayload(l->payload) : l->payload;
        }
        // The pieces are at the end, so this walk reaches them later.
        next = n->next;
        lines.DeleteLine(l);
        n = next;
    }
}
