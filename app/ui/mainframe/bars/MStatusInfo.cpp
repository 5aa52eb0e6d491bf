/*
 * Holds the current status text and the texts and positions of two progress levels, and passes
 * them to a window or to a progress object. FormatStatus and SetStatusText meet in ApplyText,
 * where the flags decide whether a text is stored, given to the progress level or sent. A sent
 * message carries the record's own address, a posted one a copy. The record made last is the one
 * GetInstance gives.
 */
#include "ui/mainframe/bars/MStatusInfo.h"

#include <atomic>
#include <cstdarg>
#include <memory>

#include "platform/mfc/CWinApp.h"
#include "platform/mfc/CWnd.h"
#include "platform/win/Format.h"
#include "platform/win/system/Threads.h"
#include "platform/win/window/Window.h"

namespace {
std::atomic<MStatusInfo*> g_instance{nullptr};
} // namespace

MStatusInfo::MStatusInfo(HWND target) : m_target(target)
{
    g_instance = this;
}

MStatusInfo::~MStatusInfo()
{
    m_progress.reset();
    MStatusInfo* self = this;
    // Cleared only while it still names this record, so a newer one stays registered.
    g_instance.compare_exchange_strong(self, nullptr);
}

MStatusInfo* MStatusInfo::GetInstance()
{
    return g_instance;
}

bool MStatusInfo::SendStatus(int16_t kind)
{
    if (m_progress && (m_level == 0 || m_level == 1)) {
        // Copied because the pump can run handlers that change m_level; the index used below then
        // stays 0 or 1.
        const int level = m_level;
        const bool cancelled = m_progress->PumpAndCancelled();
        m_progress->SetLevel(level, m_positions[level], m_levelTexts[level]);
        return cancelled;
    }
    m_kind = kind;
    // The call returns after the window has handled the message, so the record outlives that
    // handling; a receiver must not keep the address.
    if (m_target)
        SendMessageW(m_target, WM_STATUS_INFO, 0, reinterpret_cast<LPARAM>(this));
    return false;
}

void MStatusInfo::ApplyText(const std::wstring& text)
{
    if (!(m_flags & KeepText))
        m_text = text.c_str();
    // Nothing is sent in this mode: level 1 takes the text over, while at another level it just
    // stays in m_text.
    if (m_flags & ProgressMode) {
        if (m_level == 1) {
            m_levelTexts[1] = m_text;
            if (m_progress)
                m_progress->SetLevel(1, m_positions[1], m_levelTexts[1]);
        }
        return;
    }
    if (!(m_flags & FormatOnly))
        SendStatus(1);
}

void MStatusInfo::FormatStatus(const wchar_t* format, ...)
{
    std::wstring text;
    // With KeepText the result would not be stored, so the formatting is left out.
    if (format && !(m_flags & KeepText)) {
        va_list args;
        va_start(args, format);
        text = hvn::win::VFormatW(format, args);
        va_end(args);
    }
    ApplyText(text);
}

void MStatusInfo::SetStatusText(const CString& text)
{
    ApplyText(text.GetString());
}

HWND MStatusInfo::GetThreadMainWindow() const
{
    HWND main = m_target;
    if (CWnd* window = AfxGetMainWnd(); window && window->m_hWnd)
        main = window->m_hWnd;
    // A window of another thread counts as none, since sending to it would make this thread wait
    // for that one.
    if (!main || !IsWindow(main) || GetWindowThreadProcessId(main, nullptr) != GetCurrentThreadId())
        return nullptr;
    return main;
}

void MStatusInfo::DeliverText(const CString& text, bool posted)
{
    // The text shown from now on is the document's, not the kernel callback's: the idle
    // reset that follows the callback's texts leaves it.
    m_textSetByCallback = false;
    // Keeps SetStatusText from sending to m_target by itself; the text goes to the thread's main
    // window below.
    m_flags |= FormatOnly;
    SetStatusText(text);
    m_kind = 1;
    HWND main = GetThreadMainWindow();
    if (posted) {
        if (main) {
            // A posted message is handled later, when the record may already hold another text, so
            // a copy travels with it.
            auto copy = std::make_shared<PostedStatusText>();
            copy->kind = m_kind;
            copy->text = m_text;
            // Read now because the move in the next statement gives the pointer away.
            const LPARAM address = reinterpret_cast<LPARAM>(copy.get());
            hvn::win::PostMessageWithPayload(main, WM_STATUS_INFO, kPostedStatusText, address, std::move(copy));
        }
        return;
    }
    if (main)
        SendMessageW(main, WM_STATUS_INFO, 0, reinterpret_cast<LPARAM>(this));
    m_flags &= ~uint32_t(FormatOnly);
}

bool MStatusInfo::StepProgress(int step, const wchar_t* format, ...)
{
    if (!(m_flags & ProgressMode) || m_level != 1)
        return false;
    if (format) {
        va_list args;
        va_start(args, format);
        m_levelTexts[1] = hvn::win::VFormatW(format, args).c_str();
        va_end(args);
    }
    // With a threshold of 10, step 9 stores its text and answers false, while step 10 reaches the
    // progress object and returns its answer.
    if (m_progress && step >= m_stepThreshold)
        return m_progress->Step(step, m_levelTexts[1]);
    return false;
}
