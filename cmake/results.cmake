# What the results of a run carry from the build, for src/frontend/results/.
#
# quorvane_build_info(TARGET): TARGET compiles src/frontend/results/build_info.cpp, which includes
#   quorvane_build_info.h; a step that runs before TARGET on every build writes it
#   (cmake/write_build_info.cmake): the version, build type, compiler, the main flags (the build type's,
#   CMAKE_CXX_FLAGS and the global compile options other than warnings) and the git commit.
# Both the native and the web build call these.

function(quorvane_build_info target)
  find_package(Git QUIET)
  string(TOUPPER "${CMAKE_BUILD_TYPE}" type)
  get_directory_property(options DIRECTORY ${PROJECT_SOURCE_DIR} COMPILE_OPTIONS)
  list(FILTER options EXCLUDE REGEX "^-W")
  string(JOIN " " flags ${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${type}} ${options})
  string(REGEX REPLACE "  +" " " flags "${flags}")
  string(STRIP "${flags}" flags)
  set(folder ${CMAKE_BINARY_DIR}/generated)
  add_custom_target(${target}_build_info
    BYPRODUCTS ${folder}/quorvane_build_info.h
    COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -DOUTPUT=${folder}/quorvane_build_info.h
            -DGIT=${GIT_EXECUTABLE} -DVERSION=${PROJECT_VERSION} -DBUILD_TYPE=${CMAKE_BUILD_TYPE}
            "-DCOMPILER=${CMAKE_CXX_COMPILER_ID} ${CMAKE_CXX_COMPILER_VERSION}" "-DFLAGS=${flags}"
            -P ${PROJECT_SOURCE_DIR}/cmake/write_build_info.cmake
    COMMENT "Reading the build's version and commit"
    VERBATIM)
  add_dependencies(${target} ${target}_build_info)
  # Only the one file sees the generated folder, so the others' command lines stay as they are.
  set_source_files_properties(${PROJECT_SOURCE_DIR}/src/frontend/results/build_info.cpp
    TARGET_DIRECTORY ${target} PROPERTIES INCLUDE_DIRECTORIES ${folder})
endfunction()

# quorvane_chart_library(TARGET): TARGET gets results::ChartJsScript() and ChartErrorBarsScript()
#   (src/frontend/results/chart_library.h), the vendored charting library's files under third_party/
#   as strings, for an HTML report that opens offline. Only the native program writes reports; the web
#   page can load the same files from its site.
function(quorvane_chart_library target)
  set(folder ${CMAKE_BINARY_DIR}/generated)
  set(generated)
  foreach(pair "ChartJsScript:chartjs/chart.umd.min.js"
               "ChartErrorBarsScript:chartjs-chart-error-bars/index.umd.min.js")
    string(REPLACE ":" ";" pair "${pair}")
    list(GET pair 0 function)
    list(GET pair 1 file)
    set(output ${folder}/${function}.cpp)
    add_custom_command(OUTPUT ${output}
      DEPENDS ${PROJECT_SOURCE_DIR}/third_party/${file} ${PROJECT_SOURCE_DIR}/cmake/embed_text.cmake
      COMMAND ${CMAKE_COMMAND} -DINPUT=${PROJECT_SOURCE_DIR}/third_party/${file} -DOUTPUT=${output}
              -DNAMESPACE=results -DFUNCTION=${function} -P ${PROJECT_SOURCE_DIR}/cmake/embed_text.cmake
      COMMENT "Embedding third_party/${file}"
      VERBATIM)
    list(APPEND generated ${output})
  endforeach()
  # One literal of the whole file: GCC and Clang take any length, Clang still warns past 64 KiB.
  set_source_files_properties(${generated} TARGET_DIRECTORY ${target} PROPERTIES COMPILE_OPTIONS -Wno-overlength-strings)
  target_sources(${target} PRIVATE ${generated})
endfunction()
