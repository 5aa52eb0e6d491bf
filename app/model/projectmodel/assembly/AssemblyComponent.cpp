#include "model/projectmodel/assembly/AssemblyComponent.h"

#include <algorithm>

#include "kernel/geometry/transforms/MMTransform.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlBaseProperties.h"
#include "kernel/mesh/core/MStlCloner.h"
#include "kernel/mesh/tracking/MStlRevisionGuid.h"
#include "model/projectmodel/Assembly.h"
#include "model/projectmodel/assembly/ShapePreprocessing.h"
#include "slicing/properties/PersistentProperties.h"
#include "xmlpersist/MSAXReader.h"
#include "xmlpersist/MSAXWriter.h"

namespace HvnAM {

namespace {

constexpr const wchar_t* kComponentTypeTexts[] = {L"MainComponent", L"SubComponentGeneric", L"SubComponentLabel",
                                                  L"SubComponentSupport"};
constexpr const wchar_t* kModeToMainTexts[] = {L"eMerge", L"eSubtract", L"eUnite", L"eIntersect", L"eCoreArea"};
constexpr const wchar_t* kModeTexts[] = {L"Void", L"IntersectedArea", L"Complete"};

template <size_t N>
std::wstring TableText(const wchar_t* const (&table)[N], int32_t value)
{
    return value >= 0 && size_t(value) < N ? table[value] : L"";
}

template <size_t N>
int32_t TableValue(const wchar_t* const (&table)[N], const std::wstring& text)
{
    for (size_t i = 0; i < N; ++i)
        if (text == table[i])
            return int32_t(i);
    return 0;
}

void SetComponentObjectType(Object& object)
{
    if (PersistentProperties* p = object.GetProperties())
        p->Insert(L"ObjectType", std::make_unique<PersistentProperty<std::wstring>>(L"TypeAssemblyComponent"));
}

void Widen(int32_t* lo, int32_t* hi, int32_t boxLo, int32_t boxHi)
{
    *lo = std::min(*lo, boxLo);
    *hi = std::max(*hi, boxHi);
}

} // namespace

std::wstring ComponentTypeText(AssemblyComponentType type)
{
    return TableText(kComponentTypeTexts, int32_t(type));
}

AssemblyComponentType ComponentTypeFromText(const std::wstring& text)
{
    return AssemblyComponentType(TableValue(kComponentTypeTexts, text));
}

std::wstring AssemblyComponentBuildMode::ModeToMainText(int32_t value)
{
    return TableText(kModeToMainTexts, value);
}

int32_t AssemblyComponentBuildMode::ModeToMainFromText(const std::wstring& text)
{
    return TableValue(kModeToMainTexts, text);
}

std::wstring AssemblyComponentBuildMode::ModeText(int32_t value)
{
    return TableText(kModeTexts, value);
}

int32_t AssemblyComponentBuildMode::ModeFromText(const std::wstring& text)
{
    return TableValue(kModeTexts, text);
}

// ---------------------------------------------------------------------------------------
// Type info and build mode

bool AssemblyComponentTypeInfo::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    if (tag == L"Type") {
        std::wstring text;
        reader.ReadValue(text);
        type = ComponentTypeFromText(text);
        return true;
    }
    if (tag == L"PartID")
        return reader.ReadValue(partID), true;
    if (tag == L"IsSupport") {
        if (reader.ReadValue(isSupport))
            if (MStlBase* mesh = m_owner ? m_owner->GetMesh() : nullptr)
                mesh->GetProperties().isSupport = isSupport;
        return true;
    }
    return false;
}

bool AssemblyComponentTypeInfo::Write(MSAXWriter& writer) const
{
    const std::wstring text = ComponentTypeText(type);
    if (!WriteTextElement(writer, L"Type", text))
        return false;
    WriteUIntElement(writer, L"PartID", partID);
    MStlBase* mesh = m_owner ? m_owner->GetMesh() : nullptr;
    const bool support = mesh && mesh->GetProperties().isSupport ? true : isSupport;
    WriteBoolElement(writer, L"IsSupport", support);
    return true;
}

bool AssemblyComponentBuildMode::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    std::wstring text;
    if (tag == L"ModeToMain") {
        reader.ReadValue(text);
        modeToMain = ModeToMainFromText(text);
        return true;
    }
    if (tag == L"Mode") {
        reader.ReadValue(text);
        mode = ModeFromText(text);
        return true;
    }
    return false;
}

bool AssemblyComponentBuildMode::Write(MSAXWriter& writer) const
{
    return WriteTextElement(writer, L"ModeToMain", ModeToMainText(modeToMain)) &&
           WriteTextElement(writer, L"Mode", ModeText(mode));
}

// ---------------------------------------------------------------------------------------
// Render shapes

RenderShapes::RenderShapes(AssemblyComponent* component)
    : ShapeInstances(&component->shape), m_component(component)
{
    Clear();
    m_slot.RegisterCacheSlot(&component->GetRenderShapesTracker(), L"RenderShapes");
}

void RenderShapes::Update()
{
    if (m_slot.IsValid())
        return;
    Clear();
    if (structuresPreview && !m_component->volumeStructures.items.empty()) {
        ShapePreprocessed scratch(false);
        PreprocessWork work;
        work.component = m_component;
        work.target = &scratch;
        work.renderShapes = this;
        work.properties.structuresApplied = true;
        work.properties.rangeFrom = INT32_MIN;
        work.properties.rangeTo = INT32_MAX;
        RunShapePreprocessing(work);
        // A structure that fills no cell still leaves the part to be seen.
        if (!items.empty()) {
            ++m_builds;
            m_slot.Validate();
            return;
        }
    }
    if (m_component->IsPreprocessedPending())
        m_component->ApplyPreprocessed(false);
    Shape* drawn = m_component->GetPreprocessed() ? static_cast<Shape*>(m_component->GetPreprocessed())
                                                  : &m_component->shape;
    items.push_back(std::make_shared<ShapeInstance>(drawn));
    ++m_builds;
    m_slot.Validate();
}

// ---------------------------------------------------------------------------------------
// Component

AssemblyComponent::AssemblyComponent(Assembly* assembly, MStlBase* mesh)
    : Object(true, false), guid(MStlRevisionSystem::MGlobalGuid().ToString()), shape(mesh),
      typeInfo(this, AssemblyComponentType::MainComponent), labels(this), instances(&shape), m_assembly(assembly),
      m_renderShapes(std::make_unique<RenderShapes>(this))
{
    SetName(L"Root");
    SetComponentObjectType(*this);
}

AssemblyComponent::AssemblyComponent(Assembly* assembly, AssemblyComponent* parent)
    : Object(true, false), guid(MStlRevisionSystem::MGlobalGuid().ToString()),
      typeInfo(this, AssemblyComponentType::SubComponentGeneric), labels(this), instances(&shape),
      m_assembly(assembly), m_parent(parent), m_renderShapes(std::make_unique<RenderShapes>(this))
{
    SetComponentObjectType(*this);
}

AssemblyComponent::~AssemblyComponent()
{
    m_preprocessed.reset();
    m_subComponents.clear();
    m_renderShapes.reset();
    // Links into the component's own mesh go before the mesh does.
    labels.labels.clear();
    surfaceTextures.textures.clear();
}

void AssemblyComponent::NewGuid()
{
    guid = MStlRevisionSystem::MGlobalGuid().ToString();
}

void AssemblyComponent::SetMesh(MStlBase* mesh, bool owned)
{
    shape.SetMesh(mesh, owned);
    m_tracker.MarkChanged();
    m_renderShapesTracker.MarkChanged();
}

void AssemblyComponent::ReleaseMesh()
{
    shape.ReleaseMesh();
    SetMesh(new MStlBase(), true);
}

AssemblyComponent* AssemblyComponent::AddSubComponent()
{
    m_subComponents.push_back(std::make_shared<AssemblyComponent>(m_assembly, this));
    m_tracker.MarkChanged();
    return m_subComponents.back().get();
}

AssemblyComponent* AssemblyComponent::AddNumberedSubComponent()
{
    AssemblyComponent* child = AddSubComponent();
    child->SetName(L"Component" + std::to_wstring(m_subComponents.size()));
    return child;
}

void AssemblyComponent::RemoveSubComponent(size_t index)
{
    if (index >= m_subComponents.size())
        return;
    m_subComponents.erase(m_subComponents.begin() + std::ptrdiff_t(index));
    m_tracker.MarkChanged();
}

void AssemblyComponent::ClearSubComponents()
{
    m_subComponents.clear();
    m_tracker.MarkChanged();
}

void AssemblyComponent::SetPreprocessed(std::unique_ptr<ShapePreprocessed> preprocessed)
{
    m_preprocessed = std::move(preprocessed);
    if (!m_preprocessed)
        m_preprocessedPending = false;
    m_tracker.MarkChanged();
    m_renderShapesTracker.MarkChanged();
}

void AssemblyComponent::VolumeStructuresChanged()
{
    m_tracker.MarkChanged();
    m_renderShapesTracker.MarkChanged();
}

void AssemblyComponent::CopyTo(AssemblyComponent& target) const
{
    if (&target == this)
        return;
    MStlBase* source = GetMesh();
    std::unique_ptr<MStlClonerHolder> cloner;
    if (OwnsMesh() && source) {
        target.m_tracker.MarkChanged();
        target.shape.CreateMesh();
        cloner = std::make_unique<MStlClonerHolder>(source, target.GetMesh());
    }
    if (GetIDCard() && target.GetIDCard())
        target.GetIDCard()->CopyFrom(*GetIDCard());
    if (GetProperties() && target.GetProperties())
        *target.GetProperties() = *GetProperties();
    target.SetName(GetName());
    target.postProcessParameterSet = postProcessParameterSet;
    target.processParameterSet = processParameterSet;
    target.visible = visible;
    target.shape.CopyPropertiesFrom(shape);
    if (cloner) {
        // Through the open cloner, so that it maps this mesh's textures to the copy's.
        MStlBase* copy = target.GetMesh();
        copy->Clear(true);
        cloner->cloner->Copy();
        target.m_renderShapesTracker.MarkChanged();
    }
    target.typeInfo.type = typeInfo.type;
    target.typeInfo.isSupport = typeInfo.isSupport;
    target.buildMode.modeToMain = buildMode.modeToMain;
    target.buildMode.mode = buildMode.mode;
    target.ClearSubComponents();
    for (const std::shared_ptr<AssemblyComponent>& child : m_subComponents)
        child->CopyTo(*target.AddSubComponent());
    target.labels.CopyFrom(labels);
    target.surfaceTextures.CopyFrom(surfaceTextures, source, target.GetMesh());
    target.m_labelsTracker.MarkChanged();
    target.m_texturesTracker.MarkChanged();
}

void AssemblyComponent::BuildLabelMeshes()
{
    m_tracker.MarkChanged();
    m_labelsTracker.MarkChanged();
    for (const std::shared_ptr<Label>& label : labels.labels)
        label->BuildOwnMesh();
}

void AssemblyComponent::ApplyPreprocessed(bool defer)
{
    if (!m_preprocessed)
        return;
    if (defer) {
        m_preprocessedPending = true;
        return;
    }
    m_preprocessedPending = false;
    const ShapePreprocessedProperties& applied = m_preprocessed->properties;
    if (applied.structuresApplied) {
        BuildLabelMeshes();
        m_renderShapesTracker.MarkChanged();
        volumeStructures.items.clear();
    }
    if (applied.texturesApplied) {
        BuildLabelMeshes();
        m_texturesTracker.MarkChanged();
        surfaceTextures.textures.clear();
    }
    if (m_preprocessed->OwnsMesh()) {
        MStlBase* mesh = m_preprocessed->ReleaseMesh();
        if (mesh) {
            // The labels must not lose the triangles they point at with the old mesh.
            BuildLabelMeshes();
            SetMesh(mesh, true);
        }
    }
    m_preprocessed.reset();
    m_tracker.MarkChanged();
    m_renderShapesTracker.MarkChanged();
}

void AssemblyComponent::ExtendBoundingBox(int32_t* minX, int32_t* maxX, int32_t* minY, int32_t* maxY, int32_t* minZ,
                                          int32_t* maxZ, const MMTransform* transform)
{
    if (m_preprocessedPending)
        ApplyPreprocessed(false);
    MStlBase* mesh = m_preprocessed && m_preprocessed->GetMesh() ? m_preprocessed->GetMesh() : GetMesh();
    if (mesh) {
        int32_t box[6];
        if (IsMainComponent()) {
            // The main component's mesh carries this assembly: its own points only, or the
            // box would ask the assembly again.
            mesh->GetProperties().CalculateBoundingBox(box, nullptr, transform);
        } else {
            int32_t extended[6];
            mesh->GetProperties().GetBoundingBox(box, extended, transform);
            std::copy(extended, extended + 6, box);
        }
        Widen(minX, maxX, box[0], box[1]);
        Widen(minY, maxY, box[2], box[3]);
        Widen(minZ, maxZ, box[4], box[5]);
    }
    for (const std::shared_ptr<AssemblyComponent>& child : m_subComponents)
        child->ExtendBoundingBox(minX, maxX, minY, maxY, minZ, maxZ, transform);
}

RenderShapes& AssemblyComponent::GetRenderShapes(bool update)
{
    if (update)
        m_renderShapes->Update();
    return *m_renderShapes;
}

} // namespace HvnAM
