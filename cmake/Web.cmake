# The browser build (Emscripten). scripts/web.sh builds every library from its Debian source
# into one prefix and points LILYHOP_WEB_PREFIX at it; Emscripten's own downloaded ports are
# never used. Only the game program is built: no tests, no tools.
set(LILYHOP_WEB_PREFIX "" CACHE PATH "Where scripts/web.sh installed the libraries built for the browser")
if(NOT LILYHOP_WEB_PREFIX OR NOT EXISTS "${LILYHOP_WEB_PREFIX}/lib/libSDL2.a")
  message(FATAL_ERROR "LILYHOP_WEB_PREFIX must name the libraries built for the browser (scripts/web.sh does it)")
endif()

find_package(SDL2 CONFIG REQUIRED)
# SDL2_image reads PNG with the stb_image its source carries (and writes it with miniz), yet its
# installed package file still asks for libpng: an empty stand-in answers that.
if(NOT TARGET PNG::PNG)
  add_library(PNG::PNG INTERFACE IMPORTED)
endif()
find_package(SDL2_image CONFIG REQUIRED)
find_package(SDL2_ttf CONFIG REQUIRED)
find_package(box2d CONFIG REQUIRED)

# The page is built only to be played, never edited file by file: its sources compile in batches,
# each batch parsing the library headers once (about a third of the page's build). The native
# build compiles each file alone, which keeps every file's own includes honest.
set(CMAKE_UNITY_BUILD ON)

# The game reports bad data by throwing, and catches what a hostile file makes the JSON parser
# throw: exceptions must work in the browser too (Emscripten leaves them off by default).
add_compile_options(-fexceptions -Wno-deprecated-experimental-coroutine)
include_directories(BEFORE SYSTEM ${CMAKE_SOURCE_DIR}/cmake/web_include)
add_link_options(-fexceptions)

# Header-only libraries from the system, seen through a directory that holds nothing else.
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${LILYHOP_WEB_PREFIX}/headers")
add_library(CLI11::CLI11 INTERFACE IMPORTED)
set_target_properties(CLI11::CLI11 PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${LILYHOP_WEB_PREFIX}/headers")

# OpenSSL's libcrypto, for the digests (no TLS in the page: the browser fetches).
add_library(lilyhop_web_crypto STATIC IMPORTED)
set_target_properties(lilyhop_web_crypto PROPERTIES
  IMPORTED_LOCATION "${LILYHOP_WEB_PREFIX}/lib/libcrypto.a"
  INTERFACE_INCLUDE_DIRECTORIES "${LILYHOP_WEB_PREFIX}/include")

add_library(lilyhop_web_libraries INTERFACE)
target_link_libraries(lilyhop_web_libraries INTERFACE
  SDL2::SDL2-static SDL2_image::SDL2_image-static SDL2_ttf::SDL2_ttf-static box2d::box2d
  nlohmann_json::nlohmann_json lilyhop_web_crypto)

# Emscripten's JavaScript passes load Debian's node modules (acorn), which a Node from elsewhere
# does not look for by itself: every link is told where they are.
if(EXISTS /usr/share/nodejs/acorn)
  set_property(GLOBAL PROPERTY RULE_LAUNCH_LINK "${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs")
endif()

set(LILYHOP_WEB_SHELL "${CMAKE_SOURCE_DIR}/web/shell.html")
set(LILYHOP_WEB_FONTS /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf)

# Makes `target` the page: lilyhop.html from our shell, its .js and .wasm, and lilyhop.data with
# the assets and the two fonts the labels use, at the paths the game looks for them.
function(lilyhop_web_page target)
  set_target_properties(${target} PROPERTIES SUFFIX ".html")
  set(packed "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets@/assets")
  foreach(font ${LILYHOP_WEB_FONTS})
    list(APPEND packed "SHELL:--preload-file ${font}@${font}")
  endforeach()
  target_link_options(${target} PRIVATE
    "SHELL:--shell-file ${LILYHOP_WEB_SHELL}"
    ${packed}
    -lopenal -lidbfs.js
    # (the packaged Emscripten cannot run its HTML minifier; the shell is small as it is)
    -sMINIFY_HTML=0
    -sALLOW_MEMORY_GROWTH=1
    -sINITIAL_MEMORY=67108864
    -sMAX_WEBGL_VERSION=2
    -sEXPORTED_FUNCTIONS=_main,_malloc,_free
    -sEXPORTED_RUNTIME_METHODS=UTF8ToString)
  # Relink when the shell or the assets change.
  file(GLOB_RECURSE assets CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/*)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${LILYHOP_WEB_SHELL} ${assets})
endfunction()
