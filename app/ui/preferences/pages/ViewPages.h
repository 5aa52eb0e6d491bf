#pragma once
// The pages of how the 3D view draws: the render back-end and its tuning, the light, the
// wireframe angle and the rulers, and the captioned branch of the visualisation pages.
#include "platform/mfc/AfxControls.h"
#include "ui/preferences/PreferencePageBase.h"

class CPreferencesPageRPVisualisation : public CPreferencesPageRPEmpty {};

class CPreferencesPageRPRenderer : public CPreferencesPageRP {
public:
    static constexpr UINT IDD = 861;
    CPreferencesPageRPRenderer() : CPreferencesPageRP(IDD) {}
    BOOL OnInitDialog() override;
    void ResetToDefaults() override;

    // The back-end id of a choice (0 software, 1 OpenGL, 2 Direct3D 7, 3 Direct3D 9) with
    // its variant and buffer check; 0 for no choice. And back: -1 for ids not offered.
    static int32_t TypeOfChoice(int choice, int variant, bool bufferObjects);
    static int ChoiceOfType(int32_t type, int& variant, int& bufferObjects);

protected:
    void DoDataExchange(CDataExchange* dx) override;
    bool _UpdateValues() override;
    bool _UpdateControls() override;
    void OnEnableRule();
    void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
    DECLARE_MESSAGE_MAP()

private:
    CSliderCtrl m_slider;
    int m_choice = -1, m_variant = 0, m_bufferObjects = 0, m_noFrameCache = 0;
    int m_smoothShading = 0, m_materialEditor = 0, m_staticArrays = 0, m_fastRender = 0;
    int m_frameRate = 10;
    // What this machine can run, asked once when the page opens (the hook; unset, all can):
    // the four choices and the DirectDraw variant of the software one.
    bool m_choiceRuns[4] = {true, true, true, true};
    bool m_directDrawRuns = true;
};

class CPreferencesPageRPLighting : public CPreferencesPageRP, public CPreferencesToCustomizeHelp {
public:
    static constexpr UINT IDD = 4909;
    CPreferencesPageRPLighting() : CPreferencesPageRP(IDD), CPreferencesToCustomizeHelp(IDD) {}
    BOOL OnInitDialog() override;
    void ResetToDefaults() override;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    bool _UpdateValues() override;
    bool _UpdateControls() override;
    // The light follows a slider while it moves.
    void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
    DECLARE_MESSAGE_MAP()

private:
    CSliderCtrl m_sliders[3];
};

class CPreferencesPageRPWireframe : public CPreferencesPageRP, public CPreferencesToCustomizeHelp {
public:
    static constexpr UINT IDD = 132;
    CPreferencesPageRPWireframe() : CPreferencesPageRP(IDD), CPreferencesToCustomizeHelp(IDD) {}
    void ResetToDefaults() override;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    bool _UpdateValues() override;
    bool _UpdateControls() override;

private:
    int m_angle = 0;
};

class CPreferencesPageRPRulers : public CPreferencesPageRP, public CPreferencesToCustomizeHelp {
public:
    static constexpr UINT IDD = 1467;
    CPreferencesPageRPRulers() : CPreferencesPageRP(IDD), CPreferencesToCustomizeHelp(IDD) {}
    void ResetToDefaults() override;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    bool _UpdateValues() override;
    bool _UpdateControls() override;

private:
    int m_bottom = 0, m_left = 0;
};
