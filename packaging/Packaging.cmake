# Installation and the Debian package (cpack -G DEB, scripts/package.sh).
#
# Installed, the programs sit in <prefix>/bin and read what they need from
# <prefix>/share/tarvel, found relative to the executable; the build tree keeps the
# same files in bin/Res. Everything they write goes to ~/.local/share/Tarvel.
include(GNUInstallDirs)

set(TARVEL_APP_ID cz.tarvel.Tarvel)
set(TARVEL_KORDEX_ID cz.tarvel.Kordex)
set(TARVEL_PACKAGE_MAINTAINER "Tarvel <podpora@tarvel.cz>"
    CACHE STRING "Maintainer of the Debian package (name <e-mail>)")
set(TARVEL_HOMEPAGE "https://www.tarvel.cz/"
    CACHE STRING "The program's web page, with a trailing /; its screenshots/ hold the AppStream screenshot")

set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(TARVEL_DATA_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
set(TARVEL_PACKAGING_DIR ${CMAKE_SOURCE_DIR}/packaging)
set(TARVEL_GENERATED_DIR ${CMAKE_BINARY_DIR}/packaging)

# The release date in the two forms the files below want.
execute_process(COMMAND date -u -R -d "${TARVEL_RELEASE_DATE} 12:00"
                OUTPUT_VARIABLE TARVEL_RELEASE_DATE_RFC2822 OUTPUT_STRIP_TRAILING_WHITESPACE
                COMMAND_ERROR_IS_FATAL ANY)

# ---- the programs and what they read
set(TARVEL_PROGRAMS tarvel tarvel-cli kordex)
install(TARGETS ${TARVEL_PROGRAMS} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
foreach(program ${TARVEL_PROGRAMS})
  # A read-only relocation table once loaded (relro with immediate binding).
  target_link_options(${program} PRIVATE LINKER:-z,relro LINKER:-z,now)
  # A stripped install (the package) drops the compiler's notes too, as Debian's strip does.
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
                      \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${program}\"
                      COMMAND_ERROR_IS_FATAL ANY)
    endif()")
endforeach()
install(DIRECTORY ${TARVEL_BIN_DIR}/Res/ DESTINATION ${CMAKE_INSTALL_DATADIR}/tarvel
        FILE_PERMISSIONS ${TARVEL_DATA_PERMISSIONS})

# ---- desktop integration: menu entries, icons, AppStream metadata
install(FILES ${TARVEL_PACKAGING_DIR}/${TARVEL_APP_ID}.desktop
              ${TARVEL_PACKAGING_DIR}/${TARVEL_KORDEX_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications PERMISSIONS ${TARVEL_DATA_PERMISSIONS})

# The icons are drawn as SVG; the PNG sizes are rendered from them at build time.
set(TARVEL_ICON_SIZES 16 24 32 48 64 128 256)
find_program(RSVG_CONVERT rsvg-convert REQUIRED)
set(icon_outputs)
foreach(id ${TARVEL_APP_ID} ${TARVEL_KORDEX_ID})
  set(svg ${TARVEL_PACKAGING_DIR}/icons/${id}.svg)
  install(FILES ${svg} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
          PERMISSIONS ${TARVEL_DATA_PERMISSIONS})
  foreach(size ${TARVEL_ICON_SIZES})
    set(folder ${TARVEL_GENERATED_DIR}/icons/hicolor/${size}x${size}/apps)
    add_custom_command(
      OUTPUT ${folder}/${id}.png
      COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
      COMMAND ${RSVG_CONVERT} --width ${size} --height ${size} --output ${folder}/${id}.png ${svg}
      DEPENDS ${svg}
      VERBATIM)
    list(APPEND icon_outputs ${folder}/${id}.png)
  endforeach()
endforeach()
add_custom_target(tarvel_icons ALL DEPENDS ${icon_outputs})
install(DIRECTORY ${TARVEL_GENERATED_DIR}/icons/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons
        FILE_PERMISSIONS ${TARVEL_DATA_PERMISSIONS})

configure_file(${TARVEL_PACKAGING_DIR}/${TARVEL_APP_ID}.metainfo.xml.in
               ${TARVEL_GENERATED_DIR}/${TARVEL_APP_ID}.metainfo.xml @ONLY)
install(FILES ${TARVEL_GENERATED_DIR}/${TARVEL_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo PERMISSIONS ${TARVEL_DATA_PERMISSIONS})

# ---- manual pages, bash completion, copyright and changelog (compressed as Debian wants)
set(gzipped)
function(tarvel_gzip source name)
  set(copy ${TARVEL_GENERATED_DIR}/gz/${name})
  add_custom_command(
    OUTPUT ${copy}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${source} ${copy}
    COMMAND gzip -9nf ${copy}
    DEPENDS ${source}
    VERBATIM)
  set(gzipped ${gzipped} ${copy}.gz PARENT_SCOPE)
endfunction()
foreach(page tarvel tarvel-cli kordex)
  configure_file(${TARVEL_PACKAGING_DIR}/man/${page}.1.in ${TARVEL_GENERATED_DIR}/man/${page}.1
                 @ONLY)
  tarvel_gzip(${TARVEL_GENERATED_DIR}/man/${page}.1 ${page}.1)
  install(FILES ${TARVEL_GENERATED_DIR}/gz/${page}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
          PERMISSIONS ${TARVEL_DATA_PERMISSIONS})
endforeach()
configure_file(${TARVEL_PACKAGING_DIR}/changelog.in ${TARVEL_GENERATED_DIR}/changelog @ONLY)
tarvel_gzip(${TARVEL_GENERATED_DIR}/changelog changelog)
add_custom_target(tarvel_package_docs ALL DEPENDS ${gzipped})
install(FILES ${TARVEL_GENERATED_DIR}/gz/changelog.gz ${TARVEL_PACKAGING_DIR}/copyright
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tarvel PERMISSIONS ${TARVEL_DATA_PERMISSIONS})
# The help pages are the program's own, read by its help window, not documentation for
# /usr/share/doc; lintian is told so.
install(FILES ${TARVEL_PACKAGING_DIR}/lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME tarvel
        PERMISSIONS ${TARVEL_DATA_PERMISSIONS})
install(FILES ${TARVEL_PACKAGING_DIR}/tarvel-cli.bash-completion
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME tarvel-cli
        PERMISSIONS ${TARVEL_DATA_PERMISSIONS})

# ---- the Debian package: tarvel_<version>_amd64.deb
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tarvel)
set(CPACK_PACKAGE_VENDOR Tarvel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${TARVEL_PACKAGE_MAINTAINER})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "customers, price list and commercial offers of a small firm")
set(CPACK_PACKAGE_DESCRIPTION
    "Tarvel keeps a small firm's address book of customers and its price list\n"
    "of goods and services, and prepares commercial offers priced from it, with\n"
    "VAT and profit. Offers, the address list and the price list are printed\n"
    "from editable report templates, exported and sent by e-mail. Several firms\n"
    "share one installation, and several workstations can work on one data\n"
    "folder on a network share at the same time. The user interface is Czech.\n"
    "\n"
    "The package holds the program (tarvel), its command line (tarvel-cli) and\n"
    "the database maintenance tool KORDEX (kordex).")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${TARVEL_HOMEPAGE})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Not found through the shared libraries: the Qt platform plugins that open a
# window, and the fonts the reports name ("Arial" resolves to Liberation Sans).
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, fonts-liberation")
# Czech texts of the Qt dialogs; xdg-open for the web pages and documents the program opens.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, xdg-utils")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)

if(TARVEL_BUILD_TESTS)
  # Builds the package from this build tree, checks its contents and metadata, runs
  # the unpacked programs from a read-only root as an ordinary user and runs lintian.
  add_test(NAME package.deb.BuildUnpackAndRun
           COMMAND bash ${CMAKE_SOURCE_DIR}/tests/package/check-package.sh ${CMAKE_BINARY_DIR}
                   ${PROJECT_VERSION})
  set_tests_properties(package.deb.BuildUnpackAndRun PROPERTIES TIMEOUT 600)
  add_test(NAME package.completion.TarvelCli
           COMMAND bash ${CMAKE_SOURCE_DIR}/tests/package/check-completion.sh
                   ${TARVEL_PACKAGING_DIR}/tarvel-cli.bash-completion
                   ${TARVEL_PACKAGING_DIR}/man/tarvel-cli.1.in $<TARGET_FILE:tarvel-cli>)
endif()
