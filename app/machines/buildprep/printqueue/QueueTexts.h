/*
 * Gives each message of the print-queue client a number and finds its words. QueueText asks the
 * language library first and falls back to the English built in here, so callers can throw or show
 * the result directly.
 */
#pragma once
// The language texts of the print-queue client.
#include <string>

#include "platform/mfc/CString.h"

namespace printqueue {

// The values are string numbers in the language library, so renumbering one here would fetch
// another text or none. A new entry also needs a case in QueueText.
enum QueueTextId : unsigned {
    kTextNoSuchQueue = 45300,
    kTextNoSuchProcessor = 45301,
    kTextUnsupportedInput = 45302,
    // Reported when a read-back run leaves no result file or more than one.
    kTextUnexpectedOutput = 45303,
    kTextChooseOutputFolder = 45304,
    kTextMachineDecoding = 45306,
    kTextMachineWriting = 45307,
    kTextMachineLoading = 45308,
    kTextMachineSaving = 45309,
    kTextMachineReading = 45310,
    // Why the print-queue commands are greyed.
    kTextNoServer = 45318,
    // The listing is still under way, as opposed to kTextNoServer, where there is nothing to wait
    // for.
    kTextListing = 45319,
    kTextNoPrinter = 45320,
    kTextNoPartToSend = 45321,
    kTextNoProcessor = 45322,
    kTextNotConfigurable = 45323,
    kTextNoAnswer = 45324,
};

// The text of the language library; the English words when the library lacks it, so that
// a failure is never reported without words.
inline std::wstring QueueText(QueueTextId id)
{
    CString text;
    // A string that loads but is empty counts as missing too.
    if (text.LoadString(id) && !text.IsEmpty())
        return std::wstring(static_cast<LPCWSTR>(text));
    // There is no default branch, so a compiler that checks enum switches can point out an entry
    // without words.
    switch (id) {
    case kTextNoSuchQueue:
        return L"No such print queue.";
    case kTextNoSuchProcessor:
        return L"No such processor.";
    case kTextUnsupportedInput:
        return L"Unsupported input format.";
    case kTextUnexpectedOutput:
        return L"Unexpected processor output.";
    case kTextMachineDecoding:
        return L"MMCF decoding failed.";
    case kTextMachineWriting:
        return L"Error writing MMCF file.";
    case kTextMachineLoading:
        return L"Error loading MMCF file.";
    case kTextMachineSaving:
        return L"Error saving MMCF file.";
    case kTextMachineReading:
        return L"Error reading MMCF file.";
    case kTextNoServer:
        return L"No print-queue server can be reached from this computer.";
    case kTextListing:
        return L"The print queues are still being listed: wait a moment.";
    case kTextNoPrinter:
        return L"The platform's machine is no printer of a print queue: choose a printer as its machine.";
    case kTextNoPartToSend:
        return L"The platform holds no part to send to its printer.";
    case kTextNoProcessor:
        return L"The printer's queue offers no such processor.";
    case kTextNotConfigurable:
        return L"The printer's queue does not let this printer be configured.";
    case kTextNoAnswer:
        return L"The print queue did not answer.";
    case kTextChooseOutputFolder:
        return L"Choose the folder for the processor's output";
    }
    // Reached only by a number outside the enumeration, which gets an empty text.
    return {};
}

} // namespace printqueue
