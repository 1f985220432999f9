# Debian package: cpack -G DEB in the build folder.
set(CPACK_PACKAGE_NAME tarvelo)
set(CPACK_PACKAGE_VENDOR "Тарвело developers")
set(CPACK_PACKAGE_CONTACT "Тарвело developers <dev@tarvelo.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "keeps a list of airline tickets")
set(CPACK_PACKAGE_INSTALL_DIRECTORY tarvelo)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)

set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Each Debian release gets a package built against its own toolkit, told apart by the version:
# tarvelo_1.0.0~deb12_amd64.deb, tarvelo_1.0.0~deb13_amd64.deb (the tilde sorts before the plain
# version, as Debian's own backports do).
if(debian_release)
    set(CPACK_DEBIAN_PACKAGE_VERSION "${PROJECT_VERSION}~deb${debian_release}")
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Library dependencies come from dpkg-shlibdeps. It cannot see what the program needs at run time:
# the Russian translations of the toolkit's own texts and the font the windows are laid out in.
# Wayland desktops need the toolkit's plugin.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "qt6-translations-l10n, fonts-liberation2 | fonts-liberation")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Тарвело keeps a list of airline tickets (flight number, departure time,\ndeparture and destination points, airline, cabin class), shows it as a\ntable, edits and searches it and stores it in a plain text file.")

include(CPack)
