/*
 * Keeps texture coordinates in step with the mesh while an operations processor changes it.
 * OnAttach connects three handlers to the processor's signals and OnDetach disconnects them; each
 * handler reacts to a single operation: splitting an edge, merging vertices or moving a vertex.
 * All three treat a triangle's stored coordinates as a linear map over its corner positions and
 * evaluate that map where a corner is new or has moved, so the picture keeps its place on the
 * surface.
 */
#include "kernel/repair/sharp/MTextureUpdater.h"

#include "kernel/mesh/textures/MStlTexture.h"
#include "kernel/mesh/textures/MStlTextureFactory.h"

namespace OperatorsFramework::Updaters {

namespace {

void PositionOf(const MStlPoint* p, float x[3])
{
    x[0] = float(p->x);
    x[1] = float(p->y);
    x[2] = float(p->z);
}

void CornerPositions(const MStlTriangle* t, float c[3][3])
{
    for (int i = 0; i < 3; ++i)
        PositionOf(t->points[i], c[i]);
}

// The map of the coordinates uv (u0 u1 u2 v0 v1 v2) over the corners c, at x; false when
// the corners are too thin to solve.
bool Evaluate(const float c[3][3], const float uv[6], const float x[3], float& u, float& v)
{
    float s = 0, t = 0;
    if (!SolveTriangleParameters(c, x, s, t))
        return false;
    // With s = 0.5, t = 0.25 and u0, u1, u2 = 2, 4, 6 this gives 2 + 1 + 1 = 4. When the solve
    // fails, u and v are left as the caller set them.
    u = uv[0] + s * (uv[1] - uv[0]) + t * (uv[2] - uv[0]);
    v = uv[3] + s * (uv[4] - uv[3]) + t * (uv[5] - uv[3]);
    return true;
}

// The mesh's textures that cover at least one triangle, each visited once.
template <class F>
void ForEachUsedTexture(MStlBase* mesh, F&& f)
{
    MStlTextureFactory* factory = mesh ? mesh->FindTextureFactory() : nullptr;
    if (!factory)
        return;
    for (MStlTexture* texture : factory->GetTextures())
        if (texture->GetTriangleCount() > 0)
            f(texture);
}

} // namespace

template <class MeshView>
void MTextureUpdater<MeshView>::OnAttach()
{
    Processor* p = this->GetProcessor();
    m_triangle = p->TriangleDerived.connect(&MTextureUpdater::OnTriangleDerived);
    m_vertex = p->VertexOperationStarted.connect(&MTextureUpdater::OnVertexOperation);
    m_move = p->VertexMoved.connect(&MTextureUpdater::OnVertexMoved);
}

template <class MeshView>
void MTextureUpdater<MeshView>::OnDetach()
{
    m_triangle.disconnect();
    m_vertex.disconnect();
    m_move.disconnect();
}

template <class MeshView>
void MTextureUpdater<MeshView>::OnTriangleDerived(const MeshView& view, Triangle child, Triangle parent, Triangle,
                                                  OperationId id)
{
    if (id != MOperationsProcessorBase::SplitEdgeOperation || !child || !parent)
        return;
    ForEachUsedTexture(view.GetMesh(), [&](MStlTexture* texture) {
        float uv[6];
        if (!texture->GetTriangleUV(uv, parent, true))
            return;
        float c[3][3];
        // The parent's corners must still be those its stored coordinates were made for, since
        // positions and coordinates are paired by corner number.
        CornerPositions(parent, c);
        float out[6] = {0, 0, 0, 0, 0, 0};
        for (int k = 0; k < 3; ++k) {
            // A corner shared with the parent takes the stored value without a solve, so it picks
            // up no rounding. Only a new corner is computed: halfway along the edge from corner 0
            // to corner 1, s = 0.5 and t = 0 give the mean of u0 and u1.
            const int j = parent->CornerOf(child->points[k]);
            if (j >= 0) {
                out[k] = uv[j];
                out[k + 3] = uv[j + 3];
                continue;
            }
            float x[3];
            PositionOf(child->points[k], x);
            Evaluate(c, uv, x, out[k], out[k + 3]); // a failed solve leaves 0
        }
        // A child already in the texture is overwritten rather than added a second time.
        if (texture->IsAppliedTo(child))
            texture->SetTriangleUV(out, child, true);
        else
            texture->AddTriangle(child, out, true);
    });
}

template <class MeshView>
void MTextureUpdater<MeshView>::OnVertexOperation(const MeshView& view, Vertex target, Vertex a, Vertex b,
                                                  OperationId id)
{
    if (id != MOperationsProcessorBase::MergeVerticesOperation || !target)
        return;
    MStlBase* mesh = view.GetMesh();
    if (!mesh || !mesh->FindTextureFactory())
        return;
    float x[3];
    PositionOf(target, x);
    // A vertex handled twice would have the map applied to values already changed while the corner
    // is still at its old position. With u equal to x and another corner at 0, a corner at 1
    // merged into 2 would get 2, then 4.
    const Vertex merged[2] = {a, b == a ? nullptr : b};
    for (Vertex p : merged) {
        if (!p || p == target)
            continue; // the target's own triangles all have the target as a corner
        for (uint32_t i = 0; i < p->fanCount; ++i) {
            MStlTriangle* t = p->fan[i];
            const int j = t->CornerOf(p);
            if (j < 0 || t->CornerOf(target) >= 0)
                continue; // disappears with the merge
            ForEachUsedTexture(mesh, [&](MStlTexture* texture) {
                float uv[6];
                if (!texture->GetTriangleUV(uv, t, true))
                    return;
                float c[3][3];
                // The solve needs the corners as they were before the merge, so p must not have
                // moved yet.
                CornerPositions(t, c);
                float u, v;
                if (!Evaluate(c, uv, x, u, v))
                    return; // degenerate: the corner keeps its value
                uv[j] = u;
                uv[j + 3] = v;
                texture->SetTriangleUV(uv, t, true);
            });
        }
    }
}

template <class MeshView>
void MTextureUpdater<MeshView>::OnVertexMoved(const MeshView& view, Vertex v, const Position& position,
                                              OperationId id)
{
    if (id != MOperationsProcessorBase::MoveVertexOperation || !v)
        return;
    MStlBase* mesh = view.GetMesh();
    if (!mesh || !mesh->FindTextureFactory())
        return;
    // The processor reports the former position: the stored coordinates belong to the
    // triangle with the corner there, and the corner takes that map's value where it is now.
    float q[3];
    PositionOf(v, q);
    for (uint32_t n = 0; n < v->fanCount; ++n) {
        MStlTriangle* t = v->fan[n];
        const int i = t->CornerOf(v);
        if (i < 0)
            continue;
        float c[3][3];
        CornerPositions(t, c);
        // Only this corner is put back; the other two are taken to be where they were.
        c[i][0] = float(position.x);
        c[i][1] = float(position.y);
        c[i][2] = float(position.z);
        ForEachUsedTexture(mesh, [&](MStlTexture* texture) {
            float uv[6];
            if (!texture->GetTriangleUV(uv, t, true))
                return;
            float u, w;
            if (Evaluate(c, uv, q, u, w)) {
                uv[i] = u;
                uv[i + 3] = w;
            }
            texture->SetTriangleUV(uv, t, true);
        });
    }
}

// The member templates are defined in this source file, so each mesh view in use needs an
// instantiation here.
template class MTextureUpdater<HvnMesh::StlBase::Handle::StlHandle>;

} // namespace OperatorsFramework::Updaters
