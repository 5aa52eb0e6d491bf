#pragma once
// A point of a trimming loop: its UV position on the face's surface, its 3D position, the
// record it was taken from, its marks and its projection distance (negative: none).
//
// Marks: 4 seam, 8 pole, 0x20000 border, 0x40000 run, 0x1000000 seam pair, 0x2000000
// touching; the four bits 0x00F00000 hold the border position.
#include <cstdint>

class MCADUVLoopPoint {
public:
    static constexpr uint32_t kSeamMark = 4;
    static constexpr uint32_t kPoleMark = 8;
    static constexpr uint32_t kBorderMark = 0x20000;
    static constexpr uint32_t kRunMark = 0x40000;
    static constexpr uint32_t kSeamPairMark = 0x1000000;
    static constexpr uint32_t kBorderBits = 0x00F00000u;

    MCADUVLoopPoint() = default;
    MCADUVLoopPoint(double u, double v, double x, double y, double z) : m_u(u), m_v(v), m_x(x), m_y(y), m_z(z) {}
    MCADUVLoopPoint(const MCADUVLoopPoint&) = default;
    MCADUVLoopPoint& operator=(const MCADUVLoopPoint&) = default;
    virtual ~MCADUVLoopPoint() = default;

    // Positions 0 to 7 (sides, then corners) set the border bits; any other only clears them.
    virtual void SetBorderPosition(int position);
    virtual void SetPointFlags(uint32_t mask, bool on)
    {
        m_pointFlags = on ? (m_pointFlags | mask) : (m_pointFlags & ~mask);
    }
    virtual bool HasPointFlags(uint32_t mask) const { return (m_pointFlags & mask) == mask; }
    virtual uint32_t GetPointFlags() const { return m_pointFlags; }
    virtual void Assign(const MCADUVLoopPoint& other) { CopyFrom(other); }
    virtual void CopyFrom(const MCADUVLoopPoint& other) { *this = other; }
    virtual void Reset() { *this = MCADUVLoopPoint(); }
    virtual void SetParameter(double value) { m_parameter = value; }
    virtual double GetParameter() const { return m_parameter; }

    // Same u, v, x, y and z; the strict form also the same source.
    bool SamePosition(const MCADUVLoopPoint& o) const
    {
        return m_u == o.m_u && m_v == o.m_v && m_x == o.m_x && m_y == o.m_y && m_z == o.m_z;
    }
    bool SameStrict(const MCADUVLoopPoint& o) const { return SamePosition(o) && m_source == o.m_source; }

    double m_u = 0.0;
    double m_v = 0.0;
    double m_x = 0.0;
    double m_y = 0.0;
    double m_z = 0.0;
    const void* m_source = nullptr;
    uint32_t m_pointFlags = 0;
    double m_parameter = -1.0;
    // The UV field point the point became (none: 0xFFFFFFFF).
    uint32_t m_fieldPoint = 0xFFFFFFFFu;
};
