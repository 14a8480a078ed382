# The engine in WebAssembly for a browser's Web Worker, with the page that
# plays and analyses with it (`make web`, doc/web.md): configured by
# emscripten's emcmake into build-web/, which then holds everything the page
# serves. The engine is the native one, read through platform_web.cpp.
#
# Threads, as natively: main() runs in a thread of its own (PROXY_TO_PTHREAD)
# so that the worker's thread is free to receive the page's lines while a
# search runs; the input reader and the search threads are threads too. The
# page must therefore be cross-origin isolated (tools/web_serve.py sets the
# headers). The book is packed into kestrove.data and found in the working
# folder, /, as a native engine finds it in its own, beside the sample kestrove.ini.
set(KESTROVE_WEB_POOL_THREADS 4)  # main, the input reader, two searchers at once; more start on demand
set(KESTROVE_WEB_STACK_BYTES 8388608)  # the stack a native thread has on Linux
set(KESTROVE_WEB_INITIAL_MEMORY 268435456)  # the default table (64 MB) and the book with room to spare
set(KESTROVE_WEB_MAXIMUM_MEMORY 2147483648)  # a larger Hash grows the memory up to this
set(KESTROVE_WEB_EXPORTS _main,_kestroveInput,_kestroveEndInput,_malloc,_free)
set_target_properties(kestrove PROPERTIES SUFFIX .js)
target_link_options(kestrove PRIVATE
  -sPROXY_TO_PTHREAD=1
  -sPTHREAD_POOL_SIZE=${KESTROVE_WEB_POOL_THREADS}
  -sDEFAULT_PTHREAD_STACK_SIZE=${KESTROVE_WEB_STACK_BYTES}
  -sTOTAL_STACK=${KESTROVE_WEB_STACK_BYTES}
  -sINITIAL_MEMORY=${KESTROVE_WEB_INITIAL_MEMORY}
  -sALLOW_MEMORY_GROWTH=1
  -sMAXIMUM_MEMORY=${KESTROVE_WEB_MAXIMUM_MEMORY}
  -sEXIT_RUNTIME=1
  -sENVIRONMENT=web,worker,node
  -sEXPORTED_FUNCTIONS=${KESTROVE_WEB_EXPORTS}
  -sEXPORTED_RUNTIME_METHODS=lengthBytesUTF8,stringToUTF8,writeArrayToMemory
  -Wno-pthreads-mem-growth
  "SHELL:--preload-file ${PROJECT_SOURCE_DIR}/data/kestrove_openings.txt@/kestrove_openings.txt"
  "SHELL:--preload-file ${PROJECT_SOURCE_DIR}/data/kestrove.ini@/kestrove.ini")
set_property(TARGET kestrove APPEND PROPERTY LINK_DEPENDS
  ${PROJECT_SOURCE_DIR}/data/kestrove_openings.txt ${PROJECT_SOURCE_DIR}/data/kestrove.ini)

# The page beside the engine: its own files from web/, and the libraries it
# uses, from web/node_modules (`npm ci` in web/, pinned by its lockfile),
# copied so that the page asks nothing of any other server.
set(KESTROVE_WEB_MODULES ${PROJECT_SOURCE_DIR}/web/node_modules CACHE PATH "The page's npm packages (npm ci in web/)")
set(KESTROVE_WEB_PAGE_FILES index.html app.js style.css engine-worker.js)
list(TRANSFORM KESTROVE_WEB_PAGE_FILES PREPEND ${PROJECT_SOURCE_DIR}/web/)
add_custom_target(web_page ALL
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${KESTROVE_WEB_PAGE_FILES} ${PROJECT_BINARY_DIR}/
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${KESTROVE_WEB_MODULES}/cm-chessboard/src
          ${PROJECT_BINARY_DIR}/lib/cm-chessboard/src
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${KESTROVE_WEB_MODULES}/cm-chessboard/assets
          ${PROJECT_BINARY_DIR}/lib/cm-chessboard/assets
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${KESTROVE_WEB_MODULES}/cm-chessboard/LICENSE
          ${PROJECT_BINARY_DIR}/lib/cm-chessboard/LICENSE
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/lib/chess.js
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${KESTROVE_WEB_MODULES}/chess.js/dist/esm/chess.js
          ${KESTROVE_WEB_MODULES}/chess.js/LICENSE ${PROJECT_BINARY_DIR}/lib/chess.js/
  COMMENT "The page and its libraries into ${PROJECT_BINARY_DIR}"
  VERBATIM)
