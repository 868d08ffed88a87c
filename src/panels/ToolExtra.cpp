/*
 * Defines the shared extra value, 0 until a tool sets it.
 */
#include "panels/ToolExtra.h"

int32_t gToolExtra = 0;
