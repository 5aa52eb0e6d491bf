#pragma once
// The modeless window in which the labels selected in the label planning mode are edited:
// text with field tokens, font and style, text height, depth, fitting, raised or engraved.
// OK writes the values into the selected labels as one undo step and keeps them as the
// defaults of new labels; Cancel and closing change nothing; Delete removes the selected
// labels as one undo step. With several labels selected, values they do not share show a
// placeholder and stay each label's own unless the user types one.
#include <string>

#include "model/projectmodel/assembly/Label.h"
#include "platform/mfc/AfxControls.h"
#include "platform/mfc/AfxGdi.h"
#include "ui/controlkit/controls/UnitControls.h"
#include "ui/controlkit/dialogs/CDialogCorvan.h"
#include "ui/controlkit/dialogs/ModelessDialogSingleton.h"

class CDlgQuenlyLabelPlanning : public ModelessDialogSingleton<CDlgQuenlyLabelPlanning, CDialogCorvan> {
public:
    static constexpr UINT kTemplate = 718;
    static constexpr UINT kText = 1001, kInsertField = 1002, kFields = 1003, kFont = 1004, kBold = 1005,
                          kItalic = 1006, kUnderline = 1007, kHeight = 1008, kHeightUnit = 1009, kDepth = 1010,
                          kDepthUnit = 1011, kAutoShrink = 1012, kAutoExpand = 1013, kRaised = 1014,
                          kEngraved = 1015, kDelete = 1016;
    // "(different values)".
    static constexpr UINT kPlaceholder = 45313;
    // The tips of the bold, italic and underline boxes.
    static constexpr UINT kStyleTips[3] = {45314, 45315, 45316};
    // The field tokens offered, in their order; each is written as %%name%%.
    static constexpr const wchar_t* kTokens[6] = {L"Counter", L"Name", L"Date", L"OstrelleData", L"Logo", L"Position"};

    CDlgQuenlyLabelPlanning();

    // The one window made when there is none and loaded with the selected labels.
    static CDlgQuenlyLabelPlanning* Open();
    // Loads the selected labels; with none, the window goes as on Cancel.
    void Refresh();

    // A copy of the values the controls show.
    void GetParameters(HvnAM::LabelParameters& copy) const { copy.CopyFrom(m_parameters); }
    bool IsMultiSelection() const { return m_multiSelection; }
    std::wstring PlaceholderText() const;

    void OnOK() override;
    void OnCancel() override;
    void OnDelete();

protected:
    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    void DoDataExchange(CDataExchange* dx) override;
    void PostNcDestroy() override { delete this; }

    void OnValueChanged();
    void OnFontChosen();
    void OnInsertField();
    void OnFieldChosen();
    void OnFieldFocus(UINT id);
    void OnFieldBlur(UINT id);
    // Posted by the preview worker: its meshes are taken and the views redrawn.
    LRESULT OnPreviewReady(WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()

private:
    void Merge(const std::vector<HvnAM::Label*>& labels);
    void FillFonts();
    void ShowValues();
    void ReadValues();
    // The selected labels' previews rebuilt with the values read.
    void Preview();
    bool AllShared() const { return m_textShared && m_heightShared && m_depthShared; }
    void Close();

    HvnAM::LabelParameters m_parameters;
    bool m_multiSelection = false;
    bool m_textShared = true, m_heightShared = true, m_depthShared = true;
    bool m_textEdited = false;
    // Set while the dialog writes its own controls: their change notices are not edits.
    bool m_showing = false;
    bool m_placed = false;
    CToolTipCtrl m_tips;
    // Each style box written in its own style.
    CFont m_styleFonts[3];
    CComboBox m_fonts;
    CComboBox m_fields;
    MEditUnitPositive m_height{true, false};
    MEditUnitPositive m_depth{true, false};
};
