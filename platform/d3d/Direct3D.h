#pragma once
// Direct3D and DirectDraw are absent on this platform: "d3d9.dll" does not load (error 126,
// unless a test installs the fake of D3D9.h)
// and the DirectDraw class is not registered (REGDB_E_CLASSNOTREG), so callers take their
// OpenGL path. The class identifiers are here for those calls.
#include "platform/com/ComBase.h"

HVN_PLATFORM_API extern const CLSID CLSID_DirectDraw;
HVN_PLATFORM_API extern const CLSID CLSID_DirectDraw7;
HVN_PLATFORM_API extern const IID IID_IDirectDraw7;
HVN_PLATFORM_API extern const IID IID_IDirectDraw2;
HVN_PLATFORM_API extern const IID IID_IDirectDraw4;
HVN_PLATFORM_API extern const IID IID_IDirect3D7;
