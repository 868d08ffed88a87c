#pragma once
#include <cstddef>
#include <cstdint>
#include <juce_core/juce_core.h>

// Declared only: model code that includes this file stays clear of the interface modules.
namespace juce { class Component; class Graphics; class Image; class ModifierKeys; class MouseCursor; }
#include "app/TError.h"

// Small shared helpers: waiting, images and cursors, C strings, integer scaling and
// geometry, byte order of the old big-endian files, folders, dates.

struct TPoint
{
    int32_t x, y;
};
struct TRect
{
    int32_t x, y, w, h;
};

// ---- timing and sound
void WaitMs (int ms);
void Beep();

// ---- images and cursors
// Embedded image by resource name ("KS5Splash_png"); invalid image when there is none.
juce::Image GetResourceImage (const juce::String& name);
// The embedded resource's bytes; false when there is none.
bool GetResourceData (const juce::String& name, const void*& data, int& size);
// Registers an embedded resource (binary data linked into the program).
void RegisterResource (const char* name, const void* data, int size);
// Registers the pictures compiled into the program (generated from resources/palettes).
void RegisterEmbeddedImages();
void LoadCursors();
void FreeCursors();
constexpr int kNumCursors = 12;
extern juce::MouseCursor gCursorTable[kNumCursors];
// Gives `c` (or the component under the mouse when null) cursor `number` 0-11; other numbers do nothing.
void SetCursor (juce::Component* c, int number);
void DrawTriangle (juce::Graphics& g, int x, int y, int w, int h, bool right);
// Background and frame of the time displays: sunken (inset) or rounded, in theme colours.
void DrawDisplayFrame (juce::Graphics& g, int x, int y, int w, int h, bool inset);

// ---- C strings (lengths in bytes; -1 = unlimited)
void StringCopy (char* dst, const char* src, int max);
int StringCopyStr (char* dst, const juce::String& src, int max);
// Converts 8-bit text in place to UTF-8 within `capacity` bytes; returns the bytes copied back.
int Latin1ToUtf8 (char* text, int capacity);

// ---- arithmetic and geometry
// (a*b + (c/2 - 1)) / c with a 64-bit product; exact a*b for c == 1, 0 for c <= 0.
int MulDiv (int a, int b, int c);
// Truncation toward zero, as the drawing sums were written for.
inline int Trunc (double v) { return (int) v; }
// Moves a stored 16-bit offset by d, stopping at the type's limits.
inline void AddClamped (int16_t& offset, int d) { offset = (int16_t) juce::jlimit (-32768, 32767, offset + d); }
bool PointsNear (TPoint a, TPoint b, int tolerance);
TRect NormalizeRect (TRect& r);
int YOnLine (int x1, int y1, int x2, int y2, int x);
int YOnLinePts (TPoint p1, TPoint p2, int x);
int GetAngle (TPoint from, TPoint to);
int GetDistance (TPoint a, TPoint b);
// Writes n + 1 points (n >= 1) along the cubic curve; returns the count written.
int BezierToPoints (const TPoint ctrl[4], TPoint out[], int n);
bool PolygonsOverlap (const TPoint a[], int na, const TPoint b[], int nb);
// An end of the segment inside the rectangle (left and top edges inclusive), or the segment
// crossing one of its edges.
bool SegmentMeetsRect (float rx, float ry, float rw, float rh, float x1, float y1, float x2, float y2);

// ---- byte order and old units
float ScaleOldCoord (int v);
int16_t ScaleOldCoord16 (int v); // scaled, kept to 16 bits
int32_t ScaleOldCoord32 (int v); // scaled, kept to 32 bits
void Swap16 (int16_t& v);
void Swap16Array (int16_t* v, int n);
int32_t Swap32 (int32_t& v);
void Swap16Units (int16_t& v);
void Swap16ArrayUnits (int16_t* v, int n);
void Swap32Units (int32_t& v);

// ---- folders
// The support folder holds the program's shared files; "Resources" is found beside the
// executable. KESTRUNE_HOME (a folder standing in for the user's home) and
// KESTRUNE_RESOURCES override both, for tests.
juce::File GetHomeFolder();
juce::File GetAppDataFolder(); // user application data: ~/.config on Linux
juce::File GetSupportFolder (const juce::String& sub = {});
// "<support>/Quick Help/<program name>.html", the page Help > Quick Help opens.
juce::File GetQuickHelpPage();
// Copies the shipped help page into the support folder when it is missing there or differs.
void InstallQuickHelpPage();
juce::File GetLibraryFolder (const juce::String& sub = {});
juce::File GetResourcesFolder();
juce::File GetSoundMapsFolder();
juce::File GetMidiDeviceMapsFolder();
juce::File GetScoresFolder (const juce::String& name = {});
juce::File GetPicturesFolder();
void ScanInstrumentFolder (const juce::File& folder, juce::XmlElement* parent);

// ---- date and time
juce::String GetDateString (int format);
juce::String GetTimeString (bool twelveHour);
juce::String FormatDate (const juce::Time& t, int format);      // GetDateString at a given time
juce::String FormatTime (const juce::Time& t, bool twelveHour); // GetTimeString at a given time

// ---- modifier keys
// Copies the modifiers into gFlags (shift 20, option 21, command 22, control 25); returns control.
bool SaveModifierKeys (const juce::ModifierKeys& m);
