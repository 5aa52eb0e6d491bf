/*
 * Turns a view's raw mouse and key events into calls on the mode at the top of a stack. A Bound
 * press or wheel turn looks for a matching chord and puts that chord's mode on the stack; a later
 * release may take it off again and repeat the click on the mode below. The mode table owns the
 * objects, while the stack and the listeners hold bare pointers, so an entry has to leave both
 * before its object is destroyed. Handlers may change the stack while they run, so code that goes
 * on to use the active mode asks for it again.
 */
#include "ui/mouse/MouseManager.h"

#include <algorithm>

#include "platform/win/window/Input.h"
#include "platform/win/window/Window.h"
#include "ui/mouse/MouseModeFactory.h"
#include "ui/mouse/camera/CameraRotation.h"
#include "ui/mouse/selection/SelectMode.h"

namespace {

// Set by the constructor of MMouseManager and cleared by its destructor. It does not own the
// manager and may be null.
MMouseManager* g_manager = nullptr;

// No click is replayed after a run of wheel turns: the press point is moved out of reach.
constexpr LONG kNoReplayX = -999999999;
// A wheel turn never counts as a click.
constexpr LONG kWheelPressShift = 100;
constexpr UINT kAnyButton = MK_LBUTTON | MK_RBUTTON | MK_MBUTTON;

// False for null, so callers can hand over GetActiveMode() without testing for an empty stack.
bool IsCamera(const MMOUSE* mode)
{
    return mode && MMOUSE::IsCameraModeIndex(mode->GetModeIndex());
}

// The high bit of GetKeyState is the held state, the low bit the toggle. The state follows the
// messages the thread has taken from its queue, so it fits the event being handled rather than
// this very instant.
bool KeyHeld(int key)
{
    return (::GetKeyState(key) & 0x8000) != 0;
}

void ShowArrow()
{
    ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
}

} // namespace

MMouseManagerBase::MMouseManagerBase()
{
    LoadMouseBindings(m_bindings);
}

MMouseManagerBase::~MMouseManagerBase()
{
    // Virtual calls made from here reach the base versions only. MMouseManager has already emptied
    // everything in its own destructor by then.
    DeleteAllModes();
}

MMOUSE* MMouseManagerBase::FindMode(int index) const
{
    const auto found = m_modes.find(index);
    return found == m_modes.end() ? nullptr : found->second.get();
}

MMOUSE* MMouseManagerBase::GetActiveMode() const
{
    return m_stack.empty() ? nullptr : m_stack.back();
}

int MMouseManagerBase::GetActiveModeIndex() const
{
    const MMOUSE* active = GetActiveMode();
    return active ? active->GetModeIndex() : MouseModeIndex::NoMode;
}

MMOUSE* MMouseManagerBase::ActivateMode(int index)
{
    MMOUSE* mode = FindMode(index);
    if (!mode)
        return nullptr;
    // A mode already on top hears only OnActivate(true): no push, no word to the listeners,
    // held-button flags kept and a pending wheel timer left alone. Successive wheel turns rely on
    // this, since the second turn finds its mode still on top and the run goes on.
    if (mode == GetActiveMode()) {
        mode->OnActivate(true);
        return mode;
    }
    return ActivateModeObject(mode);
}

MMOUSE* MMouseManagerBase::ActivateModeObject(MMOUSE* mode)
{
    // A run of wheel turns ends before the switch, as its release would have ended it.
    HWND wheelWindow = nullptr;
    if (MMOUSE::KillPendingWheelTimer(&wheelWindow)) {
        POINT cursor{};
        ::GetCursorPos(&cursor);
        ::ScreenToClient(wheelWindow, &cursor);
        OnLButtonUp(0, cursor);
    }
    // Null is turned away only here, so even a null request ends a wheel run.
    if (!mode)
        return nullptr;
    // The release above may have popped the wheel's mode. With Select below it, a request for
    // Select finds Select on top again and pushes nothing.
    if (mode != GetActiveMode()) {
        if (MMOUSE* active = GetActiveMode()) {
            // The outgoing mode learns its successor while it is still on top, so it can tell a
            // passing camera turn from a change of tool.
            active->OnSuspend(mode);
            active->OnActivate(false);
        }
        PushMode(mode);
    }
    mode->OnActivate(true);
    mode->UpdateCursor(0, nullptr);
    // A mode starts with no button held. If a press handler switches tools, the release of that
    // press reaches the new tool, and ForwardRelease drops it because the flag is clear.
    mode->SetLeftDown(false);
    mode->SetRightDown(false);
    mode->SetMiddleDown(false);
    return mode;
}

bool MMouseManagerBase::PushMode(MMOUSE* mode)
{
    // Camera modes never stay under another mode.
    if (IsCamera(GetActiveMode()))
        m_stack.pop_back();
    // Read after a camera entry has gone, so the listeners are told of the mode below it. With
    // [Select, Rotation] and Pan pushed, they hear of Pan over Select, and the stack ends as
    // [Select, Pan].
    MMOUSE* top = GetActiveMode();
    const std::vector<MMOUSE*> listeners = m_listeners; // a listener may leave meanwhile
    for (MMOUSE* listener : listeners)
        if (std::find(m_listeners.begin(), m_listeners.end(), listener) != m_listeners.end())
            listener->OnModeChanged(mode, top);
    // At 20 entries the oldest one goes without being told, and popping can no longer lead back to
    // it.
    if (m_stack.size() >= size_t(kMaxStackDepth))
        m_stack.erase(m_stack.begin());
    // The mode may be on top already, revealed by the camera's removal or activated by a listener.
    // Only the top is compared, so the same mode may also stand deeper in the stack.
    if (GetActiveMode() != mode)
        m_stack.push_back(mode);
    return true;
}

// Answers true for an empty stack too. Unlike PopMode, it tells no mode and activates none.
bool MMouseManagerBase::PopStack()
{
    if (!m_stack.empty())
        m_stack.pop_back();
    return true;
}

MMOUSE* MMouseManagerBase::PopMode(bool reactivate)
{
    MMOUSE* top = GetActiveMode();
    if (!top)
        return nullptr;
    // The mode is still on the stack while it hears this, so GetActiveMode() answers it inside its
    // own handler.
    top->OnActivate(false);
    // The handler may have changed the stack: the entry that was on top is the one to go.
    const auto last = std::find(m_stack.rbegin(), m_stack.rend(), top);
    // Stepping the reverse iterator on before base() gives the forward iterator to the same
    // element. Nothing is found when the handler has already removed the entry.
    if (last != m_stack.rend())
        m_stack.erase(std::next(last).base());
    if (reactivate)
        if (MMOUSE* revealed = GetActiveMode()) {
            // The top is read again after this call, because the handler may change the stack
            // before the activation.
            revealed->OnSuspend(nullptr);
            if (MMOUSE* active = GetActiveMode())
                active->OnActivate(true);
        }
    return top;
}

void MMouseManagerBase::PopAllModes()
{
    // A mode that pushes again while it is popped must not keep this loop going.
    for (int rounds = 0; HasModes() && rounds < 4 * kMaxStackDepth; ++rounds)
        PopMode(false);
    // After 80 rounds (4 * 20) whatever is left is dropped untold. No mode remains to set a
    // cursor, so the arrow is put back by hand.
    m_stack.clear();
    ShowArrow();
}

bool MMouseManagerBase::IsModeActive(int index) const
{
    const MMOUSE* active = GetActiveMode();
    return active && active->GetModeIndex() == index;
}

// Adding null or a mode already listed, or removing one that is not listed, answers false and
// changes nothing.
bool MMouseManagerBase::SetModeListener(MMOUSE* mode, bool add)
{
    const auto at = std::find(m_listeners.begin(), m_listeners.end(), mode);
    if (add) {
        if (!mode || at != m_listeners.end())
            return false;
        m_listeners.push_back(mode);
        return true;
    }
    if (at == m_listeners.end())
        return false;
    m_listeners.erase(at);
    return true;
}

bool MMouseManagerBase::HasModes() const
{
    return !m_stack.empty();
}

void MMouseManagerBase::DropActiveMode()
{
    if (!m_stack.empty())
        m_stack.pop_back();
}

void MMouseManagerBase::RemoveMode(MMOUSE* mode)
{
    m_stack.erase(std::remove(m_stack.begin(), m_stack.end(), mode), m_stack.end());
}

// ---- presses, moves, keys ----

void MMouseManagerBase::ForwardPress(Button button, bool doubleClick, UINT flags, POINT point)
{
    MMOUSE* mode = GetActiveMode();
    if (!mode)
        return;
    // The flag goes up before the handler runs, so the handler sees the button as held, and
    // ForwardRelease lets a release through to a tool only while it is up. A double click raises
    // it too, since a release of its own follows.
    switch (button) {
    case Button::Left:
        mode->SetLeftDown(true);
        doubleClick ? mode->OnLButtonDblClk(flags, point) : mode->OnLButtonDown(flags, point);
        break;
    case Button::Right:
        mode->SetRightDown(true);
        doubleClick ? mode->OnRButtonDblClk(flags, point) : mode->OnRButtonDown(flags, point);
        break;
    case Button::Middle:
        mode->SetMiddleDown(true);
        doubleClick ? mode->OnMButtonDblClk(flags, point) : mode->OnMButtonDown(flags, point);
        break;
    }
    // The handler may have switched modes or emptied the stack, so whichever mode is on top now
    // sets the cursor.
    if (MMOUSE* active = GetActiveMode())
        active->UpdateCursor(flags, &point);
}

void MMouseManagerBase::OnLButtonDown(UINT flags, POINT point)
{
    ForwardPress(Button::Left, false, flags, point);
}

void MMouseManagerBase::OnLButtonDblClk(UINT flags, POINT point)
{
    ForwardPress(Button::Left, true, flags, point);
}

void MMouseManagerBase::OnRButtonDown(UINT flags, POINT point)
{
    ForwardPress(Button::Right, false, flags, point);
}

void MMouseManagerBase::OnRButtonDblClk(UINT flags, POINT point)
{
    ForwardPress(Button::Right, true, flags, point);
}

void MMouseManagerBase::OnMButtonDown(UINT flags, POINT point)
{
    ForwardPress(Button::Middle, false, flags, point);
}

void MMouseManagerBase::OnMButtonDblClk(UINT flags, POINT point)
{
    ForwardPress(Button::Middle, true, flags, point);
}

void MMouseManagerBase::OnMouseMove(UINT flags, POINT point)
{
    // A chord completed in mid-drag engages here, so the move may go to another mode than the one
    // that was active on entry.
    MMOUSE* mode = EngageBindingOnMove(flags, point);
    if (!mode)
        return;
    const bool ownButtonDown = mode->IsLeftDown() || mode->IsRightDown() || mode->IsMiddleDown();
    // A mode that tracks only while down needs both a button in flags and a press it took itself.
    // A drag begun elsewhere arrives with MK_LBUTTON set but no flag up on the mode, and is not
    // forwarded.
    if (!mode->GetTrackOnlyWhileDown() || ((flags & kAnyButton) && ownButtonDown))
        mode->OnMove(flags, point);
    if (MMOUSE* active = GetActiveMode())
        active->UpdateCursor(flags, &point);
}

void MMouseManagerBase::OnMouseLeave()
{
    MMOUSE* mode = GetActiveMode();
    if (mode && !mode->GetTrackOnlyWhileDown())
        mode->OnMouseLeave();
}

void MMouseManagerBase::OnKeyDown(UINT key, UINT repeat, UINT flags)
{
    if (MMOUSE* mode = GetActiveMode())
        mode->OnKeyDown(key, repeat, flags);
}

void MMouseManagerBase::OnKeyUp(UINT key, UINT repeat, UINT flags)
{
    if (MMOUSE* mode = GetActiveMode())
        mode->OnKeyUp(key, repeat, flags);
}

void MMouseManagerBase::DrawModes(CorvanCore::IRenderingContext* context)
{
    MMOUSE* mode = GetActiveMode();
    if (!mode)
        return;
    mode->DrawOverlay(context);
    // The tool under a turning camera keeps its overlay, drawn over the camera's.
    if (IsCamera(mode) && m_stack.size() >= 2 && m_stack.back() == mode)
        m_stack[m_stack.size() - 2]->DrawOverlay(context);
}

// ---- releases ----

void MMouseManagerBase::ForwardRelease(Button button, UINT flags, POINT point)
{
    // Recorded before the early returns, so PointerMovedSincePress() knows the latest release even
    // when no mode took it.
    m_lastUpPoint = point;
    MMOUSE* mode = GetActiveMode();
    if (!mode)
        return;
    bool bound = false;
    if (IsCamera(mode)) {
        ICustomizeMouse* custom = GetCustomizableMode(mode->GetModeIndex());
        // A camera mode that no binding engaged takes no release.
        if (!custom || !custom->IsBoundEngaged())
            return;
        custom->OnBoundButtonUp(flags, point);
        const int index = mode->GetModeIndex();
        bool pop = true;
        // A left release leaves Rotation and Pan on the stack, and with a camera still on top no
        // click is replayed. A right or middle release pops whichever camera mode was engaged.
        if (button == Button::Left) {
            if (index == MouseModeIndex::WheelZoom)
                m_pressPoint.x = kNoReplayX;
            pop = index != MouseModeIndex::Rotation && index != MouseModeIndex::Pan;
        }
        // The handler may have left the mode by itself; a second pop would then take off the mode
        // below.
        if (pop && GetActiveMode() == mode)
            PopMode(true);
        bound = true;
    } else {
        // The button is up once its release is heard: a second release, or a move with another
        // button, is not the mode's own drag any more. A handler may close the mode's owner and
        // take the mode with it, so the flag is cleared only on a mode still held.
        const auto stillHeld = [this, mode] {
            // Compares addresses without reading through the pointer, which may be dangling by
            // now. The stack is searched as well, since ActivateModeObject can push a mode that is
            // not in the table.
            return std::any_of(m_modes.begin(), m_modes.end(), [mode](const auto& m) { return m.second.get() == mode; }) ||
                   std::find(m_stack.begin(), m_stack.end(), mode) != m_stack.end();
        };
        switch (button) {
        case Button::Left:
            if (!mode->IsLeftDown())
                return;
            mode->OnLButtonUp(flags, point);
            if (stillHeld())
                mode->SetLeftDown(false);
            break;
        case Button::Right:
            if (!mode->IsRightDown())
                return;
            mode->OnRButtonUp(flags, point);
            if (stillHeld())
                mode->SetRightDown(false);
            break;
        case Button::Middle:
            if (!mode->IsMiddleDown())
                return;
            mode->OnMButtonUp(flags, point);
            if (stillHeld())
                mode->SetMiddleDown(false);
            break;
        }
    }
    MMOUSE* active = GetActiveMode();
    if (!active)
        return;
    active->UpdateCursor(flags, &point);
    // The pointer did not move while the camera mode was engaged: the click was meant for the
    // mode below.
    if (!bound || IsCamera(active) || m_pressPoint.x != m_lastUpPoint.x || m_pressPoint.y != m_lastUpPoint.y)
        return;
    // A right press at (300, 200) that engaged Rotation, released at the same point, gives the
    // mode below OnRButtonDown and OnRButtonUp there; a release at (301, 200) has returned above.
    // The second half is skipped when the first one changed the active mode.
    switch (button) {
    case Button::Left:
        active->OnLButtonDown(m_replayFlags, point);
        if (GetActiveMode() == active)
            active->OnLButtonUp(m_replayFlags, point);
        break;
    case Button::Right:
        active->OnRButtonDown(m_replayFlags, point);
        if (GetActiveMode() == active)
            active->OnRButtonUp(m_replayFlags, point);
        break;
    case Button::Middle:
        active->OnMButtonDown(m_replayFlags, point);
        if (GetActiveMode() == active)
            active->OnMButtonUp(m_replayFlags, point);
        break;
    }
}

void MMouseManagerBase::OnLButtonUp(UINT flags, POINT point)
{
    ForwardRelease(Button::Left, flags, point);
}

void MMouseManagerBase::OnRButtonUp(UINT flags, POINT point)
{
    ForwardRelease(Button::Right, flags, point);
}

void MMouseManagerBase::OnMButtonUp(UINT flags, POINT point)
{
    ForwardRelease(Button::Middle, flags, point);
}

// An exact comparison without tolerance: one pixel counts as a move.
bool MMouseManagerBase::PointerMovedSincePress() const
{
    return m_lastUpPoint.x != m_pressPoint.x || m_lastUpPoint.y != m_pressPoint.y;
}

// ---- Escape and resets ----

void MMouseManagerBase::ReturnToSelection()
{
    // The selection mode of the application's manager, also from a 2D view's manager.
    MMouseManagerBase* application = MMouseManager::GetInstance();
    if (!application)
        return;
    // The selection state is reset even when Select is already active and no activation follows.
    if (auto* select = dynamic_cast<MMouseSelect*>(application->FindMode(MouseModeIndex::Select)))
        select->ResetSelectionState();
    if (!application->IsModeActive(MouseModeIndex::Select))
        application->ActivateMode(MouseModeIndex::Select);
}

// The active mode hears the cancel while it is still on top. In a manager other than the
// application's, the return to selection does not touch this stack.
void MMouseManagerBase::OnCancel()
{
    if (MMOUSE* mode = GetActiveMode())
        mode->OnCancel();
    ReturnToSelection();
}

void MMouseManagerBase::ResetModes()
{
    // The modes hear OnActivate(false) here, but no OnCancel.
    PopAllModes();
    ReturnToSelection();
}

// ---- bindings ----

void MMouseManagerBase::ReloadMouseBindings()
{
    LoadMouseBindings(m_bindings);
}

bool MMouseManagerBase::SetRotationBindingEnabled(bool enable)
{
    // This only hides the chord from FindBinding; a rotation that is already active stays on the
    // stack.
    if (!enable)
        return m_excludedBindings.insert(MouseModeIndex::Rotation).second;
    if (IsModeActive(MouseModeIndex::Rotation))
        PopMode(true);
    return m_excludedBindings.erase(MouseModeIndex::Rotation) == 0;
}

// Gives one code even when several buttons are held: left before middle, middle before right.
uint8_t MMouseManagerBase::GetPressedButtonCode()
{
    if (KeyHeld(VK_LBUTTON))
        return MouseButtonCode::Left;
    if (KeyHeld(VK_MBUTTON))
        return MouseButtonCode::Middle;
    if (KeyHeld(VK_RBUTTON))
        return MouseButtonCode::Right;
    return MouseButtonCode::None;
}

bool MMouseManagerBase::FindBinding(UINT, uint8_t code, MouseBinding* out) const
{
    // The modifiers are read from the keyboard because the MK_ flags have no bit for Alt.
    const MouseChord wanted = MouseChord::Make(code, KeyHeld(VK_CONTROL), KeyHeld(VK_MENU), KeyHeld(VK_SHIFT));
    // Ascending mode index: of two commands with one chord the lower index wins.
    for (const auto& [index, entry] : m_bindings) {
        // An excluded index is passed over rather than ending the search, so a higher index with
        // the same chord can still match.
        if (m_excludedBindings.count(index) || !entry.chords.count(wanted))
            continue;
        if (out)
            *out = entry.binding;
        return true;
    }
    return false;
}

bool MMouseManagerBase::EngageBinding(UINT flags, POINT point, uint8_t code, int extra)
{
    // The press point is stored and the rotation's timer stopped before the lookup, so both happen
    // even for a press that matches no chord and answers false.
    m_pressPoint = point;
    if (MMOUSE* rotation = FindMode(MouseModeIndex::Rotation))
        if (CWnd* owner = rotation->GetOwner(); owner && owner->GetSafeHwnd())
            ::KillTimer(owner->GetSafeHwnd(), kRotationSpinTimer);
    MouseBinding binding;
    if (!FindBinding(flags, code, &binding))
        return false;
    ApplyBinding(flags, binding, code, point, extra);
    return true;
}

void MMouseManagerBase::ApplyBinding(UINT flags, const MouseBinding& binding, uint8_t code, POINT point, int extra)
{
    // Activation has to come first: it clears the held-button flags that the bound handlers of
    // MLookCustomizeMouse set.
    ActivateMode(binding.modeIndex);
    ICustomizeMouse* custom = GetCustomizableMode(binding.modeIndex);
    if (!custom) {
        // A mode without bound handlers is activated but gets no press here.
        m_replayFlags = flags;
        return;
    }
    switch (code) {
    case MouseButtonCode::Left:
    case MouseButtonCode::Right:
    case MouseButtonCode::Middle:
        custom->OnBoundButtonDown(flags, point);
        break;
    case MouseButtonCode::LeftDouble:
    case MouseButtonCode::RightDouble:
    case MouseButtonCode::MiddleDouble:
        custom->OnBoundDoubleClick(flags, point);
        break;
    case MouseButtonCode::Wheel:
        // A turn at (300, 200) leaves (400, 200) as the press point, so a release at (300, 200)
        // does not match it. The delta came in as a short, so narrowing extra back loses nothing.
        m_pressPoint.x += kWheelPressShift;
        custom->OnBoundWheel(flags, short(extra), point);
        break;
    default:
        break;
    }
    if (MMOUSE* mode = FindMode(binding.modeIndex))
        mode->UpdateCursor(flags, &point);
}

void MMouseManagerBase::ReleaseBoundMode(UINT flags, const MouseBinding&, POINT point, uint8_t)
{
    if (MMOUSE* active = GetActiveMode())
        if (ICustomizeMouse* custom = dynamic_cast<ICustomizeMouse*>(active))
            custom->OnBoundButtonUp(flags, point);
}

MMOUSE* MMouseManagerBase::EngageBindingOnMove(UINT flags, POINT point)
{
    MMOUSE* active = GetActiveMode();
    if (!active)
        return nullptr;
    const uint8_t code = GetPressedButtonCode();
    MouseBinding binding;
    // Without the index test, each move of a bound drag would release and engage the same mode
    // again.
    if (!FindBinding(flags, code, &binding) || active->GetModeIndex() == binding.modeIndex)
        return active;
    // The old mode ends its bound drag before the new one begins. EngageBinding then takes the
    // current point as the press point, so a replayed click is measured from the switch and not
    // from the first press.
    ReleaseBoundMode(flags, binding, point, code);
    EngageBinding(flags, point, code, 0);
    return GetActiveMode();
}

bool MMouseManagerBase::BoundLButtonDown(UINT flags, POINT point)
{
    return EngageBinding(flags, point, MouseButtonCode::Left, 0);
}

bool MMouseManagerBase::BoundRButtonDown(UINT flags, POINT point)
{
    return EngageBinding(flags, point, MouseButtonCode::Right, 0);
}

bool MMouseManagerBase::BoundMButtonDown(UINT flags, POINT point)
{
    return EngageBinding(flags, point, MouseButtonCode::Middle, 0);
}

bool MMouseManagerBase::BoundLButtonDblClk(UINT flags, POINT point)
{
    return EngageBinding(flags, point, MouseButtonCode::LeftDouble, 0);
}

bool MMouseManagerBase::BoundRButtonDblClk(UINT flags, POINT point)
{
    return EngageBinding(flags, point, MouseButtonCode::RightDouble, 0);
}

bool MMouseManagerBase::BoundMButtonDblClk(UINT flags, POINT point)
{
    return EngageBinding(flags, point, MouseButtonCode::MiddleDouble, 0);
}

bool MMouseManagerBase::BoundMouseWheel(UINT flags, short delta, POINT point)
{
    return EngageBinding(flags, point, MouseButtonCode::Wheel, delta);
}

ICustomizeMouse* MMouseManagerBase::GetCustomizableMode(int index) const
{
    return dynamic_cast<ICustomizeMouse*>(FindMode(index));
}

// ---- the modes ----

MMOUSE* MMouseManagerBase::GetOrCreateMode(CWnd* owner, int index)
{
    // The first owner to ask keeps the index: a later call with another owner gets the same
    // object, until RemoveModesOf for the first owner frees the index.
    if (const auto found = m_modes.find(index); found != m_modes.end())
        return found->second.get();
    std::unique_ptr<MMOUSE> made = CreateMouseMode(index, owner);
    MMOUSE* mode = made.get();
    // A null entry would hide a maker registered later.
    if (!mode)
        return nullptr;
    mode->SetManager(this);
    m_modes.emplace(index, std::move(made));
    return mode;
}

void MMouseManagerBase::RemoveModesOf(CWnd* owner)
{
    // A null argument would otherwise match the modes made without an owner.
    if (!owner)
        return;
    // The owner is going: its modes are not told, they would call back into it.
    const auto owned = [owner](const MMOUSE* mode) { return mode && mode->GetOwner() == owner; };
    // The test reads through the pointers, so the stack and the listeners are swept while the
    // objects still live. The table destroys them and comes last.
    m_stack.erase(std::remove_if(m_stack.begin(), m_stack.end(), owned), m_stack.end());
    m_listeners.erase(std::remove_if(m_listeners.begin(), m_listeners.end(), owned), m_listeners.end());
    for (auto at = m_modes.begin(); at != m_modes.end();)
        at = owned(at->second.get()) ? m_modes.erase(at) : std::next(at);
}

void MMouseManagerBase::DeleteAllModes()
{
    // Popping comes first, so that each mode is deactivated while the others still exist.
    PopAllModes();
    m_listeners.clear();
    m_modes.clear();
}

// ---- the application's manager ----

MMouseManager::MMouseManager()
{
    g_manager = this;
}

MMouseManager::~MMouseManager()
{
    // Done while g_manager still points here, so a mode that asks for GetInstance() as it is
    // deactivated still finds this manager.
    DeleteAllModes();
    // A manager constructed later has taken over the pointer, which is then not this one's to
    // clear.
    if (g_manager == this)
        g_manager = nullptr;
}

MMouseManager* MMouseManager::GetInstance()
{
    return g_manager;
}

std::unique_ptr<CorvanCore::ICameraInteraction> MMouseManager::CreateCameraInteraction()
{
    auto* rotation = dynamic_cast<MMouseRotation*>(FindMode(MouseModeIndex::Rotation));
    if (!rotation)
        return nullptr;
    return std::make_unique<MCameraInteractionRP>(rotation);
}

void MMouseManager::RegisterViewModes(CWnd* view)
{
    // The rotation first: the view's camera interaction is built over it. The 2D editors'
    // indexes (17 to 20, 22, 23) live on their own managers.
    static const int kViewModes[] = {12, 16, 13, 33, 31, 35, 36, 34, 32, 51, 42, 11, 38, 60, 59, 61, 58, 41, 39, 40,
                                     9,  30, 47, 29, 48, 5,  0,  2,  3,  4,  15, 24, 6,  56, 25, 52, 53, 26, 57, 62,
                                     64, 21, 46, 10, 1,  8,  7,  43, 44, 49, 50, 45, 27, 37, 28, 14, 54, 55, 63};
    // Indexes already registered keep their objects; those the factory cannot make are passed over
    // and tried again on the next call.
    for (int index : kViewModes)
        GetOrCreateMode(view, index);
}

bool MMouseManager::IsMeasurementModeActive() const
{
    const int index = GetActiveModeIndex();
    // Both ends count, and only the top mode is asked: a measurement mode lying under another one
    // does not count.
    return index >= 31 && index <= 36;
}

int MMouseManager::GetActiveModeSubKind() const
{
    const MMOUSE* active = GetActiveMode();
    return active ? active->GetSubMode() : -1;
}

void MMouseManager::SetModeSubKind(int index, int subKind)
{
    if (MMOUSE* mode = FindMode(index))
        mode->SetSubMode(subKind);
}

int MMouseManager::GetModeKind(int index) const
{
    const MMOUSE* mode = FindMode(index);
    // The number comes from the object itself; -1 means that nothing is registered under the
    // index.
    return mode ? mode->GetModeIndex() : -1;
}

void MMouseManager::SetModeAlternativeCursor(int index, bool on)
{
    if (MMOUSE* mode = FindMode(index))
        mode->SetAlternativeCursor(on);
}

void MMouseManager::ResetMode(int index)
{
    if (MMOUSE* mode = FindMode(index))
        mode->ResetState();
}

void MMouseManager::CancelActiveAction()
{
    if (MMOUSE* mode = GetActiveMode())
        mode->OnCancel();
}

void MMouseManager::BeginModeDrag(int index, POINT point)
{
    // Drives the registered mode directly, whether or not it is on the stack, and activates
    // nothing. As in ForwardPress, the flag goes up before the handler.
    if (MMOUSE* mode = FindMode(index)) {
        mode->SetLeftDown(true);
        mode->OnLButtonDown(MK_LBUTTON, point);
    }
}

void MMouseManager::DragModeTo(int index, POINT point)
{
    // Bypasses the filter of OnMouseMove, so the mode hears the move even with no held-button flag
    // up.
    if (MMOUSE* mode = FindMode(index))
        mode->OnMove(MK_LBUTTON, point);
}

void MMouseManager::EndModeDrag(int index, POINT point)
{
    if (MMOUSE* mode = FindMode(index)) {
        // The flag stays up until the handler returns, so the handler still sees the drag as its
        // own.
        mode->OnLButtonUp(0, point);
        mode->SetLeftDown(false);
    }
}

void RefreshAfterPaint(MMouseManager* manager, bool fromPaintTool, bool paintToolOpen)
{
    if (!manager || (!fromPaintTool && paintToolOpen))
        return;
    constexpr int kMarkingMode = 0;
    constexpr int kBrushCode = 12;
    // With the stack emptied first, ActivateMode pushes and tells the listeners even if mode 0 was
    // active before. The sub-mode is set in between, so OnActivate(true) already runs with code
    // 12.
    manager->PopAllModes();
    if (MMOUSE* marking = manager->FindMode(kMarkingMode))
        marking->SetSubMode(kBrushCode);
    manager->ActivateMode(kMarkingMode);
}
