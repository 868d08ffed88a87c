#pragma once
#include <cstdint>
#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>
#include "app/TFontInfo.h"
#include "score/CArrayItem.h"
#include "score/CTrkBarArray.h"
#include "score/TPlayback.h"

class CArtist;
class CLine;
struct TBus;
struct TExpressionDef;
struct TFontStorage;
struct TNoteName;
template <typename T> class CStdArray;
namespace juce { class PopupMenu; }

#pragma pack(push, 2)

// One playback voice of a track.
struct TTrackVoice
{
    int32_t deviceId;     // 0-1 built-in players, 2-1999 MIDI outputs, 2000+ plug-ins
    int32_t instrumentId; // graph node, -1 none
    int32_t port;
    int32_t libraryIndex;
    uint8_t voiceSoloMute; // bit 0 muted, bit 1 soloed
    uint8_t channel;
    uint8_t play;
    int8_t pitch;
    int8_t volume; // -1 unset
    int8_t pan;
    int8_t reverb;
    int8_t chorus;
    int8_t expression;
    int8_t modulation;
    int16_t pad;
    int32_t patchId; // bank MSB, bank LSB, pre-program, program; -1 none
};
static_assert (sizeof (TTrackVoice) == 32);

// One percussion instrument of the drum map.
struct TDrumPart
{
    int16_t pitch;
    int16_t head;
    int16_t staffPos;
    int16_t voice;
    int16_t channel;
};
static_assert (sizeof (TDrumPart) == 10);

struct TKeySwitch
{
    char name[64];
    int32_t key;
};

// A playback table: a 16-bit word, then 64 records.
struct TPlaybackTable
{
    uint16_t word;
    TPlayback entries[64];
};

// One instrument part: names, staff look, transposition, playback voices, drum map and
// tablature strings, playback tables, and the row of its measures (one track bar per bar).
class CTrack : public CArrayItem
{
public:
    static constexpr int kLength = 11488;
    static constexpr int kNumDrumParts = 48;
    // m_trackType: a staff of one, two or three staves, a drum map or strings
    enum : int32_t { kOneStaff = 0, kTwoStaves = 1, kThreeStaves = 2, kPercussion = 3, kTablature = 4 };
    enum : uint16_t
    {
        kShowName = 1 << 0,
        kShowAbbr = 1 << 1,
        kShowVoices = 1 << 2,
        kTransposed = 1 << 3,
        kPlay = 1 << 4,
        kMute = 1 << 5,
        kSolo = 1 << 6,
        kRecord = 1 << 7,
        kHideKeySigs = 1 << 8,
        kShowPartName = 1 << 9,
        kHideFrames = 1 << 10,
        kHiddenInScore = 1 << 11,
        kShowImage = 1 << 12
    };
    enum : uint16_t
    {
        kDrawLegers = 1 << 0,
        kDrawClefs = 1 << 1,
        kDrawMeters = 1 << 2,
        kDrawKeySigs = 1 << 3,
        kDrawBarline = 1 << 4,
        kDrawFillRests = 1 << 5,
        kDrawFlatBeams = 1 << 6,
        kHideSingleClefs = 1 << 7,
        kStemsOutsideStaff = 1 << 8,
        kTransparentTab = 1 << 9,
        kTabRhythms = 1 << 10,
        kShowTuning = 1 << 11,
        kDrawBarNumbers = 1 << 12
    };

    CTrack();
    // A copy holds its own track-bar array whose records share the source's item buffers;
    // only fresh tracks are copied this way (CopyTo makes a deep copy).
    CTrack (const CTrack& other);
    ~CTrack() override;

    void Reset (CScore* score);
    void Init (CScore* score, int number);
    bool CopyTo (void* dst) const override;
    int GetColor() const override { return m_color; }
    void SetColor (int c) override { m_color = c; }
    bool IsHiddenInScore() const { return (m_flags & kHiddenInScore) != 0; }

    // ---- names
    void SetName (const juce::String& s);
    void SetAbbr (const juce::String& s);
    void SetShortName (const juce::String& s);
    juce::String GetName (bool bNoDefault) const;
    juce::String GetAbbr (bool bNoDefault) const;
    juce::String GetShortName (bool bFallback) const;

    // ---- name labels in the name column (CTrackLabel.cpp); kinds 0 name, 1 abbreviation, 2 short name
    int GetLabelHOffset (bool bName) const { return bName ? m_nameHOffset : m_abbrHOffset; }
    void SetLabelHOffset (bool bName, int v) { (bName ? m_nameHOffset : m_abbrHOffset) = v; }
    void SetLabelVOffset (bool bName, int v) { (bName ? m_nameVOffset : m_abbrVOffset) = v; }
    // Main lines before the first "[", bracketed lines up to the next "]"; lines split at backslashes.
    // The label's rectangle in that system (view pixels), measured with artist; empty when no
    // label is shown there.
    TRect GetLabelRect (CArtist& artist, CLine* line);
    // The point lies in the label on at's system.
    bool PtInItem (const TItemPlace& at, TPoint pt, THitInfo& hit) override;
    // Moves the label of the current system (name offsets in the first system, abbreviation
    // offsets in the others) by the drag's page units; Option moves every track's alike.
    void DragBy (TDragInfo& drag) override;
    static void SplitLabel (const juce::String& text, juce::StringArray& main, juce::StringArray& bracketed);
    void DrawLabel (const TDrawContext& dc, int x, int y, int bracketX, int kind, int height);
    void DrawLabelText (const TDrawContext& dc, int x, int y, const juce::String& text, int height);
    void DrawName (const TDrawContext& dc, int left, int y, int right, int kind, int height) { DrawLabel (dc, left, y, right, kind, height); }
    void DrawGroupedName (const TDrawContext& dc, int x, int y, const juce::String& text, int height) { DrawLabelText (dc, x, y, text, height); }

    // ---- playback voices 0-7 (CTrackVoices.cpp). Getters read voice 0 for a negative voice;
    // setters take -1 for all eight voices and change nothing for voices above 7. A volume,
    // pan, controller or patch of -1 is unset and never sent. Message thread.
    int GetChannel (int voice) const;
    int GetPort (int voice) const;
    int GetPatch (int voice) const;
    // The patch word with its program byte cleared.
    int GetBank (int voice) const;
    // The patch word's program byte, sign-extended: -1 when none is set.
    int GetProgram (int voice) const;
    int GetVolume (int voice) const;
    int GetPan (int voice) const;
    int GetVoicePitch (int voice) const;
    // Controllers 1, 11, 91 and 93; any other controller answers 0.
    int GetController (int voice, int controller) const;
    // A stored index above 1000 is taken (and stored back) as 0.
    int GetLibraryIndex (int voice);
    // The device number every message of the track goes to: voice 0's device below 2000, else
    // 2000 + the node of the track bus's instrument (-1 without one).
    int GetOutputDevice() const;
    bool GetVoicePlay (int voice) const;
    void SetChannel (int voice, int channel);
    void SetPort (int voice, int port);
    void SetLibraryIndex (int voice, int index);
    void SetVoicePitch (int voice, int value);
    void SetVoicePlay (int voice, int value);
    void SetVolumeController (int controller) { m_volumeController = controller; }
    // Volume, pan and controllers 1, 11, 91, 93: voice 0 and -1 also mirror the value into the
    // track bus's controller slot (0 volume, 1 pan, 2 reverb, 3 chorus, 4 modulation,
    // 5 expression). With bSend the value goes out now.
    void SetVolume (int voice, int volume, bool bSend);
    void SetPan (int voice, int pan, bool bSend);
    void SetController (int voice, int controller, int value, bool bSend);
    // The program byte only; sent when the word changed.
    void SetPatch (int voice, int program, bool bSend);
    // The three bank bytes (bank's low byte ignored); -1 makes them 255 (not sent).
    void SetBank (int voice, int bank, bool bSend);
    void SetPatchId (int voice, int patchId, bool bSend);
    // Voice -1: the track's own flag; otherwise the track's flag or the voice's bit (voices
    // beyond the track's voice count: the track's flag only).
    bool IsMuted (int voice) const;
    bool IsSoloed (int voice) const;
    // Muting takes a solo away and soloing takes a mute away.
    void SetMute (int voice, bool on);
    void SetSolo (int voice, bool on);
    juce::String GetVoiceName (int voice) const;
    // Cut to 63 bytes on a character boundary; -1 writes voice 0.
    void SetVoiceName (int voice, const juce::String& name);
    // Copies the voice's name to dst (64 bytes).
    void CopyVoiceName (int voice, char* dst) const;
    juce::String GetVoiceNameForLookup (int voice) const;
    // Eight word codes of the voice's sound id (all 0: none); -1 sets all voices.
    void SetSoundId (int voice, const int16_t ids[8]);
    bool HasSoundId (int voice) const;
    // The track's own controller, else the sound maps' for the voice's instrument.
    int GetVolumeController (int voice) const;
    // "None" unless the sound maps name the voice's patch; always true.
    bool GetPatchName (int voice, juce::String& out) const;
    // The library bank matching the voice's bank bytes (true); "MSB,LSB" when none matches and
    // "None" when the library has no banks (false); "None" and true without a device.
    bool GetBankName (int voice, juce::String& out) const;
    // Item ids firstId + position; the number of items added.
    int AddControllerMenuItems (int voice, juce::PopupMenu& menu, int firstId) const;
    int AddKeySwitchMenuItems (int voice, juce::PopupMenu& menu, int firstId) const;

    // ---- sending through the MIDI hub (CTrackSend.cpp); all to GetOutputDevice()
    void SendController (int voice, int controller, int value);
    // status + the voice's channel.
    void SendShortMessage (int voice, int status, int data1, int data2);
    // Patch, volume (100 when unset) and controllers of all eight voices.
    void SendSetup();
    // Reverb, chorus, modulation and expression of the first voice (91, 93, 1, 11); unset
    // values are not sent.
    void SendTrackControllers() { SendEffectControllers (0); }
    void SendEffectControllers (int voice);
    // The switches of pb, or of expression index when pb is null, on the cursor's voice; the
    // channel chosen becomes the score's m_channelOverride. A key switch's note-off follows 10 ms later from
    // a timer.
    void SendExpressionSwitch (int index, const TPlayback* pb);

    // ---- articulation and expression playback (CTrackPlayback.cpp)
    // Marks 0-35, 40, 41, 61, 62 the articulation entry; 63 the sound maps' "pizz" (false);
    // 1000-1015 expression index - 1000. false (out unchanged) for others.
    bool GetPlayback (const CScoreItem* item, int index, TPlayback* out) const;
    // Entries 0-35, 40 and 41; other indexes are ignored.
    void SetPlayback (int index, const TPlayback* pb);
    void SetExpression (int index, const TPlayback* pb);
    void CopyArticulationsTo (TPlaybackTable& table) const;
    void CopyArticulationsFrom (const TPlaybackTable& table);
    // 0-5 the stored name; 6-15 the stored one or "custom n" (expression 8 is custom 1).
    juce::String GetExpressionName (int index) const;
    // First expression 0-15 named like name, ASCII case and one trailing "." ignored; -1.
    int FindExpression (const juce::String& name) const;
    TFontInfo GetExpressionFont (int index) const;
    // The font of the fret numbers: the track's own, or the score's tablature font while the
    // track's has size 0.
    TFontInfo GetTabFont() const;
    void SetExpressionDef (int index, const TExpressionDef& def);
    void LoadPlaybackFromSoundMaps();

    // ---- user presets
    // Every setting but identity, engine binding, track bars and expression names and fonts.
    void CopySettings (CTrack* dst) const;

    // ---- drum map edits (CTrackDrumEdits.cpp); run inside a task the caller began
    void SetDrumHead (int part, int head);
    void SetDrumPitch (const struct TLayoutContext& lc, int part, int pitch);
    void SetDrumStaffPos (const struct TLayoutContext& lc, int part, int staffPos);
    // Renotates the marked voices in lc.
    void ApplyDrumMap (const struct TLayoutContext& lc, bool bPitchFromStaffPos);
    void AssignDrumVoices (const struct TLayoutContext& lc);

    // ---- audio engine (CTrackEngine.cpp); buses live in the engine's selected graph
    // A new track bus in the selected graph, bound to this track; null (no bus) without one.
    TBus* CreateEngineBus();
    // The track's bus in the selected graph; null when it has none.
    TBus* GetEngineInstrument() const;
    // Every voice plays device; for a GM Player (0, 1) the bus takes the player as its source.
    void SetDeviceId (int device);
    // The graph node every voice plays (-1 none).
    void SetInstrumentId (int id);
    void SetNodeId (int node) { SetInstrumentId (node); }
    int GetInstrumentId() const { return m_voices[0].instrumentId; }
    void SetGroupBus (int bus, bool = false) { m_groupBus = bus; }

    // ---- measures
    CTrkBar* GetTrkBar (int bar);
    int GetNumTrkBars() const { return m_trkBars.size(); }
    void SetNumBars (int n);
    void InsertTrkBar (int index, CScore* score);
    void RemoveTrkBar (int index);

    // ---- staff, clef, key, transposition
    int GetClef() const { return m_clef; }
    int GetTransposedClef() const;
    void SetClef (int clef, bool bUpdate);
    void SetTransposeClef (int clef, bool bUpdate);
    void SetLineMap (uint16_t map, bool bUpdate);
    int GetKey() const { return m_key; }
    void SetKey (int key, bool = false) { m_key = (int8_t) key; }
    int GetTransposeSteps() const;
    int GetTransposedKey() const;
    juce::Colour GetPaletteColour() const;
    juce::Image GetImage() const;
    bool IsTransposing() const;
    int GetPlaybackTranspose() const;
    int GetRangeHigh() const;
    int GetRangeLow() const;
    bool GetStaffOption (int which) const;
    void SetStaffOption (int which, bool on);
    bool GetKsEnharmonic (int which) const;
    void SetKsEnharmonic (int which, bool on);
    int GetStemDir (int voice) const;
    bool IsStemAuto (int voice) const { return GetStemDir (voice) == 0; }
    // Copies playback expression record `index` (0-15) to *out; false for another index.
    bool GetExpression (int index, TPlayback* out) const;
    void SetStemDir (int voice, int dir);
    void SetNumVoices (int n);

    // ---- staff type and size
    void SetStaffType (int type, int clef, int transposeClef, bool bUpdate);
    void ApplyClefStyle();
    void UpdateStaffType (int type, bool bUpdate);
    int GetNumStaves() const { return (m_trackType >= CTrack::kOneStaff && m_trackType <= CTrack::kThreeStaves) ? m_trackType + 1 : 1; }
    void SetStaffSize (int size, bool bUpdate);
    void SaveMuteSolo();
    void RestoreMuteSolo();
    void ConvertOldArticulations();
    // One record of an older binary document's track list (CTrackReadOld.cpp).
    void ReadOld (CScore* score, CChunkFile& file) override;

    // ---- the "Track" element (CTrackXml.cpp)
    // Creates the "Track" child of parent and writes the track into it.
    void WriteXML (juce::XmlElement& parent) const override;
    using CArrayItem::ReadXML;
    // Reads a "Track" element into a reset record (document) or a live track (bPreset: the
    // header, device, unique id and play, mute and solo flags stay).
    void ReadXML (const juce::XmlElement& track, bool bPreset);
    // Old files: the fonts of every track bar's items through the file's font table.
    void ApplyFontMap (const CStdArray<TFontStorage>& table);

    // ---- percussion and tablature
    int GetDrumPitch (int part) const;
    int GetDrumHead (int part) const;
    int GetDrumStaffPos (int part) const;
    int GetDrumPartVoice (int part) const;
    int FindDrumPart (int pitch, int voice) const;
    int GetDrumVoice (int pitch) const;
    int GetDrumVoiceAt (int staffPos) const;
    int GetDrumPitchAt (int staffPos, int voice) const;
    int GetHeadForPitch (int pitch, int voice, int string) const;
    int PitchToSPos (int pitch, int voice, int clef, int key) const;
    int SPosToPitch (int sPos, int voice, int clefOrFret, int key) const;
    int GetStringPitch (int string) const;
    int GetStringForSPos (int sPos) const;
    int GetStringSPositions (int8_t* out) const;
    // Where a tablature stem ends, and its beam lies: two and a half string spacings past the
    // outer string on the stem's side.
    int GetTabStemEndSPos (bool up) const;
    int GetTuning (int string) const { return (string >= 0 && string < 8) ? m_tunings[string] : 0; }
    void SetTuning (int string, int pitch);
    // Drum names (percussion tracks; empty or nothing for others): from the sound maps' note
    // names of the voice's instrument, else from the drum map.
    juce::String GetDrumName (int pitch, int voice) const;
    void GetDrumNoteInfo (int pitch, int voice, TNoteName* out) const;
    // Items with ids firstId + pitch; answers the number of entries added.
    int AddDrumMenuItems (int voice, juce::PopupMenu& menu, int firstId, int tickedPitch) const;
    void LoadDefaultDrumMap();
    void SortDrumMap (int count);
    void SetNumStrings (int n);
    void SetDefaultTunings();
    bool CanSetCapo (int capo);
    void SetCapo (int capo, bool bUpdateNotes);
    void ClearHeadBits();

    // Every system's staff of this track (only the scroll system in scroll mode).
    template <typename F>
    void ForEachStaff (F&& f);
    // Walks the fret heads for a capo change; false when a head finds no string. With bApply
    // the heads move (the walk stops at the first head that cannot).
    bool WalkCapo (int capo, bool bApply);

    int32_t m_viewHeight;
    int32_t m_imageIndex;
    int32_t m_uniqueId;
    uint16_t m_flags;
    uint8_t m_numVoices;
    uint8_t m_ksEnharmonic;
    int32_t m_trackType;
    int32_t m_transposeSteps;
    int32_t m_rangeHigh;
    int32_t m_rangeLow;
    int32_t m_engineSlot; // index of the track's bus in the graph, -1 none
    int32_t m_nameHOffset, m_nameVOffset;
    int32_t m_abbrHOffset, m_abbrVOffset;
    char m_name[64];
    char m_abbr[64];
    char m_shortName[64];
    TTrackVoice m_voices[8];
    char m_voiceNames[8][64];
    TDrumPart m_drumParts[kNumDrumParts];
    int32_t m_stemDirs[8];
    uint8_t m_clef;
    uint8_t m_transposeClef;
    int8_t m_key;
    uint8_t m_staffSize;
    uint16_t m_staffFlags;
    uint8_t m_capo;
    uint8_t m_numStrings;
    uint16_t m_lineMap;
    uint8_t m_tunings[8];
    TFontInfo m_tabFont;
    TFontInfo m_secondFont;
    int16_t m_pad1; // keeps the 32-bit fields on 4-byte boundaries
    int32_t m_color;
    int32_t m_sourceBus;
    int32_t m_groupBus;
    int32_t m_volumeController;
    int32_t m_tablatureSize;
    uint8_t m_savedMute;
    uint8_t m_savedSolo;
    uint8_t m_aTonal;
    int32_t m_savedVoiceStates[8];
    int16_t m_soundIds[8][8];
    int32_t m_channels[8];
    int32_t m_pad2;
    CScore* m_pScore;
    TPlaybackTable m_articulations;
    TPlaybackTable m_expressions;
    int32_t m_dynamics[16];
    char m_expressionNames[16][64];
    TFontInfo m_expressionFonts[16];
    int32_t m_pad3;           // the embedded array keeps its natural alignment
    CTrkBarArray m_trkBars;
    TKeySwitch m_keySwitches[64];
    uint8_t m_reserved[24];
};

#pragma pack(pop)

static_assert (sizeof (CTrack) == CTrack::kLength);
KS_PIN_OFFSET (CTrack, m_viewHeight, 16)
KS_PIN_OFFSET (CTrack, m_name, 68)
KS_PIN_OFFSET (CTrack, m_voices, 260)
KS_PIN_OFFSET (CTrack, m_drumParts, 1028)
KS_PIN_OFFSET (CTrack, m_clef, 1540)
KS_PIN_OFFSET (CTrack, m_color, 1572)
KS_PIN_OFFSET (CTrack, m_dynamics, 5900)
KS_PIN_OFFSET (CTrack, m_pScore, 1792)
KS_PIN_OFFSET (CTrack, m_trkBars, 7088)

// Position in the 12-colour cycle new tracks take their colour from; a new score restarts it.
extern int gTrackColorCycle;
