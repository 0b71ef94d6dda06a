#pragma once

#include <support/PlatformFixture.h>

#include <standins/BackendJournal.h>
#include <standins/BackendStandin.h>
#include <standins/BackendSwitches.h>

#include <com/Com.h>

#include <platform/ErrorCodes.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

// Serves events until `done` answers true or `ms` have passed; answers `done()`.
inline bool serve_until(const std::function<bool()>& done, int ms = 10000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return done();
}

// A fresh machine with the COM runtime started, a client configuration for the stand-in in
// `configuration()`, and its journal, switches and fixture folder beside it. Kills every
// stand-in of the classes used that is still on the bus afterwards.
class BackendStandinFixture : public PlatformFixture
{
protected:
    void SetUp() override
    {
        PlatformFixture::SetUp();
        CoSetTimeouts(ComTimeouts{});
        ASSERT_EQ(CoInitialize(), S_OK);
        std::filesystem::create_directories(top + "/backend/fixtures");
    }

    void TearDown() override
    {
        end_standins();
        CoUninitialize();
        CoSetTimeouts(ComTimeouts{});
        PlatformFixture::TearDown();
    }

    std::string configuration() const { return top + "/backend/client.twc"; }
    std::string journal() const { return top + "/backend/journal.jsonl"; }
    std::string switches() const { return top + "/backend/switches.ini"; }

    // Writes the configuration for `settings` (journal and switches beside it unless given)
    // and registers the stand-in as the server of its class.
    void install(BackendStandinSettings settings = {})
    {
        if (settings.journal.empty())
            settings.journal = journal();
        if (settings.switches.empty())
            settings.switches = switches();
        settings.fixtures = top + "/backend/fixtures";
        ASSERT_TRUE(settings.write(configuration()));
        CLSID clsid;
        ASSERT_TRUE(settings.served_class(clsid));
        served.push_back(clsid);
        ASSERT_EQ(
            register_backend_standin(BACKEND_STANDIN, configuration(), settings.prog_id, clsid),
            ERROR_SUCCESS);
    }

    void set_switches(const BackendSwitches& faults) { ASSERT_TRUE(faults.write(switches())); }

    // A new object of the ProgID's class, as the program creates it.
    ComPtr<IDispatch> create(const std::string& prog_id = BackendStandinProgID,
                             HRESULT* result = nullptr)
    {
        CLSID clsid;
        ComPtr<IDispatch> object;
        HRESULT hr = CLSIDFromProgID(prog_id, clsid);
        if (SUCCEEDED(hr))
            hr = CoCreateInstance(clsid, nullptr, CLSCTX_LOCAL_SERVER, IID_IDispatch,
                                  object.put_void());
        if (result)
            *result = hr;
        return object;
    }

    std::vector<BackendJournalEntry> entries(const std::string& event) const
    {
        std::vector<BackendJournalEntry> found;
        for (BackendJournalEntry& entry : BackendJournal::read(journal()))
            if (entry.event == event)
                found.push_back(std::move(entry));
        return found;
    }

    // Writes the stand-in's fixture file `name` (a path below the folder of `library`, the
    // back-end library that answers from it).
    void write_fixture(const std::string& library, const std::string& name,
                       const std::string& text) const
    {
        const std::filesystem::path path = top + "/backend/fixtures/" + library + "/" + name;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }

    // The call texts that reached `library`, in order.
    std::vector<std::string> call_texts(const std::string& library) const
    {
        std::vector<std::string> found;
        for (const BackendJournalEntry& entry : entries("call"))
            if (entry.library == library)
                found.push_back(entry.function);
        return found;
    }

    static bool owned(const std::string& name)
    {
        const QDBusReply<bool> reply =
            QDBusConnection::sessionBus().interface()->isServiceRegistered(
                QString::fromStdString(name));
        return reply.isValid() && reply.value();
    }

    // True once no process serves the class any more.
    static bool gone(const CLSID& clsid, int ms = 10000)
    {
        return serve_until([&] { return !owned(ClassBusName(clsid)); }, ms);
    }

    // Kills whatever owns the served classes' bus names and waits until the names are free.
    void end_standins()
    {
        QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
        if (!bus)
            return;
        for (const CLSID& clsid : served)
            for (const std::string& name : {ClassBusName(clsid), ActiveBusName(clsid)}) {
                const QString service = QString::fromStdString(name);
                const QDBusReply<uint> pid = bus->servicePid(service);
                if (pid.isValid() && pid.value() > 0)
                    ::kill(static_cast<pid_t>(pid.value()), SIGKILL);
                serve_until([&] { return !bus->isServiceRegistered(service).value(); });
            }
    }

    std::vector<CLSID> served; // classes registered by install()
};
