#pragma once
// A window that records every message it receives, for tests of code that sends messages.
// It belongs to the thread that constructs it and must be destroyed on that thread.
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/win/Export.h"
#include "platform/win/window/Window.h"

namespace hvn::win {

struct RecordedMessage {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD threadId;  // the thread the procedure ran on
    std::wstring text; // lParam read as a wide text, for messages marked as carrying one

    bool operator==(const RecordedMessage&) const = default;
};

class HVN_PLATFORM_API RecordingWindow {
public:
    // Answers a message in place of the default procedure; nullopt leaves it to the default.
    using Handler = std::function<std::optional<LRESULT>(HWND, UINT, WPARAM, LPARAM)>;

    struct Options {
        DWORD style = WS_OVERLAPPED;
        DWORD exStyle = 0;
        HWND parent = nullptr;
        RECT rect{0, 0, 100, 100}; // x, y, right, bottom as CreateWindowExW takes them
        int id = 0;
        bool doubleClicks = false; // a class with CS_DBLCLKS
        Handler handler;           // from creation on
    };

    // Records messages numbered first to last (default: all, from creation on).
    explicit RecordingWindow(UINT first = 0, UINT last = 0xFFFFFFFFu);
    explicit RecordingWindow(const Options& options, UINT first = 0, UINT last = 0xFFFFFFFFu);
    ~RecordingWindow();
    RecordingWindow(const RecordingWindow&) = delete;
    RecordingWindow& operator=(const RecordingWindow&) = delete;

    HWND Handle() const { return m_hwnd; }
    void SetHandler(Handler handler);
    // The message numbers recorded so far.
    std::vector<UINT> Numbers() const;

    // Messages with this number carry a text in lParam, copied when they arrive.
    void TreatLParamAsText(UINT message);
    // Only messages in [first, last] are recorded (default: all).
    void RecordRange(UINT first, UINT last);

    std::vector<RecordedMessage> Messages() const;
    // The recorded messages, then forgets them.
    std::vector<RecordedMessage> Take();
    void Clear();

private:
    static LRESULT Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    void Record(UINT message, WPARAM wParam, LPARAM lParam);

    HWND m_hwnd = nullptr;
    mutable std::mutex m_mutex;
    Handler m_handler;
    std::set<UINT> m_textMessages;
    UINT m_first = 0;
    UINT m_last = 0xFFFFFFFFu;
    std::vector<RecordedMessage> m_messages;
};

} // namespace hvn::win
