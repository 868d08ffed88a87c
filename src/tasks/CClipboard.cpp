#include "tasks/CClipboard.h"

CClipboard gClipboard;
