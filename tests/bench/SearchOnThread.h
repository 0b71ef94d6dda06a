#pragma once

// Find All as the Find dialog's thread runs it, without the dialog: the walk on a QThread, its
// node work handed to this (the UI) thread by blocking queued calls, the matches collected.

#include "Median.h"

#include <model/nodes/lxSearchCriteria.h>
#include <model/nodes/lxSearchState.h>
#include <model/nodes/sStringFinder.h>

#include <QEventLoop>
#include <QObject>
#include <QThread>

#include <chrono>
#include <functional>
#include <vector>

// Seconds the search took; `found` := the number of matches.
inline double search_on_thread(lxSearchCriteria& criteria, int* found)
{
    QObject ui;
    ScopedService<SearchWorkRunner> runner(
        search_work_runner(), [&ui](const std::function<void()>& work) {
            QMetaObject::invokeMethod(
                &ui, [&work] { work(); }, Qt::BlockingQueuedConnection);
        });
    const auto start = std::chrono::steady_clock::now();
    lxSearchState state;
    sPtrArray<sElement> results;
    QThread* thread = QThread::create([&] {
        static_cast<void>(state.setup(&criteria));
        state.collect_all(&results);
    });
    QEventLoop loop;
    QObject::connect(thread, &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    thread->start(QThread::HighestPriority);
    loop.exec();
    thread->wait();
    delete thread;
    *found = results.get_count();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}
