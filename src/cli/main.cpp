/*
 * Passes the process arguments and standard streams to run, whose result becomes the exit status.
 */
#include <iostream>

#include "cli.h"

int main(int argc, char** argv) { return zumraqa::cli::run(argc, argv, std::cout, std::cerr); }
