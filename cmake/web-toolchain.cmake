# The toolchain of the web build (preset `web`): Debian's emscripten, with two things its package
# leaves to the user.
# - Its JavaScript optimiser (run at link time) needs the `acorn` module, which Debian installs for
#   its own node under /usr/share/nodejs; a node from elsewhere finds it only through NODE_PATH, so
#   every link step runs with NODE_PATH pointing there.
# - Its CMake platform file lives inside the package, not on CMake's module path.
set(QUORVANE_EMSCRIPTEN_PLATFORM /usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)
if(NOT EXISTS ${QUORVANE_EMSCRIPTEN_PLATFORM})
  message(FATAL_ERROR "emscripten is not installed: run scripts/install-deps --web (or `make web`)")
endif()
include(${QUORVANE_EMSCRIPTEN_PLATFORM})

find_path(QUORVANE_NODE_MODULES acorn/package.json PATHS /usr/share/nodejs /usr/lib/nodejs NO_DEFAULT_PATH
          NO_CMAKE_FIND_ROOT_PATH)
if(NOT QUORVANE_NODE_MODULES)
  message(FATAL_ERROR "node's acorn module is missing (Debian package node-acorn): run scripts/install-deps --web")
endif()
set(CMAKE_C_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=${QUORVANE_NODE_MODULES})
set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=${QUORVANE_NODE_MODULES})
