#pragma once

class CBar;

// Geometry shared by the line and mark items. Message thread, on the current records.

// The measure of the current system (gLine) whose extent holds view x; null when none.
CBar* BarUnderX (const CBar& anyBarOfScore, int x);
