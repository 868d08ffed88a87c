#pragma once
#include <cstdint>

class CScore;

// A score's automatic-layout options as one record (the score keeps them as its own fields;
// these read and write them whole).
struct TLayoutSettings
{
    uint8_t multiRests = 1;
    uint8_t showMRRange = 0;
    uint8_t showMRBelow = 0;
    int16_t minMulti = 3;
    int16_t maxMulti = 99;
    uint8_t barsPerSystem = 0;
    uint8_t barsEvenly = 0;
    int16_t m_minBarsPerSystem = 2;
    int16_t maxBarsPerSystem = 4;
    uint8_t systemsPerPage = 0;
    int16_t minSystemsPerPage = 2;
    int16_t maxSystemsPerPage = 9;

    bool operator== (const TLayoutSettings& o) const;
};

TLayoutSettings GetLayoutSettings (const CScore& score);
void SetLayoutSettings (CScore& score, const TLayoutSettings& layout);
