# The report engine's benchmark: a 1,000-row list laid out and written to PDF.
if(TARGET zumraqa_reports AND TARGET Qt6::Gui)
  add_executable(zumraqa-report-bench ${CMAKE_CURRENT_LIST_DIR}/report_bench.cpp)
  target_link_libraries(zumraqa-report-bench PRIVATE zumraqa::reports benchmark::benchmark)
endif()
