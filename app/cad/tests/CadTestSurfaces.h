#pragma once
// Small surfaces of the kinds a caller supplies: a plane, a cylinder (periodic in u), a
// cone (an apex at v = 0), a sphere (poles at v = -pi/2 and pi/2) and a torus (periodic in
// u and v), each with exact derivatives; and a surface without a UV domain that
// triangulates itself (a unit square of two triangles, placed by its transform).
#include <cmath>
#include <cstdint>
#include <vector>

#include "cad/field/MCADUVField.h"
#include "cad/surfaces/MCADSurface.h"
#include "cad/surfaces/MCADUVSurfacePoles.h"
#include "kernel/mesh/core/MStlBase.h"

namespace cadtest {

constexpr double kPi = 3.141592653589793;

inline MCADPoint3 CrossOf(const MCADPoint3& a, const MCADPoint3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// Normals from the first derivatives: Su x Sv, negated for the other sense.
class AnalyticSurface : public MCADUVSurface {
public:
    void EvaluateNormal(MCADPoint3& out, const MCADUV& uv, bool sameSense, double& value) const override
    {
        MCADPoint3 s, su, sv;
        EvaluateFirstDerivatives(s, su, sv, uv);
        out = CrossOf(su, sv);
        if (!sameSense)
            out = -out;
        value = std::sqrt(out.x * out.x + out.y * out.y + out.z * out.z);
    }
    void Evaluate(MCADPoint3& out, const MCADUV& uv) const override
    {
        MCADPoint3 su, sv;
        EvaluateFirstDerivatives(out, su, sv, uv);
    }
    void EvaluateFirstDerivatives(MCADPoint3& s, MCADPoint3& su, MCADPoint3& sv, const MCADUV& uv) const override
    {
        MCADPoint3 suu, svv, suv;
        EvaluateSecondDerivatives(s, su, sv, suu, svv, suv, uv);
    }

    // Nine values a direction over the limits.
    void FillRegularGrid(MCADUVRegularGrid& grid, const MCADTriangulationParameters&) override
    {
        for (int axis = 0; axis < 2; ++axis)
            SetUniform(grid.List(axis), m_limits.GetLower(axis), m_limits.GetUpper(axis),
                       m_limits.GetLength(axis) / 8.0);
    }
    // The regular grid over the rectangle into the field: two triangles a cell, counter-
    // clockwise in UV for the same sense, every point with its mesh point.
    bool TriangulateRectangle(MCADTriangulationResult&, MCADUVField& field, const MCADUVRectangle& rectangle,
                              const MCADTriangulationParameters&) override
    {
        return GridIntoField(field, rectangle);
    }
    bool TriangulateDomain(MCADTriangulationResult&, MCADUVField& field, const MCADTriangulationParameters&) override
    {
        return GridIntoField(field, m_limits);
    }
    bool GridIntoField(MCADUVField& field, const MCADUVRectangle& rectangle)
    {
        MCADUVRegularGrid grid;
        FillRegularGrid(grid, MCADTriangulationParameters());
        grid.ClipToRectangle(rectangle, true);
        const std::vector<double> us(grid.List(0).begin(), grid.List(0).end());
        const std::vector<double> vs(grid.List(1).begin(), grid.List(1).end());
        if (us.size() < 2 || vs.size() < 2)
            return false;
        std::vector<uint32_t> ids;
        for (double u : us)
            for (double v : vs) {
                MCADPoint3 p;
                field.EvaluatePoint(p, MCADUV(u, v));
                ids.push_back(field.CreateFieldPoint(MCADUV(u, v), p));
                if (ids.back() == MCADUVField::kNoPoint)
                    return false;
            }
        const auto at = [&](size_t i, size_t j) { return ids[i * vs.size() + j]; };
        for (size_t i = 0; i + 1 < us.size(); ++i)
            for (size_t j = 0; j + 1 < vs.size(); ++j) {
                const uint32_t a = at(i, j), b = at(i + 1, j), c = at(i + 1, j + 1), d = at(i, j + 1);
                if (field.IsSameSense()) {
                    field.AddTriangle(a, b, c);
                    field.AddTriangle(a, c, d);
                } else {
                    field.AddTriangle(a, c, b);
                    field.AddTriangle(a, d, c);
                }
            }
        return true;
    }
    // The periodic image of uv next to the neighbour.
    bool ReprojectNear(const MCADUV& neighbour, double, const MCADPoint3&, MCADUV& uv, bool) const override
    {
        uv = NearestPeriodicImage(uv, neighbour);
        return true;
    }

protected:
    AnalyticSurface() : _AnObject(MCADUVSurface::Class()) {}
};

// z = 0 over [0, 10] x [0, 5].
class PlaneSurface : public AnalyticSurface {
public:
    PlaneSurface() : _AnObject(MCADUVSurface::Class()) { m_limits.SetRanges(0, 10, 0, 5); }
    void EvaluateSecondDerivatives(MCADPoint3& s, MCADPoint3& su, MCADPoint3& sv, MCADPoint3& suu, MCADPoint3& svv,
                                   MCADPoint3& suv, const MCADUV& uv) const override
    {
        s = {uv.x, uv.y, 0};
        su = {1, 0, 0};
        sv = {0, 1, 0};
        suu = svv = suv = {0, 0, 0};
    }
};

// Radius r around Z, u the angle in [0, 2 pi) (periodic), v the height in [0, h].
class CylinderSurface : public AnalyticSurface {
public:
    explicit CylinderSurface(double r = 2.0, double h = 3.0) : _AnObject(MCADUVSurface::Class()), m_r(r)
    {
        m_limits.SetAll(0, 0, 2 * kPi, true, true, 2 * kPi);
        m_limits.SetRange(0, h, 1);
    }
    void EvaluateSecondDerivatives(MCADPoint3& s, MCADPoint3& su, MCADPoint3& sv, MCADPoint3& suu, MCADPoint3& svv,
                                   MCADPoint3& suv, const MCADUV& uv) const override
    {
        const double c = std::cos(uv.x), n = std::sin(uv.x);
        s = {m_r * c, m_r * n, uv.y};
        su = {-m_r * n, m_r * c, 0};
        sv = {0, 0, 1};
        suu = {-m_r * c, -m_r * n, 0};
        svv = suv = {0, 0, 0};
    }

private:
    double m_r;
};

// Apex at the origin, half angle 45 degrees: (v cos u, v sin u, v), v in [0, 2].
class ConeSurface : public AnalyticSurface {
public:
    ConeSurface() : _AnObject(MCADUVSurface::Class())
    {
        m_limits.SetAll(0, 0, 2 * kPi, true, true, 2 * kPi);
        m_limits.SetRange(0, 2, 1);
    }
    void EvaluateSecondDerivatives(MCADPoint3& s, MCADPoint3& su, MCADPoint3& sv, MCADPoint3& suu, MCADPoint3& svv,
                                   MCADPoint3& suv, const MCADUV& uv) const override
    {
        const double c = std::cos(uv.x), n = std::sin(uv.x), v = uv.y;
        s = {v * c, v * n, v};
        su = {-v * n, v * c, 0};
        sv = {c, n, 1};
        suu = {-v * c, -v * n, 0};
        svv = {0, 0, 0};
        suv = {-n, c, 0};
    }
};

// Radius r: (r cos v cos u, r cos v sin u, r sin v), u periodic, v in [-pi/2, pi/2].
class SphereSurface : public AnalyticSurface {
public:
    explicit SphereSurface(double r = 1.0) : _AnObject(MCADUVSurface::Class()), m_r(r)
    {
        m_limits.SetAll(0, 0, 2 * kPi, true, true, 2 * kPi);
        m_limits.SetRange(-kPi / 2, kPi / 2, 1);
    }
    void EvaluateSecondDerivatives(MCADPoint3& s, MCADPoint3& su, MCADPoint3& sv, MCADPoint3& suu, MCADPoint3& svv,
                                   MCADPoint3& suv, const MCADUV& uv) const override
    {
        const double cu = std::cos(uv.x), nu = std::sin(uv.x), cv = std::cos(uv.y), nv = std::sin(uv.y);
        s = {m_r * cv * cu, m_r * cv * nu, m_r * nv};
        su = {-m_r * cv * nu, m_r * cv * cu, 0};
        sv = {-m_r * nv * cu, -m_r * nv * nu, m_r * cv};
        suu = {-m_r * cv * cu, -m_r * cv * nu, 0};
        svv = {-m_r * cv * cu, -m_r * cv * nu, -m_r * nv};
        suv = {m_r * nv * nu, -m_r * nv * cu, 0};
    }

private:
    double m_r;
};

// Radii R and r, both directions periodic over [0, 2 pi).
class TorusSurface : public AnalyticSurface {
public:
    TorusSurface(double big = 3.0, double small = 1.0) : _AnObject(MCADUVSurface::Class()), m_big(big), m_small(small)
    {
        m_limits.SetAll(0, 0, 2 * kPi, true, true, 2 * kPi);
        m_limits.SetAll(1, 0, 2 * kPi, true, true, 2 * kPi);
    }
    void EvaluateSecondDerivatives(MCADPoint3& s, MCADPoint3& su, MCADPoint3& sv, MCADPoint3& suu, MCADPoint3& svv,
                                   MCADPoint3& suv, const MCADUV& uv) const override
    {
        const double cu = std::cos(uv.x), nu = std::sin(uv.x), cv = std::cos(uv.y), nv = std::sin(uv.y);
        const double w = m_big + m_small * cv;
        s = {w * cu, w * nu, m_small * nv};
        su = {-w * nu, w * cu, 0};
        sv = {-m_small * nv * cu, -m_small * nv * nu, m_small * cv};
        suu = {-w * cu, -w * nu, 0};
        svv = {-m_small * cv * cu, -m_small * cv * nu, -m_small * nv};
        suv = {m_small * nv * nu, -m_small * nv * cu, 0};
    }

private:
    double m_big;
    double m_small;
};

// No UV domain: two triangles of a square of side `size` internal units, moved by the
// surface's transform. Counts its applied transforms, and can be told to throw.
class SelfTriangulatingSurface : public MCADSurface {
public:
    explicit SelfTriangulatingSurface(double size = 1000.0) : _AnObject(MCADEntityTransformable::Class()), m_size(size)
    {
    }
    int Triangulate(MCADTriangulationResult&, const MCADTriangulationParameters& parameters) override
    {
        if (throws)
            throw 1;
        MStlSurface* output = parameters.GetOutputSurface();
        MStlBase* mesh = output->GetMesh();
        const MCADPoint3 corners[4] = {{0, 0, 0}, {m_size, 0, 0}, {m_size, m_size, 0}, {0, m_size, 0}};
        MStlPoint* points[4];
        for (int i = 0; i < 4; ++i) {
            MCADPoint3 p = corners[i];
            TransformPoint(p, false, false);
            const double xyz[3] = {p.x, p.y, p.z};
            points[i] = mesh->AddPoint(xyz);
        }
        mesh->AddTriangle(points[0], points[1], points[2], output);
        mesh->AddTriangle(points[0], points[2], points[3], output);
        return 1;
    }
    bool ApplyTransform(const MMTransformMatrix& other) override
    {
        ++applied;
        return MCADSurface::ApplyTransform(other);
    }

    bool throws = false;
    int applied = 0;

private:
    double m_size;
};

} // namespace cadtest
