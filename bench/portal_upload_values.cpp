// Speed of collecting the cloud history values of the workspace's portal jobs.
#include <benchmark/benchmark.h>
