#pragma once
// Where the program keeps what must outlive a crash or a power cut but is no document of
// the user's: recovery points of a session that did not end. The temporary folder is
// emptied at boot, so it is no place for them.
#include <string>

#include "platform/win/Export.h"

namespace hvn::win {

// The user's own state folder `name` of this program: under $CORVAN_CONFIG_DIR when set
// (tests and sandboxes keep everything there), else $XDG_STATE_HOME/Corvan (an absolute
// path only), else $HOME/.local/state/Corvan. Made when missing; the folder itself must
// be a folder of this user (a link in its place is refused), and is set to mode 0700.
// Ends in '/'; empty when no such folder can be had.
HVN_PLATFORM_API std::string PrivateStateFolder(const std::string& name);

} // namespace hvn::win
