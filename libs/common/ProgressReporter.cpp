/*
 * Ties a progress to the lifetime of a reporter object: the base constructor creates a controller
 * and starts reporting through its mode, and the base destructor finishes through the mode again.
 * In between, value changes, pulses and notifications go to m_connection, cancel queries go to
 * m_cancelFlag, and nesting goes to the controller. The derived classes add no data of their own;
 * they choose the maximum and offer the same actions under different names.
 */
#include "common/progress/ProgressReporter.h"

#include "common/progress/ProgressController.h"

// The delegate goes to the controller as given, with no test for an empty one here.
BaseProgressReporter::BaseProgressReporter(boost::shared_ptr<IProgressDelegate> delegate, const std::string& id,
                                           uint64_t maxValue, bool allowToCancel)
{
    auto controller = Private::ProgressController::Create(std::move(delegate), id, maxValue, allowToCancel);
    // Receives both raw pointers, which are still null at this point. The other methods
    // dereference them without a check, so they must be set when this returns.
    controller->GetMode().StartReporting(m_connection, m_cancelFlag);
    // Stored last. If StartReporting throws, the local pointer releases its hold on the
    // controller, and the destructor does not run for the half-built reporter, so FinishReporting
    // is not called.
    m_controller = std::move(controller);
}

BaseProgressReporter::~BaseProgressReporter()
{
    // Destructors are noexcept by default, so an exception leaving this one would terminate the
    // process.
    try {
        m_controller->GetMode().FinishReporting(m_connection, m_cancelFlag);
    } catch (...) {
        // A listener's failure while the progress ends must not escape a destructor.
    }
}

// The listener has to know which type the value holds: any_cast matches exactly, so text stored as
// a const char* cannot be read back as a std::string.
void BaseProgressReporter::SendNotification(const std::string& name, const boost::any& value)
{
    m_connection->SendNotification(name, value);
}

boost::shared_ptr<IProgressDelegate> BaseProgressReporter::PreStartNestedProgress(double fraction)
{
    // Passes the shared controller itself, not the raw connection, and hands on the fraction
    // without a range check.
    return Private::ProgressController::PreStartNested(m_controller, fraction);
}

bool BaseProgressReporter::IsCanceled() const
{
    // IsCancelFlagOn is not const, so asking may change state behind the flag even though this
    // method is const.
    return m_cancelFlag->IsCancelFlagOn();
}

IncrementalProgressReporter::IncrementalProgressReporter(boost::shared_ptr<IProgressDelegate> delegate,
                                                         const std::string& id, uint64_t maxValue,
                                                         bool allowToCancel)
    : BaseProgressReporter(std::move(delegate), id, maxValue, allowToCancel)
{
}

IncrementalProgressReporter::IncrementalProgressReporter(const std::string& id, uint64_t maxValue,
                                                         bool allowToCancel,
                                                         boost::shared_ptr<IProgressDelegate> delegate)
    : BaseProgressReporter(std::move(delegate), id, maxValue, allowToCancel)
{
}

// Sets the position itself, while += and ++ move on from the current one.
void IncrementalProgressReporter::operator=(uint64_t value)
{
    m_connection->SetValue(value);
}

void IncrementalProgressReporter::operator++()
{
    m_connection->IncValue();
}

void IncrementalProgressReporter::operator+=(uint64_t amount)
{
    m_connection->AddValue(amount);
}

// The 0 passed as maximum marks a progress of unknown length; InitialProgressInfo answers it with
// the indeterminate completeness of -1.0.
IndeterminateProgressReporter::IndeterminateProgressReporter(boost::shared_ptr<IProgressDelegate> delegate,
                                                             const std::string& id, bool allowToCancel)
    : BaseProgressReporter(std::move(delegate), id, 0, allowToCancel)
{
}

IndeterminateProgressReporter::IndeterminateProgressReporter(const std::string& id, bool allowToCancel,
                                                             boost::shared_ptr<IProgressDelegate> delegate)
    : BaseProgressReporter(std::move(delegate), id, 0, allowToCancel)
{
}

void IndeterminateProgressReporter::Pulse()
{
    m_connection->Pulse();
}

IncrementalProgress::IncrementalProgress(boost::shared_ptr<IProgressDelegate> delegate, const std::string& id,
                                         uint64_t maxValue, bool allowToCancel)
    : IncrementalProgressReporter(std::move(delegate), id, maxValue, allowToCancel)
{
}

IncrementalProgress::IncrementalProgress(const std::string& id, uint64_t maxValue, bool allowToCancel,
                                         boost::shared_ptr<IProgressDelegate> delegate)
    : IncrementalProgressReporter(std::move(delegate), id, maxValue, allowToCancel)
{
}

// Takes the same path as operator=; AddValue and IncValue likewise match += and ++, so a change to
// one form belongs in the other too.
void IncrementalProgress::SetValue(uint64_t value)
{
    m_connection->SetValue(value);
}

void IncrementalProgress::AddValue(uint64_t amount)
{
    m_connection->AddValue(amount);
}

void IncrementalProgress::IncValue()
{
    m_connection->IncValue();
}

bool IncrementalProgress::IsAborted() const
{
    return IsCanceled();
}

boost::shared_ptr<IProgressDelegate> IncrementalProgress::CreateNestedReporter(double fraction)
{
    return PreStartNestedProgress(fraction);
}

IndeterminateProgress::IndeterminateProgress(boost::shared_ptr<IProgressDelegate> delegate, const std::string& id,
                                             bool allowToCancel)
    : IndeterminateProgressReporter(std::move(delegate), id, allowToCancel)
{
}

IndeterminateProgress::IndeterminateProgress(const std::string& id, bool allowToCancel,
                                             boost::shared_ptr<IProgressDelegate> delegate)
    : IndeterminateProgressReporter(std::move(delegate), id, allowToCancel)
{
}

bool IndeterminateProgress::IsAborted() const
{
    return IsCanceled();
}

boost::shared_ptr<IProgressDelegate> IndeterminateProgress::CreateNestedReporter(double fraction)
{
    return PreStartNestedProgress(fraction);
}
