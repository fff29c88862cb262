# The corpus reader, and where the corpus lies: the shared data beside the project.
target_sources(test_${name} PRIVATE ${CMAKE_SOURCE_DIR}/tools/metar_corpus/corpus.cpp)
target_compile_definitions(test_${name} PRIVATE NIMBREL_SHARED_DATA_DIR="${CMAKE_SOURCE_DIR}/../shared/data")
