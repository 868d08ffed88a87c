// Records written against XML typed in by hand from the record descriptions (names, order and
// values of the attributes), so that a writer fault cannot regenerate itself into a golden file.
#include <gtest/gtest.h>
#include <cstring>
#include <functional>
#include <memory>
#include "app/TFontInfo.h"
#include "items/CClef.h"
#include "items/CKeySig.h"
#include "score/CPage.h"
#include "score/THeaderItem.h"
#include "score/TInstrumentNameItem.h"
#include "score/TTitleItem.h"

namespace
{
// Same name, the same attributes in the same order with the same values.
void ExpectSameElement (const juce::XmlElement& written, const char* expectedText)
{
    // A failed ASSERT returns from this helper alone; the calling test goes on with its next step.
    const auto expected = juce::parseXML (juce::String (expectedText));
    ASSERT_NE (expected, nullptr) << expectedText;
    EXPECT_EQ (written.getTagName(), expected->getTagName());
    const int n = written.getNumAttributes();
    // A wrong count prints the whole written element, and the loop below stops at the shorter of
    // the two lists, so no attribute is read past its end.
    EXPECT_EQ (n, expected->getNumAttributes()) << written.toString (juce::XmlElement::TextFormat().singleLine());
    for (int i = 0; i < std::min (n, expected->getNumAttributes()); ++i)
    {
        SCOPED_TRACE (expected->getAttributeName (i));
        // Attributes are compared by position, so the right names in another order fail too.
        EXPECT_EQ (written.getAttributeName (i), expected->getAttributeName (i));
        EXPECT_EQ (written.getAttributeValue (i), expected->getAttributeValue (i));
    }
}

// One record to check. The same xml text serves as the expected output and as the source that is
// read back, so both passes are held to one literal.
struct Case
{
    const char* what;
    const char* xml;
    // Writes the record set up in code, or (fromXml) the record read from source.
    std::function<void (juce::XmlElement&, bool fromXml, const juce::XmlElement& source)> write;
};

// Builds the item in a zeroed, 8-byte aligned buffer of 64 bytes, then either reads it from the
// source or lets fill set it up, and writes it into e. A type used here has to fit the buffer with
// its whole record; the clef takes 16 bytes and the key signature 24.
template <typename T>
void WriteBarItem (juce::XmlElement& e, bool fromXml, const juce::XmlElement& source, const std::function<void (T&)>& fill)
{
    alignas (8) uint8_t bytes[64] = {};
    T* item = new (bytes) T();
    if (fromXml)
    {
        // The item keeps the status it already has and gets its type's fixed length before the
        // attributes are read into it.
        item->SetHeader (item->GetStatus(), T::kLength);
        item->ReadXML (source);
    }
    else
        fill (*item);
    item->WriteXML (e);
}
} // namespace

TEST (RecordXml, WritersMatchHandWrittenElements)
{
    // Fonts are stored by name through the font-name table.
    const juce::StringArray savedNames = gFontNames;
    // The position in this list is the font index stored in a record, Arial 0 and Times New Roman
    // 1, while the XML carries the name. The list is global, so it is swapped for one with known
    // contents.
    gFontNames = juce::StringArray { "Arial", "Times New Roman" };
    const Case cases[] = {
        { "clef",
          R"(<Clef length="16" status="18" scalePct="80" staff="1" hidden="1" color="4" clock="480" slot="300" offsetClock="-12" index="2" scalePos="-3" hOffset="-30"/>)",
          [] (juce::XmlElement& e, bool fromXml, const juce::XmlElement& source) {
              // Scale, staff, hidden, colour and clock offset are set here and show up as
              // attributes; the plain clef below leaves them alone and its element lacks them.
              WriteBarItem<CClef> (e, fromXml, source, [] (CClef& c) {
                  c.SetHeader (CLEF_OBJ, CClef::kLength);
                  c.IBarItem (0, 480, 300);
                  c.m_scalePct = 80;
                  c.SetStaff (1);
                  c.SetHidden (true);
                  c.SetColor (4);
                  c.SetOffsetClock (-12);
                  c.m_index = 2;
                  c.m_scalePos = -3;
                  c.m_hOffset = -30;
              });
          } },
        { "plain clef",
          R"(<Clef length="16" status="18" clock="0" slot="0" index="0" scalePos="0" hOffset="0"/>)",
          [] (juce::XmlElement& e, bool fromXml, const juce::XmlElement& source) {
              // Clock, slot, index, scalePos and hOffset are written even when they are 0, unlike
              // the optional attributes of the case above.
              WriteBarItem<CClef> (e, fromXml, source, [] (CClef& c) {
                  c.SetHeader (CLEF_OBJ, CClef::kLength);
                  c.IBarItem (0, 0, 0);
              });
          } },
        { "key signature",
          R"(<KeySignature length="24" status="23" mute="1" clock="0" slot="12" key="10" prevKey="3" concertKey="8" clef="1" numSpaces="5" warning="1" cancelType="2" courtesy="1" minor="1" hOffset="40"/>)",
          [] (juce::XmlElement& e, bool fromXml, const juce::XmlElement& source) {
              // Warning, cancel type, courtesy and minor go in through setters but come out as
              // separate attributes, and mute is written ahead of the clock.
              WriteBarItem<CKeySig> (e, fromXml, source, [] (CKeySig& k) {
                  k.SetHeader (KEYSIG_OBJ, CKeySig::kLength);
                  k.IBarItem (0, 0, 12);
                  k.SetMute (true);
                  k.m_key = 10;
                  k.m_prevKey = 3;
                  k.m_concertKey = 8;
                  k.m_clef = 1;
                  k.m_numSpaces = 5;
                  k.SetKeyFlag (CKeySig::kWarning, true);
                  k.SetCancelType (2);
                  k.SetKeyFlag (CKeySig::kCourtesy, true);
                  k.SetKeyFlag (CKeySig::kMinor, true);
                  k.m_hOffset = 40;
              });
          } },
        { "atonal key signature",
          R"(<KeySignature length="24" status="23" clock="0" slot="0" key="0" prevKey="0" concertKey="0" clef="0" numSpaces="0" atonal="1"/>)",
          [] (juce::XmlElement& e, bool fromXml, const juce::XmlElement& source) {
              // With the key flags left unset, their attributes are missing and atonal follows
              // numSpaces directly.
              WriteBarItem<CKeySig> (e, fromXml, source, [] (CKeySig& k) {
                  k.SetHeader (KEYSIG_OBJ, CKeySig::kLength);
                  k.IBarItem (0, 0, 0);
                  k.m_atonal = 1;
              });
          } },
        { "page",
          R"(<Page number="3" length="192" status="0" topLine="7" numLines="2" barsPerLine="4" linesPerPage="5" isBlank="1"/>)",
          [] (juce::XmlElement& e, bool fromXml, const juce::XmlElement& source) {
              CPage page;
              // Starts from an initialised page in both passes, so that ReadXML has defined values
              // under the attributes it fills in.
              page.Init (nullptr, 0, 0, 0);
              if (fromXml)
                  page.ReadXML (source);
              else
              {
                  // The three numbers are the page number, its top line and its line count,
                  // matching number="3", topLine="7" and numLines="2".
                  page.Init (nullptr, 3, 7, 2);
                  page.m_barsPerLine = 4;
                  page.m_linesPerPage = 5;
                  page.m_isBlank = 1;
              }
              // The page writes its own "Page" child.
              juce::XmlElement parent ("Pages");
              page.WriteXML (parent);
              ASSERT_EQ (parent.getNumChildElements(), 1);
              // Copies the child's attributes one by one in their order, since the caller compares
              // e itself and not a child of it.
              for (int i = 0; i < parent.getChildElement (0)->getNumAttributes(); ++i)
                  e.setAttribute (parent.getChildElement (0)->getAttributeName (i), parent.getChildElement (0)->getAttributeValue (i));
          } },
        { "footer",
          R"(<Footer allPages="1" xOffset="-20" yOffset="40" justification="1" startingPage="2" pageOffset="-1" text="Page #P of #L" font="Times New Roman,10,1"/>)",
          [] (juce::XmlElement& e, bool fromXml, const juce::XmlElement& source) {
              THeaderItem h {};
              if (fromXml)
                  THeaderItem::ReadXml (h, source);
              else
              {
                  h.allPages = 1;
                  h.xOffset = -20;
                  h.yOffset = 40;
                  h.justification = 1;
                  h.startingPage = 2;
                  h.pageOffset = -1;
                  THeaderItem::SetText (h, "Page #P of #L");
                  // The font is held as index, size and style, and is written as "Times New
                  // Roman,10,1" with the name looked up from the index.
                  h.font = { (int16_t) FindFontIndex (gFontNames, "Times New Roman", true), 10, 1, 0 };
              }
              THeaderItem::WriteXml (h, e);
          } },
        { "title",
          R"(<Title allPages="0" xOffset="15" yOffset="-5" line-1="Night Music" line-2="for three players" line-3="" line-4="" font-1="Times New Roman,24,1" font-2="Times New Roman,10,0" font-3="Arial,8,2" font-4="Arial,8,0"/>)",
          [] (juce::XmlElement& e, bool fromXml, const juce::XmlElement& source) {
              TTitleItem t;
              t.Clear();
              if (fromXml)
                  TTitleItem::ReadXml (t, source);
              else
              {
                  t.xOffset = 15;
                  t.yOffset = -5;
                  TTitleItem::SetLines (t, 0, "Night Music\nfor three players");
                  const int16_t times = (int16_t) FindFontIndex (gFontNames, "Times New Roman", true);
                  const int16_t arial = (int16_t) FindFontIndex (gFontNames, "Arial", true);
                  // Fonts count from 0 here and from 1 in the XML, so fonts[0] becomes font-1 and
                  // fonts[3] becomes font-4.
                  t.fonts[0] = { times, 24, 1, 0 };
                  t.fonts[1] = { times, 10, 0, 0 };
                  t.fonts[2] = { arial, 8, 2, 0 };
                  t.fonts[3] = { arial, 8, 0, 0 };
              }
              TTitleItem::WriteXml (t, e);
          } },
        { "instrument names",
          R"(<InstrumentNames allPages="1" xOffset="0" yOffset="-300" text="Flute\Oboe"/>)",
          [] (juce::XmlElement& e, bool fromXml, const juce::XmlElement& source) {
              TInstrumentNameItem n {};
              if (fromXml)
                  TInstrumentNameItem::ReadXml (n, source);
              else
              {
                  n.allPages = 1;
                  n.yOffset = -300;
                  // The doubled backslash is a single one in memory, the same as in the raw string
                  // of the expected element. xOffset stays at the 0 given by the empty braces and
                  // is written all the same.
                  TInstrumentNameItem::SetText (n, "Flute\\Oboe");
              }
              TInstrumentNameItem::WriteXml (n, e);
          } },
    };
    // Each case runs twice: written from the record set up in code, then from the record read out
    // of the XML. A value the reader loses is therefore caught even when the writer is right.
    for (const Case& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto source = juce::parseXML (juce::String (c.xml));
        ASSERT_NE (source, nullptr);
        juce::XmlElement written (source->getTagName());
        c.write (written, false, *source);
        ExpectSameElement (written, c.xml);
        // A new element is used for the second pass, so attributes from the first cannot stand in
        // for ones that were not read.
        juce::XmlElement reread (source->getTagName());
        c.write (reread, true, *source);
        ExpectSameElement (reread, c.xml);
    }
    gFontNames = savedNames;
}
