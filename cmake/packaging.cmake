# The Debian package of a build meant for users (scripts/package makes it with the "package"
# preset). What the program and its app library link comes from dpkg-shlibdeps; what they load
# by name at run time (TLS, picture formats, fonts, the speech engine) is listed here.

set(CPACK_PACKAGE_NAME nuvora-hub)
set(CPACK_PACKAGE_VENDOR NUVORA)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "The desktop home of the NUVORA family of apps")
set(CPACK_PACKAGE_DESCRIPTION
    "Opens the family's apps, hands your details to them through a shared profile, keeps itself \
up to date and offers help, an elder mode, insights and the owner's console, in 17 Indian \
languages.")
# The build number sorts the packages of one version in the order they were built.
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}+${NUVORA_OWN_BUILD}")
set(NUVORA_PACKAGE_CONTACT "NUVORA Hub developers <support@nuvora.example>" CACHE STRING
    "The Debian package's maintainer: a name and an e-mail address")
set(CPACK_PACKAGE_CONTACT "${NUVORA_PACKAGE_CONTACT}")
set(CPACK_GENERATOR DEB)
# The install rules already say where each file goes below the root.
set(CPACK_PACKAGING_INSTALL_PREFIX /)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The app library in data/ is loaded by path and links the toolkit itself.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS "${CMAKE_BINARY_DIR}/data")
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libssl3, qt6-image-formats-plugins, fonts-noto-core, fonts-noto-color-emoji")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-speech-flite-plugin, qt6-wayland")

include(CPack)
