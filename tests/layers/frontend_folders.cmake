cmake_minimum_required(VERSION 3.25)
# The front end's folder rule (cmake/frontend.cmake), run with `cmake -P`: a source of a shared
# folder goes into both builds, one of sdl/ or batch/ only into the native one, one of web/wasm/ only
# into the web one, the two programs into neither library; a source in a folder of no list stops
# the configure step with one line that names it. The last case runs in a cmake of its own.
include(${SOURCE_DIR}/cmake/frontend.cmake)

set(files main.cpp web/web_main.cpp frame_hash.cpp core/frame_mailbox.cpp results/statistics.cpp sdl/window.cpp
          batch/runner.cpp web/page_query.cpp web/wasm/no_png.cpp)
quorvane_frontend_sort(native native ${files})
quorvane_frontend_sort(web web ${files})
set(want_native frame_hash.cpp core/frame_mailbox.cpp results/statistics.cpp sdl/window.cpp batch/runner.cpp web/page_query.cpp)
set(want_web frame_hash.cpp core/frame_mailbox.cpp results/statistics.cpp web/page_query.cpp web/wasm/no_png.cpp)
if(NOT native STREQUAL want_native)
  message(FATAL_ERROR "native sources: ${native}")
endif()
if(NOT web STREQUAL want_web)
  message(FATAL_ERROR "web sources: ${web}")
endif()

file(WRITE ${WORK_DIR}/stray.cmake "cmake_minimum_required(VERSION 3.25)\ninclude(${SOURCE_DIR}/cmake/frontend.cmake)\nquorvane_frontend_sort(native out frame_hash.cpp gamepad/pad.cpp)\n")
execute_process(COMMAND ${CMAKE_COMMAND} -P ${WORK_DIR}/stray.cmake RESULT_VARIABLE status ERROR_VARIABLE said)
if(status EQUAL 0 OR NOT said MATCHES "src/frontend/gamepad/pad.cpp is in a folder of no list")
  message(FATAL_ERROR "a stray source was not refused: ${status} ${said}")
endif()
