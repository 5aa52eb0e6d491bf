#pragma once
// Handlers of mesh-object inputs: registered handles of meshes, surfaces, features, curves
// and curve sets, and the marked-triangles container. The binding keeps such an input as a
// boost::any (a single one) or as a std::list<boost::any> held in one (a sequence); a
// handle whose object is gone is kept as an empty any, never as a handle that dangles.
#include "automation/parameters/ObjectParameters.h"
#include "automation/parameters/ParameterHandlers.h"
#include "kernel/repair/MDynamicParams.h"

#include <list>
#include <memory>
#include <string>
#include <type_traits>
#include <boost/any.hpp>

namespace MTestDynamicParametersHelpers {

// An any holding the handle while its object lives; an empty any otherwise.
template <class H>
boost::any TypeToAnyChecked(H handle)
{
    if (!handle.Get())
        return {};
    return boost::any(handle);
}

// An any holding a copy of the value (never empty).
template <class T>
boost::any TypeToAny(const T& value)
{
    return boost::any(value);
}

// The value the any holds when it holds exactly a T; otherwise an empty value: a null
// handle, or a marked-triangles container of no mesh. Never throws.
template <class T>
T AnyToType(boost::any value)
{
    if (const T* held = boost::any_cast<T>(&value))
        return *held;
    if constexpr (std::is_same_v<T, MStlMarkedTrianglesContainer>)
        return T(nullptr);
    else
        return T();
}

// Conversion objects for the handler templates.
template <class H>
struct TypeToAnyCheckedFunc {
    boost::any operator()(const H& handle) const { return TypeToAnyChecked(handle); }
};
template <class T>
struct TypeToAnyFunc {
    boost::any operator()(const T& value) const { return TypeToAny(value); }
};
template <class T>
struct AnyToTypeFunc {
    T operator()(const boost::any& value) const { return AnyToType<T>(value); }
};

} // namespace MTestDynamicParametersHelpers

namespace HandlersHVN {

// The name suffix each handle kind's handlers add to the parameter's name.
template <class H>
inline constexpr const wchar_t* kHandleSuffix = nullptr;
template <>
inline constexpr const wchar_t* kHandleSuffix<MStlBaseHandle> = L", Model";
template <>
inline constexpr const wchar_t* kHandleSuffix<MStlSurfaceHandle> = L", Surface";
template <>
inline constexpr const wchar_t* kHandleSuffix<MStlFeatureHandle> = L", Feature";
template <>
inline constexpr const wchar_t* kHandleSuffix<MStlContourHandle> = L", Curve";
template <>
inline constexpr const wchar_t* kHandleSuffix<MStlBorderHandle> = L", Curve Set";

template <class H>
using HandleHandler = HandlerGeneric<H, boost::any, MTestDynamicParametersHelpers::TypeToAnyCheckedFunc<H>,
                                     MTestDynamicParametersHelpers::AnyToTypeFunc<H>>;
template <class H>
using HandleListHandler =
    HandlerMultiGeneric<std::list<boost::any>, H, MTestDynamicParametersHelpers::TypeToAnyCheckedFunc<H>,
                        MTestDynamicParametersHelpers::AnyToTypeFunc<H>>;
using MarkedTrianglesHandler =
    HandlerGeneric<MStlMarkedTrianglesContainer, boost::any,
                   MTestDynamicParametersHelpers::TypeToAnyFunc<MStlMarkedTrianglesContainer>,
                   MTestDynamicParametersHelpers::AnyToTypeFunc<MStlMarkedTrianglesContainer>>;
using MarkedTrianglesListHandler =
    HandlerMultiGeneric<std::list<boost::any>, MStlMarkedTrianglesContainer,
                        MTestDynamicParametersHelpers::TypeToAnyFunc<MStlMarkedTrianglesContainer>,
                        MTestDynamicParametersHelpers::AnyToTypeFunc<MStlMarkedTrianglesContainer>>;

// Replaces the target by the handle while its object lives, by an empty any otherwise;
// always true.
template <class H>
bool StoreAsAny(const H& handle, boost::any& target)
{
    target = MTestDynamicParametersHelpers::TypeToAnyChecked(handle);
    return true;
}

// " Constraints: " and the constraint in words when the parameter has one; empty otherwise.
std::wstring ConstraintsPart(const IParam& param);

// Adds to `handlers` (which owns it from then on) the handler of the input `param` of
// handle kind H, named after the parameter with the kind's suffix, described by the
// parameter's description and its constraints. `entry` is the input's place in the
// binding's value store: with `single` the handler keeps the handle in it; otherwise the
// entry must hold a std::list<boost::any>, which the handler appends to, else
// boost::bad_any_cast is thrown and nothing is added.
template <class H>
void AddRegisteredHandleHandler(std::list<HandlerBase*>& handlers, const IParam& param, boost::any& entry, bool single)
{
    std::wstring name = param.GetName() + kHandleSuffix<H>;
    std::wstring description = param.GetDescription() + ConstraintsPart(param);
    std::unique_ptr<HandlerBase> handler;
    if (single) {
        handler = std::make_unique<HandleHandler<H>>(std::move(name), std::move(description), &entry);
    } else {
        auto* list = boost::any_cast<std::list<boost::any>>(&entry);
        if (!list)
            throw boost::bad_any_cast();
        handler = std::make_unique<HandleListHandler<H>>(std::move(name), std::move(description), list);
    }
    handlers.push_back(handler.get());
    handler.release();
}

} // namespace HandlersHVN
