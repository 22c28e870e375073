# Configures and builds examples/scene against this build tree as a package
# and runs its golden-image tests.
#   cmake -DSOURCE_DIR=... -DBUILD_DIR=... -DWORK_DIR=... -DCXX=... -DFLAGS=... -P example_scene.cmake
file(REMOVE_RECURSE ${WORK_DIR})

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "failed (${result}): ${ARGN}")
  endif()
endfunction()

run(${CMAKE_COMMAND} -S ${SOURCE_DIR}/examples/scene -B ${WORK_DIR} -G Ninja
    -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_CXX_FLAGS=${FLAGS} -DCMAKE_EXE_LINKER_FLAGS=${FLAGS}
    -DCMAKE_SHARED_LINKER_FLAGS=${FLAGS} -DCMAKE_MODULE_LINKER_FLAGS=${FLAGS}
    -DCMAKE_PREFIX_PATH=${BUILD_DIR})
run(${CMAKE_COMMAND} --build ${WORK_DIR})
run(${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0
    ${CMAKE_CTEST_COMMAND} --test-dir ${WORK_DIR} --output-on-failure)
