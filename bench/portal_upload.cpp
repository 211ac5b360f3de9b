// Speed of sharing measured jobs with the portal workspace: choosing the next job to upload with
// thousands already uploaded, and the time one upload takes against the stand-in portal
// (this file); collecting the cloud history values of thousands of portal jobs whose records the
// cache holds (portal_upload_values.cpp).
#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include "BenchColourScience.h"

int main(int argc, char** argv) { return runBenchmarksWithColourScience<QCoreApplication>(argc, argv); }
