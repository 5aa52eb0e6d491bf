#pragma once
// The document's commands: one command handler and, for most, one UI-status handler per
// identifier, bound on the command dispatcher through translating functors that turn the
// message back into a call on the document (a target that is not the document raises
// std::bad_cast "bad cast"); what the dispatcher does not take goes to the document's small
// message map.
#include <cstddef>

#include "mfcext/CmdDispatch.h"

class CCorvanDoc;
class CCmdUI;

using DocumentCommandHandler = void (CCorvanDoc::*)();
using DocumentUIStatusHandler = void (CCorvanDoc::*)(CCmdUI*);

// One entry of the binding table; a null handler is not bound.
struct DocumentCommandBinding {
    unsigned int id;
    const wchar_t* name; // the command registrars' name, null when it has none
    DocumentCommandHandler command;
    DocumentUIStatusHandler status;
    // Who does the work when the handler is pending or empty (its status then greys with
    // "pending: <owner>"); null for a built command.
    const wchar_t* pendingOwner = nullptr;
};

// The table, in binding order, and its length; the pending owner of an id (null: built).
const wchar_t* GetPendingCommandOwner(unsigned int id);
// The table, in binding order, and its length.
const DocumentCommandBinding* GetDocumentCommandBindings(size_t& count);

// Binds every entry of the table on the dispatcher.
void RegisterDocumentCommandHandlers(MFCA::CmdMessageDispatcher& dispatcher);
void BindDocumentCommand(MFCA::CmdMessageDispatcher& dispatcher, unsigned int id, DocumentCommandHandler handler);
void BindDocumentUIStatus(MFCA::CmdMessageDispatcher& dispatcher, unsigned int id, DocumentUIStatusHandler handler);
