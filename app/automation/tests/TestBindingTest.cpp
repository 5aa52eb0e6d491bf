#include "automation/bindings/AutoTestFactories.h"
#include "automation/bindings/MTestDynamicParameters.h"

#include "automation/tests/AutoTestProjects.h"
#include "automation/tests/OwnedParameterList.h"
#include "kernel/mesh/core/MStlHandle.h"
#include "kernel/mesh/features/MStlFeature.h"
#include "kernel/mesh/features/MStlGraph.h"
#include "kernel/mesh/features/MStlSurface.h"
#include "kernel/mesh/regions/MStlTriangleContainers.h"
#include "kernel/mesh/tests/MeshFixtures.h"
#include "kernel/modelling/ModellingServices.h"
#include "kernel/modelling/structures/MStlOperatorInternalStructurePatternFiller.h"
#include "kernel/reduction/MOperatorCreatorRegistry.h"
#include "kernel/reduction/MStlBaseOperatorReduceEx.h"
#include "kernel/reduction/ReductionServices.h"

#include <gtest/gtest.h>

#include <climits>
#include <list>
#include <memory>
#include <string>
#include <vector>

using namespace autotest;
using namespace MTestBinding;
using namespace fixtures;

namespace {

// ---- an operator of every parameter shape the binding knows ---------------------------------

struct ProbeRecord {
    double width = 15.0;
    static const wchar_t* ParameterSetName() { return L"AutoTestProbe"; }
    static void DeclareParameters(MDynamicParams<ProbeRecord>& set)
    {
        set.AddParam(
            new MParamByRef<double>(L"m_width", L"width", set.Params().width, new MParamConstraintRange(0, 180)));
        set.AddParam(new MParamByVal<bool>(L"Zeta", L"flag", true));
        set.AddParam(new MParamByVal<std::vector<int>>(L"m_counts", L"counts", {1, 2, 3}));
        set.AddParam(new MParamByVal<std::vector<double>>(L"m_values", L"values", {}));
        set.AddParam(new MParamByVal<std::vector<std::wstring>>(L"m_words", L"words", {}));
        set.AddParam(new MParamByVal<std::list<MStlFeatureContainer>>(L"m_features", L"features", {}));
        set.AddParam(new MParamByVal<std::vector<MStlSurfaceContainer>>(L"m_surfaces", L"surfaces", {}));
        set.AddParam(new MParamByVal<std::vector<boost::any>>(L"m_other", L"other", {}));
        set.AddParam(new MParamByVal<std::vector<boost::any>>(L"m_inputs", L"inputs", {}));
        set.AddParam(new MParamVariableType(L"m_single", L"single"));
    }
};
using ProbeParams = MDynamicParams<ProbeRecord>;

int g_live = 0, g_made = 0;
bool g_refuse = false;

struct ProbeOperator : IOperator {
    ProbeOperator() { ++g_live, ++g_made; }
    ~ProbeOperator() override { --g_live; }
    bool Operate() override { return true; }
};

struct ProbeCreator : IOperatorCreator {
    IOperator* CreateOperator(const IDynamicParams&) const override { return g_refuse ? nullptr : new ProbeOperator(); }
    IDynamicParams* CreateParameters() const override { return new ProbeParams(); }
};

struct ProbeTag {
    static std::vector<InputRow> Inputs()
    {
        return {{L"m_inputs",
                 {{InputKind::Mesh, InputValue::BaseContainer}, {InputKind::Surface, InputValue::SurfaceContainer}}}};
    }
};
using ProbeBinding = MTestDynamicParameters<ProbeTag>;

// The operators' creators for every test of this file, and the probe's.
class TestBinding : public testing::Test {
protected:
    void SetUp() override
    {
        RegisterModellingServices(true);
        RegisterReductionServices(true);
        MOperatorCreatorRegistry::Instance().Register(L"AutoTestProbe", new ProbeCreator());
        g_refuse = false;
    }
    void TearDown() override
    {
        MOperatorCreatorRegistry::Instance().Unregister(L"AutoTestProbe");
        RegisterReductionServices(false);
        RegisterModellingServices(false);
    }
};

std::vector<std::wstring> HandlerNames(const MTestDynamicParametersBase& binding)
{
    std::vector<std::wstring> names;
    for (const HandlersHVN::HandlerBase* h : binding.GetHandlers())
        names.push_back(h->GetName());
    return names;
}

const HandlersHVN::HandlerBase* Handler(const MTestDynamicParametersBase& binding, const std::wstring& name)
{
    for (const HandlersHVN::HandlerBase* h : binding.GetHandlers())
        if (h->GetName() == name)
            return h;
    return nullptr;
}

std::vector<std::wstring> OutputNames(MStlTestOperatorBase& binding)
{
    std::vector<std::wstring> names;
    for (const IDynamicParameter* p : *binding.GetOutputs())
        names.push_back(p->GetName() + L" " + p->ToString());
    return names;
}

template <class T>
bool Set(ITestableOperator& binding, const std::wstring& name, const T& value)
{
    MDynamicParameter<T> parameter(name, value);
    return binding.SetParameter(parameter);
}

std::wstring Range180()
{
    return MParamConstraintRange(0, 180).GetMessage();
}

} // namespace

TEST_F(TestBinding, HandlersFollowTheInputsThenTheParametersInNameOrder)
{
    struct Case {
        const char* what;
        std::unique_ptr<MTestDynamicParametersBase> binding;
        std::vector<std::wstring> first;
    };
    Case cases[3] = {
        {"probe",
         std::make_unique<ProbeBinding>(L"AutoTestProbe"),
         {L"m_inputs, Model", L"m_inputs, Surface", L"Zeta", L"m_counts", L"m_features, Feature",
          L"m_surfaces, Surface", L"m_values", L"m_width", L"m_words"}},
        {"reduction",
         std::make_unique<MTestReductionBinding>(L"MStlBaseOperatorReduceEx"),
         {L"dpgn_input_model_0, Model", L"dpgn_input_model_0, Surface", L"dpgn_input_model_0, Feature",
          L"dpgn_input_model_0, class MStlMarkedTrianglesContainer", L"dpgn_fl_parallel_mode", L"m_bad_edges"}},
        {"pattern filler",
         std::make_unique<MTestPatternFillerDynamicParameters>(L"MStlOperatorInternalStructurePatternFiller"),
         {L"Basic mesh, Model", L"Master mesh, Model", L"Resulting mesh, Model", L"Basic Mesh Stretched Size X"}},
    };
    for (Case& c : cases) {
        std::vector<std::wstring> names = HandlerNames(*c.binding);
        names.resize(std::min(names.size(), c.first.size()));
        EXPECT_EQ(names, c.first) << c.what;
    }
    // The four input handlers of the reduction share the input's one entry.
    EXPECT_EQ(cases[1].binding->GetHandlers().size(), 4u + 14u);
    // Unknown name: nothing to set.
    MTestReductionBinding none(L"NoSuchOperator");
    EXPECT_TRUE(none.GetHandlers().empty());
    EXPECT_FALSE(Set(none, L"m_eps", 1.0));
    EXPECT_FALSE(none.PreOperate());
    EXPECT_TRUE(none.GetOutputs()->empty());
}

TEST_F(TestBinding, DescriptionsCarryDefaultAndConstraint)
{
    ProbeBinding probe(L"AutoTestProbe");
    MTestReductionBinding reduction(L"MStlBaseOperatorReduceEx");
    MTestPatternFillerDynamicParameters filler(L"MStlOperatorInternalStructurePatternFiller");
    MTestTetraLatticeBinding lattice(L"MStlOperatorTetraLattice");
    struct Case {
        const MTestDynamicParametersBase* binding;
        std::wstring handler, description;
    };
    const Case cases[] = {
        {&probe, L"m_width", L"width (default = 15) Constraints: " + Range180()},
        {&probe, L"Zeta", L"flag (default = true)"},
        {&probe, L"m_counts", L"counts"},
        {&probe, L"m_surfaces, Surface", L"surfaces"},
        {&reduction, L"m_eps", L"geometric error (default = 3000) Constraints: Value should be bigger than 0"},
        {&reduction, L"m_iterations_count",
         L"number of iterations (default = 3) Constraints: Value should be bigger than 0"},
        {&reduction, L"m_fl_store_quadrics",
         L"If true caching quadric matrices, to increase speed.\nCAUTION: Require additional memory. (default = "
         L"false)"},
        {&reduction, L"m_special_edge_penalty",
         L"penalty of sharp edge or bad edge \nmetric distance when calculating geometric error for sharp edge or bad "
         L"edge will be multipled on this penalty (default = 10) Constraints: Value should be bigger than 0"},
        {&reduction, L"m_threshold_of_sharp_edge_angle",
         L"minimal angle between normals when edge is considered to be sharp (default = 70) Constraints: " +
             Range180()},
        {&reduction, L"dpgn_input_model_0, Feature", L"input container"},
        {&lattice, L"Resulting mesh, Model", L"Resulting mesh"},
        {&lattice, L"Leg Width", L"Leg Width (default = 0)"},
        {&filler, L"Peform Unify Of Unit Cells", L"Peform Unify Of Unit Cells (default = true)"},
        {&filler, L"Select cells fill mode", std::wstring(PatternFillerParamNames::kFillModeText) + L" (default = 0)"},
    };
    for (const Case& c : cases) {
        const HandlersHVN::HandlerBase* h = Handler(*c.binding, c.handler);
        ASSERT_NE(h, nullptr) << testing::PrintToString(c.handler);
        EXPECT_EQ(h->GetDescription(), c.description) << testing::PrintToString(c.handler);
    }
    // The store: a plain value copied, a sequence empty, an object sequence as a list of values.
    const auto& store = probe.GetValues();
    auto entry = [&](const wchar_t* name) { return store.at(probe.GetParams()->Find(name)); };
    EXPECT_EQ(boost::any_cast<double>(entry(L"m_width")), 15.0);
    EXPECT_TRUE(boost::any_cast<std::vector<int>>(entry(L"m_counts")).empty());
    EXPECT_TRUE(boost::any_cast<std::list<boost::any>>(entry(L"m_features")).empty());
    EXPECT_EQ(store.count(probe.GetParams()->Find(L"m_other")), 0u);
}

TEST_F(TestBinding, PreOperateAppliesValuesAndRegistersTheOperatorsMeshes)
{
    ProbeBinding probe(L"AutoTestProbe");
    MStlBase* a = MakeMesh(L"a").release();
    MStlBase* b = MakeMesh(L"b").release();
    MStlBase* c = MakeMesh(L"c").release();
    MStlSurface* bSurface = b->GetSurfaceList().Surfaces().Get(0);
    MStlSurface* cFirst = c->GetSurfaceList().Surfaces().Get(0);
    MStlSurface* cSecond = c->GetSurfaceList().NewSurface();
    // b's mesh is never registered: it stays the test's.
    std::unique_ptr<MStlBase> ownB(b);

    EXPECT_TRUE(Set(probe, L"m_inputs, Model0", MStlBaseHandle(a)));
    EXPECT_TRUE(Set(probe, L"m_inputs, Surface1", MStlSurfaceHandle(bSurface)));
    EXPECT_TRUE(Set(probe, L"m_inputs, Model2", MStlBaseHandle(a)));
    EXPECT_TRUE(Set(probe, L"m_surfaces, Surface0", MStlSurfaceHandle(cFirst)));
    EXPECT_TRUE(Set(probe, L"m_surfaces, Surface1", MStlSurfaceHandle(cSecond)));
    for (double v : {1.0, 2.0, 3.0})
        EXPECT_TRUE(Set(probe, L"m_values0", v));
    EXPECT_TRUE(Set(probe, L"m_width", 20.0));

    IDynamicParams& params = *probe.GetParams();
    auto inputs = [&] { return boost::any_cast<std::vector<boost::any>>(params.Find(L"m_inputs")->GetValue()); };
    for (int run = 1; run <= 2; ++run) {
        ASSERT_TRUE(probe.PreOperate());
        // The surface is dropped from the input list; the same mesh twice is one output.
        ASSERT_EQ(inputs().size(), size_t(2 * run));
        EXPECT_EQ(boost::any_cast<MStlBaseContainer>(inputs()[1]).GetMesh(), a);
        EXPECT_EQ(GetParamValue<std::vector<MStlSurfaceContainer>>(params, L"m_surfaces").size(), size_t(2 * run));
        EXPECT_EQ(GetParamValue<std::vector<double>>(params, L"m_values"), (std::vector<double>{1, 2, 3}));
        EXPECT_EQ(GetParamValue<double>(params, L"m_width"), 20.0);
        EXPECT_EQ(OutputNames(probe), (std::vector<std::wstring>{L"AutoOutput_0 Stl: a", L"AutoOutput_1 Stl: c"}));
    }

    // Each run makes a new operator and deletes the one before.
    const int made = g_made;
    EXPECT_TRUE(probe.Operate());
    EXPECT_TRUE(probe.Operate());
    EXPECT_EQ(g_made - made, 2);
    EXPECT_EQ(g_live, 1);
    g_refuse = true;
    Reports reports;
    EXPECT_FALSE(probe.Operate());
    EXPECT_EQ(g_live, 0);
    EXPECT_EQ(reports.Problems(),
              std::vector<std::string>{"No operator \"AutoTestProbe\" could be made from the test's parameters"});
}

TEST_F(TestBinding, ReductionInputsReachTheOperatorAsContainers)
{
    auto marked = MakeMesh(L"marked");
    struct Case {
        const char* what;
        std::function<bool(MTestReductionBinding&, MStlBase*)> set;
        const std::type_info& held;
        bool output;
    };
    const Case cases[] = {
        {"mesh",
         [](MTestReductionBinding& r, MStlBase* m) { return Set(r, L"dpgn_input_model_0, Model", MStlBaseHandle(m)); },
         typeid(MStlBaseContainer), true},
        {"surface",
         [](MTestReductionBinding& r, MStlBase* m) {
             return Set(r, L"dpgn_input_model_0, Surface", MStlSurfaceHandle(m->GetSurfaceList().Surfaces().Get(0)));
         },
         typeid(MStlSurfaceContainer), true},
        {"feature",
         [](MTestReductionBinding& r, MStlBase* m) {
             return Set(r, L"dpgn_input_model_0, Feature", MStlFeatureHandle(&m->GetSurfaceList()));
         },
         typeid(MStlFeatureContainer), true},
        {"marked triangles",
         [&marked](MTestReductionBinding& r, MStlBase*) {
             return Set(r, L"dpgn_input_model_0, class MStlMarkedTrianglesContainer",
                        MStlMarkedTrianglesContainer(marked.get()));
         },
         typeid(MStlMarkedTrianglesContainer), false},
    };
    for (const Case& c : cases) {
        MTestReductionBinding reduction(L"MStlBaseOperatorReduceEx");
        auto mesh = std::make_unique<MStlBase>();
        mesh->SetName(L"cube");
        AddCube(*mesh, 1000);
        ASSERT_TRUE(c.set(reduction, mesh.get())) << c.what;
        if (c.held == typeid(MStlBaseContainer)) {
            // The handler holds the mesh: a parameter of it is an input mesh, of another not.
            auto other = MakeMesh(L"other");
            MStlMeshParameter same(L"x", MStlBaseHandle(mesh.get())), different(L"x", MStlBaseHandle(other.get()));
            EXPECT_TRUE(reduction.IsInputMesh(&same));
            EXPECT_FALSE(reduction.IsInputMesh(&different));
        }
        ASSERT_TRUE(reduction.PreOperate()) << c.what;
        EXPECT_EQ(reduction.GetParams()->Find(L"dpgn_input_model_0")->GetType(), c.held) << c.what;
        EXPECT_EQ(OutputNames(reduction),
                  c.output ? std::vector<std::wstring>{L"AutoOutput_0 Stl: cube"} : std::vector<std::wstring>{})
            << c.what;
        EXPECT_TRUE(reduction.Operate()) << c.what;
        // The creator made the instance for the container the input became.
        IOperator* made = reduction.GetOperator();
        ASSERT_NE(made, nullptr) << c.what;
        const auto* base = dynamic_cast<MStlBaseOperatorReduceExBase*>(made);
        const bool instance =
            c.held == typeid(MStlBaseContainer)
                ? dynamic_cast<MStlBaseOperatorReduceEx<MStlBaseContainer>*>(made) != nullptr
            : c.held == typeid(MStlSurfaceContainer)
                ? dynamic_cast<MStlBaseOperatorReduceEx<MStlSurfaceContainer>*>(made) != nullptr
            : c.held == typeid(MStlFeatureContainer)
                ? dynamic_cast<MStlBaseOperatorReduceEx<MStlFeatureContainer>*>(made) != nullptr
                : dynamic_cast<MStlBaseOperatorReduceEx<MStlMarkedTrianglesContainer>*>(made) != nullptr;
        EXPECT_TRUE(base && instance) << c.what;
        if (c.output)
            mesh.release(); // the binding's output now
    }
}

TEST_F(TestBinding, PatternFillerOutputsAndReturnCodes)
{
    using Filler = MTestPatternFillerDynamicParameters;
    // Three distinct meshes, or the unit cell as the result as well.
    for (bool shared : {false, true}) {
        Filler filler(L"MStlOperatorInternalStructurePatternFiller");
        MStlBase* cell = MakeMesh(L"cell").release();
        MStlBase* master = MakeMesh(L"master").release();
        MStlBase* result = shared ? cell : MakeMesh(L"result").release();
        Set(filler, L"Basic mesh, Model", MStlBaseHandle(cell));
        Set(filler, L"Master mesh, Model", MStlBaseHandle(master));
        Set(filler, L"Resulting mesh, Model", MStlBaseHandle(result));
        ASSERT_TRUE(filler.PreOperate());
        std::vector<std::wstring> expected = {L"AutoOutput_0 Stl: cell", L"AutoOutput_1 Stl: master"};
        if (!shared)
            expected.push_back(L"AutoOutput_2 Stl: result");
        EXPECT_EQ(OutputNames(filler), expected);
    }

    struct Case {
        const char* what;
        long postBoolean;
        bool unify, graphs;
        bool operated;
        const wchar_t* code;
    };
    const Case cases[] = {
        {"graphs in the unit cell", 2, true, true, false, L"RC_CANNOT_POST_SUBTRACT_IF_UNIT_CELL_CONTAINS_GRAPHS"},
        {"subtraction without unify", 2, false, false, false, L"RC_CANNOT_POST_SUBTRACT_WITHOUT_UNIFYING_UNIT_CELLS"},
        {"placements only", 3, true, false, true, L"RC_OK"},
    };
    for (const Case& c : cases) {
        Filler filler(L"MStlOperatorInternalStructurePatternFiller");
        MStlBase* cell = new MStlBase();
        AddCube(*cell, 1000);
        if (c.graphs)
            cell->GetGraphFeature()->NewGraph();
        MStlBase* master = new MStlBase();
        AddBox(*master, 0, 0, 0, 5000, 1000, 1000);
        MStlBase* result = new MStlBase();
        Set(filler, L"Basic mesh, Model", MStlBaseHandle(cell));
        Set(filler, L"Master mesh, Model", MStlBaseHandle(master));
        Set(filler, L"Resulting mesh, Model", MStlBaseHandle(result));
        Set(filler, L"Post Boolean", c.postBoolean);
        Set(filler, L"Peform Unify Of Unit Cells", c.unify);
        ASSERT_TRUE(filler.PreOperate()) << c.what;
        EXPECT_EQ(filler.Operate(), c.operated) << c.what;
        ASSERT_TRUE(filler.PostOperate()) << c.what;
        auto* op = dynamic_cast<MStlOperatorInternalStructurePatternFillerBase*>(filler.GetOperator());
        ASSERT_NE(op, nullptr);
        // Placements only: one copy of the unit cell per placement.
        EXPECT_EQ(result->CountTriangles(), c.postBoolean == 3 ? 12u * op->m_placements.size() : 0u) << c.what;
        if (c.postBoolean == 3)
            EXPECT_EQ(op->m_placements.size(), 5u) << c.what;
        MTestContext context;
        context.m_succeeded = c.operated;
        for (int check = 0; check < 2; ++check)
            EXPECT_TRUE(filler.CheckResults(context)) << c.what;
        OwnedParameterList results;
        results.list.swap(context.m_results);
        EXPECT_EQ(results.Value<std::wstring>(L"Return code"), c.code) << c.what;
        size_t codes = 0;
        for (const std::wstring& name : results.Names())
            codes += name == L"Return code";
        EXPECT_EQ(codes, 1u) << c.what;
    }
}

TEST_F(TestBinding, PlacedCopiesTruncateTowardZeroAndSaturate)
{
    MTestPatternFillerDynamicParameters filler(L"MStlOperatorInternalStructurePatternFiller");
    MStlBase* cell = new MStlBase();
    const int32_t o[3] = {0, 0, 0}, x[3] = {10, 0, 0}, y[3] = {0, 10, 0};
    cell->AddTriangle(o, x, y);
    MStlBase* master = new MStlBase();
    AddCube(*master, 1000);
    MStlBase* result = new MStlBase();
    Set(filler, L"Basic mesh, Model", MStlBaseHandle(cell));
    Set(filler, L"Master mesh, Model", MStlBaseHandle(master));
    Set(filler, L"Resulting mesh, Model", MStlBaseHandle(result));
    Set(filler, L"Post Boolean", 3L);
    ASSERT_TRUE(filler.PreOperate());
    filler.Operate();
    auto* op = dynamic_cast<MStlOperatorInternalStructurePatternFillerBase*>(filler.GetOperator());
    ASSERT_NE(op, nullptr);
    op->m_placements.assign(2, MMTransformMatrix());
    op->m_placements[0].SetTranslation({2.7, -2.7, 0});
    op->m_placements[1].SetTranslation({3e9, -3e9, 0});
    ASSERT_TRUE(filler.PostOperate());
    std::vector<std::array<int32_t, 3>> points;
    for (MStlPoint* p = result->GetPointContainer().GetHead(); p; p = p->Next())
        points.push_back({p->x, p->y, p->z});
    std::sort(points.begin(), points.end());
    const std::vector<std::array<int32_t, 3>> expected = {{2, -2, 0},
                                                          {2, 7, 0},
                                                          {12, -2, 0},
                                                          {INT32_MAX, INT32_MIN, 0},
                                                          {INT32_MAX, INT32_MIN, 0},
                                                          {INT32_MAX, INT32_MIN, 0}};
    // (0, 10) moved by (2.7, -2.7) is (2.7, 7.3).
    std::vector<std::array<int32_t, 3>> sortedExpected = expected;
    std::sort(sortedExpected.begin(), sortedExpected.end());
    EXPECT_EQ(points, sortedExpected);
}

TEST_F(TestBinding, FactoriesMakeANewBindingPerCall)
{
    RegisterAutoTestFactories(true);
    RegisterAutoTestFactories(true);
    HvnAutoTestingSuite& suite = HvnAutoTestingSuite::Instance();
    for (const auto& names : kAutoTestNames) {
        auto* factory = suite.FindFactory(names[0]);
        ASSERT_NE(factory, nullptr) << testing::PrintToString(std::wstring(names[0]));
        std::unique_ptr<ITestableOperator> one(factory->CreateTestableOperator());
        std::unique_ptr<ITestableOperator> two(factory->CreateTestableOperator());
        EXPECT_NE(one.get(), two.get());
        auto* binding = dynamic_cast<MTestDynamicParametersBase*>(one.get());
        ASSERT_NE(binding, nullptr);
        EXPECT_EQ(binding->GetOperatorName(), names[1]);
        EXPECT_NE(binding->GetParams(), nullptr);
    }
    RegisterAutoTestFactories(false);
    for (const auto& names : kAutoTestNames)
        EXPECT_EQ(suite.FindFactory(names[0]), nullptr);
}

// ---- the runner's steps ---------------------------------------------------------------------

namespace {

struct RunSteps {
    bool loaded = false, prepared = false, operated = false, checked = false;
};

// What the outside runner does with a test name: make the binding, load the inputs, hand it
// the resolved and the given parameters, run, check and save.
RunSteps RunTest(const std::wstring& testName, MTestContext& context,
                 std::vector<std::unique_ptr<IDynamicParameter>> given)
{
    RunSteps run;
    auto* factory = HvnAutoTestingSuite::Instance().FindFactory(testName);
    EXPECT_NE(factory, nullptr);
    if (!factory)
        return run;
    std::unique_ptr<ITestableOperator> test(factory->CreateTestableOperator());
    run.loaded = test->LoadInputs(context);
    for (IDynamicParameter* p : context.m_parameters)
        EXPECT_TRUE(test->SetParameter(*p)) << testing::PrintToString(p->GetName());
    for (const auto& p : given)
        EXPECT_TRUE(test->SetParameter(*p)) << testing::PrintToString(p->GetName());
    run.prepared = test->PreOperate();
    run.operated = context.m_succeeded = test->Operate();
    test->PostOperate();
    run.checked = test->CheckResults(context);
    test->SaveData(context);
    return run;
}

template <class T>
std::unique_ptr<IDynamicParameter> Param(const wchar_t* name, const T& value)
{
    return std::make_unique<MDynamicParameter<T>>(name, value);
}

} // namespace

TEST_F(TestBinding, TheRunnersStepsDriveEachOperatorOnAProject)
{
    RegisterAutoTestFactories(true);
    testsupport::TempFolder dir;
    auto cube = std::make_unique<MStlBase>();
    cube->SetName(L"part");
    AddGrid(*cube, 6, 1000);
    auto box = std::make_unique<MStlBase>();
    box->SetName(L"box");
    auto cell = std::make_unique<MStlBase>();
    cell->SetName(L"cell");
    AddCube(*cell, 1000);
    auto master = std::make_unique<MStlBase>();
    master->SetName(L"master");
    AddBox(*master, 0, 0, 0, 3000, 1000, 1000);
    auto result = std::make_unique<MStlBase>();
    result->SetName(L"result");
    const std::wstring reduction = WriteProject(dir, "reduction.sax", {cube.get()});
    const std::wstring lattice = WriteProject(dir, "lattice.sax", {box.get()});
    const std::wstring filler = WriteProject(dir, "filler.sax", {cell.get(), master.get(), result.get()});

    struct Case {
        const wchar_t* test;
        const std::wstring* project;
        std::vector<std::vector<std::wstring>> specs;
        std::function<std::vector<std::unique_ptr<IDynamicParameter>>()> given;
        std::vector<std::wstring> models;
        const wchar_t* returnCode;
    };
    const Case cases[] = {
        {L"MStlBaseOperatorReduceExAutoTest",
         &reduction,
         {{L"dpgn_input_model_0, Model", L"Stl"}},
         [] {
             std::vector<std::unique_ptr<IDynamicParameter>> p;
             p.push_back(Param(L"m_eps", 10.0));
             return p;
         },
         {L"part"},
         nullptr},
        {L"MStlOperatorTetraLatticeAutoTest",
         &lattice,
         {{L"Resulting mesh, Model", L"STL", L"box"}},
         [] {
             std::vector<std::unique_ptr<IDynamicParameter>> p;
             for (const wchar_t* side : {L"Bounding Box X", L"Bounding Box Y", L"Bounding Box Z"})
                 p.push_back(Param(side, 6000.0));
             p.push_back(Param(L"Leg Length", 3000.0));
             p.push_back(Param(L"Leg Width", 300.0));
             return p;
         },
         {L"box"},
         nullptr},
        {L"MStlOperatorInternalStructurePatternFillerAutoTest",
         &filler,
         {{L"Basic mesh, Model", L"Stl", L"cell"},
          {L"Master mesh, Model", L"Stl", L"master"},
          {L"Resulting mesh, Model", L"Stl", L"result"}},
         [] {
             std::vector<std::unique_ptr<IDynamicParameter>> p;
             p.push_back(Param(L"Post Boolean", 3L));
             return p;
         },
         {L"cell", L"master", L"result"},
         L"RC_OK"},
    };
    for (const Case& c : cases) {
        MTestContext context;
        context.m_inputProject = *c.project;
        context.m_outputProject = *c.project + L".out";
        context.m_inputSpecs = c.specs;
        const RunSteps run = RunTest(c.test, context, c.given());
        EXPECT_TRUE(run.loaded && run.prepared && run.operated && run.checked)
            << testing::PrintToString(std::wstring(c.test));
        OwnedParameterList results;
        results.list.swap(context.m_results);
        std::vector<std::pair<std::wstring, size_t>> saved = ReadMeshes(context.m_outputProject);
        ASSERT_EQ(saved.size(), c.models.size());
        for (size_t i = 0; i < saved.size(); ++i) {
            EXPECT_EQ(saved[i].first, c.models[i]);
            EXPECT_EQ(results.Value<long>(c.models[i] + L"::Triangles"), long(saved[i].second))
                << testing::PrintToString(c.models[i]);
        }
        // The operator changed its mesh: fewer triangles, a lattice, the placed cells.
        EXPECT_NE(saved.back().second, size_t(c.test == std::wstring(L"MStlBaseOperatorReduceExAutoTest") ? 72 : 0));
        if (c.returnCode)
            EXPECT_EQ(results.Value<std::wstring>(L"Return code"), c.returnCode);
    }
    RegisterAutoTestFactories(false);
}
