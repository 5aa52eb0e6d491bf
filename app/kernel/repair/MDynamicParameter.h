#pragma once
// Named parameters of the operator automation: one typed value that travels between a caller
// and a testable operator behind one interface, shown and set as text. A parameter carries
// its name and its value, nothing else; its type is known only through a run-time down-cast
// to MDynamicParameter<T> of the exact T.
#include <istream>
#include <locale>
#include <ostream>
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

// The readable name of a value type that has no text form ("class X"): such a parameter
// writes the name and ": Undefined". A value type without a wide-stream inserter needs one.
template <class T>
struct DynamicParameterTypeName;

namespace dynamic_parameter_detail {

template <class T>
concept WideWritable = requires(std::wostream& out, const T& value) { out << value; };
template <class T>
concept WideReadable = requires(std::wistream& in, T& value) { in >> value; };

// Types that text cannot be read into: characters are only written, and a type without a
// wide-stream extractor is never read.
template <class T>
constexpr bool kReadable = WideReadable<T> && !std::is_same_v<T, char> && !std::is_same_v<T, signed char> &&
                           !std::is_same_v<T, unsigned char>;

// The stream precision of each type: its decimal digits plus one (bool 1, characters 3,
// short 5, int and long 10, float 7, double and long double 16). Only the floating types
// show it. Fixed numbers, so that a platform's own limits change nothing.
template <class T>
constexpr std::streamsize Precision()
{
    if constexpr (std::is_same_v<T, bool>)
        return 1;
    else if constexpr (sizeof(T) == 1)
        return 3;
    else if constexpr (std::is_same_v<T, short> || std::is_same_v<T, unsigned short>)
        return 5;
    else if constexpr (std::is_same_v<T, float>)
        return 7;
    else if constexpr (std::is_floating_point_v<T>)
        return 16;
    else
        return 10;
}

// long and unsigned long are 32-bit parameters whatever the platform's long is: text is
// read through a wider type and refused outside the 32-bit range. long double is a 64-bit
// double parameter: it is read as a double.
template <class T>
struct ReadType {
    using type = T;
    static constexpr bool kChecked = false;
};
template <>
struct ReadType<long> {
    using type = long long;
    static constexpr bool kChecked = true;
    static constexpr long long kMin = -2147483647LL - 1, kMax = 2147483647LL;
};
template <>
struct ReadType<unsigned long> {
    using type = unsigned long long;
    static constexpr bool kChecked = true;
    static constexpr unsigned long long kMax = 4294967295ULL;
};
template <>
struct ReadType<long double> {
    using type = double;
    static constexpr bool kChecked = false;
};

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
    else if constexpr (WideWritable<T>)
        out << value;
    else
        out << DynamicParameterTypeName<T>::value << L": Undefined";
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
            using Read = dynamic_parameter_detail::ReadType<T>;
            typename Read::type value{};
            in >> value;
            if (in.fail() || in.bad())
                return false;
            if constexpr (Read::kChecked) {
                if (value > Read::kMax)
                    return false;
                if constexpr (std::is_signed_v<typename Read::type>) {
                    if (value < Read::kMin)
                        return false;
                }
            }
            m_value = static_cast<T>(value);
            return true;
        }
    }

    IDynamicParameter* Clone() const override { return new MDynamicParameter<T>(m_name, m_value); }

    const T& GetValue() const { return m_value; }

private:
    T m_value;
};
