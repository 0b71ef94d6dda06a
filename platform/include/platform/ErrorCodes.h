#pragma once

// The result codes of the registry calls, with the numbers the Windows calls gave, so that callers
// test and log them as they did there. Our own constants: no system header defines them here.
inline constexpr long ERROR_SUCCESS = 0;
inline constexpr long ERROR_FILE_NOT_FOUND = 2;     // no such key or value
inline constexpr long ERROR_ACCESS_DENIED = 5;      // read-only hive, or a key opened for reading
inline constexpr long ERROR_INVALID_HANDLE = 6;     // the key is not open
inline constexpr long ERROR_INVALID_PARAMETER = 87; // a key name or value the hive cannot hold, or too deep
inline constexpr long ERROR_MORE_DATA = 234;        // the value or name does not fit the buffer
inline constexpr long ERROR_NO_MORE_ITEMS = 259;    // enumeration index past the end
inline constexpr long ERROR_REGISTRY_IO_FAILED = 1016; // the hive file could not be read or saved
inline constexpr long ERROR_KEY_DELETED = 1018;        // the open key was deleted meanwhile
inline constexpr long ERROR_UNSUPPORTED_TYPE = 1630;   // a typed read of a value of another type
