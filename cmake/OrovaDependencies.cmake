# Third-party libraries, all from the distribution's packages.
find_package(Qt5 5.15 REQUIRED COMPONENTS Core Gui Widgets Sql Charts Test)
# Background jobs (QtConcurrent::run on a job's own pool, QFutureWatcher).
find_package(Qt5 5.15 REQUIRED COMPONENTS Concurrent)
# SVG export of the plots (QSvgGenerator).
find_package(Qt5 5.15 REQUIRED COMPONENTS Svg)
# lupdate and lrelease for the English catalogue (qttools5-dev, qttools5-dev-tools).
find_package(Qt5LinguistTools 5.15 REQUIRED)
find_package(GSL REQUIRED)
find_package(ALGLIB REQUIRED)
# Sparse and dense linear algebra of the physical inversion (header-only).
find_package(Eigen3 3.3 REQUIRED NO_MODULE)
# Exact nearest-neighbour search of the contour gridding (header-only).
find_package(nanoflann REQUIRED)
# Delaunay triangulation of the station positions (libqhull-dev, reentrant libqhull_r).
find_package(Qhull REQUIRED)
find_package(GDAL REQUIRED)

# ALGLIB ships plain variables; wrap them in a target. Headers are included as
# <libalglib/...> so the generic names inside that folder stay off the path.
if(NOT TARGET ALGLIB::ALGLIB)
  add_library(ALGLIB::ALGLIB INTERFACE IMPORTED)
  set_target_properties(ALGLIB::ALGLIB PROPERTIES INTERFACE_LINK_LIBRARIES "${ALGLIB_LIB}")
endif()

# Qwt 6.1 has neither a CMake package nor a usable pkg-config file here.
find_path(QWT_INCLUDE_DIR qwt_plot.h PATH_SUFFIXES qwt REQUIRED)
find_library(QWT_LIBRARY NAMES qwt-qt5 REQUIRED)
if(NOT TARGET Qwt::Qwt)
  add_library(Qwt::Qwt UNKNOWN IMPORTED)
  set_target_properties(Qwt::Qwt PROPERTIES
    IMPORTED_LOCATION "${QWT_LIBRARY}"
    INTERFACE_INCLUDE_DIRECTORIES "${QWT_INCLUDE_DIR}"
    INTERFACE_LINK_LIBRARIES "Qt5::Widgets")
  # Third-party headers are system headers: their warnings are not ours.
  set_target_properties(Qwt::Qwt PROPERTIES INTERFACE_SYSTEM_INCLUDE_DIRECTORIES "${QWT_INCLUDE_DIR}")
endif()
