/*
 * Stores triangle colours in a mask that is made when first needed, and derives random part
 * colours from hue, lightness and saturation. Writers put a value in the mask and then mark the
 * tracker; the cached count of coloured triangles hangs on that tracker and is redone when
 * HasColours next asks. Code that writes to the mask directly must mark the tracker as well, or
 * the count goes stale.
 */
#include "kernel/mesh/features/MStlTriangleColors.h"

#include "kernel/mesh/features/MStlFeatureTriangles.h"
#include <algorithm>
#include <atomic>
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/regions/IAmANamedStlMask.h"
#include "kernel/mesh/regions/MStlNamedMasks.h"
#include "kernel/mesh/storage/MStlHybrid.h"

MStlTriangleColors::MStlTriangleColors(MStlBase* mesh)
    : m_mesh(mesh), m_countSlot(&m_tracker, L"Stl Number of Colored Triangles")
{
}

MStlTriangleColors::~MStlTriangleColors()
{
    RemoveMask();
    m_countSlot.UnregisterCacheSlot();
}

MDataMask<MStlTriangle, MStlColor>* MStlTriangleColors::CreateMask()
{
    if (!m_mask) {
        MStlColorMaskTriangles* mask = MStlColorMaskTriangles::Create(m_mesh, MASK_NAME, MASK_NAME);
        // Another mask may hold the name already: then this one is ours alone.
        m_owned = m_mesh->GetNamedMaskList().Find(MASK_NAME) != mask;
        m_mask = mask;
    }
    // Marked on each call, even when the mask was already there.
    m_tracker.MarkChanged();
    return m_mask;
}

void MStlTriangleColors::RemoveMask()
{
    if (m_mask && !m_owned) {
        // Removing it from the list deletes it and clears m_mask.
        MStlColorMaskTriangles* mask = static_cast<MStlColorMaskTriangles*>(m_mask);
        m_mesh->GetNamedMaskList().Remove(mask);
    }
    // Still set here only for a mask the named list does not hold, so the list and this line do
    // not both delete it.
    if (m_mask)
        delete static_cast<MStlColorMaskTriangles*>(m_mask);
    m_mask = nullptr;
    m_owned = false;
    m_tracker.MarkChanged();
}

void MStlTriangleColors::ForgetMask(const IAmANamedStlMask* mask)
{
    // Both pointers are brought to IDataMask so that they can be compared. A mask that is no
    // IDataMask casts to null and cannot match, as m_mask is known to be set.
    if (m_mask && mask && dynamic_cast<const IDataMask*>(mask) == static_cast<const IDataMask*>(m_mask)) {
        m_mask = nullptr;
        m_tracker.MarkChanged();
    }
}

void MStlTriangleColors::CountColoredTriangles()
{
    m_coloredCount = 0;
    const MStlStorageState state = m_mesh->GetStorageState();
    if (m_mask && state == MStlStorageState::Compact) {
        // The (parked) mask is held by compact triangle index.
        const uint32_t n = std::min(m_mesh->GetHybrid().GetTriangleCount(), m_mask->GetCount());
        // A set top bit means no colour: 0x80FFFFFF is passed over, 0x000000FF is counted. The
        // limit n is the smaller of the two counts, so neither the mesh nor the mask is overrun.
        for (uint32_t i = 0; i < n; ++i)
            if (!(m_mask->GetInfoAt(i) & 0x80000000u))
                ++m_coloredCount;
    } else if (m_mask && state == MStlStorageState::Standard)
        m_mesh->GetSurfaceList().VisitSurfaces([this](MStlSurface* s) {
            for (MStlTriangle* t = s->GetTriangles().GetHead(); t; t = t->Next())
                if (!(m_mask->GetInfo(*t) & 0x80000000u))
                    ++m_coloredCount;
        });
    // Validated even when neither branch ran: without a mask, or in another storage state, the
    // count is 0.
    m_countSlot.Validate();
}

bool MStlTriangleColors::HasColours()
{
    if (!m_countSlot.IsValid())
        CountColoredTriangles();
    return m_coloredCount != 0;
}

const uint32_t* MStlTriangle::GetColor() const
{
    // Static, because the caller receives its address and may read it after the return.
    static const MStlColor noColour = STL_NO_COLOR;
    MStlBase* mesh = GetMesh();
    if (!mesh)
        return &noColour;
    MDataMask<MStlTriangle, MStlColor>* mask = mesh->GetTriangleColors().GetMask();
    return mask ? &mask->GetInfo(*this) : &noColour;
}

bool MStlTriangle::HasColor() const
{
    MStlBase* mesh = GetMesh();
    return mesh && mesh->GetTriangleColors().GetMask() && !(*GetColor() & 0x80000000u);
}

void MStlTriangle::SetColor(uint32_t colour)
{
    MStlBase* mesh = GetMesh();
    if (!mesh)
        return;
    MStlTriangleColors& colours = mesh->GetTriangleColors();
    MDataMask<MStlTriangle, MStlColor>* mask = colours.GetMask();
    if (!mask) {
        // Taking the colour away needs no mask where there is none.
        if (colour & 0x80000000u)
            return;
        mask = colours.CreateMask();
    }
    mask->SetInfo(*this, colour);
    colours.GetTracker().MarkChanged();
}

void CopyTriangleColor(const MStlTriangle* source, MStlTriangle* target)
{
    MStlBase* sm = source->GetMesh();
    MStlBase* tm = target->GetMesh();
    const bool sourceMask = sm && sm->GetTriangleColors().GetMask();
    const bool targetMask = tm && tm->GetTriangleColors().GetMask();
    // With a mask on one side only the copy still matters: an uncoloured source clears the
    // target's old colour, and a coloured source makes the target's mask through SetColor.
    if (!sourceMask && !targetMask)
        return;
    target->SetColor(*source->GetColor());
}

namespace {
std::atomic<uint32_t> g_randomState{1};
}

void SeedPartColorRandom(uint32_t seed)
{
    g_randomState.store(seed);
}

int PartColorRandom()
{
    // The classic linear congruential generator: 15 bits per call.
    uint32_t s = g_randomState.load(std::memory_order_relaxed), next;
    // A failed exchange reloads s with the current state, so next is computed afresh and two
    // threads never take the same step of the sequence.
    do
        next = s * 1103515245u + 12345u;
    while (!g_randomState.compare_exchange_weak(s, next, std::memory_order_relaxed));
    // From state 1, next is 1103527590 and the result is 16838.
    return int((next >> 16) & 0x7FFF);
}

void MakeRandomPartColor(MStlColor& colour)
{
    // The draws must stay in the order hue, lightness, saturation for a seed to give the same
    // colours again. Hue covers the full circle; the other two stay within 0.5 to 0.75.
    const float h = float(PartColorRandom()) / 32767.0f;
    const float l = float(0.5 + 0.25 * PartColorRandom() / 32767.0);
    const float s = float(0.5 + 0.25 * PartColorRandom() / 32767.0);
    HlsToColorRef(colour, h, l, s);
}

namespace {
// One channel as a function of its angle: it rises from m1 to m2 up to 60 degrees, holds m2 up to
// 180, falls back by 240 and then stays at m1. A single turn of correction is enough because a hue
// of 0 to 1, shifted by 120 degrees, lies between -120 and 480.
double HlsValue(double m1, double m2, double h)
{
    if (h < 0)
        h += 360;
    else if (h > 360)
        h -= 360;
    if (h < 60)
        return m1 + (m2 - m1) * h / 60;
    if (h < 180)
        return m2;
    if (h < 240)
        return m1 + (m2 - m1) * (240 - h) / 60;
    return m1;
}
} // namespace

void HlsToColorRef(MStlColor& colour, float hue, float lightness, float saturation)
{
    const double H = double(hue) * 360;
    const double L = lightness, S = saturation;
    // For hue 0, lightness 0.5 and saturation 1, m2 is 1 and m1 is 0. Red is read at 120 degrees
    // and gives 1, green at 0 gives 0, blue at 240 gives 0, so the colour is 0x000000FF.
    const double m2 = L <= 0.5 ? L * (1 + S) : L + S - L * S;
    const double m1 = 2 * L - m2;
    double r, g, b;
    if (S == 0)
        r = g = b = L;
    else {
        r = HlsValue(m1, m2, H + 120);
        g = HlsValue(m1, m2, H);
        b = HlsValue(m1, m2, H - 120);
    }
    // Channels are truncated, not rounded: 127.5 becomes 127. The final mask keeps the top bit
    // clear, so the result counts as a colour.
    const uint32_t R = uint32_t(int32_t(float(r * 255)));
    const uint32_t G = uint32_t(int32_t(float(g * 255)));
    const uint32_t B = uint32_t(int32_t(float(b * 255)));
    colour = (R + G * 256 + B * 65536) & 0x00FFFFFFu;
}

void SetTriangleColor(MStlBase& mesh, MStlTriangle* t, MStlColor colour)
{
    MStlTriangleColors& colours = mesh.GetTriangleColors();
    // Unlike MStlTriangle::SetColor, this makes the mask even when the value means no colour.
    MDataMask<MStlTriangle, MStlColor>* mask = colours.GetMask() ? colours.GetMask() : colours.CreateMask();
    mask->SetInfo(*t, colour);
    colours.GetTracker().MarkChanged();
}

MStlColor GetTriangleColor(MStlBase& mesh, const MStlTriangle* t)
{
    MDataMask<MStlTriangle, MStlColor>* mask = mesh.GetTriangleColors().GetMask();
    return mask ? mask->GetInfo(*t) : STL_NO_COLOR;
}

bool ResetTriangleColours(MStlBase& mesh)
{
    MStlTriangleColors& colours = mesh.GetTriangleColors();
    MDataMask<MStlTriangle, MStlColor>* mask = colours.GetMask();
    bool visited = false;
    // The walk runs without a mask too, since the result tells whether there are triangles. The
    // tracker is marked once afterwards, not per triangle.
    ForEachFeatureTriangle(&mesh.GetSurfaceList(), [&](MStlTriangle* t, MStlSurface*) {
        visited = true;
        if (mask)
            mask->SetInfo(*t, STL_NO_COLOR);
    });
    if (mask && visited)
        colours.GetTracker().MarkChanged();
    return visited;
}

bool HasTriangleColors(MStlBase& mesh)
{
    return mesh.HasColours();
}
