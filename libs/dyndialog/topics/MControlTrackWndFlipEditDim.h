#pragma once
// A row of one to three numbers with a flip button at the right end of its cell: a click on
// the button of the selected row negates every component at once (a direction's sense
// reversed). The fields are edited like those of the multi-component row; while the row is
// selected the button takes room of its own, otherwise it is drawn over the last field.
#include "dyndialog/topics/MControlTrackWndEditDim.h"

namespace MControls {

template <class T, int N>
class HVN_DYNDIALOG_API MControlTrackWndFlipEditDim : public MControlTrackWndEditDim<T, N> {
public:
    MControlTrackWndFlipEditDim(MTopicPageBase* page, bool normalised)
        : MControlTrackWndEditDim<T, N>(page, normalised)
    {
    }

    void Draw(CDC& dc, const MDrawInfo& info) const override;
    bool StartTracking(UINT message, CPoint point) override;
    void StopTracking() override;
    void OnSelect(bool selected) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnLButtonDblClk(UINT flags, CPoint point) override;
    void OnRButtonDown(UINT flags, CPoint point) override;
    void OnRButtonUp(UINT flags, CPoint point) override;
    void OnContextMenu(CPoint point) override;

    // The button's square at the right end of the cell.
    CRect GetFlipButtonRect() const;

protected:
    int _GetNumPixelsPerField() const override;
    // Negates every component that is not 0 and tells the page.
    void _FlipValues();
    static void _DrawFlipIcon(CDC& dc, const MDrawInfo& info, const CRect& square);

private:
    bool OnButton(CPoint point) const;
    bool m_tracking = false;
    bool m_selected = false;
};

template <class T, int N>
class HVN_DYNDIALOG_API MControlTrackWndFlipEditDimMM : public MControlTrackWndFlipEditDim<T, N> {
public:
    explicit MControlTrackWndFlipEditDimMM(MTopicPageBase* page) : MControlTrackWndFlipEditDim<T, N>(page, false) {}
    CString GetUnitsString() const override;
};

} // namespace MControls
