#pragma once
// The process-wide holder of the testable operator factories and the sink of test problems
// and notes, which go to the log channel "Lib.AutoTesting".
#include <list>
#include <map>
#include <memory>
#include <string>
#include "kernel/repair/AutoTestHelpers.h"
#include "model/exchange/IHvnSaxProjectReporting.h"

class ITestableOperator;

class ITestableOperatorFactoryBase {
public:
    virtual ~ITestableOperatorFactoryBase() = default;
    // A new binding, owned by the caller.
    virtual ITestableOperator* CreateTestableOperator() = 0;
};

// Objects a test run keeps by name; the runner decides what they are.
class IAutoTestingRunObject {
public:
    virtual ~IAutoTestingRunObject() = default;
};

class HvnAutoTestingSuite : public IHvnSaxProjectReporting, public IAutoTestReporting {
public:
    // Built on first use, destroyed at exit. From its first use on, the project exchange
    // reader and writer report through it; the kernel's test reports build it when they
    // come first (from program start on, while this library is linked).
    static HvnAutoTestingSuite& Instance();

    HvnAutoTestingSuite(const HvnAutoTestingSuite&) = delete;
    HvnAutoTestingSuite& operator=(const HvnAutoTestingSuite&) = delete;

    // The suite owns the factory; a factory already registered under the name is deleted.
    void RegisterFactory(const std::wstring& testName, ITestableOperatorFactoryBase* factory);
    ITestableOperatorFactoryBase* FindFactory(const std::wstring& testName) const;
    // Deletes the factory of the name, if any; the program's hooks call it when they leave.
    void UnregisterFactory(const std::wstring& testName);

    // Error and information level on "Lib.AutoTesting"; nothing when the level is off.
    void ReportProblem(const wchar_t* text) const override;
    void ReportIssue(const wchar_t* text) const override;

    // The source the kernel's reports take the suite from.
    static const IAutoTestReporting* KernelReportingSource();

    static const char* const LoggerName;

private:
    HvnAutoTestingSuite();
    ~HvnAutoTestingSuite() override;

    std::map<std::wstring, ITestableOperatorFactoryBase*> m_factories;
    // State of a test run, owned by the runner; this program only keeps it.
    std::map<std::wstring, std::list<std::unique_ptr<IAutoTestingRunObject>>> m_runObjects;
    std::wstring m_runName;
    std::wstring m_inputFolder;
    std::wstring m_outputFolder;
};
