/*
 * Reads, re-keys and writes values that vary by scene. While parsing, a SceneID element selects an
 * entry by the file's reference number and the value elements after it fill that entry; the
 * selection is held in a state shared by the properties of one value type. ResolveReferences then
 * replaces the file numbers with runtime scene identifiers, and until it has run, a lookup by
 * scene identifier does not match what was read. Properties enter a registry on construction and
 * leave it on destruction, which is how the scene manager reaches them.
 */
#include "model/exchange/MSceneProperty.h"

#include <algorithm>
#include <climits>
#include <type_traits>

#include "kernel/mesh/elements/MSAXTypedValues.h"
#include "model/exchange/MSaxReferences.h"
#include "model/exchange/MSceneManager.h"
#include "xmlpersist/MSAXReader.h"
#include "xmlpersist/MSAXWriter.h"
#include "xmlpersist/MStreamText.h"

namespace {

std::vector<MScenePropertyBase*>& Registry()
{
    // Never destroyed: properties of static owners may unregister after exit starts.
    static auto* registry = new std::vector<MScenePropertyBase*>;
    return *registry;
}

// Between the "SceneID" and the value of one "SceneEntry": one state per value type, as
// the parse is sequential. The owner is kept so that a value element never reaches the
// entry of another (or a destroyed) property when a file leaves out a "Value".
constexpr uint32_t kNoEntry = uint32_t(-111);
struct CurrentEntry {
    const MScenePropertyBase* owner = nullptr;
    uint32_t key = kNoEntry;
    void Clear()
    {
        owner = nullptr;
        key = kNoEntry;
    }
};

template <class T>
CurrentEntry& Current()
{
    // A static inside a function template is separate for each T: all bool properties share one
    // state, uint32_t properties another. The owner tells properties of one type apart.
    static CurrentEntry current;
    return current;
}

template <class T>
T InitialValue()
{
    if constexpr (std::is_same_v<T, MMPoint3d<double>>)
        return MMPoint3d<double>(0, 0, 0);
    else
        return T{};
}

// Each component times 255 plus 0.5, truncated to a byte; red in the low byte. Components
// outside 0..1 (the -1 of a colour that could not be read, hostile values) are clamped:
// converting them unclamped is undefined.
DWORD PackColor(const MColor& c)
{
    // The loop starts with alpha so that red ends in the low byte: (1, 0.5, 0, 1) gives red 255,
    // green 128, blue 0 and alpha 255, packed as 0xFF0080FF.
    const float components[4] = {c.red, c.green, c.blue, c.alpha};
    DWORD packed = 0;
    for (int i = 3; i >= 0; --i) {
        float v = components[i] * 255.0f + 0.5f;
        // The negated test also turns NaN into 0, since v > 0 is false for it.
        if (!(v > 0.0f))
            v = 0.0f;
        if (v > 255.0f)
            v = 255.0f;
        packed = (packed << 8) | DWORD(v);
    }
    return packed;
}

MColor UnpackColor(DWORD packed)
{
    const auto byte = [packed](int i) { return float((packed >> (8 * i)) & 0xFFu) / 255.0f; };
    return MColor(byte(0), byte(1), byte(2), byte(3));
}

bool ReadUnsigned(MSAXReader& reader, uint32_t& value)
{
    std::wstring text;
    reader.ReadValue(text);
    MStreamTextIn in(text);
    // Read as signed 64-bit because stream extraction into an unsigned type accepts a minus sign
    // and wraps: "-1" would arrive as 4294967295. Here "-1" and "4294967296" are refused by the
    // range test and "12x" by the end-of-text test; `value` is then unchanged.
    long long v = 0;
    static_cast<std::wistream&>(in) >> v;
    if (in.fail() || v < 0 || v > static_cast<long long>(UINT32_MAX))
        return false;
    std::ws(static_cast<std::wistream&>(in));
    if (!in.eof())
        return false;
    value = uint32_t(v);
    return true;
}

void WriteColorElement(MSAXWriter& writer, const wchar_t* tag, DWORD quantised)
{
    writer.WriteStartTag(tag);
    SaxWriteValue(writer, UnpackColor(quantised));
    writer.WriteEndTag(tag);
}

void WriteValueElements(MSAXWriter& writer, const bool& value)
{
    writer.WriteValue(L"Value", value);
}

void WriteValueElements(MSAXWriter& writer, const int32_t& value)
{
    SaxWriteValue(writer, L"Value", value);
}

void WriteValueElements(MSAXWriter& writer, const uint32_t& value)
{
    const unsigned int v = value;
    writer.WriteValue(L"Value", v);
}

void WriteValueElements(MSAXWriter& writer, const MMaterial& value)
{
    writer.WriteStartTag(L"Material");
    WriteColorElement(writer, L"Ambient", value.GetAmbient());
    WriteColorElement(writer, L"Diffuse", value.GetDiffuse());
    WriteColorElement(writer, L"Specular", value.GetSpecular());
    writer.WriteValue(L"Shininess", value.GetShininess(), 8, false);
    WriteColorElement(writer, L"Emissive", value.GetEmissive());
    writer.WriteEndTag(L"Material");
}

void WriteValueElements(MSAXWriter& writer, const MMPoint3d<double>& value)
{
    writer.WriteStartTag(L"Point3dDouble");
    writer.WriteValue(L"X", value.x, 17, false);
    writer.WriteValue(L"Y", value.y, 17, false);
    writer.WriteValue(L"Z", value.z, 17, false);
    writer.WriteEndTag(L"Point3dDouble");
}

} // namespace

MScenePropertyBase::MScenePropertyBase()
{
    Registry().push_back(this);
}

// A generated copy constructor would leave the copy out of the registry, and merges and resets
// would miss it. The bases are named because a hand-written copy constructor default-constructs
// those it omits.
MScenePropertyBase::MScenePropertyBase(const MScenePropertyBase& other) : ISAXReference(other), ISAXPersist(other)
{
    Registry().push_back(this);
}

MScenePropertyBase::~MScenePropertyBase()
{
    std::vector<MScenePropertyBase*>& registry = Registry();
    const auto it = std::find(registry.begin(), registry.end(), this);
    if (it != registry.end())
        registry.erase(it);
}

bool MScenePropertyBase::Write(MSAXWriter&) const
{
    return true;
}

const std::vector<MScenePropertyBase*>& MScenePropertyBase::GetRegistry()
{
    return Registry();
}

template <class T>
MSceneProperty<T>::MSceneProperty(const T& defaultValue)
{
    m_entries.emplace(MScene::kDefaultSceneId, defaultValue);
}

template <class T>
MSceneProperty<T>::~MSceneProperty()
{
    // Otherwise a new property at the same address would pass the owner check and receive values
    // meant for this one.
    if (Current<T>().owner == this)
        Current<T>().Clear();
}

template <class T>
void MSceneProperty<T>::SetDefaults()
{
    // Keeps what the default entry holds now, which need not be the value given to the
    // constructor.
    ResetToDefault();
}

template <class T>
T* MSceneProperty<T>::_CurrentEntry()
{
    const CurrentEntry& current = Current<T>();
    if (current.owner != this)
        return nullptr;
    const auto it = m_entries.find(current.key);
    return it == m_entries.end() ? nullptr : &it->second;
}

template <class T>
bool MSceneProperty<T>::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    CurrentEntry& current = Current<T>();
    if (tag == L"SceneEntry")
        return true;
    if (tag == L"SceneID") {
        uint32_t number = 0;
        // An unreadable SceneID still counts as handled. Clearing the selection makes the values
        // that follow go nowhere instead of into the previous entry.
        if (!ReadReferenceID(number, this, reader)) {
            current.Clear();
            return true;
        }
        m_entries.try_emplace(number, InitialValue<T>());
        current.owner = this;
        current.key = number;
        return true;
    }

    if constexpr (std::is_same_v<T, MMaterial>) {
        if (tag == L"Material")
            return true;
        // Null when no entry is selected; the elements below are then accepted and dropped. The
        // selection is not cleared after an element, since one Material fills its entry from
        // several.
        T* material = _CurrentEntry();
        if (tag == L"Shininess") {
            float shininess = 0;
            if (material && SaxReadValue(reader, shininess))
                material->SetShininess(shininess);
            return true;
        }
        const bool ambient = tag == L"Ambient", diffuse = tag == L"Diffuse";
        const bool emissive = tag == L"Emissive", specular = tag == L"Specular";
        if (!(ambient || diffuse || emissive || specular))
            return false;
        // Components left at -1 are packed as 0; the result of the read is not checked.
        MColor color(-1, -1, -1, -1);
        SaxReadValue(reader, color);
        const DWORD packed = PackColor(color);
        if (material) {
            if (ambient)
                material->SetAmbient(packed);
            else if (diffuse)
                material->SetDiffuse(packed);
            else if (emissive)
                material->SetEmissive(packed);
            else
                material->SetSpecular(packed, 30.0f);
        }
        return true;
    } else if constexpr (std::is_same_v<T, MMPoint3d<double>>) {
        if (tag == L"Point3dDouble")
            return true;
        T* point = _CurrentEntry();
        double* coordinate = nullptr;
        if (tag == L"X")
            coordinate = point ? &point->x : nullptr;
        else if (tag == L"Y")
            coordinate = point ? &point->y : nullptr;
        else if (tag == L"Z")
            coordinate = point ? &point->z : nullptr;
        else
            return false;
        if (coordinate)
            SaxReadValue(reader, *coordinate);
        return true;
    } else {
        if (tag != L"Value")
            return false;
        if (T* value = _CurrentEntry()) {
            // Working on a copy keeps the stored value intact when the text cannot be read.
            T read = *value;
            bool ok;
            if constexpr (std::is_same_v<T, uint32_t>)
                ok = ReadUnsigned(reader, read);
            else if constexpr (std::is_same_v<T, int32_t>)
                ok = SaxReadValue(reader, read);
            else
                ok = reader.ReadValue(read);
            if (ok)
                *value = read;
            // One SceneID takes one Value: a second Value in the same entry finds no selection and
            // is ignored, even when the first was unreadable.
            current.Clear();
        }
        return true;
    }
}

template <class T>
void MSceneProperty<T>::ResolveReferences(MSAXReader& reader)
{
    // A new map is needed because file numbers and identifiers can overlap, so re-keying in place
    // could overwrite an entry not yet visited. Say the default is 5, number 12 names the
    // "Default" scene with value 7 and number 15 names scene 1 with value 9: the result is 7 under
    // 0xFFFFFFFF and 9 under 1. Numbers that name no scene are dropped.
    Entries resolved;
    const auto defaultEntry = m_entries.find(MScene::kDefaultSceneId);
    const bool hasDefault = defaultEntry != m_entries.end();
    T defaultValue = hasDefault ? defaultEntry->second : InitialValue<T>();
    for (const auto& [number, value] : m_entries) {
        if (number == MScene::kDefaultSceneId)
            continue;
        const MScene* scene = ResolveReferenceAs<MScene>(reader, number);
        if (!scene)
            continue;
        resolved.try_emplace(scene->SceneId, value);
        if (scene->Label == L"Default")
            defaultValue = value;
    }
    // Changes nothing when the "Default" scene has already put its value under this key; otherwise
    // it guarantees that a default entry exists.
    resolved.try_emplace(MScene::kDefaultSceneId, defaultValue);
    m_entries.swap(resolved);
}

template <class T>
bool MSceneProperty<T>::Write(MSAXWriter&) const
{
    return false;
}

template <class T>
void MSceneProperty<T>::RemoveScene(uint32_t sceneId)
{
    m_entries.erase(sceneId);
}

template <class T>
void MSceneProperty<T>::ResetToDefault()
{
    for (auto it = m_entries.begin(); it != m_entries.end();)
        it = it->first == MScene::kDefaultSceneId ? std::next(it) : m_entries.erase(it);
}

template <class T>
void MSceneProperty<T>::MoveSceneValue(uint32_t from, uint32_t to)
{
    // Two scenes of one identifier (two "Default" scenes): moving onto itself would erase.
    if (from == to)
        return;
    const auto it = m_entries.find(from);
    if (it == m_entries.end())
        return;
    // Replaces any value that `to` already has, unlike CopySceneValue, which leaves it alone.
    // Inserting into a std::map keeps `it` valid.
    m_entries[to] = it->second;
    m_entries.erase(from);
}

template <class T>
void MSceneProperty<T>::CopySceneValue(uint32_t from, uint32_t to)
{
    const auto it = m_entries.find(from);
    if (it == m_entries.end() || m_entries.count(to))
        return;
    m_entries.emplace(to, it->second);
}

template <class T>
bool MSceneProperty<T>::WriteEntries(const wchar_t* tag, MSAXWriter& writer) const
{
    writer.WriteStartTag(tag);
    const MSceneManager* manager = MSceneManager::GetCurrent();
    for (const auto& [sceneId, value] : m_entries) {
        // Without a current manager the element stays empty. Removed scenes are not searched, so
        // their entries are skipped, and the default entry is written only while a scene with
        // identifier 0xFFFFFFFF exists.
        const MScene* scene = manager ? manager->FindSceneByID(sceneId) : nullptr;
        if (!scene || !scene->IsPersistent())
            continue;
        writer.WriteStartTag(L"SceneEntry");
        writer.WriteReference(L"SceneID", scene);
        WriteValueElements(writer, value);
        writer.WriteEndTag(L"SceneEntry");
    }
    writer.WriteEndTag(tag);
    return true;
}

template <class T>
bool MSceneProperty<T>::GetValue(uint32_t sceneId, T& value) const
{
    const auto it = m_entries.find(sceneId);
    // There is no fallback to the default entry; the caller has to ask for it, and `value` is left
    // as it was.
    if (it == m_entries.end())
        return false;
    value = it->second;
    return true;
}

// The member bodies are visible only here, so a new value type needs a line here, an extern line
// in the header and a WriteValueElements overload.
template class MSceneProperty<bool>;
template class MSceneProperty<int32_t>;
template class MSceneProperty<uint32_t>;
template class MSceneProperty<MMaterial>;
template class MSceneProperty<MMPoint3d<double>>;
