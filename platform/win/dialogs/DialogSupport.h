#pragma once
// Private to the platform library: what the dialogs of the system itself (message boxes,
// the common dialogs on the screen) share: dialog templates made in memory, and the modal
// run of a dialog a person answers.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/win/dialogs/Dialog.h"
#include "platform/win/window/Prompter.h"

struct OPENFILENAMEW;

namespace hvn::win::detail {

// A classic DLGTEMPLATE with its font and items, laid out as the parser reads it.
class TemplateBuilder {
public:
    TemplateBuilder(DWORD style, const std::wstring& caption, WORD points, const std::wstring& face, short cx = 0,
                    short cy = 0);
    // An item in dialog units; the class by name ("Button", "SysListView32"...).
    void Add(const std::wstring& className, const std::wstring& text, WORD id, DWORD style, short x, short y, short cx,
             short cy, DWORD exStyle = 0);
    // The bytes, valid while the builder lives.
    const DLGTEMPLATE* Template();

private:
    void Word(uint16_t v);
    void Dword(uint32_t v);
    void Text(const std::wstring& s);
    void Align();
    std::vector<uint8_t> bytes_;
    std::vector<uint8_t> block_; // 4-byte aligned copy handed out
    WORD count_ = 0;
};

// Runs a dialog a person answers until it ends, its owner goes or the program is asked to
// quit (cancelled): the owner disabled meanwhile, the dialog's keys through
// IsDialogMessageW. Logs `question` with the answer when it is given.
INT_PTR RunDialogOnScreen(HWND dialog, HWND owner, Prompt* question);

// A question of the system's own on the screen: the dialog of `t` with `procedure` (given
// `param` in WM_INITDIALOG) over the prompt's top-level owner, run until it ends and then
// destroyed. Its answer, or -1 when the dialog could not be made.
INT_PTR RunOwnDialogOnScreen(const Prompt& prompt, TemplateBuilder& t, DLGPROC procedure, LPARAM param);

// The same for a question answered by OK or Cancel: the prompt's answer is IDOK, or
// IDCANCEL however else the dialog ended; false when the dialog could not be made.
bool AskOkOrCancelOnScreen(Prompt& prompt, TemplateBuilder& t, DLGPROC procedure, LPARAM param);

// In such a dialog's procedure: the OK or Cancel button pressed ends the dialog (true then).
bool EndOnOkOrCancel(HWND dialog, WPARAM command);

// A file dialog a person answers on the screen whose hook follows it as it runs: the names
// chosen there (the answer's form, without the type) go into the record, and the hook, in
// `hookWindow`, hears CDN_FILEOK. -1 when the hook keeps the dialog open, else what the
// dialog call answers, which it then gives without asking the hook again.
int ConfirmFileOnScreen(OPENFILENAMEW* ofn, const std::wstring& answer, bool save, HWND hookWindow);

} // namespace hvn::win::detail
