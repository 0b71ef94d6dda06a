#pragma once

#include <backend/TevoDispatchDriver.h>
#include <backend/TevoLink.h>

#include <memory>

// The dispatch driver of release 4 of the server's interface.
class Tevo4Dispatch final : public TevoDispatchDriver
{
public:
    static constexpr TevoDispatchIds dispatch_ids = {
        /*timeout*/ 0, /*error_code*/ 3, /*return_value*/ 4, /*reply*/ 2,
        /*execute*/ 5, /*quit*/ 6};

    Tevo4Dispatch() : TevoDispatchDriver(dispatch_ids) {}
};

// The link to a release-4 server: the running object of the class first, else a new one.
class Tevo4Link final : public TevoLink
{
public:
    Tevo4Link() = default;
    // Disconnects first.
    ~Tevo4Link() override;

    bool is_connected() override;
    bool is_alive() override;
    int attach(const CLSID& class_id) override;
    void quit() override;
    int call_function(const std::string& library, const std::string& function_text) override;
    int get_error_code() override;
    std::string get_reply() override;
    std::string get_return_value() override;
    void set_server_timeout(int n) override;
    int get_server_timeout() override;
    void release() override;
    bool owns_server() override;

private:
    Tevo4Dispatch& bound();

    std::unique_ptr<Tevo4Dispatch> dispatch; // the connection; null while unconnected
};
