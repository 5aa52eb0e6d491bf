#include "automation/HvnAutoTestingSuite.h"

#include <log4cxx/level.h>
#include <log4cxx/logger.h>

const char* const HvnAutoTestingSuite::LoggerName = "Lib.AutoTesting";

namespace {

void Report(const wchar_t* text, const log4cxx::LevelPtr& level, const char* function, int line)
{
    log4cxx::LoggerPtr logger = log4cxx::Logger::getLogger(HvnAutoTestingSuite::LoggerName);
    if (!logger || !logger->isEnabledFor(level))
        return;
    const std::wstring message = text ? std::wstring(text) : std::wstring();
    logger->forcedLog(level, message, log4cxx::spi::LocationInfo("HvnAutoTestingSuite", "HvnAutoTestingSuite",
                                                                  function, line));
}

// Set while the suite is destroyed or gone: the kernel's reports must not build it again.
bool g_suiteGone = false;

// Installed at program start, so that a kernel report coming first builds the suite.
[[maybe_unused]] const bool g_kernelSourceInstalled =
    (InstallAutoTestReportingSource(&HvnAutoTestingSuite::KernelReportingSource), true);

} // namespace

const IAutoTestReporting* HvnAutoTestingSuite::KernelReportingSource()
{
    if (g_suiteGone)
        return nullptr;
    return &Instance();
}

HvnAutoTestingSuite& HvnAutoTestingSuite::Instance()
{
    static HvnAutoTestingSuite suite;
    return suite;
}

HvnAutoTestingSuite::HvnAutoTestingSuite()
{
    InstallHvnSaxProjectReporting(this);
}

HvnAutoTestingSuite::~HvnAutoTestingSuite()
{
    // Exchange files read or written during exit must not reach a destroyed suite.
    RemoveHvnSaxProjectReporting(this);
    g_suiteGone = true;
    if (GetAutoTestReportingSource() == &KernelReportingSource)
        InstallAutoTestReportingSource(nullptr);
    for (auto& [name, factory] : m_factories)
        delete factory;
    m_factories.clear();
}

void HvnAutoTestingSuite::RegisterFactory(const std::wstring& testName, ITestableOperatorFactoryBase* factory)
{
    ITestableOperatorFactoryBase*& slot = m_factories[testName];
    // The suite owns what it holds: a displaced factory would otherwise leak.
    if (slot != factory)
        delete slot;
    slot = factory;
}

ITestableOperatorFactoryBase* HvnAutoTestingSuite::FindFactory(const std::wstring& testName) const
{
    auto it = m_factories.find(testName);
    return it == m_factories.end() ? nullptr : it->second;
}

void HvnAutoTestingSuite::UnregisterFactory(const std::wstring& testName)
{
    auto it = m_factories.find(testName);
    if (it == m_factories.end())
        return;
    delete it->second;
    m_factories.erase(it);
}

void HvnAutoTestingSuite::ReportProblem(const wchar_t* text) const
{
    Report(text, log4cxx::Level::getError(), "void HvnAutoTestingSuite::ReportProblem(const wchar_t*) const",
           __LINE__);
}

void HvnAutoTestingSuite::ReportIssue(const wchar_t* text) const
{
    Report(text, log4cxx::Level::getInfo(), "void HvnAutoTestingSuite::ReportIssue(const wchar_t*) const",
           __LINE__);
}
