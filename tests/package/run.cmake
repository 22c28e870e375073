# Configures, builds and runs a project that uses the renderer and its
# golden-image library the way other projects do.
#   cmake -DMODE=install|subdirectory|example-scene -DSOURCE_DIR=... -DBUILD_DIR=...
#         -DWORK_DIR=... -DCXX=... -DFLAGS=... -P run.cmake
# install: installs the renderer from BUILD_DIR into WORK_DIR/prefix and lets
# the consumer find_package it; subdirectory: the consumer adds SOURCE_DIR;
# example-scene: examples/scene against BUILD_DIR as a package, with its
# golden-image tests.
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "failed (${result}): ${ARGN}")
  endif()
endfunction()

set(project ${SOURCE_DIR}/tests/package/consumer)
if(MODE STREQUAL "example-scene")
  set(project ${SOURCE_DIR}/examples/scene)
endif()
set(configure ${CMAKE_COMMAND} -S ${project} -B ${WORK_DIR}/build -G Ninja
    -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_CXX_FLAGS=${FLAGS} -DCMAKE_EXE_LINKER_FLAGS=${FLAGS}
    -DCMAKE_SHARED_LINKER_FLAGS=${FLAGS} -DCMAKE_MODULE_LINKER_FLAGS=${FLAGS})
if(MODE STREQUAL "install")
  run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${WORK_DIR}/prefix)
  run(${configure} -DCMAKE_PREFIX_PATH=${WORK_DIR}/prefix)
elseif(MODE STREQUAL "subdirectory")
  run(${configure} -DMONO_RENDERER_SOURCE=${SOURCE_DIR})
elseif(MODE STREQUAL "example-scene")
  run(${configure} -DCMAKE_PREFIX_PATH=${BUILD_DIR})
else()
  message(FATAL_ERROR "MODE must be install, subdirectory or example-scene")
endif()
run(${CMAKE_COMMAND} --build ${WORK_DIR}/build)
if(MODE STREQUAL "example-scene")
  run(${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0
      ${CMAKE_CTEST_COMMAND} --test-dir ${WORK_DIR}/build --output-on-failure)
else()
  run(${WORK_DIR}/build/consumer ${WORK_DIR})
  run(${CMAKE_COMMAND} -E env CONSUMER_WORK_DIR=${WORK_DIR} ${WORK_DIR}/build/consumer_gtest)
endif()
