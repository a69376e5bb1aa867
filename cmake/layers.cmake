# The layers of src/: one static library per folder, and what each may see.
#
# A library is declared with quorvane_library(name) and its links with target_link_libraries as
# usual. Once the links of a graph are declared, quorvane_layer_views(...) gives every library an
# include folder of its own under the build tree, layers/<name>/, holding links to its own source
# folder and to the folders of the libraries it links, directly or through others, and nothing else.
# That folder is the library's only include path (and what it passes on to whoever links it), so an
# #include of a folder the library may not use fails to compile, not only to link. Only the front end,
# at the top, sees the whole of src/.
#
# quorvane_check_layers(...) states the order of the layers and stops the configure step when a link
# points the wrong way.

function(quorvane_library name)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/${name}/*.cpp)
  add_library(q_${name} STATIC ${sources})
endfunction()

# The q_* libraries that `target` links, directly or through others, as folder names.
function(quorvane_linked_folders target out)
  set(seen)
  set(pending ${target})
  while(pending)
    list(POP_FRONT pending current)
    get_target_property(links ${current} LINK_LIBRARIES)
    foreach(link IN LISTS links)
      if(link MATCHES "^q_(.+)$" AND NOT CMAKE_MATCH_1 IN_LIST seen)
        list(APPEND seen ${CMAKE_MATCH_1})
        list(APPEND pending ${link})
      endif()
    endforeach()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

function(quorvane_layer_views)
  foreach(name IN LISTS ARGN)
    quorvane_linked_folders(q_${name} folders)
    set(view ${CMAKE_BINARY_DIR}/layers/${name})
    file(REMOVE_RECURSE ${view})
    file(MAKE_DIRECTORY ${view})
    foreach(folder ${name} ${folders})
      file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${folder} ${view}/${folder} SYMBOLIC)
    endforeach()
    target_include_directories(q_${name} PUBLIC ${view})
  endforeach()
endfunction()

# Arguments: the libraries from the bottom layer up. A library may link only those before it, except
# the handheld, which nothing here may link (the benchmark reaches it through platform); none may link
# a front end or SDL. The handheld carries its own font, so that it builds without SDL (for the browser
# too).
function(quorvane_check_layers)
  set(below)
  foreach(name IN LISTS ARGN)
    get_target_property(links q_${name} LINK_LIBRARIES)
    foreach(link IN LISTS links)
      if(link MATCHES "q_frontend|SDL" OR (link MATCHES "^q_(.+)$" AND NOT CMAKE_MATCH_1 IN_LIST below))
        message(FATAL_ERROR "layer rule: q_${name} must not depend on ${link}")
      endif()
    endforeach()
    if(NOT name STREQUAL "handheld")
      list(APPEND below ${name})
    endif()
  endforeach()
endfunction()

# The libraries under the front end, their links, the check and the views: the one statement of the
# graph, which the native build and the web build both use. The order of the list is the layers' order.
function(quorvane_layers)
  set(layers platform handheld gfx engine3d bench app)
  foreach(name IN LISTS layers)
    quorvane_library(${name})
  endforeach()
  target_link_libraries(q_handheld PUBLIC q_platform)
  target_link_libraries(q_gfx PUBLIC q_platform)
  target_link_libraries(q_engine3d PUBLIC q_gfx)
  target_link_libraries(q_bench PUBLIC q_gfx q_engine3d)
  target_link_libraries(q_app PUBLIC q_bench)
  quorvane_check_layers(${layers})
  quorvane_layer_views(${layers})
endfunction()
