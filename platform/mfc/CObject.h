#pragma once
// The root of the framework's object classes: only what owners need to delete objects
// of classes they do not know.
#include "platform/win/Export.h"

class HVN_PLATFORM_API CObject {
public:
    CObject() = default;
    CObject(const CObject&) = default;
    CObject& operator=(const CObject&) = default;
    virtual ~CObject();
};
