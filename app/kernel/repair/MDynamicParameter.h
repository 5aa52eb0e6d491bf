#pragma once
// Named parameters of the operator automation: one typed value that travels between a caller
// and a testable operator behind one interface, shown and set as text. A parameter carries
// its name and its value, nothing else; its type is known only through a run-time down-cast
// to MDynamicParameter<T> of the exact T.
#include <locale>
#include <sstream>
#include <string>
#include <type_traits>
#include <utility>

class IDynamicParameter {
public:
    explicit IDynamicParameter(std::wstring name) : m_name(std::move(name)) {}
    IDynamicParameter(const IDynamicParameter&) = default;
    IDynamicParameter& operator=(const IDynamicParameter&) = default;

    // The value as text; empty here.
    virtual std::wstring ToString() const { return {}; }
    // Sets the value from the text; true when it was read. Nothing is read here.
    virtual bool FromString(const std::wstring&) { return false; }
    // A new parameter of the same type, name and value, owned by the caller.
    virtual IDynamicParameter* Clone() const = 0;
    virtual ~IDynamicParameter() = default;

    const std::wstring& GetName() const { return m_name; }

protected:
    std::wstring m_name;
};

namespace dynamic_parameter_detail {

// Types that text cannot be read into: characters are only written.
template <class T>
constexpr bool kReadable = !std::is_same_v<T, char> && !std::is_same_v<T, signed char> &&
                           !std::is_same_v<T, unsigned char>;

// The significant digits written: only floating types show them.
template <class T>
constexpr std::streamsize Precision()
{
    if constexpr (std::is_same_v<T, float>)
        return 7;
    else if constexpr (std::is_floating_point_v<T>)
        return 16;
    else
        return 6;
}

template <class T>
std::wstring Write(const T& value)
{
    std::wostringstream out;
    out.imbue(std::locale::classic());
    if constexpr (std::is_arithmetic_v<T>)
        out.precision(Precision<T>());
    if constexpr (std::is_same_v<T, char>)
        out << wchar_t(static_cast<unsigned char>(value));
    else if constexpr (std::is_same_v<T, signed char> || std::is_same_v<T, unsigned char>)
        out << int(value);
    else
        out << value;
    return out.str();
}

} // namespace dynamic_parameter_detail

template <class T>
class MDynamicParameter : public IDynamicParameter {
public:
    MDynamicParameter(const std::wstring& name, const T& value) : IDynamicParameter(name), m_value(value) {}

    std::wstring ToString() const override { return dynamic_parameter_detail::Write(m_value); }

    // What follows the value in the text is not examined; an integer out of range (a
    // negative one for an unsigned type too), a text without a value and, for characters,
    // any text fail.
    bool FromString(const std::wstring& text) override
    {
        if constexpr (!dynamic_parameter_detail::kReadable<T>) {
            return false;
        } else {
            std::wistringstream in(text);
            in.imbue(std::locale::classic());
            if constexpr (std::is_unsigned_v<T> && !std::is_same_v<T, bool>) {
                // The stream would wrap a negative number round to a large one.
                in >> std::ws;
                if (in.peek() == L'-')
                    return false;
            }
            T value{};
            in >> value;
            if (in.fail() || in.bad())
                return false;
            m_value = value;
            return true;
        }
    }

    IDynamicParameter* Clone() const override { return new MDynamicParameter<T>(m_name, m_value); }

    const T& GetValue() const { return m_value; }

private:
    T m_value;
};
