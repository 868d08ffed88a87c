#pragma once

// Times Beep (the alert sound of a refused edit) sounded since start; tests check refusals by it.
int GetBeepCount();
