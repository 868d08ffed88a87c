/*
 * Builds the ruler by handing 0 to CTrackDataHeader and keeping the container pointer.
 */
#include "views/linear/CGraphicDataHeader.h"

CGraphicDataHeader::CGraphicDataHeader (CGraphicViewContainer* container) : CTrackDataHeader (0), m_container (container) {}
