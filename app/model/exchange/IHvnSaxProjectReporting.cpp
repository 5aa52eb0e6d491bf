#include "model/exchange/IHvnSaxProjectReporting.h"

#include <atomic>

namespace {

class SilentReporting final : public IHvnSaxProjectReporting {
public:
    void ReportProblem(const wchar_t*) const override {}
    void ReportIssue(const wchar_t*) const override {}
};

// Never destroyed: files may still be read or written while the process exits.
const SilentReporting& Silent()
{
    static const SilentReporting* const silent = new SilentReporting;
    return *silent;
}

// Readers may run on worker threads while the receiver is installed or removed.
std::atomic<const IHvnSaxProjectReporting*> g_installed{nullptr};

} // namespace

const IHvnSaxProjectReporting& GetHvnSaxProjectReporting()
{
    const IHvnSaxProjectReporting* installed = g_installed.load(std::memory_order_acquire);
    return installed ? *installed : Silent();
}

void InstallHvnSaxProjectReporting(const IHvnSaxProjectReporting* reporting)
{
    g_installed.store(reporting, std::memory_order_release);
}

void RemoveHvnSaxProjectReporting(const IHvnSaxProjectReporting* reporting)
{
    g_installed.compare_exchange_strong(reporting, nullptr, std::memory_order_acq_rel);
}
