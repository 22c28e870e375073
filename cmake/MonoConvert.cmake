# Pictures and fonts converted into headers at build time.
#
#   mono_add_bitmap(<target> FILE... [NAME name] [WIDTH w] [HEIGHT h]
#                   [THRESHOLD t | DITHER floyd-steinberg|atkinson|ordered] [INVERT])
#   mono_add_font(<target> FILE... [NAME name] [SIZE px] [RANGE "32-126,0xA0-0xFF"]
#                 [DEFAULT code])
#   mono_add_font(<target> FILE... [NAME name] CELL)
#
# Each FILE (relative to the current source directory) becomes a header of
# the same stem, `#include "icon.h"` for icon.png (and helvR12.h for
# helvR12.pcf.gz), in a directory that is added to the target's include
# path. The header is made again whenever the file or the options change.
# NAME names the variable and the header (one FILE only), so that one
# picture can be converted twice; by default the variable is the file's
# stem, with "font_" in front for fonts. A font becomes a proportional
# mono::Font (mono-convert font: BDF, PCF, TrueType, OpenType; SIZE is the
# pixel height, which TrueType and OpenType need, RANGE the code points,
# DEFAULT the one drawn for code points the font lacks), or with CELL a
# 6 x 8 LowLevelRenderer::FontTable of a BDF font, for set_font.
#
# The converter is MonoRenderer::mono-convert, from this source tree or
# from the installed package; set MONO_CONVERT_EXECUTABLE to use another one
# (a cross-compiling build needs one that runs on the build machine).
include_guard(GLOBAL)

set(MONO_CONVERT_EXECUTABLE "" CACHE FILEPATH
    "mono-convert to run at build time; empty for MonoRenderer::mono-convert")

function(_mono_convert kind target)
  if(kind STREQUAL "image")
    set(flags INVERT)
    set(values NAME WIDTH HEIGHT THRESHOLD DITHER)
  else()
    set(flags CELL)
    set(values NAME SIZE RANGE DEFAULT)
  endif()
  cmake_parse_arguments(PARSE_ARGV 2 arg "${flags}" "${values}" "")
  set(files ${arg_UNPARSED_ARGUMENTS})
  if(NOT TARGET ${target})
    message(FATAL_ERROR "mono_add_${kind}: ${target} is not a target")
  endif()
  if(NOT files)
    message(FATAL_ERROR "mono_add_${kind}(${target}): no FILE given")
  endif()
  if(arg_NAME)
    list(LENGTH files count)
    if(count GREATER 1)
      message(FATAL_ERROR "mono_add_${kind}(${target}): NAME needs a single FILE")
    endif()
  endif()
  if(MONO_CONVERT_EXECUTABLE)
    set(tool ${MONO_CONVERT_EXECUTABLE})
  elseif(TARGET MonoRenderer::mono-convert)
    set(tool MonoRenderer::mono-convert)
  else()
    message(FATAL_ERROR "mono_add_${kind}(${target}): mono-convert is not available (built "
                        "with MONO_CONVERT off?); set MONO_CONVERT_EXECUTABLE to one")
  endif()

  set(options)
  if(arg_NAME)
    list(APPEND options --name ${arg_NAME})
  endif()
  foreach(value WIDTH HEIGHT THRESHOLD DITHER SIZE RANGE DEFAULT)
    if(DEFINED arg_${value})
      string(TOLOWER ${value} option)
      list(APPEND options --${option} ${arg_${value}})
    endif()
  endforeach()
  foreach(flag INVERT CELL)
    if(arg_${flag})
      string(TOLOWER ${flag} option)
      list(APPEND options --${option})
    endif()
  endforeach()

  set(dir ${CMAKE_CURRENT_BINARY_DIR}/mono_assets/${target})
  set(headers)
  foreach(file IN LISTS files)
    cmake_path(ABSOLUTE_PATH file BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} OUTPUT_VARIABLE source)
    cmake_path(GET source STEM LAST_ONLY stem)
    cmake_path(GET source EXTENSION LAST_ONLY extension)
    if(extension STREQUAL ".gz")  # helvR12.pcf.gz: helvR12.h
      cmake_path(GET stem STEM LAST_ONLY stem)
    endif()
    if(arg_NAME)
      set(stem ${arg_NAME})
    endif()
    set(header ${dir}/${stem}.h)
    if(header IN_LIST headers)
      message(FATAL_ERROR "mono_add_${kind}(${target}): two files would make ${stem}.h")
    endif()
    list(APPEND headers ${header})
    add_custom_command(
      OUTPUT ${header}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
      COMMAND ${tool} ${kind} ${source} ${options} -o ${header}
      DEPENDS ${source} ${tool}
      COMMENT "mono-convert ${kind} ${file}"
      VERBATIM)
  endforeach()

  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    set(scope INTERFACE)
  elseif(type STREQUAL "EXECUTABLE")
    set(scope PRIVATE)
  else()
    set(scope PUBLIC)
  endif()
  target_sources(${target} PRIVATE ${headers})
  target_include_directories(${target} ${scope} ${dir})
endfunction()

function(mono_add_bitmap target)
  _mono_convert(image ${target} ${ARGN})
endfunction()

function(mono_add_font target)
  _mono_convert(font ${target} ${ARGN})
endfunction()
