# Printing from the sales screen on the benchmark database: the A5 invoice with its
# statement refresh, the till receipt, each beside the bare SQL that reads the same rows.
if(TARGET zumraqa::sales_reports)
  file(GLOB print_benches CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/print/*.cpp)
  add_executable(zumraqa-print-bench ${CMAKE_CURRENT_LIST_DIR}/bench_support.cpp ${print_benches})
  target_include_directories(zumraqa-print-bench PRIVATE ${CMAKE_CURRENT_LIST_DIR})
  target_link_libraries(zumraqa-print-bench PRIVATE zumraqa::sales_reports sqlcipher_static benchmark::benchmark)
endif()
