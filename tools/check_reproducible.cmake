# Runs GENERATOR into OUTPUT and compares each of FILES (a ;-list) there byte for byte with its copy
# in COMMITTED; REMAKE says how to remake them. A generator's exit status 3 means its sources are not
# installed: the test then says SKIP (the test's SKIP_REGULAR_EXPRESSION) instead of failing.
file(REMOVE_RECURSE "${OUTPUT}")
file(MAKE_DIRECTORY "${OUTPUT}")
execute_process(COMMAND "${GENERATOR}" "${OUTPUT}" RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE why)
if(status EQUAL 3)
  message("SKIP: ${why}")
  return()
elseif(NOT status EQUAL 0)
  message(FATAL_ERROR "${GENERATOR} failed (${status}): ${why}")
endif()
foreach(name IN LISTS FILES)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${OUTPUT}/${name}" "${COMMITTED}/${name}"
                  RESULT_VARIABLE differs)
  if(NOT differs EQUAL 0)
    message(FATAL_ERROR "${name} differs from what the generator makes; remake it with ${REMAKE} and commit it")
  endif()
endforeach()
