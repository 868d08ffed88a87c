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
} // namespace kestrune_test

#define KESTRUNE_SOURCE_DIR (kestrune_test::SourceDir())
#define KESTRUNE_RESOURCES_BUILD_DIR (kestrune_test::ResourcesBuildDir())
#define KESTRUNE_FIXTURES_DIR (kestrune_test::FixturesDir())
#define KESTRUNE_TEST_OUTPUT_DIR (kestrune_test::TestOutputDir())
#define KESTRUNE_TEST_PLUGINS_DIR (kestrune_test::TestPluginsDir())
