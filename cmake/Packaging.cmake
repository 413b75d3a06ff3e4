# The Debian package: `cpack -G DEB` in the build folder (or `cpack --config
# build/CPackConfig.cmake -G DEB`). Its dependencies are what dpkg-shlibdeps finds in the
# binaries, plus the font the window draws its texts in. Menu, file type and icon caches are
# refreshed by dpkg's triggers, so the package needs no scripts of its own.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quorvane)
set(CPACK_PACKAGE_VENDOR "The Quorvane developers")
set(CPACK_PACKAGE_CONTACT "${QUORVANE_MAINTAINER}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "desktop companion for the VESPERA synthesizer")
# Lines as Debian wants them, at most 80 characters; CPack indents them.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "Quorvane talks to a VESPERA synthesizer over USB. It follows the instrument's"
  "link state, receives the instrument's current performance and sends it back,"
  "keeps performances as library files (.QLB), lists the songs stored on the"
  "instrument and turns one into a Standard MIDI File to drag into a sequencer."
  "The package holds the window program quorvane and the command-line tool"
  "quorvane-cli; both can use a simulated instrument to try them without the"
  "hardware.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# Directories in the package belong to root and are not group-writable, whatever the umask.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://github.com/quorvane/quorvane)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS fonts-mplus)

include(CPack)
