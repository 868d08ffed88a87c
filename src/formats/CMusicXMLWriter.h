#pragma once
#include <memory>
#include <set>
#include <vector>
#include <juce_core/juce_core.h>
#include "app/TFontInfo.h"
#include "score/TMeter.h"

class CArtist;
class CBar;
class CBarItem;
class CBeam;
class CDynamic;
class CExpression;
class CHarpPed;
class COttava;
class CSymbol;
class CEnding;
class CHairpin;
class CLine;
class CPedal;
class CRawHead;
class CRawNote;
class CScore;
class CScoreItem;
class CStaff;
class CTempo;
class CText;
class CTieType;
class CTrack;
class CTrkBar;
class CTuplet;
struct TMark;

// A tuplet waiting for its last member: from a tuplet item or from a beam segment's number.
struct TXmlTupletEntry
{
    bool done = false;
    CTuplet* tuplet = nullptr;
    CBeam* beam = nullptr;
    CBarItem* first = nullptr;
    CBarItem* last = nullptr;
};

// A slur or tie between its start and end notes.
struct TXmlSpanEntry
{
    CTieType* item = nullptr;
    CBarItem* start = nullptr;
    CBarItem* end = nullptr;
    int measure = 0; // where it starts (ties)
};

// The last syllable written on a verse of the part being written.
struct TXmlLyricState
{
    bool dash = false; // it ends with a hyphen: the next is a middle or last syllable
};

// A syllable whose extender is being written: the notes of its stream it still runs across.
struct TXmlExtender
{
    CBarItem* lyric = nullptr;
    int left = 0;
};

// Where a hairpin's stop is written.
struct TXmlWedgeStop
{
    CHairpin* hairpin = nullptr; // none: the end of the dashes after words
    int staff = 0, voice = 0, measure = 0, endSlot = 0, clock = 0;
};

// A change (kind 1) or the stop (kind 2) of a pedal line.
struct TXmlPedalPoint
{
    CPedal* pedal = nullptr;
    int kind = 0, staff = 0, voice = 0, measure = 0, clock = 0;
};

// Where an octave shift ends.
struct TXmlOctaveStop
{
    int measure = 0, endSlot = 0, staff = 0;
    int size = 8; // the start's: a stop without a size stops an 8va
    int shift = 0; // octaves the written notes are moved from their sounding pitch
    int startMeasure = 0, startSlot = 0;
    int startClock = -1; // where the start is written, once it is
    int endClock = -1;   // the line's last clock in its end measure
    int number = 1;      // tells it from the lines open on the other staves
};

// The MusicXML exporter: builds one score-partwise document (MusicXML 3.0) as an element tree,
// part by part and measure by measure, and streams it to the file at the end. Made for one
// export, on the heap. Message thread; the score must be in page layout.
class CMusicXMLWriter
{
public:
    static constexpr float kMillimeters = 6.35f;
    static constexpr int kTenths = 40;
    // the numbers the schema allows for open slurs and tuplets at one time
    static constexpr int kMaxSpanNumbers = 6;

    CMusicXMLWriter();
    ~CMusicXMLWriter();

    // Writes the score to file: 0, or non-zero when the file could not be written (the old
    // file, if any, is then untouched). measuring: the artist the caller measures with.
    int WriteScore (CScore* score, CArtist* measuring, const juce::File& file);
    // The document without writing it (tests and tools).
    std::unique_ptr<juce::XmlElement> BuildDocument (CScore* score, CArtist* measuring);
    // Page units to tenths (6.35 mm = 40 tenths); the whole-number form unless fractions are
    // asked for and present ("%.2f").
    static juce::String FormatTenths (int units, bool bWhole);
    // The text format of the document: declaration, the partwise document type, UTF-8.
    static juce::XmlElement::TextFormat DocumentFormat();

private:
    // ---- header and parts (CMusicXMLWriter.cpp)
    // A new child of parent holding text.
    static juce::XmlElement& TextChild (juce::XmlElement& parent, const char* name, const juce::String& text);
    void WriteHeader (juce::XmlElement& root);
    void WriteAppearance (juce::XmlElement& defaults);
    static void WriteFont (juce::XmlElement& e, const TFontInfo& font);
    // the first page's texts as credits
    void WriteCredits (juce::XmlElement& root);
    void WritePartList (juce::XmlElement& root);
    void WritePart (juce::XmlElement& root);
    void NameMeasures();

    // ---- measures (CMusicXMLWriterMeasures.cpp)
    void WriteMeasure (juce::XmlElement& part);
    void WriteMeasureStart (juce::XmlElement& measure);
    void WriteAttributes (juce::XmlElement& measure);
    void WriteRepeat (juce::XmlElement& measure, bool bForward);
    void WriteEnding (juce::XmlElement& measure, bool bStart);
    void WritePrint (juce::XmlElement& measure);
    void WriteRightBarlines (juce::XmlElement& measure);
    // the measure's barline at location (found or made)
    static juce::XmlElement& Barline (juce::XmlElement& measure, const char* location);
    // a child of a barline in the schema's order (found or made; an ending is always new)
    static juce::XmlElement& BarlineChild (juce::XmlElement& barline, const char* name);
    // a clef element of staff i for clef code c
    void AddClef (juce::XmlElement& attributes, int staff, int clef);
    static juce::XmlElement* AddKey (juce::XmlElement& attributes, int key, const CScoreItem* keySig);
    // a clef or key change inside the measure, at its clock
    void WriteInnerChange (juce::XmlElement& measure, CBarItem* item);

    // ---- notes (CMusicXMLWriterNotes.cpp)
    void WriteMeasureContent (juce::XmlElement& measure);
    void WriteItem (juce::XmlElement& measure, CBarItem* item, int staff, int voice);
    void WriteNote (juce::XmlElement& measure, CRawNote* note);
    void WriteRest (juce::XmlElement& measure, CRawHead* rest);
    void WriteSymbolFermatas (juce::XmlElement& note, CRawHead* item);
    void WriteFermataSymbols (juce::XmlElement& note, int staff, int voice, int from, int to);
    // the id of the part's instrument that sounds an unpitched note's key (made on first use)
    juce::String UnpitchedInstrument (int key);
    // the instruments of the unpitched keys, added to each part's score-part
    void WriteUnpitchedInstruments();
    // the voice numbers the measure writes for each staff's voices (m_voiceNumbers)
    void MapVoices (int staves);
    // a whole-measure rest for a staff that holds no note or rest in the measure
    void WriteMeasureRest (juce::XmlElement& measure, int staff);
    void AddBeam (CBeam* beam);
    void WriteBeam (juce::XmlElement& note, CBarItem* item);
    void AddTuplet (CTuplet* tuplet);
    void WriteTuplet (juce::XmlElement& note, int index, bool bStart);
    // the notes' and the normal note's types in a bracket's numbers, where the normal note is of
    // another value than the first note (head) of the tuplet: top of them in the time of bot
    static void WriteTupletTypes (juce::XmlElement& actual, juce::XmlElement& normal, const CRawHead& head, int top, int bot);
    void AddTie (CTieType* tie);
    void WriteTied (juce::XmlElement& note, CRawNote* n, int head);
    // a tie of the head's pitch and stream that starts before the note and ends after it: the
    // note, not struck, is written as a link of it
    bool TiePassesOver (const CRawNote* n, int head) const;
    // the heads of the part that sound on into a muted note of another voice (a tie between
    // voices as the reader keeps it), and those muted notes
    void FindVoiceTies();
    // moves the document position by clocks (forward or backup)
    void WriteMove (juce::XmlElement& measure, int clocks);
    void MoveDocument (juce::XmlElement& measure, int64_t divisions);
    // the divisions per clock that give every note and rest of the part a whole duration
    // (1 when whole clocks do; capped so that positions stay within 31 bits)
    int ChooseDivisionsPerClock() const;
    // the length of a note or rest in the part's divisions
    int64_t DurationDivisions (const CRawHead* item) const;
    void WriteTimeModification (juce::XmlElement& note, const CRawHead* item);
    // the tuplet starts and stops a note or rest carries; finished entries are removed
    void WriteTuplets (juce::XmlElement& note, CBarItem* x);
    // the beam's notes and rests that segment i covers, in order
    std::vector<CBarItem*> GetBeamNotes (CBeam* beam, int segment);

    // ---- directions (CMusicXMLWriterDirections.cpp)
    void WriteDirectionItem (juce::XmlElement& measure, CBarItem* item);
    void WriteBarText (juce::XmlElement& measure, CBarItem* text);
    void WriteMetronome (juce::XmlElement& measure, CBarItem* tempo);
    static CText* TempoWordsOf (CBar& bar, const CTempo& t);
    static bool IsTempoWords (CBar& bar, const CText& text);
    void WriteSegnoCoda (juce::XmlElement& measure, CBarItem* jumper);
    void WriteJumps (juce::XmlElement& measure);
    // the wedge and pedal stops due at the position of staff s and voice v (bEnd: after the
    // voice's last item)
    void WritePendingStops (juce::XmlElement& measure, int staff, int voice, bool bEnd);
    void WriteOctaveStops (juce::XmlElement& measure, int staff);
    void WriteOctaveStopsBefore (juce::XmlElement& measure, CRawNote* note);
    void WriteOctaveStop (juce::XmlElement& measure, size_t index, bool bAtEnd);
    void FindMeasureOctaves();
    int OctaveShiftAt (int staff, int slot) const;
    void WriteDynamic (juce::XmlElement& measure, CDynamic* dynamic);
    void WriteExpression (juce::XmlElement& measure, CExpression* expression);
    // the transposition the part's first measure gives (0 for a track shown in concert pitch)
    int TrackSounding() const;
    // a transpose element: the notes sound `sounding` semitones from their written pitch
    static void WriteTranspose (juce::XmlElement& attributes, int sounding);
    void WritePedalSymbol (juce::XmlElement& measure, CSymbol* symbol);
    void WriteWedge (juce::XmlElement& measure, CHairpin* hairpin, bool bStart, int clock);
    void WriteWrittenHairpin (juce::XmlElement& measure, CHairpin* h, int start, int c);
    // The end of a dashed line after words, at clock of the measure.
    void WriteDashesStop (juce::XmlElement& measure, int staff, int clock);
    int ContentStart() const;
    void WriteHarpPedals (juce::XmlElement& measure, CHarpPed* harp);
    void WritePedalLine (juce::XmlElement& measure, CPedal* pedal, int index);
    void WriteOctaveShift (juce::XmlElement& measure, COttava* ottava);
    // a vertical value scaled by the staff's size
    float ScaleToStaff (float v) const;
    // tenths from the document position to an item at slot (staff spaces on the screen, x 10)
    int RelativeX (int slot, int hOffset);
    // the clock of a slot of the item's stream in a measure of the current part
    int EndClock (CBarItem* item, int measure, int endSlot);
    // the clock of the note or rest of the item's voice sounding at `clock` in the current
    // measure (grace notes left out), at least the measure's start
    int SoundingNoteClock (CBarItem* item, int clock);

    // ---- notations (CMusicXMLWriterNotations.cpp)
    void AddSlur (CTieType* slur);
    void WriteSlurs (juce::XmlElement& note, CRawNote* n);
    void WriteMarks (juce::XmlElement& note, CRawNote* n, int head);
    void WriteLyrics (juce::XmlElement& note, CRawNote* n);
    void WriteGlissandi (juce::XmlElement& note, CRawNote* n, int head);
    void WriteGlissando (juce::XmlElement& note, int number, bool bStart);
    // a trill's wavy line: its start on the trill's note, its stop on the last note under it
    void WriteTrillLine (juce::XmlElement& note, CRawNote& n);
    void WriteOrnament (juce::XmlElement& note, const TMark& mark);
    void WriteTrillDoubleAccidental (juce::XmlElement& note, CRawNote& n, const TMark& trill);
    void WriteArticulation (juce::XmlElement& note, const TMark& mark);
    // the syllable, or with extendType only its extender's "continue" or "stop" on a note
    void WriteLyric (juce::XmlElement& note, CBarItem* lyric, const char* extendType = nullptr);
    void WriteHarmony (juce::XmlElement& measure, CBarItem* frame);
    // the syllables of the current track bar, gathered once a measure
    void CollectLyrics();
    // moves the document position to clock before a note or rest (forward or backup)
    void MoveTo (juce::XmlElement& measure, int clock);
    // the clef and key that spell a head on staff at slot
    void ClefAndKeyAt (int slot, int staff, int* pClef, int* pKey);
    // an empty list entry's number: the lowest of 1-6 no open entry uses; 0 when all are used
    static int FreeNumber (const std::vector<int>& used);
    static juce::XmlElement& Notations (juce::XmlElement& note);
    // position of parent's first child of a tag; -1 (the end) when it has none
    static int IndexOfFirst (const juce::XmlElement& parent, const char* tag);
    // child of note inserted in the schema's order
    static juce::XmlElement& NoteChild (juce::XmlElement& note, const char* name);

    // ---- state
    CScore* m_pScore = nullptr;
    int m_lastKey[4] {};
    int m_lastClef[4] {};
    int m_position = 0;     // clocks
    int64_t m_docPos = 0;   // the document's position in the measure in divisions: a tuplet's notes may end between clocks
    int64_t m_contentReach = 0; // the furthest the notes, rests and forwards reach, in divisions: a measure rest does not count
    int m_clockDivisions = 1; // divisions per clock in the part being written (480 of them to the quarter note)
    int m_prevPosition = 0;
    int m_measureStart = 0; // clock at which the measure's content begins (late in a pickup)
    int m_startSlot = 0;    // the slot of the last clef or key at the measure's start
    int m_lastDynamic = -1; // kind of the last dynamic written in the measure
    float m_millimeters = kMillimeters;
    int m_tenths = kTenths;
    TMeter m_lastMeter {};
    int m_part = 0;
    int m_measure = 0;
    std::vector<juce::String> m_measureNames; // each measure's "number"
    std::vector<bool> m_uncounted;            // the measures inside the piece that are not counted
    CBar* m_pBar = nullptr;
    CLine* m_pLine = nullptr;
    CStaff* m_pStaff = nullptr;
    CTrack* m_pTrack = nullptr;
    CTrkBar* m_pTrkBar = nullptr;
    CEnding* m_pEnding = nullptr;
    int m_endingStop = -1;
    CBeam* m_pBeam = nullptr;
    CBeam* m_pGraceBeam = nullptr;
    std::vector<std::vector<CBarItem*>> m_beamNotes, m_graceBeamNotes;
    std::vector<TXmlTupletEntry> m_tuplets;
    std::vector<int> m_tupletNumbers; // parallel to m_tuplets: the number each was started with
    std::vector<TXmlSpanEntry> m_slurs, m_ties;
    std::set<std::pair<const CRawNote*, int>> m_voiceTieStarts, m_voiceTieEnds;
    std::vector<int> m_slurNumbers;
    struct TTrillLineEntry
    {
        const CRawNote* start;
        const CRawNote* last; // the note under it that writes its stop
        int startMeasure, number;
    };
    std::vector<TTrillLineEntry> m_trillLines; // open in the part being written
    std::vector<TXmlWedgeStop> m_wedgeStops;
    std::vector<TXmlPedalPoint> m_pedalStops;
    std::vector<TXmlOctaveStop> m_octaveStops;
    std::vector<TXmlOctaveStop> m_measureOctaves; // the lines over some of the measure, written or not
    std::vector<std::pair<CHairpin*, int>> m_messaDiVoce;
    TFontInfo m_wordFont {}, m_lyricFont {}, m_musicFont {};
    CArtist* m_measuring = nullptr; // measures the layout the written places come from
    int m_numVerses = 0; // verses in use in the score
    std::vector<CBarItem*> m_measureLyrics;
    std::vector<TXmlLyricState> m_lyricStates;
    std::vector<TXmlExtender> m_extenders;
    bool m_clefAhead[4] {}; // a clef stands before the barline: the next measure writes it at its start
    std::vector<CBarItem*> m_endClefs; // such clefs of the last measure, written after its notes
    bool m_bVoiceStarted = false; // the voice being written has a note or rest in the measure
    int m_voiceNumbers[4][8] {}; // per staff and voice of the measure: the document's voice (1-8)
    std::vector<juce::XmlElement*> m_scoreParts; // per track: its score-part
    std::vector<std::vector<int>> m_unpitchedKeys; // per track: the keys its unpitched notes sound, one instrument each
    // the measure holds clef or key changes after its start: notes are spelled at their slots
    bool m_bInnerChanges = false;
};
