#pragma once
// Turns an STL or project file into a new project file of all or some of its parts without
// disturbing the user's scene: the source is loaded into the active data set, the newly
// loaded parts (or those with the wanted names) are written as a project file, unloaded
// again as an ordinary undoable unload, and the earlier parts get their selection back.
#include <string>
#include <vector>

#include "platform/com/Automation.h"

class CCorvanDoc;

namespace reports {

class CorvanProjectFileConverter {
public:
    // Empty names: every part the source brings.
    CorvanProjectFileConverter(CCorvanDoc& document, std::wstring source, std::wstring target,
                               std::vector<std::wstring> names);
    virtual ~CorvanProjectFileConverter() = default;

    // True when the project file was written.
    virtual bool Convert();
    // ".stl" through the STL import with the wrong-units question, the project extension
    // through the project reader (its parts added to the scene); anything else fails.
    bool LoadSource();

private:
    CCorvanDoc& m_document;
    std::vector<std::wstring> m_names;
    std::wstring m_source;
    std::wstring m_target;
};

// The part names of an automation call: a one-dimensional SAFEARRAY of VARIANTs each holding
// a BSTR. E_INVALIDARG when the array holds no VARIANTs, a failing SAFEARRAY call's error,
// S_FALSE when an element is not a BSTR; S_OK with the names in array order.
HRESULT PartNamesFromVariant(const VARIANT& names, std::vector<std::wstring>& out);

// Whether the path ends with the extension, without regard to case.
bool HasExtensionNoCase(const std::wstring& path, const std::wstring& extension);

} // namespace reports
