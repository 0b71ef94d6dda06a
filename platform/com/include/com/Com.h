#pragma once

// The whole COM layer.
#include <com/COleMessageFilter.h>
#include <com/ClassFactory.h>
#include <com/ComApi.h>
#include <com/ComPtr.h>
#include <com/ControlHosting.h>
#include <com/DispCall.h>
#include <com/DispatchObject.h>
#include <com/Guid.h>
#include <com/HResult.h>
#include <com/IClassFactory.h>
#include <com/IDispatch.h>
#include <com/IUnknown.h>
#include <com/IServiceProvider.h>
#include <com/InprocServer.h>
#include <com/NavigatorInterfaces.h>
#include <com/Registration.h>
#include <com/Variant.h>
