/*
 * Ties attached data and its save and load handlers to a mesh through lists of plain pointers:
 * constructors add an object, destructors take it out, and the lists own nothing. Saving walks the
 * handlers in key order and wraps each named one's output in its element. Loading offers an
 * element to the process-wide parsers first, which may create the data it belongs to, and then to
 * the handlers already on the mesh. The unit observer at the end scales its mesh when the length
 * unit changes.
 */
#include "kernel/mesh/tracking/MStlDependency.h"
#include <algorithm>
#include "kernel/mesh/core/MStlBase.h"

IStlDependency::IStlDependency(MStlBase* mesh) : m_dependencyMesh(mesh)
{
    // With a null mesh the object is on no list until BindDependencyMesh names one.
    if (mesh)
        mesh->GetDependencies().AddDependency(this);
}

IStlDependency::~IStlDependency()
{
    // The mesh must still be alive here, since its list is edited through the stored pointer.
    if (m_dependencyMesh)
        m_dependencyMesh->GetDependencies().RemoveDependency(this);
}

void IStlDependency::BindDependencyMesh(MStlBase* mesh)
{
    // AddDependency does not look for duplicates, so binding the same mesh again must stop here or
    // the object would be listed twice.
    if (mesh == m_dependencyMesh)
        return;
    if (m_dependencyMesh)
        m_dependencyMesh->GetDependencies().RemoveDependency(this);
    m_dependencyMesh = mesh;
    if (mesh)
        mesh->GetDependencies().AddDependency(this);
}

void IStlDependency::ExtendBoundingBox(int32_t*, int32_t*, int32_t*, int32_t*, int32_t*, int32_t*, const void*) {}

IStlDependencyFileIO::IStlDependencyFileIO(MStlBase* mesh, int32_t order) : m_fileIOMesh(mesh), m_order(order)
{
    // Adding sorts by GetOrder, so m_order has to be set by now. GetOrder is not virtual, which
    // matters because the derived part does not exist yet.
    if (mesh)
        mesh->GetDependencies().AddFileIO(this);
}

IStlDependencyFileIO::~IStlDependencyFileIO()
{
    if (m_fileIOMesh)
        m_fileIOMesh->GetDependencies().RemoveFileIO(this);
}

void MStlDependencyList::RemoveDependency(IStlDependency* d)
{
    auto it = std::find(m_dependencies.begin(), m_dependencies.end(), d);
    if (it != m_dependencies.end())
        m_dependencies.erase(it);
}

bool CompareFileIOOrder(const IStlDependencyFileIO* a, const IStlDependencyFileIO* b)
{
    return a->GetOrder() < b->GetOrder();
}

void MStlDependencyList::AddFileIO(IStlDependencyFileIO* f)
{
    m_fileIOs.push_back(f);
    // Keys 5 and 20 followed by 10 end as 5, 10, 20. std::sort promises no order among equal keys,
    // so handlers whose sequence matters need different ones.
    std::sort(m_fileIOs.begin(), m_fileIOs.end(), CompareFileIOOrder);
}

void MStlDependencyList::RemoveFileIO(IStlDependencyFileIO* f)
{
    auto it = std::find(m_fileIOs.begin(), m_fileIOs.end(), f);
    if (it != m_fileIOs.end())
        m_fileIOs.erase(it);
}

namespace {
std::vector<IStlDependencyFileIOParser*>& Parsers()
{
    // Never destroyed: parsers are statics that unregister during exit in any order.
    static auto* parsers = new std::vector<IStlDependencyFileIOParser*>();
    return *parsers;
}
} // namespace

IStlDependencyFileIOParser::IStlDependencyFileIOParser(const wchar_t* elementName)
    : m_elementName(elementName ? elementName : L"")
{
    // Only the pointer is stored, as the derived part is not built yet. Parsers() makes its vector
    // on first use, so static parsers in different source files may be constructed in any order.
    RegisterFileIOParser(this);
}

IStlDependencyFileIOParser::~IStlDependencyFileIOParser()
{
    UnregisterFileIOParser(this);
}

// Null means either that the tag belongs to another parser or that GetOrCreateFileIO supplied no
// handler.
IStlDependencyFileIO* IStlDependencyFileIOParser::ReadFromFile(const std::wstring& tag, MStlFileIO& io,
                                                                MStlBase* mesh)
{
    if (tag != m_elementName)
        return nullptr;
    IStlDependencyFileIO* f = GetOrCreateFileIO(mesh);
    if (f)
        f->ReadFromFile(io);
    return f;
}

void RegisterFileIOParser(IStlDependencyFileIOParser* parser)
{
    Parsers().push_back(parser);
}

void UnregisterFileIOParser(IStlDependencyFileIOParser* parser)
{
    auto& v = Parsers();
    auto it = std::find(v.begin(), v.end(), parser);
    if (it != v.end())
        v.erase(it);
}

const std::vector<IStlDependencyFileIOParser*>& GetFileIOParsers()
{
    return Parsers();
}

bool WriteDependencySections(MStlDependencyList& list, IStlDependencySectionWriter& writer, void* data)
{
    bool result = true;
    // A handler may not remove others while writing; walk a copy all the same.
    const std::vector<IStlDependencyFileIO*> handlers = list.GetFileIOs();
    for (IStlDependencyFileIO* h : handlers) {
        const std::wstring name = h->GetName();
        if (name.empty())
            continue;
        writer.StartElement(name);
        // Write stands left of && so that it still runs after an earlier failure: results true,
        // false, true write all three sections and return false.
        result = h->Write(writer.GetWriter(), data) && result;
        writer.EndElement(name);
    }
    return result;
}

bool DispatchDependencyElement(MStlDependencyList& list, const std::wstring& element, MSAXReader& reader,
                               void* attributes)
{
    // The first taker ends the search. This loop walks the registry itself, so HandleElement must
    // not register or unregister a parser.
    for (IStlDependencyFileIOParser* p : Parsers())
        if (p->HandleElement(element, reader, list.GetMesh(), attributes))
            return true;
    // Copied after the parsers have run, so a handler that attaches another one does not
    // invalidate this walk.
    const std::vector<IStlDependencyFileIO*> handlers = list.GetFileIOs();
    for (IStlDependencyFileIO* h : handlers)
        if (h->HandleElement(element, reader, attributes))
            return true;
    return false;
}

// The null base argument keeps the observer off the mesh's dependency list; m_mesh alone says
// which mesh to scale.
MInternalUnitObserverStlBase::MInternalUnitObserverStlBase(MStlBase* mesh) : IStlDependency(nullptr), m_mesh(mesh) {}

bool MInternalUnitObserverStlBase::_OnInternalUnitsChange(double oldValue, double newValue, bool apply)
{
    // The poll (apply false) lets the change happen.
    if (apply && oldValue != 0.0) {
        // A change from 2.0 to 5.0 scales all three axes by 2.5. The test above keeps a zero
        // oldValue from being the divisor.
        const float f = float(newValue / oldValue);
        const int32_t origin[3] = {0, 0, 0};
        m_mesh->Scale(f, f, f, origin);
    }
    return true;
}
