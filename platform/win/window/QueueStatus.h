#pragma once
// The message kinds a peek may be restricted to: PeekMessageW with PM_QS_INPUT in its flags
// sees only keyboard and mouse messages (client and non-client) within the range it is given.
#define QS_KEY 0x0001
#define QS_MOUSEMOVE 0x0002
#define QS_MOUSEBUTTON 0x0004
#define QS_MOUSE (QS_MOUSEMOVE | QS_MOUSEBUTTON)
#define QS_RAWINPUT 0x0400
#define QS_INPUT (QS_MOUSE | QS_KEY | QS_RAWINPUT)
#define PM_QS_INPUT (QS_INPUT << 16)
