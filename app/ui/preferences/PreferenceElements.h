#pragma once
// The application's layer over the preference tree: typed elements with their text forms,
// elements that know their built-in defaults, and chapters that reset their sub-tree.
// Numbers are written and read in the C locale.
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <boost/noncopyable.hpp>

#include "model/scene/core/IPreferences.h"
#include "xmlpersist/MSAXWriter.h"
#include "xmlpersist/xml/MXMLWriter.h"
#include "xmlpersist/xml/PreferenceTree.h"

namespace preferencetext {
// Written forms: "true"/"false", decimals, fixed notation with six decimals, the text.
std::wstring ToText(bool v);
std::wstring ToText(int32_t v);
std::wstring ToText(uint32_t v);
std::wstring ToText(float v);
std::wstring ToText(double v);
std::wstring ToText(const std::wstring& v);
// Read forms: a leading number is taken and the rest ignored; no number gives 0. A bool is
// "true", "false", or a leading integer that is not 0.
void FromText(const std::wstring& text, bool& v);
void FromText(const std::wstring& text, int32_t& v);
void FromText(const std::wstring& text, uint32_t& v);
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
// The current length unit is inches.
bool InchesAreCurrent();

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

// An element the model may read and write by name.
class IPreferenceValueRP {
public:
    virtual ~IPreferenceValueRP() = default;
    virtual CorvanCore::PreferenceValue GetPreferenceValue() const = 0;
    // False for a value of another type.
    virtual bool SetPreferenceValue(const CorvanCore::PreferenceValue& value) = 0;
};

template <class T>
class CPreferencesElementSimpleRP : public CPreferenceElementSimple<T>,
                                    public IPreferenceItemRP,
                                    public IPreferenceValueRP,
                                    private boost::noncopyable {
public:
    CPreferencesElementSimpleRP(T defaultValue, const wchar_t* tag)
        : CPreferenceElementSimple<T>(tag, defaultValue), m_default(std::move(defaultValue))
    {
    }
    void ResetToDefault() override { this->m_value = m_default; }
    const T& GetDefault() const { return m_default; }
    CorvanCore::PreferenceValue GetPreferenceValue() const override { return this->m_value; }
    bool SetPreferenceValue(const CorvanCore::PreferenceValue& value) override
    {
        const T* v = std::get_if<T>(&value);
        if (v)
            this->m_value = *v;
        return v != nullptr;
    }

private:
    T m_default;
};

template <class T>
class CPreferencesElementDualRP : public CPreferenceElementDual<T>,
                                  public IPreferenceItemRP,
                                  public IPreferenceValueRP,
                                  private boost::noncopyable {
public:
    CPreferencesElementDualRP(T mmDefault, T inchDefault, const wchar_t* tag)
        : CPreferenceElementDual<T>(tag, mmDefault, inchDefault), m_defaults{std::move(mmDefault), std::move(inchDefault)}
    {
    }
    void ResetToDefault() override
    {
        this->m_values[0] = m_defaults[0];
        this->m_values[1] = m_defaults[1];
    }
    CorvanCore::PreferenceValue GetPreferenceValue() const override { return this->GetCurrent(); }
    bool SetPreferenceValue(const CorvanCore::PreferenceValue& value) override
    {
        const T* v = std::get_if<T>(&value);
        if (v)
            this->GetCurrent() = *v;
        return v != nullptr;
    }

private:
    T m_defaults[2];
};

// A chapter that owns the elements and sub-chapters added to it.
class CPreferencesChapterRP : public CPreferenceChapter, private boost::noncopyable {
public:
    explicit CPreferencesChapterRP(const wchar_t* tag) : CPreferenceChapter(tag) {}
    ~CPreferencesChapterRP() override;

    // Every element and sub-chapter of the sub-tree back to its built-in default.
    virtual void ResetToDefaults();

    template <class E, class... Args>
    E* AddElement(Args&&... args)
    {
        auto e = std::make_unique<E>(std::forward<Args>(args)...);
        E* raw = e.get();
        _Insert(raw);
        m_ownedElements.push_back(std::move(e));
        return raw;
    }
    CPreferencesChapterRP* AddChapter(std::unique_ptr<CPreferencesChapterRP> chapter);
    const std::map<std::wstring, CPreferenceChapter*>& GetChapters() const { return m_chapters; }
    const std::map<std::wstring, CPreferenceElement*>& GetElements() const { return m_elements; }

private:
    std::vector<std::unique_ptr<CPreferenceElement>> m_ownedElements;
    std::vector<std::unique_ptr<CPreferencesChapterRP>> m_ownedChapters;
};
