#pragma once
// The support Type page: the current support surface in a small 2D support view, the name
// of its support type, the ten type buttons that choose which support type's named
// parameter sets are saved and loaded, and the parameter buttons the grouped pages share.
#include <cstdint>
#include <string>

#include "ui/controlkit/docking/CDockToolBox.h"

class CItemView;

class CToolPageSupportParametersType : public CDockToolPage {
public:
    static constexpr const wchar_t* kToolSheetId = L"Support.View.Toolsheet.SupportParameters.Type";
    static constexpr UINT kTemplate = 1128;
    static constexpr int kHeight = 330;
    static constexpr UINT kView = 5330, kTypeName = 5916, kZoomWindow = 183, kFit = 5340, kOrientation = 5326;
    // The type buttons of the choices 0-9 in order.
    static constexpr UINT kTypeButtons[10] = {5317, 5318, 5319, 5320, 5321, 5322, 5323, 5324, 5325, 38793};
    // No current surface.
    static constexpr uint32_t kNoSurfaceText = 34637;
    // The view's zoom-window mode.
    static constexpr int kZoomWindowMode = 16;

    CToolPageSupportParametersType();
    ~CToolPageSupportParametersType() override;

    // The text identifier of a support type's name; 0 for a type outside 0-17.
    static uint32_t TypeNameId(int32_t type);

    int GetHeight() const override { return kHeight; }
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    void OnUpdateCmdUI() override;

    virtual bool SetSelectedType(int choice);
    virtual int GetSelectedType() const { return m_choice; }
    virtual bool GetViewFromAbove() const { return m_fromAbove; }
    virtual void SetViewFromAbove(bool above) { m_fromAbove = above; }
    virtual void RefreshPreview();
    virtual void EnableControls(bool enabled);
    virtual void ShowSurfaceTypeName();
    virtual void UpdateControls() { EnableControls(true); }

    // The orientation button: seen from above and from below in turn, in the preference and
    // the 2D support edit window as well.
    void ToggleOrientation();
    CItemView* GetView() const;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void OnTypeButton(int choice);

    int m_choice = 0;
    bool m_fromAbove = true;
};
