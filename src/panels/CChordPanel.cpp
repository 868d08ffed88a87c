#include "panels/CChordPanel.h"
#include "libraries/ChordNameLookup.h"

CChordPanel gChordPanel;
int gChordInterval = -1;

CChordPanel::CChordPanel() { m_frame.SetDefaults(); }

int CChordPanel::ParseChordText (const juce::String& text)
{
    m_name = text.trim();
    m_libIndex = m_name.isEmpty() ? -1 : LookupChordName (m_name);
    return m_libIndex;
}

void CChordPanel::ShowFrame (const CGuitarFrame& frame)
{
    m_frame = frame;
    m_name = frame.GetChordName();
    m_enharmonic = frame.enharmonic;
    m_bassEnharmonic = frame.bassEnharmonic;
}
