#pragma once
// The node of the progress tree behind each reporter: holds the delegate, the current mode
// (startup, reporting, finished, canceled) and the link to the parent; and the stop
// controllers through which cancellation travels between a progress and its parent.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <boost/enable_shared_from_this.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include "common/CommonExport.h"
#include "common/progress/ProgressConnection.h"
#include "common/progress/ProgressDelegate.h"

namespace Private {

// Answers whether a progress is canceled. Shared between a progress and its children
// where the table of Create says so.
class HVN_COMMON_API ProgressStopController : public IProgressCancelFlag {
public:
    virtual bool IsCancelAllowed() const = 0;

    // parent: the parent progress's stop controller (empty for a top-level progress).
    static boost::shared_ptr<ProgressStopController> Create(const boost::shared_ptr<ProgressStopController>& parent,
                                                            const boost::shared_ptr<IProgressDelegate>& delegate,
                                                            bool allowToCancel);
};

// Never reports a cancel.
class HVN_COMMON_API ProgressStopControllerStub : public ProgressStopController,
                                                  public boost::enable_shared_from_this<ProgressStopControllerStub> {
public:
    bool IsCancelFlagOn() override { return false; }
    bool IsCancelAllowed() const override { return false; }
};

// Polls its delegate until it answers true once; the answer is then kept.
class HVN_COMMON_API ProgressStopControllerMaster : public ProgressStopController,
                                                    public boost::enable_shared_from_this<ProgressStopControllerMaster> {
public:
    explicit ProgressStopControllerMaster(boost::shared_ptr<IProgressDelegate> delegate)
        : m_delegate(std::move(delegate))
    {
    }

    bool IsCancelFlagOn() override;
    bool IsCancelAllowed() const override { return true; }

protected:
    friend class ProgressStopControllerNested;
    bool IsMarked() const { return m_canceled.load(std::memory_order_acquire); }
    void Mark() { m_canceled.store(true, std::memory_order_release); }

    // Kept alive here: a child may still ask after its parent's controller has gone.
    boost::shared_ptr<IProgressDelegate> m_delegate;
    std::atomic<bool> m_canceled{false};
};

// A cancel of its own listener also cancels the direct parent; a cancel above reaches it
// through the parent's answer.
class HVN_COMMON_API ProgressStopControllerNested : public ProgressStopControllerMaster {
public:
    ProgressStopControllerNested(boost::shared_ptr<IProgressDelegate> delegate,
                                 boost::shared_ptr<ProgressStopControllerMaster> parent)
        : ProgressStopControllerMaster(std::move(delegate)), m_parent(std::move(parent))
    {
    }

    bool IsCancelFlagOn() override;

private:
    boost::shared_ptr<ProgressStopControllerMaster> m_parent;
};

class HVN_COMMON_API ProgressController : public IProgressDelegate,
                                          public boost::enable_shared_from_this<ProgressController> {
public:
    class ModeGeneric;
    class ModeStartup;
    class ModeReporting;
    class ModeTerminal;
    class ModeFinished;
    class ModeCanceled;

    static const char* const kIllegalAccess;     // "illegal access to progress controller in the current mode"
    static const char* const kFractionOutOfRange; // "nested progress percentage is out of range"

    // A delegate that is a controller handed out for a nested progress is that controller;
    // else a new controller over the delegate, the shared provider's or the stub.
    static boost::shared_ptr<ProgressController> Create(boost::shared_ptr<IProgressDelegate> delegate,
                                                        const std::string& id, uint64_t maxValue,
                                                        bool allowToCancel);
    // The delegate for a nested progress covering fraction (0.0 to 1.0) of this one's range.
    static boost::shared_ptr<IProgressDelegate> PreStartNested(const boost::shared_ptr<ProgressController>& controller,
                                                               double fraction);

    ~ProgressController() override;

    void SetParent(boost::shared_ptr<ProgressController> parent);
    ModeGeneric& GetMode() { return *m_mode; }
    const boost::shared_ptr<IProgressDelegate>& GetDelegate() const { return m_delegate; }

private:
    explicit ProgressController(boost::shared_ptr<IProgressDelegate> delegate);
    ProgressController(const ProgressController&) = delete;
    ProgressController& operator=(const ProgressController&) = delete;

    // Installs the new mode and hands back the old one, which the caller (often the old
    // mode itself) deletes when it is done.
    std::unique_ptr<ModeGeneric> ReplaceMode(std::unique_ptr<ModeGeneric> mode);
    bool IsStubDelegated() const;
    // An ancestor ends first: this progress and its descendants forget its connection.
    void DetachFromEndingAncestor(const ProgressConnection* gone);

    boost::shared_ptr<IProgressDelegate> m_delegate;
    std::unique_ptr<ModeGeneric> m_mode;
    boost::shared_ptr<ProgressController> m_parent;
};

class HVN_COMMON_API ProgressController::ModeGeneric : public IProgressInfo {
public:
    ~ModeGeneric() override;
    virtual void SetId(const std::string& id);
    virtual void SetMaxValue(uint64_t maxValue);
    virtual void SetAllowToCancel(bool allowToCancel);
    virtual void StartReporting(IProgressReporter*& connection, IProgressCancelFlag*& cancelFlag);
    virtual void FinishReporting(IProgressReporter* connection, IProgressCancelFlag* cancelFlag);
    virtual boost::shared_ptr<IProgressDelegate> CreateNested(double fraction);
};

class HVN_COMMON_API ProgressController::ModeStartup : public ModeGeneric {
public:
    explicit ModeStartup(ProgressController& controller) : m_controller(controller) {}

    const std::string& GetId() const override { return m_id; }
    uint64_t GetMaxValue() const override { return m_maxValue; }
    bool GetAllowToCancel() const override { return m_allowToCancel; }
    double GetCompleteness() const override;

    void SetId(const std::string& id) override { m_id = id; }
    void SetMaxValue(uint64_t maxValue) override { m_maxValue = maxValue; }
    void SetAllowToCancel(bool allowToCancel) override;
    void StartReporting(IProgressReporter*& connection, IProgressCancelFlag*& cancelFlag) override;

    void SetNestedFraction(double fraction) { m_nestedFraction = fraction; }
    double GetNestedFraction() const { return m_nestedFraction; }

private:
    ProgressController& m_controller;
    std::string m_id;
    uint64_t m_maxValue = 0;
    bool m_allowToCancel = false;
    double m_nestedFraction = -1.0;
};

class HVN_COMMON_API ProgressController::ModeReporting : public ModeGeneric, public IProgressObserver {
public:
    explicit ModeReporting(const ModeStartup& startup, ProgressController& controller);
    ~ModeReporting() override;

    const std::string& GetId() const override { return m_id; }
    uint64_t GetMaxValue() const override { return m_connection->GetMaxValue(); }
    bool GetAllowToCancel() const override { return m_stopController->IsCancelAllowed(); }
    double GetCompleteness() const override { return m_connection->GetCompleteness(); }

    void FinishReporting(IProgressReporter* connection, IProgressCancelFlag* cancelFlag) override;
    boost::shared_ptr<IProgressDelegate> CreateNested(double fraction) override;

    void NotifyAdvanced(const ProgressInfo& info) override;
    void NotifyMessage(const std::string& name, const boost::any& value) override;

    ProgressConnection& GetConnection() { return *m_connection; }
    const boost::shared_ptr<ProgressStopController>& GetStopController() const { return m_stopController; }

private:
    friend class ProgressController;

    ProgressController& m_controller;
    std::string m_id;
    std::unique_ptr<ProgressConnection> m_connection;
    boost::shared_ptr<ProgressStopController> m_stopController;
    // Children that may still be reporting when this progress ends.
    std::vector<boost::weak_ptr<ProgressController>> m_children;
    size_t m_pruneAt = 16;
};

class HVN_COMMON_API ProgressController::ModeTerminal : public ModeGeneric {
public:
    ModeTerminal(std::string id, uint64_t maxValue) : m_id(std::move(id)), m_maxValue(maxValue) {}

    const std::string& GetId() const override { return m_id; }
    uint64_t GetMaxValue() const override { return m_maxValue; }
    bool GetAllowToCancel() const override { return false; }

private:
    std::string m_id;
    uint64_t m_maxValue;
};

class HVN_COMMON_API ProgressController::ModeFinished : public ModeTerminal {
public:
    using ModeTerminal::ModeTerminal;
    double GetCompleteness() const override { return 1.0; }
};

class HVN_COMMON_API ProgressController::ModeCanceled : public ModeTerminal {
public:
    ModeCanceled(std::string id, uint64_t maxValue, double completeness)
        : ModeTerminal(std::move(id), maxValue), m_completeness(completeness)
    {
    }
    double GetCompleteness() const override { return m_completeness; }

private:
    double m_completeness;
};

} // namespace Private
