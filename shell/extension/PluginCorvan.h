#pragma once
// The plug-in for project files: the stored preview as thumbnail, the preview information
// as info tip and one test entry in the context menu. It reads the preview part of the file
// itself, anew for every request.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>
#include "shellext/ShellExtensionPlugin.h"

class PluginCorvan : public HvnShellExtension::IPlugin,
                     public HvnShellExtension::IQueryInfo,
                     public HvnShellExtension::IThumbnail,
                     public HvnShellExtension::IContextMenu {
public:
    void SetFiles(const std::vector<std::wstring>& files) override { m_files = files; }
    void SetSize(const SIZE* size) override;
    // Null before SetFiles, for a missing or damaged file, one without picture, and for a
    // size that is not positive or holds more pixels than a picture may.
    HBITMAP GetThumbnail(const std::wstring& path) override;
    void GetTipText(std::wstring& tip, const std::wstring& path) override;
    void GetMenuItems(std::vector<HvnShellExtension::MenuItem>& items) override;
    bool RunCommand(int32_t id) override { return id == 0; }
    bool GetHelpText(std::wstring& text, int32_t id) override;

private:
    int32_t m_width = 0;
    int32_t m_height = 0;
    std::vector<std::wstring> m_files;
};

std::unique_ptr<HvnShellExtension::IPlugin> CreateCorvanPlugin();
