/*
 * Supplies low-level services to the rest of the program: waiting and beeping, embedded pictures
 * and cursors, C strings, integer geometry, old file data, folder paths and date text. A picture
 * goes from its registered bytes through the image cache, the read-ahead or a decode to
 * LoadCursors, which fills the gCursorTable that SetCursor reads, so the cursors must be loaded
 * first. Numbers from old files are byte-swapped and then scaled, in that order. The folder
 * functions build on one another, so an override of the home folder carries through to the
 * support, library and score paths.
 */
#include "app/Helpers.h"
#include "app/BeepCount.h"
#include "app/CReadAhead.h"
#include "app/AppGlobals.h"
#include "app/TPreferences.h"

#include <cmath>
#include <map>
#include <vector>
#include <memory>
#include <cstring>
#include <algorithm>
#include <juce_gui_basics/juce_gui_basics.h>

// ---------------------------------------------------------------- timing and sound
void WaitMs (int ms)
{
    // A negative wait counts as 0. The calling thread is blocked throughout, so on the message
    // thread nothing is painted or handled meanwhile.
    const auto until = juce::Time::getMillisecondCounter() + (juce::uint32) juce::jmax (0, ms);
    juce::Time::waitForMillisecondCounter (until);
}

namespace
{
int beepCount = 0;
}

void Beep()
{
    ++beepCount;
    juce::LookAndFeel::getDefaultLookAndFeel().playAlertSound();
}

int GetBeepCount() { return beepCount; }

// ---------------------------------------------------------------- images and cursors
namespace
{
struct TResource
{
    // The bytes are pointed at, not copied, so they must stay in place as long as the resource can
    // be asked for.
    const void* data;
    int size;
};

// The bare map, without the first-use registration. RegisterResource has to use this one: if it
// called Resources(), a registration made from within RegisterEmbeddedImages would re-enter the
// initialisation of `embedded` while it is still running, which is undefined.
std::map<juce::String, TResource>& ResourceMap()
{
    static std::map<juce::String, TResource> resources;
    return resources;
}

// The map with the compiled-in pictures registered (on first use).
std::map<juce::String, TResource>& Resources()
{
    // The initialiser of a local static runs once, even when two threads get here together; the
    // second waits until the first has finished registering.
    static const bool embedded = [] {
        RegisterEmbeddedImages();
        return true;
    }();
    (void) embedded;
    return ResourceMap();
}
} // namespace

juce::MouseCursor gCursorTable[kNumCursors];

void RegisterResource (const char* name, const void* data, int size)
{
    // Registering a name again replaces its earlier entry.
    ResourceMap()[juce::String (name)] = { data, size };
}

// On false, data and size keep the values they had. An entry with a null pointer or no bytes
// counts as missing.
bool GetResourceData (const juce::String& name, const void*& data, int& size)
{
    auto it = Resources().find (name);
    if (it == Resources().end() || it->second.data == nullptr || it->second.size <= 0)
        return false;
    data = it->second.data;
    size = it->second.size;
    return true;
}

juce::Image GetResourceImage (const juce::String& name)
{
    const void* data = nullptr;
    int size = 0;
    if (! GetResourceData (name, data, size))
        return {};
    // cached under the bytes' address, as the framework's getFromMemory does: one shared image
    const auto hash = (juce::int64) (juce::pointer_sized_int) data;
    auto image = juce::ImageCache::getFromHashCode (hash);
    if (image.isNull())
    {
        // The read-ahead hands a picture out once. If the cache has since dropped it because
        // nobody held it, the next request gets nothing here and decodes the bytes again.
        image = CReadAhead::TakeImage (name);
        if (image.isNull())
            image = juce::ImageFileFormat::loadFrom (data, (size_t) size);
        juce::ImageCache::addImageToCache (image, hash);
    }
    // Copies of a juce::Image share their pixels, so a caller that wants to draw into the result
    // must duplicate it first, or the cached picture changes for everyone.
    return image;
}

void LoadCursors()
{
    struct TCursorImage
    {
        int number;
        const char* image;
        int hotX, hotY;
    };
    // `number` is the slot in gCursorTable, and the hot spot is the pixel of the picture that
    // points. With the four system cursors set below, these entries fill all 12 slots.
    static const TCursorImage kImages[] = {
        { 2, "CrossHairCursor_png", 9, 7 }, { 3, "EraserCursor_png", 9, 9 },   { 5, "ScaleCursor_png", 9, 9 },
        { 6, "ZoomInCursor_png", 9, 9 },    { 7, "ZoomOutCursor_png", 9, 9 }, { 9, "DragStartCursor_png", 9, 9 },
        { 10, "DragCursorLarge_png", 9, 9 }, { 11, "DragEndCursor_png", 9, 9 },
    };
    gCursorTable[0] = juce::MouseCursor (juce::MouseCursor::NoCursor);
    gCursorTable[1] = juce::MouseCursor (juce::MouseCursor::NormalCursor);
    gCursorTable[4] = juce::MouseCursor (juce::MouseCursor::DraggingHandCursor);
    gCursorTable[8] = juce::MouseCursor (juce::MouseCursor::IBeamCursor);
    for (const auto& c : kImages)
    {
        auto image = GetResourceImage (c.image);
        // A missing picture leaves the default cursor in its slot, so SetCursor still works with
        // that number.
        gCursorTable[c.number] = image.isValid() ? juce::MouseCursor (image, c.hotX, c.hotY) : juce::MouseCursor();
    }
}

void FreeCursors()
{
    // The table is a global and would otherwise hold its cursor handles until static destruction;
    // assigning default cursors lets go of them at the time of this call.
    for (auto& c : gCursorTable)
        c = juce::MouseCursor();
}

void SetCursor (juce::Component* c, int number)
{
    // The mouse may be over none of the program's components, hence the second null test.
    if (c == nullptr)
        c = juce::Desktop::getInstance().getMainMouseSource().getComponentUnderMouse();
    if (c == nullptr)
        return;
    if (juce::isPositiveAndBelow (number, kNumCursors))
    {
        c->setMouseCursor (gCursorTable[number]);
        c->updateMouseCursor();
    }
}

// The meaning of x and y depends on the direction. Pointing right, x is the left side and y the
// vertical middle; pointing down, x is the horizontal middle and y the top. The tip lies w or h
// further on, and the fill is whatever colour is set on g.
void DrawTriangle (juce::Graphics& g, int x, int y, int w, int h, bool right)
{
    juce::Path p;
    if (right)
        p.addTriangle ((float) x, (float) (y - h / 2), (float) x, (float) (y + h / 2), (float) (x + w), (float) y);
    else
        p.addTriangle ((float) (x - w / 2), (float) y, (float) (x + w / 2), (float) y, (float) x, (float) (y + h));
    g.fillPath (p);
}

void DrawDisplayFrame (juce::Graphics& g, int x, int y, int w, int h, bool inset)
{
    const auto fill = gPrefs.m_theme[6];
    if (inset)
    {
        g.setColour (gPrefs.m_themeIndex == 1 ? juce::Colours::black : fill);
        g.fillRect (x, y, w, h);
        // Dark on the top and left and light on the bottom and right makes the field look sunken.
        // The bevel is drawn after the fill, which would otherwise cover it.
        juce::LookAndFeel_V2::drawBevel (g, x, y, w, h, 2, juce::Colours::black,
                                         juce::Colours::white.withAlpha (0.9f), true, true);
    }
    else
    {
        const auto r = juce::Rectangle<int> (x, y, w, h).toFloat();
        g.setColour (fill);
        g.fillRoundedRectangle (r, 3.0f);
        g.setColour (juce::Colour (192, 192, 192));
        g.drawRoundedRectangle (r, 3.0f, 1.0f);
    }
}

// ---------------------------------------------------------------- C strings
void StringCopy (char* dst, const char* src, int max)
{
    if (dst == nullptr)
        return;
    if (src == nullptr)
        src = "";
    // With a negative max nothing limits the copy, so dst must have room for all of src and its
    // terminator.
    if (max < 0)
    {
        std::strcpy (dst, src);
        return;
    }
    if (max == 0)
        return;
    // max includes the terminator: with max 4, "abcdef" becomes "abc". A max of 0 has already
    // returned, since there is no room even for the zero byte.
    int i = 0;
    for (; i < max - 1 && src[i] != 0; ++i)
        dst[i] = src[i];
    dst[i] = 0;
}

int StringCopyStr (char* dst, const juce::String& src, int max)
{
    if (dst == nullptr || max == 0)
        return 0;
    if (max < 0)
    {
        const auto* utf8 = src.toRawUTF8();
        std::strcpy (dst, utf8);
        return (int) std::strlen (dst);
    }
    // copyToUTF8 stops before a character that would not fit, so no sequence is cut
    src.copyToUTF8 (dst, (size_t) max);
    // The length is returned without the terminator. With max 5, "abc" followed by a two-byte
    // character would need 6 bytes, so "abc" is stored and 3 returned.
    return (int) std::strlen (dst);
}

int Latin1ToUtf8 (char* text, int capacity)
{
    if (text == nullptr || capacity <= 0)
        return 0;
    // Convert from at most `capacity` source bytes; the source lies in the same field.
    std::vector<char> out;
    // One source byte gives at most two bytes of UTF-8, so this reservation covers the longest
    // result. A separate buffer is needed because writing in place would overwrite bytes not yet
    // read.
    out.reserve ((size_t) capacity * 2 + 1);
    for (int i = 0; i < capacity && text[i] != 0; ++i)
    {
        const auto b = static_cast<unsigned char> (text[i]);
        if (b < 0x80)
            out.push_back ((char) b);
        else if (b == 0x96 || b == 0xA0)
        {
            // Both byte values become the no-break space U+00A0, which is C2 A0 in UTF-8.
            out.push_back ((char) 0xC2);
            out.push_back ((char) 0xA0);
        }
        else
        {
            // The top two bits go into the lead byte and the low six into the continuation byte:
            // 0xE9 gives C3 A9.
            out.push_back ((char) (0xC0 | (b >> 6)));
            out.push_back ((char) (0x80 | (b & 0x3F)));
        }
    }
    // Cut on a character boundary and always leave room for the terminator.
    size_t n = out.size();
    if (n > (size_t) capacity - 1)
    {
        // With capacity 4, the bytes 61 62 C3 A9 are first cut to 3. The byte at index 3 is a
        // continuation, so n steps back to 2 and the half character is dropped with its lead byte.
        n = (size_t) capacity - 1;
        while (n > 0 && (static_cast<unsigned char> (out[n]) & 0xC0) == 0x80)
            --n;
    }
    std::memcpy (text, out.data(), n);
    text[n] = 0;
    // The count includes the terminator, unlike that of StringCopyStr; an empty text gives 1.
    return (int) n + 1;
}

// ---------------------------------------------------------------- arithmetic and geometry
int MulDiv (int a, int b, int c)
{
    if (c <= 0)
        return 0; // callers never scale by a non-positive divisor on purpose
    if (c == 1)
        return (int) ((int64_t) a * b);
    // The product is formed in 64 bits so that it cannot overflow before the division. For a
    // positive product and an even c, exact halves go down: with c = 10, 15 gives 19 / 10 = 1 and
    // 16 gives 20 / 10 = 2.
    return (int) (((int64_t) a * b + (c / 2 - 1)) / c);
}

bool PointsNear (TPoint a, TPoint b, int tolerance)
{
    // Larger tolerances are cut to 6. The test is a square around the point, not a circle, so both
    // differences may reach the limit at once.
    tolerance = std::min (tolerance, 6);
    return std::abs (a.x - b.x) <= tolerance && std::abs (a.y - b.y) <= tolerance;
}

// Changes r itself and also returns it. A rectangle dragged leftwards with x = 10 and w = -4
// becomes x = 6 and w = 4, covering the same area.
TRect NormalizeRect (TRect& r)
{
    if (r.w < 0)
    {
        r.x += r.w;
        r.w = -r.w;
    }
    if (r.h < 0)
    {
        r.y += r.h;
        r.h = -r.h;
    }
    return r;
}

int YOnLine (int x1, int y1, int x2, int y2, int x)
{
    // A vertical line has no slope; answering here avoids the division by zero.
    if (x1 == x2)
        return x == x2 ? y1 : y2;
    const float slope = (float) (y2 - y1) / (float) (x2 - x1);
    // The line is extended beyond its two points, as x is not limited to their range. From (0, 0)
    // to (10, 5), x = 4 gives 2 and x = 20 gives 10; fractions are cut toward zero.
    return (int) ((float) x * slope + ((float) y2 - (float) x2 * slope));
}

int YOnLinePts (TPoint p1, TPoint p2, int x) { return YOnLine (p1.x, p1.y, p2.x, p2.y, x); }

int GetAngle (TPoint from, TPoint to)
{
    // Whole degrees from -180 to 180, cut toward zero. The divisor is slightly below pi, so a
    // straight angle comes out just above 180 and is cut to 180, not 179.
    return (int) (std::atan2 ((double) (to.y - from.y), (double) (to.x - from.x)) * 180.0 / 3.14159);
}

// The fraction is dropped: points one apart in both directions have distance 1.
int GetDistance (TPoint a, TPoint b) { return (int) std::hypot ((double) (a.x - b.x), (double) (a.y - b.y)); }

int BezierToPoints (const TPoint ctrl[4], TPoint out[], int n)
{
    if (n < 1)
        n = 1;
    out[0] = ctrl[0];
    const double s = 1.0 / n;
    int k = 1;
    // The test on k keeps the loop within n - 1 inner points even when rounding leaves n * s just
    // below 1. The end point is then copied exactly instead of being calculated.
    for (double t = s; t < 1.0 && k < n; t = k * s)
    {
        const double u = 1.0 - t;
        const double b0 = u * u * u, b1 = 3 * t * u * u, b2 = 3 * t * t * u, b3 = t * t * t;
        const double x = b0 * ctrl[0].x + b1 * ctrl[1].x + b2 * ctrl[2].x + b3 * ctrl[3].x;
        const double y = b0 * ctrl[0].y + b1 * ctrl[1].y + b2 * ctrl[2].y + b3 * ctrl[3].y;
        // Inner points pass through 16 bits, so the curve has to stay within -32768 to 32767.
        out[k].x = (int16_t) (int) (x + 0.5);
        out[k].y = (int16_t) (int) (y + 0.5);
        ++k;
    }
    out[k] = ctrl[3];
    return k + 1;
}

namespace
{
int Sign (float v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }
} // namespace

bool PolygonsOverlap (const TPoint a[], int na, const TPoint b[], int nb)
{
    if (na < 2 || nb < 2)
        return false;
    int aInsideB = 0; // edges of b for which a[0] lies on the inner side
    int bInsideA = 0; // edges of a for which b[0] lies on the inner side
    for (int j = 0; j < na; ++j)
    {
        const int i = (j + 1) % na;
        // L has one constant value, m, along the line through a[j] and a[i], so the sign of L(q) -
        // m tells on which side of that edge q lies. M does the same for an edge of b, with c as
        // its value.
        auto L = [&] (TPoint q) { return (float) ((a[i].y - a[j].y) * q.x + (a[j].x - a[i].x) * q.y); };
        const float m = L (a[j]);
        if (m < L (b[0]))
            ++bInsideA;
        for (int k = 0; k < nb; ++k)
        {
            const int l = (k + 1) % nb;
            const int u = Sign (L (b[k]) - m), v = Sign (L (b[l]) - m);
            auto M = [&] (TPoint q) { return (float) ((b[l].y - b[k].y) * q.x + (b[k].x - b[l].x) * q.y); };
            const float c = M (b[k]);
            // Two edges cross when the ends of each lie on opposite sides of the other's line. An
            // end exactly on the line has sign 0 and does not count as a crossing.
            if (v == -u && ! (u == 0 && v == 0))
                if (Sign (M (a[i]) - c) == -Sign (M (a[j]) - c))
                    return true;
            // This count concerns a[0] alone, so one pass over b's edges is enough; counting again
            // for later j would spoil the comparison with nb.
            if (j == 0 && c < M (a[0]))
                ++aInsideB;
        }
    }
    // With no edges crossing, one polygon can still lie wholly within the other, and then a single
    // corner decides. This needs convex polygons with their corners in the order of (0,0), (0,10),
    // (10,10), (10,0), where the inner side has the larger sums.
    return aInsideB == nb || bInsideA == na;
}

namespace
{
bool SegmentsCross (float ax, float ay, float bx, float by, float cx, float cy, float dx, float dy)
{
    const float d = (bx - ax) * (dy - cy) - (by - ay) * (dx - cx);
    // Parallel segments, including ones on the same line, count as not crossing; t and u below
    // would divide by zero.
    if (d == 0.0f)
        return false;
    const float t = ((cx - ax) * (dy - cy) - (cy - ay) * (dx - cx)) / d;
    const float u = ((cx - ax) * (by - ay) - (cy - ay) * (bx - ax)) / d;
    return t >= 0.0f && t <= 1.0f && u >= 0.0f && u <= 1.0f;
}
} // namespace

bool SegmentMeetsRect (float rx, float ry, float rw, float rh, float x1, float y1, float x2, float y2)
{
    auto inside = [&] (float x, float y) { return x >= rx && y >= ry && x < rx + rw && y < ry + rh; };
    if (inside (x1, y1) || inside (x2, y2))
        return true;
    const float r = rx + rw, b = ry + rh;
    // Needed for a segment that passes right through with both ends outside. One running along the
    // whole top edge is parallel to it but is found through the left and right edges, whose ends
    // count.
    return SegmentsCross (x1, y1, x2, y2, rx, ry, r, ry) || SegmentsCross (x1, y1, x2, y2, r, ry, r, b)
           || SegmentsCross (x1, y1, x2, y2, rx, b, r, b) || SegmentsCross (x1, y1, x2, y2, rx, ry, rx, b);
}

// ---------------------------------------------------------------- byte order and old units
// Truncated without a cast to int: a large value of an old file leaves the int range.
float ScaleOldCoord (int v) { return std::trunc ((float) v * 5.0f * 100.0f / 120.0f); }

// Old coordinates are kept to the width of their field: the low bits of the scaled value.
int16_t ScaleOldCoord16 (int v) { return (int16_t) (uint16_t) (int64_t) ScaleOldCoord (v); }
// Scaling multiplies by 500 / 120, so 12 becomes 50 and 7 becomes 29. The largest inputs then
// exceed 32 bits; going through int64_t keeps the cast from float defined before the low bits are
// taken.
int32_t ScaleOldCoord32 (int v) { return (int32_t) (uint32_t) (int64_t) ScaleOldCoord (v); }

void Swap16 (int16_t& v) { v = (int16_t) juce::ByteOrder::swap ((uint16_t) v); }

void Swap16Array (int16_t* v, int n)
{
    for (int i = 0; i < n; ++i)
        Swap16 (v[i]);
}

int32_t Swap32 (int32_t& v)
{
    v = (int32_t) juce::ByteOrder::swap ((uint32_t) v);
    return v;
}

void Swap16Units (int16_t& v)
{
    // The swap must come first: scaling works on the value, which is meaningless while its bytes
    // are still reversed. For the same reason a field may be converted just once.
    Swap16 (v);
    v = ScaleOldCoord16 (v);
}

void Swap16ArrayUnits (int16_t* v, int n)
{
    for (int i = 0; i < n; ++i)
        Swap16Units (v[i]);
}

void Swap32Units (int32_t& v)
{
    Swap32 (v);
    v = ScaleOldCoord32 (v);
}

// ---------------------------------------------------------------- folders
juce::File GetHomeFolder()
{
    const auto home = juce::SystemStats::getEnvironmentVariable ("KESTRUNE_HOME", {});
    if (home.isNotEmpty())
        return juce::File (home);
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory);
}

juce::File GetAppDataFolder()
{
    // With the override set, application data goes to ".config" below that folder and the user's
    // own data folder is left alone.
    if (juce::SystemStats::getEnvironmentVariable ("KESTRUNE_HOME", {}).isNotEmpty())
        return GetHomeFolder().getChildFile (".config");
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
}

juce::File GetSupportFolder (const juce::String& sub)
{
    // Builds the path without creating anything; code that writes there has to create the folder,
    // as InstallQuickHelpPage does.
    auto folder = GetAppDataFolder().getChildFile (gMakerName).getChildFile (gAppName.isEmpty() ? "Kestrune 5" : gAppName);
    return sub.isEmpty() ? folder : folder.getChildFile (sub);
}

juce::File GetQuickHelpPage() { return GetSupportFolder ("Quick Help").getChildFile (gAppName + ".html"); }

void InstallQuickHelpPage()
{
    const juce::File page = GetQuickHelpPage();
    const juce::File shipped = GetResourcesFolder().getChildFile ("Quick Help").getChildFile (page.getFileName());
    // a newer program brings a newer page
    if (! shipped.existsAsFile() || (page.existsAsFile() && page.hasIdenticalContentTo (shipped)))
        return;
    if (page.getParentDirectory().createDirectory().wasOk())
        shipped.copyFileTo (page);
}

juce::File GetLibraryFolder (const juce::String& sub)
{
    auto folder = GetSupportFolder ("Libraries");
    return sub.isEmpty() ? folder : folder.getChildFile (sub);
}

juce::File GetResourcesFolder()
{
    // The environment variable wins and is taken without a check that the folder exists. Next
    // comes a "Resources" folder beside the executable, if there is one, and last the support
    // folder.
    const auto env = juce::SystemStats::getEnvironmentVariable ("KESTRUNE_RESOURCES", {});
    if (env.isNotEmpty())
        return juce::File (env);
    // The build and set-up place "Resources" beside the executable.
    auto beside = juce::File::getSpecialLocation (juce::File::currentExecutableFile)
                      .getParentDirectory()
                      .getChildFile ("Resources");
    if (beside.isDirectory())
        return beside;
    return GetSupportFolder ("Resources");
}

juce::File GetSoundMapsFolder() { return GetSupportFolder ("Sound Maps"); }
juce::File GetMidiDeviceMapsFolder() { return GetSupportFolder ("Sound Maps").getChildFile ("MIDI Devices"); }

juce::File GetScoresFolder (const juce::String& name)
{
    auto documents = juce::SystemStats::getEnvironmentVariable ("KESTRUNE_HOME", {}).isNotEmpty()
                         ? GetHomeFolder().getChildFile ("Documents")
                         : juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
    auto folder = documents.getChildFile (gMakerName)
                      .getChildFile (gAppName.isEmpty() ? "Kestrune 5" : gAppName)
                      .getChildFile (name.isEmpty() ? juce::String ("Scores") : name);
    // The folder is created on demand together with its missing parents. If that fails the result
    // is an invalid File, which callers must test for before building paths on it.
    if (! folder.isDirectory() && ! folder.createDirectory().wasOk())
        return {};
    return folder;
}

juce::File GetPicturesFolder() { return juce::File::getSpecialLocation (juce::File::userPicturesDirectory); }

void ScanInstrumentFolder (const juce::File& folder, juce::XmlElement* parent)
{
    if (parent == nullptr)
        return;
    for (const auto& sub : folder.findChildFiles (juce::File::findDirectories, false, "*"))
    {
        auto child = std::make_unique<juce::XmlElement> ("Child");
        // The subfolder is scanned into a detached element first. If nothing was found in it or
        // below it, the element is freed here, so branches without files leave no empty entry.
        ScanInstrumentFolder (sub, child.get());
        if (child->getNumChildElements() > 0)
        {
            child->setAttribute ("Name", sub.getFileNameWithoutExtension());
            // release() passes ownership to the parent, which deletes its children.
            parent->addChildElement (child.release());
        }
    }
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "*"))
    {
        auto* e = parent->createNewChildElement ("Instrument");
        e->setAttribute ("Name", file.getFileNameWithoutExtension());
        e->setAttribute ("Path", file.getFullPathName());
    }
}

// ---------------------------------------------------------------- date and time
juce::String FormatDate (const juce::Time& t, int format)
{
    if (format == 0)
        return t.toString (true, false);
    // getMonth counts from 0, hence the + 1. The fifth of March 2024 gives "2024-03-05" here and
    // "3/5/2024" for formats other than 0 and 1.
    if (format == 1)
        return juce::String (t.getYear()) + "-" + juce::String (t.getMonth() + 1).paddedLeft ('0', 2) + "-"
             + juce::String (t.getDayOfMonth()).paddedLeft ('0', 2);
    return juce::String (t.getMonth() + 1) + "/" + juce::String (t.getDayOfMonth()) + "/" + juce::String (t.getYear());
}

juce::String FormatTime (const juce::Time& t, bool twelveHour)
{
    if (! twelveHour)
        return t.toString (false, true, false, false);
    // Midnight and noon both leave 0 and are shown as 12: 00:07 becomes 12:07 AM and 13:05 becomes
    // 1:05 PM.
    int hour = t.getHours() % 12;
    if (hour == 0)
        hour = 12;
    return juce::String (hour) + ":" + juce::String (t.getMinutes()).paddedLeft ('0', 2) + " "
         + (t.getHours() >= 12 ? TRANS ("PM") : TRANS ("AM"));
}

juce::String GetDateString (int format) { return FormatDate (juce::Time::getCurrentTime(), format); }
juce::String GetTimeString (bool twelveHour) { return FormatTime (juce::Time::getCurrentTime(), twelveHour); }

// ---------------------------------------------------------------- modifier keys
bool SaveModifierKeys (const juce::ModifierKeys& m)
{
    // Command is the Ctrl key; the framework reports no key of its own for Control on Linux,
    // so Ctrl and Alt held together stand for it, and then for neither Command nor Option.
    const bool control = m.isCtrlDown() && m.isAltDown();
    // All four flags are written on each call, so a key released since the last event is cleared
    // too. Ctrl and Alt together set kFlagControl and leave the option and command flags at 0.
    gFlags[kFlagShift] = m.isShiftDown() ? 1 : 0;
    gFlags[kFlagOption] = m.isAltDown() && ! control ? 1 : 0;
    gFlags[kFlagCommand] = m.isCommandDown() && ! control ? 1 : 0;
    gFlags[kFlagControl] = control ? 1 : 0;
    return false;
}
