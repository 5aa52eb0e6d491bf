#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "exchange/ordrix/OrdrixBridge.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/tests/MeshFixtures.h"
#include "machines/MSAXMachine.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/items/MachineLayer.h"
#include "model/scene/parts/Part.h"
#include "platform/win/window/Prompter.h"
#include "ui/machines/buildtime/BuildTimeEstimator.h"
#include "ui/machines/tests/MachineUiTestSupport.h"

using namespace Ordrix;
using Parts = std::vector<CorvanCore::Part*>;

namespace {

CorvanCore::Part* AddPart(CorvanCore::Database* db, CorvanCore::DataSet* set)
{
    auto* mesh = new MStlBase();
    fixtures::AddCube(*mesh, 10);
    auto* part = new CorvanCore::Part(mesh);
    db->MoveItemToDataSet(set, part, false);
    return part;
}

Parts Sorted(Parts parts)
{
    std::sort(parts.begin(), parts.end());
    return parts;
}

} // namespace

TEST(OrdrixBridge, WithoutTheProxyEveryCommandIsUnavailableAndTheLibraryIsProbedOnce)
{
    const ProxyAccess real = Proxy();
    int probes = 0;
    Proxy().probe = [&] {
        ++probes;
        return real.probe();
    };
    ForgetProbe();
    for (const wchar_t* command : {L"Velmora.Client.Plugin", L"Velmora.Client.Orders", L"Velmora.Client.Plugin"})
        EXPECT_FALSE(IsOrdrixCommandAvailable(command));
    EXPECT_EQ(probes, 1);

    // A proxy that is there answers for each command; it is still probed only once.
    Proxy().probe = [&] { return ++probes, true; };
    Proxy().isAvailable = [](const std::wstring& command) { return command == L"Velmora.Client.Plugin"; };
    ForgetProbe();
    EXPECT_TRUE(IsOrdrixCommandAvailable(L"Velmora.Client.Plugin"));
    EXPECT_FALSE(IsOrdrixCommandAvailable(L"Velmora.Client.Orders"));
    EXPECT_EQ(probes, 2);
    Proxy() = real;
    ForgetProbe();
}

TEST(OrdrixBridge, EachFileGetsExactlyItsNewPartsWithNamesComparedWithoutCase)
{
    CorvanCore::Application app;
    CorvanCore::Database* db = app.GetDatabase();
    CorvanCore::DataSet* set = db->GetMainDataSet();
    AddPart(db, set); // there before the import: nobody's
    ImportRequest request;
    request.entries = {{L"/in/A.stl", {}}, {L"/in/b.stl", {}}};
    PartsLoadingListener listener(set, request);
    EXPECT_EQ(listener.Find(L"/IN/a.STL"), &request.entries[0]);
    EXPECT_EQ(listener.Find(L"/in/c.stl"), nullptr);

    CorvanCore::Part* first = AddPart(db, set);
    listener.OnPartsLoaded(L"/IN/a.STL", true);
    CorvanCore::Part* second = AddPart(db, set);
    CorvanCore::Part* third = AddPart(db, set);
    listener.OnPartsLoaded(L"/in/b.stl", false); // a failed file reports nothing
    listener.OnPartsLoaded(L"/in/other.stl", true);
    listener.OnPartsLoaded(L"/in/B.STL", true);
    listener.OnPartsLoaded(L"/in/A.stl", true); // nothing new since
    EXPECT_EQ(request.entries[0].parts, Parts{first});
    EXPECT_EQ(request.entries[1].parts, Sorted({second, third}));
}

TEST(OrdrixBridge, APlatformsPictureIsDrawnWhileItIsActiveAndTheActiveOneComesBack)
{
    CorvanCore::Application app;
    CorvanCore::Database* db = app.GetDatabase();
    auto* platform = new CorvanCore::DataSet();
    db->AddDataSet(platform);
    CorvanCore::DataSet* before = db->GetActiveDataSet();
    ASSERT_NE(before, platform);
    EXPECT_FALSE(SavePlatformPicture(platform, L"/tmp/none.jpg")) << "no picture writer: no picture";

    CorvanCore::DataSet* drawnWhileActive = nullptr;
    PictureParameters used;
    PlatformPictureWriter() = [&](CorvanCore::DataSet*, const std::wstring&, const PictureParameters& parameters) {
        drawnWhileActive = db->GetActiveDataSet();
        used = parameters;
        return true;
    };
    EXPECT_TRUE(SavePlatformPicture(platform, L"/tmp/p.jpg"));
    EXPECT_EQ(drawnWhileActive, platform);
    EXPECT_EQ(db->GetActiveDataSet(), before);
    EXPECT_EQ(used.width, 480);
    EXPECT_EQ(used.height, 360);

    PlatformPictureWriter() = [](CorvanCore::DataSet*, const std::wstring&, const PictureParameters&) -> bool {
        throw std::runtime_error("drawing failed");
    };
    EXPECT_THROW(SavePlatformPicture(platform, L"/tmp/p.jpg"), std::runtime_error);
    EXPECT_EQ(db->GetActiveDataSet(), before) << "also when the drawing throws";
    PlatformPictureWriter() = nullptr;
}

TEST(OrdrixBridge, TheEstimateFollowsTheMachinesMethod)
{
    CorvanCore::Application app;
    CorvanCore::Database* db = app.GetDatabase();
    CorvanCore::DataSet* set = db->GetMainDataSet();
    AddPart(db, set);
    const auto useMachine = [&](int32_t method, std::initializer_list<PLATEAU_DATA> records) {
        MSAXMachine definition = machines_ui_test::SelfLearningMachine(records);
        definition.GetBuildTimeCalculation().Method = method;
        auto* machine = new MachineLayer::MachineRP();
        machine->SetMachineDefinition(definition);
        MachineLayer::SetMachine(set, machine);
    };
    using machines_ui_test::Record;
    hvn::win::Prompter::ClearLog();
    // The self-learning fit of a constant build time is the records' mean.
    useMachine(BUILD_TIME_CALCULATIE::SelfLearning, {Record(100), Record(200)});
    EXPECT_DOUBLE_EQ(EstimateBuildTime(set), 150.0);
    EXPECT_TRUE(hvn::win::Prompter::Log().empty());
    // Method 0 without a process model says so once and falls back to the same fit.
    useMachine(BUILD_TIME_CALCULATIE::SlaParameters, {Record(100), Record(200)});
    EXPECT_DOUBLE_EQ(EstimateBuildTime(set), 150.0);
    ASSERT_EQ(hvn::win::Prompter::Log().size(), 1u);
    EXPECT_EQ(hvn::win::Prompter::Log()[0].icon, UINT(MB_ICONERROR));
    hvn::win::Prompter::ClearLog();
    for (int32_t method : {int32_t(BUILD_TIME_CALCULATIE::DrawingSpeed), int32_t(BUILD_TIME_CALCULATIE::None), 7}) {
        useMachine(method, {Record(100), Record(200)});
        EXPECT_EQ(EstimateBuildTime(set), 0.0) << method;
    }
    // Method 0 with a process model: the three components summed, not the fit. Its platform
    // holds a 10 mm cube, large enough for the scan model.
    {
        MSAXMachine definition = machines_ui_test::SelfLearningMachine({Record(100), Record(200)});
        BUILD_TIME_CALCULATIE& calc = definition.GetBuildTimeCalculation();
        calc.Method = BUILD_TIME_CALCULATIE::SlaParameters;
        MACHINE_EN_RESIN_PARAMETERS& m = calc.buildTime.machineAndResin;
        m.LaserDiameter = 2000, m.Dp = 0.15f, m.Ec = 10, m.LaserPower = 100, m.AskLaserPowerDuringEstimation = false;
        BUILD_TIME_PARAMETERS& bt = calc.buildTime;
        bt.part.LayerThickness = 1000, bt.part.BorderOC = 500, bt.part.HatchOC = 300, bt.part.HatchDistance = 1000;
        bt.part.RecoatTime = 20, bt.SupportHeight = 5;
        bt.support.LayerThickness = 1000, bt.support.BorderOC = 200, bt.support.HatchDistance = 2000;
        auto* platform = new CorvanCore::DataSet();
        db->AddDataSet(platform);
        auto* mesh = new MStlBase();
        fixtures::AddCube(*mesh, 100000);
        db->MoveItemToDataSet(platform, new CorvanCore::Part(mesh), false);
        auto* machine = new MachineLayer::MachineRP();
        machine->SetMachineDefinition(definition);
        MachineLayer::SetMachine(platform, machine);
        double components[3] = {};
        ASSERT_TRUE(buildtime::BuildTimeEstimatorCached(definition, nullptr).GetBuildTimes(components, platform));
        const double sum = components[0] + components[1] + components[2];
        EXPECT_GT(sum, 0.0);
        EXPECT_NE(sum, 150.0);
        EXPECT_DOUBLE_EQ(EstimateBuildTime(platform), sum);
        EXPECT_DOUBLE_EQ(Plugin().EstimateBuildTime(platform), sum) << "the same through the plug-in object";
    }
    // Too few records: no time, and the user is told why.
    useMachine(BUILD_TIME_CALCULATIE::SelfLearning, {Record(100)});
    EXPECT_EQ(EstimateBuildTime(set), 0.0);
    EXPECT_EQ(hvn::win::Prompter::Log().size(), 1u);
}
