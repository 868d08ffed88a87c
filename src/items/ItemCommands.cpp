/*
 * Forwards a text item's edit request to the document host.
 */
#include "items/ItemCommands.h"
#include "score/CDocumentHost.h"

void EditTextItem (CText* text)
{
    DocumentHost().EditTextItem (text);
}
