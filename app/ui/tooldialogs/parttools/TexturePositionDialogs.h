#pragma once
// Three small dialogs: the three values of a 3D texture, the two end colours of a colour
// range over a hue bar, and the original positions of the selected parts (back to them, a
// new platform at them, or the current placement taken as them).
#include <cstdint>
#include <functional>

#include "guicontrols/buttons/MButtonColor.h"
#include "guicontrols/input/MEdit.h"
#include "ui/controlkit/controls/ColorMapControls.h"
#include "ui/controlkit/dialogs/CDialogCorvan.h"
#include "ui/controlkit/dialogs/ModelessDialogSingleton.h"

namespace Textures {

// The texture dialog's object whose selected texture is edited; values in internal units.
class I3DTextureOwner {
public:
    virtual ~I3DTextureOwner() = default;
    // False when the selected texture stores no values yet.
    virtual bool GetTextureValues(float (&values)[3]) const = 0;
    virtual void SetTextureValues(const float (&values)[3]) = 0;
};

class CDlg3DTextureProperties : public CDialogCorvan {
public:
    static constexpr UINT kTemplate = 2142;
    static constexpr UINT kEdits[3] = {7223, 7225, 7227}, kUnits[3] = {7206, 7207, 7208};
    // Millimetres.
    static constexpr double kDefaults[3] = {-0.2, 0.2, 0.05}, kMinimum[3] = {-100, -100, 0.001},
                            kMaximum[3] = {100, 100, 5};

    CDlg3DTextureProperties(I3DTextureOwner& owner, CWnd* parent = nullptr);
    ~CDlg3DTextureProperties() override;

    // In the user unit.
    double values[3] = {0, 0, 0};

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;

private:
    I3DTextureOwner& m_owner;
    MEdit m_edits[3];
    bool m_attached = false;
};

} // namespace Textures

class CDlgColorRangeSelection : public CDialog {
public:
    static constexpr UINT kStart = 7120, kEnd = 7119, kBar = 7121;

    CDlgColorRangeSelection(COLORREF start, COLORREF end);
    ~CDlgColorRangeSelection() override;

    // Made from the template as the parent's child, centred on the anchor control and 5
    // pixels below its middle.
    bool CreateAt(UINT templateId, UINT anchorId, CWnd* parent);
    // End minus start per channel, each kept to 8 bits, packed as a colour.
    static COLORREF ChannelDifference(COLORREF start, COLORREF end);

    // The two end colours taken again (the bar follows) once the window exists.
    void SetColours(COLORREF start, COLORREF end);
    COLORREF GetStartColour() const { return m_start.GetColor(); }
    COLORREF GetEndColour() const { return m_end.GetColor(); }
    COLORREF GetDifference() const { return m_difference; }
    CStaticColorMapHue& GetHueBar() { return m_bar; }

protected:
    BOOL OnInitDialog() override;
    void OnColourChanged();
    DECLARE_MESSAGE_MAP()

private:
    void ApplyColours();

    MButtonColor m_start, m_end;
    CStaticColorMapHue m_bar;
    COLORREF m_initialStart, m_initialEnd;
    COLORREF m_difference = 0;
};

namespace OriginalPosition::UI {

// What lies above this module: the view's zoom to fit.
struct OrigPosServices {
    std::function<void()> zoomActiveViewToFit;
};
OrigPosServices& GetOrigPosServices();

class OrigPosDlg : public ModelessDialogSingleton<OrigPosDlg, CDialogCorvan> {
public:
    static constexpr UINT kTemplate = 2145;
    static constexpr UINT kRestore = 7194, kNewPlatform = 7195, kTakeAsOriginal = 7196, kDropContainer = 7197;
    static constexpr UINT kGroupQuestion = 2164, kGroupQuestionMore = 33821, kGroupMessage = 7198,
                          kNewPlatformCommand = 41511;

    OrigPosDlg();
    ~OrigPosDlg() override;
    static OrigPosDlg* Open();

    void OnRestore();
    void OnNewPlatform();
    void OnTakeAsOriginal();
    void OnCancel() override { ShowWindow(SW_HIDE); }

protected:
    BOOL OnInitDialog() override;
    void PostNcDestroy() override { delete this; }
    DECLARE_MESSAGE_MAP()
};

} // namespace OriginalPosition::UI
