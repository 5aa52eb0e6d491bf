#include "platform/win/RecordingWindow.h"

#include "platform/win/Threads.h"

namespace hvn::win {

namespace {

const wchar_t kClassName[] = L"HvnRecordingWindow";

void RegisterOnce(WNDPROC proc)
{
    static const bool registered = [proc] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = proc;
        wc.lpszClassName = kClassName;
        return RegisterClassW(&wc) != 0;
    }();
    (void)registered;
}

} // namespace

RecordingWindow::RecordingWindow(UINT first, UINT last) : m_first(first), m_last(last)
{
    RegisterOnce(&RecordingWindow::Procedure);
    m_hwnd = CreateWindowExW(0, kClassName, L"", WS_OVERLAPPED, 0, 0, 100, 100, nullptr, nullptr, nullptr, this);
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
    if (auto self = reinterpret_cast<RecordingWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA)))
        self->Record(message, wParam, lParam);
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

} // namespace hvn::win
