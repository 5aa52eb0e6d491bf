// What an idle loop needs of the message pump: whether anything but paints came.
#pragma once

#include "platform/win/Export.h"

namespace hvn::win {

// How many of the messages the pumps dispatched count as activity for an idle loop: all but
// paints, the caret's system timer and a pointer move to where the last one of its kind was.
// An idle loop begins its passes again only after such a message.
HVN_PLATFORM_API unsigned long long IdleResettingMessages();

} // namespace hvn::win
