target_sources(test_${name} PRIVATE ${CMAKE_SOURCE_DIR}/cli/weather_command.cpp)
