#pragma once
// The test binding of an operator made by name: the operator's default parameter set from
// the creator registry, a value store with one entry per parameter a test can set, and the
// handlers that write a test's parameters into it. PreOperate applies the stored values to
// the set (registering the meshes the operator receives as outputs), Operate makes the
// operator through the registry and runs it. One instance of the template per operator.
#include "automation/bindings/MStlTestOperatorBase.h"
#include "kernel/repair/MDynamicParams.h"
#include "kernel/repair/MOperatorCreator.h"

#include <map>
#include <memory>
#include <string>
#include <vector>
#include <boost/any.hpp>

namespace MTestBinding {

// The kinds of object an input parameter takes from a test.
enum class InputKind { Mesh, Surface, Feature, MarkedTriangles };
// What the operator receives for an input of that kind.
enum class InputValue { BaseContainer, SurfaceContainer, FeatureContainer, AsGiven, MeshHandle };

struct InputKindRow {
    InputKind kind;
    InputValue made;
};

struct InputRow {
    const wchar_t* name;
    std::vector<InputKindRow> kinds;
};

} // namespace MTestBinding

// Everything the instances share; the template below names the instance's inputs.
class MTestDynamicParametersBase : public MStlTestOperatorBase {
public:
    using ValueStore = std::map<IParam*, boost::any>;

    ~MTestDynamicParametersBase() override;

    // False only without a parameter set. A store entry of the wrong kind for an object
    // parameter throws boost::bad_any_cast, leaving what was applied before in place.
    bool PreOperate() override;
    // False, reported, when the registry makes no operator from the set.
    bool Operate() override;
    // Reserved: nothing in this program uses it.
    virtual void ReservedBindingAction(MTestContext&, const std::wstring&) {}

    const std::wstring& GetOperatorName() const { return m_operatorName; }
    IDynamicParams* GetParams() const { return m_params.get(); }
    IOperator* GetOperator() const { return m_operator.get(); }
    const ValueStore& GetValues() const { return m_values; }
    const std::vector<HandlersHVN::HandlerBase*>& GetHandlers() const { return m_handlers; }

protected:
    MTestDynamicParametersBase(std::wstring operatorName, std::vector<MTestBinding::InputRow> inputs);

private:
    void CreateParameterHandlers();
    void CreateInputHandlers();
    void AddMarkedTrianglesHandler(IParam& param);
    void ApplyInputs();
    bool ApplyObjectParameter(IParam& param, boost::any& entry);
    boost::any MakeInputValue(const MTestBinding::InputKindRow& row, const boost::any& given, bool& matched);

    std::vector<MTestBinding::InputRow> m_inputs;
    // Destroyed in the reverse order: the store, the name, the operator, then the set.
    std::unique_ptr<IDynamicParams> m_params;
    std::unique_ptr<IOperator> m_operator;
    std::wstring m_operatorName;
    ValueStore m_values;
};

// Tag gives the instance's input rows (`static std::vector<MTestBinding::InputRow> Inputs()`)
// and, for the pattern filler, `static constexpr bool kPatternFiller = true`.
template <class Tag>
class MTestDynamicParameters : public MTestDynamicParametersBase {
public:
    explicit MTestDynamicParameters(std::wstring operatorName)
        : MTestDynamicParametersBase(std::move(operatorName), Tag::Inputs())
    {
    }
};

// The pattern filler's binding completes a placements-only run ("Post Boolean" 3) with one
// transformed copy of the unit cell per placement in the resulting mesh, and adds the return
// code to the results as "Return code".
class MTestPatternFillerBinding : public MTestDynamicParametersBase {
public:
    explicit MTestPatternFillerBinding(std::wstring operatorName);
    bool PostOperate() override;
    bool CheckResults(MTestContext& context) override;
};

namespace MTestBinding {

struct ReductionTag {
    static std::vector<InputRow> Inputs();
};
struct TetraLatticeTag {
    static std::vector<InputRow> Inputs();
};
struct PatternFillerTag {
    static std::vector<InputRow> Inputs();
};

} // namespace MTestBinding

template <>
class MTestDynamicParameters<MTestBinding::PatternFillerTag> : public MTestPatternFillerBinding {
public:
    using MTestPatternFillerBinding::MTestPatternFillerBinding;
};

using MTestReductionBinding = MTestDynamicParameters<MTestBinding::ReductionTag>;
using MTestTetraLatticeBinding = MTestDynamicParameters<MTestBinding::TetraLatticeTag>;
using MTestPatternFillerDynamicParameters = MTestDynamicParameters<MTestBinding::PatternFillerTag>;
