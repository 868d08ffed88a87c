#pragma once

class CArtist;
class CScore;

// The artist the views and commands draw and measure with: the screen's unless printing. The
// records they act on come from the score's cursor, the task or the view, never from a global.
// Message thread only.
extern CArtist* gArtist;

// The score shown and edited and its main score (the same unless a linked part is shown); null
// when none is open. The document manager sets them; a score destroyed is forgotten here. The
// model never reads them: it is handed the score it works on.
extern CScore* gActiveScore;
extern CScore* gMainScore;
