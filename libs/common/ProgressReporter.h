/*
 * Layers the reporters in three steps: a base that holds the link to the controller, a middle
 * layer with the value operators or the pulse, and a top layer that adds named methods, the abort
 * query and nesting. Whether a progress has a maximum is settled by which branch is constructed.
 * There are no virtual functions, so code works with the concrete type.
 */
#pragma once
// The objects long operations hold while they work: constructing one starts a progress,
// destroying it ends it. Value operations go straight to the connection.
#include <cstdint>
#include <string>

#include <boost/any.hpp>
#include <boost/shared_ptr.hpp>

#include "common/CommonExport.h"
#include "common/progress/ProgressDelegate.h"

namespace Private {
// Forward declarations are enough because the header holds only pointers to these types; code that
// calls through them needs the full definitions.
class IProgressReporter;
class ProgressController;
} // namespace Private

class HVN_COMMON_API BaseProgressReporter {
public:
    // A copy would share the controller and finish the same progress a second time in its own
    // destructor.
    BaseProgressReporter(const BaseProgressReporter&) = delete;
    BaseProgressReporter& operator=(const BaseProgressReporter&) = delete;

    void SendNotification(const std::string& name, const boost::any& value);
    // The delegate for a nested progress covering fraction (0.0 to 1.0) of this one's range;
    // the nested reporter must end before this one.
    boost::shared_ptr<IProgressDelegate> PreStartNestedProgress(double fraction);
    // Only reports the flag. Nothing here stops the work, so a long operation has to ask regularly
    // and leave by itself.
    bool IsCanceled() const;

protected:
    BaseProgressReporter(boost::shared_ptr<IProgressDelegate> delegate, const std::string& id, uint64_t maxValue,
                         bool allowToCancel);
    // Protected and not virtual: a reporter is destroyed as its concrete type, not through a base
    // pointer.
    ~BaseProgressReporter();

    // Both raw pointers are filled while the constructor runs and handed back to the mode in the
    // destructor; the reporter does not delete them.
    Private::IProgressReporter* m_connection = nullptr;
    Private::IProgressCancelFlag* m_cancelFlag = nullptr;
    // Kept for the reporter's whole life, because the destructor needs its mode to finish the
    // progress.
    boost::shared_ptr<Private::ProgressController> m_controller;
};

class HVN_COMMON_API IncrementalProgressReporter : public BaseProgressReporter {
public:
    IncrementalProgressReporter(boost::shared_ptr<IProgressDelegate> delegate, const std::string& id,
                                uint64_t maxValue, bool allowToCancel);
    IncrementalProgressReporter(const std::string& id, uint64_t maxValue, bool allowToCancel,
                                boost::shared_ptr<IProgressDelegate> delegate);

    // Returns void, so assignments of a value cannot be chained.
    void operator=(uint64_t value);
    void operator++();
    void operator+=(uint64_t amount);
};

class HVN_COMMON_API IndeterminateProgressReporter : public BaseProgressReporter {
public:
    IndeterminateProgressReporter(boost::shared_ptr<IProgressDelegate> delegate, const std::string& id,
                                  bool allowToCancel);
    IndeterminateProgressReporter(const std::string& id, bool allowToCancel,
                                  boost::shared_ptr<IProgressDelegate> delegate);

    void Pulse();
};

// The using-declaration below is needed because the class's own implicit copy assignment hides the
// inherited operator=; without it, assigning a number would not compile. The ++ and += operators
// are not hidden.
class HVN_COMMON_API IncrementalProgress : public IncrementalProgressReporter {
public:
    IncrementalProgress(boost::shared_ptr<IProgressDelegate> delegate, const std::string& id, uint64_t maxValue,
                        bool allowToCancel);
    IncrementalProgress(const std::string& id, uint64_t maxValue, bool allowToCancel,
                        boost::shared_ptr<IProgressDelegate> delegate);

    using IncrementalProgressReporter::operator=;

    void SetValue(uint64_t value);
    void AddValue(uint64_t amount);
    void IncValue();
    bool IsAborted() const;
    boost::shared_ptr<IProgressDelegate> CreateNestedReporter(double fraction);
};

class HVN_COMMON_API IndeterminateProgress : public IndeterminateProgressReporter {
public:
    IndeterminateProgress(boost::shared_ptr<IProgressDelegate> delegate, const std::string& id, bool allowToCancel);
    IndeterminateProgress(const std::string& id, bool allowToCancel, boost::shared_ptr<IProgressDelegate> delegate);

    bool IsAborted() const;
    boost::shared_ptr<IProgressDelegate> CreateNestedReporter(double fraction);
};
