target_sources(test_${name} PRIVATE ${CMAKE_SOURCE_DIR}/tools/metar_corpus/corpus.cpp)
target_compile_definitions(test_${name} PRIVATE NIMBREL_SHARED_DATA_DIR="${NIMBREL_SHARED_DATA_DIR}")
