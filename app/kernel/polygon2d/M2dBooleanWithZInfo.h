#pragma once
// The boolean that carries one signed 32-bit value per input point (a height, say) through
// a run: each graph point collects the values of the input points that land on it, cut
// points and subdivision midpoints get values interpolated along their line, and the
// extraction gives each output point the mean of its graph point's values.
#include <cstdint>
#include "stdbase/MDataMask.h"
#include "kernel/polygon2d/M2dBoolean.h"

class M2dBooleanWithZInfo : public M2dBoolean {
public:
    // The values of one graph point; the array grows by one place per value up to
    // SMALL_CAPACITY, then by doubling.
    struct MZInfo {
        static constexpr uint16_t SMALL_CAPACITY = 8;

        uint16_t count = 0;
        uint16_t capacity = 0;
        int32_t* values = nullptr;

        MZInfo() = default;
        MZInfo(const MZInfo& other);
        MZInfo(MZInfo&& other) noexcept;
        MZInfo& operator=(const MZInfo& other);
        MZInfo& operator=(MZInfo&& other) noexcept;
        ~MZInfo() { delete[] values; }

        // Ignored once 65535 values are held.
        void Append(int32_t value);
        // The mean, truncated toward zero; 0 for an empty list.
        int32_t Mean() const;
    };
    using MZInfoMask = MDataMask<M2dGraphPoint, MZInfo>;

    M2dBooleanWithZInfo();
    ~M2dBooleanWithZInfo() override;

    // Cuts lines whose x or y extent, or whose length, exceeds maxLength at their midpoint
    // into two new lines; the midpoint gets the halfway values.
    void SubdivideLongLines(int32_t maxLength) override;
    // The cut point also gets the values interpolated along the cut line.
    M2dGraphPoint* AddIntersectionPoint(const M2dGraphIntersection& record) override;

    MZInfo& ZList(const M2dGraphPoint* point) { return zInfo->GetInfo(*point); }
    void AppendZ(const M2dGraphPoint* point, int32_t value) { ZList(point).Append(value); }

    MZInfoMask* zInfo = nullptr;
};
