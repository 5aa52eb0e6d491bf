#pragma once
// The thin bar along the top of the main frame: the project commands on the left, options
// and the manual at the right edge, pushed there by a spring separator that takes up
// whatever width the buttons leave.
#include "ui/controlkit/toolbars/SimpleToolbar.h"

class CTopBar : public CSimpleToolbar {
public:
    static constexpr UINT kSpring = 13;
    static constexpr const wchar_t* kStrip = L"TOOLBAR_SMALL::MINICORVAN_TOP";
    // The background part a visual style draws the bar with.
    static constexpr int kThemePart = 6;

    // The buttons' width without the spring; 0 before creation.
    int GetFixedWidth() const { return m_fixedWidth; }
    // The spring's place among the buttons; -1 before creation.
    int GetSpringIndex() const { return m_springIndex; }
    bool IsCreated() const { return m_created; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void OnCreated();
    void SetSpringWidth(int width);
    bool EraseThemed(HDC dc);

    int m_fixedWidth = 0;
    int m_springIndex = -1;
    bool m_created = false;
};
