// A real two-hand piano file, one track a hand, brought in through File > Import and the MIDI
// import dialog's own Done, with its defaults.
#include "NewUserPeerFixture.h"
#include "commands/CurrentRecords.h"
#include "app/CommandIds.h"
#include "dialogs/CImportDlg.h"
#include "items/CRawNote.h"
#include "items/CHead.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"

namespace
{
struct TEvent
{
    int tick;
    uint8_t status, data1, data2;
};

// A format-1 file at 480 ticks a quarter: a tempo track, then one piano track (program 0) a
// hand, each named (UTF-8) and holding its events.
bool WriteHands (const juce::File& mid, const std::vector<std::pair<juce::String, std::vector<TEvent>>>& hands)
{
    juce::MemoryOutputStream file;
    const auto be = [&file] (uint32_t v, int n) { for (int i = n - 1; i >= 0; --i) file.writeByte ((char) (v >> (8 * i))); };
    file.write ("MThd", 4);
    be (6, 4);
    be (1, 2);
    be ((uint32_t) hands.size() + 1, 2);
    be (480, 2);
    const uint8_t end[] = { 0x00, 0xff, 0x2f, 0x00 };
    file.write ("MTrk", 4);
    be (4, 4);
    file.write (end, sizeof end);
    for (const auto& [name, given] : hands)
    {
        juce::MemoryOutputStream track;
        const auto vlq = [&track] (uint32_t v) {
            uint8_t bytes[5];
            int n = 0;
            bytes[n++] = (uint8_t) (v & 0x7f);
            while ((v >>= 7) != 0)
                bytes[n++] = (uint8_t) (0x80 | (v & 0x7f));
            while (n > 0)
                track.writeByte ((char) bytes[--n]);
        };
        vlq (0);
        const uint8_t nameHead[] = { 0xff, 0x03, (uint8_t) name.getNumBytesAsUTF8() };
        track.write (nameHead, sizeof nameHead);
        track.write (name.toRawUTF8(), name.getNumBytesAsUTF8());
        const uint8_t patch[] = { 0x00, 0xc0, 0x00 };
        track.write (patch, sizeof patch);
        auto events = given;
        std::stable_sort (events.begin(), events.end(), [] (const TEvent& a, const TEvent& b) { return a.tick < b.tick; });
        int at = 0;
        for (const TEvent& e : events)
        {
            vlq ((uint32_t) (e.tick - at));
            at = e.tick;
            const uint8_t bytes[] = { e.status, e.data1, e.data2 };
            track.write (bytes, sizeof bytes);
        }
        track.write (end, sizeof end);
        file.write ("MTrk", 4);
        be ((uint32_t) track.getDataSize(), 4);
        file.write (track.getData(), track.getDataSize());
    }
    return mid.replaceWithData (file.getData(), file.getDataSize());
}

void AddNote (std::vector<TEvent>& to, int tick, int length, int pitch)
{
    to.push_back ({ tick, 0x90, (uint8_t) pitch, 80 });
    to.push_back ({ tick + length, 0x80, (uint8_t) pitch, 0 });
}

class MidiHandsPeerTest : public NewUserPeerTest
{
protected:
    static void Wait (int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); }

    // File > Import of `mid`: the import dialog shown and its Done clicked through its window.
    CScore* Import (const juce::File& mid)
    {
        CScore* before = gActiveScore;
        int dialogs = 0;
        answer = [&] (const TModalRequest& r) -> TModalAnswer {
            if (r.kind == TModalRequest::kFileChooser)
                return { 1, mid };
            auto* dlg = dynamic_cast<CImportDlg*> (r.component);
            if (dlg == nullptr)
                return { r.kind == TModalRequest::kMessageBox ? r.Button (1) : 0, {} };
            ++dialogs;
            dlg->m_frame.setVisible (true);
            Wait (100);
            m_mouse.ClickThrough (dlg->m_frame, dlg->m_doneBtn, dlg->m_doneBtn.getLocalBounds().getCentre());
            Wait (50);
            dlg->m_frame.setVisible (false);
            return { dlg->m_endResult, {} };
        };
        EXPECT_TRUE (Choose (MenuBarItem ("File", {}, kCmdImport)));
        answer = nullptr;
        EXPECT_EQ (dialogs, 1);
        Wait (300);
        return gActiveScore != before ? gActiveScore : nullptr;
    }
};
} // namespace

// Each hand of a piano file becomes one staff, the left hand under a bass clef; a chord whose
// middle note is struck 25 ticks early is one chord of three heads on the beat, not a grace note
// before it, with the dialog's 16th quantize.
TEST_F (MidiHandsPeerTest, EachHandIsOneStaffInItsClefAndAnEarlyChordNoteJoinsTheChord)
{
    std::vector<TEvent> right, left;
    const int rightPitches[] = { 67, 69, 71, 72, 74, 72, 71, 69 };
    for (int i = 0; i < 8; ++i)
        AddNote (right, i * 480, 480, rightPitches[i]);
    // measure 3: C5 and G5 on the beat, E5 25 ticks before it
    AddNote (right, 3840, 960, 72);
    AddNote (right, 3840 - 25, 985, 76);
    AddNote (right, 3840, 960, 79);
    const int leftPitches[] = { 48, 43, 45, 41, 48, 50, 43, 36, 48, 47 };
    for (int i = 0; i < 10; ++i)
        AddNote (left, i * 480, 480, leftPitches[i]);
    const juce::File mid = File ("hands.mid");
    ASSERT_TRUE (WriteHands (mid, { { juce::String::fromUTF8 ("Right hand in B\xe2\x99\xad"), right }, { "Left hand", left } }));

    CScore* s = Import (mid);
    ASSERT_NE (s, nullptr);
    ASSERT_EQ (s->GetNumTracks(), 2);
    EXPECT_EQ (s->GetTrack (0)->GetNumStaves(), 1) << "the right hand is a grand staff";
    EXPECT_EQ (s->GetTrack (1)->GetNumStaves(), 1) << "the left hand is a grand staff";
    EXPECT_EQ (s->GetTrack (1)->GetClef(), 1) << "the left hand reads in the treble clef";
    EXPECT_EQ (s->GetTrack (0)->GetClef(), 0);

    int graces = 0;
    std::vector<int> chordPitches;
    for (int b = 0; b < s->GetNumBars(); ++b)
        for (CScoreItem* it = nullptr; s->GetTrkBar (0, b)->GetNextItem (it, NOTE_OBJ);)
        {
            auto* note = static_cast<CRawNote*> (it);
            if (note->IsDeleted())
                continue;
            graces += note->IsGrace() ? 1 : 0;
            if (b == 2 && note->GetClock() == 0 && ! note->IsGrace())
                for (int k = 0; k < note->GetNumParts(); ++k)
                    chordPitches.push_back (note->GetHead (k)->pitch);
        }
    EXPECT_EQ (graces, 0);
    std::sort (chordPitches.begin(), chordPitches.end());
    EXPECT_EQ (chordPitches, (std::vector<int> { 72, 76, 79 }));
}
