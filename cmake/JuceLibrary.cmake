# JUCE's modules compiled once into one static library; its include folders
# and definitions are passed on to everything that links it.
add_library(kestrune_juce STATIC)
target_link_libraries(kestrune_juce PRIVATE
  juce::juce_core juce::juce_events juce::juce_data_structures
  juce::juce_graphics juce::juce_gui_basics juce::juce_gui_extra
  juce::juce_audio_basics juce::juce_audio_devices juce::juce_audio_formats
  juce::juce_audio_processors juce::juce_audio_utils juce::juce_dsp)
set(KESTRUNE_JUCE_DEFS
  JUCE_WEB_BROWSER=0 JUCE_USE_CURL=0 JUCE_STANDALONE_APPLICATION=1
  JUCE_DISPLAY_SPLASH_SCREEN=0 JUCE_MODAL_LOOPS_PERMITTED=1
  JUCE_PLUGINHOST_VST3=1 JUCE_USE_LAME_AUDIO_FORMAT=1 JUCE_JACK=0
  JUCE_USE_XSHM=1 JUCE_USE_XRENDER=0 JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
  JUCE_STRICT_REFCOUNTEDPOINTER=1)
target_compile_definitions(kestrune_juce PUBLIC ${KESTRUNE_JUCE_DEFS})
target_compile_options(kestrune_juce PRIVATE -w)
# Sanitizer runs judge our code: the framework keeps AddressSanitizer but not UBSan, whose
# reports inside the framework (its GIF decoder, for one) are not ours to mend.
if(KESTRUNE_SANITIZE OR KESTRUNE_FUZZ)
  target_compile_options(kestrune_juce PRIVATE -fno-sanitize=undefined)
endif()
# Re-export what the modules' interface targets carry, without compiling their sources again.
foreach(mod juce_core juce_events juce_data_structures juce_graphics juce_gui_basics
            juce_gui_extra juce_audio_basics juce_audio_devices juce_audio_formats
            juce_audio_processors juce_audio_utils juce_dsp)
  target_include_directories(kestrune_juce SYSTEM INTERFACE
    $<TARGET_PROPERTY:juce::${mod},INTERFACE_INCLUDE_DIRECTORIES>)
  target_compile_definitions(kestrune_juce INTERFACE
    $<TARGET_PROPERTY:juce::${mod},INTERFACE_COMPILE_DEFINITIONS>)
endforeach()
find_package(PkgConfig REQUIRED)
pkg_check_modules(JUCE_SYS REQUIRED IMPORTED_TARGET alsa freetype2 fontconfig x11 xext xinerama xrandr xcursor)
target_link_libraries(kestrune_juce PUBLIC PkgConfig::JUCE_SYS
  png jpeg FLAC vorbisenc vorbisfile vorbis ogg z dl pthread rt)
if(KESTRUNE_SANITIZE OR KESTRUNE_FUZZ)
  # UBSan stays on our code only: the framework's GIF decoder (used for its own cursors)
  # indexes before its buffer on purpose, which would stop every window test.
  target_compile_options(kestrune_juce PRIVATE -fno-sanitize=undefined)
endif()
