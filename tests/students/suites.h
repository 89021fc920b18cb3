#pragma once

// The suites of the students program kept in files of their own; the program's main runs
// them after its own. Each returns the number of failed tests.
int runImportSuites(int argc, char **argv);
int runYearSuites(int argc, char **argv);
