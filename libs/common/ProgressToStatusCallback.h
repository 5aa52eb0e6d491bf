#pragma once
// Connects the progress framework to the status callback: while this library is loaded,
// a progress that nobody listens to reports to the published status callback.
#include "common/CommonExport.h"
#include "common/progress/IStatusCallback.h"
#include "common/progress/ProgressDelegate.h"

namespace ProgressToStatusCallback {

class HVN_COMMON_API ProgressDelegate : public IProgressDelegate {
public:
    // Begins a status range 0..maximum with the id as its text.
    void OnProgressStarted(const ProgressInfo& info) override;
    void OnProgressAdvanced(const ProgressInfo& info) override;
    void OnProgressFinished(const ProgressInfo& info) override;
    bool IsProgressCanceled() const override;
};

// Its one instance installs the delegate's provider as the shared provider when the library
// loads, and an empty provider when it unloads.
class HVN_COMMON_API ProgressDelegateFactory {
public:
    ProgressDelegateFactory();
    ~ProgressDelegateFactory();
    ProgressDelegateFactory(const ProgressDelegateFactory&) = delete;
    ProgressDelegateFactory& operator=(const ProgressDelegateFactory&) = delete;

    static ProgressDelegateFactory mg_instance;
};

// The progress id as the status bar shows it: each byte one character, bytes from 0x80
// widened with their sign (0xFF80 to 0xFFFF).
HVN_COMMON_API std::wstring IdToStatusText(const std::string& id);

} // namespace ProgressToStatusCallback
