#pragma once
// A run's progress stages shown on one bar of the older nested progress, and the progress
// dialogs' cancel answered: each stage counts from zero, so the stages share one unit of the
// bar from `from` on and the bar never goes back.
#include <algorithm>

#include <boost/shared_ptr.hpp>

#include "common/progress/MProgress.h"
#include "common/progress/ProgressDelegate.h"

class BarProgressDelegate : public IProgressDelegate {
public:
    BarProgressDelegate(MProgress& bar, double from) : m_bar(bar), m_shown(from), m_from(from) {}
    void OnProgressStarted(const ProgressInfo& info) override { Show(info); }
    void OnProgressAdvanced(const ProgressInfo& info) override { Show(info); }
    void OnProgressFinished(const ProgressInfo&) override {}
    bool IsProgressCanceled() const override { return MProgress::GetAbortFlag(); }
    boost::shared_ptr<IProgressDelegate> OnProgressNesting(const ProgressInfo&) override { return {}; }

private:
    void Show(const ProgressInfo& info)
    {
        const double at = m_from + std::clamp(info.GetProgressCompleteness(), 0.0, 1.0);
        if (at > m_shown) {
            m_bar.Increment(at - m_shown);
            m_shown = at;
        }
    }
    MProgress& m_bar;
    double m_shown;
    const double m_from;
};
