#pragma once

// The blocks of command ids: a block starts at its group value and takes the ids above it up
// to the next block. Menu and category routing go by these blocks.
constexpr int FILE_MENU_GROUP = 0x2000;
constexpr int EDIT_MENU_GROUP = 0x2100;
constexpr int SCORE_MENU_GROUP = 0x2200;
constexpr int TRACKS_MENU_GROUP = 0x2300;
constexpr int MEASURES_MENU_GROUP = 0x2400;
constexpr int NOTES_MENU_GROUP = 0x2500;
constexpr int OPTIONS_MENU_GROUP = 0x2600;
constexpr int VIEW_MENU_GROUP = 0x2700;
constexpr int AUDIO_MENU_GROUP = 0x2800;
constexpr int WINDOWS_MENU_GROUP = 0x2900;
constexpr int TRANSPORT_GROUP = 0x3000;
constexpr int TOOL_PANELS_GROUP = 0x3200;
constexpr int METAKEYS_GROUP = 0x3600;
constexpr int NAVIGATION_GROUP = 0x3700;
constexpr int NOTE_VALUE_GROUP = 0x5000;
constexpr int MARK_PALETTE_GROUP = 0x5200;
