#pragma once
// The kernel's own run-time class registry: every kernel object belongs to a class
// descriptor (AClass) that keeps the table of its live instances, objects are made by class
// id through the descriptors' creators and shared by counted handles (AHandle).
//
// Descriptors are function-local statics, built on first use; RegisterCadClasses builds
// every class the kernel defines, so that an object can be created by id although no
// code of the caller names its class. Registration and unregistration hold one lock, so
// two threads may build objects (two faces) at the same time.
#include <cstdint>
#include <queue>
#include <string>
#include <vector>

class AClass;
class AnObject;

using ACreator = AnObject* (*)();

// The data every registered object carries; the virtual base of every registered class.
// A class passes its descriptor and object name to this base in its constructor (the most
// derived class's initialiser is the one that counts).
class _AnObject {
public:
    static constexpr int32_t kUnregistered = 0x0FFFFFFF;

    // Registers the object in the class's table; an empty name gives the class name.
    explicit _AnObject(AClass& cls, const std::wstring& name = std::wstring());
    _AnObject(const _AnObject&) = delete;
    _AnObject& operator=(const _AnObject&) = delete;

    virtual int ResetChangeStamp()
    {
        m_changeStamp = 0;
        return 0;
    }
    virtual ~_AnObject();

    AClass* GetClass() const { return m_class; }
    int32_t GetId() const { return m_id; }
    int32_t GetRefCount() const { return m_refCount; }
    uint16_t GetChangeStamp() const { return m_changeStamp; }
    // An object named after its class keeps no copy of the name.
    const std::wstring& GetObjectName() const;
    // An empty name or the class's own name names the object after its class again.
    void SetObjectName(const std::wstring& name);
    // Counts one change; a stamp of 0xFFFF stays there.
    void Touch()
    {
        if (m_changeStamp != 0xFFFFu)
            ++m_changeStamp;
    }
    bool IsA(int32_t classId) const;

    // Counted handles; a count of -1 is permanent.
    void AddReference()
    {
        if (m_refCount != -1)
            ++m_refCount;
    }
    // Count 0 or -1: nothing; 1: the object is deleted; else the count decreases.
    static void ReleaseReference(_AnObject* object);
    void MakePermanent() { m_refCount = -1; }

protected:
    // For class descriptors, which register themselves once they are built.
    struct DescriptorTag {};
    explicit _AnObject(DescriptorTag) {}

    AClass* m_class = nullptr;
    int32_t m_id = kUnregistered;
    int32_t m_refCount = 0;
    uint16_t m_changeStamp = 0;
    std::wstring m_objectName;
};

class AnObject : public virtual _AnObject {
public:
    AnObject() : _AnObject(Class()) {}
    // Hooks of two arguments that no kernel class uses.
    virtual void Notify(int32_t, void*) {}
    virtual void Attach(int32_t, void*) {}

    static AClass& Class();
};

// A class descriptor; itself a permanent object of the class of class descriptors ("Class"),
// registered there at the position of its class id.
class AClass : public AnObject {
public:
    AClass(const wchar_t* name, int32_t id, int32_t size, ACreator creator, std::vector<AClass*> parents);
    ~AClass() override;

    // The descriptor of the class of class descriptors.
    static AClass& ClassOfClasses();

    const std::wstring& GetName() const { return m_name; }
    int32_t GetClassId() const { return m_classId; }
    int32_t GetSize() const { return m_size; }
    ACreator GetCreator() const { return m_creator; }
    const std::vector<AClass*>& GetParents() const { return m_parents; }
    bool IsA(int32_t classId) const;

    // A new object of the class (count 0), or null for an abstract class or without memory.
    AnObject* Create() const;

    // Instance table: live instances by id, free positions null.
    size_t GetTableSize() const;
    AnObject* GetInstance(size_t id) const;
    int32_t GetInstanceCount() const;

    // Used by _AnObject: the first free position (the table grows by one when there is
    // none), and freeing a position (trailing free positions are cut off).
    int32_t RegisterInstance(_AnObject* object);
    void UnregisterInstance(int32_t id);

private:
    struct ClassOfClassesTag {};
    explicit AClass(ClassOfClassesTag);
    int32_t TakeFirstFree();

    std::wstring m_name;
    int32_t m_classId;
    int32_t m_size;
    ACreator m_creator;
    std::vector<AClass*> m_parents;
    std::vector<_AnObject*> m_instances;
    int32_t m_instanceCount = 0;
    // Every free position below the table's end is in here (and possibly stale entries,
    // dropped when met), so that the first free one is found without a scan.
    std::priority_queue<int32_t, std::vector<int32_t>, std::greater<int32_t>> m_free;
};

// Builds the descriptors of every kernel class. The creation entry points call it.
void RegisterCadClasses();
// The descriptor of a class id, or null.
AClass* FindCadClass(int32_t classId);
// A new object of the class id through its creator, or null (unknown or abstract class).
AnObject* CreateCadObject(int32_t classId);

// A counted pointer to a registered object.
template <class T>
class AHandle {
public:
    AHandle() = default;
    AHandle(T* object) : m_object(object) { Take(); }
    AHandle(const AHandle& other) : m_object(other.m_object) { Take(); }
    AHandle(AHandle&& other) noexcept : m_object(other.m_object) { other.m_object = nullptr; }
    template <class U>
    AHandle(const AHandle<U>& other) : m_object(other.Get())
    {
        Take();
    }
    ~AHandle() { Release(); }

    AHandle& operator=(const AHandle& other)
    {
        if (other.m_object != m_object) {
            T* old = m_object;
            m_object = other.m_object;
            Take();
            if (old)
                _AnObject::ReleaseReference(old);
        }
        return *this;
    }
    AHandle& operator=(AHandle&& other) noexcept
    {
        if (this != &other) {
            Release();
            m_object = other.m_object;
            other.m_object = nullptr;
        }
        return *this;
    }
    AHandle& operator=(T* object) { return *this = AHandle(object); }

    void Release()
    {
        T* old = m_object;
        m_object = nullptr;
        if (old)
            _AnObject::ReleaseReference(old);
    }
    T* Get() const { return m_object; }
    T* operator->() const { return m_object; }
    T& operator*() const { return *m_object; }
    explicit operator bool() const { return m_object != nullptr; }
    bool operator==(const AHandle& other) const { return m_object == other.m_object; }

private:
    void Take()
    {
        if (m_object)
            m_object->AddReference();
    }
    T* m_object = nullptr;
};
