# SPDX-License-Identifier: GPL-3.0-or-later
# orova-batch as installed: cmake --install into a scratch prefix, then a
# generated survey processed, rendered and exported by the installed program,
# whose line commands run in the module it finds in its library folder, as
# the build tree's program does. The program itself must not need the widget
# libraries, and neither it nor the workstation links GDAL: the coordinate
# check loads it from the module orova-gdal, found beside the installed
# persistence library.
#   cmake -DBUILD_DIR=<build tree> -DWORK_DIR=<scratch> -DOBJDUMP=<objdump> -P BatchInstalled.cmake
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}/run")
set(prefix "${WORK_DIR}/prefix")

function(run_checked)
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY "${WORK_DIR}/run"
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${ARGN}\nexit ${rc}\n${out}\n${err}")
  endif()
  set(last_output "${out}" PARENT_SCOPE)
endfunction()

run_checked("${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${prefix}")
set(batch "${prefix}/bin/orova-batch")
file(GLOB_RECURSE modules "${prefix}/*/orova-batch-gui.so")
if(NOT modules)
  message(FATAL_ERROR "the module orova-batch-gui.so was not installed")
endif()

file(GLOB_RECURSE gdal_modules "${prefix}/*/orova/orova-gdal.so")
if(NOT gdal_modules)
  message(FATAL_ERROR "the module orova-gdal.so was not installed")
endif()

run_checked("${OBJDUMP}" -p "${batch}")
if(last_output MATCHES "NEEDED +libQt5(Widgets|Gui)")
  message(FATAL_ERROR "the installed orova-batch needs the widget libraries:\n${last_output}")
endif()
foreach(program "${batch}" "${prefix}/bin/OrovaDataProcess")
  run_checked("${OBJDUMP}" -p "${program}")
  if(last_output MATCHES "NEEDED +libgdal")
    message(FATAL_ERROR "${program} links GDAL, which only the module orova-gdal may:\n${last_output}")
  endif()
endforeach()

# The installed program and the build tree's, each on its own copy of the
# survey, must write the same files.
run_checked("${prefix}/bin/orova-gensurvey" --out s.OROVA --lines 1 --stations 6 --values 200 --seed 3)
file(MAKE_DIRECTORY "${WORK_DIR}/run/installed" "${WORK_DIR}/run/built")
file(COPY "${WORK_DIR}/run/s.OROVA" DESTINATION "${WORK_DIR}/run/installed")
file(COPY "${WORK_DIR}/run/s.OROVA" DESTINATION "${WORK_DIR}/run/built")
run_checked("${batch}" process installed/s.OROVA)
if(NOT last_output MATCHES "installed/s.OROVA: 1 lines, 6 stations, 6 processed")
  message(FATAL_ERROR "unexpected summary: ${last_output}")
endif()
# Checking the coordinate system loads GDAL through the installed module.
file(WRITE "${WORK_DIR}/run/c.csv" "# crs: EPSG:32615\nline,station,easting_m,northing_m,elevation_m\n")
foreach(station 100 120 140 160 180 200)
  math(EXPR easting "500000 + ${station}")
  file(APPEND "${WORK_DIR}/run/c.csv" "1,${station},${easting},4400000,300\n")
endforeach()
run_checked("${batch}" coords installed/s.OROVA --import c.csv)
if(NOT last_output MATCHES "6 station coordinates imported")
  message(FATAL_ERROR "unexpected coordinate import: ${last_output}")
endif()
foreach(tree installed built)
  if(tree STREQUAL "installed")
    set(program "${batch}")
  else()
    set(program "${BUILD_DIR}/tools/batch/orova-batch")
  endif()
  run_checked("${program}" render ${tree}/s.OROVA --line 1 --out ${tree}/l1)
  run_checked("${program}" export ${tree}/s.OROVA --line 1 --out ${tree}/l1)
endforeach()
foreach(file l1.section.png l1.contour.png l1.1d.dat l1.2d.dat l1.raw.dat)
  if(NOT EXISTS "${WORK_DIR}/run/installed/${file}")
    message(FATAL_ERROR "the installed orova-batch wrote no ${file}")
  endif()
  execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${WORK_DIR}/run/installed/${file}"
    "${WORK_DIR}/run/built/${file}" RESULT_VARIABLE different)
  if(different)
    message(FATAL_ERROR "the installed orova-batch wrote another ${file} than the build tree's")
  endif()
endforeach()
foreach(file l1.section.png l1.contour.png l1.raw.dat)
  file(SIZE "${WORK_DIR}/run/installed/${file}" size)
  if(size EQUAL 0)
    message(FATAL_ERROR "the installed orova-batch wrote an empty ${file}")
  endif()
endforeach()

# Without its module the program still processes, and says what is missing.
file(REMOVE ${modules})
run_checked("${batch}" process installed/s.OROVA)
execute_process(COMMAND "${batch}" render installed/s.OROVA --line 1 --out installed/l2 WORKING_DIRECTORY "${WORK_DIR}/run"
  RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 1 OR NOT err MATCHES "cannot load orova-batch-gui.so")
  message(FATAL_ERROR "render without the module: exit ${rc}, ${err}")
endif()
# Without GDAL's module the coordinate import is refused, saying why.
file(REMOVE ${gdal_modules})
execute_process(COMMAND "${batch}" coords installed/s.OROVA --import c.csv WORKING_DIRECTORY "${WORK_DIR}/run"
  RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 1 OR NOT err MATCHES "c.csv: cannot load the GDAL module [^\n]*orova-gdal.so")
  message(FATAL_ERROR "coordinate import without the GDAL module: exit ${rc}, ${err}")
endif()
file(REMOVE_RECURSE "${WORK_DIR}")
