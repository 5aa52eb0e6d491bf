#pragma once
// A progress listener for the kernel's tests: records the progresses it hears (their texts,
// totals, ends and the steps made by then) and answers "cancel" from its N-th question on
// (an operator asks once per step it is willing to stop at, so N questions are N steps).
// Several threads of one operator may step and ask at once.
#include <cmath>
#include <cstdint>
#include <limits>
#include <mutex>
#include <string>
#include <vector>
#include <boost/shared_ptr.hpp>
#include "common/progress/ProgressDelegate.h"

namespace fixtures {

class RecordingProgress : public IProgressDelegate {
public:
    struct Record {
        std::string id;
        uint64_t maxValue;
    };

    // Cancels from the `abortAt`-th question on.
    static boost::shared_ptr<RecordingProgress> Make(uint64_t abortAt = std::numeric_limits<uint64_t>::max())
    {
        return boost::shared_ptr<RecordingProgress>(new RecordingProgress(abortAt));
    }

    void OnProgressStarted(const ProgressInfo& info) override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_started.push_back({info.GetProgressId(), info.GetProgressMaxValue()});
    }
    void OnProgressFinished(const ProgressInfo& info) override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_finished.push_back({info.GetProgressId(), info.GetProgressMaxValue()});
        m_lastSteps = StepsOf(info);
    }
    bool IsProgressCanceled() const override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return uint64_t(++m_polls) >= m_abortAt;
    }

    std::vector<Record> Started() const
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_started;
    }
    std::vector<Record> Finished() const
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_finished;
    }
    // The steps the last finished progress had made.
    uint64_t LastSteps() const
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_lastSteps;
    }
    int Polls() const
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_polls;
    }

private:
    explicit RecordingProgress(uint64_t abortAt) : m_abortAt(abortAt) {}
    static uint64_t StepsOf(const ProgressInfo& info)
    {
        const double c = info.GetProgressCompleteness();
        return c < 0 ? 0 : uint64_t(std::llround(c * double(info.GetProgressMaxValue())));
    }

    mutable std::mutex m_lock;
    uint64_t m_abortAt;
    std::vector<Record> m_started, m_finished;
    uint64_t m_lastSteps = 0;
    mutable int m_polls = 0;
};

} // namespace fixtures
