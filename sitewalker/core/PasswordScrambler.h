#pragma once

#include <string>
#include <string_view>

// The scrambling the portal server applies to a toolbar user's password before it puts it into a
// toolbar source URL. It only keeps the password from being read at a glance in logs and pages;
// it is no protection against anyone who has the URL.
//
// Scheme: each byte of the password is XORed with the byte of the key below at the same place
// (the key repeats) and written as two upper-case hexadecimal digits. The key is the string
// value below of the machine's settings, which the site keeps equal to the server's; where it is
// missing or empty the portal's standard key holds.

inline constexpr std::string_view password_key_path = "SOFTWARE\\Tevo\\Lindral\\Sitewalker";
inline constexpr std::string_view password_key_value = "PasswordKey";

// The scrambled form of `password`.
std::string ScramblePassword(std::string_view password);
// Turns a scrambled text into the plain password in place (the plain text is half as long).
// False, and the text untouched, when it is not a scrambled text (odd length, not hexadecimal).
bool UnscramblePassword(std::string& text);
