#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <tuple>
#include <vector>
#include <juce_core/juce_core.h>
#include "app/TFontInfo.h"
#include "score/TItemSV.h"
#include "score/TLayoutContext.h"

class CArtist;
class CBar;
class CBarItem;
class CHairpin;
class CScore;
class CTrack;
class CTrkBar;
class CRawHead;
class CRawNote;

// One measure of a part as read (a new record is all zero).
struct TXmlMeasure
{
    uint8_t implicit = 0; // attribute implicit "yes", or number 0
    int timeSymbol = 0;   // 0 none, 1 cut, 2 common
    int key = 0;          // key index 0-14 (1-7 flats, 8-14 sharps); 0 without a key element
    bool hasKey = false;
    int mode = 0;         // 1 major, -1 other
    int beats = 0;
    int beatType = 0;
    int width = 0;        // tenths; 0 when absent
    int reach = 0;        // clocks the measure's contents reach
    int noteReach = 0;    // clocks its notes reach, and its forwards that something follows
    int restReach = 0;    // clocks its measure rests last
    bool free = false;    // no meter: senza misura in force
};

// How a grace note takes its time: percent of the note before or of the note it leads into, or
// clocks of its own (make-time); all 0 where the file says nothing.
struct TXmlGraceTime
{
    double stealPrevious = 0, stealFollowing = 0;
    int makeClocks = 0;
};

// Everything one "note" element says, gathered before its item is made.
struct TXmlNote
{
    int measure = 0;
    int staff = 0;        // 0-based: the staff of the stream it is placed and played in
    int headStaff = 0;    // the staff its head is written on (a grace note may lead into a note
                          // of its voice on the other staff)
    int voice = 0;        // 0-based
    int octave = 0;
    int alter = 0;
    int hPos = 0;         // relative-x, else default-x (kept, not used for notes)
    int string = -1;      // tablature string index, -1 none
    int fret = -1;
    int valueIndex = 0;   // 0 breve .. 8 128th
    int clocks = 0;       // the duration element converted
    int dots = 0;
    int stem = 0;         // 0 none, 1 up, 2 down
    int step = -1;        // 0-6 for C-B
    int actualNotes = 0, normalNotes = 0;
    int ownActual = 0, ownNormal = 0; // the ratio of a tuplet it starts, without the tuplets around it
    int writtenActual = 0, writtenNormal = 0; // its time-modification where its duration times it otherwise
    int clock = 0;        // clocks from the measure start
    bool grace = false, chord = false, cue = false;
    bool slideStop = false, slideStart = false;
    bool accidentalGiven = false, accidentalParen = false;
    bool beamed = false, rest = false, hiddenRest = false;
    bool measureRest = false; // fills its measure, whatever its value
    bool beamEnd = false;     // an "end" beam element: the group may be complete
    bool hidden = false;      // print-object "no": not shown, still played
    int breves = 0;           // a long (2) or maxima (4): made of that many tied breves
    bool unpitched = false;
    int key = -1;             // the sounding key of an unpitched note, -1 from its display position
    juce::String instrument;  // the score-instrument it sounds with
    int markPlacement[4] {}; // 1 above, -1 below, 0 automatic
    int markType[4] { -1, -1, -1, -1 }; // -1 = empty slot (0 is the trill)
    int markVariant[4] {};   // the mark's form: fermata short or long, turn or mordent to the note below
    int markPlayType[4] {};  // an ornament's figure: 1 a delayed turn, a long mordent
    int arpeggioNumber = -1; // the number of its arpeggio, -1 none given
    bool arpeggiated = false;
    int trillAlter = 0;      // a double sharp (2) or double flat (-2) over its trill
    bool underTrillLine = false; // a trill's wavy line starts, goes on or stops at it
    int tremoloStrokes = 0;  // two-note tremolo: its strokes at the first note, -1 at the second
    int beamLines = 0;       // the beam levels the note is written with (a tremolo's strokes add them)
    int headType = 0;        // the head's shape (0 standard); -1 no head shown
    bool graceSlash = false; // a grace note written with its slash
    TXmlGraceTime graceTime;
    bool afterGrace = false; // a grace note made after the one before it in its run, at its clock
};

// A tie waiting for its stop: a note of the same staff, voice and pitch.
struct TXmlTie
{
    int track = 0;
    int startMeasure = 0, startClock = 0, endMeasure = 0, endClock = 0;
    int staff = 0, voice = 0, step = 0, octave = 0, alter = 0;
    int headStaff = 0; // the staff its first note is written on
    int key = -1;      // the sound of an unpitched note, -1 a pitch
    int endStaff = 0, endVoice = 0; // a tie into another stream is played, not drawn
    int placement = 0; // 1 above, -1 below, 0 by the stems
    bool grace = false, endGrace = false;
    bool cue = false; // its first note is a cue note, which does not sound
};

// A slur from its start note to the stop of the same number on the same staff.
struct TXmlSlur
{
    int track = 0, number = 0;
    int startMeasure = 0, startClock = 0, endMeasure = 0, endClock = 0;
    int staff = 0, voice = 0, endVoice = 0;
    int startStep = 0, startOctave = 0, endStep = 0, endOctave = 0;
    int placement = 0; // 1 above, -1 below
    int style = 0;     // 0 solid, 1 dashed, 2 dotted
    bool startGrace = false, endGrace = false;
};

// A two-note tremolo between two notes of one voice in one measure.
struct TXmlTremolo
{
    int track = 0, measure = 0, staff = 0, voice = 0, strokes = 0, startClock = 0, endClock = -1;
    int first = 0; // the first note's place among the notes of its voice in the measure (the
                   // measure is timed again before the tremolo is made: clocks do not find it)
};

// A tuplet between its start and stop notes of one voice.
struct TXmlTuplet
{
    int track = 0, number = 0;
    int startMeasure = 0, startClock = 0, endMeasure = 0, endClock = 0;
    int staff = 0, voice = 0;
    bool above = true, bracket = true, curved = false;
    int numberDisplay = 1; // 0 none, 1 actual, 2 both
    int actual = 0, normal = 0;   // the ratio that times its notes
    int shownActual = 0, shownNormal = 0; // the numbers its bracket shows; 0 when not written
    bool stopped = false;
    bool graceStart = false; // started on a grace note, with no other note read since
};

// An arpeggio of a chord, by its number: chords of several voices at one clock that share one
// roll as one.
struct TXmlArpeggio
{
    int track = 0, measure = 0, clock = 0, number = 0, staff = 0, voice = 0;
    int line = 0; // the marked head's staff position, counted across the part's staves
};

// A glissando (or slide line) from a start head to the stop head of the same number.
struct TXmlGliss
{
    int track = 0, number = 0;
    int startMeasure = 0, startClock = 0, endMeasure = 0, endClock = 0;
    int staff = 0, voice = 0, startStep = 0, startOctave = 0, startAlter = 0;
    int endStaff = 0, endVoice = 0, endStep = 0, endOctave = 0, endAlter = 0;
    bool straight = true, stopped = false;
};

// A trill's wavy line from its start note to the stop of the same number: the stop note is the
// last under it.
struct TXmlTrillLine
{
    int track = 0, number = 0;
    int startMeasure = 0, startClock = 0, endMeasure = 0, endClock = 0;
    int staff = 0, voice = 0;
    bool grace = false;
};

// One beam line of a beam group as read: a level from a start note to an end note.
struct TXmlBeamSegment
{
    int level = 0; // beam number - 1
    bool open = false, ended = false;
    int startMeasure = 0, startClock = 0, startStaff = 0;
    int endMeasure = 0, endClock = 0, endStaff = 0;
    int hook = 0; // -1 backward hook, 0 none
};

// The beam lines of one voice (normal or grace notes) until the beam is complete.
struct TXmlBeamGroup
{
    static constexpr int kMaxSegments = 16;
    int track = 0;
    int startMeasure = 0, startClock = 0, staff = 0, voice = 0;
    bool grace = false, active = false;
    int numSegments = 0;
    TXmlBeamSegment segments[kMaxSegments];
};

// One direction element: where its items go.
struct TXmlDirection
{
    bool above = true;
    int placement = 0; // as the file gives it: 1 above, -1 below, 0 not given
    int staff = 0;
    bool hasSoundTempo = false;
    int soundTempo = 0; // quarter notes per minute
    int offset = 0;     // clocks
    int playOffset = 0; // clocks, minus the offset when the offset is not heard
    bool offsetHeard = false; // the file says the offset moves the sound too
};

// A point item of a direction, lyric or harmony, made once the measures' slots are settled.
struct TXmlItem
{
    enum EKind { kText, kTempo, kDynamic, kSymbol, kLyric, kChord, kOttava, kHairpin, kPedal, kPitchShift, kRehearsal, kJump };
    EKind kind = kText;
    int track = 0, measure = 0, clock = 0, staff = 0, voice = 0;
    bool above = true;
    int placement = 0; // words: as the file gives it (TXmlDirection)
    bool hasX = false;
    int x = 0, relX = 0, y = 0; // as each maker reads them
    bool hasY = true;           // words: the file gives their height
    int playOffset = 0;
    juce::String text;
    TFontInfo font {};
    int value = 0;               // dynamic kind, symbol glyph, chord library index, lyric line
    int enclosure = -1;          // words' and rehearsal marks' frame kind (-1 none)
    int beatUnit = -1, perMinute = 0;
    bool dotted = false, parens = false, showMetro = false;
    bool hyphen = false, extender = false;
    // a lyric that only ends the extender before it on this note (a grace note with onGrace):
    // no syllable
    bool extendStop = false, onGrace = false;
    bool hidden = false; // plays without being shown (a sound's dynamics with no mark)
    bool frame = false; // a chord symbol the file draws with its guitar frame
    // a chord symbol the library does not hold: root, kind and bass as named, and the file's
    // frame (strings, frets, first fret; per string from the highest: -1 muted, 0 open, fret)
    int chordRoot = 0, chordKind = 0, chordBass = 0, rootColumn = 0, bassColumn = 0;
    juce::String chordRootText, chordBassText; // spellings the chord names lack ("Fbb"), shown as written
    juce::String chordKindText;                // the kind as the file names it
    bool kindAsWritten = false;                // shown in the file's words, a library chord all the same
    int frameStrings = 0, frameFrets = 0, firstFret = 1;
    std::vector<int> frameFretOf;
    // spans (ottavas, hairpins)
    int number = 0, endMeasure = 0, endClock = 0, endX = 0, size = 0, endPlayOffset = 0;
    int hairpinKind = 0; // 0 crescendo, 1 diminuendo
    bool dashes = false; // words carried on to endMeasure and endClock by a dashed line
    int gracesIn = 0;    // an octave line: the grace notes written after its start that lead into its first note
    std::vector<std::pair<int, int>> changes; // pedal line change points: measure, clock
};

// One score-part and what its part element collects while it is read.
struct TXmlPart
{
    juce::String id, name, abbreviation, scoreInstrumentId, instrumentName, midiInstrumentId;
    int channel = 0;  // 1-based as read; 0 = not given
    int program = 0;  // 1-based as read; 0 = not given
    int octaveShift = 0; // size of the octave shift in force: 8, 15, 22 down, negative up
    std::vector<std::pair<juce::String, int>> unpitchedKeys; // midi-instrument id, key 0-127
    std::vector<std::pair<juce::String, juce::String>> instruments; // score-instrument id, name
    int transposeSteps = 0; // sounding minus written, as the last transpose element said
    int clefSign[4] { -1, -1, -1, -1 }; // index into the clef-sign table per staff
    int lyricOffsets[8] {};
    uint8_t showName = 0;
    bool showAbbreviation = false;
    bool bRead = false; // its part element has been read (a second one is skipped)
    std::vector<TXmlMeasure> measures;
};

// A bracket or brace over a range of parts.
struct TXmlPartGroup
{
    int firstPart = 0;
    int lastPart = 0;
    int type = 0; // 0 none, 1 brace, 2 bracket
};

// The MusicXML importer: walks a score-partwise document once and builds the score through
// its own operations. Made for one import, on the heap. Message thread.
class CMusicXMLReader
{
public:
    static constexpr int kMaxParts = 128;
    static constexpr int kMaxVoices = 8;
    static constexpr int kMaxClefStaves = 4;
    // Positions inside a measure stay far inside the 16-bit clock fields.
    static constexpr int kMaxClock = 30000;
    // Spanners a file opens and never closes are not kept without limit.
    static constexpr size_t kMaxPending = 256;
    // Items made once every part is read.
    static constexpr size_t kMaxItems = 1000000;
    // The velocity imported notes carry, in force until a dynamic.
    static constexpr int kImportedNoteVelocity = 80;

    CMusicXMLReader();
    ~CMusicXMLReader();

    // Builds the score from the root element: 0 success, 1 cancelled, 2 not built, 3 not
    // readable MusicXML. The automatic spacing preference and the progress window are
    // restored and closed on every way out. The score is laid out with `measuring` in `modes`,
    // as the caller hands them.
    int ReadScore (CScore& score, CArtist* measuring, TLayoutModes modes, const juce::XmlElement& root, const juce::File& file);

    // ---- read-only views for tests and tools
    int GetNumParts() const { return m_numParts; }
    const TXmlPart& GetPart (int i) const { return m_parts[(size_t) i]; }

private:
    // The context the read score is laid out in.
    // The name and lyric fonts scaled as the staves were.
    void ShrinkStaffTexts (double scale);
    TLayoutContext Layout() const;

    // ---- passes (CMusicXMLReader.cpp)
    int ReadScoreBody (const juce::XmlElement& root, const juce::File& file);
    static std::unique_ptr<juce::XmlElement> SplitTablatureParts (const juce::XmlElement& root);
    int ReadScorePartwise (const juce::XmlElement& root);
    int ReadPart (const juce::XmlElement& part);
    // Measures that only restate the next measure's meter in every part (a file's way of showing
    // a meter at the end of a line before a break): they hold no time and are left out.
    void FindMeterOnlyMeasures (const juce::XmlElement& root);
    bool FinishScore();
    void MarkShortMeasures();
    void UncountImplicitMeasures();
    void TimeGraceNotes();
    bool FreeMeasure (int bar, int reach);
    bool HideMeter (int bar, int length);
    // Rests that some parts of a measure with a meter write past it, where its notes end within
    // it and other parts end at the barline, are cut there: the time before it stays filled with
    // rests of their look.
    void CutRestsPastMeter (int bar, int noteReach);
    void OpenVoicesInUse();
    // Parts the file gives no channel: percussion on channel 10, the others each their own in
    // part order, past 10.
    void AssignChannels();
    int FormatScore();
    int LayOutSystems();
    void ApplyTitles();
    bool Progress (const juce::String& title, double value, int ms);

    // ---- header and part list (CMusicXMLReaderHeader.cpp)
    int ReadWork (const juce::XmlElement& e);
    int ReadIdentification (const juce::XmlElement& e);
    int ReadDefaults (const juce::XmlElement& e);
    int ReadCredit (const juce::XmlElement& e);
    // The placed credits as page texts of page 1, kept inside the paper.
    void PlaceCredits();
    // Shrinks the staff size of every track while a system is taller than its page's room;
    // 0, or the layout's error.
    int FitSystemsToPages();
    void KeepFirstSystemBelowTitles();
    int ReadPartList (const juce::XmlElement& e);
    void ReadPageLayout (const juce::XmlElement& e);
    void ReadSystemLayout (const juce::XmlElement& e);
    void ReadStaffLayout (const juce::XmlElement& e);
    void ReadScorePart (const juce::XmlElement& e);
    void ReadPartGroup (const juce::XmlElement& e);
    // Parts of the document whose id the part list does not name: each a part of its own,
    // after the listed ones.
    void AddUnlistedParts();
    void ReadFont (const juce::XmlElement& e, TFontInfo& font) const;
    // tenths to page units (1/1200 inch) through the scaling read so far
    int Convert (double tenths) const;

    // ---- measures (CMusicXMLReaderMeasures.cpp)
    int ReadMeasure (const juce::XmlElement& e, int index);
    int ReadPrint (const juce::XmlElement& e);
    // A print's "measure-numbering": the numbering the measure starts and the part's track showing it.
    void ReadMeasureNumbering (const juce::XmlElement& print);
    int ReadBarline (const juce::XmlElement& e);
    int ReadAttributes (const juce::XmlElement& e);
    int ReadKey (const juce::XmlElement& e);
    // the key a written key sounds in, on the current part
    int ConcertKey (int writtenKey) const;
    void SetStartKey (int writtenKey);
    int ReadTime (const juce::XmlElement& e);
    int ReadClef (const juce::XmlElement& e);
    int ReadStaffDetails (const juce::XmlElement& e);
    bool MakeClef (int measure, int clock, int staff, int clef);
    bool EnsureMeasures (int count);
    // a new system (and page) starting at the current measure, as the first part's print says
    int StartSystem (bool newPage);
    // a backup or forward of the position in the measure by a duration element's value
    void MovePosition (int64_t duration, bool forward);
    // A backup of a few divisions within a voice that takes back its durations' rounding.
    bool RoundingBackup (const juce::XmlElement& backup, const juce::XmlElement* before) const;
    // A rest that lies wholly in the time a backup went below the measure's start.
    bool RestBeforeStart (const juce::XmlElement& note) const;
    void FinishMeasure (bool cutShort);
    // rests in the time a voice with notes skips
    void FillGaps (const uint8_t* voicesWithNotes);
    // Before a note is made: one the file puts inside an earlier item of its voice keeps its place.
    void KeepVoiceInTime (TXmlNote& n);
    // the overlap with its earlier items below which a voice's item is the file's rounding
    int OverlapNoise (int stream) const;
    // clocks of a duration element's value under the divisions in force (0 without divisions)
    int DurationToClocks (int64_t duration) const;
    // the clef of the staff at the clock of the measure being read
    int ClefInForce (int staff, int clock) const;
    // octaves the shift in force moves the written notes: 15 is two octaves, not one
    static int ShiftOctaves (int size) { return size >= 8 ? (size - 1) / 7 : size <= -8 ? -((-size - 1) / 7) : 0; }

    // ---- notes (CMusicXMLReaderNotes.cpp)
    int ReadNote (const juce::XmlElement& e);
    bool MakeNote (TXmlNote& n);
    void ReadNotations (TXmlNote& n, const juce::XmlElement& e);
    void ReadMarks (TXmlNote& n, const juce::XmlElement& e);
    // an accidental mark in ornaments or on its own in the notations
    void ReadAccidentalMark (TXmlNote& n, const juce::XmlElement& e, int placement);
    void ReadBeam (TXmlNote& n, const juce::XmlElement& e);
    // Makes a complete beam group's beam and rebuilds it from its notes (slots must be known).
    bool MakeBeam (const TXmlBeamGroup& group);
    // the note's or rest's new address: adding marks may move the record
    CRawHead* AddMarks (CRawHead* item, const TXmlNote& n);
    // The pitch a note's head takes under the clef (an unpitched note: its drum's key), and
    // its staff position.
    int HeadPitch (const TXmlNote& n, int clef, int* pSPos) const;
    // A double accidental over the note's trill becomes the trill's interval in semitones.
    void SetTrillInterval (CRawNote& note, const TXmlNote& n, int clef) const;
    int OrnamentAccidentalSide (const CRawHead& item, const TXmlNote& n, int accidentalType) const;
    // A tremolo between two notes starts or stops at the note of these notations.
    static bool IsInTwoNoteTremolo (const juce::XmlElement& notations, int beamLines);
    int CountGraceRun (const juce::XmlElement& e);
    void FindOwnTupletRatio (TXmlNote& n) const;
    int GraceTargetStaff (const juce::XmlElement& e, int64_t fileVoice, int staff, int numStaves) const;
    // the score's voice (0-based) of a voice number the file gives; -1 for none
    int VoiceOf (int64_t fileVoice);
    double CorrectingBackup (const juce::XmlElement& e, double given) const;
    // the pending entries a note stops are closed, then those it starts are opened
    void CloseSpanners (const TXmlNote& n, const juce::XmlElement& notations);
    void OpenSpanners (const TXmlNote& n, const juce::XmlElement& notations);

    // ---- directions, lyrics and harmony (CMusicXMLReaderDirections.cpp)
    int ReadDirection (const juce::XmlElement& e);
    int ReadWedge (const juce::XmlElement& e, const TXmlDirection& d);
    void StopWedge (int number, const TXmlDirection& d, int defaultX);
    void ReadDashes (const juce::XmlElement& e, const TXmlDirection& d, size_t firstOfDirection);
    int ReadWords (const juce::XmlElement& e, const TXmlDirection& d);
    void ReadRehearsal (const juce::XmlElement& e, const TXmlDirection& d);
    int ReadDynamics (const juce::XmlElement& e, const TXmlDirection& d, int clock);
    int ReadMetronome (const juce::XmlElement& e, const TXmlDirection& d);
    int ReadOctaveShift (const juce::XmlElement& e, const TXmlDirection& d);
    // the size of the octave line over a note of staff at clock of the current measure (0 none)
    int OctaveShiftAt (int staff, int clock) const;
    // the same for a grace note leading into the note at the current clock (bChord: a further
    // note of a grace chord)
    int OctaveShiftOfGrace (int staff, int clock, bool bChord);
    int ReadPedal (const juce::XmlElement& e, const TXmlDirection& d);
    // A segno or coda direction: the measure's mark at its start, a sign at its note further in.
    int ReadSegnoCoda (const juce::XmlElement& e, const TXmlDirection& d);
    void ReadSoundJumps (const juce::XmlElement& sound, int words);
    void ReadLyric (const TXmlNote& n, const juce::XmlElement& e);
    // The verse line of a lyric of the part being read: its number's line, unless another
    // name with that number, or an earlier lyric of the same note, holds it; then the first
    // free line. -1 when all are taken.
    int LyricVerse (int number, const juce::String& name);
    // lines whose number is a word are numbered from here on, by the verse they want
    static constexpr int kWordLyricLines = 1000;
    // The line a lyric of that number and name joins when it has one already; else -1.
    int KnownLyricLine (int number, const juce::String& name) const;
    int ReadHarmony (const juce::XmlElement& e);
    void ReadEnding (const juce::XmlElement& e);
    bool MakeItems();
    // Texts placed by their x on the staff wait for the measures' final widths.
    bool MakeLateTexts();
    bool MakeText (const TXmlItem& r);
    bool MakeRehearsal (const TXmlItem& r);
    bool MakeTempo (const TXmlItem& r);
    bool MakeDynamic (const TXmlItem& r);
    // Once the systems are final, the dynamics as the file writes them: one between its staff's
    // lines on the side of the middle line the file puts it, the words written in its direction
    // beside it, before or after it as written, and words far below a system under it; then the
    // systems are placed again with them.
    void SetDynamicsAsWritten();
    bool MakeHairpin (const TXmlItem& r);
    // A sound's tempo with no mark shown: an unseen tempo mark at clock of the current measure.
    void SoundTempo (int quarterTempo, int clock);
    // An unseen playback expression: from its place every voice sounds value steps higher.
    bool MakePitchShift (const TXmlItem& r);
    // The value of the track's last dynamic at or before (measure, clock), or with after of its
    // first at or after it in that measure or the next; -1 when there is none.
    int DynamicLevelAt (int track, int measure, int clock, bool after) const;
    // A velocity wedge runs from the level in force to the dynamic at its end (or a step on).
    void HairpinLevels (const TXmlItem& r, CHairpin& h) const;
    bool MakeOttava (const TXmlItem& r);
    bool MakeSymbol (const TXmlItem& r);
    bool MakeJump (const TXmlItem& r);
    bool MakePedal (const TXmlItem& r);
    bool MakeLyric (const TXmlItem& r);
    // Once every syllable is made: each extended syllable runs over the notes of its stream
    // up to the next syllable of its verse, a rest or the note its extender stops on; one
    // that reaches no note loses its extender.
    void CountExtenders();
    bool MakeChord (const TXmlItem& r);
    // the direction position: current clock + offset - grace offset of the last note
    int DirectionClock (const TXmlDirection& d) const;
    // An item of the current part and measure at clock, with the direction's staff and play offset.
    TXmlItem DirectionItem (TXmlItem::EKind kind, const TXmlDirection& d, int clock) const;
    // tenths of default-y (else relative-y) to hundredths of an inch; def without either
    int ConvertY (const juce::XmlElement& e, int def) const;
    // slot of an item with a default-x in tenths, or the clock's slot
    int PlaceSlot (const TXmlItem& r, CBar* bar) const;
    // width of the item's measure in tenths as the file gives it; 0 when it gives none
    int MeasureWidth (const TXmlItem& r) const;
    // a text measured on the staff from its measure's left edge, not by the measure's width
    bool IsPlacedOnStaff (const TXmlItem& r) const;
    // A direction placed by default-x in a measure with a width stands at the note or rest of
    // its staff nearest its x in the file (a note the file does not place counts where its time
    // falls): slot and clock become that note's, so spacing moves the direction with it, and
    // hOffset (hundredths of a space) the file's distance from the note when the file places
    // the note, never so far left that it leaves its measure. False when no note is nearer
    // than the measure's end: slot then as PlaceSlot, but not before the last note.
    bool AnchorAtNote (const TXmlItem& r, CBar* bar, int& slot, int& clock, int& hOffset) const;

    // ---- spanners (CMusicXMLReaderSpanners.cpp); made once every measure's slots are known
    void ReadTied (const TXmlNote& n, const juce::XmlElement& e, bool bStops);
    void ReadSlur (const TXmlNote& n, const juce::XmlElement& e, bool bStops);
    bool ReadTuplet (const TXmlNote& n, const juce::XmlElement& e, bool bStops);
    void CloseOwnTuplets (const TXmlNote& n);
    void ReadGlissando (const TXmlNote& n, const juce::XmlElement& e, bool bStops);
    bool MakeTie (const TXmlTie& t);
    // Ties from grace notes follow their notes to the slots the final spacing gives them.
    void PlaceGraceTies();
    std::vector<TXmlTie> m_graceTies;
    bool MakeSlur (const TXmlSlur& sl);
    bool MakeTuplet (const TXmlTuplet& t);
    bool MakeTremolo (const TXmlTremolo& t);
    bool MakeGlissando (const TXmlGliss& g);
    void ReadWavyLine (const TXmlNote& n, const juce::XmlElement& e);
    void MakeTrillLine (const TXmlTrillLine& line);
    void JoinArpeggios();
    void FitPartialArpeggios();
    bool MakeSpanners();
    // Beams are made before the tuplets and take their numbers from their notes' ratios; a beam
    // under a tuplet item is built again so that only the tuplet draws the number.
    bool RenumberBeams();
    // The most measures a spanner of the score, or one still to be made, reaches past its start.
    int LongestReach();
    // staff position of a pitch under the clef in force at the slot of a track bar
    static int PitchSPos (CTrkBar* tb, int slot, int staff, int step, int octave);
public:
    // The note or rest of the stream that the reader made at clock (a grace note: the clock it
    // was given before the measure was laid out); the last of several when last, else the first.
    static CBarItem* ItemMadeAt (CTrkBar* tb, TItemSV sv, bool grace, int clock, bool last);
    // How far a short first measure's notes moved from the clocks they were read at.
    static int PickupShift (const CBar& bar, CTrkBar& tb);

private:

    // ---- state
    CScore* m_pScore = nullptr;
    CArtist* m_measuring = nullptr;
    TLayoutModes m_modes;
    bool m_bAutoPlace = true; // the caller's automatic placement
    juce::String m_fileName;
    const juce::XmlElement* m_pRoot = nullptr;
    std::unique_ptr<juce::XmlElement> m_splitRoot; // the document with a guitar's notation and tablature apart
    bool m_bPartListRead = false;
    std::vector<bool> m_meterOnly; // per measure of the file, see FindMeterOnlyMeasures

    // settings from defaults
    double m_millimeters = 6.35;
    int m_tenths = 40;
    int m_pageWidth = 10200, m_pageHeight = 13200;
    int m_marginLeft = 600, m_marginRight = 600, m_marginTop = 600, m_marginBottom = 600;
    int m_systemDistance = 1200, m_topSystemDistance = 150, m_staffDistance = 800;

    // header texts
    juce::String m_workTitle, m_workNumber, m_composer, m_poet, m_rights, m_movementNumber, m_movementTitle;
    // A credit the file places on page 1 by default-x and default-y (tenths from the page's
    // bottom-left corner), made a page text once the page is sized.
    struct TXmlCredit
    {
        juce::String text;
        TFontInfo font {};
        bool fontGiven = false;
        double x = 0, y = 0; // tenths
        int halign = 0;      // 0 left, 1 centre, 2 right: where the block stands against x
        int justify = 0;     // the same, for the lines inside the block
        int valign = 3;      // 0 top, 1 middle, 2 bottom, 3 baseline: against y
        bool follows = false; // stands under the credit before it, at its x
    };
    std::vector<TXmlCredit> m_credits;
    // the part's lyric lines by number and name, and the lines the current note's lyrics took
    std::map<std::pair<int, juce::String>, int> m_lyricLines;
    uint32_t m_noteVerses = 0;
    // notes an extender stops on: track, measure, staff, voice, verse, clock, grace
    std::set<std::tuple<int, int, int, int, int, int, bool>> m_extenderStops;
    int m_creditsBottom = 0; // page units from the page's top: the lowest credit of its upper half
    struct TCreditBox
    {
        double left, top, right, bottom; // page units from the paper's top left
    };
    std::vector<TCreditBox> m_creditBoxes; // where the credits stand on page 1

    // position in the score
    int m_partIndex = -1;
    CTrack* m_pTrack = nullptr;
    int m_measure = 0;
    CBar* m_pBar = nullptr;
    CTrkBar* m_pTrkBar = nullptr;
    int m_numParts = 0;
    int m_numGroups = 0;
    int m_partsRead = 0;

    // position in the measure
    int m_clock = 0;
    int m_clockOwed = 0; // how far backups went below the measure's start: forwards pay it first
    int m_lastNoteClock = 0;
    int m_graceOffset = 0;
    int m_graceRunLeft = 0; // grace notes still ahead in the run being read
    int m_graceStep = 0;    // how far apart the run's notes stand, the last that far before its note
    int m_lastGraceOffset = 0; // the last grace note's, which its chord's notes share
    int m_divisions = 0;
    bool m_bFreeMeter = false; // a senza-misura time is in force in the part
    int m_lastDuration = 0;
    // the part of a clock the position has passed (after tuplet notes), and before the last note
    double m_clockFraction = 0, m_lastFraction = 0;
    // how far the notes since the last backup or forward have taken the position past the
    // file's own count of their durations, where those durations round the notes' values
    double m_countDrift = 0;
    bool m_roundingBackedUp = false; // a backup of that rounding was taken into the drift since
    // the ratio the last note a backup after it shortened took, for the notes of its run the
    // file leaves as long without one (the run's last)
    struct
    {
        int measure = -1;
        juce::String voiceText;
        int endClock = -1; // where the note ended
        int valueIndex = 0, dots = 0, writtenActual = 0, writtenNormal = 0;
        double fileCount = 0;
        int actual = 0, normal = 0;
    } m_lastCorrection;
    // what the first note of the chord being read found of those
    double m_chordBackedUp = 0;
    bool m_chordAsLast = false;
    // the part of a clock a backup that shortened the note before drops, and where it holds
    int m_fractionClock = -1;
    double m_fractionKept = 0;
    int m_lastVoice = 0;
    int m_lastStaff = 0; // the stream staff of the last note read, for a chord's further notes
    int m_lastHeadStaff = 0; // the staff its head is written on
    int m_voiceStaff[kMaxVoices] { -1, -1, -1, -1, -1, -1, -1, -1 }; // each voice's stream staff in the measure
    uint8_t m_fileVoices = 0; // the voices the measure's notes name, a bit each
    // a file's voices past the eighth: the voice each took last, by part and number, and the
    // number holding each voice in the measure of m_claimsAt (part, measure)
    std::map<std::pair<int, int64_t>, int> m_highVoices;
    int64_t m_voiceClaims[kMaxVoices] {};
    std::pair<int, int> m_claimsAt { -1, -1 };
    int m_movedVoice[kMaxVoices] { -1, -1, -1, -1, -1, -1, -1, -1 }; // where a voice's overlapping notes went
    uint8_t m_voicesForMoved[8] {}; // per staff, the voices made for them: their gaps show no rests
    std::vector<std::array<int, 3>> m_hiddenSpans; // staff * 8 + voice, from, to: hidden rests cut
    int m_voiceReach[8 * kMaxVoices] {}; // per stream staff and voice, where its items end by the file's durations
    // per stream staff and voice in the measure of m_roundingAt (part, measure): how far its
    // items may stand off the file's count
    struct TVoiceRounding
    {
        double clocks = 0; // its durations' rounding of its notes' values, summed
        int owed = 0;      // the most a backup past the start left owed while it was placed
    };
    TVoiceRounding m_voiceRounding[8 * kMaxVoices] {};
    std::pair<int, int> m_roundingAt { -1, -1 };
    int m_lastGraceClock = -1; // the clock of the grace note just made, -1 after another note
    // how each grace note takes its time, by part, measure, staff, voice and the clock of the
    // note it leads into (where the grace note comes to stand), in the order they were read
    std::map<std::array<int, 5>, std::vector<TXmlGraceTime>> m_graceTimes;
    int m_lastRestSPos = 0; // rests of voices 3-8 keep the position of the item made before

    TFontInfo m_wordFont {}, m_lyricFont {}, m_tempoFont {};

    // system and page breaks of the first part: break code per measure (1 new page, 2 new system)
    std::vector<int> m_breaks;
    bool m_bHasBreaks = false;
    // the first part's system and page the measures being read go into
    int m_system = 0, m_page = 0;
    // per measure of the first part: the system margins its print element gives, page units
    struct TSystemMargins
    {
        bool given = false;
        int left = 0, right = 0;
    };
    std::vector<TSystemMargins> m_systemMargins;
    TSystemMargins m_defaultSystemMargins; // the defaults' system layout
    TSystemMargins ReadSystemMargins (const juce::XmlElement& e) const;
    TSystemMargins MarginsBeside (int bar) const;
    int m_keyInForce = 0;
    int m_clefInForce[kMaxClefStaves] { -1, -1, -1, -1 };
    int m_clefAtMeasureStart[kMaxClefStaves] { -1, -1, -1, -1 };
    std::vector<std::pair<int, int>> m_measureClefs[kMaxClefStaves]; // (clock, clef) changes of the measure being read
    // rests placed provisionally in the current measure: staff * 8 + voice at clock
    std::vector<std::pair<int, int>> m_provisionalRests;
    // Rests the file does not place, among other voices of their staff: {track, measure, staff * 8
    // + voice, clock}, placed clear of those voices once the slots are known.
    std::vector<std::array<int, 4>> m_restsToPlace;
    // The side of the staff each dynamic made stands on, as the file placed it: {track, measure,
    // clock, staff, kind, height as made} -> above (two of a kind at one note may stand on two sides).
    std::map<std::array<int, 6>, bool> m_dynamicSides;
    // Words that share a direction and a line with a dynamic: they stand beside it and move with it.
    struct TDynamicWords
    {
        int track = 0, measure = 0, staff = 0, kind = 0; // the dynamic's
        juce::String text;
        bool after = false; // written after the dynamic
        bool ownX = false;  // the file places the words across
    };
    std::vector<TDynamicWords> m_dynamicWords;
    // The staves of each system are spaced for what they hold once the import ends.
    bool m_bSpaceStaves = false;

    // beam groups of the part being read, per voice: [voice][0 normal, 1 grace]
    TXmlBeamGroup m_beamGroups[kMaxVoices][2];
    // complete groups, made once the measures' slots are settled
    std::vector<TXmlBeamGroup> m_completeBeams;

    // spanners of the part being read waiting for their stop, and those complete
    std::vector<TXmlTie> m_pendingTies, m_completeTies;
    std::vector<TXmlSlur> m_pendingSlurs, m_completeSlurs;
    std::vector<TXmlTuplet> m_pendingTuplets, m_completeTuplets;
    std::vector<const juce::XmlElement*> m_ownTupletStops; // of the note being read
    std::vector<TXmlTremolo> m_pendingTremolos, m_completeTremolos;
    std::vector<TXmlGliss> m_pendingGliss, m_completeGliss;
    std::vector<TXmlTrillLine> m_pendingTrillLines, m_completeTrillLines;
    std::vector<TXmlArpeggio> m_arpeggios;
    int m_lastHeadLine = 0; // staff position (across the staves) of the head made last
    // direction items of every part, made after the slots
    std::vector<TXmlItem> m_items;
    std::vector<TXmlItem> m_lateTexts;
    std::vector<std::pair<int, int>> m_multiRests; // first measure, measures combined
    // A wedge's, octave line's or pedal line's end (and a pedal's change points) is a slot,
    // found from its clock when the line is made. The formatting then spaces the measures out
    // again (lyrics and marks take room), which moves the notes' slots: the ends and change
    // points are found again from their clocks.
    struct TSpannerEnd
    {
        int track, measure, status, clock, staff, endBar, endSlot, endMeasure, endClock;
        int gracesIn; // an octave line's: see TXmlItem
        std::vector<std::pair<int, int>> changes; // a pedal's change points: measure, clock
    };
    std::vector<TSpannerEnd> m_spannerEnds;
    // the default-x (tenths) of the first note or rest of a staff at a clock: (part, measure,
    // staff, clock)
    std::map<std::tuple<int, int, int, int>, int> m_noteXs;
    void KeepSpannerEnd (const TXmlItem& r, const CBarItem& item, std::vector<std::pair<int, int>> changes = {});
    void PlaceSpannerEnds();
    std::vector<TXmlItem> m_pendingWedges, m_pendingOctaves;
    std::vector<TXmlItem> m_stoppedOctaves; // lines stopped in the current measure: a note after the stop may still be under one
    TXmlItem m_pedal;   // value: -1 idle, 2 a line runs, 0 a pedal without line
    int m_pedalLine = -1; // index in m_items of the pedal line that runs
    int m_endingStart = -1, m_endingHeight = 30;
    juce::String m_endingText; // what the start of the open ending prints
    juce::String m_endingNumbers; // the passes the start of the open ending names
    int m_lastEndingEnd = -1, m_lastEndingMask = 0; // the part's last ending: its last measure, its passes
    juce::String m_lastDirectionType;
    // slurs take their side from the stems until the file places one itself
    bool m_bSlurSidesByStems = true;

    std::vector<TXmlPart> m_parts;
    std::vector<TXmlPartGroup> m_groups;
};
