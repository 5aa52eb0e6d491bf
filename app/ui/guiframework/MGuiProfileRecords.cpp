/*
 * Reads, writes and edits the entries a GUI profile's mode is made of: menus, toolbars,
 * accelerators, tool boxes and modal-dialog placements. Each record takes its own tags in
 * HandleTag; one that contains others makes the child, owns it at once and pushes it as the
 * handler for its tags. InitAfterLoading then does what needs the complete record, such as sorting
 * tool sheets. Several values are left out of the file when they equal their defaults, so defaults
 * and Write have to be changed together. Commands are held by name only; captions, availability
 * and registrars are looked up through the running controller when asked for.
 */
#include "ui/guiframework/MGuiProfileRecords.h"

#include <algorithm>

#include "ui/guiframework/FitRectToScreen.h"
#include "ui/guiframework/GuiProfileValues.h"
#include "ui/guiframework/MCommandInfoManager.h"
#include "ui/guiframework/MGuiController.h"
#include "ui/guiframework/MGuiRegistrar.h"
#include "xmlpersist/SAXError.h"

using namespace guiprofile;

namespace {

// Without a controller or a registry the name counts as unknown, the same as a command that is not
// registered.
const MCommandInfo* CommandNamed(const std::wstring& name)
{
    MGuiController* controller = MGuiManagement::GetController();
    MCommandInfoManager* registry = controller ? controller->GetRegistry() : nullptr;
    return registry ? registry->FindCommandByName(name) : nullptr;
}

// A registered command's caption wins over the text stored in the profile, which serves only while
// the id is unknown to the registry.
std::wstring CaptionOr(const std::wstring& id, const std::wstring& own)
{
    const MCommandInfo* info = CommandNamed(id);
    return info ? MCommandInfoManager::GetCommandCaption(*info, true) : own;
}

} // namespace

// ---------------------------------------------------------------- menu entries

bool MGuiProfileMenuItem::Write(MSAXWriter& writer) const
{
    // The surrounding "SubItem" tag comes from the menu that holds the entry.
    WriteText(writer, L"CommandID", m_command);
    return true;
}

void MGuiProfileMenuItem::AddSubItem(IGuiProfileMenuSubItem* item)
{
    // A command has no entries; what it is given is not kept.
    delete item;
}

std::unique_ptr<IGuiProfileMenuSubItem> MGuiProfileMenuItem::Clone() const
{
    return std::make_unique<MGuiProfileMenuItem>(*this);
}

// Entries are copied deeply through Clone, as each may be a command or a further menu. m_readDepth
// is not taken over: it counts nesting only while a file is read.
MGuiProfileMenu::MGuiProfileMenu(const MGuiProfileMenu& other)
    : IGuiProfileMenuSubItem(other), m_id(other.m_id), m_name(other.m_name)
{
    for (const auto& item : other.m_subItems)
        m_subItems.push_back(item->Clone());
}

MGuiProfileMenu& MGuiProfileMenu::operator=(const MGuiProfileMenu& other)
{
    if (this == &other)
        return *this;
    m_id = other.m_id;
    m_name = other.m_name;
    for (const auto& item : other.m_subItems)
        m_subItems.push_back(item->Clone());
    return *this;
}

void MGuiProfileMenu::SetDefaults()
{
    m_id.clear();
    m_name.clear();
}

bool MGuiProfileMenu::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    if (tag == L"Id")
        return ReadText(reader, m_id);
    if (tag == L"Name")
        return ReadText(reader, m_name);
    if (tag == L"SubItems" || tag == L"SubItem")
        return true;
    if (tag == L"CommandID") {
        std::wstring command;
        ReadText(reader, command);
        m_subItems.push_back(std::make_unique<MGuiProfileMenuItem>(command));
        return true;
    }
    if (tag == L"Menu") {
        // Limits the nesting a file can ask for, and with it the recursion of Write, Clone and the
        // searches. A menu at depth kMaxDepth takes no child: the read fails instead of skipping
        // it.
        if (m_readDepth >= kMaxDepth)
            throw MSAXError::MContentMismatch();
        auto menu = std::make_unique<MGuiProfileMenu>();
        menu->m_readDepth = m_readDepth + 1;
        reader.PushTagHandler(menu.get());
        m_subItems.push_back(std::move(menu));
        return true;
    }
    return false;
}

// Drops a submenu that was read without entries. HandleTag appends, so the one just finished is
// the last entry; as inner tags end first, a submenu holding nothing but empty menus vanishes too.
void MGuiProfileMenu::HandleEndTag(const std::wstring& tag)
{
    if (tag != L"Menu" || m_subItems.empty())
        return;
    auto* menu = dynamic_cast<MGuiProfileMenu*>(m_subItems.back().get());
    if (menu && menu->m_subItems.empty())
        m_subItems.pop_back();
}

// Writes its own "Menu" tag, where a toolbar or tool box writes just its contents.
bool MGuiProfileMenu::Write(MSAXWriter& writer) const
{
    bool ok = writer.WriteStartTag(L"Menu");
    WriteText(writer, L"Id", m_id);
    WriteText(writer, L"Name", m_name);
    writer.WriteStartTag(L"SubItems");
    for (const auto& item : m_subItems) {
        writer.WriteStartTag(L"SubItem");
        // The entry is written before the result so far is looked at, so a failure does not keep
        // later entries or the closing tags from being written.
        ok = item->Write(writer) && ok;
        writer.WriteEndTag(L"SubItem");
    }
    writer.WriteEndTag(L"SubItems");
    return writer.WriteEndTag(L"Menu") && ok;
}

// Takes ownership; null adds nothing.
void MGuiProfileMenu::AddSubItem(IGuiProfileMenuSubItem* item)
{
    if (item)
        m_subItems.emplace_back(item);
}

std::unique_ptr<IGuiProfileMenuSubItem> MGuiProfileMenu::Clone() const
{
    return std::make_unique<MGuiProfileMenu>(*this);
}

// Searches depth first through all submenus. Only command entries are compared; a submenu's own id
// does not count as a match.
bool MGuiProfileMenu::ContainsCommand(const std::wstring& name) const
{
    for (const auto& item : m_subItems) {
        if (auto* command = dynamic_cast<const MGuiProfileMenuItem*>(item.get())) {
            if (command->m_command == name)
                return true;
        } else if (auto* menu = dynamic_cast<const MGuiProfileMenu*>(item.get())) {
            if (menu->ContainsCommand(name))
                return true;
        }
    }
    return false;
}

// Takes ownership and looks at direct entries only, not into submenus. With entries A, B, C and
// command B the item goes to index 2, before C; without a match it goes to the end.
void MGuiProfileMenu::InsertSubItemAfter(IGuiProfileMenuSubItem* item, const std::wstring& command)
{
    if (!item)
        return;
    for (size_t i = 0; i < m_subItems.size(); ++i) {
        auto* entry = dynamic_cast<const MGuiProfileMenuItem*>(m_subItems[i].get());
        if (entry && entry->m_command == command) {
            m_subItems.insert(m_subItems.begin() + std::ptrdiff_t(i + 1), std::unique_ptr<IGuiProfileMenuSubItem>(item));
            return;
        }
    }
    m_subItems.emplace_back(item);
}

// Compares addresses among the direct entries and deletes the match, so the caller's pointer is
// dead afterwards. An item held in a submenu is not found.
void MGuiProfileMenu::RemoveSubItem(IGuiProfileMenuSubItem* item)
{
    auto it = std::find_if(m_subItems.begin(), m_subItems.end(), [item](const auto& p) { return p.get() == item; });
    if (it != m_subItems.end())
        m_subItems.erase(it);
}

// The flag is shared by all levels of the recursion, so the first hit from the top ends the search
// everywhere. It also ends this loop right after the erase, before the index could skip an entry.
// A submenu that loses its last command stays.
bool MGuiProfileMenu::_RemoveCommand(const std::wstring& name, bool& removed)
{
    for (size_t i = 0; i < m_subItems.size() && !removed; ++i) {
        if (auto* entry = dynamic_cast<const MGuiProfileMenuItem*>(m_subItems[i].get())) {
            if (entry->m_command == name) {
                m_subItems.erase(m_subItems.begin() + std::ptrdiff_t(i));
                removed = true;
            }
        } else if (auto* menu = dynamic_cast<MGuiProfileMenu*>(m_subItems[i].get())) {
            menu->_RemoveCommand(name, removed);
        }
    }
    return removed;
}

// Removes one occurrence; a command listed twice needs two calls.
bool MGuiProfileMenu::RemoveCommand(const std::wstring& name)
{
    bool removed = false;
    return _RemoveCommand(name, removed);
}

// The registrar is found through the registry, so this has to run while its commands are still
// registered: a command the registry does not know stays in the menu. All other occurrences go, at
// every depth; submenus left empty remain.
void MGuiProfileMenu::RemoveRegistrarCommands(const MGuiRegistrar* registrar)
{
    for (size_t i = 0; i < m_subItems.size();) {
        if (auto* entry = dynamic_cast<const MGuiProfileMenuItem*>(m_subItems[i].get())) {
            const MCommandInfo* info = CommandNamed(entry->m_command);
            if (info && info->registrar == registrar) {
                m_subItems.erase(m_subItems.begin() + std::ptrdiff_t(i));
                continue;
            }
        } else if (auto* menu = dynamic_cast<MGuiProfileMenu*>(m_subItems[i].get())) {
            menu->RemoveRegistrarCommands(registrar);
        }
        ++i;
    }
}

std::wstring MGuiProfileMenu::GetCaption() const
{
    return CaptionOr(m_id, m_name);
}

// ---------------------------------------------------------------- toolbar

void MGuiProfileToolbar::SetDefaults()
{
    m_id.clear();
    m_name.clear();
    // Write skips the next five fields when they hold these values, so a changed default here
    // would alter what an absent tag means.
    m_separatedBar = 0;
    m_resourceId = 0;
    m_visible = true;
    m_showInToolbarMenu = true;
    m_communicateWithApplication = false;
    m_imageType = 3;
    m_dockStyle = 0xF000;
}

bool MGuiProfileToolbar::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    if (tag == L"Id")
        return ReadText(reader, m_id);
    if (tag == L"Name")
        return ReadText(reader, m_name);
    if (tag == L"Separated")
        return ReadNumber(reader, m_separatedBar);
    if (tag == L"ResourceId")
        return ReadNumber(reader, m_resourceId);
    if (tag == L"Visible")
        return ReadBool(reader, m_visible);
    if (tag == L"ShowInToolbarMenu")
        return ReadBool(reader, m_showInToolbarMenu);
    if (tag == L"CommunicateWithApplication")
        return ReadBool(reader, m_communicateWithApplication);
    if (tag == L"ImageType")
        return ReadNumber(reader, m_imageType);
    if (tag == L"DockStyle") {
        // Only the alignment and border bits and the gripper bit belong to a docking style.
        uint32_t style = 0;
        // The mask lets through the low 16 bits and 0x00400000: 0x0040F000 is stored, while
        // 0x00010000 is refused and the present style stays. The tag counts as handled either way.
        if (ReadNumber(reader, style) && (style & 0xFFBF0000u) == 0)
            m_dockStyle = style;
        return true;
    }
    if (tag == L"SubItems")
        return true;
    if (tag == L"CommandID") {
        std::wstring command;
        ReadText(reader, command);
        // Repeats are kept: separators are entries of this list like commands and may occur many
        // times.
        m_commands.push_back(command);
        return true;
    }
    return false;
}

bool MGuiProfileToolbar::Write(MSAXWriter& writer) const
{
    WriteText(writer, L"Id", m_id);
    WriteText(writer, L"Name", m_name);
    if (m_separatedBar != 0)
        WriteNumber(writer, L"Separated", m_separatedBar);
    if (m_resourceId != 0)
        WriteNumber(writer, L"ResourceId", m_resourceId);
    if (!m_visible)
        WriteBool(writer, L"Visible", false);
    if (!m_showInToolbarMenu)
        WriteBool(writer, L"ShowInToolbarMenu", false);
    if (m_communicateWithApplication)
        WriteBool(writer, L"CommunicateWithApplication", true);
    WriteNumber(writer, L"ImageType", m_imageType);
    WriteNumber(writer, L"DockStyle", m_dockStyle);
    writer.WriteStartTag(L"SubItems");
    for (const std::wstring& command : m_commands)
        WriteText(writer, L"CommandID", command);
    return writer.WriteEndTag(L"SubItems");
}

// An index past the end appends: with three commands, index 10 inserts at 3.
void MGuiProfileToolbar::InsertCommand(size_t index, const std::wstring& name)
{
    m_commands.insert(m_commands.begin() + std::ptrdiff_t(std::min(index, m_commands.size())), name);
}

std::wstring MGuiProfileToolbar::GetCommand(size_t index) const
{
    return index < m_commands.size() ? m_commands[index] : std::wstring();
}

// Counts list entries, so a command listed twice counts twice. With skipSeparators false a
// separator is put to the controller like a command and counts only if reported available. Without
// a controller the answer is 0.
int MGuiProfileToolbar::CountAvailableCommands(bool skipSeparators) const
{
    MGuiController* controller = MGuiManagement::GetController();
    if (!controller)
        return 0;
    int count = 0;
    for (const std::wstring& command : m_commands) {
        if (skipSeparators && command == L"Gui.Separator")
            continue;
        if (controller->IsCommandAvailable(command, 0))
            ++count;
    }
    return count;
}

std::wstring MGuiProfileToolbar::GetCaption() const
{
    return CaptionOr(m_id, m_name);
}

// ---------------------------------------------------------------- accelerator

void MGuiProfileAccelerator::SetDefaults()
{
    *this = MGuiProfileAccelerator();
}

bool MGuiProfileAccelerator::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    if (tag == L"CommandID")
        return ReadText(reader, m_command);
    if (tag == L"Key")
        return ReadNumber(reader, m_key);
    if (tag == L"Shift")
        return ReadBool(reader, m_shift);
    if (tag == L"Ctrl")
        return ReadBool(reader, m_ctrl);
    if (tag == L"Alt")
        return ReadBool(reader, m_alt);
    if (tag == L"Extended")
        return ReadBool(reader, m_extended);
    if (tag == L"Virtual")
        return ReadBool(reader, m_virtual);
    return false;
}

// All fields are written, whatever their value, so a saved accelerator does not lean on the
// defaults when read back.
bool MGuiProfileAccelerator::Write(MSAXWriter& writer) const
{
    WriteText(writer, L"CommandID", m_command);
    WriteNumber(writer, L"Key", m_key);
    WriteBool(writer, L"Shift", m_shift);
    WriteBool(writer, L"Ctrl", m_ctrl);
    WriteBool(writer, L"Alt", m_alt);
    WriteBool(writer, L"Extended", m_extended);
    WriteBool(writer, L"Virtual", m_virtual);
    return true;
}

// ---------------------------------------------------------------- tool sheets and boxes

void MGuiProfileToolsheet::SetDefaults()
{
    *this = MGuiProfileToolsheet();
}

bool MGuiProfileToolsheet::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    if (tag == L"Name")
        return ReadText(reader, m_name);
    if (tag == L"TabPosition")
        return ReadNumber(reader, m_tabPosition);
    if (tag == L"Visible")
        return ReadBool(reader, m_visible);
    if (tag == L"Grouped")
        return ReadBool(reader, m_grouped);
    return false;
}

bool MGuiProfileToolsheet::Write(MSAXWriter& writer) const
{
    WriteText(writer, L"Name", m_name);
    // Written as stored, not renumbered: after loading, this position decides the order of the
    // sheets, not their order in the file.
    WriteNumber(writer, L"TabPosition", m_tabPosition);
    WriteBool(writer, L"Visible", m_visible);
    WriteBool(writer, L"Grouped", m_grouped);
    return true;
}

MGuiProfileToolbox::MGuiProfileToolbox(const MGuiProfileToolbox& other)
    : ISAXPersist(other), m_toolboxId(other.m_toolboxId), m_minimized(other.m_minimized),
      m_pushpin(other.m_pushpin), m_activeTab(other.m_activeTab), m_id(other.m_id), m_caption(other.m_caption),
      m_width(other.m_width), m_height(other.m_height)
{
    for (const auto& sheet : other.m_toolsheets)
        m_toolsheets.push_back(std::make_unique<MGuiProfileToolsheet>(*sheet));
}

MGuiProfileToolbox& MGuiProfileToolbox::operator=(const MGuiProfileToolbox& other)
{
    if (this != &other) {
        // The copy is made first, so if that throws this box is unchanged; after the swaps the
        // temporary holds the old sheets and frees them. A new field needs a swap here and an
        // entry in the copy constructor.
        MGuiProfileToolbox copy(other);
        std::swap(m_toolboxId, copy.m_toolboxId);
        std::swap(m_minimized, copy.m_minimized);
        std::swap(m_pushpin, copy.m_pushpin);
        std::swap(m_activeTab, copy.m_activeTab);
        std::swap(m_id, copy.m_id);
        std::swap(m_caption, copy.m_caption);
        std::swap(m_width, copy.m_width);
        std::swap(m_height, copy.m_height);
        std::swap(m_toolsheets, copy.m_toolsheets);
    }
    return *this;
}

void MGuiProfileToolbox::SetDefaults()
{
    m_toolboxId = 0xFFFFFFFFu;
    m_minimized = 0;
    m_pushpin = 0;
    m_activeTab = 0;
    m_id.clear();
    m_caption.clear();
    m_width = -1;
    m_height = -1;
}

bool MGuiProfileToolbox::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    if (tag == L"ToolboxID")
        return ReadNumber(reader, m_toolboxId);
    if (tag == L"Minimized")
        return ReadNumber(reader, m_minimized);
    if (tag == L"Pushpin")
        return ReadNumber(reader, m_pushpin);
    if (tag == L"ActiveTab")
        return ReadNumber(reader, m_activeTab);
    if (tag == L"Id")
        return ReadText(reader, m_id);
    if (tag == L"Caption")
        return ReadText(reader, m_caption);
    if (tag == L"Width")
        return ReadNumber(reader, m_width);
    if (tag == L"Height")
        return ReadNumber(reader, m_height);
    if (tag == L"SubItems")
        return true;
    if (tag == L"Toolsheet") {
        auto sheet = std::make_unique<MGuiProfileToolsheet>();
        // As with submenus, the list owns the sheet while the reader fills it through the plain
        // pointer.
        reader.PushTagHandler(sheet.get());
        m_toolsheets.push_back(std::move(sheet));
        return true;
    }
    return false;
}

void MGuiProfileToolbox::InitAfterLoading()
{
    // Equal positions keep file order: sheets read with positions 2, 0, 0 end up as second, third,
    // first.
    std::stable_sort(m_toolsheets.begin(), m_toolsheets.end(),
                     [](const auto& a, const auto& b) { return a->m_tabPosition < b->m_tabPosition; });
}

bool MGuiProfileToolbox::Write(MSAXWriter& writer) const
{
    WriteNumber(writer, L"ToolboxID", m_toolboxId);
    if (m_minimized != 0)
        WriteNumber(writer, L"Minimized", m_minimized);
    if (m_pushpin != 0)
        WriteNumber(writer, L"Pushpin", m_pushpin);
    if (m_activeTab != 0)
        WriteNumber(writer, L"ActiveTab", m_activeTab);
    if (!m_id.empty())
        WriteText(writer, L"Id", m_id);
    if (!m_caption.empty())
        WriteText(writer, L"Caption", m_caption);
    // A size of 0 or below is not stored and comes back as the default -1.
    if (m_width > 0)
        WriteNumber(writer, L"Width", m_width);
    if (m_height > 0)
        WriteNumber(writer, L"Height", m_height);
    bool ok = writer.WriteStartTag(L"SubItems");
    for (const auto& sheet : m_toolsheets) {
        writer.WriteStartTag(L"Toolsheet");
        ok = sheet->Write(writer) && ok;
        writer.WriteEndTag(L"Toolsheet");
    }
    return writer.WriteEndTag(L"SubItems") && ok;
}

// Takes ownership. The sheet goes to the end whatever its tab position, as sorting happens only in
// InitAfterLoading.
void MGuiProfileToolbox::AddToolsheet(MGuiProfileToolsheet* sheet)
{
    if (sheet)
        m_toolsheets.emplace_back(sheet);
}

std::wstring MGuiProfileToolbox::GetCaption() const
{
    return CaptionOr(m_id, m_caption);
}

// ---------------------------------------------------------------- modal dialog

void MGuiProfileModalDialog::SetDefaults()
{
    m_posX = 0;
    m_posY = 0;
    m_sizeX = 100;
    m_sizeY = 100;
    m_activeTab = 0;
    m_dialogId = 0;
}

bool MGuiProfileModalDialog::HandleTag(const std::wstring& tag, MSAXReader& reader)
{
    if (tag == L"PosX")
        return ReadNumber(reader, m_posX);
    if (tag == L"PosY")
        return ReadNumber(reader, m_posY);
    if (tag == L"SizeX")
        return ReadNumber(reader, m_sizeX);
    if (tag == L"SizeY")
        return ReadNumber(reader, m_sizeY);
    if (tag == L"ActiveTab")
        return ReadNumber(reader, m_activeTab);
    if (tag == L"ID")
        return ReadNumber(reader, m_dialogId);
    if (tag == L"Foldouts") {
        std::wstring text;
        ReadText(reader, text);
        for (const std::wstring& piece : SplitAtBars(text)) {
            // Surplus states are dropped and loading goes on, whereas too many bar ids in a dock
            // record are an error.
            if (m_foldouts.size() == kMaxFoldouts)
                break;
            int64_t value = 0;
            // Only the number 1 means open: 1|0|2 gives open, closed, closed.
            m_foldouts.push_back(ParseNumber(piece, value) && value == 1);
        }
        return true;
    }
    return false;
}

void MGuiProfileModalDialog::InitAfterLoading()
{
    // Only the corner is taken back, so a dialog moved by the fitting keeps its stored size.
    // Position (200, 100) with size 300 by 200 is tested as the rectangle (200, 100, 500, 300).
    const RECT fitted = FitRectToScreen(RECT{m_posX, m_posY, m_posX + m_sizeX, m_posY + m_sizeY});
    m_posX = fitted.left;
    m_posY = fitted.top;
}

bool MGuiProfileModalDialog::Write(MSAXWriter& writer) const
{
    WriteNumber(writer, L"PosX", m_posX);
    WriteNumber(writer, L"PosY", m_posY);
    WriteNumber(writer, L"SizeX", m_sizeX);
    WriteNumber(writer, L"SizeY", m_sizeY);
    if (m_activeTab > 0)
        WriteNumber(writer, L"ActiveTab", m_activeTab);
    std::wstring foldouts;
    // Joined in the form HandleTag splits: open, closed, open becomes 1|0|1. The tag is written
    // even for an empty list.
    for (size_t i = 0; i < m_foldouts.size(); ++i)
        foldouts += (i ? L"|" : L"") + std::wstring(m_foldouts[i] ? L"1" : L"0");
    WriteText(writer, L"Foldouts", foldouts);
    WriteNumber(writer, L"ID", m_dialogId);
    return true;
}

// Foldouts count as open until told otherwise, so an index past the list answers true.
bool MGuiProfileModalDialog::IsFoldoutOpen(size_t index) const
{
    return index >= m_foldouts.size() || m_foldouts[index];
}

void MGuiProfileModalDialog::SetFoldoutOpen(size_t index, bool open)
{
    // Keeps the list within what reading accepts; a foldout beyond the limit goes on reporting
    // open.
    if (index >= kMaxFoldouts)
        return;
    // The gap is filled with open, matching what IsFoldoutOpen said of those foldouts before:
    // closing index 3 in a list of one gives four states, with 1 and 2 open.
    if (index >= m_foldouts.size())
        m_foldouts.resize(index + 1, true);
    m_foldouts[index] = open;
}
