# Every outside library, all from Debian 12 packages (scripts/install-deps.sh).

find_package(Qt5 5.15 REQUIRED COMPONENTS Core Gui DBus Widgets Network Xml XmlPatterns Svg Multimedia OpenGL Test)
find_package(Boost 1.74 REQUIRED)
find_package(glog REQUIRED)
find_package(QuaZip-Qt5 1.4 REQUIRED)
find_package(ZLIB REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(FFMPEG REQUIRED IMPORTED_TARGET libavformat libavcodec libswscale libswresample libavutil)
# The sound server's client library: the player asks the server for its sink's latency, which Qt Multimedia does not.
pkg_check_modules(PULSE REQUIRED IMPORTED_TARGET libpulse)
# Its simple API: the tests and benchmarks that play to or read the sink themselves.
pkg_check_modules(PULSE_SIMPLE REQUIRED IMPORTED_TARGET libpulse-simple)

if(SPLICERLY_TESTS)
    find_package(GTest REQUIRED)
    include(GoogleTest)
endif()
if(SPLICERLY_BENCH)
    find_package(benchmark REQUIRED)
endif()
