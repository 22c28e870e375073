# The check program, built alike by the device build and its host twin; both
# add the fixtures (testing/, mono_fixtures) first.
function(add_check_program name)
  set(root ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../..)
  set(sources ${root}/device/tests/checks.cpp ${root}/device/tests/sequences.cpp)
  if(COMMAND add_device_program)
    add_device_program(${name} ${sources})
  else()
    add_executable(${name} ${sources})
    target_compile_options(${name} PRIVATE -Wall -Wextra -Wpedantic -Wconversion
                                           $<$<BOOL:${MONO_WERROR}>:-Werror>)
  endif()
  target_include_directories(${name} PRIVATE ${root})
  target_link_libraries(${name} PRIVATE mono_fixtures renderer)
  # Float steps exactly as the renderer's own tests take them.
  target_compile_options(${name} PRIVATE -ffp-contract=off -fno-fast-math)
endfunction()
