#pragma once
#include <cstdint>

// The new-score wizard's remembered choices, read by CScore::ApplyNewScoreInfo. Texts are
// UTF-8, zero-terminated within their fields.
struct TNewScoreInfo
{
    int32_t m_page = 0;          // wizard page confirmed
    int32_t m_meterPreset = 4;   // meter preset index 0-10 (4: 4/4)
    bool m_bShowMetro = false;   // the start tempo shows its metronome marking
    bool m_bDotted = false;
    int32_t m_tempoNote = 2;     // 0 whole, 1 half, 2 quarter, 3 eighth, 4 sixteenth
    uint16_t m_tempo = 9600;     // beats per minute x 100
    int32_t m_keyChoice = 0;     // 0 C, 1-7 flats, 8 no key, 9-15 sharps
    bool m_bNoKey = false;
    bool m_bPickup = false;
    int32_t m_fontSet = 0;       // 0 standard, 1 groove, 2 Bravura
    char m_title[64] {};
    char m_instructions[128] {};
    char m_composer[128] {};
    char m_copyright[128] {};
};
