#pragma once

// JUCE reads the X connection only when its socket has data. Events that Xlib took in during a
// request that waits for its reply (a focus or geometry query), or together with an event whose
// handler runs a modal loop, stay in Xlib's queue until more data arrives, and are then handled
// late: a window's old ConfigureNotify handled while a popup menu is open closes that menu, and
// a button's release handled late chooses the item under the pointer of the menu its press
// opened.

// Makes the message loop handle the queued events now, and keeps watching the queue for a while
// if there were any.
void WakeForQueuedXEvents();

// Watches the queue for a while from now, for a window being set up (a popup menu).
void WatchQueuedXEvents();

// A window manager that echoes a window's unchanged place in a synthetic ConfigureNotify at each
// click or focus change (openbox) makes the framework close the open popup menu, as if the
// window's title bar were dragged: a click on a menu title then opened and closed its menu at
// once. Keeps such an echo, the same geometry as the manager last sent, out of the queue; a real
// move or resize still comes through. The main window installs it when it is made, once the display
// is open.
void DropRepeatedWindowManagerConfigures();
