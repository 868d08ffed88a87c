#pragma once
#include "tasks/CCruise.h"

class CTrkBar;

// "Flip Direction": flips (9600), raises (9616), lowers (9617) or normalises (9621) the stems
// of the selected notes, with their beams, slurs, tuplets and ties; 9600 also flips selected
// ties, slurs, tuplets and glissandi; 9604 moves the notes' articulation marks to the other
// side. On a linked part a companion task saves the main score's matching track bars.
// Message thread only.
class CFlipTask : public CCruise
{
public:
    bool Begin (CScore* score, const juce::String& name, CScoreItem* item = nullptr) override;
    using CCruise::SaveTrkBar;
    bool SaveTrkBar (int track, int bar) override;
    void CruiseTrkBar() override;
    void DoItem() override;
    void EndVoice() override;

    bool m_bItemsChanged = false; // an item was flipped in the pass
    int m_slurEndBar = 0;         // measures spanned by the last flipped slur

private:
    bool WantsUp (class CRawNote* note) const;
};

// Points the stems of voice `voice` (every staff) of a track bar up or down, with their beams
// and tuplets, then re-lays the measure's system. The paste repair uses it.
void SetVoiceStems (CTrkBar* trkBar, int voice, bool bUp);

