# Every third-party library comes from Debian's packages (scripts/install-deps.sh).
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(nlohmann_json REQUIRED)
find_package(spdlog REQUIRED)
find_package(GTest REQUIRED)
find_package(benchmark REQUIRED)
find_package(SDL2 REQUIRED)
find_package(OpenAL REQUIRED)
find_package(CURL REQUIRED)
pkg_check_modules(TOMLPP REQUIRED IMPORTED_TARGET tomlplusplus)
pkg_check_modules(BULLET REQUIRED IMPORTED_TARGET bullet)
pkg_check_modules(EPOXY REQUIRED IMPORTED_TARGET epoxy)
pkg_check_modules(IMGUI REQUIRED IMPORTED_TARGET imgui)
pkg_check_modules(STB REQUIRED IMPORTED_TARGET stb)
# Downloaded JPEGs decode through libjpeg-turbo: it stands up to hostile entropy data.
pkg_check_modules(JPEG REQUIRED IMPORTED_TARGET libjpeg)
# Only to route its error messages to our log: OpenAL Soft plays through it.
pkg_check_modules(ALSA REQUIRED IMPORTED_TARGET alsa)

# Recast/Detour ship no package file: one interface target over the installed libraries.
add_library(velkaro_recast INTERFACE)
target_include_directories(velkaro_recast SYSTEM INTERFACE /usr/include/recastnavigation)
target_link_libraries(velkaro_recast INTERFACE Recast Detour DetourCrowd)

# Library headers are system headers: their warnings are not ours.
foreach(t PkgConfig::BULLET PkgConfig::IMGUI PkgConfig::TOMLPP PkgConfig::EPOXY PkgConfig::STB)
  get_target_property(dirs ${t} INTERFACE_INCLUDE_DIRECTORIES)
  if(dirs)
    set_target_properties(${t} PROPERTIES INTERFACE_SYSTEM_INCLUDE_DIRECTORIES "${dirs}")
  endif()
endforeach()
