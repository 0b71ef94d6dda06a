#pragma once

#include <com/Guid.h>
#include <com/HResult.h>

// The classes and members that the test server and the test plug-in serve.
constexpr CLSID CLSID_ComTestServer = make_guid("3B5E2C71-0D4A-4F8E-9C61-7A2D5E8B1F03");
constexpr CLSID CLSID_ComTestPlugin = make_guid("9A4F1B62-3C7D-4E95-8B20-6D1E4C7A2B58");
constexpr const char* ComTestPluginProgID = "Lindral.ComTestPlugin.1";

// Members of the test server's object.
enum ComTestMember : DISPID {
    TEST_NUMBER = 1,   // property, I4
    TEST_TEXT = 2,     // property, BSTR
    TEST_JOIN = 3,     // method (BSTR, BSTR) -> BSTR, the two joined in call order
    TEST_SLEEP = 4,    // method (I4 ms) -> I4: blocks the server for that long
    TEST_CHILD = 5,    // method () -> DISPATCH: a new object whose Number is this one's + 1
    TEST_CALLBACK = 6, // method (DISPATCH, I4 id) -> the value of property `id` of that object
    TEST_DIE = 7,      // method (): the server ends at once, without answering
    TEST_QUIT = 8,     // method (): the server ends after answering
    TEST_OBJECTS = 9,  // property, I4: the objects alive in the server
    TEST_ECHO = 10,    // method (any) -> the same value
    TEST_PID = 11,     // property, I4: the server's process id
    TEST_HOLD = 12,    // method (DISPATCH): the server keeps that object until it ends
    TEST_SLOW = 13,    // property, I4: Number, answered after blocking for Number ms
};
