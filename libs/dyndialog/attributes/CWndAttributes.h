#pragma once
// The attribute window: a scrollable property sheet built at run time in a cell grid of four
// columns, foldable topics each followed by rows of labelled editors. A host derives from it,
// adds topics and controls by handle, reads and writes their values by handle and hears
// every user change through the IDynCtrlNotify operations it overrides.
#include <cstdint>
#include <map>

#include "dyndialog/DynDialogExport.h"
#include "dyndialog/attributes/DynCtrls.h"
#include "dyndialog/layout/CWndGrid.h"

class HVN_DYNDIALOG_API CWndAttributes : public CWndGrid, public IDynCtrlNotify {
public:
    CWndAttributes();
    ~CWndAttributes() override;

    // Deletes every topic with its controls; handles are not given out again.
    void Destroy();

protected:
    // Two operations a host provides for its own use; the window never calls them.
    virtual void _BuildAttributes() = 0;
    virtual void _UpdateAttributes() = 0;

    // Building. A control added to a handle that is not a topic's is not made: 0. Row -1
    // adds a row at the bottom.
    uint32_t _AddTopic(const wchar_t* label, bool expanded);
    uint32_t _AddBool(uint32_t topic, const wchar_t* label, long column, long row = -1);
    uint32_t _Add3State(uint32_t topic, const wchar_t* label, long column, long row = -1);
    uint32_t _AddFloat(uint32_t topic, const wchar_t* label, long column, long span, long row = -1);
    uint32_t _AddFloatRanged(uint32_t topic, const wchar_t* label, long column, long span, long row = -1);
    uint32_t _AddFloat2D(uint32_t topic, const wchar_t* label, long column, long span, long row = -1);
    uint32_t _AddFloat3D(uint32_t topic, const wchar_t* label, long column, long span, long row = -1);
    uint32_t _AddLong(uint32_t topic, const wchar_t* label, long column, long span, long row = -1);
    uint32_t _AddLongRanged(uint32_t topic, const wchar_t* label, long column, long span, long row = -1);
    uint32_t _AddULong(uint32_t topic, const wchar_t* label, long column, long span, long row = -1);
    uint32_t _AddString(uint32_t topic, const wchar_t* label, long column, long span, long row = -1);
    uint32_t _AddButton(uint32_t topic, const wchar_t* label, long column, long span, long row = -1);
    uint32_t _AddFileNameOpen(uint32_t topic, const wchar_t* label, long column, long span, long row = -1);
    uint32_t _AddFileNameSave(uint32_t topic, const wchar_t* label, long column, long span, long row = -1);
    uint32_t _AddPathName(uint32_t topic, const wchar_t* label, long column, long span, long row = -1);
    uint32_t _AddRadio(uint32_t topic, long index, const wchar_t* label, long column, long span, long row = -1);
    uint32_t _AddStatic(uint32_t topic, const wchar_t* label, long column, long span, long row = -1);
    uint32_t _AddColor(uint32_t topic, const wchar_t* label, long column, long span, long row = -1);
    uint32_t _AddMaterial(uint32_t topic, const wchar_t* label, long column, long span, long row = -1);
    uint32_t _AddComboBox(uint32_t topic, const wchar_t* label, long column, long span, long row = -1);
    // The row is four rows high.
    uint32_t _AddListBox(uint32_t topic, const wchar_t* label, long column, long span, long row, DWORD style);
    uint32_t _AddListBoxMultiColor(uint32_t topic, const wchar_t* label, long column, long span, long row,
                                   DWORD style);

    // Values by handle. A handle that is not registered, or is another kind of control's,
    // changes nothing and reads as the default; a text that holds no number the field's type
    // can keep leaves the out-value as it was.
    void _SetBool(uint32_t h, bool value);
    bool _GetBool(uint32_t h, bool& value);
    bool _GetBool(uint32_t h);
    void _Set3State(uint32_t h, int state);
    bool _Get3State(uint32_t h, int& state);
    int _Get3State(uint32_t h);
    void _SetFloat(uint32_t h, float value);
    void _SetFloatRanged(uint32_t h, float value, float minimum, float maximum);
    void _SetFloat2D(uint32_t h, float x, float y);
    void _SetFloat3D(uint32_t h, float x, float y, float z);
    bool _GetFloat(uint32_t h, float& value);
    float _GetFloat(uint32_t h);
    bool _GetFloat2D(uint32_t h, float& x, float& y);
    bool _GetFloat3D(uint32_t h, float& x, float& y, float& z);
    void _SetLong(uint32_t h, int32_t value);
    void _SetLongRanged(uint32_t h, int32_t value, int32_t minimum, int32_t maximum);
    bool _GetLong(uint32_t h, int32_t& value);
    int32_t _GetLong(uint32_t h);
    void _SetULong(uint32_t h, uint32_t value);
    bool _GetULong(uint32_t h, uint32_t& value);
    uint32_t _GetULong(uint32_t h);
    void _SetString(uint32_t h, const wchar_t* text);
    bool _GetString(uint32_t h, CString& text);
    void _SetFileName(uint32_t h, const wchar_t* path);
    void _SetPathName(uint32_t h, const wchar_t* path) { _SetFileName(h, path); }
    bool _GetFileName(uint32_t h, CString& path);
    bool _GetPathName(uint32_t h, CString& path) { return _GetFileName(h, path); }
    // The control's own open-file record, made on first use; null for another handle.
    OPENFILENAMEW* _GetFileNameOptions(uint32_t h);
    void _SetRadio(uint32_t h);
    HWND _FindGroupRadio(HWND radio);
    // The checked radio's place in h's group counted from h, or all bits set.
    uint32_t _GetRadio(uint32_t h);
    void _SetStatic(uint32_t h, const wchar_t* text);
    MColor _GetColor(uint32_t h) const;
    bool _GetColor(uint32_t h, MColor& colour) const;
    void _SetColor(uint32_t h, const MColor& colour);
    MMaterial _GetMaterial(uint32_t h);
    bool _GetMaterial(uint32_t h, MMaterial& material);
    void _SetMaterial(uint32_t h, const MMaterial& material);
    CComboBox* _GetComboBoxCtrl(uint32_t h);
    CListBox* _GetListBoxCtrl(uint32_t h);

    // Visibility and state.
    void _SetTopicVisible(uint32_t topic, bool visible);
    void _SetTopicExpanded(uint32_t topic, bool expanded);
    void _SetControlVisible(uint32_t h, bool visible);
    void _EnableControl(uint32_t h, bool enable);
    void _ChangeLabel(uint32_t h, const CString& label);
    void _UpdatePosition(uint32_t h);
    long _GetRowIndex(uint32_t h) const;

    void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    CDynCtrlTopic* _GetTopicFromHandle(uint32_t h) const;
    CDynCtrl* _GetControlFromHandle(uint32_t h) const;
    template <class C> C* As(uint32_t h) const { return dynamic_cast<C*>(_GetControlFromHandle(h)); }
    uint32_t _AddControl(CDynCtrl* control, CDynCtrlTopic* topic, long column, long span, long row);
    template <class C, class... A> uint32_t Add(uint32_t topic, long column, long span, long row, A&&... args);

    uint32_t m_lastHandle = 0;
    unsigned m_nextId = 1000;
    std::map<uint32_t, CDynCtrlTopic*> m_topics;
    std::map<uint32_t, CDynCtrl*> m_controls;
};
