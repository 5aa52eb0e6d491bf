/*
 * Ties a texture to mesh triangles through chains of links that the factory keeps per triangle
 * index; a link names its texture and holds the coordinates of three corners. Adding and removing
 * triangles edits these chains, while the triangle lists and the border are caches, refreshed when
 * next asked for. Coordinates are transformed by bitmap size, offset, scale and rotation when
 * stored, and back when read. The functions at the end work on stored coordinates directly, to
 * find values at a point or to fill the link of a triangle derived from another.
 */
#include "kernel/mesh/textures/MStlTexture.h"
#include <cmath>
#include <limits>
#include "common/MInternalUnits.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlNeighbourCache.h"
#include "kernel/mesh/features/MStlSurfaceBorder.h"
#include "kernel/mesh/features/MStlTriangleColors.h"
#include "kernel/mesh/regions/MStlContourTrace.h"
#include "kernel/mesh/storage/MStlHybrid.h"
#include "kernel/mesh/textures/MStlTextureFactory.h"

MStlTexture::MStlTexture(MStlTextureFactory* factory, MStlBase* mesh) : m_mesh(mesh), m_factory(factory)
{
    const double unitsPerMillimetre = StdBase::MInternalUnits::Get();
    // One bitmap covers one millimetre, in internal units, until AutoScale or SetScale changes it.
    m_bitmapSize[0] = m_bitmapSize[1] = unitsPerMillimetre;
}

MStlTexture::~MStlTexture()
{
    m_labelParameters.reset();
    m_displacementParameters.reset();
    // The factory is told while m_mesh and m_border are still set; they are cleared only
    // afterwards.
    if (m_factory)
        m_factory->RemoveTexture(this);
    delete m_border;
    m_border = nullptr;
    m_mesh = nullptr;
    ReleaseRegisteredEntry(this);
}

uint32_t MStlTexture::GetRegisteredID() const
{
    const MRegisteredEntry<MStlTexture>* e = m_registeredEntry;
    // 0 stands for no id, which is why AssignRegisteredTextureId ignores a request to set 0.
    return e ? e->id.value : 0;
}

void AssignRegisteredTextureId(MStlTexture* texture, uint32_t id)
{
    if (!texture || id == 0)
        return;
    if (MRegisteredIDRegistry<MStlTexture>* registry = MRegisteredIDRegistry<MStlTexture>::Instance())
        registry->SetID(texture, id);
}

// ---- links ----

MStlTextureCoordinatesEx* MStlTexture::FindLink(const MStlTriangle* triangle) const
{
    if (m_triangleCount == 0 || !m_factory || !triangle)
        return nullptr;
    // A chain holds at most one link per texture, because the add methods refuse a second, so the
    // first match is the only one.
    for (MStlTextureCoordinatesEx* link = m_factory->GetChain(triangle); link; link = link->next)
        if (link->texture == this)
            return link;
    return nullptr;
}

MStlTextureCoordinatesEx* MStlTexture::FindLinkByIndex(uint32_t index) const
{
    // The index comes from the caller, so its position is checked before the chain is read.
    if (m_triangleCount == 0 || !m_factory || !m_factory->HasPosition(index))
        return nullptr;
    for (MStlTextureCoordinatesEx* link = m_factory->GetChainAt(index); link; link = link->next)
        if (link->texture == this)
            return link;
    return nullptr;
}

void MStlTexture::TrianglesChanged()
{
    if (m_factory)
        m_factory->MarkPlainStale();
    if (m_mesh)
        m_mesh->GetColourTracker().MarkChanged();
    // The border is emptied but not deleted, so a pointer from GetBorder stays usable until the
    // texture is destroyed; the next GetBorder fills it again.
    m_borderValid = false;
    if (m_border)
        m_border->Clear();
}

// The caller must have checked that the index exists and that this texture has no link there. The
// link goes to the front, so A, B becomes new, A, B. Its coordinates are for the caller to set.
MStlTextureCoordinatesEx* MStlTexture::NewLinkAt(uint32_t index)
{
    auto* link = new MStlTextureCoordinatesEx;
    link->texture = this;
    link->next = m_factory->GetChainAt(index);
    m_factory->SetChainAt(index, link);
    ++m_triangleCount;
    return link;
}

void MStlTexture::AddTriangle(MStlTriangle* triangle, const float uv[6], bool raw)
{
    // A triangle that already has this texture is left alone, its coordinates included;
    // SetTriangleUV is the way to change them.
    if (!m_factory || !triangle || FindLink(triangle))
        return;
    NewLinkAt(triangle->index);
    // A valid list is extended in place. A stale one is skipped, since the rebuild will find the
    // new link anyway.
    if (m_trianglesValid)
        m_triangles.push_back(triangle);
    TrianglesChanged();
    // Works only after NewLinkAt, because it looks the new link up in the chain.
    SetTriangleUV(uv, triangle, raw);
}

void MStlTexture::AddTriangleByIndex(uint32_t index, const float uv[6])
{
    if (!m_factory || !m_factory->HasPosition(index) || FindLinkByIndex(index))
        return;
    NewLinkAt(index);
    if (m_trianglesValid)
        m_triangleIndices.push_back(index);
    TrianglesChanged();
    SetTriangleUVByIndex(index, uv);
}

// Takes this texture's link out of one chain and frees it; false means there was none. The
// triangle lists are marked stale rather than searched for the entry.
bool MStlTexture::UnlinkAt(uint32_t index)
{
    MStlTextureCoordinatesEx* previous = nullptr;
    for (MStlTextureCoordinatesEx* link = m_factory->GetChainAt(index); link; previous = link, link = link->next) {
        if (link->texture != this)
            continue;
        // In A, B, C, removing B points A at C. The first link has no predecessor, so there the
        // factory's own head of the chain has to change.
        if (previous)
            previous->next = link->next;
        else
            m_factory->SetChainAt(index, link->next);
        delete link;
        --m_triangleCount;
        m_trianglesValid = false;
        m_factory->MarkPlainStale();
        // With the last link gone the right lists are known to be empty, so they are valid at once
        // and no walk over the mesh is needed.
        if (m_triangleCount == 0) {
            m_triangles.clear();
            m_triangleIndices.clear();
            m_trianglesValid = true;
        }
        // Leaves at once, since the loop's step would read the link just freed.
        return true;
    }
    return false;
}

void MStlTexture::RemoveTriangle(MStlTriangle* triangle)
{
    if (!m_factory || m_triangleCount == 0 || !triangle)
        return;
    // Caches are dropped only if a link was really removed.
    if (UnlinkAt(triangle->index))
        TrianglesChanged();
}

void MStlTexture::RemoveTriangleByIndex(uint32_t index)
{
    if (!m_factory || m_triangleCount == 0 || !m_factory->HasPosition(index))
        return;
    if (UnlinkAt(index))
        TrianglesChanged();
}

// ---- coordinates ----

void MStlTexture::SetRotation(float degrees)
{
    // The angle and its sine and cosine belong together: TransformUV tests the angle to see
    // whether to rotate but calculates with the other two.
    m_rotation = degrees;
    const double radians = double(degrees) * 3.14159265358979323846 / 180.0;
    m_rotationSin = float(std::sin(radians));
    m_rotationCos = float(std::cos(radians));
}

void MStlTexture::SetScale(int axis, float value)
{
    // TransformUV divides by the scale, so zero is refused and the old value stays.
    if (value == 0 || axis < 0 || axis > 1)
        return;
    // Keeps bitmap size times scale constant: going from scale 1 to 2 takes a size of 10 to 5. The
    // old scale must be read before the next line replaces it. Stored links are not rewritten, and
    // with zero offset their non-raw coordinates still read back the same.
    m_bitmapSize[axis] *= double(m_scale[axis]) / double(value);
    m_scale[axis] = value;
    if (m_mesh)
        m_mesh->GetColourTracker().MarkChanged();
}

// The array holds three u values, then three v values. The order is offset, scale, rotation: u =
// 1.5 with offset 0.5 and scale 2 gives 1.0. InverseTransformUV must mirror every step here.
void MStlTexture::TransformUV(float uv[6]) const
{
    for (int i = 0; i < 3; ++i) {
        float u = (uv[i] + m_offset[0]) / m_scale[0];
        float v = (uv[i + 3] + m_offset[1]) / m_scale[1];
        if (m_rotation != 0) {
            // The rotation happens where both axes have the same length, so a bitmap that is not
            // square is turned without being sheared. With a = 2 and 90 degrees, (1, 0) becomes
            // (0, 2): one width is two heights.
            const float a = m_image.widthOverHeight;
            // Kept apart because u is overwritten before v is calculated from the old value.
            const float x = a * u;
            u = (x * m_rotationCos - v * m_rotationSin) / a;
            v = x * m_rotationSin + v * m_rotationCos;
        }
        uv[i] = u;
        uv[i + 3] = v;
    }
}

// Undoes TransformUV in reverse order: rotation first, then scale, then offset. 1.0 with scale 2
// and offset 0.5 gives 1.5 again.
void MStlTexture::InverseTransformUV(float uv[6]) const
{
    for (int i = 0; i < 3; ++i) {
        float u = uv[i], v = uv[i + 3];
        if (m_rotation != 0) {
            const float a = m_image.widthOverHeight;
            const float x = a * u;
            u = (x * m_rotationCos + v * m_rotationSin) / a;
            v = v * m_rotationCos - x * m_rotationSin;
        }
        uv[i] = m_scale[0] * u - m_offset[0];
        uv[i + 3] = m_scale[1] * v - m_offset[1];
    }
}

void MStlTexture::StoreUV(MStlTextureCoordinatesEx* link, const float uv[6], bool raw) const
{
    // A copy, so the caller's array is not changed by the transform.
    float c[6];
    for (int i = 0; i < 6; ++i)
        c[i] = uv[i];
    if (!raw)
        for (int i = 0; i < 3; ++i) {
            // Coordinates that are not raw are lengths: 20 with a bitmap size of 10 means two
            // bitmap widths.
            c[i] = float(c[i] / m_bitmapSize[0]);
            c[i + 3] = float(c[i + 3] / m_bitmapSize[1]);
        }
    TransformUV(c);
    for (int i = 0; i < 3; ++i) {
        link->u[i] = c[i];
        link->v[i] = c[i + 3];
    }
}

void MStlTexture::ReadUV(const MStlTextureCoordinatesEx* link, float uv[6], bool raw) const
{
    for (int i = 0; i < 3; ++i) {
        uv[i] = link->u[i];
        uv[i + 3] = link->v[i];
    }
    // Works on the stored values, before the inverse transform. The three corners move together,
    // so -0.5, -0.25, -0.1 read as 0.5, 0.75, 0.9 and the triangle keeps its shape; one corner at
    // 0 or above leaves all as they are. Such a triangle therefore does not read back exactly what
    // was set.
    if (m_type == 1 && uv[0] < 0 && uv[1] < 0 && uv[2] < 0)
        for (int i = 0; i < 3; ++i)
            uv[i] += 1;
    InverseTransformUV(uv);
    if (!raw)
        for (int i = 0; i < 3; ++i) {
            uv[i] = float(uv[i] * m_bitmapSize[0]);
            uv[i + 3] = float(uv[i + 3] * m_bitmapSize[1]);
        }
}

bool MStlTexture::SetTriangleUV(const float uv[6], const MStlTriangle* triangle, bool raw)
{
    MStlTextureCoordinatesEx* link = FindLink(triangle);
    // Setting coordinates does not add the triangle; without a link nothing is stored.
    if (!link)
        return false;
    StoreUV(link, uv, raw);
    return true;
}

bool MStlTexture::SetTriangleUVByIndex(uint32_t index, const float uv[6])
{
    MStlTextureCoordinatesEx* link = FindLinkByIndex(index);
    if (!link)
        return false;
    // Access by index works with raw coordinates, here and in GetTriangleUVByIndex.
    StoreUV(link, uv, true);
    return true;
}

bool MStlTexture::GetTriangleUV(float uv[6], const MStlTriangle* triangle, bool raw) const
{
    const MStlTextureCoordinatesEx* link = FindLink(triangle);
    if (!link)
        return false;
    ReadUV(link, uv, raw);
    return true;
}

bool MStlTexture::GetTriangleUVByIndex(uint32_t index, float uv[6]) const
{
    const MStlTextureCoordinatesEx* link = FindLinkByIndex(index);
    if (!link)
        return false;
    ReadUV(link, uv, true);
    return true;
}

// ---- triangle arrays ----

void MStlTexture::RebuildTriangleList()
{
    // Just one of the two lists gets filled: pointers under standard storage, indices otherwise.
    // The other stays empty, so callers must pick the getter that fits the storage state.
    m_triangles.clear();
    m_triangleIndices.clear();
    if (m_mesh && m_factory && m_triangleCount) {
        if (m_mesh->GetStorageState() == MStlStorageState::Standard) {
            // Visits the whole mesh, not just the textured triangles, so the cost grows with the
            // mesh size.
            m_mesh->ForEachTriangle([this](MStlTriangle* t) {
                if (FindLink(t))
                    m_triangles.push_back(t);
            });
        } else {
            const uint32_t n = m_mesh->GetHybrid().GetTriangleCount();
            for (uint32_t i = 0; i < n; ++i)
                if (FindLinkByIndex(i))
                    m_triangleIndices.push_back(i);
        }
    }
    m_trianglesValid = true;
}

const std::vector<MStlTriangle*>& MStlTexture::GetTriangles()
{
    // Comes before the flag is read, so that a change it makes to the flag is seen here. The
    // returned list may be cleared or extended by later edits, so don't hold on to it across them.
    if (m_factory)
        m_factory->ValidateCache();
    if (!m_trianglesValid)
        RebuildTriangleList();
    return m_triangles;
}

const std::vector<uint32_t>& MStlTexture::GetTriangleIndices()
{
    if (m_factory)
        m_factory->ValidateCache();
    if (!m_trianglesValid)
        RebuildTriangleList();
    return m_triangleIndices;
}

void MStlTexture::AutoScale()
{
    const double units = StdBase::MInternalUnits::Get();
    // The sizes go back to their base before measuring, because GetTriangleUV multiplies by them.
    // The second follows from the image's aspect, so the bitmap keeps its proportions.
    m_bitmapSize[0] = units;
    m_bitmapSize[1] = units / double(m_image.widthOverHeight);
    double meshArea = 0, textureArea = 0;
    for (MStlTriangle* t : GetTriangles()) {
        meshArea += t->CalculateArea();
        float c[6];
        if (!GetTriangleUV(c, t, false))
            continue;
        // Half the cross product of two edges in texture space. The sign depends on the corner
        // order, so the absolute value keeps mirrored triangles from cancelling the others.
        const float a = ((c[1] - c[0]) * (c[5] - c[3]) - (c[4] - c[3]) * (c[2] - c[0])) * 0.5f;
        textureArea += std::fabs(a);
    }
    // Without texture area (no triangles, degenerate coordinates) there is nothing to
    // match: the one-millimetre sizes stay.
    if (!(textureArea > 0) || !std::isfinite(textureArea) || !std::isfinite(meshArea))
        return;
    // Area grows with the square of the size: a mesh area of 400 against a texture area of 4 gives
    // f = 10, and sizes ten times larger make 4 into 400.
    const double f = std::sqrt(meshArea / textureArea);
    // A mesh area of 0 gives f = 0, and sizes of 0 would make StoreUV divide by zero.
    if (!std::isfinite(f) || f == 0)
        return;
    m_bitmapSize[0] *= f;
    m_bitmapSize[1] *= f;
}

// ---- border ----

MStlSurfaceBorder* MStlTexture::GetBorder()
{
    // Without a mesh nothing can be traced, so the result is whatever exists, possibly null.
    if (!m_mesh)
        return m_border;
    if (m_factory)
        m_factory->ValidateCache();
    if (!m_borderValid) {
        if (!m_border)
            m_border = new MStlSurfaceBorder(m_mesh);
        TraceBorder();
        m_borderValid = true;
    }
    return m_border;
}

void MStlTexture::TraceBorder()
{
    m_border->Clear();
    // The trace works on triangle pointers, so under other storage states the border stays empty.
    if (m_triangleCount == 0 || m_mesh->GetStorageState() != MStlStorageState::Standard)
        return;
    MStlNeighbourCache& cache = m_mesh->GetNeighbourCache();
    // Must run before the lookups in the trace below, which read neighbours from this cache.
    cache.Refresh();
    TraceContours(
        *m_mesh, *m_border,
        [this, &cache](MStlTriangle* t, int e, MStlTriangle*& n) {
            // An edge belongs to the border when its triangle has this texture and the neighbour
            // is absent or lacks it. Clearing n first means a triangle without the texture reports
            // no neighbour.
            n = nullptr;
            if (!FindLink(t))
                return false;
            n = cache.FindNeighbour(t, e);
            return !n || !FindLink(n);
        },
        [] {});
}

// ---- parameters and copies ----

MStlTextureParametersLabel& MStlTexture::GetLabelParameters()
{
    // Made on first use. CopyFrom tests the source's pointer instead, so that copying creates no
    // parameters the source never had.
    if (!m_labelParameters)
        m_labelParameters = std::make_unique<MStlTextureParametersLabel>();
    return *m_labelParameters;
}

MStlTextureParametersDisplacement& MStlTexture::GetDisplacementParameters()
{
    if (!m_displacementParameters)
        m_displacementParameters = std::make_unique<MStlTextureParametersDisplacement>();
    return *m_displacementParameters;
}

// Copies the look of a texture, not its place: links, mesh, factory, border and registered id stay
// as they are. Parameters the source lacks are not removed from the target.
void MStlTexture::CopyFrom(const MStlTexture& s)
{
    if (&s == this)
        return;
    m_rotationCos = s.m_rotationCos;
    m_keepHeight = s.m_keepHeight;
    m_name = s.m_name;
    m_offset[0] = s.m_offset[0];
    m_offset[1] = s.m_offset[1];
    m_rotation = s.m_rotation;
    m_scale[0] = s.m_scale[0];
    m_scale[1] = s.m_scale[1];
    m_rotationSin = s.m_rotationSin;
    m_tile = s.m_tile;
    m_type = s.m_type;
    m_bitmapSize[0] = s.m_bitmapSize[0];
    m_bitmapSize[1] = s.m_bitmapSize[1];
    m_image.Resize(s.m_image.width, s.m_image.height);
    m_image.pixels = s.m_image.pixels;
    // Set after Resize, so the source's value stands whatever Resize leaves there.
    m_image.widthOverHeight = s.m_image.widthOverHeight;
    if (s.m_displacementParameters)
        GetDisplacementParameters().CopyFrom(*s.m_displacementParameters);
    if (s.m_labelParameters)
        GetLabelParameters().CopyFrom(*s.m_labelParameters);
}

// ---- interpolation ----

bool SolveTriangleParameters(const float c[3][3], const float p[3], float& sOut, float& tOut)
{
    // Looks for s and t so that corner 0 plus s times e1 plus t times e2 gives the point. On
    // failure the outputs are not touched.
    float e1[3], e2[3], d[3];
    for (int k = 0; k < 3; ++k) {
        e1[k] = c[1][k] - c[0][k];
        e2[k] = c[2][k] - c[0][k];
        d[k] = p[k] - c[0][k];
    }
    float n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
    const float len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    if (len > 0)
        for (float& x : n)
            x /= len;
    // Drops the point onto the triangle's plane, so height above it does not disturb the result.
    const float along = d[0] * n[0] + d[1] * n[1] + d[2] * n[2];
    for (int k = 0; k < 3; ++k)
        d[k] -= along * n[k];
    bool found = false;
    float bestS = 0, bestT = 0, bestResidual = std::numeric_limits<float>::max();
    // Solves the two unknowns in the xy, yz and zx views in turn. For (0,0,0), (10,0,0), (0,10,0)
    // only xy has a determinant, 100; the point (2, 3, 5) drops to (2, 3, 0) and gives s = 0.2, t
    // = 0.3.
    for (int pair = 0; pair < 3; ++pair) {
        const int a = pair, b = (pair + 1) % 3;
        const float det = e1[a] * e2[b] - e1[b] * e2[a];
        if (!(std::fabs(det) > 1.1920929e-7f))
            continue;
        const float s = (d[a] * e2[b] - d[b] * e2[a]) / det;
        const float r = (e1[a] * d[b] - e1[b] * d[a]) / det;
        // Measured over all three axes, including the one this view left out, so the view that
        // fits the point best wins.
        float residual = 0;
        for (int k = 0; k < 3; ++k) {
            const float x = d[k] - s * e1[k] - r * e2[k];
            residual += x * x;
        }
        if (!found || residual < bestResidual) {
            found = true;
            bestResidual = residual;
            bestS = s;
            bestT = r;
        }
    }
    if (!found)
        return false;
    sOut = bestS;
    tOut = bestT;
    return true;
}

bool InterpolateTriangleUV(float& u, float& v, const MStlTriangle* t, const MStlTextureCoordinatesEx* link,
                           const float p[3])
{
    float c[3][3];
    for (int i = 0; i < 3; ++i) {
        c[i][0] = float(t->points[i]->x);
        c[i][1] = float(t->points[i]->y);
        c[i][2] = float(t->points[i]->z);
    }
    float bestS = 0, bestT = 0;
    if (!SolveTriangleParameters(c, p, bestS, bestT))
        return false;
    // s and t are not clamped, so a point outside the triangle gets extrapolated values. The
    // result is in stored form, without the inverse transform of ReadUV.
    u = link->u[0] + bestS * (link->u[1] - link->u[0]) + bestT * (link->u[2] - link->u[0]);
    v = link->v[0] + bestS * (link->v[1] - link->v[0]) + bestT * (link->v[2] - link->v[0]);
    return true;
}

void InterpolateDerivedTriangleUV(MStlTextureCoordinatesEx* targetLink, const MStlTriangle* source,
                                  const MStlTriangle* target, const MStlTextureCoordinatesEx* sourceLink)
{
    if (!targetLink || !source || !target || !sourceLink)
        return;
    // The normal need not have length 1, since its length cancels in the division by sum.
    const double n[3] = {source->normal[0], source->normal[1], source->normal[2]};
    // Reads the source link again for every corner it writes, so the two links must be different
    // objects.
    for (int corner = 0; corner < 3; ++corner) {
        const MStlPoint* P = target->points[corner];
        double w[3], sum = 0;
        for (int i = 0; i < 3; ++i) {
            const MStlPoint* A = source->points[i];
            const MStlPoint* B = source->points[(i + 1) % 3];
            const double a[3] = {double(P->x) - A->x, double(P->y) - A->y, double(P->z) - A->z};
            const double b[3] = {double(B->x) - A->x, double(B->y) - A->y, double(B->z) - A->z};
            const double x[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
            // Twice the signed area between the target corner and one source edge. For source
            // (0,0,0), (10,0,0), (0,10,0) with normal (0,0,1) and the corner (2, 3, 0) the weights
            // are -30, -50 and -20; dividing by their sum, -100, removes the sign.
            w[i] = n[0] * x[0] + n[1] * x[1] + n[2] * x[2];
            sum += w[i];
        }
        // A zero-area source (or no normal) gives no weights: the corner stays as it is.
        if (sum == 0 || !std::isfinite(sum))
            continue;
        double u = 0, v = 0;
        for (int i = 0; i < 3; ++i) {
            // Edge i runs from corner i to i + 1, so its area is the weight of the corner
            // opposite, i + 2. Above, corner 2 gets 0.3, corner 0 gets 0.5 and corner 1 gets 0.2.
            u += w[i] * sourceLink->u[(i + 2) % 3];
            v += w[i] * sourceLink->v[(i + 2) % 3];
        }
        targetLink->u[corner] = float(u / sum);
        targetLink->v[corner] = float(v / sum);
    }
}
