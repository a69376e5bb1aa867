# Checks that each vendored file under third_party/ is exactly the file of the node package that
# web/package-lock.json pins, as installed in web/node_modules; prints "SKIP:" when the web's node
# packages are not installed (scripts/install-deps --web installs them).
#   cmake -DSOURCE_DIR=... -P check_vendored.cmake
set(pairs
  "third_party/chartjs/chart.umd.min.js|web/node_modules/chart.js/dist/chart.umd.min.js"
  "third_party/chartjs-chart-error-bars/index.umd.min.js|web/node_modules/chartjs-chart-error-bars/build/index.umd.min.js")
foreach(pair IN LISTS pairs)
  string(REPLACE "|" ";" pair "${pair}")
  list(GET pair 0 vendored)
  list(GET pair 1 installed)
  if(NOT EXISTS "${SOURCE_DIR}/${installed}")
    message("SKIP: ${installed} is not installed (scripts/install-deps --web)")
    return()
  endif()
  file(SHA256 "${SOURCE_DIR}/${vendored}" ours)
  file(SHA256 "${SOURCE_DIR}/${installed}" theirs)
  if(NOT ours STREQUAL theirs)
    message(FATAL_ERROR "${vendored} is not the pinned package's ${installed}: copy it again "
                        "(third_party/README.md says how)")
  endif()
endforeach()
message("the vendored files are the pinned packages' files")
