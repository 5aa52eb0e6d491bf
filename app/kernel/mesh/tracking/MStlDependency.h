#pragma once
// Optional data attached to a mesh on demand and deleted with it, the file-IO handlers
// of saveable dependencies, and the process-wide registry of their element parsers.
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>
#include "common/MInternalUnits.h"
#include "kernel/mesh/tracking/MStlCallback.h"

class MStlBase;
class MSAXWriter;
class MSAXReader;
class IStlDependencyFileIO;
class MStlFileIO;

class IStlDependency {
public:
    explicit IStlDependency(MStlBase* mesh);
    IStlDependency(const IStlDependency&) = delete;
    IStlDependency& operator=(const IStlDependency&) = delete;
    virtual ~IStlDependency();
    // Lets a dependency with geometry of its own widen the mesh's bounding box.
    virtual void ExtendBoundingBox(int32_t* minX, int32_t* maxX, int32_t* minY, int32_t* maxY, int32_t* minZ,
                                   int32_t* maxZ, const void* transformation);
    MStlBase* GetDependencyMesh() const { return m_dependencyMesh; }
    // For data made before its mesh was known: moves it to the mesh's list (null: none).
    void BindDependencyMesh(MStlBase* mesh);

private:
    MStlBase* m_dependencyMesh;
};

// The save and load handler of a dependency; listed by its mesh in key order.
class IStlDependencyFileIO {
public:
    IStlDependencyFileIO(MStlBase* mesh, int32_t order);
    IStlDependencyFileIO(const IStlDependencyFileIO&) = delete;
    IStlDependencyFileIO& operator=(const IStlDependencyFileIO&) = delete;
    virtual ~IStlDependencyFileIO();
    // The element name of its section; empty for a handler that writes nothing.
    virtual std::wstring GetName() const = 0;
    virtual bool Write(MSAXWriter& writer, void* data) = 0;
    virtual bool HandleElement(const std::wstring& element, MSAXReader& reader, void* attributes) = 0;
    // Native mesh file: the section tag (the element name unless a kind says otherwise) and
    // the data, on the file I/O's stream.
    virtual std::wstring GetFileTag() const { return GetName(); }
    virtual bool WriteToFile(MStlFileIO&) { return true; }
    virtual bool ReadFromFile(MStlFileIO&) { return true; }
    MStlBase* GetFileIOMesh() const { return m_fileIOMesh; }
    int32_t GetOrder() const { return m_order; }

private:
    MStlBase* m_fileIOMesh;
    int32_t m_order;
};

// A static object per dependency type: creates its dependency when it meets its element.
class IStlDependencyFileIOParser {
public:
    explicit IStlDependencyFileIOParser(const wchar_t* elementName);
    IStlDependencyFileIOParser(const IStlDependencyFileIOParser&) = delete;
    IStlDependencyFileIOParser& operator=(const IStlDependencyFileIOParser&) = delete;
    virtual ~IStlDependencyFileIOParser();
    virtual bool HandleElement(const std::wstring& element, MSAXReader& reader, MStlBase* mesh,
                               void* attributes) = 0;
    // A dependency that was on the mesh before a native-file load and that the file did not
    // hold: true when this parser dealt with it (removed it).
    virtual bool ReleaseStale(IStlDependencyFileIO*) { return false; }
    // The mesh's dependency of this parser's kind, created and attached when missing.
    virtual IStlDependencyFileIO* GetOrCreateFileIO(MStlBase*) { return nullptr; }
    // For the section tag of this kind (the element name): the mesh's dependency, got or
    // created, after it has read its data; null for another tag.
    virtual IStlDependencyFileIO* ReadFromFile(const std::wstring& tag, MStlFileIO& io, MStlBase* mesh);
    const std::wstring& GetElementName() const { return m_elementName; }

private:
    std::wstring m_elementName;
};

class MStlDependencyList {
public:
    explicit MStlDependencyList(MStlBase* mesh) : m_mesh(mesh) {}
    MStlBase* GetMesh() const { return m_mesh; }
    const std::vector<IStlDependency*>& GetDependencies() const { return m_dependencies; }
    const std::vector<IStlDependencyFileIO*>& GetFileIOs() const { return m_fileIOs; }

    void AddDependency(IStlDependency* d) { m_dependencies.push_back(d); }
    void RemoveDependency(IStlDependency* d);
    // Appends, then orders the handlers by their key.
    void AddFileIO(IStlDependencyFileIO* f);
    void RemoveFileIO(IStlDependencyFileIO* f);

private:
    MStlBase* m_mesh;
    std::vector<IStlDependency*> m_dependencies;
    std::vector<IStlDependencyFileIO*> m_fileIOs;
};

bool CompareFileIOOrder(const IStlDependencyFileIO* a, const IStlDependencyFileIO* b);
void RegisterFileIOParser(IStlDependencyFileIOParser* parser);
void UnregisterFileIOParser(IStlDependencyFileIOParser* parser);
const std::vector<IStlDependencyFileIOParser*>& GetFileIOParsers();

// The writer's element calls, so that the loops work with any writer.
class IStlDependencySectionWriter {
public:
    virtual ~IStlDependencySectionWriter() = default;
    virtual void StartElement(const std::wstring& name) = 0;
    virtual void EndElement(const std::wstring& name) = 0;
    virtual MSAXWriter& GetWriter() = 0;
};
bool WriteDependencySections(MStlDependencyList& list, IStlDependencySectionWriter& writer, void* data);
bool DispatchDependencyElement(MStlDependencyList& list, const std::wstring& element, MSAXReader& reader,
                               void* attributes);

// One instance family per data type T; T is constructed from the mesh and derives from
// IStlDependency.
template <class T>
class MStlDependency : public MStlCallback {
public:
    T* data = nullptr;
    IStlDependency* dependencyPart = nullptr;

    ~MStlDependency() override { data = nullptr; }

    void Notify(int event, void* argument) override
    {
        if (event == STL_EVENT_DESTROYED && argument)
            DetachAll(static_cast<MStlEventMesh*>(argument)->mesh);
    }

    // The mesh's first dependency that holds data, or null; never creates one.
    static MStlDependency* Find(MStlBase* mesh)
    {
        std::lock_guard<std::recursive_mutex> guard(Lock());
        auto range = Registry().map.equal_range(mesh);
        for (auto it = range.first; it != range.second; ++it)
            if (it->second->data)
                return it->second;
        return nullptr;
    }

    static T* FindData(MStlBase* mesh)
    {
        MStlDependency* d = Find(mesh);
        return d ? d->data : nullptr;
    }

    static MStlDependency* GetOrCreate(MStlBase* mesh)
    {
        std::lock_guard<std::recursive_mutex> guard(Lock());
        if (MStlDependency* d = Find(mesh))
            return d;
        return Create(mesh);
    }

    static MStlDependency* Create(MStlBase* mesh)
    {
        std::lock_guard<std::recursive_mutex> guard(Lock());
        auto* dependency = new MStlDependency();
        try {
            dependency->Attach(mesh);
            dependency->Subscribe(STL_EVENT_DESTROYED);
            T* t = new T(mesh);
            dependency->data = t;
            dependency->dependencyPart = t;
            Registry().map.emplace(mesh, dependency);
        } catch (...) {
            delete dependency->dependencyPart;
            delete dependency;
            throw;
        }
        return dependency;
    }

    static void DetachAll(MStlBase* mesh)
    {
        std::lock_guard<std::recursive_mutex> guard(Lock());
        auto& map = Registry().map;
        auto range = map.equal_range(mesh);
        std::vector<MStlDependency*> doomed;
        for (auto it = range.first; it != range.second; ++it)
            doomed.push_back(it->second);
        map.erase(range.first, range.second);
        for (MStlDependency* d : doomed) {
            IStlDependency* part = d->dependencyPart;
            d->data = nullptr;
            d->dependencyPart = nullptr;
            delete part;
            delete d;
        }
    }

    static size_t CountFor(MStlBase* mesh)
    {
        std::lock_guard<std::recursive_mutex> guard(Lock());
        return Registry().map.count(mesh);
    }

private:
    struct Map {
        std::multimap<MStlBase*, MStlDependency*> map;
    };
    // Never destroyed: a mesh that lives to exit (held in a static) detaches from it in its
    // own destructor, which may run after every other static of this type has gone.
    static Map& Registry()
    {
        static Map* registry = new Map;
        return *registry;
    }
    static std::recursive_mutex& Lock()
    {
        static std::recursive_mutex* lock = new std::recursive_mutex;
        return *lock;
    }
};

// Rescales its mesh when the internal length unit changes.
class MInternalUnitObserverStlBase : public StdBase::MInternalUnitsObserver, public IStlDependency {
public:
    explicit MInternalUnitObserverStlBase(MStlBase* mesh);
    bool _OnInternalUnitsChange(double oldValue, double newValue, bool apply) override;

private:
    MStlBase* m_mesh;
};
