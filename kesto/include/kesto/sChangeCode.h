#pragma once

// The kinds of change that the store's change hooks are asked about before the change is made.
namespace sChangeCode {
enum class mode : int { add = 0, change = 1, remove = 2 };
}
