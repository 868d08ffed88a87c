/*
 * Tries each library name in turn and writes the caller's pointers only once every symbol has been
 * found in one library.
 */
#include "platform/SharedLibrary.h"
#include <dlfcn.h>
#include <vector>

bool OpenSharedLibrary (const juce::StringArray& names, std::initializer_list<TLibrarySymbol> symbols)
{
    for (const auto& name : names)
    {
        void* lib = dlopen (name.toRawUTF8(), RTLD_NOW | RTLD_LOCAL);
        if (lib == nullptr)
            continue;
        std::vector<void*> found;
        for (const auto& s : symbols)
            if (void* p = dlsym (lib, s.name))
                found.push_back (p);
        // a library of that name that is not the one wanted
        if (found.size() != symbols.size())
        {
            dlclose (lib);
            continue;
        }
        // found has the order of symbols, so a second walk pairs each address with its slot. The
        // handle is not closed, which keeps these addresses valid.
        size_t i = 0;
        for (const auto& s : symbols)
            *s.slot = found[i++];
        return true;
    }
    return false;
}
