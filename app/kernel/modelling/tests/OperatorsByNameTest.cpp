// The operators that the automation makes by name: after the reduction's and the modelling
// services' registration each name builds its operator from its own default set, and
// taking the services out again leaves the registry empty.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <boost/any.hpp>

#include "kernel/boolean/tests/SolidTestSupport.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/modelling/ModellingServices.h"
#include "kernel/modelling/structures/MStlOperatorInternalStructurePatternFiller.h"
#include "kernel/modelling/structures/MStlOperatorTetraLattice.h"
#include "kernel/reduction/MOperatorCreatorRegistry.h"
#include "kernel/reduction/MStlBaseOperatorReduceEx.h"
#include "kernel/reduction/ReductionServices.h"

namespace {

// The registry is process-wide: what a test installs it takes out again.
struct InstalledOperators {
    InstalledOperators()
    {
        RegisterReductionServices(true);
        RegisterModellingServices(true);
    }
    ~InstalledOperators()
    {
        RegisterModellingServices(false);
        RegisterReductionServices(false);
    }
};

std::unique_ptr<IOperator> Made(const std::wstring& name, const IDynamicParams& set)
{
    return std::unique_ptr<IOperator>(GetOperatorCreatorRegistry().CreateOperator(name, set));
}

TEST(OperatorsByName, EachNameBuildsItsOperatorFromItsDefaultSet)
{
    MOperatorCreatorRegistry& registry = GetOperatorCreatorRegistry();
    {
        InstalledOperators installed;
        RegisterModellingServices(true); // again: one creator a name
        for (const wchar_t* name : {L"MStlBaseOperatorReduceEx", L"MStlOperatorTetraLattice",
                                    L"MStlOperatorInternalStructurePatternFiller"})
            EXPECT_EQ(registry.Count(name), 1u) << name;
        EXPECT_EQ(registry.CreateParameters(L"MStlOperatorTetraLatticeX"), nullptr);

        // The reduction of a closed box: an operator of the whole mesh that runs.
        MStlBase box;
        solid_test::AddBox(box, 0, 0, 0, 10000, 10000, 10000);
        std::unique_ptr<IDynamicParams> reduce(registry.CreateParameters(L"MStlBaseOperatorReduceEx"));
        ASSERT_NE(reduce, nullptr);
        reduce->Find(ReduceParamNames::kInput)->SetValue(MakeReduceInput(&box));
        auto op = Made(L"MStlBaseOperatorReduceEx", *reduce);
        ASSERT_NE(dynamic_cast<MStlBaseOperatorReduceEx<MStlBaseContainer>*>(op.get()), nullptr);
        EXPECT_TRUE(op->Operate());
        EXPECT_EQ(box.CountTriangles(), 12u);

        // The lattice into an empty mesh, its numbers set by name.
        MStlBase lattice;
        std::unique_ptr<IDynamicParams> tetra(registry.CreateParameters(L"MStlOperatorTetraLattice"));
        ASSERT_NE(tetra, nullptr);
        EXPECT_EQ(Made(L"MStlOperatorTetraLattice", *tetra), nullptr); // no mesh yet
        tetra->Find(L"Resulting mesh")->SetValue(boost::any(MStlBaseContainer(&lattice)));
        for (const auto& [name, value] : {std::pair{L"Bounding Box X", 10000.0}, std::pair{L"Bounding Box Y", 10000.0},
                                          std::pair{L"Leg Length", 10000.0}, std::pair{L"Leg Width", 4000.0}})
            tetra->Find(name)->SetValue(boost::any(value));
        op = Made(L"MStlOperatorTetraLattice", *tetra);
        ASSERT_NE(op, nullptr);
        EXPECT_TRUE(op->Operate());
        EXPECT_GT(lattice.CountTriangles(), 0u);

        // The pattern filler: a 10 mm cell over a 20 mm master gives eight boxes.
        MStlBase basic, master, result;
        solid_test::AddBox(basic, 0, 0, 0, 10, 10, 10);
        solid_test::AddBox(master, 0, 0, 0, 20, 20, 20);
        std::unique_ptr<IDynamicParams> fill(registry.CreateParameters(L"MStlOperatorInternalStructurePatternFiller"));
        ASSERT_NE(fill, nullptr);
        fill->Find(L"Basic mesh")->SetValue(boost::any(PatternMeshHandle(&basic)));
        fill->Find(L"Master mesh")->SetValue(boost::any(PatternMeshHandle(&master)));
        EXPECT_EQ(Made(L"MStlOperatorInternalStructurePatternFiller", *fill), nullptr); // no result mesh
        fill->Find(L"Resulting mesh")->SetValue(boost::any(PatternMeshHandle(&result)));
        fill->Find(L"Peform Unify Of Unit Cells")->SetValue(boost::any(false));
        fill->Find(L"Peform Stitching Of Result")->SetValue(boost::any(false));
        op = Made(L"MStlOperatorInternalStructurePatternFiller", *fill);
        ASSERT_NE(op, nullptr);
        EXPECT_TRUE(op->Operate());
        EXPECT_EQ(result.CountTriangles(), 8u * 12);
        // A set of another operator is not served.
        EXPECT_EQ(Made(L"MStlOperatorInternalStructurePatternFiller", *tetra), nullptr);
    }
    // Shut down: none of the three is left.
    EXPECT_EQ(registry.Count(), 0u);
    EXPECT_EQ(registry.CreateParameters(L"MStlBaseOperatorReduceEx"), nullptr);
}

} // namespace
