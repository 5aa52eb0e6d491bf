#pragma once
// Parameter sets of the operators that are made by name: every parameter of one operator
// as a named, typed, documented and optionally constrained value that generic code lists,
// reads and writes without knowing the operator. The operator keeps its numbers in a plain
// record P; MDynamicParams<P> embeds one P and binds most parameters to its fields, while
// others hold their value themselves or, as the input container, a value of any type.
// Values cross as boost::any. A set is filled by its own thread; the operators read it once.
#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>
#include <boost/any.hpp>

// The text of a number in the constraints' messages: a double with 17 significant digits
// ("180", "0.29999999999999999", "nan", "-inf"), an unsigned integer in decimal.
std::wstring ParamNumberText(double value);
std::wstring ParamNumberText(uint32_t value);

// A rule on a parameter's value. The value must hold exactly the constraint's type, else
// Check and Apply throw boost::bad_any_cast.
class IParamConstraint {
public:
    virtual ~IParamConstraint() = default;
    // True when the value keeps the rule; otherwise false, and with `correct` the value
    // becomes the nearest bound.
    virtual bool Apply(boost::any& value, bool correct) const = 0;
    virtual bool Check(const boost::any& value) const = 0;
    // The constraint's own class, so that callers can tell the kinds apart.
    virtual const std::type_info& GetType() const = 0;
    // The rule in words for the user.
    virtual std::wstring GetMessage() const = 0;
};

// value >= bound, or with `upper` value <= bound (bounds inclusive).
template <class T>
class MParamConstraintRay : public IParamConstraint {
public:
    MParamConstraintRay(T bound, bool upper) : m_bound(bound), m_upper(upper) {}
    bool Check(const boost::any& value) const override
    {
        const T v = boost::any_cast<T>(value);
        return m_upper ? v <= m_bound : v >= m_bound;
    }
    bool Apply(boost::any& value, bool correct) const override
    {
        if (Check(value))
            return true;
        if (correct)
            value = m_bound;
        return false;
    }
    const std::type_info& GetType() const override { return typeid(MParamConstraintRay<T>); }
    std::wstring GetMessage() const override
    {
        return (m_upper ? L"Value should be smaller than " : L"Value should be bigger than ") + ParamNumberText(m_bound);
    }

private:
    T m_bound;
    bool m_upper;
};

// lower <= value <= upper.
class MParamConstraintRange : public IParamConstraint {
public:
    MParamConstraintRange(double lower, double upper) : m_lower(lower), m_upper(upper) {}
    bool Check(const boost::any& value) const override;
    bool Apply(boost::any& value, bool correct) const override;
    const std::type_info& GetType() const override { return typeid(MParamConstraintRange); }
    std::wstring GetMessage() const override;

private:
    double m_lower;
    double m_upper;
};

// One parameter: its name (the key within its set), its help text and an owned constraint.
class IParam {
public:
    IParam(std::wstring name, std::wstring description, IParamConstraint* constraint)
        : m_name(std::move(name)), m_description(std::move(description)), m_constraint(constraint)
    {
    }
    virtual ~IParam() = default;
    IParam(const IParam&) = delete;
    IParam& operator=(const IParam&) = delete;

    // The type of the value (for a variable-type parameter, that of the value it holds;
    // void when it holds none).
    virtual const std::type_info& GetType() const = 0;
    // A typed parameter takes a value of exactly its type and ignores any other, silently.
    virtual void SetValue(const boost::any& value) = 0;
    virtual boost::any GetValue() const = 0;

    const std::wstring& GetName() const { return m_name; }
    const std::wstring& GetDescription() const { return m_description; }
    // Null when the parameter has no rule. The set does not enforce it.
    const IParamConstraint* GetConstraint() const { return m_constraint.get(); }

private:
    std::wstring m_name;
    std::wstring m_description;
    std::unique_ptr<IParamConstraint> m_constraint;
};

template <class T>
class IParamTypified : public IParam {
public:
    using IParam::IParam;
    virtual T* GetValuePtr() = 0;
    const T* GetValuePtr() const { return const_cast<IParamTypified*>(this)->GetValuePtr(); }

    const std::type_info& GetType() const override { return typeid(T); }
    void SetValue(const boost::any& value) override
    {
        if (const T* held = boost::any_cast<T>(&value))
            *GetValuePtr() = *held;
    }
    boost::any GetValue() const override { return *GetValuePtr(); }
};

// Holds its value itself.
template <class T>
class MParamByVal : public IParamTypified<T> {
public:
    MParamByVal(std::wstring name, std::wstring description, const T& value, IParamConstraint* constraint = nullptr)
        : IParamTypified<T>(std::move(name), std::move(description), constraint), m_value(value)
    {
    }
    T* GetValuePtr() override { return &m_value; }

private:
    T m_value;
};

// Refers to a field of the set's record; valid while the set lives.
template <class T>
class MParamByRef : public IParamTypified<T> {
public:
    MParamByRef(std::wstring name, std::wstring description, T& field, IParamConstraint* constraint = nullptr)
        : IParamTypified<T>(std::move(name), std::move(description), constraint), m_field(&field)
    {
    }
    T* GetValuePtr() override { return m_field; }

private:
    T* m_field;
};

// Holds a value of any type, replaced whole by SetValue (an empty value empties it).
class MParamVariableType : public IParam {
public:
    MParamVariableType(std::wstring name, std::wstring description, boost::any value = boost::any())
        : IParam(std::move(name), std::move(description), nullptr), m_value(std::move(value))
    {
    }
    const std::type_info& GetType() const override { return m_value.type(); }
    void SetValue(const boost::any& value) override { m_value = value; }
    boost::any GetValue() const override { return m_value; }

private:
    boost::any m_value;
};

// A named group of a set's parameters, in the order they were added.
struct MParamGroup {
    std::wstring name;
    std::vector<IParam*> params;
};

class IDynamicParams {
public:
    using NameIndex = std::map<std::wstring, std::unique_ptr<IParam>>;

    IDynamicParams() = default;
    IDynamicParams(const IDynamicParams&) = delete;
    IDynamicParams& operator=(const IDynamicParams&) = delete;

    // Gives every parameter of this set the value of the other set's parameter of the same
    // name (in name order); parameters of another type keep their value, names missing on
    // either side are skipped.
    virtual void Assign(const IDynamicParams& other);
    virtual ~IDynamicParams();
    // The name of the operator the set belongs to.
    virtual std::wstring GetName() const = 0;

    void AddGroup(std::wstring name);
    // Takes ownership; enters the parameter by name and into the last group, if any. Names
    // are unique: a second parameter of a name already present is refused (deleted, false).
    bool AddParam(IParam* param);

    // The entry of that name, or end().
    NameIndex::const_iterator FindParam(const std::wstring& name) const { return m_byName.find(name); }
    // The parameter of that name, or null.
    IParam* Find(const std::wstring& name) const;
    NameIndex::const_iterator begin() const { return m_byName.begin(); }
    NameIndex::const_iterator end() const { return m_byName.end(); }
    const std::vector<MParamGroup>& GetGroups() const { return m_groups; }

private:
    NameIndex m_byName;
    std::vector<MParamGroup> m_groups;
};

// The value of a named parameter as T: boost::bad_any_cast when it holds another type,
// std::invalid_argument when the set has no parameter of that name.
template <class T>
T GetParamValue(const IDynamicParams& set, const std::wstring& name)
{
    const IParam* p = set.Find(name);
    if (!p)
        throw std::invalid_argument("parameter set has no such parameter");
    return boost::any_cast<T>(p->GetValue());
}

// A set over the record P. P supplies its set's name, `static const wchar_t* ParameterSetName()`,
// and declares its parameters, `static void DeclareParameters(MDynamicParams<P>& set)`, binding
// fields of set.Params() by reference.
template <class P>
class MDynamicParams : public IDynamicParams {
public:
    explicit MDynamicParams(const P& params = P()) : m_params(params) { P::DeclareParameters(*this); }

    void Assign(const IDynamicParams& other) override
    {
        if (const auto* same = dynamic_cast<const MDynamicParams<P>*>(&other))
            m_params = same->m_params;
        IDynamicParams::Assign(other);
    }
    std::wstring GetName() const override { return P::ParameterSetName(); }

    P& Params() { return m_params; }
    const P& Params() const { return m_params; }

private:
    P m_params;
};
