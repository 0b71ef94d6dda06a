#pragma once

#include <backend/TevoDispatchDriver.h>
#include <backend/TevoLink.h>

#include <memory>

// The dispatch driver of release 5 of the server's interface.
class Tevo5Dispatch final : public TevoDispatchDriver
{
public:
    static constexpr TevoDispatchIds dispatch_ids = {
        /*timeout*/ 1, /*error_code*/ 2, /*return_value*/ 3, /*reply*/ 4,
        /*execute*/ 8, /*quit*/ 7};

    Tevo5Dispatch() : TevoDispatchDriver(dispatch_ids) {}
};

// The link to a release-5 server: the running object of the class first, else a new one.
class Tevo5Link final : public TevoLink
{
public:
    Tevo5Link() = default;
    // Disconnects first.
    ~Tevo5Link() override;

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
    Tevo5Dispatch& bound();

    std::unique_ptr<Tevo5Dispatch> dispatch; // the connection; null while unconnected
};
