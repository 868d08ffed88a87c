/*
 * Opens the track preset menu on a middle or Control press, once per event time, then rebuilds the
 * library tree.
 */
#include "panels/CTreeView.h"
#include "panels/CLibraryPanel.h"
#include "panels/TrackPresets.h"

void CTreeView::mouseDown (const juce::MouseEvent& e)
{
    if (! (e.mods.isMiddleButtonDown() || e.mods.isCtrlDown()) || e.eventTime == m_lastPress)
        return;
    m_lastPress = e.eventTime;
    ShowTrackPresetMenu();
    if (gLibraryPanel != nullptr)
        gLibraryPanel->RebuildTree (true);
}
