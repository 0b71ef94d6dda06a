#pragma once

#include <kesto/sElementFunction.h>

// Passes the elements of a type (following the base chain); an empty type passes every element.
using sTester = sTypedElementFunction;
