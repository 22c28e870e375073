# Writes the package folder, MonoPreview, and the same as a zip file,
# MonoPreview-<version>.zip, into OUT_DIR (packages/CMakeLists.txt):
#   cmake -DINPUTS=<file> -P assemble.cmake
# INPUTS sets SOURCE_DIR (the repository), OUT_DIR, VERSION, URL (may be
# empty), SOURCES (the renderer's sources, relative to SOURCE_DIR), WRITTEN
# (those of them that WRITTEN_DIR holds as written by this build: the
# proportional fonts' tables), PICTURE (the built-in picture's header) and
# STAMP (touched when all is in place).
#
# The folder is made under a temporary name and then takes the place of the
# one there; the zip is written beside it under a temporary name and renamed.
cmake_minimum_required(VERSION 3.25)
include(${INPUTS})
set(name MonoPreview)
set(package ${OUT_DIR}/${name})
set(work ${OUT_DIR}/.${name}.tmp)
set(here ${CMAKE_CURRENT_LIST_DIR})
file(REMOVE_RECURSE ${work})
file(MAKE_DIRECTORY ${work}/src)

function(copy from to)
  get_filename_component(dir ${to} DIRECTORY)
  file(MAKE_DIRECTORY ${dir})
  file(COPY_FILE ${from} ${to} RESULT failed)
  if(failed)
    message(FATAL_ERROR "cannot copy ${from} to ${to}: ${failed}")
  endif()
endfunction()

# The sources and headers below src/ as they are in the repository, so that
# they include one another as they do there; the sources this build writes
# take the place of theirs.
set(idf_sources "")
foreach(source ${SOURCES})
  if(source IN_LIST WRITTEN)
    copy(${WRITTEN_DIR}/${source} ${work}/src/${source})
  else()
    copy(${SOURCE_DIR}/${source} ${work}/src/${source})
  endif()
  string(APPEND idf_sources "    src/${source}\n")
endforeach()
file(GLOB headers RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/renderer/*.h ${SOURCE_DIR}/assets/*.h)
foreach(header ${headers})
  copy(${SOURCE_DIR}/${header} ${work}/src/${header})
endforeach()
get_filename_component(picture_name ${PICTURE} NAME)
copy(${PICTURE} ${work}/src/assets/${picture_name})
copy(${here}/MonoPreview.h ${work}/src/MonoPreview.h)
copy(${SOURCE_DIR}/LICENSE ${work}/LICENSE)
file(COPY ${here}/examples DESTINATION ${work})

# The manifests, each with the project's version.
set(MONO_VERSION ${VERSION})
set(MONO_URL "${URL}")
set(MONO_HOMEPAGE "")
set(MONO_IDF_URL "")
if(URL)
  set(MONO_HOMEPAGE "\n  \"homepage\": \"${URL}\",")
  set(MONO_IDF_URL "\nurl: \"${URL}\"")
endif()
string(REGEX REPLACE "\n$" "" MONO_IDF_SOURCES "${idf_sources}")
configure_file(${here}/library.properties.in ${work}/library.properties @ONLY)
configure_file(${here}/library.json.in ${work}/library.json @ONLY)
configure_file(${here}/idf_component.yml.in ${work}/idf_component.yml @ONLY)
configure_file(${here}/idf_CMakeLists.txt.in ${work}/CMakeLists.txt @ONLY)
configure_file(${here}/README.md.in ${work}/README.md @ONLY)

file(REMOVE_RECURSE ${package})
file(RENAME ${work} ${package})

set(zip ${name}-${VERSION}.zip)
# Zips of other versions go; one of this version is replaced by the rename.
file(GLOB old_zips ${OUT_DIR}/${name}-*.zip)
list(REMOVE_ITEM old_zips ${OUT_DIR}/${zip})
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf .${zip}.tmp --format=zip ${name}
                WORKING_DIRECTORY ${OUT_DIR} RESULT_VARIABLE failed)
if(failed)
  file(REMOVE ${OUT_DIR}/.${zip}.tmp)
  message(FATAL_ERROR "cannot write ${OUT_DIR}/${zip}")
endif()
if(old_zips)
  file(REMOVE ${old_zips})
endif()
file(RENAME ${OUT_DIR}/.${zip}.tmp ${OUT_DIR}/${zip})
file(TOUCH ${STAMP})
