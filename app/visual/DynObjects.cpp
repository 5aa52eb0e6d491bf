/*
 * Keeps a tree of class records, makes objects through it, tracks live objects by identifier, and
 * reads and writes their chunks. A record under construction links itself below its bases, or
 * waits in the registry until they arrive. Loading goes from a chunk's tag to a record, then to a
 * live or new object, whose own Read fills it. References go through the same tag and identifier
 * lookup, so an object named before its chunk appears is the one that chunk later fills. The live
 * list holds plain pointers and must follow each change of identifier.
 */
#include "visual/DynObjects.h"

#include <algorithm>
#include <cstring>
#include <ctime>

#include "visual/ObjectChunks.h"

namespace vis {

// ---- class records

MDynClassInfo::MDynClassInfo(ClassRegistry& registry, RootTag) : m_registry(&registry)
{
    // Takes no part in pending resolution: this runs while the registry is still initialising
    // m_root, before its m_pending member is constructed. The empty tag keeps the root out of
    // FindByTag.
    Init("MDynBase", "");
}

MDynClassInfo::MDynClassInfo(ClassRegistry& registry, const char* className, const char* tag, uint8_t versionMajor,
                             uint8_t versionMinor, Creator creator, const char* base1, const char* base2,
                             const char* base3)
    : m_registry(&registry), m_versionMajor(versionMajor), m_versionMinor(versionMinor), m_creator(creator)
{
    Init(className, tag);
    // Waiting classes are attached before this class looks for its own bases, which stops two
    // classes that name each other from forming a ring. Say A waits only for B, and B arrives
    // naming A: A goes below B and leaves the pending list, so the search for A fails and B waits.
    // In the other order each would become the other's base, and searches would not end.
    registry.ResolvePending(*this);
    AddBase(base1);
    AddBase(base2);
    AddBase(base3);
}

MDynClassInfo::MDynClassInfo(ClassRegistry& registry, const char* className, Creator creator, const char* baseName)
    : m_registry(&registry), m_creator(creator)
{
    Init(className, nullptr);
    registry.ResolvePending(*this);
    AddBase(baseName);
}

void MDynClassInfo::Init(const char* className, const char* tag)
{
    m_name.assign(className ? className : "");
    // Names compare in this shortened form, so a lookup matches at most 62 characters.
    if (m_name.size() > kMaxName)
        m_name.resize(kMaxName);
    if (tag)
        std::strncpy(m_tag, tag, kMaxTag); // zero fills the rest; m_tag[6] stays 0
}

size_t MDynClassInfo::TagLength() const
{
    size_t n = 0;
    while (n < kMaxTag && m_tag[n])
        ++n;
    return n;
}

void MDynClassInfo::AddBase(const char* baseName)
{
    if (!baseName)
        return;
    const std::string_view name(baseName);
    ClassRegistry& registry = *m_registry;
    const MDynClassInfo* base = nullptr;
    // A class never becomes its own base: it would make every upward search endless.
    if (name != m_name) {
        // Pending records are searched with their derived classes too, so a class can join a
        // branch that does not reach the root yet. The whole branch becomes visible to registry
        // lookups when its top is attached.
        base = registry.Root().FindByName(name, kDerived);
        for (size_t i = 0; !base && i < registry.m_pending.size(); ++i)
            if (registry.m_pending[i] != this)
                base = registry.m_pending[i]->FindByName(name, kDerived);
    }
    if (base) {
        const_cast<MDynClassInfo*>(base)->m_derived.push_back(this);
        m_bases.push_back(base);
        return;
    }
    // A record missing several bases is still listed once.
    if (std::find(registry.m_pending.begin(), registry.m_pending.end(), this) == registry.m_pending.end())
        registry.m_pending.push_back(this);
    // The null slot keeps the bases in declared order. With a known first base and an unknown
    // second one, m_bases is {first, null}, m_pendingSlots is {1} and m_pendingNames holds the
    // second name; the last two vectors must stay parallel.
    m_bases.push_back(nullptr);
    m_pendingSlots.push_back(int32_t(m_bases.size() - 1));
    m_pendingNames.emplace_back(name);
}

namespace {

// Depth first: the record, then its bases upward, then its derived classes downward; the
// first match wins. Waiting base slots are null and not searched.
template <typename Match>
const MDynClassInfo* Search(const MDynClassInfo& record, int direction, const Match& match)
{
    if (match(record))
        return &record;
    // The recursion passes on a single direction, so going up to a base never comes back down into
    // that base's other derived classes.
    if (direction & MDynClassInfo::kBases)
        for (const MDynClassInfo* base : record.Bases())
            if (base)
                if (const MDynClassInfo* found = Search(*base, MDynClassInfo::kBases, match))
                    return found;
    if (direction & MDynClassInfo::kDerived)
        for (const MDynClassInfo* derived : record.Derived())
            if (const MDynClassInfo* found = Search(*derived, MDynClassInfo::kDerived, match))
                return found;
    return nullptr;
}

} // namespace

const MDynClassInfo* MDynClassInfo::FindByName(std::string_view name, int direction) const
{
    return Search(*this, direction, [&](const MDynClassInfo& r) { return r.m_name == name; });
}

const MDynClassInfo* MDynClassInfo::FindByTag(std::string_view tag, int direction) const
{
    // Both sides as six zero-filled bytes, so a shorter tag never matches a longer one.
    char wanted[kMaxTag] = {};
    std::memcpy(wanted, tag.data(), std::min(tag.size(), kMaxTag));
    return Search(*this, direction, [&](const MDynClassInfo& r) {
        // Without the length test an empty tag would match the first untagged record, since both
        // sides would be six zero bytes.
        return r.TagLength() > 0 && std::memcmp(wanted, r.m_tag, kMaxTag) == 0;
    });
}

const MDynClassInfo* MDynClassInfo::FindByInfo(const MDynClassInfo* record, int direction) const
{
    return Search(*this, direction, [&](const MDynClassInfo& r) { return &r == record; });
}

// ---- registry

ClassRegistry::ClassRegistry() : m_root(new MDynClassInfo(*this, MDynClassInfo::RootTag{})) {}

ClassRegistry& ClassRegistry::Global()
{
    // Made by whichever registration comes first and outliving every record made after it.
    static ClassRegistry registry;
    return registry;
}

const MDynClassInfo* ClassRegistry::FindByName(std::string_view name) const
{
    return m_root->FindByName(name, MDynClassInfo::kDerived);
}

const MDynClassInfo* ClassRegistry::FindByTag(std::string_view tag) const
{
    return m_root->FindByTag(tag, MDynClassInfo::kDerived);
}

const MDynClassInfo* ClassRegistry::FindByInfo(const MDynClassInfo* record) const
{
    return m_root->FindByInfo(record, MDynClassInfo::kDerived);
}

void ClassRegistry::ResolvePending(MDynClassInfo& arrived)
{
    // At most one name of each waiting record is resolved per arrival: a record naming the
    // same base twice keeps its second slot waiting, as the tree is built elsewhere.
    for (size_t i = 0; i < m_pending.size();) {
        MDynClassInfo& waiting = *m_pending[i];
        auto& names = waiting.m_pendingNames;
        const auto it = std::find(names.begin(), names.end(), arrived.m_name);
        if (it != names.end() && &waiting != &arrived) {
            // The index is taken before the erase invalidates the iterator, and the same position
            // is then removed from both parallel vectors.
            const size_t k = size_t(it - names.begin());
            arrived.m_derived.push_back(&waiting);
            waiting.m_bases[size_t(waiting.m_pendingSlots[k])] = &arrived;
            names.erase(it);
            waiting.m_pendingSlots.erase(waiting.m_pendingSlots.begin() + std::ptrdiff_t(k));
            if (names.empty()) {
                m_pending.erase(m_pending.begin() + std::ptrdiff_t(i));
                // The erase moved the next waiting record to position i, so i must not advance.
                continue;
            }
        }
        ++i;
    }
}

// ---- objects and handles

MDynBase* MDynBase::DynCast(const MDynClassInfo& record)
{
    return GetClassInfo().IsDerivedFrom(record) ? this : nullptr;
}

void MHDynBase::Create(std::string_view className, const ClassRegistry& registry)
{
    // Released first, so a failed lookup leaves the handle empty rather than holding its former
    // object.
    Release();
    const MDynClassInfo* record = registry.FindByName(className);
    if (record && record->GetCreator())
        Adopt(record->GetCreator()());
}

void MHDynBase::Create(const MDynClassInfo& record)
{
    Release();
    // Looking the record up from the root also tests that it is attached; a pending record is not
    // found and makes nothing.
    const MDynClassInfo* found = record.Registry().FindByInfo(&record);
    if (found && found->GetCreator())
        Adopt(found->GetCreator()());
}

// ---- identifiers

namespace {

uint64_t Key(UidValue uid)
{
    // The first word fills the high half: (1, 2) becomes 0x0000000100000002.
    return (uint64_t(uid.first) << 32) | uid.second;
}

// Objects carrying each identifier, in the order they took it.
std::unordered_map<uint64_t, std::vector<MUID*>>& LiveList()
{
    static std::unordered_map<uint64_t, std::vector<MUID*>> list;
    return list;
}

} // namespace

MUID::~MUID()
{
    // The live list does not count its entries, so an object left in it would be a dangling
    // pointer for FindByUID.
    Delist();
}

static MDynBase* MakeUid()
{
    return new MUID;
}

const MDynClassInfo& MUID::ClassInfo()
{
    static const MDynClassInfo info(ClassRegistry::Global(), "MUID", &MakeUid, "MDynBase");
    return info;
}

void MUID::Enlist()
{
    if (m_listed || m_uid.IsNull())
        return;
    LiveList()[Key(m_uid)].push_back(this);
    m_listed = true;
}

void MUID::Delist()
{
    if (!m_listed)
        return;
    auto& list = LiveList();
    // The entry is found through the current m_uid, so the identifier may change only after this
    // has run.
    const auto it = list.find(Key(m_uid));
    if (it != list.end()) {
        auto& objects = it->second;
        objects.erase(std::remove(objects.begin(), objects.end(), this), objects.end());
        if (objects.empty())
            list.erase(it);
    }
    m_listed = false;
}

UidValue MUID::GetUID()
{
    GenerateUID();
    return m_uid;
}

void MUID::GenerateUID()
{
    if (!m_uid.IsNull())
        return;
    GenerateUIDFrom(uint32_t(reinterpret_cast<uintptr_t>(this)), uint32_t(std::time(nullptr)));
}

void MUID::GenerateUIDFrom(uint32_t first, uint32_t second)
{
    if (!m_uid.IsNull())
        return;
    // The virtual call gives the most derived class only once construction has finished, so
    // identifiers should not be made from a constructor.
    const MDynClassInfo& own = GetClassInfo();
    UidValue uid{first, second};
    do {
        uid.first = NextWord(uid.first);
        uid.second = NextWord(uid.second);
    } while (uid.IsNull() || FindByUID(uid, own));
    m_uid = uid;
    Enlist();
}

void MUID::SetUID(UidValue uid)
{
    Delist();
    m_uid = uid;
    Enlist();
}

MDynBase& MUID::Assign(const MDynBase& source)
{
    CopyFrom(source);
    return *this;
}

void MUID::CopyFrom(const MDynBase&)
{
    // A copied identifier would put two objects of one class under the same key, and FindByUID
    // would return just the first. The copy gets its own when it is next asked for or written.
    SetUID({});
}

MUID* MUID::FindByUID(UidValue uid, const MDynClassInfo& record)
{
    const auto& list = LiveList();
    const auto it = list.find(Key(uid));
    if (it == list.end())
        return nullptr;
    // Objects of different classes may share an identifier, so the record's address decides.
    for (MUID* object : it->second)
        if (&object->GetClassInfo() == &record)
            return object;
    return nullptr;
}

MHDynBase MUID::GetOrCreateByUID(const MDynClassInfo& record, UidValue uid)
{
    MHDynBase handle;
    // The null identifier is never listed, so each call with (0, 0) goes on to make a new object.
    if (MUID* found = FindByUID(uid, record)) {
        handle.Assign(found);
        return handle;
    }
    handle.Create(record);
    MUID* identified = dynamic_cast<MUID*>(handle.Get());
    // Covers both an empty handle and an object without an identity part.
    if (!identified) {
        handle.Release();
        return handle;
    }
    identified->SetUID(uid);
    return handle;
}

// ---- chunks

using namespace chunks;

bool MUID::WriteUID(MFile& file, const MDynClassInfo& record)
{
    // A class writing its part as a base passes its own record, which differs from the object's;
    // nothing is written and that counts as success.
    if (&record != &GetClassInfo())
        return true;
    ChunkWriter tag("MUID", 2, 0);
    return tag.Begin(file) && WriteUIDValue(file) && tag.End(file);
}

bool MUID::WriteUIDValue(MFile& file)
{
    GenerateUID();
    return Put(file, m_uid.first) && Put(file, m_uid.second);
}

bool MUID::ReadUIDValue(MFile& file)
{
    UidValue uid;
    // Both words are read before either is taken, so a short read leaves the present identity
    // alone.
    if (!Get(file, uid.first) || !Get(file, uid.second))
        return false;
    SetUID(uid);
    return true;
}

bool MUID::WriteReference(MFile& file)
{
    // The identifier must exist before it is written, so that the object's own chunk later carries
    // the same one.
    GenerateUID();
    return PutBytes(file, GetClassInfo().TagBytes(), MDynClassInfo::kMaxTag) && Put(file, m_uid.first) &&
           Put(file, m_uid.second);
}

bool MUID::ReadReference(MFile& file, MHDynBase& handle, const ClassRegistry& registry)
{
    char tag[MDynClassInfo::kMaxTag];
    UidValue uid;
    if (!GetBytes(file, tag, sizeof tag) || !Get(file, uid.first) || !Get(file, uid.second))
        return false;
    // A six-character tag has no terminating zero, hence the bounded length.
    const MDynClassInfo* record = registry.FindByTag(std::string_view(tag, strnlen(tag, sizeof tag)));
    if (!record)
        return false;
    // The handle can be empty although true is returned, when the class has no creator; callers
    // have to test it.
    handle = GetOrCreateByUID(*record, uid);
    return true;
}

bool WriteClassChunk(MFile& file, MDynBase& object, const MDynClassInfo& record,
                     const std::function<bool(MFile&)>& writeBases, const std::function<bool(MFile&)>& writeFields)
{
    ChunkWriter cls(record.TagBytes(), 2, 1), data("DATA", record.VersionMajor(), record.VersionMinor());
    // The chain stops at the first failure. The order is identity, base parts, then DATA, which is
    // written even when there are no fields.
    return cls.Begin(file) && object.WriteUID(file, record) && (!writeBases || writeBases(file)) && data.Begin(file) &&
           (!writeFields || writeFields(file)) && data.End(file) && cls.End(file);
}

bool ReadClassChunk(MFile& file, const MDynClassInfo& record, const std::vector<BasePart>& bases,
                    const std::function<bool(MFile&, int64_t dataEnd)>& readFields, bool dataRequired)
{
    Chunk cls;
    std::vector<Chunk> children;
    if (!OpenClass(file, cls, children, FileEnd(file)))
        return false;
    for (const BasePart& base : bases) {
        const Chunk* part = FindChild(children, base.record->TagBytes(), 2, 2);
        // Each reader opens the part as a class chunk of its own, so it needs the header position.
        // Seeking there makes the order of parts in the file irrelevant.
        if (part && (!file.SEEK(part->headerPos, 0) || !base.read(file)))
            return false;
    }
    const Chunk* data = FindChild(children, "DATA", record.VersionMajor(), 2);
    if (!data)
        return !dataRequired;
    return file.SEEK(data->dataPos, 0) && (!readFields || readFields(file, data->End()));
}

int MHDynBase::Read(MFile& file, const ClassRegistry& registry)
{
    Release();
    Chunk cls;
    if (!ReadHeader(file, cls, FileEnd(file)))
        return -3;
    const MDynClassInfo* record = registry.FindByTag(std::string_view(cls.name, strnlen(cls.name, 6)));
    if (!record || !record->GetCreator()) {
        // Moving to the chunk's end lets the caller go on with the next object.
        file.SEEK(cls.End(), 0);
        return -1;
    }
    // Identified classes are found by their identifier first: a reference read earlier
    // may already have made the object that this chunk fills.
    bool ok = true;
    if (record->FindByName("MUID", MDynClassInfo::kBases)) {
        UidValue uid;
        ok = ReadIdentityWords(file, cls, uid.first, uid.second);
        if (ok && !uid.IsNull())
            *this = MUID::GetOrCreateByUID(*record, uid);
    }
    // Reached with an empty handle by classes without an identity and by chunks whose identifier
    // is (0, 0).
    if (ok && !*this)
        Create(*record);
    // An object that was already live is filled in place, so handles taken from earlier references
    // see its content.
    ok = ok && *this && file.SEEK(cls.headerPos, 0) && Get()->Read(file);
    // The position is set whatever the reader consumed, on failure too.
    file.SEEK(cls.End(), 0);
    if (!ok) {
        // Must come before Release: partners hold counted handles back to this object, so dropping
        // this handle alone would not end it.
        if (*this)
            Get()->DropLinks();
        Release();
        return -4;
    }
    return 1;
}

} // namespace vis
