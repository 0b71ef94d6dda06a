#include "PasswordScrambler.h"

#include <platform/AsciiText.h>
#include <platform/RegKey.h>

namespace {

constexpr std::string_view default_key = "Sitewalker/Portal";

// The key is shared with the portal server, so a site that changes it there sets it here too;
// every call reads it afresh so that a changed setting holds without a restart.
std::string scramble_key()
{
    RegKey settings;
    std::string key;
    if (settings.Open(HKEY_LOCAL_MACHINE, password_key_path) == ERROR_SUCCESS &&
        settings.QueryString(password_key_value, key) == ERROR_SUCCESS && !key.empty())
        return key;
    return std::string(default_key);
}

} // namespace

std::string ScramblePassword(std::string_view password)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    const std::string key = scramble_key();
    std::string out;
    out.reserve(password.size() * 2);
    for (std::size_t i = 0; i < password.size(); ++i) {
        const auto byte = static_cast<unsigned char>(password[i] ^ key[i % key.size()]);
        out += digits[byte >> 4];
        out += digits[byte & 0xf];
    }
    return out;
}

bool UnscramblePassword(std::string& text)
{
    if (text.size() % 2 != 0)
        return false;
    const std::string key = scramble_key();
    std::string plain;
    plain.reserve(text.size() / 2);
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const int high = ascii_hex_value(text[i]);
        const int low = ascii_hex_value(text[i + 1]);
        if (high < 0 || low < 0)
            return false;
        plain += static_cast<char>((high << 4 | low) ^ key[(i / 2) % key.size()]);
    }
    text = std::move(plain);
    return true;
}
