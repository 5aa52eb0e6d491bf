/*
 * Exercises the test operator base through Probe, whose Operate does nothing, so parameters,
 * outputs, saving, checking and destruction are tested without a real operation. Meshes are
 * released into AddOutput, and from then on the probe frees them unless their output is detached.
 * The effects are read back from the context's results, from the project files written and from
 * the log lines that Reports gathers.
 */
#include "automation/bindings/MStlTestOperatorBase.h"

#include "automation/tests/AutoTestProjects.h"
#include "automation/tests/OwnedParameterList.h"
#include "kernel/mesh/features/MStlFeature.h"
#include "kernel/mesh/features/MStlSurface.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace autotest;

namespace {

// A test operator that runs nothing; outputs are registered directly.
class Probe : public MStlTestOperatorBase {
public:
    bool Operate() override { return true; }
    using MStlTestOperatorBase::AppendOutputParameter;

    std::vector<std::wstring> OutputNames()
    {
        std::vector<std::wstring> names;
        for (const IDynamicParameter* p : *GetOutputs())
            names.push_back(p->GetName());
        return names;
    }
};

// Cuts names such as part::Triangles down to part and merges equal neighbours, giving one entry
// per run of results. A prefix that came back after another would be listed again, so mixed-up
// models would show.
std::vector<std::wstring> Prefixes(const DynamicParameterList& results)
{
    std::vector<std::wstring> prefixes;
    for (const IDynamicParameter* p : results) {
        const std::wstring model = p->GetName().substr(0, p->GetName().find(L"::"));
        if (prefixes.empty() || prefixes.back() != model)
            prefixes.push_back(model);
    }
    return prefixes;
}

} // namespace

TEST(MStlTestOperatorBase, ParametersGoToTheFirstHandlerThatTakesTheirName)
{
    double first = 0, second = 0;
    Probe probe;
    probe.AddHandler(new HandlersHVN::PlainHandler<double>(L"m_eps", L"", &first));
    probe.AddHandler(new HandlersHVN::PlainHandler<double>(L"m_eps", L"", &second));
    MDynamicParameter<double> eps(L"m_eps", 2.5), other(L"m_other", 1.0);
    // Both handlers take m_eps. The one added first gets the value and the search ends there, so
    // second stays 0.
    EXPECT_TRUE(probe.SetParameter(eps));
    EXPECT_FALSE(probe.SetParameter(other));
    EXPECT_EQ(first, 2.5);
    EXPECT_EQ(second, 0.0);
    OwnedParameterList listed;
    listed.list = probe.GetParameters();
    // Two handlers share the name, yet it is listed once, with the first handler's value.
    EXPECT_EQ(listed.Names(), std::vector<std::wstring>{L"m_eps"});
    EXPECT_EQ(listed.Value<double>(L"m_eps"), 2.5);
}

TEST(MStlTestOperatorBase, OutputsAreNumberedByFirstRegistrationOfTheirMesh)
{
    Probe probe;
    MStlBase* a = MakeMesh(L"a").release();
    MStlBase* b = MakeMesh(L"b").release();
    MStlBase* c = MakeMesh(L"c").release();
    // Surface 0 exists because MakeMesh added a triangle; a new mesh has no surfaces.
    MStlSurface* surface = b->GetSurfaceList().Surfaces().Get(0);
    MStlFeature* feature = b->GetSurfaceList().NewFeature();
    // Five registrations give three outputs. The second one of a adds nothing, nor does the
    // feature, as its mesh b is already there through the surface; the different prefix does not
    // matter. So c gets number 2.
    probe.AddOutput(MStlBaseHandle(a), L"AutoOutput_");
    probe.AddOutput(MStlBaseHandle(a), L"AutoOutput_");
    probe.AddOutput(MStlSurfaceHandle(surface), L"AutoOutput_");
    probe.AddOutput(MStlFeatureHandle(feature), L"Other_");
    probe.AddOutput(MStlBaseHandle(c), L"AutoOutput_");
    EXPECT_EQ(probe.OutputNames(), (std::vector<std::wstring>{L"AutoOutput_0", L"AutoOutput_1", L"AutoOutput_2"}));
    // A detach by a name no output has changes nothing.
    MStlMeshParameter stranger(L"AutoOutput_7", MStlBaseHandle(a));
    // The parameter carries the mesh of AutoOutput_0, so a match by mesh instead of by name would
    // wrongly succeed.
    EXPECT_FALSE(probe.DetachOutput(&stranger));
}

TEST(MStlTestOperatorBase, SaveDataNamesUnnamedMeshesByIndexAndSkipsOthers)
{
    testsupport::TempFolder dir;
    Probe probe;
    probe.AddOutput(MStlBaseHandle(MakeMesh(L"first").release()), L"AutoOutput_");
    probe.AppendOutputParameter(new MDynamicParameter<double>(L"AutoOutput_x", 1.0));
    // This is the output at index 2. The number at index 1 is skipped when saving but still
    // counts, so the mesh is saved as Model_2.
    probe.AddOutput(MStlBaseHandle(MakeMesh(L"", 2).release()), L"AutoOutput_");
    MTestContext context;
    context.m_outputProject = hvn::win::Utf8ToWide(dir.File("out.sax"));
    Reports reports;
    probe.SaveData(context);
    EXPECT_EQ(reports.Problems(),
              std::vector<std::string>{"Unexpected output was found in SaveData, \"AutoOutput_x\" is not MHStlBase"});
    const std::vector<std::pair<std::wstring, size_t>> expected = {{L"first", 1}, {L"Model_2", 2}};
    EXPECT_EQ(ReadMeshes(context.m_outputProject), expected);

    // CheckResults then measures it under the same name.
    context.m_succeeded = true;
    // Where SaveData passes over the foreign output and goes on, CheckResults returns false and
    // has results for the first mesh only.
    EXPECT_FALSE(probe.CheckResults(context));
    EXPECT_EQ(Prefixes(context.m_results), std::vector<std::wstring>{L"first"});
    EXPECT_EQ(reports.Problems().back(),
              "Unexpected output was found while checking results, \"AutoOutput_x\" is not MHStlBase");
}

TEST(MStlTestOperatorBase, CheckResultsNamesModels)
{
    struct Case {
        const char* what;
        std::vector<const wchar_t*> names;
        bool succeeded;
        std::vector<std::wstring> prefixes;
    };
    // A fallback name uses the output's index, so a second "part" at index 1 becomes Model_1.
    // Under an equal prefix its statistics would be lost, because AddStatistic keeps the earlier
    // value of a name.
    const Case cases[] = {
        {"equal names", {L"part", L"part"}, true, {L"part", L"Model_1"}},
        {"unnamed first", {L"", L"part"}, true, {L"Model_0", L"part"}},
        {"failed run", {L"part"}, false, {}},
    };
    for (const Case& c : cases) {
        Probe probe;
        for (const wchar_t* name : c.names)
            probe.AddOutput(MStlBaseHandle(MakeMesh(name).release()), L"AutoOutput_");
        MTestContext context;
        context.m_succeeded = c.succeeded;
        Reports reports;
        // A failed run is skipped, not reported as a failed check, so this holds for all three
        // cases.
        EXPECT_TRUE(probe.CheckResults(context)) << c.what;
        EXPECT_EQ(Prefixes(context.m_results), c.prefixes) << c.what;
        const std::vector<std::string> notes = reports.Notes();
        // Tests both directions: the note must come last after a failed run and must not after a
        // successful one. The check for emptiness protects back().
        EXPECT_EQ(!notes.empty() && notes.back() == "Skipping results checking due to operator failure", !c.succeeded)
            << c.what;
        if (c.succeeded) {
            OwnedParameterList results;
            results.list.swap(context.m_results);
            EXPECT_NE(results.Find(c.prefixes[0] + L"::Triangles"), nullptr) << c.what;
        }
    }
}

// Under the address sanitizer: nothing leaks, nothing is freed twice.
TEST(MStlTestOperatorBase, DestructionFreesOutputsButNotDetachedOnes)
{
    testsupport::TempFolder dir;
    auto inProject = MakeMesh(L"in");
    const std::wstring path = WriteProject(dir, "in.sax", {inProject.get()});
    // WriteProject leaves the mesh with its caller. From here on the test works with the one that
    // LoadInputs reads from the file.
    inProject.reset();

    // Declared outside the block so that the detached mesh outlives the probe and the context.
    std::unique_ptr<MStlBase> kept;
    {
        auto probe = std::make_unique<Probe>();
        MTestContext context;
        context.m_inputProject = path;
        context.m_inputSpecs = {{L"input", L"Stl"}};
        ASSERT_TRUE(probe->LoadInputs(context));
        ASSERT_EQ(context.m_parameters.size(), 1u);
        // The project's mesh is an output as well: freed once.
        probe->AddOutput(static_cast<MStlMeshParameter*>(context.m_parameters.front())->GetValue(), L"AutoOutput_");
        probe->AddOutput(MStlBaseHandle(MakeMesh(L"made").release()), L"AutoOutput_");
        MStlBase* detached = MakeMesh(L"detached").release();
        probe->AddOutput(MStlBaseHandle(detached), L"AutoOutput_");
        // Detached by a copy of the output: its mesh must still be spared.
        std::unique_ptr<IDynamicParameter> copy(probe->GetOutputs()->back()->Clone());
        EXPECT_TRUE(probe->DetachOutput(copy.get()));
        // Taken over only after the detach; before it, the probe would free the mesh as well.
        kept.reset(detached);
        // Destroys the probe while the copy and the context still exist; at the end of the block
        // it would go last.
        probe.reset();
    }
    ASSERT_NE(kept, nullptr);
    // Reading the name touches the mesh, so one freed along with the probe is caught here.
    EXPECT_STREQ(kept->GetName(), L"detached");
}

TEST(MStlTestOperatorBase, InputModelsAreSavedIntoTheFolder)
{
    testsupport::TempFolder dir;
    // Different triangle counts, 1 and 3, let the check at the end tell the meshes apart by more
    // than their names.
    auto a = MakeMesh(L"a"), b = MakeMesh(L"b", 3);
    const std::wstring path = WriteProject(dir, "in.sax", {a.get(), b.get()});
    Probe probe;
    MTestContext context;
    context.m_inputProject = path;
    // No mesh input: the project's meshes are still freed with the test operator.
    ASSERT_TRUE(probe.LoadInputs(context));
    // With m_inputSpecs left empty, loading succeeds but this list stays empty. SaveInputModels
    // must still write both meshes, in the project's order.
    EXPECT_TRUE(probe.GetProjectMeshes().empty());
    probe.SaveInputModels(context, hvn::win::Utf8ToWide(dir.Path()));
    const std::vector<std::pair<std::wstring, size_t>> expected = {{L"a", 1}, {L"b", 3}};
    EXPECT_EQ(ReadMeshes(hvn::win::Utf8ToWide(dir.File("Models.sax"))), expected);
}
