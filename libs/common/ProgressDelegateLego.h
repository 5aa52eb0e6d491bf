#pragma once
// A delegate assembled at run time from handler functions.
#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

#include "common/progress/ProgressDelegate.h"

class HVN_COMMON_API ProgressDelegateLego : public IProgressDelegate {
public:
    using Handler = boost::function<void(const ProgressInfo&)>;
    using NestingHandler = boost::function<boost::shared_ptr<IProgressDelegate>(const ProgressInfo&)>;
    using NotifyHandler = boost::function<void(const std::string&, const boost::any&)>;

    static boost::shared_ptr<ProgressDelegateLego> Create();

    void SetHandlerOnStart(const Handler& handler);
    void SetHandlerOnAdvance(const Handler& handler);
    void SetHandlerOnFinish(const Handler& handler);
    void SetHandlerOnNesting(const NestingHandler& handler);
    void SetHandlerOnNotify(const NotifyHandler& handler);
    // Any thread may turn it on; it stays on.
    void TurnCancelFlagOn();

    void OnProgressStarted(const ProgressInfo& info) override;
    void OnProgressAdvanced(const ProgressInfo& info) override;
    void OnProgressFinished(const ProgressInfo& info) override;
    bool IsProgressCanceled() const override;
    // Without a handler: the stub, so that a nested progress is stub-delegated too.
    boost::shared_ptr<IProgressDelegate> OnProgressNesting(const ProgressInfo& info) override;
    void OnProgressNotify(const std::string& name, const boost::any& value) override;

private:
    struct Impl;
    struct Deleter;

    ProgressDelegateLego();
    ~ProgressDelegateLego() override;
    ProgressDelegateLego(const ProgressDelegateLego&) = delete;
    ProgressDelegateLego& operator=(const ProgressDelegateLego&) = delete;

    Impl* m_impl;
};
