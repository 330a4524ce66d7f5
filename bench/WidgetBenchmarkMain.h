#pragma once

#include <QApplication>
#include <benchmark/benchmark.h>

// The main() of a benchmark that needs widgets: an offscreen QApplication
// around the registered benchmarks.
#define SCORELOOM_WIDGET_BENCHMARK_MAIN()                                                                             \
    int main(int argc, char **argv)                                                                                    \
    {                                                                                                                  \
        qputenv("QT_QPA_PLATFORM", "offscreen");                                                                      \
        QApplication app(argc, argv);                                                                                  \
        benchmark::Initialize(&argc, argv);                                                                            \
        benchmark::RunSpecifiedBenchmarks();                                                                           \
        benchmark::Shutdown();                                                                                         \
        return 0;                                                                                                      \
    }
