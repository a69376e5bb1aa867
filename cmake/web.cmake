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
# WebAssembly's 128-bit SIMD, which the compiler's vectoriser uses for the pattern generators' loops
# as the native build uses SSE2: measured on this machine, the Display test's frames take 40 % less
# time with it, bringing them to the native build's (docs/web.md). Every current browser has it (Chrome
# and Firefox since 2021, Safari since 16.4); page.js says so in one sentence where it is missing.
add_compile_options(-msimd128)
add_link_options(-pthread)

# The benchmark's libraries and the emulated handheld, as in the native build.
quorvane_layers()

# Header-only libraries come from the host's Debian packages, through a folder of their own: the
# host's whole /usr/include must not mix with emscripten's system headers.
find_path(QUORVANE_NLOHMANN_JSON nlohmann/json.hpp PATHS /usr/include NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(NOT QUORVANE_NLOHMANN_JSON)
  message(FATAL_ERROR "nlohmann/json.hpp is missing (Debian package nlohmann-json3-dev): run scripts/install-deps")
endif()
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/host-headers)
file(CREATE_LINK ${QUORVANE_NLOHMANN_JSON}/nlohmann ${CMAKE_BINARY_DIR}/host-headers/nlohmann SYMBOLIC)

# The front end of the page: the folders cmake/frontend.cmake lets the web build (no SDL, no libpng,
# no CLI11), over the whole device as natively.
quorvane_frontend_library(web)
target_include_directories(q_frontend SYSTEM PUBLIC ${CMAKE_BINARY_DIR}/host-headers)

# Files copied into the site as they are (the page, the probe's page), so that editing one needs no
# configure step.
set(copied)
function(quorvane_web_copy source destination)
  add_custom_command(OUTPUT ${destination} DEPENDS ${source}
    COMMAND ${CMAKE_COMMAND} -E copy ${source} ${destination} VERBATIM)
  set(copied ${copied} ${destination} PARENT_SCOPE)
endfunction()
file(GLOB page_files CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/src/frontend/web/*.html
     ${CMAKE_CURRENT_SOURCE_DIR}/src/frontend/web/*.js ${CMAKE_CURRENT_SOURCE_DIR}/src/frontend/web/*.css
     ${CMAKE_CURRENT_SOURCE_DIR}/src/frontend/web/*.webmanifest)
foreach(file ${page_files})
  get_filename_component(name ${file} NAME)
  quorvane_web_copy(${file} ${QUORVANE_WEB_DIR}/${name})
endforeach()
# The manifest's icons and the page's own, from the program's pixel art (tools/make_icon's files).
foreach(size 32 192 512)
  quorvane_web_copy(${CMAKE_CURRENT_SOURCE_DIR}/packaging/icons/hicolor/${size}x${size}/apps/quorvane.png
                    ${QUORVANE_WEB_DIR}/icons/quorvane-${size}.png)
endforeach()
# The project's README, which the page's introduction links to, as plain text every browser shows.
quorvane_web_copy(${CMAKE_CURRENT_SOURCE_DIR}/README.md ${QUORVANE_WEB_DIR}/README.txt)
# The results view's charting library (third_party/, pinned in web/package.json) with its licences,
# under lib/; results_view.js loads it when the first result is shown.
foreach(pair chartjs/chart.umd.min.js:chart.umd.min.js chartjs/LICENSE.md:chart.LICENSE.txt
        chartjs/LICENSE-kurkle-color:kurkle-color.LICENSE.txt
        chartjs-chart-error-bars/index.umd.min.js:chartjs-chart-error-bars.umd.min.js
        chartjs-chart-error-bars/LICENSE:chartjs-chart-error-bars.LICENSE.txt)
  string(REPLACE ":" ";" pair ${pair})
  list(GET pair 0 from)
  list(GET pair 1 to)
  quorvane_web_copy(${CMAKE_CURRENT_SOURCE_DIR}/third_party/${from} ${QUORVANE_WEB_DIR}/lib/${to})
endforeach()
quorvane_web_copy(${CMAKE_CURRENT_SOURCE_DIR}/tests/web/probe/thread-probe.html ${QUORVANE_WEB_DIR}/tests/thread-probe.html)
quorvane_web_copy(${CMAKE_CURRENT_SOURCE_DIR}/perf/web/timer-probe.html ${QUORVANE_WEB_DIR}/perf/timer-probe.html)
add_custom_target(web_page ALL DEPENDS ${copied})

# The device's files, packed. The packer reads the whole device/ folder, so it reruns when any file
# in it changes.
file(GLOB_RECURSE device_files CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/device/*)
add_custom_command(
  OUTPUT ${QUORVANE_WEB_DIR}/quorvane.data ${QUORVANE_WEB_DIR}/quorvane-data.js
  DEPENDS ${device_files} ${CMAKE_CURRENT_SOURCE_DIR}/cmake/web_pack_stable.cmake
  WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${QUORVANE_WEB_DIR}
  COMMAND ${CMAKE_COMMAND} -E chdir ${QUORVANE_WEB_DIR}
          python3 ${EMSCRIPTEN_ROOT_PATH}/tools/file_packager.py quorvane.data
          --preload ${CMAKE_CURRENT_SOURCE_DIR}/device@/device --js-output=quorvane-data.js --no-node
  COMMAND ${CMAKE_COMMAND} -DLOADER=${QUORVANE_WEB_DIR}/quorvane-data.js -DDATA=${QUORVANE_WEB_DIR}/quorvane.data
          -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/web_pack_stable.cmake
  COMMENT "Packing the device's files into quorvane.data"
  VERBATIM)
add_custom_target(web_device_files ALL DEPENDS ${QUORVANE_WEB_DIR}/quorvane.data)

# Link options every program of the site shares: a web page and its workers only, memory of fixed
# size (growing shared memory slows every access from JavaScript), and the file system that the
# packed device files are loaded into. Each program also sizes its pool of threads made at start-up
# (-sPTHREAD_POOL_SIZE): a thread started later waits until the main thread yields to the browser.
set(QUORVANE_WEB_LINK_OPTIONS
  -sENVIRONMENT=web,worker -sEXIT_RUNTIME=0 -sFORCE_FILESYSTEM)

# The program of the page: quorvane.js + quorvane.wasm. The page sizes its thread pool
# (Module.quorvanePoolSize, set by boot.js): one thread for the handheld, four for a bench (the
# handheld, the bench's driver and frame hasher, one spare); a thread beyond the pool starts once the
# main thread yields. The program starts without waiting for the pool (PTHREAD_POOL_DELAY_LOAD): its
# workers load beside main(), and the handheld's thread starts when its worker is ready (docs/web.md
# has the figures). Memory: the device and its frames need about 15 MB natively; 128 MB leaves room
# for the frame slots and the threads' stacks.
add_executable(quorvane_web ${CMAKE_CURRENT_SOURCE_DIR}/src/frontend/web/web_main.cpp)
target_link_libraries(quorvane_web PRIVATE q_frontend)
target_link_options(quorvane_web PRIVATE ${QUORVANE_WEB_LINK_OPTIONS} -sINITIAL_MEMORY=128MB -sPTHREAD_POOL_SIZE=Module.quorvanePoolSize
  -sPTHREAD_POOL_DELAY_LOAD
  -sEXPORTED_RUNTIME_METHODS=ccall,UTF8ToString)
set_target_properties(quorvane_web PROPERTIES OUTPUT_NAME quorvane SUFFIX .js
  RUNTIME_OUTPUT_DIRECTORY ${QUORVANE_WEB_DIR})

# The thread probe: a test program (tests/web/probe), served at tests/thread-probe.html.
add_executable(thread_probe ${CMAKE_CURRENT_SOURCE_DIR}/tests/web/probe/thread_probe.cpp)
target_link_options(thread_probe PRIVATE ${QUORVANE_WEB_LINK_OPTIONS} -sINITIAL_MEMORY=64MB -sPTHREAD_POOL_SIZE=2)
set_target_properties(thread_probe PROPERTIES OUTPUT_NAME thread-probe SUFFIX .js
  RUNTIME_OUTPUT_DIRECTORY ${QUORVANE_WEB_DIR}/tests)

# The service worker (sw.js, from src/frontend/web/sw.js.in), written last: it names the build by the
# hashes of every other file of the site, which it keeps for use without the network.
add_custom_command(
  OUTPUT ${QUORVANE_WEB_DIR}/sw.js
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/src/frontend/web/sw.js.in ${CMAKE_CURRENT_SOURCE_DIR}/cmake/web_offline.cmake
          ${copied} ${QUORVANE_WEB_DIR}/quorvane.data ${QUORVANE_WEB_DIR}/quorvane-data.js quorvane_web
  COMMAND ${CMAKE_COMMAND} -DSITE=${QUORVANE_WEB_DIR} -DTEMPLATE=${CMAKE_CURRENT_SOURCE_DIR}/src/frontend/web/sw.js.in
          -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/web_offline.cmake
  COMMENT "Writing the service worker of this build (sw.js)"
  VERBATIM)
add_custom_target(web_service_worker ALL DEPENDS ${QUORVANE_WEB_DIR}/sw.js)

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

# The page's 1 ms timer, measured (perf/web): served at perf/timer-probe.html.
add_executable(timer_probe ${CMAKE_CURRENT_SOURCE_DIR}/perf/web/timer_probe.cpp)
target_include_directories(timer_probe PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/perf)
target_link_libraries(timer_probe PRIVATE q_handheld q_platform)
target_link_options(timer_probe PRIVATE ${QUORVANE_WEB_LINK_OPTIONS} -sINITIAL_MEMORY=64MB -sPTHREAD_POOL_SIZE=2
  -sEXPORTED_RUNTIME_METHODS=UTF8ToString)
set_target_properties(timer_probe PROPERTIES OUTPUT_NAME timer-probe SUFFIX .js
  RUNTIME_OUTPUT_DIRECTORY ${QUORVANE_WEB_DIR}/perf)
