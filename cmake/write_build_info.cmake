# Writes OUTPUT, the header that says what this build is, for src/frontend/results/build_info.cpp.
# cmake/results.cmake runs it on every build, because a commit changes nothing CMake watches: the
# program's version, build type, compiler and flags (as configured), its commit and `git describe
# --always --dirty` when SOURCE_DIR is the top of a git checkout and GIT names git, else "unknown".
# The file is rewritten only when it changes, so that nothing recompiles otherwise.
#   cmake -DSOURCE_DIR=... -DOUTPUT=... -DGIT=... -DVERSION=... -DBUILD_TYPE=... -DCOMPILER=...
#         -DFLAGS=... -P write_build_info.cmake

set(commit unknown)
set(describe unknown)
# Reading the state of the work tree must not take git's index lock from under a person's git.
set(ENV{GIT_OPTIONAL_LOCKS} 0)
function(git_line out)
  execute_process(COMMAND "${GIT}" -C "${SOURCE_DIR}" ${ARGN} OUTPUT_VARIABLE line RESULT_VARIABLE status
                  OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(status EQUAL 0 AND NOT line STREQUAL "")
    set(${out} "${line}" PARENT_SCOPE)
  endif()
endfunction()
if(GIT AND EXISTS "${SOURCE_DIR}")
  set(top "")
  git_line(top rev-parse --show-toplevel)
  if(NOT top STREQUAL "")
    file(REAL_PATH "${top}" top)
    file(REAL_PATH "${SOURCE_DIR}" source)
    if(top STREQUAL source)
      git_line(commit rev-parse HEAD)
      git_line(describe describe --always --dirty)
    endif()
  endif()
endif()

function(c_string out value)
  string(REPLACE "\\" "\\\\" value "${value}")
  string(REPLACE "\"" "\\\"" value "${value}")
  set(${out} "\"${value}\"" PARENT_SCOPE)
endfunction()
set(text "// Made by cmake/write_build_info.cmake at build time: do not edit.\n#pragma once\n")
foreach(pair VERSION:VERSION BUILD_TYPE:BUILD_TYPE COMPILER:COMPILER FLAGS:FLAGS COMMIT:commit DESCRIBE:describe)
  string(REPLACE ":" ";" pair "${pair}")
  list(GET pair 0 name)
  list(GET pair 1 variable)
  c_string(value "${${variable}}")
  string(APPEND text "#define QUORVANE_BUILD_${name} ${value}\n")
endforeach()

set(old "")
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" old)
endif()
if(NOT old STREQUAL text)
  file(WRITE "${OUTPUT}" "${text}")
endif()
