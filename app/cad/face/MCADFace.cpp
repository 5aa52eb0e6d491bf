/*
 * Turns a face, one surface with its trimming loops, into triangles of an output surface.
 * Triangulate picks the road: a UV surface is trimmed, cut to the loops' bounds or taken whole,
 * while another surface is moved into place and triangulates itself. The trimming road corrects a
 * working copy of the loops and falls back to coarser results when a step fails. Failures of steps
 * are folded into a running status, and codes are added to the result along the way. The face
 * colour is painted once the triangles exist, and the loops are reset after that.
 */
#include "cad/face/MCADFace.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "base/logging/MLogPlugIn.h"
#include "cad/core/MCADException.h"
#include "cad/correction/MCADLoopCorrector.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/features/MStlCurve.h"
#include "kernel/mesh/features/MStlTriangleColors.h"
#include "kernel/mesh/regions/MStlNamedMasks.h"
#include "platform/win/Format.h"

namespace {
constexpr double kFaceAreaZero = 2.220446049250313e-16;

AnObject* CreateCadFace()
{
    // A failed allocation gives null here instead of throwing std::bad_alloc, and CreateCadObject
    // hands that null on.
    return new (std::nothrow) MCADFace();
}

// A step result of 0 or 2 becomes the running status.
void FoldCadStep(int& status, int step)
{
    // A step of 1 changes nothing, so an earlier failure sticks: 0 followed by 1 stays 0, while 0
    // followed by 2 becomes 2.
    if (step == 0 || step == 2)
        status = step;
}

// The output surface after triangles were written: its cached properties refreshed.
void FinishCadOutputSurface(MStlSurface* surface)
{
    if (!surface)
        return;
    MChangeTracker& tracker = surface->GetTracker();
    tracker.MarkChanged();
    tracker.PropagateChangeToCaches();
}

MStlBase* CadOutputMesh(const MCADTriangulationParameters& parameters)
{
    MStlSurface* surface = parameters.GetOutputSurface();
    return surface ? surface->GetMesh() : nullptr;
}

// Applies the placement to a surface and takes it back off on every way out, exceptions
// included, so that a caller's surface never stays moved.
class CadSurfacePlacement {
public:
    CadSurfacePlacement(MCADSurface& surface, const MMTransformMatrix& placement)
        : m_surface(surface), m_placement(placement)
    {
        m_surface.ApplyTransform(m_placement);
    }
    ~CadSurfacePlacement()
    {
        // The inverse comes from the copy stored at construction, so it undoes the placement that
        // was really applied, even if the face's own transform has changed since.
        MMTransformMatrix back(m_placement);
        back.Invert();
        m_surface.ApplyTransform(back);
    }
    // A copy would bring a second destructor run, which would apply the inverse twice and leave
    // the surface displaced.
    CadSurfacePlacement(const CadSurfacePlacement&) = delete;
    CadSurfacePlacement& operator=(const CadSurfacePlacement&) = delete;

private:
    // Held by reference only: the surface must outlive this object, which the face's handle
    // ensures where it is used below.
    MCADSurface& m_surface;
    MMTransformMatrix m_placement;
};
} // namespace

AClass& MCADFace::Class()
{
    // The base descriptor is fetched while this one is being constructed, so it is complete first.
    // FindCadClass matches the id 519, and the creator function lets a face be made without naming
    // its type.
    static AClass cls(L"CAD Face", 519, int32_t(sizeof(MCADFace)), &CreateCadFace,
                      {&MCADEntityTransformable::Class()});
    return cls;
}

// The face passes its own descriptor to the shared base, so that the object reports itself as a
// face and not as one of its base classes.
MCADFace::MCADFace() : _AnObject(Class()) {}

// Loops are held by handles and can outlive the face, so both lists drop their link to it before
// they are emptied. ClearLoops does this for the face's own list, AttachLoops with null for the
// working one.
MCADFace::~MCADFace()
{
    ClearLoops();
    m_workLoops.AttachLoops(nullptr);
    m_workLoops.Clear();
    m_surface.Release();
}

// ---------------------------------------------------------------- entity operations

void MCADFace::SetDefaultName(int index)
{
    SetName(GetDisplayName(index));
}

std::wstring MCADFace::GetDisplayName(int index) const
{
    std::wstring name = m_name.empty() ? std::wstring(L"Face") : m_name;
    if (index >= 0)
        name += hvn::win::FormatW(L" (%d)", index);
    return name;
}

// The loops decide the box when there are any, since the surface can reach beyond the trimmed
// part; the surface is asked only for a face without loops. With neither, the answer is false and
// the box is reset unless keep asks for its contents to stay.
bool MCADFace::AddToBoundingBox(MCADBoundingBox3D& box, const bool& keep) const
{
    if (!m_loops.empty())
        return m_loops.AddToBoundingBox(box, keep);
    if (m_surface)
        return m_surface->AddToBoundingBox(box, keep);
    if (!keep)
        box.Reset();
    return false;
}

void MCADFace::CopyFrom(const MCADFace& other)
{
    if (&other == this)
        return;
    CopyTransformableFrom(other);
    m_orientation = other.m_orientation;
    // Only the handle is copied, so both faces then refer to one surface, and a change made
    // through either shows in both.
    m_surface = other.m_surface;
    m_loops.Assign(other.m_loops);
    m_workLoops.Assign(other.m_workLoops);
}

void MCADFace::SetSurface(MCADSurface* surface)
{
    m_surface = surface;
    Touch();
}

// A surface without UV parameters has to pass only its own check; a UV surface must pass the UV
// check as well.
bool MCADFace::IsValid() const
{
    if (!m_surface || !m_surface->IsValid())
        return false;
    const MCADUVSurface* uv = GetUVSurface();
    return !uv || uv->IsUVSurfaceValid();
}

// The result is a borrowed pointer: the handle in the list keeps the loop alive until it is
// removed. Null comes back, with the face unchanged, when class 521 cannot be created or does not
// yield an MCADLoop.
MCADLoop* MCADFace::CreateLoop()
{
    AHandle<MCADLoop> loop(dynamic_cast<MCADLoop*>(CreateCadObject(521)));
    if (!loop)
        return nullptr;
    loop->AttachToFace(this);
    m_loops.push_back(loop);
    Touch();
    return loop.Get();
}

void MCADFace::DetachLoop(MCADLoop* loop)
{
    if (loop)
        loop->AttachToFace(nullptr);
}

void MCADFace::RemoveLoop(MCADLoop* loop)
{
    if (!loop)
        return;
    // Held while detached, so that the last entry's release is the one that deletes it.
    AHandle<MCADLoop> keep(loop);
    DetachLoop(loop);
    // Entries are matched by address, so a loop that is listed twice loses both entries.
    m_loops.remove_if([loop](const AHandle<MCADLoop>& h) { return h.Get() == loop; });
    Touch();
}

void MCADFace::ClearLoops()
{
    for (AHandle<MCADLoop>& loop : m_loops)
        DetachLoop(loop.Get());
    m_loops.clear();
    Touch();
}

void MCADFace::CopyLoopsTo(MCADLoopList& target, const bool& alternative) const
{
    m_loops.CopyTo(target, alternative);
}

void MCADFace::ClearOutputSurface(MStlSurface* surface)
{
    if (surface)
        surface->ClearTriangles();
}

void MCADFace::ResetLoops()
{
    m_loops.ResetLoops();
    // The working list mostly holds the face's own loops, just cleared: a long loop's fins
    // lie all over the heap, and a second walk over them costs as much as the first.
    std::vector<const MCADLoop*> own;
    own.reserve(m_loops.size());
    for (const AHandle<MCADLoop>& loop : m_loops)
        own.push_back(loop.Get());
    // Sorting by address allows a binary search for each working loop: among 1000 own loops that
    // takes about 10 comparisons instead of up to 1000.
    std::sort(own.begin(), own.end());
    for (AHandle<MCADLoop>& loop : m_workLoops)
        if (loop && !std::binary_search(own.begin(), own.end(), loop.Get()))
            loop->ClearSampling();
}

int MCADFace::WriteTriangles(MCADTriangulationResult& result, MCADUVField& field,
                             const MCADTriangulationParameters& parameters)
{
    const int32_t count = field.WriteTriangles(parameters.GetOutputSurface());
    result.SetTriangleCount(count);
    return count;
}

// The scale goes on to the surface and the face's own loops only. The working list is left out;
// CorrectLoops fills it from the own loops when it next runs.
void MCADFace::SetScale(const double& scale, const bool& propagate)
{
    MCADEntityTransformable::SetScale(scale, propagate);
    if (!propagate)
        return;
    if (m_surface)
        m_surface->SetScale(scale, true);
    m_loops.SetScale(scale, true);
}

// ---------------------------------------------------------------- triangulation

int MCADFace::Triangulate(MCADTriangulationResult& result, const MCADTriangulationParameters& parameters)
{
    result.Reset();
    // Without an output surface there is nowhere to write: refused before anything is done.
    if (!IsValid() || !parameters.GetOutputSurface())
        return 0;
    // The caller's parameters stay untouched; orientation is expressed in two flags of this copy.
    // Only orientation 3 turns reverse off. Orientations 0 and 1 keep the caller's choice on loop
    // direction, and the others clear it, so the direction of the loops cannot flip the sense
    // later.
    MCADTriangulationParameters copy(parameters);
    switch (m_orientation) {
    case 0:
    case 1:
        copy.SetReverse(true);
        copy.SetUseLoopDirection(parameters.GetUseLoopDirection());
        break;
    case 2:
        copy.SetReverse(true);
        copy.SetUseLoopDirection(false);
        break;
    case 3:
        copy.SetReverse(false);
        copy.SetUseLoopDirection(false);
        break;
    default:
        copy.SetReverse(true);
        copy.SetUseLoopDirection(false);
        break;
    }
    // Done before a road is chosen, so that a run that fails does not leave the triangles of an
    // earlier run behind.
    ClearOutputSurface(parameters.GetOutputSurface());
    int status = 1;
    if (HasUVSurface()) {
        try {
            FoldCadStep(status, RunMethod(copy, result));
        } catch (...) {
            // An exception becomes a status here, so that the painting and the loop reset below
            // still run.
            status = 2;
        }
    } else {
        status = TriangulateTransformedSurface(result, copy);
    }
    // Painting triangle by triangle reaches only triangles that exist, so it has to follow the
    // triangulation.
    ApplyFaceColour(parameters);
    ResetLoops();
    return status;
}

int MCADFace::TriangulateWithTolerance(const int& chordLength)
{
    MCADTriangulationResult result;
    MCADTriangulationParameters parameters;
    parameters.SetChordLength(double(chordLength));
    return Triangulate(result, parameters);
}

int MCADFace::RunMethod(MCADTriangulationParameters& parameters, MCADTriangulationResult& result)
{
    // Without valid loops there is nothing to trim against or to take bounds from, so methods 1
    // and 2 also end in the untrimmed road.
    const int method = HasLoops() ? parameters.GetMethod() : 3;
    switch (method) {
    case 1:
        return TriangulateAndTrim(result, parameters);
    case 2:
        return TriangulateLoopBounds(result, parameters);
    case 3:
        return TriangulateUntrimmed(result, parameters);
    default:
        return 1;
    }
}

int MCADFace::TriangulateAndTrim(MCADTriangulationResult& result, const MCADTriangulationParameters& parameters)
{
    result.AddCode(23);
    int status = 1;
    // The sense computed below is written into this copy. The fallbacks get the parameters as they
    // were passed in, without that change.
    MCADTriangulationParameters copy(parameters);
    MCADUVSurface* surface = GetUVSurface();
    if (!surface)
        return 0;
    try {
        MCADLoopExtremes box;
        bool fallback = false;
        const int c = CorrectLoops(result, copy);
        // A failed correction skips trimming but keeps its status. The fallback may still write
        // triangles, yet the caller sees the 0 or 2, because nothing below sets the status back to
        // 1.
        if (c == 0 || c == 2) {
            status = c;
            fallback = true;
        }
        if (!fallback) {
            const int e = MCADLoopExtremes::Compute(box, m_workLoops);
            FoldCadStep(status, e);
            if (e == 1) {
                // The UV area of the loops decides who adapts to whom. With a tolerance of 0.001,
                // loops spanning 0.5 by 0.2 give 0.1 and the surface's domain is fitted to them;
                // loops spanning 0.01 by 0.01 give 0.0001 and the box is taken from the surface
                // instead.
                const double area = box.Limits(0).Length() * box.Limits(1).Length();
                if (copy.GetSegmentation().GetPointTolerance() < area)
                    surface->AdaptDomainToLoops(box);
                else
                    box.SetFromSurface(surface);
            }
            MCADUVField field(this, CadOutputMesh(copy));
            // Starts from the reverse flag and flips once for reversed loops, if their direction
            // is to be used, and once for a surface that reverses the sense. Two flips cancel:
            // true becomes false for the loops and true again for the surface. The field and the
            // parameters must get the same final value.
            bool sameSense = copy.GetReverse();
            if (copy.GetUseLoopDirection() && m_workLoops.IsReversed())
                sameSense = !sameSense;
            if (surface->ReversesFaceSense())
                sameSense = !sameSense;
            field.SetSameSense(sameSense);
            copy.SetReverse(sameSense);
            bool failed = status != 1;
            if (!failed) {
                result.AddCode(2);
                int step;
                if (surface->TriangulateRectangle(result, field, box, copy)) {
                    result.AddCode(3);
                    step = 1;
                } else {
                    result.AddCode(5);
                    step = 0;
                }
                FoldCadStep(status, step);
                failed = status != 1;
            }
            if (!failed) {
                result.AddCode(27);
                int t;
                // Caught here and not by the outer handler, so that a trim that throws still leads
                // to the fallback; the outer handler returns at once without trying one.
                try {
                    t = field.Trim(m_workLoops, result, copy);
                } catch (...) {
                    result.AddCode(29);
                    copy.LogError(L"Exception caught: Trim");
                    t = 2;
                    status = 2;
                }
                if (t == 1) {
                    result.AddCode(26);
                } else {
                    result.AddCode(28);
                    FoldCadStep(status, t);
                    failed = status != 1;
                }
            }
            if (!failed) {
                // Nothing reaches the output surface before this call on this road, and a count of
                // zero is treated as a failure even though trimming succeeded.
                const int n = WriteTriangles(result, field, copy);
                if (n != 0) {
                    result.AddCode(22);
                    FinishCadOutputSurface(copy.GetOutputSurface());
                } else {
                    status = 0;
                    failed = true;
                }
            }
            if (failed) {
                result.AddCode(24);
                fallback = true;
            }
        }
        // Coarser results are tried in order: the rectangle around the loops first, then the whole
        // surface.
        if (fallback) {
            MCADLoopExtremes bounds;
            int e = MCADLoopExtremes::Compute(bounds, m_workLoops);
            // The working loops may be what made the extremes fail, so they are filled again from
            // the face's own loops, sampled without correction, and measured a second time.
            if (e == 0) {
                CopyLoopsTo(m_workLoops, false);
                PrepareLoops(m_workLoops, result, parameters);
                e = MCADLoopExtremes::Compute(bounds, m_workLoops);
            }
            int b = 0;
            if (e == 1) {
                b = TriangulateWithinBounds(bounds, result, parameters);
                if (b != 0 && b != 2)
                    ApplyFallbackColour(parameters, 3);
            }
            // Reached when the loops have no usable extremes or the rectangle failed. For example,
            // e of 1 with b of 1 stops at the rectangle, while e of 1 with b of 0 goes on to the
            // whole surface.
            if (e != 1 || b == 0 || b == 2) {
                TriangulateUntrimmed(result, parameters);
                ApplyFallbackColour(parameters, 4);
            }
        }
        result.AddCode(status == 1 ? 22 : 24);
        return status;
    } catch (...) {
        result.AddCode(25);
        parameters.LogError(L"Exception: Triangulate & trim");
        result.AddCode(24);
        return 2;
    }
}

// Returns 1 on every path, so a problem while sampling can reach the callers only as an exception.
int MCADFace::PrepareLoops(MCADLoopList& loops, MCADTriangulationResult& result,
                           const MCADTriangulationParameters& parameters)
{
    result.AddCode(9);
    loops.SampleLoops(parameters);
    result.AddCode(10);
    return 1;
}

// Makes up to three attempts: the normal form of the loops, their alternative form, then the
// advanced correction if it is enabled. A later attempt starts only while the status is 0, and
// sets it to 1 first. The outcome is left in the working list, which trimming and the stored
// curves read.
int MCADFace::CorrectLoops(MCADTriangulationResult& result, const MCADTriangulationParameters& parameters)
{
    int status = 1;
    int32_t lastCorrection = 7;
    CopyLoopsTo(m_workLoops, false);
    m_workLoops.AttachLoops(this);
    const size_t count = m_workLoops.size();
    MCADLoopList temporary;
    CopyLoopsTo(temporary, true);
    // The alternative form is used only if it has as many loops as the normal one; with 3 loops
    // against 2 a part of the trimming would be lost or added.
    const bool alternativeUsable = temporary.size() == count;

    // Shared by the first two attempts. It reports through the captured status and lastCorrection,
    // and on failure it puts back the list given as restore, if there is one.
    const auto correct = [&](bool reportAlternative, const MCADLoopList* restore) {
        try {
            result.AddCode(14);
            MCADLoopCorrectorParameters corrector(&m_workLoops, this, parameters);
            MCADLoopSetCorrector set;
            set.SetParameters(&corrector);
            const int32_t r = set.CorrectLoopSet();
            lastCorrection = r;
            if (r != CorrectionFailed) {
                if (reportAlternative)
                    parameters.LogWarning(L"Alternative representation was successful");
                result.AddCode(13);
            } else {
                status = 0;
                result.AddCode(15);
                if (restore)
                    m_workLoops.Assign(*restore);
            }
        } catch (...) {
            result.AddCode(16);
            parameters.LogError(L"Exception: loop correction");
            // Leaves CorrectLoops altogether, so no further attempt follows an exception; the
            // triangulating callers turn it into status 2.
            throw MCADException(7, L"Exception: _CorrectLoops");
        }
    };

    FoldCadStep(status, PrepareLoops(m_workLoops, result, parameters));
    if (status == 1)
        correct(false, nullptr);
    if (status == 0 && alternativeUsable) {
        // Kept so that, if the alternative fails too, the advanced correction works on the loops
        // of the first attempt and not on the failed alternative.
        const MCADLoopList kept(m_workLoops);
        m_workLoops.Assign(temporary);
        status = 1;
        m_workLoops.AttachLoops(this);
        FoldCadStep(status, PrepareLoops(m_workLoops, result, parameters));
        if (status == 1)
            correct(true, &kept);
    }
    if (status == 0 && parameters.IsAdvancedCorrectionEnabled()) {
        status = 1;
        result.AddCode(18);
        try {
            MCADLoopCorrectorParameters corrector(&m_workLoops, this, parameters);
            MCADLoopSetCorrector set;
            set.SetParameters(&corrector);
            const int32_t r = set.CorrectLoopSetAdvanced();
            lastCorrection = r;
            // Stricter than the attempts above: the advanced correction runs only after a failure,
            // so a result of no correction means that the problem is still there.
            if (r != CorrectionFailed && r != CorrectionNone) {
                result.AddCode(17);
                parameters.LogWarning(L"Advanced correction was successful");
            } else {
                status = 0;
                result.AddCode(19);
            }
        } catch (...) {
            result.AddCode(20);
            parameters.LogError(L"Exception: advanced loop correction");
            throw MCADException(7, L"Exception: _CorrectLoops");
        }
    }
    // Judges the last attempt that ran, and only if the loops ended up usable.
    if (status != 0 && lastCorrection == CorrectionLarge)
        result.AddCode(21);
    return status;
}

int MCADFace::TriangulateLoopBounds(MCADTriangulationResult& result, const MCADTriangulationParameters& parameters)
{
    result.AddCode(31);
    int status = 1;
    if (!HasLoops())
        status = 0;
    MCADUVSurface* surface = GetUVSurface();
    if (!surface) {
        status = 0;
        result.AddCode(32);
        return status;
    }
    try {
        // Starts as the full limits of the surface and is narrowed only when the loops span a real
        // area.
        MCADUVSurfaceLimits working(surface->GetUVLimits());
        try {
            // Samples the face's own loops directly, without a working copy or any correction.
            // ResetLoops at the end of Triangulate clears them again.
            if (PrepareLoops(m_loops, result, parameters) == 1) {
                MCADLoopExtremes box;
                FoldCadStep(status, MCADLoopExtremes::Compute(box, m_loops));
                if (box.Length(0) * box.Length(1) > kFaceAreaZero) {
                    box.ClampToSurfaceRaw(surface);
                    working.Assign(box);
                }
            }
            if (status == 1)
                FoldCadStep(status, TriangulateWithinBounds(working, result, parameters));
        } catch (...) {
            status = 2;
        }
        result.AddCode(status == 1 ? 30 : 32);
        return status;
    } catch (...) {
        parameters.LogError(L"Exception");
        result.AddCode(32);
        return 2;
    }
}

// Serves both as the second half of the loop-bounds method and as the first fallback of trimming.
// The triangles fill a UV rectangle and are not cut along the loops.
int MCADFace::TriangulateWithinBounds(const MCADUVRectangle& rectangle, MCADTriangulationResult& result,
                                      const MCADTriangulationParameters& parameters)
{
    result.AddCode(31);
    int status = 1;
    MCADUVSurface* surface = GetUVSurface();
    if (!surface) {
        result.AddCode(32);
        return 0;
    }
    try {
        MCADUVSurfaceLimits working(surface->GetUVLimits());
        try {
            MCADLoopExtremes box;
            box.CopyFrom(rectangle);
            FoldCadStep(status, MCADLoopExtremes::Compute(box, m_loops));
            if (box.Length(0) * box.Length(1) > kFaceAreaZero) {
                // The box is clamped to the surface before it becomes the working range, since
                // loops can reach past the surface's limits.
                box.ClampToSurfaceRaw(surface);
                working.Assign(box);
            } else {
                status = 0;
            }
            MCADUVField field(this, CadOutputMesh(parameters));
            if (status == 1) {
                if (!surface->TriangulateRectangle(result, field, working, parameters)) {
                    status = 0;
                } else {
                    const int n = WriteTriangles(result, field, parameters);
                    if (n == 0)
                        return 0;
                    FinishCadOutputSurface(parameters.GetOutputSurface());
                }
            }
        } catch (...) {
            status = 2;
        }
        result.AddCode(status == 1 ? 30 : 32);
        return status;
    } catch (...) {
        parameters.LogError(L"Exception: loop bounds triangulation");
        result.AddCode(32);
        return 2;
    }
}

// The surface is used without a null check, so the caller must have made sure that the face has a
// UV surface, as TriangulateUntrimmed does.
int MCADFace::TriangulateWholeSurface(MCADTriangulationResult& result, MCADUVField& field,
                                      const MCADTriangulationParameters& parameters)
{
    result.AddCode(2);
    MCADUVSurface* surface = GetUVSurface();
    if (surface->GetUVLimits().IsUnboundedAny()) {
        // Told whatever the log flag says: an unbounded surface is never triangulated.
        if (MLogPlugIn* log = parameters.GetLogPlugIn())
            log->Warning(L"Skipped infinite surface");
        result.AddCode(5);
        return 0;
    }
    if (surface->TriangulateDomain(result, field, parameters)) {
        result.AddCode(3);
        return 1;
    }
    result.AddCode(5);
    return 0;
}

int MCADFace::TriangulateUntrimmed(MCADTriangulationResult& result, const MCADTriangulationParameters& parameters)
{
    try {
        result.AddCode(2);
        int status = 1;
        if (!GetUVSurface())
            return 0;
        {
            MCADUVField field(this, CadOutputMesh(parameters));
            const int w = TriangulateWholeSurface(result, field, parameters);
            if (w != 1) {
                status = 0;
            } else {
                const int n = WriteTriangles(result, field, parameters);
                if (n == 0) {
                    status = 0;
                    result.AddCode(8);
                }
                FinishCadOutputSurface(parameters.GetOutputSurface());
                if (status == 1) {
                    // Runs after the triangles are written, so a failed correction changes the
                    // status but does not take them away. It is needed here because it fills the
                    // working loops that the trimming curves are stored from.
                    status = CorrectLoops(result, parameters);
                    if (status == 1) {
                        if (parameters.GetStoreTrimmingCurves())
                            StoreTrimmingCurves(parameters);
                        result.AddCode(34);
                    }
                }
            }
        }
        result.AddCode(status == 1 ? 3 : 5);
        return status;
    } catch (...) {
        result.AddCode(7);
        parameters.LogError(L"Exception: untrimmed surface triangulation");
        result.AddCode(5);
        return 2;
    }
}

void MCADFace::StoreTrimmingCurves(const MCADTriangulationParameters& parameters)
{
    MStlSurface* output = parameters.GetOutputSurface();
    MStlBase* mesh = output ? output->GetMesh() : nullptr;
    if (!mesh || !mesh->GetCurveList())
        return;
    int k = 0;
    // The number follows the position in the list, so a surface named A gives A.trimming0,
    // A.trimming1 and so on. An empty handle still uses up its number and leaves a curve without
    // points.
    for (AHandle<MCADLoop>& loop : m_workLoops) {
        MStlFeatureItemCurve* curve = mesh->GetCurveList()->NewCurve();
        if (!curve)
            return;
        const std::wstring name = std::wstring(output->GetName()) + L".trimming" + std::to_wstring(k++);
        curve->SetName(name.c_str());
        if (!loop)
            continue;
        for (MCADLoopPointIterator p(loop.Get()); !p.IsEnd(); p.AdvanceRaw()) {
            const double xyz[3] = {p->m_x, p->m_y, p->m_z};
            // A point that the mesh does not accept is left out, and the curve goes on with the
            // next one.
            if (MStlPoint* point = mesh->AddPoint(xyz))
                curve->AppendPoint(point);
        }
    }
}

// Road for surfaces without UV parameters; the loops play no part in it. The output surface and
// the face's surface are used unchecked, as Triangulate has already refused a call that lacks
// either.
int MCADFace::TriangulateTransformedSurface(MCADTriangulationResult& result,
                                            const MCADTriangulationParameters& parameters)
{
    result.AddCode(2);
    int status = 1;
    MStlSurface* output = parameters.GetOutputSurface();
    // The count is taken as a difference: 40 triangles before and 100 after are reported as 60.
    const int32_t before = int32_t(output->GetTriangles().GetCount());
    {
        // The block ends the placement's life before the output is finished, so the surface is
        // back in its own position by then.
        const CadSurfacePlacement placement(*m_surface, m_transform);
        int r;
        try {
            r = m_surface->Triangulate(result, parameters);
        } catch (...) {
            r = 2;
        }
        FoldCadStep(status, r);
    }
    // Also done after a failure, because triangles may have been added before the step gave up.
    FinishCadOutputSurface(output);
    result.SetTriangleCount(int32_t(output->GetTriangles().GetCount()) - before);
    result.AddCode(status == 1 ? 3 : 5);
    return status;
}

// ---------------------------------------------------------------- colours

uint32_t PackCadColour(const MCADColour& colour)
{
    const auto byte = [](float c) {
        const double clamped = c < 0.0f ? 0.0 : (c > 1.0f ? 1.0 : double(c));
        // Adding 0.5 before the cast rounds to the nearest integer: 0.5 becomes 127.5 + 0.5 = 128,
        // and 1 becomes 255.5, cut to 255.
        return uint32_t(clamped * 255.0 + 0.5);
    };
    // Red 1, green 0.5 and blue 0 give 255 + 128 * 256 = 33023. The top byte stays 0, so a packed
    // colour is never negative when read as a signed number.
    return byte(colour.r) | (byte(colour.g) << 8) | (byte(colour.b) << 16);
}

void PaintCadSurfaceColour(const MCADColour& colour, const MCADTriangulationParameters& parameters)
{
    MStlSurface* surface = parameters.GetOutputSurface();
    MStlBase* mesh = surface ? surface->GetMesh() : nullptr;
    if (!mesh)
        return;
    const uint32_t value = PackCadColour(colour);
    // The two ways exclude each other: when surface colours are on, the function returns from this
    // branch even if triangle colours are on too.
    if (parameters.GetSurfaceColours()) {
        const std::wstring name =
            parameters.GetSurfaceColourMask().empty() ? std::wstring(L"cad_face_colors") : parameters.GetSurfaceColourMask();
        MStlColorMaskSurfaces* mask = nullptr;
        if (IAmANamedStlMask* found = mesh->GetNamedMaskList().Find(name)) {
            mask = dynamic_cast<MStlColorMaskSurfaces*>(found);
            if (!mask)
                return;
        } else {
            mask = MStlColorMaskSurfaces::Create(mesh, name, name);
        }
        if (mask)
            mask->SetInfo(*surface, value);
        return;
    }
    if (!parameters.GetTriangleColours())
        return;
    // A negative value marks a triangle without a colour. Since packed colours are never negative,
    // a painted triangle keeps its first colour on later passes.
    for (MStlTriangle* t = surface->GetTriangles().GetHead(); t; t = t->Next())
        if (int32_t(GetTriangleColor(*mesh, t)) < 0)
            SetTriangleColor(*mesh, t, value);
}

void MCADFace::ApplyFaceColour(const MCADTriangulationParameters& parameters)
{
    if (!parameters.GetApplyColour())
        return;
    // The face's own colour wins over that of its surface; with neither, nothing is painted.
    if (HasColour())
        PaintCadSurfaceColour(m_colour, parameters);
    else if (m_surface && m_surface->HasColour())
        PaintCadSurfaceColour(m_surface->GetColour(), parameters);
}

// Runs before ApplyFaceColour, so when triangles are painted one by one, the fallback colour stays
// and the surface's colour finds nothing left to fill.
void MCADFace::ApplyFallbackColour(const MCADTriangulationParameters& parameters, int number)
{
    if (parameters.GetColourFallbacks() && !HasColour())
        PaintCadSurfaceColour(parameters.GetColour(number), parameters);
}
