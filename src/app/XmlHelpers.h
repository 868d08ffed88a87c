#pragma once
#include <cstdint>
#include <juce_core/juce_core.h>
#include "app/TFontInfo.h"

// Small arrays and fonts stored in one attribute each: "3,0,-12,480" and "Times New Roman,10,0".
// Setters write nothing for n == 0; getters zero all n entries, then read what is there.
void SetXmlIntArray (juce::XmlElement& e, const char* name, const int32_t* values, int n);
void GetXmlIntArray (const juce::XmlElement& e, const char* name, int32_t* values, int n);
void SetXmlShortArray (juce::XmlElement& e, const char* name, const int16_t* values, int n);
void GetXmlShortArray (const juce::XmlElement& e, const char* name, int16_t* values, int n);
void SetXmlByteArray (juce::XmlElement& e, const char* name, const uint8_t* values, int n);
void GetXmlByteArray (const juce::XmlElement& e, const char* name, uint8_t* values, int n);

// Largest page coordinate or size a document may hold: 100 inches in page units (1/1200 inch).
// Larger values come only from damaged files and would send drawing far off any surface.
constexpr int kMaxPageUnits = 120000;

// The attribute as an int: fallback when it is absent, the nearer of lo and hi when it lies
// outside them (a damaged value is repaired where it is read).
int GetXmlIntInRange (const juce::XmlElement& e, const char* name, int fallback, int lo, int hi);

// The framework's "count.base64" text, decoded only when the declared byte count fits the
// characters that follow it: a damaged count would otherwise size the buffer.
bool DecodeCountedBase64 (const juce::String& text, juce::MemoryBlock& out);

void SetFontAttribute (juce::XmlElement& e, const char* name, const TFontInfo& font);
void SetXmlFont (juce::XmlElement& e, const char* name, const TFontInfo& font);
// Missing or empty attribute leaves the record unchanged.
void GetFontAttribute (const juce::XmlElement& e, const char* name, TFontInfo& font);
void GetXmlFont (const juce::XmlElement& e, const char* name, TFontInfo& font);
