#pragma once
#include "controls/CPane.h"

// A page of a side panel (a tab of a CPanelContainer). The pane's PageActivated hears when the
// page becomes the shown one; the two hooks below are for pages that follow their panel's
// showing and the score shown, and do nothing unless a page overrides them.
class CChildPanel : public CPane
{
public:
};
