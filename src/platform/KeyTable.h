#pragma once
#include <cstdint>
#include <juce_gui_basics/juce_gui_basics.h>

// The command table's key notation on this platform: a key is a character (letters match
// without regard to case) or one of the named keys below, held with the program's modifiers.
// Command is the Ctrl key and Option the Alt key. The fourth modifier, Control, has no key
// the framework reports here, so no default key uses it.
namespace KeyTable
{
enum Modifier : uint8_t
{
    kShift = 1,
    kOption = 2,
    kCommand = 4
};

enum NamedKey : int
{
    kSpace = 0x110000, // above every character
    kReturn,
    kLeft,
    kRight,
    kUp,
    kDown,
    kHome,
    kEnd,
    kPageUp,
    kPageDown,
    kF10,
    kEnter,        // the numeric keypad's Enter key
    kKeypadPoint,
    kKeypad0,      // kKeypad0 + d is the keypad's digit d
};

// One default key of a command: no key when `key` is 0.
struct TKey
{
    int key = 0;
    uint8_t mods = 0;
};

juce::ModifierKeys ToModifiers (uint8_t mods);
// How menus and tooltips name a key on this platform: the framework's own description with
// its words capitalised and joined by "+" ("Ctrl+Shift+I", "Shift+T", ";", "Space"); empty
// for an invalid key press.
juce::String KeyText (const juce::KeyPress& key);
// The framework key press of a key; an invalid key press for key 0.
juce::KeyPress ToKeyPress (const TKey& key);
} // namespace KeyTable
