#include "ComFixture.h"

#include <com/Com.h>

#include <QElapsedTimer>
#include <QProcess>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using PropertyReadsTest = ComFixture;

// The messages between this process and `server` as the bus routes them, one "call" (an Invoke
// sent to the server) or "answer" (a reply or error from it) each, in the bus's order.
class BusTrace
{
public:
    explicit BusTrace(const std::string& server) : server(QString::fromStdString(server))
    {
        monitor.start(QStringLiteral("dbus-monitor"),
                      {QStringLiteral("--session"), QStringLiteral("--profile"),
                       QStringLiteral("destination='%1'").arg(this->server),
                       QStringLiteral("sender='%1'").arg(this->server)});
    }
    ~BusTrace()
    {
        monitor.kill();
        monitor.waitForFinished();
    }

    // True once the monitor has seen `probe` cross: the messages after it are all seen.
    bool ready(const std::function<void()>& probe)
    {
        if (!monitor.waitForStarted(5000))
            return false;
        const bool seen = serve_until([&] {
            probe();
            return !events().empty();
        });
        // The monitor's word on the last probe may still be on its way.
        serve_until([] { return false; }, 300);
        skipped = events().size();
        return seen;
    }

    // The events after the probe.
    std::vector<std::string> since_ready()
    {
        std::vector<std::string> all = events();
        return std::vector<std::string>(all.begin() + static_cast<long>(skipped), all.end());
    }

private:
    std::vector<std::string> events()
    {
        text += monitor.readAllStandardOutput();
        std::vector<std::string> found;
        for (const QByteArray& line : text.split('\n')) {
            const QList<QByteArray> fields = line.split('\t');
            if (fields.size() >= 8 && fields[0] == "mc" && fields[4] == server.toUtf8() &&
                fields[7] == "Invoke")
                found.emplace_back("call");
            else if (fields.size() >= 5 && (fields[0] == "mr" || fields[0] == "err") &&
                     fields[3] == server.toUtf8())
                found.emplace_back("answer");
        }
        return found;
    }

    const QString server;
    QProcess monitor;
    QByteArray text;
    std::size_t skipped = 0;
};

} // namespace

// Each read answers what it would answer alone, in the order asked, a refused one among them.
TEST_F(PropertyReadsTest, ReadsTogetherAnswerAsEachAlone)
{
    register_test_server();
    ComPtr<IDispatch> server = create_test_server();
    ASSERT_TRUE(server);
    ASSERT_EQ(DispPutProperty(server.get(), TEST_NUMBER, VARIANT::I4(1000)), S_OK);
    ASSERT_EQ(DispPutProperty(server.get(), TEST_TEXT, VARIANT::Bstr("getCompany()")), S_OK);

    std::vector<VARIANT> values;
    std::vector<HRESULT> results;
    DispGetProperties(server.get(), {TEST_NUMBER, 99, TEST_TEXT, TEST_NUMBER}, values, results);
    EXPECT_EQ(results, (std::vector<HRESULT>{S_OK, DISP_E_MEMBERNOTFOUND, S_OK, S_OK}));
    ASSERT_EQ(values.size(), 4u);
    EXPECT_EQ(values[0].vt(), VT_I4);
    EXPECT_EQ(values[0].lVal(), 1000);
    EXPECT_EQ(values[1].vt(), VT_EMPTY);
    EXPECT_EQ(values[2].vt(), VT_BSTR);
    EXPECT_EQ(values[2].bstrVal(), "getCompany()");
    EXPECT_EQ(values[3].lVal(), 1000);

    // An object of this process is read in the same way.
    ComPtr<LocalObject> local(new LocalObject(7));
    DispGetProperties(local.get(), {1, 2}, values, results);
    EXPECT_EQ(results, (std::vector<HRESULT>{S_OK, DISP_E_MEMBERNOTFOUND}));
    EXPECT_EQ(values[0].lVal(), 7);
    EXPECT_EQ(local->calls, 2);
}

// All reads are on their way before the server answers the first: the server, busy with the
// first, finds the others waiting, and the reads take one round trip rather than three.
TEST_F(PropertyReadsTest, EveryReadIsSentBeforeTheFirstAnswer)
{
    register_test_server();
    ComPtr<IDispatch> server = create_test_server();
    ASSERT_TRUE(server);
    ASSERT_EQ(DispPutProperty(server.get(), TEST_NUMBER, VARIANT::I4(300)), S_OK);
    BusTrace trace(CoGetServerName(server.get()));
    VARIANT value;
    ASSERT_TRUE(trace.ready([&] { (void)DispGetProperty(server.get(), TEST_NUMBER, value); }));

    std::vector<VARIANT> values;
    std::vector<HRESULT> results;
    DispGetProperties(server.get(), {TEST_SLOW, TEST_NUMBER, TEST_TEXT}, values, results);
    EXPECT_EQ(results, (std::vector<HRESULT>{S_OK, S_OK, S_OK}));
    EXPECT_EQ(values[0].lVal(), 300);
    ASSERT_TRUE(serve_until([&] { return trace.since_ready().size() >= 6; }));
    EXPECT_EQ(trace.since_ready(), (std::vector<std::string>{"call", "call", "call", "answer",
                                                             "answer", "answer"}));
}

// Each read has the call time-out from the answer before it, as if it were sent only then; a
// read over it is a server that holds the call, and the reads behind it are not waited for.
TEST_F(PropertyReadsTest, EachReadHasTheCallTimeOutFromTheAnswerBeforeIt)
{
    register_test_server();
    ComPtr<IDispatch> server = create_test_server();
    ASSERT_TRUE(server);
    ASSERT_EQ(DispPutProperty(server.get(), TEST_NUMBER, VARIANT::I4(400)), S_OK);
    CoSetTimeouts(ComTimeouts{700, 30000});
    std::vector<VARIANT> values;
    std::vector<HRESULT> results;
    DispGetProperties(server.get(), {TEST_SLOW, TEST_SLOW}, values, results);
    EXPECT_EQ(results, (std::vector<HRESULT>{S_OK, S_OK}));
    EXPECT_EQ(values[1].lVal(), 400);

    CoSetTimeouts(ComTimeouts{200, 30000});
    QElapsedTimer clock;
    clock.start();
    DispGetProperties(server.get(), {TEST_SLOW, TEST_NUMBER}, values, results);
    EXPECT_EQ(results,
              (std::vector<HRESULT>{RPC_E_SERVERCALL_RETRYLATER, RPC_E_SERVERCALL_RETRYLATER}));
    EXPECT_LT(clock.elapsed(), 390);
}

// A server that has gone fails every read as disconnected.
TEST_F(PropertyReadsTest, ReadsOfAGoneServerFailAsDisconnected)
{
    register_test_server();
    ComPtr<IDispatch> server = create_test_server();
    ASSERT_TRUE(server);
    EXPECT_EQ(DispCallMethod(server.get(), TEST_DIE, {}), RPC_E_DISCONNECTED);
    std::vector<VARIANT> values;
    std::vector<HRESULT> results;
    DispGetProperties(server.get(), {TEST_NUMBER, TEST_TEXT}, values, results);
    EXPECT_EQ(results, (std::vector<HRESULT>{RPC_E_DISCONNECTED, RPC_E_DISCONNECTED}));
}
