#include "document/FileDialogs.h"
