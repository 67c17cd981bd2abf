# Every subsystem folder under src/ feeds one engine library; the two programs differ only in
# their entry file and whether the game's compiled code and link record are linked in.
file(GLOB_RECURSE QX_ENGINE_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/*.cpp)
list(FILTER QX_ENGINE_SOURCES EXCLUDE REGEX "/src/(main|game)/")

add_library(engine STATIC ${QX_ENGINE_SOURCES})
target_include_directories(engine PUBLIC ${PROJECT_SOURCE_DIR}/src)
# The built-in font's glyph table, made by content/tools/builtin_font.py, is compiled in.
set(QX_BUILTIN_FONT ${PROJECT_SOURCE_DIR}/content/fonts/font_builtin)
set_source_files_properties(${PROJECT_SOURCE_DIR}/src/assets/Font_Builtin.cpp PROPERTIES
  OBJECT_DEPENDS "${QX_BUILTIN_FONT}.inc"
  COMPILE_DEFINITIONS "QX_BUILTIN_FONT_TABLE=\"${QX_BUILTIN_FONT}.inc\"")
# The table of built-in images: images 0 and 16 (content/tools/builtin_images.py), the particle
# shapes (content/tools/particle_shapes.py) and the built-in font's page.
set(QX_BUILTIN_IMAGES ${PROJECT_SOURCE_DIR}/content/builtin)
set(QX_PARTICLE_SHAPES ${PROJECT_SOURCE_DIR}/content/particles)
file(GLOB QX_BUILTIN_IMAGE_FILES CONFIGURE_DEPENDS ${QX_PARTICLE_SHAPES}/shape_*.png ${QX_BUILTIN_IMAGES}/*.png)
set_source_files_properties(${PROJECT_SOURCE_DIR}/src/assets/BuiltinImages_Table.cpp PROPERTIES
  OBJECT_DEPENDS "${QX_BUILTIN_IMAGE_FILES};${QX_BUILTIN_FONT}.png"
  COMPILE_DEFINITIONS "QX_BUILTIN_IMAGES_DIR=\"${QX_BUILTIN_IMAGES}\";QX_PARTICLE_SHAPES_DIR=\"${QX_PARTICLE_SHAPES}\";QX_BUILTIN_FONT_PNG=\"${QX_BUILTIN_FONT}.png\"")
target_link_libraries(engine PUBLIC
  PkgConfig::QXDEPS ZLIB::ZLIB PNG::PNG ${GIF_LIB} ${BOX2D_LIB} Threads::Threads ${CMAKE_DL_LIBS})

# The data-image writer: a library for test fixtures and the build, and its command-line front end.
file(GLOB QX_WRITER_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tools/writer/*.cpp)
if(QX_WRITER_SOURCES)
  add_library(qxwriter STATIC ${QX_WRITER_SOURCES})
  set(QX_WRITER_SCOPE PUBLIC)
else()
  add_library(qxwriter INTERFACE)
  set(QX_WRITER_SCOPE INTERFACE)
endif()
target_include_directories(qxwriter ${QX_WRITER_SCOPE} ${PROJECT_SOURCE_DIR}/tools)
target_link_libraries(qxwriter ${QX_WRITER_SCOPE} PkgConfig::QXDEPS PNG::PNG ZLIB::ZLIB)

file(GLOB QX_MKIMAGE_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tools/mkimage/*.cpp)
if(QX_MKIMAGE_SOURCES)
  add_executable(mkimage ${QX_MKIMAGE_SOURCES})
  target_link_libraries(mkimage PRIVATE qxwriter)
endif()

add_executable(runner ${PROJECT_SOURCE_DIR}/src/main/Main_Runner.cpp)
target_link_libraries(runner PRIVATE engine)

# The game's data image is made at build time from its description in content/ and embedded in
# `typewords`; the streamed sounds are installed beside the program, where the game reads them.
file(GLOB QX_GAMEIMAGE_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tools/gameimage/*.cpp)
add_executable(gameimage ${QX_GAMEIMAGE_SOURCES} ${PROJECT_SOURCE_DIR}/tools/mkimage/Mkimage_Json.cpp)
target_link_libraries(gameimage PRIVATE qxwriter)

file(GLOB_RECURSE QX_CONTENT_FILES CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/content/*.json ${PROJECT_SOURCE_DIR}/content/sprites/*.png
  ${PROJECT_SOURCE_DIR}/content/backgrounds/*.png ${PROJECT_SOURCE_DIR}/content/fonts/*.png)
set(QX_GAME_IMAGE ${PROJECT_BINARY_DIR}/typewords.win)
add_custom_command(OUTPUT ${QX_GAME_IMAGE}
  COMMAND gameimage ${PROJECT_SOURCE_DIR}/content/game.json ${QX_GAME_IMAGE}
  DEPENDS gameimage ${QX_CONTENT_FILES}
  COMMENT "Building the game's data image")

# The game's compiled code with its link record and image, and the program's wiring of the
# runner's services into it: `typewords` and the game's tests link it.
file(GLOB QX_GAME_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/game/*.cpp)
add_library(game STATIC ${QX_GAME_SOURCES} ${PROJECT_SOURCE_DIR}/src/main/Main_GameServices.cpp ${QX_GAME_IMAGE})
target_link_libraries(game PUBLIC engine)
set_source_files_properties(${PROJECT_SOURCE_DIR}/src/game/Game_Image.cpp PROPERTIES
  OBJECT_DEPENDS ${QX_GAME_IMAGE} COMPILE_DEFINITIONS QX_GAME_IMAGE="${QX_GAME_IMAGE}")

add_executable(typewords ${PROJECT_SOURCE_DIR}/src/main/Main_TypeWords.cpp)
target_link_libraries(typewords PRIVATE game)
file(GLOB QX_STREAMED_SOUNDS CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/content/sounds/*.ogg)
add_custom_command(TARGET typewords POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${QX_STREAMED_SOUNDS} $<TARGET_FILE_DIR:typewords>
  COMMENT "Installing the streamed sounds beside typewords")
# Beside it too, copied again whenever they change: the README and the licence, which the title
# screen's credits and bottom line open.
set(QX_GAME_TEXTS ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE)
set(QX_GAME_TEXTS_BESIDE ${PROJECT_BINARY_DIR}/README.md ${PROJECT_BINARY_DIR}/LICENSE)
add_custom_command(OUTPUT ${QX_GAME_TEXTS_BESIDE}
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${QX_GAME_TEXTS} ${PROJECT_BINARY_DIR}
  DEPENDS ${QX_GAME_TEXTS}
  COMMENT "Installing the README and the licence beside typewords")
add_custom_target(game_texts ALL DEPENDS ${QX_GAME_TEXTS_BESIDE})
add_dependencies(typewords game_texts)

if(QX_TESTS)
  enable_testing()
  include(GoogleTest)
  find_package(GTest REQUIRED)
  file(GLOB QX_TEST_SUPPORT CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/common/*.cpp)
  list(FILTER QX_TEST_SUPPORT EXCLUDE REGEX "/Test_Environment\\.cpp$")
  # The tests' own code (checks, tables of cases, fixtures) compiles in about half the time
  # without optimisation, and the sanitizers check it all the same; the engine under test keeps
  # its flags.
  set(QX_TEST_CODE_OPTIONS -O0)
  # Private XDG homes for every test program; an object library, since nothing references it.
  add_library(testenv OBJECT ${PROJECT_SOURCE_DIR}/tests/common/Test_Environment.cpp)
  target_include_directories(testenv PRIVATE ${PROJECT_SOURCE_DIR}/src)
  target_compile_options(testenv PRIVATE ${QX_TEST_CODE_OPTIONS})
  add_library(testsupport STATIC ${QX_TEST_SUPPORT} ${PROJECT_SOURCE_DIR}/tests/common/Test_Support.h)
  target_compile_options(testsupport PRIVATE ${QX_TEST_CODE_OPTIONS})
  set_target_properties(testsupport PROPERTIES LINKER_LANGUAGE CXX)
  target_include_directories(testsupport PUBLIC ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(testsupport PUBLIC engine qxwriter GTest::gtest GTest::gmock)
  # The HTTP tests' loopback server speaks TLS through OpenSSL.
  find_package(OpenSSL REQUIRED)
  target_link_libraries(testsupport PUBLIC OpenSSL::SSL OpenSSL::Crypto)
  target_compile_definitions(testsupport PUBLIC
    QX_SOURCE_DIR="${PROJECT_SOURCE_DIR}" QX_BINARY_DIR="${PROJECT_BINARY_DIR}")

  # One test program per subsystem folder, labelled with the folder's name (ctest -L core).
  file(GLOB QX_TEST_DIRS LIST_DIRECTORIES true ${PROJECT_SOURCE_DIR}/tests/*)
  foreach(dir ${QX_TEST_DIRS})
    get_filename_component(label ${dir} NAME)
    if(NOT IS_DIRECTORY ${dir} OR label MATCHES "^(common|fuzz|fixtures)$")
      continue()
    endif()
    file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
    # Test doubles of shared libraries are built on their own, below.
    list(FILTER srcs EXCLUDE REGEX "/double/")
    if(NOT srcs)
      continue()
    endif()
    add_executable(test_${label} ${srcs} $<TARGET_OBJECTS:testenv>)
    target_link_libraries(test_${label} PRIVATE testsupport GTest::gtest_main)
    target_compile_options(test_${label} PRIVATE ${QX_TEST_CODE_OPTIONS})
    # A test program starts once for each of its tests: linked at a fixed address, it spends no
    # start on relocating itself.
    target_link_options(test_${label} PRIVATE -no-pie)
    add_dependencies(test_${label} runner)
    if(label STREQUAL "game")
      target_link_libraries(test_game PRIVATE game)
      add_dependencies(test_game typewords)
    endif()
    if(TARGET mkimage)
      add_dependencies(test_${label} mkimage)
    endif()
    # Headless: SDL's offscreen video gives a GL context on Mesa's software renderer. The
    # sanitizer's tracking of dynamic thread-local blocks misreads the GL driver's and crashes the
    # leak check at exit, so the leak check does without it. Discovery at test time passes each
    # property as one value (a list would keep only its first entry), hence two properties.
    # The game's folder plays whole runs of the real program, which software GL under the
    # sanitizers makes slow on a small machine.
    if(label STREQUAL "game")
      set(timeout 900)
    else()
      set(timeout 120)
    endif()
    gtest_discover_tests(test_${label} DISCOVERY_MODE PRE_TEST WORKING_DIRECTORY ${PROJECT_BINARY_DIR}
      PROPERTIES LABELS ${label} TIMEOUT ${timeout}
      # One variable per property: a list here would be split into separate property arguments.
      ENVIRONMENT SDL_VIDEODRIVER=offscreen ENVIRONMENT_MODIFICATION ALSOFT_DRIVERS=set:null)
  endforeach()

  # The store's client library as the Steam layer's tests see it: a scripted double, whole and
  # lacking two entry points. The tests place it beside a stand-in program folder.
  foreach(variant steamdouble steamdouble_partial)
    add_library(${variant} SHARED ${PROJECT_SOURCE_DIR}/tests/platform/double/SteamDouble_Library.cpp)
    target_include_directories(${variant} PRIVATE ${PROJECT_SOURCE_DIR}/src)
    set_target_properties(${variant} PROPERTIES CXX_VISIBILITY_PRESET hidden)
    add_dependencies(test_platform ${variant})
  endforeach()
  target_compile_definitions(steamdouble_partial PRIVATE STEAMDOUBLE_PARTIAL)
  # A native library for the external-function tests, bound by scripts and extension packages.
  add_library(externaldouble SHARED ${PROJECT_SOURCE_DIR}/tests/platform/double/ExternalDouble_Library.cpp)
  set_target_properties(externaldouble PROPERTIES CXX_VISIBILITY_PRESET hidden)
  add_dependencies(test_platform externaldouble)
  target_compile_definitions(test_platform PRIVATE QX_EXTERNAL_DOUBLE="$<TARGET_FILE:externaldouble>")
  target_compile_definitions(test_platform PRIVATE
    QX_STEAM_DOUBLE="$<TARGET_FILE:steamdouble>" QX_STEAM_DOUBLE_PARTIAL="$<TARGET_FILE:steamdouble_partial>")

  # A skeleton plug-in for the skeleton tests, whole and with a wrong version word.
  foreach(variant skeletondouble skeletondouble_wrongversion)
    add_library(${variant} SHARED ${PROJECT_SOURCE_DIR}/tests/assets/double/SkeletonDouble_Library.cpp)
    target_include_directories(${variant} PRIVATE ${PROJECT_SOURCE_DIR}/src)
    set_target_properties(${variant} PROPERTIES CXX_VISIBILITY_PRESET hidden)
    add_dependencies(test_assets ${variant})
  endforeach()
  target_compile_definitions(skeletondouble_wrongversion PRIVATE SKELETON_DOUBLE_WRONG_VERSION)
  target_compile_definitions(test_assets PRIVATE QX_SKELETON_DOUBLE="$<TARGET_FILE:skeletondouble>"
    QX_SKELETON_DOUBLE_WRONG="$<TARGET_FILE:skeletondouble_wrongversion>")

  # The layering test reads with nm what each object of the programs and libraries defines and
  # uses, so that a call pointing up fails as an include does; the objects are listed for it here.
  set(QX_LAYER_TARGETS engine game runner typewords gameimage)
  foreach(target qxwriter mkimage)
    if(TARGET ${target})
      get_target_property(type ${target} TYPE)
      if(NOT type STREQUAL "INTERFACE_LIBRARY")
        list(APPEND QX_LAYER_TARGETS ${target})
      endif()
    endif()
  endforeach()
  set(QX_LAYER_OBJECT_LIST "")
  foreach(target ${QX_LAYER_TARGETS})
    string(APPEND QX_LAYER_OBJECT_LIST "$<JOIN:$<TARGET_OBJECTS:${target}>,\n>\n")
  endforeach()
  file(GENERATE OUTPUT ${PROJECT_BINARY_DIR}/layering-objects.txt CONTENT "${QX_LAYER_OBJECT_LIST}")
  add_dependencies(test_layering ${QX_LAYER_TARGETS})
  target_compile_definitions(test_layering PRIVATE
    QX_NM="${CMAKE_NM}" QX_LAYER_OBJECTS="${PROJECT_BINARY_DIR}/layering-objects.txt")
endif()

if(QX_BENCH)
  find_package(benchmark REQUIRED)
  file(GLOB QX_BENCH_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/bench/*.cpp)
  # Lua 5.4 is the yardstick several benchmarks run beside the engine, in their own process.
  pkg_check_modules(QX_LUA REQUIRED IMPORTED_TARGET lua5.4)
  foreach(src ${QX_BENCH_SOURCES})
    get_filename_component(name ${src} NAME_WE)
    string(REGEX REPLACE "^Bench_" "" name ${name})
    add_executable(bench_${name} ${src})
    target_link_libraries(bench_${name} PRIVATE engine qxwriter benchmark::benchmark PkgConfig::QX_LUA)
    target_compile_definitions(bench_${name} PRIVATE QX_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  endforeach()
endif()

# The whole-runner benchmarks start the game in-process through the tests' shared start-up.
if(QX_BENCH)
  foreach(name Frame Collision ResultScreen Idle)
    target_sources(bench_${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/common/Test_InProcess.cpp)
    target_include_directories(bench_${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  endforeach()
  # The game's own frames: its compiled code and image.
  target_link_libraries(bench_ResultScreen PRIVATE game)
  # The real programs started as the tests start them: the runner paced on an empty room, and the
  # game watched on a virtual screen as the screen test watches it.
  find_package(GTest REQUIRED)
  foreach(name FrameReport ScreenRates)
    target_sources(bench_${name} PRIVATE
      ${PROJECT_SOURCE_DIR}/tests/common/Test_Program.cpp ${PROJECT_SOURCE_DIR}/tests/common/Test_Support.cpp)
    target_include_directories(bench_${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    target_link_libraries(bench_${name} PRIVATE GTest::gtest)
    target_compile_definitions(bench_${name} PRIVATE QX_BINARY_DIR="${PROJECT_BINARY_DIR}")
  endforeach()
  add_dependencies(bench_FrameReport runner)
  target_sources(bench_ScreenRates PRIVATE ${PROJECT_SOURCE_DIR}/tests/game/Test_WatchedRun.cpp)
  add_dependencies(bench_ScreenRates typewords)
  # The interpreter's programs are games loaded as its tests load them.
  target_sources(bench_Interpreter PRIVATE ${PROJECT_SOURCE_DIR}/tests/vm/Test_VMGame.cpp
    ${PROJECT_SOURCE_DIR}/tests/common/Test_InstanceWorld.cpp)
  target_include_directories(bench_Interpreter PRIVATE ${PROJECT_SOURCE_DIR}/tests)
endif()

if(QX_FUZZ)
  file(GLOB QX_FUZZ_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/fuzz/*.cpp)
  foreach(src ${QX_FUZZ_SOURCES})
    get_filename_component(name ${src} NAME_WE)
    string(REGEX REPLACE "^Fuzz_" "" name ${name})
    add_executable(fuzz_${name} ${src})
    target_link_libraries(fuzz_${name} PRIVATE engine qxwriter)
    target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
    # Seeds are taken from the tests' fixture files.
    target_compile_definitions(fuzz_${name} PRIVATE QX_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  endforeach()
endif()
