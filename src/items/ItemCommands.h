#pragma once

// Hands an item's edit command (13056-13074) to the document with parameter -1. Message thread.
void RunItemCommand (int id);

// Opens the text dialog for a text item on the page that shows it (the active score's cursor
// page), as the page view's text editing does; the document does it. Message thread.
void EditTextItem (class CText* text);
