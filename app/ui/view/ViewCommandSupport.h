#pragma once
// What the view's command tables share: the mouse modes and the parts they ask about, the
// enable and tick of an update, the main frame's messages, the scoped status text and the
// binding by id on the view's command dispatcher.
#include "document/StatusMessages.h"
#include "mfcext/CmdDispatch.h"
#include "model/scene/core/IMouseManager.h"
#include "model/scene/core/IPreferences.h"
#include "model/scene/database/DataSet.h"
#include "platform/mfc/CCmdTarget.h"
#include "ui/view/CorvanView.h"

namespace viewcommands {

inline CorvanCore::IMouseManager* Mouse() { return CorvanCore::IMouseManager::GetInstance(); }

inline bool ModeActive(int index)
{
    CorvanCore::IMouseManager* mouse = Mouse();
    return mouse && mouse->IsModeActive(index);
}

inline bool ModeActiveWithKind(int index, int subKind)
{
    CorvanCore::IMouseManager* mouse = Mouse();
    return mouse && mouse->IsModeActive(index) && mouse->GetActiveModeSubKind() == subKind;
}

inline bool HasParts(CorvanCore::DataSet* set, bool selectedOnly = false)
{
    return set && CorvanCore::DataSet::CountParts(set, selectedOnly) > 0;
}

// Whether some data set of the database holds a part.
bool AnyDataSetHasParts();

inline bool Preference(const wchar_t* chapter, const wchar_t* name, bool fallback)
{
    return CorvanCore::GetPreference<bool>(chapter, name, fallback);
}

inline void TogglePreference(const wchar_t* chapter, const wchar_t* name, bool fallback)
{
    if (CorvanCore::IPreferences* preferences = CorvanCore::IPreferences::GetInstance())
        preferences->SetValue(chapter, name, CorvanCore::PreferenceValue(!Preference(chapter, name, fallback)));
}

inline void Enable(CCmdUI& ui, bool on) { ui.Enable(on ? TRUE : FALSE); }
inline void EnableAndTick(CCmdUI& ui, bool on, bool ticked)
{
    ui.Enable(on ? TRUE : FALSE);
    ui.SetCheck(ticked ? 1 : 0);
}

void PostToMainFrame(UINT message);
void SendToMainFrame(UINT message);

inline int ApplicationMode()
{
    const auto& mode = CCorvanView::Hooks().applicationMode;
    return mode ? mode() : 0;
}

// The view a handler was bound on; another target is a fault of the binding.
inline CCorvanView& ViewOf(CCmdTarget& target)
{
    auto* view = dynamic_cast<CCorvanView*>(&target);
    if (!view)
        throw MFCA::BadHandlerCast();
    return *view;
}

// A command whose work another tool owns goes to it; without one nothing happens.
inline void Delegate(UINT id)
{
    if (const auto& run = CCorvanView::Hooks().delegatedCommand)
        run(id);
}
inline void Forward(CCmdTarget& target, UINT id)
{
    ViewOf(target);
    Delegate(id);
}

// The idle text comes back on every way out of a handler.
struct ScopedText {
    StatusMessageScope scope;
    explicit ScopedText(UINT id) { BeginStatusMessage(scope, id); }
    ~ScopedText() { EndStatusMessage(scope); }
};

struct Registrar {
    MFCA::CmdMessageDispatcher& d;
    void Command(UINT id, void (*handler)(CCmdTarget&))
    {
        MFCA::SetCommandHandler<MFCA::Param::Target>(d, id, 0, handler);
    }
    void Update(UINT id, void (*handler)(CCmdTarget&, CCmdUI&))
    {
        MFCA::SetUIStatusHandler<MFCA::Param::Target, MFCA::Param::CmdUI>(d, id, handler);
    }
    void Both(UINT id, void (*command)(CCmdTarget&), void (*update)(CCmdTarget&, CCmdUI&))
    {
        Command(id, command);
        Update(id, update);
    }
    // The command goes to the tool that owns it.
    void Forwarded(UINT id) { MFCA::SetCommandHandler<MFCA::Param::Target, MFCA::Param::Identifier>(d, id, 0, &Forward); }
};

} // namespace viewcommands
