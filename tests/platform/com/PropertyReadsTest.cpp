#include "ComFixture.h"

#include <support/BusTrace.h>

#include <com/Com.h>

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using PropertyReadsTest = ComFixture;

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
    EXPECT_EQ(trace.since_ready(6),
              (std::vector<std::string>{"call", "call", "call", "answer", "answer", "answer"}));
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
