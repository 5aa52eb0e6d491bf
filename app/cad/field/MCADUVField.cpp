#include "cad/field/MCADUVField.h"

#include <cmath>

#include "cad/face/MCADFace.h"
#include "cad/surfaces/MCADSurface.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/elements/MStlElements.h"

namespace {

// A mesh coordinate of a double: truncated toward zero or rounded half away from zero;
// false for a value that is not a number or lands outside the 32-bit range (the converters
// below would saturate it, moving the point silently).
bool CadFieldCoordinate(double v, bool truncate, int32_t& out)
{
    const double r = truncate ? std::trunc(v) : std::round(v);
    if (!(r >= -2147483648.0 && r <= 2147483647.0))
        return false;
    return truncate ? TruncateToInt32(v, out) : RoundToInt32(v, out);
}

} // namespace

MCADUVField::MCADUVField(MCADFace* face, MStlBase* mesh) : m_mesh(mesh), m_face(face)
{
    if (face) {
        m_surface = dynamic_cast<MCADUVSurface*>(face->GetSurface());
        if (!face->IsIdentityTransform())
            m_placement = face->GetTransform();
    }
    if (m_surface)
        CopyFrom(m_surface->GetUVLimits());
}

int MCADUVField::Trim(MCADLoopList&, MCADTriangulationResult&, const MCADTriangulationParameters&)
{
    return 0;
}

double MCADUVField::GetSurfaceScale() const
{
    return m_surface ? m_surface->GetScale() : 1.0;
}

void MCADUVField::EvaluatePoint(MMPoint3d<double>& out, const MCADUV& uv) const
{
    if (!m_surface)
        return;
    m_surface->Evaluate(out, uv);
    if (!m_placement.IsIdentity())
        m_placement.Transform(out, MMPoint3d<double>(out), false);
}

bool MCADUVField::SetMeshPoint(uint32_t point, const MMPoint3d<double>& position, bool truncate)
{
    if (!m_mesh)
        return false;
    int32_t c[3] = {0, 0, 0};
    // A coordinate past the mesh's 32-bit range would wrap: the point gets no mesh point.
    for (int i = 0; i < 3; ++i)
        if (!CadFieldCoordinate(position[i], truncate, c[i]))
            return false;
    if (m_meshPoints.size() <= point)
        m_meshPoints.resize(size_t(point) + 1, nullptr);
    m_meshPoints[point] = m_mesh->AddPoint(c[0], c[1], c[2]);
    return m_meshPoints[point] != nullptr;
}

bool MCADUVField::CreateMeshPoints()
{
    bool all = true;
    MMPoint3d<double> position;
    for (uint32_t i = 0, n = m_field.GetPointCount(); i < n; ++i) {
        EvaluatePoint(position, GetPointUV(i));
        all = SetMeshPoint(i, position, true) && all;
    }
    return all;
}

uint32_t MCADUVField::CreateFieldPoint(const MCADUV& uv, const MMPoint3d<double>& point)
{
    int32_t probe = 0;
    for (int i = 0; i < 3; ++i)
        if (!CadFieldCoordinate(point[i], false, probe))
            return kNoPoint;
    bool inserted = false;
    const uint32_t index = m_field.FindOrAddPointValue(M2dFieldPointValue::Double(uv.x, uv.y), &inserted);
    if (!SetMeshPoint(index, point, false))
        return kNoPoint;
    return index;
}

uint32_t MCADUVField::CreateFieldPointPlaced(const MCADUV& uv, const MMPoint3d<double>& point)
{
    MMPoint3d<double> placed = point;
    if (!m_placement.IsIdentity())
        m_placement.Transform(placed, point, false);
    return CreateFieldPoint(uv, placed);
}

uint32_t MCADUVField::AddTriangle(uint32_t a, uint32_t b, uint32_t c)
{
    const uint32_t n = m_field.GetPointCount();
    if (a >= n || b >= n || c >= n || a == b || b == c || a == c)
        return kNoPoint;
    return m_field.AddTriangle(a, b, c);
}

int MCADUVField::WriteTriangles(MStlSurface* surface)
{
    if (!m_mesh)
        return 0;
    int visited = 0;
    for (const M2dFieldTriangle& t : m_field.Triangles()) {
        if (t.IsRemoved())
            continue;
        ++visited;
        MStlPoint* m0 = GetMeshPoint(t.corners[0]);
        MStlPoint* m1 = GetMeshPoint(t.corners[1]);
        MStlPoint* m2 = GetMeshPoint(t.corners[2]);
        if (!m0 || !m1 || !m2 || m0 == m1 || m1 == m2 || m0 == m2)
            continue;
        if (m_mesh->FindTriangle(m0, m1, m2))
            continue;
        m_mesh->AddTriangle(m0, m1, m2, surface);
    }
    return visited;
}
