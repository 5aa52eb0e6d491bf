/*
 * Moves sets of named, typed values to and from XML and undo records, and holds the registry that
 * turns a type name back into a property object. Writing stores each property's type name beside
 * its value. Reading hands that name to CreateProperty, puts the new property into the set and
 * lets it read its own value through Traits. A value that is itself a set comes back to the same
 * code: undo loading recurses with a depth count, while XML reading pushes a further tag handler.
 * Creators must therefore be registered before anything is read.
 */
#include "slicing/properties/PersistentProperties.h"

#include <set>
#include <string_view>
#include <vector>

#include "common/files/MFile.h"
#include "common/files/StringRecord.h"
#include "xmlpersist/MSAXReader.h"
#include "xmlpersist/MSAXWriter.h"
#include "xmlpersist/MStreamText.h"

namespace persistentproperties {

namespace {

template <class T>
bool SaveValue(MFile& f, const T& v)
{
    return f.WRITE(&v, 1) == 1;
}

template <class T>
bool LoadValue(MFile& f, T& v)
{
    // Reads into a temporary, so a short read leaves the caller's value as it was.
    T read{};
    if (f.READ(&read, 1) != 1)
        return false;
    v = read;
    return true;
}

// One number from the start of the element's text; an empty or unparsable text is false
// and leaves the value alone.
template <class T>
bool ReadNumber(MSAXReader& r, T& v)
{
    std::wstring text;
    r.ReadValue(text);
    if (text.empty())
        return false;
    MStreamTextIn in(text);
    T read{};
    in >> read;
    if (in.fail())
        return false;
    v = read;
    return true;
}

} // namespace

bool WriteText(MFile& file, const std::wstring& text)
{
    std::string utf8 = hvn::win::WideToUtf8(text);
    if (utf8.size() > 0xFFFF) {
        // utf8[cut] is the first byte to be dropped. If it is a continuation byte, its character
        // began earlier, so the cut moves back to the lead byte and drops the whole character.
        // With a three-byte character at offsets 65534 to 65536, the cut goes from 65535 to 65534
        // and 65534 bytes remain.
        size_t cut = 0xFFFF;
        while (cut > 0 && (static_cast<unsigned char>(utf8[cut]) & 0xC0) == 0x80)
            --cut;
        utf8.resize(cut);
    }
    return hvn::detail::WriteUtf8Record(file, utf8);
}

bool ReadText(MFile& file, std::wstring& text)
{
    std::string utf8;
    if (!hvn::detail::ReadUtf8Record(file, utf8))
        return false;
    text = hvn::win::Utf8ToWide(utf8);
    return true;
}

uint64_t BytesLeft(MFile& file)
{
    // A negative size or position, or a position at or past the end, counts as nothing left; the
    // count checks in the loaders then accept only a count of zero.
    const int64_t size = file.SIZE(), at = file.TELL();
    return size >= 0 && at >= 0 && at < size ? uint64_t(size - at) : 0;
}

bool Traits<int32_t>::Write(MSAXWriter& w, const int32_t& v)
{
    MStreamTextOut out;
    out << v << L' ';
    w._WriteTrimmedCharData(out.str());
    return true;
}
bool Traits<int32_t>::Read(MSAXReader& r, int32_t& v) { return ReadNumber(r, v); }
bool Traits<uint32_t>::Write(MSAXWriter& w, const uint32_t& v) { return w.WriteValue(static_cast<unsigned int>(v)); }
bool Traits<uint32_t>::Read(MSAXReader& r, uint32_t& v) { return ReadNumber(r, v); }
bool Traits<float>::Write(MSAXWriter& w, const float& v) { return w.WriteValue(v, 8, false); }
bool Traits<float>::Read(MSAXReader& r, float& v) { return ReadNumber(r, v); }
bool Traits<double>::Write(MSAXWriter& w, const double& v) { return w.WriteValue(v, 17, false); }
bool Traits<double>::Read(MSAXReader& r, double& v) { return ReadNumber(r, v); }
bool Traits<bool>::Write(MSAXWriter& w, const bool& v) { return w.WriteValue(v); }
bool Traits<bool>::Read(MSAXReader& r, bool& v) { return r.ReadValue(v); }
bool Traits<std::wstring>::Write(MSAXWriter& w, const std::wstring& v) { return w.WriteValue(v); }
bool Traits<std::wstring>::Read(MSAXReader& r, std::wstring& v) { return r.ReadValue(v); }

bool Traits<PersistentProperties>::Write(MSAXWriter& w, const PersistentProperties& v)
{
    // The handler takes a mutable pointer because it also reads; its Write does not change the
    // set, so casting const away is sound here.
    return PersistentPropertiesSax(const_cast<PersistentProperties*>(&v), false).Write(w);
}

bool Traits<PersistentProperties>::Read(MSAXReader& r, PersistentProperties& v)
{
    // True means only that the handler was pushed. It keeps a pointer to v and fills it as the
    // child elements arrive, so v must stay alive and in place until then.
    r.PushTagHandlerHelper(new PersistentPropertiesSax(&v, false));
    return true;
}

bool Traits<IndexedProperties<PersistentProperties>>::Read(MSAXReader& r, Value& v)
{
    // HandleTag appends a set for each child element, so sets left from before would otherwise end
    // up in front of the ones read.
    v.Clear();
    r.PushTagHandler(&v);
    return true;
}

bool Traits<IndexedProperties<PersistentProperties>>::Save(MFile& f, const Value& v)
{
    // Load relies on this order: default set, count, further sets. An empty set is just its 4-byte
    // count, so an empty default with two empty sets takes 4 + 4 + 8 = 16 bytes.
    const uint32_t count = uint32_t(v.GetSets().size());
    if (!v.GetDefault().SaveUndo(f) || f.WRITE(&count, 1) != 1)
        return false;
    for (const auto& set : v.GetSets())
        if (!set->SaveUndo(f))
            return false;
    return true;
}

// Every contained set loads one level deeper, which keeps the nesting limit effective through
// indexed values too. The count is checked before any set is allocated: with 100 bytes left, 25
// sets pass and 26 are refused.
bool Traits<IndexedProperties<PersistentProperties>>::Load(MFile& f, Value& v, int depth)
{
    v.Clear();
    uint32_t count = 0;
    if (!v.GetDefault().LoadUndo(f, depth + 1) || f.READ(&count, 1) != 1)
        return false;
    // Each set needs at least its count.
    if (count > BytesLeft(f) / 4)
        return false;
    // The set is appended before it loads, so after a failure the incomplete set stays last in the
    // list.
    for (uint32_t i = 0; i < count; ++i)
        if (!v.AddSet()->LoadUndo(f, depth + 1))
            return false;
    return true;
}

bool Traits<int32_t>::Save(MFile& f, const int32_t& v) { return SaveValue(f, v); }
bool Traits<int32_t>::Load(MFile& f, int32_t& v, int) { return LoadValue(f, v); }
bool Traits<uint32_t>::Save(MFile& f, const uint32_t& v) { return SaveValue(f, v); }
bool Traits<uint32_t>::Load(MFile& f, uint32_t& v, int) { return LoadValue(f, v); }
bool Traits<float>::Save(MFile& f, const float& v) { return SaveValue(f, v); }
bool Traits<float>::Load(MFile& f, float& v, int) { return LoadValue(f, v); }
bool Traits<double>::Save(MFile& f, const double& v) { return SaveValue(f, v); }
bool Traits<double>::Load(MFile& f, double& v, int) { return LoadValue(f, v); }
bool Traits<bool>::Save(MFile& f, const bool& v)
{
    // Stored as one byte, whatever size bool has on the platform; loading takes any nonzero byte
    // as true.
    const uint8_t b = v ? 1 : 0;
    return SaveValue(f, b);
}
bool Traits<bool>::Load(MFile& f, bool& v, int)
{
    uint8_t b = 0;
    if (!LoadValue(f, b))
        return false;
    v = b != 0;
    return true;
}

} // namespace persistentproperties

// ---- the creator registry ----

namespace {

struct CreatorRegistry {
    // Ordered by address, not by registration. Type names should be unique among creators, or the
    // addresses decide which one answers.
    std::set<const IPersistentPropertyCreator*> creators;
};

// Never destroyed: creators of static storage leave it during exit in any order.
CreatorRegistry& Creators()
{
    // Built on first use, so a static creator in another source file can register before this
    // file's own statics are initialised.
    static CreatorRegistry* registry = new CreatorRegistry;
    return *registry;
}

} // namespace

IPersistentPropertyCreator::IPersistentPropertyCreator()
{
    // Only the address is stored here. The derived part does not exist yet, so Create must not be
    // called from this constructor.
    Creators().creators.insert(this);
}

IPersistentPropertyCreator::~IPersistentPropertyCreator()
{
    Creators().creators.erase(this);
}

std::unique_ptr<IPersistentProperty> CreateProperty(const std::wstring& typeName)
{
    // The first creator to return a property wins, and the caller becomes its owner.
    for (const IPersistentPropertyCreator* c : Creators().creators)
        if (IPersistentProperty* p = c->Create(typeName))
            return std::unique_ptr<IPersistentProperty>(p);
    return nullptr;
}

namespace {

// The built-in types; "long" is the older name of "integer".
const PersistentPropertyCreator<bool> g_bool(L"bool");
// Makes the same class as "integer", and that class reports "integer" as its type name. A property
// read as "long" is therefore written back as "integer".
const PersistentPropertyCreator<int32_t> g_long(L"long");
const PersistentPropertyCreator<int32_t> g_integer(L"integer");
// The name must equal Traits<T>::Name(), since that is what records store and Create compares it
// exactly.
const PersistentPropertyCreator<uint32_t> g_unsigned(L"unsigned");
const PersistentPropertyCreator<double> g_double(L"double");
const PersistentPropertyCreator<float> g_float(L"float");
const PersistentPropertyCreator<std::wstring> g_string(L"string");
const PersistentPropertyCreator<PersistentProperties> g_set(L"Properties");
const PersistentPropertyCreator<IndexedProperties<PersistentProperties>> g_indexed(L"IndexedPropertySets");

} // namespace

// ---- sets ----

PersistentProperties::PersistentProperties(const PersistentProperties& other)
{
    // The map owns its properties, so each is cloned, nested sets included. Entries sharing a name
    // are added in their existing order and keep it.
    for (const auto& [name, p] : other.m_entries)
        m_entries.emplace(name, std::unique_ptr<IPersistentProperty>(p->Clone()));
}

PersistentProperties& PersistentProperties::operator=(const PersistentProperties& other)
{
    if (&other != this) {
        // The copy is complete before the swap, so an exception while cloning leaves this set
        // untouched. It also allows other to be a set nested inside this one, as the old entries
        // die only afterwards.
        PersistentProperties copy(other);
        m_entries.swap(copy.m_entries);
    }
    return *this;
}

PersistentProperties::~PersistentProperties() = default;

void PersistentProperties::Clear()
{
    m_entries.clear();
}

bool PersistentProperties::IsEqual(const PersistentProperties& other) const
{
    if (m_entries.size() != other.m_entries.size())
        return false;
    // The size check above lets both iterators advance together with one end test. Order counts
    // among entries of one name: an integer then a string differs from a string then an integer.
    for (auto a = m_entries.begin(), b = other.m_entries.begin(); a != m_entries.end(); ++a, ++b)
        if (!a->second->IsEqual(*b->second))
            return false;
    return true;
}

void PersistentProperties::Merge(const IMergeablePropertyValue& other, bool overwrite)
{
    if (const auto* set = dynamic_cast<const PersistentProperties*>(&other))
        MergeSet(*set, overwrite);
}

void PersistentProperties::MergeSet(const PersistentProperties& other, bool overwrite)
{
    // Merging a set into itself could erase entries that the loop below is still walking over.
    if (&other == this)
        return;
    // Example: this set holds A as integers 1 and 2 and as string "x", and other holds A as
    // integer 5. Overwriting turns the 1 into 5, erases the 2 and keeps the string. Without
    // overwriting the 1 stays, but the 2 is still erased.
    for (const auto& [name, p] : other.m_entries) {
        const std::wstring type = p->GetTypeName();
        auto range = m_entries.equal_range(name);
        bool matched = false;
        for (auto it = range.first; it != range.second;) {
            if (it->second->GetTypeName() != type) {
                ++it;
                continue;
            }
            if (!matched) {
                matched = true;
                // Assign also takes over the deleted mark, so a deleted entry in other marks this
                // one deleted. A nested set is merged, not replaced.
                if (overwrite)
                    it->second->Assign(*p);
                ++it;
            } else {
                // Erasing from a multimap invalidates only the erased iterator, so range.second
                // stays usable.
                it = m_entries.erase(it);
            }
        }
        if (!matched)
            m_entries.emplace(name, std::unique_ptr<IPersistentProperty>(p->Clone()));
    }
}

bool PersistentProperties::HasProperty(const std::wstring& name) const
{
    const IPersistentProperty* p = Find(name);
    return p && !p->IsDeleted();
}

void PersistentProperties::Remove(const std::wstring& name)
{
    m_entries.erase(name);
}

void SetLongProperty(PersistentProperties& set, const std::wstring& name, int32_t value)
{
    set.SetTyped<int32_t>(name, value);
}

IPersistentProperty* PersistentProperties::Insert(const std::wstring& name, std::unique_ptr<IPersistentProperty> property)
{
    // A null property leaves the set unchanged. Otherwise the returned pointer is not owning and
    // lasts until the entry is removed.
    if (!property)
        return nullptr;
    return m_entries.emplace(name, std::move(property))->second.get();
}

IPersistentProperty* PersistentProperties::Find(const std::wstring& name) const
{
    auto it = m_entries.find(name);
    return it == m_entries.end() ? nullptr : it->second.get();
}

bool PersistentProperties::SaveUndo(MFile& file) const
{
    // A set with one integer named "a" takes 21 bytes: 4 for the count, 2 + 1 for the name, 2 + 7
    // for "integer", 1 for the deleted byte and 4 for the value.
    const uint32_t count = uint32_t(m_entries.size());
    bool ok = file.WRITE(&count, 1) == 1;
    for (const auto& [name, p] : m_entries) {
        // A property class without the undo interface gives null here and fails the whole save.
        // Bytes already written stay in the file.
        const auto* undo = dynamic_cast<const IPersistentPropertyUndo*>(p.get());
        const uint8_t deleted = p->IsDeleted() ? 1 : 0;
        ok = ok && undo && persistentproperties::WriteText(file, name) &&
             persistentproperties::WriteText(file, p->GetTypeName()) && file.WRITE(&deleted, 1) == 1 &&
             undo->SaveUndo(file);
        if (!ok)
            break;
    }
    return ok;
}

bool PersistentProperties::LoadUndo(MFile& file, int depth)
{
    // Cleared before the depth test, so a set refused for nesting ends up empty. The outermost set
    // has depth 0, and 64 levels below it are accepted.
    Clear();
    if (depth > MAX_NESTING)
        return false;
    // With 17 bytes left after the count, at most 17 / 5 = 3 entries are accepted.
    uint32_t count = 0;
    if (file.READ(&count, 1) != 1)
        return false;
    // Each entry needs at least its two counts and the deleted byte.
    if (count > persistentproperties::BytesLeft(file) / 5)
        return false;
    for (uint32_t i = 0; i < count; ++i) {
        std::wstring name, type;
        uint8_t deleted = 0;
        if (!persistentproperties::ReadText(file, name) || !persistentproperties::ReadText(file, type) ||
            file.READ(&deleted, 1) != 1)
            return false;
        // Records hold no length for the value, so one of unknown type cannot be skipped and the
        // load has to stop.
        std::unique_ptr<IPersistentProperty> p = CreateProperty(type);
        if (!p)
            return false;
        p->SetDeleted(deleted != 0);
        // The two set types are tried first because they need the depth. The interface's
        // LoadUndo(file) restarts at 0, which would defeat the nesting limit. Depth is passed
        // unchanged, as Traits::Load adds the one.
        bool read;
        if (auto* nested = dynamic_cast<PersistentProperty<PersistentProperties>*>(p.get()))
            read = nested->LoadUndo(file, depth);
        else if (auto* indexed = dynamic_cast<PersistentProperty<IndexedProperties<PersistentProperties>>*>(p.get()))
            read = indexed->LoadUndo(file, depth);
        else if (auto* undo = dynamic_cast<IPersistentPropertyUndo*>(p.get()))
            read = undo->LoadUndo(file);
        else
            read = false;
        // Inserted before the result is tested, so an entry whose value failed to load stays in
        // the set with its name and type.
        m_entries.emplace(std::move(name), std::move(p));
        if (!read)
            return false;
    }
    return true;
}

// ---- XML ----

namespace {

// The first blank-delimited word of an attribute; empty when there is none.
std::wstring AttributeWord(MSAXReader& reader, const wchar_t* name)
{
    // Surrounding blanks are dropped, so "integer " gives "integer" and matches a creator's name.
    MStreamTextIn in(reader.ReadAttribute(name));
    std::wstring word;
    in >> word;
    return word;
}

bool ReadBool(const std::wstring& text)
{
    bool value = false;
    MStreamTextIn in(text);
    in >> value;
    return value;
}

} // namespace

bool PersistentPropertiesSax::Write(MSAXWriter& writer) const
{
    if (!m_target)
        return false;
    // Each call stands before "&& ok", so it runs even after a failure and start and end tags stay
    // paired.
    bool ok = true;
    for (const auto& [name, p] : m_target->GetEntries()) {
        ok = writer.WriteStartTag(L"Property") && ok;
        if (m_elementForm) {
            // Type, Name and Deleted must come before Value, because HandleTag creates the
            // property, with its mark, when Value arrives.
            ok = writer.WriteValue(L"Type", p->GetTypeName()) && ok;
            ok = writer.WriteValue(L"Name", name) && ok;
            if (p->IsDeleted())
                ok = writer.WriteValue(L"Deleted", std::wstring(L"true")) && ok;
            ok = writer.WriteStartTag(L"Value") && ok;
            ok = p->WriteValue(writer) && ok;
            ok = writer.WriteEndTag(L"Value") && ok;
        } else {
            // Attributes belong to the start tag, so they have to be written before the value's
            // content.
            ok = writer.WriteAttribute(L"Name", name) && ok;
            ok = writer.WriteAttribute(L"Type", p->GetTypeName()) && ok;
            if (p->IsDeleted())
                ok = writer.WriteAttribute(L"Deleted", L"true ") && ok;
            ok = p->WriteValue(writer) && ok;
        }
        ok = writer.WriteEndTag(L"Property") && ok;
    }
    return ok;
}

bool PersistentPropertiesSax::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    if (!m_target)
        return false;
    if (tag == L"Property" || tag == L"Prop") {
        // Forgets what the previous element left, so its type, name or deleted mark cannot carry
        // over to this one.
        m_type.clear();
        m_name.clear();
        m_deleted = false;
        const std::wstring type = AttributeWord(reader, L"Type");
        const std::wstring name = AttributeWord(reader, L"Name");
        if (type.empty() || name.empty())
            return true; // the element form: the children follow
        const std::wstring deleted = reader.ReadAttribute(L"Deleted");
        std::unique_ptr<IPersistentProperty> p = CreateProperty(type);
        if (!p)
            return false;
        if (!deleted.empty())
            p->SetDeleted(ReadBool(deleted));
        // The set must own the property before its value is read: a set value pushes a handler
        // that points into the property and is used after this call returns. If reading fails, the
        // property stays in the set.
        return m_target->Insert(name, std::move(p))->ReadValue(reader);
    }
    if (tag == L"Type" || tag == L"Name") {
        std::wstring text;
        reader.ReadValue(text);
        (tag == L"Type" ? m_type : m_name) = text;
        return true;
    }
    if (tag == L"Deleted") {
        std::wstring text;
        reader.ReadValue(text);
        m_deleted = ReadBool(text);
        return true;
    }
    if (tag == L"Value") {
        // Value is refused until both Type and Name have been read, since the property cannot be
        // created without them.
        if (m_type.empty() || m_name.empty())
            return false;
        std::unique_ptr<IPersistentProperty> p = CreateProperty(m_type);
        if (!p)
            return false;
        p->SetDeleted(m_deleted);
        return m_target->Insert(m_name, std::move(p))->ReadValue(reader);
    }
    return true;
}

template <class Set>
bool IndexedProperties<Set>::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    if (tag == L"Default") {
        reader.PushTagHandlerHelper(new PersistentPropertiesSax(&m_default, false));
        return true;
    }
    if (tag == L"Property") {
        // "Property" here stands for a whole set, whose own entries are the "Property" elements
        // inside it. Sets are held by shared_ptr, so the handler's raw pointer stays valid while
        // m_sets grows.
        reader.PushTagHandlerHelper(new PersistentPropertiesSax(AddSet().get(), false));
        return true;
    }
    return false;
}

template <class Set>
bool IndexedProperties<Set>::Write(MSAXWriter& writer) const
{
    // Written even when the default set is empty. The tags mirror HandleTag, so a change to one
    // needs the other.
    bool ok = writer.WriteStartTag(L"Default");
    ok = PersistentPropertiesSax(const_cast<Set*>(&m_default), false).Write(writer) && ok;
    ok = writer.WriteEndTag(L"Default") && ok;
    for (const auto& set : m_sets) {
        ok = writer.WriteStartTag(L"Property") && ok;
        ok = PersistentPropertiesSax(set.get(), false).Write(writer) && ok;
        ok = writer.WriteEndTag(L"Property") && ok;
    }
    return ok;
}

// The member bodies above are visible only in this source file, and the header declares this
// instantiation extern. Another Set type would need its own line here.
template class IndexedProperties<PersistentProperties>;
