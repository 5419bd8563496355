# The Debian package, made by CPack from the install rules:
#
#   cmake --build build && (cd build && cpack -G DEB)
#
# gives velmar_VERSION_ARCH.deb: the program in /usr/bin, its content in
# /usr/share/velmar, the desktop entry, icons, AppStream metadata and manual page where
# desktops look for them. Its dependencies are worked out from the libraries the
# program links (dpkg-shlibdeps: SDL2, epoxy, Bullet, the C and C++ runtimes), plus
# what it opens at run time without linking it.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velmar)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "driving game about wrecking cars")
# Lines of at most 72 characters, as Debian's tools show them.
set(CPACK_PACKAGE_DESCRIPTION
    "Pick a level, drive at its hurdle (chains, barriers, walls of blocks)
and watch the car dent, shed its wheels and tear its panels off. Hit the
hurdle and you lose; reach the finish and you win. A level that keeps
beating you gets a little easier at every attempt. Coins won in the
levels buy cars and paint in the garage.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

# Whoever builds a package for others puts their own name and address here.
set(VELMAR_PACKAGE_MAINTAINER "Velmar developers" CACHE STRING
    "The Maintainer field of the Debian package")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VELMAR_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded at run time, so no library link names them: the interface font, and the
# OpenGL library that epoxy opens for the window (the null renderer of headless runs
# needs it not).
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core, libgl1")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libgl1-mesa-dri")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
