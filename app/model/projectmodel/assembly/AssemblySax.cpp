/*
 * Moves an assembly's component tree to and from project XML and undo records. For XML, a reader
 * answers one tag at a time and pushes a further handler for nested content, while the writers
 * walk the tree recursively, both passing their context down by copy. Undo records have no tags,
 * so WriteUndo and ReadUndo must name the same fields in the same order, and each nested persister
 * is bound with BindTo before its call. XML lists the main component's children under the
 * assembly, whereas undo nests them in the main component's record.
 */
#include "model/projectmodel/assembly/AssemblySax.h"

#include "model/projectmodel/Assembly.h"
#include "model/projectmodel/assembly/AssemblyComponent.h"
#include "xmlpersist/MSAXReader.h"
#include "xmlpersist/MSAXWriter.h"

namespace HvnAM {

namespace {

// Deeper trees than this are refused when read: a damaged record must not recurse without end.
constexpr int kMaxComponentDepth = 256;
// The least component record: markers, the object part (name count and two flags), GUID and
// parameter-set counts, visibility, shape byte, four list counts, preprocessed byte, the
// type and mode numbers and the instance count.
constexpr uint64_t kMinComponentBytes = 1 + 4 + 2 + 1 + 2 + 2 + kMinShapeRecordBytes + 4 * 4 + 1 + 4 * 4 + 4 + 1;

// The sub-components of a component below the main one: one "SubComponent" each.
class SubComponentListRead : public ISAXPersistHelper {
public:
    SubComponentListRead(const AMXFileObjectRead& context, AssemblyComponent* parent, int depth)
        : m_context(context), m_parent(parent), m_depth(depth)
    {
    }
    // Refuses at the depth bound before a child is created: a list at depth 255 still makes
    // children at 256, a list at 256 makes none.
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override
    {
        if (tag != L"SubComponent" || m_depth >= kMaxComponentDepth)
            return false;
        auto* child = new AssemblyComponentSaxRead(m_context, m_parent->AddNumberedSubComponent());
        // The depth is set before the push so that the child's own SubComponents are counted from
        // the right level.
        child->SetDepth(m_depth + 1);
        reader.PushTagHandlerHelper(child);
        return true;
    }

private:
    AMXFileObjectRead m_context;
    AssemblyComponent* m_parent;
    int m_depth;
};

// Stores the number of placements and then 16 doubles for each, so two placements give a 2 and 32
// doubles. Only the transform is recorded, nothing else of an instance.
bool WriteInstancesUndo(IUndoPersist& io, const ShapeInstances& instances)
{
    if (!io.WriteInt(int32_t(instances.Count())))
        return false;
    for (const std::shared_ptr<ShapeInstance>& instance : instances.items) {
        double m[16];
        instance->transform.GetMatrix(m);
        if (!io.WriteDoubles(m, 16))
            return false;
    }
    return true;
}

// Rebuilds the placements from the matrices instead of updating the old ones. The old list is
// dropped only once the count has been read, but a matrix that cannot be read leaves the new list
// cut short.
bool ReadInstancesUndo(IUndoPersist& io, ShapeInstances& instances)
{
    uint32_t count = 0;
    if (!io.ReadCount(count, 16 * sizeof(double)))
        return false;
    instances.Clear();
    for (uint32_t i = 0; i < count; ++i) {
        double m[16];
        if (!io.ReadDoubles(m, 16))
            return false;
        instances.Add()->transform.SetMatrix(m);
    }
    return true;
}

} // namespace

// ---------------------------------------------------------------------------------------
// Component

AssemblyComponentSaxRead::AssemblyComponentSaxRead(const AMXFileObjectRead& context, AssemblyComponent* component)
    : AMXFileObjectRead(context), m_component(component), m_object(std::make_unique<ObjectSaxRead>(component))
{
}

AssemblyComponentSaxRead::AssemblyComponentSaxRead(AssemblyComponent* component)
    : m_component(component), m_object(std::make_unique<ObjectSaxRead>(component))
{
}

// This waits for the destructor because Preprocessed is filled by a handler pushed from HandleTag,
// so its content is not there yet when that call returns. Nested readers copy the context, so the
// setting reaches the sub-components too.
AssemblyComponentSaxRead::~AssemblyComponentSaxRead()
{
    if (m_component && replaceComponentsByPreprocessed && m_component->GetPreprocessed())
        m_component->ApplyPreprocessed(true);
}

// The object part gets the tag first, so a name it claims never reaches the comparisons below. A
// pushed handler reads its element after this call has returned.
bool AssemblyComponentSaxRead::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    AssemblyComponent* c = m_component;
    if (!c)
        return false;
    if (m_object->HandleTag(tag, reader))
        return true;
    // The comma drops any result of ReadValue: a known tag counts as handled even when its value
    // could not be read.
    if (tag == L"Guid")
        return reader.ReadValue(c->guid), true;
    if (tag == L"Visible")
        return reader.ReadValue(c->visible), true;
    if (tag == L"ProcessParameterSet")
        return reader.ReadValue(c->processParameterSet), true;
    if (tag == L"PostProcessParameterSet")
        return reader.ReadValue(c->postProcessParameterSet), true;
    if (tag == L"Shape") {
        reader.PushTagHandlerHelper(new ShapeSaxRead(*this, &c->shape));
        c->SetMesh(c->GetMesh(), c->OwnsMesh());
        return true;
    }
    if (tag == L"TypeInfo") {
        reader.PushTagHandler(&c->typeInfo);
        return true;
    }
    if (tag == L"BuildMode") {
        reader.PushTagHandler(&c->buildMode);
        return true;
    }
    if (tag == L"VolumeStructures") {
        reader.PushTagHandler(&c->volumeStructures);
        c->VolumeStructuresChanged();
        return true;
    }
    if (tag == L"SurfaceTextures") {
        reader.PushTagHandler(&c->surfaceTextures);
        c->GetTexturesTracker().MarkChanged();
        return true;
    }
    if (tag == L"Labels") {
        reader.PushTagHandler(&c->labels);
        c->GetLabelsTracker().MarkChanged();
        return true;
    }
    // The old placements go first so that the file's list replaces them. When the element is
    // missing, as Write leaves it for an empty list, they stay as they were.
    if (tag == L"Instances") {
        c->instances.Clear();
        reader.PushTagHandler(&c->instances);
        return true;
    }
    // A preprocessed shape already present is filled again in place; one is created only when the
    // component has none.
    if (tag == L"Preprocessed") {
        if (!c->GetPreprocessed())
            c->SetPreprocessed(std::make_unique<ShapePreprocessed>(false));
        reader.PushTagHandler(c->GetPreprocessed());
        return true;
    }
    if (tag == L"SubComponents") {
        reader.PushTagHandlerHelper(new SubComponentListRead(*this, c, m_depth));
        return true;
    }
    return false;
}

bool AssemblyComponentSaxWrite::Write(MSAXWriter& writer) const
{
    const AssemblyComponent* c = m_component;
    if (!c)
        return true;
    ObjectSaxWrite(c).Write(writer);
    WriteTextElement(writer, L"Guid", c->guid);
    WriteBoolElement(writer, L"Visible", c->visible);
    {
        // The changes go into a copy of the context, so they hold for this one shape, and the
        // sub-components written further down still get the unchanged context.
        AMXFileObjectWrite shapeContext(*this);
        if (c->IsMainComponent()) {
            shapeContext.omitMesh = mainMeshImplied;
            shapeContext.meshByReference = true;
        }
        MSAXTagWriter tag(writer, L"Shape");
        ShapeSaxWrite(shapeContext, &c->shape).Write(writer);
    }
    WriteTextElement(writer, L"ProcessParameterSet", c->processParameterSet);
    WriteTextElement(writer, L"PostProcessParameterSet", c->postProcessParameterSet);
    {
        MSAXTagWriter tag(writer, L"TypeInfo");
        c->typeInfo.Write(writer);
    }
    {
        MSAXTagWriter tag(writer, L"BuildMode");
        c->buildMode.Write(writer);
    }
    {
        MSAXTagWriter tag(writer, L"VolumeStructures");
        c->volumeStructures.Write(writer);
    }
    // From here on an element appears only when it has content, unlike VolumeStructures above,
    // which is written even when empty.
    if (!c->surfaceTextures.textures.empty()) {
        MSAXTagWriter tag(writer, L"SurfaceTextures");
        c->surfaceTextures.Write(writer);
    }
    if (!c->labels.labels.empty()) {
        MSAXTagWriter tag(writer, L"Labels");
        c->labels.Write(writer);
    }
    if (c->instances.Count() > 0) {
        MSAXTagWriter tag(writer, L"Instances");
        c->instances.Write(writer);
    }
    if (ShapePreprocessed* preprocessed = c->GetPreprocessed()) {
        MSAXTagWriter tag(writer, L"Preprocessed");
        preprocessed->Write(writer, c->IsMainComponent() && mainMeshImplied);
    }
    // The main component's children are written at assembly level.
    if (!c->GetSubComponents().empty() && c->GetParent()) {
        MSAXTagWriter list(writer, L"SubComponents");
        for (const std::shared_ptr<AssemblyComponent>& child : c->GetSubComponents()) {
            MSAXTagWriter tag(writer, L"SubComponent");
            AssemblyComponentSaxWrite(*this, child.get()).Write(writer);
        }
    }
    return true;
}

// Unlike Write, this fails without a component. Children are written as whole records in the
// middle of their parent's. A field added or moved here must be added or moved in ReadUndo too, or
// the bytes after it are read as something else.
bool AssemblyComponentSaxWrite::WriteUndo()
{
    // The lists are their own persisters and their WriteUndo is not const, so the const is cast
    // away to bind and call them.
    AssemblyComponent* c = const_cast<AssemblyComponent*>(m_component);
    if (!c || !WriteByte(0))
        return false;
    ObjectSaxWrite object(c);
    BindTo(object);
    if (!object.WriteUndo() || !WriteString(c->guid) || !WriteBool(c->visible) ||
        !WriteString(c->postProcessParameterSet) || !WriteString(c->processParameterSet))
        return false;
    ShapeSaxWrite shape(&c->shape);
    BindTo(shape);
    if (!shape.WriteUndo())
        return false;
    const auto& children = c->GetSubComponents();
    // The count is stored as a signed 32-bit number; 2147483648 children would turn negative, so
    // such a list is refused.
    if (children.size() > 0x7FFFFFFFu || !WriteInt(int32_t(children.size())))
        return false;
    for (const std::shared_ptr<AssemblyComponent>& child : children) {
        AssemblyComponentSaxWrite nested(*this, child.get());
        BindTo(nested);
        if (!nested.WriteUndo())
            return false;
    }
    BindTo(c->labels);
    BindTo(c->surfaceTextures);
    BindTo(c->volumeStructures);
    if (!c->labels.WriteUndo() || !c->surfaceTextures.WriteUndo() || !c->volumeStructures.WriteUndo())
        return false;
    ShapePreprocessed* preprocessed = c->GetPreprocessed();
    // The flag comes first because ReadUndo cannot tell otherwise whether a shape or the kind
    // numbers follow.
    if (!WriteBool(preprocessed != nullptr))
        return false;
    if (preprocessed) {
        ShapeSaxWrite p(preprocessed);
        BindTo(p);
        const ShapePreprocessedProperties& applied = preprocessed->properties;
        const int32_t range[2] = {applied.rangeFrom, applied.rangeTo};
        // What was applied decides what applying it removes: it travels with the shape.
        if (!p.WriteUndo() || !WriteBool(applied.toLabel) || !WriteBool(applied.texturesApplied) ||
            !WriteBool(applied.structuresApplied) || !WriteBool(applied.labelsApplied) || !WriteInts(range, 2))
            return false;
    }
    // Kind, build mode and placements too: without them an undo that rebuilds the
    // sub-component list would give its components the defaults.
    const int32_t kind[5] = {int32_t(c->typeInfo.type), int32_t(c->typeInfo.partID), c->typeInfo.isSupport ? 1 : 0,
                             c->buildMode.modeToMain, c->buildMode.mode};
    return WriteInts(kind, 5) && WriteInstancesUndo(*this, c->instances) && WriteByte(255);
}

// Fields are filled as they are read, so a false result can leave the component partly restored.
// Counting from a component read at depth 0, a descendant at 256 is still read and one at 257 is
// refused.
bool AssemblyComponentSaxRead::ReadUndo()
{
    AssemblyComponent* c = m_component;
    uint8_t marker = 1;
    if (!c || m_depth > kMaxComponentDepth || !ReadByte(marker) || marker != 0)
        return false;
    ObjectSaxRead object(c);
    BindTo(object);
    if (!object.ReadUndo() || !ReadString(c->guid) || !ReadBool(c->visible) || !ReadString(c->postProcessParameterSet) ||
        !ReadString(c->processParameterSet))
        return false;
    ShapeSaxRead shape(&c->shape);
    BindTo(shape);
    if (!shape.ReadUndo())
        return false;
    // The shape record was read without the component taking part, so the mesh goes through its
    // setter again with ownership unchanged.
    c->SetMesh(c->GetMesh(), c->OwnsMesh());
    uint32_t count = 0;
    if (!ReadCount(count, kMinComponentBytes))
        return false;
    // With an equal count the existing children are refilled by position and stay the same
    // objects, so pointers to them remain valid. Three recorded children meeting three present
    // ones reuse all three; meeting two, the list is cleared and three new ones are added.
    const bool keep = count == c->GetSubComponents().size();
    if (!keep)
        c->ClearSubComponents();
    for (uint32_t i = 0; i < count; ++i) {
        AssemblyComponent* child = keep ? c->GetSubComponents()[i].get() : c->AddNumberedSubComponent();
        AssemblyComponentSaxRead nested(*this, child);
        nested.m_depth = m_depth + 1;
        BindTo(nested);
        if (!nested.ReadUndo())
            return false;
    }
    BindTo(c->labels);
    BindTo(c->surfaceTextures);
    BindTo(c->volumeStructures);
    if (!c->labels.ReadUndo() || !c->surfaceTextures.ReadUndo() || !c->volumeStructures.ReadUndo())
        return false;
    // The lists were filled directly, so the component is told of the change once the new content
    // is in place.
    c->GetLabelsTracker().MarkChanged();
    c->GetTexturesTracker().MarkChanged();
    c->VolumeStructuresChanged();
    bool hasPreprocessed = false;
    if (!ReadBool(hasPreprocessed))
        return false;
    if (hasPreprocessed) {
        if (!c->GetPreprocessed())
            c->SetPreprocessed(std::make_unique<ShapePreprocessed>(false));
        ShapePreprocessed* p = c->GetPreprocessed();
        ShapeSaxRead read(p);
        BindTo(read);
        ShapePreprocessedProperties& applied = p->properties;
        int32_t range[2] = {applied.rangeFrom, applied.rangeTo};
        if (!read.ReadUndo() || !ReadBool(applied.toLabel) || !ReadBool(applied.texturesApplied) ||
            !ReadBool(applied.structuresApplied) || !ReadBool(applied.labelsApplied) || !ReadInts(range, 2))
            return false;
        applied.rangeFrom = range[0];
        applied.rangeTo = range[1];
        // A shape marked as borrowing that came without a mesh gets the component's, which was
        // restored further up; passing false leaves ownership with the component. The mark is
        // cleared in either case.
        if (p->borrowsHolderMesh && !p->GetMesh())
            p->SetMesh(c->GetMesh(), false);
        p->borrowsHolderMesh = false;
    } else {
        c->SetPreprocessed(nullptr);
    }
    // The five numbers, the placements and the end byte are read before type and build mode
    // change, so a record that breaks off here leaves those two as they were.
    int32_t kind[5] = {};
    if (!ReadInts(kind, 5) || !ReadInstancesUndo(*this, c->instances) || !ReadByte(marker))
        return false;
    c->typeInfo.type = AssemblyComponentType(kind[0]);
    // The cast undoes the one in WriteUndo: a part ID of 4294967295 is stored as -1 and comes back
    // as 4294967295.
    c->typeInfo.partID = uint32_t(kind[1]);
    c->typeInfo.isSupport = kind[2] != 0;
    c->buildMode.modeToMain = kind[3];
    c->buildMode.mode = kind[4];
    return marker == 255;
}

// ---------------------------------------------------------------------------------------
// Assembly

AssemblySaxRead::AssemblySaxRead(const AMXFileObjectRead& context, Assembly* assembly)
    : AMXFileObjectRead(context), m_assembly(assembly), m_object(std::make_unique<ObjectSaxRead>(assembly))
{
}

AssemblySaxRead::AssemblySaxRead(Assembly* assembly)
    : m_assembly(assembly), m_object(std::make_unique<ObjectSaxRead>(assembly))
{
}

bool AssemblySaxRead::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    Assembly* a = m_assembly;
    if (!a)
        return false;
    if (m_object->HandleTag(tag, reader))
        return true;
    if (tag == L"Comments")
        return reader.ReadValue(a->comments), true;
    AssemblyComponent* main = a->GetMainComponent();
    if (!main)
        return false;
    // MainComponent fills the component that is already there, while each Component adds a child
    // to it, so neither tag has to wait for the other.
    if (tag == L"MainComponent") {
        reader.PushTagHandlerHelper(new AssemblyComponentSaxRead(*this, main));
        return true;
    }
    if (tag == L"Component") {
        reader.PushTagHandlerHelper(new AssemblyComponentSaxRead(*this, main->AddNumberedSubComponent()));
        return true;
    }
    return false;
}

bool AssemblySaxWrite::Write(MSAXWriter& writer) const
{
    const Assembly* a = m_assembly;
    if (!a)
        return true;
    ObjectSaxWrite(a).Write(writer);
    WriteTextElement(writer, L"Comments", a->comments);
    AssemblyComponent* main = a->GetMainComponent();
    if (!main)
        return true;
    {
        MSAXTagWriter tag(writer, L"MainComponent");
        AssemblyComponentSaxWrite(*this, main).Write(writer);
    }
    // These children were skipped when the main component was written, because it has no parent;
    // each of them writes its own descendants.
    for (const std::shared_ptr<AssemblyComponent>& child : main->GetSubComponents()) {
        MSAXTagWriter tag(writer, L"Component");
        AssemblyComponentSaxWrite(*this, child.get()).Write(writer);
    }
    return true;
}

// One nested record is enough for the whole tree, since the main component's record holds its
// children.
bool AssemblySaxWrite::WriteUndo()
{
    const Assembly* a = m_assembly;
    AssemblyComponent* main = a ? a->GetMainComponent() : nullptr;
    if (!main || !WriteByte(0))
        return false;
    ObjectSaxWrite object(a);
    BindTo(object);
    if (!object.WriteUndo() || !WriteString(a->comments))
        return false;
    AssemblyComponentSaxWrite component(*this, main);
    BindTo(component);
    return component.WriteUndo() && WriteByte(255);
}

bool AssemblySaxRead::ReadUndo()
{
    Assembly* a = m_assembly;
    AssemblyComponent* main = a ? a->GetMainComponent() : nullptr;
    uint8_t marker = 1;
    if (!main || !ReadByte(marker) || marker != 0)
        return false;
    ObjectSaxRead object(a);
    BindTo(object);
    if (!object.ReadUndo() || !ReadString(a->comments))
        return false;
    AssemblyComponentSaxRead component(*this, main);
    BindTo(component);
    // A failed component read ends the chain before the end byte is looked at.
    return component.ReadUndo() && ReadByte(marker) && marker == 255;
}

} // namespace HvnAM
