# The Debian package: `cpack -G DEB` in a build tree (scripts/package).
# Its dependencies are computed from the programs' libraries by
# dpkg-shlibdeps, so that they follow whatever Qt the build linked.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME chronoly)
set(CPACK_PACKAGE_VENDOR "Chronoly")
set(CPACK_PACKAGE_CONTACT "Chronoly developers <chronoly@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "desktop task scheduler: programs, messages and alarms on a schedule")
set(CPACK_PACKAGE_DESCRIPTION
    "Chronoly keeps a schedule of tasks and, waiting in the tray, performs each one when it comes due: it sounds an alarm, shows a message, starts a program and types into it. chronolyctl inspects and changes the schedule from a terminal and exports it for calendar programs.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Opens the documents of tasks whose command starts with "START ".
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
include(CPack)
