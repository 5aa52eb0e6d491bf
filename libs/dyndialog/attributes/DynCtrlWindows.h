#pragma once
// The child windows of the attribute controls: thin control classes that catch their own
// notifications as the parent reflects them and tell a notification pointer, always with
// handle 0 (the owning control puts in its own). A window without a pointer tells nothing.
// Some also filter input, draw themselves or run a dialog.
#include <cstdint>

#include "dyndialog/DynDialogExport.h"
#include "dyndialog/attributes/DynCtrlNotify.h"
#include "guicontrols/buttons/MButtonColor.h"
#include "platform/mfc/AfxControls.h"

// Holds the pointer every window of an attribute control tells.
class HVN_DYNDIALOG_API CDynNotifyTarget {
public:
    void SetNotify(IDynCtrlNotify* notify) { m_notify = notify; }
    IDynCtrlNotify* GetNotify() const { return m_notify; }

protected:
    // The reflected command code when `message` is one, else kNoCode (BN_CLICKED is 0).
    static constexpr UINT kNoCode = ~0u;
    static UINT ReflectedCode(UINT message, WPARAM wParam) { return message == WM_COMMAND ? HIWORD(wParam) : kNoCode; }

    IDynCtrlNotify* m_notify = nullptr;
};

class HVN_DYNDIALOG_API CDynButton : public CButton, public CDynNotifyTarget {
protected:
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
};

class HVN_DYNDIALOG_API CDynButtonCheck : public CButton, public CDynNotifyTarget {
protected:
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
};

// Every click steps the state 0, 1, 2 and round.
class HVN_DYNDIALOG_API CDynButton3State : public CButton, public CDynNotifyTarget {
protected:
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
};

class HVN_DYNDIALOG_API CDynButtonRadio : public CButton, public CDynNotifyTarget {
public:
    explicit CDynButtonRadio(long index = 0) : m_index(index) {}
    long GetIndex() const { return m_index; }

protected:
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

private:
    long m_index;
};

// A swatch whose click runs the colour dialog; a cancelled dialog changes nothing.
class HVN_DYNDIALOG_API CDynButtonColor : public MButtonColor, public CDynNotifyTarget {
public:
    CDynButtonColor() : MButtonColor(false) {}
    MColor m_color{-1.0f, -1.0f, -1.0f, -1.0f};

protected:
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
};

// A swatch of a material's diffuse colour whose click runs the material editor.
class HVN_DYNDIALOG_API CDynButtonMaterial : public MButtonColor, public CDynNotifyTarget {
public:
    CDynButtonMaterial() : MButtonColor(false) {}
    MMaterial& GetMaterial() { return m_material; }

protected:
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

private:
    MMaterial m_material;
};

// The header of a foldable topic, drawn in one of two styles all headers share; a right
// click on any header switches the style.
class HVN_DYNDIALOG_API CDynButtonTopic : public CButton, public CDynNotifyTarget {
public:
    bool IsExpanded() const { return m_expanded; }
    void SetExpanded(bool expanded) { m_expanded = expanded; }
    static int GetStyle() { return mg_style; }
    static void SetStyle(int style) { mg_style = style; }

    void DrawItem(LPDRAWITEMSTRUCT dis) override;

protected:
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void DrawFramed(CDC& dc, CRect r);
    void DrawCaptioned(CDC& dc, CRect r);

    bool m_expanded = true;
    static int mg_style;
};

class HVN_DYNDIALOG_API CDynComboBox : public CComboBox, public CDynNotifyTarget {
protected:
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
};

class HVN_DYNDIALOG_API CDynListBox : public CListBox, public CDynNotifyTarget {
public:
    void DrawItem(LPDRAWITEMSTRUCT dis) override;

protected:
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void ContextMenu(UINT flags, CPoint point);
};

template <class T> class CDynSliderNumber;

// A number field of T (float, 32-bit signed or unsigned): letters are dropped as they are
// typed, every change of the text is told as a number, and a slider follows the value.
template <class T> class CDynEditNumber : public CEdit, public CDynNotifyTarget {
public:
    // Shows the value, moves the slider and tells the value once (the text's own change
    // notification is not told again).
    void SetValue(T value);
    // The number of the text; false (value unchanged) when it holds none the type can keep.
    bool GetValue(T& value) const;
    static bool Accepts(wchar_t c);
    // The slider's position (0 to 1000) of a value in the range.
    int SliderPosition(T value) const;
    // The value of a slider position.
    T SliderValue(int position) const;

    T m_minimum = T(0);
    T m_maximum = T(1);
    CDynSliderNumber<T>* m_slider = nullptr;
    bool m_busy = false;
    int m_component = 0;

protected:
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void Tell();
};

template <class T> class CDynSliderNumber : public CSliderCtrl {
public:
    CDynEditNumber<T>* m_edit = nullptr;
    bool m_busy = false;

protected:
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
};

extern template class HVN_DYNDIALOG_API CDynEditNumber<float>;
extern template class HVN_DYNDIALOG_API CDynEditNumber<int32_t>;
extern template class HVN_DYNDIALOG_API CDynEditNumber<uint32_t>;
extern template class HVN_DYNDIALOG_API CDynSliderNumber<float>;
extern template class HVN_DYNDIALOG_API CDynSliderNumber<int32_t>;
extern template class HVN_DYNDIALOG_API CDynSliderNumber<uint32_t>;

// A text field that tells every change, and a commit when it loses the focus or Enter is
// released with a text other than the one it had when it got the focus.
class HVN_DYNDIALOG_API CDynStringEdit : public CEdit, public CDynNotifyTarget {
protected:
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void CommitWhenChanged();

    CString m_focusText;
};
