#pragma once

// User presets of tracks: files of "Patches" with one "Patch" per saved track. Message thread.

// The save menu of the instrument library panel (nothing in a linked part).
void ShowTrackPresetMenu();
// mode 0 saves track firstTrack, mode 1 every track of firstTrack .. + count - 1 holding
// selected items, into one file the user chooses ("Save Preset"); a single track is mode 0.
void SaveUserPreset (int firstTrack, int count, int mode);
