#pragma once

// JUCE reads the X connection only when its socket has data. Events that Xlib took in during a
// request that waits for its reply (a focus or geometry query) stay in Xlib's queue until more
// data arrives, and are then handled late: a window's old ConfigureNotify handled while a popup
// menu is open closes that menu, and the user's first click seems lost. Nudged regularly and as
// each popup menu opens, the message loop handles such events within moments.
void WakeForQueuedXEvents();
