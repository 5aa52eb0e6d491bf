/*
 * Keeps a table of live objects for each class descriptor. An object's constructor takes a
 * position in its class's table and its destructor gives it back; descriptors are objects too and
 * sit in the table of the class of classes. Counted references decide when a shared object is
 * deleted. One lock covers the tables, and freed positions are reused lowest first.
 */
#include "cad/core/CadObject.h"

#include <mutex>
#include <new>

namespace {
// One lock for every instance table: registration changes the table of the object's class
// and reads the descriptors, and two threads may build objects at once.
std::mutex& CadRegistryLock()
{
    // The mutex is not recursive: code that holds it must not call anything that locks again,
    // which is why TakeFirstFree leaves locking to its callers.
    static std::mutex lock;
    return lock;
}

AnObject* CreatePlainCadObject()
{
    return new (std::nothrow) AnObject();
}

AnObject* CreateNoCadClassObject()
{
    // The class of class descriptors is never instantiated through a creator.
    return nullptr;
}
} // namespace

_AnObject::_AnObject(AClass& cls, const std::wstring& name) : m_class(&cls)
{
    if (name != cls.GetName())
        m_objectName = name;
    m_id = cls.RegisterInstance(this);
}

void _AnObject::SetObjectName(const std::wstring& name)
{
    if (m_class && name == m_class->GetName())
        m_objectName.clear();
    else
        m_objectName = name;
}

const std::wstring& _AnObject::GetObjectName() const
{
    if (m_objectName.empty() && m_class)
        return m_class->GetName();
    return m_objectName;
}

_AnObject::~_AnObject()
{
    if (m_class && m_id != kUnregistered)
        m_class->UnregisterInstance(m_id);
}

bool _AnObject::IsA(int32_t classId) const
{
    return m_class && m_class->IsA(classId);
}

void _AnObject::ReleaseReference(_AnObject* object)
{
    if (!object || object->m_refCount == 0 || object->m_refCount == -1)
        return;
    if (object->m_refCount == 1) {
        // Set first, so that a ReleaseReference reached from the destructor finds 0 and returns
        // instead of deleting twice.
        object->m_refCount = 0;
        delete object;
        return;
    }
    --object->m_refCount;
}

AClass& AnObject::Class()
{
    static AClass cls(L"Object", 1, int32_t(sizeof(AnObject)), &CreatePlainCadObject, {});
    return cls;
}

// Runs while the static in ClassOfClasses is still being built, so it enters itself at position 0
// instead of calling that function. As the most derived class, AClass initialises the virtual
// base, and AnObject's own call of Class() is skipped.
AClass::AClass(ClassOfClassesTag)
    : _AnObject(DescriptorTag{}), m_name(L"Class"), m_classId(0), m_size(int32_t(sizeof(AClass))),
      m_creator(&CreateNoCadClassObject)
{
    m_objectName = L"Class class";
    m_class = this;
    MakePermanent();
    std::lock_guard<std::mutex> guard(CadRegistryLock());
    m_instances.push_back(this);
    m_instanceCount = 1;
    m_id = 0;
}

AClass::AClass(const wchar_t* name, int32_t id, int32_t size, ACreator creator, std::vector<AClass*> parents)
    : _AnObject(DescriptorTag{}), m_name(name), m_classId(id), m_size(size), m_creator(creator),
      m_parents(std::move(parents))
{
    m_objectName = m_name + L" class";
    MakePermanent();
    // Fetched before the lock is taken, because building the class of classes locks the same
    // mutex.
    AClass& classes = ClassOfClasses();
    m_class = &classes;
    std::lock_guard<std::mutex> guard(CadRegistryLock());
    // At the position of the class id; a taken position gives the first free one.
    std::vector<_AnObject*>& table = classes.m_instances;
    // For id 5 and a table of 2, the table grows to 6 and positions 2, 3 and 4 become free.
    if (id >= 0 && size_t(id) >= table.size()) {
        const size_t old = table.size();
        table.resize(size_t(id) + 1, nullptr);
        for (size_t i = old; i < size_t(id); ++i)
            classes.m_free.push(int32_t(i));
    }
    if (id >= 0 && !table[size_t(id)]) {
        table[size_t(id)] = this;
        m_id = id;
    } else {
        m_id = classes.TakeFirstFree();
        table[size_t(m_id)] = this;
    }
    ++classes.m_instanceCount;
    classes.Touch();
}

AClass::~AClass()
{
    // The table is a member of this very object and already gone when ~_AnObject runs, so that
    // destructor must not unregister.
    if (m_class == this) {
        m_id = kUnregistered;
        return;
    }
    // Unregistered here, while the class of classes is alive.
    if (m_class && m_id != kUnregistered)
        m_class->UnregisterInstance(m_id);
    m_id = kUnregistered;
}

AClass& AClass::ClassOfClasses()
{
    static AClass cls{ClassOfClassesTag{}};
    return cls;
}

// Hides the non-virtual _AnObject::IsA: this one answers for the described class, the base one for
// the class the descriptor itself belongs to.
bool AClass::IsA(int32_t classId) const
{
    if (m_classId == classId)
        return true;
    for (const AClass* parent : m_parents)
        if (parent && parent->IsA(classId))
            return true;
    return false;
}

AnObject* AClass::Create() const
{
    if (!m_creator)
        return nullptr;
    try {
        return m_creator();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

size_t AClass::GetTableSize() const
{
    std::lock_guard<std::mutex> guard(CadRegistryLock());
    return m_instances.size();
}

AnObject* AClass::GetInstance(size_t id) const
{
    std::lock_guard<std::mutex> guard(CadRegistryLock());
    // Going down from a virtual base needs a dynamic_cast. The pointer is not counted, so the
    // caller must keep the object alive.
    return id < m_instances.size() ? dynamic_cast<AnObject*>(m_instances[id]) : nullptr;
}

int32_t AClass::GetInstanceCount() const
{
    std::lock_guard<std::mutex> guard(CadRegistryLock());
    return m_instanceCount;
}

// Call with the lock held and fill the returned position before releasing it, as nothing marks it
// as taken.
int32_t AClass::TakeFirstFree()
{
    while (!m_free.empty()) {
        const int32_t id = m_free.top();
        m_free.pop();
        if (size_t(id) < m_instances.size() && !m_instances[size_t(id)])
            return id;
    }
    m_instances.push_back(nullptr);
    return int32_t(m_instances.size() - 1);
}

int32_t AClass::RegisterInstance(_AnObject* object)
{
    std::lock_guard<std::mutex> guard(CadRegistryLock());
    const int32_t id = TakeFirstFree();
    m_instances[size_t(id)] = object;
    ++m_instanceCount;
    Touch();
    return id;
}

void AClass::UnregisterInstance(int32_t id)
{
    std::lock_guard<std::mutex> guard(CadRegistryLock());
    if (id < 0 || size_t(id) >= m_instances.size() || !m_instances[size_t(id)])
        return;
    m_instances[size_t(id)] = nullptr;
    --m_instanceCount;
    // With only position 0 in use besides it, freeing 3 cuts a table of 4 to 1; the heap keeps 1
    // and 2 as stale entries.
    if (size_t(id) + 1 == m_instances.size()) {
        while (!m_instances.empty() && !m_instances.back())
            m_instances.pop_back();
        // Entries past the end are dropped when they come up.
    } else {
        m_free.push(id);
    }
}
