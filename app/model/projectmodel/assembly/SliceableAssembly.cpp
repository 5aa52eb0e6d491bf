#include "model/projectmodel/assembly/SliceableAssembly.h"

#include <algorithm>
#include <cmath>
#include <cwchar>

#include "common/MInternalUnits.h"
#include "kernel/formats/MStlBaseElementInfo.h"
#include "kernel/geometry/transforms/MMTransformStack.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlBaseProperties.h"
#include "kernel/mesh/textures/MStlTextureOperatorCreateLabelStl.h"
#include "model/projectmodel/Assembly.h"
#include "model/projectmodel/assembly/AssemblyComponent.h"
#include "model/projectmodel/assembly/ShapePreprocessing.h"
#include "platform/win/system/WallClock.h"
#include "slicing/operations/M2DSliceOffset.h"
#include "slicing/operations/M2DSliceOperators.h"
#include "slicing/properties/PersistentProperties.h"
#include "slicing/slicer/AssemblyLookupTables.h"

namespace HvnAM {

namespace {

constexpr int32_t kEmptyMin = 2147483647;
constexpr int32_t kEmptyMax = -2147483647 - 1;

struct Box {
    int32_t v[6] = {kEmptyMin, kEmptyMax, kEmptyMin, kEmptyMax, kEmptyMin, kEmptyMax}; // minX maxX minY maxY minZ maxZ

    static Box Of(ISliceable& s)
    {
        Box b;
        s.GetBoundingBox(b.v[0], b.v[1], b.v[2], b.v[3], b.v[4], b.v[5]);
        return b;
    }
    void Unite(const Box& o)
    {
        for (int a = 0; a < 3; ++a) {
            v[2 * a] = std::min(v[2 * a], o.v[2 * a]);
            v[2 * a + 1] = std::max(v[2 * a + 1], o.v[2 * a + 1]);
        }
    }
    void Intersect(const Box& o)
    {
        for (int a = 0; a < 3; ++a) {
            v[2 * a] = std::max(v[2 * a], o.v[2 * a]);
            v[2 * a + 1] = std::min(v[2 * a + 1], o.v[2 * a + 1]);
        }
    }
    void Out(int32_t& minX, int32_t& maxX, int32_t& minY, int32_t& maxY, int32_t& minZ, int32_t& maxZ) const
    {
        minX = v[0];
        maxX = v[1];
        minY = v[2];
        maxY = v[3];
        minZ = v[4];
        maxZ = v[5];
    }
};

// The output's contours replaced by the result of combining them with another layer.
template <class Combine>
void CombineInto(M2DSlice& slice, const M2DSliceContourLayer& other, Combine combine)
{
    M2DSliceContoursAccess contours = slice.EditContours();
    M2DSliceContourLayer result;
    result.SetDefaultVectorType(contours->GetDefaultVectorType());
    combine(*contours, other, result);
    contours->DeleteAllContours();
    TransferContours(result, *contours, true);
}

void IntersectInto(M2DSlice& slice, const M2DSliceContourLayer& other)
{
    CombineInto(slice, other, IntersectContourLayers);
}

void UniteInto(M2DSlice& slice, const M2DSliceContourLayer& other)
{
    CombineInto(slice, other, UniteContourLayers);
}

void SubtractFrom(M2DSlice& slice, const M2DSliceContourLayer& other)
{
    CombineInto(slice, other, SubtractContourLayers);
}

// The source's vector blocks moved after the target's.
void MoveVectors(M2DSlice& source, M2DSlice& target)
{
    M2DSliceVectorsAccess from = source.EditVectors();
    M2DSliceVectorsAccess to = target.EditVectors();
    while (M2DSliceVectorBlock* b = from->head) {
        from->UnlinkBlock(b);
        to->AppendBlock(b);
    }
}

void MovePoints(M2DSlice& source, M2DSlice& target)
{
    M2DSlicePointsAccess from = source.EditPoints();
    M2DSlicePointsAccess to = target.EditPoints();
    while (M2DSlicePointBlock* b = from->head) {
        from->UnlinkBlock(b);
        to->AppendBlock(b);
    }
}

// The layer is one outer rectangle (its points all on its box, its area the box's) holding
// the bounds, so that intersecting with it changes nothing.
bool RectangleCovers(const M2DSliceContourLayer& layer, const M2DSliceBounds& bounds)
{
    const M2DSliceContour* c = layer.head;
    if (!c || c->next || !c->closed || !c->outer || c->pointCount < 4)
        return false;
    M2DSliceBounds box;
    const M2DSliceContourPoint* p = c->head;
    for (uint32_t i = 0; i < c->pointCount; ++i, p = static_cast<const M2DSliceContourPoint*>(p->next))
        box.Add(p->x, p->y);
    p = c->head;
    for (uint32_t i = 0; i < c->pointCount; ++i, p = static_cast<const M2DSliceContourPoint*>(p->next))
        if (p->x != box.minX && p->x != box.maxX && p->y != box.minY && p->y != box.maxY)
            return false;
    const double area = (double(box.maxX) - box.minX) * (double(box.maxY) - box.minY);
    return std::fabs(c->GetArea() - area) < 0.5 && box.minX <= bounds.minX && box.maxX >= bounds.maxX &&
           box.minY <= bounds.minY && box.maxY >= bounds.maxY;
}

// Slices one child into `target` under the caller's layer, passing its messages on.
bool SliceChild(ISliceable& child, ISliceable::ContextSlice& context, M2DSlice& target)
{
    ISliceable::ContextSlice inner;
    inner.target = &target;
    inner.layerZRange = context.layerZRange;
    const bool ok = child.Slice(inner);
    context.messages.insert(context.messages.end(), inner.messages.begin(), inner.messages.end());
    return ok;
}

std::unique_ptr<MMTransform> CloneOrIdentity(const MMTransform* t)
{
    return std::unique_ptr<MMTransform>(t ? t->Clone() : new MMTransformMatrix());
}

// The largest multiple of the step not above the value, negative values included.
int64_t FloorMultiple(int64_t value, int64_t step)
{
    int64_t q = value / step;
    if (value % step != 0 && value < 0)
        --q;
    return q * step;
}

std::wstring ComponentName(const AssemblyComponent& c)
{
    if (!c.GetName().empty())
        return c.GetName();
    if (MStlBase* mesh = c.GetMesh())
        if (const wchar_t* name = mesh->GetName())
            return name;
    return {};
}

struct IndexTables {
    NameIndexLookupTable process;
    NameIndexLookupTable postProcess;
    AssemblyNameLookupTable names;
    int32_t assembly = 0;
    int32_t counter = 1;
};

void VisitComponent(SliceableAssemblyComponent& adapter, IndexTables& t)
{
    AssemblyComponent& c = *adapter.GetComponent();
    const auto& instances = adapter.GetInstances();
    t.names.Insert(UniqueAssemblyId(t.assembly, t.counter, ComponentName(c)));
    ++t.counter;
    using Info = M2DSliceVectorTypeInfo;
    for (const auto& instance : instances) {
        Info& tag = instance->typeInfo;
        tag.indices[Info::IndexProcessParameters] = int16_t(t.process.Lookup(c.processParameterSet));
        tag.indices[Info::IndexPostProcessParameters] = int16_t(t.postProcess.Lookup(c.postProcessParameterSet));
        tag.indices[Info::IndexModel] = int16_t(t.assembly);
        tag.indices[Info::IndexBorder] = int16_t(t.counter);
        if (IsSupportComponent(c))
            tag.flags |= Info::IsSupport;
        for (const auto& label : instance->GetLabels()) {
            label->typeInfo.indices[Info::IndexProcessParameters] = int16_t(t.process.Lookup(L"Label"));
            label->typeInfo.indices[Info::IndexPostProcessParameters] = int16_t(t.postProcess.Lookup(L"Label"));
        }
        for (const auto& sub : instance->GetSubComponents()) {
            VisitComponent(*sub, t);
            t.names.Insert(UniqueAssemblyId(t.assembly, t.counter, ComponentName(*sub->GetComponent())));
        }
    }
}

} // namespace

// ---- helpers ----

bool IsSupportComponent(const AssemblyComponent& component)
{
    const AssemblyComponent* owner = &component;
    if (MStlBase* mesh = owner->GetMesh(); mesh && mesh->GetProperties().isSupport)
        return true;
    return component.typeInfo.isSupport;
}

std::vector<std::wstring> SplitLabelTemplate(const std::wstring& text)
{
    std::vector<std::wstring> pieces(1);
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'%') {
            if (i + 1 == text.size())
                break; // a lone "%" at the very end is dropped
            if (text[i + 1] == L'%') {
                pieces.emplace_back();
                ++i;
                continue;
            }
        }
        pieces.back() += text[i];
    }
    return pieces;
}

bool ExpandLabelTemplate(const std::wstring& text, const PersistentProperties* properties, std::wstring& result)
{
    result.clear();
    bool complete = true;
    const std::vector<std::wstring> pieces = SplitLabelTemplate(text);
    std::tm now{};
    bool haveDate = false;
    auto date = [&]() -> const std::tm& {
        if (!haveDate) {
            now = hvn::win::LocalTimeNow();
            haveDate = true;
        }
        return now;
    };
    for (size_t i = 0; i < pieces.size(); ++i) {
        const std::wstring& piece = pieces[i];
        if (i % 2 == 0) {
            result += piece;
            continue;
        }
        if (properties) {
            const auto* p = dynamic_cast<const PersistentProperty<std::wstring>*>(properties->Find(piece));
            if (p && !p->IsDeleted()) {
                result += p->GetValue();
                continue;
            }
        }
        wchar_t buffer[16];
        if (piece == L"YYYY") {
            std::swprintf(buffer, 16, L"%04d", date().tm_year + 1900);
        } else if (piece == L"YY") {
            std::swprintf(buffer, 16, L"%02d", (date().tm_year + 1900) % 100);
        } else if (piece == L"MM") {
            std::swprintf(buffer, 16, L"%02d", date().tm_mon + 1);
        } else if (piece == L"DD") {
            std::swprintf(buffer, 16, L"%02d", date().tm_mday);
        } else {
            result += L"%%" + piece + L"%%";
            complete = false;
            continue;
        }
        result += buffer;
    }
    return complete;
}

int32_t SliceZoneWidth(const AssemblyComponent& component)
{
    int32_t width = INT32_MAX;
    const int32_t tenMm = int32_t(std::llround(10.0 * StdBase::MInternalUnits::Get()));
    for (const auto& t : component.surfaceTextures.textures) {
        if (!t || !t->parameters)
            continue;
        const int32_t w = t->parameters->sliceZoneWidth;
        width = w <= 0 ? tenMm : std::min(width, w);
    }
    return width;
}

void SliceZoneRange(int32_t bottom, int32_t width, int32_t thickness, int32_t& from, int32_t& to)
{
    const int64_t start = FloorMultiple(bottom, std::max(width, 1));
    from = int32_t(std::clamp<int64_t>(start - thickness, INT32_MIN, INT32_MAX));
    to = int32_t(std::clamp<int64_t>(start + int64_t(width) + thickness, INT32_MIN, INT32_MAX));
}

// ---- shape ----

SliceableShape::SliceableShape(const Shape* shape, const MMTransform* transform)
    : MSliceableStlBase(transform, shape ? shape->GetMesh() : nullptr), m_shape(shape)
{
    if (!shape)
        return;
    asVectors = !shape->isSolid;
    graphEdgesAsPoints = shape->graphToPoints;
    if (!shape->isSolid && shape->thickness != 0) {
        thicken = true;
        thickenWidth = shape->thickness;
    }
}

bool SliceableShape::Slice(ContextSlice& context)
{
    const bool result = MSliceableStlBase::Slice(context);
    if (m_shape && context.target) {
        if (m_shape->unify) {
            M2DSliceContoursAccess contours = context.target->EditContours();
            UniteContours(*contours);
        }
        if (m_shape->overlapOffset2D != 0) {
            M2DSliceContoursAccess contours = context.target->EditContours();
            OffsetSliceContours(nullptr, *contours, *contours, -m_shape->overlapOffset2D);
        }
    }
    return result;
}

// ---- volume structure ----

SliceableVolumeStructure::SliceableVolumeStructure(const VolumeStructure* structure)
    : SliceableShape(structure ? &structure->unitShape : nullptr, nullptr), m_structure(structure)
{
}

bool SliceableVolumeStructure::TileLayer(M2DSlice& pattern, const M2DSliceZRange& layer, int32_t minX, int32_t maxX,
                                         int32_t minY, int32_t maxY)
{
    if (!m_structure || !GetMesh())
        return false;
    Box cell = Box::Of(*this);
    const int64_t h = int64_t(cell.v[5]) - cell.v[4];
    if (h <= 0)
        return false;
    int64_t local = (int64_t(layer.reportedValue) - m_structure->offset[2]) % h;
    if (local < 0)
        local += h;

    M2DSlice cellSlice;
    CopyDefaultVectorTypes(pattern, cellSlice);
    ContextSlice context;
    context.target = &cellSlice;
    context.layerZRange = M2DSliceZRange(int32_t(cell.v[4] + local), layer.thickness, 1, 1);
    SliceableShape::Slice(context);

    const VolumeStructure& s = *m_structure;
    const int64_t pitchX = s.useUnitSize ? int64_t(cell.v[1]) - cell.v[0] : int64_t(s.size[0]);
    const int64_t pitchY = s.useUnitSize ? int64_t(cell.v[3]) - cell.v[2] : int64_t(s.size[1]);
    // A pitch of nothing would never leave the region.
    if (pitchX <= 0 || pitchY <= 0)
        return false;
    const int64_t x0 = int64_t(minX) - s.offset[0], x1 = int64_t(maxX) - s.offset[0];
    const int64_t y0 = int64_t(minY) - s.offset[1], y1 = int64_t(maxY) - s.offset[1];
    const int64_t firstX = FloorMultiple(x0, pitchX), firstY = FloorMultiple(y0, pitchY);
    // A solid cell whose layer is its whole pitch joins its neighbours into one block: the
    // union of the tiles is the rectangle they cover, made at once.
    if (s.unitShape.isSolid) {
        M2DSliceContoursAccess cellContours = cellSlice.EditContours();
        M2DSliceBounds pitchBox;
        pitchBox.Add(cell.v[0], cell.v[2]);
        pitchBox.Add(int32_t(cell.v[0] + pitchX), int32_t(cell.v[2] + pitchY));
        if (int64_t(cell.v[1]) - cell.v[0] == pitchX && int64_t(cell.v[3]) - cell.v[2] == pitchY &&
            cellSlice.GetVectors().IsEmpty() && cellSlice.GetPoints().IsEmpty() &&
            RectangleCovers(*cellContours, pitchBox)) {
            if (x1 <= firstX || y1 <= firstY)
                return true;
            const M2DSliceContour* only = cellContours->head;
            const int64_t lastX = firstX + ((x1 - firstX + pitchX - 1) / pitchX) * pitchX;
            const int64_t lastY = firstY + ((y1 - firstY + pitchY - 1) / pitchY) * pitchY;
            M2DSliceContoursAccess out = pattern.EditContours();
            M2DSliceContour* block = out->AddContour();
            block->SetVectorType(only->GetVectorType());
            const int32_t ax = int32_t(firstX), ay = int32_t(firstY), bx = int32_t(lastX), by = int32_t(lastY);
            block->AddPoint(ax, ay);
            block->AddPoint(ax, by);
            block->AddPoint(bx, by);
            block->AddPoint(bx, ay);
            block->outer = 1;
            out.Release();
            TranslateSlice(s.offset[0], s.offset[1], pattern);
            return true;
        }
    }
    M2DSliceOperatorMerge merge(&pattern);
    for (int64_t x = firstX; x < x1; x += pitchX) {
        for (int64_t y = firstY; y < y1; y += pitchY) {
            M2DSlice tile(cellSlice);
            TranslateSlice(int32_t(x - cell.v[0]), int32_t(y - cell.v[2]), tile);
            merge.Apply(tile);
        }
    }
    if (s.unitShape.isSolid) {
        M2DSliceContoursAccess contours = pattern.EditContours();
        UniteContours(*contours);
    }
    TranslateSlice(s.offset[0], s.offset[1], pattern);
    return true;
}

// ---- label ----

SliceableLabel::SliceableLabel(const Label* label, const MMTransform* transform) : m_label(label), m_transform(transform)
{
}

SliceableLabel::~SliceableLabel() = default;

void SliceableLabel::Build()
{
    if (m_shape)
        return;
    m_shape = std::make_unique<Shape>();
    if (m_label) {
        const LabelParameters& p = m_label->GetParameters();
        ExpandLabelTemplate(p.templateText, GetSourceProperties().get(), m_text);
        MStlTextureOperatorCreateLabelStl op;
        SetUpLabelOperator(op, *m_label, m_shape->GetMesh());
        op.text = m_text;
        op.height = p.height;
        op.Run();
    }
    m_sliceable = std::make_unique<SliceableShape>(m_shape.get(), m_transform);
}

void SliceableLabel::GetBoundingBox(int32_t& minX, int32_t& maxX, int32_t& minY, int32_t& maxY, int32_t& minZ,
                                    int32_t& maxZ)
{
    Build();
    if (m_shape->GetMesh()->CountTriangles() == 0) {
        Box().Out(minX, maxX, minY, maxY, minZ, maxZ);
        return;
    }
    m_sliceable->GetBoundingBox(minX, maxX, minY, maxY, minZ, maxZ);
}

bool SliceableLabel::Slice(ContextSlice& context)
{
    Build();
    if (!context.target)
        return false;
    DefaultVectorTypeOverride tag(*context.target, typeInfo, true);
    return m_sliceable->Slice(context);
}

// ---- instance ----

SliceableAssemblyComponentInstance::SliceableAssemblyComponentInstance(std::unique_ptr<MMTransform> transform,
                                                                       AssemblyComponent* component)
    : m_transform(std::move(transform)), m_component(component)
{
}

SliceableAssemblyComponentInstance::~SliceableAssemblyComponentInstance() = default;

void SliceableAssemblyComponentInstance::MakeShapeAdapter()
{
    AssemblyComponent& c = *m_component;
    if (c.IsPreprocessedPending())
        c.ApplyPreprocessed(false);
    const Shape* shape = c.GetPreprocessed() ? static_cast<const Shape*>(c.GetPreprocessed()) : &c.shape;
    m_shape = std::make_unique<SliceableShape>(shape, m_transform.get());
    if (IsSupportComponent(c)) {
        m_shape->asVectors = true;
        m_shape->vectorType.flags |= M2DSliceVectorTypeInfo::IsSupport;
    }
}

void SliceableAssemblyComponentInstance::Build()
{
    if (m_built)
        return;
    m_built = true;
    AssemblyComponent& c = *m_component;
    m_working = std::make_unique<ShapePreprocessed>(true);
    if (ShapePreprocessed* stored = c.GetPreprocessed()) {
        m_working->properties = stored->properties;
        m_working->SetMesh(stored->GetMesh(), false);
        if (MStlDependency<MStlBaseElementInfoStlDependency>::FindData(stored->GetMesh()))
            m_limit = std::make_unique<SliceableShape>(&c.shape, m_transform.get());
    }
    MakeShapeAdapter();
    for (const auto& s : c.volumeStructures.items)
        if (s && s->enabled)
            m_structures.push_back(std::make_shared<SliceableVolumeStructure>(s.get()));
    for (const auto& l : c.labels.labels) {
        auto label = std::make_shared<SliceableLabel>(l.get(), m_transform.get());
        label->SetSourceProperties(GetSourceProperties());
        m_labels.push_back(std::move(label));
    }
    for (const auto& sub : c.GetSubComponents()) {
        auto adapter = std::make_shared<SliceableAssemblyComponent>(sub.get(), m_transform.get());
        adapter->SetSourceProperties(GetSourceProperties());
        m_subComponents.push_back(std::move(adapter));
    }
}

const std::vector<std::shared_ptr<SliceableLabel>>& SliceableAssemblyComponentInstance::GetLabels()
{
    Build();
    return m_labels;
}

const std::vector<std::shared_ptr<SliceableAssemblyComponent>>& SliceableAssemblyComponentInstance::GetSubComponents()
{
    Build();
    return m_subComponents;
}

const std::vector<std::shared_ptr<SliceableVolumeStructure>>& SliceableAssemblyComponentInstance::GetVolumeStructures()
{
    Build();
    return m_structures;
}

void SliceableAssemblyComponentInstance::GetBoundingBox(int32_t& minX, int32_t& maxX, int32_t& minY, int32_t& maxY,
                                                        int32_t& minZ, int32_t& maxZ)
{
    Build();
    Box box = Box::Of(*m_shape);
    for (const auto& sub : m_subComponents) {
        const int32_t mode = sub->GetComponent()->buildMode.modeToMain;
        if (mode == AssemblyComponentBuildMode::eSubtract)
            continue;
        const Box other = Box::Of(*sub);
        if (mode == AssemblyComponentBuildMode::eIntersect)
            box.Intersect(other);
        else
            box.Unite(other);
    }
    box.Out(minX, maxX, minY, maxY, minZ, maxZ);
}

void SliceableAssemblyComponentInstance::UpdatePreprocessed(const M2DSliceZRange& layer)
{
    ShapePreprocessedProperties& applied = m_working->properties;
    if (layer.lowerZ >= applied.rangeFrom && layer.upperZ <= applied.rangeTo)
        return;
    m_shape.reset();
    ++m_preprocessRuns;
    PreprocessWork work;
    work.component = m_component;
    work.target = m_working.get();
    work.transform = m_transform.get();
    work.properties.toLabel = false;
    work.properties.texturesApplied = true;
    work.properties.structuresApplied = false;
    work.properties.labelsApplied = false;
    work.properties.rangeFrom = INT32_MIN;
    work.properties.rangeTo = INT32_MAX;
    if (!m_component->surfaceTextures.textures.empty()) {
        const int32_t width = SliceZoneWidth(*m_component);
        if (width < INT32_MAX) {
            work.properties.cut = true;
            SliceZoneRange(layer.lowerZ, width, layer.thickness, work.properties.rangeFrom, work.properties.rangeTo);
        }
    }
    if (RunShapePreprocessing(work)) {
        // Already placed by the preprocessing.
        m_shape = std::make_unique<SliceableShape>(m_working.get(), nullptr);
        if (IsSupportComponent(*m_component)) {
            m_shape->asVectors = true;
            m_shape->vectorType.flags |= M2DSliceVectorTypeInfo::IsSupport;
        }
    } else {
        MakeShapeAdapter();
    }
    applied.toLabel = work.properties.toLabel;
    applied.texturesApplied = work.properties.texturesApplied;
    applied.structuresApplied = work.properties.structuresApplied;
    applied.labelsApplied = work.properties.labelsApplied;
    applied.rangeFrom = work.properties.rangeFrom;
    applied.rangeTo = work.properties.rangeTo;
}

bool SliceableAssemblyComponentInstance::Slice(ContextSlice& context)
{
    if (!context.target)
        return false;
    M2DSlice& out = *context.target;
    out.Clear();
    Build();
    UpdatePreprocessed(context.layerZRange);
    AssemblyComponent& c = *m_component;
    {
        DefaultVectorTypeOverride tag(out, typeInfo, true);
        if (c.buildMode.mode != AssemblyComponentBuildMode::Void)
            SliceChild(*m_shape, context, out);

        for (const auto& sub : m_subComponents) {
            M2DSlice own;
            CopyDefaultVectorTypes(out, own);
            SliceContextAssemblyComponent subContext;
            subContext.layerZRange = context.layerZRange;
            subContext.target = &own;
            subContext.parent = &out;
            sub->Slice(subContext);
            context.messages.insert(context.messages.end(), subContext.messages.begin(), subContext.messages.end());
        }

        if (m_limit) {
            M2DSlice limit;
            SliceChild(*m_limit, context, limit);
            M2DSliceContoursAccess limitContours = limit.EditContours();
            IntersectInto(out, *limitContours);
        }

        M2DSlice solidLabels;
        CopyDefaultVectorTypes(out, solidLabels);
        for (const auto& label : m_labels) {
            M2DSlice own;
            CopyDefaultVectorTypes(out, own);
            SliceChild(*label, context, own);
            M2DSliceContoursAccess labelContours = own.EditContours();
            switch (label->GetLabel() ? label->GetLabel()->GetParameters().mode3D : LabelMode3D(-1)) {
            case LabelMode3D::Raised:
                UniteInto(out, *labelContours);
                break;
            case LabelMode3D::Engraved:
                SubtractFrom(out, *labelContours);
                break;
            case LabelMode3D::Solid: {
                M2DSliceContoursAccess solid = solidLabels.EditContours();
                TransferContours(*labelContours, *solid, true);
                break;
            }
            default:
                break;
            }
        }

        if (!m_working->properties.structuresApplied && !m_structures.empty()) {
            SliceableVolumeStructure& vs = *m_structures.front();
            out.UpdateBounds();
            const M2DSliceBounds bounds = out.GetBounds();
            M2DSlice pattern;
            CopyDefaultVectorTypes(out, pattern);
            if (!bounds.IsEmpty() &&
                vs.TileLayer(pattern, context.layerZRange, bounds.minX, bounds.maxX, bounds.minY, bounds.maxY)) {
                if (vs.GetStructure()->unitShape.isSolid) {
                    M2DSliceContoursAccess patternContours = pattern.EditContours();
                    // Cells that join into one block over the whole layer cut nothing away.
                    if (!RectangleCovers(*patternContours, bounds))
                        IntersectInto(out, *patternContours);
                } else {
                    M2DSliceContoursAccess outContours = out.EditContours();
                    M2DSliceContoursAccess patternContours = pattern.EditContours();
                    M2DSliceContourLayer clipped;
                    clipped.SetDefaultVectorType(patternContours->GetDefaultVectorType());
                    ClipContours(*patternContours, clipped, *outContours, true);
                    {
                        M2DSliceVectorsAccess patternVectors = pattern.EditVectors();
                        ClipVectors(*patternVectors, *outContours);
                    }
                    outContours->DeleteAllContours();
                    TransferContours(clipped, *outContours, true);
                    outContours.Release();
                    patternContours.Release();
                    MoveVectors(pattern, out);
                    MovePoints(pattern, out);
                }
            }
        }

        M2DSlice::Append(out, solidLabels, true);

        if (auto* sub = dynamic_cast<SliceContextAssemblyComponent*>(&context))
            ApplyBuildMode(*sub);
    }
    return true;
}

void SliceableAssemblyComponentInstance::ApplyBuildMode(SliceContextAssemblyComponent& context)
{
    if (!context.target || !context.parent)
        return;
    M2DSlice& s = *context.target;
    M2DSlice& p = *context.parent;
    const AssemblyComponentBuildMode& mode = m_component->buildMode;
    if (mode.mode == AssemblyComponentBuildMode::IntersectedArea) {
        M2DSliceContoursAccess parentContours = p.EditContours();
        IntersectInto(s, *parentContours);
    }
    switch (mode.modeToMain) {
    case AssemblyComponentBuildMode::eMerge:
        M2DSlice::Append(p, s, true);
        break;
    case AssemblyComponentBuildMode::eSubtract: {
        M2DSliceContoursAccess own = s.EditContours();
        SubtractFrom(p, *own);
        own.Release();
        MoveVectors(s, p);
        break;
    }
    case AssemblyComponentBuildMode::eUnite: {
        M2DSliceContoursAccess own = s.EditContours();
        UniteInto(p, *own);
        own.Release();
        MoveVectors(s, p);
        break;
    }
    case AssemblyComponentBuildMode::eIntersect: {
        M2DSliceContoursAccess own = s.EditContours();
        IntersectInto(p, *own);
        own.Release();
        MoveVectors(s, p);
        break;
    }
    case AssemblyComponentBuildMode::eCoreArea: {
        M2DSliceVectorTypeInfo core;
        core.indices[M2DSliceVectorTypeInfo::IndexCore3D] = 0;
        MergeVectorTypeIntoItems(core, s);
        M2DSliceContoursAccess own = s.EditContours();
        M2DSliceContoursAccess additional = p.EditAdditionalContours();
        TransferContours(*own, *additional, true);
        break;
    }
    default:
        break;
    }
}

// ---- component ----

SliceableAssemblyComponent::SliceableAssemblyComponent(AssemblyComponent* component,
                                                       const MMTransform* parentTransform)
    : m_component(component), m_parentTransform(parentTransform)
{
}

SliceableAssemblyComponent::~SliceableAssemblyComponent() = default;

const std::vector<std::shared_ptr<SliceableAssemblyComponentInstance>>& SliceableAssemblyComponent::GetInstances()
{
    const auto& placements = m_component->instances.items;
    if (m_instances.size() != placements.size()) {
        // Placements that changed in number are rebuilt whole, not appended to the old list.
        m_instances.clear();
        for (const auto& placement : placements) {
            auto stack = std::make_unique<MMTransformStack>();
            stack->Append(CloneOrIdentity(m_parentTransform).release());
            stack->Append(placement ? placement->transform.Clone() : new MMTransformMatrix());
            auto instance = std::make_shared<SliceableAssemblyComponentInstance>(
                std::unique_ptr<MMTransform>(stack->Clone()), m_component);
            instance->SetSourceProperties(GetSourceProperties());
            m_instances.push_back(std::move(instance));
        }
    }
    return m_instances;
}

void SliceableAssemblyComponent::GetBoundingBox(int32_t& minX, int32_t& maxX, int32_t& minY, int32_t& maxY,
                                                int32_t& minZ, int32_t& maxZ)
{
    Box box;
    for (const auto& instance : GetInstances())
        box.Unite(Box::Of(*instance));
    box.Out(minX, maxX, minY, maxY, minZ, maxZ);
}

bool SliceableAssemblyComponent::Slice(ContextSlice& context)
{
    const auto& instances = GetInstances();
    if (!context.target)
        return false;
    // A sub-component's placements each combine themselves into the parent; the main
    // component's placements would clear one another in the shared output, so each slices
    // on its own and all of them are gathered there.
    if (dynamic_cast<SliceContextAssemblyComponent*>(&context) || instances.size() <= 1) {
        for (const auto& instance : instances)
            instance->Slice(context);
        return true;
    }
    M2DSlice& out = *context.target;
    out.Clear();
    for (const auto& instance : instances) {
        M2DSlice own;
        CopyDefaultVectorTypes(out, own);
        SliceChild(*instance, context, own);
        M2DSlice::Append(out, own, true);
    }
    return true;
}

// ---- assembly ----

SliceableAssembly::SliceableAssembly(const MMTransform* transform, Assembly* assembly)
    : m_transform(transform), m_assembly(assembly)
{
    typeInfo.type = M2DSliceVectorTypeInfo::Border;
}

SliceableAssembly::~SliceableAssembly() = default;

SliceableAssemblyComponent& SliceableAssembly::GetMainComponent()
{
    if (!m_main) {
        if (!m_transform)
            m_identity = std::make_unique<MMTransformMatrix>();
        m_main = std::make_unique<SliceableAssemblyComponent>(m_assembly->GetMainComponent(),
                                                              m_transform ? m_transform : m_identity.get());
        m_main->SetSourceProperties(GetSourceProperties());
    }
    return *m_main;
}

void SliceableAssembly::GetBoundingBox(int32_t& minX, int32_t& maxX, int32_t& minY, int32_t& maxY, int32_t& minZ,
                                       int32_t& maxZ)
{
    GetMainComponent().GetBoundingBox(minX, maxX, minY, maxY, minZ, maxZ);
}

bool SliceableAssembly::Slice(ContextSlice& context)
{
    SliceableAssemblyComponent& main = GetMainComponent();
    if (!context.target)
        return false;
    DefaultVectorTypeOverride tag(*context.target, typeInfo, true);
    main.Slice(context);
    return true;
}

void SliceableAssembly::AssignIdentifiers(void*)
{
    IndexTables tables;
    VisitComponent(GetMainComponent(), tables);
}

} // namespace HvnAM
