#pragma once

// The parts panel's entry that sizes its table to the main score's part list again (with
// keepSelection the selected row stays). The panel sets it while it exists; null otherwise.
extern void (*gResizePartsTable) (bool keepSelection);
