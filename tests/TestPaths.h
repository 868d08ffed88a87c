// Folders the tests read and write. The build fills them into a generated source file, so the
// files that include this header do not depend on where the checkout lies and stay cacheable
// across clones.
#pragma once

namespace kestrune_test
{
const char* SourceDir();
const char* ResourcesBuildDir();
const char* FixturesDir();
const char* TestOutputDir();
// The folder holding the test VST3 plug-ins "KT Sine" and "KT Gain".
const char* TestPluginsDir();
// The public MusicXML suite (its files/ folder holds the test files); it may be absent.
const char* MusicXmlSuiteDir();
} // namespace kestrune_test

#define KESTRUNE_SOURCE_DIR (kestrune_test::SourceDir())
#define KESTRUNE_RESOURCES_BUILD_DIR (kestrune_test::ResourcesBuildDir())
#define KESTRUNE_FIXTURES_DIR (kestrune_test::FixturesDir())
#define KESTRUNE_TEST_OUTPUT_DIR (kestrune_test::TestOutputDir())
#define KESTRUNE_TEST_PLUGINS_DIR (kestrune_test::TestPluginsDir())
#define KESTRUNE_MUSICXML_SUITE_DIR (kestrune_test::MusicXmlSuiteDir())
