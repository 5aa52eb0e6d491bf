#pragma once
// What the correctors' sources share: their registry creators and the walk over a loop's
// points with fin junctions and other coinciding successive points once.
#include <new>
#include <vector>

#include "cad/loops/MCADLoop.h"

template <class T>
AnObject* CreateCorrectorOf()
{
    return new (std::nothrow) T();
}

inline MCADUV LoopPointUV(const MCADUVLoopPoint& p)
{
    return MCADUV(p.m_u, p.m_v);
}

inline std::vector<MCADLoopPointIterator> DistinctLoopPoints(MCADLoop* loop)
{
    std::vector<MCADLoopPointIterator> points;
    for (MCADLoopPointIterator it(loop); !it.IsEnd(); it.Advance())
        points.push_back(it);
    return points;
}
