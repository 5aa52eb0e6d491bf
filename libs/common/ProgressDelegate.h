#pragma once
// The listener side of the progress framework: the delegate that hears one progress's
// events, and the two internal interfaces through which the framework reaches its parts.
#include <string>

#include <boost/any.hpp>
#include <boost/shared_ptr.hpp>

#include "common/CommonExport.h"
#include "common/progress/ProgressInfo.h"

class HVN_COMMON_API IProgressDelegate {
public:
    virtual void OnProgressStarted(const ProgressInfo& info);
    virtual void OnProgressAdvanced(const ProgressInfo& info);
    // Runs inside a reporter's destructor: listeners must not throw from it.
    virtual void OnProgressFinished(const ProgressInfo& info);
    virtual bool IsProgressCanceled() const;
    // The delegate of a nested progress; empty means nobody listens to it.
    virtual boost::shared_ptr<IProgressDelegate> OnProgressNesting(const ProgressInfo& info);
    virtual void OnProgressNotify(const std::string& name, const boost::any& value);

protected:
    IProgressDelegate() = default;
    virtual ~IProgressDelegate();
    IProgressDelegate(const IProgressDelegate&) = default;
    IProgressDelegate& operator=(const IProgressDelegate&) = default;
};

namespace Private {

// Receives a signaling connection's events.
class HVN_COMMON_API IProgressObserver {
public:
    virtual void NotifyAdvanced(const ProgressInfo& info) = 0;
    virtual void NotifyMessage(const std::string& name, const boost::any& value) = 0;
    virtual ~IProgressObserver();
};

// What a reporter asks to learn whether its progress is canceled.
class HVN_COMMON_API IProgressCancelFlag {
public:
    virtual bool IsCancelFlagOn() = 0;
    virtual ~IProgressCancelFlag();
};

} // namespace Private
