#pragma once
// A printer's machine definition fetched from and sent to its print queue: the machine file
// travels as Base64 text inside the queue's text commands.
#include "machines/buildprep/printqueue/Communicator.h"

class MSAXMachine;

namespace printqueue {

// True when the queue gave a machine file and it was read into `definition`; false when it
// gave none. Throws CorvanException ("No such print queue.", a reply that is no machine file).
bool GetMachineInformation(Communicator& communicator, const GUID& queue, MSAXMachine& definition);
// Throws CorvanException, or _com_error when the queue refuses the command.
void SetMachineInformation(Communicator& communicator, const GUID& queue, const MSAXMachine& definition);

// Replies longer than this are no machine file: they are refused before being decoded.
constexpr size_t kMaxMachineFileBytes = size_t(64) << 20;

} // namespace printqueue
