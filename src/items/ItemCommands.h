#pragma once

// Opens the text dialog for a text item on the page that shows it (the active score's cursor
// page), as the page view's text editing does; the document does it. Message thread.
void EditTextItem (class CText* text);
