# Makes the device files' loader the same for the same files: cmake -DLOADER=quorvane-data.js
# -DDATA=quorvane.data -P cmake/web_pack_stable.cmake.
#
# Emscripten's packer names each packing with a random UUID, which only its preload cache reads (the
# page does not use it). Here a name made from the data's SHA-256 takes its place, so that the site
# built twice from the same sources is the same byte for byte, and sw.js keeps the build's name.
file(SHA256 "${DATA}" hash)
string(REGEX REPLACE "^(........)(....)(....)(....)(............).*$" "\\1-\\2-\\3-\\4-\\5" name "${hash}")
file(READ "${LOADER}" text)
string(REGEX REPLACE "\"package_uuid\": \"[0-9a-f-]+\"" "\"package_uuid\": \"${name}\"" stable "${text}")
if(stable STREQUAL text AND NOT text MATCHES "\"package_uuid\": \"${name}\"")
  message(FATAL_ERROR "web_pack_stable: ${LOADER} names no package_uuid")
endif()
file(WRITE "${LOADER}" "${stable}")
