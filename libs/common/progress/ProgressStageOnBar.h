#pragma once
// A long computation's stages as one step of a progress bar: the stage's completeness fills the
// bar from `index` to `index + 1`, never back (each stage counts from zero again), and the
// bar's abort flag cancels the computation.
#include <algorithm>
#include <cstddef>

#include <boost/shared_ptr.hpp>

#include "common/progress/MProgress.h"
#include "common/progress/ProgressDelegate.h"

class ProgressStageOnBar : public IProgressDelegate {
public:
    ProgressStageOnBar(MProgress& bar, double index) : m_bar(bar), m_shown(index), m_index(index) {}
    void OnProgressStarted(const ProgressInfo& info) override { Show(info); }
    void OnProgressAdvanced(const ProgressInfo& info) override { Show(info); }
    void OnProgressFinished(const ProgressInfo&) override {}
    bool IsProgressCanceled() const override { return MProgress::GetAbortFlag(); }
    boost::shared_ptr<IProgressDelegate> OnProgressNesting(const ProgressInfo&) override { return {}; }

    static boost::shared_ptr<IProgressDelegate> Make(MProgress& bar, size_t index)
    {
        return boost::shared_ptr<IProgressDelegate>(new ProgressStageOnBar(bar, double(index)));
    }

private:
    void Show(const ProgressInfo& info)
    {
        const double at = m_index + std::clamp(info.GetProgressCompleteness(), 0.0, 1.0);
        if (at > m_shown) {
            m_bar.Increment(at - m_shown);
            m_shown = at;
        }
    }
    MProgress& m_bar;
    double m_shown;
    const double m_index;
};
