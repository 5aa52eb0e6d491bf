#pragma once
// The message box of the library: the familiar button sets and icons plus sets of its own
// (yes to all, no to all, ignore all, skip, close, end), a Help button, and a check box
// ("do not ask again") whose answer is remembered per message in the profile section
// "Questions", so that a remembered question is answered without showing anything.
#include <cstdarg>
#include <memory>
#include <vector>

#include "dyndialog/DynDialogExport.h"
#include "dyndialog/dialogs/CDialogDynamic.h"
#include "platform/mfc/AfxControls.h"
#include "platform/mfc/AfxGdi.h"

class HVN_DYNDIALOG_API CDialogMessage : public CDialogDynamic {
public:
    // The flags word beyond the button set (0x0F), icon (0xF0) and default button (0xF00).
    static constexpr UINT kCaptionIsId = 0x01000000;
    static constexpr UINT kFormatIsId = 0x02000000;
    static constexpr UINT kCheckBox = 0x04000000;
    static constexpr UINT kRemember = 0x08000000; // the static entry points, with kFormatIsId
    static constexpr UINT kCheckBoxTicked = 0x10000000;
    // Added to a result when the check box was ticked (the button was not Cancel).
    static constexpr UINT kTicked = 0x8000;
    static constexpr UINT kCheckBoxId = 0x8000;
    static constexpr UINT kHelpButton = 15;
    static constexpr int kMaxMessage = 2047;

    // A caption or format flagged as an identifier is loaded from the resource chain; the
    // message is formatted printf-style and cut to 2047 characters.
    CDialogMessage(const wchar_t* caption, CWnd* parent, UINT flags, UINT helpId, const wchar_t* format, ...);
    CDialogMessage(const wchar_t* caption, CWnd* parent, UINT flags, UINT helpId, const wchar_t* format,
                   va_list args);
    ~CDialogMessage() override;

    // Shows the message (or answers a remembered question at once) with the check-box
    // caption of the type; the pressed button's identifier.
    static UINT ShowMessage(const wchar_t* caption, CWnd* parent, UINT flags, UINT helpId, const wchar_t* format, ...);
    static UINT ShowMessageEx(const wchar_t* caption, CWnd* parent, UINT flags, UINT helpId, CString checkCaption,
                              const wchar_t* format, ...);

    // A new message, re-measured and moved when the dialog is shown.
    void SetMessage(const wchar_t* format, ...);
    void SetMessage(const wchar_t* format, va_list args);
    void SetCheckboxCaption(const CString& caption) { m_checkCaption = caption; }
    const CString& GetMessageText() const { return m_message; }
    BOOL HasDontAskThisQuestionCheckBox() const { return (m_flags & kCheckBox) != 0; }

    // Whether the question `id` is still to be asked (no ticked answer is stored).
    static bool ShouldAsk(UINT id);
    // The stored answer without kTicked (0 when none).
    static UINT LoadAnswer(UINT id);
    // Stores a ticked answer (else 0); the answer without kTicked.
    static UINT StoreAnswer(UINT id, UINT answer);
    // Forgets every remembered answer (nothing without a registry key).
    static void ClearAllAnswers();

    // Whether the last ShowMessage or ShowMessageEx showed its dialog.
    static bool mg_message_was_shown;

protected:
    static UINT _ShowMessage(const wchar_t* caption, CWnd* parent, UINT flags, UINT helpId, CString checkCaption,
                             const wchar_t* format, va_list args);
    BOOL _InitControls() override;
    void _ApplyMessage();
    void _RepositionDontAskQuestionCheckBox();
    void OnPaint();
    void OnButton(UINT id);
    DECLARE_MESSAGE_MAP()

private:
    void _Init(const wchar_t* caption, UINT flags, const wchar_t* format, va_list* args);
    void _Format(const wchar_t* format, va_list args);
    CString _DefaultCheckCaption() const;
    // The message measured into the text rectangle in the message font (or the window's).
    void _MeasureMessage();

    CFont m_font;
    HICON m_icon = nullptr;
    RECT m_iconRect{0, 0, 0, 0};
    UINT m_flags = 0;
    CString m_message;
    RECT m_textRect{0, 0, 0, 0};
    UINT m_helpId = 0;
    CString m_checkCaption;
    std::vector<std::unique_ptr<CButton>> m_buttons;
    CButton m_check;
    bool m_shown = false; // initialised at least once
};
