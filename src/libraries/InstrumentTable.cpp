/*
 * Holds the fixed table of instruments with their pictures, programs or drum keys and dotted sound
 * ids, and finds the row that suits a track or a sound id. Row numbers tie the parts together:
 * they index the table and are also positions in a sound list made by BuildInstrumentSounds, which
 * copies the rows in table order. Names are matched as text against the table, while sound ids are
 * turned into one number code per dotted word and matched against the list passed in. The searches
 * prefer earlier rows among equals, so row order is part of the behaviour.
 */
#include "libraries/InstrumentTable.h"
#include <algorithm>
#include "app/Helpers.h"

// Each row gives name, picture resource, family, program, sound id and drum key. Rows 0 to 138 go
// by program and have drum key -1; rows 139 to 195 are percussion with program -1. Up to row 52
// the row equals the program, but further voices sharing programs 52 and 53 shift what follows, so
// the trumpet with program 56 is row 60.
const TInstrumentInfo gInstrumentTable[kNumInstruments] = {
    { "Grand Piano", "Grand_Piano_01_png", 5, 0, "keyboard.piano.grand", -1 }, // 0
    { "Bright Piano", "Upright_Piano_01_png", 5, 1, "keyboard.piano.grand.bright", -1 }, // 1
    { "Electric Grand", "Grand_Piano_01_png", 5, 2, "keyboard.piano.electric", -1 }, // 2
    { "Honky Tonk Piano", "Upright_Piano_01_png", 5, 3, "keyboard.piano.honky-tonk", -1 }, // 3
    { "Electric Piano", "Keyboard_01_png", 5, 4, "keyboard.piano.electric", -1 }, // 4
    { "Electric Piano", "Keyboard_01_png", 5, 5, "keyboard.piano.electric", -1 }, // 5
    { "Harpsicord", "Harpsicord_01_png", 5, 6, "keyboard.harpsichord.8'", -1 }, // 6
    { "Clavinet", "Clavinet_01_png", 5, 7, "keyboard.clavinet", -1 }, // 7
    { "Celesta", "Celeste_01_png", 5, 8, "keyboard.celesta", -1 }, // 8
    { "Glockenspiel", "Glockenspiel_01_png", 5, 9, "pitched percussion.metal.glockenspiel", -1 }, // 9
    { "Music Box", "Keyboard_01_png", 5, 10, "keyboard.piano.toy", -1 }, // 10
    { "Vibraphone", "Glockenspiel_01_png", 5, 11, "pitched percussion.metal.vibraphone", -1 }, // 11
    { "Marimba", "Xylophone_01_png", 5, 12, "pitched percussion.wood.marimba", -1 }, // 12
    { "Xylophone", "Xylophone_01_png", 3, 13, "pitched percussion.wood.xylophone", -1 }, // 13
    { "Tubular Bells", "Tubular_Bells_01_png", 8, 14, "pitched percussion.metal.bells.tubular bells", -1 }, // 14
    { "Dulcimer", "Acoustic_Guitar_01_png", 8, 15, "guitar.dulcimer", -1 }, // 15
    { "Organ", "Organ_01_png", 5, 16, "keyboard.organ.drawbar", -1 }, // 16
    { "Organ", "Organ_01_png", 5, 17, "keyboard.organ.percussive", -1 }, // 17
    { "Rock Organ", "Organ_01_png", 5, 18, "keyboard.organ.drawbar.with rotary speaker.rock", -1 }, // 18
    { "Pipe Organ", "Organ_01_png", 5, 19, "keyboard.organ.pipe", -1 }, // 19
    { "Organ", "Organ_01_png", 5, 20, "keyboard.organ.reed", -1 }, // 20
    { "Accordion", "Accordion_01_png", 8, 21, "keyboard.organ.reed.accordion", -1 }, // 21
    { "Harmonica", "Harmonica_01_png", 8, 22, "wind.harmonica", -1 }, // 22
    { "Tango Organ", "Harmonica_01_png", 8, 23, "keyboard.organ.tango", -1 }, // 23
    { "Classical Guitar", "Classical_Guitar_01_png", 6, 24, "guitar.nylon string", -1 }, // 24
    { "Acoustic Guitar", "Acoustic_Guitar_01_png", 6, 25, "guitar.steel string", -1 }, // 25
    { "Electric Jazz Guitar", "Electric_Guitar_02_png", 6, 26, "guitar.electric.jazz", -1 }, // 26
    { "Electric Guitar", "Electric_Guitar_01_png", 6, 27, "guitar.electric", -1 }, // 27
    { "Electric Guitar", "Electric_Guitar_01_png", 6, 28, "guitar.electric.mute", -1 }, // 28
    { "Electric Guitar", "Electric_Guitar_01_png", 6, 29, "guitar.electric.overdrive", -1 }, // 29
    { "Electric Guitar", "Electric_Guitar_01_png", 6, 30, "guitar.electric.distortion", -1 }, // 30
    { "Electric Guitar", "Electric_Guitar_01_png", 6, 31, "guitar.electric.harmonic", -1 }, // 31
    { "Acoustic Bass", "Bass_Guitar_01_png", 6, 32, "guitar.bass.acoustic", -1 }, // 32
    { "Electric Bass", "Bass_Guitar_01_png", 6, 33, "guitar.bass.electric.finger", -1 }, // 33
    { "Electric Bass", "Bass_Guitar_01_png", 6, 34, "guitar.bass.electric.pick", -1 }, // 34
    { "Fretless Bass", "Bass_Guitar_01_png", 6, 35, "guitar.bass.electric.fretless", -1 }, // 35
    { "Electric Bass", "Bass_Guitar_01_png", 6, 36, "guitar.bass.electric.slap", -1 }, // 36
    { "Electric Bass", "Bass_Guitar_01_png", 6, 37, "guitar.bass.electric.pop", -1 }, // 37
    { "Synth Bass", "Bass_Guitar_01_png", 6, 38, "guitar.bass.synth", -1 }, // 38
    { "Synth Bass", "Bass_Guitar_01_png", 6, 39, "guitar.bass.synth", -1 }, // 39
    { "Violin", "Violin_01_png", 2, 40, "strings.violin", -1 }, // 40
    { "Viola", "Viola_01_png", 2, 41, "strings.viola", -1 }, // 41
    { "Cello", "Cello_01_png", 2, 42, "strings.violoncello", -1 }, // 42
    { "Double Bass", "Double_Bass_01_png", 2, 43, "strings.bass", -1 }, // 43
    { "Strings", "StringEnsemble_png", 2, 44, "strings.string orchestra.tremolo", -1 }, // 44
    { "Strings", "StringEnsemble_png", 2, 45, "strings.string orchestra.pizzicato", -1 }, // 45
    { "Harp", "Harp_01_png", 5, 46, "pitched percussion.stringed.harp", -1 }, // 46
    { "Timpani", "Timpani_01_png", 3, 47, "pitched percussion.drum.timpani", -1 }, // 47
    { "Strings", "StringEnsemble_png", 2, 48, "strings.string orchestra", -1 }, // 48
    { "Strings", "StringEnsemble_png", 2, 49, "strings.string orchestra", -1 }, // 49
    { "Strings", "StringEnsemble_png", 2, 50, "strings.string orchestra.synth", -1 }, // 50
    { "Strings", "StringEnsemble_png", 2, 51, "strings.string orchestra.synth", -1 }, // 51
    { "Choir", "Chorus_01_png", 7, 52, "voice.ensemble.ah", -1 }, // 52
    { "Male Vocal", "Male_Vocal_01_png", 7, 52, "voice.male.ah", -1 }, // 53
    { "Female Vocal", "Female_Vocal_01_png", 7, 52, "voice.female.ah", -1 }, // 54
    { "Choir", "Chorus_01_png", 7, 53, "voice.ensemble.oo", -1 }, // 55
    { "Male Vocal", "Chorus_01_png", 7, 53, "voice.male.oo", -1 }, // 56
    { "Female Vocal", "Chorus_01_png", 7, 53, "voice.female.oo", -1 }, // 57
    { "Synth Voice", "Chorus_01_png", 7, 54, "voice.synth", -1 }, // 58
    { "Orchestra Hit", "Female_Vocal_01_png", 7, 55, "orchestra.hit", -1 }, // 59
    { "Trumpet", "Trumpet_01_png", 1, 56, "brass.trumpets.trumpet", -1 }, // 60
    { "Trombone", "Trombone_01_png", 1, 57, "brass.trombones.trombone", -1 }, // 61
    { "Tuba", "Tuba_01_png", 1, 58, "brass.tubas.tuba", -1 }, // 62
    { "Trumpet", "Trumpet_01_png", 1, 59, "brass.trumpets.trumpet.mute", -1 }, // 63
    { "French Horn", "French_Horn_01_png", 1, 60, "brass.horns.french horn", -1 }, // 64
    { "Flugelhorn", "Flugelhorn_01_png", 1, 56, "brass.trumpets.flugel horn", -1 }, // 65
    { "Bass Trombone", "Bass_Trombone_01_png", 1, 57, "brass.trombones.bass", -1 }, // 66
    { "Euphonium", "Euphonium_01_png", 1, 57, "brass.tubas.euphonium", -1 }, // 67
    { "Baritone Horn", "Euphonium_01_png", 1, 57, "brass.tubas.baritone horn", -1 }, // 68
    { "Brass Section", "BrassEnsemble_png", 1, 61, "brass.brass group.horn section", -1 }, // 69
    { "Synth Brass", "BrassEnsemble_png", 1, 62, "brass.brass group.synth", -1 }, // 70
    { "Synth Brass", "BrassEnsemble_png", 1, 63, "brass.brass group.synth", -1 }, // 71
    { "Soprano Sax", "Soprano_Sax_01_png", 0, 64, "wind.saxophones.mezzo-soprano", -1 }, // 72
    { "Alto Sax", "Alto_Sax_01_png", 0, 65, "wind.saxophones.alto", -1 }, // 73
    { "Tenor Sax", "Tenor_Sax_01_png", 0, 66, "wind.saxophones.tenor", -1 }, // 74
    { "Baritone Sax", "Baritone_Sax_01_png", 0, 67, "wind.saxophones.baritone", -1 }, // 75
    { "Oboe", "Oboe_01_png", 0, 68, "wind.oboes.oboe", -1 }, // 76
    { "English Horn", "English_Horn_01_png", 0, 69, "wind.oboes.english horn", -1 }, // 77
    { "Bassoon", "Bassoon_01_png", 0, 70, "wind.bassoons.bassoon", -1 }, // 78
    { "Conta Bassoon", "Contra_Bassoon_01_png", 0, 70, "wind.bassoons.contrabassoon", -1 }, // 79
    { "Clarinet", "Clarinet_01_png", 0, 71, "wind.clarinets.clarinet", -1 }, // 80
    { "Alto Clarinet", "Alto_Clarinet_01_png", 0, 71, "wind.clarinets.alto", -1 }, // 81
    { "Bass Clarinet", "Bass_Clarinet_01_png", 0, 71, "wind.clarinets.bass", -1 }, // 82
    { "Piccolo", "Piccolo_01_png", 0, 72, "wind.flutes.flute.piccolo", -1 }, // 83
    { "Flute", "Flute_01_png", 0, 73, "wind.flutes.flute", -1 }, // 84
    { "Recorder", "Recorder_01_png", 0, 74, "wind.flutes.recorder.descant", -1 }, // 85
    { "Pan Flute", "Flute_01_png", 0, 75, "wind.flutes.breathy.pan pipe", -1 }, // 86
    { "Blown Bottle", "Flute_01_png", 0, 76, "wind.flutes.whistle.*", -1 }, // 87
    { "Shakuhachi", "Shakuhachi_01_png", 8, 77, "wind.flutes.breathy.blown bottle", -1 }, // 88
    { "Whistle", "Flute_01_png", 0, 78, "wind.flutes.whistle.*", -1 }, // 89
    { "Ocarina", "Ocarina_01_png", 8, 79, "wind.flutes.breathy.ocarina", -1 }, // 90
    { "Lead 1", "Keyboard_01_png", 9, 80, "synth.tone.thin.square", -1 }, // 91
    { "Lead 2", "Keyboard_01_png", 9, 81, "synth.tone.fat.sawtooth", -1 }, // 92
    { "Lead 3", "Keyboard_01_png", 9, 82, "wind.flutes.flute.ensemble.synth.calliope", -1 }, // 93
    { "Lead 4", "Keyboard_01_png", 9, 83, "guitar.electric.synth.chiff", -1 }, // 94
    { "Lead 5", "Keyboard_01_png", 9, 84, "guitar.electric.synth.charang", -1 }, // 95
    { "Lead 6", "Keyboard_01_png", 9, 85, "voice.synth.ensemble.oo", -1 }, // 96
    { "Lead 7", "Keyboard_01_png", 9, 86, "brass.brass group.synth.fifths", -1 }, // 97
    { "Lead 8", "Keyboard_01_png", 9, 87, "guitar.bass.synth.bass+lead", -1 }, // 98
    { "Pad 1", "Keyboard_01_png", 9, 88, "keyboard.piano.synth.new age", -1 }, // 99
    { "Pad 2", "Keyboard_01_png", 9, 89, "synth.pad.warm.static", -1 }, // 100
    { "Pad 3", "Keyboard_01_png", 9, 90, "brass.brass group.synth.polysynth", -1 }, // 101
    { "Pad 4", "Keyboard_01_png", 9, 91, "voice.synth.ensemble.ah", -1 }, // 102
    { "Pad 5", "Keyboard_01_png", 9, 92, "synth.pad.warm.static.bowed", -1 }, // 103
    { "Pad 6", "Keyboard_01_png", 9, 93, "synth.pad.bright.metallic.shimmering", -1 }, // 104
    { "Pad 7", "Keyboard_01_png", 9, 94, "voice.synth.ensemble.ah.halo", -1 }, // 105
    { "Pad 8", "Keyboard_01_png", 9, 95, "synth.sweep", -1 }, // 106
    { "Fx 1", "Keyboard_01_png", 9, 96, "synth.sweep.rain", -1 }, // 107
    { "Fx 2", "Keyboard_01_png", 9, 97, "synth.sweep.soundtrack", -1 }, // 108
    { "Fx 3", "Keyboard_01_png", 9, 98, "pitched percussion.metal.bells.synth.crystal", -1 }, // 109
    { "Fx 4", "Keyboard_01_png", 9, 99, "keyboard.piano.synth.atmosphere", -1 }, // 110
    { "Fx 5", "Keyboard_01_png", 9, 100, "voice.synth.ensemble.ah.brightness", -1 }, // 111
    { "Fx 6", "Keyboard_01_png", 9, 101, "synth.sweep.goblins", -1 }, // 112
    { "Fx 7", "Keyboard_01_png", 9, 102, "voice.synth.ensemble.ah.echoes", -1 }, // 113
    { "Fx 8", "Keyboard_01_png", 9, 103, "synth.pad.bright.static.sci-fi", -1 }, // 114
    { "Sitar", "Sitar_01_png", 8, 104, "guitar.sitar", -1 }, // 115
    { "Banjo", "Banjo_01_png", 8, 105, "guitar.steel string.banjo", -1 }, // 116
    { "Shamisen", "Shamisen_01_png", 8, 106, "guitar.shamisen", -1 }, // 117
    { "Koto", "Koto_01_png", 8, 107, "guitar.koto", -1 }, // 118
    { "Kalimba", "Kalimba_01_png", 8, 108, "pitched percussion.wood.kalimba", -1 }, // 119
    { "Bagpipe", "Bagpipe_01_png", 8, 109, "wind.pipes.bagpipes.chanter", -1 }, // 120
    { "Fiddle", "Violin_01_png", 8, 110, "strings.fiddle", -1 }, // 121
    { "Shanai", "Shanai_01_png", 8, 111, "wind.oboes.shanai", -1 }, // 122
    { "Tinkle Bell", "TinkleBell_png", 3, 112, "pitched percussion.metal.bells.tinkle bells", -1 }, // 123
    { "Agogo", "Agogo_01_png", 3, 113, "unpitched.metal.bells.high.agogo", -1 }, // 124
    { "Steel Drums", "Bass_Drum_01_png", 3, 114, "pitched percussion.metal.steel drums", -1 }, // 125
    { "Woodblock", "Woodblock_01_png", 3, 115, "pitched percussion.wood.woodblocks", -1 }, // 126
    { "Taiko Drum", "Taiko_Drum_01_png", 3, 116, "pitched percussion.drum.taiko", -1 }, // 127
    { "Melodic Tom", "Bass_Drum_01_png", 3, 117, "unpitched.drum.medium-high.tom-tom", -1 }, // 128
    { "Synth Drum", "Bass_Drum_01_png", 3, 118, "unpitched.drum.synth", -1 }, // 129
    { "Reverse Cymbal", "Cymbals_01_png", 3, 119, "unpitched.metal.cymbal.reverse", -1 }, // 130
    { "Electric Guitar", "Electric_Guitar_01_png", 6, 120, "unpitched.exotic.guitar fret noise", -1 }, // 131
    { "Voice", "Chorus_01_png", 7, 121, "unpitched.exotic.breath noise", -1 }, // 132
    { "Sea Shore", "Chorus_01_png", 10, 122, "unpitched.exotic.seashore", -1 }, // 133
    { "Bird Tweet", "Chorus_01_png", 10, 123, "unpitched.exotic.bird.tweet", -1 }, // 134
    { "Telephone Ring", "Chorus_01_png", 10, 124, "unpitched.exotic.telephone ring", -1 }, // 135
    { "Helicopter", "Chorus_01_png", 10, 125, "unpitched.exotic.helicopter", -1 }, // 136
    { "Applause", "Chorus_01_png", 10, 126, "unpitched.exotic.seashore", -1 }, // 137
    { "Gunshot", "Chorus_01_png", 10, 127, "unpitched.exotic.seashore", -1 }, // 138
    { "Bass Drum", "Bass_Drum_01_png", 3, -1, "unpitched.drum.very low.bass drum", 35 }, // 139
    { "Bass Drum", "Bass_Drum_01_png", 3, -1, "unpitched.drum.very low.kick drum", 36 }, // 140
    { "Snare Drum", "Snare_Drum_01_png", 3, -1, "unpitched.drum.medium.snare drum.snares on.rim.cross stick", 37 }, // 141
    { "Snare Drum", "Snare_Drum_01_png", 3, -1, "unpitched.drum.medium.snare drum.snares on", 38 }, // 142
    { "Hand Clap", "Snare_Drum_01_png", 3, -1, "unpitched.exotic.hand clap", 39 }, // 143
    { "Electric Snare", "Snare_Drum_01_png", 3, -1, "unpitched.drum.snare drum.snares on.electric", 40 }, // 144
    { "Low Floor Tom", "Drum_Set_01_png", 3, -1, "unpitched.drum.very low.tom-tom", 41 }, // 145
    { "Closed Hi-Hat", "Cymbals_01_png", 3, -1, "unpitched.metal.hi-hat.closed", 42 }, // 146
    { "High Floor Tom", "Drum_Set_01_png", 3, -1, "unpitched.drum.low.tom-tom", 43 }, // 147
    { "Pedal Hi-Hat", "Cymbals_01_png", 3, -1, "unpitched.metal.hi-hat.closed.pedal", 44 }, // 148
    { "Low Tom", "Drum_Set_01_png", 3, -1, "unpitched.drum.medium-low.tom-tom", 45 }, // 149
    { "Open Hi-Hat", "Cymbals_01_png", 3, -1, "unpitched.metal.hi-hat.open", 46 }, // 150
    { "Low-Mid Tom", "Cymbals_01_png", 3, -1, "unpitched.drum.medium.tom-tom", 47 }, // 151
    { "Hi-Mid Tom", "Cymbals_01_png", 3, -1, "unpitched.drum.medium-high.tom-tom", 48 }, // 152
    { "Crash Cymbal 1", "Cymbals_01_png", 3, -1, "unpitched.metal.cymbal.crash.high", 49 }, // 153
    { "High Tom", "Cymbals_01_png", 3, -1, "unpitched.drum.high.tom-tom", 50 }, // 154
    { "Ride Cymbal 1", "Cymbals_01_png", 3, -1, "unpitched.metal.cymbal.ride.high", 51 }, // 155
    { "Chinese Cymbal", "Cymbals_01_png", 3, -1, "unpitched.metal.cymbal.chinese", 52 }, // 156
    { "Ride Bell", "Cymbals_01_png", 3, -1, "unpitched.metal.cymbal.ride.bell", 53 }, // 157
    { "Tambourine", "Tambourine_01_png", 3, -1, "unpitched.drum.medium.tambourine.stroke.frame", 54 }, // 158
    { "Splash Cymbal", "Cymbals_01_png", 3, -1, "unpitched.metal.cymbal.splash", 55 }, // 159
    { "Cowbell", "Cymbals_01_png", 3, -1, "unpitched.metal.bells.medium.cowbell", 56 }, // 160
    { "Crash Cymbal 2", "Cymbals_01_png", 3, -1, "unpitched.metal.cymbal.crash.medium", 57 }, // 161
    { "Vibraslap", "Cymbals_01_png", 3, -1, "unpitched.rattle.vibraslap", 58 }, // 162
    { "Ride Cymbal 2", "Cymbals_01_png", 3, -1, "unpitched.metal.cymbal.ride.medium", 59 }, // 163
    { "Hi Bongo", "Cymbals_01_png", 3, -1, "unpitched.drum.high.bongo", 60 }, // 164
    { "Low Bongo", "Cymbals_01_png", 3, -1, "unpitched.drum.medium.bongo", 61 }, // 165
    { "Mute Hi Conga", "Congo_Drums_01_png", 3, -1, "unpitched.drum.medium.conga.mute", 62 }, // 166
    { "Open Hi Conga", "Congo_Drums_01_png", 3, -1, "unpitched.drum.medium.conga", 63 }, // 167
    { "Low Conga", "Congo_Drums_01_png", 3, -1, "unpitched.drum.medium-low.conga", 64 }, // 168
    { "High Timbale", "Cymbals_01_png", 3, -1, "unpitched.drum.medium-high.timbale.rim.stick", 65 }, // 169
    { "Low Timbale", "Cymbals_01_png", 3, -1, "unpitched.drum.medium-low.timbale.rim.stick", 66 }, // 170
    { "High Agogo", "Agogo_01_png", 3, -1, "unpitched.metal.bells.high.agogo", 67 }, // 171
    { "Low Agogo", "Agogo_01_png", 3, -1, "unpitched.metal.bells.medium.agogo", 68 }, // 172
    { "Cabasa", "Cymbals_01_png", 3, -1, "unpitched.rattle.cabasa", 69 }, // 173
    { "Maracas", "Maracas_01_png", 3, -1, "unpitched.rattle.maraca", 70 }, // 174
    { "Short Whistle", "Cymbals_01_png", 3, -1, "unpitched.wind.whistle.police.short", 71 }, // 175
    { "Long Whistle", "Cymbals_01_png", 3, -1, "unpitched.wind.whistle.police.long", 72 }, // 176
    { "Short Guiro", "Cymbals_01_png", 3, -1, "unpitched.wood.medium.guiro.short", 73 }, // 177
    { "Long Guiro", "Cymbals_01_png", 3, -1, "unpitched.wood.medium.guiro.long", 74 }, // 178
    { "Claves", "Cymbals_01_png", 3, -1, "unpitched.wood.claves", 75 }, // 179
    { "Hi Wood Block", "Woodblock_01_png", 3, -1, "unpitched.wood.high.woodblock", 76 }, // 180
    { "Low Wood Block", "Woodblock_01_png", 3, -1, "unpitched.wood.low.woodblock", 77 }, // 181
    { "Mute Cuica", "Cymbals_01_png", 3, -1, "unpitched.drum.medium-high.cuica.muted", 78 }, // 182
    { "Open Cuica", "Cymbals_01_png", 3, -1, "unpitched.drum.medium-low.cuica.open", 79 }, // 183
    { "Mute Triangle", "Triangle_01_png", 3, -1, "unpitched.metal.bells.high.triangle.muted", 80 }, // 184
    { "Open Triangle", "Triangle_01_png", 3, -1, "unpitched.metal.bells.high.triangle.open", 81 }, // 185
    { "Drum Set", "Drum_Set_01_png", 3, -1, "unpitched.drum", 0 }, // 186
    { "Percussion", "Drum_Set_02_png", 3, -1, "unpitched.drum", 0 }, // 187
    { "Triangle", "Triangle_01_png", 3, -1, "unpitched.metal.bells.high.triangle", 80 }, // 188
    { "Castanets", "Castanet_01_png", 3, -1, "unpitched.wood.high.castanets", 0 }, // 189
    { "Maracas", "Maracas_01_png", 3, -1, "unpitched.wood.high.maracas", 0 }, // 190
    { "Conga Drums", "Congo_Drums_01_png", 3, -1, "unpitched.drum.medium.conga", 0 }, // 191
    { "Tambourine", "Tambourine_01_png", 3, -1, "unpitched.drum.medium.tambourine.stroke.frame", 0 }, // 192
    { "Cymbals", "Cymbals_01_png", 3, -1, "unpitched.metal.cymbal.crash.high", 0 }, // 193
    { "Chimes", "Chimes_01_png", 3, -1, "unpitched.wood.high.castanets", 0 }, // 194
    { "Wind Chimes", "Wind_Chimes_01_png", 3, -1, "unpitched.wood.high.castanets", 0 }, // 195
};

// Defined without contents. BuildInstrumentSounds fills the list it is given, and
// FindInstrumentSound answers -1 for a list that holds no records.
TInstrumentSoundList gInstrumentSounds;

namespace
{
// The order in which GetInstrumentImageRows goes through the families. Rows of a family left out
// here would not be listed; 4 is absent, and no row uses it.
constexpr int kFamilyOrder[] = { 0, 1, 2, 3, 5, 6, 7, 8, 9, 10 };

// Words misspelled in older instrument tables, and what they mean.
struct TWordFix
{
    // Compared with a whole dotted word, without regard to case.
    const char* wrong;
    const char* right;
};
// Applied only to ids that arrive as text, in the string form of FindInstrumentSound; ids in the
// list and ready-made codes are taken as they are.
constexpr TWordFix kWordFixes[] = { { "retless", "fretless" }, { "femal", "female" }, { "casanets", "castanets" } };

// Codes of a "."-separated UTF-8 id without making strings: MusicXML import matches every
// record for every instrument it reads.
void ParseCodes (const char* utf8, size_t maxBytes, uint16_t codes[8])
{
    // Cleared first because the loop adds to the slots, and because a zero slot marks the end of
    // an id for CountCodes.
    std::fill (codes, codes + 8, (uint16_t) 0);
    juce::CharPointer_UTF8 p (utf8);
    // The text ends at its terminator or at maxBytes, whichever comes first, so a fixed-size field
    // filled to its last byte is not read past its end.
    const char* end = utf8 + strnlen (utf8, maxBytes);
    int word = 0;
    // At most eight words are read; an eighth dot ends the loop and the rest of the id is ignored.
    while (word < 8 && p.getAddress() < end)
    {
        const auto c = juce::CharacterFunctions::toLowerCase (p.getAndAdvance());
        // A word's code is the sum of its lower-cased characters: "bass" is 98 + 97 + 115 + 115 =
        // 425. Blanks and hyphens add nothing, so "hi-hat" and "hi hat" agree. The sum ignores
        // letter order, so equal codes mean equal sums, not equal spelling. It is kept to 16 bits
        // and wraps beyond 65535.
        if (c == '.')
            ++word;
        else if (c != ' ' && c != '-')
            codes[word] = (uint16_t) (codes[word] + (uint32_t) c);
    }
}

// Number of words up to the first zero slot. An empty word has code 0 and ends the count, so
// "wind..flute" counts as 1 although its third slot is filled.
int CountCodes (const uint16_t codes[8])
{
    int n = 0;
    while (n < 8 && codes[n] != 0)
        ++n;
    return n;
}
} // namespace

// Empty for a row outside the table. Names repeat, as "Electric Guitar" does, so a name does not
// lead back to one row.
juce::String GetInstrumentName (int row)
{
    return juce::isPositiveAndBelow (row, kNumInstruments) ? juce::String (gInstrumentTable[row].name) : juce::String();
}

// Goes through the resource name; a row outside the table has none and gets a null image without a
// resource lookup.
juce::Image GetInstrumentImage (int row)
{
    const juce::String name = GetInstrumentImageName (row);
    return name.isEmpty() ? juce::Image() : GetResourceImage (name);
}

juce::String GetInstrumentImageName (int row)
{
    return juce::isPositiveAndBelow (row, kNumInstruments) ? juce::String (gInstrumentTable[row].image) : juce::String();
}

// The answer -1 stands both for a row outside the table and for a percussion row, which has no
// program.
int GetInstrumentProgram (int row)
{
    return juce::isPositiveAndBelow (row, kNumInstruments) ? gInstrumentTable[row].program : -1;
}

// Collects one row for each different picture, family by family, and appends the rows to out
// without clearing it. The first row met with a picture stands for it: "Violin_01_png" is taken by
// row 40 in family 2, so the fiddle in row 121, family 8, is left out.
void GetInstrumentImageRows (CStdArray<int>& out)
{
    juce::StringArray listed;
    // One pass over the table per family keeps a family's rows together although their numbers are
    // scattered. With the present table families 9 and 10 add nothing, as their pictures have
    // already come up in families 5 and 7.
    for (const int family : kFamilyOrder)
        for (int row = 0; row < kNumInstruments; ++row)
            if (gInstrumentTable[row].family == family && ! listed.contains (gInstrumentTable[row].image))
            {
                listed.add (gInstrumentTable[row].image);
                out.Add (row);
            }
}

// Finds the table row for a track, first by name, where the program only helps to choose between
// guitars, then by program and drum key together. The answer is a valid row in every case; 0 means
// either the grand piano or no match.
int FindInstrumentByName (const juce::String& trackName, int program, int drumKey)
{
    // Drops the numbering and separators of track names: "Trumpets 2" becomes "Trumpets" and,
    // after the step below, "Trumpet", which is found in row 60.
    juce::String name = trackName.removeCharacters ("1234567890&/-,").trim();
    for (const char* ending : { "s", " IV", " III", " II", " I" })
        if (name.endsWith (ending))
        {
            name = name.dropLastCharacters ((int) std::strlen (ending));
            break;
        }

    int found = -1;
    // The table's name must contain the track's name, not the reverse, and case counts. A short
    // name takes the first row that holds it: "Sax" gives row 72, the soprano.
    for (int row = 0; row < kNumInstruments && found < 0; ++row)
        if (juce::String (gInstrumentTable[row].name).contains (name))
            found = row;

    if (found >= 0)
    {
        // For other instruments the first row found settles it, and the program is not consulted.
        if (! juce::String (gInstrumentTable[found].name).contains ("Guitar"))
            return found;
        // Guitar names repeat over neighbouring rows that differ by program, so the program picks
        // among the sixteen rows starting at the one found. "Electric Guitar" is first found in
        // row 27; with program 30 the answer is row 30.
        for (int row = found; row <= found + 15 && row < kNumInstruments; ++row)
            if (gInstrumentTable[row].program == program)
                return row;
        // No row in that span has the program, so the row two further on is used: "Guitar" is
        // found in row 24 and, with program 0, ends at row 26. The limit keeps the result inside
        // the table.
        return juce::jmin (found + 2, kNumInstruments - 1);
    }
    // Both values must agree, so a percussion search needs program -1 along with its key: -1 and
    // 38 give row 142, while program 56 with key -1 gives row 60.
    for (int row = 0; row < kNumInstruments; ++row)
        if (gInstrumentTable[row].program == program && gInstrumentTable[row].drumKey == drumKey)
            return row;
    return 0;
}

// Replaces the contents of list with one record per table row, in table order, so an index that
// FindInstrumentSound returns for this list is also a row of gInstrumentTable.
void BuildInstrumentSounds (TInstrumentSoundList& list)
{
    list.Clear();
    for (const auto& row : gInstrumentTable)
    {
        TInstrumentSound sound {};
        // The record's fields have a fixed size, which is passed as the limit of each copy.
        StringCopy (sound.name, row.name, (int) sizeof (sound.name));
        StringCopy (sound.soundId, row.soundId, (int) sizeof (sound.soundId));
        list.Add (sound);
    }
}

// Codes an id held as a string by the same rules as the stored records, so that the two can be
// compared.
void ParseSoundWords (const juce::String& text, uint16_t codes[8])
{
    // The pointer from toUTF8 leads into the string's own storage, so it is used only while text
    // exists.
    const auto utf8 = text.toUTF8();
    ParseCodes (utf8.getAddress(), std::strlen (utf8.getAddress()), codes);
}

// Finds the record whose sound id is closest to the target codes. The first pass counts shared
// words wherever they stand and leaves early on a full match; the second looks for a record that
// is exactly the beginning of the target. The result is an index into list; a target with words
// gets -1 when no record shares one.
int FindInstrumentSound (const TInstrumentSoundList& list, const uint16_t target[8])
{
    const int q = CountCodes (target);
    // best is the highest score so far, bestDepth the furthest target word matched so far, and
    // bestIndex the record to answer with.
    int best = 0, bestDepth = -1, bestIndex = -1;
    for (int r = 0; r < list.GetCount(); ++r)
    {
        uint16_t codes[8];
        ParseCodes (list[r].soundId, sizeof (list[r].soundId), codes);
        const int m = CountCodes (codes);
        int score = 0, depth = -1;
        // Each target word is compared with each word of the record, so position does not matter.
        // Since l only rises, depth ends as the last target word that has a partner. For the
        // target "strings.string orchestra.marcato", the record "strings.violin" scores 1 with
        // depth 0, and "strings.string orchestra.tremolo" scores 2 with depth 1.
        for (int l = 0; l < q; ++l)
            for (int j = 0; j < m; ++j)
                if (target[l] == codes[j])
                {
                    ++score;
                    depth = l;
                }
        // Strictly greater, so among equal scores the earlier record stays.
        if (score > best)
        {
            // The answer moves only when the match also reaches a later target word than before.
            // best is raised in either case, and the second pass measures against it.
            if (depth > bestDepth)
                bestIndex = r;
            bestDepth = juce::jmax (bestDepth, depth);
            best = score;
        }
        // The score equals the word count of both ids, the sign of a full match, so the search can
        // stop. Of several records with the same id the first is returned: in a list built from
        // the table, "strings.string orchestra" gives index 48, not 49.
        if (score == q && score == m)
            return r;
    }
    // With a single shared word the first record that has one is the answer, and with none
    // bestIndex is still -1. The second pass is run only for two words or more.
    if (best < 2)
        return bestIndex;
    // Prefers the general record to a special one that merely came first. For "strings.string
    // orchestra.marcato" the first pass settles on row 44, the tremolo strings; row 48 consists of
    // just the target's first two words, so it is returned instead.
    for (int r = 0; r < list.GetCount(); ++r)
    {
        uint16_t codes[8];
        ParseCodes (list[r].soundId, sizeof (list[r].soundId), codes);
        int c = 0;
        // Counts the words that agree from the start without a gap, so here, unlike in the first
        // pass, order matters. The limit q, at most 8, also keeps c inside the arrays.
        while (c < q && codes[c] != 0 && target[c] != 0 && codes[c] == target[c])
            ++c;
        // The record must share its first words with the target, as many as best, and have no
        // further word. With best 3, "brass.trumpets.trumpet" can pass but
        // "brass.trumpets.trumpet.mute" cannot.
        if (c == best && CountCodes (codes) == best)
            return r;
    }
    // No record is a plain beginning of the target, so the result of the first pass stands.
    return bestIndex;
}

// Takes the id as text, replaces the words listed in kWordFixes and hands the codes to the search
// above. "guitar.bass.electric.retless" is searched as "guitar.bass.electric.fretless", which
// gives index 35 in a list built from the table.
int FindInstrumentSound (const TInstrumentSoundList& list, const juce::String& soundId)
{
    juce::StringArray words;
    // Split at the dots so that a fix applies to a whole word: "fretless" contains "retless" but
    // is left alone.
    words.addTokens (soundId, ".", "");
    // Taken by reference, since the corrected word has to land in the array that is joined again
    // below.
    for (auto& word : words)
        for (const auto& fix : kWordFixes)
            if (word.equalsIgnoreCase (fix.wrong))
                word = fix.right;
    // Needs no initial values, as ParseSoundWords sets all eight slots.
    uint16_t target[8];
    ParseSoundWords (words.joinIntoString ("."), target);
    return FindInstrumentSound (list, target);
}
