#pragma once
// Loops made of fins that hold given points, as a test puts them there.
#include <initializer_list>
#include <vector>

#include "cad/face/MCADFace.h"
#include "cad/loops/MCADLoop.h"

namespace cadtest {

inline MCADUVLoopPoint LoopPointAt(double u, double v)
{
    return MCADUVLoopPoint(u, v, u * 10, v * 10, 0);
}

// One fin per group of points; a fin's first point repeats the previous fin's last.
inline void AddCadFins(MCADLoop& loop, const std::vector<std::vector<MCADUV>>& fins)
{
    for (const auto& points : fins) {
        auto* fin = dynamic_cast<MCADFin*>(CreateCadObject(523));
        for (const MCADUV& p : points)
            fin->AppendPoint(LoopPointAt(p.x, p.y));
        loop.AddFin(fin);
    }
}

// A closed polygon as one fin per edge: (p0, p1), (p1, p2), ..., (pn-1, p0).
inline MCADLoop* AddCadPolygon(MCADFace& face, const std::vector<MCADUV>& corners)
{
    MCADLoop* loop = face.CreateLoop();
    std::vector<std::vector<MCADUV>> fins;
    for (size_t i = 0; i < corners.size(); ++i)
        fins.push_back({corners[i], corners[(i + 1) % corners.size()]});
    AddCadFins(*loop, fins);
    return loop;
}

inline AHandle<MCADLoop> NewCadLoop()
{
    return AHandle<MCADLoop>(dynamic_cast<MCADLoop*>(CreateCadObject(521)));
}

inline AHandle<MCADFace> NewCadFaceOn(MCADSurface* surface)
{
    AHandle<MCADFace> face(dynamic_cast<MCADFace*>(CreateCadObject(519)));
    face->SetSurface(surface);
    return face;
}

} // namespace cadtest
