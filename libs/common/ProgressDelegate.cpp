/*
 * Forwards ProgressInfo's accessors to the internal interface, gives IProgressDelegate defaults
 * that ignore events and never cancel, and lets ProgressDelegateLego route each event to a handler
 * if one is set. A delegate comes either from Create or from the process-wide provider, which
 * lives in one function-local static. Handlers and provider are plain data without a lock, so they
 * must be in place before reporting starts. The cancel flag is the one part built to be changed
 * from another thread meanwhile.
 */
#include "common/progress/ProgressDelegate.h"

#include <atomic>
#include <mutex>

#include "common/progress/ProgressDelegateLego.h"
#include "common/progress/ProgressDelegateProvider.h"

// Negative, so it cannot be mistaken for the 0.0 of a measurable progress that has just begun.
const double ProgressInfo::PROGRESS_COMPLETENESS_INDETERMINATE = -1.0;

const std::string& ProgressInfo::GetProgressId() const
{
    // static_cast makes no run-time check, so the object must really be an IProgressInfo. The
    // three accessors below rely on the same rule.
    return static_cast<const Private::IProgressInfo*>(this)->GetId();
}

uint64_t ProgressInfo::GetProgressMaxValue() const
{
    return static_cast<const Private::IProgressInfo*>(this)->GetMaxValue();
}

bool ProgressInfo::IsProgressAllowToCancel() const
{
    return static_cast<const Private::IProgressInfo*>(this)->GetAllowToCancel();
}

double ProgressInfo::GetProgressCompleteness() const
{
    return static_cast<const Private::IProgressInfo*>(this)->GetCompleteness();
}

namespace Private {

IProgressInfo::~IProgressInfo() = default;
IProgressObserver::~IProgressObserver() = default;
IProgressCancelFlag::~IProgressCancelFlag() = default;

double InitialProgressInfo::GetCompleteness() const
{
    // A maximum of 0 means the length is unknown: 0 gives -1.0, while 200 gives 0.0.
    return m_maxValue == 0 ? ProgressInfo::PROGRESS_COMPLETENESS_INDETERMINATE : 0.0;
}

} // namespace Private

// Protected in the class, so outside code cannot delete a delegate through this interface. A
// shared_ptr must be built from a concrete type it can destroy, or with a deleter that can.
IProgressDelegate::~IProgressDelegate() = default;

void IProgressDelegate::OnProgressStarted(const ProgressInfo&) {}
void IProgressDelegate::OnProgressAdvanced(const ProgressInfo&) {}
void IProgressDelegate::OnProgressFinished(const ProgressInfo&) {}

bool IProgressDelegate::IsProgressCanceled() const
{
    return false;
}

boost::shared_ptr<IProgressDelegate> IProgressDelegate::OnProgressNesting(const ProgressInfo&)
{
    return {};
}

void IProgressDelegate::OnProgressNotify(const std::string&, const boost::any&) {}

// ---------------------------------------------------------------------------------------

struct ProgressDelegateLego::Impl {
    // Set from any thread (a user interface), read by the reporting thread.
    std::atomic<bool> canceled{false};
    // Any handler may stay empty. Calling an empty boost::function throws, which is why each event
    // method tests its handler first.
    Handler onStart;
    Handler onAdvance;
    Handler onFinish;
    NestingHandler onNesting;
    NotifyHandler onNotify;
};

// Being a nested type, it may call the private destructor, which shared_ptr's default delete could
// not.
struct ProgressDelegateLego::Deleter {
    void operator()(ProgressDelegateLego* p) const { delete p; }
};

ProgressDelegateLego::ProgressDelegateLego() : m_impl(new Impl) {}

ProgressDelegateLego::~ProgressDelegateLego()
{
    delete m_impl;
}

boost::shared_ptr<ProgressDelegateLego> ProgressDelegateLego::Create()
{
    return boost::shared_ptr<ProgressDelegateLego>(new ProgressDelegateLego, Deleter());
}

void ProgressDelegateLego::SetHandlerOnStart(const Handler& handler)
{
    m_impl->onStart = handler;
}

void ProgressDelegateLego::SetHandlerOnAdvance(const Handler& handler)
{
    m_impl->onAdvance = handler;
}

void ProgressDelegateLego::SetHandlerOnFinish(const Handler& handler)
{
    m_impl->onFinish = handler;
}

void ProgressDelegateLego::SetHandlerOnNesting(const NestingHandler& handler)
{
    m_impl->onNesting = handler;
}

void ProgressDelegateLego::SetHandlerOnNotify(const NotifyHandler& handler)
{
    m_impl->onNotify = handler;
}

void ProgressDelegateLego::TurnCancelFlagOn()
{
    // The release pairs with the acquire in IsProgressCanceled: whatever the cancelling thread
    // wrote before this is visible to a reporter that reads true.
    m_impl->canceled.store(true, std::memory_order_release);
}

void ProgressDelegateLego::OnProgressStarted(const ProgressInfo& info)
{
    if (m_impl->onStart)
        m_impl->onStart(info);
}

void ProgressDelegateLego::OnProgressAdvanced(const ProgressInfo& info)
{
    if (m_impl->onAdvance)
        m_impl->onAdvance(info);
}

void ProgressDelegateLego::OnProgressFinished(const ProgressInfo& info)
{
    if (m_impl->onFinish)
        m_impl->onFinish(info);
}

bool ProgressDelegateLego::IsProgressCanceled() const
{
    return m_impl->canceled.load(std::memory_order_acquire);
}

boost::shared_ptr<IProgressDelegate> ProgressDelegateLego::OnProgressNesting(const ProgressInfo& info)
{
    // A handler's answer is passed on as it is, even when empty; the stub stands in only for a
    // missing handler.
    if (m_impl->onNesting)
        return m_impl->onNesting(info);
    return ProgressDelegateProvider::GetStubDelegate();
}

void ProgressDelegateLego::OnProgressNotify(const std::string& name, const boost::any& value)
{
    if (m_impl->onNotify)
        m_impl->onNotify(name, value);
}

// ---------------------------------------------------------------------------------------

namespace ProgressDelegateProvider {

namespace {

// Made on first use, so that a provider installed while the library loads finds it ready
// and outlives the object that uninstalls it when the library unloads.
ProviderFunction& SharedProvider()
{
    static ProviderFunction provider;
    return provider;
}

} // namespace

ProviderFunction GetSharedProvider()
{
    return SharedProvider();
}

void SetSharedProvider(ProviderFunction provider)
{
    // After the swap the parameter holds the former provider, which is destroyed on return.
    SharedProvider().swap(provider);
}

boost::shared_ptr<IProgressDelegate> ProvideDelegate(const ProgressInfo& info)
{
    // A reference, not a copy: the provider must not be exchanged while it runs.
    const ProviderFunction& provider = SharedProvider();
    if (provider)
        return provider(info);
    return {};
}

boost::shared_ptr<IProgressDelegate> GetStubDelegate()
{
    class StubDelegate : public IProgressDelegate {
    };
    // Built from a StubDelegate pointer, whose implicit destructor is public, so shared_ptr can
    // delete it despite the protected base destructor. The static is initialised once even if
    // several threads arrive together.
    static const boost::shared_ptr<IProgressDelegate> stub(new StubDelegate);
    return stub;
}

} // namespace ProgressDelegateProvider
