#pragma once
// The language texts of the print-queue client.
#include <string>

#include "platform/mfc/CString.h"

namespace printqueue {

enum QueueTextId : unsigned {
    kTextNoSuchQueue = 45300,
    kTextNoSuchProcessor = 45301,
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
    }
    return {};
}

} // namespace printqueue
