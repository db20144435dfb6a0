# The page: the typed operations module written by kel_tsgen from the operation table, then the
# page built by Vite into frontend/dist/index.html, which the program embeds. `cmake --build` alone
# thus gives a program with a current page. Without npm, or with KEL_BUILD_PAGE off (the sanitizer
# build of the C++ tests), the last built page (or a placeholder) is embedded.
set(KEL_FRONTEND ${PROJECT_SOURCE_DIR}/frontend)
set(KEL_PAGE ${KEL_FRONTEND}/dist/index.html)
find_program(KEL_NPM npm)

# The generator reads the operation table of the app layer.
add_executable(kel_tsgen src/app/tsgen.cpp)
target_link_libraries(kel_tsgen PRIVATE kel_app kel_warnings)

if(KEL_BUILD_PAGE AND KEL_NPM AND EXISTS ${KEL_FRONTEND}/package.json)
  set(KEL_TS_OPS ${KEL_FRONTEND}/src/api/generated.ts)
  add_custom_command(OUTPUT ${KEL_TS_OPS}
    COMMAND kel_tsgen ${KEL_TS_OPS}
    DEPENDS kel_tsgen
    COMMENT "Writing the page's typed operations")
  file(GLOB_RECURSE KEL_PAGE_SOURCES CONFIGURE_DEPENDS ${KEL_FRONTEND}/src/*)
  list(REMOVE_ITEM KEL_PAGE_SOURCES ${KEL_TS_OPS})
  # npm ci when node_modules is missing or older than the lock file.
  add_custom_command(OUTPUT ${KEL_PAGE}
    COMMAND sh -c "[ node_modules/.package-lock.json -nt package-lock.json ] || ${KEL_NPM} ci --no-audit --no-fund --loglevel=error"
    COMMAND ${KEL_NPM} run --silent build
    WORKING_DIRECTORY ${KEL_FRONTEND}
    DEPENDS ${KEL_TS_OPS} ${KEL_PAGE_SOURCES} ${KEL_FRONTEND}/package.json ${KEL_FRONTEND}/package-lock.json
            ${KEL_FRONTEND}/index.html ${KEL_FRONTEND}/vite.config.ts ${KEL_FRONTEND}/tsconfig.json
    COMMENT "Building the page"
    VERBATIM)
  add_custom_target(kel_page DEPENDS ${KEL_PAGE})
elseif(NOT EXISTS ${KEL_PAGE})
  set(KEL_PAGE ${PROJECT_SOURCE_DIR}/src/shell/placeholder.html)
endif()
