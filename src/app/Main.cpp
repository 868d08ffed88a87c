/*
 * Makes KestruneApp the application class and supplies the program's entry point.
 */
#include "app/KestruneApp.h"

START_JUCE_APPLICATION (KestruneApp)
