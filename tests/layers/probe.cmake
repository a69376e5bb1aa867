# Builds one layer probe and checks the outcome: "refused" must fail because HEADER cannot be found,
# "allowed" must build.
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target ${TARGET}
  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(EXPECTED STREQUAL "allowed")
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${TARGET} should build, but:\n${output}")
  endif()
elseif(status EQUAL 0)
  message(FATAL_ERROR "${TARGET} built: the library can see ${HEADER}")
elseif(NOT output MATCHES "${HEADER}: No such file or directory")
  message(FATAL_ERROR "${TARGET} failed, but not because ${HEADER} is out of sight:\n${output}")
endif()
