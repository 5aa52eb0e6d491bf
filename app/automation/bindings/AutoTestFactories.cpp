// The three operators a test can drive, their bindings' instance steps and their factories
// in the auto-testing suite.
#include "automation/bindings/AutoTestFactories.h"

#include "automation/HvnAutoTestingSuite.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlCloner.h"
#include "kernel/mesh/elements/MStlElements.h"
#include "kernel/modelling/structures/MStlOperatorInternalStructurePatternFiller.h"
#include "kernel/modelling/structures/MStlOperatorTetraLattice.h"
#include "kernel/modelling/structures/PatternPointProcessors.h"
#include "kernel/reduction/MStlBaseOperatorReduceEx.h"

#include <memory>

using namespace MTestBinding;

const wchar_t* const kAutoTestNames[3][2] = {
    {L"MStlBaseOperatorReduceExAutoTest", L"MStlBaseOperatorReduceEx"},
    {L"MStlOperatorTetraLatticeAutoTest", L"MStlOperatorTetraLattice"},
    {L"MStlOperatorInternalStructurePatternFillerAutoTest", L"MStlOperatorInternalStructurePatternFiller"},
};

std::vector<InputRow> ReductionTag::Inputs()
{
    return {{ReduceParamNames::kInput,
             {{InputKind::Mesh, InputValue::BaseContainer},
              {InputKind::Surface, InputValue::SurfaceContainer},
              {InputKind::Feature, InputValue::FeatureContainer},
              {InputKind::MarkedTriangles, InputValue::AsGiven}}}};
}

std::vector<InputRow> TetraLatticeTag::Inputs()
{
    return {{TetraLatticeParamNames::kResult, {{InputKind::Mesh, InputValue::BaseContainer}}}};
}

std::vector<InputRow> PatternFillerTag::Inputs()
{
    const std::vector<InputKindRow> mesh = {{InputKind::Mesh, InputValue::MeshHandle}};
    return {{PatternFillerParamNames::kBasic, mesh},
            {PatternFillerParamNames::kMaster, mesh},
            {PatternFillerParamNames::kResult, mesh}};
}

// ---- the pattern filler's completion ---------------------------------------------------------

namespace {

// A placement applied to each copied point; a coordinate beyond 32 bits saturates.
class MPointProcessor_TransMatrix : public MStlCloner::Transformation {
public:
    explicit MPointProcessor_TransMatrix(const MMTransformMatrix& matrix) : m_matrix(matrix) {}
    void Transform(int32_t& x, int32_t& y, int32_t& z) override
    {
        MMPoint3d<double> out;
        m_matrix.Transform(out, MMPoint3d<double>(double(x), double(y), double(z)), false);
        TruncateToInt32(out.x, x);
        TruncateToInt32(out.y, y);
        TruncateToInt32(out.z, z);
    }

private:
    MMTransformMatrix m_matrix;
};

} // namespace

MTestPatternFillerBinding::MTestPatternFillerBinding(std::wstring operatorName)
    : MTestDynamicParametersBase(std::move(operatorName), PatternFillerTag::Inputs())
{
}

bool MTestPatternFillerBinding::PostOperate()
{
    auto* params = dynamic_cast<MStlPatternFillerParams*>(GetParams());
    if (!params || params->Params().postBoolean != 3)
        return true;
    auto* filler = dynamic_cast<MStlOperatorInternalStructurePatternFillerBase*>(GetOperator());
    if (!filler)
        return true;
    const std::vector<MMTransformMatrix> placements = filler->m_placements;
    // Both are read before the first copy, so a wrong value leaves the result unchanged.
    MStlBase* result =
        boost::any_cast<PatternMeshHandle>(params->Find(PatternFillerParamNames::kResult)->GetValue()).GetMesh();
    MStlBase* cell =
        boost::any_cast<PatternMeshHandle>(params->Find(PatternFillerParamNames::kBasic)->GetValue()).GetMesh();
    if (!result || !cell)
        return true;
    for (const MMTransformMatrix& placement : placements) {
        auto copy = std::make_unique<MStlBase>();
        MPointProcessor_TransMatrix processor(placement);
        {
            MStlCloner cloner(cell, copy.get());
            cloner.transformation = &processor;
            CopyPatternSurfaces(cell, cloner, false);
        }
        CopyMeshKeepingName(result, copy.get(), 0);
    }
    return true;
}

bool MTestPatternFillerBinding::CheckResults(MTestContext& context)
{
    const bool checked = MStlTestOperatorBase::CheckResults(context);
    auto* filler = dynamic_cast<MStlOperatorInternalStructurePatternFillerBase*>(GetOperator());
    if (!filler)
        return checked;
    AppendUniqueParameter(
        context.m_results,
        new MDynamicParameter<std::wstring>(
            L"Return code", MStlOperatorInternalStructurePatternFillerBase::ReturnCodeText(filler->m_returnCode)));
    return true;
}

// ---- factories ----------------------------------------------------------------------------

void RegisterAutoTestFactories(bool install)
{
    HvnAutoTestingSuite& suite = HvnAutoTestingSuite::Instance();
    for (const auto& names : kAutoTestNames)
        suite.UnregisterFactory(names[0]);
    if (!install)
        return;
    suite.RegisterFactory(kAutoTestNames[0][0],
                          new MTestableDynamicParamsOperatorFactory<MTestReductionBinding>(kAutoTestNames[0][1]));
    suite.RegisterFactory(kAutoTestNames[1][0],
                          new MTestableDynamicParamsOperatorFactory<MTestTetraLatticeBinding>(kAutoTestNames[1][1]));
    suite.RegisterFactory(
        kAutoTestNames[2][0],
        new MTestableDynamicParamsOperatorFactory<MTestPatternFillerDynamicParameters>(kAutoTestNames[2][1]));
}
