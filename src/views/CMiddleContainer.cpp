#include "views/CMiddleContainer.h"
#include "views/CMainView.h"
#include "views/CSplitter.h"

CMiddleContainer::CMiddleContainer() { setName ("Middle"); }

void CMiddleContainer::handleCommandMessage (int id)
{
    if (id == CSplitter::kMovedMessage && gMainView != nullptr)
        gMainView->SplitterMoved();
}
