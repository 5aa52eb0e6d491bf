#pragma once
// The flow toolbar presents the main work as a row of large steps joined by connectors. A
// step is a button followed by a separator that stays hidden until the step's sub-toolbar (a
// small CSimpleToolbar in three rows, a child of this bar) opens in its place; entries that
// carry no command (connectors, those separators) take their ids from a running counter.
// A banner picture sits to the right of the buttons.
#include <map>
#include <memory>

#include "ui/controlkit/toolbars/SimpleToolbar.h"
#include "ui/controlkit/controls/SmallControls.h"

class CFlowToolbar : public CSimpleToolbar {
    DECLARE_DYNAMIC(CFlowToolbar)
public:
    static constexpr UINT kFirstSpacerId = 60000;
    static constexpr UINT kSubToolbarId = 0xE800;
    static constexpr UINT kBannerResource = 2251;
    static constexpr UINT kBannerId = 0xFFFF;
    static constexpr int kBannerMargin = 15;
    static constexpr BYTE kConnectorStyle = 0x10;

    CFlowToolbar();
    ~CFlowToolbar() override;

    // The base creation, then the bar's borders and its buttons' size.
    BOOL CreateEx(CWnd* parent, DWORD controlStyle, DWORD style, UINT id);
    // The buttons stay at the images' size with room for a caption line below; image 0 (the
    // connectors') has no disabled look.
    bool SetImages(LPCWSTR name, int size, COLORREF background) override;

    // A connector: no command, disabled, the next counter id.
    bool AddConnector();
    // The step's button, its hidden separator and its sub-toolbar (hidden); false when the
    // bar or the sub-toolbar cannot be made.
    bool AddStepButton(UINT command, int image);
    CSimpleToolbar* GetSubToolbar(UINT command) const;
    bool IsSubToolbarVisible(UINT command) const;
    // Shows or hides the step's sub-toolbar and the separator it covers, then places every
    // open sub-toolbar and the banner again. Unknown steps are ignored.
    void ShowSubToolbar(UINT command, bool show);
    // Gives each sub-toolbar its three rows and the width they take, the same to the
    // separator it covers.
    void LayoutSubToolbars();
    // The banner picture (resource 2251); false when it cannot be shown.
    bool ShowBanner(bool show);
    CWnd* GetBanner() const { return m_banner.get(); }
    // The classic look fills the bar with the button face; the other, white, draws every
    // enabled button that is not checked, pressed or lit as if lit. Set it before filling the
    // bar: the sub-toolbars take their flat style when made.
    void SetClassicLook(bool classic);
    bool IsClassicLook() const { return m_classic; }
    COLORREF GetBackgroundColour() const;
    UINT PeekNextSpacerId() const { return m_nextSpacer; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

private:
    int SeparatorIndex(UINT command) const;
    void SetSeparator(int index, bool hidden, int width);
    void PlaceSubToolbars();
    void PlaceBanner();

    UINT m_nextSpacer = kFirstSpacerId;
    std::map<UINT, std::unique_ptr<CSimpleToolbar>> m_subToolbars;
    std::unique_ptr<CTransparentImagePng> m_banner;
    bool m_classic = false;
};
