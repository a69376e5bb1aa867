# Writes the service worker of a built site: cmake -DSITE=DIR -DTEMPLATE=src/frontend/web/sw.js.in
# -P cmake/web_offline.cmake writes DIR/sw.js (always, so that the build sees it made).
#
# The site's files are every file at the top of DIR, in DIR/icons and in DIR/lib but sw.js (the page,
# its program, the device's files, the manifest and its icons, the charting library; the probes under
# tests/ and perf/ are not the page's).
# Each file's SHA-256 goes into sw.js, which keeps only files with those hashes; the build's name is
# the first 16 hex digits of the SHA-256 of the list of names and hashes, so it changes exactly when a
# file of the site changes, and a site built twice from the same sources keeps its name (the packed
# device files' loader too: cmake/web_pack_stable.cmake).
if(NOT IS_DIRECTORY "${SITE}" OR NOT EXISTS "${TEMPLATE}")
  message(FATAL_ERROR "web_offline: needs -DSITE=<the built site> and -DTEMPLATE=<sw.js.in>")
endif()
get_filename_component(SITE "${SITE}" ABSOLUTE)
file(GLOB names LIST_DIRECTORIES false RELATIVE "${SITE}" "${SITE}/*" "${SITE}/icons/*" "${SITE}/lib/*")
list(REMOVE_ITEM names sw.js)
list(SORT names)
set(listing "")
set(FILES "")
foreach(name IN LISTS names)
  file(SHA256 "${SITE}/${name}" hash)
  string(APPEND listing "${name} ${hash}\n")
  string(APPEND FILES "  ['${name}', '${hash}'],\n")
endforeach()
string(SHA256 BUILD "${listing}")
string(SUBSTRING "${BUILD}" 0 16 BUILD)
file(READ "${TEMPLATE}" text)
string(CONFIGURE "${text}" text @ONLY)
file(WRITE "${SITE}/sw.js" "${text}")
