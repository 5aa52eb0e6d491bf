#pragma once
// The persistence side of a control: where its settings live in the registry (a root key,
// a key path and a prefix for the value names) and the load and save operations a control
// fills in. Without a root key a control keeps nothing.
#include "base/settings/MRegKey.h"
#include "guicontrols/GuiControlsExport.h"
#include "platform/mfc/CString.h"

class HVN_GUI_API CPersistCtl {
public:
    CPersistCtl() = default;
    virtual ~CPersistCtl() = default;

    // The key's root and path; a prefix, when given, replaces the value-name prefix.
    virtual void SetRegistryKey(MRegKey key, const wchar_t* prefix);
    virtual void SetRegistryKey(HKEY root, const wchar_t* path, const wchar_t* prefix);
    virtual void SetValuePrefix(const wchar_t* prefix);
    virtual bool RegLoad() { return true; }
    virtual bool RegSave() { return true; }

    HKEY GetRootKey() const { return m_root; }
    const CString& GetKeyPath() const { return m_path; }
    const CString& GetValuePrefix() const { return m_prefix; }

protected:
    HKEY m_root = nullptr;
    CString m_path;
    CString m_prefix;
};
