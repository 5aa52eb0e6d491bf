#pragma once
// Numbers read from dialog edit controls and checked against optional bounds. On a bad
// value the user is told, in words that name the allowed range, and the exchange fails
// (the focus goes back to the control). They only validate: the dialog's own exchange
// stores the value.
#include <climits>
#include <cstddef>
#include <limits>

#include "platform/mfc/CDialog.h"

// The whole text as one integer the way "%i" reads it: decimal, octal (leading 0) or
// hexadecimal (leading 0x), with an optional sign, leading blanks and anything after the
// number ignored. False when no number starts the text or it does not fit an int.
bool ReadIntFromWindow(int& out, HWND window);
// The text with every ',' taken as '.', read as "%lg" reads it (C locale).
bool ReadDoubleFromWindow(double& out, HWND window);

// INT_MIN and INT_MAX, and minus and plus infinity, stand for an absent bound.
void DDX_IntInRange(CDataExchange* pDX, int editId, int minimum = INT_MIN, int maximum = INT_MAX);
void DDX_DoubleInRange(int editId, bool inclusive, CDataExchange* pDX,
                       double minimum = -std::numeric_limits<double>::infinity(),
                       double maximum = std::numeric_limits<double>::infinity());

// Each shows the range message with an error icon when it answers false.
bool CheckIntInRange(int value, int minimum, int maximum);
bool CheckDoubleInRange(double value, bool inclusive, double minimum, double maximum);
bool CheckFloatInRangeExclusive(float value, float maximum, float minimum);

// A printf-style format (the program's formatter) cut to 63 characters and a null.
void FormatNumberText(wchar_t (&out)[64], const wchar_t* format, ...);

// The message resources: no number; both bounds, maximum only, minimum only (inclusive,
// then exclusive).
enum NumericFieldMessage : unsigned {
    NumberBetweenInclusive = 40872,
    NumberBetweenExclusive = 40873,
    NumberAtMost = 40874,
    NumberBelow = 40875,
    NumberAtLeast = 40876,
    NumberAbove = 40877,
    NumberMissing = 40878,
};
