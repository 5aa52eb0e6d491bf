#pragma once
// The dynamic-object core of the visual object model: intrusively counted objects, counted
// handles, a class registry that makes objects by class name or chunk tag, and 64-bit
// identifiers unique per class among live objects.
//
// Class records register themselves when constructed, in whatever order the program
// constructs them: a class whose base is not registered yet waits in the registry's pending
// list and is attached when the base arrives, so the tree does not depend on the order.
// Static libraries drop records nobody references, so the program registers its classes by
// explicit calls rather than by relying on static records of other translation units.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

class MFile;

namespace vis {

class MDynBase;
class MDynClassInfo;
class ClassRegistry;

// The intrusive counter. A creator hands out its object with count 1 (the creating
// handle's share); kStatic marks an object that is never counted and never deleted.
class HCNT {
public:
    static constexpr int32_t kStatic = 0x40000000;
    virtual ~HCNT() = default;
    int32_t count = 1;
};

inline void Acquire(HCNT* object)
{
    if (object && object->count != HCNT::kStatic)
        ++object->count;
}

// Drops one share; deletes the object when it was the last.
inline void Release(HCNT* object)
{
    if (!object || object->count == HCNT::kStatic)
        return;
    if (--object->count == 0)
        delete object;
}

// A counted handle of T (an HCNT).
template <typename T>
class MHBase {
public:
    MHBase() = default;
    // Holds the object and counts the share.
    explicit MHBase(T* object) : m_object(object) { Acquire(m_object); }
    MHBase(const MHBase& other) : m_object(other.m_object) { Acquire(m_object); }
    MHBase(MHBase&& other) noexcept : m_object(std::exchange(other.m_object, nullptr)) {}
    MHBase& operator=(const MHBase& other)
    {
        Assign(other.m_object);
        return *this;
    }
    MHBase& operator=(MHBase&& other) noexcept
    {
        if (this != &other) {
            Release();
            m_object = std::exchange(other.m_object, nullptr);
        }
        return *this;
    }
    ~MHBase() { Release(); }

    // Holds object; nothing when it is already held (the count stays).
    void Assign(T* object)
    {
        if (object == m_object)
            return;
        T* old = m_object;
        m_object = object;
        Acquire(m_object);
        vis::Release(old);
    }
    void Assign(const MHBase& other) { Assign(other.m_object); }
    void Release()
    {
        vis::Release(std::exchange(m_object, nullptr));
    }
    // Takes over an object whose creator's share the handle becomes (not counted again).
    void Adopt(T* object)
    {
        Release();
        m_object = object;
    }

    T* Get() const { return m_object; }
    T* operator->() const { return m_object; }
    T& operator*() const { return *m_object; }
    explicit operator bool() const { return m_object != nullptr; }
    bool operator==(const MHBase& other) const { return m_object == other.m_object; }

private:
    T* m_object = nullptr;
};

using Creator = MDynBase* (*)();

// One record per registered class.
class MDynClassInfo {
public:
    static constexpr size_t kMaxName = 62;
    static constexpr size_t kMaxTag = 6;
    // Search directions, a bit set.
    static constexpr int kBases = 1;
    static constexpr int kDerived = 2;

    // A class with a tag, a DATA version and up to three bases (null where fewer).
    MDynClassInfo(ClassRegistry& registry, const char* className, const char* tag, uint8_t versionMajor,
                  uint8_t versionMinor, Creator creator, const char* base1 = nullptr, const char* base2 = nullptr,
                  const char* base3 = nullptr);
    // A class with one base, no tag and no version.
    MDynClassInfo(ClassRegistry& registry, const char* className, Creator creator, const char* baseName);
    MDynClassInfo(const MDynClassInfo&) = delete;
    MDynClassInfo& operator=(const MDynClassInfo&) = delete;

    const MDynClassInfo* FindByName(std::string_view name, int direction) const;
    // Compares at most six characters: "TLH " and "TLH" differ.
    const MDynClassInfo* FindByTag(std::string_view tag, int direction) const;
    const MDynClassInfo* FindByInfo(const MDynClassInfo* record, int direction) const;
    // X is derived from Y when X is Y or Y is among X's bases, however deep.
    bool IsDerivedFrom(const MDynClassInfo& base) const { return FindByInfo(&base, kBases) != nullptr; }

    const std::string& ClassName() const { return m_name; }
    // The tag without its zero fill.
    std::string_view Tag() const { return std::string_view(m_tag, TagLength()); }
    // The tag as stored: six bytes, zero filled.
    const char* TagBytes() const { return m_tag; }
    uint8_t VersionMajor() const { return m_versionMajor; }
    uint8_t VersionMinor() const { return m_versionMinor; }
    Creator GetCreator() const { return m_creator; }
    bool IsPending() const { return !m_pendingNames.empty(); }
    const std::vector<const MDynClassInfo*>& Bases() const { return m_bases; }
    const std::vector<const MDynClassInfo*>& Derived() const { return m_derived; }
    ClassRegistry& Registry() const { return *m_registry; }

private:
    friend class ClassRegistry;
    struct RootTag {};
    MDynClassInfo(ClassRegistry& registry, RootTag);
    void Init(const char* className, const char* tag);
    size_t TagLength() const;
    void AddBase(const char* baseName);

    ClassRegistry* m_registry;
    std::string m_name;
    char m_tag[kMaxTag + 1] = {};
    uint8_t m_versionMajor = 0;
    uint8_t m_versionMinor = 0;
    std::vector<std::string> m_pendingNames;
    std::vector<int32_t> m_pendingSlots;
    Creator m_creator = nullptr;
    std::vector<const MDynClassInfo*> m_derived;
    std::vector<const MDynClassInfo*> m_bases;
};

// The tree of registered classes under the root record "MDynBase", with the records that
// still wait for a base. The program has one (Global); tests make their own.
class ClassRegistry {
public:
    ClassRegistry();
    ClassRegistry(const ClassRegistry&) = delete;
    ClassRegistry& operator=(const ClassRegistry&) = delete;
    static ClassRegistry& Global();

    const MDynClassInfo& Root() const { return *m_root; }
    // Lookups over the whole attached tree; pending records are not found.
    const MDynClassInfo* FindByName(std::string_view name) const;
    const MDynClassInfo* FindByTag(std::string_view tag) const;
    const MDynClassInfo* FindByInfo(const MDynClassInfo* record) const;
    const std::vector<MDynClassInfo*>& Pending() const { return m_pending; }

private:
    friend class MDynClassInfo;
    void ResolvePending(MDynClassInfo& arrived);

    std::unique_ptr<MDynClassInfo> m_root;
    std::vector<MDynClassInfo*> m_pending;
};

// The root of every persistent object of the model. Classes derive from it virtually, so
// an object has one counter and one identity however many bases lead to it.
class MDynBase : public HCNT {
public:
    // Writes the object's whole chunk.
    virtual bool Write(MFile&) { return true; }
    // Reads the object's chunk, the file at the chunk's header.
    virtual bool Read(MFile&) { return true; }
    // Writes the identity chunk when record is the object's own class.
    virtual bool WriteUID(MFile&, const MDynClassInfo&) { return true; }
    // The record of the most derived class.
    virtual const MDynClassInfo& GetClassInfo() const { return ClassRegistry::Global().Root(); }
    // The object when it is of the given class (or derived from it), else null.
    MDynBase* DynCast(const MDynClassInfo& record);
    // Copies the content of a compatible object; never the identity.
    virtual void CopyFrom(const MDynBase&) {}
    // Lets go of every link to other objects, on both sides; objects without links have
    // none. A half-read object calls it so that it and the partners its references made
    // do not hold each other with nobody holding either.
    virtual void DropLinks() {}
};

class MHDynBase : public MHBase<MDynBase> {
public:
    using MHBase<MDynBase>::MHBase;
    // Reads the next object chunk of the file into the handle: 1 read; -1 a chunk of no
    // registered or of an abstract class (skipped); -3 no header within the file (the
    // sequence ends, the handle is empty); -4 the object could not be made or read
    // (skipped, the handle empty; the file as a whole has failed).
    int Read(MFile& file, const ClassRegistry& registry = ClassRegistry::Global());
    // Holds a new object of the named class; empty when the name is unknown, the class
    // abstract or still pending.
    void Create(std::string_view className, const ClassRegistry& registry = ClassRegistry::Global());
    void Create(const MDynClassInfo& record);
};

// A 64-bit identifier: (0, 0) is none.
struct UidValue {
    uint32_t first = 0;
    uint32_t second = 0;
    bool IsNull() const { return first == 0 && second == 0; }
    bool operator==(const UidValue& o) const { return first == o.first && second == o.second; }
};

// The identity part of persistent objects. An object with an identifier is in the live
// list from the moment the identifier is made or read until it is destroyed.
class MUID : public virtual MDynBase {
public:
    MUID() = default;
    MUID(const MUID&) = delete;
    MUID& operator=(const MUID&) = delete;
    ~MUID() override;
    // "MUID": registered without a tag, so it writes no chunk of its own.
    static const MDynClassInfo& ClassInfo();
    const MDynClassInfo& GetClassInfo() const override { return ClassInfo(); }

    // The identifier, made first when there is none.
    UidValue GetUID();
    UidValue PeekUID() const { return m_uid; }
    // Makes an identifier when there is none: seeded with the object's address and the
    // time, stepped at least once until no live object of the same class carries it.
    void GenerateUID();
    // The same from a given seed (the address and time seam).
    void GenerateUIDFrom(uint32_t first, uint32_t second);
    // Takes an identifier read from a file; (0, 0) only clears it.
    void SetUID(UidValue uid);

    // The identity chunk "MUID", written only by the writer of the object's own class.
    bool WriteUID(MFile& file, const MDynClassInfo& record) override;
    // The two words, made first when there are none.
    bool WriteUIDValue(MFile& file);
    // Two words read from a file, taken as the identifier.
    bool ReadUIDValue(MFile& file);
    // A reference to this object: its class tag as stored (six bytes) and the two words.
    bool WriteReference(MFile& file);
    // Resolves a reference: the live object of that class and identifier, or a new one
    // that the object's own chunk fills when it comes later. False on a short read or a
    // tag no registered class carries (the handle unchanged).
    static bool ReadReference(MFile& file, MHDynBase& handle, const ClassRegistry& registry = ClassRegistry::Global());

    // Copies the source's content; the identity becomes (0, 0).
    MDynBase& Assign(const MDynBase& source);
    void CopyFrom(const MDynBase& source) override;

    // The first live object carrying uid whose own class is exactly record.
    static MUID* FindByUID(UidValue uid, const MDynClassInfo& record);
    // That object, or a new one of the class carrying uid; empty when the class cannot be
    // made or is no identified class.
    static MHDynBase GetOrCreateByUID(const MDynClassInfo& record, UidValue uid);

    // One step of the identifier sequence.
    static uint32_t NextWord(uint32_t word) { return word * 1664525u + 1013904223u; }

private:
    void Enlist();
    void Delist();
    UidValue m_uid;
    bool m_listed = false;
};

// A base part of a class chunk: the base's record and its reader, called with the file at
// the part's header.
struct BasePart {
    const MDynClassInfo* record;
    std::function<bool(MFile&)> read;
};

// Writes an object's whole chunk: the class header named by record's tag, the identity
// when record is the object's own class, the base parts and the DATA chunk of the fields.
bool WriteClassChunk(MFile& file, MDynBase& object, const MDynClassInfo& record,
                     const std::function<bool(MFile&)>& writeBases, const std::function<bool(MFile&)>& writeFields);

// Reads a class chunk at the file's position: each base part found (tag version 2.1, same
// major) is read by its reader, missing ones keep their values; then the fields from a
// DATA chunk of record's major version, given the DATA chunk's end. A missing DATA leaves
// the fields as they are unless dataRequired.
bool ReadClassChunk(MFile& file, const MDynClassInfo& record, const std::vector<BasePart>& bases,
                    const std::function<bool(MFile&, int64_t dataEnd)>& readFields, bool dataRequired = false);

} // namespace vis
