/*
 * Moves a progress through its modes and ties it to its parent. A controller begins in startup
 * mode, where its settings are made; StartReporting builds the connection and the stop controller
 * and swaps in the reporting mode, and FinishReporting settles the parent's share and swaps in a
 * finished or canceled one. Calls that don't fit the current mode throw. A nested controller holds
 * its parent strongly while it reports, whereas the parent lists its children only weakly.
 */
#include "common/progress/ProgressController.h"

#include <algorithm>
#include <cfloat>
#include <stdexcept>

#include "common/progress/ProgressDelegateProvider.h"

namespace Private {

namespace {

// Compares addresses, so it recognizes just the provider's own stub object, not another delegate
// that does nothing.
bool IsStub(const boost::shared_ptr<IProgressDelegate>& delegate)
{
    return delegate.get() == ProgressDelegateProvider::GetStubDelegate().get();
}

[[noreturn]] void ThrowIllegalAccess()
{
    throw std::logic_error(ProgressController::kIllegalAccess);
}

// Allows one DBL_EPSILON above 1.0, so a fraction that rounding pushed to the next double is still
// accepted.
void CheckFraction(double fraction)
{
    // NaN fails the first test as well.
    if (!(fraction >= 0.0) || fraction - 1.0 > DBL_EPSILON)
        throw std::invalid_argument(ProgressController::kFractionOutOfRange);
}

// The part of the parent's range a nested progress covers, rounded to the nearest unit.
uint64_t ShareOf(uint64_t parentMax, double fraction)
{
    // Parent maximum 10 and fraction 0.25 give 2.5 + 0.5, so 3 units; maximum 1 and fraction 0.3
    // give 0.8, so none.
    const double share = static_cast<double>(parentMax) * fraction + 0.5;
    // UINT64_MAX becomes 2^64 as a double, and casting that back would be undefined.
    if (share >= 18446744073709551616.0)
        return UINT64_MAX;
    return static_cast<uint64_t>(share);
}

std::unique_ptr<ProgressConnection> CreateProgressConnection(ProgressConnection* parentConnection,
                                                             IProgressObserver* observer,
                                                             const ProgressInfo* signalArgument,
                                                             uint64_t maxValue, uint64_t share)
{
    ProgressConnectionSignalingArgs signaling;
    signaling.signalArgument = observer ? signalArgument : nullptr;
    signaling.observer = observer;
    // The answer depends on the calling thread: off the parent's creating thread it is null, and
    // the new progress sends the parent no signals.
    signaling.parentSignalTarget = parentConnection ? parentConnection->GetChildSignalTarget() : nullptr;

    ProgressConnectionValueArgs value;
    value.maxValue = maxValue;
    // A share that rounded to zero gets no value target, so a class without parent payments is
    // chosen.
    if (share != 0 && parentConnection) {
        value.parentValueTarget = parentConnection->GetChildValueTarget();
        value.share = value.parentValueTarget ? share : 0;
    }
    return ProgressConnection::Create(signaling, value);
}

} // namespace

// ---- stop controllers ----------------------------------------------------------------------

boost::shared_ptr<ProgressStopController> ProgressStopController::Create(
    const boost::shared_ptr<ProgressStopController>& parent, const boost::shared_ptr<IProgressDelegate>& delegate,
    bool allowToCancel)
{
    if (!parent) {
        if (!allowToCancel || IsStub(delegate))
            return boost::shared_ptr<ProgressStopController>(new ProgressStopControllerStub);
        return boost::shared_ptr<ProgressStopController>(new ProgressStopControllerMaster(delegate));
    }
    auto parentMaster = boost::dynamic_pointer_cast<ProgressStopControllerMaster>(parent);
    // A parent that cannot be canceled makes its children uncancelable as well, whatever they ask
    // for.
    if (!parentMaster)
        return parent; // a stub is shared
    // A fresh stub cuts the link: this progress, and those nested in it, no longer see a cancel
    // from above.
    if (!allowToCancel)
        return boost::shared_ptr<ProgressStopController>(new ProgressStopControllerStub);
    if (IsStub(delegate))
        return parent; // no listener of its own: answers as the parent
    return boost::shared_ptr<ProgressStopController>(new ProgressStopControllerNested(delegate, parentMaster));
}

bool ProgressStopControllerMaster::IsCancelFlagOn()
{
    // Once marked, the delegate is not asked again, so a cancel cannot be taken back.
    if (IsMarked())
        return true;
    if (m_delegate->IsProgressCanceled())
        Mark();
    return IsMarked();
}

bool ProgressStopControllerNested::IsCancelFlagOn()
{
    if (IsMarked())
        return true;
    if (m_delegate->IsProgressCanceled()) {
        Mark();
        // Sets the parent's flag only; the parent's own parent is not marked. Siblings whose stop
        // controllers ask this parent see the cancel at their next poll.
        m_parent->Mark();
        return true;
    }
    // The parent asks its own parent in turn, so a cancel further up comes down through this chain
    // and is kept at each level it passes.
    if (m_parent->IsCancelFlagOn())
        Mark();
    return IsMarked();
}

// ---- controller ------------------------------------------------------------------------------

const char* const ProgressController::kIllegalAccess = "illegal access to progress controller in the current mode";
const char* const ProgressController::kFractionOutOfRange = "nested progress percentage is out of range";

ProgressController::ProgressController(boost::shared_ptr<IProgressDelegate> delegate)
    : m_delegate(std::move(delegate)), m_mode(new ModeStartup(*this))
{
}

ProgressController::~ProgressController() = default;

boost::shared_ptr<ProgressController> ProgressController::Create(boost::shared_ptr<IProgressDelegate> delegate,
                                                                 const std::string& id, uint64_t maxValue,
                                                                 bool allowToCancel)
{
    boost::shared_ptr<ProgressController> result;
    // The cast of an empty delegate gives null and leads to the other branch. A nested controller
    // from CreateNested is found here and reused with its parent link and fraction.
    if (auto nested = dynamic_cast<ProgressController*>(delegate.get())) {
        result = nested->shared_from_this();
    } else {
        if (!delegate) {
            InitialProgressInfo info(id, maxValue, allowToCancel);
            delegate = ProgressDelegateProvider::ProvideDelegate(info);
        }
        // The provider may return nothing; from here on m_delegate can be used without a null
        // test.
        if (!delegate)
            delegate = ProgressDelegateProvider::GetStubDelegate();
        result.reset(new ProgressController(std::move(delegate)));
    }
    // Works in startup mode only. Passing in a nested controller that has already started throws
    // here.
    result->GetMode().SetId(id);
    result->GetMode().SetMaxValue(maxValue);
    result->GetMode().SetAllowToCancel(allowToCancel);
    return result;
}

boost::shared_ptr<IProgressDelegate> ProgressController::PreStartNested(
    const boost::shared_ptr<ProgressController>& controller, double fraction)
{
    // Checked before the mode is touched, so a bad fraction is reported even if the controller is
    // not reporting.
    CheckFraction(fraction);
    return controller->GetMode().CreateNested(fraction);
}

void ProgressController::SetParent(boost::shared_ptr<ProgressController> parent)
{
    m_parent = std::move(parent);
}

std::unique_ptr<ProgressController::ModeGeneric> ProgressController::ReplaceMode(std::unique_ptr<ModeGeneric> mode)
{
    m_mode.swap(mode);
    return mode;
}

bool ProgressController::IsStubDelegated() const
{
    return IsStub(m_delegate);
}

// Goes down the tree because a grandchild can hold the ancestor's connection directly, when the
// progress between them has no observer and handed its target on.
void ProgressController::DetachFromEndingAncestor(const ProgressConnection* gone)
{
    auto reporting = dynamic_cast<ModeReporting*>(m_mode.get());
    if (!reporting)
        return;
    reporting->GetConnection().DetachParent(gone);
    for (auto& weak : reporting->m_children) {
        if (auto child = weak.lock())
            child->DetachFromEndingAncestor(gone);
    }
}

// ---- modes -------------------------------------------------------------------------------------

ProgressController::ModeGeneric::~ModeGeneric() = default;

// The defaults here reject the call, and each mode overrides what it permits. Setting the id of a
// reporting progress, for example, ends in this throw.
void ProgressController::ModeGeneric::SetId(const std::string&)
{
    ThrowIllegalAccess();
}

void ProgressController::ModeGeneric::SetMaxValue(uint64_t)
{
    ThrowIllegalAccess();
}

void ProgressController::ModeGeneric::SetAllowToCancel(bool)
{
    ThrowIllegalAccess();
}

void ProgressController::ModeGeneric::StartReporting(IProgressReporter*&, IProgressCancelFlag*&)
{
    ThrowIllegalAccess();
}

void ProgressController::ModeGeneric::FinishReporting(IProgressReporter*, IProgressCancelFlag*)
{
    ThrowIllegalAccess();
}

boost::shared_ptr<IProgressDelegate> ProgressController::ModeGeneric::CreateNested(double)
{
    ThrowIllegalAccess();
}

double ProgressController::ModeStartup::GetCompleteness() const
{
    return m_maxValue == 0 ? ProgressInfo::PROGRESS_COMPLETENESS_INDETERMINATE : 0.0;
}

// A nested progress can give up cancellation but not gain it: a wish for true is replaced by what
// the parent's current mode allows. The parent must therefore be linked before this is called, as
// CreateNested does.
void ProgressController::ModeStartup::SetAllowToCancel(bool allowToCancel)
{
    if (!allowToCancel)
        m_allowToCancel = false;
    else if (!m_controller.m_parent)
        m_allowToCancel = true;
    else
        m_allowToCancel = m_controller.m_parent->GetMode().GetAllowToCancel();
}

void ProgressController::ModeStartup::StartReporting(IProgressReporter*& connection, IProgressCancelFlag*& cancelFlag)
{
    // A nested progress starts only inside a reporting parent: an ended parent's connection
    // and stop controller are gone.
    if (m_controller.m_parent && !dynamic_cast<ModeReporting*>(&m_controller.m_parent->GetMode()))
        ThrowIllegalAccess();

    // Called while the startup mode is still installed. If the listener throws, no reporting mode
    // is created and both output pointers keep their old values.
    m_controller.m_delegate->OnProgressStarted(*this);

    std::unique_ptr<ModeReporting> reporting(new ModeReporting(*this, m_controller));
    // Both pointers are borrowed from the reporting mode, which FinishReporting deletes; the
    // caller must not use them after that.
    connection = &reporting->GetConnection();
    cancelFlag = reporting->GetStopController().get();
    // This startup mode is deleted when `self` goes out of scope, after the last use of it.
    std::unique_ptr<ModeGeneric> self = m_controller.ReplaceMode(std::move(reporting));
}

ProgressController::ModeReporting::ModeReporting(const ModeStartup& startup, ProgressController& controller)
    : m_controller(controller), m_id(startup.GetId())
{
    uint64_t share = 0;
    ProgressConnection* parentConnection = nullptr;
    boost::shared_ptr<ProgressStopController> parentStop;
    if (controller.m_parent) {
        // The cast relies on StartReporting having checked that the parent is reporting.
        auto& parentMode = static_cast<ModeReporting&>(controller.m_parent->GetMode());
        // With parent maximum 200 and fraction 0.25 the share is 50. A parent without maximum
        // gives 0, so nothing is paid.
        share = ShareOf(parentMode.GetMaxValue(), startup.GetNestedFraction());
        parentConnection = &parentMode.GetConnection();
        parentStop = parentMode.GetStopController();
    }
    // With the stub as delegate nobody listens, so the connection gets a policy without an
    // observer.
    IProgressObserver* observer = controller.IsStubDelegated() ? nullptr : this;
    // The thread running this becomes the connection's creating thread, the one whose changes are
    // shown and signaled. The connection only stores this object's address, as construction is
    // still under way.
    m_connection = CreateProgressConnection(parentConnection, observer, this, startup.GetMaxValue(), share);
    m_stopController = ProgressStopController::Create(parentStop, controller.m_delegate, startup.GetAllowToCancel());
}

ProgressController::ModeReporting::~ModeReporting()
{
    m_controller.SetParent({});
}

void ProgressController::ModeReporting::FinishReporting(IProgressReporter*, IProgressCancelFlag*)
{
    bool canceled = false;
    try {
        // Asked first because Finish and the choice of terminal mode both depend on the answer.
        canceled = m_stopController->IsCancelFlagOn();
    } catch (...) {
        // A listener that fails to answer has not asked for a cancel.
    }
    try {
        m_connection->Finish(canceled);
    } catch (...) {
        // Paying the last share may signal the parent's listener; the end goes on regardless.
    }

    std::unique_ptr<ModeGeneric> terminal;
    // Copies what it needs while the connection still exists. The completeness is the last value
    // shown on the creating thread.
    if (canceled)
        terminal.reset(new ModeCanceled(m_id, m_connection->GetMaxValue(), m_connection->GetCompleteness()));
    else
        terminal.reset(new ModeFinished(m_id, m_connection->GetMaxValue()));
    ModeGeneric& info = *terminal;

    // Children still reporting must not reach this connection once it is deleted.
    for (auto& weak : m_children) {
        if (auto child = weak.lock())
            child->DetachFromEndingAncestor(m_connection.get());
    }

    // A local copy, because this object and its reference to the controller are gone after the
    // swap below.
    boost::shared_ptr<IProgressDelegate> delegate = m_controller.m_delegate;
    // Deletes this reporting mode: unlinks the parent, drops the stop controller and the connection.
    m_controller.ReplaceMode(std::move(terminal)).reset();
    // Only locals may be used here. The terminal mode behind info now belongs to the controller,
    // so the listener already finds the progress ended.
    delegate->OnProgressFinished(info);
}

boost::shared_ptr<IProgressDelegate> ProgressController::ModeReporting::CreateNested(double fraction)
{
    CheckFraction(fraction);
    // A listener may decline by returning nothing; the child then runs silently on the stub but
    // still pays its share.
    boost::shared_ptr<IProgressDelegate> delegate = m_controller.m_delegate->OnProgressNesting(*this);
    if (!delegate)
        delegate = ProgressDelegateProvider::GetStubDelegate();
    boost::shared_ptr<ProgressController> child(new ProgressController(std::move(delegate)));
    // The cast holds because the constructor always installs the startup mode.
    static_cast<ModeStartup&>(child->GetMode()).SetNestedFraction(fraction);
    child->SetParent(m_controller.shared_from_this());

    // Expired entries are removed only when the list reaches the mark, not on each call. If 12 of
    // 16 children are alive, the next pruning waits for 24 entries; if 3 are, for 16 again.
    if (m_children.size() >= m_pruneAt) {
        m_children.erase(std::remove_if(m_children.begin(), m_children.end(),
                                        [](const boost::weak_ptr<ProgressController>& w) { return w.expired(); }),
                         m_children.end());
        m_pruneAt = std::max<size_t>(16, m_children.size() * 2);
    }
    m_children.push_back(child);
    return child;
}

// For signals from this progress's connection, info is this mode itself, so the listener reads
// live values through it.
void ProgressController::ModeReporting::NotifyAdvanced(const ProgressInfo& info)
{
    m_controller.m_delegate->OnProgressAdvanced(info);
}

void ProgressController::ModeReporting::NotifyMessage(const std::string& name, const boost::any& value)
{
    m_controller.m_delegate->OnProgressNotify(name, value);
}

} // namespace Private
