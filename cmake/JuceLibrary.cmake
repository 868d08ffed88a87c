# JUCE's modules compiled once, into two static libraries; their include folders and definitions
# are passed on to everything that links them.
#   kestrune_juce_audio  files, MIDI files and audio files (core, audio basics, audio formats):
#                        all a synthesizer tool needs, with no window, font or sound-card library.
#   kestrune_juce        the rest (messages, graphics, windows, devices, plug-ins), built on it.
# A module's target carries its dependencies' sources with it (linking juce::juce_gui_basics
# would compile juce_core again), so each library compiles only its modules' own sources and
# takes their include folders and definitions through generator expressions, which pass on
# nothing else.
set(KESTRUNE_JUCE_DEFS
  JUCE_WEB_BROWSER=0 JUCE_USE_CURL=0 JUCE_STANDALONE_APPLICATION=1
  JUCE_DISPLAY_SPLASH_SCREEN=0 JUCE_MODAL_LOOPS_PERMITTED=1
  JUCE_PLUGINHOST_VST3=1 JUCE_USE_LAME_AUDIO_FORMAT=1 JUCE_JACK=0
  JUCE_USE_XSHM=1 JUCE_USE_XRENDER=0 JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
  JUCE_STRICT_REFCOUNTEDPOINTER=1)

function(kestrune_juce_library target)
  add_library(${target} STATIC)
  foreach(mod ${ARGN})
    get_target_property(sources juce::${mod} INTERFACE_SOURCES)
    target_sources(${target} PRIVATE ${sources})
    target_include_directories(${target} SYSTEM PUBLIC
      $<TARGET_PROPERTY:juce::${mod},INTERFACE_INCLUDE_DIRECTORIES>)
    target_compile_definitions(${target} PUBLIC
      $<TARGET_PROPERTY:juce::${mod},INTERFACE_COMPILE_DEFINITIONS>)
  endforeach()
  target_compile_definitions(${target} PUBLIC ${KESTRUNE_JUCE_DEFS})
  target_compile_options(${target} PRIVATE -w)
  # Sanitizer runs judge our code: the framework keeps AddressSanitizer but not UBSan, whose
  # reports inside the framework (its GIF decoder, for one, which indexes before its buffer on
  # purpose and would stop every window test) are not ours to mend.
  if(KESTRUNE_SANITIZE OR KESTRUNE_FUZZ)
    target_compile_options(${target} PRIVATE -fno-sanitize=undefined)
  endif()
endfunction()

# Debian's JUCE uses the system's codecs, image libraries and zlib.
kestrune_juce_library(kestrune_juce_audio juce_core juce_audio_basics juce_audio_formats)
target_link_libraries(kestrune_juce_audio PUBLIC juce::juce_atomic_wrapper
  FLAC vorbisenc vorbisfile vorbis ogg z dl pthread rt)

kestrune_juce_library(kestrune_juce juce_events juce_data_structures juce_graphics
  juce_gui_basics juce_gui_extra juce_audio_devices juce_audio_processors juce_audio_utils juce_dsp)
find_package(PkgConfig REQUIRED)
pkg_check_modules(JUCE_SYS REQUIRED IMPORTED_TARGET alsa freetype2 fontconfig x11 xext xinerama xrandr xcursor)
target_link_libraries(kestrune_juce PUBLIC kestrune_juce_audio PkgConfig::JUCE_SYS png jpeg)
