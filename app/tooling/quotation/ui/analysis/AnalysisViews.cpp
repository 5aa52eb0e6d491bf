/*
 * Runs the quotation's part analyses, keeps their result meshes and shows the one the active view
 * asks for. A run works on the quoted part's mesh or a copy of it, stores the new result in its
 * member, saves to the record through Changed, and lets ShowResultOnPart bring the colours to the
 * quoted part or its twin. Twins and other result parts are separate scene parts held in slots,
 * while the quoted part is only borrowed: its colours, visibility and transparency are kept on the
 * first change and given back by RestorePartColours and Hold. TakeRecord has to run before
 * StoreRecord writes anything, because a record that was not taken is left alone.
 */
#include "tooling/quotation/ui/analysis/AnalysisViews.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>

#include "common/progress/MProgress.h"
#include "dyndialog/progress/MProgressController.h"
#include "common/MUserUnit.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlBaseMasks.h"
#include "kernel/mesh/elements/MStlOperand.h"
#include "kernel/mesh/regions/MStlMarkTriangles.h"
#include "kernel/modelling/MStlDivider.h"
#include "kernel/polygon2d/MStlBaseOperatorMill.h"
#include "model/scene/items/Material.h"
#include "model/scene/parts/Part.h"
#include "tooling/quotation/analysis/AnalysisHelpers.h"
#include "tooling/quotation/TextRules.h"
#include "tooling/quotation/analysis/AngleAnalyses.h"
#include "tooling/quotation/analysis/UndercutAnalysis.h"
#include "tooling/quotation/ui/QuotationUi.h"

namespace quotation::analysis_ui {
namespace {

// The result parts' body colour (0x00BBGGRR) under their own triangle colours; the
// window titles of their pages name them.
constexpr uint32_t kResultPartColour = 0x0000C0FF;
constexpr UINT kUndercutTitle = 34467, kMillTitle = 36471, kCurvatureTitle = 34496, kThicknessTitle = 34469;

constexpr UINT kProgressTitle = 36100, kCurvatureProgressTitle = 36102, kUndercutProgressTitle = 36099,
               kMillProgressTitle = 36472, kSinkMarkProgressTitle = 33867;

// The divider's draft groups: side (the vertical band), down, up; 0x00BBGGRR.
constexpr uint32_t kPartingColours[3] = {0x00FFFF, 0xFF0000, 0x0000FF};

// Changes the visibility bit alone; the other bits of the attribute byte stay. It reports nothing
// to the mesh's trackers, so the caller marks TrackVisibility as changed once after its loop.
void SetShown(MStlTriangle* t, bool shown)
{
    t->attributes[1] = uint8_t(shown ? t->attributes[1] | STL_TRI_VISIBLE : t->attributes[1] & ~STL_TRI_VISIBLE);
}

using Centroid = std::array<double, 3>;

Centroid CentroidOf(const MStlTriangle& t)
{
    Centroid c{0, 0, 0};
    for (const MStlPoint* p : t.points) {
        c[0] += p->x;
        c[1] += p->y;
        c[2] += p->z;
    }
    for (double& v : c)
        v /= 3.0;
    return c;
}

// Result centroids bucketed in a uniform grid of about one per cell.
class CentroidGrid {
public:
    // The cell size is the longest side of the centroids' box divided by the cube root of their
    // number: 1000 triangles in a box of 50 by 20 by 10 give 10 cells along the longest side, each
    // 5 wide. The floor of 1.0 on the extent keeps the size above zero when all centroids coincide
    // or there are none, so Cell never divides by zero.
    explicit CentroidGrid(const std::vector<MStlTriangle*>& triangles)
    {
        m_centroids.reserve(triangles.size());
        Centroid low{1e300, 1e300, 1e300}, high{-1e300, -1e300, -1e300};
        for (const MStlTriangle* t : triangles) {
            const Centroid c = CentroidOf(*t);
            for (int k = 0; k < 3; ++k) {
                low[size_t(k)] = std::min(low[size_t(k)], c[size_t(k)]);
                high[size_t(k)] = std::max(high[size_t(k)], c[size_t(k)]);
            }
            m_centroids.push_back(c);
        }
        m_low = low;
        const double extent = std::max({high[0] - low[0], high[1] - low[1], high[2] - low[2], 1.0});
        const double cells = std::max(1.0, std::cbrt(double(triangles.size())));
        m_size = extent / cells;
        for (uint32_t i = 0; i < m_centroids.size(); ++i)
            m_cells[Key(Cell(m_centroids[i]))].push_back(i);
    }

    // The index of the nearest centroid; rings of cells grow until one holds a candidate
    // and the ring beyond cannot hold a nearer one.
    int64_t Nearest(const Centroid& c) const
    {
        if (m_centroids.empty())
            return -1;
        const std::array<int64_t, 3> home = Cell(c);
        int64_t best = -1;
        double bestDistance = std::numeric_limits<double>::infinity();
        for (int64_t ring = 0; ring < 1 << 20; ++ring) {
            for (int64_t dx = -ring; dx <= ring; ++dx)
                for (int64_t dy = -ring; dy <= ring; ++dy)
                    for (int64_t dz = -ring; dz <= ring; ++dz) {
                        // Walks the shell of the cube only; its inside was searched by the smaller
                        // rings.
                        if (std::max({std::llabs(dx), std::llabs(dy), std::llabs(dz)}) != ring)
                            continue;
                        const auto found = m_cells.find(Key({home[0] + dx, home[1] + dy, home[2] + dz}));
                        if (found == m_cells.end())
                            continue;
                        for (uint32_t i : found->second) {
                            const Centroid& o = m_centroids[i];
                            const double d = (o[0] - c[0]) * (o[0] - c[0]) + (o[1] - c[1]) * (o[1] - c[1]) +
                                             (o[2] - c[2]) * (o[2] - c[2]);
                            if (d < bestDistance) {
                                bestDistance = d;
                                best = i;
                            }
                        }
                    }
            // The point lies somewhere in its home cell, so whatever has not been searched after
            // ring r is at least r cells away. With cells 5 wide, a best distance of 4 ends the
            // search after ring 1, while 7 needs ring 2 as well, since a nearer centroid may still
            // lie there. After ring 0 only an exact hit ends it.
            if (best >= 0 && std::sqrt(bestDistance) <= double(ring) * m_size)
                break;
        }
        return best;
    }

private:
    std::array<int64_t, 3> Cell(const Centroid& c) const
    {
        // Rounds down instead of towards zero: a target centroid may lie below the results' box,
        // and -0.4 has to fall in cell -1, not share cell 0 with +0.4. Otherwise the ring
        // distances in Nearest would not hold.
        return {int64_t(std::floor((c[0] - m_low[0]) / m_size)), int64_t(std::floor((c[1] - m_low[1]) / m_size)),
                int64_t(std::floor((c[2] - m_low[2]) / m_size))};
    }
    static uint64_t Key(const std::array<int64_t, 3>& cell)
    {
        // Packs 21 bits for each axis, negatives included: -1 becomes 0x1FFFFF. Cells 2097152
        // apart on an axis share a key, which adds candidates but no wrong answer, because Nearest
        // measures the real distance to each centroid.
        return (uint64_t(cell[0] & 0x1FFFFF) << 42) | (uint64_t(cell[1] & 0x1FFFFF) << 21) | uint64_t(cell[2] & 0x1FFFFF);
    }

    std::vector<Centroid> m_centroids;
    Centroid m_low{0, 0, 0};
    double m_size = 1.0;
    std::unordered_map<uint64_t, std::vector<uint32_t>> m_cells;
};

} // namespace

// Copies colours, and on request values and visibility, from a result to another mesh. Equal
// triangle counts are taken to mean the same order, as with a plain copy, and are matched by
// index; otherwise each target triangle takes the nearest result centroid. The fractions are
// rebuilt from nothing and keyed by the target's triangle addresses, so they must be cleared
// before those triangles go. An empty result leaves a non-empty target as it was.
void TransferResult(MStlBase& result, const MDataMask<MStlTriangle, float>* values, MStlBase& target,
                    std::unordered_map<const MStlTriangle*, float>& fractions, bool visibility)
{
    fractions.clear();
    const std::vector<MStlTriangle*> from = CollectTriangles(result), to = CollectTriangles(target);
    fractions.reserve(to.size());
    const auto take = [&](MStlTriangle* source, MStlTriangle* t) {
        SetTriangleColor(target, t, GetTriangleColor(result, source));
        if (values)
            fractions[t] = values->GetInfo(*source);
        if (visibility)
            SetShown(t, source->IsVisible());
    };
    if (from.size() == to.size()) {
        for (size_t i = 0; i < to.size(); ++i)
            take(from[i], to[i]);
        return;
    }
    const CentroidGrid grid(from);
    for (MStlTriangle* t : to)
        if (const int64_t nearest = grid.Nearest(CentroidOf(*t)); nearest >= 0)
            take(from[size_t(nearest)], t);
}

// Notes the present part as the analysed one, so that a first PartBound with that same part does
// not count as a change of part and throw results away. The two default lengths are kept in STL
// units, unlike the mill values, which RunMill converts from the user's unit.
AnalysisViews::AnalysisViews(AnalysisSubject subject) : m_subject(std::move(subject))
{
    MMouseMarkTriangle::SetToolingAnalysis(this);
    undercutLength = MUnit::ConvertFromMmToStlUnits(0.05);
    sinkMarkThickness = MUnit::ConvertFromMmToStlUnits(1.0);
    m_analysed = Part();
}

// Takes itself out of the mouse tool first, then gives the quoted part its colours, transparency
// and visibility back; the part outlives these views and would otherwise keep the look of the last
// analysis.
AnalysisViews::~AnalysisViews()
{
    MMouseMarkTriangle::SetToolingAnalysis(nullptr);
    RestorePartColours();
    SeePartThrough(false);
    HidePartBehindTwin(false);
}

CorvanCore::Database* AnalysisViews::Scene() const
{
    return m_subject.scene ? m_subject.scene() : nullptr;
}

// Asks the slot on each call instead of keeping a pointer, because the part may have left the
// scene meanwhile. Callers test for null; the same holds for the three getters below.
CorvanCore::Part* AnalysisViews::UndercutPart() const
{
    return m_undercutPart.Live(Scene());
}

CorvanCore::Part* AnalysisViews::MillPart() const
{
    return m_millPart.Live(Scene());
}

CorvanCore::Part* AnalysisViews::CurvaturePart() const
{
    return m_curvaturePart.Live(Scene());
}

CorvanCore::Part* AnalysisViews::ThicknessPart() const
{
    return m_thicknessPart.Live(Scene());
}

namespace {

// A twin wears the quoted part's colour where the analysis left a triangle plain.
uint32_t TwinColour(CorvanCore::Part* quoted, uint32_t fallback)
{
    CorvanCore::PartMaterial* own = quoted ? CorvanCore::GetOrCreatePartMaterial(*quoted) : nullptr;
    return own ? CorvanCore::PackColorRounded(own->GetColor()) & 0x00FFFFFFu : fallback;
}

} // namespace

// Builds the twin anew only when the result is another mesh object than the one last placed, and
// removes it when there is no result. A recolour of the same mesh therefore costs no new part;
// ShowResultOnPart brings its colours over. The flags that ThicknessTwinShows reads must be set
// before this call, since it ends by showing or hiding the twin.
void AnalysisViews::PlaceThicknessTwin()
{
    if (m_thickness.mesh.get() != m_placedThickness) {
        if (m_thickness.mesh)
            PlaceResultPart(m_thicknessPart, *m_thickness.mesh, kWallThicknessView, kThicknessTitle,
                            TwinColour(Part(), kResultPartColour));
        else
            m_thicknessPart.Remove(Scene());
        m_placedThickness = m_thickness.mesh.get();
    }
    ShowThicknessTwin();
}

bool AnalysisViews::ThicknessTwinShows(int kind) const
{
    return ((kind == kWallThicknessView && thicknessDisplayed) || (kind == kSinkMarkView && sinkMarkSet)) &&
           ThicknessPart();
}

void AnalysisViews::ShowThicknessTwin()
{
    const bool shows = ThicknessTwinShows(m_viewKind);
    m_thicknessPart.Show(Scene(), shows);
    if (CorvanCore::Part* twin = ThicknessPart())
        if (CorvanCore::PartMaterial* material = CorvanCore::GetOrCreatePartMaterial(*twin))
            material->SetShowMeshColors(thicknessDisplayed || m_viewKind == kSinkMarkView);
    // In the curvature view the quoted part is hidden for the curvature twin, not for this one, so
    // that state is left alone here; passing false would bring the part back on top of that twin.
    if (m_viewKind != kCurvatureView)
        HidePartBehindTwin(shows);
}

// The new part is visible at once only if its view is the active one; otherwise SetActiveView
// shows it later. Without a quoted part nothing is placed, so callers test the slot afterwards
// instead of taking a part for granted.
void AnalysisViews::PlaceResultPart(SceneResultPart& slot, MStlBase& mesh, int kind, unsigned titleId,
                                    uint32_t colour)
{
    CorvanCore::Part* part = Part();
    if (!part)
        return;
    slot.Place(Scene(), mesh, *part, part->GetName() + L" - " + ResourceText(titleId), colour, m_viewKind == kind);
}

CorvanCore::Part* AnalysisViews::Part() const
{
    return m_subject.part ? m_subject.part() : nullptr;
}

MStlBase* AnalysisViews::PartMesh() const
{
    CorvanCore::Part* part = Part();
    return part ? part->GetStl() : nullptr;
}

void AnalysisViews::Changed()
{
    // While TakeRecord runs, the repeated analyses end here too. Storing at that point would write
    // half-taken members back: the parting-line run would overwrite the record's draft flag with
    // the old draftSet before TakeRecord has read it.
    if (m_taking)
        return;
    m_analysed = Part();
    StoreRecord();
    if (m_subject.changed)
        m_subject.changed();
}

CPricoraViews* AnalysisViews::Record() const
{
    return m_subject.record ? m_subject.record() : nullptr;
}

namespace {

// The record and the views each hold a mesh of their own, so either side can drop or recolour its
// mesh without touching the other's. No mesh gives no copy.
std::unique_ptr<MStlBase> CopyOf(const MStlBase* mesh)
{
    if (!mesh)
        return nullptr;
    auto copy = std::make_unique<MStlBase>();
    copy->CopyFrom(*mesh);
    return copy;
}

} // namespace

// Writes into the record last taken and no other: after a change of record the members still
// describe the old one until TakeRecord has run. Settings go over on each call, the large meshes
// only when they have changed.
void AnalysisViews::StoreRecord()
{
    CPricoraViews* r = Record();
    if (!r || r != m_taken)
        return;
    r->activeView = m_viewKind;
    r->partingLineAngle = partingBandAngle;
    r->partingLineMode = partingRegion;
    r->partingLineShown = partingSet;
    r->draftAngle = draftAngle;
    r->draftShown = draftSet;
    r->hideOutside = draftFilter;
    r->undercutOffset = undercutLength;
    r->undercutRequested = undercutSet;
    r->projectedSurface = projectedSurface;
    r->undercutArea = undercutArea;
    r->thickness = thickness;
    r->thickness.sinkMarkThickness = sinkMarkThickness;
    r->sinkMarkShown = sinkMarkSet ? 1 : 0;
    r->roughnessChoices = {roughnessTable, roughnessRow, roughnessColumn};
    r->roughnessShown = roughnessSet;
    r->millSide = millSide;
    r->millToolDiameter = millDiameter;
    r->millStep = millLength;
    // Compares the mesh with the one last copied, so changing a setting does not copy a large mesh
    // again. A missing result passes the test too and empties the record's mesh; with both
    // pointers null the comparison alone would leave the old mesh in the record.
    if (m_storedThickness != m_thickness.mesh.get() || !m_thickness.mesh) {
        r->thicknessMesh = CopyOf(m_thickness.mesh.get());
        r->thicknessValues.clear();
        // The values are written in the order of CollectTriangles, the same order in which
        // TakeRecord hands them back to the triangles.
        if (m_thickness.mesh && m_thickness.values)
            for (MStlTriangle* t : CollectTriangles(*m_thickness.mesh))
                r->thicknessValues.push_back(m_thickness.values->GetInfo(*t));
        m_storedThickness = m_thickness.mesh.get();
    }
    if (m_storedUndercut != m_undercut.get() || !m_undercut) {
        r->undercutMesh = CopyOf(m_undercut.get());
        m_storedUndercut = m_undercut.get();
    }
    if (m_storedMill != m_mill.get() || !m_mill) {
        r->millMesh = CopyOf(m_mill.get());
        m_storedMill = m_mill.get();
    }
}

// Replaces everything the views hold by what a newly bound record carries; the record already
// taken is left alone, so repeated calls cost nothing. Settings come first, then the stored
// meshes, then the analyses that are run again from those settings. DropResults is used instead of
// Reset, because Reset would also clear the results of the record taken before.
void AnalysisViews::TakeRecord()
{
    CPricoraViews* r = Record();
    if (!r || r == m_taken)
        return;
    DropResults();
    m_taken = r;
    m_analysed = Part();
    m_taking = true;
    partingBandAngle = r->partingLineAngle;
    partingRegion = r->partingLineMode;
    draftAngle = r->draftAngle;
    draftFilter = r->hideOutside;
    undercutLength = r->undercutOffset;
    thickness = r->thickness;
    thickness.ReplaceUnusable();
    sinkMarkThickness = r->thickness.sinkMarkThickness;
    roughnessTable = r->roughnessChoices[0];
    roughnessRow = r->roughnessChoices[1];
    roughnessColumn = r->roughnessChoices[2];
    millSide = r->millSide;
    millDiameter = r->millToolDiameter;
    millLength = r->millStep;
    // The thickness values follow the result's triangle order; values that do not fit it
    // are not this result's.
    thicknessSet = false;
    if (r->thicknessMesh) {
        m_thickness.mesh = CopyOf(r->thicknessMesh.get());
        const std::vector<MStlTriangle*> triangles = CollectTriangles(*m_thickness.mesh);
        if (r->thicknessValues.size() == triangles.size() && !triangles.empty()) {
            m_thickness.values = std::make_unique<MDataMask<MStlTriangle, float>>(&m_thickness.mesh->GetMasks(), 1.0f);
            for (size_t i = 0; i < triangles.size(); ++i)
                m_thickness.values->SetInfo(*triangles[i], r->thicknessValues[i]);
            ApplyThicknessColours(m_thickness, thickness, colours);
            thicknessSet = true;
        } else {
            m_thickness.Reset();
        }
    }
    // A mesh taken above has just been painted with the thickness ramp, so the flag says so and
    // PrepareThicknessDisplay converts it when the sink-mark view is opened.
    m_sinkDisplay = false;
    // Sink marks are another display of the thickness result, so without a usable thickness mesh
    // the record's flag cannot stand.
    sinkMarkSet = thicknessSet && r->sinkMarkShown != 0;
    PlaceThicknessTwin();
    undercutSet = r->undercutRequested;
    projectedSurface = r->projectedSurface;
    undercutArea = r->undercutArea;
    if (r->undercutMesh) {
        m_undercut = CopyOf(r->undercutMesh.get());
        PlaceResultPart(m_undercutPart, *m_undercut, kUndercutView, kUndercutTitle, kResultPartColour);
    }
    millSet = false;
    if (r->millMesh) {
        m_mill = CopyOf(r->millMesh.get());
        for (MStlTriangle* t : CollectTriangles(*m_mill))
            m_mill->GetMarking().Mark(t);
        PlaceResultPart(m_millPart, *m_mill, kMillView, kMillTitle, kResultPartColour);
        millSet = true;
    }
    m_storedUndercut = m_undercut.get();
    m_storedMill = m_mill.get();
    // The results the record does not carry are quick to make again.
    double area = 0.0;
    // These runs use the settings read above, such as partingBandAngle, partingRegion, draftAngle
    // and draftFilter, and have to follow them. A result that was not shown is not computed, and
    // the flag also ends false when there is no part mesh. The areas are not needed here.
    partingSet = r->partingLineShown && RunPartingLine();
    draftSet = r->draftShown && RunDraft(area);
    roughnessSet = r->roughnessShown && RunRoughness(area);
    m_taking = false;
    // The record's copies stay: they are what the views hold now.
    m_storedThickness = m_thickness.mesh.get();
    RestorePartColours();
    ShowResultOnPart();
    Redraw();
}

void AnalysisViews::Redraw()
{
    if (m_subject.redraw)
        m_subject.redraw();
}

// SetActiveView alone neither tells the subject nor redraws; this does both, even when the view
// was already active.
void AnalysisViews::ShowView(int kind)
{
    SetActiveView(kind);
    if (m_subject.viewShown)
        m_subject.viewShown(kind);
    Redraw();
}

// Tells two cases apart: another part makes the results meaningless and they go, from the record
// too, while binding the same part again keeps them, hands them back to the record and applies the
// active view afresh.
void AnalysisViews::PartBound()
{
    if (Part() != m_analysed) {
        m_analysed = Part();
        Reset();
        // DropResults frees the meshes but leaves these flags and areas as they are, so they are
        // cleared here.
        thicknessSet = sinkMarkSet = undercutSet = draftSet = roughnessSet = partingSet = curvatureSet = millSet =
            false;
        undercutArea = projectedSurface = 0.0;
        if (m_subject.handToTooling)
            m_subject.handToTooling(m_analysed);
        return;
    }
    // Binding the part may have dropped the record's results: the views give theirs again
    // (only those, the meshes are large).
    if (const CPricoraViews* r = Record(); r && r == m_taken) {
        // Null differs from any mesh still held, which makes StoreRecord copy that mesh again; the
        // untouched markers spare the others.
        if (!r->thicknessMesh)
            m_storedThickness = nullptr;
        if (!r->undercutMesh)
            m_storedUndercut = nullptr;
        if (!r->millMesh)
            m_storedMill = nullptr;
    }
    StoreRecord();
    const int kind = m_viewKind;
    // SetActiveView returns at once for the view that is already active. No view has the kind -1,
    // so the same view is applied in full again.
    m_viewKind = -1;
    SetActiveView(kind);
    Redraw();
}

void AnalysisViews::ShowViewAgain()
{
    // The quoted part takes its own state back first (a step keeps that state, not the
    // view's), so that the view changes it again from there.
    SeePartThrough(false);
    HidePartBehindTwin(false);
    const int kind = m_viewKind;
    m_viewKind = -1;
    SetActiveView(kind);
    Redraw();
}

// The order matters. The quoted part gets its own colours back before another view paints it, and
// PrepareThicknessDisplay puts the shared thickness mesh into the right look before
// ShowResultOnPart copies from it. The mill view leaves the part in place but transparent, while
// the curvature and thickness twins stand in for it.
void AnalysisViews::SetActiveView(int kind)
{
    if (kind == m_viewKind)
        return;
    RestorePartColours();
    m_viewKind = kind;
    m_undercutPart.Show(Scene(), kind == kUndercutView);
    m_millPart.Show(Scene(), kind == kMillView);
    SeePartThrough(kind == kMillView && MillPart());
    m_curvaturePart.Show(Scene(), kind == kCurvatureView);
    m_thicknessPart.Show(Scene(), ThicknessTwinShows(kind));
    HidePartBehindTwin((kind == kCurvatureView && CurvaturePart()) || ThicknessTwinShows(kind));
    PrepareThicknessDisplay(kind);
    ShowResultOnPart();
}

void AnalysisViews::LeaveView(int kind)
{
    if (m_subject.viewLeft)
        m_subject.viewLeft(kind);
}

// A progress window with Cancel over the subject's window for the scope.
class AnalysisViews::ProgressScope {
public:
    ProgressScope(const AnalysisSubject& subject, UINT title)
    {
        CWnd* parent = subject.progressParent ? subject.progressParent() : nullptr;
        if (parent)
            m_progress.emplace(ResourceText(title).c_str(), false, false, true, true, parent, false);
    }
    // Clears a Cancel when the scope ends, or the flag would still be set when the next analysis
    // starts. Code that asks whether the user cancelled must therefore do so inside the scope, as
    // RunMill does.
    ~ProgressScope() { MProgressManager::ResetAbortFlag(); }

private:
    std::optional<MProgressController> m_progress;
};

// The inner braces close the progress window before the outcome is handled. After a Cancel the
// display is only redrawn, with flags and colours as they were.
ThicknessOutcome AnalysisViews::RunThickness()
{
    ThicknessOutcome outcome = ThicknessOutcome::NoPart;
    {
        ProgressScope progress(m_subject, kProgressTitle);
        quotation::ui::CQuotationMessagePrompts prompts;
        outcome = RunWallThickness(PartMesh(), thickness, colours, m_thickness, prompts);
    }
    if (outcome == ThicknessOutcome::Done) {
        thicknessSet = true;
        m_sinkDisplay = false;
        PlaceThicknessTwin();
        Changed();
        ShowResultOnPart();
    } else if (outcome != ThicknessOutcome::Cancelled) {
        // No result any more (no part, a flat one, a failure): nothing of it stays shown.
        RestorePartColours();
        if (!m_thickness.mesh)
            PlaceThicknessTwin();
    }
    Redraw();
    return outcome;
}

CurvatureOutcome AnalysisViews::RunCurvatureAnalysis()
{
    CurvatureOutcome outcome = CurvatureOutcome::NoPart;
    {
        ProgressScope progress(m_subject, kCurvatureProgressTitle);
        outcome = RunCurvature(PartMesh(), curvature, m_curvature);
    }
    if (outcome == CurvatureOutcome::Done) {
        curvatureSet = true;
        PlaceResultPart(m_curvaturePart, *m_curvature, kCurvatureView, kCurvatureTitle,
                        TwinColour(Part(), kResultPartColour));
        if (CorvanCore::Part* twin = CurvaturePart())
            if (CorvanCore::PartMaterial* material = CorvanCore::GetOrCreatePartMaterial(*twin))
                material->SetShowMeshColors(curvature.flags[0] != 0);
        Changed();
        if (m_viewKind == kCurvatureView) {
            RestorePartColours();
            ShowResultOnPart();
            // The quoted part is hidden only if a twin was really placed; without one
            // ShowResultOnPart paints the curvature colours on the quoted part itself, which then
            // has to stay visible.
            HidePartBehindTwin(CurvaturePart() != nullptr);
        }
    } else if (outcome == CurvatureOutcome::NoPart) {
        m_curvaturePart.Remove(Scene());
        HidePartBehindTwin(false);
        if (m_viewKind == kCurvatureView)
            RestorePartColours();
    }
    Redraw();
    return outcome;
}

void AnalysisViews::RecolourThickness()
{
    if (!m_thickness.mesh)
        return;
    ApplyThicknessColours(m_thickness, thickness, colours);
    m_sinkDisplay = false;
    ShowResultOnPart();
    Redraw();
}

// One setting serves the draft and the roughness results. Both are updated, so the one not on
// screen is already right when its view opens.
void AnalysisViews::ApplyDraftFilter()
{
    for (MStlBase* result : {m_draft.get(), m_roughness.get()})
        if (result)
            ApplyMarkedDisplay(*result, draftFilter);
    if (m_viewKind == kDraftView || m_viewKind == kRoughnessView) {
        RestorePartColours();
        ShowResultOnPart();
    }
    Redraw();
}

void AnalysisViews::SetThicknessDisplayed(bool on)
{
    thicknessDisplayed = on;
    if (m_viewKind == kWallThicknessView) {
        // With the display switched off ShowResultOnPart finds nothing to show for this view, so
        // the part keeps the colours given back here.
        RestorePartColours();
        ShowThicknessTwin();
        ShowResultOnPart();
    }
    Redraw();
}

void AnalysisViews::Reset()
{
    DropResults();
    if (CPricoraViews* r = Record(); r && r == m_taken)
        r->ClearResults();
}

void AnalysisViews::Release()
{
    // Has to come before DropResults: storing afterwards would find no meshes and empty the
    // record's copies. Reset is the counterpart that clears the record on purpose.
    StoreRecord();
    DropResults();
}

// Frees the meshes, removes their scene parts and gives the quoted part its own look back. The
// result flags and the record are left to the caller.
void AnalysisViews::DropResults()
{
    RestorePartColours();
    m_thickness.Reset();
    m_draft.reset();
    m_roughness.reset();
    m_curvature.reset();
    m_partingLine.reset();
    m_undercut.reset();
    m_mill.reset();
    m_undercutPart.Remove(Scene());
    m_millPart.Remove(Scene());
    m_curvaturePart.Remove(Scene());
    m_thicknessPart.Remove(Scene());
    m_placedThickness = nullptr;
    SeePartThrough(false);
    HidePartBehindTwin(false);
    // The markers are plain addresses. Left standing, they could match a new mesh that happens to
    // be allocated at the address of a freed one, and its copy into the record would be skipped;
    // m_placedThickness is cleared above for the same reason.
    m_storedThickness = m_storedUndercut = m_storedMill = nullptr;
    Redraw();
}

// The thickness result serves two views: the ramp for the wall thickness, the visibility
// of the thick walls for the sink marks.
void AnalysisViews::PrepareThicknessDisplay(int kind)
{
    // The mesh can wear one look at a time and m_sinkDisplay says which, so it is repainted only
    // when the view needs the other one.
    if (!m_thickness.mesh)
        return;
    if (kind == kSinkMarkView && !m_sinkDisplay && sinkMarkSet) {
        thickness.sinkMarkThickness = sinkMarkThickness;
        ApplySinkMarkDisplay(m_thickness, thickness);
        m_sinkDisplay = true;
    } else if (kind == kWallThicknessView && m_sinkDisplay) {
        ApplyThicknessColours(m_thickness, thickness, colours);
        m_sinkDisplay = false;
    }
}

void AnalysisViews::ResultReplaced(int kind)
{
    Changed();
    if (m_viewKind == kind) {
        RestorePartColours();
        ShowResultOnPart();
    }
    Redraw();
}

// Works on a copy, so the quoted mesh keeps its colours and ShowResultOnPart can match the
// triangles by index. Hidden triangles are shown in the copy first. The band angle is held between
// 0 and 90 degrees: 120 runs as 90.
bool AnalysisViews::RunPartingLine()
{
    MStlBase* mesh = PartMesh();
    if (!mesh)
        return false;
    auto copy = std::make_unique<MStlBase>();
    copy->CopyFrom(*mesh);
    ShowHiddenTriangles(*copy);
    MStlDivider divider;
    divider.mesh = copy.get();
    divider.criterion = MStlDivider::ByDraftDirection;
    divider.action = MStlDivider::ColourGroups;
    divider.angle = std::clamp(partingBandAngle, 0.0f, 90.0f);
    // The region option tells where undecided side regions go (0 nowhere, 1 down, 2 up).
    divider.reassignSideRegions = partingRegion == 1 || partingRegion == 2;
    divider.defaultSide = int16_t(partingRegion);
    divider.SetColourTable(kPartingColours, 3);
    divider.Run();
    m_partingLine = std::move(copy);
    partingSet = true;
    ResultReplaced(kPartingLineView);
    return true;
}

bool AnalysisViews::RunUndercut()
{
    MStlBase* mesh = PartMesh();
    if (!mesh)
        return false;
    auto slabs = std::make_unique<MStlBase>();
    UndercutAreas areas;
    {
        ProgressScope progress(m_subject, kUndercutProgressTitle);
        // A negative length counts as 0. The slabs go into a mesh of their own, so a Cancel
        // returns below with the former result and areas untouched.
        areas = UndercutAnalysis(mesh, std::max(undercutLength, int32_t(0)), *slabs);
    }
    if (areas.cancelled)
        return false;
    m_undercut = std::move(slabs);
    PlaceResultPart(m_undercutPart, *m_undercut, kUndercutView, kUndercutTitle, kResultPartColour);
    undercutArea = areas.undercut;
    projectedSurface = areas.projectedSurface;
    if (m_subject.projectedSurface)
        m_subject.projectedSurface(projectedSurface);
    undercutSet = true;
    Changed();
    Redraw();
    return true;
}

bool AnalysisViews::RunSinkMarks()
{
    bool shown = false;
    {
        ProgressScope progress(m_subject, kSinkMarkProgressTitle);
        quotation::ui::CQuotationMessagePrompts prompts;
        thickness.sinkMarkThickness = sinkMarkThickness;
        ThicknessOutcome outcome = ThicknessOutcome::NoPart;
        shown = RunSinkMark(PartMesh(), thickness, colours, m_thickness, prompts, outcome);
        // Without a part or after a failure the part gets its own colours back; after a Cancel the
        // earlier display stays.
        if (!shown && outcome != ThicknessOutcome::Cancelled && outcome != ThicknessOutcome::Done)
            RestorePartColours();
    }
    if (shown) {
        // The scale may have moved: the wall-thickness view follows it too.
        thicknessSet = true;
        sinkMarkSet = true;
        m_sinkDisplay = true;
        PlaceThicknessTwin();
        ResultReplaced(kSinkMarkView);
    } else {
        Redraw();
    }
    return shown;
}

AnalysisViews::MillOutcome AnalysisViews::RunMill()
{
    MStlBase* mesh = PartMesh();
    if (!mesh)
        return MillOutcome::NoPart;
    const MUserUnit& unit = MUserUnit::GetInstance();
    // The settings are in the user's unit, the operator works in STL units. The radius is half the
    // diameter, and the test below also refuses values so small that they convert to 0.
    const int32_t radius = unit.ConvertFromUIToStlUnits(millDiameter / 2.0);
    const double step = double(unit.ConvertFromUIToStlUnits(millLength));
    if (radius <= 0 || step <= 0.0)
        return MillOutcome::BadValues;
    auto bands = std::make_unique<MStlBase>();
    bool done = false;
    {
        ProgressScope progress(m_subject, kMillProgressTitle);
        MStlBaseOperatorMill mill;
        mill.SetOperand(MStlOperand(mesh, MStlOperand::KIND_MESH));
        mill.output = bands.get();
        // The side is given twice, as the sign of the radius and as the inside flag, and the two
        // must agree: for a radius of 500, side 1 passes 500 with inside set, the other side -500
        // without it.
        mill.radius = millSide == 1 ? radius : -radius;
        mill.inside = millSide == 1;
        mill.step = step;
        done = mill.Execute();
        if (!done && MProgressManager::GetAbortFlag())
            return MillOutcome::Cancelled;
    }
    if (!done)
        return MillOutcome::BadValues;
    // Every band is a finding: marked, it draws and exports in the marking colour.
    for (MStlTriangle* t : CollectTriangles(*bands))
        bands->GetMarking().Mark(t);
    m_mill = std::move(bands);
    PlaceResultPart(m_millPart, *m_mill, kMillView, kMillTitle, kResultPartColour);
    SeePartThrough(m_viewKind == kMillView && MillPart());
    millSet = true;
    Changed();
    Redraw();
    return MillOutcome::Done;
}

// Looks up the triangle of the mesh last painted, which is the twin's when there is one. False
// means no value: another view is shown, or the triangle is not of that mesh. Values are held to 0
// to 1, so 1.2 reads as 1.
bool AnalysisViews::FractionAt(const MStlTriangle& triangle, double& fraction)
{
    const auto found = m_fractions.find(&triangle);
    if (found == m_fractions.end())
        return false;
    fraction = std::clamp(double(found->second), 0.0, 1.0);
    return true;
}

bool AnalysisViews::RunDraft(double& areaMm2)
{
    if (!RunAngleCheck(draftAngle, m_draft, kDraftView, areaMm2))
        return false;
    draftSet = true;
    return true;
}

bool AnalysisViews::RunRoughness(double& areaMm2)
{
    if (!RunAngleCheck(roughnessAngle, m_roughness, kRoughnessView, areaMm2))
        return false;
    roughnessSet = true;
    return true;
}

// Shared by the draft and roughness checks, which differ in angle, result slot and view. The check
// runs on a copy with its hidden triangles shown, and the filter hides triangles only after the
// area has been taken. Without a part the area is 0 and the former result stays.
bool AnalysisViews::RunAngleCheck(float angle, std::unique_ptr<MStlBase>& result, int kind, double& areaMm2)
{
    areaMm2 = 0.0;
    MStlBase* mesh = PartMesh();
    if (!mesh)
        return false;
    auto copy = std::make_unique<MStlBase>();
    copy->CopyFrom(*mesh);
    ShowHiddenTriangles(*copy);
    areaMm2 = UnitsSquaredToMm2(AngleArea(*copy, angle));
    if (draftFilter)
        ApplyMarkedDisplay(*copy, true);
    result = std::move(copy);
    ResultReplaced(kind);
    return true;
}

// Picks the result of the active view and paints it on the thickness twin if there is one,
// otherwise on the quoted part. With no mesh or no result it changes nothing, so callers that may
// leave a painted view call RestorePartColours first.
void AnalysisViews::ShowResultOnPart()
{
    CorvanCore::Part* part = Part();
    MStlBase* mesh = part ? part->GetStl() : nullptr;
    const bool sink = m_viewKind == kSinkMarkView && sinkMarkSet;
    const bool wall = m_viewKind == kWallThicknessView && thicknessDisplayed;
    const bool filtered = m_viewKind == kDraftView || m_viewKind == kRoughnessView;
    MStlBase* result = wall                               ? m_thickness.mesh.get()
                       : sink                             ? m_thickness.mesh.get()
                       : m_viewKind == kDraftView         ? m_draft.get()
                       : m_viewKind == kRoughnessView     ? m_roughness.get()
                       : m_viewKind == kCurvatureView && !CurvaturePart() ? m_curvature.get()
                       : m_viewKind == kPartingLineView   ? m_partingLine.get()
                                                          : nullptr;
    if (!mesh || !result)
        return;
    if (result == m_thickness.mesh.get())
        if (CorvanCore::Part* twin = ThicknessPart()) {
            // The twin is the views' own: it takes the display without its colours kept.
            MStlBase& shown = *twin->GetStl();
            TransferResult(*result, m_thickness.values.get(), shown, m_fractions, true);
            shown.GetTriangleColors().GetTracker().MarkChanged();
            shown.GetTracker(TrackVisibility).MarkChanged();
            return;
        }
    // Colours and visibility are saved on the first painting only. Saving again for a part already
    // painted would keep the analysis colours as if they were its own, and RestorePartColours
    // could no longer bring the real ones back.
    if (m_colouredPart != part) {
        RestorePartColours();
        m_colouredPart = part;
        m_colouredIdentity = part->GetGlobalGuid();
        m_savedColours.clear();
        m_savedVisible.clear();
        for (MStlTriangle* t : CollectTriangles(*mesh)) {
            m_savedColours.push_back(GetTriangleColor(*mesh, t));
            m_savedVisible.push_back(t->IsVisible());
        }
    }
    // Values go along only with the thickness result, visibility only with the views that hide
    // triangles; curvature and parting lines leave the part's hidden triangles hidden.
    TransferResult(*result, result == m_thickness.mesh.get() ? m_thickness.values.get() : nullptr, *mesh, m_fractions,
                   sink || wall || filtered);
    mesh->GetTriangleColors().GetTracker().MarkChanged();
    if (sink || wall || filtered)
        mesh->GetTracker(TrackVisibility).MarkChanged();
}

void AnalysisViews::RestorePartColours()
{
    m_fractions.clear();
    CorvanCore::Part* part = m_colouredPart;
    m_colouredPart = nullptr;
    // The remembered part may have been deleted since it was painted, so it is not touched until
    // MayRestore has found it again.
    if (!part || !MayRestore(part, m_colouredIdentity) || !part->GetStl()) {
        m_savedColours.clear();
        m_savedVisible.clear();
        return;
    }
    MStlBase& mesh = *part->GetStl();
    const std::vector<MStlTriangle*> triangles = CollectTriangles(mesh);
    // The saved lists follow the triangle order. If the mesh has another count now, say 1180
    // triangles against 1200 saved, they no longer fit it and are dropped unused.
    if (triangles.size() == m_savedColours.size())
        for (size_t i = 0; i < triangles.size(); ++i) {
            SetTriangleColor(mesh, triangles[i], m_savedColours[i]);
            SetShown(triangles[i], m_savedVisible[i]);
        }
    m_savedColours.clear();
    m_savedVisible.clear();
    mesh.GetTriangleColors().GetTracker().MarkChanged();
    mesh.GetTracker(TrackVisibility).MarkChanged();
}

bool AnalysisViews::MayRestore(const CorvanCore::Part* part, const MStlRevisionSystem::MGuid& identity) const
{
    // An address alone does not prove that the part is still the same, as a new part may reuse it.
    // A part other than the present one is therefore looked for in the scene together with the
    // GUID noted when it was changed.
    return part && (part == Part() || StandsInScene(Scene(), part, identity));
}

// Changes the quoted part's display and undoes it later, for one kind of change per HeldState.
// Holding the same part twice does nothing, so its changed state is not recorded as its own. If
// another part is held, that one is released first through the recursive call. Releasing when
// nothing is held has no effect.
void AnalysisViews::Hold(HeldState& held, bool on, ChangeHeld change, RestoreHeld restore)
{
    CorvanCore::Part* part = on ? Part() : held.part;
    if (on && part == held.part)
        return;
    if (on && held.part)
        Hold(held, false, change, restore);
    const std::shared_ptr<CorvanCore::PartOwnDisplay> own = std::move(held.own);
    const MStlRevisionSystem::MGuid identity = held.identity;
    // Emptied before the test below, so the hold ends even when the part has gone and nothing can
    // be restored.
    held = {};
    if (!part || (on ? part != Part() : !MayRestore(part, identity)))
        return;
    if (on) {
        held.part = part;
        held.identity = part->GetGlobalGuid();
        held.own = std::make_shared<CorvanCore::PartOwnDisplay>();
        // The callback records the part's own state while changing it, so the record is complete
        // before it is handed to the part, which shares it until the release.
        change(*part, *held.own);
        part->HoldOwnDisplay(held.own);
    } else if (own) {
        restore(*part, *own);
    }
}

void AnalysisViews::SeePartThrough(bool on)
{
    Hold(
        m_seenThrough, on,
        [](CorvanCore::Part& part, CorvanCore::PartOwnDisplay& own) {
            // A part transparent of its own keeps its transparency untouched.
            CorvanCore::PartMaterial* material = CorvanCore::GetOrCreatePartMaterial(part);
            // For a part already transparent own.transparent stays unset, and the comparison with
            // false in the restoring step then leaves the material alone.
            if (material && !material->IsTransparent()) {
                material->SetTransparent(true);
                own.transparent = false;
            }
        },
        [](CorvanCore::Part& part, const CorvanCore::PartOwnDisplay& own) {
            if (CorvanCore::PartMaterial* material = CorvanCore::GetOrCreatePartMaterial(part);
                material && own.transparent == false)
                material->SetTransparent(false);
        });
}

void AnalysisViews::HidePartBehindTwin(bool on)
{
    Hold(
        m_hidden, on,
        [](CorvanCore::Part& part, CorvanCore::PartOwnDisplay& own) {
            // Both states are read before the part is hidden, so that they are the part's own and
            // not the result of hiding it.
            own.visible = part.IsVisible();
            own.selected = part.IsSelected();
            part.SetVisible(false);
        },
        [](CorvanCore::Part& part, const CorvanCore::PartOwnDisplay& own) {
            if (own.visible == true)
                part.SetVisible(true);
            // Selecting shows the part too, so a part hidden of its own stays unselected.
            if (own.selected == true && own.visible == true)
                part.SetSelected(true);
        });
}

} // namespace quotation::analysis_ui
