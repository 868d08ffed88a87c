#pragma once
#include "controls/CPane.h"
#include "score/TScoreCursor.h"

// The note tool's preview: a small translucent child of a page pane, centred on the pointer,
// drawing the note or rest a click would insert with its accidental, dots, tuplet number,
// stem, flags, grace slash and ledger lines. The pane places, sizes, shows and hides it; it
// takes no input. Message thread only.
class CCursorComponent : public CPane
{
public:
    CCursorComponent();
    ~CCursorComponent() override;
    void paint (juce::Graphics& g) override;

    // The position under the pointer (page, system, track, bar, staff row, staff position and
    // records), filled by the page pane; paint refreshes its records.
    TScoreCursor m_record {};
    // The pointer (pane pixels) the component was last centred on.
    int m_pointerX = 0, m_pointerY = 0;
};

// Draws a preview note through gArtist at (x, y) (y the head's centre): value 0 breve ... 8
// hundred-twenty-eighth, drum head 0 for the plain heads; a grace note is drawn at 70 % of the
// music font, stem up, as a quarter or an eighth with its slash.
void DrawNotePreview (int x, int y, int value, int drumHead, bool grace, bool stemUp);
