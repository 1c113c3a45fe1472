# The web build (emscripten): the libraries come from the cache that
# scripts/web fills (TA_WEB_PREFIX), header-only ones from a copy of the
# system's Debian headers. The targets below carry the names the native build
# gets from find_package, so the modules' CMakeLists.txt stay the same.
if(NOT TA_WEB_PREFIX)
  message(FATAL_ERROR "the web build needs -DTA_WEB_PREFIX=<cache>/prefix (run scripts/web)")
endif()
set(TA_WEB_HEADERS "${TA_WEB_PREFIX}/hostheaders")

find_package(SDL2 CONFIG REQUIRED PATHS "${TA_WEB_PREFIX}/lib/cmake/SDL2" NO_DEFAULT_PATH)
if(NOT TARGET SDL2::SDL2)  # SDL's own config names the static library SDL2::SDL2 when it is the only one
  add_library(SDL2::SDL2 INTERFACE IMPORTED)
  target_link_libraries(SDL2::SDL2 INTERFACE SDL2::SDL2-static)
endif()

foreach(t glm::glm nlohmann_json::nlohmann_json CLI11::CLI11)
  add_library(${t} INTERFACE IMPORTED)
  target_include_directories(${t} SYSTEM INTERFACE "${TA_WEB_HEADERS}")
endforeach()

add_library(SQLite::SQLite3 STATIC IMPORTED)
set_target_properties(SQLite::SQLite3 PROPERTIES
  IMPORTED_LOCATION "${TA_WEB_PREFIX}/lib/libsqlite3.a"
  INTERFACE_INCLUDE_DIRECTORIES "${TA_WEB_PREFIX}/include")

add_library(PkgConfig::BULLET INTERFACE IMPORTED)
target_include_directories(PkgConfig::BULLET SYSTEM INTERFACE "${TA_WEB_PREFIX}/include/bullet")
target_link_libraries(PkgConfig::BULLET INTERFACE
  "${TA_WEB_PREFIX}/lib/libBulletDynamics.a" "${TA_WEB_PREFIX}/lib/libBulletCollision.a"
  "${TA_WEB_PREFIX}/lib/libLinearMath.a")

# Debian's libstb holds the implementations; here they are compiled once.
add_library(ta_stb STATIC "${CMAKE_SOURCE_DIR}/web/stb_impl.c")
target_include_directories(ta_stb SYSTEM PUBLIC "${TA_WEB_HEADERS}/stb")
target_compile_options(ta_stb PRIVATE -w)
add_library(PkgConfig::STB INTERFACE IMPORTED)
target_link_libraries(PkgConfig::STB INTERFACE ta_stb)

# WebGL 2 is OpenGL ES 3.0; emscripten provides the library.
add_library(PkgConfig::GLESV2 INTERFACE IMPORTED)

add_compile_options(-Wno-deprecated-experimental-coroutine -fwasm-exceptions)
add_link_options(-fwasm-exceptions)
