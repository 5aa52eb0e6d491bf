#pragma once
// The edit boxes laid over a row while its value or label is edited. They judge every typed
// or pasted character by the value's rules, tell their owner as the text changes, commit on
// Enter or focus loss, go back on Escape, and end by telling the page
// (WM_TOPICPAGE_STOPTRACKING). The page destroys a box from inside the box's own handler:
// DestroyAndDelete then frees it only once that handler has returned.
#include <cstdint>

#include "dyndialog/DynDialogExport.h"
#include "dyndialog/topics/HandlerDepth.h"
#include "dyndialog/topics/MControl.h"
#include "platform/mfc/AfxControls.h"

namespace MControls {

// A length or quantity that may not be negative: no sign is ever typed or pasted.
struct HVN_DYNDIALOG_API MUnsignedReal {
    double value = 0;
    MUnsignedReal() = default;
    MUnsignedReal(double v) : value(v) {}
    friend bool operator==(const MUnsignedReal& a, const MUnsignedReal& b) { return a.value == b.value; }
    friend bool operator!=(const MUnsignedReal& a, const MUnsignedReal& b) { return a.value != b.value; }
};

template <class T>
class MControlTrackWndEdit;

// The edit commands of an editor's context menu.
constexpr UINT kEditUndo = 0xE12B, kEditCut = 0xE123, kEditCopy = 0xE122, kEditPaste = 0xE125, kEditClear = 0xE120,
               kEditSelectAll = 0xE12A;

class HVN_DYNDIALOG_API CWndTrackEditBase : public CEdit {
public:
    ~CWndTrackEditBase() override = default;
    CWndTrackEditBase(const CWndTrackEditBase&) = delete;
    CWndTrackEditBase& operator=(const CWndTrackEditBase&) = delete;

    // Destroys the window and frees the object, at once or, when called from inside one of
    // its own handlers, as that handler returns.
    static void DestroyAndDelete(CWndTrackEditBase* window);

protected:
    explicit CWndTrackEditBase(IControl* owner) : m_owner(owner) {}

    // Whether a character may join the scratch text at the selection start.
    virtual bool _IsCharAllowed(wchar_t character) const = 0;
    virtual void OnTyped() {}
    virtual void OnEnter() = 0;
    virtual void OnEscape() = 0;
    virtual void OnFocusLost() = 0;
    virtual void OnTextChanged() {}
    virtual void OnKeyReleased(UINT) {}
    virtual void OnWheel(short) {}

    CString WindowText() const;
    // The window text without its selection, and where the selection starts.
    void TakeScratch();

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnChar(UINT character, UINT repeat, UINT flags);
    UINT OnGetDlgCode();
    void OnSetFocus(CWnd* previous);
    void OnKillFocus(CWnd* next);
    void OnChange();
    BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
    LRESULT OnPaste(WPARAM, LPARAM);
    void OnContextMenu(CWnd* window, CPoint point);
    void OnKeyUp(UINT key, UINT repeat, UINT flags);
    DECLARE_MESSAGE_MAP()

    CString m_scratch;
    int m_selectionStart = 0;
    IControl* m_owner;

private:
    // Tells the page, last of all: the page destroys this window while it runs.
    void Finish();
    friend class HandlerDepth;
    HandlerDepth m_handlers;
};

// The rules of a value type: which characters it takes, how its text parses (range-checked:
// a number beyond the type does not parse) and when a shown text is out of date.
template <class T>
struct TrackValueRules;

// The edit box of one value of type T.
template <class T>
class HVN_DYNDIALOG_API CWndTrackEdit : public CWndTrackEditBase {
public:
    explicit CWndTrackEdit(MControlTrackWndEdit<T>* owner);

    bool Create(CWnd* parent, UINT id, bool multiLine);
    // Shows the owner's text unless the box's own text already means v.
    void SetValue(T v);
    bool _GetValue(T& value) const { return _GetValue(WindowText(), value); }
    static bool _GetValue(const CString& text, T& value);
    static bool _Differs(const T& a, const T& b);
    bool _UpdateChangedValue();
    bool IsModified() const { return m_modified; }

protected:
    bool _IsCharAllowed(wchar_t character) const override;
    void OnTyped() override { m_modified = true; }
    void OnEnter() override;
    void OnEscape() override;
    void OnFocusLost() override;
    void OnTextChanged() override;
    void OnKeyReleased(UINT key) override;
    void OnWheel(short delta) override;

private:
    bool SignAllowed(wchar_t character) const;
    T m_start;
    T m_current;
    bool m_modified = false;
    MControlTrackWndEdit<T>* m_typedOwner;
};

// The label's edit box: every character is a label's.
class HVN_DYNDIALOG_API CWndTrackEditLabels : public CWndTrackEditBase {
public:
    explicit CWndTrackEditLabels(MControl* owner);

protected:
    bool _IsCharAllowed(wchar_t) const override { return true; }
    void OnEnter() override;
    void OnEscape() override;
    void OnFocusLost() override;

private:
    CString m_startLabel;
    CString m_currentLabel;
    MControl* m_label;
};

} // namespace MControls
