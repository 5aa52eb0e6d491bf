#pragma once
// The language texts of the print-queue client.
#include <string>

#include "platform/mfc/CString.h"

namespace printqueue {

enum QueueTextId : unsigned {
    kTextNoSuchQueue = 45300,
    kTextNoSuchProcessor = 45301,
    kTextUnsupportedInput = 45302,
    kTextUnexpectedOutput = 45303,
    kTextChooseOutputFolder = 45304,
    kTextMachineDecoding = 45306,
    kTextMachineWriting = 45307,
    kTextMachineLoading = 45308,
    kTextMachineSaving = 45309,
    kTextMachineReading = 45310,
};

// The text of the language library; the English words when the library lacks it, so that
// a failure is never reported without words.
inline std::wstring QueueText(QueueTextId id)
{
    CString text;
    if (text.LoadString(id) && !text.IsEmpty())
        return std::wstring(static_cast<LPCWSTR>(text));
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
    case kTextChooseOutputFolder:
        return L"Choose the folder for the processor's output";
    }
    return {};
}

} // namespace printqueue
