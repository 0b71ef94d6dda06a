#pragma once
// The whole object store: include this to use any part of KESTO.

#include <kesto/kestoVersion.h>
#include <kesto/Avl.h>
#include <kesto/sPtrArray.h>
#include <kesto/sValueArray.h>
#include <kesto/sString.h>
#include <kesto/sKey.h>
#include <kesto/sType.h>
#include <kesto/sTick.h>
#include <kesto/sBool.h>
#include <kesto/sChangeCode.h>
#include <kesto/sColour.h>
#include <kesto/sValue.h>
#include <kesto/sBuffer.h>
#include <kesto/sAttribute.h>
#include <kesto/sAttributes.h>
#include <kesto/RefCount.h>
#include <kesto/LifeLine.h>
#include <kesto/TagLexer.h>
