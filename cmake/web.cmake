# The web build (preset `web`, toolchain cmake/web-toolchain.cmake): the page, its program and the
# device's files, written to QUORVANE_WEB_DIR (build/web), which is exactly what a web server serves.
#
# - Every library and program is compiled with -pthread: the handheld runs on a thread of its own,
#   which in a browser is a worker sharing the program's memory (SharedArrayBuffer).
# - No emscripten "ports" (SDL2, FreeType, ...): they would download at build time. The page draws
#   the screen and reads input itself.
# - The device's files are packed once into quorvane.data + quorvane-data.js, shared by every program
#   of the site and mounted at /device in its file system.
# - The tests under tests/web/ drive the site in Debian's Chromium through puppeteer-core (web/).

set(QUORVANE_WEB_DIR ${CMAKE_CURRENT_SOURCE_DIR}/build/web CACHE PATH "Where the web build writes the site")

# EM_ASM blocks name their arguments $0, $1, ...
add_compile_options(-pthread -Wno-dollar-in-identifier-extension)
add_link_options(-pthread)

# The libraries that build for the web today: the benchmark's, which see only src/platform.
foreach(name platform gfx bench engine3d app)
  quorvane_library(${name})
endforeach()
target_link_libraries(q_gfx PUBLIC q_platform)
target_link_libraries(q_engine3d PUBLIC q_gfx)
target_link_libraries(q_bench PUBLIC q_gfx q_engine3d)
target_link_libraries(q_app PUBLIC q_bench)
quorvane_layer_views(platform gfx engine3d bench app)

# Files copied into the site as they are (the page, the probe's page), so that editing one needs no
# configure step.
set(copied)
function(quorvane_web_copy source destination)
  add_custom_command(OUTPUT ${destination} DEPENDS ${source}
    COMMAND ${CMAKE_COMMAND} -E copy ${source} ${destination} VERBATIM)
  set(copied ${copied} ${destination} PARENT_SCOPE)
endfunction()
file(GLOB page_files CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/src/frontend/web/*.html
     ${CMAKE_CURRENT_SOURCE_DIR}/src/frontend/web/*.js ${CMAKE_CURRENT_SOURCE_DIR}/src/frontend/web/*.css)
foreach(file ${page_files})
  get_filename_component(name ${file} NAME)
  quorvane_web_copy(${file} ${QUORVANE_WEB_DIR}/${name})
endforeach()
quorvane_web_copy(${CMAKE_CURRENT_SOURCE_DIR}/tests/web/probe/thread-probe.html ${QUORVANE_WEB_DIR}/tests/thread-probe.html)
add_custom_target(web_page ALL DEPENDS ${copied})

# The device's files, packed. The packer reads the whole device/ folder, so it reruns when any file
# in it changes.
file(GLOB_RECURSE device_files CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/device/*)
add_custom_command(
  OUTPUT ${QUORVANE_WEB_DIR}/quorvane.data ${QUORVANE_WEB_DIR}/quorvane-data.js
  DEPENDS ${device_files}
  WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${QUORVANE_WEB_DIR}
  COMMAND ${CMAKE_COMMAND} -E chdir ${QUORVANE_WEB_DIR}
          python3 ${EMSCRIPTEN_ROOT_PATH}/tools/file_packager.py quorvane.data
          --preload ${CMAKE_CURRENT_SOURCE_DIR}/device@/device --js-output=quorvane-data.js --no-node
  COMMENT "Packing the device's files into quorvane.data"
  VERBATIM)
add_custom_target(web_device_files ALL DEPENDS ${QUORVANE_WEB_DIR}/quorvane.data)

# Link options every program of the site shares: a web page and its workers only, memory of fixed
# size (growing shared memory slows every access from JavaScript), and the file system that the
# packed device files are loaded into. Each program also sizes its pool of threads made at start-up
# (-sPTHREAD_POOL_SIZE): a thread started later waits until the main thread yields to the browser.
set(QUORVANE_WEB_LINK_OPTIONS
  -sENVIRONMENT=web,worker -sEXIT_RUNTIME=0 -sINITIAL_MEMORY=64MB -sFORCE_FILESYSTEM)

# The thread probe: a test program (tests/web/probe), served at tests/thread-probe.html.
add_executable(thread_probe ${CMAKE_CURRENT_SOURCE_DIR}/tests/web/probe/thread_probe.cpp)
target_link_options(thread_probe PRIVATE ${QUORVANE_WEB_LINK_OPTIONS} -sPTHREAD_POOL_SIZE=2)
set_target_properties(thread_probe PROPERTIES OUTPUT_NAME thread-probe SUFFIX .js
  RUNTIME_OUTPUT_DIRECTORY ${QUORVANE_WEB_DIR}/tests)

# Browser tests: each tests/web/*.test.mjs is one test, run by node against the built site.
if(QUORVANE_TESTS)
  enable_testing()
  find_program(QUORVANE_NODE node REQUIRED)
  file(GLOB web_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/web/*.test.mjs)
  foreach(script ${web_tests})
    get_filename_component(name ${script} NAME_WE)
    add_test(NAME web.${name} COMMAND ${QUORVANE_NODE} ${script})
    set_tests_properties(web.${name} PROPERTIES TIMEOUT 300 RESOURCE_LOCK browser
      ENVIRONMENT "QUORVANE_WEB_DIR=${QUORVANE_WEB_DIR};QUORVANE_SOURCE_DIR=${CMAKE_CURRENT_SOURCE_DIR}")
  endforeach()
endif()
