/*
 * Checks the handlers that connect named parameters with variables, first for plain values and
 * then for mesh handles kept in boost::any. A handler holds a pointer to its target and works in
 * two directions: CanHandle and Apply bring a parameter's value in, and AppendParameters lists the
 * current value as new parameters. Single handlers overwrite their target, while vector and list
 * handlers append to it. The parameters they list are freed by OwnedParameterList or
 * ClearOwnedList, and the targets must outlive the handlers that write to them.
 */
#include "automation/parameters/HandleHandlers.h"
#include "automation/parameters/ParameterHandlers.h"

#include "automation/tests/OwnedParameterList.h"
#include "base/tests/LogCapture.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/features/MStlFeature.h"
#include "kernel/mesh/features/MStlSurface.h"

#include <gtest/gtest.h>

#include <list>
#include <memory>
#include <string>
#include <vector>

using namespace HandlersHVN;

namespace {

const char* const kHandlerLogger = "Lib.AutoTesting";

template <class S>
std::unique_ptr<IDynamicParameter> NamedParam(const wchar_t* name, const S& value)
{
    return std::make_unique<MDynamicParameter<S>>(name, value);
}

using OwnedParameters = OwnedParameterList;

// T must be the exact stored type, since a parameter of long is not found when asking for int. The
// reference points into the parameter, so it may be used only until the list is cleared.
template <class T>
const T& ValueOf(const IDynamicParameter* p)
{
    const auto* typed = dynamic_cast<const MDynamicParameter<T>*>(p);
    EXPECT_NE(typed, nullptr);
    return typed->GetValue();
}

} // namespace

TEST(ParameterHandlers, NamesEachHandlerTakes)
{
    double eps = 0;
    std::vector<int> values;
    PlainHandler<double> single(L"m_eps", L"", &eps);
    PlainVectorHandler<int> sequence(L"m_values", L"", &values);
    struct Case {
        const wchar_t* name;
        bool single, sequence;
    };
    // A single handler wants its exact name, including case. A sequence handler takes its name
    // followed by nothing or by decimal digits alone, so m_values12 fits while m_values_1 and
    // m_values1a do not.
    const Case cases[] = {
        {L"m_eps", true, false},       {L"M_EPS", false, false},     {L"m_eps0", false, false},
        {L"m_ep", false, false},       {L"m_eps ", false, false},    {L"m_values", false, true},
        {L"m_values0", false, true},   {L"m_values7", false, true},  {L"m_values12", false, true},
        {L"m_values_1", false, false}, {L"m_valuesA", false, false}, {L"m_value", false, false},
        {L"m_other0", false, false},   {L"m_values1a", false, false}, {L"", false, false},
    };
    for (const Case& c : cases) {
        // The value is a double even for the handler of ints: CanHandle decides by name, and
        // whether the value fits is left to Apply.
        const auto p = NamedParam(c.name, 1.0);
        EXPECT_EQ(single.CanHandle(*p), c.single) << c.name;
        EXPECT_EQ(sequence.CanHandle(*p), c.sequence) << c.name;
    }
    EXPECT_EQ(single.GetName(), L"m_eps");
}

TEST(ParameterHandlers, ApplyStoresOrAppendsInCallOrder)
{
    testlog::Capture capture(kHandlerLogger);
    bool flag = true;
    PlainHandler<bool> flagHandler(L"m_flag", L"kept", &flag);
    EXPECT_TRUE(flagHandler.Apply(*NamedParam(L"m_flag", 0L)));
    EXPECT_FALSE(flag);
    EXPECT_TRUE(flagHandler.Apply(*NamedParam(L"m_flag", 5L)));
    EXPECT_TRUE(flag);
    // A double is no source for a bool, not even 0.0, though the long 0 was accepted above. The
    // flag keeps the true set by the previous call.
    EXPECT_FALSE(flagHandler.Apply(*NamedParam(L"m_flag", 0.0)));
    EXPECT_TRUE(flag);
    ASSERT_EQ(capture.Events().size(), 1u);
    EXPECT_EQ(capture.Events()[0].message, "Cannot cast parameter \"m_flag\" to bool, the value is \"0\"");
    EXPECT_EQ(flagHandler.GetDescription(), L"kept");

    // The digits only accept the name: m_values3 then m_values0 append in that order.
    std::vector<double> values;
    PlainVectorHandler<double> sequence(L"m_values", L"", &values);
    EXPECT_TRUE(sequence.Apply(*NamedParam(L"m_values3", 3.5)));
    EXPECT_TRUE(sequence.Apply(*NamedParam(L"m_values0", 7L)));
    // The name fits but the value does not, so nothing is appended and the two earlier values
    // stay.
    EXPECT_FALSE(sequence.Apply(*NamedParam(L"m_values1", std::wstring(L"x"))));
    EXPECT_EQ(values, (std::vector<double>{3.5, 7.0}));
    EXPECT_EQ(capture.Events().back().message, "Cannot cast parameter \"m_values1\" to double, the value is \"x\"");

    // The list starts with an element to show that applying adds behind existing content instead
    // of replacing it.
    std::list<std::wstring> words{L"a"};
    PlainListHandler<std::wstring> list(L"w", L"", &words);
    EXPECT_FALSE(list.Apply(*NamedParam(L"w0", 1L)));
    EXPECT_EQ(words.size(), 1u);
    EXPECT_TRUE(list.Apply(*NamedParam(L"w1", std::wstring(L"b c"))));
    EXPECT_EQ(words, (std::list<std::wstring>{L"a", L"b c"}));
}

TEST(ParameterHandlers, AppendParametersListsCurrentValues)
{
    std::vector<int> twelve;
    // Twelve elements take the index to two digits, so m_values10 must follow m_values9 rather
    // than being sorted behind m_values1.
    for (int i = 0; i < 12; ++i)
        twelve.push_back(i * 10);
    // A vector of bool hands out proxy objects instead of bool references, so its elements need
    // their own check that real bool parameters come out. Bits 0, 3, 6 and so on up to 39 are set.
    std::vector<bool> bits(40);
    for (size_t i = 0; i < bits.size(); i += 3)
        bits[i] = true;
    std::list<float> none;
    unsigned long count = 4294967295ul;

    OwnedParameters out;
    // The handler is a temporary and is gone after this statement, while its parameters stay in
    // the list and are read below.
    PlainVectorHandler<int>(L"m_values", L"", &twelve).AppendParameters(out.list);
    ASSERT_EQ(out.list.size(), 12u);
    size_t i = 0;
    for (const IDynamicParameter* p : out.list) {
        EXPECT_EQ(p->GetName(), L"m_values" + std::to_wstring(i));
        EXPECT_EQ(ValueOf<int>(p), int(i) * 10);
        ++i;
    }
    // Frees the parameters and empties the list, so that the next handler's names and count start
    // afresh.
    ClearOwnedList(out.list);

    PlainVectorHandler<bool>(L"b", L"", &bits).AppendParameters(out.list);
    ASSERT_EQ(out.list.size(), 40u);
    i = 0;
    // The counter advances inside the check, which works because the macro evaluates each argument
    // once.
    for (const IDynamicParameter* p : out.list)
        EXPECT_EQ(ValueOf<bool>(p), i++ % 3 == 0);
    EXPECT_EQ(out.list.back()->GetName(), L"b39");
    ClearOwnedList(out.list);

    PlainListHandler<float>(L"f", L"", &none).AppendParameters(out.list);
    EXPECT_TRUE(out.list.empty());

    // An element whose name the list holds already keeps the earlier parameter.
    std::list<float> three{1.5f, 2.5f, 3.5f};
    // The name f1 is taken before the handler runs, and by a parameter of another type. The
    // element 2.5 is therefore left out, while 1.5 and 3.5 keep their own numbers as f0 and f2.
    out.list.push_back(new MDynamicParameter<std::wstring>(L"f1", L"earlier"));
    PlainListHandler<float>(L"f", L"", &three).AppendParameters(out.list);
    EXPECT_EQ(out.Names(), (std::vector<std::wstring>{L"f1", L"f0", L"f2"}));
    EXPECT_EQ(out.Texts(), (std::vector<std::wstring>{L"earlier", L"1.5", L"3.5"}));
    ClearOwnedList(out.list);

    // Two handlers of one name: the first one's parameter stays.
    unsigned long other = 1;
    PlainHandler<unsigned long>(L"n", L"", &count).AppendParameters(out.list);
    PlainHandler<unsigned long>(L"n", L"", &other).AppendParameters(out.list);
    EXPECT_EQ(out.Names(), (std::vector<std::wstring>{L"n"}));
    EXPECT_EQ(out.Texts(), (std::vector<std::wstring>{L"4294967295"}));
}

TEST(ParameterHandlers, ListedSequenceRebuildsItself)
{
    std::list<std::wstring> words{L"one", L"two words", L"three"};
    OwnedParameters listed;
    PlainListHandler<std::wstring>(L"w", L"", &words).AppendParameters(listed.list);
    std::list<std::wstring> rebuilt;
    PlainListHandler<std::wstring> target(L"w", L"", &rebuilt);
    // Listing gives w0, w1 and w2, and the target accepts each by name. The order of the result
    // comes from the order of the calls, because the digits do not choose a position.
    for (const IDynamicParameter* p : listed.list) {
        ASSERT_TRUE(target.CanHandle(*p));
        EXPECT_TRUE(target.Apply(*p));
    }
    EXPECT_EQ(rebuilt, words);
}

TEST(HandleHandlers, AcceptOnlyTheirOwnKind)
{
    testlog::Capture capture(kHandlerLogger);
    MStlBase mesh;
    MStlSurface* surface = mesh.GetSurfaceList().NewSurface();
    MStlFeature* feature = mesh.GetSurfaceList().NewFeature();

    // The target starts with a valid handle so that the refused surface can be shown to leave it
    // alone.
    boost::any featureTarget = MStlFeatureHandle(feature);
    HandleHandler<MStlFeatureHandle> featureHandler(L"in, Feature", L"", &featureTarget);
    EXPECT_FALSE(featureHandler.Apply(*NamedParam(L"in, Feature", MStlSurfaceHandle(surface))));
    ASSERT_EQ(capture.Events().size(), 1u);
    EXPECT_EQ(capture.Events()[0].message,
              "Cannot cast parameter \"in, Feature\" to the appropriate type, the value is \"Surface: Surface\"");
    EXPECT_EQ(boost::any_cast<MStlFeatureHandle>(featureTarget).Get(), feature);

    std::list<boost::any> surfaces;
    HandleListHandler<MStlSurfaceHandle> surfaceList(L"s, Surface", L"", &surfaces);
    EXPECT_TRUE(surfaceList.Apply(*NamedParam(L"s, Surface0", MStlSurfaceHandle(surface))));
    EXPECT_FALSE(surfaceList.Apply(*NamedParam(L"s, Surface1", MStlFeatureHandle(feature))));
    MStlSurface* second = mesh.GetSurfaceList().NewSurface();
    // The refused Surface1 takes no place in the list, so the surface from Surface2 becomes the
    // second element.
    EXPECT_TRUE(surfaceList.Apply(*NamedParam(L"s, Surface2", MStlSurfaceHandle(second))));
    ASSERT_EQ(surfaces.size(), 2u);
    EXPECT_EQ(boost::any_cast<MStlSurfaceHandle>(surfaces.front()).Get(), surface);
    EXPECT_EQ(boost::any_cast<MStlSurfaceHandle>(surfaces.back()).Get(), second);
    // One report came from the feature handler and one from the surface list; the accepted handles
    // add none.
    EXPECT_EQ(capture.Events().size(), 2u);

    boost::any marked;
    MarkedTrianglesHandler markedHandler(L"m", L"", &marked);
    // A handle to the mesh is not taken for a container of marked triangles, although both refer
    // to the same mesh.
    EXPECT_FALSE(markedHandler.Apply(*NamedParam(L"m", MStlBaseHandle(&mesh))));
    EXPECT_TRUE(marked.empty());
    EXPECT_TRUE(markedHandler.Apply(*NamedParam(L"m", MStlMarkedTrianglesContainer(&mesh))));
    EXPECT_EQ(boost::any_cast<MStlMarkedTrianglesContainer>(marked).GetMesh(), &mesh);
}

TEST(HandleHandlers, AHandleWhoseObjectIsGoneIsKeptEmpty)
{
    auto mesh = std::make_unique<MStlBase>();
    const auto param = NamedParam(L"in, Model", MStlBaseHandle(mesh.get()));
    // The parameter outlives the mesh, so its handle has the right type but no object any more.
    // That counts as success with an empty value, not as a refused cast.
    mesh.reset();

    // The 5 shows that applying such a handle clears the target instead of skipping it.
    boost::any single = 5;
    HandleHandler<MStlBaseHandle> handler(L"in, Model", L"", &single);
    EXPECT_TRUE(handler.Apply(*param));
    EXPECT_TRUE(single.empty());

    std::list<boost::any> many;
    HandleListHandler<MStlBaseHandle> list(L"in, Model", L"", &many);
    EXPECT_TRUE(list.Apply(*param));
    // The list gains an empty element, so the number of elements still matches the number of
    // parameters applied.
    ASSERT_EQ(many.size(), 1u);
    EXPECT_TRUE(many.front().empty());

    boost::any held;
    EXPECT_TRUE(StoreAsAny(MStlBaseHandle(), held));
    EXPECT_TRUE(held.empty());
}

TEST(HandleHandlers, EmptyStoresListAsEmptyValues)
{
    MStlBase mesh;
    MStlSurface* surface = mesh.GetSurfaceList().NewSurface();
    using namespace MTestDynamicParametersHelpers;
    // AnyToType does not throw: an empty value or one of another type yields a default handle or
    // container. This lets the handlers below list targets that were never set.
    EXPECT_EQ(AnyToType<MStlSurfaceHandle>(boost::any()).GetEntry(), nullptr);
    EXPECT_EQ(AnyToType<MStlFeatureHandle>(boost::any(MStlSurfaceHandle(surface))).GetEntry(), nullptr);
    EXPECT_EQ(AnyToType<MStlSurfaceHandle>(boost::any(MStlSurfaceHandle(surface))).Get(), surface);
    EXPECT_EQ(AnyToType<MStlMarkedTrianglesContainer>(boost::any(3)).GetMesh(), nullptr);

    boost::any emptyMesh, emptyMarked;
    // The empty element comes first to show that it still uses up index 0 and is listed as an
    // invalid handle.
    std::list<boost::any> withEmpty{boost::any(), boost::any(MStlSurfaceHandle(surface))};
    OwnedParameters out;
    HandleHandler<MStlBaseHandle>(L"a, Model", L"", &emptyMesh).AppendParameters(out.list);
    MarkedTrianglesHandler(L"b", L"", &emptyMarked).AppendParameters(out.list);
    HandleListHandler<MStlSurfaceHandle>(L"c, Surface", L"", &withEmpty).AppendParameters(out.list);
    EXPECT_EQ(out.Names(), (std::vector<std::wstring>{L"a, Model", L"b", L"c, Surface0", L"c, Surface1"}));
    EXPECT_EQ(out.Texts(), (std::vector<std::wstring>{L"Stl: Invalid handle",
                                                      L"class MStlMarkedTrianglesContainer: Undefined",
                                                      L"Surface: Invalid handle", L"Surface: Surface"}));
    auto it = out.list.begin();
    EXPECT_EQ(ValueOf<MStlBaseHandle>(*it++).GetEntry(), nullptr);
    EXPECT_EQ(ValueOf<MStlMarkedTrianglesContainer>(*it).GetMesh(), nullptr);
}

TEST(HandleHandlers, SetUpFromTheInputsParameter)
{
    // The list holds bare pointers to the handlers added below; ClearOwnedList frees them at the
    // end.
    std::list<HandlerBase*> handlers;
    MParamByVal<double> bounded(L"Input", L"input feature", 0.0, new MParamConstraintRay<double>(5.0, false));
    MParamByVal<double> plain(L"Input", L"input mesh", 0.0);
    boost::any single;
    // A sequence handler works on a list inside the entry, so that list has to be put there before
    // the handler is set up.
    boost::any sequence = std::list<boost::any>();

    // The last argument chooses between a handler for one value and one for a sequence.
    AddRegisteredHandleHandler<MStlFeatureHandle>(handlers, bounded, single, true);
    AddRegisteredHandleHandler<MStlBaseHandle>(handlers, plain, sequence, false);
    AddRegisteredHandleHandler<MStlSurfaceHandle>(handlers, plain, single, true);
    AddRegisteredHandleHandler<MStlContourHandle>(handlers, plain, single, true);
    AddRegisteredHandleHandler<MStlBorderHandle>(handlers, plain, sequence, false);
    std::vector<std::wstring> names, descriptions;
    for (const HandlerBase* h : handlers) {
        names.push_back(h->GetName());
        descriptions.push_back(h->GetDescription());
    }
    // The kind of handle is added to the input's name, which keeps five handlers for the same
    // input apart. A contour handle appears as Curve and a border handle as Curve Set.
    EXPECT_EQ(names, (std::vector<std::wstring>{L"Input, Feature", L"Input, Model", L"Input, Surface",
                                                L"Input, Curve", L"Input, Curve Set"}));
    // The constraint text is added only where the input has a constraint, as the plain description
    // after it shows.
    EXPECT_EQ(descriptions[0], L"input feature Constraints: Value should be bigger than 5");
    EXPECT_EQ(descriptions[1], L"input mesh");

    // The sequence handler appends to the list held in the entry.
    MStlBase mesh;
    auto it = std::next(handlers.begin());
    // The int value is irrelevant here because only the name is examined.
    EXPECT_TRUE((*it)->CanHandle(*NamedParam(L"Input, Model0", 0)));
    EXPECT_TRUE((*it)->Apply(*NamedParam(L"Input, Model0", MStlBaseHandle(&mesh))));
    // The cast to a reference looks at the list inside the entry itself; casting to a value would
    // copy it.
    EXPECT_EQ(boost::any_cast<std::list<boost::any>&>(sequence).size(), 1u);

    // An entry that holds no list stops the set-up and adds nothing.
    boost::any wrong = 3;
    EXPECT_THROW(AddRegisteredHandleHandler<MStlBaseHandle>(handlers, plain, wrong, false), boost::bad_any_cast);
    // The failed set-up must not leave a half-made handler in the list, so the count is still
    // five.
    EXPECT_EQ(handlers.size(), 5u);
    ClearOwnedList(handlers);
}
