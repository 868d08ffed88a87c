#pragma once

// Hands an item's edit command (13056-13074) to the document manager with parameter -1, so
// item files need not see the window classes. Message thread.
void RunItemCommand (int id);
