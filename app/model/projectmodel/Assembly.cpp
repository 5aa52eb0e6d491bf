#include "model/projectmodel/Assembly.h"

#include "kernel/formats/MStlFileIO.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlCloner.h"
#include "model/projectmodel/assembly/AMContext.h"
#include "model/projectmodel/assembly/AssemblyComponent.h"
#include "model/projectmodel/assembly/AssemblySax.h"
#include "slicing/properties/PersistentProperties.h"
#include "xmlpersist/MSAXReader.h"

namespace HvnAM {

namespace {

using AssemblyRegistry = MStlDependency<AssemblyStlDependency>;

// The order of the assembly among a mesh's file handlers.
constexpr int32_t kAssemblyFileOrder = 5;

// Finds, makes and releases the "AssemblyInfo" of the meshes the readers meet.
class AssemblyParser : public IStlDependencyFileIOParser {
public:
    AssemblyParser() : IStlDependencyFileIOParser(L"AssemblyInfo") {}

    bool HandleElement(const std::wstring& element, MSAXReader& reader, MStlBase* mesh, void* attributes) override
    {
        if (element != GetElementName() || !mesh)
            return false;
        IStlDependencyFileIO* io = GetOrCreateFileIO(mesh);
        return io && io->HandleElement(element, reader, attributes);
    }
    IStlDependencyFileIO* GetOrCreateFileIO(MStlBase* mesh) override
    {
        return static_cast<AssemblyStlDependency*>(GetAssemblyInfo(mesh, true));
    }
    bool ReleaseStale(IStlDependencyFileIO* io) override
    {
        auto* assembly = dynamic_cast<AssemblyStlDependency*>(io);
        if (!assembly)
            return false;
        RemoveAssemblyInfo(assembly->GetFileIOMesh());
        return true;
    }
};

} // namespace

void RegisterAssemblyParser()
{
    static AssemblyParser parser;
    (void)parser;
}

Assembly::Assembly(MStlBase* mesh) : Object(true, false), m_mainComponent(std::make_shared<AssemblyComponent>(this, mesh))
{
    if (PersistentProperties* p = GetProperties())
        p->Insert(L"ObjectType", std::make_unique<PersistentProperty<std::wstring>>(L"TypeAssembly"));
}

Assembly::~Assembly()
{
    m_mainComponent.reset();
}

void Assembly::CopyFrom(const Assembly& source)
{
    if (&source == this)
        return;
    if (source.GetIDCard() && GetIDCard())
        GetIDCard()->CopyFrom(*source.GetIDCard());
    if (source.GetProperties() && GetProperties())
        *GetProperties() = *source.GetProperties();
    SetName(source.GetName());
    comments = source.comments;
    source.GetMainComponent()->CopyTo(*GetMainComponent());
    m_tracker.MarkChanged();
}

// ---------------------------------------------------------------------------------------
// The mesh's dependency

AssemblyStlDependency::AssemblyStlDependency(MStlBase* mesh)
    : Assembly(mesh), IStlDependency(mesh), IStlDependencyFileIO(mesh, kAssemblyFileOrder)
{
    Attach(mesh);
    Subscribe(STL_EVENT_COPIED);
}

AssemblyStlDependency::~AssemblyStlDependency()
{
    UnsubscribeAll();
}

void AssemblyStlDependency::ExtendBoundingBox(int32_t* minX, int32_t* maxX, int32_t* minY, int32_t* maxY,
                                              int32_t* minZ, int32_t* maxZ, const void* transformation)
{
    if (AssemblyComponent* main = GetMainComponent())
        main->ExtendBoundingBox(minX, maxX, minY, maxY, minZ, maxZ, static_cast<const MMTransform*>(transformation));
}

bool AssemblyStlDependency::Write(MSAXWriter& writer, void* data)
{
    AMXFileObjectWrite context;
    context.meshOptionFlag = data ? *static_cast<const uint8_t*>(data) : 0;
    context.mainMeshImplied = true;
    return AssemblySaxWrite(context, this).Write(writer);
}

bool AssemblyStlDependency::HandleElement(const std::wstring& element, MSAXReader& reader, void*)
{
    if (element != GetName())
        return false;
    // A fresh read: what the element holds replaces the tree the mesh had.
    GetMainComponent()->ClearSubComponents();
    reader.PushTagHandlerHelper(new AssemblySaxRead(AMXFileObjectRead(), this));
    return true;
}

bool AssemblyStlDependency::WriteToFile(MStlFileIO& io)
{
    AssemblySaxWrite writer(this);
    writer.Bind(&io, io.Stream);
    return writer.WriteUndo();
}

bool AssemblyStlDependency::ReadFromFile(MStlFileIO& io)
{
    AssemblySaxRead reader(this);
    reader.Bind(&io, io.Stream);
    return reader.ReadUndo();
}

void AssemblyStlDependency::Notify(int event, void* data)
{
    if (event != STL_EVENT_COPIED || !data)
        return;
    MStlBase* source = GetMesh();
    MStlBase* clone = static_cast<MStlEventMesh*>(data)->mesh;
    if (!source || !clone || clone == source || !FindActiveCloner(source, clone))
        return;
    // The clone's own assembly, if it had one, gives way to the copy.
    AssemblyRegistry::DetachAll(clone);
    AssemblyRegistry::Create(clone)->data->CopyFrom(*this);
}

// ---------------------------------------------------------------------------------------
// Lookups

Assembly* GetAssemblyInfo(MStlBase* mesh, bool create)
{
    RegisterAssemblyParser();
    if (!mesh)
        return nullptr;
    if (!create)
        return AssemblyRegistry::FindData(mesh);
    // Found or made under the registry's lock, so two threads asking together share one.
    return AssemblyRegistry::GetOrCreate(mesh)->data;
}

void RemoveAssemblyInfo(MStlBase* mesh)
{
    if (mesh)
        AssemblyRegistry::DetachAll(mesh);
}

AssemblyComponent* GetAssemblyComponent(MStlBase* mesh)
{
    Assembly* assembly = GetAssemblyInfo(mesh, false);
    return assembly ? assembly->GetMainComponent() : nullptr;
}

} // namespace HvnAM
