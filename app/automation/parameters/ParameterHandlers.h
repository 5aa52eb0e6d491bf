#pragma once
// Parameter handlers: each ties one named parameter of an operator under test to the place
// that holds its value in the operator's test binding. A test's dynamic parameter goes to
// the first handler whose CanHandle takes its name; Apply converts the value and stores it
// (a single value) or appends it (a sequence). AppendParameters lists the current value(s)
// as new dynamic parameters. A sequence travels as a run of single parameters named after
// the handler with an element index behind it (m_values0, m_values1, ...).
//
// A handler never owns its target: the binding's value store does, and empties it before
// the handlers are deleted.
#include "automation/DynamicParameterList.h"
#include "automation/parameters/ParameterCasts.h"

#include <cstddef>
#include <list>
#include <memory>
#include <string>
#include <type_traits>
#include <unordered_set>
#include <utility>
#include <vector>

namespace HandlersHVN {

// The conversion between a plain value and its stored form: the value itself.
template <class From, class To>
struct IdentityFunc {
    To operator()(const From& value) const { return value; }
};

class HandlerBase {
public:
    HandlerBase(std::wstring name, std::wstring description)
        : m_name(std::move(name)), m_description(std::move(description))
    {
    }
    HandlerBase(const HandlerBase&) = delete;
    HandlerBase& operator=(const HandlerBase&) = delete;
    virtual ~HandlerBase() = default;

    // True when the parameter's name is exactly the handler's (case and blanks count).
    virtual bool CanHandle(const IDynamicParameter& parameter) const { return parameter.GetName() == m_name; }
    // Converts and stores the value; false, with the failed cast reported, leaves the target
    // as it was.
    virtual bool Apply(const IDynamicParameter& parameter) = 0;
    // Appends new parameters with the current value(s); a name the list holds already keeps
    // the parameter that was there first.
    virtual void AppendParameters(DynamicParameterList& list) const = 0;

    std::wstring GetName() const { return m_name; }
    // Kept for the handler's lifetime; no operation reads it.
    const std::wstring& GetDescription() const { return m_description; }

protected:
    std::wstring m_name;
    std::wstring m_description;
};

namespace handler_detail {

// Numbers, characters and text are cast by their accepted source types; every other value
// type (mesh objects) is taken only from a parameter of exactly its own type.
template <class T>
constexpr bool kPlainValue = std::is_arithmetic_v<T> || std::is_same_v<T, std::wstring>;

// Calls `take` with the parameter's value as a T; false, reported, when it has none.
template <class T, class Take>
bool TakeValue(const IDynamicParameter& parameter, bool sequence, Take&& take)
{
    if constexpr (kPlainValue<T>) {
        T value{};
        if (!CastParameter(parameter, value, sequence))
            return false;
        take(value);
        return true;
    } else {
        if (const T* value = cast_detail::As<T>(parameter)) {
            take(*value);
            return true;
        }
        ReportFailedCast(parameter, cast_detail::kToAppropriate);
        return false;
    }
}

} // namespace handler_detail

// One value of type T, kept in the binding as a Stored.
template <class T, class Stored, class ToStored, class FromStored>
class HandlerGeneric : public HandlerBase {
public:
    HandlerGeneric(std::wstring name, std::wstring description, Stored* target)
        : HandlerBase(std::move(name), std::move(description)), m_target(target)
    {
    }

    bool Apply(const IDynamicParameter& parameter) override
    {
        return handler_detail::TakeValue<T>(parameter, false, [this](const T& value) { *m_target = ToStored{}(value); });
    }

    void AppendParameters(DynamicParameterList& list) const override
    {
        AppendUniqueParameter(list, new MDynamicParameter<T>(m_name, FromStored{}(*m_target)));
    }

private:
    Stored* m_target;
};

// A sequence (a std::vector or std::list) of elements that travel as T. It takes the
// handler's name followed by nothing but decimal digits; the digits only accept the name,
// an applied value always goes to the end.
template <class Container, class T, class ToStored, class FromStored>
class HandlerMultiGeneric : public HandlerBase {
public:
    HandlerMultiGeneric(std::wstring name, std::wstring description, Container* target)
        : HandlerBase(std::move(name), std::move(description)), m_target(target)
    {
    }

    bool CanHandle(const IDynamicParameter& parameter) const override
    {
        const std::wstring& name = parameter.GetName();
        if (name.size() < m_name.size() || name.compare(0, m_name.size(), m_name) != 0)
            return false;
        for (size_t i = m_name.size(); i < name.size(); ++i)
            if (name[i] < L'0' || name[i] > L'9')
                return false;
        return true;
    }

    bool Apply(const IDynamicParameter& parameter) override
    {
        return handler_detail::TakeValue<T>(parameter, true,
                                            [this](const T& value) { m_target->push_back(ToStored{}(value)); });
    }

    // The names of one run differ from each other, so each is looked up only among the
    // names the list held before: a long sequence takes one pass, not one per element.
    void AppendParameters(DynamicParameterList& list) const override
    {
        std::unordered_set<std::wstring> present;
        for (const IDynamicParameter* p : list)
            if (p)
                present.insert(p->GetName());
        size_t index = 0;
        for (const auto& element : *m_target) {
            std::wstring name = m_name + std::to_wstring(index++);
            if (present.count(name))
                continue;
            auto parameter = std::make_unique<MDynamicParameter<T>>(std::move(name), FromStored{}(element));
            list.push_back(parameter.get());
            parameter.release();
        }
    }

private:
    Container* m_target;
};

// The handlers of a plain value type: single, vector and list.
template <class T>
using PlainHandler = HandlerGeneric<T, T, IdentityFunc<T, T>, IdentityFunc<T, T>>;
template <class T>
using PlainVectorHandler = HandlerMultiGeneric<std::vector<T>, T, IdentityFunc<T, T>, IdentityFunc<T, T>>;
template <class T>
using PlainListHandler = HandlerMultiGeneric<std::list<T>, T, IdentityFunc<T, T>, IdentityFunc<T, T>>;

} // namespace HandlersHVN
