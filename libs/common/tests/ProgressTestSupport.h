#pragma once
// Listeners and helpers shared by the progress framework's tests.
#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "common/progress/MProgress.h"
#include "common/progress/ProgressDelegate.h"
#include "common/progress/ProgressDelegateProvider.h"

namespace progress_test {

struct Event {
    std::string kind; // start, advance, finish, nest, notify:<name>
    std::string id;
    uint64_t maxValue = 0;
    bool allowToCancel = false;
    double completeness = 0.0;
};

class RecordingDelegate : public IProgressDelegate {
public:
    void OnProgressStarted(const ProgressInfo& info) override { Record("start", info); }
    void OnProgressAdvanced(const ProgressInfo& info) override { Record("advance", info); }
    void OnProgressFinished(const ProgressInfo& info) override
    {
        Record("finish", info);
        live = nullptr;
    }
    bool IsProgressCanceled() const override
    {
        ++polls;
        return cancel.load();
    }
    boost::shared_ptr<IProgressDelegate> OnProgressNesting(const ProgressInfo& info) override
    {
        Record("nest", info);
        live = &info;
        return nesting ? nesting(info) : boost::shared_ptr<IProgressDelegate>();
    }
    void OnProgressNotify(const std::string& name, const boost::any&) override
    {
        events.push_back(Event{"notify:" + name, {}, 0, false, 0.0});
    }

    int Count(const std::string& kind) const
    {
        int n = 0;
        for (const auto& e : events)
            n += e.kind == kind;
        return n;
    }
    const Event* Last(const std::string& kind) const
    {
        for (auto it = events.rbegin(); it != events.rend(); ++it) {
            if (it->kind == kind)
                return &*it;
        }
        return nullptr;
    }

    std::vector<Event> events;
    std::atomic<bool> cancel{false};
    mutable std::atomic<int> polls{0};
    std::function<boost::shared_ptr<IProgressDelegate>(const ProgressInfo&)> nesting;
    // The progress's live information, taken while it reports (from the nesting event).
    const ProgressInfo* live = nullptr;

private:
    void Record(const char* kind, const ProgressInfo& info)
    {
        events.push_back(Event{kind, info.GetProgressId(), info.GetProgressMaxValue(), info.IsProgressAllowToCancel(),
                               info.GetProgressCompleteness()});
    }
};

inline boost::shared_ptr<RecordingDelegate> MakeRecorder()
{
    return boost::shared_ptr<RecordingDelegate>(new RecordingDelegate);
}

// Installs a provider for the life of a scope and puts the previous one back.
class ProviderScope {
public:
    explicit ProviderScope(ProgressDelegateProvider::ProviderFunction provider)
        : m_saved(ProgressDelegateProvider::GetSharedProvider())
    {
        ProgressDelegateProvider::SetSharedProvider(std::move(provider));
    }
    ~ProviderScope() { ProgressDelegateProvider::SetSharedProvider(m_saved); }

private:
    ProgressDelegateProvider::ProviderFunction m_saved;
};

// A Cancel clicked at the progress window's `at`-th report: the manager's abort flag is set
// then. The manager's sink while it lives.
class CancelAtReport : public IProgressSink {
public:
    explicit CancelAtReport(int at) : m_at(at) { MProgressManager::SetSink(this); }
    ~CancelAtReport() { MProgressManager::SetSink(nullptr); }
    CancelAtReport(const CancelAtReport&) = delete;
    CancelAtReport& operator=(const CancelAtReport&) = delete;
    void OnProgressChanged() override
    {
        if (++reports == m_at)
            MProgress::SetAbortFlag(true);
    }
    int reports = 0;

private:
    int m_at;
};

} // namespace progress_test
