#pragma once
// The main state's small modeless window beside the view: a column of picture buttons, one
// per task of the edition (import, tools, repair, prepare the platform, save and unload, and
// in the jewellery line loading, reduction, smoothing and export). The light and Kyvern
// windows bind fixed buttons of their templates; the jewellery window lays out the buttons
// of a table one below the other and grows to hold them. The buttons follow the parts.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "machines/editions/states/GuiStateMachine.h"
#include "model/scene/core/Notifications.h"
#include "ui/controlkit/controls/SmallControls.h"
#include "ui/controlkit/dialogs/CDialogCorvan.h"

namespace Corvan::Editions {

inline constexpr unsigned kLightMainTemplate = 1299, kKyvernMainTemplate = 1298, kJewelleryMainTemplate = 1373;
// The first table button's place is the layout's start; the area below the buttons grows
// with the window.
inline constexpr int kMainLayoutId = 6534, kMainDropAreaId = 5515;
inline constexpr int kMainTableIds[10] = {6534, 6559, 6560, 6561, 6562, 6563, 6564, 6565, 6566, 6567};
inline constexpr std::size_t kMainTableMax = 10;
inline constexpr int kMainTableGap = 5;

// The main window's commands the buttons send.
inline constexpr unsigned kRepairCommand = 38243, kLoadProjectCommand = 38254, kPositionEditPartCommand = 38588;

enum class MainCommand : int {
    ImportParts,
    LoadParts,
    NewProject,
    ToolsState,
    PreparePlatformState,
    ReductionState,
    SmoothState,
    Repair,
    SaveAndUnload,
    KyvernSaveAndUnload,
    KyvernModule,
    LoadProject,
    PositionEditPart,
    Export,
};

// A button bound to a control of the template.
struct MainFixedButton {
    int control;
    const wchar_t* imageList;
    int image;
    MainCommand command;
};

// A button of the jewellery window's table: its text, its picture (image 0 of the list).
struct MainTableButton {
    unsigned text;
    const wchar_t* imageList;
    int image;
    MainCommand command;
};

const std::vector<MainFixedButton>& LightMainButtons();
const std::vector<MainFixedButton>& KyvernMainButtons();
const std::vector<MainTableButton>& JewelleryMainButtons();

// The places of `count` table buttons from the placeholder down (its height plus the gap
// apart), at most ten, and how much the window grows; nothing without a placeholder.
struct MainTableLayout {
    std::vector<RECT> places;
    int growth = 0;
};
MainTableLayout LayOutTableButtons(const RECT* placeholder, std::size_t count);

// What the jewellery export says when only the printer software was asked for.
inline constexpr unsigned kExportUnavailableText = 40846;

// The Kyvern main window's title: the product's (without trailing blanks), then the active
// machine's name.
std::wstring KyvernFrameTitle(std::wstring product, const std::wstring& machine);

// Whether a command can run with the active data set's parts while the application's module
// is the one given; the commands whose work is not in this program stay disabled.
// Save and unload stays off while the alignment module is active.
inline constexpr int kModuleWithoutSaveAndUnload = 3;
bool MainCommandEnabled(MainCommand command, std::size_t parts, std::size_t selectedParts, bool jewelleryLine,
    int activeModule = 0);

class CDlgCorvanLiteBase : public CDialogCorvan, public MListener {
public:
    CDlgCorvanLiteBase(unsigned dialogTemplate, GuiStateMachine& machine, CWnd* parent);
    // Modeless, a child of the application's main window.
    virtual BOOL Create();
    unsigned Template() const { return m_template; }
    // Before the window first shows: where the person last left it (its placement record),
    // else beside the view at the main window's top left. Also for a window made again.
    void PlaceForShowing();

protected:
    GuiStateMachine& Machine() const { return m_machine; }

private:
    unsigned m_template;
    GuiStateMachine& m_machine;
};

class CDlgCorvanLiteBaseImpl : public CDlgCorvanLiteBase {
public:
    CDlgCorvanLiteBaseImpl(unsigned dialogTemplate, GuiStateMachine& machine, CWnd* parent,
        std::vector<MainFixedButton> fixed, std::vector<MainTableButton> table, int iconSize);
    ~CDlgCorvanLiteBaseImpl() override;

    // The button of a command; null when the window has none.
    CToolButtonBitmap* ButtonOf(MainCommand command);
    void RunCommand(MainCommand command);

protected:
    BOOL OnInitDialog() override;
    // The main windows cannot be closed by the user.
    void OnCancel() override {}
    void OnOK() override {}
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    virtual void FitToButtons();
    virtual void SetupButtons();
    virtual void UpdateButtons();
    void OnNotify(INotification* notification) override;
    // What the edition does with a model change besides following the parts.
    virtual void OnModelChanged(INotification* notification) = 0;
    bool JewelleryLine() const { return !m_table.empty(); }

private:
    void StartListening();
    void StopListening();
    void ImportParts(bool jewellery);
    void SaveAndUnload();
    // The jewellery line's fresh start: the job saved when the person wants it, every part
    // unloaded, the front end started again.
    void NewProject();

    std::vector<MainFixedButton> m_fixed;
    std::vector<MainTableButton> m_table;
    // One per fixed control, then one per table entry.
    std::vector<std::unique_ptr<CToolButtonBitmap>> m_buttons;
    int m_iconSize;
    bool m_hasPlaceholder = false;
    RECT m_placeholder{};
    RECT m_layout{};
    bool m_listening = false;
    bool m_reacting = false;
};

class CDlgCorvanLiteMain final : public CDlgCorvanLiteBaseImpl {
public:
    CDlgCorvanLiteMain(GuiStateMachine& machine, CWnd* parent);

protected:
    void OnModelChanged(INotification* notification) override;
};

class CDlgCorvanKyvernMain final : public CDlgCorvanLiteBaseImpl {
public:
    CDlgCorvanKyvernMain(GuiStateMachine& machine, CWnd* parent);

protected:
    BOOL OnInitDialog() override;
    void OnModelChanged(INotification*) override { FollowMachine(); }

private:
    // Another machine on the platform: the module takes the job manager's material for it
    // and the main window's title names it.
    void FollowMachine();
    bool m_titled = false;
    std::wstring m_machineShown;
};

class CDlgCorvanJewelryMain final : public CDlgCorvanLiteBaseImpl {
public:
    CDlgCorvanJewelryMain(GuiStateMachine& machine, CWnd* parent);

protected:
    void OnModelChanged(INotification* notification) override;
};

// The main state's side of its window: made on CreateWindowModeless, kept hidden between
// visits, destroyed with the state machine (or, in the Kyvern edition, when the state ends).
class MainStateDialog final : public IStateDialog {
public:
    MainStateDialog(const EditionFacts& facts, GuiStateMachine& machine, CWnd* parent);
    ~MainStateDialog() override;

    bool HasWindow() const override;
    void CreateWindowModeless() override;
    void ShowWindow() override;
    void HideWindow() override;
    void DestroyWindow() override;
    bool DeletesItselfWithWindow() const override { return false; }

    CDlgCorvanLiteBaseImpl* Window() const { return m_dialog.get(); }

private:
    std::unique_ptr<CDlgCorvanLiteBaseImpl> m_dialog;
};

} // namespace Corvan::Editions
