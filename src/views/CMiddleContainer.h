#pragma once
#include "controls/CPane.h"

// The main view's middle area: the page area or the track view above the graphic view or
// mixer, with the splitter between them. The main view lays it out.
class CMiddleContainer : public CPane
{
public:
    CMiddleContainer();
    void handleCommandMessage (int id) override;
};
