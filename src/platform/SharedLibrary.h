#pragma once
#include <initializer_list>
#include <juce_core/juce_core.h>

// A function of an optional library, looked up by name into a pointer of its own type.
struct TLibrarySymbol
{
    const char* name;
    void** slot;
};

template <typename F>
TLibrarySymbol LibrarySymbol (F& fn, const char* name)
{
    return { name, reinterpret_cast<void**> (&fn) };
}

// Opens the first of names (as dlopen finds them) that loads and defines every symbol, and
// fills the symbols' pointers from it; false, with the pointers untouched, when none does. The
// library stays loaded for the rest of the run. Any thread, one at a time.
bool OpenSharedLibrary (const juce::StringArray& names, std::initializer_list<TLibrarySymbol> symbols);
