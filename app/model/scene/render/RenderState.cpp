/*
 * Loads matrices and user clip planes into the renderer and takes them out again, through function
 * pairs that the scope classes call from constructor and destructor. A matrix scope keeps a float
 * copy of the transformation, so it can be loaded again midway; it ends at the identity, so an
 * outer scope has to reapply its own matrix after an inner one. ClipPlaneState holds one bit per
 * plane it has set, while the coefficients stay in the renderer, where a snapshot reads them back.
 * The triangle snapshot and the point markers walk the mesh itself.
 */
#include "model/scene/render/RenderState.h"

#include <memory>

#include "kernel/geometry/transforms/MMTransform.h"
#include "kernel/mesh/core/MStlBase.h"
#include "model/scene/database/ViewPoint.h"
#include "model/scene/render/RenderingContext.h"
#include "render/ColorPacking.h"
#include "render/Render.h"
#include "render/RenderFactory.h"
#include "render/VertexStream.h"

namespace CorvanCore {

namespace {

constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

IVRender* RendererOf(const IRenderingContext* context)
{
    return context ? context->GetRenderer() : nullptr;
}

void ToFloats(const MMTransformMatrix& m, float out[16])
{
    m.GetMatrix(out);
}

} // namespace

// The scope stores the context pointer, not a copy of the context, so the context must outlive the
// scope; the transformation may go right after the call.
void PushModelMatrix(ModelMatrixScope& scope, IRenderingContext* context, const MMTransformMatrix& transformation)
{
    scope.context = context;
    ToFloats(transformation, scope.matrix);
    ReapplyModelMatrix(scope);
}

void PopModelMatrix(ModelMatrixScope& scope)
{
    if (IVRender* renderer = RendererOf(scope.context))
        renderer->SetWorldMatrix(kIdentity);
}

void ReapplyModelMatrix(const ModelMatrixScope& scope)
{
    if (IVRender* renderer = RendererOf(scope.context))
        renderer->SetWorldMatrix(scope.matrix);
}

void LoadViewPointMatrices(IVRender* renderer, const ViewPoint& viewPoint, const MMTransformMatrix& model)
{
    if (!renderer)
        return;
    // One buffer is refilled for all three matrices, so each setter has to take the values during
    // its call.
    float m[16];
    ToFloats(model, m);
    renderer->SetWorldMatrix(m);
    ToFloats(viewPoint.GetRotationMatrix(), m);
    renderer->SetViewMatrix(m);
    ToFloats(viewPoint.GetProjectionMatrix(), m);
    renderer->SetProjectionMatrix(m);
}

// Without a renderer the count is 0, so Valid refuses each index and the later calls do nothing.
// Planes already enabled in the renderer stay as they are; Reset is the call that switches them
// off first.
void InitClipPlaneState(ClipPlaneState& state, IVRender* renderer)
{
    state.m_renderer = renderer;
    state.m_bits.assign(renderer ? size_t(renderer->GetClipPlaneCount()) : 0, false);
}

// The renderer pointer stays and no plane is switched off; with no bits left, Valid fails until
// the state is initialised again.
void FreeClipPlaneState(ClipPlaneState& state)
{
    state.m_bits.clear();
    state.m_bits.shrink_to_fit();
}

void ClipPlaneState::SetPlane(int plane, float a, float b, float c, float d)
{
    if (!Valid(plane))
        return;
    m_renderer->SetClipPlane(unsigned(plane), a, b, c, d);
    m_bits[size_t(plane)] = true;
}

// Switching off needs the bit, so a plane that someone else enabled stays on.
void ClipPlaneState::Enable(int plane, bool on)
{
    if (!Valid(plane))
        return;
    if (on)
        m_renderer->EnableClipPlane(unsigned(plane), true);
    else if (m_bits[size_t(plane)])
        m_renderer->EnableClipPlane(unsigned(plane), false);
}

void ClipPlaneState::Remove(int plane)
{
    if (!Valid(plane))
        return;
    if (m_bits[size_t(plane)])
        m_renderer->EnableClipPlane(unsigned(plane), false);
    m_bits[size_t(plane)] = false;
}

// The bits do not change here. Off and then on therefore enables every set plane, even one that
// had been switched off singly before.
void ClipPlaneState::EnableAll(bool on)
{
    for (int i = 0; i < GetCount(); ++i)
        if (m_bits[size_t(i)])
            m_renderer->EnableClipPlane(unsigned(i), on);
}

void ClipPlaneState::Reset()
{
    // The planes must go off while their bits are still known, since the initialisation clears
    // them.
    EnableAll(false);
    InitClipPlaneState(*this, m_renderer);
}

void SaveClipPlaneState(ClipPlaneSnapshot& snapshot, ClipPlaneState* state, bool on)
{
    snapshot = ClipPlaneSnapshot{};
    snapshot.state = state;
    if (!state || !state->GetRenderer())
        return;
    IVRender* renderer = state->GetRenderer();
    for (int i = 0; i < state->GetCount(); ++i) {
        snapshot.bits.push_back(state->IsSet(i));
        if (!state->IsSet(i))
            continue;
        ClipPlaneSnapshot::Plane plane;
        plane.index = i;
        float* c = plane.coefficients;
        renderer->GetClipPlane(unsigned(i), &c[0], &c[1], &c[2], &c[3]);
        plane.enabled = renderer->IsClipPlaneEnabled(unsigned(i));
        snapshot.planes.push_back(plane);
    }
    // Comes after the loop, which has to read each plane's own enabled flag before this overwrites
    // it.
    state->EnableAll(on);
}

void RestoreClipPlaneState(ClipPlaneSnapshot& snapshot)
{
    ClipPlaneState* state = snapshot.state;
    if (state && state->GetRenderer()) {
        // Also switches off and forgets planes that were first set inside the scope.
        state->Reset();
        // The saved bit set may be shorter than the renderer's count when the state was
        // bound to no renderer; only planes the renderer has come back.
        for (const ClipPlaneSnapshot::Plane& plane : snapshot.planes) {
            const float* c = plane.coefficients;
            state->SetPlane(plane.index, c[0], c[1], c[2], c[3]);
            state->Enable(plane.index, plane.enabled);
        }
    }
    // Drops the state pointer too, which turns a second restore into a no-op.
    snapshot = ClipPlaneSnapshot{};
}

// Triangle k has its bytes at 2k and 2k + 1. They are matched by position alone, so the mesh must
// outlive the snapshot and keep its triangle order.
TriangleFlagSnapshot::TriangleFlagSnapshot(MStlBase* mesh) : m_mesh(mesh)
{
    if (!m_mesh)
        return;
    m_bytes.reserve(size_t(m_mesh->CountTriangles()) * 2);
    m_mesh->ForEachTriangle([this](MStlTriangle* t) {
        m_bytes.push_back(t->attributes[2]);
        m_bytes.push_back(t->attributes[3]);
    });
}

TriangleFlagSnapshot::~TriangleFlagSnapshot()
{
    if (!m_mesh)
        return;
    size_t i = 0;
    // A builder that removed triangles would leave fewer; never read past the copy.
    m_mesh->ForEachTriangle([this, &i](MStlTriangle* t) {
        // With 3 triangles saved there are 6 bytes; a fourth one finds i = 6, fails the test and
        // keeps its own bytes.
        if (i + 1 >= m_bytes.size())
            return;
        t->attributes[2] = m_bytes[i];
        t->attributes[3] = m_bytes[i + 1];
        i += 2;
    });
}

void DrawMeshPointMarkers(IRenderingContext* context, MStlBase* mesh, const float colour[4])
{
    IVRender* renderer = RendererOf(context);
    if (!renderer || !mesh)
        return;
    renderer->SetMaterialColor(PackColorRGBA(colour));
    // The vertices carry only a position, so the colour comes from the material colour set above.
    std::unique_ptr<IIVVertexStream<IVVertexP>> lines(CreateVertexStream<IVVertexP>(renderer, true, false));
    if (!lines)
        return;
    auto line = [&lines](float x1, float y1, float z1, float x2, float y2, float z2) {
        lines->AddLine(IVVertexP{{x1, y1, z1}}, IVVertexP{{x2, y2, z2}});
    };
    lines->BeginLines();
    for (MStlPoint* p = mesh->GetPointContainer().GetHead(); p; p = p->Next()) {
        if (p->fanCount != 0)
            continue;
        const float x = float(p->x), y = float(p->y), z = float(p->z);
        if (p->flags & 0x80) {
            constexpr float h = 25000;
            line(x - h, y, z, x + h, y, z);
            line(x, y - h, z, x, y + h, z);
            line(x, y, z - h, x, y, z + h);
        } else {
            // Eight lines in all: from each apex, 5000 above and below the point, four run to the
            // corners 2500 away along x and y. The square between the corners is not outlined.
            constexpr float r = 2500, apex = 5000;
            for (const float az : {z + apex, z - apex}) {
                line(x, y, az, x + r, y, z);
                line(x, y, az, x - r, y, z);
                line(x, y, az, x, y + r, z);
                line(x, y, az, x, y - r, z);
            }
        }
    }
    lines->End();
}

} // namespace CorvanCore
