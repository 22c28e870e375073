# Configures, builds and runs the consumer project against the renderer and
# its golden-image library, and configures, builds and tests the example
# scene the same way.
#   cmake -DMODE=install|subdirectory -DSOURCE_DIR=... -DBUILD_DIR=... -DWORK_DIR=...
#         -DCXX=... -DFLAGS=... -DCTEST=... -P run.cmake
# install: installs the renderer from BUILD_DIR into WORK_DIR/prefix and lets
# the consumer find_package it; subdirectory: the consumer adds SOURCE_DIR.
# The consumer converts a picture and a font of WORK_DIR/assets at build
# time; the picture is then changed and the consumer must be rebuilt with it.
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})

# A 4 x 2 grey picture: black, dark, light, white over white, black, black, white.
set(assets ${WORK_DIR}/assets)
file(WRITE ${assets}/badge.pgm "P2\n4 2\n255\n0 60 200 255\n255 0 0 255\n")
file(WRITE ${assets}/mark.pbm "P1\n3 1\n100\n")
# A font of two glyphs: 'A' a bar in column 0, rows 0 to 6; '_' the bottom row.
file(WRITE ${assets}/tiny.bdf "STARTFONT 2.1
FONTBOUNDINGBOX 6 8 0 -1
STARTPROPERTIES 1
FONT_DESCENT 1
ENDPROPERTIES
CHARS 2
STARTCHAR A
ENCODING 65
DWIDTH 6 0
BBX 1 7 0 0
BITMAP
80
80
80
80
80
80
80
ENDCHAR
STARTCHAR underscore
ENCODING 95
DWIDTH 6 0
BBX 6 1 0 -1
BITMAP
FC
ENDCHAR
ENDFONT
")

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "failed (${result}): ${ARGN}")
  endif()
endfunction()

set(flags -G Ninja -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_CXX_FLAGS=${FLAGS}
    -DCMAKE_EXE_LINKER_FLAGS=${FLAGS} -DCMAKE_MODULE_LINKER_FLAGS=${FLAGS})
set(configure ${CMAKE_COMMAND} -S ${SOURCE_DIR}/tests/package/consumer -B ${WORK_DIR}/build ${flags}
    -DASSETS=${assets})
set(configure_example ${CMAKE_COMMAND} -S ${SOURCE_DIR}/examples/scene -B ${WORK_DIR}/example
    ${flags})
if(MODE STREQUAL "install")
  run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${WORK_DIR}/prefix)
  foreach(header scene.h panel/refresh.h golden.h golden_gtest.h)
    if(NOT EXISTS ${WORK_DIR}/prefix/include/mono_preview/preview/${header})
      message(FATAL_ERROR "preview/${header} is not installed")
    endif()
  endforeach()
  if(NOT EXISTS ${WORK_DIR}/prefix/share/doc/mono_preview/LICENSE)
    message(FATAL_ERROR "the licence is not installed")
  endif()
  # The installed preview finds its helpers from its own place, also once
  # the prefix has moved.
  file(RENAME ${WORK_DIR}/prefix ${WORK_DIR}/moved)
  run(${WORK_DIR}/moved/bin/mono-preview --version)
  set(relocated_frames ${WORK_DIR}/relocated-frames)
  file(RENAME ${WORK_DIR}/moved ${WORK_DIR}/prefix)
  run(${configure} -DCMAKE_PREFIX_PATH=${WORK_DIR}/prefix)
  run(${configure_example} -DCMAKE_PREFIX_PATH=${WORK_DIR}/prefix)
elseif(MODE STREQUAL "subdirectory")
  run(${configure} -DMONO_RENDERER_SOURCE=${SOURCE_DIR})
  run(${configure_example} -DMONO_SOURCE=${SOURCE_DIR})
else()
  message(FATAL_ERROR "MODE must be install or subdirectory")
endif()
run(${CMAKE_COMMAND} --build ${WORK_DIR}/build)
run(${WORK_DIR}/build/consumer ${WORK_DIR})
run(${CMAKE_COMMAND} -E env CONSUMER_WORK_DIR=${WORK_DIR} ${WORK_DIR}/build/consumer_gtest)
run(${CMAKE_COMMAND} --build ${WORK_DIR}/example)
if(NOT EXISTS ${WORK_DIR}/example/example_scene.so)
  message(FATAL_ERROR "the example scene was not built")
endif()
if(MODE STREQUAL "install")
  # The installed preview runs the scene (through its installed runner), and
  # the scene's _preview target names it.
  file(RENAME ${WORK_DIR}/prefix ${WORK_DIR}/moved)
  run(${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0 ${WORK_DIR}/moved/bin/mono-preview
      --headless --ticks 2 --frames ${relocated_frames} --scene ${WORK_DIR}/example/example_scene.so)
  file(RENAME ${WORK_DIR}/moved ${WORK_DIR}/prefix)
  if(NOT EXISTS ${relocated_frames}/tick-0002.png)
    message(FATAL_ERROR "the relocated preview wrote no frames")
  endif()
  file(READ ${WORK_DIR}/example/build.ninja targets)
  if(NOT targets MATCHES "build example_scene_preview:")
    message(FATAL_ERROR "no example_scene_preview target")
  endif()
endif()
# Its frames against its golden images.
run(${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0
    ${CTEST} --test-dir ${WORK_DIR}/example --output-on-failure)

# The changed picture is converted again and the consumer rebuilt with it.
file(WRITE ${assets}/mark.pbm "P1\n3 1\n011\n")
run(${CMAKE_COMMAND} --build ${WORK_DIR}/build)
run(${WORK_DIR}/build/consumer ${WORK_DIR} changed)
