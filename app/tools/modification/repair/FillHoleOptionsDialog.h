#pragma once
// The hole filling's options of the current fix profile: the fill mode, the side and, for
// the ruled mode, the fill direction (typed, one of the axes, or picked from an edge with
// mouse mode 43). Every change goes into the profile at once. Modeless in the frame's
// fill-hole options slot (33597); each showing reads the profile again.
#include <cstdint>

#include "ui/controlkit/dialogs/CDialogCorvan.h"
#include "ui/guiframework/FrameRelays.h"

class MStlBaseOperatorFixerProfile;

class CDlgFillHoleOptions : public CDialogCorvan, public ISettingsReader {
public:
    static constexpr UINT kTemplate = 660, kMode = 3819, kFirstSide = 2944;
    static constexpr UINT kCustom = 1063, kAxisX = 3492, kAxisY = 3074, kAxisZ = 3075;
    static constexpr UINT kDirection[3] = {1000, 1001, 1002}, kLabels[3] = {3946, 3947, 3948};
    static constexpr UINT kPick = 1349, kTakePicked = 3404;
    static constexpr int kRuledMode = 1, kLineMode = 43, kDivazozModule = 5;

    explicit CDlgFillHoleOptions(CWnd* parent);
    BOOL Create(CWnd* parent);

    int mode = 0;
    int side = 0;
    int axis = 1; // 0 custom, 1 x, 2 y, 3 z
    float direction[3] = {1, 0, 0};

    // The profile's direction normalised (a zero one stays), the axis it is, written. Also
    // what a picked edge (command 3404, after the pick wrote the profile) shows.
    void RefreshFromProfile();
    // The mode into the profile's fill mode, the side and the direction.
    void Store();
    // The showing: refreshed, in the Divazoz Odire module with the ruled mode.
    void ReadSettings() override;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override {}
    void OnCancel() override { ShowWindow(SW_HIDE); }
    void OnModeChanged();
    void OnAxis(UINT id);
    void OnDirectionFocus(UINT id);
    void OnFirstDirectionLeft();
    void OnOtherDirectionLeft(UINT id);
    void OnReadAndStore();
    void OnPick();
    DECLARE_MESSAGE_MAP()

private:
    void Enable();
    MStlBaseOperatorFixerProfile* Profile() const;
};
