// The operator tests a runner can address exist while the application's hooks are in.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "automation/HvnAutoTestingSuite.h"
#include "automation/bindings/AutoTestFactories.h"
#include "platform/mfc/CWinApp.h"
#include "shell/ApplicationHooks.h"

TEST(AutoTestHooks, TheThreeOperatorTestsComeAndGoWithTheHooks)
{
    CWinApp app(L"AutoTestHooks");
    bool startingUp = false;
    HvnAutoTestingSuite& suite = HvnAutoTestingSuite::Instance();
    Corvan::InstallApplicationHooks(&startingUp);
    for (const auto& names : kAutoTestNames) {
        ITestableOperatorFactoryBase* factory = suite.FindFactory(names[0]);
        ASSERT_NE(factory, nullptr) << testing::PrintToString(std::wstring(names[0]));
        // The operator's creator is in as well: the binding has its parameter set.
        std::unique_ptr<ITestableOperator> test(factory->CreateTestableOperator());
        auto* binding = dynamic_cast<MTestDynamicParametersBase*>(test.get());
        ASSERT_NE(binding, nullptr);
        EXPECT_NE(binding->GetParams(), nullptr) << testing::PrintToString(std::wstring(names[1]));
    }
    Corvan::RemoveApplicationHooks();
    for (const auto& names : kAutoTestNames)
        EXPECT_EQ(suite.FindFactory(names[0]), nullptr);
}
