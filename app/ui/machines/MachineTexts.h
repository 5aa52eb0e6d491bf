/*
 * Names the string resource ids that the machine dialogs use and turns an id into a std::wstring
 * by way of a temporary CString. The numbers have to agree with the string table, so an enumerator
 * can't be renumbered on its own.
 */
#pragma once
// The language texts of the machine dialogs.
#include <string>

#include "platform/mfc/CString.h"

namespace machines_ui {

enum MachineText : unsigned {
    kTextDeleteQuestion = 331,
    kTextPrinterPrefix = 2192,
    kTextPrinterNotLoaded = 2193,
    kTextLoadingPrinter = 2194,
    kTextPendingLoads = 2195,
    kTextCopyFailed = 34219,
    kTextCloseButton = 34544,
    kTextNameExists = 34595,
    kTextDeleteFailed = 34618,
    kTextSaveFailed = 34619,
    kTextReadOnlyTarget = 34720,
    kTextConfigurationUnreadable = 35565,
    kTextNotAMachine = 35567,
    kTextMachineExtension = 36782,
    kTextImportFilter = 36785,
    kTextOverwriteQuestion = 36798,
    kTextNoSelection = 36806,
    kTextPropertiesTitle = 36812,
    kTextNoMachine = 37603,
    kTextInvalidName = 37611,
    kTextWrongSource = 38100,
    kTextWrongDestination = 38101,
    kTextDeactivate = 40160,
    kTextActivate = 40161,
    kTextNewNamePrompt = 40668,
};

inline std::wstring LoadText(unsigned id)
{
    CString text;
    text.LoadString(id);
    // The copy runs up to the first null character.
    return std::wstring(static_cast<LPCWSTR>(text));
}

} // namespace machines_ui
