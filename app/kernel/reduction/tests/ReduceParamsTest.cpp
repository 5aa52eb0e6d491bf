/*
 * Checks the reduction's parameters from their declaration to the operator that is built from
 * them: names, texts, defaults and constraints, then what the constructor derives from the values,
 * and last how the creator picks an operator by the type of the input. Values travel as boost::any
 * and their type must match exactly. A setter ignores a wrong type, while a typed read or the
 * constructor throws. Constraints are not enforced when a value is set, so a value out of range
 * gets as far as the constructor, which refuses it.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <list>
#include <vector>
#include "ReduceTestSupport.h"
#include "kernel/mesh/features/MStlFeature.h"
#include "kernel/reduction/MStlReduceRestrictions.h"

using namespace reduce_test;

namespace {

// One row for each parameter. The type is kept as a reference because type_info cannot be copied;
// the object it refers to lives until the program ends.
struct Expected {
    const wchar_t* name;
    const std::type_info& type;
    const wchar_t* description;
    const wchar_t* rule; // the constraint's message, null for none
};

// Rows stand in declaration order, since the test compares them by position. The last row has type
// void because the input starts as an empty value, and boost::any reports void for that.
const Expected kParams[] = {
    {L"m_eps", typeid(double), L"geometric error", L"Value should be bigger than 0"},
    {L"m_iterations_count", typeid(uint32_t), L"number of iterations", L"Value should be bigger than 0"},
    {L"m_fl_store_quadrics", typeid(bool),
     L"If true caching quadric matrices, to increase speed.\nCAUTION: Require additional memory.", nullptr},
    {L"m_threshold_angle", typeid(double), L"minimal allowed angle between old and new normals",
     L"Value should be in range [0, 180]"},
    {L"m_special_edge_penalty", typeid(double),
     L"penalty of sharp edge or bad edge \nmetric distance when calculating geometric error for sharp edge or bad edge "
     L"will be multipled on this penalty",
     L"Value should be bigger than 0"},
    {L"m_threshold_normal_dif", typeid(double),
     L"maximum allowed angle between normals of adjacent triangles after collapse", L"Value should be in range [0, 180]"},
    {L"dpgn_fl_parallel_mode", typeid(bool), L"parallel mode", nullptr},
    {L"m_non_manifold_edges", typeid(bool), L"Is it allowed to collapse non-manifold edges?", nullptr},
    {L"m_bad_edges", typeid(bool), L"Is it allowed to collapse bad edges?", nullptr},
    {L"m_sharp_edges", typeid(bool), L"allows to preserve sharp edges", nullptr},
    {L"m_threshold_of_sharp_edge_angle", typeid(double),
     L"minimal angle between normals when edge is considered to be sharp", L"Value should be in range [0, 180]"},
    {L"m_surface_border", typeid(bool), L"allows to preserve edges lying on surface borders", nullptr},
    {L"m_color_border", typeid(bool), L"allows to preserve edges lying on color borders", nullptr},
    {L"m_texture_border", typeid(bool), L"allows to preserve edges lying on texture borders", nullptr},
    {L"dpgn_input_model_0", typeid(void), L"input container", nullptr},
};

// A set of another operator, sharing two names with the reduction's.
struct OtherRecord {
    // Bound by reference below, so a write to this field is what Assign later reads through the
    // parameter.
    double m_eps = 1.0;
    static const wchar_t* ParameterSetName() { return L"Other"; }
    static void DeclareParameters(MDynamicParams<OtherRecord>& set)
    {
        set.AddParam(new MParamByRef<double>(L"m_eps", L"", set.Params().m_eps));
        // Same name as the reduction's parameter but int instead of uint32_t, so that a copy by
        // name alone would be noticed.
        set.AddParam(new MParamByVal<int>(L"m_iterations_count", L"", 99));
    }
};

// Only for names known to exist, as the result of Find is used unchecked. A T other than the
// stored type makes any_cast throw.
template <class T>
T Value(const IDynamicParams& set, const wchar_t* name)
{
    return boost::any_cast<T>(set.Find(name)->GetValue());
}

} // namespace

TEST(ReduceParams, FifteenParametersInOrderWithTheirTextsAndRules)
{
    MStlReduceParams set;
    EXPECT_EQ(set.GetName(), L"MStlBaseOperatorReduceEx");
    ASSERT_EQ(set.GetGroups().size(), 1u);
    EXPECT_EQ(set.GetGroups()[0].name, L"Main");
    const auto& params = set.GetGroups()[0].params;
    // Stops the test here on a mismatch, because the loop indexes both lists with the same i.
    ASSERT_EQ(params.size(), std::size(kParams));
    for (size_t i = 0; i < params.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(params[i]->GetName(), kParams[i].name);
        EXPECT_EQ(params[i]->GetType(), kParams[i].type);
        EXPECT_EQ(params[i]->GetDescription(), kParams[i].description);
        if (kParams[i].rule) {
            // Has to be an assertion that ends the test, since the next line follows the pointer.
            ASSERT_NE(params[i]->GetConstraint(), nullptr);
            EXPECT_EQ(params[i]->GetConstraint()->GetMessage(), kParams[i].rule);
        } else {
            EXPECT_EQ(params[i]->GetConstraint(), nullptr);
        }
    }
    // The name index runs in name order.
    EXPECT_EQ(set.begin()->first, L"dpgn_fl_parallel_mode");
    // Plain character order decides: "m_threshold_of" comes after "m_threshold_normal" because o
    // follows n, and after "m_texture" because h follows e.
    EXPECT_EQ(std::prev(set.end())->first, L"m_threshold_of_sharp_edge_angle");
    EXPECT_EQ(set.FindParam(L"no such"), set.end());

    // Defaults.
    EXPECT_EQ(Value<double>(set, L"m_eps"), 3000.0);
    EXPECT_EQ(Value<uint32_t>(set, L"m_iterations_count"), 3u);
    EXPECT_FALSE(Value<bool>(set, L"m_fl_store_quadrics"));
    EXPECT_EQ(Value<double>(set, L"m_threshold_angle"), 15.0);
    EXPECT_EQ(Value<double>(set, L"m_special_edge_penalty"), 10.0);
    EXPECT_EQ(Value<double>(set, L"m_threshold_normal_dif"), 180.0);
    EXPECT_FALSE(Value<bool>(set, L"dpgn_fl_parallel_mode"));
    EXPECT_TRUE(Value<bool>(set, L"m_non_manifold_edges"));
    EXPECT_TRUE(Value<bool>(set, L"m_bad_edges"));
    EXPECT_TRUE(Value<bool>(set, L"m_sharp_edges"));
    EXPECT_EQ(Value<double>(set, L"m_threshold_of_sharp_edge_angle"), 70.0);
    EXPECT_FALSE(Value<bool>(set, L"m_surface_border"));
    EXPECT_FALSE(Value<bool>(set, L"m_color_border"));
    EXPECT_FALSE(Value<bool>(set, L"m_texture_border"));
    EXPECT_TRUE(set.Find(L"dpgn_input_model_0")->GetValue().empty());
    // The listener is a field of the record only. It is not among the fifteen parameters and can
    // be reached through Params() alone.
    EXPECT_EQ(set.Params().m_listener, nullptr);
}

TEST(ReduceParams, ValuesOfAnotherTypeChangeNothing)
{
    MStlReduceParams set;
    IParam* iterations = set.Find(L"m_iterations_count");
    // An int is not converted to uint32_t, even though 7 would fit. The value is dropped without
    // an error, and so is the empty one on the next line.
    iterations->SetValue(boost::any(int(7)));
    iterations->SetValue(boost::any());
    EXPECT_EQ(set.Params().m_iterations_count, 3u);
    iterations->SetValue(boost::any(uint32_t(7)));
    EXPECT_EQ(set.Params().m_iterations_count, 7u); // bound to the record's field
    set.Find(L"m_sharp_edges")->SetValue(boost::any(1.0));
    EXPECT_TRUE(Value<bool>(set, L"m_sharp_edges"));
    // Reading is stricter than writing: a wrong type throws here, where SetValue above just kept
    // the old value. An unknown name gives a different exception, invalid_argument.
    EXPECT_THROW(GetParamValue<double>(set, L"m_sharp_edges"), boost::bad_any_cast);
    EXPECT_THROW(GetParamValue<bool>(set, L"no such"), std::invalid_argument);

    // The input takes any value, an empty one empties it.
    MStlBase mesh;
    IParam* input = set.Find(L"dpgn_input_model_0");
    input->SetValue(MakeReduceInput(&mesh));
    // The type of this parameter follows the value it holds, unlike the others, whose type is
    // fixed. The creator depends on this to choose an operator.
    EXPECT_EQ(input->GetType(), typeid(MStlBaseContainer));
    input->SetValue(boost::any());
    EXPECT_EQ(input->GetType(), typeid(void));
}

TEST(ReduceParams, ConstraintsCheckApplyAndWriteTheirBounds)
{
    // Both bounds belong to the range, so 0 and 180 pass.
    const MParamConstraintRange degrees(0.0, 180.0);
    // The flag gives the side: false makes the number a lower limit, with "bigger" in the message,
    // and true an upper limit, with "smaller".
    const MParamConstraintRay<double> lower(0.0, false);
    struct Case {
        double value;
        bool inRange;
        double corrected;
    };
    // There is no tolerance at the ends: 180.0000001 already fails and is brought back to 180.
    for (const Case& c : {Case{0.0, true, 0.0}, Case{180.0, true, 180.0}, Case{180.0000001, false, 180.0},
                          Case{200.0, false, 180.0}, Case{-5.0, false, 0.0}}) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(degrees.Check(c.value), c.inRange);
        boost::any v = c.value;
        // The result tells whether the value was in range on entry, even when it has been
        // corrected: 200 returns false and leaves 180 in v, -5 returns false and leaves 0.
        EXPECT_EQ(degrees.Apply(v, true), c.inRange);
        EXPECT_EQ(boost::any_cast<double>(v), c.corrected);
    }
    boost::any v = -1.0;
    // With false as second argument the value is only judged, and -1 stays as it was.
    EXPECT_FALSE(lower.Apply(v, false));
    EXPECT_EQ(boost::any_cast<double>(v), -1.0);
    // The limit itself is accepted.
    EXPECT_TRUE(lower.Check(0.0));
    // NaN compares false with everything, so a check written as "reject if below the limit" would
    // let it through.
    EXPECT_FALSE(lower.Check(std::nan("")));
    // Constraints do not convert either: a range wants a double, and a ray wants its own template
    // type.
    EXPECT_THROW(degrees.Check(boost::any(int(3))), boost::bad_any_cast);
    EXPECT_THROW(lower.Check(boost::any(uint32_t(3))), boost::bad_any_cast);
    EXPECT_EQ(MParamConstraintRay<double>(180, true).GetMessage(), L"Value should be smaller than 180");
    // Numbers are written with up to 17 significant digits, enough to give back the same double.
    // That is why 0.3 appears as 0.29999999999999999, while 1e20 needs no more than its exponent
    // form.
    EXPECT_EQ(MParamConstraintRange(0.3, 1e20).GetMessage(), L"Value should be in range [0.29999999999999999, 1e+20]");
    // The value is above 2147483647, the largest signed 32-bit number, so printing it as an int
    // would show a negative limit.
    EXPECT_EQ(MParamConstraintRay<uint32_t>(4000000000u, false).GetMessage(), L"Value should be bigger than 4000000000");
    EXPECT_EQ(ParamNumberText(-std::numeric_limits<double>::infinity()), L"-inf");
    EXPECT_NE(degrees.GetType(), lower.GetType());
}

TEST(ReduceParams, AssignCopiesSameNamedValuesOfTheSameType)
{
    MStlBase mesh;
    MStlReduceParams a, b;
    // Some values are written through the record and some through the parameters, so Assign is
    // tested on both ways in.
    a.Params().m_eps = 5.0;
    a.Params().m_iterations_count = 9;
    a.Find(L"m_texture_border")->SetValue(boost::any(true));
    a.Find(L"m_threshold_of_sharp_edge_angle")->SetValue(boost::any(33.0));
    a.Find(L"dpgn_input_model_0")->SetValue(MakeReduceInput(&mesh));
    b.Assign(a);
    EXPECT_EQ(b.Params().m_eps, 5.0);
    EXPECT_EQ(b.Params().m_iterations_count, 9u);
    EXPECT_TRUE(Value<bool>(b, L"m_texture_border"));
    EXPECT_EQ(Value<double>(b, L"m_threshold_of_sharp_edge_angle"), 33.0);
    // The container is copied but not the mesh: both sets now refer to the same one.
    EXPECT_EQ(boost::any_cast<MStlBaseContainer>(b.Find(L"dpgn_input_model_0")->GetValue()).GetMesh(), &mesh);

    MDynamicParams<OtherRecord> other;
    other.Params().m_eps = 2.5;
    // The two record types are unrelated; only names and value types are matched. m_eps goes over
    // as 2.5, while the int 99 is left behind and the earlier 9 remains.
    b.Assign(other);
    EXPECT_EQ(b.Params().m_eps, 2.5);
    EXPECT_EQ(b.Params().m_iterations_count, 9u); // an int does not go into an unsigned parameter
    // A second parameter of the same name is refused with false, even when its type differs from
    // the first.
    EXPECT_FALSE(other.AddParam(new MParamByVal<bool>(L"m_eps", L"", true))); // names are unique
}

// ---- construction ----

TEST(ReduceOperator, ConstructionStoresSquaresCosinesAndFlags)
{
    MStlBase mesh;
    // An address that is only compared. No collapse runs in this test, so nothing is ever called
    // through it.
    IReduceCollapseListener* listener = reinterpret_cast<IReduceCollapseListener*>(uintptr_t(0x10));
    auto set = MakeParams(MakeReduceInput(&mesh), 0.5, 7);
    set->Params().m_threshold_angle = 60;
    set->Params().m_threshold_normal_dif = 90;
    set->Params().m_special_edge_penalty = 4;
    set->Params().m_fl_store_quadrics = true;
    set->Params().m_listener = listener;
    set->Params().dpgn_fl_parallel_mode = true;
    MStlBaseOperatorReduceEx<MStlBaseContainer> op(*set);
    // The threshold is kept squared: 0.5 * 0.5 = 0.25, which a double holds exactly.
    EXPECT_EQ(op.GetErrorThreshold(), 0.25);
    EXPECT_EQ(op.GetIterations(), 7u);
    // Exact equality works only because the expected value is computed by the same steps, degrees
    // times pi divided by 180. Another order of operations could differ in the last bit.
    EXPECT_EQ(op.GetCosThresholdAngle(), std::cos(60 * 3.141592653589793 / 180));
    EXPECT_EQ(op.GetCosNormalDifference(), std::cos(90 * 3.141592653589793 / 180));
    EXPECT_EQ(op.GetSpecialEdgePenalty(), 4.0);
    EXPECT_TRUE(op.GetStoreQuadrics());
    EXPECT_EQ(op.GetListener(), listener);
    EXPECT_TRUE(op.IsParallel());
    EXPECT_EQ(op.GetContainer().GetKey(), &mesh);
}

TEST(ReduceOperator, RestrictionsFollowTheFlagsInOrder)
{
    using C = MStlBaseContainer;
    // Six flags and the check and function types they should produce, in list order. The types are
    // held by pointer because a pair cannot store copies of type_info.
    struct Case {
        bool nonManifold, bad, sharp, surface, colour, texture;
        std::vector<std::pair<const std::type_info*, const std::type_info*>> list;
    };
    const auto& nmC = typeid(MStlBaseOperatorReduceExNonManifoldCheck<C>);
    const auto& badC = typeid(MStlBaseOperatorReduceExBadEdgeCheck<C>);
    const auto& skip = typeid(MStlBaseOperatorReduceExSkipFunction<C>);
    const auto& border = typeid(MStlBaseOperatorReduceExBorderFunction<C>);
    // The two cases set every flag the opposite way. The non-manifold and bad-edge checks appear
    // in both; their flags only choose between a function of their own and the skip function. The
    // other four flags decide whether their pair is in the list at all, which gives three pairs in
    // the first case and five in the second.
    const Case cases[] = {
        {true, true, true, false, false, false,
         {{&nmC, &typeid(MStlBaseOperatorReduceExNonManifoldFunction<C>)},
          {&badC, &typeid(MStlBaseOperatorReduceExBadEdgeFunction<C>)},
          {&typeid(MStlBaseOperatorReduceExSharpEdgeCheck<C>), &typeid(MStlBaseOperatorReduceExSharpEdgeFunction<C>)}}},
        {false, false, false, true, true, true,
         {{&nmC, &skip},
          {&badC, &skip},
          {&typeid(MStlBaseOperatorReduceExBorderCheck<C>), &border},
          {&typeid(MStlBaseOperatorReduceExColorCheck<C>), &border},
          {&typeid(MStlBaseOperatorReduceExTextureCheck<C>), &border}}},
    };
    MStlBase mesh;
    for (const Case& c : cases) {
        auto set = MakeParams(MakeReduceInput(&mesh));
        SetFlag(*set, ReduceParamNames::kNonManifoldEdges, c.nonManifold);
        SetFlag(*set, ReduceParamNames::kBadEdges, c.bad);
        SetFlag(*set, ReduceParamNames::kSharpEdges, c.sharp);
        SetFlag(*set, ReduceParamNames::kSurfaceBorder, c.surface);
        SetFlag(*set, ReduceParamNames::kColorBorder, c.colour);
        SetFlag(*set, ReduceParamNames::kTextureBorder, c.texture);
        // Differs from the default of 70, so the cosine test below shows that the parameter's
        // value is used.
        set->Find(ReduceParamNames::kSharpEdgeAngle)->SetValue(boost::any(90.0));
        MStlBaseOperatorReduceEx<C> op(*set);
        // Ends the test on a wrong length, before i could run past the expected list.
        ASSERT_EQ(op.GetRestrictions().size(), c.list.size());
        size_t i = 0;
        for (const auto& [check, function] : op.GetRestrictions()) {
            // typeid gives the type of the actual object only when applied to a reference to a
            // polymorphic class; on the pointer it would give the pointer's own type.
            const auto& checked = *check;
            const auto& applied = *function;
            EXPECT_EQ(typeid(checked), *c.list[i].first) << i;
            EXPECT_EQ(typeid(applied), *c.list[i].second) << i;
            ++i;
        }
        if (c.sharp) {
            // The sharp-edge pair is the third when present, after the two that are in both lists.
            // A cast to a reference throws if another check stands there.
            const auto& sharp = dynamic_cast<const MStlBaseOperatorReduceExSharpEdgeCheck<C>&>(
                *std::next(op.GetRestrictions().begin(), 2)->first);
            EXPECT_EQ(sharp.m_cosine, std::cos(90 * 3.141592653589793 / 180));
        }
    }
}

TEST(ReduceOperator, WrongInputsLeaveTheConstructor)
{
    MStlBase mesh;
    // An empty input, another type, a sequence of inputs: the cast fails.
    for (const boost::any& input : {boost::any(), boost::any(3), boost::any(std::vector<boost::any>{MakeReduceInput(&mesh)}),
                                    boost::any(MStlMarkedTrianglesContainer(&mesh))}) {
        // Building the set accepts any input. The type is looked at only when an operator is
        // constructed from it.
        auto set = MakeParams(input);
        EXPECT_THROW(MStlBaseOperatorReduceEx<MStlBaseContainer> op(*set), boost::bad_any_cast);
    }
    // A flag of another type (set behind the parameter's back, as another set could hold it).
    struct BadFlag {
        static const wchar_t* ParameterSetName() { return L"MStlBaseOperatorReduceEx"; }
        static void DeclareParameters(MDynamicParams<BadFlag>& set)
        {
            // The input has the right type here, so the bad cast cannot come from it.
            set.AddParam(new MParamVariableType(ReduceParamNames::kInput, L"", boost::any(MStlBaseContainer(nullptr))));
            // The name the operator looks for, but holding an int where it reads a bool. A
            // parameter of the reduction's own set could not get into this state, as its SetValue
            // ignores an int.
            set.AddParam(new MParamByVal<int>(ReduceParamNames::kNonManifoldEdges, L"", 1));
        }
    };
    MDynamicParams<BadFlag> bad;
    EXPECT_THROW(MStlBaseOperatorReduceEx<MStlBaseContainer> op(bad), boost::bad_any_cast);
    // Values that break their rules are refused with the rule.
    for (const auto& [name, value] : {std::pair{L"m_eps", -1.0}, std::pair{L"m_threshold_angle", 200.0},
                                      std::pair{L"m_threshold_of_sharp_edge_angle", std::nan("")}}) {
        auto set = MakeParams(MakeReduceInput(&mesh));
        // The type is right, so the value is stored although it breaks the constraint; the
        // constructor is what refuses it. The exception differs from the one for a wrong type.
        set->Find(name)->SetValue(boost::any(value));
        EXPECT_THROW(MStlBaseOperatorReduceEx<MStlBaseContainer> op(*set), std::invalid_argument) << name;
    }
}

// ---- creator ----

TEST(ReduceCreator, MatchesTheFourContainersExactly)
{
    MStlBase mesh;
    MStlFeature* feature = mesh.GetSurfaceList().NewFeature();
    MStlReduceOperatorCreator creator;
    std::unique_ptr<IDynamicParams> set(creator.CreateParameters());
    // The creator returns the interface, and the concrete set is needed for the operator to find
    // its parameters.
    ASSERT_NE(dynamic_cast<MStlReduceParams*>(set.get()), nullptr);
    EXPECT_EQ(GetParamValue<double>(*set, L"m_eps"), 3000.0);
    EXPECT_EQ(GetParamValue<uint32_t>(*set, L"m_iterations_count"), 3u);
    std::unique_ptr<IDynamicParams> another(creator.CreateParameters());
    EXPECT_NE(another.get(), set.get());

    IParam* input = set->Find(ReduceParamNames::kInput);
    // Reuses one set and replaces just its input, so the outcome depends on the input's type
    // alone. The returned operator belongs to the caller, hence the unique_ptr.
    auto made = [&](const boost::any& value) {
        input->SetValue(value);
        return std::unique_ptr<IOperator>(creator.CreateOperator(*set));
    };
    auto op = made(MakeReduceInput(&mesh));
    EXPECT_NE(dynamic_cast<MStlBaseOperatorReduceEx<MStlBaseContainer>*>(op.get()), nullptr);
    op = made(MStlSurfaceContainer(mesh, mesh.GetDefaultSurface()));
    EXPECT_NE(dynamic_cast<MStlBaseOperatorReduceEx<MStlSurfaceContainer>*>(op.get()), nullptr);
    op = made(MStlFeatureContainer(feature));
    EXPECT_NE(dynamic_cast<MStlBaseOperatorReduceEx<MStlFeatureContainer>*>(op.get()), nullptr);
    op = made(MakeReduceInput(MStlMarkedTrianglesContainer(&mesh)));
    EXPECT_NE(dynamic_cast<MStlBaseOperatorReduceEx<MStlMarkedTrianglesContainer>*>(op.get()), nullptr);
    // The mesh has no triangles; a run with nothing to reduce still counts as a success.
    EXPECT_TRUE(op->Operate());

    // Another type, an empty value, empty sequences and an empty first element: none.
    struct Derived : MStlBaseContainer {
        using MStlBaseContainer::MStlBaseContainer;
    };
    // The stored type must be equal, so a class derived from an accepted container is not taken
    // for its base. The answer to an unsuitable input is a null pointer and not an exception.
    for (const boost::any& value : {boost::any(Derived(&mesh)), boost::any(), boost::any(std::vector<boost::any>{}),
                                    boost::any(std::list<boost::any>{boost::any()}), boost::any(MStlTriangleListContainer(nullptr))})
        EXPECT_EQ(made(value), nullptr);
    // The first element of a sequence picks the instance, whose constructor then refuses the sequence.
    input->SetValue(std::vector<boost::any>{MStlFeatureContainer(feature), boost::any(2)});
    // Choosing and constructing read the input differently: the choice looks into the sequence,
    // the constructor casts the whole value to the container and throws.
    EXPECT_THROW(creator.CreateOperator(*set), boost::bad_any_cast);
    EXPECT_EQ(ResolveInputType(*set, ReduceParamNames::kInput), typeid(MStlFeatureContainer));
    // An unknown name gives void, the same answer as an empty value, where GetParamValue would
    // throw.
    EXPECT_EQ(ResolveInputType(*set, L"no such"), typeid(void));
}
