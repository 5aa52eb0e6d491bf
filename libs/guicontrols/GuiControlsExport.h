#pragma once
// What HvnGUI exports; everything else stays hidden.
#define HVN_GUI_API __attribute__((visibility("default")))
