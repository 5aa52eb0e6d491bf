/*
 * Keeps objects that undo can remove and bring back, and reads and writes the binary streams that
 * carry their state. The registry owns what it holds: objects move between the live and the
 * removed set, while those excluded from undo sit in a third set that WriteState does not record.
 * WriteState stores the references of the first two sets, and ReadState moves the present objects
 * to match them, calling their hooks on the way. Release ends ownership and deletes. A failed
 * stream stays failed through later reads and writes, so a caller can check it once at the end.
 */
#include "model/scene/core/UndoPersist.h"

#include <algorithm>

#include "common/files/MFile.h"
#include "kernel/geometry/transforms/MMTransform.h"
#include "model/scene/core/TreeItems.h"
#include "platform/win/CodePage.h"

namespace CorvanCore {

// ---- objects ----

IUndoPersist::~IUndoPersist()
{
    UILayer::NotifyTreeObjectDestroyed(this);
    // A delete that does not go through Release still has to leave the sets; Release clears
    // m_registry beforehand, so this is skipped there. The id entry goes last, as the sets are
    // looked up by reference.
    if (m_registry)
        m_registry->Forget(this);
    ReleaseRegisteredEntry(this);
}

void IUndoPersist::SaveUndoState(UndoStreamOut&, const UndoStateInfo&) {}

void IUndoPersist::LoadUndoState(UndoStreamIn&, const UndoStateInfo&) {}

bool IUndoPersist::IsRemoved() const
{
    return m_registry && m_registry->IsRemoved(this);
}

void IUndoPersist::RegisterInSameRegistry(IUndoPersist* other)
{
    if (m_registry && other)
        m_registry->Register(other);
}

void IUndoPersist::ReleaseFromSameRegistry(IUndoPersist* other)
{
    if (m_registry && other)
        m_registry->Release(other);
}

UndoReference IUndoPersist::GetUndoReference() const
{
    // The stored entry answers first; otherwise the id registry creates one, so this const getter
    // can allot a new reference. 0 means that there is no id registry, and Find treats it as no
    // object.
    if (m_registeredEntry)
        return m_registeredEntry->id.value;
    auto* registry = MRegisteredIDRegistry<IUndoPersist>::Instance();
    return registry ? registry->GetOrCreateEntry(const_cast<IUndoPersist*>(this))->id.value : 0;
}

// ---- the registry ----

UndoPersistItems::~UndoPersistItems()
{
    for (const void* shown : {static_cast<const void*>(this), static_cast<const void*>(&m_live),
                              static_cast<const void*>(&m_removed)})
        UILayer::NotifyTreeObjectDestroyed(shown);
    // Release may delete further objects through OnUnregister, as a unique part does with its
    // parts, so the first element is fetched anew instead of keeping an iterator.
    for (UndoPersistSet* set : {&m_live, &m_removed, &m_untracked})
        while (!set->empty())
            Release(*set->begin());
}

void UndoPersistItems::Register(IUndoPersist* object)
{
    if (!object)
        return;
    // The reference must exist before the insert, because the sets are looked up by it.
    object->GetUndoReference();
    if (object->IsExcludedFromUndo()) {
        m_untracked.insert(object);
        return;
    }
    if (m_live.count(object) || m_removed.count(object))
        return;
    object->m_registry = this;
    object->OnRegister();
    m_live.insert(object);
}

void UndoPersistItems::MarkRemoved(IUndoPersist* object)
{
    if (!object || object->IsExcludedFromUndo() || !m_live.count(object))
        return;
    // The hook still sees the object as live. The object stays allocated and owned afterwards, so
    // a later ReadState can restore it.
    object->OnRemove();
    object->m_removed = true;
    // The hook may have moved other objects, never this one: look it up again.
    m_live.erase(object);
    m_removed.insert(object);
}

void UndoPersistItems::Release(IUndoPersist* object)
{
    if (!object)
        return;
    UndoPersistSet* set = nullptr;
    for (UndoPersistSet* s : {&m_live, &m_removed, &m_untracked})
        if (s->count(object)) {
            set = s;
            break;
        }
    if (!set)
        return;
    set->erase(object);
    // OnUnregister may need m_registry to release dependents, so the pointer is cleared after the
    // hook, yet before the delete, whose destructor would otherwise call Forget.
    object->OnUnregister();
    object->m_registry = nullptr;
    delete object;
}

void UndoPersistItems::Forget(IUndoPersist* object)
{
    m_live.erase(object);
    m_removed.erase(object);
    m_untracked.erase(object);
}

bool UndoPersistItems::IsLive(const IUndoPersist* object) const
{
    return object && m_live.count(const_cast<IUndoPersist*>(object));
}

bool UndoPersistItems::IsRemoved(const IUndoPersist* object) const
{
    return object && m_removed.count(const_cast<IUndoPersist*>(object));
}

bool UndoPersistItems::IsUntracked(const IUndoPersist* object) const
{
    return object && m_untracked.count(const_cast<IUndoPersist*>(object));
}

bool UndoPersistItems::Holds(const IUndoPersist* object) const
{
    return IsLive(object) || IsRemoved(object) || IsUntracked(object);
}

IUndoPersist* UndoPersistItems::Find(UndoReference reference) const
{
    if (reference == 0)
        return nullptr;
    // Untracked objects are not found here, though Holds reports them.
    for (const UndoPersistSet* s : {&m_live, &m_removed}) {
        auto it = s->find(reference);
        if (it != s->end())
            return *it;
    }
    return nullptr;
}

void UndoPersistItems::GetSets(UndoPersistSet* live, UndoPersistSet* removed) const
{
    if (live && live != &m_live)
        *live = m_live;
    if (removed && removed != &m_removed)
        *removed = m_removed;
}

void UndoPersistItems::WriteState(UndoStreamOut& stream) const
{
    for (const UndoPersistSet* s : {&m_live, &m_removed}) {
        stream.WriteDword(uint32_t(s->size()));
        for (const IUndoPersist* o : *s)
            stream.WriteReference(o);
    }
}

bool UndoPersistItems::ReadState(UndoStreamIn& stream)
{
    // Both lists are read whole before anything moves, so a truncated record leaves the sets as
    // they were.
    std::vector<UndoReference> lists[2];
    for (auto& list : lists) {
        uint32_t count = 0;
        if (!stream.ReadValue(count) || !stream.CanHold(count, 4))
            return false;
        list.resize(count);
        for (UndoReference& r : list)
            if (!stream.ReadDword(r))
                return false;
        std::sort(list.begin(), list.end());
    }
    const std::vector<UndoReference>& live = lists[0];
    const std::vector<UndoReference>& removed = lists[1];

    // Say live is {1, 2, 3}, removed is {4}, and the record lists live {1, 4} and removed {3}.
    // Object 4 is restored; 3 is collected twice and 2 once, as the record does not list it as
    // live, and after sort and unique 2 and 3 are removed. Candidates are gathered first because
    // moving them alters the sets being walked.
    std::vector<IUndoPersist*> toRestore, toRemove;
    for (UndoReference r : live) {
        auto it = m_removed.find(r);
        if (it != m_removed.end())
            toRestore.push_back(*it);
    }
    for (UndoReference r : removed) {
        auto it = m_live.find(r);
        if (it != m_live.end())
            toRemove.push_back(*it);
    }
    for (IUndoPersist* o : m_live)
        if (!std::binary_search(live.begin(), live.end(), o->GetUndoReference()))
            toRemove.push_back(o);
    const UndoPersistOrder order;
    std::sort(toRemove.begin(), toRemove.end(), order);
    toRemove.erase(std::unique(toRemove.begin(), toRemove.end()), toRemove.end());

    // Hooks may move other objects: each is checked again when its turn comes.
    for (IUndoPersist* o : toRestore) {
        if (!m_removed.count(o))
            continue;
        o->OnRestore();
        o->m_removed = false;
        m_removed.erase(o);
        m_live.insert(o);
    }
    for (IUndoPersist* o : toRemove)
        if (!o->IsExcludedFromUndo() && m_live.count(o))
            MarkRemoved(o);
    return true;
}

// ---- streams ----

void UndoStreamOut::WriteDword(uint32_t value)
{
    // The write is attempted even after an earlier failure, but m_ok on the right keeps the stream
    // failed.
    m_ok = m_file && m_file->WRITE(&value, 1) == 1 && m_ok;
}

void UndoStreamOut::WriteWord(uint16_t value)
{
    m_ok = m_file && m_file->WRITE(&value, 1) == 1 && m_ok;
}

void UndoStreamOut::WriteBytes(const void* data, size_t count)
{
    if (count == 0)
        return;
    m_ok = m_file && count <= 0xFFFFFFFFu &&
           m_file->WRITE(static_cast<const unsigned char*>(data), unsigned(count)) == count && m_ok;
}

void UndoStreamOut::WriteDoubles(const double* values, unsigned count)
{
    m_ok = m_file && m_file->WRITE(values, count) == count && m_ok;
}

void UndoStreamOut::WriteString(const std::wstring& text)
{
    // The length counts UTF-16 units, not characters: one character outside the basic plane is
    // stored as the length 2 and a surrogate pair.
    const std::u16string units = hvn::win::WideToUtf16(text);
    WriteDword(uint32_t(units.size()));
    std::vector<uint16_t> raw(units.begin(), units.end());
    if (!raw.empty())
        m_ok = m_file && m_file->WRITE(raw.data(), unsigned(raw.size())) == raw.size() && m_ok;
}

void UndoStreamOut::WriteTransform(const MMTransform& transform)
{
    double m[16];
    if (!transform.GetMatrix(m)) {
        // A transformation without a matrix form keeps its place in the record.
        MMTransformMatrix identity;
        identity.GetMatrix(m);
        // WriteDoubles keeps a false m_ok, so the stream stays failed although 16 numbers are
        // written.
        m_ok = false;
    }
    WriteDoubles(m, 16);
}

bool UndoStreamIn::ReadValue(uint32_t& value)
{
    // Read into a local, so the caller's value is unchanged on failure.
    uint32_t v = 0;
    if (!m_ok || !m_file || m_file->READ(&v, 1) != 1)
        return m_ok = false;
    value = v;
    return true;
}

bool UndoStreamIn::ReadWord(uint16_t& value)
{
    uint16_t v = 0;
    if (!m_ok || !m_file || m_file->READ(&v, 1) != 1)
        return m_ok = false;
    value = v;
    return true;
}

bool UndoStreamIn::ReadBytes(void* data, size_t count)
{
    if (count == 0)
        return m_ok;
    if (!m_ok || !m_file || count > 0xFFFFFFFFu ||
        m_file->READ(static_cast<unsigned char*>(data), unsigned(count)) != count)
        return m_ok = false;
    return true;
}

bool UndoStreamIn::ReadDoubles(double* values, unsigned count)
{
    if (!m_ok || !m_file || m_file->READ(values, count) != count)
        return m_ok = false;
    return true;
}

bool UndoStreamIn::ReadString(std::wstring& text)
{
    uint32_t count = 0;
    // Checked before the vector is allocated, so a damaged count cannot ask for more units than
    // the rest of the file holds.
    if (!ReadValue(count) || !CanHold(count, 2))
        return false;
    std::vector<uint16_t> raw(count);
    if (count && m_file->READ(raw.data(), count) != count)
        return m_ok = false;
    text = hvn::win::Utf16ToWide(std::u16string(raw.begin(), raw.end()));
    return true;
}

bool UndoStreamIn::ReadTransform(MMTransformMatrix& transform)
{
    double m[16];
    if (!ReadDoubles(m, 16))
        return false;
    transform.SetMatrix(m);
    return true;
}

uint64_t UndoStreamIn::BytesLeft() const
{
    if (!m_file)
        return 0;
    // A negative size or position counts as nothing left, which makes CanHold refuse any count
    // above zero.
    const int64_t size = m_file->SIZE(), at = m_file->TELL();
    return size >= 0 && at >= 0 && at < size ? uint64_t(size - at) : 0;
}

bool UndoStreamIn::CanHold(uint64_t count, uint64_t size)
{
    if (size == 0)
        size = 1;
    // Dividing avoids the overflow that count * size could have: with 10 bytes left and size 4 the
    // limit is 2, so a count of 3 fails.
    if (!m_ok || count > BytesLeft() / size)
        return m_ok = false;
    return true;
}

} // namespace CorvanCore
