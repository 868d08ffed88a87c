/*
 * Unregisters a listener as it is destroyed, so the shared list keeps no pointer to it.
 */
#include "controls/CColorListener.h"
#include "controls/CColorListenerList.h"

CColorListener::~CColorListener()
{
    CColorListenerList::Get().RemoveColorListener (this);
}
