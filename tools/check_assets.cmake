# Regenerates the data files into OUTPUT and compares them byte for byte with the COMMITTED ones.
file(REMOVE_RECURSE "${OUTPUT}")
file(MAKE_DIRECTORY "${OUTPUT}")
execute_process(COMMAND "${GENERATOR}" "${OUTPUT}" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "make_assets failed: ${status}")
endif()
foreach(name bull.3ds cowskin.tga)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${OUTPUT}/${name}" "${COMMITTED}/${name}"
                  RESULT_VARIABLE differs)
  if(NOT differs EQUAL 0)
    message(FATAL_ERROR "${name} differs from what make_assets makes; rebuild it with "
                        "`make_assets \"device/Program Files/Quorvane\"` and commit it")
  endif()
endforeach()
