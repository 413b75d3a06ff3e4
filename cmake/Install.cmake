# What `cmake --install` puts under the prefix besides the two programs (app/ and cli/ install
# those, resources/ the rendered icons): the manual pages, the desktop entry, the file type of
# library files, the AppStream metadata, and the copyright and changelog a Debian package needs.

set(QUORVANE_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/quorvane)
set(QUORVANE_MAINTAINER "The Quorvane developers <quorvane@users.noreply.github.com>"
    CACHE STRING "Maintainer named in the Debian package and its changelog")

# Debian wants manual pages and changelogs compressed with gzip -9n, which the man reader and
# every other reader of /usr/share/doc take as well.
find_program(QUORVANE_GZIP gzip REQUIRED)
set(QUORVANE_GZIPPED_DIR ${PROJECT_BINARY_DIR}/gzipped)
file(MAKE_DIRECTORY ${QUORVANE_GZIPPED_DIR})
set(quorvane_gzipped)
function(quorvane_gzip source name)
  set(out ${QUORVANE_GZIPPED_DIR}/${name}.gz)
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${QUORVANE_GZIP} -9n -c ${source} > ${out}
    DEPENDS ${source}
    COMMENT "Compressing ${name}")
  set(quorvane_gzipped ${quorvane_gzipped} ${out} PARENT_SCOPE)
endfunction()

quorvane_gzip(${PROJECT_SOURCE_DIR}/cli/quorvane-cli.1 quorvane-cli.1)
install(FILES ${QUORVANE_GZIPPED_DIR}/quorvane-cli.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
if(QUORVANE_GUI)
  quorvane_gzip(${PROJECT_SOURCE_DIR}/app/quorvane.1 quorvane.1)
  install(FILES ${QUORVANE_GZIPPED_DIR}/quorvane.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

# The changelog's date follows SOURCE_DATE_EPOCH when it is set, so packages build alike.
string(TIMESTAMP QUORVANE_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
configure_file(${PROJECT_SOURCE_DIR}/resources/debian/changelog.in ${PROJECT_BINARY_DIR}/changelog @ONLY)
quorvane_gzip(${PROJECT_BINARY_DIR}/changelog changelog)
install(FILES ${QUORVANE_GZIPPED_DIR}/changelog.gz ${PROJECT_SOURCE_DIR}/resources/debian/copyright
        DESTINATION ${QUORVANE_DOC_DIR})

add_custom_target(quorvane_gzipped ALL DEPENDS ${quorvane_gzipped})

if(QUORVANE_GUI)
  set(desktop ${PROJECT_SOURCE_DIR}/resources/desktop)
  install(FILES ${desktop}/${QUORVANE_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${desktop}/${QUORVANE_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
  install(FILES ${desktop}/${QUORVANE_APP_ID}.mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
          RENAME ${QUORVANE_APP_ID}.xml)
endif()
