#pragma once
// The typed edit: one control holds a value of the kind its mode word names (integer,
// decimal number with the user's decimal separator and a scale factor, hexadecimal
// number, free text, or a range list such as 1-3,5), filters typed characters and pasted
// text by that kind, formats and reads numbers, and exchanges them with dialog variables.
// Numbers are formatted and parsed in the C locale; only the separator is the user's.
#include <cstdint>

#include "guicontrols/GuiControlsExport.h"
#include "platform/mfc/AfxControls.h"
#include "platform/mfc/CDialog.h"

class HVN_GUI_API MEdit : public CEdit {
public:
    // The kind: the low byte of the mode word.
    static constexpr int32_t eInteger = 1, eDecimal = 2, eHex = 4, eText = 8, eRange = 22;
    // Flags above the kind: the value is signed; Enter sends EN_CHANGE (and is swallowed);
    // Enter sends kEnterCommand.
    static constexpr int32_t eSigned = 0x100, eEnterReportsChange = 0x10000, eEnterReportsCommand = 0x20000;
    static constexpr UINT kEnterCommand = 0x0602;
    // Private messages; lParam points at the value.
    static constexpr UINT kGetMode = 0x0401;
    static constexpr UINT kSetMode = 0x0402;
    static constexpr UINT kGetFloatScale = 0x0403;
    static constexpr UINT kSetFloatScale = 0x0404;
    static constexpr UINT kGetDoubleScale = 0x0405;
    static constexpr UINT kSetDoubleScale = 0x0406;

    explicit MEdit(LONG mode = eInteger, bool unused = false);
    ~MEdit() override;

    void SetMode(LONG mode) { m_mode = mode; }
    LONG GetMode() const { return m_mode; }
    // Float values use only the float scale, double values only the double one.
    void SetScaleValue(float scale) { m_floatScale = scale; }
    void SetScaleValue(double scale) { m_doubleScale = scale; }
    void SetSuppressMinusSign(bool on) { m_suppressMinus = on; }
    void SetAddTrailingZeroes(bool on) { m_addTrailingZeroes = on; }
    void SetFailOnIncorrectNumber(bool on) { m_failOnIncorrect = on; }
    wchar_t GetDecimalSeparator() const { return m_separator; }
    CString ReadText() const;

    // Integers: kind 1 (hexadecimal digits when the kind is 4).
    void SetValue(DWORD value);
    void SetValue(LONG value);
    // Decimal numbers: kind 2, value times the scale with the given decimals; the largest
    // finite double shows as "?".
    void SetValue(double value, LONG precision);
    void SetValue(float value, LONG precision);
    void SetValue(const wchar_t* text);
    void SetValueRange(const wchar_t* text);
    // The text as an unsigned 32-bit number (a negative text wraps: -1 gives 4294967295).
    bool GetValue(DWORD& value);
    bool GetValue(LONG& value);
    bool GetValue(double& value, LONG unused = 0);
    bool GetValue(float& value, LONG unused = 0);
    // False when the maximum is positive and the text is longer.
    bool GetValue(CString& text, LONG maxLength);

    // In kind 2 every '.' and ',' becomes the decimal separator.
    virtual void SetWindowTextW(const wchar_t* text);

    // The number formats of the kinds, for tests and derived classes: what SetValue shows.
    CString FormatDecimal(double shown, LONG precision, bool undefined) const;
    static DWORD ParseHex(const wchar_t* text);

protected:
    bool _IsCorrectNumber(const wchar_t* text) const;
    int32_t Kind() const { return m_mode & 0xFF; }
    void SetKind(int32_t kind, int32_t flags = 0) { m_mode = (m_mode & ~0xFF) | kind | flags; }
    void Refuse();
    // The text with the base window's setter (never the virtual one).
    void WriteText(const wchar_t* text) { CWnd::SetWindowText(text); }

    void OnChar(UINT ch, UINT repeat, UINT flags);
    void OnKeyDown(UINT key, UINT repeat, UINT flags);
    UINT OnGetDlgCode();
    LRESULT OnPaste(WPARAM, LPARAM);
    // The private messages; the rest goes on to the message map.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    DECLARE_MESSAGE_MAP()

private:
    // The kind-2 insertion of the separator for a typed '.' or ','.
    void InsertSeparator(int start, int end);
    // The text as a number in the C locale (the separator read as '.'), before scaling.
    bool ReadDecimal(double& parsed) const;
    void NotifyParent(UINT code);

    wchar_t m_separator;
    int32_t m_mode;
    float m_floatScale = 1.0f;
    double m_doubleScale = 1.0;
    bool m_suppressMinus = false;
    bool m_addTrailingZeroes = true;
    bool m_failOnIncorrect = false;
};

// Dialog data exchange through a typed edit (the dialog's control of that identifier).
// Saving a text longer than a positive maximum shows text 573; a number that cannot be
// read text 455 (decimals) or 454 (unsigned, negative ones included); each fails the
// exchange and leaves a numeric variable as it was.
HVN_GUI_API void DDX(CDataExchange* dx, int id, CString& text, LONG maxLength);
HVN_GUI_API void DDX(CDataExchange* dx, int id, double& value, LONG precision);
HVN_GUI_API void DDX(CDataExchange* dx, int id, float& value, LONG precision);
HVN_GUI_API void DDX(CDataExchange* dx, int id, DWORD& value);
HVN_GUI_API void DDX(CDataExchange* dx, int id, LONG& value);
