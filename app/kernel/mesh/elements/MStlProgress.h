#pragma once
// One progress connection for a long mesh operation, advanced one step per element. Steps
// are handed to the connection in batches: the connection's counter is atomic and its
// signals are throttled anyway, so a call per element would only cost time.
#include <cstdint>
#include <string>
#include <boost/shared_ptr.hpp>
#include "common/progress/ProgressReporter.h"

class MStlProgressSteps {
public:
    // total 0: a progress without a total (every batch is a pulse).
    // `allowToCancel`: the delegate's cancel is heard through IsAborted.
    MStlProgressSteps(boost::shared_ptr<IProgressDelegate> delegate, const std::string& text, uint64_t total,
                      bool allowToCancel = false)
        : m_progress(std::move(delegate), text, total, allowToCancel)
    {
    }
    ~MStlProgressSteps() { Flush(); }
    MStlProgressSteps(const MStlProgressSteps&) = delete;
    MStlProgressSteps& operator=(const MStlProgressSteps&) = delete;

    void Step()
    {
        if (++m_pending == BATCH)
            Flush();
    }
    void Steps(uint64_t n)
    {
        m_pending += n;
        if (m_pending >= BATCH)
            Flush();
    }
    bool IsAborted() const { return m_progress.IsAborted(); }
    // Whether the delegate has cancelled, asked once a batch: true at a step that ends one.
    bool StepAndAborted()
    {
        if (++m_pending < BATCH)
            return false;
        Flush();
        return IsAborted();
    }
    void Flush()
    {
        if (m_pending) {
            m_progress.AddValue(m_pending);
            m_pending = 0;
        }
    }

private:
    static constexpr uint64_t BATCH = 1024;
    IncrementalProgress m_progress;
    uint64_t m_pending = 0;
};
