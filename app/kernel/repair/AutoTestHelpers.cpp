/*
 * Passes test messages to an optional receiver and reads numeric parameters as doubles. Both
 * report functions go through one helper, which asks the installed source for its receiver on each
 * call and drops the message if either is missing.
 */
#include "kernel/repair/AutoTestHelpers.h"

#include <atomic>
#include <string>

#include "kernel/repair/MDynamicParameter.h"
#include "platform/win/CodePage.h"

namespace {

std::atomic<AutoTestReportingSource> g_source{nullptr};

template <class F>
void Report(const char16_t* text, F&& send)
{
    // Loaded once, so uninstalling on another thread cannot turn the pointer null between the
    // check and the call.
    const AutoTestReportingSource source = g_source.load();
    if (!source)
        return;
    const IAutoTestReporting* receiver = source();
    if (!receiver)
        return;
    const std::wstring wide = text ? hvn::win::Utf16ToWide(text) : std::wstring();
    // The text lives only until send returns.
    send(*receiver, wide.c_str());
}

template <class T>
bool ReadAs(const IDynamicParameter* parameter, double& out)
{
    // A null parameter also fails the cast and gives false.
    if (const auto* p = dynamic_cast<const MDynamicParameter<T>*>(parameter)) {
        out = double(p->GetValue());
        return true;
    }
    return false;
}

} // namespace

void InstallAutoTestReportingSource(AutoTestReportingSource source)
{
    g_source.store(source);
}

AutoTestReportingSource GetAutoTestReportingSource()
{
    return g_source.load();
}

void ReportTestProblem(const char16_t* text)
{
    Report(text, [](const IAutoTestReporting& r, const wchar_t* t) { r.ReportProblem(t); });
}

void ReportTestIssue(const char16_t* text)
{
    Report(text, [](const IAutoTestReporting& r, const wchar_t* t) { r.ReportIssue(t); });
}

bool GetDynamicParameterAsDouble(const IDynamicParameter* parameter, double& out)
{
    return ReadAs<double>(parameter, out) || ReadAs<long>(parameter, out) || ReadAs<unsigned long>(parameter, out);
}
