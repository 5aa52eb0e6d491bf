/*
 * Translates progress events into calls on the status callback and installs itself as the shared
 * provider through one static factory object. A progress then gets a fresh ProgressDelegate, which
 * holds no state, since each event reads the callback or uses its static forwarders.
 */
#include "common/progress/ProgressToStatusCallback.h"

#include "common/progress/ProgressDelegateProvider.h"

namespace ProgressToStatusCallback {

namespace {

// Gives the forwarders' protected instance pointer to the delegate.
class StatusAccess : public IStatusCallback {
public:
    static IStatusCallback* Current() { return mp_instance.load(std::memory_order_acquire); }
};

} // namespace

std::wstring IdToStatusText(const std::string& id)
{
    std::wstring text;
    text.reserve(id.size());
    for (char c : id) {
        // Without the cast, a byte from 0x80 up would be negative where char is signed and would
        // pass the test below. Byte 0x41 stays 0x41 and 0xE9 becomes 0xFFE9; a UTF-8 letter of two
        // bytes gives two characters.
        const auto b = static_cast<unsigned char>(c);
        text.push_back(b < 0x80 ? static_cast<wchar_t>(b) : static_cast<wchar_t>(0xFF00u | b));
    }
    return text;
}

void ProgressDelegate::OnProgressStarted(const ProgressInfo& info)
{
    const std::wstring text = IdToStatusText(info.GetProgressId());
    // The id is shown as it is, not taken as a format.
    IStatusCallback::STATUS_BEGIN(0.0, static_cast<double>(info.GetProgressMaxValue()), L"%s", text.c_str());
}

void ProgressDelegate::OnProgressAdvanced(const ProgressInfo& info)
{
    // Read once, so the null test and the calls below use the same pointer.
    IStatusCallback* callback = StatusAccess::Current();
    if (!callback)
        return;
    const uint64_t maxValue = info.GetProgressMaxValue();
    // Completeness is a fraction but the range was begun in units: 0.25 of 200 is sent as 50.
    // Without a maximum there is nothing to scale, so the count stays at 0.
    if (maxValue == 0)
        callback->StatusCount(0.0);
    else
        callback->StatusCount(info.GetProgressCompleteness() * static_cast<double>(maxValue));
}

void ProgressDelegate::OnProgressFinished(const ProgressInfo&)
{
    IStatusCallback::STATUS_END();
}

bool ProgressDelegate::IsProgressCanceled() const
{
    return IStatusCallback::STATUS_GET_ABORT();
}

namespace {

boost::shared_ptr<IProgressDelegate> ProvideStatusDelegate(const ProgressInfo&)
{
    return boost::shared_ptr<IProgressDelegate>(new ProgressDelegate);
}

} // namespace

ProgressDelegateFactory::ProgressDelegateFactory()
{
    ProgressDelegateProvider::SetSharedProvider(&ProvideStatusDelegate);
}

ProgressDelegateFactory::~ProgressDelegateFactory()
{
    ProgressDelegateProvider::SetSharedProvider({});
}

// Built while the library loads, destroyed when it unloads.
ProgressDelegateFactory ProgressDelegateFactory::mg_instance;

} // namespace ProgressToStatusCallback
