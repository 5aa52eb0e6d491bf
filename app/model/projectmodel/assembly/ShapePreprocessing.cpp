/*
 * Derives replacement geometry for a component in up to four stages of fixed order: labels, height
 * cut, surface textures, structure filling. RunShapePreprocessing decides which stages apply, and
 * the stages after the labels ask CurrentMesh for their input, so each continues from what an
 * earlier one left in the target. Copies made on the way leave their cloners in the work record,
 * which lets textures be followed from the component's mesh to the mesh being displaced.
 * PreprocessComponent puts a cache check in front of a run and stores its outcome unless it was
 * cancelled. The texture runner and the fallback random generator are shared by the process and
 * guarded by locks.
 */
#include "model/projectmodel/assembly/ShapePreprocessing.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <unordered_set>

#include "common/MInternalUnits.h"
#include "common/progress/ProgressReporter.h"
#include "kernel/boolean/operator/MrtMeshCombinations.h"
#include "kernel/boolean/operator/MrtOperatorBoolean.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlCloner.h"
#include "kernel/mesh/features/MStlGraph.h"
#include "kernel/mesh/storage/MStlHybrid.h"
#include "kernel/mesh/textures/MStlTextureOperatorCreateLabelStl.h"
#include "kernel/modelling/structures/MStlOperatorInternalStructurePatternFiller.h"
#include "kernel/modelling/structures/VolumeStructureTrim.h"
#include "model/projectmodel/assembly/AssemblyComponent.h"

namespace HvnAM {

namespace {

// A static inside a function is made on first use, so a runner can be installed even while other
// static objects are still being initialised. Runner() must be touched under this lock.
std::mutex& RunnerLock()
{
    static std::mutex lock;
    return lock;
}

TextureDisplacementRunner& Runner()
{
    static TextureDisplacementRunner runner;
    return runner;
}

// Callers compute in 64 bits and narrow here, so a sum beyond the 32-bit range ends at its limit
// instead of wrapping round.
int32_t ClampToInt(int64_t v)
{
    return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// Toward zero, clamped; not a number (from a damaged file) is 0.
int32_t TruncatedCoordinate(double v)
{
    // Must come before the clamp: NaN compares false with both bounds, would pass through, and its
    // cast to an integer is undefined.
    if (std::isnan(v))
        return 0;
    // Both bounds are exact as doubles, so the cast stays in range: -250.25 gives -250, and 3e9
    // gives 2147483647.
    return int32_t(std::trunc(std::clamp(v, -2147483648.0, 2147483647.0)));
}

// The process-wide generator of the structure randomisation, so that runs in one process
// continue one sequence as the C library's generator would.
StructureRandom& ProcessRandom(std::unique_lock<std::mutex>& hold)
{
    static std::mutex lock;
    static StructureRandom random;
    // The lock leaves through the parameter: the caller may use the returned generator as long as
    // it keeps `hold` alive.
    hold = std::unique_lock<std::mutex>(lock);
    return random;
}

// The structure graph of a mesh: the end points of its graph edges in the order first met,
// each counted by the graph edges ending at it.
class MeshGraphNodes : public IStructureNodes {
public:
    explicit MeshGraphNodes(MStlBase& mesh) : m_mesh(mesh)
    {
        MStlGraphFeature* feature = mesh.GetGraphFeature();
        if (!feature)
            return;
        // The set just answers whether a point was met. The order is kept in the vector, since the
        // set's own would depend on pointer values.
        std::unordered_set<MStlPoint*> seen;
        VisitStlGraphEdges(feature, [&](MStlGraphEdge* e) {
            for (MStlPoint* p : {e->first, e->second})
                if (p && seen.insert(p).second)
                    m_points.push_back({p, feature->GetVertexInfo(*p).GetCount()});
        });
    }
    size_t CountNodes() const override { return m_points.size(); }
    // The index is the position in m_points, the same for MoveNode, so both speak of the same
    // point as long as the mesh keeps its points.
    void GetNode(size_t index, int32_t (&position)[3], uint16_t& count, bool& announce) const override
    {
        const MStlPoint* p = m_points[index].point;
        position[0] = p->x;
        position[1] = p->y;
        position[2] = p->z;
        count = m_points[index].count;
        // The mesh tells its observers of the geometry change as a whole.
        announce = false;
    }
    void MoveNode(size_t index, int axis, int32_t value, bool, const int32_t (&)[3]) override
    {
        MStlPoint* p = m_points[index].point;
        // One axis gets the new value and the other two keep what the point has now, so moves
        // along several axes add up.
        int32_t xyz[3] = {p->x, p->y, p->z};
        xyz[axis] = value;
        m_mesh.MovePoint(p, xyz[0], xyz[1], xyz[2], false);
    }
    void Refresh() override
    {
        if (m_points.empty())
            return;
        // Normals and properties are brought up to date once after the moves, not per point. A
        // mesh without graph points was not changed and is left alone.
        m_mesh.RecalculateNormals(true);
        m_mesh.UpdateProperties(true, true);
    }

private:
    struct Node {
        MStlPoint* point;
        uint16_t count;
    };
    MStlBase& m_mesh;
    std::vector<Node> m_points;
};

// Places the copied points under a transform, rounded to the nearest unit.
class PlacePoints : public MStlCloner::Transformation {
public:
    explicit PlacePoints(const MMTransform& transform) : m_transform(transform) {}
    void Transform(int32_t& x, int32_t& y, int32_t& z) override
    {
        MMPoint3d<double> out, in;
        in.x = x;
        in.y = y;
        in.z = z;
        m_transform.Transform(out, in, false);
        x = ClampToInt(std::llround(out.x));
        y = ClampToInt(std::llround(out.y));
        z = ClampToInt(std::llround(out.z));
    }

private:
    // Held by reference: the transform must outlive the copy that uses it.
    const MMTransform& m_transform;
};

// The target's content becomes a copy of the source (textures mapped along); the cloner
// stays with the work record when one is given.
void CopyMesh(MStlBase* source, MStlBase* target, PreprocessWork* work = nullptr,
              const MMTransform* transform = nullptr)
{
    // The target is emptied before anything is read, so source and target must be different
    // meshes. Callers that may have the same one test for it or go through a temporary.
    target->Clear(false);
    auto cloner = std::make_unique<MStlCloner>(source, target);
    std::unique_ptr<PlacePoints> place;
    if (transform) {
        place = std::make_unique<PlacePoints>(*transform);
        cloner->transformation = place.get();
    }
    cloner->Copy();
    // The cloner may live on in the work record, while `place` ends with this function; the
    // pointer would dangle.
    cloner->transformation = nullptr;
    if (work)
        work->cloners.push_back(std::move(cloner));
}

// The target's own mesh, made when it borrowed one or had none.
MStlBase* OwnTargetMesh(Shape& target)
{
    target.CreateMesh();
    return target.GetMesh();
}

bool AnyLabelActive(const AssemblyComponent& c)
{
    for (const auto& l : c.labels.labels)
        if (l && l->GetParameters().enabled)
            return true;
    return false;
}

bool AnyTextureActive(const AssemblyComponent& c)
{
    for (const auto& t : c.surfaceTextures.textures)
        if (t && t->parameters && t->parameters->enabled)
            return true;
    return false;
}

bool AnyStructureActive(const AssemblyComponent& c)
{
    for (const auto& s : c.volumeStructures.items)
        if (s && s->enabled)
            return true;
    return false;
}

struct MeshBox {
    int32_t lo[3], hi[3];
};

MeshBox BoxOf(MStlBase& mesh)
{
    MeshBox b;
    const double v[6] = {mesh.GetBoundingBoxMinX(), mesh.GetBoundingBoxMinY(), mesh.GetBoundingBoxMinZ(),
                         mesh.GetBoundingBoxMaxX(), mesh.GetBoundingBoxMaxY(), mesh.GetBoundingBoxMaxZ()};
    for (int a = 0; a < 3; ++a) {
        // Indices 0 to 2 of v are the minima and 3 to 5 the maxima, so a + 3 is the upper bound of
        // the same axis.
        b.lo[a] = ClampToInt(std::llround(v[a]));
        b.hi[a] = ClampToInt(std::llround(v[a + 3]));
    }
    return b;
}

void EmbossLabels(PreprocessWork& w)
{
    AssemblyComponent& c = *w.component;
    MStlBase* mesh = OwnTargetMesh(*w.target);
    // The labels go one after another into the same mesh, which is not cleared in between.
    for (const auto& label : c.labels.labels) {
        if (!label)
            continue;
        MStlTextureOperatorCreateLabelStl op;
        SetUpLabelOperator(op, *label, mesh);
        const LabelParameters& p = label->GetParameters();
        op.text = p.templateText;
        op.size = p.height;
        op.autoShrink = p.autoShrink;
        op.autoExpand = p.autoExpand;
        op.centerVertical = p.centerVertical;
        op.centerHorizontal = p.centerHorizontal;
        op.Run();
    }
}

// Picks the newest state: the target once a stage has produced something, else the working copy,
// else the component's own mesh. A stage that fails to set produced would have its result ignored
// by the next.
MStlBase* CurrentMesh(PreprocessWork& w)
{
    if (w.produced)
        return w.target->GetMesh();
    if (w.working)
        return w.working->GetMesh();
    return w.component->GetMesh();
}

void CutToRange(PreprocessWork& w)
{
    const ShapePreprocessedProperties& p = w.properties;
    if (p.IsRangeUnset())
        return;
    const int64_t b = LargestTextureDisplacement(*w.component);
    MStlBase* source = CurrentMesh(w);
    if (!source)
        return;
    MStlBase* target = OwnTargetMesh(*w.target);
    if (source != target)
        CopyMesh(source, target, &w);
    SlabCut slab;
    // The range is widened by twice the largest displacement, since the texture stage runs after
    // the cut and moves the surface. With displacements 30 and -50 the largest is 50, and a range
    // of 1000 to 2000 is cut at 900 and 2100. The 64-bit sum keeps limits near the ends of the
    // integer range from overflowing.
    slab.lowZ = ClampToInt(int64_t(p.rangeFrom) - 2 * b);
    slab.highZ = ClampToInt(int64_t(p.rangeTo) + 2 * b);
    slab.mesh = target;
    CutMeshToSlab(slab);
    w.produced = true;
}

void ApplyTextures(PreprocessWork& w)
{
    AssemblyComponent& c = *w.component;
    MStlBase* source = CurrentMesh(w);
    if (!source)
        return;
    TextureDisplacementRunner runner;
    {
        std::lock_guard<std::mutex> guard(RunnerLock());
        // The runner is copied under the lock and called without it, so a long displacement does
        // not block others and a runner replaced meanwhile does not affect this run.
        runner = Runner();
    }
    MStlBase* target = OwnTargetMesh(*w.target);
    // Displacing the target into itself goes through a copy, which the textures follow.
    std::unique_ptr<MStlBase> copy;
    // Declared outside the block so that the cloner still exists while textures are mapped to the
    // copy and displaced.
    std::unique_ptr<MStlCloner> toCopy;
    if (runner && source == target) {
        copy = std::make_unique<MStlBase>();
        toCopy = std::make_unique<MStlCloner>(source, copy.get());
        toCopy->Copy();
    }
    std::vector<TextureDisplacementItem> items;
    for (const auto& t : c.surfaceTextures.textures) {
        if (!t || !t->parameters)
            continue;
        TextureDisplacementItem item;
        // Followed along the copies of this run onto the mesh being displaced.
        MStlTexture* texture = t->texture.Get();
        // Starts at the component's mesh and moves on whenever a recorded copy began at the mesh
        // reached so far. After a transform and a cut that is component to working copy, then
        // working copy to target.
        MStlBase* at = c.GetMesh();
        for (const auto& cloner : w.cloners)
            if (texture && cloner->GetSource() == at) {
                texture = MapClonedTexture(at, cloner->GetTarget(), texture, false);
                at = cloner->GetTarget();
            }
        if (copy && at == source) {
            texture = MapClonedTexture(source, copy.get(), texture, false);
            at = copy.get();
        }
        // If the chain does not end at the mesh being displaced, the texture belongs to some other
        // mesh and is passed as null; the item itself stays in the list.
        item.texture = at == (copy ? copy.get() : source) ? texture : nullptr;
        item.dispWhite = t->parameters->dispWhite;
        item.dispBlack = t->parameters->dispBlack;
        item.maxError = t->parameters->maxError;
        items.push_back(item);
    }
    if (runner) {
        if (copy) {
            runner(copy.get(), target, items);
        } else {
            target->Clear(false);
            runner(source, target, items);
        }
    } else if (source != target) {
        CopyMesh(source, target, &w);
    }
    // Set even without a runner: the target then holds a plain copy of the source, and the next
    // stage continues from it.
    w.produced = true;
}

// The random node moves before the trim: the structure's bounds times the size on each
// axis, truncated.
void RandomizeTrimmedStructure(PreprocessWork& w, const VolumeStructure& vs, MStlBase& result)
{
    bool any = false;
    int32_t lo[3], hi[3];
    for (int a = 0; a < 3; ++a) {
        // With all bounds at zero the function returns before a generator is touched, so the
        // shared sequence does not advance.
        any = any || vs.randomMin[a] != 0 || vs.randomMax[a] != 0;
        lo[a] = TruncatedCoordinate(vs.randomMin[a] * vs.size[a]);
        hi[a] = TruncatedCoordinate(vs.randomMax[a] * vs.size[a]);
    }
    if (!any)
        return;
    // A generator supplied by the caller is used without the lock; keeping it to one thread is the
    // caller's task.
    if (w.random) {
        RandomizeStructureGraph(result, lo, hi, *w.random);
        return;
    }
    // Declared here so that the lock covers the whole randomisation and is released on return.
    std::unique_lock<std::mutex> hold;
    StructureRandom& random = ProcessRandom(hold);
    RandomizeStructureGraph(result, lo, hi, random);
}

void FillStructure(PreprocessWork& w, const boost::shared_ptr<IProgressDelegate>& booleanProgress)
{
    AssemblyComponent& c = *w.component;
    // Just the first structure is used. The caller has checked that it exists and is enabled.
    const VolumeStructure& vs = *c.volumeStructures.items.front();
    MStlBase* unit = vs.unitShape.GetMesh();
    MStlBase* source = CurrentMesh(w);
    if (!unit || !source)
        return;
    MStlOperatorInternalStructurePatternFillerBase::MParams params;
    const MeshBox cellBox = BoxOf(*unit);
    for (int a = 0; a < 3; ++a) {
        if (vs.useUnitSize) {
            // At unit size the grid step is the extent of the unit mesh: a box from -5 to 15 gives
            // a cell of 20.
            params.cell[a] = cellBox.hi[a] - cellBox.lo[a];
        } else {
            // The unit cell stretched to the structure's size is the same pattern as the
            // cell space of one unit per axis, without transforming both meshes there and back.
            params.cell[a] = ClampToInt(std::llround(vs.size[a]));
            params.stretched[a] = params.cell[a];
        }
        params.offset[a] = 0;
    }
    params.postBoolean = w.renderShapes ? 3 : 0;
    // Unify and stitch exclude each other: a solid unit shape is unified, one that is not solid is
    // stitched.
    params.unify = vs.unitShape.isSolid;
    params.stitch = !vs.unitShape.isSolid;
    params.fillMode = 1;
    params.mergeElements = true;

    std::unique_ptr<MStlBase> fresh;
    MStlBase* result = nullptr;
    if (!w.renderShapes) {
        result = OwnTargetMesh(*w.target);
        // The source is still read by the filler and by the boolean or trim further down, so the
        // fill may not overwrite it. When an earlier stage left the source in the target, a
        // separate mesh takes the result and is copied over at the end.
        if (result == source) {
            fresh = std::make_unique<MStlBase>();
            result = fresh.get();
        } else {
            result->Clear(false);
        }
    } else {
        // With render shapes requested the placements are the outcome. This mesh merely serves the
        // filler and is dropped, and the target stays untouched.
        fresh = std::make_unique<MStlBase>();
        result = fresh.get();
    }
    // The grid runs along the structure's positioning angles: the part is turned onto the
    // grid and the result turned back.
    const bool rotate = vs.angles[0] != 0 || vs.angles[1] != 0 || vs.angles[2] != 0;
    MMTransformMatrix rotation;
    std::unique_ptr<MStlBase> turned;
    MStlBase* master = source;
    if (rotate) {
        rotation.RotateXYZ(vs.angles[0], vs.angles[1], vs.angles[2]);
        turned = std::make_unique<MStlBase>();
        // The turned copy is not recorded with the work: textures are already done, and no later
        // stage has to follow it.
        CopyMesh(source, turned.get(), nullptr, &rotation);
        master = turned.get();
    }
    MStlPatternFillerParams set(params);
    set.Find(PatternFillerParamNames::kBasic)->SetValue(boost::any(PatternMeshHandle(unit)));
    set.Find(PatternFillerParamNames::kMaster)->SetValue(boost::any(PatternMeshHandle(master)));
    set.Find(PatternFillerParamNames::kResult)->SetValue(boost::any(PatternMeshHandle(result)));
    MStlPatternFiller filler(set);
    filler.Operate();

    MMTransformMatrix back(rotation);
    back.Invert();
    if (w.renderShapes) {
        // The placements are those of the turned part: turned back with it.
        for (const MMTransformMatrix& placement : filler.m_placements) {
            // The instance points at the structure's own unit shape, so the component must keep
            // that structure as long as the instances are in use.
            auto instance = std::make_shared<ShapeInstance>(const_cast<Shape*>(&vs.unitShape));
            instance->transform = placement;
            if (rotate)
                instance->transform.PreMultiply(back);
            w.renderShapes->items.push_back(std::move(instance));
        }
        return;
    }
    if (rotate) {
        // CopyMesh empties its target first, so a mesh cannot be turned in place; it goes out to a
        // temporary and comes back under the inverse rotation.
        MStlBase turnedResult;
        CopyMesh(result, &turnedResult);
        CopyMesh(&turnedResult, result, nullptr, &back);
    }
    // From here on source and result are both in the part's own position, so they can be combined
    // with the source that was never turned.
    if (vs.modePostProcess == ModePostProcess::Intersect && vs.unitShape.isSolid) {
        int code = MrtOperatorBoolean::kDone;
        // Into a mesh of its own: the boolean does not combine into one of its operands.
        MStlBase common;
        CombineMeshList(&code, &common, {source, result}, booleanProgress);
        if (code == MrtOperatorBoolean::kCancelled) {
            // Returns before the result reaches the target by way of `fresh` and before the flags
            // change. Callers must look at the code, since produced may still be true from an
            // earlier stage.
            w.code = kPreprocessCancelled;
            return;
        }
        if (code == MrtOperatorBoolean::kDone)
            CopyMesh(&common, result);
    } else if (vs.modePostProcess == ModePostProcess::Trim) {
        // Moving nodes after the trim could push them out of the part again, so the random moves
        // come first.
        RandomizeTrimmedStructure(w, vs, *result);
        if (TrimMeshByMesh(result, source, false, booleanProgress) == MrtOperatorBoolean::kCancelled) {
            w.code = kPreprocessCancelled;
            return;
        }
    }
    // Last on purpose: in this case the target's mesh is the source, needed until the boolean or
    // trim is over.
    if (fresh) {
        MStlBase* target = w.target->GetMesh();
        CopyMesh(result, target);
    }
    // The geometry is now that of the structure, so the flags come from its unit shape and no
    // longer from the part.
    w.target->isSolid = vs.unitShape.isSolid;
    w.target->unify = vs.unitShape.unify;
    w.target->graphToPoints = vs.unitShape.graphToPoints;
    w.target->thickness = vs.unitShape.thickness;
    w.target->overlapOffset2D = vs.unitShape.overlapOffset2D;
    w.produced = true;
}

} // namespace

void SetUpLabelOperator(MStlTextureOperatorCreateLabelStl& op, const Label& label, MStlBase* mesh)
{
    const LabelParameters& p = label.GetParameters();
    op.texture = label.GetTexture();
    op.mesh = mesh;
    // An empty font name leaves the operator's own default in place.
    if (!p.font.empty())
        op.font = p.font;
    op.bold = p.bold;
    op.italic = p.italic;
    op.underline = p.underline;
    op.strikeout = p.strikeout;
    op.maxEdge = p.maxEdge;
    const LabelTextSpan span = TextSpanOf(p);
    op.extentLow = span.low;
    op.extentHigh = span.high;
}

PreprocessWork::PreprocessWork() = default;
PreprocessWork::~PreprocessWork() = default;

void SetTextureDisplacementRunner(TextureDisplacementRunner runner)
{
    std::lock_guard<std::mutex> guard(RunnerLock());
    Runner() = std::move(runner);
}

bool HasTextureDisplacementRunner()
{
    std::lock_guard<std::mutex> guard(RunnerLock());
    // The answer holds for the moment of the call; another thread may set or clear the runner
    // right after.
    return bool(Runner());
}

double CoordinateToLength(int32_t value)
{
    return double(value) / StdBase::MInternalUnits::Get();
}

int32_t LengthToCoordinate(double length)
{
    // Inverse of CoordinateToLength up to rounding, with halves going away from zero. If a length
    // unit had 1000 steps, 0.0126 would become 13.
    return ClampToInt(std::llround(length * StdBase::MInternalUnits::Get()));
}

int32_t LargestTextureDisplacement(const AssemblyComponent& component)
{
    int64_t largest = 0;
    for (const auto& t : component.surfaceTextures.textures)
        if (t && t->parameters)
            largest = std::max<int64_t>({largest, std::llabs(int64_t(t->parameters->dispWhite)),
                                         std::llabs(int64_t(t->parameters->dispBlack))});
    return ClampToInt(largest);
}

size_t RandomizeStructureGraph(MStlBase& mesh, const int32_t (&minimum)[3], const int32_t (&maximum)[3],
                               StructureRandom& random)
{
    MeshGraphNodes nodes(mesh);
    VolumeStructure::RandomizeNodes(nodes, minimum, maximum, random);
    // Counts the graph's nodes, whether or not the bounds moved them; 0 means the mesh has no
    // graph points.
    return nodes.CountNodes();
}

bool RunShapePreprocessing(PreprocessWork& w)
{
    w.produced = false;
    // Both outputs are reset first, so a work record can be run again. A run with nothing to do
    // returns false with the code at done, which tells it from a cancelled one.
    w.code = kPreprocessDone;
    if (!w.component || !w.target)
        return false;
    AssemblyComponent& c = *w.component;
    const ShapePreprocessedProperties& p = w.properties;
    const bool labels = p.toLabel && AnyLabelActive(c);
    const bool textures = p.texturesApplied && AnyTextureActive(c);
    const bool structures = p.structuresApplied && AnyStructureActive(c);
    // Default properties get past this test, as their range is INT32_MAX to INT32_MIN and not the
    // unset one. Without a switch set they then run no stage and produce nothing.
    if (p.IsRangeUnset() && !labels && !textures && !structures)
        return false;
    if (w.runCounter)
        ++*w.runCounter;

    // These conditions are not those above: there one active item is enough to start a run, here
    // each stage has its own terms. Labels need a label sub-component, and a structure needs a
    // solid shape and an enabled first entry.
    const bool labelStep = p.toLabel && c.typeInfo.type == AssemblyComponentType::SubComponentLabel;
    const bool cutStep = p.cut && !p.IsRangeUnset();
    const bool textureStep = p.texturesApplied && !c.surfaceTextures.textures.empty();
    const bool structureStep = p.structuresApplied && !c.volumeStructures.items.empty() &&
                               c.volumeStructures.items.front() && c.volumeStructures.items.front()->enabled &&
                               c.shape.isSolid;
    const uint64_t stages = uint64_t(labelStep) + cutStep + textureStep + structureStep;
    // Only a caller's listener hears the run: the slicer preprocesses per zone and must not
    // raise a progress of its own each time.
    std::optional<IncrementalProgress> progress;
    // At least one step is announced, so a run without stages does not set up a progress of length
    // zero.
    if (w.progress)
        progress.emplace(w.progress, "ShapePreprocessing", std::max<uint64_t>(stages, 1), true);
    // Polled between the stages; the operators without a delegate run to their end.
    const auto stopped = [&] {
        if (progress && progress->IsAborted())
            w.code = kPreprocessCancelled;
        return w.code == kPreprocessCancelled;
    };
    const auto advance = [&] {
        if (progress)
            progress->IncValue();
    };

    Shape* source = w.working ? w.working.get() : &c.shape;
    MStlBase* sourceMesh = source->GetMesh();
    // A copy is made just when the input must be moved or its storage converted; otherwise the
    // stages read the component's mesh directly. The cloner goes into the work record so that
    // textures can be followed over this copy as well.
    if (sourceMesh && (w.transform || sourceMesh->GetStorageState() != MStlStorageState::Standard)) {
        auto holder = std::make_unique<Shape>();
        holder->CopyPropertiesFrom(*source);
        MStlStorageStateScope standard(sourceMesh, MStlStorageState::Standard);
        CopyMesh(sourceMesh, holder->GetMesh(), &w, w.transform);
        w.working = std::move(holder);
    }

    if (labelStep) {
        if (stopped())
            return w.produced;
        EmbossLabels(w);
        if (!c.labels.labels.empty())
            w.produced = true;
        advance();
    }
    if (cutStep) {
        if (stopped())
            return w.produced;
        CutToRange(w);
        advance();
    }
    if (textureStep) {
        if (stopped())
            return w.produced;
        ApplyTextures(w);
        advance();
    }
    if (structureStep) {
        if (stopped())
            return w.produced;
        // The structure stage gets its share of the whole progress, a third when three stages run.
        // Without a listener it gets a null delegate.
        FillStructure(w, progress ? progress->CreateNestedReporter(1.0 / double(stages))
                                  : boost::shared_ptr<IProgressDelegate>());
        // Checked here and not after the other stages, since this is the one stage that can set
        // the cancelled code itself.
        if (w.code == kPreprocessCancelled)
            return w.produced;
        advance();
    }
    return w.produced;
}

int PreprocessComponent(AssemblyComponent& component, const ShapePreprocessedProperties& properties,
                        int* runCounter, const boost::shared_ptr<IProgressDelegate>& progress)
{
    ShapePreprocessed* stored = component.GetPreprocessed();
    // A stored result without tracker entries was never validated, so the count is tested as well:
    // an empty set must not pass for an up-to-date one.
    if (stored && stored->properties == properties && stored->madeFor.GetCount() > 0 &&
        stored->madeFor.CheckEntriesUpToDate())
        return kPreprocessDone;
    // Made aside, so that a cancelled run leaves the stored result as it was.
    ShapePreprocessed made(false);
    // Stages before the structure filling do not set the flags, so the stored ones are carried
    // over and survive being copied back below.
    if (stored)
        made.CopyPropertiesFrom(*stored);
    PreprocessWork work;
    work.component = &component;
    work.target = &made;
    work.properties = properties;
    work.runCounter = runCounter;
    work.progress = progress;
    const bool produced = RunShapePreprocessing(work);
    // Leaves before the tracker is marked and before the stored properties change, so the next
    // call compares against the old state and runs again.
    if (work.code == kPreprocessCancelled)
        return kPreprocessCancelled;

    component.GetRenderShapesTracker().MarkChanged();
    if (!stored) {
        component.SetPreprocessed(std::make_unique<ShapePreprocessed>(false));
        stored = component.GetPreprocessed();
    }
    stored->properties = properties;
    if (produced) {
        // Must be read before ReleaseMesh, which clears the flag; otherwise the stored shape would
        // treat its mesh as borrowed and not delete it.
        const bool owned = made.OwnsMesh();
        stored->SetMesh(made.ReleaseMesh(), owned);
        stored->CopyPropertiesFrom(made);
    } else {
        // Nothing was changed, so the component's own mesh stands in, borrowed: the component goes
        // on owning it.
        stored->SetMesh(component.GetMesh(), false);
    }
    // The old entries go first, or each run would add three more. Validation comes last, once the
    // result is stored, and ties it to the present state of the component, its textures and its
    // labels.
    stored->madeFor.Clear();
    stored->madeFor.AddSlot(&component.GetTracker(), L"Preprocessed shape");
    stored->madeFor.AddSlot(&component.GetTexturesTracker(), L"Preprocessed shape");
    stored->madeFor.AddSlot(&component.GetLabelsTracker(), L"Preprocessed shape");
    stored->madeFor.ValidateAll();
    return kPreprocessDone;
}

} // namespace HvnAM
