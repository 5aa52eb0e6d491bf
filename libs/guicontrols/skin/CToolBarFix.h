#pragma once
// Tool bars that lay out their own buttons: rows wrap at the best break (a separator first,
// else any visible button), the bar fits a length docked, floating or resized, and every
// button is measured through GetButtonSize, which corrects the sizes older common-controls
// versions report for separators that end a row. MCtrlToolBar puts combo boxes on a bar in
// place of buttons and owns them.
#include <memory>
#include <vector>

#include "guicontrols/GuiControlsExport.h"
#include "platform/mfc/CToolBar.h"

class HVN_GUI_API CToolBarFix : public CToolBar {
    DECLARE_DYNAMIC(CToolBarFix)
public:
    CToolBarFix() = default;
    ~CToolBarFix() override = default;

    // The common-controls version as major * 100 + minor (470, 471, 600), 0 when unknown;
    // read once when the library loads.
    static int iVerComCtl32;
    static int ReadComCtl32Version();

    // A copy of the button with TBSTATE_ENABLED flipped: set means disabled.
    void GetButton(int index, TBBUTTON* button) const;
    // Writes a button back in the same convention; an unchanged button is left alone.
    void SetButton(int index, TBBUTTON* button);
    // Ends rows so that none is wider than `width` where a break allows; the row count.
    int WrapToolBar(TBBUTTON* buttons, int count, int width);
    CSize CalcSize(TBBUTTON* buttons, int count);
    void SizeToolBar(TBBUTTON* buttons, int count, int length, BOOL vertical = FALSE);
    virtual CSize GetButtonSize(TBBUTTON* buttons, int index);
    // length -1: none given.
    CSize CalcLayout(DWORD mode, int length = -1);

    CSize CalcDynamicLayout(int length, DWORD mode) override;
    CSize CalcFixedLayout(BOOL stretch, BOOL horizontal) override;

    // 0: a drop-down button that ends a row counts as zero wide.
    int m_keepDropDownWidth = 1;
};

class HVN_GUI_API MCtrlToolBar : public CToolBar {
    DECLARE_DYNAMIC(MCtrlToolBar)
public:
    MCtrlToolBar() = default;
    ~MCtrlToolBar() override;

    enum : BYTE { COMBO_PLAIN = 0, COMBO_TYPED = 1 };
    // Turns the button of the command into a separator `size->cx` wide and puts a combo box
    // of the kind there, its list `size->cy` deep; null for an unknown kind, a command not on
    // the bar or a combo box that cannot be made.
    virtual CComboBox* AddComboBox(BYTE kind, UINT commandId, DWORD style, CSize* size, UINT controlId);

private:
    std::vector<std::unique_ptr<CComboBox>> m_combos;
};
