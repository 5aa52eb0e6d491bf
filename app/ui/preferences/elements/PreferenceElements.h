#pragma once
// The application's layer over the preference tree: typed elements with their text forms,
// elements that know their built-in defaults, and chapters that reset their sub-tree.
// Numbers are written and read in the C locale.
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <boost/noncopyable.hpp>

#include "base/MMaterial.h"
#include "guicontrols/drawing/MLogFont.h"
#include "model/scene/core/IPreferences.h"
#include "xmlpersist/MSAXWriter.h"
#include "xmlpersist/xml/MXMLWriter.h"
#include "xmlpersist/xml/PreferenceTree.h"

class COXRegistry;

namespace preferencetext {
// Written forms: "true"/"false", decimals, fixed notation with six decimals, the text.
std::wstring ToText(bool v);
std::wstring ToText(int32_t v);
std::wstring ToText(uint32_t v);
std::wstring ToText(int64_t v);
std::wstring ToText(float v);
std::wstring ToText(double v);
std::wstring ToText(const std::wstring& v);
// Read forms: a leading number is taken and the rest ignored; no number gives 0. A bool is
// "true", "false", or a leading integer that is not 0.
void FromText(const std::wstring& text, bool& v);
void FromText(const std::wstring& text, int32_t& v);
void FromText(const std::wstring& text, uint32_t& v);
void FromText(const std::wstring& text, int64_t& v);
void FromText(const std::wstring& text, float& v);
void FromText(const std::wstring& text, double& v);
void FromText(const std::wstring& text, std::wstring& v);
// Colour: "%f %f %f %f". Read: with at least three numbers every component above 1 is
// divided by 255 and a missing alpha is 1; with fewer, red, green and blue 0 and alpha -1.
std::wstring ToText(const MColor& v);
void FromText(const std::wstring& text, MColor& v);
// Material: ambient, diffuse, specular and emissive packed (red in the low byte, each
// channel times 255 truncated), then the shininess with six decimals. Read: that form, or
// seventeen floats (the four colours, then the shininess); anything else gives four
// colours of 0 and shininess 0.
std::wstring ToText(const MMaterial& v);
void FromText(const std::wstring& text, MMaterial& v);
// Font: the thirteen numbers of the logical font by the names of their fields (lfCharSet,
// lfClipPrecision, lfEscapement, lfHeight, lfItalic, lfOrientation, lfOutPrecision,
// lfPitchAndFamily, lfQuality, lfStrikeOut, lfUnderline, lfWeight, lfWidth), the height in
// millimetres with six decimals, the face. Read: a fresh font unless the numbers, the height
// and a face word are there; the face is up to three words of at most 31 characters joined
// by single blanks. A face the display does not have gives a logical font of zeros with
// the face "Arial" and lfHeight -13; the millimetre height is kept, the colour is fresh.
std::wstring ToText(const MFontMillimeters& v);
void FromText(const std::wstring& text, MFontMillimeters& v);
// Whether the display has a font family of that face (compared without regard to case).
bool DisplayHasFace(const std::wstring& face);
// The current length unit is inches.
bool InchesAreCurrent();

// The bytes of a value as it is held in memory, little-endian; strings as UTF-16 code units.
// Change detection compares them and the monitor checksum folds them.
void AppendBytes(std::string& out, bool v);
void AppendBytes(std::string& out, int32_t v);
void AppendBytes(std::string& out, uint32_t v);
void AppendBytes(std::string& out, int64_t v);
void AppendBytes(std::string& out, float v);
void AppendBytes(std::string& out, double v);
void AppendBytes(std::string& out, const std::wstring& v);
void AppendBytes(std::string& out, const MColor& v);
void AppendBytes(std::string& out, const MMaterial& v);
// The logical font in its Windows layout (the face as UTF-16), the colour, the height.
void AppendBytes(std::string& out, const MFontMillimeters& v);
// The exclusive OR of the bytes.
uint8_t XorBytes(const std::string& bytes);

// The registry text an element imports: the string value `name` of `key` below the
// wrapper's root, from behind its first `fieldIndex` blanks. A given key or name replaces
// the element's own; both must be known. Nothing when either is unknown, the key or a
// string value is missing or the string has too few blanks.
std::optional<std::wstring> RegistryText(COXRegistry& registry, const std::wstring& ownKey,
                                         const std::wstring& ownName, int32_t ownIndex, const wchar_t* key,
                                         const wchar_t* name, int32_t fieldIndex);

// An element as its start tag, its text and its end tag, through either writer; whether
// all three writes succeeded.
template <class Writer>
bool WriteElement(Writer& writer, const std::wstring& tag, const std::wstring& text)
{
    bool ok = writer.WriteStartTag(tag.c_str());
    if constexpr (std::is_same_v<Writer, MSAXWriter>)
        ok &= writer.WriteValue(text);
    else
        ok &= writer.WriteCharacterData(text.c_str());
    return ok & writer.WriteEndTag(tag.c_str());
}
} // namespace preferencetext

template <class T>
class CPreferenceElementSimple : public CPreferenceElementSimpleBase {
public:
    CPreferenceElementSimple(const wchar_t* tag, T value) : CPreferenceElementSimpleBase(tag), m_value(std::move(value)) {}

    // A simple element reports success whatever the writer says.
    bool Save(MSAXWriter& writer) override { preferencetext::WriteElement(writer, m_tag, Text()); return true; }
    bool Save(MXMLWriter& writer) override { preferencetext::WriteElement(writer, m_tag, Text()); return true; }
    bool Load(const std::wstring& text) override
    {
        preferencetext::FromText(text, m_value);
        return true;
    }

    const T& GetValue() const { return m_value; }
    void SetValue(T value) { m_value = std::move(value); }

protected:
    std::wstring Text() const { return preferencetext::ToText(m_value); }

    T m_value;
};

// A value for millimetres and one for inches, written with one blank between them.
template <class T>
class CPreferenceElementDual : public CPreferenceElementDualBase {
public:
    CPreferenceElementDual(const wchar_t* tag, T mm, T inch)
        : CPreferenceElementDualBase(tag), m_values{std::move(mm), std::move(inch)}
    {
    }

    bool Save(MSAXWriter& writer) override { return preferencetext::WriteElement(writer, m_tag, Text()); }
    bool Save(MXMLWriter& writer) override { return preferencetext::WriteElement(writer, m_tag, Text()); }
    // The first value from the start, the second from just behind the first blank (from
    // the start when there is none).
    bool Load(const std::wstring& text) override
    {
        preferencetext::FromText(text, m_values[0]);
        const size_t blank = text.find(L' ');
        preferencetext::FromText(blank == std::wstring::npos ? text : text.substr(blank + 1), m_values[1]);
        return true;
    }

    const T& GetValue(int index) const { return m_values[index]; }
    void SetValue(int index, T value) { m_values[index] = std::move(value); }
    // The value of the current length unit.
    T& GetCurrent() { return m_values[preferencetext::InchesAreCurrent() ? 1 : 0]; }
    const T& GetCurrent() const { return m_values[preferencetext::InchesAreCurrent() ? 1 : 0]; }

protected:
    std::wstring Text() const { return preferencetext::ToText(m_values[0]) + L" " + preferencetext::ToText(m_values[1]); }

    T m_values[2];
};

class IPreferenceItemRP {
public:
    virtual ~IPreferenceItemRP() = default;
    virtual void ResetToDefault() = 0;
};

// An element that can take its value from a legacy registry string.
class IRegistryElement {
public:
    virtual ~IRegistryElement() = default;
    // A null key or value name and the index -1 stand for the element's own. False, with the
    // value untouched, when there is nothing to import.
    virtual bool ReadFromRegistry(COXRegistry& registry, const wchar_t* key, const wchar_t* valueName,
                                  int32_t fieldIndex) = 0;
};

// Change detection for the preference pages. The checksum is the exclusive OR of the value's
// bytes; as one byte misses most changes (two swapped channels, one change in 256), the
// snapshot also keeps the bytes themselves and a change is any difference in them.
class CPreferencesElementMonitorableMix {
public:
    virtual ~CPreferencesElementMonitorableMix() = default;
    uint8_t GetMonitorChecksum() const { return preferencetext::XorBytes(MonitorBytes()); }
    void TakeMonitorSnapshot()
    {
        m_snapshotBytes = MonitorBytes();
        m_monitorSnapshot = preferencetext::XorBytes(m_snapshotBytes);
        m_hasSnapshot = true;
    }
    // Before the first snapshot: whether the checksum differs from 255.
    bool HasMonitoredChange() const
    {
        return m_hasSnapshot ? MonitorBytes() != m_snapshotBytes : GetMonitorChecksum() != m_monitorSnapshot;
    }
    uint8_t GetMonitorSnapshot() const { return m_monitorSnapshot; }

protected:
    virtual std::string MonitorBytes() const = 0;

private:
    uint8_t m_monitorSnapshot = 255;
    bool m_hasSnapshot = false;
    std::string m_snapshotBytes;
};

// An element the model may read and write by name.
class IPreferenceValueRP {
public:
    virtual ~IPreferenceValueRP() = default;
    virtual CorvanCore::PreferenceValue GetPreferenceValue() const = 0;
    // False for a value of another type.
    virtual bool SetPreferenceValue(const CorvanCore::PreferenceValue& value) = 0;
};

namespace preferencetext {
template <class T>
CorvanCore::PreferenceValue ToPreferenceValue(const T& v)
{
    if constexpr (std::is_constructible_v<CorvanCore::PreferenceValue, const T&>)
        return v;
    else
        return ToText(v);
}
template <class T>
bool FromPreferenceValue(const CorvanCore::PreferenceValue& value, T& v)
{
    if constexpr (std::is_constructible_v<CorvanCore::PreferenceValue, const T&>) {
        if (const T* p = std::get_if<T>(&value)) {
            v = *p;
            return true;
        }
    }
    return false;
}
} // namespace preferencetext

// Every material element imports from this key.
inline constexpr const wchar_t* kStlColorsRegistryKey = L"SOFTWARE\\Harrowgrove\\CorvanV\\Colors\\Stl colors";

// Registry counterpart of an element: key below HKEY_CURRENT_USER, value name and the number
// of blank-separated fields before the element's own text.
struct PreferenceRegistrySource {
    std::wstring key;
    std::wstring valueName;
    int32_t fieldIndex = 0;

    PreferenceRegistrySource(const wchar_t* k, const wchar_t* n, int32_t index)
        : key(k ? k : L""), valueName(n ? n : L""), fieldIndex(index)
    {
    }
    // The element loads the registry text (see preferencetext::RegistryText); false when
    // there is none.
    bool Import(CPreferenceItem& element, COXRegistry& registry, const wchar_t* givenKey, const wchar_t* givenName,
                int32_t givenIndex) const
    {
        const auto text =
            preferencetext::RegistryText(registry, key, valueName, fieldIndex, givenKey, givenName, givenIndex);
        return text && element.Load(*text);
    }
};

template <class T>
class CPreferencesElementSimpleRP : public CPreferenceElementSimple<T>,
                                    public IRegistryElement,
                                    public IPreferenceItemRP,
                                    public CPreferencesElementMonitorableMix,
                                    public IPreferenceValueRP,
                                    private boost::noncopyable {
public:
    CPreferencesElementSimpleRP(T defaultValue, const wchar_t* tag, const wchar_t* key = nullptr,
                                const wchar_t* valueName = nullptr, int32_t fieldIndex = 0)
        requires(!std::is_same_v<T, MMaterial>)
        : CPreferenceElementSimple<T>(tag, defaultValue), m_registry(key, valueName, fieldIndex),
          m_default(std::move(defaultValue))
    {
    }
    // Materials always import from the key of the part colours.
    CPreferencesElementSimpleRP(T defaultValue, const wchar_t* tag, const wchar_t* valueName = nullptr)
        requires std::is_same_v<T, MMaterial>
        : CPreferenceElementSimple<T>(tag, defaultValue), m_registry(kStlColorsRegistryKey, valueName, 0),
          m_default(std::move(defaultValue))
    {
    }
    void ResetToDefault() override { this->m_value = m_default; }
    const T& GetDefault() const { return m_default; }
    void SetDefault(T value) { m_default = std::move(value); }
    // A path to a program the application starts: a preference file from elsewhere may not
    // set it.
    void MarkAsProgramPath() { m_programPath = true; }
    bool IsProgramPath() const { return m_programPath; }
    bool ReadFromRegistry(COXRegistry& registry, const wchar_t* key, const wchar_t* valueName,
                          int32_t fieldIndex) override
    {
        return m_registry.Import(*this, registry, key, valueName, fieldIndex);
    }
    CorvanCore::PreferenceValue GetPreferenceValue() const override
    {
        return preferencetext::ToPreferenceValue(this->m_value);
    }
    bool SetPreferenceValue(const CorvanCore::PreferenceValue& value) override
    {
        return preferencetext::FromPreferenceValue(value, this->m_value);
    }

protected:
    std::string MonitorBytes() const override
    {
        std::string out;
        preferencetext::AppendBytes(out, this->m_value);
        return out;
    }

private:
    PreferenceRegistrySource m_registry;
    T m_default;
    bool m_programPath = false;
};

template <class T>
class CPreferencesElementDualRP : public CPreferenceElementDual<T>,
                                  public IRegistryElement,
                                  public IPreferenceItemRP,
                                  public CPreferencesElementMonitorableMix,
                                  public IPreferenceValueRP,
                                  private boost::noncopyable {
public:
    CPreferencesElementDualRP(T mmDefault, T inchDefault, const wchar_t* tag, const wchar_t* key = nullptr,
                              const wchar_t* valueName = nullptr, int32_t fieldIndex = 0)
        : CPreferenceElementDual<T>(tag, mmDefault, inchDefault), m_registry(key, valueName, fieldIndex),
          m_defaults{std::move(mmDefault), std::move(inchDefault)}
    {
    }
    void ResetToDefault() override
    {
        this->m_values[0] = m_defaults[0];
        this->m_values[1] = m_defaults[1];
    }
    const T& GetDefault(int index) const { return m_defaults[index]; }
    bool ReadFromRegistry(COXRegistry& registry, const wchar_t* key, const wchar_t* valueName,
                          int32_t fieldIndex) override
    {
        return m_registry.Import(*this, registry, key, valueName, fieldIndex);
    }
    CorvanCore::PreferenceValue GetPreferenceValue() const override
    {
        return preferencetext::ToPreferenceValue(this->GetCurrent());
    }
    bool SetPreferenceValue(const CorvanCore::PreferenceValue& value) override
    {
        return preferencetext::FromPreferenceValue(value, this->GetCurrent());
    }

protected:
    std::string MonitorBytes() const override
    {
        std::string out;
        preferencetext::AppendBytes(out, this->m_values[0]);
        preferencetext::AppendBytes(out, this->m_values[1]);
        return out;
    }

private:
    PreferenceRegistrySource m_registry;
    T m_defaults[2];
};

// The application's collections empty themselves when a file holds them and on reset.
class CPreferencesElementCollectionRP : public CPreferenceElementCollection,
                                        public IPreferenceItemRP,
                                        private boost::noncopyable {
public:
    explicit CPreferencesElementCollectionRP(const wchar_t* tag) : CPreferenceElementCollection(tag) {}
    void OnStartXmlParsing() override { Clear(); }
    void ResetToDefault() override { Clear(); }
};

// Items are plain elements of T, each named with the item tag.
template <class T>
class CPreferencesElementCollectionSimpleRP : public CPreferencesElementCollectionRP {
public:
    explicit CPreferencesElementCollectionSimpleRP(const wchar_t* tag, const wchar_t* itemTag = L"Item")
        : CPreferencesElementCollectionRP(tag), m_itemTag(itemTag)
    {
    }
    CPreferenceItem* CreateItem() override { return AppendValue(T{}); }
    CPreferenceElementSimple<T>* AppendValue(T value)
    {
        return static_cast<CPreferenceElementSimple<T>*>(
            Append(std::make_unique<CPreferenceElementSimple<T>>(m_itemTag.c_str(), std::move(value))));
    }
    std::vector<T> GetValues() const
    {
        std::vector<T> out;
        out.reserve(GetItems().size());
        for (CPreferenceItem* item : GetItems())
            out.push_back(static_cast<CPreferenceElementSimple<T>*>(item)->GetValue());
        return out;
    }
    const std::wstring& GetItemTag() const { return m_itemTag; }

private:
    std::wstring m_itemTag;
};

// Items are chapters of class T, default-constructed, each with the tag T gives itself.
template <class T>
class CPreferencesElementCollectionChapterRP : public CPreferencesElementCollectionRP {
public:
    explicit CPreferencesElementCollectionChapterRP(const wchar_t* tag) : CPreferencesElementCollectionRP(tag) {}
    CPreferenceItem* CreateItem() override { return Append(std::make_unique<T>()); }
    T* GetItem(size_t index) const { return static_cast<T*>(GetItems().at(index)); }
};

// A chapter that owns the elements and sub-chapters added to it. Its walks visit the
// sub-chapters, then the elements, each in the order of their tags.
class CPreferencesChapterRP : public CPreferenceChapter, private boost::noncopyable {
public:
    explicit CPreferencesChapterRP(const wchar_t* tag) : CPreferenceChapter(tag) {}
    ~CPreferencesChapterRP() override;

    // Every element and sub-chapter of the sub-tree back to its built-in default.
    virtual void ResetToDefaults();
    // Every registry-aware element of the sub-tree imports its own value, then the hook runs;
    // the arguments are not used. Always true.
    virtual bool ReadFromRegistry(COXRegistry& registry, const wchar_t* key = nullptr,
                                  const wchar_t* valueName = nullptr, int32_t fieldIndex = -1);
    virtual void OnRegistryRead() {}
    // A member the chapter keeps without listing it (never saved, loaded, reset or
    // imported), for readers that reach settings by name; null for any other tag.
    virtual CPreferenceElement* FindUnlisted(const std::wstring&) const { return nullptr; }
    void TakeMonitorSnapshot();
    // Whether a monitored element of the sub-tree changed since the snapshot; with a filter
    // only elements whose tag contains it count.
    bool HasMonitoredChanges(const wchar_t* filter = nullptr) const;

    template <class E, class... Args>
    E* AddElement(Args&&... args)
    {
        auto e = std::make_unique<E>(std::forward<Args>(args)...);
        E* raw = e.get();
        _Insert(raw);
        m_ownedElements.push_back(std::move(e));
        return raw;
    }
    // Takes an element made elsewhere (one built before it is listed) and lists it.
    template <class E>
    E* Adopt(std::unique_ptr<E> e)
    {
        E* raw = e.get();
        _Insert(raw);
        m_ownedElements.push_back(std::move(e));
        return raw;
    }
    // A simple element with its default and, where it mirrors one, its registry value.
    template <class T>
    CPreferencesElementSimpleRP<T>* AddSimple(const wchar_t* tag, T value, const wchar_t* key = nullptr,
                                              const wchar_t* valueName = nullptr, int32_t fieldIndex = 0)
    {
        return AddElement<CPreferencesElementSimpleRP<T>>(std::move(value), tag, key, valueName, fieldIndex);
    }
    // A dual element with its millimetre and inch defaults.
    template <class T>
    CPreferencesElementDualRP<T>* AddDual(const wchar_t* tag, T mm, T inch)
    {
        return AddElement<CPreferencesElementDualRP<T>>(std::move(mm), std::move(inch), tag);
    }
    CPreferencesChapterRP* AddChapter(std::unique_ptr<CPreferencesChapterRP> chapter);
    // A sub-chapter tag that sets saved before a rename still carry: on load its elements,
    // by their former tags, go into the given elements of the renamed chapter. It is never
    // saved, reset or imported, and the walks over chapters of this kind pass it by.
    void AddFormerChapter(const wchar_t* formerTag,
                          std::initializer_list<std::pair<const wchar_t*, CPreferenceElement*>> elements);
    const ChapterMap& GetChapters() const { return m_chapters; }
    // The chapters this chapter made itself, in the order they were added.
    const std::vector<std::unique_ptr<CPreferencesChapterRP>>& GetOwnedChapters() const { return m_ownedChapters; }
    const ElementMap& GetElements() const { return m_elements; }

private:
    std::vector<std::unique_ptr<CPreferenceElement>> m_ownedElements;
    std::vector<std::unique_ptr<CPreferencesChapterRP>> m_ownedChapters;
    std::vector<std::unique_ptr<CPreferenceChapter>> m_formerChapters;
};
