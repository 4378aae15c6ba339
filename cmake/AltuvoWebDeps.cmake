# The web build's libraries (emcmake; see tools/build-web.sh): the same
# target names the desktop build gets from find_package and pkg-config,
# made from the WebAssembly prefix that tools/web-deps.sh builds. What the
# browser itself provides (OpenAL, WebGL2, fetch) comes from emscripten.
set(ALTUVO_WEB_PREFIX "" CACHE PATH "the WebAssembly library prefix tools/web-deps.sh built")
if(NOT EXISTS "${ALTUVO_WEB_PREFIX}/.complete")
  message(FATAL_ERROR "ALTUVO_WEB_PREFIX (${ALTUVO_WEB_PREFIX}) is not a finished library prefix: build with tools/build-web.sh")
endif()
set(P ${ALTUVO_WEB_PREFIX})

function(altuvo_web_library name)
  cmake_parse_arguments(L "" "" "LIBS;INCLUDES;OPTIONS" ${ARGN})
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  set(libs)
  foreach(l ${L_LIBS})
    list(APPEND libs ${P}/lib/${l})
  endforeach()
  set_target_properties(${name} PROPERTIES INTERFACE_LINK_LIBRARIES "${libs}")
  if(L_INCLUDES)
    set_target_properties(${name} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${L_INCLUDES}")
  endif()
  if(L_OPTIONS)
    set_target_properties(${name} PROPERTIES INTERFACE_LINK_OPTIONS "${L_OPTIONS}")
  endif()
endfunction()

altuvo_web_library(Threads::Threads)
altuvo_web_library(SDL2::SDL2 LIBS libSDL2.a INCLUDES ${P}/include/SDL2)
altuvo_web_library(glm::glm INCLUDES ${P}/include)
altuvo_web_library(nlohmann_json::nlohmann_json INCLUDES ${P}/include)
altuvo_web_library(SQLite::SQLite3 LIBS libsqlite3.a INCLUDES ${P}/include)
altuvo_web_library(OpenSSL::Crypto LIBS libcrypto.a INCLUDES ${P}/include)
altuvo_web_library(PkgConfig::IMGUI LIBS libimgui.a INCLUDES ${P}/include/imgui)
altuvo_web_library(PkgConfig::SNDFILE LIBS libsndfile.a INCLUDES ${P}/include)
altuvo_web_library(PkgConfig::TINYXML2 LIBS libtinyxml2.a INCLUDES ${P}/include)
altuvo_web_library(PkgConfig::STB LIBS libstb.a INCLUDES ${P}/include/stb)
altuvo_web_library(TinyGLTF::TinyGLTF LIBS libtinygltf.a INCLUDES ${P}/include ${P}/include/stb)
# The browser's audio through emscripten's OpenAL; the few declarations of
# OpenAL Soft's extension header the engine names (never used there: the
# loopback extension is absent) come from the engine's web headers.
altuvo_web_library(OpenAL::OpenAL INCLUDES ${CMAKE_SOURCE_DIR}/engine/audio/web/include OPTIONS -lopenal)
set(BULLET_INCLUDE_DIRS ${P}/include/bullet)
set(BULLET_LIBRARIES ${P}/lib/libBulletDynamics.a ${P}/lib/libBulletCollision.a ${P}/lib/libLinearMath.a)
set(KISSFFT_LIB ${P}/lib/libkissfft-float.a)
# the kissfft headers (kissfft/kiss_fftr.h)
include_directories(SYSTEM ${P}/include)

# Every target: C++ exceptions on (emscripten's default is off: a throw
# would abort), no emscripten port of SDL.
add_compile_options(-fexceptions -sUSE_SDL=0 -Wno-deprecated-experimental-coroutine)
add_link_options(-fexceptions -sUSE_SDL=0)
