/*
 * Builds and runs the main state's button window in its light, Kyvern and jewellery forms. Button
 * tables given to the constructor drive everything: OnInitDialog binds them to template controls,
 * WindowProc maps a click back to a MainCommand, and RunCommand carries it out. Model changes
 * arrive through OnNotify, which lets the derived window react first and then enables or disables
 * the buttons by the same rule RunCommand checks. MainStateDialog picks the window class and owns
 * the object, which outlives its window, so creation, listening and teardown must cope with being
 * repeated.
 */
#include "machines/editions/pages/subpages/MainDialogs.h"

#include <algorithm>

#include "common/strings/LoadResourceText.h"
#include "document/CorvanDoc.h"
#include "document/parts/OperationImport.h"
#include "document/project/DocumentProjects.h"
#include "document/parts/PartSaving.h"
#include "machines/editions/pages/jewellery/JewelleryExport.h"
#include "machines/editions/pages/jewellery/JewelleryJobs.h"
#include "machines/editions/pages/kyvern/KyvernModule.h"
#include "machines/editions/pages/subpages/PageServices.h"
#include "model/operations/manager/OperationManager.h"
#include "model/operations/parts/OperationUnloadPart.h"
#include "model/operations/parts/PartCollection.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"
#include "model/scene/parts/UniquePart.h"
#include "platform/mfc/CWinApp.h"
#include "ui/preferences/CPreferencesRP.h"
#include "ui/preferences/chapters/GeneralChapters.h"

namespace Corvan::Editions {

namespace {

// The buttons' drawing modes: the caption alone, or the picture alone.
constexpr UINT kCaptionOnly = 0, kPictureOnly = 1;
// Pixel size of the square button pictures. The light and Kyvern windows use the smaller size
// throughout, while the jewellery table gets the larger one through m_iconSize.
constexpr int kFixedIconSize = 24, kJewelleryIconSize = 36;

// Null while there is no application instance, so callers test the result before using it.
CorvanCore::Database* Database()
{
    CorvanCore::Application* application = CorvanCore::Application::Instance();
    return application ? application->GetDatabase() : nullptr;
}

CorvanCore::DataSet* ActiveDataSet()
{
    CorvanCore::Database* database = Database();
    return database ? database->GetActiveDataSet() : nullptr;
}

// Collects the parts afresh on each call and returns plain pointers. An import or unload makes an
// earlier result stale, so code that runs one asks again afterwards.
std::vector<CorvanCore::Part*> ActiveParts()
{
    std::vector<CorvanCore::Part*> parts;
    CorvanCore::CollectPartsOfDataSet(parts, ActiveDataSet());
    return parts;
}

std::size_t SelectedCount(const std::vector<CorvanCore::Part*>& parts)
{
    return std::size_t(std::count_if(parts.begin(), parts.end(), [](CorvanCore::Part* p) { return p->IsSelected(); }));
}

// SendMessage returns only after the main window has handled the command, so the UpdateButtons
// call at the end of RunCommand already sees the command's effect. Without a main window the
// command is dropped silently.
void SendToMainWindow(unsigned command)
{
    if (CWnd* frame = AfxGetMainWnd(); frame && frame->m_hWnd)
        frame->SendMessage(WM_COMMAND, WPARAM(command), 0);
}

// The hook may be unset. The 0 returned then differs from kModuleWithoutSaveAndUnload (3), so save
// and unload is not blocked by it.
int ActiveModule()
{
    const auto& module = GetProjectPathHooks().activeModule;
    return module ? module() : 0;
}

// Takes ownership of the operation; whatever ExecuteOperation leaves in the pointer is freed on
// return.
void Run(std::unique_ptr<CorvanCore::IOperation> operation)
{
    ExecuteOperation(operation);
}

// A picture the resources lack leaves the caption on the button, so it still says what it does.
void GivePicture(CToolButtonBitmap& button, const wchar_t* list, int image, int size)
{
    // Picture-only mode is requested together with the image, so a failed load has to switch the
    // mode back explicitly.
    if (!button.INIT_PNG(list, size, size, image, kPictureOnly))
        button.SET_BUTTON_MODE(kCaptionOnly);
}

} // namespace

// The control number is the key on both ways: OnInitDialog subclasses the control with it and
// WindowProc finds the command of a click by it. It must therefore exist in the template and be
// unique within the list.
const std::vector<MainFixedButton>& LightMainButtons()
{
    static const std::vector<MainFixedButton> buttons = {
        {5750, L"TOOLBAR_LARGE::MAIN_FILE", 6, MainCommand::ImportParts},
        {5743, L"TOOLBAR_LARGE::MAIN_TOOLS", 26, MainCommand::ToolsState},
        {5751, L"TOOLBAR_LARGE::MAIN_TOOLS", 19, MainCommand::Repair},
        {3, L"BUTTON_SAVE_AND_UNLOAD", 0, MainCommand::SaveAndUnload},
        {4, L"TOOLBAR_LARGE::MAIN_TOOLS", 27, MainCommand::PreparePlatformState},
    };
    return buttons;
}

// Shares control numbers with the light list but not their meaning: 5743, 3 and 4 run different
// commands here, so a control number alone never tells the command.
const std::vector<MainFixedButton>& KyvernMainButtons()
{
    static const std::vector<MainFixedButton> buttons = {
        {5750, L"TOOLBAR_LARGE::MAIN_FILE", 6, MainCommand::ImportParts},
        {777, L"TOOLBAR_LARGE::MAIN_FILE", 1, MainCommand::LoadProject},
        {5743, L"TOOLBAR_LARGE::MAIN_TOOLS", 23, MainCommand::PositionEditPart},
        {5751, L"TOOLBAR_LARGE::MAIN_TOOLS", 19, MainCommand::Repair},
        {3, L"BUTTON_SAVE_AND_UNLOAD", 0, MainCommand::KyvernSaveAndUnload},
        {4, L"TOOLBAR_LARGE::MAIN_TOOLS", 24, MainCommand::KyvernModule},
    };
    return buttons;
}

// The order here is the order on screen, from the top down. Entries carry no control number, since
// entry i takes kMainTableIds[i]; eight entries use the first eight places and SetupButtons hides
// the other two. A non-empty table is also what makes JewelleryLine() true.
const std::vector<MainTableButton>& JewelleryMainButtons()
{
    static const std::vector<MainTableButton> buttons = {
        {40810, L"JEWEL_NEW_PROJECT", 0, MainCommand::NewProject},
        {40801, L"JEWEL_LOAD", 0, MainCommand::LoadParts},
        {40822, L"JEWEL_REDUCTION", 0, MainCommand::ReductionState},
        {40803, L"JEWEL_REPAIR", 0, MainCommand::Repair},
        {40804, L"JEWEL_PREPARE_DESIGN", 0, MainCommand::ToolsState},
        {40805, L"JEWEL_SMOOTH", 0, MainCommand::SmoothState},
        {40806, L"JEWEL_PREPARE_PLATFORM", 0, MainCommand::PreparePlatformState},
        {40807, L"JEWEL_EXPORT", 0, MainCommand::Export},
    };
    return buttons;
}

// Works on rectangles alone and touches no window. For a placeholder from top 10 to bottom 50 and
// three buttons, the step is 40 + 5 = 45, the tops are 10, 55 and 100, and the growth is 90.
MainTableLayout LayOutTableButtons(const RECT* placeholder, std::size_t count)
{
    MainTableLayout layout;
    if (!placeholder)
        return layout;
    // More entries than the template has controls for would get places without a button.
    count = std::min(count, kMainTableMax);
    const int step = (placeholder->bottom - placeholder->top) + kMainTableGap;
    RECT place = *placeholder;
    for (std::size_t i = 0; i < count; ++i) {
        layout.places.push_back(place);
        // The rectangle moves on only when another button follows, so after the loop it is still
        // the last button's place and the growth below counts no extra step. With a count of 0 or
        // 1 the growth is 0.
        if (i + 1 < count) {
            place.top += step;
            place.bottom += step;
        }
    }
    layout.growth = place.top - placeholder->top;
    return layout;
}

// The one rule for what may run, used both to enable buttons and to recheck a click. A new command
// needs a case here, otherwise it falls through to the final false and stays disabled.
bool MainCommandEnabled(MainCommand command, std::size_t parts, std::size_t selectedParts, bool jewelleryLine,
    int activeModule)
{
    switch (command) {
    case MainCommand::ImportParts:
    case MainCommand::LoadParts:
    case MainCommand::LoadProject:
    case MainCommand::PreparePlatformState:
    case MainCommand::KyvernModule:
        return true;
    case MainCommand::Repair:
        // The jewellery line needs only a loaded part, while the other windows need a selected
        // one. With three parts loaded and none selected, repair is on in the jewellery window and
        // off elsewhere.
        return jewelleryLine ? parts > 0 : selectedParts > 0;
    case MainCommand::ToolsState:
    case MainCommand::PositionEditPart:
    case MainCommand::ReductionState:
    case MainCommand::SmoothState:
    case MainCommand::Export:
        return selectedParts > 0;
    case MainCommand::NewProject:
        return true;
    case MainCommand::SaveAndUnload:
    case MainCommand::KyvernSaveAndUnload:
        // Looks at loaded parts, not selected ones, because SaveAndUnload works on every active
        // part and sets the selection itself.
        return parts > 0 && activeModule != kModuleWithoutSaveAndUnload;
    }
    return false;
}

CDlgCorvanLiteBase::CDlgCorvanLiteBase(unsigned dialogTemplate, GuiStateMachine& machine, CWnd* parent)
    : CDialogCorvan(dialogTemplate, parent), m_template(dialogTemplate), m_machine(machine)
{
}

// The parent is the application's main window at the moment of creation, not the one handed to the
// constructor.
BOOL CDlgCorvanLiteBase::Create()
{
    return CDialogCorvan::Create(m_template, AfxGetMainWnd());
}

// Needs an existing window, so it runs after Create and before the first show. m_is_placed tells
// the two cases apart: it stays false when a placement record exists for this dialog, and becomes
// true once the default position has been settled here.
void CDlgCorvanLiteBase::PlaceForShowing()
{
    m_is_placed = false;
    if (CXPDialogManager::GetInstance()->GetDialogInfo(GetDialogId()))
        return; // the first show applies the record
    if (CWnd* frame = AfxGetMainWnd(); frame && frame->m_hWnd) {
        // The corner is in the main window's client coordinates and has to become a screen
        // position. With the client area starting at screen (100, 50) the dialog goes to (116,
        // 146).
        POINT corner{16, 96};
        frame->ClientToScreen(&corner);
        SetWindowPos(nullptr, corner.x, corner.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    m_is_placed = true;
}

CDlgCorvanLiteBaseImpl::CDlgCorvanLiteBaseImpl(unsigned dialogTemplate, GuiStateMachine& machine, CWnd* parent,
    std::vector<MainFixedButton> fixed, std::vector<MainTableButton> table, int iconSize)
    : CDlgCorvanLiteBase(dialogTemplate, machine, parent), m_fixed(std::move(fixed)), m_table(std::move(table)),
      m_iconSize(iconSize)
{
    // The button objects are made once and kept for the dialog's whole life; only their window
    // handles come and go. Fixed buttons come first, so table entry i is at m_fixed.size() + i, an
    // index the other methods rely on.
    for (std::size_t i = 0; i < m_fixed.size() + m_table.size(); ++i)
        m_buttons.push_back(std::make_unique<CToolButtonBitmap>());
}

CDlgCorvanLiteBaseImpl::~CDlgCorvanLiteBaseImpl()
{
    // Does nothing when WM_DESTROY has already ended the listening. It must not be left out,
    // because the notification proxy would otherwise keep a pointer to a destroyed object.
    StopListening();
}

// Searches the fixed buttons before the table and returns the first match. The result may be a
// button object without a window, so callers check m_hWnd as well.
CToolButtonBitmap* CDlgCorvanLiteBaseImpl::ButtonOf(MainCommand command)
{
    for (std::size_t i = 0; i < m_fixed.size(); ++i)
        if (m_fixed[i].command == command)
            return m_buttons[i].get();
    for (std::size_t i = 0; i < m_table.size(); ++i)
        if (m_table[i].command == command)
            return m_buttons[m_fixed.size() + i].get();
    return nullptr;
}

// Runs again for every window made from this object. The order matters: buttons are subclassed
// before they get pictures and places, SetupButtons finds the last place that FitToButtons
// measures from, and listening starts last, so no notification meets a half-built window.
BOOL CDlgCorvanLiteBaseImpl::OnInitDialog()
{
    CDlgCorvanLiteBase::OnInitDialog();
    // The rectangle is read before any button moves. The placeholder has the same control number
    // as the first table place, so it becomes the first table button itself. Starting m_layout at
    // the same rectangle means no growth until a table is laid out.
    if (CWnd* placeholder = GetDlgItem(kMainLayoutId)) {
        CRect r;
        placeholder->GetWindowRect(&r);
        ScreenToClient(&r);
        m_placeholder = r;
        m_layout = r;
        m_hasPlaceholder = true;
    }
    for (std::size_t i = 0; i < m_fixed.size(); ++i)
        m_buttons[i]->SubclassDlgItem(m_fixed[i].control, this);
    for (std::size_t i = 0; i < m_table.size() && i < kMainTableMax; ++i)
        m_buttons[m_fixed.size() + i]->SubclassDlgItem(kMainTableIds[i], this);
    SetupButtons();
    FitToButtons();
    UpdateButtons();
    StartListening();
    return TRUE;
}

void CDlgCorvanLiteBaseImpl::SetupButtons()
{
    for (std::size_t i = 0; i < m_fixed.size(); ++i)
        if (m_buttons[i]->m_hWnd)
            GivePicture(*m_buttons[i], m_fixed[i].imageList, m_fixed[i].image, kFixedIconSize);
    // Windows with fixed buttons only are finished here, as their template already places the
    // controls.
    if (m_table.empty() || !m_hasPlaceholder)
        return;
    // The template's table places without an entry stay out of sight.
    for (std::size_t i = m_table.size(); i < kMainTableMax; ++i)
        if (CWnd* spare = GetDlgItem(kMainTableIds[i]))
            spare->ShowWindow(SW_HIDE);
    const MainTableLayout layout = LayOutTableButtons(&m_placeholder, m_table.size());
    for (std::size_t i = 0; i < layout.places.size(); ++i) {
        CToolButtonBitmap& button = *m_buttons[m_fixed.size() + i];
        // A control the template lacks was never subclassed and has no handle. Its place in the
        // column stays empty and the buttons below do not move up.
        if (!button.m_hWnd)
            continue;
        // One string serves as caption and tooltip. The caption is set even though the picture
        // normally hides it, because GivePicture falls back to it.
        button.SetWindowText(LoadResourceText(m_table[i].text).c_str());
        button.SetToolTipId(m_table[i].text);
        GivePicture(button, m_table[i].imageList, m_table[i].image, m_iconSize);
        const RECT& place = layout.places[i];
        button.MoveWindow(place.left, place.top, place.right - place.left, place.bottom - place.top);
        button.ShowWindow(SW_SHOW);
    }
    // Keeps the last button's place, from which FitToButtons works out how far the column reaches
    // below the placeholder.
    if (!layout.places.empty())
        m_layout = layout.places.back();
}

void CDlgCorvanLiteBaseImpl::FitToButtons()
{
    if (m_table.empty() || !m_hasPlaceholder)
        return;
    // Distance between the tops of the first and last button, equal to the layout's growth. Zero
    // means a single button, for which the template's size already fits.
    const int growth = m_layout.top - m_placeholder.top;
    if (growth <= 0)
        return;
    CRect window;
    GetWindowRect(&window);
    SetWindowPos(nullptr, 0, 0, window.Width(), window.Height() + growth, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // The area below the buttons moves down by the same distance, keeping its size, so the column
    // does not cover it. A child window is positioned in its parent's client coordinates, hence
    // the conversion from screen coordinates.
    if (CWnd* area = GetDlgItem(kMainDropAreaId)) {
        CRect r;
        area->GetWindowRect(&r);
        ScreenToClient(&r);
        area->SetWindowPos(nullptr, r.left, r.top + growth, r.Width(), r.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

// Parts, selection and module are read once, so all buttons are judged by the same state. It may
// be called without a window, for instance after a command that closed it, and then does nothing.
void CDlgCorvanLiteBaseImpl::UpdateButtons()
{
    if (!m_hWnd)
        return;
    const std::vector<CorvanCore::Part*> parts = ActiveParts();
    const std::size_t selected = SelectedCount(parts);
    const bool jewellery = JewelleryLine();
    const int module = ActiveModule();
    for (const MainFixedButton& fixed : m_fixed)
        if (CToolButtonBitmap* button = ButtonOf(fixed.command); button && button->m_hWnd)
            button->EnableWindow(MainCommandEnabled(fixed.command, parts.size(), selected, jewellery, module));
    for (const MainTableButton& entry : m_table)
        if (CToolButtonBitmap* button = ButtonOf(entry.command); button && button->m_hWnd)
            button->EnableWindow(MainCommandEnabled(entry.command, parts.size(), selected, jewellery, module));
}

// Registers at most once, guarded by m_listening. Without a database or its notification proxy the
// flag stays false, so StopListening will not try to undo a registration that never happened.
void CDlgCorvanLiteBaseImpl::StartListening()
{
    CorvanCore::Database* database = Database();
    if (m_listening || !database || !database->GetNotificationProxy())
        return;
    database->GetNotificationProxy()->AddListener(this);
    SetEnabled(true);
    m_listening = true;
}

// Called from WM_DESTROY and again from the destructor; the flag is cleared first so the second
// call returns at once. The database is looked up anew because it may be gone by then, in which
// case there is no proxy to leave.
void CDlgCorvanLiteBaseImpl::StopListening()
{
    if (!m_listening)
        return;
    m_listening = false;
    SetEnabled(false);
    if (CorvanCore::Database* database = Database(); database && database->GetNotificationProxy())
        database->GetNotificationProxy()->RemoveListener(this);
}

void CDlgCorvanLiteBaseImpl::OnNotify(INotification* notification)
{
    // The selection the reaction makes is heard here again; it changes nothing more.
    if (m_reacting || !m_hWnd)
        return;
    m_reacting = true;
    // The derived window reacts first because it may change the selection; the buttons are updated
    // afterwards so that they reflect it.
    OnModelChanged(notification);
    UpdateButtons();
    m_reacting = false;
}

// Showing and activation go to the base first and refresh the buttons afterwards, which catches
// changes that came without a notification, such as another active module.
LRESULT CDlgCorvanLiteBaseImpl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SHOWWINDOW: {
        const LRESULT result = CDlgCorvanLiteBase::WindowProc(message, wParam, lParam);
        UpdateButtons();
        return result;
    }
    case WM_ACTIVATE: {
        const LRESULT result = CDlgCorvanLiteBase::WindowProc(message, wParam, lParam);
        UpdateButtons();
        return result;
    }
    case WM_DESTROY:
        // The dialog object stays alive for a later window, so it has to leave the proxy now
        // instead of waiting for its destructor. The message still goes on to the base.
        StopListening();
        break;
    case WM_COMMAND:
        // Other control notifications reach the base unchanged. A click that matches a table ends
        // here with 0, so the base never sees it as one of its own commands.
        if (HIWORD(wParam) == BN_CLICKED) {
            const int control = LOWORD(wParam);
            for (const MainFixedButton& fixed : m_fixed)
                if (fixed.control == control) {
                    RunCommand(fixed.command);
                    return 0;
                }
            for (std::size_t i = 0; i < m_table.size() && i < kMainTableMax; ++i)
                if (kMainTableIds[i] == control) {
                    RunCommand(m_table[i].command);
                    return 0;
                }
        }
        break;
    default:
        break;
    }
    return CDlgCorvanLiteBase::WindowProc(message, wParam, lParam);
}

// Also callable directly, without a click. Every command ends in a button refresh, since it may
// have changed the parts or their selection without a notification.
void CDlgCorvanLiteBaseImpl::RunCommand(MainCommand command)
{
    const std::vector<CorvanCore::Part*> parts = ActiveParts();
    const std::size_t selected = SelectedCount(parts);
    // A button pressed just before the model changed may still look enabled.
    if (!MainCommandEnabled(command, parts.size(), selected, JewelleryLine(), ActiveModule()))
        return;
    switch (command) {
    case MainCommand::ImportParts:
        ImportParts(false);
        break;
    case MainCommand::LoadParts:
        ImportParts(true);
        break;
    case MainCommand::ToolsState:
        Machine().SetState(StateId::Tools);
        break;
    case MainCommand::PreparePlatformState:
        Machine().SetState(StateId::PreparePlatform);
        break;
    case MainCommand::ReductionState:
        // Unlike the plain SetState cases, the machine also receives the call that shows the tool
        // and gets its result back.
        Machine().EnterFrameToolState(StateId::TriangleReduction,
            [this] { return Machine().Host().ShowFrameReductionTool(); });
        break;
    case MainCommand::SmoothState:
        Machine().EnterFrameToolState(StateId::RefineAndSmooth,
            [this] { return Machine().Host().ShowRefineAndSmoothTool(); });
        break;
    case MainCommand::Repair:
        SendToMainWindow(kRepairCommand);
        break;
    case MainCommand::SaveAndUnload:
        SaveAndUnload();
        break;
    case MainCommand::LoadProject:
        SendToMainWindow(kLoadProjectCommand);
        break;
    case MainCommand::PositionEditPart:
        SendToMainWindow(kPositionEditPartCommand);
        break;
    case MainCommand::KyvernModule:
        // The tray container takes this window's place until the module closes.
        if (KyvernModule::Instance().Open(kKyvernAddPartPage))
            ShowWindow(SW_HIDE);
        break;
    case MainCommand::NewProject:
        NewProject();
        break;
    case MainCommand::KyvernSaveAndUnload:
        KyvernModule::Instance().SaveAndUnload();
        break;
    case MainCommand::Export:
        RunJewelleryExportDialog(AfxGetMainWnd());
        // Runs whatever way the export dialog was closed, as its result is not examined.
        CorvanCore::RedrawAllViews();
        break;
    }
    UpdateButtons();
}

// The plain import ends with the operation. The jewellery import also settles the new parts' file
// records and has the machine select the parts for the front end.
void CDlgCorvanLiteBaseImpl::ImportParts(bool jewellery)
{
    CCorvanDoc* document = CCorvanDoc::GetCurrent();
    if (!document)
        return;
    if (!jewellery) {
        Run(std::make_unique<OperationImport>(*document, 0));
        return;
    }
    // Remembered so that the new parts can be told from the old ones by pointer. If A and B were
    // loaded and the import adds C, only C's record is marked as equal to its file, and unsaved
    // changes in A and B stay known.
    const std::vector<CorvanCore::Part*> before = ActiveParts();
    Run(std::make_unique<OperationImport>(*document, OperationImport::kKind));
    // Parts just read equal their files: nothing to save about them yet.
    for (CorvanCore::Part* part : ActiveParts())
        if (std::find(before.begin(), before.end(), part) == before.end())
            if (CorvanCore::OriginalFileInfo* record = part->GetOriginalFileInfo())
                record->SetSyncState(false);
    Machine().SelectPartsForFrontEnd();
}

// Selection is the channel to the unload operation, which gets no list of its own. The user's
// previous selection is not restored: every part left at the end is selected.
void CDlgCorvanLiteBaseImpl::SaveAndUnload()
{
    CCorvanDoc* document = CCorvanDoc::GetCurrent();
    std::vector<CorvanCore::Part*> parts = ActiveParts();
    if (!document || parts.empty())
        return;
    // Every record is first marked as differing from its file. A record that no longer differs
    // after SavePartsAs was therefore written by this save, and a part that was unchanged
    // beforehand does not pass for saved when the user cancels.
    for (CorvanCore::Part* part : parts)
        if (CorvanCore::OriginalFileInfo* record = part->GetOriginalFileInfo())
            record->SetSyncState(true);
    SavePartsAs(parts, *document);
    // Only the parts that were saved go; a part that could not be saved stays loaded.
    bool anySaved = false;
    for (CorvanCore::Part* part : parts) {
        CorvanCore::OriginalFileInfo* record = part->GetOriginalFileInfo();
        // A part without a file record counts as not saved and stays loaded. Of parts A, B and C,
        // where only B could not be saved, A and C are selected and unloaded and B remains.
        const bool saved = record && !record->DiffersFromFile();
        part->SetSelected(saved);
        anySaved = anySaved || saved;
    }
    if (anySaved)
        Run(std::make_unique<OperationUnloadPart>());
    // The parts are collected again because the earlier list still holds pointers to those just
    // unloaded.
    for (CorvanCore::Part* part : ActiveParts())
        part->SetSelected(true);
    CorvanCore::RedrawAllViews();
}

// Each step can stop the rest: Cancel, a save that was wanted but did not succeed, or parts that
// could not all be unloaded. The job's file name is cleared only after the unload, so a start
// given up halfway keeps the current job's name.
void CDlgCorvanLiteBaseImpl::NewProject()
{
    const int answer = AskSaveJewelleryChanges();
    if (answer == IDCANCEL)
        return;
    if (answer == IDYES && !SaveJewelleryJobAs(true))
        return;
    if (!UnloadEveryActivePart())
        return;
    CurrentJobFileName().clear();
    Machine().Start();
}

// Only blanks at the end are removed, and the separator appears only with a machine name. "Product
// " with "M1" gives "Product - M1", and with an empty name just "Product".
std::wstring KyvernFrameTitle(std::wstring product, const std::wstring& machine)
{
    while (!product.empty() && product.back() == L' ')
        product.pop_back();
    return machine.empty() ? product : product + L" - " + machine;
}

CDlgCorvanLiteMain::CDlgCorvanLiteMain(GuiStateMachine& machine, CWnd* parent)
    : CDlgCorvanLiteBaseImpl(kLightMainTemplate, machine, parent, LightMainButtons(), {}, kFixedIconSize)
{
}

void CDlgCorvanLiteMain::OnModelChanged(INotification* notification)
{
    // Only changes of the scene's items: the operation manager's own messages come while a
    // step is still under way.
    const GuiState* current = Machine().Current();
    // A notification without change bits is passed over. In the prepare-platform state the
    // selection is left alone; in any other current state each scene change has the machine select
    // the parts again.
    if (CorvanCore::Notifications::GetChangeBits(notification) && current &&
        current->GetId() != StateId::PreparePlatform)
        Machine().SelectPartsForFrontEnd();
}

CDlgCorvanKyvernMain::CDlgCorvanKyvernMain(GuiStateMachine& machine, CWnd* parent)
    : CDlgCorvanLiteBaseImpl(kKyvernMainTemplate, machine, parent, KyvernMainButtons(), {}, kFixedIconSize)
{
}

BOOL CDlgCorvanKyvernMain::OnInitDialog()
{
    const BOOL result = CDlgCorvanLiteBaseImpl::OnInitDialog();
    // Comes after the base has built the window, so the title is right from the start and does not
    // wait for the first model change.
    FollowMachine();
    return result;
}

void CDlgCorvanKyvernMain::FollowMachine()
{
    const std::wstring machine = KyvernMachineName();
    // m_titled separates the first call from later ones: an empty machine name equals the initial
    // m_machineShown, yet the title must still be set once.
    if (m_titled && machine == m_machineShown)
        return;
    m_titled = true;
    // Recorded before CorrectMachine runs. Listening is already on, so a model change caused by
    // that call could lead back here, and the comparison above then ends it.
    m_machineShown = machine;
    if (!machine.empty())
        KyvernModule::Instance().CorrectMachine();
    auto* frame = dynamic_cast<CFrameWnd*>(AfxGetMainWnd());
    if (!frame || !frame->m_hWnd)
        return;
    // The product's title is what the main window had before a machine was first named; the
    // window made again for the next visit must not take the named one for it.
    static HWND titledFrame = nullptr;
    static std::wstring productTitle;
    // The title is captured once per main window and kept in statics, because a new dialog object
    // would otherwise read back "Product - M1" and build "Product - M1 - M2" from it. A different
    // window handle means a new main window, whose title is read afresh.
    if (titledFrame != frame->m_hWnd) {
        titledFrame = frame->m_hWnd;
        productTitle = frame->m_strTitle.GetString();
    }
    frame->m_strTitle = KyvernFrameTitle(productTitle, machine).c_str();
    // MFC composes the visible caption from m_strTitle, so changing the member alone would not
    // show until the next title update.
    frame->OnUpdateFrameTitle(TRUE);
}

CDlgCorvanJewelryMain::CDlgCorvanJewelryMain(GuiStateMachine& machine, CWnd* parent)
    : CDlgCorvanLiteBaseImpl(kJewelleryMainTemplate, machine, parent, {}, JewelleryMainButtons(), kJewelleryIconSize)
{
}

void CDlgCorvanJewelryMain::OnModelChanged(INotification* notification)
{
    const GuiState* current = Machine().Current();
    // Other states keep their own selection, and a window that is only hidden between visits still
    // hears notifications, so both are ruled out first.
    if (!IsWindowVisible() || !current || current->GetId() != StateId::Main)
        return;
    // Parts coming, going or changing visibility change what the main state selects.
    using namespace CorvanCore::Notifications;
    if (GetChangeBits(notification) & (PartAdded | PartRemoved | VisibilityChanged))
        Machine().SelectPartsForFrontEnd();
}

MainStateDialog::MainStateDialog(const EditionFacts& facts, GuiStateMachine& machine, CWnd* parent)
{
    // The jewellery line is tested first and therefore wins over the edition. Only the dialog
    // object is made here; its window waits for CreateWindowModeless.
    if (facts.jewelleryLine)
        m_dialog = std::make_unique<CDlgCorvanJewelryMain>(machine, parent);
    else if (facts.edition == Edition::Kyvern)
        m_dialog = std::make_unique<CDlgCorvanKyvernMain>(machine, parent);
    else
        m_dialog = std::make_unique<CDlgCorvanLiteMain>(machine, parent);
}

// Destroys the window while the dialog is still a complete object, so WM_DESTROY reaches its own
// WindowProc before the member pointer deletes it.
MainStateDialog::~MainStateDialog()
{
    DestroyWindow();
}

bool MainStateDialog::HasWindow() const
{
    return m_dialog && m_dialog->m_hWnd;
}

void MainStateDialog::CreateWindowModeless()
{
    // A second call with the window still open does nothing, and a failed creation leaves
    // HasWindow() false, so the later show and hide calls have no effect.
    if (!m_dialog || HasWindow() || !m_dialog->Create())
        return;
    m_dialog->PlaceForShowing();
}

void MainStateDialog::ShowWindow()
{
    if (HasWindow())
        m_dialog->ShowWindow(SW_SHOW);
}

void MainStateDialog::HideWindow()
{
    if (HasWindow())
        m_dialog->ShowWindow(SW_HIDE);
}

// Ends the window only. m_dialog is kept, so CreateWindowModeless can make a new window from the
// same object afterwards.
void MainStateDialog::DestroyWindow()
{
    if (HasWindow())
        m_dialog->DestroyWindow();
}

} // namespace Corvan::Editions
