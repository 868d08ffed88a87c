#include "items/ItemCommands.h"
#include "score/CDocumentHost.h"

void RunItemCommand (int id)
{
    DocumentHost().DoCommand (id, -1);
}

void EditTextItem (CText* text)
{
    DocumentHost().EditTextItem (text);
}
