#pragma once

// The main of a benchmark that shows widgets: on the offscreen platform unless one is chosen.

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstdlib>

inline int run_widget_benchmarks(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
