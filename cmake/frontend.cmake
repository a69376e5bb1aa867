# The front end's sources, by folder, for the native and the web build alike. A folder builds in both
# builds, in the native one only (it needs SDL, libpng or CLI11), or in the web one only; main.cpp and
# web/web_main.cpp are the two programs. The configure step stops with one line when a front-end
# source lies in a folder of no list, so that a new file never silently misses a build.
#
#   folder      builds in    holds
#   (top)       both         the common pieces: output files, frame hashes, key mapping, ...
#   core        both         the front-end core: device use, frame mailbox, seam chain, the bench run
#   report      both         the bench's report: table, JSON, CSV, baseline
#   results     both         the results' statistics and the host's context
#   web         both         the page's front end (tested natively too)
#   sdl         native       the SDL window
#   batch       native       the command line's bench and script, the PNG encoder
#   web/wasm    web          the page's stand-ins for what the browser lacks (no libpng)
include(${CMAKE_CURRENT_LIST_DIR}/results.cmake)

set(QUORVANE_FRONTEND_BOTH "." core report results web)
set(QUORVANE_FRONTEND_NATIVE sdl batch)
set(QUORVANE_FRONTEND_WEB web/wasm)
set(QUORVANE_FRONTEND_PROGRAMS main.cpp web/web_main.cpp)

# The folder of a front-end source, relative to src/frontend ("." for the top).
function(quorvane_frontend_folder relative out)
  get_filename_component(folder ${relative} DIRECTORY)
  if(folder STREQUAL "")
    set(folder ".")
  endif()
  set(${out} ${folder} PARENT_SCOPE)
endfunction()

# Sorts `files` (paths relative to src/frontend) into the sources of `build` (native or web); stops
# with one line for a source in no list.
function(quorvane_frontend_sort build out)
  set(chosen)
  foreach(relative IN LISTS ARGN)
    if(relative IN_LIST QUORVANE_FRONTEND_PROGRAMS)
      continue()
    endif()
    quorvane_frontend_folder(${relative} folder)
    if(folder IN_LIST QUORVANE_FRONTEND_BOTH)
      list(APPEND chosen ${relative})
    elseif(folder IN_LIST QUORVANE_FRONTEND_NATIVE)
      if(build STREQUAL "native")
        list(APPEND chosen ${relative})
      endif()
    elseif(folder IN_LIST QUORVANE_FRONTEND_WEB)
      if(build STREQUAL "web")
        list(APPEND chosen ${relative})
      endif()
    else()
      message(FATAL_ERROR "front end: src/frontend/${relative} is in a folder of no list (cmake/frontend.cmake)")
    endif()
  endforeach()
  set(${out} ${chosen} PARENT_SCOPE)
endfunction()

# Emscripten's linker (lld) finds archive members in any order: a rescan group is a plain list there.
if(EMSCRIPTEN)
  set(CMAKE_CXX_LINK_GROUP_USING_RESCAN_SUPPORTED TRUE)
  set(CMAKE_CXX_LINK_GROUP_USING_RESCAN "" "")
endif()

# The front end's library of one build: q_frontend, from every source its folders allow.
function(quorvane_frontend_library build)
  file(GLOB_RECURSE all RELATIVE ${PROJECT_SOURCE_DIR}/src/frontend CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/frontend/*.cpp)
  quorvane_frontend_sort(${build} sources ${all})
  list(TRANSFORM sources PREPEND ${PROJECT_SOURCE_DIR}/src/frontend/)
  add_library(q_frontend STATIC ${sources})
  target_include_directories(q_frontend PUBLIC ${PROJECT_SOURCE_DIR}/src)
  # The whole device: the benchmark's libraries over the emulated handheld that implements the
  # platform. platform/services.cpp calls the window system and the window system reads
  # platform/resources: the two archives need each other, so the linker rescans them as a group.
  target_link_libraries(q_frontend PUBLIC q_app q_bench q_engine3d q_gfx "$<LINK_GROUP:RESCAN,q_handheld,q_platform>")
  target_compile_definitions(q_frontend PRIVATE QUORVANE_VERSION="${PROJECT_VERSION}")
  # results/build_info.cpp, common code, reads the header this step writes (cmake/results.cmake).
  quorvane_build_info(q_frontend)
endfunction()
