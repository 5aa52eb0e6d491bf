#pragma once
// What every progress event carries: the id, the maximum, whether cancel is allowed and
// how complete the progress is. The framework alone creates the objects behind it.
#include <cstdint>
#include <string>

#include "common/CommonExport.h"

class HVN_COMMON_API ProgressInfo {
public:
    static const double PROGRESS_COMPLETENESS_INDETERMINATE; // -1.0

    const std::string& GetProgressId() const;
    uint64_t GetProgressMaxValue() const;
    bool IsProgressAllowToCancel() const;
    // 0.0 to 1.0, or PROGRESS_COMPLETENESS_INDETERMINATE.
    double GetProgressCompleteness() const;

protected:
    ProgressInfo() = default;
    ~ProgressInfo() = default;
    ProgressInfo(const ProgressInfo&) = default;
    ProgressInfo& operator=(const ProgressInfo&) = default;
};

namespace Private {

// Implemented by every object a ProgressInfo reference refers to.
class HVN_COMMON_API IProgressInfo : public ProgressInfo {
public:
    virtual const std::string& GetId() const = 0;
    virtual uint64_t GetMaxValue() const = 0;
    virtual bool GetAllowToCancel() const = 0;
    virtual double GetCompleteness() const = 0;
    virtual ~IProgressInfo();

protected:
    IProgressInfo() = default;
    IProgressInfo(const IProgressInfo&) = default;
    IProgressInfo& operator=(const IProgressInfo&) = default;
};

// A progress about to be created, as the shared provider sees it. Holds a reference to
// the caller's id: it lives only during the call.
class HVN_COMMON_API InitialProgressInfo : public IProgressInfo {
public:
    InitialProgressInfo(const std::string& id, uint64_t maxValue, bool allowToCancel)
        : m_id(id), m_maxValue(maxValue), m_allowToCancel(allowToCancel)
    {
    }

    const std::string& GetId() const override { return m_id; }
    uint64_t GetMaxValue() const override { return m_maxValue; }
    bool GetAllowToCancel() const override { return m_allowToCancel; }
    double GetCompleteness() const override;

private:
    const std::string& m_id;
    uint64_t m_maxValue;
    bool m_allowToCancel;
};

} // namespace Private
