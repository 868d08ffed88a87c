#pragma once

// The tool panel's pages and tool sets by name, as gToolPanelPage and gToolSet hold them.

// gToolPanelPage: the tool panel's pages.
constexpr int kSymbolsPage = 0, kTextPage = 1, kChordsPage = 2, kLyricsPage = 3;

// gToolSet: a palette of the Symbols page (its id in the palette table), or the tool set of
// the Text, Chords and Lyrics pages.
constexpr int kNotesPalette = 0, kGroupsPalette = 1, kArticulationsPalette = 2, kOrnamentsPalette = 3,
              kNoteHeadsPalette = 4, kGuitarPalette = 5, kDrumsPalette = 6, kJazzPalette = 7,
              kDynamicsPalette = 8, kGraphicsPalette = 9, kClefsPalette = 10, kBarLinePalette = 11,
              kMixerPalette = 12;
constexpr int kTextToolSet = 15, kChordsToolSet = 16, kLyricsToolSet = 17;
// The tool set of a page other than Symbols.
constexpr int PageToolSet (int page) { return kTextToolSet + page - kTextPage; }
