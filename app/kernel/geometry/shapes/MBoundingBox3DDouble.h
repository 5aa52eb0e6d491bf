#pragma once
// An axis-aligned 3D box of doubles. A reset box is inverted (minimum above maximum), so
// that the first point extended into it defines it.
#include <algorithm>
#include <limits>

#include "kernel/geometry/MMPoint.h"

class MBoundingBox3DDouble {
public:
    double m_minX = std::numeric_limits<double>::max();
    double m_minY = std::numeric_limits<double>::max();
    double m_minZ = std::numeric_limits<double>::max();
    double m_maxX = std::numeric_limits<double>::lowest();
    double m_maxY = std::numeric_limits<double>::lowest();
    double m_maxZ = std::numeric_limits<double>::lowest();

    MBoundingBox3DDouble() = default;
    MBoundingBox3DDouble(const MBoundingBox3DDouble&) = default;
    MBoundingBox3DDouble& operator=(const MBoundingBox3DDouble&) = default;
    virtual ~MBoundingBox3DDouble() = default;

    virtual void Reset() { *this = MBoundingBox3DDouble(); }
    // True while no point was added: some minimum lies above its maximum.
    bool IsEmpty() const { return m_minX > m_maxX || m_minY > m_maxY || m_minZ > m_maxZ; }

    void Extend(const MMPoint3d<double>& p)
    {
        m_minX = std::min(m_minX, p.x);
        m_minY = std::min(m_minY, p.y);
        m_minZ = std::min(m_minZ, p.z);
        m_maxX = std::max(m_maxX, p.x);
        m_maxY = std::max(m_maxY, p.y);
        m_maxZ = std::max(m_maxZ, p.z);
    }
    void Extend(const MBoundingBox3DDouble& other)
    {
        m_minX = std::min(m_minX, other.m_minX);
        m_minY = std::min(m_minY, other.m_minY);
        m_minZ = std::min(m_minZ, other.m_minZ);
        m_maxX = std::max(m_maxX, other.m_maxX);
        m_maxY = std::max(m_maxY, other.m_maxY);
        m_maxZ = std::max(m_maxZ, other.m_maxZ);
    }
    MMPoint3d<double> Minimum() const { return {m_minX, m_minY, m_minZ}; }
    MMPoint3d<double> Maximum() const { return {m_maxX, m_maxY, m_maxZ}; }
};
