/*
 * Keeps a shape's mesh and slice stack under one ownership rule and carries shapes, their
 * placements and their preprocessed replacements to and from project XML and undo records. Both
 * setters go through one helper that frees an owned predecessor, so the readers can swap parts
 * without tracking them. XML reading has two phases: tags fill the shape and note reference
 * numbers, then ResolveReferences borrows the meshes and stacks those numbers stand for. The undo
 * record carries no tags, so ReadUndo must take its fields in exactly the order WriteUndo puts
 * them.
 */
#include "model/projectmodel/assembly/Shape.h"

#include <cwctype>
#include <filesystem>
#include <system_error>
#include <utility>

#include "common/files/MFile.h"
#include "kernel/formats/MStlBaseSax.h"
#include "kernel/formats/MStlFeatureSax.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/elements/MSAXTypedValues.h"
#include "model/exchange/HvnSaxProjectReader.h"
#include "model/projectmodel/database/AMDatabase.h"
#include "platform/win/CodePage.h"
#include "model/projectmodel/database/AMProjectFile.h"
#include "slicing/layers/M2DSliceSax.h"
#include "slicing/layers/M2DSliceStack.h"
#include "xmlpersist/MSAXReader.h"
#include "xmlpersist/MSAXWriter.h"

namespace HvnAM {

Shape::Shape() : m_mesh(new MStlBase()), m_ownsMesh(true) {}

// The caller must keep the mesh alive as long as the shape points at it; the destructor leaves a
// borrowed mesh alone.
Shape::Shape(MStlBase* mesh) : m_mesh(mesh), m_ownsMesh(false) {}

Shape::~Shape()
{
    if (m_ownsMesh)
        delete m_mesh;
    // The ownership flag starts out true while the stack is still null. Deleting null does
    // nothing, so a shape that never had a stack needs no extra test.
    if (m_ownsSliceStack)
        delete m_sliceStack;
}

namespace {

// The field takes the value; what it owned goes unless it is the value itself.
template <class T>
void ReplaceShapePart(T*& field, bool& owns, T* value, bool owned)
{
    // Without the comparison, handing a shape its own mesh again would delete it and then store
    // the dangling pointer. With it, passing the same pointer just changes who owns the object.
    if (owns && field != value)
        delete field;
    field = value;
    owns = owned;
}

} // namespace

void Shape::SetMesh(MStlBase* mesh, bool owned)
{
    ReplaceShapePart(m_mesh, m_ownsMesh, mesh, owned);
}

void Shape::CreateMesh()
{
    // The flag alone is not enough: SetMesh(nullptr, true) leaves it set with no mesh behind it,
    // and a new mesh is needed then.
    if (m_mesh && m_ownsMesh)
        return;
    SetMesh(new MStlBase(), true);
}

MStlBase* Shape::ReleaseMesh()
{
    // Ownership is forgotten together with the pointer, so a caller that passes the mesh on must
    // ask OwnsMesh() before this call, as PreprocessComponent does.
    m_ownsMesh = false;
    return std::exchange(m_mesh, nullptr);
}

void Shape::SetSliceStack(M2DSliceStack* stack, bool owned)
{
    ReplaceShapePart(m_sliceStack, m_ownsSliceStack, stack, owned);
}

void Shape::CreateSliceStack()
{
    // Unlike CreateMesh this does not keep an owned stack, so a second "SliceStack" element starts
    // again from an empty one.
    SetSliceStack(new M2DSliceStack(), true);
}

// Mesh, slice stack and borrowsHolderMesh stay as they are, so copying the flags cannot disturb
// ownership.
void Shape::CopyPropertiesFrom(const Shape& other)
{
    isSolid = other.isSolid;
    unify = other.unify;
    graphToPoints = other.graphToPoints;
    thickness = other.thickness;
    overlapOffset2D = other.overlapOffset2D;
}

// ---------------------------------------------------------------------------------------
// Instances

namespace {

// Fills one placement while the reader is inside its "Instance" element. The raw pointer stays
// good because the list holds the instance through a shared pointer.
class ShapeInstanceSax : public ISAXPersistHelper {
public:
    explicit ShapeInstanceSax(ShapeInstance* instance) : m_instance(instance) {}
    bool HandleTag(const std::wstring& tag, MSAXReader& reader) override
    {
        if (tag != L"Position")
            return false;
        SaxReadValue(reader, m_instance->transform);
        return true;
    }

private:
    ShapeInstance* m_instance;
};

} // namespace

ShapeInstances::ShapeInstances(Shape* shape) : m_shape(shape)
{
    Add();
}

// The returned pointer survives later additions: a growing vector moves the shared pointers, not
// the instances. Clear() ends it unless someone else shares the instance.
ShapeInstance* ShapeInstances::Add()
{
    items.push_back(std::make_shared<ShapeInstance>(m_shape));
    return items.back().get();
}

bool ShapeInstances::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    if (tag != L"Instance")
        return false;
    // The instance is appended before its content is read, so an "Instance" without a "Position"
    // stays at identity. Placements already in the list remain in front of it.
    reader.PushTagHandlerHelper(new ShapeInstanceSax(Add()));
    return true;
}

bool ShapeInstances::Write(MSAXWriter& writer) const
{
    for (const std::shared_ptr<ShapeInstance>& instance : items) {
        // The tag writer lives for one pass of the loop, so one "Instance" ends before the next
        // begins.
        MSAXTagWriter tag(writer, L"Instance");
        SaxWriteValue(writer, L"Position", instance->transform);
    }
    return true;
}

// ---------------------------------------------------------------------------------------
// Preprocessed shapes

bool ShapePreprocessedProperties::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    // The comma drops the result of the read: a known tag counts as handled even when its value
    // could not be read. The readers below use the same form.
    if (tag == L"ToLabel")
        return reader.ReadValue(toLabel), true;
    if (tag == L"TexturesApplied")
        return reader.ReadValue(texturesApplied), true;
    if (tag == L"StructuresApplied")
        return reader.ReadValue(structuresApplied), true;
    if (tag == L"LabelsApplied")
        return reader.ReadValue(labelsApplied), true;
    if (tag == L"RangeFrom")
        return ReadIntValue(reader, rangeFrom), true;
    if (tag == L"RangeTo")
        return ReadIntValue(reader, rangeTo), true;
    return false;
}

bool ShapePreprocessedProperties::Write(MSAXWriter& writer) const
{
    WriteBoolElement(writer, L"ToLabel", toLabel);
    WriteBoolElement(writer, L"TexturesApplied", texturesApplied);
    WriteBoolElement(writer, L"StructuresApplied", structuresApplied);
    WriteBoolElement(writer, L"LabelsApplied", labelsApplied);
    WriteIntElement(writer, L"RangeFrom", rangeFrom);
    WriteIntElement(writer, L"RangeTo", rangeTo);
    return true;
}

ShapePreprocessed::ShapePreprocessed(bool withMesh)
{
    // The base constructor has already made an owned mesh; setting null deletes it again.
    if (!withMesh)
        SetMesh(nullptr, true);
}

bool ShapePreprocessed::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    if (tag == L"Shape") {
        reader.PushTagHandlerHelper(new ShapeSaxRead(AMXFileObjectRead(), this));
        return true;
    }
    if (tag == L"Properties") {
        // The member itself is the handler here, not a helper made with new, so this object must
        // outlive the reading of the element.
        reader.PushTagHandler(&properties);
        return true;
    }
    return false;
}

bool ShapePreprocessed::Write(MSAXWriter& writer) const
{
    return Write(writer, false);
}

bool ShapePreprocessed::Write(MSAXWriter& writer, bool holderMeshImplied) const
{
    // Three outcomes: an owned mesh gives false/false and is written in full; a borrowed one gives
    // true/false and becomes a "MeshID"; a borrowed one the holder implies gives true/true and
    // leaves just its "Label".
    AMXFileObjectWrite context;
    context.meshByReference = GetMesh() && !OwnsMesh();
    context.omitMesh = context.meshByReference && holderMeshImplied;
    {
        // The inner block ends "Shape" before "Properties" starts, which makes them the siblings
        // HandleTag expects.
        MSAXTagWriter tag(writer, L"Shape");
        ShapeSaxWrite(context, this).Write(writer);
    }
    MSAXTagWriter tag(writer, L"Properties");
    return properties.Write(writer);
}

// ---------------------------------------------------------------------------------------
// Reading

MStlBase* ShapeSaxRead::GetSaxMesh() const
{
    return m_shape ? m_shape->GetMesh() : nullptr;
}

bool ShapeSaxRead::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    if (!m_shape)
        return false;
    // The parent decides where a name counts: "Thickness" is taken under "Properties" alone, while
    // "IsSolid" is also accepted directly in the shape element.
    const bool inProperties = reader.GetParentTag(1) == L"Properties";
    if (tag == L"Properties")
        return true;
    if (inProperties) {
        if (tag == L"IsSolid")
            return reader.ReadValue(m_shape->isSolid), true;
        if (tag == L"Unify")
            return reader.ReadValue(m_shape->unify), true;
        if (tag == L"GraphToPoints")
            return reader.ReadValue(m_shape->graphToPoints), true;
        if (tag == L"Thickness")
            return ReadIntValue(reader, m_shape->thickness), true;
        if (tag == L"OverlapOffset2D")
            return ReadIntValue(reader, m_shape->overlapOffset2D), true;
        return false;
    }
    if (tag == L"Label") {
        std::wstring name;
        reader.ReadValue(name);
        // A shape without a mesh has nowhere to keep the name; the tag still counts as handled.
        if (MStlBase* mesh = m_shape->GetMesh())
            mesh->SetName(name.c_str());
        return true;
    }
    if (tag == L"IsSolid")
        return reader.ReadValue(m_shape->isSolid), true;
    if (tag == L"Mesh") {
        // The mesh's name came first as "Label"; it stays with the owned mesh.
        const std::wstring name = m_shape->GetMesh() ? m_shape->GetMesh()->GetName() : L"";
        // For a borrowed or missing mesh this installs a new object, which is why the name was
        // saved before and is put back after. The reader must be given the mesh fetched after this
        // call.
        m_shape->CreateMesh();
        if (!name.empty() && m_shape->GetMesh()->GetName() != name)
            m_shape->GetMesh()->SetName(name.c_str());
        reader.PushTagHandlerHelper(new MSaxStlBase(m_shape->GetMesh()));
        return true;
    }
    // Just the number is kept, since the mesh it stands for may come later in the file.
    // ResolveReferences does the lookup.
    if (tag == L"MeshID")
        return (m_hasMeshId = ReadReferenceID(m_meshId, this, reader)), true;
    if (tag == L"SliceStack") {
        m_shape->CreateSliceStack();
        reader.PushTagHandlerHelper(new MSaxM2DSliceStack(m_shape->GetSliceStack()));
        return true;
    }
    if (tag == L"SliceStackID")
        return (m_hasSliceStackId = ReadReferenceID(m_sliceStackId, this, reader)), true;
    if (tag == L"MeshQVKN") {
        std::wstring name;
        reader.ReadValue(name);
        ReadMeshFile(name, reader.GetArchiveFileName());
        return true;
    }
    return false;
}

bool ShapeSaxRead::ReadMeshFile(const std::wstring& name, const std::wstring& fileRead)
{
    // Only a plain name in the project's folder: the file must not reach elsewhere.
    if (name.empty() || name == L"." || name == L".." || name.find_first_of(L"/\\:") != std::wstring::npos)
        return false;
    std::wstring folder = m_context.folder;
    if (!folder.empty() && folder.back() != L'/' && folder.back() != L'\\')
        folder += L'/';
    const std::wstring path = folder + name;
    std::error_code error;
    const auto canonical = [&error](const std::wstring& p) {
        // Accepts paths that do not exist yet. On an error it returns an empty path, so two
        // failures compare equal below and the file is refused.
        return std::filesystem::weakly_canonical(std::filesystem::path(hvn::win::WideToUtf8(p)), error);
    };
    // Resolved paths are compared because one file can be spelt in several ways, such as "dir/./a"
    // and "dir/a". Reading the file from within itself would not end.
    if (!fileRead.empty() && canonical(path) == canonical(fileRead))
        return false; // a file naming itself
    HvnSaxProjectReader project;
    project.LogEnabled = false;
    if (!project.Read(path.c_str()))
        return false;
    // The meshes are the caller's from here on: the first is kept, the others go.
    std::vector<std::unique_ptr<MStlBase>> meshes;
    MRegisteredIDRegistry<MStlBase>* registry = MRegisteredIDRegistry<MStlBase>::Instance();
    for (const MRegisteredID<MStlBase>& id : project.GetMeshes())
        if (MRegisteredEntry<MStlBase>* entry = registry ? registry->FindEntry(id.value) : nullptr)
            if (entry->object)
                meshes.emplace_back(entry->object);
    if (meshes.empty())
        return false;
    // release() takes the first mesh out of the vector before the vector deletes what it still
    // holds on return.
    m_shape->SetMesh(meshes.front().release(), true);
    return true;
}

void ShapeSaxRead::ResolveReferences(MSAXReader& reader)
{
    if (!m_shape)
        return;
    if (m_hasMeshId) {
        MStlBase* mesh = nullptr;
        // Setting the shape's own mesh again as borrowed would clear the ownership flag and leave
        // nobody to delete it, hence the last comparison. The stack below is guarded the same way.
        if (ResolveMeshReference(reader, m_meshId, mesh) && mesh && mesh != m_shape->GetMesh())
            m_shape->SetMesh(mesh, false);
    }
    if (m_hasSliceStackId)
        if (M2DSliceStack* stack = ResolveReferenceAs<M2DSliceStack>(reader, m_sliceStackId))
            if (stack != m_shape->GetSliceStack())
                m_shape->SetSliceStack(stack, false);
}

// Takes a has-mesh flag, an ownership flag if there is a mesh, the mesh data if it is owned, then
// three flags and two numbers. Without a mesh that is 1 + 3 + 8 = 12 bytes.
bool ShapeSaxRead::ReadUndo()
{
    if (!m_shape)
        return false;
    bool hasMesh = false, owned = false;
    if (!ReadBool(hasMesh))
        return false;
    if (!hasMesh) {
        // The recorded state had no mesh: one the shape holds now would survive the undo.
        m_shape->SetMesh(nullptr, true);
    } else if (!ReadBool(owned)) {
        return false;
    } else if (!owned) {
        // The record holds no geometry for a borrowed mesh. One the shape has now is kept; with
        // none, the holder is asked to lend its own.
        if (!m_shape->GetMesh())
            m_shape->borrowsHolderMesh = true;
    } else {
        std::unique_ptr<MStlBase> mesh = ReadMeshRecord();
        if (!mesh)
            return false;
        m_shape->SetMesh(mesh.release(), true);
    }
    int32_t numbers[2] = {m_shape->thickness, m_shape->overlapOffset2D};
    if (!ReadBool(m_shape->isSolid) || !ReadBool(m_shape->unify) || !ReadBool(m_shape->graphToPoints) ||
        !ReadInts(numbers, 2))
        return false;
    // Stored after both numbers were read, so a record that ends early leaves the two fields at
    // their old values.
    m_shape->thickness = numbers[0];
    m_shape->overlapOffset2D = numbers[1];
    return true;
}

// ---------------------------------------------------------------------------------------
// Writing

std::wstring ShapeSaxWrite::SeparateFileName(const std::wstring& meshName)
{
    // For "../a:b" the separators become underscores, giving ".._a_b"; the leading dots then go
    // and the result is "_a_b.HvnAMX". A name of nothing but dots and spaces ends as
    // "Shape.HvnAMX".
    std::wstring name;
    for (wchar_t c : meshName)
        name += (c == L'/' || c == L'\\' || c == L':' || std::iswcntrl(c)) ? L'_' : c;
    // Leading dots would make "..", "." or a hidden file of it.
    const size_t first = name.find_first_not_of(L". ");
    name = first == std::wstring::npos ? std::wstring() : name.substr(first);
    if (name.empty())
        name = L"Shape";
    return name + L".HvnAMX";
}

namespace {

std::wstring UniqueIn(std::set<std::wstring>& taken, const std::wstring& fileName)
{
    // Seven is the length of ".HvnAMX", so the name passed in must end with it. With "Part.HvnAMX"
    // taken, the next ones become "Part_2.HvnAMX" and "Part_3.HvnAMX".
    const std::wstring stem = fileName.substr(0, fileName.size() - 7);
    std::wstring candidate = fileName;
    for (int n = 2; taken.count(candidate); ++n)
        candidate = stem + L"_" + std::to_wstring(n) + L".HvnAMX";
    taken.insert(candidate);
    return candidate;
}

} // namespace

bool ShapeSaxWrite::Write(MSAXWriter& writer) const
{
    if (!m_shape)
        return true;
    if (MStlBase* mesh = m_shape->GetMesh()) {
        if (m_context.meshesAsSeparateFiles) {
            std::set<std::wstring> own;
            // The context's set keeps names apart across the shapes sharing it. Without one, a set
            // local to this call takes the name as it is.
            std::set<std::wstring>& taken = m_context.separateFileNames ? *m_context.separateFileNames : own;
            const std::wstring fileName = UniqueIn(taken, SeparateFileName(mesh->GetName()));
            WriteTextElement(writer, L"Path", fileName);
            if (m_context.writeMeshFiles) {
                std::wstring folder = m_context.folder;
                if (!folder.empty() && folder.back() != L'/' && folder.back() != L'\\')
                    folder += L'/';
                Database project;
                StandAloneMesh copy;
                copy.Mesh = std::make_unique<MStlBase>();
                // The project owns the meshes it holds and deletes them with itself, so it gets a
                // copy and the shape keeps its own.
                copy.Mesh->CopyFrom(*mesh);
                copy.Mesh->SetName(mesh->GetName());
                project.GetStandAloneMeshes().push_back(std::move(copy));
                ProjectFileWriter file;
                file.Source = &project;
                return file.Write(folder + fileName);
            }
        } else {
            WriteTextElement(writer, L"Label", mesh->GetName());
            if (m_context.omitMesh) {
                // The reader knows the mesh without it.
            } else if (m_context.meshByReference) {
                // Uses the same key as the registration of a fully written mesh below, so that the
                // borrower's number leads to the owner's mesh.
                writer.WriteReference(L"MeshID", MeshXmlReferenceKey(mesh));
            } else {
                {
                    MSAXTagWriter tag(writer, L"Mesh");
                    MSaxStlBase(mesh).Write(writer);
                }
                // Numbers the mesh for the shapes that borrow it (a preprocessed shape).
                writer.RegisterReference(MeshXmlReferenceKey(mesh));
            }
        }
    }
    if (M2DSliceStack* stack = m_shape->GetSliceStack()) {
        if (m_shape->OwnsSliceStack()) {
            MSAXTagWriter tag(writer, L"SliceStack");
            MSaxM2DSliceStack(stack).Write(writer);
        } else {
            // A borrowed stack is not written out here; on reading, ResolveReferences borrows it
            // again by this number.
            writer.WriteReference(L"SliceStackID", stack);
        }
    }
    MSAXTagWriter tag(writer, L"Properties");
    WriteBoolElement(writer, L"IsSolid", m_shape->isSolid);
    WriteBoolElement(writer, L"Unify", m_shape->unify);
    WriteBoolElement(writer, L"GraphToPoints", m_shape->graphToPoints);
    WriteIntElement(writer, L"Thickness", m_shape->thickness);
    WriteIntElement(writer, L"OverlapOffset2D", m_shape->overlapOffset2D);
    return true;
}

// A null shape is a failure here, while Write treats it as nothing to write. The first write that
// fails ends the record.
bool ShapeSaxWrite::WriteUndo()
{
    if (!m_shape)
        return false;
    MStlBase* mesh = m_shape->GetMesh();
    if (!WriteBool(mesh != nullptr))
        return false;
    if (mesh) {
        if (!WriteBool(m_shape->OwnsMesh()))
            return false;
        // For a borrowed mesh the ownership flag is all that goes into the record; ReadUndo relies
        // on no mesh data following it.
        if (m_shape->OwnsMesh() && !WriteMeshRecord(mesh))
            return false;
    }
    // The flags too, or an undo would keep the ones of the state undone.
    const int32_t numbers[2] = {m_shape->thickness, m_shape->overlapOffset2D};
    return WriteBool(m_shape->isSolid) && WriteBool(m_shape->unify) && WriteBool(m_shape->graphToPoints) &&
           WriteInts(numbers, 2);
}

} // namespace HvnAM
