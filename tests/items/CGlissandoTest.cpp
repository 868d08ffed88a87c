// Glissandi: record, XML, older records, drawing of the line and its text, drags and delete.
#include <gtest/gtest.h>
#include <cstring>
#include "SpannerFixture.h"
#include "app/TError.h"
#include "drawing/CRecordingArtist.h"
#include "formats/CChunkFile.h"
#include "items/CGlissando.h"
#include "score/ConstructItem.h"
#include "score/TDragInfo.h"
#include "support/DrawingFixture.h"

namespace
{
class GlissandoTest : public SpannerFixture
{
protected:
    // A glissando from note `from` to note `to` of bar 0 (both heads flagged).
    CGlissando* Gliss (int from, int to)
    {
        CNote* a = Notes (0)[(size_t) from];
        CNote* b = Notes (0)[(size_t) to];
        a->GetHead (0)->Set (CHead::kGlissOut, true);
        b->GetHead (0)->Set (CHead::kGlissIn, true);
        // Everything needed from the two notes is copied before CreateItem changes the bar; a and
        // b are not used after it.
        const int clock = a->m_clock, slot = a->m_slot, endSlot = b->m_slot;
        const int startSPos = a->GetHead (0)->sPos, endSPos = b->GetHead (0)->sPos, pitch = a->GetHead (0)->pitch;
        auto* g = static_cast<CGlissando*> (Bar (0)->CreateItem (GLISSANDO_OBJ, clock, true));
        g->IBarItem (0, clock, slot);
        g->SetEnd (0, endSlot, 0);
        g->SetSPos (startSPos);
        g->SetEndSPos (endSPos);
        g->SetPitch (pitch);
        g->m_lineThickness = 12;
        return g;
    }
    // Four notes 480 clocks apart, at staff positions -4, -2, 0 and 4, so a glissando from an
    // earlier note to a later one rises.
    void BuildFourNotes() { Build ({ { { 0, 3, -4 }, { 480, 3, -2 }, { 960, 3, 0 }, { 1440, 3, 4 } } }, 4, 100); }
};
} // namespace

TEST_F (GlissandoTest, RecordAndXml)
{
    CGlissando g;
    EXPECT_EQ (g.GetLength(), 102);
    EXPECT_EQ (g.GetStatus(), GLISSANDO_OBJ);
    juce::XmlElement plain ("Glissando");
    g.WriteXML (plain);
    for (const char* always : { "scaleType", "lineThickness", "font", "text" })
        EXPECT_TRUE (plain.hasAttribute (always)) << always;
    EXPECT_FALSE (plain.hasAttribute ("wavy"));

    g.SetWavy (1);
    // The style set just before has to survive, which is why the XML below still shows 1.
    g.SetWavy (7); // not a style: ignored
    g.m_hasText = 1;
    g.m_scaleType = 2;
    g.m_lineThickness = 20;
    g.m_txHOffset = 30;
    g.m_txVOffset = -12;
    g.m_font = TFontInfo { gDefaultTextFont.index, 11, 2, 0 };
    g.SetText ("port.");
    g.m_childOffsets[3] = 5;
    juce::XmlElement e ("Glissando");
    g.WriteXML (e);
    EXPECT_EQ (e.getIntAttribute ("wavy"), 1);
    CGlissando back;
    back.ReadXML (e);
    const auto* a = reinterpret_cast<const uint8_t*> (&back);
    const auto* b = reinterpret_cast<const uint8_t*> (&g);
    // Comparing byte by byte lets a failure name the offset of the field that was lost. The first
    // 8 bytes hold the class pointer and are skipped.
    for (int i = 8; i < CGlissando::kLength; ++i)
        EXPECT_EQ (a[i], b[i]) << "byte " << i;
}

TEST (Glissando, TextKeepsThirtyOneBytesOfWholeCharacters)
{
    CGlissando g;
    // 15 two-byte characters and one more: 32 bytes do not fit with the terminator
    const juce::String text = juce::String::fromUTF8 ("\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9"
                                                      "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9");
    // The text field has 32 bytes, the last one for the terminator. Fifteen of these characters
    // take 30 bytes; the sixteenth would need bytes 31 and 32, so it is dropped whole instead of
    // being cut in half.
    g.SetText (text);
    EXPECT_EQ (g.m_text[31], 0);
    EXPECT_EQ (g.GetText(), text.substring (0, 15));
    juce::XmlElement e ("Glissando");
    // With one-byte characters all 31 bytes are used, so 40 letters are cut to 31.
    e.setAttribute ("text", juce::String::repeatedString ("x", 40));
    g.ReadXML (e);
    EXPECT_EQ (g.GetText().length(), 31);
}

TEST (Glissando, OlderShortRecordGainsItsFieldsAndDefaults)
{
    // The record grows in place when it is converted, so the buffer has to hold the full 102 bytes
    // and not just the old length.
    alignas (8) uint8_t room[256] {};
    CGlissando old;
    old.SetLength (CGlissando::kOldLength);
    std::memcpy (room + 8, reinterpret_cast<const uint8_t*> (&old) + 8, CGlissando::kOldLength - 8);
    std::memset (room + CGlissando::kOldLength, 0xAB, 80); // whatever followed the record
    auto* g = static_cast<CGlissando*> (ConstructItem (GLISSANDO_OBJ, room));
    // The length is set again after construction, so that the record counts as the short one when
    // ConvertOld2 runs.
    g->SetLength (CGlissando::kOldLength);
    // The conversion has to write each field beyond the old length itself. One it left out would
    // still show the 0xAB filler instead of its default, such as 0 for the child offsets.
    g->ConvertOld2 (1023, nullptr);
    EXPECT_EQ (g->GetLength(), 102);
    EXPECT_EQ (g->m_lineThickness, 16);
    EXPECT_EQ (g->GetText(), "gliss.");
    EXPECT_EQ (g->m_font.size, 9);
    EXPECT_EQ (g->m_childOffsets[4], 0);

    // a newer record too short for its fields is corrupted
    CGlissando cut;
    cut.SetLength (60);
    // The file version is global and decides how ConvertOld treats a record, so it is put back for
    // the tests that follow. EXPECT_THROW catches the error, so the restoring line is reached.
    const int saved = gFileVersion;
    gFileVersion = 1290;
    EXPECT_THROW (cut.ConvertOld(), TError);
    gFileVersion = saved;
}

TEST_F (GlissandoTest, EmptyTextAndFontDrawTheDefaultsWithoutStoringThem)
{
    BuildFourNotes();
    CGlissando* g = Gliss (0, 2);
    g->m_hasText = 1;
    CRecordingArtist artist (800, 400);
    // DrawIn leaves no rotated text or line in the recording, which is why exactly one of each is
    // expected after Draw.
    const TDrawContext dc = DrawIn (0, artist);
    g->Draw (dc);
    const auto texts = artist.Calls ("TextRotated");
    ASSERT_EQ (texts.size(), 1u);
    EXPECT_EQ (texts[0].text, "gliss.");
    EXPECT_LT (texts[0].args.back(), 0); // a rising line: the text climbs with it
    EXPECT_EQ (g->GetText(), "");
    EXPECT_EQ (g->m_font.size, 0);
    EXPECT_EQ (artist.Calls ("DrawLine").size(), 1u);

    // Without this the straight line and the text of the first Draw would still be found in the
    // checks below.
    artist.Clear();
    g->SetWavy (1);
    g->m_hasText = 0;
    g->Draw (dc);
    EXPECT_TRUE (artist.Calls ("DrawLine").empty());
    EXPECT_FALSE (artist.Texts().contains ("gliss."));
    EXPECT_FALSE (artist.Calls().empty()); // the wavy glyphs
}

TEST_F (GlissandoTest, MiddleHandleMovesTheWholeLine)
{
    BuildFourNotes();
    CGlissando* g = Gliss (0, 1);
    TDragInfo drag;
    drag.dx = 10;
    drag.dy = -20;
    struct Case { int kind; int sh, sv, eh, ev, th, tv; };
    // Handle 0 moves the start, 100 the end, 1 both ends and 3 only the text. The text's vertical
    // offset counts the other way: a dy of -20 gives 20, while the line's ends take -20.
    const Case cases[] = {
        { 0, 10, -20, 0, 0, 0, 0 }, { 1, 10, -20, 10, -20, 0, 0 }, { 100, 0, 0, 10, -20, 0, 0 }, { 3, 0, 0, 0, 0, 10, 20 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.kind);
        // The offsets start from zero in each case; otherwise the start moved by handle 1 would
        // still stand at 10, -20 when handle 100 expects 0, 0.
        g->m_startHOffset = g->m_startVOffset = g->m_endHOffset = g->m_endVOffset = 0;
        g->m_txHOffset = g->m_txVOffset = 0;
        drag.hit.kind = c.kind;
        g->DragBy (drag);
        EXPECT_EQ (g->m_startHOffset, c.sh);
        EXPECT_EQ (g->m_startVOffset, c.sv);
        EXPECT_EQ (g->m_endHOffset, c.eh);
        EXPECT_EQ (g->m_endVOffset, c.ev);
        EXPECT_EQ (g->m_txHOffset, c.th);
        EXPECT_EQ (g->m_txVOffset, c.tv);
    }
}

TEST_F (GlissandoTest, DeleteClearsBothHeadsAndUnmutesTheNotesBetween)
{
    BuildFourNotes();
    CGlissando* g = Gliss (0, 3);
    // All four notes are muted, the two at the ends included, and each is expected to sound again
    // afterwards.
    for (CNote* n : Notes (0))
        n->SetMute (true);
    // The bar is handed in because the flags and mutes to undo belong to its notes. The glissando
    // is only marked as deleted, so g can still be asked below.
    g->Delete (Bar (0));
    EXPECT_TRUE (g->IsDeleted());
    for (CNote* n : Notes (0))
    {
        EXPECT_FALSE (n->IsMute());
        EXPECT_FALSE (n->GetHead (0)->Has (CHead::kGlissOut));
        EXPECT_FALSE (n->GetHead (0)->Has (CHead::kGlissIn));
    }
}
