/*
 * A value change runs from the counter through Clamp to Changed, which pays the parent by calling
 * its AddValue; the parent does the same one level up, so one call can climb the tree. Changes
 * from other threads stop after the counter and show up with the next change on the creating
 * thread. Signals climb by a separate target, which may be a more distant ancestor than the value
 * target. Both targets are raw pointers, so DetachParent has to run before the connection they
 * point to is deleted.
 */
#pragma once
// The object behind one running progress: keeps its counter atomically for every thread and,
// on the thread that created it, limits the value, pays the weighted share into the parent
// and sends throttled signals. The class is chosen once at creation from a signaling policy,
// a value kind and a counter, so no change tests at run time for what the class settles.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include <boost/any.hpp>

#include "common/progress/AtomicValue.h"
#include "common/CommonExport.h"
#include "common/progress/ProgressDelegate.h"
#include "platform/win/system/Clock.h"
#include "platform/win/system/Threads.h"

namespace Private {

// What the reporters drive.
class HVN_COMMON_API IProgressReporter {
public:
    virtual ~IProgressReporter();
    virtual void IncValue() = 0;
    virtual void AddValue(uint64_t amount) = 0;
    virtual void SetValue(uint64_t value) = 0;
    virtual void Pulse() = 0;
    virtual void SendNotification(const std::string& name, const boost::any& value) = 0;
};

struct ProgressConnectionSignalingArgs;
struct ProgressConnectionValueArgs;

class HVN_COMMON_API ProgressConnection : public IProgressReporter {
public:
    static std::unique_ptr<ProgressConnection> Create(const ProgressConnectionSignalingArgs& signaling,
                                                      const ProgressConnectionValueArgs& value);

    virtual void Finish(bool canceled) = 0;
    virtual IProgressObserver* GetObserver() const = 0;
    virtual uint64_t GetMaxValue() const = 0;
    virtual double GetCompleteness() const = 0;
    // Signal leaves it to the receiver's throttle whether its observer is told; SignalNow skips
    // that throttle.
    virtual void Signal() = 0;
    virtual void SignalNow() = 0;
    virtual ProgressConnection* GetChildSignalTarget() = 0;
    virtual ProgressConnection* GetChildValueTarget() = 0;
    // An ancestor's connection is going away before this one: forget every target that is it.
    // Called on the thread that ends the ancestor.
    virtual void DetachParent(const ProgressConnection* gone) = 0;
};

struct ProgressConnectionSignalingArgs {
    const ProgressInfo* signalArgument = nullptr;
    IProgressObserver* observer = nullptr;
    ProgressConnection* parentSignalTarget = nullptr;
};

struct ProgressConnectionValueArgs {
    uint64_t maxValue = 0;
    // Counted in units of the parent's range, not of this progress's own.
    uint64_t share = 0;
    ProgressConnection* parentValueTarget = nullptr;
};

// Truncation toward zero into a signed 64-bit value; amounts from 2^63 on wrap modulo 2^64,
// as the parent's counter adds them in two's complement.
inline int64_t TruncateToInt64(double x)
{
    constexpr double two63 = 9223372036854775808.0;
    constexpr double two64 = 18446744073709551616.0;
    // Written as a negation so that NaN ends here too; casting NaN or an out-of-range double to an
    // integer is undefined.
    if (!(x > -two63))
        return INT64_MIN;
    if (x < two63)
        return static_cast<int64_t>(x);
    // 2^63 becomes INT64_MIN here. Amount subtracts as unsigned, so a step from 2^63 - 1024 to
    // 2^63 still gives 1024.
    if (x < two64)
        return static_cast<int64_t>(static_cast<uint64_t>(x));
    // As unsigned this is UINT64_MAX. A share of UINT64_MAX rounds to 2^64 as a double, so its
    // full payment ends here and comes out as exactly the share.
    return -1;
}

constexpr uint32_t kProgressSignalInterval = 100; // ms; a signal needs more than this

class ProgressConnectionBase : public ProgressConnection {
public:
    void Finish(bool) override {}
    void DetachParent(const ProgressConnection*) override {}

protected:
    ProgressConnectionBase() : creatorThreadId(GetCurrentThreadId()) {}
    bool OnCreatorThread() const { return GetCurrentThreadId() == creatorThreadId; }

    // Taken from the thread that runs the constructor and const afterwards, so it can be compared
    // from other threads without locking.
    const DWORD creatorThreadId;
};

// ---- signaling policies ----------------------------------------------------------------

class ProgressConnectionSelfOnlySignaling : public ProgressConnectionBase {
public:
    explicit ProgressConnectionSelfOnlySignaling(const ProgressConnectionSignalingArgs& args)
        : signalArgument(args.signalArgument), observer(args.observer)
    {
    }

    void Pulse() override
    {
        if (OnCreatorThread())
            ChangeSignal();
    }
    void SendNotification(const std::string& name, const boost::any& value) override
    {
        // Messages are not throttled, but one sent from another thread is dropped, not queued.
        if (OnCreatorThread())
            observer->NotifyMessage(name, value);
    }
    IProgressObserver* GetObserver() const override { return observer; }
    void Signal() override { SelfSignal(); }
    void SignalNow() override { SignalObserverNow(); }
    // A child started on another thread gets no target: it checks only its own creating thread
    // before it signals, and would call this observer from the wrong one.
    ProgressConnection* GetChildSignalTarget() override { return OnCreatorThread() ? this : nullptr; }

protected:
    // Throttled: fires when more than the interval has passed since the last signal.
    bool SelfSignal()
    {
        const DWORD now = GetTickCount();
        // Unsigned subtraction survives the wrap of the tick count: last 0xFFFFFFF0 and now 0x60
        // give 112, which fires. A difference of exactly 100 does not.
        if (static_cast<DWORD>(now - lastSignalTick.load(std::memory_order_relaxed)) <= kProgressSignalInterval)
            return false;
        // Stored before the callback, so a change the observer makes from inside it is throttled
        // instead of recursing.
        lastSignalTick.store(now, std::memory_order_relaxed);
        observer->NotifyAdvanced(*signalArgument);
        return true;
    }
    void SignalObserverNow()
    {
        // An unthrottled signal also restarts the interval, so a throttled one right after it is
        // held back.
        lastSignalTick.store(GetTickCount(), std::memory_order_relaxed);
        observer->NotifyAdvanced(*signalArgument);
    }
    // What a change made on the creating thread signals.
    void ChangeSignal() { SelfSignal(); }
    // What a change that paid into the parent signals: the own observer only.
    void PaidSignal() { SelfSignal(); }

    const ProgressInfo* const signalArgument;
    IProgressObserver* const observer;
    std::atomic<DWORD> lastSignalTick{0};
};

class ProgressConnectionSelfAndParentSignaling : public ProgressConnectionSelfOnlySignaling {
public:
    explicit ProgressConnectionSelfAndParentSignaling(const ProgressConnectionSignalingArgs& args)
        : ProgressConnectionSelfOnlySignaling(args), parentSignalTarget(args.parentSignalTarget)
    {
    }

    // Repeated from the base because ChangeSignal is not virtual: the inherited body would call
    // the base's version and leave the parent out.
    void Pulse() override
    {
        if (OnCreatorThread())
            ChangeSignal();
    }
    void Signal() override { ChangeSignal(); }
    void SignalNow() override
    {
        SignalObserverNow();
        if (parentSignalTarget)
            parentSignalTarget->SignalNow();
    }
    void DetachParent(const ProgressConnection* gone) override
    {
        if (parentSignalTarget == gone)
            parentSignalTarget = nullptr;
    }

protected:
    void ChangeSignal()
    {
        // The own throttle decides for both. With the last signal at tick 1000, a change at 1050
        // tells nobody, while one at 1101 tells the own observer and then the parent, whose
        // throttle is bypassed by SignalNow.
        if (SelfSignal() && parentSignalTarget)
            parentSignalTarget->SignalNow();
    }

    ProgressConnection* parentSignalTarget;
};

// Base for progresses without an observer. Its empty ChangeSignal and PaidSignal let the value
// classes call them without asking which policy they sit on.
class ProgressConnectionPureQuiet : public ProgressConnectionBase {
public:
    explicit ProgressConnectionPureQuiet(const ProgressConnectionSignalingArgs&) {}

    void Pulse() override {}
    void SendNotification(const std::string&, const boost::any&) override {}
    IProgressObserver* GetObserver() const override { return nullptr; }
    void Signal() override {}
    void SignalNow() override {}
    ProgressConnection* GetChildSignalTarget() override { return nullptr; }

protected:
    void ChangeSignal() {}
    void PaidSignal() {}
};

// Without an observer of its own, it hands its target on, so the chain of signals holds.
class ProgressConnectionParentOnlySignaling : public ProgressConnectionPureQuiet {
public:
    explicit ProgressConnectionParentOnlySignaling(const ProgressConnectionSignalingArgs& args)
        : ProgressConnectionPureQuiet(args), parentSignalTarget(args.parentSignalTarget)
    {
    }

    void Pulse() override
    {
        if (OnCreatorThread())
            ChangeSignal();
    }
    // The child thus points past this connection to an ancestor further up. That is why detaching
    // has to descend the tree and compare addresses, not just clear the direct children.
    ProgressConnection* GetChildSignalTarget() override { return OnCreatorThread() ? parentSignalTarget : nullptr; }
    void DetachParent(const ProgressConnection* gone) override
    {
        if (parentSignalTarget == gone)
            parentSignalTarget = nullptr;
    }

protected:
    // There is no throttle at this level, so the target gets Signal and applies its own interval.
    // PaidSignal stays the empty inherited one.
    void ChangeSignal()
    {
        if (parentSignalTarget)
            parentSignalTarget->Signal();
    }

    ProgressConnection* parentSignalTarget;
};

// ---- value kinds -------------------------------------------------------------------------

// Without maximum: every value change is a pulse.
template <class Sig>
class ProgressConnectionPureIndeterminate : public Sig {
public:
    ProgressConnectionPureIndeterminate(const ProgressConnectionSignalingArgs& s, const ProgressConnectionValueArgs&)
        : Sig(s)
    {
    }

    // Amounts are ignored. Pulse does nothing off the creating thread, so changes made elsewhere
    // leave no trace.
    void IncValue() override { this->Pulse(); }
    void AddValue(uint64_t) override { this->Pulse(); }
    void SetValue(uint64_t) override { this->Pulse(); }
    uint64_t GetMaxValue() const override { return 0; }
    double GetCompleteness() const override { return ProgressInfo::PROGRESS_COMPLETENESS_INDETERMINATE; }
    // There is no range a nested progress could pay into.
    ProgressConnection* GetChildValueTarget() override { return nullptr; }
};

// Without maximum, nested: pays its whole share when it ends normally.
template <class Sig>
class ProgressConnectionParentOnlyIncremental : public ProgressConnectionPureIndeterminate<Sig> {
public:
    ProgressConnectionParentOnlyIncremental(const ProgressConnectionSignalingArgs& s,
                                            const ProgressConnectionValueArgs& v)
        : ProgressConnectionPureIndeterminate<Sig>(s, v), parentValueTarget(v.parentValueTarget), share(v.share)
    {
    }

    void Finish(bool canceled) override
    {
        // All or nothing: with no maximum there is no partial value to settle, so a canceled
        // progress pays nothing.
        if (!canceled && parentValueTarget)
            parentValueTarget->AddValue(share);
    }
    void DetachParent(const ProgressConnection* gone) override
    {
        if (parentValueTarget == gone)
            parentValueTarget = nullptr;
        // The same ancestor can be both value and signal target; without this call the signal
        // pointer would stay behind.
        Sig::DetachParent(gone);
    }

protected:
    ProgressConnection* parentValueTarget;
    const uint64_t share;
};

template <class Sig, class Counter>
class ProgressConnectionSelfOnlyIncremental : public Sig {
public:
    using value_type = typename Counter::value_type;

    ProgressConnectionSelfOnlyIncremental(const ProgressConnectionSignalingArgs& s, const ProgressConnectionValueArgs& v)
        : Sig(s), maxValue(static_cast<value_type>(v.maxValue))
    {
    }

    void IncValue() override { Changed(counter.Increment()); }
    void AddValue(uint64_t amount) override { Changed(counter.Add(amount)); }
    void SetValue(uint64_t value) override
    {
        // A value the counter refuses neither alters the shown value nor signals.
        if (counter.TrySet(value))
            Changed(static_cast<value_type>(value));
    }
    uint64_t GetMaxValue() const override { return maxValue; }
    double GetCompleteness() const override
    {
        const value_type c = clampedValue.load(std::memory_order_relaxed);
        // The maximum is not zero here, as ProgressConnection::Create sends zero to the
        // indeterminate classes. A shown value of 50 out of 200 gives 0.25.
        return c < maxValue ? static_cast<double>(c) / static_cast<double>(maxValue) : 1.0;
    }
    // Handed out on any thread, unlike the signal target: AddValue goes to the atomic counter
    // first, and Clamp then keeps other threads from signaling.
    ProgressConnection* GetChildValueTarget() override { return this; }

protected:
    // On the creating thread only: limits to the maximum and keeps it as the shown value.
    bool Clamp(value_type n, value_type& c)
    {
        // The counter has already taken the change, so nothing is lost: if a worker adds 30 and
        // the creating thread then adds 1, n is 31 in that second call.
        if (!this->OnCreatorThread())
            return false;
        c = n < maxValue ? n : maxValue;
        clampedValue.store(c, std::memory_order_relaxed);
        return true;
    }

    const value_type maxValue;
    Counter counter;
    // Written on the creating thread, yet atomic because GetCompleteness may read it from another.
    std::atomic<value_type> clampedValue{0};

private:
    void Changed(value_type n)
    {
        value_type c;
        if (Clamp(n, c))
            this->ChangeSignal();
    }
};

template <class Sig, class Counter>
class ProgressConnectionSelfAndParentIncremental : public ProgressConnectionSelfOnlyIncremental<Sig, Counter> {
    using Base = ProgressConnectionSelfOnlyIncremental<Sig, Counter>;

public:
    using value_type = typename Base::value_type;

    ProgressConnectionSelfAndParentIncremental(const ProgressConnectionSignalingArgs& s,
                                               const ProgressConnectionValueArgs& v)
        : Base(s, v),
          parentValueTarget(v.parentValueTarget),
          scale(static_cast<double>(v.share) / static_cast<double>(static_cast<value_type>(v.maxValue)))
    {
    }

    // Changed is not virtual and is private in the base, so the three value methods are repeated
    // here; the inherited ones would signal without paying the parent.
    void IncValue() override { Changed(this->counter.Increment()); }
    void AddValue(uint64_t amount) override { Changed(this->counter.Add(amount)); }
    void SetValue(uint64_t value) override
    {
        if (this->counter.TrySet(value))
            Changed(static_cast<value_type>(value));
    }

    void Finish(bool canceled) override
    {
        // Reads the raw counter, so amounts from other threads that were not yet paid are settled
        // too. With maximum 200, share 50 and 100 already paid for, a normal end pays the
        // remaining 25; a cancel at 120 pays 30 - 25 = 5.
        value_type v = this->counter.Load();
        if (!canceled && v < this->maxValue)
            v = this->maxValue;
        const value_type last = lastPropagatedValue.load(std::memory_order_relaxed);
        if (last < v) {
            const uint64_t d = Amount(v, last);
            if (d != 0 && parentValueTarget)
                parentValueTarget->AddValue(d);
        }
    }
    void DetachParent(const ProgressConnection* gone) override
    {
        if (parentValueTarget == gone)
            parentValueTarget = nullptr;
        Sig::DetachParent(gone);
    }

private:
    // Truncates both totals and then subtracts, so rounding losses don't add up over many steps.
    // With scale 0.25, going from 0 to 3 pays 0 and from 0 to 4 pays 1. A step back from 8 to 4
    // gives 1 - 2, which wraps to 2^64 - 1 and stands for minus one.
    uint64_t Amount(value_type to, value_type from) const
    {
        return static_cast<uint64_t>(TruncateToInt64(static_cast<double>(to) * scale)) -
               static_cast<uint64_t>(TruncateToInt64(static_cast<double>(from) * scale));
    }

    void Changed(value_type n)
    {
        value_type c;
        if (!this->Clamp(n, c))
            return;
        const uint64_t d = Amount(c, lastPropagatedValue.load(std::memory_order_relaxed));
        if (d != 0) {
            // Tells only the own observer, since the parent's AddValue below sends the parent's
            // signal itself.
            this->PaidSignal();
            if (parentValueTarget)
                parentValueTarget->AddValue(d);
            // Moves only when something was paid. Steps too small to yield a whole unit stay
            // counted from the old value until together they do.
            lastPropagatedValue.store(c, std::memory_order_relaxed);
        } else {
            // Nothing reached the parent by value, so the signal has to climb by the signal target
            // instead.
            this->ChangeSignal();
        }
    }

    ProgressConnection* parentValueTarget;
    // Parent units per own unit: share 50 over maximum 200 gives 0.25.
    const double scale;
    // The own value up to which the parent has been paid, not the amount paid.
    std::atomic<value_type> lastPropagatedValue{0};
};

} // namespace Private
