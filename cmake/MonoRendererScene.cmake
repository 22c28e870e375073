# mono_add_scene(<target> <source or object library>...)
#
# Builds a scene for the preview (see preview/scene.h): a shared library
# <target>.so made of the sources and the renderer, exporting only the
# scene's functions and the interface version it was built for. Also adds
# <target>_preview, which builds the scene and opens it in mono-preview
# (MonoRenderer::preview):
#
#   cmake --build build --target <target>_preview
#
# MONO_PREVIEW_ARGS (a list, empty by default) adds options to that run,
# e.g. -DMONO_PREVIEW_ARGS="--scale;3;--theme;paper".
#
# An object library (add_library(<name> OBJECT ...)) in place of sources puts
# its objects into the scene, so that a test can link the same objects
# without compiling them again; it is made position-independent, with the
# scene's hidden symbols. Link it to MonoRenderer::renderer yourself.
set(MONO_SCENE_ABI_SOURCE ${CMAKE_CURRENT_LIST_DIR}/scene_abi.cpp CACHE INTERNAL
    "Source that gives every scene the interface version it was built for")
set(MONO_PREVIEW_ARGS "" CACHE STRING "Options that <scene>_preview targets give mono-preview")

function(mono_add_scene target)
  if(ARGC LESS 2)
    message(FATAL_ERROR "mono_add_scene(${target}) needs at least one source")
  endif()
  set(sources)
  set(objects)
  foreach(item IN LISTS ARGN)
    if(TARGET ${item})
      get_target_property(type ${item} TYPE)
      if(NOT type STREQUAL "OBJECT_LIBRARY")
        message(FATAL_ERROR "mono_add_scene(${target}): ${item} is a target but no object library")
      endif()
      list(APPEND objects ${item})
    else()
      list(APPEND sources ${item})
    endif()
  endforeach()
  add_library(${target} MODULE ${sources} ${MONO_SCENE_ABI_SOURCE})
  target_link_libraries(${target} PRIVATE MonoRenderer::renderer ${objects})
  set_target_properties(${target} PROPERTIES
    PREFIX ""
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  if(objects)
    set_target_properties(${objects} PROPERTIES
      POSITION_INDEPENDENT_CODE ON
      CXX_VISIBILITY_PRESET hidden
      VISIBILITY_INLINES_HIDDEN ON)
  endif()
  # The renderer's own symbols stay inside the scene.
  target_link_options(${target} PRIVATE "LINKER:--exclude-libs,ALL")

  if(TARGET MonoRenderer::preview)
    add_custom_target(${target}_preview
      COMMAND MonoRenderer::preview --scene $<TARGET_FILE:${target}> ${MONO_PREVIEW_ARGS}
      DEPENDS ${target}
      USES_TERMINAL
      COMMENT "Showing ${target} in mono-preview"
      VERBATIM)
  else()
    add_custom_target(${target}_preview
      COMMAND ${CMAKE_COMMAND} -E echo
              "${target}_preview: mono-preview is not part of this build (MonoRenderer::preview)"
      COMMAND ${CMAKE_COMMAND} -E false
      DEPENDS ${target}
      VERBATIM)
  endif()
endfunction()
