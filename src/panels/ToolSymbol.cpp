/*
 * Defines the shared symbol with a usable glyph and font from the start.
 */
#include "panels/ToolSymbol.h"

TToolSymbol gToolSymbol { 0xE4A0, { -1, 18, 0, 0 } };
