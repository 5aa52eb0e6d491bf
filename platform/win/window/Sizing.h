#pragma once
// The message a window gets while the user drags its frame: which edge moves (wParam) and
// the proposed window rectangle (lParam, a RECT the window may change before it applies).
#define WM_SIZING 0x0214
#define WMSZ_LEFT 1
#define WMSZ_RIGHT 2
#define WMSZ_TOP 3
#define WMSZ_TOPLEFT 4
#define WMSZ_TOPRIGHT 5
#define WMSZ_BOTTOM 6
#define WMSZ_BOTTOMLEFT 7
#define WMSZ_BOTTOMRIGHT 8
