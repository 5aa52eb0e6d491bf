#include <gtest/gtest.h>

#include "common/MFileMemory.h"
#include "visual/VisualObjects.h"
