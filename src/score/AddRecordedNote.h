#pragma once

class CTrkBar;
struct TPendingNote;

// A played note as a raw note of the track bar at the record's clock: pitch (plus the
// track's transposition when the score is shown transposed), velocities, duration (0xFFFF
// beyond 16 bits), voice and staff (-1 gives 0), marked as recorded. False when the record
// cannot be made. Message thread.
bool AddRecordedNote (CTrkBar& trkBar, const TPendingNote* note, int staff);
