cmake_minimum_required(VERSION 3.25)
# Installs the build into a scratch prefix and checks what lands there: the program, its
# network module where the program looks for it, the two desktop entries (valid by
# desktop-file-validate) and the icons. Run by ctest with -D BUILD_DIR, PREFIX, VALIDATE, ID,
# BINDIR, MODULE_DIR_FROM_PROGRAM, DATADIR, SYSCONFDIR.
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
  RESULT_VARIABLE installed OUTPUT_QUIET ERROR_VARIABLE install_errors)
if(NOT installed EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${install_errors}")
endif()

set(entry "${PREFIX}/${DATADIR}/applications/${ID}.desktop")
set(autostart "${PREFIX}/${SYSCONFDIR}/xdg/autostart/${ID}.Reminders.desktop")
set(expected
  "${PREFIX}/${BINDIR}/quillmor"
  "${PREFIX}/${BINDIR}/${MODULE_DIR_FROM_PROGRAM}/quillmor_network.so"
  "${entry}" "${autostart}"
  "${PREFIX}/${DATADIR}/icons/hicolor/scalable/apps/${ID}.svg")
foreach(size 16 22 24 32 48 64 128 256)
  list(APPEND expected "${PREFIX}/${DATADIR}/icons/hicolor/${size}x${size}/apps/${ID}.png")
endforeach()
foreach(file IN LISTS expected)
  if(NOT EXISTS "${file}")
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()
execute_process(COMMAND test -x "${PREFIX}/${BINDIR}/quillmor" RESULT_VARIABLE executable)
if(NOT executable EQUAL 0)
  message(FATAL_ERROR "the installed program is not executable")
endif()

if(NOT VALIDATE)
  message(FATAL_ERROR "desktop-file-validate is missing (Debian package desktop-file-utils)")
endif()
foreach(desktop "${entry}" "${autostart}")
  execute_process(COMMAND "${VALIDATE}" "${desktop}" RESULT_VARIABLE valid
    OUTPUT_VARIABLE said ERROR_VARIABLE said)
  if(NOT valid EQUAL 0 OR NOT said STREQUAL "")
    message(FATAL_ERROR "${desktop} is not a valid desktop entry:\n${said}")
  endif()
endforeach()

# Whole lines: a list of the lines would split those with a ";".
function(require_line file line)
  file(READ "${file}" text)
  string(FIND "\n${text}" "\n${line}\n" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${file} lacks the line \"${line}\"")
  endif()
endfunction()
require_line("${entry}" "Icon=${ID}")
require_line("${entry}" "Categories=Office;ProjectManagement;")
require_line("${entry}" "Name[zh_CN]=墨桐日笺")
require_line("${autostart}" "Exec=quillmor --background")
file(REMOVE_RECURSE "${PREFIX}")
