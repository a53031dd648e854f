# Install rules for both programs and what a Linux desktop needs to list the window and open
# text files with it, and a Debian package of the lot.
include(GNUInstallDirs)

set(LINTWIN_APP_ID "org.lintwinzaru.LintwinZaru")
set(LINTWIN_PACKAGING_DIR "${PROJECT_SOURCE_DIR}/packaging")
set(LINTWIN_PACKAGING_OUT "${PROJECT_BINARY_DIR}/packaging")

install(TARGETS lintwin-zaru-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The command line tool's page is written from its table of options, as its --help is; the
# window's is given the project's version.
set(cli_page "${LINTWIN_PACKAGING_OUT}/man/lintwin-zaru-cli.1")
add_custom_command(
  OUTPUT "${cli_page}"
  COMMAND ${CMAKE_COMMAND} -E make_directory "${LINTWIN_PACKAGING_OUT}/man"
  COMMAND lintwin-zaru-cli-documents man "${LINTWIN_PACKAGING_DIR}/lintwin-zaru-cli.1.in"
          "${cli_page}"
  DEPENDS lintwin-zaru-cli-documents "${LINTWIN_PACKAGING_DIR}/lintwin-zaru-cli.1.in"
  COMMENT "Writing the man page lintwin-zaru-cli.1"
  VERBATIM)
set(man_pages "${cli_page}")
if(LINTWIN_BUILD_UI)
  set(window_page "${LINTWIN_PACKAGING_OUT}/man/lintwin-zaru.1")
  configure_file("${LINTWIN_PACKAGING_DIR}/lintwin-zaru.1" "${window_page}" @ONLY)
  list(APPEND man_pages "${window_page}")
endif()
# Debian keeps man pages compressed; -n leaves the time out, so builds stay the same.
set(compressed_pages)
foreach(versioned IN LISTS man_pages)
  get_filename_component(page "${versioned}" NAME)
  set(compressed "${versioned}.gz")
  add_custom_command(
    OUTPUT "${compressed}"
    COMMAND gzip -9 -n -c "${versioned}" > "${compressed}"
    DEPENDS "${versioned}"
    COMMENT "Compressing the man page ${page}"
    VERBATIM)
  list(APPEND compressed_pages "${compressed}")
endforeach()
add_custom_target(lintwin_man_pages ALL DEPENDS ${compressed_pages})
install(FILES ${compressed_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# Completions of the options and files for bash, zsh and fish, from the same table.
set(completions_dir "${LINTWIN_PACKAGING_OUT}/completions")
set(completions)
foreach(shell_file bash:lintwin-zaru-cli zsh:_lintwin-zaru-cli fish:lintwin-zaru-cli.fish)
  string(REPLACE ":" ";" shell_file "${shell_file}")
  list(GET shell_file 0 shell)
  list(GET shell_file 1 file)
  add_custom_command(
    OUTPUT "${completions_dir}/${shell}/${file}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${completions_dir}/${shell}"
    COMMAND lintwin-zaru-cli-documents ${shell} "${completions_dir}/${shell}/${file}"
    DEPENDS lintwin-zaru-cli-documents
    COMMENT "Writing the ${shell} completion of lintwin-zaru-cli"
    VERBATIM)
  list(APPEND completions "${completions_dir}/${shell}/${file}")
endforeach()
add_custom_target(lintwin_completions ALL DEPENDS ${completions})
install(FILES "${completions_dir}/bash/lintwin-zaru-cli"
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
install(FILES "${completions_dir}/zsh/_lintwin-zaru-cli"
        DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions)
install(FILES "${completions_dir}/fish/lintwin-zaru-cli.fish"
        DESTINATION ${CMAKE_INSTALL_DATADIR}/fish/vendor_completions.d)

if(LINTWIN_BUILD_UI)
  install(TARGETS lintwin-zaru RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES "${LINTWIN_PACKAGING_DIR}/${LINTWIN_APP_ID}.desktop"
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  set(metainfo "${LINTWIN_PACKAGING_OUT}/${LINTWIN_APP_ID}.metainfo.xml")
  configure_file("${LINTWIN_PACKAGING_DIR}/${LINTWIN_APP_ID}.metainfo.xml" "${metainfo}" @ONLY)
  install(FILES "${metainfo}" DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

  # The window's own icon, as drawn; themes that want pictures get them rendered from it.
  set(icon_svg "${PROJECT_SOURCE_DIR}/src/ui/icons/magnifier.svg")
  install(FILES "${icon_svg}" RENAME "${LINTWIN_APP_ID}.svg"
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

  add_executable(lintwin_render_icon "${LINTWIN_PACKAGING_DIR}/render_icon.cpp")
  target_link_libraries(lintwin_render_icon PRIVATE Qt6::Gui Qt6::Svg lintwin_warnings)

  set(icon_pngs)
  foreach(size 16 22 24 32 48 64 128 256)
    set(png "${LINTWIN_PACKAGING_OUT}/icons/${size}x${size}/${LINTWIN_APP_ID}.png")
    add_custom_command(
      OUTPUT "${png}"
      COMMAND ${CMAKE_COMMAND} -E make_directory "${LINTWIN_PACKAGING_OUT}/icons/${size}x${size}"
      COMMAND lintwin_render_icon "${icon_svg}" ${size} "${png}"
      DEPENDS lintwin_render_icon "${icon_svg}"
      COMMENT "Rendering the ${size} pixel icon"
      VERBATIM)
    list(APPEND icon_pngs "${png}")
    install(FILES "${png}" DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
  endforeach()
  add_custom_target(lintwin_icons ALL DEPENDS ${icon_pngs})
endif()

set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "lintwin-zaru")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "${LINTWIN_AUTHOR_CREDIT}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "find the lines of a text file that occur more than once")
set(CPACK_PACKAGE_DESCRIPTION
    "Lintwin Zaru opens a text file, finds every line that occurs more than once and lists\n"
    "every occurrence with its line number, in a window or, for scripts, on the command line.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_PACKAGE_DIRECTORY "${PROJECT_BINARY_DIR}/deb")
set(CPACK_STRIP_FILES ON)
if(DEFINED LINTWIN_CONTACT_MAIL)
  set(CPACK_PACKAGE_CONTACT "${LINTWIN_AUTHOR_CREDIT} <${LINTWIN_CONTACT_MAIL}>")
else()
  set(CPACK_PACKAGE_CONTACT "the Lintwin Zaru authors <zaru@example.org>")
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "utils")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
if(DEFINED LINTWIN_HOMEPAGE)
  set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${LINTWIN_HOMEPAGE}")
endif()
# The dependencies are whatever shared libraries the programs link, as dpkg-shlibdeps finds.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
if(LINTWIN_BUILD_UI)
  # The window's pictures are SVG, drawn by a Qt plugin that no program links.
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6svg6")
endif()
include(CPack)
