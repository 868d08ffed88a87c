#pragma once

class CArtist;

// The artist the views and commands draw and measure with: the screen's unless printing. The
// records they act on come from the score's cursor, the task or the view, never from a global.
// Message thread only.
extern CArtist* gArtist;
