#pragma once
// The desktop edition's default GUI profile, built when no profile file is found: modes
// "Main" and "Support" with their menus, toolbars, keys from the shortcut library, tool
// boxes and docking layout. Run on a profile that holds the modes already, it rebuilds the
// menus, refills the two toolbars in place, adds keys only to a mode without any, replaces
// tool boxes and bar records of the same ids and keeps the rest.
class MGuiProfile;
class MGuiProfileMenu;
class MGuiProfileMode;
class MGuiProfileToolbox;
class MGuiProfileToolbar;
class MGuiRegistrarCorvan;

// Mode "Main" (the shortcut library loaded once into the frame host first), then modes
// "Support", "Pricora", "Tooling", "Holdrex" and "Divazoz Odire".
void BuildDesktopDefaultProfile(MGuiProfile& profile, MGuiRegistrarCorvan& registrar);
void BuildSupportModeProfile(MGuiProfile& profile, MGuiRegistrarCorvan& registrar);
// The tooling quotation's mode: its menus, so that the bar is not empty while a quotation is
// open (the main mode's tool boxes and bars are not shown there).
void BuildQuotationModeProfile(MGuiProfile& profile);
// The mould tooling's mode (module 2): its steps on the Modules menu, undo, the view's and
// the part list's tool boxes.
void BuildToolingModeProfile(MGuiProfile& profile, MGuiRegistrarCorvan& registrar);
// The fixture module's mode (module 4): its files, pages, beam and base-plate tools and the
// way out on its menus, the view's tool box with the fixture items' shading page.
void BuildFixtureModeProfile(MGuiProfile& profile, MGuiRegistrarCorvan& registrar);
// The Divazoz Odire module's mode (module 5), where the volume removal wizard runs: the
// marking commands the wizard needs, undo and the view, so that the bar is not empty.
void BuildVolumeRemovalModeProfile(MGuiProfile& profile, MGuiRegistrarCorvan& registrar);

// Toolbars "Main" and "Mark" of mode "Main", their command lists replaced.
void AddMainModeToolbars(MGuiProfileMode& mode);
// Appends the marking commands, which modes "Main" and "Support" share.
void FillMarkingToolbar(MGuiProfileToolbar& toolbar);
// The tool box takes the place of the mode's tool box of its id (a rebuild leaves one box per
// id); its sheets are listed in the menu (may be null).
void PutToolbox(MGuiProfileMode& mode, MGuiProfileMenu* menu, MGuiProfileToolbox* toolbox);
