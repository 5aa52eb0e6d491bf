#include "automation/bindings/MTestDynamicParameters.h"

#include "automation/HvnAutoTestingSuite.h"
#include "automation/parameters/HandleHandlers.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlHandle.h"
#include "kernel/mesh/features/MStlFeature.h"
#include "kernel/mesh/features/MStlSurface.h"
#include "kernel/mesh/features/MStlSurfaceBorder.h"
#include "kernel/mesh/regions/MStlTriangleContainers.h"
#include "kernel/reduction/MOperatorCreatorRegistry.h"

#include <list>
#include <typeinfo>
#include <vector>

using namespace MTestBinding;

namespace {

const wchar_t* const kOutputBase = L"AutoOutput_";

template <class... T>
struct Types {
};

using PlainTypes = Types<bool, char, std::wstring, signed char, unsigned char, short, unsigned short, int, unsigned int,
                         long, unsigned long, float, double, long double>;

// An object type a parameter may hold: the handle kind the store must give for it, how the
// object is made from the handle, and whether its mesh is an output.
template <class Object>
struct ObjectRow;

template <>
struct ObjectRow<MStlBaseContainer> {
    using Handle = MStlBaseHandle;
    static MStlBaseContainer Make(const Handle& h) { return MStlBaseContainer(h.Get()); }
};
template <>
struct ObjectRow<MStlSurfaceContainer> {
    using Handle = MStlSurfaceHandle;
    static MStlSurfaceContainer Make(const Handle& h)
    {
        MStlSurface* surface = h.Get();
        // A container needs the surface's mesh: a surface gone since it was set is no value.
        if (!surface || !surface->GetMesh())
            throw boost::bad_any_cast();
        return MStlSurfaceContainer(*surface->GetMesh(), surface);
    }
};
template <>
struct ObjectRow<MStlFeatureContainer> {
    using Handle = MStlFeatureHandle;
    static MStlFeatureContainer Make(const Handle& h) { return MStlFeatureContainer(h.Get()); }
};
template <>
struct ObjectRow<HvnMesh::StlBase::Handle::StlConstHandle> {
    using Handle = MStlBaseHandle;
    static HvnMesh::StlBase::Handle::StlConstHandle Make(const Handle& h)
    {
        return HvnMesh::StlBase::Handle::StlConstHandle(h.Get());
    }
};
template <>
struct ObjectRow<HvnMesh::StlBase::Handle::StlHandle> {
    using Handle = MStlBaseHandle;
    static HvnMesh::StlBase::Handle::StlHandle Make(const Handle& h)
    {
        return HvnMesh::StlBase::Handle::StlHandle(h.Get());
    }
};
template <>
struct ObjectRow<MStlSurfaceBorderContour*> {
    using Handle = MStlContourHandle;
    static MStlSurfaceBorderContour* Make(const Handle& h) { return h.Get(); }
};
template <>
struct ObjectRow<MStlSurfaceBorder*> {
    using Handle = MStlBorderHandle;
    static MStlSurfaceBorder* Make(const Handle& h) { return h.Get(); }
};

using ObjectTypes =
    Types<MStlBaseContainer, MStlSurfaceContainer, MStlFeatureContainer, HvnMesh::StlBase::Handle::StlConstHandle,
          HvnMesh::StlBase::Handle::StlHandle, MStlSurfaceBorderContour*, MStlSurfaceBorder*>;

template <class Handle>
constexpr bool kRegistersOutput = std::is_same_v<Handle, MStlBaseHandle> || std::is_same_v<Handle, MStlSurfaceHandle> ||
                                  std::is_same_v<Handle, MStlFeatureHandle>;

const std::type_info& KindType(InputKind kind)
{
    switch (kind) {
    case InputKind::Mesh:
        return typeid(MStlBaseHandle);
    case InputKind::Surface:
        return typeid(MStlSurfaceHandle);
    case InputKind::Feature:
        return typeid(MStlFeatureHandle);
    case InputKind::MarkedTriangles:
        return typeid(MStlMarkedTrianglesContainer);
    }
    return typeid(void);
}

bool IsVariableType(const IParam& param)
{
    return dynamic_cast<const MParamVariableType*>(&param) != nullptr;
}

} // namespace

// ---- construction ---------------------------------------------------------------------------

MTestDynamicParametersBase::MTestDynamicParametersBase(std::wstring operatorName, std::vector<InputRow> inputs)
    : m_inputs(std::move(inputs)), m_operatorName(std::move(operatorName))
{
    m_params.reset(MOperatorCreatorRegistry::Instance().CreateParameters(m_operatorName));
    CreateParameterHandlers();
}

MTestDynamicParametersBase::~MTestDynamicParametersBase()
{
    // The handlers point into the store; they are deleted last, by the base, without
    // touching their targets.
    m_values.clear();
}

namespace {

template <class H>
void AddHandleHandler(MStlTestOperatorBase& binding, const IParam& param, boost::any& entry, bool single)
{
    std::list<HandlersHVN::HandlerBase*> made;
    HandlersHVN::AddRegisteredHandleHandler<H>(made, param, entry, single);
    for (HandlersHVN::HandlerBase* handler : made)
        binding.AddHandler(handler);
}

// The handlers of one parameter of a plain type T, or of its vector or list; false when the
// parameter is of none of these.
template <class T>
bool AddPlainHandler(MStlTestOperatorBase& binding, IParam& param, MTestDynamicParametersBase::ValueStore& values)
{
    const std::type_info& type = param.GetType();
    const std::wstring constraints = HandlersHVN::ConstraintsPart(param);
    if (type == typeid(T)) {
        boost::any& entry = values[&param];
        entry = param.GetValue();
        T* target = boost::any_cast<T>(&entry);
        if (!target)
            return true;
        binding.AddHandler(new HandlersHVN::PlainHandler<T>(
            param.GetName(), param.GetDescription() + HandlersHVN::DefaultText(*target) + constraints, target));
        return true;
    }
    if (type == typeid(std::vector<T>)) {
        boost::any& entry = values[&param];
        entry = std::vector<T>();
        binding.AddHandler(new HandlersHVN::PlainVectorHandler<T>(param.GetName(), param.GetDescription() + constraints,
                                                                  boost::any_cast<std::vector<T>>(&entry)));
        return true;
    }
    if (type == typeid(std::list<T>)) {
        boost::any& entry = values[&param];
        entry = std::list<T>();
        binding.AddHandler(new HandlersHVN::PlainListHandler<T>(param.GetName(), param.GetDescription() + constraints,
                                                                boost::any_cast<std::list<T>>(&entry)));
        return true;
    }
    return false;
}

template <class Object>
bool AddObjectHandler(MStlTestOperatorBase& binding, IParam& param, MTestDynamicParametersBase::ValueStore& values)
{
    using Handle = typename ObjectRow<Object>::Handle;
    const std::type_info& type = param.GetType();
    if (type == typeid(Object)) {
        boost::any& entry = values[&param];
        entry = param.GetValue();
        AddHandleHandler<Handle>(binding, param, entry, true);
        return true;
    }
    if (type == typeid(std::vector<Object>) || type == typeid(std::list<Object>)) {
        boost::any& entry = values[&param];
        entry = std::list<boost::any>();
        AddHandleHandler<Handle>(binding, param, entry, false);
        return true;
    }
    return false;
}

template <class... T, class... O>
void AddHandlers(MStlTestOperatorBase& binding, IParam& param, MTestDynamicParametersBase::ValueStore& values,
                 Types<T...>, Types<O...>)
{
    (void)((AddPlainHandler<T>(binding, param, values) || ...) || (AddObjectHandler<O>(binding, param, values) || ...));
}

} // namespace

void MTestDynamicParametersBase::CreateParameterHandlers()
{
    if (!m_params)
        return;
    CreateInputHandlers();
    for (const auto& [name, param] : *m_params) {
        if (IsVariableType(*param))
            continue;
        AddHandlers(*this, *param, m_values, PlainTypes(), ObjectTypes());
    }
}

void MTestDynamicParametersBase::CreateInputHandlers()
{
    for (const InputRow& input : m_inputs) {
        IParam* param = m_params->Find(input.name);
        if (!param)
            continue;
        const bool single = IsVariableType(*param);
        if (single)
            m_values[param] = param->GetValue();
        else if (dynamic_cast<MParamByVal<std::vector<boost::any>>*>(param) ||
                 dynamic_cast<MParamByVal<std::list<boost::any>>*>(param))
            m_values[param] = std::list<boost::any>();
        boost::any& entry = m_values[param];
        for (const InputKindRow& row : input.kinds) {
            switch (row.kind) {
            case InputKind::Mesh:
                AddHandleHandler<MStlBaseHandle>(*this, *param, entry, single);
                break;
            case InputKind::Surface:
                AddHandleHandler<MStlSurfaceHandle>(*this, *param, entry, single);
                break;
            case InputKind::Feature:
                AddHandleHandler<MStlFeatureHandle>(*this, *param, entry, single);
                break;
            case InputKind::MarkedTriangles:
                AddMarkedTrianglesHandler(*param);
                break;
            }
        }
    }
}

void MTestDynamicParametersBase::AddMarkedTrianglesHandler(IParam& param)
{
    const bool single = IsVariableType(param);
    std::wstring description = param.GetDescription() + HandlersHVN::ConstraintsPart(param);
    std::wstring name = param.GetName() + L", " + DynamicParameterTypeName<MStlMarkedTrianglesContainer>::value;
    boost::any& entry = m_values[&param];
    if (single) {
        AddHandler(new HandlersHVN::MarkedTrianglesHandler(std::move(name), std::move(description), &entry));
        return;
    }
    auto* list = boost::any_cast<std::list<boost::any>>(&entry);
    if (!list)
        throw boost::bad_any_cast();
    AddHandler(new HandlersHVN::MarkedTrianglesListHandler(std::move(name), std::move(description), list));
}

// ---- execution ------------------------------------------------------------------------------

boost::any MTestDynamicParametersBase::MakeInputValue(const InputKindRow& row, const boost::any& given, bool& matched)
{
    matched = false;
    auto make = [&](auto* handle) -> boost::any {
        using Handle = std::remove_const_t<std::remove_pointer_t<decltype(handle)>>;
        matched = true;
        AddOutput(*handle, kOutputBase);
        switch (row.made) {
        case InputValue::BaseContainer:
            if constexpr (std::is_same_v<Handle, MStlBaseHandle>)
                return MStlBaseContainer(handle->Get());
            break;
        case InputValue::MeshHandle:
            if constexpr (std::is_same_v<Handle, MStlBaseHandle>)
                return HvnMesh::StlBase::Handle::StlHandle(handle->Get());
            break;
        case InputValue::SurfaceContainer:
            if constexpr (std::is_same_v<Handle, MStlSurfaceHandle>)
                return ObjectRow<MStlSurfaceContainer>::Make(*handle);
            break;
        case InputValue::FeatureContainer:
            if constexpr (std::is_same_v<Handle, MStlFeatureHandle>)
                return MStlFeatureContainer(handle->Get());
            break;
        case InputValue::AsGiven:
            return *handle;
        }
        return *handle;
    };
    switch (row.kind) {
    case InputKind::Mesh:
        if (const auto* h = boost::any_cast<MStlBaseHandle>(&given))
            return make(h);
        break;
    case InputKind::Surface:
        if (const auto* h = boost::any_cast<MStlSurfaceHandle>(&given))
            return make(h);
        break;
    case InputKind::Feature:
        if (const auto* h = boost::any_cast<MStlFeatureHandle>(&given))
            return make(h);
        break;
    case InputKind::MarkedTriangles:
        if (const auto* marked = boost::any_cast<MStlMarkedTrianglesContainer>(&given)) {
            matched = true;
            return *marked;
        }
        break;
    }
    return {};
}

void MTestDynamicParametersBase::ApplyInputs()
{
    for (const InputRow& input : m_inputs) {
        IParam* param = m_params->Find(input.name);
        if (!param)
            continue;
        boost::any& entry = m_values[param];
        if (auto* list = boost::any_cast<std::list<boost::any>>(&entry)) {
            if (list->empty())
                continue;
            const std::type_info& kind = list->front().type();
            list->remove_if([&kind](const boost::any& element) { return element.type() != kind; });
            auto* asVector = param->GetType() == typeid(std::vector<boost::any>)
                                 ? dynamic_cast<MParamByVal<std::vector<boost::any>>*>(param)
                                 : nullptr;
            auto* asList = param->GetType() == typeid(std::list<boost::any>)
                               ? dynamic_cast<MParamByVal<std::list<boost::any>>*>(param)
                               : nullptr;
            if (!asVector && !asList)
                continue;
            for (const InputKindRow& row : input.kinds) {
                if (kind != KindType(row.kind))
                    continue;
                bool matched = false;
                for (const boost::any& element : *list) {
                    boost::any made = MakeInputValue(row, element, matched);
                    if (asVector)
                        asVector->GetValuePtr()->push_back(std::move(made));
                    else
                        asList->GetValuePtr()->push_back(std::move(made));
                }
                break;
            }
            continue;
        }
        for (const InputKindRow& row : input.kinds) {
            bool matched = false;
            boost::any made = MakeInputValue(row, entry, matched);
            if (matched) {
                param->SetValue(made);
                break;
            }
        }
    }
}

namespace {

template <class Object>
int ApplyObjectRow(MStlTestOperatorBase& binding, IParam& param, boost::any& entry)
{
    using Row = ObjectRow<Object>;
    using Handle = typename Row::Handle;
    const std::type_info& type = param.GetType();
    auto take = [&](const boost::any& value) {
        const Handle handle = boost::any_cast<Handle>(value);
        if constexpr (kRegistersOutput<Handle>)
            binding.AddOutput(handle, kOutputBase);
        return Row::Make(handle);
    };
    if (type == typeid(Object)) {
        param.SetValue(boost::any(take(entry)));
        return 1;
    }
    auto append = [&](auto* typed) {
        auto& list = boost::any_cast<std::list<boost::any>&>(entry);
        if (!typed)
            return;
        for (const boost::any& element : list)
            typed->GetValuePtr()->push_back(take(element));
    };
    if (type == typeid(std::vector<Object>)) {
        append(dynamic_cast<IParamTypified<std::vector<Object>>*>(&param));
        return 1;
    }
    if (type == typeid(std::list<Object>)) {
        append(dynamic_cast<IParamTypified<std::list<Object>>*>(&param));
        return 1;
    }
    return 0;
}

template <class... O>
bool ApplyObjectRows(MStlTestOperatorBase& binding, IParam& param, boost::any& entry, Types<O...>)
{
    return (ApplyObjectRow<O>(binding, param, entry) || ...);
}

template <class... T>
bool IsPlainSequence(const std::type_info& type, Types<T...>)
{
    return ((type == typeid(std::vector<T>) || type == typeid(std::list<T>)) || ...);
}

} // namespace

bool MTestDynamicParametersBase::ApplyObjectParameter(IParam& param, boost::any& entry)
{
    return ApplyObjectRows(*this, param, entry, ObjectTypes());
}

bool MTestDynamicParametersBase::PreOperate()
{
    if (!m_params)
        return false;
    ApplyInputs();
    for (const auto& [name, owned] : *m_params) {
        IParam& param = *owned;
        if (IsVariableType(param))
            continue;
        boost::any& entry = m_values[&param];
        if (entry.empty())
            continue;
        if (ApplyObjectParameter(param, entry))
            continue;
        if (entry.type() == typeid(std::list<boost::any>))
            continue;
        // A sequence of plain values must be held as exactly its own type.
        if (IsPlainSequence(param.GetType(), PlainTypes()) && entry.type() != param.GetType())
            throw boost::bad_any_cast();
        param.SetValue(entry);
    }
    return true;
}

bool MTestDynamicParametersBase::Operate()
{
    IOperator* made =
        m_params ? MOperatorCreatorRegistry::Instance().CreateOperator(m_operatorName, *m_params) : nullptr;
    if (made != m_operator.get())
        m_operator.reset(made);
    if (!m_operator) {
        // Without an operator the run has failed; PostOperate and CheckResults leave out
        // what needs one.
        HvnAutoTestingSuite::Instance().ReportProblem(
            (L"No operator \"" + m_operatorName + L"\" could be made from the test's parameters").c_str());
        return false;
    }
    return m_operator->Operate();
}
