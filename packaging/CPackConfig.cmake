# The Debian package, made by CPack from the install rules (scripts/package runs it on the
# existing build folder): `wellspring_<version>_<arch>.deb`.
#
# Depends: what the programs link (SDL2, X11, SQLite, the settings tool cpp-httplib, the C++ runtime) and what they
# open with dlopen when first needed (engine/RuntimeLibrary.h), which no tool sees in the
# binaries: SDL2_mixer, SDL2_image, SDL2_ttf, libcrypto (libssl3) and libcurl (libcurl4, whose
# soname libcurl.so.4 the settings transport opens), plus the font the renderer draws with
# (engine/render/FontSearch.h). Written out rather than found by dpkg-shlibdeps, because half of
# them could not be found that way, and a fresh Debian 12 install (scripts/check-deb-install)
# proves the list whole.
#
# No file goes to /etc: dpkg keeps configuration files after `apt remove`, and the package must
# leave nothing but the player's data folder. The shipped defaults live in share/wellspring.
set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "wellspring")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "Wellspring developers")
set(CPACK_PACKAGE_CONTACT "Wellspring developers <wellspring@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "pipe puzzle: turn the tiles until the water runs")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Wellspring is a free, single-player pipe puzzle for a portrait screen.
Each level is a board of pipe tiles; tap a tile to turn it a quarter turn, and when
water can run from the start valve to the goal the level is won, pays coins and
unlocks the next one. With a shop of pipe skins and backgrounds, a lucky wheel,
gifts and sandboxed adverts that never reach a network.")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "games")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "libc6, libstdc++6, libgcc-s1, libsdl2-2.0-0, libx11-6, libsqlite3-0, libcpp-httplib0.11, \
libsdl2-mixer-2.0-0, libsdl2-image-2.0-0, libsdl2-ttf-2.0-0, libssl3, libcurl4, fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
# Stripped in the package; the build folder keeps its debug information.
set(CPACK_STRIP_FILES ON)
include(CPack)
