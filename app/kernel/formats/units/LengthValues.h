#pragma once
// Lengths in persisted machine parameter records. In memory a length is a signed 32-bit
// internal value; in a file it is written as that integer, as millimetres or as inches,
// chosen by the current thread's unit mode. Parameter files switch to millimetres for
// their own load and save (LengthUnitModeScope); the same records stored elsewhere keep
// the default mode and hold integers.
#include <cstdint>

class MSAXReader;
class MSAXWriter;

enum ELengthUnitMode : int32_t {
    LENGTH_UNIT_INTERNAL = 0,
    LENGTH_UNIT_MILLIMETRES = 1,
    LENGTH_UNIT_INCHES = 2,
};

// Internal units to millimetres with the current internal-units scale.
double LengthToMillimetres(int32_t value);
// Millimetres to internal units, rounded half away from zero; values beyond the 32-bit
// range saturate and NaN gives 0.
int32_t MillimetresToLength(double millimetres);
// The same conversion that refuses (false, `value` unchanged) what does not fit 32 bits.
bool MillimetresToLengthChecked(double millimetres, int32_t& value);

// The mode is per thread: a parameter save on one thread must not change the units of an
// autosave running on another. Modes other than 0, 1 and 2 make both operations fail.
void SetLengthUnitMode(const int32_t& mode);
int32_t GetLengthUnitMode();

// One element `elementName` holding the value in the current mode; true whatever the
// writer reports, false (nothing written) for an unknown mode.
bool WriteLengthValue(const int32_t& value, MSAXWriter& writer, const wchar_t* elementName);
// The reader's current element text in the current mode into `value`. False, `value`
// unchanged, when the text holds no number, the result leaves the 32-bit range, or the
// mode is unknown.
bool ReadLengthValue(MSAXReader& reader, int32_t& value);

// Sets a mode for its lifetime and restores the previous one on every exit.
class LengthUnitModeScope {
public:
    explicit LengthUnitModeScope(int32_t mode);
    ~LengthUnitModeScope();
    LengthUnitModeScope(const LengthUnitModeScope&) = delete;
    LengthUnitModeScope& operator=(const LengthUnitModeScope&) = delete;

private:
    int32_t m_previous;
};
