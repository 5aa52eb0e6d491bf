#include "platform/win/window/RecordingWindow.h"

#include "platform/win/system/Threads.h"

namespace hvn::win {

namespace {

const wchar_t kClassName[] = L"HvnRecordingWindow";
const wchar_t kDoubleClickClassName[] = L"HvnRecordingWindowDbl";

void RegisterOnce(WNDPROC proc)
{
    static const bool registered = [proc] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = proc;
        wc.lpszClassName = kClassName;
        const bool plain = RegisterClassW(&wc) != 0;
        wc.style = CS_DBLCLKS;
        wc.lpszClassName = kDoubleClickClassName;
        return RegisterClassW(&wc) != 0 && plain;
    }();
    (void)registered;
}

} // namespace

RecordingWindow::RecordingWindow(UINT first, UINT last) : RecordingWindow(Options{}, first, last) {}

RecordingWindow::RecordingWindow(const Options& options, UINT first, UINT last)
    : m_handler(options.handler), m_first(first), m_last(last)
{
    RegisterOnce(&RecordingWindow::Procedure);
    const RECT& r = options.rect;
    m_hwnd = CreateWindowExW(options.exStyle, options.doubleClicks ? kDoubleClickClassName : kClassName, L"",
                             options.style, r.left, r.top, r.right - r.left, r.bottom - r.top, options.parent,
                             reinterpret_cast<HMENU>(static_cast<intptr_t>(options.id)), nullptr, this);
}

void RecordingWindow::SetHandler(Handler handler)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_handler = std::move(handler);
}

std::vector<UINT> RecordingWindow::Numbers() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<UINT> out;
    for (const auto& m : m_messages)
        out.push_back(m.message);
    return out;
}

RecordingWindow::~RecordingWindow()
{
    if (!m_hwnd)
        return;
    // Stops recording first, so that a destroy refused on a foreign thread leaves no dangling owner.
    SetWindowLongPtrW(m_hwnd, GWLP_USERDATA, 0);
    DestroyWindow(m_hwnd);
}

void RecordingWindow::TreatLParamAsText(UINT message)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_textMessages.insert(message);
}

void RecordingWindow::RecordRange(UINT first, UINT last)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_first = first;
    m_last = last;
}

std::vector<RecordedMessage> RecordingWindow::Messages() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_messages;
}

std::vector<RecordedMessage> RecordingWindow::Take()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<RecordedMessage> out;
    out.swap(m_messages);
    return out;
}

void RecordingWindow::Clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_messages.clear();
}

void RecordingWindow::Record(UINT message, WPARAM wParam, LPARAM lParam)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (message < m_first || message > m_last)
        return;
    RecordedMessage r{message, wParam, lParam, GetCurrentThreadId(), {}};
    if (m_textMessages.count(message) && lParam)
        r.text = reinterpret_cast<const wchar_t*>(lParam);
    m_messages.push_back(std::move(r));
}

LRESULT RecordingWindow::Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        auto cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
    }
    auto self = reinterpret_cast<RecordingWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!self)
        return DefWindowProcW(hwnd, message, wParam, lParam);
    self->Record(message, wParam, lParam);
    Handler handler;
    {
        std::lock_guard<std::mutex> lock(self->m_mutex);
        handler = self->m_handler;
    }
    if (handler)
        if (std::optional<LRESULT> answer = handler(hwnd, message, wParam, lParam))
            return *answer;
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

} // namespace hvn::win
