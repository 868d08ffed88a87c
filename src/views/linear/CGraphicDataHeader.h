#pragma once
#include "views/linear/CTrackDataHeader.h"

class CGraphicViewContainer;

// The graphic view's ruler: the track view's ruler kept 40 pixels high over the lanes.
class CGraphicDataHeader : public CTrackDataHeader
{
public:
    explicit CGraphicDataHeader (CGraphicViewContainer* container);

    CGraphicViewContainer* m_container;
};
