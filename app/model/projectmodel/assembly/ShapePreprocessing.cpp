#include "model/projectmodel/assembly/ShapePreprocessing.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <mutex>

#include "common/MInternalUnits.h"
#include "kernel/boolean/operator/MrtMeshCombinations.h"
#include "kernel/boolean/operator/MrtOperatorBoolean.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlCloner.h"
#include "kernel/mesh/storage/MStlHybrid.h"
#include "kernel/mesh/textures/MStlTextureOperatorCreateLabelStl.h"
#include "kernel/modelling/structures/MStlOperatorInternalStructurePatternFiller.h"
#include "kernel/modelling/structures/VolumeStructureTrim.h"
#include "model/projectmodel/assembly/AssemblyComponent.h"

namespace HvnAM {

namespace {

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

int32_t ClampToInt(int64_t v)
{
    return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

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
    const MMTransform& m_transform;
};

// The target's content becomes a copy of the source (textures mapped along); the cloner
// stays with the work record when one is given.
void CopyMesh(MStlBase* source, MStlBase* target, PreprocessWork* work = nullptr,
              const MMTransform* transform = nullptr)
{
    target->Clear(false);
    auto cloner = std::make_unique<MStlCloner>(source, target);
    std::unique_ptr<PlacePoints> place;
    if (transform) {
        place = std::make_unique<PlacePoints>(*transform);
        cloner->transformation = place.get();
    }
    cloner->Copy();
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
        b.lo[a] = ClampToInt(std::llround(v[a]));
        b.hi[a] = ClampToInt(std::llround(v[a + 3]));
    }
    return b;
}

void EmbossLabels(PreprocessWork& w)
{
    AssemblyComponent& c = *w.component;
    MStlBase* mesh = OwnTargetMesh(*w.target);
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
        runner = Runner();
    }
    MStlBase* target = OwnTargetMesh(*w.target);
    // Displacing the target into itself goes through a copy, which the textures follow.
    std::unique_ptr<MStlBase> copy;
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
    w.produced = true;
}

void FillStructure(PreprocessWork& w)
{
    AssemblyComponent& c = *w.component;
    const VolumeStructure& vs = *c.volumeStructures.items.front();
    MStlBase* unit = vs.unitShape.GetMesh();
    MStlBase* source = CurrentMesh(w);
    if (!unit || !source)
        return;
    MStlOperatorInternalStructurePatternFillerBase::MParams params;
    const MeshBox cellBox = BoxOf(*unit);
    for (int a = 0; a < 3; ++a) {
        if (vs.useUnitSize) {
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
    params.unify = vs.unitShape.isSolid;
    params.stitch = !vs.unitShape.isSolid;
    params.fillMode = 1;
    params.mergeElements = true;

    std::unique_ptr<MStlBase> fresh;
    MStlBase* result = nullptr;
    if (!w.renderShapes) {
        result = OwnTargetMesh(*w.target);
        if (result == source) {
            fresh = std::make_unique<MStlBase>();
            result = fresh.get();
        } else {
            result->Clear(false);
        }
    } else {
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
        CopyMesh(source, turned.get(), nullptr, &rotation);
        master = turned.get();
    }
    MStlPatternFillerParams set(params);
    set.Find(PatternFillerParamNames::kBasic)->SetValue(boost::any(PatternMeshHandle(unit)));
    set.Find(PatternFillerParamNames::kMaster)->SetValue(boost::any(PatternMeshHandle(master)));
    set.Find(PatternFillerParamNames::kResult)->SetValue(boost::any(PatternMeshHandle(result)));
    MStlPatternFiller filler(set);
    filler.Operate();

    if (w.renderShapes) {
        for (const MMTransformMatrix& placement : filler.m_placements) {
            auto instance = std::make_shared<ShapeInstance>(const_cast<Shape*>(&vs.unitShape));
            instance->transform = placement;
            w.renderShapes->items.push_back(std::move(instance));
        }
        return;
    }
    if (rotate) {
        MMTransformMatrix back(rotation);
        back.Invert();
        MStlBase turnedResult;
        CopyMesh(result, &turnedResult);
        CopyMesh(&turnedResult, result, nullptr, &back);
    }
    if (vs.modePostProcess == ModePostProcess::Intersect && vs.unitShape.isSolid) {
        int code = MrtOperatorBoolean::kDone;
        // Into a mesh of its own: the boolean does not combine into one of its operands.
        MStlBase common;
        CombineMeshList(&code, &common, {source, result});
        if (code == MrtOperatorBoolean::kDone)
            CopyMesh(&common, result);
    } else if (vs.modePostProcess == ModePostProcess::Trim) {
        TrimMeshByMesh(result, source, false);
    }
    if (fresh) {
        MStlBase* target = w.target->GetMesh();
        CopyMesh(result, target);
    }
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
    if (!p.font.empty())
        op.font = p.font;
    op.bold = p.bold;
    op.italic = p.italic;
    op.underline = p.underline;
    op.strikeout = p.strikeout;
    op.maxEdge = p.maxEdge;
    op.extentLow = std::min(p.z1, p.z2);
    op.extentHigh = std::max(p.z1, p.z2);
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
    return bool(Runner());
}

double CoordinateToLength(int32_t value)
{
    return double(value) / StdBase::MInternalUnits::Get();
}

int32_t LengthToCoordinate(double length)
{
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

bool RunShapePreprocessing(PreprocessWork& w)
{
    w.produced = false;
    if (!w.component || !w.target)
        return false;
    AssemblyComponent& c = *w.component;
    const ShapePreprocessedProperties& p = w.properties;
    const bool labels = p.toLabel && AnyLabelActive(c);
    const bool textures = p.texturesApplied && AnyTextureActive(c);
    const bool structures = p.structuresApplied && AnyStructureActive(c);
    if (p.IsRangeUnset() && !labels && !textures && !structures)
        return false;
    if (w.runCounter)
        ++*w.runCounter;

    Shape* source = w.working ? w.working.get() : &c.shape;
    MStlBase* sourceMesh = source->GetMesh();
    if (sourceMesh && (w.transform || sourceMesh->GetStorageState() != MStlStorageState::Standard)) {
        auto holder = std::make_unique<Shape>();
        holder->CopyPropertiesFrom(*source);
        MStlStorageStateScope standard(sourceMesh, MStlStorageState::Standard);
        CopyMesh(sourceMesh, holder->GetMesh(), &w, w.transform);
        w.working = std::move(holder);
    }

    if (p.toLabel && c.typeInfo.type == AssemblyComponentType::SubComponentLabel) {
        EmbossLabels(w);
        if (!c.labels.labels.empty())
            w.produced = true;
    }
    if (p.cut)
        CutToRange(w);
    if (p.texturesApplied && !c.surfaceTextures.textures.empty())
        ApplyTextures(w);
    if (p.structuresApplied && !c.volumeStructures.items.empty() && c.volumeStructures.items.front() &&
        c.volumeStructures.items.front()->enabled && c.shape.isSolid)
        FillStructure(w);
    return w.produced;
}

void PreprocessComponent(AssemblyComponent& component, const ShapePreprocessedProperties& properties,
                         int* runCounter)
{
    ShapePreprocessed* stored = component.GetPreprocessed();
    if (stored && stored->properties == properties && stored->madeFor.GetCount() > 0 &&
        stored->madeFor.CheckEntriesUpToDate())
        return;
    component.GetRenderShapesTracker().MarkChanged();
    if (!stored) {
        component.SetPreprocessed(std::make_unique<ShapePreprocessed>(false));
        stored = component.GetPreprocessed();
    }
    PreprocessWork work;
    work.component = &component;
    work.target = stored;
    work.properties = properties;
    work.runCounter = runCounter;
    const bool produced = RunShapePreprocessing(work);
    stored->properties = properties;
    if (!produced)
        stored->SetMesh(component.GetMesh(), false);
    stored->madeFor.Clear();
    stored->madeFor.AddSlot(&component.GetTracker(), L"Preprocessed shape");
    stored->madeFor.AddSlot(&component.GetTexturesTracker(), L"Preprocessed shape");
    stored->madeFor.AddSlot(&component.GetLabelsTracker(), L"Preprocessed shape");
    stored->madeFor.ValidateAll();
}

} // namespace HvnAM
