#pragma once

#include <support/PlatformFixture.h>
#include "ComTestIds.h"

#include <com/Com.h>

#include <platform/RegKey.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <string>

// The references an object holds now.
inline ULONG reference_count(IUnknown* object)
{
    object->AddRef();
    return object->Release();
}

// Serves events until `done` answers true or `ms` have passed; answers `done()`.
inline bool serve_until(const std::function<bool()>& done, int ms = 5000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return done();
}

// An object of this process for the servers to call: property 1 answers `value`.
class LocalObject final : public DispatchObject<>
{
public:
    explicit LocalObject(int value) : DispatchObject({{"Value", 1}}), value(value) {}
    int calls = 0;

protected:
    HRESULT Call(DISPID member, WORD, std::vector<VARIANT>&, VARIANT& result) override
    {
        ++calls;
        if (member != 1)
            return DISP_E_MEMBERNOTFOUND;
        result = VARIANT::I4(value);
        return S_OK;
    }

private:
    int value;
};

// A fresh machine (registry, folders) with the COM runtime started; ends every test server that
// is still on the bus and the runtime afterwards.
class ComFixture : public PlatformFixture
{
protected:
    void SetUp() override
    {
        PlatformFixture::SetUp();
        CoSetTimeouts(ComTimeouts{});
        ASSERT_EQ(CoInitialize(), S_OK);
    }

    void TearDown() override
    {
        end_test_servers();
        CoUninitialize();
        CoSetTimeouts(ComTimeouts{});
        PlatformFixture::TearDown();
    }

    // Registers the test server as the local server of its class, with `switches` after the
    // program; its arguments are written to args_file().
    void register_test_server(const std::string& switches = {},
                              const std::string& program = COM_TEST_SERVER)
    {
        RegKey key;
        ASSERT_EQ(key.Create(HKEY_CLASSES_ROOT,
                             "CLSID\\" + StringFromCLSID(CLSID_ComTestServer) + "\\LocalServer32"),
                  ERROR_SUCCESS);
        const std::string command = "\"" + program + "\" --args \"" + args_file() + "\"" +
                                    (switches.empty() ? "" : " ") + switches;
        ASSERT_EQ(key.SetString("", command), ERROR_SUCCESS);
    }

    std::string args_file() const { return top + "/server args.txt"; }

    ComPtr<IDispatch> create_test_server(HRESULT* result = nullptr)
    {
        ComPtr<IDispatch> object;
        const HRESULT hr = CoCreateInstance(CLSID_ComTestServer, nullptr, CLSCTX_LOCAL_SERVER,
                                            IID_IDispatch, object.put_void());
        if (result)
            *result = hr;
        return object;
    }

    static int pid_of(IDispatch* server)
    {
        VARIANT pid;
        return SUCCEEDED(DispGetProperty(server, TEST_PID, pid)) ? pid.lVal() : 0;
    }

    // Kills whatever owns the test class's bus names and waits until the names are free.
    static void end_test_servers()
    {
        QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
        if (!bus)
            return;
        for (const std::string& name :
             {ClassBusName(CLSID_ComTestServer), ActiveBusName(CLSID_ComTestServer)}) {
            const QString service = QString::fromStdString(name);
            const QDBusReply<uint> pid = bus->servicePid(service);
            if (pid.isValid() && pid.value() > 0)
                ::kill(static_cast<pid_t>(pid.value()), SIGKILL);
            serve_until([&] { return !bus->isServiceRegistered(service).value(); });
        }
    }
};
