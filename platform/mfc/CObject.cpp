#include "platform/mfc/CObject.h"

CObject::~CObject() = default;
