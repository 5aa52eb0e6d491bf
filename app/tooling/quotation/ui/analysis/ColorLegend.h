#pragma once
// The colour legend beside an analysis that colours the part: a resizable pop-up holding one
// colour bar with its value scale. Kind 0 blends between the two colours, kind 1 runs
// through the hues. The owner sets the bar's fields (Bar()), then Refresh.
#include <memory>

#include "dyndialog/dialogs/CDialogDynamic.h"
#include "platform/mfc/CString.h"

class CStaticColorMap;

class CDlgColorLegend : public CDialogDynamic {
public:
    static constexpr UINT kBar = 0xFFFF;
    static constexpr int kMinWidth = 150, kMinHeight = 300, kMaxWidth = 250, kMargin = 10;
    static constexpr int kStartX = 100, kStartY = 100, kStartWidth = 150, kStartHeight = 400;

    CDlgColorLegend(const wchar_t* caption, int kind, CWnd* parent);
    ~CDlgColorLegend() override;

    int Kind() const { return m_kind; }
    CStaticColorMap& Bar() { return *m_bar; }
    // The bar recomputed and repainted (at once when the window shows).
    void Refresh();
    // The scale of a plain range: one linear blend, ten steps.
    void SetScale(float minimum, float maximum);

    BOOL OnInitDialog() override;

protected:
    void OnSize(UINT type, int cx, int cy);
    void OnGetMinMaxInfo(MINMAXINFO* info);
    DECLARE_MESSAGE_MAP()

private:
    int m_kind;
    std::unique_ptr<CStaticColorMap> m_bar;
};
