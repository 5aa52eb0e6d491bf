#include "document/PreviewFileDialog.h"
