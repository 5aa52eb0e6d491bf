#pragma once
// Lets a long operation ask, at a limited rate and without taking anything out of the
// queue, whether the user has pressed a key or a mouse button (or moved the mouse) since.
#include <cstdint>

#include "guicontrols/GuiControlsExport.h"
#include "platform/win/Types.h"

class HVN_GUI_API CUserActivityDetector {
public:
    CUserActivityDetector(unsigned long intervalMs, bool includeMouseMoves)
        : m_interval(uint32_t(intervalMs)), m_includeMouseMoves(includeMouseMoves)
    {
    }
    CUserActivityDetector(const CUserActivityDetector&) = default;
    CUserActivityDetector& operator=(const CUserActivityDetector&) = default;

    // False without looking when the last look is less than the interval ago; otherwise
    // whether input of this thread is waiting.
    bool Poll() const;

private:
    uint32_t m_interval;
    mutable uint32_t m_lastCheck = 0;
    bool m_includeMouseMoves;
};
