#pragma once
// A password edit that never keeps the typed characters in its window text: the window
// shows one '*' a character, and the characters live in cells of their own, each masked by
// a random table of this control and wiped when removed. No selection survives in secure
// mode, so every change is a plain insertion or removal at the caret.
#include <cstdint>
#include <vector>

#include "guicontrols/GuiControlsExport.h"
#include "platform/mfc/AfxControls.h"

class HVN_GUI_API CSecureEditEx : public CEdit {
public:
    static constexpr int kMaskEntries = 32;

    CSecureEditEx();
    ~CSecureEditEx() override;
    CSecureEditEx(const CSecureEditEx&) = delete;
    CSecureEditEx& operator=(const CSecureEditEx&) = delete;

    // Forgets the stored characters and sets the mode; the window text stays as it is.
    void EnableSecureMode(BOOL on);
    BOOL IsSecureMode() const { return m_secure; }
    // Null clears it.
    void SetPassword(const wchar_t* password);
    // A new zero-terminated buffer with the clear text, given back through DeletePassword;
    // null when it cannot be allocated.
    wchar_t* GetPassword() const;
    // Wipes and frees a buffer of GetPassword; null is ignored.
    static void DeletePassword(wchar_t* password);
    // Forgets the stored characters (the window text stays).
    void Clear();

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnUpdate();
    DECLARE_MESSAGE_MAP()

private:
    // XORs every cell with the mask entry of its position: its own inverse.
    void _EncryptBuffer();
    void _InsertCharacters(size_t position, const wchar_t* characters, size_t count);
    void _DeleteCharacters(size_t position, size_t count);
    void _DeleteAll();
    // A selection is collapsed to its start and the caret scrolled into view.
    void _ClearSelection();

    BOOL m_secure = TRUE;
    uint16_t* m_mask;
    std::vector<wchar_t*> m_cells;
    int m_knownLength = 0;
};
