#pragma once
// What HvnDynDialog exports; everything else stays hidden.
#define HVN_DYNDIALOG_API __attribute__((visibility("default")))
