// The operator creator registry: the process's one registry made on first use, also by
// threads asking at once; ownership of the creators; creators under one name tried in
// registration order; the reduction registered by the library's services.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ReduceTestSupport.h"
#include "kernel/mesh/features/MStlFeature.h"
#include "kernel/reduction/MOperatorCreatorRegistry.h"
#include "kernel/reduction/ReductionServices.h"

namespace {

struct NoOperator : IOperator {
    bool Operate() override { return true; }
};

// Counts its deletions and calls, and serves only when told to.
class ScriptedCreator : public IOperatorCreator {
public:
    ScriptedCreator(int id, bool serves, std::vector<int>& calls, int& deleted)
        : m_id(id), m_serves(serves), m_calls(calls), m_deleted(deleted)
    {
    }
    ~ScriptedCreator() override { ++m_deleted; }
    IOperator* CreateOperator(const IDynamicParams&) const override
    {
        m_calls.push_back(m_id);
        return m_serves ? new NoOperator() : nullptr;
    }
    IDynamicParams* CreateParameters() const override
    {
        m_calls.push_back(-m_id);
        return new MStlReduceParams();
    }

private:
    int m_id;
    bool m_serves;
    std::vector<int>& m_calls;
    int& m_deleted;
};

// Asks the registry it is in again while it builds: the lock must let the same thread in.
class ReentrantCreator : public IOperatorCreator {
public:
    explicit ReentrantCreator(const MOperatorCreatorRegistry& registry) : m_registry(registry) {}
    IOperator* CreateOperator(const IDynamicParams& params) const override
    {
        return m_registry.Count(L"inner") == 1 ? m_registry.CreateOperator(L"inner", params) : nullptr;
    }
    IDynamicParams* CreateParameters() const override { return m_registry.CreateParameters(L"inner"); }

private:
    const MOperatorCreatorRegistry& m_registry;
};

// Run in a re-executed process, where nothing has asked for the registry yet.
bool EightThreadsAskFirst()
{
    std::vector<MOperatorCreatorRegistry*> seen(8, nullptr);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&seen, i] { seen[i] = &GetOperatorCreatorRegistry(); });
    for (std::thread& t : threads)
        t.join();
    for (MOperatorCreatorRegistry* r : seen)
        if (r != seen[0])
            return false;
    return seen[0]->Count() == 0 && &MOperatorCreatorRegistry::Instance() == seen[0];
}

// Says when it goes, with how many went before: the process's registry deletes it at exit.
class ExitCreator : public IOperatorCreator {
public:
    ~ExitCreator() override
    {
        static int gone = 0;
        std::fprintf(stderr, "[gone %d]", ++gone);
    }
    IOperator* CreateOperator(const IDynamicParams&) const override { return nullptr; }
    IDynamicParams* CreateParameters() const override { return nullptr; }
};

bool FirstCallIsEmptyThenSame()
{
    MOperatorCreatorRegistry& first = GetOperatorCreatorRegistry();
    if (first.Count() != 0)
        return false;
    MOperatorCreatorRegistrar registrar(L"x", new ExitCreator());
    first.Register(L"x", new ExitCreator());
    return &GetOperatorCreatorRegistry() == &first && first.Count(L"x") == 2;
}

TEST(OperatorCreatorRegistry, OneRegistryMadeOnFirstUse)
{
    // Re-executed, so the process is fresh whichever test ran here before.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Both creators are deleted at exit, once each.
    EXPECT_EXIT(std::exit(FirstCallIsEmptyThenSame() ? 0 : 1), testing::ExitedWithCode(0), "\\[gone 1\\]\\[gone 2\\]$");
    EXPECT_EXIT(std::exit(EightThreadsAskFirst() ? 0 : 1), testing::ExitedWithCode(0), "");
    GTEST_FLAG_SET(death_test_style, "fast");
}

TEST(OperatorCreatorRegistry, CreatorsOfANameInRegistrationOrder)
{
    std::vector<int> calls;
    int deleted = 0;
    MStlReduceParams set;
    {
        MOperatorCreatorRegistry registry;
        // "ab" sorts between "a" and "b"; each name keeps its own order.
        registry.Register(L"b", new ScriptedCreator(1, false, calls, deleted));
        registry.Register(L"a", new ScriptedCreator(2, true, calls, deleted));
        registry.Register(L"b", new ScriptedCreator(3, true, calls, deleted));
        registry.Register(L"b", new ScriptedCreator(4, true, calls, deleted));
        registry.Register(L"ab", new ScriptedCreator(5, false, calls, deleted));
        registry.Register(L"b", nullptr);
        EXPECT_EQ(registry.Count(), 5u);
        EXPECT_EQ(registry.Count(L"b"), 3u);

        // The first creator that serves wins; later ones are not asked.
        std::unique_ptr<IOperator> op(registry.CreateOperator(L"b", set));
        EXPECT_NE(op, nullptr);
        EXPECT_EQ(calls, (std::vector<int>{1, 3}));
        // Only the name's first creator makes the default set, a new one each call.
        calls.clear();
        std::unique_ptr<IDynamicParams> p1(registry.CreateParameters(L"b")), p2(registry.CreateParameters(L"b"));
        ASSERT_NE(p1, nullptr);
        EXPECT_NE(p1.get(), p2.get());
        EXPECT_EQ(calls, (std::vector<int>{-1, -1}));
        // None serving, an unknown name, a prefix of a known one: null.
        calls.clear();
        EXPECT_EQ(registry.CreateOperator(L"ab", set), nullptr);
        EXPECT_EQ(calls, (std::vector<int>{5}));
        for (const wchar_t* name : {L"", L"c", L"B", L"a "}) {
            EXPECT_EQ(registry.CreateOperator(name, set), nullptr);
            EXPECT_EQ(registry.CreateParameters(name), nullptr);
        }
        // Unregistering deletes the name's creators and nothing else.
        registry.Unregister(L"b");
        EXPECT_EQ(deleted, 3);
        EXPECT_EQ(registry.Count(), 2u);
        EXPECT_EQ(registry.CreateOperator(L"b", set), nullptr);
        registry.Unregister(L"b");
        EXPECT_EQ(deleted, 3);
    }
    // The rest go with the registry, each once.
    EXPECT_EQ(deleted, 5);
}

TEST(OperatorCreatorRegistry, CreatorMayAskTheRegistryAgain)
{
    std::vector<int> calls;
    int deleted = 0;
    MOperatorCreatorRegistry registry;
    registry.Register(L"outer", new ReentrantCreator(registry));
    registry.Register(L"inner", new ScriptedCreator(7, true, calls, deleted));
    MStlReduceParams set;
    std::unique_ptr<IOperator> op(registry.CreateOperator(L"outer", set));
    EXPECT_NE(op, nullptr);
    std::unique_ptr<IDynamicParams> params(registry.CreateParameters(L"outer"));
    EXPECT_NE(params, nullptr);
    EXPECT_EQ(calls, (std::vector<int>{7, -7}));
}

TEST(OperatorCreatorRegistry, ReductionRegisteredByTheServices)
{
    using namespace reduce_test;
    MOperatorCreatorRegistry& registry = GetOperatorCreatorRegistry();
    const std::wstring name = L"MStlBaseOperatorReduceEx";
    RegisterReductionServices(true);
    RegisterReductionServices(true); // again: still one creator
    ASSERT_EQ(registry.Count(name), 1u);

    MStlBase mesh;
    AddTorus(mesh, 24, 12, 100000, 30000);
    const size_t before = mesh.CountTriangles();
    MStlFeature* feature = mesh.GetSurfaceList().NewFeature();
    std::unique_ptr<IDynamicParams> set(registry.CreateParameters(name));
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(GetParamValue<double>(*set, L"m_eps"), 3000.0);
    IParam* input = set->Find(ReduceParamNames::kInput);
    ASSERT_NE(input, nullptr);
    auto made = [&](const boost::any& value) {
        input->SetValue(value);
        return std::unique_ptr<IOperator>(registry.CreateOperator(name, *set));
    };
    EXPECT_NE(dynamic_cast<MStlBaseOperatorReduceEx<MStlSurfaceContainer>*>(
                  made(MStlSurfaceContainer(mesh, mesh.GetDefaultSurface())).get()),
              nullptr);
    EXPECT_NE(dynamic_cast<MStlBaseOperatorReduceEx<MStlFeatureContainer>*>(made(MStlFeatureContainer(feature)).get()),
              nullptr);
    EXPECT_NE(dynamic_cast<MStlBaseOperatorReduceEx<MStlMarkedTrianglesContainer>*>(
                  made(MakeReduceInput(MStlMarkedTrianglesContainer(&mesh))).get()),
              nullptr);
    EXPECT_EQ(made(boost::any(42)), nullptr);
    std::unique_ptr<IOperator> whole = made(MakeReduceInput(&mesh));
    ASSERT_NE(dynamic_cast<MStlBaseOperatorReduceEx<MStlBaseContainer>*>(whole.get()), nullptr);
    EXPECT_TRUE(whole->Operate());
    EXPECT_LT(mesh.CountTriangles(), before);
    EXPECT_TRUE(Inspect(mesh).Closed());

    RegisterReductionServices(false);
    EXPECT_EQ(registry.Count(name), 0u);
    EXPECT_EQ(registry.CreateParameters(name), nullptr);
}

} // namespace
