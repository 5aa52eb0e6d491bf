/*
 * Turns status calls from the libraries into what the user sees, by four routes: texts through the
 * shared MStatusInfo record, scopes onto the stack of MProgressManager, the progress display into
 * an owned controller, and notices into message boxes. StatusMode must come before the StatusInit
 * call it is meant for, because the display reads the flags when it opens and StatusStop clears
 * them. StatusBegin and StatusEnd must be paired, as one creates the scope and the other deletes
 * it.
 */
#include "ui/mainframe/bars/ApplicationStatusCallback.h"

#include <string>

#include "common/progress/MProgress.h"
#include "common/strings/ResStringHooks.h"
#include "dyndialog/progress/MProgressController.h"
#include "platform/mfc/CDialog.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/Format.h"
#include "ui/mainframe/bars/MStatusInfo.h"

namespace {

// The function-local static is built on first use, so the services can be set or read without
// regard to the order in which static objects elsewhere are initialised.
ApplicationStatusCallback::Services& TheServices()
{
    static ApplicationStatusCallback::Services services;
    return services;
}

// The string of the language library (the current resource module).
std::wstring ResourceText(unsigned id)
{
    CString text;
    if (!text.LoadString(id))
        return {};
    return text.GetString();
}

// The string the libraries load by id.
std::wstring LibraryText(unsigned id)
{
    std::wstring text;
    if (!HvnResLoadStringEx(text, id))
        text.clear();
    return text;
}

// A null format gives an empty text and leaves the arguments unread.
std::wstring Formatted(const wchar_t* format, va_list args)
{
    return format ? hvn::win::VFormatW(format, args) : std::wstring();
}

// A string that is missing or empty gives an empty text; the arguments are then not read.
std::wstring FormattedResource(unsigned id, va_list args)
{
    const std::wstring format = ResourceText(id);
    return format.empty() ? format : hvn::win::VFormatW(format.c_str(), args);
}

// A main window object without a window handle counts as none, so the progress controller is given
// null in its place.
CWnd* ThreadMainWindow()
{
    CWinThread* thread = AfxGetThread();
    CWnd* main = thread ? thread->GetMainWnd() : nullptr;
    return main && main->GetSafeHwnd() ? main : nullptr;
}

// False when no scope is open.
template <class Action>
bool OnInnermostScope(Action action)
{
    MProgress* top = MProgressManager::GetProgressPointers().back();
    if (!top)
        return false;
    action(*top);
    return true;
}

// The answer is not used: every box here only tells.
void MessageBoxOf(const std::wstring& text, UINT icon)
{
    AfxMessageBox(text.c_str(), MB_OK | icon);
}

} // namespace

void ApplicationStatusCallback::SetServices(Services services)
{
    // The whole set is replaced: a service left empty in the new set is switched off, even if the
    // earlier set had it.
    TheServices() = std::move(services);
}

ApplicationStatusCallback::ApplicationStatusCallback()
{
    StartListen();
}

ApplicationStatusCallback::~ApplicationStatusCallback()
{
    // Withdrawn before the display closes, so that a status call made meanwhile does not find this
    // object through mp_instance.
    StopListen();
    // The main window does not stay disabled behind a display nobody closes.
    m_controller.reset();
}

void ApplicationStatusCallback::StartListen()
{
    // The last instance to start listening takes the place of the one before it, which is not
    // told.
    mp_instance = this;
}

void ApplicationStatusCallback::StopListen()
{
    // A newer instance that replaced this one stays registered.
    IStatusCallback* self = this;
    // The pointer is cleared only while it still holds this object. On a mismatch the exchange
    // writes the registered pointer into its first argument, which is why a local copy is passed.
    mp_instance.compare_exchange_strong(self, nullptr);
}

// ---- status-bar texts ------------------------------------------------------------------------

void ApplicationStatusCallback::Show(short kind, const std::wstring& text)
{
    MStatusInfo* record = MStatusInfo::GetInstance();
    if (!record)
        return;
    // The record's flags are changed for one call and then put back. FormatOnly keeps
    // SetStatusText from sending the text itself, and leaving out KeepText makes sure the new text
    // is stored. ProgressMode stays, so that ApplyText can still give the text to the second
    // progress level.
    const uint32_t flags = record->m_flags;
    // The text is formatted here: the record only stores and sends it.
    record->m_flags = (flags & MStatusInfo::ProgressMode) | MStatusInfo::FormatOnly;
    record->SetStatusText(CString(text.c_str()));
    record->m_flags = flags;
    // Marks the text as the callback's own until DeliverText puts a document's text in its place
    // and clears the mark.
    record->m_textSetByCallback = true;
    if (!(flags & MStatusInfo::ProgressMode))
        record->SendStatus(kind);
}

void ApplicationStatusCallback::Status(unsigned id, va_list args)
{
    // Asked before formatting, so that no string is loaded when there is no record to take it.
    if (MStatusInfo::GetInstance())
        Show(1, FormattedResource(id, args));
}

void ApplicationStatusCallback::Status(const wchar_t* format, va_list args)
{
    if (MStatusInfo::GetInstance())
        Show(1, Formatted(format, args));
}

bool ApplicationStatusCallback::StatusText(short level, const wchar_t* format, va_list args)
{
    if (!MStatusInfo::GetInstance())
        return false;
    Show(level, Formatted(format, args));
    // False even after the text was shown, so the answer does not tell a caller whether a record
    // was there.
    return false;
}

// ---- progress scopes -------------------------------------------------------------------------

bool ApplicationStatusCallback::StatusCount(double position)
{
    return OnInnermostScope([position](MProgress& scope) { scope.SetCurrentPosition(position); });
}

bool ApplicationStatusCallback::StatusInc(double step)
{
    return OnInnermostScope([step](MProgress& scope) { scope.Increment(step); });
}

void ApplicationStatusCallback::StatusBegin(double from, double to, unsigned id, va_list args)
{
    // Id 0 means a scope without a text and is passed on as null. An id whose string cannot be
    // loaded is passed on as an empty text instead, which does set the scope's text. The call goes
    // to the registered instance, which need not be this object.
    const std::wstring format = id ? ResourceText(id) : std::wstring();
    if (IStatusCallback* instance = mp_instance)
        instance->StatusBegin(from, to, id ? format.c_str() : nullptr, args);
}

void ApplicationStatusCallback::StatusBeginHvnResString(double from, double to, unsigned id, va_list args)
{
    // Differs from the overload above in the source of the string: the libraries' loader, not the
    // current resource module.
    const std::wstring format = id ? LibraryText(id) : std::wstring();
    if (IStatusCallback* instance = mp_instance)
        instance->StatusBegin(from, to, id ? format.c_str() : nullptr, args);
}

void ApplicationStatusCallback::StatusBegin(double from, double to, const wchar_t* format, va_list args)
{
    // The stack holds a plain pointer; the scope lives until StatusEnd takes it off and deletes
    // it.
    auto* scope = new MProgress(from, to, false);
    MProgressManager::vector_facade stack = MProgressManager::GetProgressPointers();
    stack.push_back(scope);
    // A nested scope without a format sets no text at all, so it does not overwrite the one the
    // display shows.
    if (format)
        scope->SetText(Formatted(format, args).c_str());
    else if (stack.size() == 1)
        // The outermost scope without a text clears the text the display shows.
        scope->SetText(scope->GetText().c_str());
    scope->Begin(from, to);
}

void ApplicationStatusCallback::StatusEnd()
{
    // One StatusEnd too many finds no scope and does nothing. The scope leaves the stack before it
    // is deleted, so that a lookup of the innermost scope cannot meet a deleted one.
    MProgressManager::vector_facade stack = MProgressManager::GetProgressPointers();
    MProgress* top = stack.back();
    if (!top)
        return;
    stack.pop_back();
    delete top;
}

// ---- the progress display --------------------------------------------------------------------

void ApplicationStatusCallback::StatusMode(uint32_t mode, unsigned short kind, bool foreground)
{
    // Mode 2 with kind 2 gives a dialog with two bars and an abort button. Mode 10 has the bits 2
    // and 8 set and gives a dialog without the button.
    m_dialogMode = (mode & 2) != 0;
    m_twoLevels = kind == 2;
    m_abortButton = (mode & 8) == 0;
    m_foreground = foreground;
}

void ApplicationStatusCallback::StatusInit(unsigned id, va_list args)
{
    const std::wstring format = ResourceText(id);
    StatusInit(format.c_str(), args);
}

void ApplicationStatusCallback::StatusInitHvnResString(unsigned id, va_list args)
{
    const std::wstring format = LibraryText(id);
    StatusInit(format.c_str(), args);
}

void ApplicationStatusCallback::StatusInit(const wchar_t* format, va_list args)
{
    // The formatted title is a temporary that lives until OpenProgressDisplay returns, so its
    // pointer holds for that call and no longer.
    OpenProgressDisplay(Formatted(format, args).c_str());
}

void ApplicationStatusCallback::StatusInitText(const wchar_t* title)
{
    OpenProgressDisplay(title ? title : L"");
}

void ApplicationStatusCallback::OpenProgressDisplay(const wchar_t* title)
{
    CWnd* main = ThreadMainWindow();
    // An earlier display that was not stopped goes first, so that it cannot re-enable the
    // main window behind the new one.
    m_controller.reset();
    if (m_dialogMode)
        m_controller = std::make_unique<MProgressController>(title, m_twoLevels, false, m_abortButton, true, main,
                                                             m_foreground);
    else
        m_controller = std::make_unique<MProgressController>(main);
    // Enabled again when the controller goes.
    m_controller->DisableMainFrameWindow();
}

void ApplicationStatusCallback::StatusStop()
{
    // Closing the display enables the main window again. The flags fall back to false, so a later
    // StatusInit without its own StatusMode opens no dialog.
    m_controller.reset();
    m_dialogMode = m_twoLevels = m_abortButton = m_foreground = false;
}

bool ApplicationStatusCallback::StatusGetAbort()
{
    // Pumping first lets a press of the abort button that still waits in the message queue take
    // effect before the flag is read.
    if (TheServices().pumpBusyScope)
        TheServices().pumpBusyScope();
    return MProgressManager::GetAbortFlag();
}

// ---- message boxes ---------------------------------------------------------------------------

void ApplicationStatusCallback::StatusMessage(unsigned id, va_list args)
{
    MessageBoxOf(FormattedResource(id, args), MB_ICONINFORMATION);
}

void ApplicationStatusCallback::StatusMessage(const wchar_t* format, va_list args)
{
    MessageBoxOf(Formatted(format, args), MB_ICONINFORMATION);
}

void ApplicationStatusCallback::StatusWarning(unsigned id, va_list args)
{
    MessageBoxOf(FormattedResource(id, args), MB_ICONWARNING);
}

void ApplicationStatusCallback::StatusWarning(const wchar_t* format, va_list args)
{
    MessageBoxOf(Formatted(format, args), MB_ICONWARNING);
}

void ApplicationStatusCallback::StatusError(unsigned id, va_list args)
{
    EndFatally(FormattedResource(id, args));
}

void ApplicationStatusCallback::StatusError(const wchar_t* format, va_list args)
{
    EndFatally(Formatted(format, args));
}

void ApplicationStatusCallback::EndFatally(const std::wstring& text)
{
    // The box blocks until it is answered; then the hook runs, and last the process ends. Nothing
    // after a StatusError call is reached, so callers cannot clean up behind it.
    MessageBoxOf(text, MB_ICONERROR);
    // The program cannot go on, but the user's work and the log of what happened must not
    // be lost with it.
    if (TheServices().beforeFatalEnd)
        TheServices().beforeFatalEnd(text);
    AfxAbort();
}
