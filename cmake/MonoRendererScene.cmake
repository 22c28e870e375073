# mono_add_scene(<target> <source or object library>...)
#
# Builds a scene for the preview (see preview/scene.h): a shared library
# <target>.so made of the sources and the renderer, exporting only the
# scene's functions and the interface version it was built for. Show it
# with `emulator --scene <path of <target>.so>`.
#
# An object library (add_library(<name> OBJECT ...)) in place of sources puts
# its objects into the scene, so that a test can link the same objects
# without compiling them again; it is made position-independent, with the
# scene's hidden symbols. Link it to MonoRenderer::renderer yourself.
set(MONO_SCENE_ABI_SOURCE ${CMAKE_CURRENT_LIST_DIR}/scene_abi.cpp CACHE INTERNAL
    "Source that gives every scene the interface version it was built for")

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
endfunction()
