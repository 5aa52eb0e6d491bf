#pragma once
// The interfaces between the shell extension's router and the plug-in that knows a file
// type. The router finds each capability by a cross-cast from IPlugin; a plug-in offers any
// subset of them.
#include <string>
#include <vector>
#include "platform/win/Geometry.h"
#include "platform/win/dialogs/PropertySheetPage.h"
#include "platform/win/gdi/RasterDC.h"

namespace HvnShellExtension {

struct MenuItem {
    int32_t id = 0;
    std::wstring text;
};

class IPlugin {
public:
    virtual ~IPlugin() = default;
    virtual void SetFiles(const std::vector<std::wstring>& files) = 0;
};

class IThumbnail {
public:
    virtual ~IThumbnail() = default;
    virtual void SetSize(const SIZE* size) = 0;
    // A new bitmap the caller owns, or null.
    virtual HBITMAP GetThumbnail(const std::wstring& path) = 0;
};

class IContextMenu {
public:
    virtual ~IContextMenu() = default;
    virtual void GetMenuItems(std::vector<MenuItem>& items) = 0;
    virtual bool RunCommand(int32_t id) = 0;
    virtual bool GetHelpText(std::wstring& text, int32_t id) = 0;
};

class IQueryInfo {
public:
    virtual ~IQueryInfo() = default;
    virtual void GetTipText(std::wstring& /*tip*/, const std::wstring& /*path*/) {}
};

class IPropertyPage {
public:
    virtual ~IPropertyPage() = default;
    // The page's dialog template id, its icon id (0: none) and its title.
    virtual void GetPage(int32_t& templateId, int32_t& iconId, std::wstring& title) = 0;
    virtual DLGPROC GetDialogProc() = 0;
};

} // namespace HvnShellExtension
