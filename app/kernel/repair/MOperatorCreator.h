#pragma once
// Kernel operators made by name: the interface through which such an operator is run and
// deleted, and the creators that pick the operator's instance from the type of the input
// value held in a parameter set (an operator over one container type is a class template,
// one instance per container).
#include <list>
#include <string>
#include <typeinfo>
#include <vector>
#include <boost/any.hpp>
#include "kernel/repair/MDynamicParams.h"

// A runnable operator, built with its inputs and parameters; its owner deletes it through
// this interface. An operator whose IOperator is not its first base is handed out already
// converted to it.
class IOperator {
public:
    virtual ~IOperator() = default;
    // Runs on the inputs and parameters the operator was built with; true on success.
    virtual bool Operate() = 0;
};

class IOperatorCreator {
public:
    virtual ~IOperatorCreator() = default;
    // A new operator owned by the caller, or null when this creator cannot serve the input
    // types found in the set. An operator's constructor may throw (a wrong input value).
    virtual IOperator* CreateOperator(const IDynamicParams& params) const = 0;
    // A new set of the operator's parameters with their defaults, owned by the caller.
    virtual IDynamicParams* CreateParameters() const = 0;
};

// The type an input parameter holds: the type of its value, except that a sequence of
// values (std::vector or std::list of boost::any) answers the type held by its first
// element (void for an empty element); an empty sequence keeps the sequence's type. A set
// without the parameter answers void.
const std::type_info& ResolveInputType(const IDynamicParams& params, const std::wstring& name);

// The input value as the container C, copied out: boost::bad_any_cast for an empty value or
// a value of any other type (a sequence of values included).
template <class C>
C ConvertParameterToContainer(const boost::any& value)
{
    return boost::any_cast<C>(value);
}

template <class... C>
struct MContainerTypes {};

// The creator of an operator that is a class template over one container type. Tag gives
// the operator template (`template <class C> using Operator = ...`), the container types in
// the order tried (`using Containers = MContainerTypes<...>`), the parameter set type
// (`using Params = MDynamicParams<...>`) and the input parameter's name (`InputName()`).
template <class Tag>
class MOperatorCreator1 : public IOperatorCreator {
public:
    MOperatorCreator1() : m_inputName(Tag::InputName()) {}

    IOperator* CreateOperator(const IDynamicParams& params) const override
    {
        return Create(params, ResolveInputType(params, m_inputName), typename Tag::Containers());
    }
    IDynamicParams* CreateParameters() const override { return new typename Tag::Params(); }

private:
    template <class... C>
    static IOperator* Create(const IDynamicParams& params, const std::type_info& held, MContainerTypes<C...>)
    {
        IOperator* made = nullptr;
        // Exact type equality, first match in order; a derived type does not match.
        (void)((made == nullptr && held == typeid(C) ? (made = Make<C>(params), true) : false) || ...);
        return made;
    }
    template <class C>
    static IOperator* Make(const IDynamicParams& params)
    {
        return static_cast<IOperator*>(new typename Tag::template Operator<C>(params));
    }

    std::wstring m_inputName;
};

// The creator of an operator over three inputs of one handle type: the operator is made
// only when all three inputs named by the Tag (`InputNames()`, three names) hold exactly
// `Tag::Handle`; the Tag also gives the operator type (`Operator`) and its parameter set
// type (`Params`).
template <class Tag>
class MOperatorCreator3 : public IOperatorCreator {
public:
    IOperator* CreateOperator(const IDynamicParams& params) const override
    {
        for (const wchar_t* name : Tag::InputNames())
            if (ResolveInputType(params, name) != typeid(typename Tag::Handle))
                return nullptr;
        return static_cast<IOperator*>(new typename Tag::Operator(params));
    }
    IDynamicParams* CreateParameters() const override { return new typename Tag::Params(); }
};
