# mono_add_scene(<target> <source>...)
#
# Builds a scene for the preview (see preview/scene.h): a shared library
# <target>.so made of the sources and the renderer, exporting only the
# scene's functions and the interface version it was built for. Show it
# with `emulator --scene <path of <target>.so>`.
set(MONO_SCENE_ABI_SOURCE ${CMAKE_CURRENT_LIST_DIR}/scene_abi.cpp CACHE INTERNAL
    "Source that gives every scene the interface version it was built for")

function(mono_add_scene target)
  if(ARGC LESS 2)
    message(FATAL_ERROR "mono_add_scene(${target}) needs at least one source")
  endif()
  add_library(${target} MODULE ${ARGN} ${MONO_SCENE_ABI_SOURCE})
  target_link_libraries(${target} PRIVATE MonoRenderer::renderer)
  set_target_properties(${target} PROPERTIES
    PREFIX ""
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  # The renderer's own symbols stay inside the scene.
  target_link_options(${target} PRIVATE "LINKER:--exclude-libs,ALL")
endfunction()
