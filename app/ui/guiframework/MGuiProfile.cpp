#include "ui/guiframework/MGuiProfile.h"

#include <algorithm>

#include "common/files/MFileName.h"
#include "platform/mfc/CDialog.h"
#include "ui/guiframework/GuiProfileValues.h"
#include "ui/guiframework/MGuiController.h"
#include "ui/guiframework/MGuiRegistrar.h"
#include "xmlpersist/MSAXReader.h"
#include "xmlpersist/MSAXWriter.h"
#include "xmlpersist/SAXError.h"

using namespace guiprofile;

namespace {

template <typename T>
T* PushNew(std::vector<std::unique_ptr<T>>& list, MSAXReader& reader)
{
    list.push_back(std::make_unique<T>());
    reader.PushTagHandler(list.back().get());
    return list.back().get();
}

template <typename T>
bool WriteEach(MSAXWriter& writer, const wchar_t* tag, const std::vector<std::unique_ptr<T>>& list)
{
    bool ok = true;
    for (const auto& record : list) {
        writer.WriteStartTag(tag);
        ok = record->Write(writer) && ok;
        writer.WriteEndTag(tag);
    }
    return ok;
}

} // namespace

// ---------------------------------------------------------------- mode

void MGuiProfileMode::SetDefaults()
{
    m_name.clear();
    m_activeTabbedToolbar.clear();
    m_mainHelpPage.clear();
}

bool MGuiProfileMode::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    if (tag == L"Name")
        return ReadText(reader, m_name);
    if (tag == L"Menus" || tag == L"Toolbars" || tag == L"Accelerators" || tag == L"ModalDialogs" ||
        tag == L"Toolsheets")
        return true;
    if (tag == L"Menu") {
        PushNew(m_menus, reader)->SetReadDepth(1);
        return true;
    }
    if (tag == L"Toolbar")
        return PushNew(m_toolbars, reader) != nullptr;
    if (tag == L"ActiveTabbedToolbar")
        return ReadText(reader, m_activeTabbedToolbar);
    if (tag == L"Accelerator")
        return PushNew(m_accelerators, reader) != nullptr;
    if (tag == L"ModalDialog")
        return PushNew(m_modalDialogs, reader) != nullptr;
    if (tag == L"Toolbox")
        return PushNew(m_toolboxes, reader) != nullptr;
    if (tag == L"DockingState") {
        m_dockState = std::make_unique<MGuiProfileDockState>();
        reader.PushTagHandler(m_dockState.get());
        return true;
    }
    if (tag == L"MainHelpPage")
        return ReadText(reader, m_mainHelpPage);
    return false;
}

bool MGuiProfileMode::Write(MSAXWriter& writer) const
{
    bool ok = true;
    WriteText(writer, L"Name", m_name);
    writer.WriteStartTag(L"Menus");
    for (const auto& menu : m_menus)
        ok = menu->Write(writer) && ok;
    writer.WriteEndTag(L"Menus");
    writer.WriteStartTag(L"Toolbars");
    ok = WriteEach(writer, L"Toolbar", m_toolbars) && ok;
    WriteText(writer, L"ActiveTabbedToolbar", m_activeTabbedToolbar);
    writer.WriteEndTag(L"Toolbars");
    writer.WriteStartTag(L"Accelerators");
    ok = WriteEach(writer, L"Accelerator", m_accelerators) && ok;
    writer.WriteEndTag(L"Accelerators");
    writer.WriteStartTag(L"ModalDialogs");
    ok = WriteEach(writer, L"ModalDialog", m_modalDialogs) && ok;
    writer.WriteEndTag(L"ModalDialogs");
    writer.WriteStartTag(L"Toolsheets");
    ok = WriteEach(writer, L"Toolbox", m_toolboxes) && ok;
    writer.WriteEndTag(L"Toolsheets");
    if (m_dockState && !m_dockState->m_arrBarInfo.empty()) {
        writer.WriteStartTag(L"DockingState");
        ok = m_dockState->Write(writer) && ok;
        writer.WriteEndTag(L"DockingState");
    }
    WriteText(writer, L"MainHelpPage", m_mainHelpPage);
    return ok;
}

void MGuiProfileMode::RemoveRegistrarCommands(const MGuiRegistrar* registrar)
{
    for (const auto& menu : m_menus)
        menu->RemoveRegistrarCommands(registrar);
}

void MGuiProfileMode::Clear()
{
    m_menus.clear();
    m_toolbars.clear();
    m_accelerators.clear();
    m_modalDialogs.clear();
    m_toolboxes.clear();
    m_dockState.reset();
}

MGuiProfileMenu* MGuiProfileMode::GetOrCreateMenu(const std::wstring& id)
{
    if (MGuiProfileMenu* menu = FindMenu(m_menus, id)) {
        menu->Clear();
        return menu;
    }
    m_menus.push_back(std::make_unique<MGuiProfileMenu>(id));
    return m_menus.back().get();
}

MGuiProfileMenu* MGuiProfileMode::GetOrCreateMenu(const std::wstring& id, const std::wstring& name)
{
    MGuiProfileMenu* menu = GetOrCreateMenu(id);
    menu->m_name = name;
    return menu;
}

MGuiProfileToolbar* MGuiProfileMode::GetOrCreateToolbar(const std::wstring& id)
{
    return GetOrCreateToolbar(id, std::wstring());
}

MGuiProfileToolbar* MGuiProfileMode::GetOrCreateToolbar(const std::wstring& id, const std::wstring& name)
{
    if (MGuiProfileToolbar* toolbar = FindToolbar(m_toolbars, id, true)) {
        toolbar->m_commands.clear();
        return toolbar;
    }
    m_toolbars.push_back(std::make_unique<MGuiProfileToolbar>(id, name));
    return m_toolbars.back().get();
}

void MGuiProfileMode::AddToolbox(MGuiProfileMenu* menu, MGuiProfileToolbox* toolbox)
{
    if (!toolbox)
        return;
    m_toolboxes.emplace_back(toolbox);
    if (!menu)
        return;
    if (!menu->GetSubItems().empty())
        menu->AddSubItem(new MGuiProfileMenuItem(L"Gui.Separator"));
    for (const auto& sheet : toolbox->GetToolsheets())
        menu->AddSubItem(new MGuiProfileMenuItem(sheet->m_name));
}

MGuiProfileDockState* MGuiProfileMode::CreateDockState()
{
    m_dockState = std::make_unique<MGuiProfileDockState>();
    return m_dockState.get();
}

MGuiProfileMenu* MGuiProfileMode::FindMenu(const std::vector<std::unique_ptr<MGuiProfileMenu>>& menus,
                                           const std::wstring& id)
{
    for (const auto& menu : menus)
        if (menu->m_id == id)
            return menu.get();
    return nullptr;
}

MGuiProfileToolbar* MGuiProfileMode::FindToolbar(const std::vector<std::unique_ptr<MGuiProfileToolbar>>& toolbars,
                                                 const std::wstring& key, bool byId)
{
    for (const auto& toolbar : toolbars)
        if ((byId ? toolbar->m_id : toolbar->GetCaption()) == key)
            return toolbar.get();
    return nullptr;
}

bool MGuiProfileMode::MenusContainCommand(const std::vector<std::unique_ptr<MGuiProfileMenu>>& menus,
                                          const std::wstring& command)
{
    return std::any_of(menus.begin(), menus.end(), [&command](const auto& m) { return m->ContainsCommand(command); });
}

// ---------------------------------------------------------------- profile

MGuiProfile::MGuiProfile(const MSAXProductInfo& product, const MSAXApplicationInfo& application, int32_t further)
    : m_runningProduct(product), m_runningApplication(application), m_statedProduct(product),
      m_statedApplication(application), m_further(further)
{
}

MGuiProfile::~MGuiProfile() = default;

bool MGuiProfile::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    if (tag == L"ProductInfo") {
        reader.PushTagHandler(&m_statedProduct);
        return true;
    }
    if (tag == L"ApplicationInfo") {
        reader.PushTagHandler(&m_statedApplication);
        return true;
    }
    if (tag == L"Modes")
        return true;
    if (tag == L"Mode")
        return PushNew(m_modes, reader) != nullptr;
    return false;
}

void MGuiProfile::HandleEndTag(const std::wstring& tag)
{
    if (tag == L"ApplicationInfo" && m_headerOnly) {
        MSAXError::MStopParsing stop;
        stop.tag = tag;
        throw stop;
    }
}

bool MGuiProfile::Write(MSAXWriter& writer) const
{
    if (!m_runningProduct.Write(writer) || !m_runningApplication.Write(writer))
        return false;
    writer.WriteStartTag(L"Modes");
    for (const auto& mode : m_modes) {
        writer.WriteStartTag(L"Mode");
        const bool ok = mode->Write(writer);
        writer.WriteEndTag(L"Mode");
        if (!ok) {
            writer.WriteEndTag(L"Modes");
            return false;
        }
    }
    return writer.WriteEndTag(L"Modes");
}

void MGuiProfile::ResetToDefaults(bool deleteModes, bool clearToolboxes, const MSAXApplicationInfo* info)
{
    if (deleteModes) {
        DeleteModes();
    } else if (clearToolboxes) {
        for (const auto& mode : m_modes)
            mode->m_toolboxes.clear();
    }
    m_statedProduct = m_runningProduct;
    m_statedApplication = info ? *info : m_runningApplication;
    if (MGuiController* controller = MGuiManagement::GetController())
        controller->FillProfile(*this);
    FinishLoading();
}

void MGuiProfile::RefreshFromDefaults()
{
    std::vector<std::unique_ptr<MGuiProfileMode>> old;
    old.swap(m_modes);
    ResetToDefaults(true, false, nullptr);
    for (const auto& previous : old) {
        MGuiProfileMode* fresh = FindMode(previous->m_name);
        if (!fresh)
            continue;
        std::swap(fresh->m_dockState, previous->m_dockState);
        for (const auto& toolbar : previous->m_toolbars) {
            if (MGuiProfileToolbar* now = MGuiProfileMode::FindToolbar(fresh->m_toolbars, toolbar->m_id, true)) {
                now->m_visible = toolbar->m_visible;
                now->m_separatedBar = toolbar->m_separatedBar;
                now->m_showInToolbarMenu = toolbar->m_showInToolbarMenu;
            }
        }
        for (const auto& toolbox : fresh->m_toolboxes) {
            auto match = std::find_if(previous->m_toolboxes.begin(), previous->m_toolboxes.end(),
                                      [&toolbox](const auto& t) { return t->m_toolboxId == toolbox->m_toolboxId; });
            if (match != previous->m_toolboxes.end())
                toolbox->m_activeTab = (*match)->m_activeTab;
        }
    }
}

void MGuiProfile::TakeOverLayout(MGuiProfile& older)
{
    for (const auto& mode : m_modes) {
        MGuiProfileMode* previous = older.FindMode(mode->m_name);
        if (!previous)
            continue;
        const bool sameToolbars =
            mode->m_toolbars.size() == previous->m_toolbars.size() &&
            std::all_of(mode->m_toolbars.begin(), mode->m_toolbars.end(), [previous](const auto& t) {
                return MGuiProfileMode::FindToolbar(previous->m_toolbars, t->m_id, true) != nullptr;
            });
        if (sameToolbars) {
            std::swap(mode->m_dockState, previous->m_dockState);
        } else if (mode->m_dockState && previous->m_dockState) {
            const bool olderNamesBars = std::any_of(previous->m_toolbars.begin(), previous->m_toolbars.end(),
                                                    [](const auto& t) { return t->m_resourceId != 0; });
            MergeDockState(*mode->m_dockState, *previous->m_dockState, olderNamesBars ? *previous : *mode);
        }
        for (const auto& toolbar : mode->m_toolbars) {
            if (MGuiProfileToolbar* was = MGuiProfileMode::FindToolbar(previous->m_toolbars, toolbar->m_id, true)) {
                toolbar->m_separatedBar = was->m_separatedBar;
                toolbar->m_visible = was->m_visible;
                toolbar->m_showInToolbarMenu = was->m_showInToolbarMenu;
            }
        }
    }
}

void MGuiProfile::AddMode(MGuiProfileMode* mode)
{
    if (mode)
        m_modes.emplace_back(mode);
}

MGuiProfileMode* MGuiProfile::FindMode(const std::wstring& name) const
{
    for (const auto& mode : m_modes)
        if (mode->m_name == name)
            return mode.get();
    return nullptr;
}

void MGuiProfile::RemoveRegistrarCommands(const MGuiRegistrar* registrar)
{
    for (const auto& mode : m_modes)
        mode->RemoveRegistrarCommands(registrar);
}

void MGuiProfile::Clear(bool keepRunningInfo)
{
    if (!keepRunningInfo) {
        m_runningProduct = MSAXProductInfo();
        m_runningApplication = MSAXApplicationInfo();
    }
    DeleteModes();
}

bool MGuiProfile::LoadFile(const std::wstring& path)
{
    MFileName name;
    name.SET(path.c_str(), false);
    const std::wstring full = name.GET();
    if (!name.DOES_EXIST())
        return false;
    // A whole read replaces the modes only once it has succeeded, so a damaged file never
    // leaves half a profile to be applied.
    std::vector<std::unique_ptr<MGuiProfileMode>> previous;
    previous.swap(m_modes);
    if (m_headerOnly)
        previous.clear();
    const MSAXProductInfo previousProduct = m_statedProduct;
    const MSAXApplicationInfo previousApplication = m_statedApplication;
    auto restore = [&] {
        m_modes.swap(previous);
        m_statedProduct = previousProduct;
        m_statedApplication = previousApplication;
    };
    try {
        MSAXReader reader;
        reader.Parse(full.c_str(), this);
    } catch (const MSAXError::MStopParsing& stop) {
        if (m_headerOnly)
            return true;
        restore();
        AfxMessageBox(stop.code, MB_OK);
        return false;
    } catch (const MSAXError::MGeneric& error) {
        if (m_headerOnly)
            DeleteModes();
        else
            restore();
        AfxMessageBox(error.code, MB_OK);
        return false;
    } catch (...) {
        if (!m_headerOnly)
            restore();
        throw;
    }
    m_filePath = full;
    FinishLoading();
    return true;
}

void MGuiProfile::FinishLoading()
{
    for (const auto& mode : m_modes) {
        if (mode->m_dockState)
            mode->m_dockState->InitAfterLoading();
        for (const auto& dialog : mode->m_modalDialogs)
            dialog->InitAfterLoading();
        for (const auto& box : mode->m_toolboxes)
            box->InitAfterLoading();
    }
}

bool SaveGuiProfileFile(const std::wstring& path, const MGuiProfile& profile)
{
    MFileName name;
    name.SET(path.c_str(), false);
    if (!name.DOES_EXIST())
        name.CREATE_DIRECTORY();
    const std::wstring full = name.GET();
    try {
        MSAXWriter writer;
        if (!writer.OpenXMLBase64(full.c_str()))
            return false;
        const bool written = profile.Write(writer);
        const bool closed = writer.Close();
        return written && closed;
    } catch (const MSAXError::MMissingReference& error) {
        AfxMessageBox(error.code, MB_OK);
        return false;
    }
}
