find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)
find_package(ZLIB REQUIRED)
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
find_package(Freetype REQUIRED)
find_package(nlohmann_json REQUIRED)
find_package(pugixml REQUIRED)
pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)

add_library(kelvaro_deps INTERFACE)
target_link_libraries(kelvaro_deps INTERFACE
  pugixml::pugixml nlohmann_json::nlohmann_json ZLIB::ZLIB PNG::PNG JPEG::JPEG
  Freetype::Freetype PkgConfig::FONTCONFIG)

if(KELVARO_SDL)
  pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2 SDL2_mixer)
  add_library(kelvaro_sdl_deps INTERFACE)
  target_link_libraries(kelvaro_sdl_deps INTERFACE PkgConfig::SDL2)
endif()

if(KELVARO_TESTS)
  find_package(GTest REQUIRED)
endif()
if(KELVARO_BENCH)
  find_package(benchmark REQUIRED)
endif()
