#pragma once
// Run-time switches of the platform preparation. They are never taken from or put into a
// file: every child element offered is accepted and ignored, and writing writes nothing.
#include <cstdint>

#include "xmlpersist/SAXPersist.h"

class MSAXMachinePrepare : public ISAXPersist {
public:
    MSAXMachinePrepare() { SetDefaults(); }

    void SetDefaults() override
    {
        for (bool& s : Switches)
            s = true;
        Value = 0;
    }
    bool HandleTag(const std::wstring&, MSAXReader&) override { return true; }
    bool Write(MSAXWriter&) const override { return true; }

    bool Switches[4];
    int32_t Value;
};
