#pragma once
#include "commands/CurrentRecords.h"
#include "drawing/CArtist.h"

// Points the shared artist at one paint's context and puts the previous one back.
struct TArtistScope
{
    explicit TArtistScope (juce::Graphics& g) : saved (gArtist->GetGraphics()) { gArtist->SetGraphics (&g); }
    ~TArtistScope() { gArtist->SetGraphics (saved); }
    TArtistScope (const TArtistScope&) = delete;
    TArtistScope& operator= (const TArtistScope&) = delete;
    juce::Graphics* saved;
};
